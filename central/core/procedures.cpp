/*
 * Numbers new library codes, checks whether a code is held by transaction files, builds account
 * titles from the chart of accounts, and maps report numbers to a report name and its work file.
 * kKinds gives each code series its table, numbering rule, letter and width. GetNextCode reads the
 * highest code inside the caller's write, and StoreWithNextCode inserts under the new code in that
 * same write before committing.
 */
#include "procedures.h"

#include "centralglobals.h"
#include "framework/globals.h"
#include "framework/files.h"

#include "platform/log.h"

namespace tarn::central {

namespace {

struct CodeKind {
    int kind;
    const char* table;
    bool lastSix;   // numbered by the value of the last six characters
    const char* letter;
    int digits;
    bool skipTop;   // other charges: 999999 and 999998 never count
};

// E.g. kind 8 codes are the prefix, "S" and six digits, numbered from the last six characters of
// the stored codes.
const CodeKind kKinds[] = {
    {7, "xItemCode", false, "", 6, false},   {8, "xSuppliers", true, "S", 6, false},
    {9, "xDepartments", false, "", 7, false}, {10, "xLabCode", false, "", 6, false},
    {11, "xRadioCode", false, "", 6, false}, {12, "xOtherCode", false, "", 6, true},
    {13, "xDoctors", true, "D", 6, false},   {14, "xChargeTo", true, "C", 6, false},
};

// A kind not in the table gives null, which NextCodeTable turns into an empty name, GetNextCode
// into an empty code and StoreWithNextCode into a thrown error.
const CodeKind* kindOf(int kind)
{
    for (const CodeKind& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

}  // namespace

QString NextCodeTable(int kind)
{
    const CodeKind* k = kindOf(kind);
    return k ? QString::fromLatin1(k->table) : QString();
}

QString GetNextCode(db::WriteTx& tx, int kind, const QString& prefix)
{
    const CodeKind* k = kindOf(kind);
    if (!k)
        return {};
    // The highest value counts by its leading digits, as the old engine's val() read a code.
    const QString column = k->lastSix ? QStringLiteral("substr(code, -6)") : QStringLiteral("code");
    // SQLite's CAST takes the leading digits, so "0042AB" counts as 42. For kind 8 with stored
    // codes ending in 000041 and 000007, max is 41.
    QString sql = QStringLiteral("SELECT max(CAST(trim(%1) AS INTEGER)) FROM {lib}.%2").arg(column, QString::fromLatin1(k->table));
    if (k->skipTop)
        sql += QStringLiteral(" WHERE code <> '999999' AND code <> '999998'");
    const QVariant top = tx.value(sql);
    // An empty table or one with no numeric codes gives null, so numbering starts at 1: kind 9
    // then yields the prefix followed by "0000001".
    const qint64 next = top.isNull() ? 1 : top.toLongLong() + 1;
    // The width is a minimum: zeros pad up to it, and a number longer than digits is written
    // whole.
    return prefix + QString::fromLatin1(k->letter) + QStringLiteral("%1").arg(next, k->digits, 10, QLatin1Char('0'));
}

QString StoreWithNextCode(const QString& tarnFileDb, int kind, const QString& prefix,
                          const std::function<void(db::WriteTx&, const QString& code)>& insert)
{
    // An unknown kind throws before the write opens, so nothing is stored under an empty code.
    if (!kindOf(kind))
        throw db::DbError(QStringLiteral("no code series of kind %1").arg(kind));
    db::WriteTx tx(QStringLiteral("lib"), tarnFileDb);
    const QString code = GetNextCode(tx, kind, prefix);
    // commit is reached only when insert returns without throwing.
    insert(tx, code);
    tx.commit();
    return code;
}

// Kinds 1 to 3 are the procedure modes and 4 the items; any other kind has no sources and counts
// as unused.
bool ItemNotUsed(const QString& code, int kind)
{
    const Globals& g = G();
    const CentralGlobals& c = CG();
    struct Source {
        QString path;
        const char* table;
        const char* column;
        const char* letter;  // the cashier ledger: the item's letter
    };
    std::vector<Source> sources;
    switch (kind) {
    case 1:
        sources = {{g.CashierDb, "ledger", "itemcode", "L"}, {g.LabInvDb, "ledger", "itemcode", nullptr},
                   {c.TarnLaboDb, "laboratory", "code", nullptr}, {c.OrdersDb, "labs", "code", nullptr}};
        break;
    case 2:
        sources = {{g.CashierDb, "ledger", "itemcode", "R"}, {g.RadInvDb, "ledger", "itemcode", nullptr},
                   {c.TarnXrayDb, "xray", "code", nullptr}, {c.OrdersDb, "rads", "code", nullptr}};
        break;
    case 3:
        sources = {{g.CashierDb, "ledger", "itemcode", "O"}, {c.TarnMiscDb, "miscellaneous", "code", nullptr}};
        break;
    case 4:
        sources = {{c.InventDb, "ledger", "itemcode", nullptr}, {c.OrdersDb, "items", "code", nullptr},
                   {c.TarnMediDb, "medicine", "code", nullptr}, {c.PoReqDb, "podetails", "itemcode", nullptr}};
        break;
    default:
        return true;
    }
    for (const Source& s : sources) {
        // The last six characters are compared, so a stored value with leading letters still
        // matches the code. For the cashier ledger the first character must also be the item's
        // letter, which keeps a laboratory and a radiology item with the same six characters
        // apart.
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE substr(%2, -6) = ?").arg(QString::fromLatin1(s.table),
                                                                                      QString::fromLatin1(s.column));
        QVariantList params{code};
        if (s.letter) {
            sql += QStringLiteral(" AND upper(substr(%1, 1, 1)) = ?").arg(QString::fromLatin1(s.column));
            params << QString::fromLatin1(s.letter);
        }
        sql += QStringLiteral(" LIMIT 1");
        try {
            db::Connection conn = db::Connection::open(s.path, true);
            if (conn.value(sql, params).isValid())
                return false;
        } catch (const db::DbError& e) {
            qCWarning(lcDb) << "in-use check: source not readable, code counts as used:" << e.what();
            return false;
        }
    }
    return true;
}

QString GetAccountText(const QString& account, const QString& id)
{
    QString t, i;
    try {
        db::Connection conn = db::Connection::open(CG().AcctDb, true);
        t = conn.value(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {account}).toString();
        i = conn.value(QStringLiteral("SELECT description FROM idcodes WHERE code = ?"), {id}).toString();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "chart of accounts not readable:" << e.what();
    }
    // Both titles give "account - id"; one alone is returned as it stands, and none, or an
    // unreadable chart, gives an empty string.
    if (!t.isEmpty() && !i.isEmpty())
        return t + QStringLiteral(" - ") + i;
    return t.isEmpty() ? i : t;
}

// ProcedureEditor's report numbers 11 + mode give 12 to 14, labproc, radproc and othproc; the
// doctor and HMO editors use 17 and 18.
std::optional<ReportEntry> CentralReport(int number)
{
    const QString temp2 = files::Path(files::Db::Temp2);
    const QString temp1 = files::Path(files::Db::Temp1);
    switch (number) {
    case 8: return ReportEntry{QStringLiteral("offitem"), temp2};
    case 9: return ReportEntry{QStringLiteral("suplist"), temp2};
    case 10: return ReportEntry{QStringLiteral("deplist"), temp2};
    case 12: return ReportEntry{QStringLiteral("labproc"), temp2};
    case 13: return ReportEntry{QStringLiteral("radproc"), temp2};
    case 14: return ReportEntry{QStringLiteral("othproc"), temp2};
    case 15: return ReportEntry{QStringLiteral("logger1"), temp1};
    case 16: return ReportEntry{QStringLiteral("logger2"), temp1};
    case 17: return ReportEntry{QStringLiteral("doclist"), temp2};
    case 18: return ReportEntry{QStringLiteral("hmolist"), temp2};
    default: return std::nullopt;
    }
}

}  // namespace tarn::central
