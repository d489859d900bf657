/*
 * Builds and drives the sale screen's item search popup: a search field, a quantity field stepped
 * by clicks on its caption, a grid over ItemHitModel and the rate label. The panel decides nothing
 * about adding. Buttons, keys and double-clicks emit addRequested, editorRequested or
 * finishRequested, and typing emits searchEdited; the caller answers through open, showFound and
 * showRate. fieldKey answers plain keys for the search, the quantity and the grid, while
 * eventFilter takes the caption's clicks, Ctrl+PageUp/PageDown and the quantity's key filter
 * before SalePanel sees them.
 */
#include "itemsearchpanel.h"

#include "cashier/core/saleentry.h"
#include "framework/roomrates.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

ItemSearchPanel::ItemSearchPanel(QWidget* parent) : SalePanel("PopPanel", parent)
{
    PopupForm::placeTwips(this, 0, 0, 11400, 7200);
    title_ = label(this, QString(), 120, 40, 11160, 500, 12);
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
    // The quantity starts read-only, so only caption clicks change it; resetQty makes it typeable,
    // and open resets the text without touching this flag.
    qty_->setReadOnly(true);
    grid_ = new QTableView(this);
    ui::SetName(grid_, "PGrid");
    grid_->setModel(&model_);
    ui::MakeRowPicker(grid_);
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
    grid_->installEventFilter(this);
    connect(add_, &QPushButton::clicked, this, &ItemSearchPanel::addRequested);
    connect(finish_, &QPushButton::clicked, this, &ItemSearchPanel::finishRequested);
    connect(search_, &QLineEdit::textEdited, this, &ItemSearchPanel::searchEdited);
    connect(grid_, &QTableView::doubleClicked, this, &ItemSearchPanel::addRequested);
    // The item's button adds it, the type's asks for the library editor; a click beside them
    // only picks the row.
    auto* buttons = new ui::CellButtonDelegate(grid_, [](const QModelIndex& i) {
        return i.column() <= 1 ? ui::CellButtonDelegate::Button::Push : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this](const QModelIndex& i) {
        // Only columns 0 and 1 draw a button, so any press that is not in column 0 is the type
        // column's.
        if (i.column() == 0)
            emit addRequested();
        else
            emit editorRequested();
    });
    // Connected to both the row change and the model reset, so a fresh set of rows also reports
    // its current item; with no current row nothing is emitted.
    const auto moved = [this] {
        if (const ItemHit* item = currentItem())
            emit currentItemChanged(*item);
    };
    ui::OnCurrentRowChanged(grid_, this, moved);
    connect(&model_, &QAbstractItemModel::modelReset, this, moved);
}

void ItemSearchPanel::open(std::vector<ItemHit> items, const QString& typeCaption)
{
    search_->clear();
    qty_->setText(QStringLiteral("1.00"));
    model_.setTypeCaption(typeCaption);
    model_.setRows(std::move(items));
    // Ignored when items is empty, which leaves no current row, so currentItem then returns null.
    setCurrentRow(0);
    raiseOpen();
    search_->setFocus();
}

// The client's name and room whole: a long one in a smaller font, the longest on two lines.
void ItemSearchPanel::setTitle(const QString& title)
{
    title_->setText(title);
    ui::FitLabelLines(title_, 9, 7);
}

void ItemSearchPanel::showFound(std::vector<ItemHit> items, const QString& problem)
{
    // Taken before items is moved into the model, after which it can no longer be read.
    const bool none = items.empty();
    model_.setRows(std::move(items));
    setCurrentRow(0);
    // A library that cannot be read is not "NOT FOUND".
    price_->setToolTip(ui::PlainTip(problem));
    // With rows found and no problem the label keeps its text; the rate then arrives through
    // showRate.
    if (!problem.isEmpty())
        price_->setText(QStringLiteral("(cannot be read)"));
    else if (none)
        price_->setText(QStringLiteral("NOT FOUND"));
}

void ItemSearchPanel::showRate(money::Cents rate, const QString& problem)
{
    price_->setToolTip(ui::PlainTip(problem));
    // A problem replaces the whole rate with the same marker showFound uses, and its detail goes
    // to the tooltip.
    price_->setText(problem.isEmpty() ? QStringLiteral("P") + money::Format(rate) : QStringLiteral("(cannot be read)"));
}

void ItemSearchPanel::resetQty()
{
    qty_->setText(QStringLiteral("1.00"));
    qty_->setReadOnly(false);
}

const ItemHit* ItemSearchPanel::currentItem() const
{
    const int row = currentRow();
    // Covers both the -1 from currentRow and a row past the model's rows; each gives null.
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
    if (row >= 0 && row < model_.rowCount())
        grid_->setCurrentIndex(model_.index(row, 0));
}

// The quantity label: a left click adds one, a right click ten, with Ctrl they take away.
void ItemSearchPanel::stepQty(Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (const ItemHit* item = currentItem(); item && KindOfCode(item->codes) == 2)
        return;  // a radiology line is one unit
    // Any button but the left one steps by ten. Unreadable text counts as 0, so a left click on it
    // gives 1. Example: 3.00 with Ctrl and the right button gives -7, which is clamped to 0.
    const TypedQty q = ParseTypedQty(qty_->text());
    double v = q.value.value_or(0);
    const double step = button == Qt::LeftButton ? 1 : 10;
    v += (mods & Qt::ControlModifier) ? -step : step;
    qty_->setText(f2(std::max(0.0, v)));
    qty_->setFocus();
}

bool ItemSearchPanel::fieldKey(QWidget* w, int key)
{
    const int rows = model_.rowCount();
    if (w == search_) {
        // Enter is taken before the empty-list check, so it emits addRequested even when no rows
        // were found.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit addRequested();
            return true;
        }
        if (rows == 0)
            return false;
        // With no current row the move counts from row 0, so Down then lands on row 1.
        const int row = std::max(0, currentRow());
        // A page is the number of whole rows the viewport holds: 300 pixels of 20-pixel rows give
        // 15. Both maxes keep the page at least 1 and the divisor above 0.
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
        // The arrows in the quantity send the focus back to the search, where they move the grid.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            search_->setFocus();
            return true;
        }
    }
    // Enter on the grid moves to the quantity instead of adding, so the amount can be set first.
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
        return true;
    }
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Handled here because fieldKey gets only the key code, without its modifiers: Ctrl+PageUp
        // goes to the first row and Ctrl+PageDown to the last.
        if ((k->modifiers() & Qt::ControlModifier) && model_.rowCount() > 0 &&
            (k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown)) {
            setCurrentRow(k->key() == Qt::Key_PageUp ? 0 : model_.rowCount() - 1);
            return true;
        }
    }
    // Keys that AmountKey refuses never reach the quantity field; the rest go on to SalePanel.
    if (watched == qty_ && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
