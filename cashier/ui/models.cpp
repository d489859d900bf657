/*
 * Backs the main screen's lists. SuggestionModel puts its header text in row 0 and the suggestions
 * from row 1, so row indexes run one ahead of the entries. DocumentLinesModel shows the document's
 * lines in fixed columns and holds at most one refused price, matched by ledger source and code,
 * over that line's price cell. SuggestionView shows the suggestions and reports the current and
 * activated rows as plain row numbers.
 */
#include "models.h"

#include "framework/ui/keptinput.h"
#include "framework/ui/widgets.h"
#include "platform/money.h"

#include <QColor>
#include <algorithm>

namespace tarn::cashier {

void SuggestionModel::setList(SuggestionList list)
{
    beginResetModel();
    list_ = std::move(list);
    endResetModel();
}

QString SuggestionModel::keyAt(int row) const
{
    // Row 1 is entries[0]; row 0, the header, and any row past the end give an empty key.
    if (row < 1 || row > int(list_.entries.size()))
        return {};
    return list_.entries[size_t(row - 1)].key;
}

QStringList SuggestionModel::texts() const
{
    QStringList out;
    for (const Suggestion& s : list_.entries)
        out << s.text;
    return out;
}

int SuggestionModel::rowCount(const QModelIndex& parent) const
{
    // With no entries even the header row is left out.
    if (parent.isValid() || list_.empty())
        return 0;
    // One more than the entries, for the header.
    return int(list_.entries.size()) + 1;
}

QVariant SuggestionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const QString text = row == 0 ? list_.header : list_.entries[size_t(row - 1)].text;
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ToolTipRole:
        return ui::PlainTip(text);
    case KeyRole: return keyAt(row);
    case Qt::ForegroundRole:
        if (row == 0)
            return QColor(0x80, 0x80, 0x80);
        return {};
    case Qt::FontRole:
        if (row == 0) {
            QFont f = headerFont_;
            f.setItalic(true);
            return f;
        }
        return {};
    default: return {};
    }
}

void DocumentLinesModel::setLines(std::vector<DocumentLine> lines, bool receipt, bool powerUser)
{
    beginResetModel();
    lines_ = std::move(lines);
    receipt_ = receipt;
    powerUser_ = powerUser;
    // A new set of lines forgets any kept price.
    keptPrice_.reset();
    endResetModel();
    // The price header reads Cash or Charge by receipt_, so the views are told it may have
    // changed.
    emit headerDataChanged(Qt::Horizontal, Price, Price);
}

int DocumentLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

int DocumentLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Returns the first match in order; source and code together identify a line here.
int DocumentLinesModel::rowOf(LedgerSource source, const QString& ledgerCode) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].source == source && lines_[i].ledgerCode == ledgerCode)
            return int(i);
    return -1;
}

void DocumentLinesModel::keepPrice(const DocumentLine& line, money::Cents typed)
{
    // Replaces any earlier kept price, since only one is held at a time.
    keptPrice_ = KeptPrice{line.source, line.ledgerCode, typed};
    const int row = rowOf(line.source, line.ledgerCode);
    if (row >= 0)
        emit dataChanged(index(row, Price), index(row, Price));
}

void DocumentLinesModel::dropKeptPrice()
{
    if (!keptPrice_)
        return;
    // The row is found before the reset, while the kept source and code are still there to match.
    const int row = rowOf(keptPrice_->source, keptPrice_->ledgerCode);
    keptPrice_.reset();
    if (row >= 0)
        emit dataChanged(index(row, Price), index(row, Price));
}

std::optional<money::Cents> DocumentLinesModel::keptPrice(const DocumentLine& line) const
{
    if (keptPrice_ && keptPrice_->source == line.source && keptPrice_->ledgerCode == line.ledgerCode)
        return keptPrice_->typed;
    return std::nullopt;
}

QVariant DocumentLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const DocumentLine& l = lines_[size_t(index.row())];
    const int c = index.column();
    // The typed price over the line as it is now, marked where the two differ.
    if (c == Price && keptPrice_ && keptPrice(l) && *keptPrice(l) != l.price) {
        switch (role) {
        case Qt::DisplayRole:
            return money::Format(keptPrice_->typed);
        case Qt::ToolTipRole:
            return ui::KeptTip(money::Format(l.price));
        case Qt::ForegroundRole:
            return QColor(Qt::black);
        case Qt::BackgroundRole:
        case Qt::DecorationRole:
            return ui::KeptColour();
        default:
            break;
        }
    }
    if (role == Qt::DisplayRole) {
        switch (c) {
        case Description: return QString(QLatin1Char(' ') + l.description);
        case Type: return QString(QLatin1Char(' ') + l.genericdesc);
        // Whole quantities show without decimals and others with two: 3.0 reads 3 and 2.5 reads
        // 2.50.
        case Qty: return QString::number(l.qty, 'f', l.qty == qRound(l.qty) ? 0 : 2);
        case Unit: return QStringLiteral(" PROC");
        case Price: return money::Format(l.price);
        case ItemDiscount: return money::Format(l.discount);
        case Amount: return money::Format(l.amount());
        default: return {};
        }
    }
    // Qty and every column after it are right-aligned, all but Unit.
    if (role == Qt::TextAlignmentRole && c >= Qty && c != Unit)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // Only power users are told that the price cell can be clicked.
    if (role == Qt::ToolTipRole && c == Price && powerUser_)
        return QStringLiteral(" Click to change the price... ");
    return {};
}

QVariant DocumentLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Description: return QStringLiteral(" Item Description");
    case Type: return QStringLiteral(" Type");
    case Qty: return QStringLiteral("QTY");
    case Unit: return QStringLiteral(" Unit");
    // Two lines: Cash or Charge, then Price.
    case Price: return (receipt_ ? QStringLiteral("Cash ") : QStringLiteral("Charge ")) + QStringLiteral("\nPrice ");
    case ItemDiscount: return QStringLiteral("Item  Discount ");
    case Amount: return QStringLiteral("Amount ");
    default: return {};
    }
}

SuggestionView::SuggestionView(SuggestionModel* model, QWidget* parent) : QListView(parent)
{
    // The view takes ownership of the model.
    model->setParent(this);
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setResizeMode(QListView::Adjust);
    // The right margin keeps the open button's strip free of row text.
    setViewportMargins(0, 0, kButtonRoom, 0);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex& i) { emit rowActivated(i.row()); });
    // A reset leaves no current row, which is reported as -1.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { emit currentRowChanged(-1); });
}

QRect SuggestionView::buttonPlace(int row) const
{
    const QRect r = rowRect(row);
    const QRect shown = viewport()->geometry();
    const int w = kButtonRoom - 8;
    // Centred in the strip right of the viewport, 22 wide, and as tall as the row less 2, held
    // between 14 and 22: a row 20 high gives 18 and a row 40 high gives 22. Adding x() and y()
    // moves it into the parent's coordinates.
    return QRect(x() + shown.right() + 1 + (kButtonRoom - w) / 2, y() + shown.top() + r.top() + 1, w,
                 std::max(14, std::min(r.height(), 24) - 2));
}

void SuggestionView::setCurrentRow(int row)
{
    // Any row outside the list clears both the current index and the selection.
    if (row < 0 || row >= count()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
        return;
    }
    setCurrentIndex(model()->index(row, 0));
}

}  // namespace tarn::cashier
