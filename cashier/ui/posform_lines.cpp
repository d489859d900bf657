// The sale screen's basket lines: the item search and the add, packages and clinic orders,
// quantity and price edits with the room chooser, item and gross discounts.
#include "posform.h"
#include "framework/ui/savewait.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/saleentry.h"
#include "cashier/core/search.h"
#include "platform/db.h"
#include "framework/globals.h"
#include "framework/ui/widgets.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "platform/log.h"
#include "framework/helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace tarn::cashier {

// ---- item search ----------------------------------------------------------------------------

void POSForm::openSearch()
{
    // The whole item list is read with an empty search text, under a wait that tells the cashier
    // "the items are read" while another workstation holds the file.
    Result<std::vector<ItemHit>> hits =
        ui::WhileSaving<Result<std::vector<ItemHit>>>(this, kItemsRead, [] { return SearchItems(QString()); });
    // A failed read or an empty list only shows a message: the bar, the grid and panel_ stay as
    // they were, so the basket remains usable.
    if (!hits) {
        message(kCrLf + hits.error());
        return;
    }
    if (hits->empty()) {
        message(kCrLf + QStringLiteral("There's no recorded items in the Items Database."));
        return;
    }
    // The grid is disabled and panel_ is set to Search before setTitles runs. The type column
    // heading mentions the F6 editor only when the user has AccessL.
    bar_->setState(1);
    setGridEnabled(false);
    panel_ = Panel::Search;
    setTitles();
    search_->open(std::move(hits).value(), G().UserRights.AccessL ? QStringLiteral(" Type (F6 or Click Button = Editor)")
                                                          : QStringLiteral(" Type"));
}

void POSForm::searchEdited(const QString& text)
{
    // Asked at each key: a file another workstation holds is given up after a moment and said
    // in the list, never holding the screen.
    const db::SaveWaits briefly({}, kTypingWaitMs);
    // A failed search does not close the panel: showFound gets an empty list together with the
    // error text.
    Result<std::vector<ItemHit>> hits = SearchItems(text);
    search_->showFound(hits ? std::move(hits).value() : std::vector<ItemHit>{}, hits.error());
}

void POSForm::itemMoved(const ItemHit& h)
{
    // When KindOfCode gives 0, no rate is read. lookedUpRate_ keeps what it already held, and that
    // value is shown and becomes addPrice_.
    const int kind = KindOfCode(h.codes);
    rateProblem_.clear();
    if (kind) {
        // Asked at each move in the list: given up after a moment as the search is.
        const db::SaveWaits briefly({}, kTypingWaitMs);
        // The rate is looked up by the last six characters of the codes. A known roomProblem_
        // replaces the lookup, so its text becomes rateProblem_, and addItem refuses items while
        // that is set.
        const Result<double> rate =
            roomProblem_.isEmpty() ? GetRoomRates(h.codes.right(6), kind, priceRoom_) : Result<double>(Fail(roomProblem_));
        rateProblem_ = rate.error();
        // A failed read gives 0 here, but addItem refuses the item before that zero could ask for
        // a typed price.
        lookedUpRate_ = money::FromDouble(rate.valueOr(0));
        search_->resetQty();
    }
    search_->showRate(lookedUpRate_, rateProblem_);
    // addPrice_ starts as the looked-up rate. addItem replaces it only when it is zero or less.
    addPrice_ = lookedUpRate_;
}

void POSForm::addItem()
{
    // A parse error comes first. Otherwise the quantity is checked against the item's codes,
    // except for packages, which skip CheckQuantity. With no current item, empty codes and
    // quantity 0 are checked.
    const TypedQty q = ParseTypedQty(search_->qtyText());
    const ItemHit* hit = search_->currentItem();
    QString why = q.error;
    if (why.isEmpty() && !(hit && hit->typedesc.compare(QLatin1String("PACKAGE"), Qt::CaseInsensitive) == 0))
        if (const Result<> ok = CheckQuantity(hit ? hit->codes : QString(), q.value.value_or(0)); !ok)
            why = ok.error();
    if (!why.isEmpty()) {
        message(kCrLf + kCrLf + why);
        search_->focusQty(true);
        return;
    }
    // A valid quantity with no item selected closes the search without adding anything.
    if (!hit) {
        closeSearch(false);
        return;
    }
    // A package is put in by the last six characters of its codes. A failure is only reported: the
    // referrer is still set, and the basket still refreshes and closes the search.
    if (hit->typedesc.compare(QLatin1String("PACKAGE"), Qt::CaseInsensitive) == 0) {
        if (const Result<int> added = basket_.PutPackage(hit->codes.right(6), hit->description); !added)
            message(kCrLf + QStringLiteral("The package could not be added.") + kCrLf + added.error());
        CG().CurrentReferrer = hit->description.toUpper();
        refresh();
        closeSearch(false);
        return;
    }
    const ItemHit item = *hit;
    // The rate problem is checked before the price prompt, so a failed lookup never leads to
    // asking for an amount.
    if (!rateProblem_.isEmpty()) {
        // Never a typed price in place of a rate that could not be read.
        message(kCrLf + QStringLiteral("The item could not be added.") + kCrLf + rateProblem_);
        return;
    }
    // With no positive price, the cashier is asked until a price passes CheckTypedPrice.
    // Cancelling or leaving the answer blank returns with the search still open and nothing added.
    if (addPrice_ <= 0) {
        QString answer = QStringLiteral("0.00");
        for (;;) {
            if (!boxes::InputBox(QStringLiteral("Please enter Amount for:") + kCrLf + kCrLf + item.description, answer,
                                 this) ||
                answer.trimmed().isEmpty())
                return;
            const TypedAmount a = ParseTypedAmount(answer);
            const Result<> good = CheckTypedPrice(a);
            if (good) {
                addPrice_ = a.value.value_or(0);
                break;
            }
            boxes::Warning(good.error(), this);
        }
        // Nothing is added at a price of zero or less, even when it passed the check.
        if (addPrice_ <= 0)
            return;
    }
    // The current gross discount is passed to Add. When the totals cannot be read, the add fails
    // with that error rather than using zero.
    const Result<Totals> totals = basket_.SaleTotals();
    const Result<qint64> added =
        totals ? basket_.Add(item.codes, item.description, item.typedesc, q.value.value_or(1), addPrice_, totals->grossDiscount)
               : Result<qint64>(Fail(totals.error()));
    if (!added) {
        message(kCrLf + QStringLiteral("The item could not be added.") + kCrLf + added.error());
        // On a failed add the search stays open, with focus on the quantity.
        search_->focusQty(false);
        return;
    }
    const qint64 rowid = added.value();
    // panel_ is cleared before refresh(rowid) keeps the new row current and applyMainChooser gives
    // it the main chooser's discount (applyMainChooser skips while panel_ is Discount). Only then
    // is the search closed.
    panel_ = Panel::None;
    refresh(rowid);
    applyMainChooser(rowid);
    closeSearch(false);
}

// Only a warning is shown; no editor opens.
void POSForm::refuseEditor()
{
    boxes::Warning(QStringLiteral("Sorry, This feature is Disabled in OFFLINE Mode."), this);
}

void POSForm::closeSearch(bool finished)
{
    if (finished)
        bar_->setState(model_.rowCount() == 0 ? 3 : 2);
    panel_ = Panel::None;
    // Bar state 3 means an empty basket and 2 a basket with rows, as in closeLine and
    // closeDiscount.
    bar_->setState(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    search_->hide();
    grid_->setFocus();
}

// ---- clinic orders on demand ------------------------------------------------------------------

void POSForm::loadOrders()
{
    // The first read does not overwrite. When it reports NeedsOverwrite and the cashier answers
    // Yes (the default), it is read again with overwrite. On No the NeedsOverwrite result falls
    // through: nothing is marked loaded, but the titles and grid refresh.
    const QString accno = CG().CurrentClientNo;
    Result<OrderLoad> loaded =
        ui::WhileSaving<Result<OrderLoad>>(this, kOrdersRead, [&] { return basket_.OrderTempItems(accno, false); });
    if (loaded && loaded->outcome == OrderLoad::NeedsOverwrite &&
        boxes::Question(QStringLiteral("The Item Table has entries already. Do you") + kCrLf +
                            QStringLiteral("want to overwrite encoded items with latest order?"),
                        boxes::Default::Yes, this))
        loaded = ui::WhileSaving<Result<OrderLoad>>(this, kOrdersRead, [&] { return basket_.OrderTempItems(accno, true); });
    if (!loaded) {
        // Not "no active order": the orders could not be read.
        qCWarning(lcPos) << "clinic orders not loaded:" << loaded.error();
        message(kCrLf + loaded.error());
        return;
    }
    const OrderLoad& o = loaded.value();
    // Only a Loaded outcome sets the caption, ordersLoaded_ and the order ids. A Refused outcome
    // only tells its reason.
    if (o.outcome == OrderLoad::Loaded) {
        gridCaption_->setText(o.remarks);
        ordersLoaded_ = true;
        loadedOrderIds_ = o.orderIds;
    } else if (o.outcome == OrderLoad::Refused) {
        message(kCrLf + QStringLiteral("The clinic's orders were not loaded:") + kCrLf + o.refusal);
    }
    setTitles();
    refresh();
    // NoOrders clears the caption after the refresh and names the current client in the notice.
    if (o.outcome == OrderLoad::NoOrders) {
        gridCaption_->clear();
        boxes::Information(QStringLiteral("There's no ACTIVE order from the Clinic for Client:") + kCrLf + kCrLf +
                               CG().CurrentClientName,
                           this);
    }
}

// ---- quantity, price, discounts ---------------------------------------------------------------

bool POSForm::lockedRefusal(const BasketLine& row)
{
    // An unlocked row returns false. A locked row is warned about and returns true, and callers
    // then stop.
    if (!row.locked())
        return false;
    boxes::Warning(QStringLiteral("Sorry, This Item: ") + kCrLf + kCrLf + row.description + kCrLf + kCrLf +
                       QStringLiteral("has been LOCKED by the Data Administrator."),
                   this);
    return true;
}

void POSForm::openLine(int which)
{
    // The action works on the current row, and nothing opens without one. Index 4 opens quantity
    // and 5 opens price. Otherwise the discount panel opens, in gross mode only for 7, so 6 gives
    // the item discount.
    const BasketLine* r = model_.rowAt(currentRow());
    if (!r || lockedRefusal(*r))
        return;
    const QString lineText = kCrLf + QStringLiteral("Item: ") + r->description + kCrLf + QStringLiteral("Type: ") +
                             r->genericdesc + kCrLf + kCrLf + QStringLiteral("QTY: ") + money::Format(r->qty) +
                             QStringLiteral(" ") + r->units + kCrLf;
    const QString amounts = money::Format(r->price) + kCrLf + QStringLiteral("Amount: ") + money::Format(r->lineGross()) +
                            kCrLf;
    bar_->setState(1);
    setGridEnabled(false);
    // line_->open takes price mode first, so 4 passes false and 5 passes true.
    if (which == 4 || which == 5) {
        const bool qty = which == 4;
        panel_ = Panel::Line;
        line_->open(!qty, *r,
                    lineText + QStringLiteral("Current Price: ") + amounts + QStringLiteral("Discount: ") +
                        money::Format(r->discount) + kCrLf + QStringLiteral("Total Amount: ") + money::Format(r->amount()));
        // When rooms are shown, the preselected room's rate is looked up at once and written into
        // the entry.
        if (line_->roomsShown())
            roomChosen(line_->roomCode());
        line_->focusEntry();
        return;
    }
    const bool gross = which == 7;
    panel_ = Panel::Discount;
    disc_->open(gross, gross ? kCrLf + kCrLf + kCrLf + kCrLf + QStringLiteral("GROSS DISCOUNT...") + kCrLf + kCrLf +
                                   QStringLiteral("...is the Discount") + kCrLf + QStringLiteral("given to the") + kCrLf +
                                   QStringLiteral("Total Gross Amount.")
                             : lineText + QStringLiteral("Price: ") + amounts + QStringLiteral("Current Discount: ") +
                                   money::Format(r->discount) + kCrLf + QStringLiteral("Total Amount: ") +
                                   money::Format(r->amount()));
    // The percent and amount for the panel's current choice are filled in as soon as the panel
    // opens.
    panelChooserChosen();
}

void POSForm::roomChosen(const QString& roomCode)
{
    // Nothing is looked up before the first activation or without a current row.
    const BasketLine* r = model_.rowAt(currentRow());
    if (firstActivation_ || !r)
        return;
    const Result<double> rate = ui::WhileSaving<Result<double>>(
        this, kRateRead, [&] { return GetRoomRates(r->code.right(6), KindOfCode(r->code), roomCode); });
    if (!rate) {
        message(kCrLf + rate.error());
        return;
    }
    lookedUpRate_ = money::FromDouble(rate.value());
    // Only the entry changes; the line keeps its price until applyLine writes it.
    line_->setEntry(money::Format(lookedUpRate_));
}

void POSForm::applyLine()
{
    const BasketLine* r = model_.rowAt(currentRow());
    const bool qtyMode = !line_->priceMode();
    QString why;
    double qty = 0;
    money::Cents price = 0;
    if (qtyMode) {
        const TypedQty q = ParseTypedQty(line_->entryText());
        qty = q.value.value_or(0);
        // A parse error takes precedence over the quantity check against the row's code.
        const Result<> ok = q.error.isEmpty() ? CheckQuantity(r ? r->code : QString(), qty) : Result<>(Fail(q.error));
        why = ok ? QString() : ok.error();
    } else {
        const TypedAmount a = ParseTypedAmount(line_->entryText());
        price = a.value.value_or(0);
        // Prices must be positive, so "0.00" is refused with the panel kept open.
        why = !a.error.isEmpty() ? a.error : price <= 0 ? QStringLiteral("Price value must be greater than zero.") : QString();
    }
    if (!why.isEmpty()) {
        message(kCrLf + kCrLf + why);
        line_->focusEntry();
        return;
    }
    // With no current row, a valid entry just closes the panel.
    if (r) {
        const qint64 rowid = r->rowid;
        const Result<> done = qtyMode ? basket_.SetQty(rowid, qty) : basket_.SetPrice(rowid, price);
        if (!done) {
            // Past the cap, or not written: the panel stays open on the value, for the cashier
            // to correct or try again.
            message(kCrLf + kCrLf + done.error());
            line_->focusEntry();
            return;
        }
        refresh(rowid);
        applyMainChooser(rowid);
    }
    closeLine();
}

void POSForm::closeLine()
{
    panel_ = Panel::None;
    bar_->setState(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    line_->hide();
    grid_->setFocus();
}

void POSForm::panelChooserChosen()
{
    // This runs only while the discount panel is open. An out-of-range choice gives a rate of 0.
    if (panel_ != Panel::Discount)
        return;
    const int pos = disc_->choice();
    const double rate = pos >= 0 && pos < int(discounts_.size()) ? discounts_[size_t(pos)].rate : 0;
    const BasketLine* r = model_.rowAt(currentRow());
    disc_->setPercent(rate);
    if (!r)
        return;
    money::Cents base = r->lineGross();
    // In gross mode the base is the sale's gross. If the totals cannot be read, the error is told
    // and a default Totals' gross is used. The amount is computed without the surcharge sign, so
    // the panel shows it unsigned.
    if (disc_->grossMode()) {
        const Result<Totals> t = basket_.SaleTotals();
        if (!t)
            message(kCrLf + t.error());
        base = t.valueOr(Totals{}).gross;
    }
    disc_->setAmount(DiscountAmount(base, rate, false));
}

void POSForm::applyDiscount()
{
    const TypedAmount a = ParseTypedAmount(disc_->amountText());
    if (!a.error.isEmpty()) {
        message(kCrLf + kCrLf + QStringLiteral("QTY value must not be less than zero."));
        disc_->focusAmount();
        return;
    }
    const int pos = disc_->choice();
    // A surcharge choice is stored as a negated discount, so a typed 50.00 goes in as minus that
    // amount.
    const bool surcharge = pos >= 0 && pos < int(discounts_.size()) && discounts_[size_t(pos)].surcharge;
    const money::Cents amount = surcharge ? -a.value.value_or(0) : a.value.value_or(0);
    const BasketLine* r = model_.rowAt(currentRow());
    if (r) {
        const qint64 rowid = r->rowid;
        const Result<> done = disc_->grossMode() ? basket_.SetGrossDiscount(amount) : basket_.SetDiscount(rowid, amount);
        if (!done) {
            message(kCrLf + kCrLf + done.error());
            disc_->focusAmount();
            return;
        }
        // panel_ is None only during refresh, then Discount again until closeDiscount clears it.
        panel_ = Panel::None;
        refresh(rowid);
        panel_ = Panel::Discount;
    }
    // The main chooser takes the panel's choice even when there is no row, so later lines get it
    // through applyMainChooser.
    totals_->setDiscountChoice(pos);
    closeDiscount(true);
}

void POSForm::closeDiscount(bool applied)
{
    // On cancel, the panel chooser goes back to the main chooser's choice.
    if (!applied)
        disc_->setChoice(totals_->discountChoice());
    pay_->setSeniorDiscount(disc_->choice() == kSeniorChoice);
    panel_ = Panel::None;
    bar_->setState(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    disc_->hide();
    grid_->setFocus();
}

void POSForm::mainChooserPicked()
{
    // Picks are ignored while the discount panel is open or the grid is hidden. With no current
    // row, only the senior flag follows the choice.
    if (panel_ == Panel::Discount || !grid_->isVisible())
        return;
    const BasketLine* r = model_.rowAt(currentRow());
    if (r)
        applyMainChooser(r->rowid);
    else
        pay_->setSeniorDiscount(totals_->discountChoice() == kSeniorChoice);
    grid_->setFocus();
}

// The main chooser's rate on one line; the panel chooser follows it.
void POSForm::applyMainChooser(qint64 rowid)
{
    const int pos = totals_->discountChoice();
    pay_->setSeniorDiscount(pos == kSeniorChoice);
    // The senior flag follows the choice even while the discount panel is open, but no discount is
    // written then.
    if (panel_ == Panel::Discount)
        return;
    // The row is found again by rowid, and a rowid no longer in the model ends the call. An
    // out-of-range choice also writes nothing.
    const std::optional<BasketLine> r = [&]() -> std::optional<BasketLine> {
        const int at = model_.rowOf(rowid);
        return at >= 0 ? std::optional<BasketLine>(*model_.rowAt(at)) : std::nullopt;
    }();
    if (!r || pos < 0 || pos >= int(discounts_.size()))
        return;
    const DiscountChoice& d = discounts_[size_t(pos)];
    // The discount is taken from the line's gross at the choice's rate and sign. A failure is
    // told, but the panel chooser and the grid are still updated.
    if (const Result<> done = basket_.SetDiscount(rowid, DiscountAmount(r->lineGross(), d.rate, d.surcharge)); !done)
        message(kCrLf + QStringLiteral("The discount could not be applied.") + kCrLf + done.error());
    disc_->setChoice(pos);
    refresh(rowid);
}

}  // namespace tarn::cashier
