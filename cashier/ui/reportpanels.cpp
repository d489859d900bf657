/*
 * The two panels of the reports screen. ReportRangePanel holds the start and end date fields and
 * the encoder combo. Dates show in long form, switch to short form while edited, and fall back to
 * today when left unreadable; Return, Enter, Up and Down move between the two fields.
 * ReportButtonPanel makes one push button per row of reports::ReportButtons, stacked with
 * overlapping borders, and puts four option check boxes on three of them. Their states are read
 * from settings keys and written back on each click. It keeps a caption snapshot that showEncoder
 * decorates. Both panels are locked by the screen while a report builds.
 */
#include "cashier/ui/reportpanels.h"

#include "framework/settingkeys.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/clock.h"
#include "platform/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tarn::cashier {

namespace {

using ui::PopupForm;
// Always index 0 of the combo; encoder() returns an empty string for it.
const QString kAllEncoders = QStringLiteral("-- ALL ENCODERS --");

// A bold 9-point caption 300 twips high, placed in twips on its parent.
QLabel* fieldLabel(QWidget* parent, const QString& text, const char* name, int index, long left, long top, long width)
{
    auto* l = new ui::PlainLabel(text, parent);
    ui::SetName(l, name, index);
    ui::SetColors(l, QColor(), ui::Bgr(0xFF00));
    ui::SetFont(l, 9, true);
    PopupForm::placeTwips(l, left, top, width, 300);
    return l;
}

}  // namespace

ReportRangePanel::ReportRangePanel(QWidget* parent) : QWidget(parent)
{
    // Null when the parent is not a PopupForm; the fields are then not watched by the form.
    auto* popup = qobject_cast<PopupForm*>(parent);
    const std::pair<const char*, int> labels[] = {{"&Starting Date", 13}, {"&Ending Date", 0}};
    for (int i = 0; i < 2; ++i) {
        // The two labels and fields sit side by side at 930 and 4080 twips.
        QLabel* l = fieldLabel(this, QString::fromUtf8(labels[i].first), "Label2", labels[i].second, 930 + i * 3150, 0, 3000);
        fields_[size_t(i)] = new QLineEdit(this);
        ui::SetName(fields_[size_t(i)], "AText", i);
        fields_[size_t(i)]->setMaxLength(20);
        ui::SetFont(fields_[size_t(i)], 11, true);
        PopupForm::placeTwips(fields_[size_t(i)], 930 + i * 3150, 300, 2900, 400);
        l->setBuddy(fields_[size_t(i)]);
        fields_[size_t(i)]->installEventFilter(this);
        if (popup)
            popup->watchField(fields_[size_t(i)]);
    }
    QLabel* l = fieldLabel(this, QStringLiteral("&Filter by Encoder or the latest Editor"), "Label2", 1, 930, 780, 6000);
    encoders_ = new QComboBox(this);
    ui::SetName(encoders_, "DCombos");
    encoders_->setEditable(false);
    encoders_->setMaxVisibleItems(20);
    ui::SetFont(encoders_, 10, true);
    PopupForm::placeTwips(encoders_, 930, 1080, 6050, 400);
    l->setBuddy(encoders_);
    encoders_->addItem(kAllEncoders);
    // activated fires only for the user's choice, so the reset in setEncoders emits nothing.
    connect(encoders_, &QComboBox::activated, this, [this](int index) { emit encoderChosen(index, encoder()); });
}

void ReportRangePanel::setRange(const QDate& from, const QDate& to)
{
    // A null or invalid date is shown as today.
    fields_[0]->setText(dates::LongDate(from.isValid() ? from : clock::Today()));
    fields_[1]->setText(dates::LongDate(to.isValid() ? to : clock::Today()));
}

QString ReportRangePanel::startText() const
{
    return fields_[0]->text();
}

QString ReportRangePanel::endText() const
{
    return fields_[1]->text();
}

void ReportRangePanel::setEncoders(const QStringList& names)
{
    // Cleared and refilled so the all-encoders entry stays at index 0, and the selection goes back
    // to it.
    encoders_->clear();
    encoders_->addItem(kAllEncoders);
    encoders_->addItems(names);
    encoders_->setCurrentIndex(0);
}

QString ReportRangePanel::encoder() const
{
    // Index 0 gives an empty string, meaning no filter; any later entry gives its own text.
    return encoders_->currentIndex() > 0 ? encoders_->currentText() : QString();
}

int ReportRangePanel::encoderIndex() const
{
    return encoders_->currentIndex();
}

void ReportRangePanel::setLocked(bool locked)
{
    // Read-only rather than disabled, so focusStart can still put the focus in the start field
    // while the panel is locked.
    for (QLineEdit* f : fields_)
        f->setReadOnly(locked);
    encoders_->setEnabled(!locked);
}

void ReportRangePanel::focusStart(bool selectText)
{
    fields_[0]->setFocus();
    if (selectText)
        fields_[0]->selectAll();
}

void ReportRangePanel::focusEnd()
{
    fields_[1]->setFocus();
}

bool ReportRangePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two date fields are handled here; anything else goes to the base filter.
    for (int i = 0; i < 2; ++i) {
        QLineEdit* f = fields_[size_t(i)];
        if (watched != f)
            continue;
        if (event->type() == QEvent::FocusIn) {
            // A date is edited in its short form.
            const QDate d = dates::ParseAny(f->text());
            if (d.isValid())
                f->setText(dates::ShortDate(d));
            // The selection is made after the focus event has been handled.
            QTimer::singleShot(0, f, [f] { f->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            // An unreadable or empty date becomes today before the field shows it in long form.
            QDate d = dates::ParseAny(f->text().trimmed());
            if (!d.isValid())
                d = clock::Today();
            f->setText(dates::LongDate(d));
            emit fieldLeft();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
                // 1 - i is the other field, so these keys move from start to end and back. The key
                // is consumed.
                fields_[size_t(1 - i)]->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// Each button overlaps the one above by its border.
constexpr long kButtonOverlap = 15;

}  // namespace

long ReportButtonPanel::HeightTwips()
{
    // Each row adds its height less the 15-twip overlap, plus 35 in all. For example, two rows of
    // 500 give 35 + 485 + 485 = 1005, which is the last button's bottom at 985 plus 20.
    long height = kButtonOverlap + 20;
    for (const reports::ReportButtonRow& row : reports::ReportButtons())
        height += row.height - kButtonOverlap;
    return height;
}

ReportButtonPanel::ReportButtonPanel(QWidget* parent) : QWidget(parent)
{
    using reports::ReportButton;
    // Slots run to the highest button value plus one. A value with no row keeps a null button and
    // an empty caption.
    int count = 0;
    for (const reports::ReportButtonRow& row : reports::ReportButtons())
        count = std::max(count, int(row.button) + 1);
    buttons_.assign(size_t(count), nullptr);
    captions_.resize(size_t(count));
    // The table's buttons from the top of the panel down.
    long top = 0;
    for (const reports::ReportButtonRow& row : reports::ReportButtons()) {
        const int i = int(row.button);
        auto* b = new QPushButton(reports::ButtonCaption(row.button), this);
        ui::SetName(b, "RepButt", i);
        ui::SetFont(b, 9, true);
        b->setAutoDefault(false);
        buttons_[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { emit reportPressed(i); });
        // 7155 twips is the width RepForm gives the whole panel.
        PopupForm::placeTwips(b, 0, top, 7155, row.height);
        top += row.height - kButtonOverlap;
    }

    // Each check box is a child of a button, so its position is in that button's coordinates.
    auto check = [this](const char* name, const QString& text, QPushButton* on, long left, long top, long width) {
        auto* c = new QCheckBox(text, on);
        ui::SetName(c, name);
        ui::SetColors(c, QColor(), ui::Bgr(0xC0));
        ui::SetFont(c, 8, true);
        PopupForm::placeTwips(c, left, top, width, 260);
        return c;
    };
    allCheck_ = check("AllCheck", QString(), button(ReportButton::CashOnHand), 210, 60, 6800);
    const QDateTime now = clock::Now();
    const QString time = dates::Time12(now.time());
    // Keeps the first five and the last three characters of the 12-hour time, followed by the
    // short date.
    const QString when = QStringLiteral("(as of ") + time.left(5) + time.right(3) + QStringLiteral("-") +
                         dates::ShortDate(now.date()) + QStringLiteral(")");
    fitVaultCheck(QStringLiteral("Check to Display this Amount at the Main Screen"), when);
    dispAll_ = check("DispAll", QStringLiteral("Per Page"), button(ReportButton::ByReferral), 210, 180, 1400);
    agentCheck_ = check("Agentcheck", QStringLiteral("Use Agents"), button(ReportButton::ByReferral), 5400, 180, 1700);
    hmoPerPage_ = check("DispAll2", QStringLiteral("Per Page"), button(ReportButton::PerTestHmo), 210, 180, 1400);

    // This key is stored as the string "1" or "0"; the other three are booleans.
    allCheck_->setChecked(keys::VaultCashShown.get().trimmed() == QLatin1String("1"));
    dispAll_->setChecked(keys::ReportAllGroups.get());
    agentCheck_->setChecked(keys::UseAgents.get());
    hmoPerPage_->setChecked(keys::ReportAllGroups2.get());
    // clicked fires only for the user, so the setChecked calls above write nothing back to the
    // settings.
    connect(allCheck_, &QCheckBox::clicked, this, [this](bool on) {
        keys::VaultCashShown.set(on ? QStringLiteral("1") : QStringLiteral("0"));
        emit optionClicked();
    });
    connect(dispAll_, &QCheckBox::clicked, this, [this](bool on) {
        keys::ReportAllGroups.set(on);
        emit optionClicked();
    });
    connect(agentCheck_, &QCheckBox::clicked, this, [this](bool on) {
        keys::UseAgents.set(on);
        emit optionClicked();
    });
    connect(hmoPerPage_, &QCheckBox::clicked, this, [this](bool on) {
        keys::ReportAllGroups2.set(on);
        emit optionClicked();
    });
}

void ReportButtonPanel::fitVaultCheck(const QString& words, const QString& when)
{
    // Button 5 carries its check box in its upper part and its caption below it. The caption of
    // the check box goes on one line where the button's width holds it at the font in use, else
    // its time goes to a second line; the button's caption moves down below the box.
    QPushButton* b = button(reports::ReportButton::CashOnHand);
    // The room left from the box's left edge to near the button's right edge.
    const int width = b->width() - allCheck_->x() - ui::Px(60);
    allCheck_->setText(words + QLatin1Char(' ') + when);
    if (allCheck_->sizeHint().width() > width)
        allCheck_->setText(words + QLatin1Char('\n') + when);
    // Kept at least as tall as its size hint, so the two-line form fits.
    allCheck_->resize(width, std::max(allCheck_->height(), allCheck_->sizeHint().height()));
    // The top padding is the larger of a fixed minimum and the row just below the box.
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: center; padding-top: %1px; }")
                         .arg(std::max(ui::Px(330), allCheck_->geometry().bottom() + 1)));
}

void ReportButtonPanel::setVaultCaption(const QString& vaultCash, bool remember)
{
    const QString caption = reports::ButtonCaption(reports::ReportButton::CashOnHand, vaultCash);
    button(reports::ReportButton::CashOnHand)->setText(caption);
    // Copies every button's current text into the snapshot; null slots get an empty caption.
    if (remember) {
        for (size_t i = 0; i < buttons_.size(); ++i)
            captions_[i] = buttons_[i] ? buttons_[i]->text() : QString();
    }
}

void ReportButtonPanel::showEncoder(const QString& encoder)
{
    using Look = reports::ReportButtonRow::EncoderLook;
    for (const reports::ReportButtonRow& row : reports::ReportButtons()) {
        // Untouched rows are skipped. Named rows, when an encoder is chosen, get " encoded by "
        // and its name after the snapshot caption and the other text colour. Every other row gets
        // its snapshot caption back in black.
        if (row.encoder == Look::Untouched)
            continue;
        QPushButton* b = button(row.button);
        const QString& caption = captions_[size_t(row.button)];
        const bool filtered = !encoder.isEmpty() && row.encoder == Look::Named;
        b->setText(filtered ? caption + QStringLiteral(" encoded by ") + encoder : caption);
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, filtered ? ui::Bgr(0xFF0000) : QColor(Qt::black));
        b->setPalette(p);
    }
}

void ReportButtonPanel::setLocked(bool locked)
{
    for (const reports::ReportButtonRow& row : reports::ReportButtons())
        button(row.button)->setEnabled(!locked);
    // The four option boxes are locked with the buttons.
    for (QCheckBox* c : {allCheck_, dispAll_, agentCheck_, hmoPerPage_})
        c->setEnabled(!locked);
}

bool ReportButtonPanel::usesAgents() const
{
    return agentCheck_->isChecked();
}

bool ReportButtonPanel::referralGroupsPerPage() const
{
    return dispAll_->isChecked();
}

bool ReportButtonPanel::hmoGroupsPerPage() const
{
    return hmoPerPage_->isChecked();
}

}  // namespace tarn::cashier
