/*
 * Serves the template rows to the grid and writes value edits straight to the template table.
 * setData checks and shapes the text, then setValue writes it and only on success updates the row,
 * drops a kept mark that now matches, and calls written. kept_ maps a row's nums to the value
 * stored now; keep adds or removes an entry, and data colours and tips the value cell while an
 * entry exists. reset replaces the rows but leaves kept_ alone, so marks follow nums until
 * clearKept.
 */
#include "results/ui/templategridmodel.h"

#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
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
    if (i.column() == 1 && (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole))
        if (const auto k = kept_.find(r.nums); k != kept_.end()) {
            if (role == Qt::ToolTipRole)
                return ui::KeptTip(ValueBeforeMark(k->second));
            return role == Qt::BackgroundRole ? QVariant(ui::KeptColour()) : QVariant(QColor(Qt::black));
        }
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
        // Locked, yes/no and reactive cells take no typed edit; their values arrive through
        // setValue.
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
    // The table is written before the row changes, so a failed write leaves the cell and any mark
    // as they were.
    const Result<void> w = WriteCellValue(TemplateDbPath(RS().laboratory()), context(row).templateNo, r.nums, value);
    if (!w) {
        boxes::Warning(w.error());
        return false;
    }
    r.valuez = value;
    // kept_ holds the stored value, so a write equal to it makes the two agree again and the mark
    // goes.
    if (const auto k = kept_.find(r.nums); k != kept_.end() && k->second == value)
        kept_.erase(k);
    // The whole row is announced, since the caption shown in column 0 may come from the row as
    // well.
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

void TemplateGridModel::keep(int row, const QString& storedNow)
{
    const TemplateRow& r = rows[size_t(row)];
    // Kept input equal to what is stored is no difference, so no mark is made, and an older mark
    // goes.
    if (r.valuez == storedNow)
        kept_.erase(r.nums);
    else
        kept_[r.nums] = storedNow;
    emit dataChanged(index(row, 1), index(row, 1));
}

void TemplateGridModel::clearKept()
{
    if (kept_.empty())
        return;
    kept_.clear();
    // Only the value column carries marks, so only it is announced, over all rows.
    if (!rows.empty())
        emit dataChanged(index(0, 1), index(int(rows.size()) - 1, 1));
}

}  // namespace tarn::results
