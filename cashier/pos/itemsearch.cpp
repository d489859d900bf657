/*
 * Searches the lab, radiology and other item libraries for active items that carry an account
 * code, returning each hit with its code prefixed by L, R or O so the caller can tell which
 * library it came from, sorted by description.
 */
#include "itemsearch.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/db.h"

namespace tarn::cashier {

std::vector<ItemHit> SearchItems(const QString& text)
{
    const QString t = CleanText(text);
    const QString like = db::likeContains(t);
    QString sql;
    QVariantList params;
    // Each library adds one SELECT, joined by UNION ALL; with search text every part gets its own
    // two LIKE parameters (six in all), and with empty text there are none, so every active item
    // is listed.
    const char* libs[][2] = {{"L", "xLabCode"}, {"R", "xRadioCode"}, {"O", "xOtherCode"}};
    for (const auto& l : libs) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT '%1' || code AS codes, description, typedesc FROM %2 WHERE active <> 0 "
                              "AND coalesce(fscode, '') <> ''")
                   .arg(QLatin1String(l[0]), QLatin1String(l[1]));
        if (!t.isEmpty()) {
            sql += QStringLiteral(" AND (description LIKE ? ESCAPE '\\' OR typedesc LIKE ? ESCAPE '\\')");
            params << like << like;
        }
    }
    sql += QStringLiteral(" ORDER BY description, codes");
    std::vector<ItemHit> out;
    db::Connection c = db::Connection::open(G().TarnFileDb, true);
    c.forEach(sql, params, [&](const db::Row& r) {
        out.push_back({r.text(QStringLiteral("codes")), r.text(QStringLiteral("description")),
                       r.text(QStringLiteral("typedesc"))});
        return true;
    });
    return out;
}

}  // namespace tarn::cashier
