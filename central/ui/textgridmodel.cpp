#include "central/ui/textgridmodel.h"

#include "framework/ui/keptinput.h"

#include <QColor>

#include <algorithm>
#include <limits>

namespace tarn::central {

void TextGridModel::setColumns(const QStringList& captions, const std::vector<bool>& amounts)
{
    captions_ = captions;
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
    read_ = nullptr;
    pages_.reset();
    changed_.clear();
    known_ = 0;
    more_ = false;
    rows_.clear();
    rows_.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row;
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
    openColumns_.assign(size_t(captions.size()), false);
    read_ = std::move(read);
    pageRows_ = std::max(1, pageRows);
    pages_.emplace(8);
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
    more_ = first && known_ == pageRows_;
    endResetModel();
}

void TextGridModel::growPaged(qint64 total)
{
    const int rows = int(std::min<qint64>(total, std::numeric_limits<int>::max()));
    if (!read_ || rows <= known_)
        return;
    pages_->clear();
    beginInsertRows({}, known_, rows - 1);
    known_ = rows;
    more_ = false;
    endInsertRows();
}

std::optional<std::vector<TextGridModel::Row>> TextGridModel::readPage(int number) const
{
    const std::optional<std::vector<PagedRow>> read = read_(qint64(number) * pageRows_, pageRows_);
    if (!read)
        return std::nullopt;
    std::vector<Row> out;
    out.reserve(read->size());
    for (const PagedRow& p : *read) {
        Row row;
        row.key = p.key;
        row.cells.resize(size_t(captions_.size()));
        for (size_t c = 0; c < row.cells.size(); ++c)
            row.cells[c].text = p.texts.value(int(c));
        out.push_back(std::move(row));
    }
    return out;
}

bool TextGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && read_ && more_;
}

void TextGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int number = known_ / pageRows_;
    const std::vector<Row>* next = pages_->page(number, [this](int n) { return readPage(n); });
    const int count = next ? int(next->size()) : 0;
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
    if (const auto held = changed_.find(row); held != changed_.end())
        return &held->second;
    const std::vector<Row>* page = pages_->page(row / pageRows_, [this](int n) { return readPage(n); });
    const int at = row % pageRows_;
    return page && at < int(page->size()) ? &(*page)[size_t(at)] : nullptr;
}

TextGridModel::Row* TextGridModel::changeRow(int row)
{
    if (!read_)
        return row >= 0 && row < int(rows_.size()) ? &rows_[size_t(row)] : nullptr;
    if (const auto held = changed_.find(row); held != changed_.end())
        return &held->second;
    const Row* shown = rowAt(row);
    if (!shown)
        return nullptr;
    return &(changed_[row] = *shown);
}

void TextGridModel::setKey(int row, const QVariant& key)
{
    if (Row* r = changeRow(row))
        r->key = key;
}

void TextGridModel::setUnstored(int row, bool unstored)
{
    Row* r = changeRow(row);
    if (!r || r->unstored == unstored)
        return;
    r->unstored = unstored;
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)), {Qt::ForegroundRole});
    emit headerDataChanged(Qt::Vertical, row, row);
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
        beginInsertRows({}, known_, known_);
        changed_[known_] = std::move(empty);
        ++known_;
        endInsertRows();
        return;
    }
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
    if (!cell(at))
        return;
    changeRow(row)->cells[size_t(column)].text = text;
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void TextGridModel::setOpen(int row, int column, bool open)
{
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
    if (!cell(at))
        return;
    Cell& c = changeRow(row)->cells[size_t(column)];
    c.text = typed;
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
        const Qt::Alignment a = alignments_[size_t(index.column())];
        return a ? QVariant(int(a)) : QVariant();
    }
    case Qt::UserRole:
        return index.column() == 0 ? key(index.row()) : QVariant();
    case Qt::ForegroundRole:
        if (kept(index.row(), index.column()))
            return QColor(Qt::black);
        return unstored(index.row()) ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::BackgroundRole:
        return kept(index.row(), index.column()) ? QVariant(ui::KeptColour()) : QVariant();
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
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const
{
    const Cell* c = cell(index);
    if (!c)
        return Qt::NoItemFlags;
    const bool open = read_ ? openColumns_[size_t(index.column())] : c->open;
    return open ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable) : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !cell(index))
        return false;
    const QString typed = value.toString();
    Cell& c = changeRow(index.row())->cells[size_t(index.column())];
    if (c.text == typed)
        return true;
    replaced_ = c.text;
    c.text = typed;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole, Qt::ToolTipRole});
    emit edited(index.row(), index.column());
    return true;
}

}  // namespace tarn::central
