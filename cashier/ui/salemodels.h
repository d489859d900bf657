#pragma once
// The item models the sale screens show: the basket, the item search results, the recorded
// clients and the companies. Each holds plain rows read by the sale's data logic and is
// refilled as a whole.

#include "cashier/core/basket.h"
#include "cashier/core/clientlist.h"
#include "cashier/core/itemsearch.h"
#include "framework/pagecache.h"

#include <QAbstractTableModel>
#include <list>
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
    // The clients a search found: their rows are read as the grid shows them, a page at a
    // time, and only the last few pages are kept.
    void setClients(ClientMatches found);
    void setCompanies(std::vector<CompanyRow> rows);
    bool companies() const { return companies_; }
    // The client of a row (an empty one when it cannot be read).
    ClientRow client(int row) const;
    // The first row whose display name begins with name; -1 when none does.
    int rowOfName(const QString& name) const { return found_.position(name); }
    const std::vector<CompanyRow>& companyRows() const { return companyRows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static constexpr int kPage = 128;
    bool companies_ = false;
    ClientMatches found_;
    framework::PageCache<ClientRow> pages_{8};
    std::vector<CompanyRow> companyRows_;
};

}  // namespace tarn::cashier
