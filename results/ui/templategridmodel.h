#pragma once
// The structured result grid's model: the template rows as the grid shows them. An edit of the
// value column is checked and shaped (CheckCellValue), then written to the template table at
// once; a refused one leaves the cell as it was. A value kept after a refused save is marked
// where it differs from what is stored now, with the stored value on hover; the mark goes when
// the cell is edited back to it.

#include "results/core/resultgrid.h"

#include <QAbstractTableModel>
#include <functional>
#include <map>
#include <vector>

namespace tarn::results {

class TemplateGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    std::vector<TemplateRow> rows;
    std::function<CellContext(int)> context;
    std::function<void(int)> written;

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 4; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    QVariant data(const QModelIndex& i, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int role) override;
    // Writes a value of the row (typed and shaped, or set by its cell button) to the template.
    bool setValue(int row, const QString& value);
    // The rows anew; the marks of kept values stay with their row numbers until clearKept.
    void reset(std::vector<TemplateRow> r);
    // The row's value is kept input: marked while it differs from storedNow.
    void keep(int row, const QString& storedNow);
    void clearKept();
    bool anyKept() const { return !kept_.empty(); }

private:
    std::map<int, QString> kept_;  // by row number (nums): the value stored now
};

}  // namespace tarn::results
