#pragma once
// The item models the sale screens show: the basket, the item search results, the recorded
// clients and the companies. Each holds plain rows read by the sale's data logic and is
// refilled as a whole.

#include "cashier/core/basket.h"
#include "cashier/core/clientlist.h"
#include "cashier/core/itemsearch.h"

#include <QAbstractTableModel>
#include <vector>

namespace tarn::cashier {

// The basket grid: description, type, quantity, unit, price, item discount, amount.
class BasketModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<BasketLine> rows);
    const std::vector<BasketLine>& rows() const { return rows_; }
    const BasketLine* rowAt(int row) const;
    int rowOf(qint64 rowid) const;  // -1 when absent
    void setPriceCaption(const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<BasketLine> rows_;
    QString priceCaption_ = QStringLiteral("Cash  Price ");
};

// The item search results: description and type.
class ItemHitModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<ItemHit> rows);
    const std::vector<ItemHit>& rows() const { return rows_; }
    void setTypeCaption(const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ItemHit> rows_;
    QString typeCaption_ = QStringLiteral(" Type");
};

// The chooser's lists: the recorded clients (name, orders, delete, edit) or the companies
// (one column).
class ChooserModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setClients(std::vector<ClientRow> rows);
    void setCompanies(std::vector<CompanyRow> rows);
    bool companies() const { return companies_; }
    const std::vector<ClientRow>& clients() const { return clients_; }
    const std::vector<CompanyRow>& companyRows() const { return companyRows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool companies_ = false;
    std::vector<ClientRow> clients_;
    std::vector<CompanyRow> companyRows_;
};

}  // namespace tarn::cashier
