/*
 * Shared behaviour of a library editor: a new entry's texts, the in-place toggle and removal, and
 * the checks that a listed row is still as shown before an action writes or asks. Each write opens
 * one db::WriteTx over the library file, plus the chart of accounts when the library keeps a
 * subsidiary id. It tests the row as shown inside that write through staleText, and only then
 * changes it, so a row another workstation changed or removed in between is refused rather than
 * overwritten. readAgain, rowNow and askAsShown read on read-only connections. StoreNewCode draws
 * a series' next code, raises it above the reserved ones, and inserts the row in the same write.
 */
#include "editor.h"

#include "central/core/centralglobals.h"
#include "central/core/procedures.h"
#include "framework/globals.h"
#include "framework/helpers.h"

namespace tarn::central::library {

// Keeps what the last entry left, pads it with empty texts up to the editor's field count, and
// empties only the first text: previous {"A01","Rice","YES"} with four fields gives
// {"","Rice","YES",""}.
QStringList LibraryEditor::newEntry(const QStringList& previous) const
{
    QStringList f = previous;
    while (f.size() < int(fields().size()))
        f << QString();
    if (!f.isEmpty())
        f[0].clear();
    return f;
}

// The new value comes from the row as listed: a flag the row reads as set writes 0, otherwise 1.
Result<void> LibraryEditor::toggle(const db::Row& row, const db::AsShown& shown, const QString& field)
{
    const QString code = row.text(QStringLiteral("code"));
    try {
        db::WriteTx tx(QStringLiteral("lib"), G().TarnFileDb);
        // Tested inside the write, so nothing can change the row between the test and the update;
        // a non-empty text returns before the UPDATE, and the transaction is never committed.
        if (const QString stale = staleText(tx, QStringLiteral("lib"), shown, row); !stale.isEmpty())
            return Fail(stale);
        tx.exec(QStringLiteral("UPDATE {lib}.%1 SET %2 = ? WHERE rowid = ?").arg(table(), field),
                {row.flag(field) ? 0 : 1, shown.rowid()});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The change was NOT saved."), e));
    }
}

// The in-use refusal is checked before any file is opened. The accounts file joins the write only
// when the library keeps a subsidiary id, so both deletes are committed together by the one tx.
Result<void> LibraryEditor::remove(const db::Row& row, const db::AsShown& shown)
{
    if (Refusal refused = removeRefusal(row))
        return Fail(refused.text);
    const QString code = row.text(QStringLiteral("code"));
    try {
        db::WriteTx::Files files{{QStringLiteral("lib"), G().TarnFileDb}};
        if (keepsSubsidiaryId())
            files.push_back({QStringLiteral("acct"), CG().AcctDb});
        db::WriteTx tx(files);
        if (const QString stale = staleText(tx, QStringLiteral("lib"), shown, row); !stale.isEmpty())
            return Fail(stale);
        // The id in the chart of accounts goes by the row's code; the library row itself goes by
        // row id.
        if (keepsSubsidiaryId())
            tx.exec(QStringLiteral("DELETE FROM {acct}.idcodes WHERE code = ?"), {code});
        tx.exec(QStringLiteral("DELETE FROM {lib}.%1 WHERE rowid = ?").arg(table()), {shown.rowid()});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The entry was NOT removed; nothing was changed."), e));
    }
}

// The text of the first Edit column names the entry; a library with no Edit column falls back to
// its code.
QString LibraryEditor::entryName(const db::Row& row) const
{
    for (const Column& c : columns())
        if (c.role == ColumnRole::Edit)
            return row.text(c.field);
    return row.text(QStringLiteral("code"));
}

namespace {

// Every column the list read, its row id aside.
QStringList listedColumns(const db::Row& listed)
{
    QStringList out;
    // Compared case-blind, so a column the read names ROWID is left out as well.
    for (int i = 0; i < listed.count(); ++i)
        if (listed.name(i).compare(QStringLiteral("rowid"), Qt::CaseInsensitive) != 0)
            out << listed.name(i);
    return out;
}

}  // namespace

// Only a toggle declares columns here: the code and the flipped flag. Every other action returns
// empty, which readAgain takes as every listed column.
QStringList LibraryEditor::relies(RowAction action, const QString& flag) const
{
    if (action == RowAction::Toggle)
        return {QStringLiteral("code"), flag};
    return {};
}

// The expected values come from the listed row itself: in the compared columns, or, when none are
// given, in every listed column but the row id. They go with the row id and the listing's mark to
// ReadRowAgain.
Result<RowNow> LibraryEditor::readAgain(const db::Row& listed, const db::ReadMark& read, const QStringList& compared) const
{
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        const QStringList columns = compared.isEmpty() ? listedColumns(listed) : compared;
        QVariantList values;
        for (const QString& column : columns)
            values << listed[column];
        return ReadRowAgain(c, table(), listed.integer(QStringLiteral("rowid")), columns, values, read);
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The library could not be read."), e));
    }
}

// The state test and the row's read run between one BEGIN and COMMIT, so both see the file at one
// moment.
Result<std::optional<db::Row>> LibraryEditor::rowNow(const db::AsShown& shown) const
{
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        c.exec(QStringLiteral("BEGIN"));
        std::vector<db::Row> rows;
        // A row id that no longer names the shown row reads nothing, so a row added under that id
        // since is never returned.
        if (db::AsShown::StillNamed(ShownState(c, shown)))
            rows = c.rows(QStringLiteral("SELECT rowid AS rowid, * FROM %1 WHERE rowid = ?").arg(table()), {shown.rowid()});
        c.exec(QStringLiteral("COMMIT"));
        return rows.empty() ? std::optional<db::Row>() : std::optional<db::Row>(rows.front());
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The library could not be read."), e));
    }
}

Result<void> LibraryEditor::askAsShown(SaveRequest& r, const QString& question) const
{
    // A new entry (no row) goes straight to the question; an edit first reads the row's state on
    // its own connection.
    if (r.row) {
        // The row as the panel holds it: a row added under its row id since is not it.
        db::AsShown::State state = db::AsShown::State::Gone;
        try {
            db::Connection c = db::Connection::open(G().TarnFileDb, true);
            state = ShownState(c, r.shown);
        } catch (const db::DbError& e) {
            return Fail(WriteFailure(QStringLiteral("The library could not be read."), e));
        }
        // Any state but Same marks the request stale and returns without asking the question.
        if (state != db::AsShown::State::Same)
            return r.refuseStale(db::AsShown::Text(state, entryName(*r.row)));
    }
    // Without a confirm callback the answer counts as Yes; a No is a failure with an empty text.
    if (r.confirm && !r.confirm(question))
        return Fail(QString());
    return Ok();
}

// A failed read answers false; only a read that succeeded and found the row other than Same
// answers true.
bool ItemStale(const LibraryEditor& editor, const db::Row& listed, const db::ReadMark& read, const QStringList& columns)
{
    const Result<RowNow> now = editor.readAgain(listed, read, columns);
    return now && now->state != db::AsShown::State::Same;
}

QString LibraryEditor::staleText(db::WriteTx& tx, const QString& alias, const db::AsShown& shown, const db::Row& row) const
{
    return StaleText(tx, alias, shown, entryName(row));
}

Failure SaveRequest::refuseEmpty(int field, const QString& caption)
{
    // The text begins with kCrLf, before the caption.
    return refuse(field, kCrLf + caption + QStringLiteral(" field should not be empty. Re-check entries."));
}

Failure ReadForSaveFailed(const db::DbError& e)
{
    return Fail(WriteFailure(QStringLiteral("The library could not be read; nothing was saved."), e));
}

Failure SaveFailed(const db::DbError& e)
{
    return Fail(WriteFailure(QStringLiteral("The entry was NOT saved; nothing was changed."), e));
}

QString DuplicateMessage(bool isNew, const QString& name, const QString& recordedAs)
{
    // For example, isNew with "RICE" and "FOOD" gives "Saving Failed! ", two kCrLf, "RICE", two
    // kCrLf, then " is already recorded as FOOD.".
    return (isNew ? QStringLiteral("Saving Failed! ") : QStringLiteral("Updating Failed! ")) + kCrLf + kCrLf + name +
           kCrLf + kCrLf + QStringLiteral(" is already recorded as ") + recordedAs + QStringLiteral(".");
}

QString RecordedType(const QString& table, const QString& description)
{
    db::Connection c = db::Connection::open(G().TarnFileDb, true);
    // Rows whose type is null or empty are skipped; no match gives a null value, whose text is
    // empty.
    return c.value(QStringLiteral("SELECT typedesc FROM %1 WHERE description = ? AND coalesce(typedesc, '') <> '' LIMIT 1").arg(table),
                   {description})
        .toString();
}

QString YesNo(bool on)
{
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

bool IsYes(const QString& text)
{
    // Surrounding spaces and case are ignored: " yes " is true; anything else, empty included, is
    // false.
    return text.trimmed().compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0;
}

qint64 FirstFreeNumber(int kind)
{
    // Only kinds 9 and 14 reserve codes; every other kind starts at 1.
    switch (kind) {
    case 9: return 25;   // departments 1 to 24 are the system's
    case 14: return 2;   // C000000 and C000001 are the system's
    default: return 1;
    }
}

QString StoreNewCode(const db::WriteTx::Files& files, int kind,
                     const std::function<void(db::WriteTx&, const QString& code)>& insert)
{
    // The code is drawn inside the same write that the insert runs in; a throw from either leaves
    // the write uncommitted.
    db::WriteTx tx(files);
    QString code = GetNextCode(tx, kind);
    if (code.isEmpty())
        throw db::DbError(QStringLiteral("no code series of kind %1").arg(kind));
    // A code starting with a digit has no letter; otherwise the first character is kept as the
    // letter and the rest is read as the number.
    const QString letter = code.at(0).isDigit() ? QString() : code.left(1);
    const QString digits = code.mid(letter.size());
    const qint64 floor = FirstFreeNumber(kind);
    // A number below the floor is raised to it, keeping the drawn width: kind 14 drawing "C000001"
    // reads 1 < 2 and stores "C000002"; kind 9 drawing "0000003" stores "0000025".
    if (digits.toLongLong() < floor)
        code = letter + QStringLiteral("%1").arg(floor, digits.size(), 10, QLatin1Char('0'));
    insert(tx, code);
    tx.commit();
    return code;
}

}  // namespace tarn::central::library
