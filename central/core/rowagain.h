#pragma once
// A row a screen listed, read again by its row id just before an action on it, and the check
// of the action's write: the control module's lists and records act on the row they showed,
// never on a code or name that another workstation may have given to another row meanwhile.

#include "platform/asshown.h"
#include "platform/db.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tarn::central {

// A listed row read again. Same: the action may go on, and its write checks `shown` again;
// Changed or Gone: the screen says so (db::AsShown::Text) and shows the list as it is now.
struct RowNow {
    db::AsShown::State state = db::AsShown::State::Gone;
    db::AsShown shown;  // what the action's write checks
};

// The row of `table` with the row id, its `columns` compared with the values the list read
// (`listed`, in the same order) in the read of mark `read` (db::AsShown::MarkOf, read before its
// rows): a row added after it under the same row id is Gone. `compared`, when given, names the
// columns the action writes or relies on: the row is compared in those alone, now and in the
// action's write (db::AsShown::comparing), and holds every column. Throws db::DbError as any read.
RowNow ReadRowAgain(db::Connection& c, const QString& table, qint64 rowid, const QStringList& columns, const QVariantList& listed,
                    const db::ReadMark& read, const QString& schema = QStringLiteral("main"), const QStringList& compared = {});

// The record a screen showed (a single row) as it is now, for the screen to show again after a
// refused change: checked under the mark of its own read and read again in the same read, so
// that the row id is read only while it still names the record. Nothing when it does not (the
// record was removed since, whatever row took its row id, or its file's row ids moved): the
// screen keeps the record gone. Throws db::DbError as any read.
std::optional<db::AsShown> ShownNow(db::Connection& c, const db::AsShown& shown, const QString& schema = QStringLiteral("main"));

// Inside the write of an action on a record (its file attached as alias): the text the user
// reads when the record is no longer as shown, naming it by `what`; empty when the action may
// go on. An action given no record as shown acts on nothing.
QString StaleText(db::WriteTx& tx, const QString& alias, const db::AsShown& shown, const QString& what);

// Whether the record changed or went since it was shown (a refused action asks, to know
// whether the screen must read it again); a file that cannot be read is logged and answers no.
bool ShownStale(const QString& path, const db::AsShown& shown);
// The record's state now (Gone for a record not held); throws db::DbError as any read.
db::AsShown::State ShownState(db::Connection& c, const db::AsShown& shown);

}  // namespace tarn::central
