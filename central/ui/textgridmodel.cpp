#include "central/ui/textgridmodel.h"

#include <algorithm>

namespace tarn::central {

void TextGridModel::fill(const QStringList& captions, std::vector<QStringList> rows, const std::vector<bool>& amounts,
                          const std::vector<QVariant>& keys)
{
    beginResetModel();
    captions_ = captions;
    alignments_.assign(size_t(captions.size()), Qt::Alignment());
    for (size_t c = 0; c < alignments_.size() && c < amounts.size(); ++c)
        if (amounts[c])
            alignments_[c] = Qt::AlignRight | Qt::AlignVCenter;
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

void TextGridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= int(alignments_.size()))
        return;
    alignments_[size_t(column)] = alignment;
    if (!rows_.empty())
        emit dataChanged(index(0, column), index(int(rows_.size()) - 1, column), {Qt::TextAlignmentRole});
}

void TextGridModel::insertEmptyRow(int row)
{
    row = std::clamp(row, 0, int(rows_.size()));
    beginInsertRows({}, row, row);
    Row empty;
    empty.cells.resize(size_t(captions_.size()));
    rows_.insert(rows_.begin() + row, std::move(empty));
    endInsertRows();
}

const TextGridModel::Cell* TextGridModel::cell(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= columnCount())
        return nullptr;
    return &rows_[size_t(index.row())].cells[size_t(index.column())];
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
    return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].key : QVariant();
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
    rows_[size_t(row)].cells[size_t(column)].text = text;
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void TextGridModel::setOpen(int row, int column, bool open)
{
    if (cell(index(row, column)))
        rows_[size_t(row)].cells[size_t(column)].open = open;
}

int TextGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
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
    case Qt::UserRole: return index.column() == 0 ? rows_[size_t(index.row())].key : QVariant();
    default: return {};
    }
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < captions_.size())
        return captions_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const
{
    const Cell* c = cell(index);
    if (!c)
        return Qt::NoItemFlags;
    return c->open ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable) : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !cell(index))
        return false;
    const QString typed = value.toString();
    Cell& c = rows_[size_t(index.row())].cells[size_t(index.column())];
    if (c.text == typed)
        return true;
    replaced_ = c.text;
    c.text = typed;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit edited(index.row(), index.column());
    return true;
}

}  // namespace tarn::central
