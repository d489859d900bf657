// The sale screen's basket lines: the item search and the add, packages and clinic orders,
// quantity and price edits with the room chooser, item and gross discounts.
#include "posform.h"

#include "cashier/cashierglobals.h"
#include "cashier/pos/saleentry.h"
#include "cashier/pos/saleerrors.h"
#include "framework/globals.h"
#include "framework/ui/widgets.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "platform/readfailure.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace tarn::cashier {

namespace {

// Edits the sale basket from the sale screen: an item search panel that adds a line or a package,
// loading of the client's clinic orders, and panels that change a line's quantity, price or
// discount. Each panel opens by disabling the grid, setting the counter buttons to 1 and setting
// panel_. It closes by setting panel_ back to None, re-enabling the grid and setting the counter
// buttons to 3 for an empty basket or 2 otherwise. Writes go through basket_, which reports a
// refusal as a failed Result or throws db::DbError; both reach the cashier through message. Rate
// lookups leave their value in lookedUpRate_ and their failure in rateProblem_, and addItem reads
// both. The main chooser seniorCombo2_ and the panel chooser disc_->chooser are kept on the same
// choice by applyMainChooser, applyDiscount and closeDiscount.
const QString kCrLf = QStringLiteral("\r\n");

// Two fixed decimals, rounded: 3.456 gives "3.46". Used for quantities and for step-adjusted
// values.
QString f2(double v)
{
    return QString::number(v, 'f', 2);
}

}  // namespace

// ---- item search ----------------------------------------------------------------------------

void POSForm::openSearch()
{
    // An empty search text lists the whole library. If the library cannot be read, the failure is
    // logged and shown, and the panel never opens.
    std::vector<ItemHit> hits;
    try {
        hits = SearchItems(QString());
    } catch (const db::DbError& e) {
        LogAbsorbed("item library", e);
        message(kCrLf + db::CannotReadText(e));
        return;
    }
    if (hits.empty()) {
        message(kCrLf + QStringLiteral("There's no recorded items in the Items Database."));
        return;
    }
    // Every opening starts from a blank search and a quantity of 1.00, whatever the previous
    // search left.
    search_->search->clear();
    search_->searchTyped = false;
    search_->qty->setText(QStringLiteral("1.00"));
    // The caption mentions the editor only for users holding the AccessL right.
    search_->model.setTypeCaption(G().UserRights.AccessL ? QStringLiteral(" Type (F6 or Click Button = Editor)")
                                                         : QStringLiteral(" Type"));
    search_->model.setRows(std::move(hits));
    search_->setCurrentRow(0);
    // Standard panel opening: the counter buttons go to 1 and the grid is locked while the search
    // owns the keyboard.
    setCounterButts(1);
    setGridEnabled(false);
    panel_ = Panel::Search;
    setTitles();
    search_->raiseOpen();
    search_->search->setFocus();
}

void POSForm::searchEdited(const QString& text)
{
    // searchTyped records whether the box holds text, so clearing the text resets it.
    search_->searchTyped = !text.isEmpty();
    std::vector<ItemHit> hits;
    QString problem;
    try {
        hits = SearchItems(text);
    } catch (const db::DbError& e) {
        LogAbsorbed("item search", e);
        problem = db::CannotReadText(e);
    }
    // hits is moved into the model on the next line, so its emptiness must be read first. After a
    // read failure hits is still empty, and the model shows no rows rather than stale ones.
    const bool none = hits.empty();
    search_->model.setRows(std::move(hits));
    search_->setCurrentRow(0);
    // A library that cannot be read is not "NOT FOUND".
    search_->price->setToolTip(ui::PlainTip(problem));
    if (!problem.isEmpty())
        search_->price->setText(QStringLiteral("(cannot be read)"));
    else if (none)
        search_->price->setText(QStringLiteral("NOT FOUND"));
}

void POSForm::searchMoved()
{
    const int row = search_->currentRow();
    // Guards against no selection and against a row past the end, for example just after a search
    // returned nothing.
    if (row < 0 || row >= int(search_->model.rows().size()))
        return;
    const ItemHit& h = search_->model.rows()[size_t(row)];
    // Only coded kinds with a non-zero value have a room rate. For kind 0 no lookup is made,
    // rateProblem_ stays cleared, and the label shows lookedUpRate_ as it already stands.
    const int kind = KindOfCode(h.codes);
    rateProblem_.clear();
    if (kind) {
        // A room problem already recorded is reused as the failure without another lookup.
        // Otherwise the rate is read for the last six characters of the code and the room in
        // priceRoom_. On failure the rate becomes 0 and the label reads "(cannot be read)".
        const Result<double> rate =
            roomProblem_.isEmpty() ? GetRoomRates(h.codes.right(6), kind, priceRoom_) : Result<double>(Fail(roomProblem_));
        rateProblem_ = rate.error();
        lookedUpRate_ = money::FromDouble(rate.valueOr(0));
        search_->qty->setText(QStringLiteral("1.00"));
        search_->qty->setReadOnly(false);
    }
    search_->price->setToolTip(ui::PlainTip(rateProblem_));
    search_->price->setText(rateProblem_.isEmpty() ? QStringLiteral("P") + money::Format(lookedUpRate_)
                                                   : QStringLiteral("(cannot be read)"));
    // addPrice_ is the price addItem uses. A rate of 0 or less makes addItem ask the cashier for
    // an amount.
    addPrice_ = lookedUpRate_;
}

void POSForm::qtyLabelPressed(Qt::MouseButton b, Qt::KeyboardModifiers mods)
{
    const int row = search_->currentRow();
    if (row >= 0 && KindOfCode(search_->model.rows()[size_t(row)].codes) == 2)
        return;  // a radiology line is one unit
    const TypedQty q = ParseTypedQty(search_->qty->text());
    // Unparseable text counts as 0. A left click steps by 1 and any other button by 10, Ctrl
    // reverses the step, and the result never goes below zero. Right click with Ctrl on 1.00 gives
    // -9, shown as 0.00.
    double v = q.value.value_or(0);
    const double step = b == Qt::LeftButton ? 1 : 10;
    v += (mods & Qt::ControlModifier) ? -step : step;
    search_->qty->setText(f2(std::max(0.0, v)));
    search_->qty->setFocus();
}

void POSForm::addItem()
{
    const TypedQty q = ParseTypedQty(search_->qty->text());
    const int row = search_->currentRow();
    const ItemHit* hit = row >= 0 && row < int(search_->model.rows().size()) ? &search_->model.rows()[size_t(row)] : nullptr;
    // Checks run in this order: a parse error first, then CheckQuantity. Packages skip the
    // quantity check. With no selected row, CheckQuantity receives an empty code.
    QString why = q.error;
    if (why.isEmpty())
        why = hit && hit->typedesc.compare(QLatin1String("PACKAGE"), Qt::CaseInsensitive) == 0
                  ? QString()
                  : CheckQuantity(hit ? hit->codes : QString(), q.value.value_or(0));
    if (!why.isEmpty()) {
        message(kCrLf + kCrLf + why);
        search_->qty->setFocus();
        ui::HighlightFieldUpper(search_->qty, true);
        return;
    }
    // A valid quantity with nothing selected closes the panel and adds nothing.
    if (!hit) {
        closeSearch(false);
        return;
    }
    // A package is added by the last six characters of its code. A failure is shown, but the
    // referrer is still set to the package description and the panel still closes.
    if (hit->typedesc.compare(QLatin1String("PACKAGE"), Qt::CaseInsensitive) == 0) {
        try {
            if (const Result<int> added = basket_.PutPackage(hit->codes.right(6), hit->description); !added)
                message(kCrLf + QStringLiteral("The package could not be added.") + kCrLf + added.error());
        } catch (const db::DbError& e) {
            message(kCrLf + QStringLiteral("The package could not be added.") + kCrLf + e.message);
        }
        CG().CurrentReferrer = hit->description.toUpper();
        refresh();
        closeSearch(false);
        return;
    }
    const ItemHit item = *hit;
    // The rate failure recorded by searchMoved blocks the add. The panel stays open so another
    // item can be chosen.
    if (!rateProblem_.isEmpty()) {
        // Never a typed price in place of a rate that could not be read.
        message(kCrLf + QStringLiteral("The item could not be added.") + kCrLf + rateProblem_);
        return;
    }
    if (addPrice_ <= 0) {
        QString answer = QStringLiteral("0.00");
        // Asks until the amount passes CheckTypedPrice. Cancel or a blank answer abandons the add
        // without writing anything.
        for (;;) {
            if (!boxes::InputBox(QStringLiteral("Please enter Amount for:") + kCrLf + kCrLf + item.description, answer,
                                 this) ||
                answer.trimmed().isEmpty())
                return;
            const TypedAmount a = ParseTypedAmount(answer);
            const QString bad = CheckTypedPrice(a);
            if (bad.isEmpty()) {
                addPrice_ = a.value.value_or(0);
                break;
            }
            boxes::Warning(bad, this);
        }
        if (addPrice_ <= 0)
            return;
    }
    qint64 rowid = 0;
    try {
        // The new line is written with the sale's current gross discount. A refusal keeps the
        // search panel open with focus on the quantity.
        const Result<qint64> added = basket_.Add(item.codes, item.description, item.typedesc, q.value.value_or(1), addPrice_,
                                                 basket_.SaleTotals().grossDiscount);
        if (!added) {
            message(kCrLf + QStringLiteral("The item could not be added.") + kCrLf + added.error());
            search_->qty->setFocus();
            return;
        }
        rowid = added.value();
    } catch (const db::DbError& e) {
        message(kCrLf + QStringLiteral("The item could not be added.") + kCrLf + e.message);
        return;
    }
    // panel_ leaves Search before refresh and applyMainChooser. applyMainChooser then applies the
    // main chooser's rate to the new line, as long as panel_ is not Discount.
    panel_ = Panel::None;
    refresh(rowid);
    applyMainChooser(rowid);
    closeSearch(false);
}

void POSForm::closeSearch(bool finished)
{
    if (finished)
        setCounterButts(model_.rowCount() == 0 ? 3 : 2);
    panel_ = Panel::None;
    setCounterButts(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    search_->hide();
    grid_->setFocus();
}

// ---- clinic orders on demand ------------------------------------------------------------------

void POSForm::loadOrders()
{
    const QString accno = CG().CurrentClientNo;
    OrderLoad o;
    try {
        // The first read never overwrites. A basket that already has entries returns
        // NeedsOverwrite, and only a Yes reads again with overwrite. After a No the outcome stays
        // NeedsOverwrite, matches none of the branches below, and only the titles and grid are
        // refreshed.
        o = basket_.OrderTempItems(accno, false);
        if (o.outcome == OrderLoad::NeedsOverwrite &&
            boxes::Question(QStringLiteral("The Item Table has entries already. Do you") + kCrLf +
                                QStringLiteral("want to overwrite encoded items with latest order?"),
                            this))
            o = basket_.OrderTempItems(accno, true);
    } catch (const db::DbError& e) {
        // Not "no active order": the orders could not be read.
        LogAbsorbed("clinic orders", e);
        message(kCrLf + db::FailureText(e));
        return;
    }
    // The order remarks become the grid caption. ordersLoaded_ and loadedOrderIds_ go into
    // saleContext, so the posting knows which orders the sale covers.
    if (o.outcome == OrderLoad::Loaded) {
        gridCaption_->setText(o.remarks);
        ordersLoaded_ = true;
        loadedOrderIds_ = o.orderIds;
    } else if (o.outcome == OrderLoad::Refused) {
        message(kCrLf + QStringLiteral("The clinic's orders were not loaded:") + kCrLf + o.refusal);
    }
    setTitles();
    refresh();
    // The caption is cleared and the notice shown after refresh, so the grid already shows the
    // basket as it stands.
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
    // Returns true after warning about a locked line, and callers stop there. An unlocked line
    // passes silently.
    if (!row.locked())
        return false;
    boxes::Warning(QStringLiteral("Sorry, This Item: ") + kCrLf + kCrLf + row.description + kCrLf + kCrLf +
                       QStringLiteral("has been LOCKED by the Data Administrator."),
                   this);
    return true;
}

// which 4 opens quantity editing and 5 opens price editing. Any other value opens the discount
// panel, in gross mode for 7 and for the current line otherwise.
void POSForm::openLine(int which)
{
    const BasketLine* r = model_.rowAt(currentRow());
    if (!r || lockedRefusal(*r))
        return;
    const QString lineText = kCrLf + QStringLiteral("Item: ") + r->description + kCrLf + QStringLiteral("Type: ") +
                             r->genericdesc + kCrLf + kCrLf + QStringLiteral("QTY: ") + money::Format(r->qty) +
                             QStringLiteral(" ") + r->units + kCrLf;
    // amounts starts with the bare price, so it always follows a "Current Price: " or "Price: "
    // label.
    const QString amounts = money::Format(r->price) + kCrLf + QStringLiteral("Amount: ") + money::Format(r->lineGross()) +
                            kCrLf;
    setCounterButts(1);
    setGridEnabled(false);
    if (which == 4 || which == 5) {
        const bool qty = which == 4;
        ui::SetColors(line_->clickLabel, ui::Bgr(qty ? 0x808000 : 0xC0), Qt::white);
        line_->clickLabel->setText(qty ? QStringLiteral("&Enter New QTY Here (++)...")
                                       : QStringLiteral("&Enter New Cash Price Here (++)..."));
        line_->mode->setText(qty ? QStringLiteral("QTY") : QStringLiteral("PRICE"));
        // The entry starts from the line's current quantity or price with two decimals.
        line_->entry->setText(qty ? f2(r->qty) : f2(money::ToDouble(r->price)));
        // Laboratory and radiology lines are whole units: their quantity is changed by clicks only.
        line_->entry->setReadOnly(qty && KindOfCode(r->code) != 3);
        line_->info->setText(lineText + QStringLiteral("Current Price: ") + amounts + QStringLiteral("Discount: ") +
                             money::Format(r->discount) + kCrLf + QStringLiteral("Total Amount: ") +
                             money::Format(r->amount()));
        // The room chooser appears only for price editing and only when it holds a current choice.
        // roomChosen then replaces the prefilled price with that room's rate.
        const bool rooms = !qty && line_->rooms->currentIndex() >= 0;
        line_->rooms->setVisible(rooms);
        line_->roomLabel->setVisible(rooms);
        panel_ = Panel::Line;
        line_->raiseOpen();
        if (rooms)
            roomChosen();
        line_->entry->setFocus();
        ui::HighlightFieldUpper(line_->entry, true);
        return;
    }
    const bool gross = which == 7;
    disc_->amountCaption->setText(gross ? QStringLiteral("Gross &Discount Amount") : QStringLiteral("Item &Discount Amount"));
    disc_->info->setText(gross ? kCrLf + kCrLf + kCrLf + kCrLf + QStringLiteral("GROSS DISCOUNT...") + kCrLf + kCrLf +
                                     QStringLiteral("...is the Discount") + kCrLf + QStringLiteral("given to the") + kCrLf +
                                     QStringLiteral("Total Gross Amount.")
                               : lineText + QStringLiteral("Price: ") + amounts + QStringLiteral("Current Discount: ") +
                                     money::Format(r->discount) + kCrLf + QStringLiteral("Total Amount: ") +
                                     money::Format(r->amount()));
    panel_ = Panel::Discount;
    disc_->raiseOpen();
    // panelChooserChosen does nothing unless panel_ is Discount, so it must run after panel_ is
    // set. It fills the percent and amount from the chooser's current choice.
    panelChooserChosen();
    disc_->chooser->setFocus();
}

void POSForm::roomChosen()
{
    const BasketLine* r = model_.rowAt(currentRow());
    // Skipped during firstActivation_ and when no line is selected.
    if (firstActivation_ || !r)
        return;
    const QString room = RoomCodeOfChoice(line_->rooms->currentText());
    const Result<double> rate = GetRoomRates(r->code.right(6), KindOfCode(r->code), room);
    // On a failed lookup the entry keeps its value and lookedUpRate_ is not touched.
    if (!rate) {
        message(kCrLf + rate.error());
        return;
    }
    lookedUpRate_ = money::FromDouble(rate.value());
    line_->entry->setText(money::Format(lookedUpRate_));
}

void POSForm::clickLabelPressed(Qt::MouseButton b, Qt::KeyboardModifiers mods)
{
    const BasketLine* r = model_.rowAt(currentRow());
    if (!r || KindOfCode(r->code) == 2)
        return;
    // The click adjusts the entry in both quantity and price modes. It uses the same step rule as
    // qtyLabelPressed, but leaves unparseable text alone instead of counting it as 0, and ignores
    // Shift-clicks. With 250.00 and a left click with Ctrl, the entry becomes 249.00.
    const TypedAmount a = ParseTypedAmount(line_->entry->text());
    if (!a.value)
        return;
    double v = money::ToDouble(*a.value);
    const double step = b == Qt::LeftButton ? 1 : 10;
    if (mods & Qt::ShiftModifier)
        return;
    v += (mods & Qt::ControlModifier) ? -step : step;
    line_->entry->setText(f2(std::max(0.0, v)));
    line_->entry->setFocus();
}

void POSForm::applyLine()
{
    const BasketLine* r = model_.rowAt(currentRow());
    const bool qtyMode = !line_->priceMode();
    QString why;
    double qty = 0;
    money::Cents price = 0;
    if (qtyMode) {
        const TypedQty q = ParseTypedQty(line_->entry->text());
        qty = q.value.value_or(0);
        // The quantity passes through the same CheckQuantity as an add. A price must be above
        // zero: 0.00 is refused with the panel kept open.
        why = !q.error.isEmpty() ? q.error : CheckQuantity(r ? r->code : QString(), qty);
    } else {
        const TypedAmount a = ParseTypedAmount(line_->entry->text());
        price = a.value.value_or(0);
        why = !a.error.isEmpty() ? a.error : price <= 0 ? QStringLiteral("Price value must be greater than zero.") : QString();
    }
    if (!why.isEmpty()) {
        message(kCrLf + kCrLf + why);
        line_->entry->setFocus();
        ui::HighlightFieldUpper(line_->entry, true);
        return;
    }
    // With no current line nothing is written, but the panel still closes.
    if (r) {
        const qint64 rowid = r->rowid;
        try {
            const Result<> done = qtyMode ? basket_.SetQty(rowid, qty) : basket_.SetPrice(rowid, price);
            if (!done) {
                // Past the cap: the panel stays open on the value, for the cashier to correct.
                message(kCrLf + kCrLf + done.error());
                line_->entry->setFocus();
                ui::HighlightFieldUpper(line_->entry, true);
                return;
            }
        } catch (const db::DbError& e) {
            message(kCrLf + QStringLiteral("The line could not be changed.") + kCrLf + e.message);
        }
        refresh(rowid);
        // panel_ is still Line here, so applyMainChooser goes ahead and recomputes the line's
        // discount from the main chooser's rate on the new gross.
        applyMainChooser(rowid);
    }
    closeLine();
}

void POSForm::closeLine()
{
    panel_ = Panel::None;
    setCounterButts(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    line_->hide();
    grid_->setFocus();
}

void POSForm::panelChooserChosen()
{
    // Chooser changes while another panel is open must not touch the discount fields.
    if (panel_ != Panel::Discount)
        return;
    const int pos = disc_->chooser->currentIndex();
    // An index outside discounts_ shows a rate of 0.
    const double rate = pos >= 0 && pos < int(discounts_.size()) ? discounts_[size_t(pos)].rate : 0;
    disc_->percent->setText(f2(rate));
    const BasketLine* r = model_.rowAt(currentRow());
    if (!r)
        return;
    // Gross mode bases the amount on the whole sale's gross, otherwise on the current line's
    // gross. The amount is computed without the surcharge flag, and applyDiscount negates it for a
    // surcharge choice.
    const money::Cents base = disc_->grossMode() ? basket_.SaleTotals().gross : r->lineGross();
    disc_->amount->setText(money::Format(DiscountAmount(base, rate, false)));
}

void POSForm::applyDiscount()
{
    const TypedAmount a = ParseTypedAmount(disc_->amount->text());
    if (!a.error.isEmpty()) {
        message(kCrLf + kCrLf + QStringLiteral("QTY value must not be less than zero."));
        disc_->amount->setFocus();
        return;
    }
    const int pos = disc_->chooser->currentIndex();
    // A surcharge choice stores the amount negated: 50.00 typed becomes -50.00.
    const bool surcharge = pos >= 0 && pos < int(discounts_.size()) && discounts_[size_t(pos)].surcharge;
    const money::Cents amount = surcharge ? -a.value.value_or(0) : a.value.value_or(0);
    const BasketLine* r = model_.rowAt(currentRow());
    // Both the gross and the item discount need a selected line. Without one, nothing is written
    // and only the choosers are synced.
    if (r) {
        const qint64 rowid = r->rowid;
        try {
            const Result<> done = disc_->grossMode() ? basket_.SetGrossDiscount(amount) : basket_.SetDiscount(rowid, amount);
            // A refusal keeps the panel open on the amount for correction.
            if (!done) {
                message(kCrLf + kCrLf + done.error());
                disc_->amount->setFocus();
                return;
            }
        } catch (const db::DbError& e) {
            message(kCrLf + QStringLiteral("The discount could not be applied.") + kCrLf + e.message);
        }
        // panel_ is None only around refresh and then back to Discount. If the main chooser's
        // change below reaches mainChooserPicked, that method returns, so the typed amount is not
        // replaced by the chooser's rate.
        panel_ = Panel::None;
        refresh(rowid);
        panel_ = Panel::Discount;
    }
    seniorCombo2_->setCurrentIndex(pos);
    closeDiscount(true);
}

void POSForm::closeDiscount(bool applied)
{
    // Cancelling puts the panel chooser back on the main chooser's choice, so the two stay in
    // step.
    if (!applied)
        disc_->chooser->setCurrentIndex(seniorCombo2_->currentIndex());
    setSeniorOption(disc_->chooser->currentIndex());
    panel_ = Panel::None;
    setCounterButts(model_.rowCount() == 0 ? 3 : 2);
    setGridEnabled(true);
    disc_->hide();
    grid_->setFocus();
}

void POSForm::mainChooserPicked()
{
    // Ignored while the discount panel owns the choice, or while the grid is hidden.
    if (panel_ == Panel::Discount || !grid_->isVisible())
        return;
    const BasketLine* r = model_.rowAt(currentRow());
    if (r)
        applyMainChooser(r->rowid);
    else
        setSeniorOption(seniorCombo2_->currentIndex());
    grid_->setFocus();
}

// The main chooser's rate on one line; the panel chooser follows it.
void POSForm::applyMainChooser(qint64 rowid)
{
    // The senior or regular option follows the main chooser even when the discount panel is open
    // and nothing else is done.
    const int pos = seniorCombo2_->currentIndex();
    setSeniorOption(pos);
    if (panel_ == Panel::Discount)
        return;
    const std::optional<BasketLine> r = [&]() -> std::optional<BasketLine> {
        const int at = model_.rowOf(rowid);
        return at >= 0 ? std::optional<BasketLine>(*model_.rowAt(at)) : std::nullopt;
    }();
    // A row that is no longer in the model, or a choice outside discounts_, leaves the discount
    // unchanged.
    if (!r || pos < 0 || pos >= int(discounts_.size()))
        return;
    const DiscountChoice& d = discounts_[size_t(pos)];
    try {
        // Unlike the panel, this applies the choice's surcharge flag directly when computing the
        // amount from the line gross.
        if (const Result<> done = basket_.SetDiscount(rowid, DiscountAmount(r->lineGross(), d.rate, d.surcharge)); !done)
            message(kCrLf + QStringLiteral("The discount could not be applied.") + kCrLf + done.error());
    } catch (const db::DbError& e) {
        message(kCrLf + QStringLiteral("The discount could not be applied.") + kCrLf + e.message);
    }
    disc_->chooser->setCurrentIndex(pos);
    refresh(rowid);
}

// Only the kSeniorChoice position checks the senior option. Any other position, including -1,
// checks regular. saleContext reports the senior option as SeniorDiscount.
void POSForm::setSeniorOption(int position)
{
    (position == kSeniorChoice ? pay_->senior : pay_->regular)->setChecked(true);
}

}  // namespace tarn::cashier
