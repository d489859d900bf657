#include "itemsearch.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/searchkey.h"
#include "platform/db.h"

namespace tarn::search {

std::vector<ItemRow> SearchItems(const QString& typed)
{
    const QString key = FoldKey(CleanText(typed));
    // The libraries hold a few thousand items: each is read once, its folded columns
    // compared in memory by SQLite, which takes well under a millisecond.
    const QString part = QStringLiteral(
        "SELECT '%1' || code AS codes, description, typedesc, phic FROM %2 WHERE (instr(desckey, ?) > 0 OR "
        "instr(typekey, ?) > 0) AND active <> 0 AND fscode <> ''");
    const QString sql = part.arg(QStringLiteral("L"), QStringLiteral("xLabCode")) + QStringLiteral(" UNION ") +
                        part.arg(QStringLiteral("R"), QStringLiteral("xRadioCode")) + QStringLiteral(" UNION ") +
                        part.arg(QStringLiteral("O"), QStringLiteral("xOtherCode")) +
                        QStringLiteral(" ORDER BY description, codes");
    db::Connection c = db::Connection::open(G().TarnFileDb, true);
    std::vector<ItemRow> out;
    for (const db::Row& r : c.rows(sql, {key, key, key, key, key, key}))
        out.push_back({r.text(QStringLiteral("codes")), r.text(QStringLiteral("description")),
                       r.text(QStringLiteral("typedesc")), r.flag(QStringLiteral("phic"))});
    return out;
}

}  // namespace tarn::search
