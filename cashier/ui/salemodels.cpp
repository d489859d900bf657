/*
 * Table models for the sale screens. The basket and item search models hold a vector of rows that
 * is swapped in whole between beginResetModel and endResetModel. The chooser model switches
 * between a company list held in memory and a client search result that is read lazily, 128 rows
 * at a time, through a page cache. A header caption that changes with the sale is stored in the
 * model and announced with headerDataChanged for its one column.
 */
#include "salemodels.h"

#include "cashier/core/clientlist.h"
#include "framework/ui/widgets.h"
#include "platform/money.h"

#include <algorithm>

namespace tarn::cashier {

namespace {

QString qtyText(double qty)
{
    // Two decimals and no group separators: 3 gives "3.00".
    return QString::number(qty, 'f', 2);
}

}  // namespace

// ---- basket --------------------------------------------------------------------------------

void BasketModel::setRows(std::vector<BasketLine> rows)
{
    beginResetModel();
    // The swap happens between the reset calls, so attached views drop every index into the old
    // rows.
    rows_ = std::move(rows);
    endResetModel();
}

const BasketLine* BasketModel::rowAt(int row) const
{
    // Returns nullptr for any row out of range, including the -1 of an invalid index.
    return row >= 0 && row < int(rows_.size()) ? &rows_[size_t(row)] : nullptr;
}

int BasketModel::rowOf(qint64 rowid) const
{
    // A linear scan in which the first line with the id wins.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].rowid == rowid)
            return int(i);
    return -1;
}

void BasketModel::setPriceCaption(const QString& caption)
{
    priceCaption_ = caption;
    // Only the price column, section 4, carries this caption.
    emit headerDataChanged(Qt::Horizontal, 4, 4);
}

int BasketModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int BasketModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant BasketModel::data(const QModelIndex& index, int role) const
{
    const BasketLine* r = rowAt(index.row());
    // The row is checked first, and an invalid index has row -1, so it fails here too.
    if (!r || !index.isValid())
        return {};
    // Quantity, price, discount and amount (columns 2, 4, 5, 6) are right-aligned; description,
    // type and unit are left-aligned.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 2 && index.column() != 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return r->description;
    case 1: return r->genericdesc;
    case 2: return qtyText(r->qty);
    case 3: return r->units;
    case 4: return money::Format(r->price);
    case 5: return money::Format(r->discount);
    // The amount is computed by the line's amount() rather than read from a stored field.
    case 6: return money::Format(r->amount());
    default: return {};
    }
}

QVariant BasketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return QStringLiteral(" Item Description");
    case 1: return QStringLiteral(" Type");
    case 2: return QStringLiteral("QTY");
    case 3: return QStringLiteral(" Unit");
    case 4: return priceCaption_;
    case 5: return QStringLiteral("Item  Discount");
    case 6: return QStringLiteral("Amount ");
    default: return {};
    }
}

// ---- item search results -------------------------------------------------------------------

void ItemHitModel::setRows(std::vector<ItemHit> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ItemHitModel::setTypeCaption(const QString& caption)
{
    typeCaption_ = caption;
    // Only the type column, section 1, follows this caption.
    emit headerDataChanged(Qt::Horizontal, 1, 1);
}

int ItemHitModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ItemHitModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ItemHitModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || role != Qt::DisplayRole)
        return {};
    const ItemHit& h = rows_[size_t(index.row())];
    // Any column other than 0 shows the type description.
    return index.column() == 0 ? h.description : h.typedesc;
}

QVariant ItemHitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral(" Item Description") : typeCaption_;
}

// ---- chooser -------------------------------------------------------------------------------

void ChooserModel::setClients(ClientMatches found)
{
    beginResetModel();
    // Switches to client mode and drops the companies and every cached page, so no row of an
    // earlier search is served.
    companies_ = false;
    found_ = std::move(found);
    pages_.clear();
    companyRows_.clear();
    endResetModel();
}

ClientRow ChooserModel::client(int row) const
{
    // In company mode, or for a row out of range, an empty row comes back without touching the
    // cache.
    if (companies_ || row < 0 || row >= found_.size())
        return {};
    // Row 300 lies on page 300 / 128 = 2. If that page is missing, 128 rows are read starting at
    // row 256, and row 300 then sits at 300 % 128 = 44 on the page.
    const framework::PageCache<ClientRow>::Page* page = pages_.page(row / kPage, [&](int n) {
        // A page that cannot be read shows empty rows; the failure is in the log.
        Result<std::vector<ClientRow>> rows = found_.read(n * kPage, kPage);
        // A failed read still yields a page, an empty one, so the grid's rows show blank instead
        // of stopping.
        return std::optional(rows ? std::move(rows).value() : std::vector<ClientRow>{});
    });
    const size_t at = size_t(row % kPage);
    // A page shorter than 128 rows, such as the last one, gives empty rows past its end.
    return at < page->size() ? (*page)[at] : ClientRow{};
}

void ChooserModel::setCompanies(std::vector<CompanyRow> rows)
{
    beginResetModel();
    companies_ = true;
    companyRows_ = std::move(rows);
    // Clears the client search and its cached pages, so rowCount and client() go by the companies
    // alone.
    found_ = ClientMatches();
    pages_.clear();
    endResetModel();
}

int ChooserModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return companies_ ? int(companyRows_.size()) : found_.size();
}

int ChooserModel::columnCount(const QModelIndex& parent) const
{
    // Clients have four columns: the name, the case number and two columns that show
    // kOrdersMarker.
    return parent.isValid() ? 0 : (companies_ ? 1 : 4);
}

// Tooltips are answered before the display-role test because they come with their own role. Only a
// client's name column gets one, and it is read through the page cache like the display text.
QVariant ChooserModel::data(const QModelIndex& index, int role) const
{
    // A client's rows keep their height (they are read a page at a time): the whole name of a
    // long one shows on hover.
    if (role == Qt::ToolTipRole && !companies_ && index.isValid() && index.column() == 0 && index.row() < rowCount())
        return ui::PlainTip(client(index.row()).nems);
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    if (companies_)
        return companyRows_[size_t(index.row())].nems;
    // Every call goes through client(), which may read a page.
    const ClientRow c = client(index.row());
    switch (index.column()) {
    case 0: return c.nems;
    case 1: return c.caseno;
    default: return kOrdersMarker;  // the delete and edit columns' buttons
    }
}

QVariant ChooserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (companies_)
        return QStringLiteral(" Name of Company/Insurance");
    switch (section) {
    case 0: return QStringLiteral(" Name of Client - Senior Citizen No. = ENTER");
    case 1: return QStringLiteral("Clinic Payment\nOrders = F4");
    case 2: return QStringLiteral("Delete Name = F5");
    case 3: return QStringLiteral("Edit Name = F6");
    default: return {};
    }
}

}  // namespace tarn::cashier
