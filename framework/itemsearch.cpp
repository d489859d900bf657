#include "itemsearch.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/searchkey.h"
#include "platform/db.h"
#include "platform/dbstatement.h"

namespace tarn::search {

std::vector<ItemRow> SearchItems(const QString& typed)
{
    const QString key = FoldKey(CleanText(typed));
    // The libraries hold a few thousand items: each is read once, its folded columns
    // compared in memory by SQLite, which takes well under a millisecond.
    const QString part = QStringLiteral(
        "SELECT '%1' || code AS codes, description, typedesc, phic FROM %2 WHERE (instr(desckey, ?) > 0 OR "
        "instr(typekey, ?) > 0) AND active <> 0 AND fscode <> ''");
    // Each library's codes are its own (a unique index) and its letter sets them apart from the
    // others', so the three parts never share a row: they are joined without a search for
    // repeats.
    const QString sql = part.arg(QStringLiteral("L"), QStringLiteral("xLabCode")) + QStringLiteral(" UNION ALL ") +
                        part.arg(QStringLiteral("R"), QStringLiteral("xRadioCode")) + QStringLiteral(" UNION ALL ") +
                        part.arg(QStringLiteral("O"), QStringLiteral("xOtherCode")) +
                        QStringLiteral(" ORDER BY description, codes");
    db::Connection c = db::Connection::open(G().TarnFileDb, true);
    // Read by position: a short text lists most of the library, and a record of named values
    // per item cost a third again of the reading itself.
    db::Statement st(c, sql);
    st.bindAll({key, key, key, key, key, key});
    std::vector<ItemRow> out;
    while (st.next())
        out.push_back({st.text(0), st.text(1), st.text(2), st.flag(3)});
    return out;
}

}  // namespace tarn::search
