/*
 * Builds the two strips under the sale screen's basket and keeps their labels and buttons in step
 * with what the screen passes in. Each constructor first places its strip on the screen in twips,
 * then lays its controls out from the same screen twips through placeIn, which subtracts the
 * strip's corner, and ends with fitToControls, which sizes the strip to the union of its controls.
 * TotalsStrip writes the totals into labels and forwards the chooser's, the rate toggle's and the
 * orders icon's clicks as its own signals. CommandBar makes ten buttons that never take the focus,
 * reports clicks as pressed(index) and enables them by setState.
 */
#include "salestrips.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/money.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace tarn::cashier {

namespace {

using ui::Px;

// The strips' controls keep the pixels they had as the screen's own: the screen's twips,
// less the strip's corner.
void placeIn(QWidget* strip, QWidget* w, long l, long t, long width, long height)
{
    // The strip must already be placed, since its x() and y() are read here; for example a control
    // at the strip's own twips corner lands at 0,0 inside it.
    w->setGeometry(Px(l) - strip->x(), Px(t) - strip->y(), Px(width), Px(height));
}

QLabel* stripLabel(QWidget* strip, ui::PlainLabel* lab, const char* name, int index, long l, long t, long w, long h,
                   double pt, const QColor& back)
{
    ui::SetName(lab, name, index);
    placeIn(strip, lab, l, t, w, h);
    ui::SetFont(lab, pt, true);
    ui::SetColors(lab, back, Qt::white);
    // An invalid colour, as DiscCaption passes, leaves the label unfilled so the strip's
    // background shows through.
    if (back.isValid())
        lab->setAutoFillBackground(true);
    return lab;
}

QLabel* stripLabel(QWidget* strip, const char* name, int index, long l, long t, long w, long h, double pt,
                   const QColor& back)
{
    return stripLabel(strip, new ui::PlainLabel(strip), name, index, l, t, w, h, pt, back);
}

ui::ClickLabel* clickable(QWidget* strip, const char* name, int index, long l, long t, long w, long h, double pt,
                          const QColor& back)
{
    auto* lab = new ui::ClickLabel(strip);
    stripLabel(strip, lab, name, index, l, t, w, h, pt, back);
    lab->setAlignment(Qt::AlignCenter);
    lab->setCursor(Qt::PointingHandCursor);
    return lab;
}

// The strip as large as its controls, whatever the rounding of their twips.
void fitToControls(QWidget* strip)
{
    QRect r;
    // Only direct children count; the union starts from a null rectangle, so the first control's
    // geometry becomes the start.
    for (QWidget* w : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        r = r.united(w->geometry());
    // QRect's right() and bottom() are one less than left plus width, hence the +1; the size runs
    // from the strip's origin, so space left of the first control is kept.
    strip->resize(r.right() + 1, r.bottom() + 1);
}

}  // namespace

// ---- totals -------------------------------------------------------------------------------

TotalsStrip::TotalsStrip(QWidget* parent, const std::vector<DiscountChoice>& discounts) : QWidget(parent)
{
    // Placed before any control, because placeIn reads the strip's position to turn screen twips
    // into strip pixels.
    ui::PopupForm::placeTwips(this, 240, 7660, 14900, 1440);
    const QColor band = ui::Bgr(0x404000), netBand = ui::Bgr(0x808000);
    line_ = stripLabel(this, "TotLab", -1, 240, 7660, 8400, 420, 10, band);
    stripLabel(this, "Label1", 1, 8760, 7660, 1900, 420, 10, band)->setText(QStringLiteral(" Gross Amount"));
    gross_ = stripLabel(this, "GrossLab", -1, 10660, 7660, 4480, 420, 12, band);
    stripLabel(this, "Label1", 2, 8760, 8100, 1900, 420, 10, band)->setText(QStringLiteral(" Gross Discount"));
    discount_ = stripLabel(this, "DiscLab", -1, 10660, 8100, 4480, 420, 12, band);
    stripLabel(this, "Label1", 3, 8760, 8540, 1900, 560, 11, netBand)->setText(QStringLiteral(" NET AMOUNT"));
    net_ = stripLabel(this, "NetLab", -1, 10660, 8540, 4480, 560, 18, netBand);
    for (QLabel* l : {gross_, discount_, net_})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    stripLabel(this, "DiscCaption", -1, 240, 8160, 1300, 400, 10, QColor())->setText(QStringLiteral("Discounts:"));
    chooser_ = new QComboBox(this);
    ui::SetName(chooser_, "SeniorCombo2");
    placeIn(this, chooser_, 1560, 8120, 5000, 420);
    for (const DiscountChoice& d : discounts)
        chooser_->addItem(d.text);
    chooser_->setCurrentIndex(0);
    // activated fires only on the cashier's choice, so setDiscountChoice does not emit
    // discountPicked.
    connect(chooser_, &QComboBox::activated, this, &TotalsStrip::discountPicked);

    rateToggle_ = clickable(this, "Checker", -1, 6700, 8120, 480, 420, 14, ui::Bgr(0xC0));
    // Left and right clicks both ask for the same toggle.
    connect(rateToggle_, &ui::ClickLabel::clicked, this, &TotalsStrip::rateToggleRequested);
    connect(rateToggle_, &ui::ClickLabel::rightClicked, this, &TotalsStrip::rateToggleRequested);

    ordersIcon_ = clickable(this, "MenPics", 0, 7300, 8120, 1400, 420, 8, netBand);
    ordersIcon_->setText(QStringLiteral("ORDERS = F10"));
    ordersIcon_->setToolTip(QStringLiteral("Get Clinic Payment Orders..."));
    connect(ordersIcon_, &ui::ClickLabel::clicked, this, &TotalsStrip::ordersRequested);
    connect(ordersIcon_, &ui::ClickLabel::rightClicked, this, &TotalsStrip::ordersRequested);
    // Last, after every control exists, so the strip's size follows the pixels its controls
    // rounded to rather than the twips height given to placeTwips.
    fitToControls(this);
}

void TotalsStrip::showTotals(const Totals& t, const QString& problem)
{
    // With a problem the line shows only the problem, and the three amount labels are cleared.
    line_->setText(problem.isEmpty() ? TotalsLine(t) : problem);
    // The totals of a basket that could not be read are not 0.00.
    auto amount = [&](money::Cents v) { return problem.isEmpty() ? money::Format(v) : QString(); };
    gross_->setText(amount(t.gross));
    discount_->setText(amount(t.grossDiscount));
    net_->setText(amount(t.net()));
}

int TotalsStrip::discountChoice() const
{
    return chooser_->currentIndex();
}

void TotalsStrip::setDiscountChoice(int position)
{
    chooser_->setCurrentIndex(position);
}

void TotalsStrip::setChooserEnabled(bool on)
{
    chooser_->setEnabled(on);
}

bool TotalsStrip::chooserHasFocus() const
{
    // Compared with the window's focus widget, so the answer reflects the chooser holding focus
    // within its window.
    return window()->focusWidget() == chooser_;
}

void TotalsStrip::setRateGlyph(const QString& glyph, const QString& tip)
{
    rateToggle_->setText(glyph);
    rateToggle_->setToolTip(tip);
}

void TotalsStrip::showOrdersIcon(bool shown)
{
    ordersIcon_->setVisible(shown);
}

bool TotalsStrip::ordersIconShown() const
{
    // isHidden reads the icon's own flag, so the answer holds even while the strip or the window
    // is hidden.
    return !ordersIcon_->isHidden();
}

QString TotalsStrip::lineText() const
{
    return line_->text();
}

QString TotalsStrip::grossText() const
{
    return gross_->text();
}

QString TotalsStrip::discountText() const
{
    return discount_->text();
}

QString TotalsStrip::netText() const
{
    return net_->text();
}

// ---- command bar --------------------------------------------------------------------------

CommandBar::CommandBar(QWidget* parent) : QWidget(parent)
{
    constexpr long kFormWidth = 15380, kFormHeight = 10450;
    // The bar sits 240 twips above the form's bottom: 10450 - 240 - 900 = 9310.
    const long top = kFormHeight - 240 - 900;
    ui::PopupForm::placeTwips(this, 240, top, kFormWidth - 480, 900);
    const char* caps[] = {"QUIT = ESC",        "ITEM LOOKUP = F1",    "REMOVE ITEM = F2",       "REMOVE ALL = F3",
                          "EDIT QTY = F4",     "EDIT AMOUNT = F5",    "ITEM DISCOUNT = F6",     "GROSS DISCOUNT = F7",
                          "OFFICIAL RECEIPTS = F8", "PAYMENT = F9"};
    // 14900 twips over ten buttons gives 1490 each; every button is drawn 30 twips narrower, which
    // leaves a gap between neighbours.
    const long bw = (kFormWidth - 480) / kButtons;
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QPushButton(this);
        ui::SetName(b, "CounterButt", i);
        placeIn(this, b, 240 + i * bw, top, bw - 30, 900);
        ui::SetFont(b, 8, true);
        // Without focus and auto-default, clicks and the keys routed by the screen are the only
        // ways to press a button, and Enter elsewhere never triggers one.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { emit pressed(i); });
        buttons_[size_t(i)] = b;
        // Called after placeIn, since setCaption measures the button's width to decide whether to
        // wrap the name.
        setCaption(i, QString::fromLatin1(caps[i]));
    }
    fitToControls(this);
}

void CommandBar::setState(int state)
{
    for (int i = 0; i < kButtons; ++i)
        buttons_[size_t(i)]->setEnabled(state == 2 || (state == 3 && (i == 0 || i == 1 || i == 8)));
}

bool CommandBar::usable(int index) const
{
    return index >= 0 && index < kButtons && buttons_[size_t(index)]->isEnabled();
}

// A name too wide for the button is broken at a blank or after a slash.
void CommandBar::setCaption(int index, const QString& caption)
{
    // The index is not checked here; it must lie between 0 and kButtons - 1.
    QPushButton* b = buttons_[size_t(index)];
    const qsizetype at = caption.lastIndexOf(QStringLiteral(" = "));
    QString name = at < 0 ? caption : caption.left(at);
    // The key part starts after the blank, so "REMOVE ITEM = F2" gives the name "REMOVE ITEM" and
    // the key line "= F2".
    const QString key = at < 0 ? QString() : caption.mid(at + 1);
    const QFontMetrics fm(b->font());
    if (fm.horizontalAdvance(name) > b->width() - 8) {
        // The first blank is preferred; a slash is kept at the end of the first line. There is
        // only ever one break, for example "OFFICIAL\nRECEIPTS".
        const qsizetype brk = name.indexOf(QLatin1Char(' ')) >= 0 ? name.indexOf(QLatin1Char(' ')) : name.indexOf(QLatin1Char('/'));
        if (brk >= 0)
            name = name.at(brk) == QLatin1Char(' ') ? name.left(brk) + QLatin1Char('\n') + name.mid(brk + 1)
                                                    : name.left(brk + 1) + QLatin1Char('\n') + name.mid(brk + 1);
    }
    b->setText(key.isEmpty() ? name : name + QLatin1Char('\n') + key);
}

}  // namespace tarn::cashier
