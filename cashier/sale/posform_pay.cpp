// The sale screen's payment: tender and change, card, check and charge, the posting, the
// after-sale panel with its re-date and reprint, and the payment panel's pick lists.
#include "posform.h"

#include "cashier/cashierglobals.h"
#include "cashier/pos/payment.h"
#include "cashier/pos/posting.h"
#include "cashier/pos/printdata.h"
#include "cashier/reports/runreport.h"
#include "cashier/pos/saleerrors.h"
#include "cashier/sale/patientform.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "platform/clock.h"
#include "platform/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

namespace tarn::cashier {

namespace {

// Takes a filled basket to a posted sale. openPayment fills the payment panel from the basket
// totals. cash, confirmCard, confirmCheck and charge each clean the text fields, validate their
// own inputs, build a SaleContext and post through PostSales or PostCharge. posted shows the
// engine's warnings and, on success, keeps postedDocNo_ and clears the loaded orders.
// openAfterSale then offers the slip and shows the after-sale panel, where printSlip, reprint and
// redate act on postedDocNo_ and postedCharge_ until nextCustomer empties the basket and closes
// the screen. The pick lists fill the doctor field for field 2 and the agent field otherwise.
const QString kCrLf = QStringLiteral("\r\n");
// The change label's normal foreground. flash alternates it with red.
const QColor kChangeColour = ui::Bgr(0x80C0FF);

void flash(QLabel* change, bool on)
{
    // Each label gets one timer, created on first use and found again by its object name. The
    // timer is parented to the label, so it goes away with it. Each 100 ms tick swaps the
    // foreground between red and the change colour.
    QTimer* t = change->findChild<QTimer*>(QStringLiteral("Timer3"));
    if (!t) {
        t = new QTimer(change);
        t->setObjectName(QStringLiteral("Timer3"));
        t->setInterval(100);
        QObject::connect(t, &QTimer::timeout, change, [change] {
            const bool red = ui::ForeColor(change) == kChangeColour;
            ui::SetColors(change, QColor(), red ? QColor(Qt::red) : kChangeColour);
        });
    }
    if (on) {
        t->start();
    } else {
        // Stopping also restores the change colour, so the label never stays red.
        t->stop();
        ui::SetColors(change, QColor(), kChangeColour);
    }
}

void clean(QLineEdit* e)
{
    // Text is cleaned, trimmed and uppercased, so whitespace-only input ends up empty.
    e->setText(CleanText(e->text()).trimmed().toUpper());
}

}  // namespace

void POSForm::openPayment()
{
    // An empty basket does nothing. A net of zero or less is refused, because there is nothing to
    // pay.
    if (model_.rowCount() == 0)
        return;
    const Totals t = basket_.SaleTotals();
    if (t.net() <= 0) {
        message(kCrLf + QStringLiteral("Net Amount should be greater than zero. Otherwise, no payment is necessary. "
                                       "Check entries."));
        return;
    }
    const CashierGlobals& cg = CG();
    // Tendered starts equal to the net, so the change starts at 0.00 and is not flashing.
    pay_->tendered->setText(money::Format(t.net()));
    pay_->net->setText(money::Format(t.net()));
    pay_->change->setText(QStringLiteral("0.00"));
    flash(pay_->change, false);
    card_->number->clear();
    check_->bank->clear();
    check_->number->clear();
    // The check date defaults to the sale date.
    check_->date->setText(dates::LongDate(saleDate_));
    pay_->customer->setText(cg.CurrentClientName);
    pay_->doctor->setText(cg.CurrentReferrer);
    pay_->agent->setText(agentText_);
    // PosMode 200 shows the back-to-main text at size 22. Other modes show the next-customer text
    // at size 28.
    wait_->wait->setText(cg.PosMode == 200 ? QStringLiteral("BACK TO MAIN SCREEN = ENTER")
                                           : QStringLiteral("NEXT CUSTOMER = ENTER"));
    ui::SetFont(wait_->wait, cg.PosMode == 200 ? 22 : 28, true);
    pay_->changeCaption->setText(QStringLiteral("Change Due to Customer"));
    pay_->tenderedCaption->setText(QStringLiteral("Tendered Amount"));
    setCounterButts(1);
    setGridEnabled(false);
    panel_ = Panel::Payment;
    pay_->raiseOpen();
    pay_->doctor->setFocus();
}

void POSForm::payButt(int index)
{
    // Index 0 is cash, 1 card, 2 check, 3 charge and 4 back to the basket. Any other index is
    // ignored.
    switch (index) {
    case 0: cash(); break;
    case 1: openCard(); break;
    case 2: openCheck(); break;
    case 3: charge(); break;
    case 4: backToBasket(); break;
    default: break;
    }
}

void POSForm::tenderLeft()
{
    const Totals t = basket_.SaleTotals();
    // Recomputed whenever the tendered field is left. A blank or unparseable tender shows 0.00
    // change with no flashing. A valid one is reformatted, and the change flashes only while it is
    // above zero.
    const Tender tender = TenderOf(pay_->tendered->text(), t.net());
    if (!tender.error.isEmpty() || pay_->tendered->text().trimmed().isEmpty()) {
        pay_->change->setText(QStringLiteral("0.00"));
        flash(pay_->change, false);
        return;
    }
    pay_->tendered->setText(money::Format(tender.tendered));
    pay_->change->setText(money::Format(tender.change));
    flash(pay_->change, tender.change > 0);
}

// The fields are cleaned on confirming, whatever field holds the focus: a confirm key pressed
// inside a field never lets the field's raw text reach the books.
void POSForm::cleanPaymentFields()
{
    // The card and check fields are cleaned too, whichever payment is being confirmed.
    for (QLineEdit* e : {pay_->customer, pay_->doctor, pay_->agent, card_->number, check_->bank, check_->number})
        clean(e);
}

SaleContext POSForm::saleContext() const
{
    const CashierGlobals& cg = CG();
    SaleContext s;
    s.CurrentClientNo = cg.CurrentClientNo;
    s.CurrentClientName = cg.CurrentClientName;
    s.CurrentUser = G().CurrentUser;
    s.CustomerName = pay_->customer->text();
    s.RequestingDoctor = pay_->doctor->text();
    s.Referrer = pay_->agent->text();
    s.SaleDate = saleDate_;
    s.SeniorDiscount = pay_->senior->isChecked();
    s.CardNo = card_->number->text();
    s.CardType = card_->type->currentText();
    s.CardName = card_->name->currentText();
    s.CheckBank = check_->bank->text();
    s.CheckNo = check_->number->text();
    // The check date is normalised through CheckDateOf against the sale date before it goes into
    // the context.
    s.CheckDate = dates::LongDate(CheckDateOf(check_->date->text(), saleDate_));
    s.ManualSeries = pay_->manual->isChecked();
    // The prompt is owned by the form. The const_cast is needed only because saleContext is const
    // and the box needs a parent.
    s.AskManualNumber = [this](const ManualNumberPrompt& p) {
        return boxes::AskAgain(kManualNumberPrompt, p.offered, p.warning, const_cast<POSForm*>(this));
    };
    s.ChargeMode = cg.ChargeMode;
    s.ChargeToName = cg.ChargeToName;
    s.ReceivableAccount = cg.ReceivableAccount;
    // The loaded clinic orders travel with the sale, so the posting settles exactly those.
    s.OrdersLoaded = ordersLoaded_;
    s.LoadedOrderIds = loadedOrderIds_;
    s.BasketDb = basket_.path();
    return s;
}

bool POSForm::posted(const PostResult& r)
{
    // Warnings are shown even when the sale did not post. A failure with an empty Error adds no
    // further message.
    for (const QString& w : r.Warnings)
        boxes::Warning(w, this);
    if (!r.SalePosted) {
        if (!r.Error.isEmpty())
            message(kCrLf + r.Error);
        return false;
    }
    // The posted number drives the after-sale panel, the slip and the re-date. The doctor and
    // agent are carried over into the next sale.
    postedDocNo_ = r.PostedDocNo;
    // The engine settled exactly the orders loaded, inside the posting's own write.
    ordersLoaded_ = false;
    loadedOrderIds_.clear();
    CG().CurrentReferrer = pay_->doctor->text();
    agentText_ = pay_->agent->text();
    return true;
}

void POSForm::cash()
{
    cleanPaymentFields();
    const Totals t = basket_.SaleTotals();
    const Tender tender = TenderOf(pay_->tendered->text(), t.net());
    // A tender error is refused before the fields are reformatted. An amount below the net is
    // refused afterwards, with the field highlighted.
    if (!tender.error.isEmpty()) {
        message(kCrLf + QStringLiteral("Tendered Amount: ") + tender.error);
        pay_->tendered->setFocus();
        return;
    }
    pay_->tendered->setText(money::Format(tender.tendered));
    pay_->change->setText(money::Format(tender.change));
    if (!tender.enough) {
        message(kCrLf + QStringLiteral("Tendered Amount must be equal or greater than the Net Amount Due."));
        pay_->tendered->setFocus();
        ui::HighlightFieldUpper(pay_->tendered, true);
        return;
    }
    SaleContext s = saleContext();
    s.PaymentAccount = acct::Cash;
    if (posted(PostSales(PayCash, s)))
        openAfterSale(QStringLiteral("CASH PAYMENT"), false);
}

// Card and check sales tender exactly the net: the payment panel shows no change.
void POSForm::resetTender()
{
    pay_->change->setText(QStringLiteral("0.00"));
    flash(pay_->change, false);
    pay_->tendered->setText(pay_->net->text());
}

void POSForm::openCard()
{
    // Card types are read first, and if that fails the payment panel stays up. Names are read for
    // the first type only. A failure there is shown, but the panel still opens with an empty name
    // list.
    const Result<QStringList> types = PutCardTypes();
    if (!types) {
        message(kCrLf + types.error());
        return;
    }
    resetTender();
    card_->type->clear();
    card_->type->addItems(types.value());
    card_->name->clear();
    if (card_->type->count() > 0) {
        const Result<QStringList> names = PutCardNames(card_->type->currentText());
        if (!names)
            message(kCrLf + names.error());
        card_->name->addItems(names.valueOr({}));
    }
    pay_->hide();
    panel_ = Panel::Card;
    card_->raiseOpen();
    card_->type->setFocus();
}

void POSForm::confirmCard()
{
    cleanPaymentFields();
    // The field is cleaned before this check, so a number made only of spaces counts as empty.
    if (card_->number->text().isEmpty()) {
        message(kCrLf + QStringLiteral("Credit Card No. Field should not be empty."));
        card_->number->setFocus();
        return;
    }
    SaleContext s = saleContext();
    s.PaymentAccount = acct::CardOrDatedCheck;
    if (posted(PostSales(PayCard, s)))
        openAfterSale(QStringLiteral("CREDIT CARD PAYMENT"), false);
}

void POSForm::openCheck()
{
    resetTender();
    pay_->hide();
    panel_ = Panel::Check;
    check_->raiseOpen();
    check_->bank->setFocus();
}

void POSForm::confirmCheck()
{
    cleanPaymentFields();
    if (check_->bank->text().isEmpty()) {
        message(kCrLf + QStringLiteral("Bank Name Field should not be empty."));
        check_->bank->setFocus();
        return;
    }
    if (check_->number->text().isEmpty()) {
        message(kCrLf + QStringLiteral("Check Number Field should not be empty."));
        check_->number->setFocus();
        return;
    }
    // The normalised date is written back before the context is built. saleContext and
    // CheckPaymentAccount then read the same date, and the account depends on how it compares with
    // the sale date.
    check_->date->setText(dates::LongDate(CheckDateOf(check_->date->text(), saleDate_)));
    SaleContext s = saleContext();
    s.PaymentAccount = CheckPaymentAccount(saleDate_, check_->date->text());
    if (posted(PostSales(PayCheck, s)))
        openAfterSale(QStringLiteral("CHECK PAYMENT"), false);
}

void POSForm::charge()
{
    CashierGlobals& cg = CG();
    // The chooser's inputs are preset in the globals. The chooser reports back through ChargeMode
    // and ChargeToName, with kChargeCancelled meaning no charge.
    cg.ChargeMode = kChargeToClient;
    cg.ChargeToName = kChargeToClient;
    cg.PosSearch = QStringLiteral("-1");
    cg.FromMainScreen = false;
    {
        // The chooser lives only in this block, so it is gone before its results are read.
        PatientForm chooser(this);
        ui::ShowModal(chooser);
    }
    if (cg.ChargeMode == kChargeCancelled)
        return;
    if (!boxes::Question(ChargeQuestion(cg.ChargeMode, cg.CurrentClientName, cg.ChargeToName), this))
        return;
    // The receivable account, the basket and the net are checked only after the chooser and the
    // confirmation, in this order.
    if (cg.ReceivableAccount.isEmpty()) {
        boxes::Warning(QStringLiteral("Clinic Receivable Account is not yet initialized.") + kCrLf +
                           QStringLiteral("Please check Chart of Accounts."),
                       this);
        return;
    }
    if (model_.rowCount() == 0)
        return;
    const Totals t = basket_.SaleTotals();
    if (t.net() <= 0) {
        message(kCrLf + QStringLiteral("Net Amount should be greater than zero. Check entries."));
        return;
    }
    // The payment fields are reset as openPayment does, but without opening the panel. The charge
    // posts directly with the net as its amount.
    cleanPaymentFields();
    pay_->net->setText(money::Format(t.net()));
    pay_->tendered->setText(money::Format(t.net()));
    pay_->change->setText(QStringLiteral("0.00"));
    flash(pay_->change, false);
    card_->number->clear();
    check_->bank->clear();
    check_->number->clear();
    check_->date->setText(dates::LongDate(saleDate_));
    pay_->customer->setText(cg.CurrentClientName);
    setCounterButts(1);
    setGridEnabled(false);
    if (posted(PostCharge(saleContext())))
        openAfterSale(QStringLiteral("CHARGE ITEMS"), true);
}

void POSForm::backToPayment()
{
    card_->hide();
    check_->hide();
    panel_ = Panel::Payment;
    pay_->raiseOpen();
    pay_->doctor->setFocus();
}

void POSForm::backToBasket()
{
    panel_ = Panel::None;
    setCounterButts(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    pay_->hide();
    // The pick list is hidden as well, in case it was open over the payment panel.
    pick_->hide();
    grid_->setFocus();
}

void POSForm::openAfterSale(const QString& kind, bool charge)
{
    // postedCharge_ must be set before offerSlip, because printSlip chooses between the charge
    // slip and the receipt by it. offerSlip also runs while the payment checkboxes it reads are
    // still current.
    postedCharge_ = charge;
    offerSlip();
    pay_->hide();
    card_->hide();
    check_->hide();
    pick_->hide();
    flash(pay_->change, false);
    const CashierGlobals& cg = CG();
    wait_->wait->setText(cg.PosMode == 200 ? QStringLiteral("BACK TO MAIN SCREEN = ENTER")
                                           : QStringLiteral("NEXT CUSTOMER = ENTER"));
    wait_->kind->setText(kind);
    wait_->hint->setText((charge ? QStringLiteral("PRESS F5 to Re-Print CH# ") : QStringLiteral("PRESS F5 to Re-Print OR# ")) +
                         postedDocNo_);
    // A charge shows the client's name, the net as the charged amount and no change. A paid sale
    // shows the customer field, the tendered amount and the change.
    wait_->customer->setText(charge ? cg.CurrentClientName : pay_->customer->text());
    wait_->net->setText(pay_->net->text());
    wait_->paidCaption->setText(charge ? QStringLiteral("Charged Amount") : QStringLiteral("Tendered Amount"));
    wait_->paid->setText(charge ? pay_->net->text() : pay_->tendered->text());
    wait_->changeCaption->setText(charge ? QString() : QStringLiteral("Change Due to Customer"));
    wait_->change->setText(charge ? QString() : pay_->change->text());
    wait_->date->setText(dates::LongDate(saleDate_));
    panel_ = Panel::AfterSale;
    setCounterButts(1);
    wait_->raiseOpen();
    wait_->wait->setFocus();
}

void POSForm::nextCustomer()
{
    try {
        // A basket that cannot be cleaned is only logged, and the screen still closes.
        // PosNextAction is left at 5 for the caller.
        basket_.Clean();
    } catch (const db::DbError& e) {
        LogAbsorbed("sale basket", e);
    }
    pay_->hide();
    wait_->hide();
    panel_ = Panel::None;
    setGridEnabled(true);
    CG().PosNextAction = 5;
    accept();
}

// The slip of the document just posted, receipt or charge alike: printed only when the cashier
// says the printer is ready; "Print 2x" gives the second copy.
void POSForm::offerSlip()
{
    // With direct printing off, the cashier is told and no slip is offered.
    if (!CG().DirectORCI) {
        message(PrintingTurnedOffText());
        return;
    }
    if (!boxes::Question(QStringLiteral("Do you want to Print Official Order Slip now?") + kCrLf + kCrLf +
                             QStringLiteral("If YES, then check if Printer is ready for printing."),
                         this))
        return;
    printSlip(pay_->twice->isChecked() ? 2 : 1);
}

void POSForm::printSlip(int copies)
{
    // Nothing is printed until a document has been posted.
    if (postedDocNo_.isEmpty())
        return;
    // A charge hides rates by the hideRate checkbox. A receipt hides them when checker_ reads "$".
    const bool hideRates = postedCharge_ ? pay_->hideRate->isChecked() : checker_->text() == QLatin1String("$");
    // When a PrintSlip handler is set, it prints every copy itself and the report path below is
    // skipped.
    if (PrintSlip()) {
        PrintSlip()(postedCharge_, postedDocNo_, hideRates, copies);
        return;
    }
    const PrintFill fill = postedCharge_ ? PutDummyCHPOS(postedDocNo_, ChargeSlipCopy::SaleScreen, saleDate_)
                                         : PutReceiptPrint(postedDocNo_);
    if (!fill) {
        boxes::Warning(fill.error(), this);
        return;
    }
    QorReport().WindowTitle = SlipWindowTitle();
    // The print data is filled once, and the report then runs once for each copy, with the
    // hide-rates flag passed as 1 or 0.
    for (int i = 0; i < copies; ++i)
        RunReport(1, 1, QStringLiteral("aAqor=") + (hideRates ? QStringLiteral("1") : QStringLiteral("0")));
}

// The reprint key gives one copy, whatever "Print 2x" says.
void POSForm::reprint()
{
    if (!CG().DirectORCI) {
        message(PrintingTurnedOffText());
        return;
    }
    printSlip(1);
}

void POSForm::redate()
{
    CashierGlobals& cg = CG();
    // The box offers the last re-dated date if there is one, otherwise the sale date.
    const QDate current = cg.TransactionDate.isValid() ? cg.TransactionDate : saleDate_;
    QString answer = dates::ShortDate(current);
    QDate date;
    // Unparseable text asks again, keeping what was typed. Cancel or a blank answer leaves the
    // document as it is.
    for (;;) {
        if (!boxes::InputBox(QStringLiteral("Enter New Date: "), answer, this) || answer.trimmed().isEmpty())
            return;
        if (const auto d = dates::ParseShortDate(answer.trimmed())) {
            date = *d;
            break;
        }
    }
    // The new date is paired with the current clock time.
    const QTime time = clock::Now().time();
    try {
        if (postedCharge_)
            RedateCharge(date, time, postedDocNo_, true);
        else
            RedateReceipt(date, time, postedDocNo_);
    } catch (const db::DbError& e) {
        message(kCrLf + QStringLiteral("The date could not be changed.") + kCrLf + e.message);
        return;
    }
    // TransactionDate is updated only after the document was re-dated, so the next re-date offers
    // the new date.
    cg.TransactionDate = date;
    wait_->date->setText(dates::LongDate(date));
    boxes::Information(QStringLiteral("Date successfully changed to ") + dates::LongDate(date) + QStringLiteral("."), this);
}

void POSForm::openPickList(int field)
{
    const Result<QStringList> read = PickListValues(field);
    // A read failure and an empty list are both warned about, and no list opens.
    if (!read) {
        boxes::Warning(read.error(), this);
        return;
    }
    const QStringList& values = read.value();
    if (values.isEmpty()) {
        boxes::Warning(PickListEmptyMessage(field), this);
        return;
    }
    // pickField_ tells pickChosen and pickDismissed which field the list belongs to.
    pickField_ = field;
    pick_->open(PickListCaption(field), values);
}

void POSForm::pickChosen(const QString& value)
{
    pick_->hide();
    // Field 2 fills the doctor field and the current referrer. Any other field fills the agent
    // field and agentText_. Both keep the value uppercased, and focus moves on to the next field.
    if (pickField_ == 2) {
        pay_->doctor->setText(value);
        CG().CurrentReferrer = value.toUpper();
        pay_->agent->setFocus();
    } else {
        pay_->agent->setText(value);
        agentText_ = value.toUpper();
        pay_->tendered->setFocus();
    }
}

void POSForm::pickDismissed()
{
    // Dismissing returns focus to the field the list was opened for.
    pick_->hide();
    (pickField_ == 2 ? pay_->doctor : pay_->agent)->setFocus();
}

}  // namespace tarn::cashier
