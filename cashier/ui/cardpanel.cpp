/*
 * Takes a card payment's type, name and number. Choosing a type emits typeChosen so that the owner
 * can supply that type's names through setNames. card() then reads all three fields at once.
 * Keyboard moves are split in two: fieldKey handles Enter, which steps type, name, number,
 * confirm, and plain Up and Down from the number. eventFilter cycles the three fields with Ctrl+Up
 * and Ctrl+Down. F2 confirms through panelKey.
 */
#include "cardpanel.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

CardPanel::CardPanel(QWidget* parent) : SalePanel("CardPanel", parent)
{
    PopupForm::placeTwips(this, 0, 0, 7800, 3600);
    QLabel* typeCaption = label(this, QStringLiteral("Card &Type"), 240, 240, 2400, 400);
    type_ = new QComboBox(this);
    // The buddy lets the caption's mnemonic move the focus to the combo.
    typeCaption->setBuddy(type_);
    ui::SetName(type_, "CardCombo", 0);
    PopupForm::placeTwips(type_, 2760, 200, 4800, 440);
    QLabel* nameCaption = label(this, QStringLiteral("Card &Name"), 240, 800, 2400, 400);
    name_ = new QComboBox(this);
    nameCaption->setBuddy(name_);
    ui::SetName(name_, "CardCombo", 1);
    PopupForm::placeTwips(name_, 2760, 760, 4800, 440);
    label(this, QStringLiteral("&Card Number"), 240, 1360, 2400, 400)->setBuddy(
        number_ = field(this, "CardText", 0, 20, 2760, 1320, 4800, 440));
    confirm_ = button(this, "CardButt", 0, QStringLiteral("CONFIRM = F2"), 240, 2640, 3600);
    cancel_ = button(this, "CardButt", 1, QStringLiteral("CANCEL = ESC"), 3960, 2640, 3600);
    // Strong focus lets the Enter chain in fieldKey, and also Tab, land on the confirm button.
    confirm_->setFocusPolicy(Qt::StrongFocus);
    // The combos pass through this panel's eventFilter for the Ctrl+arrow cycle.
    type_->installEventFilter(this);
    name_->installEventFilter(this);
    watch(number_);
    // QComboBox::activated fires on a user's choice, not on the addItems in open.
    connect(type_, &QComboBox::activated, this, [this] { emit typeChosen(type_->currentText()); });
    connect(confirm_, &QPushButton::clicked, this, &CardPanel::confirmRequested);
    connect(cancel_, &QPushButton::clicked, this, &CardPanel::cancelRequested);
}

void CardPanel::open(const QStringList& types)
{
    type_->clear();
    type_->addItems(types);
    // The names are emptied because they belong to whatever type was chosen before.
    name_->clear();
}

void CardPanel::setNames(const QStringList& names)
{
    name_->clear();
    name_->addItems(names);
}

CardData CardPanel::card() const
{
    return CardData{type_->currentText(), name_->currentText(), number_->text()};
}

void CardPanel::clearNumber()
{
    number_->clear();
}

void CardPanel::cleanNumber()
{
    clean(number_);
}

void CardPanel::focusType()
{
    type_->setFocus();
}

void CardPanel::focusNumber()
{
    number_->setFocus();
}

bool CardPanel::panelKey(int key)
{
    if (key != Qt::Key_F2)
        return false;
    emit confirmRequested();
    return true;
}

bool CardPanel::fieldKey(QWidget* w, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (w == type_) name_->setFocus();
        else if (w == name_) number_->setFocus();
        else if (w == number_) confirm_->setFocus();
        else return false;
        return true;
    }
    if (w == number_ && key == Qt::Key_Down) {
        type_->setFocus();
        return true;
    }
    if (w == number_ && key == Qt::Key_Up) {
        name_->setFocus();
        return true;
    }
    return false;
}

bool CardPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            QWidget* order[] = {type_, name_, number_};
            int at = 0;
            for (int i = 0; i < 3; ++i)
                if (order[i] == watched)
                    at = i;
            // Down adds 1 and Up adds 2, which is one step back modulo 3. From the type (0), Up
            // gives (0+2)%3=2, the number; from the number (2), Down gives 0, the type. If watched
            // is not in the list, at stays 0.
            order[(at + (k->key() == Qt::Key_Down ? 1 : 2)) % 3]->setFocus();
            return true;
        }
    }
    // All other events, and arrows without Ctrl, go on to SalePanel's filter.
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
