/*
 * Cashier's point-of-sale window: a basket grid with totals, a ten-button command bar and a set of
 * panels (item search, line edit, discount, payment, card, check, after-sale, pick list,
 * receipt/invoice list) that take turns over it. The basket lives in basket_; refresh() rereads it
 * into model_ and the totals labels and, with no panel open, sets which command buttons are
 * enabled. panel_ records the active panel and decides how previewKey routes keys and how
 * eventFilter treats clicks. CG().PosMode shapes the session: modes 1 and 2 open on documents with
 * no client, modes 0 and 200 start with item lookup. firstActivated runs once, loads any clinic
 * orders and starts the automatic command after the slide-in.
 */
#include "posform.h"

#include "cashier/cashierglobals.h"
#include "cashier/pos/payment.h"
#include "cashier/pos/saleerrors.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/dataview.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "framework/ui/widgets.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/readfailure.h"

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

namespace tarn::cashier {

namespace {

// Form size in twips; the command bar slots and both grid layouts are computed from these.
constexpr long kWidth = 15380;
constexpr long kHeight = 10450;
const QString kCrLf = QStringLiteral("\r\n");
// The rate toggle's text is its state: kHidden means rates are hidden, any other text means they
// are shown.
const QString kHidden = QStringLiteral("$");
const QString kShown = QStringLiteral("\u2714");

// An invalid back colour leaves the background unpainted; a valid one turns on auto-fill so the
// colour actually shows.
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

// A command bar caption, its key on a line of its own; a name too wide for the button is
// broken at a blank or after a slash.
void setBarCaption(QPushButton* b, const QString& caption)
{
    // The key keeps its leading '=': "ITEM LOOKUP = F1" gives the name "ITEM LOOKUP" and the key
    // "= F1"; with no " = " the whole caption is the name.
    const qsizetype at = caption.lastIndexOf(QStringLiteral(" = "));
    QString name = at < 0 ? caption : caption.left(at);
    const QString key = at < 0 ? QString() : caption.mid(at + 1);
    const QFontMetrics fm(b->font());
    // An 8-pixel margin is kept. The first blank wins over any slash: "ITEM LOOKUP" becomes "ITEM"
    // over "LOOKUP", and "RECEIPTS/INVOICES" breaks after the slash, which stays on the first
    // line.
    if (fm.horizontalAdvance(name) > b->width() - 8) {
        const qsizetype brk = name.indexOf(QLatin1Char(' ')) >= 0 ? name.indexOf(QLatin1Char(' ')) : name.indexOf(QLatin1Char('/'));
        if (brk >= 0)
            name = name.at(brk) == QLatin1Char(' ') ? name.left(brk) + QLatin1Char('\n') + name.mid(brk + 1)
                                                    : name.left(brk + 1) + QLatin1Char('\n') + name.mid(brk + 1);
    }
    b->setText(key.isEmpty() ? name : name + QLatin1Char('\n') + key);
}

}  // namespace

// One slip printer shared by every POSForm, made on first use.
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
    // A failed discount read leaves a single no-discount choice; its error text is kept for the
    // load message.
    const Result<std::vector<DiscountChoice>> discounts = PutSeniorDisc();
    discounts_ = discounts.valueOr({NoDiscountChoice()});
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
    // Room pricing is looked up for the current client and mode, after the document modes have
    // cleared the client; a failed room list falls back to one default choice.
    const ClientRoom room = GetRoomTypes(cg.CurrentClientNo, cg.PosMode);
    priceRoom_ = room.room;
    roomSuffix_ = room.suffix;
    roomProblem_ = room.problem;
    const Result<std::vector<RoomChoice>> rooms = PutRoom();
    rooms_ = rooms.valueOr({RoomChoice()});
    // Each distinct non-empty problem is appended once on its own line and shown when the window
    // first activates.
    for (const QString& problem : {discounts.error(), room.problem, rooms.error()})
        if (!problem.isEmpty() && !loadProblem_.contains(problem))
            loadProblem_ += kCrLf + problem;
    // With clinic orders waiting, no automatic command runs after the slide-in; firstActivated
    // loads the orders instead.
    autoStartDone_ = cg.HasClinicOrders;
    // build must come first: buildPanels fills its combos from discounts_ and rooms_, and
    // setRateToggles then also reaches the panels' toggles.
    build();
    buildPanels();
    setRateToggles(keys::HideRates.get());
    // The three payment check boxes start from saved settings and write back on each click.
    pay_->hideRate->setChecked(keys::ChargeHideRates.get());
    pay_->manual->setChecked(keys::ManualSeries.get());
    pay_->twice->setChecked(keys::PrintTwice.get());
    loadFormLook();
    startFormAnimation(Qt::black, formColor());
}

void POSForm::build()
{
    setSizeTwips(kWidth, kHeight);
    addTitleBar(QStringLiteral("Cashier's POS  "));
    const CashierGlobals& cg = CG();
    label5_ = makeLabel(this, "Label1", 5, 240, 520, 9800, 480, 14, true, QColor(), Qt::white);
    seniorLogo_ = makeLabel(this, "SeniorLogo", -1, 10100, 520, 1500, 480, 11, true, ui::Bgr(0x00C0C0), Qt::black);
    seniorLogo_->setText(QStringLiteral("SENIOR"));
    seniorLogo_->setAlignment(Qt::AlignCenter);
    seniorLogo_->setVisible(cg.CurrentSenior);
    timeLab3_ = makeLabel(this, "TimeLab3", -1, 11700, 520, 3440, 480, 10, true, QColor(), ui::Bgr(0x80C0FF));
    timeLab3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addDragHandle(timeLab3_);
    gridCaption_ = makeLabel(this, "CGridCaption", -1, 240, 1040, 14900, 360, 10, true, QColor(), Qt::yellow);
    cansPanel_ = makeLabel(this, "CansPanel", -1, 240, 5000, 4600, 400, 12, true, QColor(), Qt::white);
    cansPanel_->setAlignment(Qt::AlignCenter);
    cansPanel_->setAutoFillBackground(true);
    // The document-state banner stays hidden until showDocument decides to show it.
    cansPanel_->hide();

    grid_ = new ui::DataView<QTableView>(this);
    ui::SetName(grid_, "CGrid");
    grid_->setModel(&model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setMinimumHeight(ui::Px(540));
    ui::SetFont(grid_, 10);
    placeGrid(false);
    // Seven column widths in twips, converted to pixels.
    const long cols[] = {5200, 2400, 1000, 1000, 1700, 1600, 1700};
    for (int i = 0; i < 7; ++i)
        grid_->setColumnWidth(i, ui::Px(cols[i]));
    // A double-click acts as ITEM LOOKUP, and only while that button is enabled.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (counter_[1]->isEnabled())
            counterButt(1);
    });

    totLab_ = makeLabel(this, "TotLab", -1, 240, 7660, 8400, 420, 10, true, ui::Bgr(0x404000), Qt::white);
    makeLabel(this, "Label1", 1, 8760, 7660, 1900, 420, 10, true, ui::Bgr(0x404000), Qt::white)->setText(QStringLiteral(" Gross Amount"));
    grossLab_ = makeLabel(this, "GrossLab", -1, 10660, 7660, 4480, 420, 12, true, ui::Bgr(0x404000), Qt::white);
    makeLabel(this, "Label1", 2, 8760, 8100, 1900, 420, 10, true, ui::Bgr(0x404000), Qt::white)->setText(QStringLiteral(" Gross Discount"));
    discLab_ = makeLabel(this, "DiscLab", -1, 10660, 8100, 4480, 420, 12, true, ui::Bgr(0x404000), Qt::white);
    makeLabel(this, "Label1", 3, 8760, 8540, 1900, 560, 11, true, ui::Bgr(0x808000), Qt::white)->setText(QStringLiteral(" NET AMOUNT"));
    netLab_ = makeLabel(this, "NetLab", -1, 10660, 8540, 4480, 560, 18, true, ui::Bgr(0x808000), Qt::white);
    for (QLabel* l : {grossLab_, discLab_, netLab_})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    makeLabel(this, "DiscCaption", -1, 240, 8160, 1300, 400, 10, true, QColor(), Qt::white)->setText(QStringLiteral("Discounts:"));
    seniorCombo2_ = new QComboBox(this);
    ui::SetName(seniorCombo2_, "SeniorCombo2");
    placeTwips(seniorCombo2_, 1560, 8120, 5000, 420);
    for (const DiscountChoice& d : discounts_)
        seniorCombo2_->addItem(d.text);
    seniorCombo2_->setCurrentIndex(0);
    // activated fires only on a user pick, not on the setCurrentIndex call above.
    connect(seniorCombo2_, &QComboBox::activated, this, [this] { mainChooserPicked(); });

    checker_ = makeLabel(this, "Checker", -1, 6700, 8120, 480, 420, 14, true, ui::Bgr(0xC0), Qt::white);
    checker_->setAlignment(Qt::AlignCenter);
    checker_->setCursor(Qt::PointingHandCursor);
    // Clicks on the toggle and on the orders label are handled in eventFilter.
    checker_->installEventFilter(this);

    ordersIcon_ = makeLabel(this, "MenPics", 0, 7300, 8120, 1400, 420, 8, true, ui::Bgr(0x808000), Qt::white);
    ordersIcon_->setText(QStringLiteral("ORDERS = F10"));
    ordersIcon_->setAlignment(Qt::AlignCenter);
    ordersIcon_->setToolTip(QStringLiteral("Get Clinic Payment Orders..."));
    ordersIcon_->setCursor(Qt::PointingHandCursor);
    ordersIcon_->installEventFilter(this);
    // Hidden with no current client, which modes 1 and 2 always bring about by clearing the client
    // number.
    ordersIcon_->setVisible(!CG().CurrentClientNo.isEmpty());

    const char* caps[] = {"QUIT = ESC",        "ITEM LOOKUP = F1",    "REMOVE ITEM = F2",       "REMOVE ALL = F3",
                          "EDIT QTY = F4",     "EDIT AMOUNT = F5",    "ITEM DISCOUNT = F6",     "GROSS DISCOUNT = F7",
                          "OFFICIAL RECEIPTS = F8", "PAYMENT = F9"};
    // Ten equal slots across the width less two 240-twip margins: (15380 - 480) / 10 = 1490 per
    // slot, each button 1460 wide with a 30-twip gap and its top at 10450 - 240 - 900 = 9310.
    const long bw = (kWidth - 480) / 10;
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(this);
        ui::SetName(b, "CounterButt", i);
        placeTwips(b, 240 + i * bw, kHeight - 240 - 900, bw - 30, 900);
        ui::SetFont(b, 8, true);
        setBarCaption(b, QString::fromLatin1(caps[i]));
        // The buttons take no focus, so keys keep going to the grid and previewKey; they are used
        // by click or function key.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { counterButt(i); });
        counter_[i] = b;
    }

    auto* timer6 = new QTimer(this);
    // The date is the sale date fixed at construction; only the time moves on, redrawn twice a
    // second.
    const auto tick = [this] {
        timeLab3_->setText(QLocale::c().toString(saleDate_, QStringLiteral("MMM. d, yyyy")) + QStringLiteral(" - ") +
                           QLocale::c().toString(clock::Now().time(), QStringLiteral("hh:mm AP")));
    };
    connect(timer6, &QTimer::timeout, this, tick);
    timer6->start(500);
    // Run once now so the label is not blank for the first half second.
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
    wait_ = new AfterSalePanel(this);
    pick_ = new PickListPanel(this);
    admin_ = new AdminPanel(this);
    // Ticked and out of reach when the screen was opened for a document search.
    admin_->allCheck->setChecked(CG().PosMode == 1 || CG().PosMode == 2);
    admin_->allCheck->setVisible(!admin_->allCheck->isChecked());
    connect(admin_, &AdminPanel::closeRequested, this, [this] { closeAdmin(); });
    connect(admin_, &AdminPanel::documentShown, this, &POSForm::showDocument);
    check_->saleDate = saleDate_;
    for (const RoomChoice& r : rooms_)
        line_->rooms->addItem(r.text);
    // The room list starts on the room the prices are for.
    line_->rooms->setCurrentIndex(RoomChoiceOf(rooms_, priceRoom_));
    for (const DiscountChoice& d : discounts_)
        disc_->chooser->addItem(d.text);

    connect(search_, &ItemSearchPanel::addRequested, this, [this] { addItem(); });
    connect(search_, &ItemSearchPanel::finishRequested, this, [this] { closeSearch(true); });
    connect(search_, &ItemSearchPanel::searchEdited, this, [this](const QString& t) { searchEdited(t); });
    connect(search_, &ItemSearchPanel::currentMoved, this, [this] { searchMoved(); });
    connect(search_, &ItemSearchPanel::qtyLabelPressed, this, &POSForm::qtyLabelPressed);
    connect(line_, &LinePanel::applyRequested, this, [this] { applyLine(); });
    connect(line_, &LinePanel::cancelRequested, this, [this] { closeLine(); });
    connect(line_, &LinePanel::roomChosen, this, [this] { roomChosen(); });
    connect(line_, &LinePanel::clickLabelPressed, this, &POSForm::clickLabelPressed);
    connect(disc_, &DiscountPanel::applyRequested, this, [this] { applyDiscount(); });
    connect(disc_, &DiscountPanel::cancelRequested, this, [this] { closeDiscount(false); });
    connect(disc_, &DiscountPanel::chosen, this, [this] { panelChooserChosen(); });
    connect(pay_, &PaymentPanel::payRequested, this, [this](int i) { payButt(i); });
    connect(pay_, &PaymentPanel::pickRequested, this, [this](int f) { openPickList(f); });
    connect(pay_, &PaymentPanel::tenderLeft, this, [this] { tenderLeft(); });
    // A new card type reloads the names; on a read failure the message shows and the list stays
    // empty.
    connect(card_->type, &QComboBox::activated, this, [this] {
        card_->name->clear();
        const Result<QStringList> names = PutCardNames(card_->type->currentText());
        if (!names)
            message(kCrLf + names.error());
        card_->name->addItems(names.valueOr({}));
    });
    connect(card_->confirm, &QPushButton::clicked, this, [this] { confirmCard(); });
    connect(card_->cancel, &QPushButton::clicked, this, [this] { backToPayment(); });
    connect(check_->confirm, &QPushButton::clicked, this, [this] { confirmCheck(); });
    connect(check_->cancel, &QPushButton::clicked, this, [this] { backToPayment(); });
    connect(wait_->wait, &QPushButton::clicked, this, [this] { nextCustomer(); });
    connect(pick_, &PickListPanel::chosen, this, [this](const QString& v) { pickChosen(v); });
    connect(pick_, &PickListPanel::dismissed, this, [this] { pickDismissed(); });
    // The payment and after-sale panels carry their own rate toggles, all handled in eventFilter
    // as one.
    for (QLabel* c : {pay_->checker, wait_->checker}) {
        c->setCursor(Qt::PointingHandCursor);
        c->installEventFilter(this);
    }
    wait_->datePicture->installEventFilter(this);
    connect(pay_->hideRate, &QCheckBox::clicked, this, [](bool on) { keys::ChargeHideRates.set(on); });
    connect(pay_->manual, &QCheckBox::clicked, this, [](bool on) { keys::ManualSeries.set(on); });
    connect(pay_->twice, &QCheckBox::clicked, this, [](bool on) { keys::PrintTwice.set(on); });
}

bool POSForm::eventFilter(QObject* watched, QEvent* event)
{
    // The X after a sale or over the list in a sale from the chooser: as the next-customer
    // button, then the window closes (the main screen opens the chooser again).
    if (watched == exitLabel() && event->type() == QEvent::MouseButtonRelease && CG().PosMode == 0 &&
        (panel_ == Panel::AfterSale || panel_ == Panel::Admin) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        try {
            basket_.Clean();
        } catch (const db::DbError& e) {
            LogAbsorbed("sale basket", e);
        }
        // The event is not consumed here, so it still reaches the checks below and
        // PopupForm::eventFilter.
        CG().PosNextAction = 5;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == checker_ || watched == pay_->checker || watched == wait_->checker) {
            // The state flips: text other than kHidden means rates show now, so they become
            // hidden; all three toggles and the saved setting follow.
            const bool hidden = checker_->text() != kHidden;
            setRateToggles(hidden);
            keys::HideRates.set(hidden);
            return true;
        }
        if (watched == wait_->datePicture && panel_ == Panel::AfterSale) {
            redate();
            return true;
        }
        // The same conditions as F10 in previewKey, minus the icon's visibility, which a click
        // already implies.
        if (watched == ordersIcon_ && panel_ == Panel::None && counter_[1]->isEnabled()) {
            loadOrders();
            return true;
        }
    }
    return PopupForm::eventFilter(watched, event);
}

void POSForm::setRateToggles(bool hidden)
{
    const QString glyph = hidden ? kHidden : kShown;
    const QString tip = hidden ? QStringLiteral(" Current Status: Rates Are Hidden    - Click to Display Rates ")
                               : QStringLiteral(" Current Status: Rates Are Displayed    - Click to Hide Rates ");
    // pay_ and wait_ are null until buildPanels has run, and their toggles are skipped until then.
    for (QLabel* c : {checker_, pay_ ? pay_->checker : nullptr, wait_ ? wait_->checker : nullptr}) {
        if (!c)
            continue;
        c->setText(glyph);
        c->setToolTip(tip);
    }
}

// Client name plus room suffix; the search panel's title follows once that panel exists.
void POSForm::setTitles()
{
    const QString t = CG().CurrentClientName + roomSuffix_;
    label5_->setText(t);
    if (search_)
        search_->title->setText(t);
}

void POSForm::message(const QString& text)
{
    ui::ShowMessage(ui::MessageRequest{.text = text});
}

// -1 when no row is current.
int POSForm::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Runs only on the first activation; firstActivation_ is cleared near the end, so later
// activations return at once.
void POSForm::firstActivated()
{
    if (!firstActivation_)
        return;
    // Every panel except the receipt/invoice list is centred on the form.
    for (QWidget* p : std::initializer_list<QWidget*>{line_, disc_, search_, pay_, card_, check_, wait_, pick_})
        ui::CenterControl(this, p);
    try {
        // Lines left in the basket are cleared so the sale starts empty; a failure is only logged.
        basket_.Clean();
    } catch (const db::DbError& e) {
        LogAbsorbed("sale basket", e);
    }
    model_.setPriceCaption(QStringLiteral("Cash \nPrice "));
    // This replaces the F8 caption set in build.
    setBarCaption(counter_[8], QStringLiteral("RECEIPTS/INVOICES = F8"));
    if (!loadProblem_.isEmpty())
        message(QStringLiteral("Not everything this screen needs could be read:") + loadProblem_);
    if (CG().HasClinicOrders) {
        // A read failure is logged and reported here and yields a default OrderLoad.
        const OrderLoad o = [&] {
            try {
                return basket_.OrderTempItems(CG().CurrentClientNo, true);
            } catch (const db::DbError& e) {
                LogAbsorbed("clinic orders", e);
                message(kCrLf + QStringLiteral("The clinic's orders were not loaded:") + kCrLf + db::FailureText(e));
                return OrderLoad{};
            }
        }();
        // Loaded orders set the caption and record their ids for the sale; a refusal shows its
        // reason.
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
        if (!autoStartDone_)
            applyForces();
    });
    wait->start();
}

// Marked done first so it never repeats. Modes 0 and 200 open item lookup, modes 1 and 2 the
// receipts/invoices list, and any other mode does nothing; counterButt still checks that the
// button is enabled.
void POSForm::applyForces()
{
    autoStartDone_ = true;
    const int mode = CG().PosMode;
    if (mode == 0 || mode == 200)
        counterButt(1);
    else if (mode == 1 || mode == 2)
        counterButt(8);
}

// State 2 enables all ten buttons; state 3, used for an empty basket, enables only QUIT, ITEM
// LOOKUP and RECEIPTS (0, 1 and 8); any other value, such as 1 while the list is open, disables
// them all.
void POSForm::setCounterButts(int state)
{
    for (int i = 0; i < 10; ++i) {
        const bool on = state == 2 || (state == 3 && (i == 0 || i == 1 || i == 8));
        counter_[i]->setEnabled(on);
    }
}

// The discount combo is locked together with the grid.
void POSForm::setGridEnabled(bool on)
{
    gridEnabled_ = on;
    grid_->setEnabled(on);
    seniorCombo2_->setEnabled(on);
}

void POSForm::refresh(qint64 keepRowid)
{
    std::vector<BasketLine> rows;
    Totals t;
    QString problem;
    // On a read error the rows stay empty and the totals keep their defaults; the error text then
    // takes the totals line.
    try {
        rows = basket_.Rows();
        t = basket_.SaleTotals();
    } catch (const db::DbError& e) {
        LogAbsorbed("sale basket", e);
        problem = db::CannotReadText(e);
    }
    // Taken before the model changes, so the position can be restored afterwards.
    const int oldRow = currentRow();
    model_.setRows(std::move(rows));
    // Button states change here only with no panel open.
    if (panel_ == Panel::None)
        setCounterButts(model_.rowCount() == 0 ? 3 : 2);
    QString tot = QStringLiteral("Item Count: ") + QLocale::c().toString(t.lines) + QStringLiteral("   Total QTY: ") +
                  money::Format(t.qty);
    if (t.itemDiscounts != 0)
        tot += QStringLiteral("   Total Item Discount: ") + money::Format(t.itemDiscounts);
    totLab_->setText(problem.isEmpty() ? tot : problem);
    // The totals of a basket that could not be read are not 0.00.
    auto amount = [&](money::Cents v) { return problem.isEmpty() ? money::Format(v) : QString(); };
    grossLab_->setText(amount(t.gross));
    discLab_->setText(amount(t.grossDiscount));
    netLab_->setText(amount(t.net()));
    // An empty basket drops the caption and any record of loaded clinic orders.
    if (model_.rowCount() == 0) {
        gridCaption_->clear();
        ordersLoaded_ = false;
        loadedOrderIds_.clear();
        return;
    }
    // A non-zero keepRowid wins while that line still exists; otherwise the old row is clamped:
    // old row 5 with 3 rows gives 2, and -1 gives 0.
    int row = keepRowid ? model_.rowOf(keepRowid) : -1;
    if (row < 0)
        row = std::clamp(oldRow, 0, model_.rowCount() - 1);
    grid_->setCurrentIndex(model_.index(row, 0));
}

// Ignored while sliding, outside 0 to 9 or when the button is disabled, so keys and clicks obey
// the same enabling.
void POSForm::counterButt(int index)
{
    if (sliding() || index < 0 || index > 9 || !counter_[index]->isEnabled())
        return;
    switch (index) {
    case 0: close(); break;
    case 1: openSearch(); break;
    case 2: removeItem(); break;
    case 3: removeAll(); break;
    // F4 to F7 share the line panel, told apart by the index.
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
    // Reaching this point means the basket was empty or the cashier chose to continue.
    const int mode = CG().PosMode;
    DocKind kind = DocKind::Receipt;
    // Set before the list opens: opening it shows the first document's lines at once.
    panel_ = Panel::Admin;
    // State 1 disables every command button while the list is open.
    setCounterButts(1);
    setGridEnabled(false);
    bool opened = false;
    // In the document modes the kind comes from the mode; with nothing listed a warning shows and
    // the window closes.
    if (mode == 1 || mode == 2) {
        kind = mode == 1 ? DocKind::Receipt : DocKind::Invoice;
        // Invoices always open with rates hidden.
        if (kind == DocKind::Invoice)
            setRateToggles(true);
        admin_->hideRates = checker_->text() == kHidden;
        opened = admin_->open(kind, CG().PosReference);
        if (!opened) {
            boxes::Warning(mode == 1 ? QStringLiteral("There's no Official Receipts recorded yet.")
                                     : QStringLiteral("There's no Charge Invoices recorded yet."),
                           this);
            close();
            return;
        }
    } else {
        const bool all = admin_->allCheck->isChecked();
        const QString option = all ? QStringLiteral("Display Option: *** ALL RECORDS ***")
                                   : QStringLiteral("Display Option:") + kCrLf + QStringLiteral("Exclusive Records of ") +
                                         CG().CurrentClientName;
        const int a = ui::ShowMessage(ui::MessageRequest{
            .text = option + kCrLf + kCrLf + QStringLiteral("Please select an Option:") + kCrLf + kCrLf +
                    QStringLiteral("Yes = Official Receipts") + kCrLf + QStringLiteral("No = Charge Invoices"),
            .layout = 3,
            .captions = {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel")}});
        // 1 means receipts and 2 invoices; Cancel or any other answer leaves opened false.
        if (a == 1 || a == 2) {
            kind = a == 1 ? DocKind::Receipt : DocKind::Invoice;
            // Invoices force rates hidden; receipts follow the saved setting.
            setRateToggles(kind == DocKind::Invoice || keys::HideRates.get());
            admin_->hideRates = checker_->text() == kHidden;
            opened = admin_->open(kind, CG().PosReference);
            if (!opened) {
                const bool receipts = kind == DocKind::Receipt;
                const QString what = receipts ? QStringLiteral("There's no Official") : QStringLiteral("There's no Charge");
                const QString docs = receipts ? QStringLiteral("Receipts") : QStringLiteral("Invoices");
                message(all ? kCrLf + what + kCrLf + docs + QStringLiteral(" recorded yet.")
                            : kCrLf + what + kCrLf + docs + QStringLiteral(" Issued to") + kCrLf + kCrLf +
                                  CG().CurrentClientName + QStringLiteral("."));
            }
        }
        if (!opened) {
            // Nothing listed: the sale stays as it was.
            panel_ = Panel::None;
            // Rates, grid and buttons go back to their sale state.
            setRateToggles(keys::HideRates.get());
            setGridEnabled(true);
            refresh();
            grid_->setFocus();
            return;
        }
    }
    // The grid moves under the list to show the chosen document's lines.
    placeGrid(true);
}

// Sent by the receipt/invoice list; ignored unless that list is the active panel.
void POSForm::showDocument(const DocumentLines& lines, const QString& heading, const QString& referredBy)
{
    if (panel_ != Panel::Admin)
        return;
    std::vector<BasketLine> rows;
    rows.reserve(lines.lines.size());
    // Only these eight fields are copied from each document line.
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
    try {
        // A failed replace is only logged; refresh then shows whatever the basket holds.
        basket_.Replace(rows);
    } catch (const db::DbError& e) {
        LogAbsorbed("document lines in the basket", e);
    }
    // The basket now holds a posted document, not a sale: nothing of it may be posted again.
    ordersLoaded_ = false;
    loadedOrderIds_.clear();
    refresh();
    label5_->setText(heading);
    if (search_)
        search_->title->setText(heading);
    // Lines that could not be read are said where the referral stands, without a state banner.
    gridCaption_->setText(lines.problem.isEmpty() ? referredBy : lines.problem);
    const AdminPanel::State st = admin_->state();
    // Posted, Cancelled and every other state each get their own banner colour.
    const QColor back = st == AdminPanel::State::Posted ? ui::Bgr(0xC00000) : st == AdminPanel::State::Cancelled ? ui::Bgr(0x000080)
                                                                                                                  : ui::Bgr(0x008000);
    // The banner is shown only with no read problem and with lines in the document or rows in the
    // list; raise keeps it above the grid.
    cansPanel_->hide();
    cansPanel_->setText(AdminPanel::StateText(st));
    ui::SetColors(cansPanel_, back, Qt::white);
    cansPanel_->setVisible(lines.problem.isEmpty() && (!lines.lines.empty() || admin_->model.rowCount() > 0));
    cansPanel_->raise();
}

// Both layouts end the grid at 7600 twips, just above the totals at 7660: 5440 + 2160 under the
// list, and 1420 + 6180 at full height.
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

// In any mode other than 0, closing the list closes the window; otherwise the sale screen comes
// back in its first layout.
void POSForm::closeAdmin()
{
    if (CG().PosMode != 0) {
        close();
        return;
    }
    // The lines shown were a document's, not a sale: the basket starts afresh.
    try {
        basket_.Clean();
    } catch (const db::DbError& e) {
        LogAbsorbed("sale basket", e);
    }
    admin_->hide();
    cansPanel_->hide();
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
    // No current line means nothing to remove. After removal the position is clamped: removing row
    // 3 of 4 lines selects row 2.
    const BasketLine* r = model_.rowAt(currentRow());
    if (!r)
        return;
    const int at = currentRow();
    try {
        basket_.Remove(r->rowid);
    } catch (const db::DbError& e) {
        // A failed removal is reported, yet refresh still runs to show what the basket holds.
        message(kCrLf + QStringLiteral("The item could not be removed.") + kCrLf + e.message);
    }
    refresh();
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
    // Only the first button clears the basket; the second button is set as the default.
    if (ui::ShowMessage(ui::MessageRequest{.text = kCrLf + QStringLiteral("NOTE: Use this command with caution.") + kCrLf +
                                                   kCrLf + QStringLiteral("Do you really want to REMOVE ALL ITEMS?"),
                                           .layout = 2,
                                           .defaultButton = 2}) == 1) {
        try {
            basket_.Clean();
        } catch (const db::DbError& e) {
            message(kCrLf + QStringLiteral("The items could not be removed.") + kCrLf + e.message);
        }
        setTitles();
        refresh();
    }
    grid_->setFocus();
}

// Returns true when the key is consumed. Keys with Shift, Ctrl or Alt are passed on, except
// Ctrl+F5, which presses the fourth payment button while the payment panel is open.
bool POSForm::previewKey(QKeyEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    if (mods == Qt::ControlModifier && key == Qt::Key_F5) {
        if (panel_ == Panel::Payment && pay_->pay[3]->isEnabled())
            payButt(3);
        return true;
    }
    if (mods)
        return false;
    // While the receipt/invoice list is open it takes every unmodified key.
    if (panel_ == Panel::Admin)
        return admin_->panelKey(key);
    // run presses a command button only if it is enabled, yet always consumes the key.
    auto run = [this](int i) {
        if (counter_[i]->isEnabled())
            counterButt(i);
        return true;
    };
    switch (key) {
    // Escape steps back one level: out of a panel, from card or check back to payment, or out of
    // the pick list before the payment panel itself.
    case Qt::Key_Escape:
        switch (panel_) {
        case Panel::Line: closeLine(); break;
        case Panel::Discount: closeDiscount(false); break;
        case Panel::Search: closeSearch(true); break;
        case Panel::Payment:
            if (pick_->isVisible())
                pickDismissed();
            else
                payButt(4);
            break;
        case Panel::Card:
        case Panel::Check: backToPayment(); break;
        case Panel::AfterSale: close(); break;
        case Panel::None:
            if (counter_[0]->isEnabled())
                close();
            break;
        }
        return true;
    case Qt::Key_F1: return run(1);
    // F2 to F4 press payment buttons on the payment panel, confirm the card or check on their
    // panels, and run commands elsewhere.
    case Qt::Key_F2:
        if (panel_ == Panel::Payment) {
            if (pay_->pay[0]->isEnabled())
                payButt(0);
            return true;
        }
        if (panel_ == Panel::Check) {
            confirmCheck();
            return true;
        }
        if (panel_ == Panel::Card) {
            confirmCard();
            return true;
        }
        return run(2);
    case Qt::Key_F3:
        if (panel_ == Panel::Payment) {
            if (pay_->pay[1]->isEnabled())
                payButt(1);
            return true;
        }
        return run(3);
    case Qt::Key_F4:
        if (panel_ == Panel::AfterSale) {
            redate();
            return true;
        }
        if (panel_ == Panel::Payment) {
            if (pay_->pay[2]->isEnabled())
                payButt(2);
            return true;
        }
        return run(4);
    case Qt::Key_F5:
        if (panel_ == Panel::AfterSale) {
            reprint();
            return true;
        }
        return run(5);
    case Qt::Key_F6:
        // In search, F6 is refused when the user's AccessL right is set.
        if (panel_ == Panel::Search && G().UserRights.AccessL) {
            boxes::Warning(QStringLiteral("Sorry, This feature is Disabled in OFFLINE Mode."), this);
            return true;
        }
        return run(6);
    case Qt::Key_F7: return run(7);
    case Qt::Key_F8:
        // F8 adds the searched item while search is open.
        if (panel_ == Panel::Search) {
            addItem();
            return true;
        }
        return run(8);
    case Qt::Key_F9: return run(9);
    // F10 is always consumed, even when the orders cannot be loaded.
    case Qt::Key_F10:
        if (ordersIcon_->isVisible() && panel_ == Panel::None && counter_[1]->isEnabled())
            loadOrders();
        return true;
    default: break;
    }
    // Enter on the next-customer button starts the next sale.
    if (panel_ == Panel::AfterSale && focusWidget() == wait_->wait && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        nextCustomer();
        return true;
    }
    // Grid shortcuts with no panel open: Enter or Space looks up items, Delete removes one, End
    // removes all, Insert edits the quantity and Home opens payment.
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
    // Enter on the discount combo also opens item lookup.
    if (focusWidget() == seniorCombo2_ && (key == Qt::Key_Return || key == Qt::Key_Enter))
        return run(1);
    return false;
}

}  // namespace tarn::cashier
