#pragma once
// The administrator's library: which entries a user is offered, and the simple reference
// tables among them (HMO and doctor types, credit cards, discounts, the local report headers)
// with their rows and the checks of a stored row. The chart of accounts (accounts.h), the
// sale entries (saleentries.h) and the database browser (dbbrowser.h) are entries too.

#include "central/core/rowagain.h"
#include "central/core/saleentries.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tarn::central {

// The entries of the table list, in order: 19 for a super user, 11 for an administrator.
QStringList AdminEntries(bool superUser);

enum class EntryKind { Simple, Accounts, CashSale, ChargeSale, Browse };
EntryKind AdminEntryKind(const QString& entry);

struct SimpleColumn {
    QString field;
    QString caption;
    bool number = false;
    ColumnWidth width;
};
struct SimpleTable {
    QString path;    // the file
    QString table;
    std::vector<SimpleColumn> columns;
    QString order;   // default order
    bool codeLocked = false;  // the code (column 0) is typed only in Add mode
    bool headers = false;     // the report headers: one statement, never sorted
};
// The simple entry's table; nothing for any other entry.
std::optional<SimpleTable> SimpleTableOf(const QString& entry);

using SimpleRows = RowsById;
// The entry's rows, in its order or by a column of it. An administrator sees only the
// discounts below code 80.
Result<SimpleRows> LoadSimpleRows(const QString& entry, bool superUser, const QString& sortField = {});
// A row as the file holds it after a store: its rowid and its values in the table's columns.
struct StoredRow {
    qint64 rowid = 0;
    std::vector<QVariant> values;
    db::ReadMark read;  // of the store's write: the row as stored is the row of that read
};
// The columns of the entry's row a store writes or relies on, which its checks compare: a cell
// typed alone (typedColumn) only its own field, which is all it writes; a whole row, or a
// delete (-1), every column. Another workstation's change of any other column refuses nothing.
QStringList SimpleRowRelies(const QString& entry, int typedColumn = -1);
// A row of the entry's list read again by its row id, its columns compared with the values
// the list showed (`listed`, in the table's columns) in the read of mark `read` (the list's,
// SimpleRows::read, or the store's that left the row), in `compared` alone when given
// (SimpleRowRelies); a failure when the file cannot be read.
Result<RowNow> ReadSimpleRowAgain(const QString& entry, qint64 rowid, const std::vector<QVariant>& listed,
                                  const db::ReadMark& read, const QStringList& compared = {});
// Whether the row id of a row the entry's list read under the mark `read` still names that row
// now: no row was removed under it since, so the row a list read again shows under it is that
// row, changed or not, and not one another workstation added in its place (AccountStillNamed
// for the chart). A failure when the file cannot be read.
Result<bool> SimpleRowStillNamed(const QString& entry, qint64 rowid, const db::ReadMark& read);
// The row as the user knows it (its values in the table's columns), for the message that it
// changed or went meanwhile.
QString SimpleRowName(const QString& entry, const std::vector<QVariant>& values);
// Stores a row (shown: the stored row as the grid showed it, read again; none: a new row).
// Typed text becomes its cleaned upper-case form; the discount must be a number; an
// administrator may not store a discount code of 80 or more; a stored code of a type table is
// kept in Update mode. A stored row with typedColumn set changes only that column, the one
// typed. Nothing is stored when the row is no longer as shown in what the store writes
// (SimpleRowRelies). Gives the row as stored.
Result<StoredRow> StoreSimpleRow(const QString& entry, bool superUser, const db::AsShown* shown, const QStringList& typed,
                                 int typedColumn = -1);
// Deletes the row shown, when it is still as shown.
Result<void> DeleteSimpleRow(const QString& entry, bool superUser, const db::AsShown& shown);

}  // namespace tarn::central
