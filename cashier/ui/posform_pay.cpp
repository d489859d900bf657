// The sale screen's payment: tender and change, card, check and charge, the posting, the
// after-sale panel with its re-date and reprint, and the payment panel's pick lists.
#include "posform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/payment.h"
#include "cashier/core/posting.h"
#include "cashier/core/printdata.h"
#include "cashier/ui/runreport.h"
#include "cashier/core/saleerrors.h"
#include "cashier/ui/patientform.h"
#include "cashier/ui/slips.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/savewait.h"
#include "platform/clock.h"
#include "platform/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

namespace tarn::cashier {

namespace {
const QString kDateChanged = QStringLiteral("the date is changed");
}

// Opens the payment panel for the sale in the basket. An empty basket does nothing. A totals
// error, or a net of zero or less, shows a message and leaves the basket screen as it was.
// Otherwise the panel is filled before it opens: the net, a cleared card number, the check reset
// to the sale date, and a payer taken from the chosen client, the current referrer and the agent
// last used.
void POSForm::openPayment()
{
    if (model_.rowCount() == 0)
        return;
    const Result<Totals> t = basket_.SaleTotals();
    if (!t) {
        message(kCrLf + t.error());
        return;
    }
    if (t->net() <= 0) {
        message(kCrLf + QStringLiteral("Net Amount should be greater than zero. Otherwise, no payment is necessary. "
                                       "Check entries."));
        return;
    }
    const CashierGlobals& cg = CG();
    pay_->setNet(t->net());
    card_->clearNumber();
    check_->reset(saleDate_);
    pay_->setPayer(Payer{cg.CurrentClientName, cg.CurrentReferrer, agentText_});
    pay_->resetCaptions();
    // The bar state, the disabled grid and panel_ mark the payment panel as up; backToBasket
    // undoes all three.
    bar_->setState(1);
    setGridEnabled(false);
    panel_ = Panel::Payment;
    pay_->open();
}

// Maps the payment panel's button index to its action; an index outside 0 to 4 is ignored.
void POSForm::payButt(int index)
{
    switch (index) {
    case 0: cash(); break;
    case 1: openCard(); break;
    case 2: openCheck(); break;
    case 3: charge(); break;
    case 4: backToBasket(); break;
    default: break;
    }
}

// Keeps the change display in step with the tendered text as it is edited. A totals error, an
// amount TenderOf refuses or blank text clears the change rather than showing a stale one. valueOr
// lets TenderOf run even when the totals failed, and that result is then thrown away by the check
// below.
void POSForm::tenderLeft()
{
    const Result<Totals> t = basket_.SaleTotals();
    const Tender tender = TenderOf(pay_->tenderedText(), t.valueOr(Totals{}).net());
    if (!t || !tender.error.isEmpty() || pay_->tenderedText().trimmed().isEmpty()) {
        pay_->clearChange();
        return;
    }
    pay_->showTender(tender.tendered, tender.change, tender.change > 0);
}

// The fields are cleaned on confirming, whatever field holds the focus: a confirm key pressed
// inside a field never lets the field's raw text reach the books.
void POSForm::cleanPaymentFields()
{
    pay_->cleanFields();
    card_->cleanNumber();
    check_->cleanFields();
}

// Gathers what the posting engine needs into one value, read at the moment of confirming: the
// client from the globals, and the payer, senior discount, card and check from their panels. The
// check date goes through CheckDateOf against the sale date, as confirmCheck does, so both hold
// the same date.
SaleContext POSForm::saleContext() const
{
    const CashierGlobals& cg = CG();
    SaleContext s;
    s.CurrentClientNo = cg.CurrentClientNo;
    s.CurrentClientName = cg.CurrentClientName;
    s.Client = client_;
    s.CurrentUser = G().CurrentUser;
    const Payer payer = pay_->payer();
    s.CustomerName = payer.customer;
    s.RequestingDoctor = payer.doctor;
    s.Referrer = payer.agent;
    s.SaleDate = saleDate_;
    s.SeniorDiscount = pay_->seniorDiscount();
    const CardData card = card_->card();
    s.CardNo = card.number;
    s.CardType = card.type;
    s.CardName = card.name;
    const CheckData check = check_->check();
    s.CheckBank = check.bank;
    s.CheckNo = check.number;
    s.CheckDate = dates::LongDate(CheckDateOf(check.date, saleDate_));
    s.ManualSeries = pay_->manualSeries();
    // Asked while the posting runs on its own thread (postSale): the box comes on the screen's.
    s.AskManualNumber = [this](const ManualNumberPrompt& p) {
        return ui::OnScreenThread<std::optional<QString>>(
            [&] { return boxes::AskAgain(kManualNumberPrompt, p.offered, p.warning, const_cast<POSForm*>(this)); });
    };
    s.ChargeMode = cg.ChargeMode;
    s.ChargeToName = cg.ChargeToName;
    s.ChargeTo = cg.ChargeToShown;
    s.ReceivableAccount = cg.ReceivableAccount;
    s.OrdersLoaded = ordersLoaded_;
    s.LoadedOrderIds = loadedOrderIds_;
    s.BasketDb = basket_.path();
    return s;
}

// Every posting (cash, card, check and charge) goes through here, so each one runs under the same
// saving wait and caption.
PostResult POSForm::postSale(const std::function<PostResult()>& post)
{
    return ui::WhileSaving<PostResult>(this, QStringLiteral("the sale is posted"), post);
}

// Every warning is shown first, even when the posting failed. On failure, a stale client leads
// into choosing the client again; otherwise any error is shown, and the answer is false. On
// success, the document number and row are kept for reprint and re-date. The payer's doctor and
// agent also become the defaults that openPayment offers for the next sale.
bool POSForm::posted(const PostResult& r)
{
    for (const QString& w : r.Warnings)
        boxes::Warning(w, this);
    if (!r.SalePosted) {
        if (r.ClientStale)
            clientNoLongerChosen(r.Error);
        else if (!r.Error.isEmpty())
            message(kCrLf + r.Error);
        return false;
    }
    postedDocNo_ = r.PostedDocNo;
    postedRow_ = r.Posted;
    // The engine settled exactly the orders loaded, inside the posting's own write.
    ordersLoaded_ = false;
    loadedOrderIds_.clear();
    const Payer payer = pay_->payer();
    CG().CurrentReferrer = payer.doctor;
    agentText_ = payer.agent;
    return true;
}

// Asked just before each posting. A read problem warns and answers false without offering a new
// choice. A stale client shows the refusal and opens the chooser, and still answers false, so the
// caller stops and the cashier confirms again.
bool POSForm::clientStillChosen(const QString& what)
{
    const ChosenClientNow now = ReadChosenClient(saleContext(), what);
    if (!now.problem.isEmpty()) {
        boxes::Warning(now.problem, this);
        return false;
    }
    if (now.stale)
        clientNoLongerChosen(now.refusal);
    return !now.stale;
}

void POSForm::clientNoLongerChosen(const QString& refusal)
{
    message(kCrLf + refusal + kCrLf + kCrLf +
            QStringLiteral("The items, their discounts and what was entered for the payment are kept: choose the "
                           "client, then confirm the payment again. Nothing is posted until then."));
    chooseClientAgain();
}

// The chooser works through the shared globals. So all of them are saved first and restored
// afterwards, and only the client's number, name and senior flag are copied back from what the
// chooser left. A cancel, an empty client number or no client shown keeps the old client whole.
void POSForm::chooseClientAgain()
{
    CashierGlobals& cg = CG();
    // The chooser writes the hand-over values on its way (the mode of a sale, the charge, the
    // editor's); the sale keeps its own and takes only the client chosen.
    const CashierGlobals before = cg;
    cg.ChargeMode.clear();
    cg.PosSearch = QStringLiteral("-1");
    cg.FromMainScreen = false;
    // QPointer turns null if the focused widget is destroyed while the chooser is open, so focus
    // is restored only to a widget that still exists.
    const QPointer<QWidget> focused = focusWidget();
    {
        // Scoped so the chooser is destroyed before the globals it wrote are read back.
        PatientForm chooser(this);
        ui::ShowModal(chooser);
    }
    const CashierGlobals after = cg;
    cg = before;
    if (after.ChargeMode == kChargeCancelled || after.CurrentClientNo.isEmpty() || !after.CurrentClientShown) {
        if (focused)
            focused->setFocus();
        return;
    }
    cg.CurrentClientNo = after.CurrentClientNo;
    cg.CurrentClientName = after.CurrentClientName;
    cg.CurrentSenior = after.CurrentSenior;
    // The doctor on the payment panel stays the sale's, whatever the client's record names.
    cg.CurrentReferrer = pay_->payer().doctor;
    client_ = after.CurrentClientShown;
    // Items added from now on are priced for the client's room; the lines in the basket keep
    // the prices the cashier saw.
    const ClientRoom room = GetRoomTypes(cg.CurrentClientNo, cg.PosMode);
    priceRoom_ = room.room;
    roomSuffix_ = room.suffix;
    roomProblem_ = room.problem;
    line_->setRooms(rooms_, RoomChoiceOf(rooms_, priceRoom_));
    seniorLogo_->setVisible(cg.CurrentSenior);
    setTitles();
    pay_->setCustomer(cg.CurrentClientName);
    if (!room.problem.isEmpty())
        message(QStringLiteral("Not everything this screen needs could be read:") + kCrLf + room.problem);
    if (focused)
        focused->setFocus();
}

// The order matters. The fields are cleaned, the totals read, the tender parsed and its change
// shown, the amount checked against the net, and the client checked last. Only then is the sale
// posted against the cash account. Any refusal returns before anything is written.
void POSForm::cash()
{
    cleanPaymentFields();
    const Result<Totals> t = basket_.SaleTotals();
    if (!t) {
        message(kCrLf + t.error());
        return;
    }
    const Tender tender = TenderOf(pay_->tenderedText(), t->net());
    if (!tender.error.isEmpty()) {
        message(kCrLf + QStringLiteral("Tendered Amount: ") + tender.error);
        pay_->focusTendered(false);
        return;
    }
    // The parsed amount and change are shown before the enough check, so a refused tender still
    // shows what was read.
    pay_->showTender(tender.tendered, tender.change, false);
    if (!tender.enough) {
        message(kCrLf + QStringLiteral("Tendered Amount must be equal or greater than the Net Amount Due."));
        pay_->focusTendered(true);
        return;
    }
    if (!clientStillChosen(QStringLiteral("The sale")))
        return;
    SaleContext s = saleContext();
    s.PaymentAccount = acct::Cash;
    if (posted(postSale([&] { return PostSales(PayCash, s); })))
        openAfterSale(QStringLiteral("CASH PAYMENT"), false);
}

// The card types are read before anything on screen changes, so a read error leaves the payment
// panel as it is.
void POSForm::openCard()
{
    const Result<QStringList> types = ui::WhileSaving<Result<QStringList>>(this, kListRead, [] { return PutCardTypes(); });
    if (!types) {
        message(kCrLf + types.error());
        return;
    }
    // Card and check sales tender exactly the net: the payment panel shows no change.
    pay_->resetTender();
    card_->open(types.value());
    // When a type list exists, the names for the type the card panel shows first are loaded at
    // once, so the name list is never left empty for that type.
    if (!types->isEmpty())
        cardTypeChosen(card_->card().type);
    pay_->hide();
    panel_ = Panel::Card;
    card_->raiseOpen();
    card_->focusType();
}

// A failed read still sets an empty list. Without it, the names of the type chosen before would
// stay offered.
void POSForm::cardTypeChosen(const QString& type)
{
    const Result<QStringList> names =
        ui::WhileSaving<Result<QStringList>>(this, kListRead, [&] { return PutCardNames(type); });
    if (!names)
        message(kCrLf + names.error());
    card_->setNames(names.valueOr({}));
}

// Only the card number is required; the type and name are posted as they stand. Card sales post
// against the card-or-dated-check account.
void POSForm::confirmCard()
{
    cleanPaymentFields();
    if (card_->card().number.isEmpty()) {
        message(kCrLf + QStringLiteral("Credit Card No. Field should not be empty."));
        card_->focusNumber();
        return;
    }
    if (!clientStillChosen(QStringLiteral("The sale")))
        return;
    SaleContext s = saleContext();
    s.PaymentAccount = acct::CardOrDatedCheck;
    if (posted(postSale([&] { return PostSales(PayCard, s); })))
        openAfterSale(QStringLiteral("CREDIT CARD PAYMENT"), false);
}

void POSForm::openCheck()
{
    pay_->resetTender();
    pay_->hide();
    panel_ = Panel::Check;
    check_->open();
}

// The bank is checked before the number, so focus lands on the first empty field. The resolved
// check date is written back into the panel before posting, so the cashier sees the date the
// posting uses. The account is then chosen by CheckPaymentAccount from the sale date and that
// check date.
void POSForm::confirmCheck()
{
    cleanPaymentFields();
    const CheckData check = check_->check();
    if (check.bank.isEmpty()) {
        message(kCrLf + QStringLiteral("Bank Name Field should not be empty."));
        check_->focusBank();
        return;
    }
    if (check.number.isEmpty()) {
        message(kCrLf + QStringLiteral("Check Number Field should not be empty."));
        check_->focusNumber();
        return;
    }
    const QString date = dates::LongDate(CheckDateOf(check.date, saleDate_));
    check_->setDate(date);
    if (!clientStillChosen(QStringLiteral("The sale")))
        return;
    SaleContext s = saleContext();
    s.PaymentAccount = CheckPaymentAccount(saleDate_, date);
    if (posted(postSale([&] { return PostSales(PayCheck, s); })))
        openAfterSale(QStringLiteral("CHECK PAYMENT"), false);
}

// The chooser opens with the charge mode preset, and a cancel returns at once. Then, in order: the
// client still chosen, the charge question, a receivable account present, and a basket with a
// positive net. Each can stop the charge before anything is posted.
void POSForm::charge()
{
    CashierGlobals& cg = CG();
    cg.ChargeMode = kChargeToClient;
    cg.ChargeToName = kChargeToClient;
    cg.PosSearch = QStringLiteral("-1");
    cg.FromMainScreen = false;
    {
        PatientForm chooser(this);
        ui::ShowModal(chooser);
    }
    if (cg.ChargeMode == kChargeCancelled)
        return;
    // Never a question about a client who is no longer the one the sale was begun for.
    if (!clientStillChosen(QStringLiteral("The charge")))
        return;
    if (!boxes::Question(ChargeQuestion(cg.ChargeMode, cg.CurrentClientName, cg.ChargeToName), boxes::Default::Yes, this))
        return;
    if (cg.ReceivableAccount.isEmpty()) {
        boxes::Warning(QStringLiteral("Clinic Receivable Account is not yet initialized.") + kCrLf +
                           QStringLiteral("Please check Chart of Accounts."),
                       this);
        return;
    }
    if (model_.rowCount() == 0)
        return;
    const Result<Totals> t = basket_.SaleTotals();
    if (!t) {
        message(kCrLf + t.error());
        return;
    }
    if (t->net() <= 0) {
        message(kCrLf + QStringLiteral("Net Amount should be greater than zero. Check entries."));
        return;
    }
    // The payment panel is filled as openPayment fills it, because a charge never passes through
    // openPayment and openAfterSale reads the net from that panel.
    cleanPaymentFields();
    pay_->setNet(t->net());
    card_->clearNumber();
    check_->reset(saleDate_);
    pay_->setCustomer(cg.CurrentClientName);
    bar_->setState(1);
    setGridEnabled(false);
    const SaleContext s = saleContext();
    if (posted(postSale([&] { return PostCharge(s); })))
        openAfterSale(QStringLiteral("CHARGE ITEMS"), true);
}

void POSForm::backToPayment()
{
    card_->hide();
    check_->hide();
    panel_ = Panel::Payment;
    pay_->open();
}

// The bar state depends on whether the basket still holds rows: 3 when it is empty, 2 when it is
// not.
void POSForm::backToBasket()
{
    panel_ = Panel::None;
    bar_->setState(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    pay_->hide();
    pick_->hide();
    grid_->setFocus();
}

// The slip is offered first, before the panels hide. A charge shows the client's name and the net
// as the charged amount, with no change. A payment shows the payer's customer, the tendered amount
// and the change. The document number shows in its DocNo form, or as raw digits when FromDigits
// refuses them.
void POSForm::openAfterSale(const QString& kind, bool charge)
{
    postedCharge_ = charge;
    offerSlip();
    pay_->hide();
    card_->hide();
    check_->hide();
    pick_->hide();
    pay_->stopFlash();
    const CashierGlobals& cg = CG();
    AfterSaleView v;
    v.kind = kind;
    const Result<DocNo> posted = DocNo::FromDigits(charge ? DocKind::Invoice : DocKind::Receipt, postedDocNo_);
    v.hint = QStringLiteral("PRESS F5 to Re-Print ") + (posted ? posted->shown() : postedDocNo_);
    v.customer = charge ? cg.CurrentClientName : pay_->payer().customer;
    // postedShown reads this customer back later to name the document in messages.
    postedCustomer_ = v.customer;
    v.net = pay_->netText();
    v.paidCaption = charge ? QStringLiteral("Charged Amount") : QStringLiteral("Tendered Amount");
    v.paid = charge ? pay_->netText() : pay_->tenderedText();
    v.changeCaption = charge ? QString() : QStringLiteral("Change Due to Customer");
    v.change = charge ? QString() : pay_->changeText();
    v.date = dates::LongDate(saleDate_);
    v.button = cg.PosMode == 200 ? QStringLiteral("BACK TO MAIN SCREEN = ENTER") : QStringLiteral("NEXT CUSTOMER = ENTER");
    v.buttonPoints = cg.PosMode == 200 ? 22 : 28;
    panel_ = Panel::AfterSale;
    bar_->setState(1);
    afterSale_->open(v);
}

// Empties the basket, resets the panels and closes the screen with accept, leaving PosNextAction
// at 5 for the caller to read.
void POSForm::nextCustomer()
{
    cleanBasket();
    pay_->hide();
    afterSale_->hide();
    panel_ = Panel::None;
    setGridEnabled(true);
    CG().PosNextAction = 5;
    accept();
}

// The slip of the document just posted, receipt or charge alike: printed only when the cashier
// says the printer is ready; "Print 2x" gives the second copy.
void POSForm::offerSlip()
{
    // When direct printing is off, only the printing-off text is shown and no question is asked.
    if (!CG().DirectORCI) {
        message(PrintingTurnedOffText());
        return;
    }
    if (!boxes::Question(QStringLiteral("Do you want to Print Official Order Slip now?") + kCrLf + kCrLf +
                             QStringLiteral("If YES, then check if Printer is ready for printing."),
                         boxes::Default::Yes, this))
        return;
    printSlip(pay_->printTwice() ? 2 : 1);
}

// Does nothing until a document is posted. Rates are hidden by the payment panel's setting for a
// charge, and by ratesHidden_ for a receipt. A set PrintSlip hook takes the whole job. Otherwise
// the fill is built inside PrintFilledSlip, so a number that cannot be read becomes a Fail that
// PrintFilledSlip reports.
void POSForm::printSlip(int copies)
{
    if (postedDocNo_.isEmpty())
        return;
    const bool hideRates = postedCharge_ ? pay_->hideRate() : ratesHidden_;
    if (PrintSlip()) {
        PrintSlip()(postedCharge_, postedDocNo_, hideRates, copies);
        return;
    }
    const Result<DocNo> posted = DocNo::FromDigits(postedCharge_ ? DocKind::Invoice : DocKind::Receipt, postedDocNo_);
    // A copy the printer refused is said once; the next would be refused the same way.
    PrintFilledSlip(
        this,
        [&]() -> PrintFill {
            if (!posted)
                return Fail(QStringLiteral("The slip could not be prepared: %1").arg(posted.error()));
            return postedCharge_ ? PutDummyCHPOS(posted.value(), ChargeSlipCopy::SaleScreen, saleDate_)
                                 : PutReceiptPrint(posted.value());
        },
        1, hideRates, copies);
}

// Names the posted document for messages as its shown number, or raw digits, followed by " of "
// and the customer kept by openAfterSale.
QString POSForm::postedShown() const
{
    const Result<DocNo> n = DocNo::FromDigits(postedCharge_ ? DocKind::Invoice : DocKind::Receipt, postedDocNo_);
    return (n ? n->shown() : postedDocNo_) + QStringLiteral(" of ") + postedCustomer_;
}

// Only a changed number rewrites postedDocNo_ and the reprint hint, so the later reprint and
// re-date use the number the document has now.
void POSForm::showPostedNumber(const DocNo& number)
{
    if (number.digits() == postedDocNo_)
        return;
    postedDocNo_ = number.digits();
    afterSale_->setHint(QStringLiteral("PRESS F5 to Re-Print ") + number.shown());
}

// Without a posted row there is nothing to read again, and the answer is true. A read error warns.
// No number means the document is no longer as posted, and the stale text says why. Either of
// these answers false.
bool POSForm::postedStillShown()
{
    if (!postedRow_)
        return true;
    const PostedNow now = ui::WhileSaving<PostedNow>(this, QStringLiteral("the document is read again"),
                                                     [this] { return PostedDocumentNow(*postedRow_); });
    if (!now.error.isEmpty()) {
        boxes::Warning(now.error, this);
        return false;
    }
    if (!now.number) {
        message(kCrLf + db::AsShown::Text(now.stale, postedShown()));
        return false;
    }
    showPostedNumber(*now.number);
    return true;
}

// The reprint key gives one copy, whatever "Print 2x" says.
void POSForm::reprint()
{
    if (!CG().DirectORCI) {
        message(PrintingTurnedOffText());
        return;
    }
    if (!postedStillShown())
        return;
    printSlip(1);
}

// Asks for a date until one parses. A cancel or blank answer drops any kept date and leaves. The
// offer starts from a date kept after an earlier refusal, else the transaction date, else the sale
// date. The time of day is the clock's now. Only a successful change moves TransactionDate, which
// the next F4 offers.
void POSForm::redate()
{
    // Asked about the document as it is now: one changed at another workstation is said so.
    if (!postedStillShown())
        return;
    CashierGlobals& cg = CG();
    const QDate current = cg.TransactionDate.isValid() ? cg.TransactionDate : saleDate_;
    QString answer = afterSale_->keptDate().isEmpty() ? dates::ShortDate(current) : afterSale_->keptDate();
    QDate date;
    // An unparsable answer keeps the typed text, so the box offers it again for correcting.
    for (;;) {
        if (!boxes::InputBox(QStringLiteral("Enter New Date: "), answer, this) || answer.trimmed().isEmpty()) {
            afterSale_->dropKeptDate();
            return;
        }
        if (const auto d = dates::ParseShortDate(answer.trimmed())) {
            date = *d;
            break;
        }
    }
    const QTime time = clock::Now().time();
    // Not stored: the typed date stays on the panel, marked, and F4 offers it again.
    const auto keptDateRefused = [this, &answer](const QString& why) {
        afterSale_->keepDate(answer);
        message(kCrLf + why + kCrLf + kCrLf + ui::KeptInputSentence());
    };
    // With a posted row, the row is re-dated whatever its number now is. Without one, the document
    // is found by kind and number.
    if (postedRow_) {
        // The document's own row, whatever number it has by now.
        const PostedNow done =
            ui::WhileSaving<PostedNow>(this, kDateChanged, [&] { return RedatePosted(*postedRow_, date, time); });
        if (!done.error.isEmpty()) {
            keptDateRefused(QStringLiteral("The date could not be changed.") + kCrLf + done.error);
            return;
        }
        if (!done.number) {
            // The sale is no longer as posted: the panel changes nothing of it any more.
            ui::OfferKeptText(db::AsShown::Text(done.stale, postedShown()), answer, this);
            return;
        }
        showPostedNumber(*done.number);
    } else if (const Result<> done = ui::WhileSaving<Result<>>(
                   this, kDateChanged, [&] { return RedatePosted(postedCharge_, date, time, postedDocNo_); });
               !done) {
        keptDateRefused(QStringLiteral("The date could not be changed.") + kCrLf + done.error());
        return;
    }
    cg.TransactionDate = date;
    afterSale_->setDate(dates::LongDate(date));
    boxes::Information(QStringLiteral("Date successfully changed to ") + dates::LongDate(date) + QStringLiteral("."), this);
}

// The field number is kept for pickChosen and pickDismissed. A read error or an empty list warns
// and opens nothing.
void POSForm::openPickList(int field)
{
    const Result<QStringList> read =
        ui::WhileSaving<Result<QStringList>>(this, kListRead, [&] { return PickListValues(field); });
    if (!read) {
        boxes::Warning(read.error(), this);
        return;
    }
    const QStringList& values = read.value();
    if (values.isEmpty()) {
        boxes::Warning(PickListEmptyMessage(field), this);
        return;
    }
    pickField_ = field;
    pick_->open(PickListCaption(field), values);
}

// Field 2 sets the doctor; any other field sets the agent. Each is also stored in upper case as
// the default offered to the next sale's payer.
void POSForm::pickChosen(const QString& value)
{
    pick_->hide();
    if (pickField_ == 2) {
        pay_->setDoctor(value);
        CG().CurrentReferrer = value.toUpper();
    } else {
        pay_->setAgent(value);
        agentText_ = value.toUpper();
    }
}

// Focus returns to the field whose list was dismissed.
void POSForm::pickDismissed()
{
    pick_->hide();
    pay_->focusField(pickField_);
}

}  // namespace tarn::cashier
