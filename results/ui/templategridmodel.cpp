#include "results/ui/templategridmodel.h"

#include "framework/ui/boxes.h"
#include "results/core/state.h"

#include <QFont>

namespace tarn::results {

QVariant TemplateGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    static const char* heads[] = {"Field Name ", " Current Value (...=Blank)", " No.", " Format"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromLatin1(heads[section]);
    return QAbstractTableModel::headerData(section, o, role);
}

QVariant TemplateGridModel::data(const QModelIndex& i, int role) const
{
    if (!i.isValid())
        return {};
    const TemplateRow& r = rows[size_t(i.row())];
    if (role == Qt::DisplayRole) {
        switch (i.column()) {
        case 0: return r.caption();
        case 1: return r.valuez;
        case 2: return r.nums;
        default: return r.formatz;
        }
    }
    // The floating editor opens on the value alone: the normal values come back on write.
    if (role == Qt::EditRole && i.column() == 1)
        return ValueBeforeMark(r.valuez);
    if (role == Qt::FontRole && r.formatz == FmtLocked) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

Qt::ItemFlags TemplateGridModel::flags(const QModelIndex& i) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.column() == 1) {
        const int code = rows[size_t(i.row())].formatz;
        if (code != FmtLocked && code != FmtYesNo && code != FmtReactive)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TemplateGridModel::setData(const QModelIndex& i, const QVariant& v, int role)
{
    if (role != Qt::EditRole || i.column() != 1)
        return false;
    const auto shaped = CheckCellValue(context(i.row()), v.toString());
    if (!shaped)
        return false;  // refused: the cell keeps what it had
    return setValue(i.row(), *shaped);
}

bool TemplateGridModel::setValue(int row, const QString& value)
{
    TemplateRow& r = rows[size_t(row)];
    const Result<void> w = WriteCellValue(TemplateDbPath(RS().laboratory()), context(row).templateNo, r.nums, value);
    if (!w) {
        boxes::Warning(w.error());
        return false;
    }
    r.valuez = value;
    emit dataChanged(index(row, 0), index(row, 3));
    if (written)
        written(r.nums);
    return true;
}

void TemplateGridModel::reset(std::vector<TemplateRow> r)
{
    beginResetModel();
    rows = std::move(r);
    endResetModel();
}

}  // namespace tarn::results
