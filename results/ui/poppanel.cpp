/*
 * A list pop-up. open() takes the rows, three headings and column widths in twips, fills a
 * three-column model and focuses the grid. Enter or a double-click emits picked with the current
 * row. The X label, or focus leaving the grid for a reason other than a window or popup change,
 * hides the panel and emits dismissed. Typed keys collect in typed_, which the caption shows, and
 * move the caret to the first row whose value in the current column starts with them. rows_ and
 * the model keep the same order, so a grid row indexes rows_ directly.
 */
#include "poppanel.h"

#include "framework/namefilter.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "results/ui/hoverlooks.h"
#include "results/ui/typeahead.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

namespace tarn::results {

PopPanel::PopPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PopPanel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    caption_ = new ui::PlainLabel(this);
    caption_->setObjectName(QStringLiteral("PopGridCaption"));
    caption_->setAutoFillBackground(true);
    ui::SetColors(caption_, ui::Bgr(0x800000), Qt::white);
    ui::SetFont(caption_, 10, true);
    close_ = new ui::PlainLabel(QStringLiteral("X"), this);
    close_->setObjectName(QStringLiteral("XPanel"));
    close_->setAlignment(Qt::AlignCenter);
    close_->setAutoFillBackground(true);
    ui::SetColors(close_, ui::Bgr(kRestRed), Qt::white);
    close_->installEventFilter(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("PopGrid"));
    model_ = new QStandardItemModel(this);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(true);
    grid_->verticalHeader()->hide();
    // A heading naming a long client goes on to further lines of the heading row rather than
    // losing its end (the columns keep the widths the list gives them).
    grid_->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap));
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (const PopRow* r = current())
            emit picked(*r);
    });
    hide();
}

void PopPanel::watchHovers(HoverLooks* hover)
{
    hover->addArrow(close_);
    hover->addResetArea(this);
    hover->addResetArea(grid_);
}

void PopPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The caption leaves 30 px on the right for the 24 px X label and a gap.
    caption_->setGeometry(2, 2, width() - 30, 22);
    close_->setGeometry(width() - 26, 2, 24, 22);
    grid_->setGeometry(2, 26, width() - 4, height() - 28);
    fitHeadings();
}

void PopPanel::open(int source, const std::vector<PopRow>& rows, int startRow, const Layout& layout)
{
    source_ = source;
    rows_ = rows;
    typed_.clear();
    caption_->clear();
    // clear() drops the columns and headers as well as the rows, so the headings are set again.
    // Three are always set; the widths decide which columns show.
    model_->clear();
    model_->setHorizontalHeaderLabels({layout.headings[0], layout.headings[1], layout.headings[2]});
    fill();
    for (int c = 0; c < 3; ++c) {
        // For example, a layout with two widths hides the third column, and the second then
        // stretches to the grid's edge.
        const bool shown = c < int(layout.widthsTwips.size());
        grid_->setColumnHidden(c, !shown);
        if (shown)
            grid_->setColumnWidth(c, ui::Px(layout.widthsTwips[size_t(c)]));
    }
    grid_->horizontalHeader()->setStretchLastSection(true);
    fitHeadings();
    grid_->verticalHeader()->setDefaultSectionSize(ui::Px(layout.rowHeightTwips));
    show();
    raise();
    // For example, startRow 12 with 5 rows starts on row 4. With no rows, index(0,0) is invalid
    // and nothing is current.
    grid_->setCurrentIndex(model_->index(std::clamp(startRow, 0, std::max(0, rowCount() - 1)), 0));
    grid_->scrollTo(grid_->currentIndex());
    grid_->setFocus();
}

void PopPanel::fitHeadings()
{
    // The heading row is as tall as its longest heading's lines in its column.
    QHeaderView* head = grid_->horizontalHeader();
    const QFontMetrics fm(head->font());
    int lines = fm.height();
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (grid_->isColumnHidden(c))
            continue;
        const QString text = model_->headerData(c, Qt::Horizontal).toString();
        // The section's size hint minus the text width gives the header's padding. The wrap width
        // is the section minus that padding, never under 20 px.
        const int margins = head->sectionSizeHint(c) - fm.horizontalAdvance(text);
        const int room = std::max(20, head->sectionSize(c) - margins);
        // The 100000-pixel height leaves the bounding rectangle free to grow, so its height is the
        // text's wrapped height.
        lines = std::max(lines, fm.boundingRect(QRect(0, 0, room, 100000), int(Qt::TextWordWrap), text).height());
    }
    head->setMinimumHeight(lines + 8);
}

void PopPanel::fill()
{
    model_->removeRows(0, model_->rowCount());
    for (const PopRow& r : rows_) {
        QList<QStandardItem*> items{new QStandardItem(r.valuez), new QStandardItem(r.value1), new QStandardItem(r.value2)};
        model_->appendRow(items);
    }
}

void PopPanel::reload(const std::vector<PopRow>& rows)
{
    // A reload keeps the current row number, clamped. For example, row 5 in a list that shrinks to
    // 3 rows becomes row 2; an empty list leaves the current index as it was.
    const int row = grid_->currentIndex().row();
    rows_ = rows;
    fill();
    if (rowCount() > 0)
        grid_->setCurrentIndex(model_->index(std::clamp(row, 0, rowCount() - 1), 0));
}

void PopPanel::dismiss()
{
    // Signals only once per showing, so the X and a focus-out together do not emit dismissed
    // twice.
    if (isHidden())
        return;
    hide();
    emit dismissed();
}

const PopRow* PopPanel::current() const
{
    const int row = grid_->currentIndex().row();
    // Checked against the row count, so an invalid index (row -1) gives nullptr rather than
    // reading outside rows_.
    return row >= 0 && row < rowCount() ? &rows_[size_t(row)] : nullptr;
}

void PopPanel::typeAhead()
{
    caption_->setText(typed_);
    if (rows_.empty())
        return;
    // The search runs in the current cell's column, or column 0 when there is none.
    const int column = std::max(0, grid_->currentIndex().column());
    int target = 0;
    // An empty typed_ goes to the top row; a text that no row starts with leaves the caret where
    // it is.
    if (!typed_.isEmpty()) {
        target = -1;
        for (int i = 0; i < rowCount(); ++i) {
            const PopRow& r = rows_[size_t(i)];
            const QString& v = column == 0 ? r.valuez : column == 1 ? r.value1 : r.value2;
            if (search::NameFits(v, typed_, search::Fit::StartsWith)) {
                target = i;
                break;
            }
        }
        if (target < 0)
            return;
    }
    const QModelIndex i = model_->index(target, column);
    grid_->setCurrentIndex(i);
    grid_->scrollTo(i, QAbstractItemView::PositionAtTop);
}

bool PopPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == close_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            dismiss();
            return true;
        }
        return false;
    }
    if (watched != grid_)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or to a popup keeps the list open.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            dismiss();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const PopRow* r = current())
            emit picked(*r);
        return true;
    default: break;
    }
    // List-moving keys go to the grid untouched, before any type-ahead check.
    if (MovesInList(k->key()))
        return false;
    // When TypeAheadKey accepts the key, the list jumps by typed_ as it now stands and the key is
    // consumed.
    if (TypeAheadKey(k, typed_)) {
        typeAhead();
        return true;
    }
    return false;
}

void PopPanel::focusList()
{
    grid_->setFocus();
}

}  // namespace tarn::results
