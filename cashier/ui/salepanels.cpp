/*
 * Builds the sale screen's item search, line, discount and pick list panels on the common
 * SalePanel frame, using the same placing helpers. The sale screen fills each panel through an
 * open call. Each panel then keeps its own focus moves in fieldKey or in its eventFilter and
 * reports the cashier's requests by signals such as addRequested, applyRequested, chosen and
 * dismissed. Amount and quantity boxes swallow every key that AmountKey rejects before the common
 * filter sees it. Clickable captions step their box's value by mouse.
 */
#include "salepanels.h"

#include "cashier/core/payment.h"
#include "cashier/core/saleentry.h"
#include "framework/ui/popupform.h"
#include "framework/helpers.h"
#include "framework/ui/widgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>

namespace tarn::cashier {

namespace panelparts {

using ui::PopupForm;

QLabel* label(QWidget* parent, const QString& text, long l, long t, long w, long h, double pt, bool bold)
{
    auto* lab = new ui::PlainLabel(text, parent);
    PopupForm::placeTwips(lab, l, t, w, h);
    ui::SetFont(lab, pt, bold);
    ui::SetColors(lab, QColor(), Qt::white);
    return lab;
}

QLineEdit* field(QWidget* parent, const char* name, int index, int maxLen, long l, long t, long w, long h)
{
    auto* e = new QLineEdit(parent);
    ui::SetName(e, name, index);
    e->setMaxLength(maxLen);
    PopupForm::placeTwips(e, l, t, w, h);
    ui::SetFont(e, 12, true);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, int index, const QString& text, long l, long t, long w, long h)
{
    auto* b = new QPushButton(text, parent);
    ui::SetName(b, name, index);
    PopupForm::placeTwips(b, l, t, w, h);
    ui::SetFont(b, 10, true);
    // Not auto-default, so Enter in a field never presses a button by itself; with no focus
    // policy, a click leaves the cursor where it was.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    // Routes the button's keys to the parent's eventFilter, which for a panel turns Enter into a
    // click.
    b->installEventFilter(parent);  // Enter on a focused button presses it
    return b;
}

void highlight(QWidget* w)
{
    ui::HighlightFieldUpper(w, true);
}

QString f2(double v)
{
    return QString::number(v, 'f', 2);
}

// A clickable label of a panel, placed as label() places one.
ui::ClickLabel* clickLabel(QWidget* parent, const QString& text, long l, long t, long w, long h, double pt)
{
    auto* lab = new ui::ClickLabel(text, parent);
    PopupForm::placeTwips(lab, l, t, w, h);
    ui::SetFont(lab, pt, true);
    ui::SetColors(lab, QColor(), Qt::white);
    lab->setCursor(Qt::PointingHandCursor);
    return lab;
}

void clean(QLineEdit* e)
{
    // Sets the text even when nothing changed, which moves the cursor to the end.
    e->setText(CleanText(e->text()).trimmed().toUpper());
}

}  // namespace panelparts

using namespace panelparts;
using ui::PopupForm;

bool AmountKey(const QKeyEvent* e)
{
    const QString t = e->text();
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Left ||
        e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End || e->key() == Qt::Key_Tab)
        return true;
    if (t.isEmpty() || !t[0].isPrint())
        return true;  // function, movement and Enter keys are not characters
    // A character passes only when it stands alone and is a digit or a point: "7" and "." pass,
    // "-" and "a" do not. A second point is not stopped here.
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
    QPalette p = palette();
    p.setColor(QPalette::Window, ui::Bgr(0x404000));
    setPalette(p);
    // Hidden until raiseOpen.
    hide();
}

void SalePanel::raiseOpen()
{
    // Centred over the form only when the top window is a PopupForm.
    if (auto* f = qobject_cast<PopupForm*>(window()))
        ui::CenterControl(f, this);
    show();
    raise();
}

void SalePanel::watch(QWidget* w)
{
    w->installEventFilter(this);
    // The form's watchFieldUpper is told of each watched field.
    if (auto* f = qobject_cast<PopupForm*>(window()))
        f->watchFieldUpper(w);
}

bool SalePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Keys held with Ctrl or Alt never reach fieldKey; a panel that wants one checks it in its
        // own eventFilter before calling this one.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && fieldKey(static_cast<QWidget*>(watched), k->key()))
            return true;
        auto* b = qobject_cast<QPushButton*>(watched);
        if (b && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // A button gets keys only while focused, as the discount panel's apply button can be.
            b->click();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- item search --------------------------------------------------------------------------

ItemSearchPanel::ItemSearchPanel(QWidget* parent) : SalePanel("PopPanel", parent)
{
    PopupForm::placeTwips(this, 0, 0, 11400, 7200);
    title_ = label(this, QString(), 120, 60, 11160, 400, 12);
    ui::SetName(title_, "Label2", 0);
    search_ = field(this, "PopText", -1, 150, 120, 560, 7800);
    search_->setPlaceholderText(QStringLiteral("Search"));
    qtyLabel_ = label(this, QStringLiteral("Enter QTY(++)"), 8040, 600, 1600, 360, 9);
    ui::SetName(qtyLabel_, "Label2", 2);
    qtyLabel_->setCursor(Qt::PointingHandCursor);
    qtyLabel_->installEventFilter(this);
    qty_ = field(this, "PopText2", -1, 12, 9700, 560, 1580);
    qty_->setAlignment(Qt::AlignRight);
    qty_->setText(QStringLiteral("1.00"));
    // Read-only until resetQty; stepQty still changes it through the label.
    qty_->setReadOnly(true);
    grid_ = new QTableView(this);
    ui::SetName(grid_, "PGrid");
    grid_->setModel(&model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    PopupForm::placeTwips(grid_, 120, 1080, 11160, 4980);
    grid_->setColumnWidth(0, ui::Px(7400));
    price_ = label(this, QString(), 120, 6160, 5400, 420, 14);
    ui::SetName(price_, "PriceLab");
    ui::SetColors(price_, QColor(), ui::Bgr(0x80C0FF));
    add_ = button(this, "PopButt", 0, QStringLiteral("ADD ITEM  = F8"), 5640, 6160, 2760);
    finish_ = button(this, "PopButt", 1, QStringLiteral("FINISHED = ESC"), 8520, 6160, 2760);
    watch(search_);
    watch(qty_);
    // Filtered without watch, so Enter on the grid reaches fieldKey, but the grid is not
    // registered with the form.
    grid_->installEventFilter(this);
    connect(add_, &QPushButton::clicked, this, &ItemSearchPanel::addRequested);
    connect(finish_, &QPushButton::clicked, this, &ItemSearchPanel::finishRequested);
    connect(search_, &QLineEdit::textEdited, this, &ItemSearchPanel::searchEdited);
    // A double click adds the row, just as F8 or Enter would.
    connect(grid_, &QTableView::doubleClicked, this, &ItemSearchPanel::addRequested);
    // Runs on a move of the current row and after each refill, and reports the item only while a
    // valid row is current.
    const auto moved = [this] {
        if (const ItemHit* item = currentItem())
            emit currentItemChanged(*item);
    };
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, moved);
    connect(&model_, &QAbstractItemModel::modelReset, this, moved);
}

void ItemSearchPanel::open(std::vector<ItemHit> items, const QString& typeCaption)
{
    search_->clear();
    // Each opening starts with an empty search and a quantity of 1.00.
    qty_->setText(QStringLiteral("1.00"));
    model_.setTypeCaption(typeCaption);
    model_.setRows(std::move(items));
    // Makes the first row current when there is one, which reports it through currentItemChanged.
    setCurrentRow(0);
    raiseOpen();
    search_->setFocus();
}

void ItemSearchPanel::setTitle(const QString& title)
{
    title_->setText(title);
}

void ItemSearchPanel::showFound(std::vector<ItemHit> items, const QString& problem)
{
    // Read before the move empties items.
    const bool none = items.empty();
    model_.setRows(std::move(items));
    setCurrentRow(0);
    // A library that cannot be read is not "NOT FOUND".
    price_->setToolTip(ui::PlainTip(problem));
    // When there are rows and no problem, the price text is left as it was.
    if (!problem.isEmpty())
        price_->setText(QStringLiteral("(cannot be read)"));
    else if (none)
        price_->setText(QStringLiteral("NOT FOUND"));
}

void ItemSearchPanel::showRate(money::Cents rate, const QString& problem)
{
    price_->setToolTip(ui::PlainTip(problem));
    // The tooltip holds the problem, and the label shows it only as "(cannot be read)" in place of
    // the rate.
    price_->setText(problem.isEmpty() ? QStringLiteral("P") + money::Format(rate) : QStringLiteral("(cannot be read)"));
}

void ItemSearchPanel::resetQty()
{
    qty_->setText(QStringLiteral("1.00"));
    // Also unlocks the box for typing; the constructor locks it and open leaves the lock as it is.
    qty_->setReadOnly(false);
}

const ItemHit* ItemSearchPanel::currentItem() const
{
    const int row = currentRow();
    // Null when the grid has no current row or the row lies past the model's rows.
    return row >= 0 && row < int(model_.rows().size()) ? &model_.rows()[size_t(row)] : nullptr;
}

QString ItemSearchPanel::qtyText() const
{
    return qty_->text();
}

void ItemSearchPanel::focusQty(bool highlightIt)
{
    qty_->setFocus();
    if (highlightIt)
        highlight(qty_);
}

bool ItemSearchPanel::panelKey(int key)
{
    // Only F8 is taken; any other key is left to the caller.
    if (key != Qt::Key_F8)
        return false;
    emit addRequested();
    return true;
}

int ItemSearchPanel::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ItemSearchPanel::setCurrentRow(int row)
{
    // Out-of-range rows, including any row of an empty model, are ignored and the current row
    // stays.
    if (row >= 0 && row < model_.rowCount())
        grid_->setCurrentIndex(model_.index(row, 0));
}

// The quantity label: a left click adds one, a right click ten, with Ctrl they take away.
void ItemSearchPanel::stepQty(Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (const ItemHit* item = currentItem(); item && KindOfCode(item->codes) == 2)
        return;  // a radiology line is one unit
    // An unreadable box counts as 0, so a left click on it gives 1.00.
    const TypedQty q = ParseTypedQty(qty_->text());
    double v = q.value.value_or(0);
    // The left button steps by 1 and every other button by 10.
    const double step = button == Qt::LeftButton ? 1 : 10;
    v += (mods & Qt::ControlModifier) ? -step : step;
    // Clamped at zero: "0.50" with Ctrl and a right click gives 0.00, not -9.50.
    qty_->setText(f2(std::max(0.0, v)));
    qty_->setFocus();
}

bool ItemSearchPanel::fieldKey(QWidget* w, int key)
{
    const int rows = model_.rowCount();
    if (w == search_) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit addRequested();
            return true;
        }
        // With no rows, the arrows and paging keys go on to the field's own handling, while Enter
        // above still asks to add.
        if (rows == 0)
            return false;
        // No current row counts as row 0.
        const int row = std::max(0, currentRow());
        // Rows per page come from the grid's height: a 400-pixel viewport with 20-pixel rows moves
        // 20 rows, and always at least 1.
        const int page = std::max(1, grid_->viewport()->height() / std::max(1, grid_->rowHeight(0)));
        switch (key) {
        case Qt::Key_Up: setCurrentRow(std::max(0, row - 1)); return true;
        case Qt::Key_Down: setCurrentRow(std::min(rows - 1, row + 1)); return true;
        case Qt::Key_PageUp: setCurrentRow(std::max(0, row - page)); return true;
        case Qt::Key_PageDown: setCurrentRow(std::min(rows - 1, row + page)); return true;
        default: return false;
        }
    }
    if (w == qty_) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit addRequested();
            return true;
        }
        // Up or Down in the quantity goes back to the search box.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            search_->setFocus();
            return true;
        }
    }
    // Enter on the grid leads to the quantity instead of adding.
    if (w == grid_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        qty_->setFocus();
        highlight(qty_);
        return true;
    }
    return false;
}

bool ItemSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qtyLabel_ && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        stepQty(m->button(), m->modifiers());
        // The press is consumed, so the label's click goes no further.
        return true;
    }
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Checked here because the common filter never passes Ctrl keys to fieldKey: Ctrl+PageUp
        // jumps to the first row and Ctrl+PageDown to the last.
        if ((k->modifiers() & Qt::ControlModifier) && model_.rowCount() > 0 &&
            (k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown)) {
            setCurrentRow(k->key() == Qt::Key_PageUp ? 0 : model_.rowCount() - 1);
            return true;
        }
    }
    // Keys that AmountKey rejects are swallowed before the common filter, so they never reach the
    // box.
    if (watched == qty_ && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    return SalePanel::eventFilter(watched, event);
}

// ---- quantity / price ---------------------------------------------------------------------

LinePanel::LinePanel(QWidget* parent) : SalePanel("QTYPanel", parent)
{
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    info_ = label(this, QString(), 240, 120, 7320, 2640, 10, false);
    ui::SetName(info_, "QTYLab");
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clickLabel_ = label(this, QString(), 240, 2880, 4200, 400, 10);
    ui::SetName(clickLabel_, "Label2", 1);
    clickLabel_->setAutoFillBackground(true);
    clickLabel_->setCursor(Qt::PointingHandCursor);
    clickLabel_->installEventFilter(this);
    mode_ = label(this, QStringLiteral("QTY"), 4560, 2840, 3000, 480, 16);
    ui::SetName(mode_, "Label4");
    mode_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry_ = field(this, "QTYText", -1, 12, 240, 3360, 7320, 520);
    // The "&E" mnemonic of the caption moves the focus to the entry.
    clickLabel_->setBuddy(entry_);
    entry_->setAlignment(Qt::AlignRight);
    roomLabel_ = label(this, QStringLiteral("Select Room Type-->"), 240, 4000, 2600, 400, 9);
    ui::SetName(roomLabel_, "Label5");
    rooms_ = new QComboBox(this);
    ui::SetName(rooms_, "RoomCombo");
    PopupForm::placeTwips(rooms_, 2880, 3960, 4680, 400);
    apply_ = button(this, "QTYButt", 0, QStringLiteral("APPLY CHANGES = ENTER"), 240, 4560, 3600);
    cancel_ = button(this, "QTYButt", 1, QStringLiteral("CANCEL = ESC"), 3960, 4560, 3600);
    watch(entry_);
    connect(apply_, &QPushButton::clicked, this, &LinePanel::applyRequested);
    connect(cancel_, &QPushButton::clicked, this, &LinePanel::cancelRequested);
    // activated fires only on the cashier's own choice, not on setCurrentIndex, and the choice is
    // reported as a room code.
    connect(rooms_, &QComboBox::activated, this, [this] { emit roomChosen(roomCode()); });
}

void LinePanel::setRooms(const std::vector<RoomChoice>& rooms, int current)
{
    // Appends to whatever the box already holds, then selects entry current; -1 leaves none
    // selected, which keeps the rooms hidden in open.
    for (const RoomChoice& r : rooms)
        rooms_->addItem(r.text);
    rooms_->setCurrentIndex(current);
}

void LinePanel::open(bool priceMode, const BasketLine& line, const QString& info)
{
    priceMode_ = priceMode;
    // Kept for stepEntry, which does nothing until a line has been opened.
    lineCode_ = line.code;
    ui::SetColors(clickLabel_, ui::Bgr(priceMode ? 0xC0 : 0x808000), Qt::white);
    clickLabel_->setText(priceMode ? QStringLiteral("&Enter New Cash Price Here (++)...")
                                   : QStringLiteral("&Enter New QTY Here (++)..."));
    mode_->setText(priceMode ? QStringLiteral("PRICE") : QStringLiteral("QTY"));
    // The box starts from the line's price or its quantity, shown with two decimals.
    entry_->setText(priceMode ? f2(money::ToDouble(line.price)) : f2(line.qty));
    // Laboratory and radiology lines are whole units: their quantity is changed by clicks only.
    entry_->setReadOnly(!priceMode && KindOfCode(line.code) != 3);
    info_->setText(info);
    // The room box shows only in price mode, and only when setRooms left a current room.
    const bool rooms = priceMode && rooms_->currentIndex() >= 0;
    rooms_->setVisible(rooms);
    roomLabel_->setVisible(rooms);
    raiseOpen();
}

bool LinePanel::roomsShown() const
{
    // Uses isHidden rather than isVisible, so the answer holds even while the panel itself is
    // hidden.
    return !rooms_->isHidden();
}

QString LinePanel::roomCode() const
{
    // The code is derived from the shown text of the current choice.
    return RoomCodeOfChoice(rooms_->currentText());
}

QString LinePanel::entryText() const
{
    return entry_->text();
}

void LinePanel::setEntry(const QString& text)
{
    entry_->setText(text);
}

void LinePanel::focusEntry()
{
    entry_->setFocus();
    highlight(entry_);
}

// The caption over the entry: a left click adds one, a right click ten, with Ctrl they take
// away; a radiology line's quantity stays.
void LinePanel::stepEntry(Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (lineCode_.isEmpty() || KindOfCode(lineCode_) == 2)
        return;
    const TypedAmount a = ParseTypedAmount(entry_->text());
    // An entry that does not parse is left alone.
    if (!a.value)
        return;
    // The entry is parsed as an amount in either mode.
    double v = money::ToDouble(*a.value);
    const double step = button == Qt::LeftButton ? 1 : 10;
    // A click with Shift held changes nothing.
    if (mods & Qt::ShiftModifier)
        return;
    v += (mods & Qt::ControlModifier) ? -step : step;
    // A value that would fall below zero is shown as 0.00.
    entry_->setText(f2(std::max(0.0, v)));
    entry_->setFocus();
}

bool LinePanel::fieldKey(QWidget* w, int key)
{
    // Enter in the entry asks to apply; every other key goes on to the common handling.
    if (w == entry_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit applyRequested();
        return true;
    }
    return false;
}

bool LinePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == clickLabel_ && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        stepEntry(m->button(), m->modifiers());
        return true;
    }
    // As in the item search, rejected keys are swallowed before the common filter.
    if (watched == entry_ && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    return SalePanel::eventFilter(watched, event);
}

// ---- discount -----------------------------------------------------------------------------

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
    // Both boxes start read-only, so their values come from setPercent and setAmount; watch routes
    // their keys through fieldKey.
    for (QLineEdit* e : {percent_, amount_}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        watch(e);
    }
    // The chooser's keys reach fieldKey, where only Enter is taken.
    chooser_->installEventFilter(this);
    apply_ = button(this, "QTYButt2", 0, QStringLiteral("APPLY CHANGES = ENTER"), 240, 4560, 3600);
    cancel_ = button(this, "QTYButt2", 1, QStringLiteral("CANCEL = ESC"), 3960, 4560, 3600);
    // The only button here that can hold focus, so Enter in the chooser lands on it and a second
    // Enter clicks it through the common filter.
    apply_->setFocusPolicy(Qt::StrongFocus);
    connect(apply_, &QPushButton::clicked, this, &DiscountPanel::applyRequested);
    connect(cancel_, &QPushButton::clicked, this, &DiscountPanel::cancelRequested);
    // Every change of the selection, whether made by the cashier or by setChoice, is passed on
    // through chosen.
    connect(chooser_, &QComboBox::currentIndexChanged, this, &DiscountPanel::chosen);
}

void DiscountPanel::setChoices(const std::vector<DiscountChoice>& choices)
{
    // Added after any earlier choices.
    for (const DiscountChoice& d : choices)
        chooser_->addItem(d.text);
}

void DiscountPanel::open(bool gross, const QString& info)
{
    gross_ = gross;
    // The "&D" mnemonic in either caption moves the focus to the amount box.
    amountCaption_->setText(gross ? QStringLiteral("Gross &Discount Amount") : QStringLiteral("Item &Discount Amount"));
    info_->setText(info);
    raiseOpen();
    chooser_->setFocus();
}

int DiscountPanel::choice() const
{
    return chooser_->currentIndex();
}

void DiscountPanel::setChoice(int position)
{
    // Fires chosen only when the position differs from the current one.
    chooser_->setCurrentIndex(position);
}

void DiscountPanel::setPercent(double percent)
{
    percent_->setText(f2(percent));
}

void DiscountPanel::setAmount(money::Cents amount)
{
    // Shown in money::Format's form; amountText returns whatever the box holds at that point.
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
        emit applyRequested();
        return true;
    }
    // Up and Down both switch between the two boxes.
    if ((w == percent_ || w == amount_) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        (w == percent_ ? amount_ : percent_)->setFocus();
        return true;
    }
    return false;
}

// ---- pick list ----------------------------------------------------------------------------

PickListPanel::PickListPanel(QWidget* parent) : SalePanel("PopPanel2", parent)
{
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    caption_ = label(this, QString(), 120, 60, 7560, 400, 11);
    list_ = new QListView(this);
    ui::SetName(list_, "PopGrid");
    list_->setModel(&model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PopupForm::placeTwips(list_, 120, 520, 7560, 4760);
    list_->installEventFilter(this);
    // A double click picks the current row, just as Enter does.
    connect(list_, &QListView::doubleClicked, this, [this] { emit chosen(currentValue()); });
}

void PickListPanel::open(const QString& cap, const QStringList& values)
{
    // Each opening replaces the values, forgets the typed search and starts at the first row.
    model_.setStringList(values);
    searchText_.clear();
    caption_->setText(cap);
    list_->setCurrentIndex(model_.index(0, 0));
    raiseOpen();
    list_->setFocus();
}

QString PickListPanel::currentValue() const
{
    const QModelIndex i = list_->currentIndex();
    // Empty when the list has no current row, as in an empty list.
    return i.isValid() ? i.data().toString() : QString();
}

bool PickListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Losing focus while shown closes the panel and reports it; the event is not consumed, so the
    // list still handles it.
    if (watched == list_ && event->type() == QEvent::FocusOut && isVisible()) {
        hide();
        emit dismissed();
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter picks even when there is no current row, and the value is then empty.
            emit chosen(currentValue());
            return true;
        }
        bool typed = false;
        if (key == Qt::Key_Backspace) {
            searchText_.chop(1);
            typed = true;
        } else if (key == Qt::Key_Delete) {
            searchText_.clear();
            typed = true;
        } else if (k->text().size() == 1 && k->text()[0].isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
            // Any other single printable key without Ctrl extends the search in upper case: typing
            // "a" then "b" searches for "AB".
            searchText_ += k->text().toUpper();
            typed = true;
        }
        if (typed) {
            caption_->setText(searchText_.isEmpty() ? caption_->text() : searchText_);
            // A negative result leaves the current row where it was.
            const int at = PickListMatch(model_.stringList(), searchText_);
            if (at >= 0)
                list_->setCurrentIndex(model_.index(at, 0));
            // Typed keys are consumed, so the list's own keyboard search does not also move the
            // row.
            return true;
        }
    }
    // Arrows and all other keys go on to the common filter.
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
