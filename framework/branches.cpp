/*
 * Reads the branch codes of xCorp from the system file, for a chooser's list and for a login's
 * check. Each function opens its own connection and turns a database error into a logged failure
 * rather than an empty answer.
 */
#include "framework/branches.h"

#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

namespace tarn {

Result<QStringList> ReadBranchCodes(const QString& systemDb, bool showDemo)
{
    try {
        db::Connection c = db::Connection::open(systemDb, true);
        QStringList codes;
        for (const db::Row& r : c.rows(QStringLiteral("SELECT branchcode FROM xCorp ORDER BY branchcode"))) {
            const QString code = r.text(QStringLiteral("branchcode"));
            // DEMO is matched in any case, so "demo" or "Demo" is dropped too unless showDemo is
            // set.
            if (code.toUpper() == QLatin1String("DEMO") && !showDemo)
                continue;
            codes << code;
        }
        return codes;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "branch codes not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

Result<bool> BranchExists(const QString& systemDb, const QString& code)
{
    // A blank or all-space code is no branch, and it is answered without opening the file, so this
    // case never fails.
    if (code.trimmed().isEmpty())
        return false;
    try {
        db::Connection c = db::Connection::open(systemDb, true);
        return c.first(QStringLiteral("SELECT 1 FROM xCorp WHERE branchcode = ? COLLATE NOCASE"), {code}).has_value();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "branch" << code << "not looked up:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

}  // namespace tarn
