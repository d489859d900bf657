#include "framework/branches.h"

#include "platform/db.h"

namespace tarn {

QStringList ReadBranchCodes(const QString& systemDb, bool showDemo)
{
    db::Connection c = db::Connection::open(systemDb, true);
    QStringList codes;
    for (const db::Row& r : c.rows(QStringLiteral("SELECT branchcode FROM xCorp ORDER BY branchcode"))) {
        const QString code = r.text(QStringLiteral("branchcode"));
        if (code.toUpper() == QLatin1String("DEMO") && !showDemo)
            continue;
        codes << code;
    }
    return codes;
}

bool BranchExists(const QString& systemDb, const QString& code)
{
    if (code.trimmed().isEmpty())
        return false;
    db::Connection c = db::Connection::open(systemDb, true);
    return c.first(QStringLiteral("SELECT 1 FROM xCorp WHERE branchcode = ? COLLATE NOCASE"), {code}).has_value();
}

}  // namespace tarn
