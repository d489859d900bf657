/*
 * A Qt table model of text cells with two modes. Filled mode keeps every row in `rows_`. Paged
 * mode is on while `read_` is set: it reads `pageRows_` rows at a time through a `PageReader` into
 * a page cache, counts the rows shown in `known_`, and uses `more_` to drive Qt's `fetchMore`.
 * Edits in paged mode go to `changed_`, a per-row copy that wins over the cache. A page that
 * cannot be read is marked waiting in `unread_` and shown with the placeholder row `unreadRow_`.
 * `setPage` fills a waiting page, `givePageUp` marks it given up, and `readUnreadAgain` clears
 * given-up pages so the next access reads them again.
 */
#include "central/ui/textgridmodel.h"

#include "framework/ui/keptinput.h"

#include <QColor>

#include <algorithm>
#include <limits>

namespace tarn::central {

void TextGridModel::setColumns(const QStringList& captions, const std::vector<bool>& amounts)
{
    captions_ = captions;
    // Columns start unaligned; an `amounts` shorter than the captions leaves the rest unaligned.
    alignments_.assign(size_t(captions.size()), Qt::Alignment());
    for (size_t c = 0; c < alignments_.size() && c < amounts.size(); ++c)
        if (amounts[c])
            alignments_[c] = Qt::AlignRight | Qt::AlignVCenter;
}

void TextGridModel::fill(const QStringList& captions, std::vector<QStringList> rows, const std::vector<bool>& amounts,
                          const std::vector<QVariant>& keys)
{
    beginResetModel();
    setColumns(captions, amounts);
    // A null reader switches the model to filled mode; the paged state is cleared with it.
    read_ = nullptr;
    pages_.reset();
    changed_.clear();
    known_ = 0;
    more_ = false;
    rows_.clear();
    rows_.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row;
        // Rows past the end of `keys` get a null key. Missing texts become empty cells, and texts
        // beyond the captions are ignored.
        row.key = r < keys.size() ? keys[r] : QVariant();
        row.cells.resize(size_t(captions.size()));
        for (size_t c = 0; c < row.cells.size(); ++c)
            row.cells[c].text = rows[r].value(int(c));
        rows_.push_back(std::move(row));
    }
    endResetModel();
}

void TextGridModel::fillPaged(const QStringList& captions, const std::vector<bool>& amounts, PageReader read, int pageRows,
                              qint64 total)
{
    beginResetModel();
    setColumns(captions, amounts);
    rows_.clear();
    changed_.clear();
    // In paged mode, editability is per column, and every column stays closed until `setOpen`.
    openColumns_.assign(size_t(captions.size()), false);
    read_ = std::move(read);
    // At least 1, so every division by `pageRows_` is defined.
    pageRows_ = std::max(1, pageRows);
    pages_.emplace(8);
    unread_.clear();
    unreadRow_ = Row();
    unreadRow_.cells.resize(size_t(captions.size()));
    unreadRow_.unread = true;
    // A known total sets the row count without reading anything, capped at the largest int.
    if (total >= 0) {
        known_ = int(std::min<qint64>(total, std::numeric_limits<int>::max()));
        more_ = false;
        endResetModel();
        return;
    }
    known_ = 0;
    more_ = true;
    // The first page says whether there is a row at all.
    const std::vector<Row>* first = pages_->page(0, [this](int number) { return readPage(number); });
    known_ = first ? int(first->size()) : 0;
    // A full first page means more may follow. With 50 rows per page, 50 read sets `more_`; 30
    // read clears it.
    more_ = first && known_ == pageRows_;
    endResetModel();
}

void TextGridModel::growPaged(qint64 total)
{
    const int rows = int(std::min<qint64>(total, std::numeric_limits<int>::max()));
    if (!read_ || rows <= known_)
        return;
    // Only the last page read may have been short; the others stay as shown (read again now,
    // they would blank while another workstation holds the file).
    if (known_ > 0)
        pages_->drop((known_ - 1) / pageRows_);
    pages_->drop(known_ / pageRows_);
    // The file was read meanwhile: the pages given up are tried again (those waiting are on their way).
    std::erase_if(unread_, [](const auto& page) { return !page.second; });
    beginInsertRows({}, known_, rows - 1);
    known_ = rows;
    more_ = false;
    endInsertRows();
}

std::optional<std::vector<TextGridModel::Row>> TextGridModel::readPage(int number) const
{
    // The offset is computed in 64 bits: page 3 of 50 rows asks for 50 rows from offset 150. A
    // failed read passes on as `nullopt`.
    const std::optional<std::vector<PagedRow>> read = read_(qint64(number) * pageRows_, pageRows_);
    if (!read)
        return std::nullopt;
    std::vector<Row> out;
    out.reserve(read->size());
    for (const PagedRow& p : *read)
        out.push_back(rowOf(p));
    return out;
}

TextGridModel::Row TextGridModel::rowOf(const PagedRow& p) const
{
    Row row;
    row.key = p.key;
    row.removed = p.removed;
    row.cells.resize(size_t(captions_.size()));
    // A row with fewer texts than columns gets empty cells.
    for (size_t c = 0; c < row.cells.size(); ++c)
        row.cells[c].text = p.texts.value(int(c));
    return row;
}

std::vector<int> TextGridModel::waitingPages() const
{
    std::vector<int> out;
    for (const auto& [number, waiting] : unread_)
        if (waiting)
            out.push_back(number);
    return out;
}

void TextGridModel::setPage(int number, const std::vector<PagedRow>& rows)
{
    // Only a page still in `unread_` is taken; erasing it there also ends its waiting state.
    if (!read_ || !unread_.erase(number))
        return;
    std::vector<Row> page;
    page.reserve(rows.size());
    for (const PagedRow& p : rows)
        page.push_back(rowOf(p));
    // Dropping first lets the loader below store the supplied rows in the cache instead of
    // reading.
    pages_->drop(number);
    pages_->page(number, [&page](int) { return std::optional<std::vector<Row>>(std::move(page)); });
    pageChanged(number);
}

void TextGridModel::givePageUp(int number)
{
    if (const auto page = unread_.find(number); page != unread_.end() && page->second) {
        page->second = false;
        // Only a waiting page is given up; its rows keep the placeholder until `readUnreadAgain`.
        pageChanged(number);
    }
}

void TextGridModel::readUnreadAgain()
{
    std::vector<int> again;
    for (const auto& [number, waiting] : unread_)
        if (!waiting)
            again.push_back(number);
    // The numbers are collected first because erasing from the map while looping over it would
    // invalidate the loop's iterator.
    for (const int number : again) {
        unread_.erase(number);
        pageChanged(number);
    }
}

void TextGridModel::pageChanged(int number)
{
    // The range is clipped to the rows shown: with 50 rows per page and `known_` at 120, page 2
    // covers rows 100 to 119. A page past the end emits nothing.
    const int first = number * pageRows_, last = std::min(known_, first + pageRows_) - 1;
    if (last < first)
        return;
    emit dataChanged(index(first, 0), index(last, std::max(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, first, last);
}

bool TextGridModel::unread(int row) const
{
    const Row* r = rowAt(row);
    return r && r->unread;
}

void TextGridModel::readAgain(int row)
{
    if (!read_ || row < 0 || row >= known_)
        return;
    // The row's edited copy and its whole page are dropped, so the next `rowAt` reads the page
    // again, including the page's other rows.
    changed_.erase(row);
    pages_->drop(row / pageRows_);
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, row, row);
}

void TextGridModel::setRemoved(int row, bool removed)
{
    setMark(row, &Row::removed, removed, Qt::BackgroundRole);
}

bool TextGridModel::removed(int row) const
{
    const Row* r = rowAt(row);
    return r && r->removed;
}

void TextGridModel::setMark(int row, bool Row::*mark, bool on, int role)
{
    // In paged mode, `changeRow` copies the row into `changed_`, so the mark outlives the cache. A
    // mark already in the wanted state emits nothing.
    Row* r = changeRow(row);
    if (!r || r->*mark == on)
        return;
    r->*mark = on;
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)), {role});
    emit headerDataChanged(Qt::Vertical, row, row);
}

bool TextGridModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the top level of a paged model with `more_` set can fetch.
    return !parent.isValid() && read_ && more_;
}

void TextGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // The next page follows the rows shown: with `known_` at 100 and 50 rows per page, that is
    // page 2.
    const int number = known_ / pageRows_;
    const std::vector<Row>* next = pages_->page(number, [this](int n) { return readPage(n); });
    const int count = next ? int(next->size()) : 0;
    // A short or failed read ends fetching; a failed read inserts nothing.
    more_ = count == pageRows_;
    if (count == 0)
        return;
    beginInsertRows({}, known_, known_ + count - 1);
    known_ += count;
    endInsertRows();
}

const TextGridModel::Row* TextGridModel::rowAt(int row) const
{
    if (!read_)
        return row >= 0 && row < int(rows_.size()) ? &rows_[size_t(row)] : nullptr;
    if (row < 0 || row >= known_)
        return nullptr;
    // Edited copies come first, so an edit wins over both the cache and the placeholder.
    if (const auto held = changed_.find(row); held != changed_.end())
        return &held->second;
    const int number = row / pageRows_;
    if (unread_.count(number))
        return &unreadRow_;
    const std::vector<Row>* page = pages_->page(number, [this](int n) { return readPage(n); });
    if (!page) {
        // Not read at once: the screen is told once the events are served (not from within a
        // paint of the grid).
        unread_[number] = true;
        // `exchange` lets only one queued call stand at a time, however many rows are painted.
        if (!std::exchange(waitSaid_, true))
            QMetaObject::invokeMethod(
                const_cast<TextGridModel*>(this),
                [this] {
                    waitSaid_ = false;
                    // The check is repeated because pages may have been served before the queued
                    // call runs.
                    if (!waitingPages().empty())
                        emit const_cast<TextGridModel*>(this)->pagesWaiting();
                },
                Qt::QueuedConnection);
        return &unreadRow_;
    }
    const int at = row % pageRows_;
    // Rows past the end of a short page have no row.
    return at < int(page->size()) ? &(*page)[size_t(at)] : nullptr;
}

TextGridModel::Row* TextGridModel::changeRow(int row)
{
    if (!read_)
        return row >= 0 && row < int(rows_.size()) ? &rows_[size_t(row)] : nullptr;
    if (const auto held = changed_.find(row); held != changed_.end())
        return &held->second;
    const Row* shown = rowAt(row);
    if (!shown || shown->unread)
        return nullptr;  // nothing stored is shown to change
    // The shown row is copied into `changed_`, so later changes survive the page leaving the
    // cache.
    return &(changed_[row] = *shown);
}

void TextGridModel::setKey(int row, const QVariant& key)
{
    if (Row* r = changeRow(row))
        r->key = key;
}

void TextGridModel::setUnstored(int row, bool unstored)
{
    // Rows marked unstored get a red foreground and a "*" header.
    setMark(row, &Row::unstored, unstored, Qt::ForegroundRole);
}

bool TextGridModel::unstored(int row) const
{
    const Row* r = rowAt(row);
    return r && r->unstored;
}

void TextGridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= int(alignments_.size()))
        return;
    alignments_[size_t(column)] = alignment;
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void TextGridModel::insertEmptyRow(int row)
{
    Row empty;
    empty.cells.resize(size_t(captions_.size()));
    if (read_) {
        // A paged grid takes a new row after the rows read; the rows after them are read again
        // with the grid.
        more_ = false;
        // A paged grid ignores `row` and appends after the known rows, holding the new row only in
        // `changed_`. `more_` is cleared so no page is fetched after it.
        beginInsertRows({}, known_, known_);
        changed_[known_] = std::move(empty);
        ++known_;
        endInsertRows();
        return;
    }
    // A position out of range goes to the start or the end.
    row = std::clamp(row, 0, int(rows_.size()));
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, std::move(empty));
    endInsertRows();
}

void TextGridModel::dropRow(int row)
{
    if (read_) {
        // Only the row a paged grid took after the rows read.
        if (row != known_ - 1 || !changed_.count(row))
            return;
        beginRemoveRows({}, row, row);
        changed_.erase(row);
        --known_;
        endRemoveRows();
        return;
    }
    // Out-of-range rows are ignored.
    if (row < 0 || row >= int(rows_.size()))
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

const TextGridModel::Cell* TextGridModel::cell(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return nullptr;
    const Row* r = rowAt(index.row());
    // Null for an invalid index, a column past the captions, or a row that cannot be given.
    return r && index.column() < int(r->cells.size()) ? &r->cells[size_t(index.column())] : nullptr;
}

QString TextGridModel::text(int row, int column) const
{
    const Cell* c = cell(index(row, column));
    return c ? c->text : QString();
}

QStringList TextGridModel::rowTexts(int row) const
{
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << text(row, c);
    return out;
}

QVariant TextGridModel::key(int row) const
{
    const Row* r = rowAt(row);
    return r ? r->key : QVariant();
}

QString TextGridModel::caption(int column) const
{
    return captions_.value(column);
}

void TextGridModel::setText(int row, int column, const QString& text)
{
    const QModelIndex at = index(row, column);
    Row* r = cell(at) ? changeRow(row) : nullptr;
    if (!r)
        return;
    r->cells[size_t(column)].text = text;
    // Unlike `setData`, this emits no `edited`.
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void TextGridModel::setOpen(int row, int column, bool open)
{
    // In paged mode the whole column opens or closes, and `row` is not used.
    if (read_) {
        if (column >= 0 && column < int(openColumns_.size()))
            openColumns_[size_t(column)] = open;
        return;
    }
    if (cell(index(row, column)))
        rows_[size_t(row)].cells[size_t(column)].open = open;
}

void TextGridModel::keep(int row, int column, const QString& typed, const QString& storedNow)
{
    const QModelIndex at = index(row, column);
    Row* r = cell(at) ? changeRow(row) : nullptr;
    if (!r)
        return;
    Cell& c = r->cells[size_t(column)];
    c.text = typed;
    // `kept` stays true while the text differs from `storedNow`; typing the stored text back
    // clears the kept colours and tip.
    c.storedNow = storedNow;
    emit dataChanged(at, at);
}

bool TextGridModel::kept(int row, int column) const
{
    const Cell* c = cell(index(row, column));
    return c && c->storedNow && c->text != *c->storedNow;
}

int TextGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : read_ ? known_ : int(rows_.size());
}

int TextGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(captions_.size());
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const
{
    const Cell* c = cell(index);
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return c->text;
    case Qt::TextAlignmentRole: {
        // A zero alignment returns a null value so the view uses its default.
        const Qt::Alignment a = alignments_[size_t(index.column())];
        return a ? QVariant(int(a)) : QVariant();
    }
    case Qt::UserRole:
        return index.column() == 0 ? key(index.row()) : QVariant();
    case Qt::ForegroundRole:
        // A kept cell's colours take precedence over the unstored and removed marks.
        if (kept(index.row(), index.column()))
            return QColor(Qt::black);
        return unstored(index.row()) ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::BackgroundRole:
        if (kept(index.row(), index.column()))
            return QVariant(ui::KeptColour());
        return removed(index.row()) ? QVariant(QColor(Qt::lightGray)) : QVariant();
    case Qt::ToolTipRole:
        return kept(index.row(), index.column()) ? QVariant(ui::KeptTip(*c->storedNow)) : QVariant();
    default: return {};
    }
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < captions_.size())
        return captions_[section];
    if (orientation == Qt::Vertical && unstored(section)) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("*");
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Not stored: correct the row, or F4 to drop it.");
    }
    if (orientation == Qt::Vertical && removed(section)) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("x");
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Removed at another workstation: this row takes no change.");
    }
    if (orientation == Qt::Vertical && unread(section)) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("...");
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Not read: another workstation was using the file. Scroll or click to read it again.");
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const
{
    const Cell* c = cell(index);
    if (!c)
        return Qt::NoItemFlags;
    // In paged mode a cell is editable only if its column is open and its row has been read.
    const bool open = read_ ? openColumns_[size_t(index.column())] && !unread(index.row()) : c->open;
    return open ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable) : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Row* r = role == Qt::EditRole && cell(index) ? changeRow(index.row()) : nullptr;
    if (!r)
        return false;
    const QString typed = value.toString();
    Cell& c = r->cells[size_t(index.column())];
    // Typing the same text back succeeds without any signal.
    if (c.text == typed)
        return true;
    // `replaced_` holds the text before this edit. `edited` follows the `dataChanged`, so handlers
    // see the new text.
    replaced_ = c.text;
    c.text = typed;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole, Qt::ToolTipRole});
    emit edited(index.row(), index.column());
    return true;
}

}  // namespace tarn::central
