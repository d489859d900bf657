/*
 * Builds the discount popup: a chooser of discounts, an info label, read-only percent and amount
 * fields, and apply and cancel buttons. The caller fills the chooser with setChoices, opens the
 * popup with open() in item or gross mode, and writes the figures back through setPercent and
 * setAmount. Each chooser change is passed on as the chosen signal with the new position. fieldKey
 * turns Enter and the arrows into focus moves or an apply request.
 */
#include "discountpanel.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

DiscountPanel::DiscountPanel(QWidget* parent) : SalePanel("QTYPanel2", parent)
{
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    chooser_ = new QComboBox(this);
    ui::SetName(chooser_, "SeniorCombo");
    PopupForm::placeTwips(chooser_, 240, 160, 7320, 420);
    info_ = label(this, QString(), 240, 700, 7320, 2400, 10, false);
    ui::SetName(info_, "QTYLab2");
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* pc = label(this, QStringLiteral("Percent Discount"), 240, 3200, 2400, 360, 10);
    ui::SetName(pc, "Label6", 0);
    amountCaption_ = label(this, QStringLiteral("Item &Discount Amount"), 2760, 3200, 4800, 360, 10);
    ui::SetName(amountCaption_, "Label6", 1);
    percent_ = field(this, "QTYText2", 0, 6, 240, 3600, 2400, 520);
    amount_ = field(this, "QTYText2", 1, 12, 2760, 3600, 4800, 520);
    amountCaption_->setBuddy(amount_);
    // Both figures are for display only; the caller sets them.
    for (QLineEdit* e : {percent_, amount_}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        watch(e);
    }
    chooser_->installEventFilter(this);
    apply_ = button(this, "QTYButt2", 0, QStringLiteral("APPLY CHANGES = ENTER"), 240, 4560, 3600);
    cancel_ = button(this, "QTYButt2", 1, QStringLiteral("CANCEL = ESC"), 3960, 4560, 3600);
    apply_->setFocusPolicy(Qt::StrongFocus);
    connect(apply_, &QPushButton::clicked, this, &DiscountPanel::applyRequested);
    connect(cancel_, &QPushButton::clicked, this, &DiscountPanel::cancelRequested);
    // Qt reports -1 here when the list is emptied, so chosen can carry -1.
    connect(chooser_, &QComboBox::currentIndexChanged, this, &DiscountPanel::chosen);
}

void DiscountPanel::setChoices(const std::vector<DiscountChoice>& choices)
{
    // Appends in the vector's order without clearing, so a position equals the vector's index only
    // when the list started empty.
    for (const DiscountChoice& d : choices)
        chooser_->addItem(d.text);
}

void DiscountPanel::open(bool gross, const QString& info)
{
    gross_ = gross;
    // Both captions keep the shortcut on the D, so the buddy shortcut to amount_ works in either
    // mode.
    amountCaption_->setText(gross ? QStringLiteral("Gross &Discount Amount") : QStringLiteral("Item &Discount Amount"));
    info_->setText(info);
    raiseOpen();
    chooser_->setFocus();
}

int DiscountPanel::choice() const
{
    // -1 while the list has no entries.
    return chooser_->currentIndex();
}

void DiscountPanel::setChoice(int position)
{
    chooser_->setCurrentIndex(position);
}

void DiscountPanel::setPercent(double percent)
{
    percent_->setText(f2(percent));
}

void DiscountPanel::setAmount(money::Cents amount)
{
    amount_->setText(money::Format(amount));
}

QString DiscountPanel::amountText() const
{
    return amount_->text();
}

void DiscountPanel::focusAmount()
{
    amount_->setFocus();
}

bool DiscountPanel::fieldKey(QWidget* w, int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (w == chooser_ && enter) {
        apply_->setFocus();
        return true;
    }
    if (w == percent_ && enter) {
        amount_->setFocus();
        return true;
    }
    if (w == amount_ && enter) {
        // Enter on the amount asks to apply at once instead of moving on to the button.
        emit applyRequested();
        return true;
    }
    // With only two figures, Up and Down both swap between them.
    if ((w == percent_ || w == amount_) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        (w == percent_ ? amount_ : percent_)->setFocus();
        return true;
    }
    return false;
}

}  // namespace tarn::cashier
