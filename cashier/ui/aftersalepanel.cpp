/*
 * Shows the outcome of a posted sale and the next steps from it. The constructor lays out fixed
 * labels, a date picture and a rate toggle, both of which emit the same signal for left and right
 * clicks, plus the next-customer button. open fills every text from an AfterSaleView and puts the
 * focus on that button. keepDate and dropKeptDate show a typed, unstored date over the date line
 * and later put the line's own text back from storedDate_. panelKey turns F4, F5 and Enter into
 * the panel's signals.
 */
#include "aftersalepanel.h"

#include "framework/ui/keptinput.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/dates.h"

#include <QLabel>
#include <QPushButton>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

// Only the net caption and the F4 caption keep their constructor text; every other label,
// including the paid and change captions, is rewritten by open.
AfterSalePanel::AfterSalePanel(QWidget* parent) : SalePanel("WaitPanel", parent)
{
    PopupForm::placeTwips(this, 0, 0, 9600, 6600);
    kind_ = label(this, QString(), 240, 200, 9120, 560, 18);
    ui::SetName(kind_, "PayLab", 8);
    kind_->setAlignment(Qt::AlignCenter);
    ui::SetColors(kind_, QColor(), ui::Bgr(0x80C0FF));
    // Down to the net's line: a long name takes a second line, in smaller letters where needed.
    customer_ = label(this, QString(), 240, 840, 9120, 560, 13);
    ui::SetName(customer_, "WaitLab", 0);
    customer_->setAlignment(Qt::AlignCenter);
    label(this, QStringLiteral("Net Amount Due"), 240, 1440, 4200, 480, 12);
    net_ = label(this, QString(), 4560, 1400, 4800, 520, 18);
    ui::SetName(net_, "WaitLab", 1);
    paidCaption_ = label(this, QStringLiteral("Tendered Amount"), 240, 2040, 4200, 480, 12);
    paid_ = label(this, QString(), 4560, 2000, 4800, 520, 18);
    ui::SetName(paid_, "WaitLab", 2);
    changeCaption_ = label(this, QStringLiteral("Change Due to Customer"), 240, 2640, 4200, 480, 12);
    change_ = label(this, QString(), 4560, 2600, 4800, 520, 18);
    ui::SetName(change_, "WaitLab", 3);
    // The three amounts are right-aligned so that their figures line up in one column.
    for (QLabel* l : {net_, paid_, change_})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    datePicture_ = clickLabel(this, QStringLiteral("\u25A6"), 240, 3320, 520, 480, 16);
    ui::SetName(datePicture_, "DatePics", 1);
    // Left and right clicks both emit redateRequested, the same signal that F4 raises in panelKey.
    connect(datePicture_, &ui::ClickLabel::clicked, this, &AfterSalePanel::redateRequested);
    connect(datePicture_, &ui::ClickLabel::rightClicked, this, &AfterSalePanel::redateRequested);
    date_ = label(this, QString(), 840, 3360, 4800, 440, 12);
    ui::SetName(date_, "Label8");
    label(this, QStringLiteral("F4 = Change Date"), 5760, 3360, 3600, 440, 10)->setAlignment(Qt::AlignRight);
    hint_ = label(this, QString(), 240, 3960, 8400, 440, 11);
    ui::SetName(hint_, "PayLab", 9);
    ui::SetColors(hint_, QColor(), Qt::yellow);
    checker_ = clickLabel(this, QString(), 8760, 3900, 600, 560, 16);
    ui::SetName(checker_, "Checker3");
    checker_->setAlignment(Qt::AlignCenter);
    connect(checker_, &ui::ClickLabel::clicked, this, &AfterSalePanel::rateToggleRequested);
    connect(checker_, &ui::ClickLabel::rightClicked, this, &AfterSalePanel::rateToggleRequested);
    next_ = new QPushButton(this);
    ui::SetName(next_, "WaitButt");
    PopupForm::placeTwips(next_, 240, 4800, 9120, 1440);
    ui::SetFont(next_, 22, true);
    next_->setAutoDefault(false);
    connect(next_, &QPushButton::clicked, this, &AfterSalePanel::nextRequested);
}

void AfterSalePanel::open(const AfterSaleView& view)
{
    kind_->setText(view.kind);
    customer_->setText(view.customer);
    // Runs after setText so that the fitting measures the new customer's name.
    ui::FitLabelLines(customer_, 13, 7);
    net_->setText(view.net);
    paidCaption_->setText(view.paidCaption);
    paid_->setText(view.paid);
    changeCaption_->setText(view.changeCaption);
    change_->setText(view.change);
    date_->setText(view.date);
    hint_->setText(view.hint);
    next_->setText(view.button);
    // The caption's size comes from the view each time, replacing the 22 points set in the
    // constructor.
    ui::SetFont(next_, view.buttonPoints, true);
    raiseOpen();
    // With the focus here, nextFocused is true and Enter in panelKey emits nextRequested.
    next_->setFocus();
}

void AfterSalePanel::setDate(const QString& text)
{
    // Dropping first matters: otherwise a later dropKeptDate would restore storedDate_ over the
    // text set here.
    dropKeptDate();
    date_->setText(text);
}

void AfterSalePanel::keepDate(const QString& typed)
{
    // Any earlier kept date is dropped first so that storedDate_ captures the line's real text,
    // not a previously shown typed date.
    dropKeptDate();
    keptDate_ = typed;
    storedDate_ = date_->text();
    const QDate d = dates::ParseAny(typed);
    // A date that ParseAny reads is shown in the long form; text it can't read is shown exactly as
    // typed.
    const QString shown = d.isValid() ? dates::LongDate(d) : typed;
    // When the shown text already equals the line, nothing is marked, but keptDate_ still holds
    // the typed text for keptDate().
    if (shown == storedDate_)
        return;
    date_->setText(shown);
    ui::MarkKept(date_, storedDate_);
}

void AfterSalePanel::dropKeptDate()
{
    // An empty keptDate_ means nothing is kept, so keeping an empty typed text never counts as
    // kept.
    if (keptDate_.isEmpty())
        return;
    keptDate_.clear();
    // The text is restored only when the line was actually marked, which skips the unmarked case
    // from keepDate's early return.
    if (ui::IsKept(date_)) {
        ui::UnmarkKept(date_);
        date_->setText(storedDate_);
    }
}

void AfterSalePanel::setHint(const QString& text)
{
    hint_->setText(text);
}

void AfterSalePanel::setRateGlyph(const QString& glyph, const QString& tip)
{
    checker_->setText(glyph);
    checker_->setToolTip(tip);
}

bool AfterSalePanel::panelKey(int key)
{
    switch (key) {
    case Qt::Key_F4: emit redateRequested(); return true;
    case Qt::Key_F5: emit reprintRequested(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter elsewhere returns false so that the caller can handle the key itself.
        if (!nextFocused())
            return false;
        emit nextRequested();
        return true;
    default: return false;
    }
}

QString AfterSalePanel::kindText() const
{
    return kind_->text();
}

QString AfterSalePanel::paidText() const
{
    return paid_->text();
}

QString AfterSalePanel::changeText() const
{
    return change_->text();
}

QString AfterSalePanel::hintText() const
{
    return hint_->text();
}

QString AfterSalePanel::dateText() const
{
    return date_->text();
}

bool AfterSalePanel::nextFocused() const
{
    // Compares against the focus widget of the whole window, so the result is true only when the
    // button itself holds the focus.
    return window()->focusWidget() == next_;
}

}  // namespace tarn::cashier
