#include "cashier/core/cashledger.h"

#include "framework/files.h"
#include "cashier/core/booklookups.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/money.h"

namespace tarn::cashier::reports {

namespace {

// Replaces a table of the local temp1 by rows of the chart of accounts (the columns both have).
void copyChart(ScratchTx& tx, const QString& table, const QString& where)
{
    QStringList local, server;
    for (const db::Row& r : tx.rows(QStringLiteral("PRAGMA main.table_info(") + table + QStringLiteral(")")))
        local << r.text(QStringLiteral("name")).toLower();
    for (const db::Row& r : tx.rows(QStringLiteral("PRAGMA acct.table_info(") + table + QStringLiteral(")")))
        if (local.contains(r.text(QStringLiteral("name")).toLower()))
            server << r.text(QStringLiteral("name"));
    tx.exec(QStringLiteral("DELETE FROM {s}.") + table);
    tx.exec(QStringLiteral("INSERT INTO {s}.") + table + QStringLiteral(" (") + server.join(u',') + QStringLiteral(") SELECT ") +
            server.join(u',') + QStringLiteral(" FROM acct.") + table + where + QStringLiteral(" ORDER BY rowid"));
}

// The chart's cash accounts 1101, 1102 and 1103.
void RunAcctSql(ScratchTx& tx)
{
    copyChart(tx, QStringLiteral("fscodes"), QStringLiteral(" WHERE code IN ('1101', '1102', '1103')"));
}

// The subsidiary ids the ledger's lines name. The chart holds one per client (hundreds of
// thousands): copying all of them cost a report more than everything else it does.
void PutIDCodes(ScratchTx& tx)
{
    copyChart(tx, QStringLiteral("idcodes"),
              QStringLiteral(" WHERE code IN (SELECT idcode FROM {s}.transacts WHERE idcode <> '')"));
}

// A document table of the books copied into transacts2 for the range; a table the books do
// not have adds nothing.
struct DocumentSource {
    const char* table;
    const char* refno;
    const char* explanation;
    const char* checkno;
    const char* date;
};

const DocumentSource kDocuments[] = {
    {"officialreceipt", "orno", "payor", "NULL", "ordate"},
    {"cashinvoice", "cino", "payor", "NULL", "cidate"},
    {"cminvoice", "cmno", "'Sales Return from ' || COALESCE(cino, '')", "NULL", "cmdate"},
    {"cdvoucher", "cvno", "explanation", "NULL", "cvdate"},
    {"arvoucher", "arno", "explanation", "caseno", "ardate"},
    {"amvoucher", "amno", "'Sales Return from ' || COALESCE(arno, '')", "caseno", "amdate"},
    {"apvoucher", "apno", "explanation", "NULL", "apdate"},
    {"glvoucher", "jvno", "explanation", "NULL", "jvdate"},
};
const int kDocumentProgress[] = {5, 15, 25, 35, 40, 45, 60, 65};

}  // namespace

Result<BuildOutcome> PutTransaction(const RunContext& ctx)
{
    BuildOutcome out;
    const QDate dayBefore = ctx.start.addDays(-1);
    const QString before = dates::Iso(dayBefore);
    try {
        ScratchTx tx(files::Path(files::Db::Temp1), {{QStringLiteral("book"), G().BookDb}, {QStringLiteral("acct"), G().MainAcctDb}});
        RunAcctSql(tx);
        ctx.progress(20);
        tx.exec(QStringLiteral("DELETE FROM {s}.transacts"));
        ctx.progress(30);
        tx.exec(QStringLiteral("DELETE FROM {s}.transacts2"));
        ctx.progress(40);

        // Only the rows of the local cash accounts are kept in the end: the range's posted lines
        // of 1101, 1102 and 1103 that the chart has.
        const QString cashCodes = QStringLiteral("(SELECT code FROM {s}.fscodes WHERE code IN ('1101', '1102', '1103'))");
        const QVariantList range = DayBounds(ctx.start, ctx.end);
        CopyCashLines(tx, ctx.start, ctx.end);
        tx.exec(QStringLiteral("DELETE FROM {s}.transacts WHERE fscode NOT IN (SELECT code FROM {s}.fscodes)"));
        PutIDCodes(tx);

        // The forwarded balances, from the cut-off up to the day before: the petty cash fund
        // (1301) and the cash on hand (the chart's cash accounts), in one read of the journal's
        // covering index of cash lines.
        const QDate cut = CutOffDate();
        const QVariantList forwarded = {dates::Iso(cut), dates::Iso(ctx.start)};
        const auto groups = tx.rows(QStringLiteral("SELECT fscode, SUM(CAST(ROUND(COALESCE(debit, 0) * 100) AS INTEGER)) AS d, "
                                                   "SUM(CAST(ROUND(COALESCE(credit, 0) * 100) AS INTEGER)) AS c, "
                                                   "fscode IN ") + cashCodes + QStringLiteral(" AS cash "
                                                   "FROM book.ledger INDEXED BY ledger_cash WHERE posted = 1 "
                                                   "AND fscode IN ('1101', '1102', '1103', '1301') AND dates >= ? AND dates < ? "
                                                   "GROUP BY fscode"),
                                    forwarded);
        money::Cents petty = 0;
        for (const db::Row& g : groups)
            if (g.text(QStringLiteral("fscode")) == QLatin1String("1301"))
                petty += g.integer(QStringLiteral("d")) - g.integer(QStringLiteral("c"));
        if (petty != 0)
            tx.exec(QStringLiteral("INSERT INTO {s}.transacts (refno, particulars, dates, fscode, idcode, debit, credit) "
                                   "VALUES ('PETTY', '--PETTY--', ?, '1101', '', ?, 0)"),
                    {before, money::ToDouble(petty)});
        tx.exec(QStringLiteral("INSERT INTO {s}.transacts (refno, dates, fscode, idcode, debit, credit) "
                               "SELECT refno, dates, 'YYYY', '', debit, credit FROM book.ledger "
                               "WHERE posted = 1 AND fscode = '1301' AND dates >= ? AND dates < ? ORDER BY dates, rowid"),
                range);

        // The forwarded cash on hand: one row of the cash accounts' sums up to the day before.
        money::Cents debit = 0, credit = 0;
        qint64 done = 0;
        for (const db::Row& g : groups) {
            if (ctx.cancelled()) {
                out.cancelled = true;
                tx.commit();
                return out;
            }
            ctx.progress(Percent(++done, qint64(groups.size())));
            if (!g.flag(QStringLiteral("cash")))
                continue;
            debit += g.integer(QStringLiteral("d"));
            credit += g.integer(QStringLiteral("c"));
        }
        if (debit + credit > 0)
            tx.exec(QStringLiteral("INSERT INTO {s}.transacts (refno, dates, fscode, idcode, debit, credit) "
                                   "VALUES ('BEGBAL', ?, '1101', '', ?, ?)"),
                    {before, money::ToDouble(debit), money::ToDouble(credit)});

        ctx.progress(0);
        const auto tables = tx.rows(QStringLiteral("SELECT lower(name) AS name FROM book.sqlite_master WHERE type = 'table'"));
        QStringList present;
        for (const db::Row& r : tables)
            present << r.text(QStringLiteral("name"));
        for (int i = 0; i < int(std::size(kDocuments)); ++i) {
            const DocumentSource& d = kDocuments[i];
            if (present.contains(QString::fromLatin1(d.table))) {
                tx.exec(QStringLiteral("INSERT INTO {s}.transacts2 (refno, explanation, encoder, checkno) SELECT %1, %2, encoder, %3 "
                                       "FROM book.%4 WHERE %5 >= ? AND %5 < ?")
                            .arg(QLatin1String(d.refno), QLatin1String(d.explanation), QLatin1String(d.checkno),
                                 QLatin1String(d.table), QLatin1String(d.date)),
                        range);
            } else {
                qCWarning(lcDb) << "cash ledger: the books have no" << d.table;
            }
            ctx.progress(kDocumentProgress[i]);
        }
        tx.exec(QStringLiteral("INSERT INTO {s}.transacts2 (refno, explanation) VALUES ('PETTY', 'Forwarded Petty Cash Fund...')"));
        tx.exec(QStringLiteral("INSERT INTO {s}.transacts2 (refno, explanation) VALUES ('BEGBAL', 'Forwarded Cash On Hand...')"));
        ctx.progress(70);
        tx.exec(QStringLiteral("UPDATE {s}.transacts SET fscode = '1101', particulars = '--PETTY--' WHERE fscode = 'YYYY'"));
        tx.exec(QStringLiteral("UPDATE {s}.transacts SET fscode = '1101' WHERE fscode = '1102' OR fscode = '1103'"));
        ctx.progress(75);
        tx.exec(QStringLiteral("DELETE FROM {s}.fscodes WHERE code = 'XXXX'"));
        tx.exec(QStringLiteral("INSERT INTO {s}.fscodes (code, description) VALUES ('XXXX', 'Beginning Balance')"));
        ctx.progress(80);
        StampHeaders(tx, ctx.start, ctx.end);
        ctx.progress(85);
        // Each row takes its document's explanation and encoder in the write that marks it, so
        // the report reads its rows alone (two lookups a row, on each of its two reads, cost
        // it half its speed).
        tx.exec(QStringLiteral("UPDATE {s}.transacts SET refno2 = 'POSTED', idcode = '', (explanation, encoder) = "
                               "(SELECT t2.explanation, t2.encoder FROM {s}.transacts2 t2 WHERE t2.refno = transacts.refno LIMIT 1)"));
        out.recordsFound = tx.value(QStringLiteral("SELECT count(*) FROM {s}.transacts")).toLongLong() > 0;
        tx.commit();
        ctx.progress(100);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "cash ledger not built:" << e.message;
        return Fail(QStringLiteral("The cash on hand ledger could not be built: ") + BuildFailureReason(e));
    }
    if (!out.recordsFound) {
        if (ctx.oneDay())
            out.message = QStringLiteral("\nCash On Hand has no entry on ") + AbbreviatedDate(ctx.start) + QStringLiteral(".");
        else
            out.message = QStringLiteral("Cash On Hand has no entry on...\n\n") + AbbreviatedDate(ctx.start) +
                          QStringLiteral("\n up to \n") + AbbreviatedDate(ctx.end) + QStringLiteral(".");
    }
    return out;
}

}  // namespace tarn::cashier::reports
