/*
 * Tests a name against typed text in C++ and, through SQLite functions registered on a connection,
 * in SQL. Both sides fold the text with FoldKey and then compare it by start, by content or by
 * end, so the NameFits test and a query built with NameFitsSql give the same rows. UseNameRule
 * must run on a connection before any of that SQL is run on it.
 */
#include "framework/namefilter.h"

#include "framework/searchkey.h"
#include "platform/db.h"
#include "platform/sqlitehandle.h"

#include <sqlite3.h>

namespace tarn::search {

namespace {

QString textArg(sqlite3_value* v)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // A NULL value comes back as a null QString, so a NULL name is taken as an empty one. The
    // length is read in bytes, the same unit fromUtf8 counts in.
    return data ? QString::fromUtf8(data, sqlite3_value_bytes(v)) : QString();
}

void deleteKey(void* p)
{
    // SQLite calls this to free the heap copy of the folded typed text once it discards its cached
    // value.
    delete static_cast<QString*>(p);
}

bool keysFit(const QString& name, const QString& typed, Fit how)
{
    switch (how) {
    case Fit::StartsWith: return name.startsWith(typed);
    case Fit::Contains: return name.contains(typed);
    case Fit::EndsWith: return name.endsWith(typed);
    }
    // A third SQL argument outside the three kinds, such as 7, fits no name.
    return false;
}

// The typed text is the same for every row of a statement: folded once and kept by SQLite
// with the statement's argument (SQLite keeps nothing for a value that changes by row).
void nameFitsFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QString local;
    const QString* typed = static_cast<const QString*>(sqlite3_get_auxdata(ctx, 1));
    if (!typed) {
        local = FoldKey(textArg(argv[1]));
        typed = &local;
        // SQLite gets its own copy, because it may free that copy before this call returns, while
        // typed goes on pointing at local.
        sqlite3_set_auxdata(ctx, 1, new QString(local), deleteKey);
    }
    // With the name "NÚÑEZ", the typed text "nú" and StartsWith, this compares "núñez" with "nú"
    // and returns 1.
    sqlite3_result_int(ctx, keysFit(FoldKey(textArg(argv[0])), *typed, Fit(sqlite3_value_int(argv[2]))) ? 1 : 0);
}

void foldKeyFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // NULL stays NULL here instead of folding to an empty key.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray key = FoldKey(textArg(argv[0])).toUtf8();
    // SQLite copies the bytes, since key is destroyed when the function returns.
    sqlite3_result_text(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool NameFits(const QString& name, const QString& typed, Fit how)
{
    return keysFit(FoldKey(name), FoldKey(typed), how);
}

QString NameFitsSql(const QString& column, Fit how)
{
    // For example, ("description", Fit::Contains) gives "tarn_namefits(description, ?, 1)". The
    // column is put into the SQL as it is given, without quoting.
    return QStringLiteral("tarn_namefits(%1, ?, %2)").arg(column).arg(int(how));
}

void UseNameRule(db::Connection& c)
{
    sqlite3* h = db::NativeHandle(c.handle());
    if (!h)
        throw db::DbError(QStringLiteral("The names cannot be searched on this connection."), c.path());
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(h, "tarn_namefits", 3, flags, nullptr, nameFitsFn, nullptr, nullptr, nullptr);
    // The second function is registered only if the first was, so the first failure code is the
    // one reported.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "tarn_foldkey", 1, flags, nullptr, foldKeyFn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errstr(rc)), c.path(), rc);
}

}  // namespace tarn::search
