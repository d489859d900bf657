/*
 * Every box first builds a Request that describes it and passes it to Intercept. When Intercept
 * answers, its Reply becomes the same return value the real dialog would give, and no window
 * opens. Otherwise the Qt dialog runs modally with a ui::ActivationBack held over it. Message and
 * question boxes go through ShowPlainBox, which shows their text as plain text. A colour crosses
 * the seam as one packed integer and a font as QFont's string form.
 */
#include "boxes.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarn::boxes {

namespace {
// An intercepted answer is returned, but Warning, Information and Critical ignore it. A shown box
// always yields 0. Any kind other than Warning or Critical shows the information icon.
int standard(Request::Kind kind, const QString& text, QWidget* parent)
{
    Request r;
    r.kind = kind;
    r.title = BoxTitle();
    r.text = text;
    Reply reply;
    if (Intercept(r, reply))
        return reply.answer;
    switch (kind) {
    case Request::Warning:
        ShowPlainBox(QMessageBox::Warning, r.title, text, QMessageBox::Ok, QMessageBox::Ok, parent);
        return 0;
    case Request::Critical:
        ShowPlainBox(QMessageBox::Critical, r.title, text, QMessageBox::Ok, QMessageBox::Ok, parent);
        return 0;
    default:
        ShowPlainBox(QMessageBox::Information, r.title, text, QMessageBox::Ok, QMessageBox::Ok, parent);
        return 0;
    }
}
}  // namespace

QMessageBox::StandardButton ShowPlainBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                         QWidget* parent)
{
    const ui::ActivationBack back(parent);
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // NoButton leaves the default button to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void Warning(const QString& text, QWidget* parent)
{
    standard(Request::Warning, text, parent);
}
void Information(const QString& text, QWidget* parent)
{
    standard(Request::Information, text, parent);
}
void Critical(const QString& text, QWidget* parent)
{
    standard(Request::Critical, text, parent);
}
namespace {
// 1 Yes, 2 No, 3 Cancel (offered only with cancel).
int question(const QString& text, Default enterAnswers, Sign sign, bool cancel, QWidget* parent)
{
    Request r;
    r.kind = Request::Question;
    r.title = BoxTitle();
    r.text = text;
    // Without cancel, r.buttons stays unset. r.defaultButton carries the enum's value: 1 for Yes,
    // 2 for No.
    if (cancel)
        r.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel")};
    r.defaultButton = int(enterAnswers);
    r.warningSign = sign == Sign::Warning;
    Reply reply;
    // A scripted answer other than Yes or No is treated like Esc: Cancel (3) when offered,
    // otherwise No (2).
    if (Intercept(r, reply)) {
        if (reply.answer == 1 || reply.answer == 2)
            return reply.answer;
        return cancel ? 3 : 2;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (cancel)
        buttons |= QMessageBox::Cancel;
    const QMessageBox::StandardButton b =
        ShowPlainBox(sign == Sign::Warning ? QMessageBox::Warning : QMessageBox::Question, r.title, text, buttons,
                     enterAnswers == Default::Yes ? QMessageBox::Yes : QMessageBox::No, parent);
    if (b == QMessageBox::Yes)
        return 1;
    if (b == QMessageBox::No)
        return 2;
    // Any button other than Yes or No, such as Esc or closing the box, falls here.
    return cancel ? 3 : 2;
}
}  // namespace

bool Question(const QString& text, Default enterAnswers, QWidget* parent, Sign sign)
{
    return question(text, enterAnswers, sign, false, parent) == 1;
}

int QuestionWithCancel(const QString& text, Default enterAnswers, QWidget* parent)
{
    return question(text, enterAnswers, Sign::Question, true, parent);
}

bool InputBox(const QString& prompt, QString& text, QWidget* parent, const QString& title)
{
    Request r;
    r.kind = Request::Input;
    r.title = title.isEmpty() ? BoxTitle() : title;
    r.text = prompt;
    r.input = text;
    Reply reply;
    // text changes only when the script accepts, just as the dialog changes it only on OK.
    if (Intercept(r, reply)) {
        if (reply.accepted)
            text = reply.text;
        return reply.accepted;
    }
    const ui::ActivationBack back(parent);
    QInputDialog dlg(parent);
    dlg.setWindowTitle(r.title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(text);
    // The prompt may quote data (a name, a typed value): shown as it stands.
    for (QLabel* l : dlg.findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    // A prompt taller than the screen leaves (a list of tables) scrolls, so that the answer
    // and the buttons stay on the screen.
    dlg.minimumSizeHint();  // lays the dialog out
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QList<QLabel*> labels = dlg.findChildren<QLabel*>();
    if (screen && dlg.layout() && !labels.isEmpty()) {
        QLabel* label = labels.first();
        // The room is half the screen's available height, so 1080 available pixels leave 540.
        const int room = screen->availableGeometry().height() / 2;
        if (label->sizeHint().height() > room) {
            auto* scroll = new QScrollArea(&dlg);
            // replaceWidget hands back the layout item that held the label, which is deleted. The
            // label itself moves into the scroll area.
            delete dlg.layout()->replaceWidget(label, scroll);
            scroll->setWidget(label);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setFixedHeight(room);
            // The label's width plus the scroll bar's width plus 8 keeps the text from wrapping
            // under the bar.
            scroll->setMinimumWidth(label->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 8);
        }
    }
    if (dlg.exec() != QDialog::Accepted)
        return false;
    text = dlg.textValue();
    return true;
}

std::optional<QString> AskAgain(const QString& prompt, const QString& preset, const QString& warning,
                                QWidget* parent)
{
    if (!warning.isEmpty())
        Warning(warning, parent);
    QString answer = preset;
    if (!InputBox(prompt, answer, parent))
        return std::nullopt;
    return answer;
}

bool ChooseColor(QColor& colour, QWidget* parent, QPoint at)
{
    Request r;
    r.kind = Request::Color;
    r.title = BoxTitle();
    // Red goes in the low byte, green in the next and blue in the third. Red 255, green 128 and
    // blue 0 give 255 + 32768 = 33023. The reply is unpacked the same way.
    r.input = QString::number(qint64(colour.red()) | (qint64(colour.green()) << 8) | (qint64(colour.blue()) << 16));
    Reply reply;
    if (Intercept(r, reply)) {
        bool ok = false;
        const qint64 bgr = reply.text.toLongLong(&ok);
        // A rejected reply or text that is not a number returns false and leaves colour unchanged.
        if (!reply.accepted || !ok)
            return false;
        colour = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        return true;
    }
    const ui::ActivationBack back(parent);
    QColorDialog dlg(colour, parent);
    dlg.setWindowTitle(r.title);
    // A point of (0,0) counts as no point, so the dialog keeps its default place.
    if (!at.isNull())
        dlg.move(at);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    colour = dlg.selectedColor();
    return true;
}

bool ChooseFont(QFont& font, QWidget* parent, QPoint at)
{
    Request r;
    r.kind = Request::Font;
    r.title = BoxTitle();
    r.input = font.toString();
    Reply reply;
    if (Intercept(r, reply)) {
        QFont chosen;
        // An empty or unparsable font string counts as cancelled, and font stays as it was.
        if (!reply.accepted || reply.text.isEmpty() || !chosen.fromString(reply.text))
            return false;
        font = chosen;
        return true;
    }
    // A small chooser of our own: the platform's font dialog cannot limit the sizes.
    const ui::ActivationBack back(parent);
    QDialog dlg(parent);
    dlg.setWindowTitle(r.title);
    auto* family = new QFontComboBox(&dlg);
    family->setWritingSystem(QFontDatabase::Latin);
    family->setCurrentFont(font);
    auto* size = new QSpinBox(&dlg);
    size->setRange(8, 28);
    // A font without a point size (pixel-sized) starts at 9. Others are clamped to 8..28, so 36
    // starts at 28.
    size->setValue(qBound(8, font.pointSize() > 0 ? font.pointSize() : 9, 28));
    auto* bold = new QCheckBox(QStringLiteral("Bold"), &dlg);
    bold->setChecked(font.bold());
    auto* italic = new QCheckBox(QStringLiteral("Italic"), &dlg);
    italic->setChecked(font.italic());
    auto* sample = new ui::PlainLabel(QStringLiteral("AaBbYyZz 0123"), &dlg);
    sample->setMinimumHeight(48);
    auto update = [=] {
        QFont f = family->currentFont();
        f.setPointSize(size->value());
        f.setBold(bold->isChecked());
        f.setItalic(italic->isChecked());
        sample->setFont(f);
    };
    // The connections use dlg as their context, so they end when the dialog is destroyed.
    QObject::connect(family, &QFontComboBox::currentFontChanged, &dlg, update);
    QObject::connect(size, &QSpinBox::valueChanged, &dlg, update);
    QObject::connect(bold, &QCheckBox::toggled, &dlg, update);
    QObject::connect(italic, &QCheckBox::toggled, &dlg, update);
    update();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Font:"), family);
    form->addRow(QStringLiteral("Size:"), size);
    form->addRow(QString(), bold);
    form->addRow(QString(), italic);
    auto* box = new QVBoxLayout(&dlg);
    box->addLayout(form);
    box->addWidget(sample);
    box->addWidget(buttons);
    if (!at.isNull())
        dlg.move(at);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The result is the sample's font, exactly what the user last saw built from the four
    // controls.
    font = sample->font();
    return true;
}

}  // namespace tarn::boxes
