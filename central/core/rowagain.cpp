/*
 * Turns a listed row or a held db::AsShown into a state or a row as it is now. ReadRowAgain builds
 * a held row from the listed values and asks it to read itself. The other functions map a null
 * AsShown to Gone, or to stale, before asking it to check itself. The check runs against a
 * connection, a write transaction's attached alias, or a read-only connection opened on the path.
 */
#include "central/core/rowagain.h"

#include "platform/log.h"

namespace tarn::central {

RowNow ReadRowAgain(db::Connection& c, const QString& table, qint64 rowid, const QStringList& columns, const QVariantList& listed,
                    const db::ReadMark& read, const QString& schema, const QStringList& compared)
{
    RowNow now;
    // mid() cuts the listed values to as many as there are columns, so values listed after the
    // last column are not compared; now() writes the state into now.state.
    std::optional<db::AsShown> shown = db::AsShown::Held(table, rowid, columns, listed.mid(0, columns.size()), read)
                                           .comparing(compared)
                                           .now(c, now.state, schema);
    // A state that no longer names the row returns that state with an empty shown.
    if (!db::AsShown::StillNamed(now.state))
        return now;
    // A state that still names the row but with no row read back is reported as Gone.
    if (!shown) {
        now.state = db::AsShown::State::Gone;
        return now;
    }
    now.shown = std::move(*shown);
    return now;
}

std::optional<db::AsShown> ShownNow(db::Connection& c, const db::AsShown& shown, const QString& schema)
{
    if (shown.isNull())
        return std::nullopt;
    // The state is only an out-parameter for now(); the caller learns only whether a row came
    // back.
    db::AsShown::State state = db::AsShown::State::Gone;
    return shown.now(c, state, schema);
}

QString StaleText(db::WriteTx& tx, const QString& alias, const db::AsShown& shown, const QString& what)
{
    const db::AsShown::State state = shown.isNull() ? db::AsShown::State::Gone : shown.check(tx, alias);
    return db::AsShown::Text(state, what);
}

db::AsShown::State ShownState(db::Connection& c, const db::AsShown& shown)
{
    return shown.isNull() ? db::AsShown::State::Gone : shown.check(c);
}

bool ShownStale(const QString& path, const db::AsShown& shown)
{
    if (shown.isNull())
        return true;
    try {
        db::Connection c = db::Connection::open(path, true);
        return shown.check(c) != db::AsShown::State::Same;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "the record shown could not be read again:" << e.what();
        // A failed read answers "not stale", so the caller does not read the record again.
        return false;
    }
}

}  // namespace tarn::central
