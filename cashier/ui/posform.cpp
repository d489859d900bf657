/*
 * The cashier's point-of-sale window: a grid of the sale basket's lines, a totals strip, a command
 * bar and the pop-up panels for the item search, a line, the discount, the payment, the card, the
 * check, the after-sale view, the pick list and the receipts and invoices list. The constructor
 * reads the discounts, the client, the room and the room choices behind a wait screen and collects
 * each failure in loadProblem_, which firstActivated reports once, just before it loads clinic
 * orders and starts the mode's first command. panel_ records the open panel: previewKey gives keys
 * to that panel first, and counterButt runs a bar command only when the bar marks it usable. After
 * each change to the basket, refresh reads the lines and totals again.
 */
#include "posform.h"
#include "framework/ui/savewait.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/clients.h"
#include "cashier/core/payment.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/dataview.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "framework/ui/widgets.h"
#include "framework/ui/wrappedtext.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "framework/helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace tarn::cashier {

namespace {

// The form's size in twips. placeGrid subtracts 480 from kWidth so the grid keeps a 240-twip
// margin on each side.
constexpr long kWidth = 15380;
constexpr long kHeight = 10450;
// The glyphs of the three rate toggles: kHidden while rates are hidden, the check mark while they
// are shown.
const QString kHidden = QStringLiteral("$");
const QString kShown = QStringLiteral("\u2714");

// The background is filled only when a valid colour is given, so passing QColor() leaves the label
// transparent over the form's colour.
QLabel* makeLabel(QWidget* parent, const char* name, int index, long l, long t, long w, long h, double pt, bool bold,
                  const QColor& back, const QColor& fore)
{
    auto* lab = new ui::PlainLabel(parent);
    ui::SetName(lab, name, index);
    ui::PopupForm::placeTwips(lab, l, t, w, h);
    ui::SetFont(lab, pt, bold);
    ui::SetColors(lab, back, fore);
    if (back.isValid())
        lab->setAutoFillBackground(true);
    return lab;
}

}  // namespace

// A function-local static, so every POSForm shares one SlipPrinter, built on the first call.
POSForm::SlipPrinter& POSForm::PrintSlip()
{
    static SlipPrinter printer;
    return printer;
}

POSForm::POSForm(QWidget* parent) : PopupForm(QStringLiteral("POSForm"), parent)
{
    setColorKey(QStringLiteral("POSMenu"), keys::kWindowColor);
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    saleDate_ = clock::Today();
    CashierGlobals& cg = CG();
    // Opened on a document, not for a client: no client's room, orders or discount apply.
    if (cg.PosMode == 1 || cg.PosMode == 2) {
        cg.CurrentClientNo.clear();
        cg.CurrentCaseNo.clear();
        cg.CurrentRoomCode.clear();
        cg.CurrentRoomDesc.clear();
        cg.CurrentReferrer.clear();
        cg.CurrentDischarged = false;
        cg.CurrentSenior = false;
        cg.HasClinicOrders = false;
        cg.CurrentClientName = QStringLiteral("--- Search/Edit/Cancel/Re-Print MODE ---");
    }
    // The client as the chooser showed him, or as his number names him now: the posting checks
    // that he is still the one.
    const bool readClient = cg.PosMode != 1 && cg.PosMode != 2 && !cg.CurrentClientNo.isEmpty();
    // The chooser's record is reused only when its accno matches the current number; in every
    // other case the client is read again in the wait below.
    if (readClient && cg.CurrentClientShown && cg.CurrentClientShown->text(QStringLiteral("accno")) == cg.CurrentClientNo)
        client_ = cg.CurrentClientShown;
    // This is cleared in every case, so a record that was handed over never reaches a later
    // screen.
    cg.CurrentClientShown.reset();
    // What the screen opens with, read with the screen that opens it alive while another
    // workstation holds one of the files.
    struct Opening {
        // Each result starts as an empty success, so a part that is not read adds no error.
        Result<std::vector<DiscountChoice>> discounts = std::vector<DiscountChoice>{};
        // Left as nullopt when the client is not read, which keeps "not read" apart from a failed
        // read.
        std::optional<Result<std::optional<db::AsShown>>> client;
        ClientRoom room;
        Result<std::vector<RoomChoice>> rooms = std::vector<RoomChoice>{};
    };
    // The lambda reads these locals rather than the globals.
    const QString accno = cg.CurrentClientNo;
    const int mode = cg.PosMode;
    const bool clientKnown = bool(client_);
    const Opening read = ui::WhileSaving<Opening>(parent, QStringLiteral("the sale screen opens"), [&] {
        Opening o;
        o.discounts = PutSeniorDisc();
        if (readClient && !clientKnown)
            o.client.emplace(ReadClientAsShown(accno));
        o.room = GetRoomTypes(accno, mode);
        o.rooms = PutRoom();
        return o;
    });
    const Result<std::vector<DiscountChoice>>& discounts = read.discounts;
    // A failed read falls back to one no-discount choice, so the chooser always has an entry.
    discounts_ = discounts.valueOr({NoDiscountChoice()});
    if (read.client) {
        if (*read.client)
            client_ = read.client->value();
        else
            loadProblem_ += kCrLf + read.client->error();
    }
    const ClientRoom& room = read.room;
    priceRoom_ = room.room;
    roomSuffix_ = room.suffix;
    roomProblem_ = room.problem;
    const Result<std::vector<RoomChoice>>& rooms = read.rooms;
    // Likewise, failed room choices fall back to a single default RoomChoice.
    rooms_ = rooms.valueOr({RoomChoice()});
    // A text that is already collected is skipped: if the discounts and the rooms fail with the
    // same message, it is reported once.
    for (const QString& problem : {discounts.error(), room.problem, rooms.error()})
        if (!problem.isEmpty() && !loadProblem_.contains(problem))
            loadProblem_ += kCrLf + problem;
    // When clinic orders are present, the automatic first command counts as done; firstActivated
    // loads those orders instead.
    autoStartDone_ = cg.HasClinicOrders;
    // build must run before setRateToggles, which needs totals_, and buildPanels must run before
    // setOptions, which needs pay_.
    build();
    buildPanels();
    setRateToggles(keys::HideRates.get());
    pay_->setOptions(keys::ChargeHideRates.get(), keys::ManualSeries.get(), keys::PrintTwice.get());
    loadFormLook();
    startFormAnimation(Qt::black, formColor());
}

void POSForm::build()
{
    setSizeTwips(kWidth, kHeight);
    addTitleBar(QStringLiteral("Cashier's POS  "));
    const CashierGlobals& cg = CG();
    clientTitle_ = makeLabel(this, "Label1", 5, 240, 520, 9800, 480, 14, true, QColor(), Qt::white);
    seniorLogo_ = makeLabel(this, "SeniorLogo", -1, 10100, 520, 1500, 480, 11, true, ui::Bgr(0x00C0C0), Qt::black);
    seniorLogo_->setText(QStringLiteral("SENIOR"));
    seniorLogo_->setAlignment(Qt::AlignCenter);
    seniorLogo_->setVisible(cg.CurrentSenior);
    clock_ = makeLabel(this, "TimeLab3", -1, 11700, 520, 3440, 480, 10, true, QColor(), ui::Bgr(0x80C0FF));
    clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addDragHandle(clock_);
    gridCaption_ = makeLabel(this, "CGridCaption", -1, 240, 1040, 14900, 360, 10, true, QColor(), Qt::yellow);
    stateBanner_ = makeLabel(this, "CansPanel", -1, 240, 5000, 4600, 400, 12, true, QColor(), Qt::white);
    stateBanner_->setAlignment(Qt::AlignCenter);
    stateBanner_->setAutoFillBackground(true);
    stateBanner_->hide();

    grid_ = new ui::DataView<QTableView>(this);
    ui::SetName(grid_, "CGrid");
    grid_->setModel(&model_);
    ui::MakeRowPicker(grid_);
    grid_->horizontalHeader()->setMinimumHeight(ui::Px(540));
    ui::SetFont(grid_, 10);
    placeGrid(false);
    // An item's description or type longer than its column goes on to a second line of its
    // row, which grows to hold it, rather than losing its end.
    ui::WrapLongTexts(grid_);
    fitColumns();
    grid_->verticalHeader()->setMinimumSectionSize(grid_->verticalHeader()->defaultSectionSize());
    // A double-click on a line runs command 1 (the item search), but only when the bar allows it.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (bar_->usable(1))
            counterButt(1);
    });

    totals_ = new TotalsStrip(this, discounts_);
    totals_->showOrdersIcon(!CG().CurrentClientNo.isEmpty());
    connect(totals_, &TotalsStrip::discountPicked, this, [this] { mainChooserPicked(); });
    connect(totals_, &TotalsStrip::rateToggleRequested, this, &POSForm::toggleRates);
    connect(totals_, &TotalsStrip::ordersRequested, this, [this] {
        if (panel_ == Panel::None && bar_->usable(1))
            loadOrders();
    });
    bar_ = new CommandBar(this);
    connect(bar_, &CommandBar::pressed, this, &POSForm::counterButt);

    auto* clockTimer = new QTimer(this);
    // The clock shows the sale date, which is not always today, together with the current time.
    const auto tick = [this] {
        clock_->setText(QLocale::c().toString(saleDate_, QStringLiteral("MMM. d, yyyy")) + QStringLiteral(" - ") +
                           QLocale::c().toString(clock::Now().time(), QStringLiteral("hh:mm AP")));
    };
    connect(clockTimer, &QTimer::timeout, this, tick);
    clockTimer->start(500);
    // The first tick runs at once, so the clock label is not empty during the first half second.
    tick();
    setTitles();
}

void POSForm::buildPanels()
{
    search_ = new ItemSearchPanel(this);
    line_ = new LinePanel(this);
    disc_ = new DiscountPanel(this);
    pay_ = new PaymentPanel(this);
    card_ = new CardPanel(this);
    check_ = new CheckPanel(this);
    afterSale_ = new AfterSalePanel(this);
    pick_ = new PickListPanel(this);
    admin_ = new AdminPanel(this);
    // Callbacks let the list read the current sale date and rate state when it needs them, not the
    // values at construction.
    admin_->setSaleDate([this] { return saleDate_; });
    admin_->setRatesHidden([this] { return ratesHidden_; });
    // Ticked and out of reach when the screen was opened for a document search.
    const bool documentSearch = CG().PosMode == 1 || CG().PosMode == 2;
    admin_->setAllRecords(documentSearch, documentSearch);
    connect(admin_, &AdminPanel::closeRequested, this, [this] { closeAdmin(); });
    connect(admin_, &AdminPanel::documentShown, this, &POSForm::showDocument);
    connect(admin_, &AdminPanel::renumbered, this, [this](const QString& from, const QString& to) {
        // Keyed by document kind and old number; numberNow follows the chain to the newest number.
        renumbered_[{admin_->kind(), from}] = to;
    });
    // The check panel starts dated to the sale date.
    check_->reset(saleDate_);
    line_->setRooms(rooms_, RoomChoiceOf(rooms_, priceRoom_));
    disc_->setChoices(discounts_);

    connect(search_, &ItemSearchPanel::addRequested, this, [this] { addItem(); });
    connect(search_, &ItemSearchPanel::finishRequested, this, [this] { closeSearch(true); });
    connect(search_, &ItemSearchPanel::editorRequested, this, &POSForm::refuseEditor);
    connect(search_, &ItemSearchPanel::searchEdited, this, &POSForm::searchEdited);
    connect(search_, &ItemSearchPanel::currentItemChanged, this, &POSForm::itemMoved);
    connect(line_, &LinePanel::applyRequested, this, [this] { applyLine(); });
    connect(line_, &LinePanel::cancelRequested, this, [this] { closeLine(); });
    connect(line_, &LinePanel::roomChosen, this, &POSForm::roomChosen);
    connect(disc_, &DiscountPanel::applyRequested, this, [this] { applyDiscount(); });
    connect(disc_, &DiscountPanel::cancelRequested, this, [this] { closeDiscount(false); });
    connect(disc_, &DiscountPanel::chosen, this, [this] { panelChooserChosen(); });
    connect(pay_, &PaymentPanel::payRequested, this, &POSForm::payButt);
    connect(pay_, &PaymentPanel::pickRequested, this, &POSForm::openPickList);
    connect(pay_, &PaymentPanel::tenderLeft, this, [this] { tenderLeft(); });
    connect(pay_, &PaymentPanel::rateToggleRequested, this, &POSForm::toggleRates);
    // Each option is saved to settings as soon as it changes; the constructor's setOptions call
    // restores them on the next opening.
    connect(pay_, &PaymentPanel::hideRateToggled, this, [](bool on) { keys::ChargeHideRates.set(on); });
    connect(pay_, &PaymentPanel::manualSeriesToggled, this, [](bool on) { keys::ManualSeries.set(on); });
    connect(pay_, &PaymentPanel::printTwiceToggled, this, [](bool on) { keys::PrintTwice.set(on); });
    connect(card_, &CardPanel::typeChosen, this, &POSForm::cardTypeChosen);
    connect(card_, &CardPanel::confirmRequested, this, [this] { confirmCard(); });
    connect(card_, &CardPanel::cancelRequested, this, [this] { backToPayment(); });
    connect(check_, &CheckPanel::confirmRequested, this, [this] { confirmCheck(); });
    connect(check_, &CheckPanel::cancelRequested, this, [this] { backToPayment(); });
    connect(afterSale_, &AfterSalePanel::nextRequested, this, [this] { nextCustomer(); });
    connect(afterSale_, &AfterSalePanel::redateRequested, this, [this] {
        if (panel_ == Panel::AfterSale)
            redate();
    });
    connect(afterSale_, &AfterSalePanel::reprintRequested, this, [this] { reprint(); });
    connect(afterSale_, &AfterSalePanel::rateToggleRequested, this, &POSForm::toggleRates);
    connect(pick_, &PickListPanel::chosen, this, &POSForm::pickChosen);
    connect(pick_, &PickListPanel::dismissed, this, [this] { pickDismissed(); });
}

// The close label of the window is the pop-up frame's own; its click is seen here.
bool POSForm::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release on the frame's close label runs closeByX; the event is still passed
    // on, so the frame goes on to close the window.
    if (watched == exitLabel() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        closeByX();
    return PopupForm::eventFilter(watched, event);
}

// The X after a sale or over the list in a sale from the chooser: as the next-customer
// button, then the window closes (the main screen opens the chooser again).
void POSForm::closeByX()
{
    // Only a sale from the chooser (mode 0), after a sale or in the list, empties the basket and
    // sets the next action; in every other case the basket is left as it is.
    if (CG().PosMode == 0 && (panel_ == Panel::AfterSale || panel_ == Panel::Admin)) {
        cleanBasket();
        CG().PosNextAction = 5;
    }
}

void POSForm::toggleRates()
{
    // The new state goes to every toggle and to the HideRates setting, so it holds for the next
    // opening too.
    const bool hidden = !ratesHidden_;
    setRateToggles(hidden);
    keys::HideRates.set(hidden);
}

void POSForm::setRateToggles(bool hidden)
{
    ratesHidden_ = hidden;
    const QString glyph = hidden ? kHidden : kShown;
    const QString tip = hidden ? QStringLiteral(" Current Status: Rates Are Hidden    - Click to Display Rates ")
                               : QStringLiteral(" Current Status: Rates Are Displayed    - Click to Hide Rates ");
    totals_->setRateGlyph(glyph, tip);
    // pay_ and afterSale_ may not exist yet when this runs; totals_ must exist.
    if (pay_)
        pay_->setRateGlyph(glyph, tip);
    if (afterSale_)
        afterSale_->setRateGlyph(glyph, tip);
}

// A basket emptied on the way out: a failure only leaves lines the next sale's start clears.
void POSForm::cleanBasket()
{
    if (const Result<> done = basket_.Clean(); !done)
        qCWarning(lcPos) << "sale basket not emptied:" << done.error();
}

void POSForm::setTitles()
{
    // The room suffix follows the client's name both in the window title and in the search panel's
    // title.
    const QString t = CG().CurrentClientName + roomSuffix_;
    showClientTitle(t);
    if (search_)
        search_->setTitle(t);
}

// The client's name or a document's heading, whole: a long one in a smaller font, the longest
// on two lines, clear of the senior badge beside it.
void POSForm::showClientTitle(const QString& text)
{
    clientTitle_->setText(text);
    ui::FitLabelLines(clientTitle_, 9, 7);
}

void POSForm::message(const QString& text)
{
    ui::ShowMessage(ui::MessageRequest{.text = text});
}

int POSForm::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Follows renumberings from the given number. For example, with {R,100}→101 and {R,101}→100 the
// loop is capped at renumbered_.size() = 2 steps, 100→101→100, and it returns 100 instead of
// cycling forever.
QString POSForm::numberNow(DocKind kind, const QString& digits) const
{
    QString now = digits;
    // Renumbered again and again, even back to a number it had: each step is followed once.
    for (size_t step = 0; step < renumbered_.size(); ++step) {
        const auto it = renumbered_.find({kind, now});
        if (it == renumbered_.end())
            break;
        now = it->second;
    }
    return now;
}

void POSForm::firstActivated()
{
    // Runs only once, on the first activation.
    if (!firstActivation_)
        return;
    // The panels are centred here, when the form has its final size.
    for (QWidget* p : std::initializer_list<QWidget*>{line_, disc_, search_, pay_, card_, check_, afterSale_, pick_})
        ui::CenterControl(this, p);
    // Any lines left over from an earlier sale are cleared before this sale starts.
    cleanBasket();
    model_.setPriceCaption(QStringLiteral("Cash \nPrice "));
    bar_->setCaption(8, QStringLiteral("RECEIPTS/INVOICES = F8"));
    if (!loadProblem_.isEmpty())
        message(QStringLiteral("Not everything this screen needs could be read:") + loadProblem_);
    if (CG().HasClinicOrders) {
        const QString accno = CG().CurrentClientNo;
        const Result<OrderLoad> loaded =
            ui::WhileSaving<Result<OrderLoad>>(this, kOrdersRead, [&] { return basket_.OrderTempItems(accno, true); });
        if (!loaded) {
            qCWarning(lcPos) << "clinic orders not loaded:" << loaded.error();
            message(kCrLf + QStringLiteral("The clinic's orders were not loaded:") + kCrLf + loaded.error());
        }
        // A failed read yields a default OrderLoad, which then takes the outcome checks below like
        // any other result.
        const OrderLoad o = loaded.valueOr(OrderLoad{});
        if (o.outcome == OrderLoad::Loaded) {
            gridCaption_->setText(o.remarks);
            ordersLoaded_ = true;
            loadedOrderIds_ = o.orderIds;
        } else if (o.outcome == OrderLoad::Refused) {
            message(kCrLf + QStringLiteral("The clinic's orders were not loaded:") + kCrLf + o.refusal);
        }
    }
    refresh();
    firstActivation_ = false;
    grid_->setFocus();
    // The automatic start waits for the slide-in to end.
    auto* wait = new QTimer(this);
    wait->setInterval(10);
    connect(wait, &QTimer::timeout, this, [this, wait] {
        if (sliding())
            return;
        wait->stop();
        wait->deleteLater();
        // Skipped when clinic orders were present, since autoStartDone_ was already set in the
        // constructor.
        if (!autoStartDone_)
            applyForces();
    });
    wait->start();
}

// Modes 0 and 200 start with the item search, modes 1 and 2 with the receipts and invoices list;
// any other mode starts nothing.
void POSForm::applyForces()
{
    autoStartDone_ = true;
    const int mode = CG().PosMode;
    if (mode == 0 || mode == 200)
        counterButt(1);
    else if (mode == 1 || mode == 2)
        counterButt(8);
}

// The columns at their set widths; a column whose longest word (a document's unit such as
// "ULTRASOUND", a long type) is wider takes the room that word needs from the description, as
// far as the description keeps its own longest word.
void POSForm::fitColumns()
{
    // Widths in twips, column 0 being the description.
    static const long kWidths[] = {5200, 2400, 1000, 1000, 1700, 1600, 1700};
    const int description = ui::Px(kWidths[0]);
    // spare is the width the description can give up and still fit its longest word; it is never
    // negative.
    const int spare = std::max(0, description - ui::WordRoom(grid_, 0, true));
    int taken = 0;
    for (int c = 1; c < 7; ++c) {
        const int set = ui::Px(kWidths[c]);
        // The upper bound stays at least set, because taken never exceeds spare. Example: spare
        // 50, a column set at 100 whose word needs 130 takes 130 (taken 30); the next column set
        // at 100 that needs 150 gets clamp(150, 100, 120) = 120 (taken 50), and the description
        // shrinks by 50.
        const int width = std::clamp(ui::WordRoom(grid_, c, true), set, set + spare - taken);
        taken += width - set;
        grid_->setColumnWidth(c, width);
    }
    grid_->setColumnWidth(0, description - taken);
}

void POSForm::setGridEnabled(bool on)
{
    // The totals strip's chooser follows the grid, enabled and disabled with it.
    gridEnabled_ = on;
    grid_->setEnabled(on);
    totals_->setChooserEnabled(on);
}

void POSForm::refresh(qint64 keepRowid)
{
    // The totals are read only when the rows were read; a failed rows read becomes the totals'
    // failure, so a single problem text covers both.
    Result<std::vector<BasketLine>> read = basket_.Rows();
    const Result<Totals> totals = read ? basket_.SaleTotals() : Result<Totals>(Fail(read.error()));
    const QString problem = totals.error();
    if (!problem.isEmpty())
        qCWarning(lcPos) << "sale basket not read:" << problem;
    // Rows are shown only when the totals were also read; otherwise the grid is empty and the
    // strip shows the problem.
    std::vector<BasketLine> rows = totals ? std::move(read).value() : std::vector<BasketLine>();
    const Totals t = totals.valueOr(Totals{});
    // Taken before setRows, since resetting the model loses the current index.
    const int oldRow = currentRow();
    model_.setRows(std::move(rows));
    fitColumns();
    grid_->resizeRowsToContents();
    if (panel_ == Panel::None)
        bar_->setState(model_.rowCount() == 0 ? 3 : 2);
    totals_->showTotals(t, problem);
    // An empty basket clears the caption and forgets the loaded orders.
    if (model_.rowCount() == 0) {
        gridCaption_->clear();
        ordersLoaded_ = false;
        loadedOrderIds_.clear();
        return;
    }
    // A keepRowid of 0, or a row no longer found, keeps the old position, clamped to the rows: an
    // old row of 5 with 3 rows left gives row 2.
    int row = keepRowid ? model_.rowOf(keepRowid) : -1;
    if (row < 0)
        row = std::clamp(oldRow, 0, model_.rowCount() - 1);
    grid_->setCurrentIndex(model_.index(row, 0));
}

void POSForm::counterButt(int index)
{
    // Ignored while the form slides or when the bar marks the command unusable, whether it comes
    // from a key, a click or a double-click.
    if (sliding() || !bar_->usable(index))
        return;
    switch (index) {
    case 0: close(); break;
    case 1: openSearch(); break;
    case 2: removeItem(); break;
    case 3: removeAll(); break;
    case 4: openLine(4); break;
    case 5: openLine(5); break;
    case 6: openLine(6); break;
    case 7: openLine(7); break;
    case 8: openAdmin(); break;
    case 9: openPayment(); break;
    default: break;
    }
}

void POSForm::openAdmin()
{
    // A document's lines take the basket's place while the list is open.
    if (model_.rowCount() > 0 &&
        ui::ShowMessage(ui::MessageRequest{
            .text = kCrLf + QStringLiteral("Opening Receipts and Invoices will REMOVE ALL items currently in the Basket.") + kCrLf +
                    QStringLiteral("Continue anyway?"),
            .layout = 2}) != 1)
        return;
    const int mode = CG().PosMode;
    DocKind kind = DocKind::Receipt;
    // Set before the list opens: opening it shows the first document's lines at once.
    panel_ = Panel::Admin;
    bar_->setState(1);
    setGridEnabled(false);
    bool opened = false;
    if (mode == 1 || mode == 2) {
        kind = mode == 1 ? DocKind::Receipt : DocKind::Invoice;
        // Invoices always open with rates hidden.
        if (kind == DocKind::Invoice)
            setRateToggles(true);
        opened = admin_->open(kind, CG().PosReference);
        if (!opened) {
            if (!admin_->readFailed())
                boxes::Warning(mode == 1 ? QStringLiteral("There's no Official Receipts recorded yet.")
                                         : QStringLiteral("There's no Charge Invoices recorded yet."),
                               this);
            // In the document modes the screen exists only for the list, so it closes when the
            // list does not open.
            close();
            return;
        }
    } else {
        const bool all = admin_->allRecords();
        const QString option = all ? QStringLiteral("Display Option: *** ALL RECORDS ***")
                                   : QStringLiteral("Display Option:") + kCrLf + QStringLiteral("Exclusive Records of ") +
                                         CG().CurrentClientName;
        const int a = boxes::QuestionWithCancel(option + kCrLf + kCrLf + QStringLiteral("Please select an Option:") + kCrLf +
                                                    kCrLf + QStringLiteral("Yes = Official Receipts") + kCrLf +
                                                    QStringLiteral("No = Charge Invoices"),
                                                boxes::Default::Yes, this);
        // 1 (Yes) gives receipts, 2 (No) gives invoices; any other answer cancels, leaving opened
        // false.
        if (a == 1 || a == 2) {
            kind = a == 1 ? DocKind::Receipt : DocKind::Invoice;
            setRateToggles(kind == DocKind::Invoice || keys::HideRates.get());
            opened = admin_->open(kind, CG().PosReference);
            if (!opened && !admin_->readFailed()) {
                const bool receipts = kind == DocKind::Receipt;
                const QString what = receipts ? QStringLiteral("There's no Official") : QStringLiteral("There's no Charge");
                const QString docs = receipts ? QStringLiteral("Receipts") : QStringLiteral("Invoices");
                message(all ? kCrLf + what + kCrLf + docs + QStringLiteral(" recorded yet.")
                            : kCrLf + what + kCrLf + docs + QStringLiteral(" Issued to") + kCrLf + kCrLf +
                                  CG().CurrentClientName + QStringLiteral("."));
            }
        }
        // This undoes what was set before the list opened: the panel, the rate toggles and the
        // disabled grid.
        if (!opened) {
            // Nothing listed: the sale stays as it was.
            panel_ = Panel::None;
            setRateToggles(keys::HideRates.get());
            setGridEnabled(true);
            refresh();
            grid_->setFocus();
            return;
        }
    }
    // The grid moves below the list to show the selected document's lines.
    placeGrid(true);
}

void POSForm::showDocument(const DocumentLines& lines, const QString& heading, const QString& referredBy)
{
    // A document sent after the list has closed is ignored.
    if (panel_ != Panel::Admin)
        return;
    std::vector<BasketLine> rows;
    rows.reserve(lines.lines.size());
    for (const DocumentLine& l : lines.lines) {
        BasketLine r;
        r.code = l.code;
        r.description = l.description;
        r.genericdesc = l.genericdesc;
        r.qty = l.qty;
        r.units = l.units;
        r.price = l.price;
        r.discount = l.discount;
        r.overdisc = l.overdisc;
        rows.push_back(std::move(r));
    }
    // Only the listed fields are copied, so each line takes its rowid and every other field from
    // the basket.
    if (const Result<> shown = basket_.Replace(rows); !shown)
        qCWarning(lcPos) << "document lines not put in the basket:" << shown.error();
    // The basket now holds a posted document, not a sale: nothing of it may be posted again.
    ordersLoaded_ = false;
    loadedOrderIds_.clear();
    refresh();
    showClientTitle(heading);
    if (search_)
        search_->setTitle(heading);
    // Lines that could not be read are said where the referral stands, without a state banner.
    gridCaption_->setText(lines.problem.isEmpty() ? referredBy : lines.problem);
    const AdminPanel::State st = admin_->state();
    // The banner colour follows the document's state: one for posted, one for cancelled, a third
    // for any other state.
    const QColor back = st == AdminPanel::State::Posted ? ui::Bgr(0xC00000) : st == AdminPanel::State::Cancelled ? ui::Bgr(0x000080)
                                                                                                                  : ui::Bgr(0x008000);
    stateBanner_->hide();
    stateBanner_->setText(AdminPanel::StateText(st));
    ui::SetColors(stateBanner_, back, Qt::white);
    // The banner shows only when the lines were read without a problem, and either the document
    // has lines or the list has documents.
    stateBanner_->setVisible(lines.problem.isEmpty() && (!lines.lines.empty() || admin_->hasDocuments()));
    stateBanner_->raise();
}

void POSForm::placeGrid(bool underList)
{
    if (underList) {
        placeTwips(gridCaption_, 5000, 5020, 10140, 360);
        placeTwips(grid_, 240, 5440, kWidth - 480, 2160);
    } else {
        placeTwips(gridCaption_, 240, 1040, 14900, 360);
        placeTwips(grid_, 240, 1420, kWidth - 480, 6180);
    }
}

void POSForm::closeAdmin()
{
    // In the document modes, closing the list closes the screen.
    if (CG().PosMode != 0) {
        close();
        return;
    }
    // The lines shown were a document's, not a sale: the basket starts afresh.
    cleanBasket();
    admin_->hide();
    stateBanner_->hide();
    panel_ = Panel::None;
    setRateToggles(keys::HideRates.get());
    placeGrid(false);
    setGridEnabled(true);
    setTitles();
    refresh();
    grid_->setFocus();
}

void POSForm::removeItem()
{
    // When rowAt gives no line, nothing is removed.
    const BasketLine* r = model_.rowAt(currentRow());
    if (!r)
        return;
    // The position is kept so the same position is selected again, or the last row when the
    // removed line was at the end.
    const int at = currentRow();
    if (const Result<> removed = basket_.Remove(r->rowid); !removed)
        message(kCrLf + QStringLiteral("The item could not be removed.") + kCrLf + removed.error());
    refresh();
    // An emptied basket resets the titles.
    if (model_.rowCount() == 0)
        setTitles();
    else
        grid_->setCurrentIndex(model_.index(std::min(at, model_.rowCount() - 1), 0));
    grid_->setFocus();
}

void POSForm::removeAll()
{
    if (model_.rowCount() == 0)
        return;
    // The default button is 2, so Enter alone never removes the items; only answer 1 does.
    if (ui::ShowMessage(ui::MessageRequest{.text = kCrLf + QStringLiteral("NOTE: Use this command with caution.") + kCrLf +
                                                   kCrLf + QStringLiteral("Do you really want to REMOVE ALL ITEMS?"),
                                           .layout = 2,
                                           .defaultButton = 2}) == 1) {
        if (const Result<> removed = basket_.Clean(); !removed)
            message(kCrLf + QStringLiteral("The items could not be removed.") + kCrLf + removed.error());
        setTitles();
        refresh();
    }
    grid_->setFocus();
}

// The open panel's keys first (they act wherever the focus is on the screen), then the
// screen's own: Esc, the command bar's function keys and the grid's keys.
bool POSForm::previewKey(QKeyEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    // Only Shift, Ctrl and Alt count; any other modifier, such as keypad, is ignored.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    // The payment panel gets modified keys too, so Ctrl+F5 (charge) reaches it.
    if (panel_ == Panel::Payment && pay_->panelKey(key, mods))
        return true;
    // Everywhere else Ctrl+F5 is consumed without effect.
    if (mods == Qt::ControlModifier && key == Qt::Key_F5)
        return true;
    // Any other modified key is left to the widget that has focus.
    if (mods)
        return false;
    // The list takes every unmodified key; its answer is final, so Esc and the F-keys never reach
    // the bar from there.
    if (panel_ == Panel::Admin)
        return admin_->panelKey(key);
    const bool panelTook = (panel_ == Panel::Search && search_->panelKey(key)) ||
                           (panel_ == Panel::Card && card_->panelKey(key)) ||
                           (panel_ == Panel::Check && check_->panelKey(key)) ||
                           (panel_ == Panel::AfterSale && afterSale_->panelKey(key));
    if (panelTook)
        return true;
    // run always returns true, so an F-key is consumed even when its command cannot run.
    auto run = [this](int i) {
        if (bar_->usable(i))
            counterButt(i);
        return true;
    };
    switch (key) {
    case Qt::Key_Escape:
        switch (panel_) {
        case Panel::Line: closeLine(); break;
        case Panel::Discount: closeDiscount(false); break;
        case Panel::Search: closeSearch(true); break;
        case Panel::Payment:
            // While the pick list is open, Esc closes only the pick list and leaves the payment
            // open.
            if (pick_->isVisible())
                pickDismissed();
            else
                payButt(PaymentPanel::Cancel);
            break;
        case Panel::Card:
        case Panel::Check: backToPayment(); break;
        case Panel::AfterSale: close(); break;
        case Panel::None:
            if (bar_->usable(0))
                close();
            break;
        case Panel::Admin: break;
        }
        return true;
    case Qt::Key_F1: return run(1);
    case Qt::Key_F2: return run(2);
    case Qt::Key_F3: return run(3);
    case Qt::Key_F4: return run(4);
    case Qt::Key_F5: return run(5);
    case Qt::Key_F6:
        // In the search, F6 is refused for users with AccessL instead of running command 6.
        if (panel_ == Panel::Search && G().UserRights.AccessL) {
            refuseEditor();
            return true;
        }
        return run(6);
    case Qt::Key_F7: return run(7);
    case Qt::Key_F8: return run(8);
    case Qt::Key_F9: return run(9);
    case Qt::Key_F10:
        // F10 loads orders only when the orders icon is shown and the basket is idle, but it is
        // consumed in every case.
        if (totals_->ordersIconShown() && panel_ == Panel::None && bar_->usable(1))
            loadOrders();
        return true;
    default: break;
    }
    // The grid's shortcuts work only when the grid has focus and no panel is open.
    if (focusWidget() == grid_ && panel_ == Panel::None) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: return run(1);
        case Qt::Key_Delete: return run(2);
        case Qt::Key_End: return run(3);
        case Qt::Key_Insert: return run(4);
        case Qt::Key_Home: return run(9);
        default: break;
        }
    }
    // Enter in the totals strip's chooser opens the item search.
    if (totals_->chooserHasFocus() && (key == Qt::Key_Return || key == Qt::Key_Enter))
        return run(1);
    return false;
}

}  // namespace tarn::cashier
