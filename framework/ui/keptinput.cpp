#include "framework/ui/keptinput.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariant>

namespace tarn::ui {

namespace {

const char* const kKept = "tarnKept";
const char* const kOwnPalette = "tarnKeptPalette";
const char* const kOwnFill = "tarnKeptFill";
const char* const kOwnTip = "tarnKeptTip";
const char* const kWatch = "tarnKeptWatch";

// The roles SetColors gives a back and a text colour, which the mark paints over too.
constexpr QPalette::ColorRole kBackRoles[] = {QPalette::Base, QPalette::Window, QPalette::Button};
constexpr QPalette::ColorRole kTextRoles[] = {QPalette::Text, QPalette::WindowText, QPalette::ButtonText};

// The widget whose Base colour shows the text: a text edit's viewport paints with its own.
QWidget* painted(QWidget* field)
{
    if (auto* t = qobject_cast<QAbstractScrollArea*>(field))
        return t->viewport();
    return field;
}

template <class Field, class Signal, class Read, class Value>
void keep(Field* field, const Value& storedNow, Signal changed, Read read, const QString& storedText)
{
    // One watch per field: a second refusal replaces the stored value it compares with.
    if (auto* old = field->property(kWatch).template value<QObject*>())
        delete old;
    auto* watch = new QObject(field);
    field->setProperty(kWatch, QVariant::fromValue<QObject*>(watch));
    const auto judge = [field, storedNow, read, storedText] {
        if (read(field) == storedNow)
            UnmarkKept(field);
        else
            MarkKept(field, storedText);
    };
    QObject::connect(field, changed, watch, judge);
    judge();
}

void paintKept(QWidget* field)
{
    QWidget* p = painted(field);
    // Base behind typed text, Window behind a label, Button behind a check box's caption.
    QPalette pal = p->palette();
    for (auto role : kBackRoles)
        pal.setColor(role, KeptColour());
    for (auto role : kTextRoles)
        pal.setColor(role, Qt::black);
    p->setPalette(pal);
    p->setAutoFillBackground(true);
}

}  // namespace

QString KeptInputSentence()
{
    return QStringLiteral("What you typed is kept on the screen, marked in amber where it differs from what is "
                          "stored now: it is saved only when you save again.");
}

QColor KeptColour()
{
    return QColor(0xFF, 0xE0, 0x99);
}

QString KeptTip(const QString& storedNow)
{
    return PlainTip(storedNow.isEmpty() ? QStringLiteral("Typed here, not saved. Stored now: nothing")
                                        : QStringLiteral("Typed here, not saved. Stored now: %1").arg(storedNow));
}

void MarkKept(QWidget* field, const QString& storedNow)
{
    if (!field)
        return;
    if (!field->property(kKept).toBool()) {
        // The own look is the palette and whether the field fills its back at all: a check box
        // or a label on a painted window leaves it to the window, and filled with its own Window
        // colour after the mark it would stand out as a pale strip.
        QWidget* p = painted(field);
        field->setProperty(kOwnPalette, QVariant::fromValue(p->palette()));
        field->setProperty(kOwnFill, p->autoFillBackground());
        field->setProperty(kOwnTip, field->toolTip());
        field->setProperty(kKept, true);
    }
    paintKept(field);
    field->setToolTip(KeptTip(storedNow));
}

void ShowKeptLook(QWidget* field)
{
    if (!IsKept(field))
        return;
    // The colours the screen just gave the field are its own now, and what the mark's end puts
    // back. They were painted over the mark, so the roles they left alone still hold the mark's
    // colours: those keep the look the mark holds.
    QPalette own = field->property(kOwnPalette).value<QPalette>();
    const QColor back = BackColor(field), fore = ForeColor(field);
    if (back.isValid())
        for (auto role : kBackRoles)
            own.setColor(role, back);
    if (fore.isValid())
        for (auto role : kTextRoles)
            own.setColor(role, fore);
    field->setProperty(kOwnPalette, QVariant::fromValue(own));
    if (painted(field) == field)  // a text edit's viewport fills its back whatever SetColors did
        field->setProperty(kOwnFill, back.isValid());
    paintKept(field);
}

void UnmarkKept(QWidget* field)
{
    if (!field || !field->property(kKept).toBool())
        return;
    QWidget* p = painted(field);
    p->setPalette(field->property(kOwnPalette).value<QPalette>());
    p->setAutoFillBackground(field->property(kOwnFill).toBool());
    field->setToolTip(field->property(kOwnTip).toString());
    field->setProperty(kKept, false);
}

void UnmarkKeptUnder(QWidget* root)
{
    if (!root)
        return;
    QList<QWidget*> fields = root->findChildren<QWidget*>();
    fields.prepend(root);
    for (QWidget* w : fields) {
        UnmarkKept(w);
        if (auto* old = w->property(kWatch).value<QObject*>()) {
            w->setProperty(kWatch, QVariant());
            delete old;
        }
    }
}

bool IsKept(const QWidget* field)
{
    return field && field->property(kKept).toBool();
}

void KeepTyped(QLineEdit* field, const QString& typed, const QString& storedNow)
{
    field->setText(typed);
    ShowFromStart(field);
    keep(field, storedNow, &QLineEdit::textChanged, [](QLineEdit* f) { return f->text(); }, storedNow);
}

void KeepTyped(QPlainTextEdit* field, const QString& typed, const QString& storedNow)
{
    field->setPlainText(typed);
    keep(field, storedNow, &QPlainTextEdit::textChanged, [](QPlainTextEdit* f) { return f->toPlainText(); }, storedNow);
}

void KeepTyped(QTextEdit* field, const QString& typed, const QString& storedNow)
{
    field->setPlainText(typed);
    keep(field, storedNow, &QTextEdit::textChanged, [](QTextEdit* f) { return f->toPlainText(); }, storedNow);
}

void KeepChecked(QAbstractButton* box, bool chosen, bool storedNow)
{
    box->setChecked(chosen);
    keep(box, storedNow, &QAbstractButton::toggled, [](QAbstractButton* b) { return b->isChecked(); },
         storedNow ? QStringLiteral("checked") : QStringLiteral("not checked"));
}

void KeepChosen(QComboBox* box, int chosen, int storedNow, const QString& storedText)
{
    box->setCurrentIndex(chosen);
    keep(box, storedNow, &QComboBox::currentIndexChanged, [](QComboBox* b) { return b->currentIndex(); }, storedText);
}

void OfferKeptText(const QString& message, const QString& text, QWidget* parent)
{
    boxes::Request r;
    r.kind = boxes::Request::Information;
    r.title = boxes::BoxTitle();
    r.text = message + QStringLiteral("\n\nWhat you typed is below: copy it before you close this box.");
    r.input = text;
    boxes::Reply reply;
    if (boxes::Intercept(r, reply))
        return;
    const ActivationBack back(parent);
    QDialog box(parent);
    box.setWindowTitle(r.title);
    auto* layout = new QVBoxLayout(&box);
    auto* words = new PlainLabel(r.text, &box);
    words->setWordWrap(true);
    layout->addWidget(words);
    auto* shown = new QPlainTextEdit(&box);
    shown->setPlainText(text);
    shown->setReadOnly(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    shown->setMinimumSize(480, 240);
    layout->addWidget(shown);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    QObject::connect(copy, &QPushButton::clicked, &box, [text] { QApplication::clipboard()->setText(text); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    copy->setDefault(true);
    copy->setFocus();
    box.exec();
}

}  // namespace tarn::ui
