#pragma once
// The sale entry editor's data: one posted document (an official receipt or a charge
// invoice) as it stands in ten branch databases — the accounting ledger, the three item
// ledgers and the six result databases — and the correction of its amounts. The edits of one
// document in one database are stored together in one write; in the accounting ledger the
// document's debits must still equal its credits, its posted lines' as well, or nothing is
// stored.

#include "central/core/gridlayout.h"
#include "platform/asshown.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tarn::central {

// The stored number (DocNo::stored()) of the typed receipt (cash) or invoice (charge); the
// refusal text when the answer is not a number.
Result<QString> SaleDocumentNumber(bool charge, const QString& typed);
// The question of the entry.
QString SaleDocumentQuestion(bool charge);

// The ten databases of the chooser, in its order ("Books\Book.mdb" …).
QStringList SaleDatabases();
QString SaleDatabasePath(int index);  // under the branch folder of the server

enum class SaleDbKind { Book, ItemLedger, Results };
SaleDbKind SaleDatabaseKind(int index);

struct SaleColumn {
    QString field;
    QString caption;
    bool number = false;  // shown "#,###,##0.00"
    bool flag = false;    // Yes/No
    bool editable = false;
    ColumnWidth width;
};
std::vector<SaleColumn> SaleColumns(SaleDbKind kind);
// The column F2 starts on.
int SaleFirstEditColumn(SaleDbKind kind);

// Rows of a table with their rowid (the identity the library's edits use).
struct RowsById {
    std::vector<qint64> rowids;
    std::vector<std::vector<QVariant>> values;
    db::ReadMark read;  // read before the rows, when their table was named
};
// Runs "SELECT rowid, <columns> …" on the file, read-only; throws db::DbError. Given the table
// the rows are of, the mark of the read as well (db::AsShown::MarkOf).
RowsById ReadRowsById(const QString& path, const QString& sql, const QVariantList& params, int columns,
                      const QString& table = {});

// The lines of the document in one database, values by SaleColumns order, and the same lines
// held as shown: the corrections are stored only on the lines as they were read.
struct SaleLines : RowsById {
    db::AsShown shown;
};
// The lines of the document in the database; a database that cannot be read gives a failure
// (the screen shows none of its rows).
Result<SaleLines> LoadSaleLines(const QString& path, SaleDbKind kind, const QString& document);

// Of the lines held as shown, the row ids of those removed since they were read, whatever line
// took the row id since (every one of them when that cannot be told). Asked after the lines
// were read again: a line removed after that read is among them as well, so that a correction
// is never held over another line.
Result<std::vector<qint64>> SaleLinesGoneSince(const QString& path, const db::AsShown& lines);

struct SaleEdit {
    qint64 rowid = 0;
    int column = 0;  // in SaleColumns order
    QVariant value;  // a number, or a bool for Posted
};
// Reads a typed amount of the named column ("1,234.50"), through the one money reading; the
// refusal names the column.
Result<double> ParseSaleAmount(const QString& column, const QString& typed);
// Stores the edits in one write, each only on a line of the document and an editable column
// (or Posted). In the accounting ledger the document's debits must equal its credits
// afterwards, and its posted debits its posted credits, else nothing is stored. Nothing is
// stored either when the document's lines are no longer as shown (lines): their amounts or
// flags changed, lines added, removed or renumbered at another workstation since they were
// read (a text of a line rewritten meanwhile is no conflict).
Result<void> SaveSaleEdits(const QString& path, SaleDbKind kind, const QString& document, const db::AsShown& lines,
                           const std::vector<SaleEdit>& edits);

}  // namespace tarn::central
