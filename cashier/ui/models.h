#pragma once
// The item models of the main screen: the search suggestions under the search bar and the
// lines of the document the viewer shows. Views show them; nothing is filled cell by cell.

#include "cashier/core/search.h"
#include "cashier/core/documents.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QFont>
#include <QListView>
#include <optional>
#include <vector>

namespace tarn::cashier {

// Row 0 is the header line ("Displaying the only possible match of …"), grey and italic;
// rows 1.. are the suggestions. Empty when nothing matched.
class SuggestionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole };
    using QAbstractListModel::QAbstractListModel;

    void setList(SuggestionList list);
    void clear() { setList({}); }
    // What a pick of the row opens; empty for the header and outside the list.
    QString keyAt(int row) const;
    QStringList texts() const;  // the suggestions without the header
    // The header is drawn in this font made italic.
    void setHeaderFont(const QFont& f) { headerFont_ = f; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    SuggestionList list_;
    QFont headerFont_;
};

// The viewer's grid: description, type, quantity, unit, price, item discount, amount.
class DocumentLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Description, Type, Qty, Unit, Price, ItemDiscount, Amount, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    // receipt: the price column reads "Cash Price", else "Charge Price"; a power user's price
    // tells what its cell button does.
    void setLines(std::vector<DocumentLine> lines, bool receipt, bool powerUser);
    const std::vector<DocumentLine>& lines() const { return lines_; }
    // A price the user typed for a line whose change was refused, shown in its price cell over
    // the line as it is now, marked where it differs; new lines drop it.
    void keepPrice(const DocumentLine& line, money::Cents typed);
    void dropKeptPrice();
    std::optional<money::Cents> keptPrice(const DocumentLine& line) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The row of the line (its ledger and code), -1 when none.
    int rowOf(LedgerSource source, const QString& ledgerCode) const;

    std::vector<DocumentLine> lines_;
    bool receipt_ = true;
    bool powerUser_ = false;
    struct KeptPrice {
        LedgerSource source;
        QString ledgerCode;
        money::Cents typed;
    };
    std::optional<KeptPrice> keptPrice_;
};

// The suggestion list under the search bar, with the row helpers the search bar's keys use. Its
// rows leave room at their right for the button that opens the highlighted one, and a row
// longer than the list is wide goes on to further lines, so that each reads whole to its end.
class SuggestionView : public QListView {
    Q_OBJECT
public:
    // The strip right of the rows that the open button stands in.
    static constexpr int kButtonRoom = 30;
    explicit SuggestionView(SuggestionModel* model, QWidget* parent = nullptr);
    // Where the open button stands beside the row, in the list's parent's coordinates.
    QRect buttonPlace(int row) const;
    int count() const { return model()->rowCount(); }
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void setCurrentRow(int row);
    QRect rowRect(int row) const { return visualRect(model()->index(row, 0)); }
    void scrollToCurrent() { scrollTo(currentIndex()); }

signals:
    void currentRowChanged(int row);
    void rowActivated(int row);
};

}  // namespace tarn::cashier
