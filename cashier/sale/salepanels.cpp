/*
 * Builds the sale screen's popup panels (item search, quantity/price, discount, payment, card,
 * check, after-sale and pick list) and turns keyboard and mouse input on them into focus moves and
 * signals. Each panel is a hidden raised frame, shown centered over its popup form by raiseOpen().
 * Key handling runs through one path: a panel filters events on its own child widgets, its
 * eventFilter handles panel-specific cases first and then defers to SalePanel::eventFilter. That
 * base filter offers unmodified key presses to the panel's fieldKey and turns Enter on a filtered
 * button into a click. Amount fields drop every key that AmountKey rejects before fieldKey sees
 * it.
 */
#include "salepanels.h"

#include "cashier/pos/payment.h"
#include "cashier/pos/saleentry.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace tarn::cashier {

namespace {

using ui::PopupForm;

// Creates a caption label on the parent at the given placeTwips position; size defaults to 10
// point bold.
QLabel* label(QWidget* parent, const QString& text, long l, long t, long w, long h, double pt = 10, bool bold = true)
{
    auto* lab = new ui::PlainLabel(text, parent);
    PopupForm::placeTwips(lab, l, t, w, h);
    ui::SetFont(lab, pt, bold);
    ui::SetColors(lab, QColor(), Qt::white);
    return lab;
}

// Creates a 12 point bold line edit with a capped length; callers pass index -1 for names that
// carry no index.
QLineEdit* field(QWidget* parent, const char* name, int index, int maxLen, long l, long t, long w, long h = 400)
{
    auto* e = new QLineEdit(parent);
    ui::SetName(e, name, index);
    e->setMaxLength(maxLen);
    PopupForm::placeTwips(e, l, t, w, h);
    ui::SetFont(e, 12, true);
    return e;
}

// Creates a panel button that never takes focus by click or Tab and is not an auto-default button,
// so Enter typed in a field does not press it implicitly. The parent panel filters its events,
// which routes Enter on it to SalePanel::eventFilter.
QPushButton* button(QWidget* parent, const char* name, int index, const QString& text, long l, long t, long w,
                    long h = 600)
{
    auto* b = new QPushButton(text, parent);
    ui::SetName(b, name, index);
    PopupForm::placeTwips(b, l, t, w, h);
    ui::SetFont(b, 10, true);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(parent);  // Enter on a focused button presses it
    return b;
}

void highlight(QWidget* w)
{
    ui::HighlightFieldUpper(w, true);
}

}  // namespace

// Decides whether a key press may reach an amount field: editing and caret keys pass, keys whose
// text is empty or non-printable pass, and otherwise only a single digit or '.' passes. For
// example '7' and '.' pass, 'a' and '-' are dropped. Enter sends "\r", which is not printable, so
// it still reaches fieldKey.
bool AmountKey(const QKeyEvent* e)
{
    const QString t = e->text();
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Left ||
        e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End || e->key() == Qt::Key_Tab)
        return true;
    if (t.isEmpty() || !t[0].isPrint())
        return true;  // function, movement and Enter keys are not characters
    return t.size() == 1 && (t[0].isDigit() || t[0] == QLatin1Char('.'));
}

// ---- common -------------------------------------------------------------------------------

SalePanel::SalePanel(const char* name, QWidget* parent) : QFrame(parent)
{
    ui::SetName(this, name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    // The Window role colour is the one autoFillBackground paints behind the panel's children.
    QPalette p = palette();
    p.setColor(QPalette::Window, ui::Bgr(0x404000));
    setPalette(p);
    // Panels start hidden and are shown only through raiseOpen.
    hide();
}

// Centers the panel only when its top-level window is a PopupForm; in other windows it opens where
// it was placed. raise() keeps it above sibling panels sharing the same parent.
void SalePanel::raiseOpen()
{
    if (auto* f = qobject_cast<PopupForm*>(window()))
        ui::CenterControl(f, this);
    show();
    raise();
}

// Puts a field under this panel's key handling and, inside a PopupForm, also registers it with the
// form's watchFieldUpper. Widgets given only installEventFilter get the key handling without that
// form registration.
void SalePanel::watch(QWidget* w)
{
    w->installEventFilter(this);
    if (auto* f = qobject_cast<PopupForm*>(window()))
        f->watchFieldUpper(w);
}

bool SalePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Ctrl and Alt combinations skip fieldKey, so a subclass that wants them must catch them
        // in its own eventFilter before calling this one. A true result from fieldKey consumes the
        // key.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && fieldKey(static_cast<QWidget*>(watched), k->key()))
            return true;
        auto* b = qobject_cast<QPushButton*>(watched);
        // This branch applies to the buttons made by button(), because each installs its panel as
        // event filter.
        if (b && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            b->click();
            return true;
        }
    }
    // Anything not consumed continues to the watched widget as usual.
    return QFrame::eventFilter(watched, event);
}

// ---- item search --------------------------------------------------------------------------

ItemSearchPanel::ItemSearchPanel(QWidget* parent) : SalePanel("PopPanel", parent)
{
    // The item search panel has a search box, a read-only quantity that starts at 1.00, a
    // single-row-select grid over model, a price label and add/finish buttons.
    PopupForm::placeTwips(this, 0, 0, 11400, 7200);
    title = label(this, QString(), 120, 60, 11160, 400, 12);
    ui::SetName(title, "Label2", 0);
    search = field(this, "PopText", -1, 150, 120, 560, 7800);
    search->setPlaceholderText(QStringLiteral("Search"));
    qtyLabel = label(this, QStringLiteral("Enter QTY(++)"), 8040, 600, 1600, 360, 9);
    ui::SetName(qtyLabel, "Label2", 2);
    qtyLabel->setCursor(Qt::PointingHandCursor);
    // The quantity caption acts as a clickable control: its presses are reported through
    // qtyLabelPressed in eventFilter.
    qtyLabel->installEventFilter(this);
    qty = field(this, "PopText2", -1, 12, 9700, 560, 1580);
    qty->setAlignment(Qt::AlignRight);
    qty->setText(QStringLiteral("1.00"));
    qty->setReadOnly(true);
    grid = new QTableView(this);
    ui::SetName(grid, "PGrid");
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    PopupForm::placeTwips(grid, 120, 1080, 11160, 4980);
    grid->setColumnWidth(0, ui::Px(7400));
    price = label(this, QString(), 120, 6160, 5400, 420, 14);
    ui::SetName(price, "PriceLab");
    ui::SetColors(price, QColor(), ui::Bgr(0x80C0FF));
    add = button(this, "PopButt", 0, QStringLiteral("ADD ITEM  = F8"), 5640, 6160, 2760);
    finish = button(this, "PopButt", 1, QStringLiteral("FINISHED = ESC"), 8520, 6160, 2760);
    watch(search);
    watch(qty);
    // The grid is filtered directly rather than through watch, so Enter on it reaches fieldKey
    // without the form's field registration.
    grid->installEventFilter(this);
    connect(add, &QPushButton::clicked, this, &ItemSearchPanel::addRequested);
    connect(finish, &QPushButton::clicked, this, &ItemSearchPanel::finishRequested);
    connect(search, &QLineEdit::textEdited, this, &ItemSearchPanel::searchEdited);
    connect(grid, &QTableView::doubleClicked, this, &ItemSearchPanel::addRequested);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ItemSearchPanel::currentMoved);
    // currentMoved fires both when the grid's current row changes and when the model is reset, so
    // listeners also see the case of a new result set.
    connect(&model, &QAbstractItemModel::modelReset, this, &ItemSearchPanel::currentMoved);
}

// Returns -1 when the grid has no current index, e.g. after an empty search.
int ItemSearchPanel::currentRow() const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Out-of-range rows are ignored, so callers may pass unclamped values without clearing the
// selection.
void ItemSearchPanel::setCurrentRow(int row)
{
    if (row >= 0 && row < model.rowCount())
        grid->setCurrentIndex(model.index(row, 0));
}

// Focus stays in the search box while arrow and page keys move the grid's current row. Enter in
// the search box or in the quantity adds the item, and Enter on the grid moves to the quantity
// with its text highlighted.
bool ItemSearchPanel::fieldKey(QWidget* w, int key)
{
    const int rows = model.rowCount();
    if (w == search) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit addRequested();
            return true;
        }
        // With no rows, navigation keys fall through to the line edit unchanged.
        if (rows == 0)
            return false;
        // With no current row, movement counts from row 0.
        const int row = std::max(0, currentRow());
        // A page is the number of whole rows that fit in the viewport, at least 1, and the row
        // height is floored at 1 to avoid dividing by zero. E.g. a 300 px viewport with 30 px rows
        // gives 10, so PageUp from row 3 clamps to row 0 and PageDown from row 3 of 8 rows clamps
        // to row 7.
        const int page = std::max(1, grid->viewport()->height() / std::max(1, grid->rowHeight(0)));
        switch (key) {
        case Qt::Key_Up: setCurrentRow(std::max(0, row - 1)); return true;
        case Qt::Key_Down: setCurrentRow(std::min(rows - 1, row + 1)); return true;
        case Qt::Key_PageUp: setCurrentRow(std::max(0, row - page)); return true;
        case Qt::Key_PageDown: setCurrentRow(std::min(rows - 1, row + page)); return true;
        default: return false;
        }
    }
    if (w == qty) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit addRequested();
            return true;
        }
        // Up or Down in the quantity returns focus to the search box instead of moving the caret.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            search->setFocus();
            return true;
        }
    }
    if (w == grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        qty->setFocus();
        highlight(qty);
        return true;
    }
    return false;
}

bool ItemSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qtyLabel && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        // The press is consumed, so the label never sees it; receivers get the button and
        // modifiers to decide what to do.
        emit qtyLabelPressed(m->button(), m->modifiers());
        return true;
    }
    // Ctrl+PageUp/PageDown jump to the first or last row; they are handled here because the base
    // filter does not pass Ctrl combinations to fieldKey.
    if (watched == search && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->modifiers() & Qt::ControlModifier) && model.rowCount() > 0 &&
            (k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown)) {
            setCurrentRow(k->key() == Qt::Key_PageUp ? 0 : model.rowCount() - 1);
            return true;
        }
    }
    // Non-amount keys in the quantity are swallowed before the base filter, which still sees Enter
    // and the arrows because AmountKey passes them.
    if (watched == qty && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    return SalePanel::eventFilter(watched, event);
}

// ---- quantity / price ---------------------------------------------------------------------

LinePanel::LinePanel(QWidget* parent) : SalePanel("QTYPanel", parent)
{
    // The line panel edits one sale line's quantity or price in entry; mode shows which, and a
    // room type can be picked from rooms.
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    info = label(this, QString(), 240, 120, 7320, 2640, 10, false);
    ui::SetName(info, "QTYLab");
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clickLabel = label(this, QString(), 240, 2880, 4200, 400, 10);
    ui::SetName(clickLabel, "Label2", 1);
    clickLabel->setAutoFillBackground(true);
    clickLabel->setCursor(Qt::PointingHandCursor);
    clickLabel->installEventFilter(this);
    mode = label(this, QStringLiteral("QTY"), 4560, 2840, 3000, 480, 16);
    ui::SetName(mode, "Label4");
    mode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry = field(this, "QTYText", -1, 12, 240, 3360, 7320, 520);
    // The buddy lets the click label's mnemonic move focus to the entry.
    clickLabel->setBuddy(entry);
    entry->setAlignment(Qt::AlignRight);
    roomLabel = label(this, QStringLiteral("Select Room Type-->"), 240, 4000, 2600, 400, 9);
    ui::SetName(roomLabel, "Label5");
    rooms = new QComboBox(this);
    ui::SetName(rooms, "RoomCombo");
    PopupForm::placeTwips(rooms, 2880, 3960, 4680, 400);
    apply = button(this, "QTYButt", 0, QStringLiteral("APPLY CHANGES = ENTER"), 240, 4560, 3600);
    cancel = button(this, "QTYButt", 1, QStringLiteral("CANCEL = ESC"), 3960, 4560, 3600);
    watch(entry);
    connect(apply, &QPushButton::clicked, this, &LinePanel::applyRequested);
    connect(cancel, &QPushButton::clicked, this, &LinePanel::cancelRequested);
    // activated fires on a user pick even when the same room is picked again, unlike a change of
    // current index.
    connect(rooms, &QComboBox::activated, this, &LinePanel::roomChosen);
}

// The mode is read back from the label's text, so whatever sets the label to exactly "PRICE"
// switches the panel to price mode.
bool LinePanel::priceMode() const
{
    return mode->text() == QLatin1String("PRICE");
}

// Enter in the entry applies; other keys follow the line edit's defaults.
bool LinePanel::fieldKey(QWidget* w, int key)
{
    if (w == entry && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit applyRequested();
        return true;
    }
    return false;
}

bool LinePanel::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the click label is consumed and forwarded with its button and modifiers.
    if (watched == clickLabel && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        emit clickLabelPressed(m->button(), m->modifiers());
        return true;
    }
    if (watched == entry && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    return SalePanel::eventFilter(watched, event);
}

// ---- discount -----------------------------------------------------------------------------

DiscountPanel::DiscountPanel(QWidget* parent) : SalePanel("QTYPanel2", parent)
{
    // The discount panel shows the chosen discount's details in info and the percent and amount in
    // read-only fields.
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    chooser = new QComboBox(this);
    ui::SetName(chooser, "SeniorCombo");
    PopupForm::placeTwips(chooser, 240, 160, 7320, 420);
    info = label(this, QString(), 240, 700, 7320, 2400, 10, false);
    ui::SetName(info, "QTYLab2");
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* pc = label(this, QStringLiteral("Percent Discount"), 240, 3200, 2400, 360, 10);
    ui::SetName(pc, "Label6", 0);
    amountCaption = label(this, QStringLiteral("Item &Discount Amount"), 2760, 3200, 4800, 360, 10);
    ui::SetName(amountCaption, "Label6", 1);
    percent = field(this, "QTYText2", 0, 6, 240, 3600, 2400, 520);
    amount = field(this, "QTYText2", 1, 12, 2760, 3600, 4800, 520);
    // Both fields are read-only, so Enter and the arrows in fieldKey are the keys that act on
    // them.
    amountCaption->setBuddy(amount);
    for (QLineEdit* e : {percent, amount}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        watch(e);
    }
    // The chooser is filtered directly so Enter on it reaches fieldKey, while its own arrow keys
    // still change the selection.
    chooser->installEventFilter(this);
    apply = button(this, "QTYButt2", 0, QStringLiteral("APPLY CHANGES = ENTER"), 240, 4560, 3600);
    cancel = button(this, "QTYButt2", 1, QStringLiteral("CANCEL = ESC"), 3960, 4560, 3600);
    // Unlike other panel buttons, apply can hold focus, so Enter from the chooser lands on it and
    // the base filter clicks it on a second Enter.
    apply->setFocusPolicy(Qt::StrongFocus);
    connect(apply, &QPushButton::clicked, this, &DiscountPanel::applyRequested);
    connect(cancel, &QPushButton::clicked, this, &DiscountPanel::cancelRequested);
    // currentIndexChanged also fires when the chooser's contents are changed from code, not only
    // on user choice.
    connect(chooser, &QComboBox::currentIndexChanged, this, &DiscountPanel::chosen);
}

// Gross mode is detected from the amount caption's text prefix, so changing that caption text
// changes this result.
bool DiscountPanel::grossMode() const
{
    return amountCaption->text().startsWith(QLatin1String("Gross"));
}

// Enter steps chooser to apply and percent to amount, and applies from amount; Up and Down swap
// between the two fields.
bool DiscountPanel::fieldKey(QWidget* w, int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (w == chooser && enter) {
        apply->setFocus();
        return true;
    }
    if (w == percent && enter) {
        amount->setFocus();
        return true;
    }
    if (w == amount && enter) {
        emit applyRequested();
        return true;
    }
    if ((w == percent || w == amount) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        (w == percent ? amount : percent)->setFocus();
        return true;
    }
    return false;
}

// ---- payment ------------------------------------------------------------------------------

PaymentPanel::PaymentPanel(QWidget* parent) : SalePanel("PayPanel", parent)
{
    // The payment panel collects customer, doctor/company and agent names, the tendered amount,
    // print and discount options, and the payment method.
    PopupForm::placeTwips(this, 0, 0, 11400, 7800);
    const long l = 240, cw = 3300, fl = 3600, fw = 7560;
    QLabel* nameCaption = label(this, QStringLiteral("&Customer Name"), l, 240, cw, 400);
    customer = field(this, "PayText", 1, 100, fl, 200, fw);
    nameCaption->setBuddy(customer);
    customer->setReadOnly(true);
    label(this, QStringLiteral("R&equesting Doctor / Company"), l, 760, cw, 400, 9)->setBuddy(
        doctor = field(this, "PayText", 2, 100, fl, 720, fw - 420));
    label(this, QStringLiteral("Referrer / &Agent"), l, 1280, cw, 400)->setBuddy(
        agent = field(this, "PayText", 3, 100, fl, 1240, fw - 420));
    for (int i = 0; i < 2; ++i) {
        // Arrow i sits beside field row i+1: at 720 for doctor and 1240 for agent.
        pickArrow[i] = label(this, QStringLiteral("\u25BC"), fl + fw - 400, 720 + i * 520, 400, 400, 12);
        ui::SetName(pickArrow[i], "ClikLab", i);
        pickArrow[i]->setAlignment(Qt::AlignCenter);
        ui::SetColors(pickArrow[i], ui::Bgr(0xC0), Qt::white);
        pickArrow[i]->setCursor(Qt::PointingHandCursor);
        pickArrow[i]->installEventFilter(this);
    }
    label(this, QStringLiteral("Net Amount Due"), l, 1900, cw, 500, 12);
    net = label(this, QString(), fl, 1860, fw, 560, 20);
    ui::SetName(net, "NetLab2");
    net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tenderedCaption = label(this, QStringLiteral("&Tendered Amount"), l, 2520, cw, 500, 12);
    tendered = field(this, "PayText", 0, 15, fl, 2480, fw, 560);
    tenderedCaption->setBuddy(tendered);
    tendered->setAlignment(Qt::AlignRight);
    ui::SetFont(tendered, 18, true);
    changeCaption = label(this, QStringLiteral("Change Due to Customer"), l, 3160, cw, 500, 11);
    change = label(this, QStringLiteral("0.00"), fl, 3120, fw, 560, 20);
    ui::SetName(change, "ChangeLab");
    change->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::SetColors(change, QColor(), ui::Bgr(0x80C0FF));
    manual = new QCheckBox(QStringLiteral("&Manually Input O.R.#"), this);
    twice = new QCheckBox(QStringLiteral("Print &2x"), this);
    hideRate = new QCheckBox(QStringLiteral("&Hide Rate"), this);
    regular = new QRadioButton(QStringLiteral("&Regular Sales Discount"), this);
    senior = new QRadioButton(QStringLiteral("&Senior Citizen Discount"), this);
    ui::SetName(manual, "ManCheck");
    ui::SetName(twice, "PrintCheckz");
    ui::SetName(hideRate, "RateCheck");
    ui::SetName(regular, "DiscOption", 0);
    ui::SetName(senior, "DiscOption", 1);
    PopupForm::placeTwips(manual, l, 3900, 3400, 360);
    PopupForm::placeTwips(twice, l + 3500, 3900, 2000, 360);
    PopupForm::placeTwips(hideRate, l + 5600, 3900, 2000, 360);
    PopupForm::placeTwips(regular, l, 4340, 3400, 360);
    PopupForm::placeTwips(senior, l + 3500, 4340, 3600, 360);
    // Options never take focus, so keyboard focus cycles only through the four text fields and the
    // buttons focused by code.
    for (QWidget* w : std::initializer_list<QWidget*>{manual, twice, hideRate, regular, senior}) {
        ui::SetColors(w, QColor(), Qt::white);
        w->setFocusPolicy(Qt::NoFocus);
    }
    checker = label(this, QString(), l + 7800, 3900, 600, 600, 16);
    ui::SetName(checker, "Checker2");
    checker->setAlignment(Qt::AlignCenter);
    const char* caps[] = {"CASH = F2", "CREDIT CARD = F3", "CHECK = F4", "CHARGE = CTRL-F5", "CANCEL = ESC"};
    // Five buttons share the 10920-wide inner area: bw is 2184, and each is 2124 wide with a 60
    // gap.
    const long bw = (11400 - 480) / 5;
    for (int i = 0; i < 5; ++i) {
        pay[i] = button(this, "PayButt", i, QString::fromLatin1(caps[i]), l + i * bw, 6800, bw - 60, 720);
        // The emitted index follows the caps order: 0 cash, 1 credit card, 2 check, 3 charge, 4
        // cancel.
        connect(pay[i], &QPushButton::clicked, this, [this, i] { emit payRequested(i); });
    }
    for (QLineEdit* e : {customer, doctor, agent, tendered})
        watch(e);
}

// Fields cycle in the order customer, doctor, agent, tendered. Enter advances and, from tendered,
// reports the amount and moves focus to the cash button. Down and Up wrap: Up from customer,
// (0+3)%4, lands on tendered.
bool PaymentPanel::fieldKey(QWidget* w, int key)
{
    QWidget* order[] = {customer, doctor, agent, tendered};
    int at = -1;
    for (int i = 0; i < 4; ++i)
        if (order[i] == w)
            at = i;
    if (at < 0)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (w == tendered) {
            emit tenderLeft();
            pay[0]->setFocus();
            return true;
        }
        // at is at most 2 here because tendered was handled above, so order[at + 1] stays in
        // bounds.
        order[at + 1]->setFocus();
        return true;
    }
    if (key == Qt::Key_Down) {
        order[(at + 1) % 4]->setFocus();
        return true;
    }
    if (key == Qt::Key_Up) {
        order[(at + 3) % 4]->setFocus();
        return true;
    }
    if (key == Qt::Key_Insert && (w == doctor || w == agent)) {
        // The pick codes 2 and 3 match the doctor and agent field indexes and the pick arrows'
        // i+2.
        emit pickRequested(w == doctor ? 2 : 3);
        return true;
    }
    return false;
}

bool PaymentPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Pick arrows 0 and 1 request lists 2 and 3, the same codes Insert and double-click send.
    for (int i = 0; i < 2; ++i)
        if (watched == pickArrow[i] && event->type() == QEvent::MouseButtonPress) {
            emit pickRequested(i + 2);
            return true;
        }
    // Non-amount keys in tendered are dropped before fieldKey sees them.
    if (watched == tendered && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    // FocusOut is not consumed, so the field still loses focus normally.
    if (watched == tendered && event->type() == QEvent::FocusOut)
        emit tenderLeft();
    if (watched == tendered && event->type() == QEvent::FocusIn) {
        // Typed over as plain digits: the separators come back on leaving.
        const TypedAmount a = ParseTypedAmount(tendered->text());
        // Text that does not parse to a value is left as typed. A parsed value is rewritten with
        // two decimals, e.g. a value of 1234.5 becomes "1234.50".
        if (a.value)
            tendered->setText(QString::number(money::ToDouble(*a.value), 'f', 2));
    }
    // Double-clicking either name field opens its pick list like Insert or the arrow does.
    if ((watched == doctor || watched == agent) && event->type() == QEvent::MouseButtonDblClick) {
        emit pickRequested(watched == doctor ? 2 : 3);
        return true;
    }
    return SalePanel::eventFilter(watched, event);
}

// ---- card ---------------------------------------------------------------------------------

CardPanel::CardPanel(QWidget* parent) : SalePanel("CardPanel", parent)
{
    // The card panel collects card type and name from combos and the card number from a field,
    // then confirms or cancels.
    PopupForm::placeTwips(this, 0, 0, 7800, 3600);
    QLabel* typeCaption = label(this, QStringLiteral("Card &Type"), 240, 240, 2400, 400);
    type = new QComboBox(this);
    typeCaption->setBuddy(type);
    ui::SetName(type, "CardCombo", 0);
    PopupForm::placeTwips(type, 2760, 200, 4800, 440);
    QLabel* nameCaption = label(this, QStringLiteral("Card &Name"), 240, 800, 2400, 400);
    name = new QComboBox(this);
    nameCaption->setBuddy(name);
    ui::SetName(name, "CardCombo", 1);
    PopupForm::placeTwips(name, 2760, 760, 4800, 440);
    label(this, QStringLiteral("&Card Number"), 240, 1360, 2400, 400)->setBuddy(
        number = field(this, "CardText", 0, 20, 2760, 1320, 4800, 440));
    confirm = button(this, "CardButt", 0, QStringLiteral("CONFIRM = F2"), 240, 2640, 3600);
    cancel = button(this, "CardButt", 1, QStringLiteral("CANCEL = ESC"), 3960, 2640, 3600);
    // Confirm can hold focus so Enter from the number lands on it and a second Enter clicks it.
    confirm->setFocusPolicy(Qt::StrongFocus);
    // The combos are filtered directly, so Enter reaches fieldKey while plain arrows still change
    // their selection.
    type->installEventFilter(this);
    name->installEventFilter(this);
    watch(number);
}

bool CardPanel::fieldKey(QWidget* w, int key)
{
    QWidget* order[] = {type, name, number};
    // Enter steps type, name, number, then confirm.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (w == type) name->setFocus();
        else if (w == name) number->setFocus();
        else if (w == number) confirm->setFocus();
        else return false;
        return true;
    }
    // Down from the number wraps to type and Up goes back to name; the combos keep plain arrows
    // for themselves.
    if (w == number && key == Qt::Key_Down) {
        type->setFocus();
        return true;
    }
    if (w == number && key == Qt::Key_Up) {
        name->setFocus();
        return true;
    }
    (void)order;
    return false;
}

bool CardPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Up/Down cycle through type, name and number from any filtered widget, handled here
    // because the base filter skips Ctrl combinations. A filtered widget outside the three, such
    // as a button, counts as type, so Ctrl+Down from it goes to name.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            QWidget* order[] = {type, name, number};
            int at = 0;
            for (int i = 0; i < 3; ++i)
                if (order[i] == watched)
                    at = i;
            order[(at + (k->key() == Qt::Key_Down ? 1 : 2)) % 3]->setFocus();
            return true;
        }
    }
    return SalePanel::eventFilter(watched, event);
}

// ---- check --------------------------------------------------------------------------------

CheckPanel::CheckPanel(QWidget* parent) : SalePanel("CheckPanel", parent)
{
    // The check panel collects bank, check number and check date, then confirms or cancels.
    PopupForm::placeTwips(this, 0, 0, 7800, 3600);
    label(this, QStringLiteral("&Bank Name"), 240, 240, 2400, 400)->setBuddy(
        bank = field(this, "CheckText", 0, 50, 2760, 200, 4800, 440));
    label(this, QStringLiteral("&Check Number"), 240, 800, 2400, 400)->setBuddy(
        number = field(this, "CheckText", 1, 20, 2760, 760, 4800, 440));
    label(this, QStringLiteral("Check &Date"), 240, 1360, 2400, 400)->setBuddy(
        date = field(this, "CheckText", 2, 20, 2760, 1320, 4800, 440));
    confirm = button(this, "CheckButt", 0, QStringLiteral("CONFIRM = F2"), 240, 2640, 3600);
    cancel = button(this, "CheckButt", 1, QStringLiteral("CANCEL = ESC"), 3960, 2640, 3600);
    confirm->setFocusPolicy(Qt::StrongFocus);
    watch(bank);
    watch(number);
    // The date is filtered without watch, so it gets fieldKey navigation and this panel's own
    // focus handling instead of the form's registration.
    date->installEventFilter(this);
}

// Enter steps bank, number, date, then confirm; Up and Down wrap among the three, e.g. Up from
// bank, (0+2)%3, goes to date.
bool CheckPanel::fieldKey(QWidget* w, int key)
{
    QWidget* order[] = {bank, number, date};
    int at = -1;
    for (int i = 0; i < 3; ++i)
        if (order[i] == w)
            at = i;
    if (at < 0)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        (at == 2 ? static_cast<QWidget*>(confirm) : order[at + 1])->setFocus();
        return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        order[(at + (key == Qt::Key_Down ? 1 : 2)) % 3]->setFocus();
        return true;
    }
    return false;
}

bool CheckPanel::eventFilter(QObject* watched, QEvent* event)
{
    // While the date is focused it is shown in short form for editing, and on leaving in long
    // form. Both are parsed against saleDate, and text that gives no valid date is left as typed.
    if (watched == date && event->type() == QEvent::FocusIn) {
        const QDate d = CheckDateOf(date->text(), saleDate);
        if (d.isValid())
            date->setText(dates::ShortDate(d));
        ui::HighlightField(date, true, Qt::white, Qt::black);
    } else if (watched == date && event->type() == QEvent::FocusOut) {
        ui::HighlightField(date, false, Qt::white, Qt::black);
        const QDate d = CheckDateOf(date->text(), saleDate);
        if (d.isValid())
            date->setText(dates::LongDate(d));
    }
    // Focus events are not consumed, so the field still gains or loses focus.
    return SalePanel::eventFilter(watched, event);
}

// ---- after the sale -----------------------------------------------------------------------

AfterSalePanel::AfterSalePanel(QWidget* parent) : SalePanel("WaitPanel", parent)
{
    // The after-sale panel shows the payment kind, customer, net, paid and change amounts, the
    // sale date with a change-date hint, and a large wait button.
    PopupForm::placeTwips(this, 0, 0, 9600, 6600);
    kind = label(this, QString(), 240, 200, 9120, 560, 18);
    ui::SetName(kind, "PayLab", 8);
    kind->setAlignment(Qt::AlignCenter);
    ui::SetColors(kind, QColor(), ui::Bgr(0x80C0FF));
    customer = label(this, QString(), 240, 840, 9120, 440, 13);
    ui::SetName(customer, "WaitLab", 0);
    customer->setAlignment(Qt::AlignCenter);
    label(this, QStringLiteral("Net Amount Due"), 240, 1440, 4200, 480, 12);
    net = label(this, QString(), 4560, 1400, 4800, 520, 18);
    ui::SetName(net, "WaitLab", 1);
    paidCaption = label(this, QStringLiteral("Tendered Amount"), 240, 2040, 4200, 480, 12);
    paid = label(this, QString(), 4560, 2000, 4800, 520, 18);
    ui::SetName(paid, "WaitLab", 2);
    changeCaption = label(this, QStringLiteral("Change Due to Customer"), 240, 2640, 4200, 480, 12);
    change = label(this, QString(), 4560, 2600, 4800, 520, 18);
    ui::SetName(change, "WaitLab", 3);
    for (QLabel* l : {net, paid, change})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    datePicture = label(this, QStringLiteral("\u25A6"), 240, 3320, 520, 480, 16);
    ui::SetName(datePicture, "DatePics", 1);
    datePicture->setCursor(Qt::PointingHandCursor);
    datePicture->installEventFilter(this);
    date = label(this, QString(), 840, 3360, 4800, 440, 12);
    ui::SetName(date, "Label8");
    label(this, QStringLiteral("F4 = Change Date"), 5760, 3360, 3600, 440, 10)->setAlignment(Qt::AlignRight);
    hint = label(this, QString(), 240, 3960, 8400, 440, 11);
    ui::SetName(hint, "PayLab", 9);
    ui::SetColors(hint, QColor(), Qt::yellow);
    checker = label(this, QString(), 8760, 3900, 600, 560, 16);
    ui::SetName(checker, "Checker3");
    checker->setAlignment(Qt::AlignCenter);
    // The wait button is built without button(), so it keeps its default focus policy and is not
    // filtered by the panel.
    wait = new QPushButton(this);
    ui::SetName(wait, "WaitButt");
    PopupForm::placeTwips(wait, 240, 4800, 9120, 1440);
    ui::SetFont(wait, 22, true);
    wait->setAutoDefault(false);
}

// ---- pick list ----------------------------------------------------------------------------

PickListPanel::PickListPanel(QWidget* parent) : SalePanel("PopPanel2", parent)
{
    // The pick list panel shows a caption over a list of strings; the user chooses one by Enter or
    // double-click, or dismisses it by leaving the list.
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    caption = label(this, QString(), 120, 60, 7560, 400, 11);
    list = new QListView(this);
    ui::SetName(list, "PopGrid");
    list->setModel(&model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PopupForm::placeTwips(list, 120, 520, 7560, 4760);
    list->installEventFilter(this);
    connect(list, &QListView::doubleClicked, this, [this] { emit chosen(currentValue()); });
}

// Replaces the list, clears the typed prefix and selects the first row (none if values is empty)
// before showing the panel and focusing the list.
void PickListPanel::open(const QString& cap, const QStringList& values)
{
    model.setStringList(values);
    searchText.clear();
    caption->setText(cap);
    list->setCurrentIndex(model.index(0, 0));
    raiseOpen();
    list->setFocus();
}

// Returns an empty string when no row is current.
QString PickListPanel::currentValue() const
{
    const QModelIndex i = list->currentIndex();
    return i.isValid() ? i.data().toString() : QString();
}

bool PickListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the list hides the panel and reports dismissal. The isVisible check emits dismissed
    // only while the panel is still shown, so a focus loss after it is hidden emits nothing.
    if (watched == list && event->type() == QEvent::FocusOut && isVisible()) {
        hide();
        emit dismissed();
    }
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        // Enter emits the current value without hiding the panel; receivers close it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit chosen(currentValue());
            return true;
        }
        // Typed keys build an upper-cased prefix: Backspace drops its last character, Delete
        // empties it, and a printable character without Ctrl is appended, e.g. typing a then b
        // gives "AB".
        bool typed = false;
        if (key == Qt::Key_Backspace) {
            searchText.chop(1);
            typed = true;
        } else if (key == Qt::Key_Delete) {
            searchText.clear();
            typed = true;
        } else if (k->text().size() == 1 && k->text()[0].isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
            searchText += k->text().toUpper();
            typed = true;
        }
        if (typed) {
            caption->setText(searchText.isEmpty() ? caption->text() : searchText);
            // PickListMatch picks the row for the prefix; when it returns a negative row the
            // selection stays put. Typed keys are consumed so the list's own keyboard search does
            // not also move the selection.
            const int at = PickListMatch(model.stringList(), searchText);
            if (at >= 0)
                list->setCurrentIndex(model.index(at, 0));
            return true;
        }
    }
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
