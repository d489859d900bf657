/*
 * Builds the sales-per-test report into the scratch file's transacts3 table: PutSpecialReport
 * opens one ScratchTx with the cashier, laboratory and radiology ledgers and the item library
 * attached, empties the table, and then fills it in one pass. The pass runs grouped copies for the
 * kinds asked for, puts each library description in place of the ledger's, computes sort keys, and
 * stamps the headers. Rows from earlier runs are always cleared first, so each run reports only
 * its own range. Any database error stops the build before commit and comes back as a failure
 * text.
 */
#include "cashier/core/pertest.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "platform/log.h"


namespace tarn::cashier::reports {

namespace {

// One grouped copy from an item ledger: a row per item code and ledger description. Every
// posted line counts, a cancelled one too (the count is of units posted).
void groupedCopy(ScratchTx& tx, const QString& alias, const QString& codeExpr, const QString& refTest,
                 const QVariantList& range)
{
    // The units posted land in the prices column as count(price). Grouping is on the raw itemcode,
    // while the stored code is codeExpr. For the laboratory and radiology ledgers that adds the
    // letter to the front, so code 000123 of the laboratory ledger is stored as L000123. The two
    // range values bound the dates as start inclusive and end exclusive.
    tx.exec(QStringLiteral("INSERT INTO {s}.transacts3 (refno, itemcode, itemdesc, prices, discounts, amounts) "
                           "SELECT 'POSTED', %1, itemdesc, count(price), ROUND(SUM(COALESCE(discount, 0)), 2), "
                           "ROUND(SUM(COALESCE(amount, 0)), 2) FROM %2.ledger WHERE dates >= ? AND dates < ? AND posted = 1 %3 "
                           "GROUP BY itemcode, itemdesc ORDER BY itemcode, itemdesc")
                .arg(codeExpr, alias, refTest),
            range);
}

}  // namespace

QString PerTestTitle(SaleKind mode)
{
    // Both, and any value outside the three kinds, falls through to the combined title.
    switch (mode) {
    case SaleKind::Cash: return QStringLiteral("Total Cash Sales Per Test/Procedure");
    case SaleKind::Charge: return QStringLiteral("Total Charge Sales Per Test/Procedure");
    case SaleKind::Both: break;
    }
    return QStringLiteral("Total Cash/Charge Sales Per Test/Procedure");
}

Result<BuildOutcome> PutSpecialReport(const RunContext& ctx, SaleKind mode)
{
    BuildOutcome out;
    try {
        ctx.cancelled();  // lets the screen draw its locked state once
        ctx.progress(15);
        // The ScratchTx attaches these four aliases, and the SQL below names the ledgers and the
        // library through them.
        ScratchTx tx(files::Path(files::Db::Temp1), {{QStringLiteral("cash"), G().CashierDb},
                                                     {QStringLiteral("lab"), G().LabInvDb},
                                                     {QStringLiteral("rad"), G().RadInvDb},
                                                     {QStringLiteral("lib"), G().TarnFileDb}});
        // This clears the previous run's rows, so a report never mixes two ranges.
        tx.exec(QStringLiteral("DELETE FROM {s}.transacts3"));
        // DayBounds gives the two values bound to "dates >= ? AND dates < ?" in every grouped
        // copy.
        const QVariantList range = DayBounds(ctx.start, ctx.end);
        const QString cashRef = QStringLiteral("AND upper(ref) = 'OR'");
        const QString chargeRef = QStringLiteral("AND upper(ref) = 'CH'");
        const QString code = QStringLiteral("itemcode");
        // Cash and Both take the receipt lines (ref OR) of the cashier ledger. Progress jumps to
        // 60 when cash is the only kind, and to 26 when charge copies still follow.
        if (mode != SaleKind::Charge) {
            groupedCopy(tx, QStringLiteral("cash"), code, cashRef, range);
            ctx.progress(mode == SaleKind::Cash ? 60 : 26);
        }
        // Charge and Both take the cashier ledger's charge lines (ref CH) and the whole laboratory
        // and radiology ledgers. Those two ledgers carry no ref test, and their codes get the L or
        // R letter.
        if (mode != SaleKind::Cash) {
            groupedCopy(tx, QStringLiteral("cash"), code, chargeRef, range);
            ctx.progress(40);
            groupedCopy(tx, QStringLiteral("lab"), QStringLiteral("'L' || itemcode"), {}, range);
            ctx.progress(60);
            groupedCopy(tx, QStringLiteral("rad"), QStringLiteral("'R' || itemcode"), {}, range);
            ctx.progress(75);
        }

        // Every item by its library description where the library has the code: one update
        // per library, each code found through the library's index.
        const std::pair<QString, QString> libraries[] = {{QStringLiteral("L"), QStringLiteral("xLabCode")},
                                                        {QStringLiteral("R"), QStringLiteral("xRadioCode")},
                                                        {QStringLiteral("O"), QStringLiteral("xOtherCode")}};
        // A row is updated only when its code is exactly the letter followed by six characters,
        // for example L000123. The EXISTS test keeps the ledger's description for codes the
        // library lacks, so the subquery's NULL never blanks them. Where the library repeats a
        // code, the lowest rowid wins.
        for (const auto& [letter, table] : libraries)
            tx.exec(QStringLiteral("UPDATE {s}.transacts3 SET itemdesc = (SELECT x.Description FROM lib.%1 x "
                                   "WHERE x.code = substr(transacts3.itemcode, -6) ORDER BY x.rowid LIMIT 1) "
                                   "WHERE upper(substr(itemcode, 1, 1)) = ? AND itemcode = ? || substr(itemcode, -6) "
                                   "AND EXISTS (SELECT 1 FROM lib.%1 x WHERE x.code = substr(transacts3.itemcode, -6))")
                        .arg(table),
                    {letter, letter});

        // The descriptions' sort keys, once they are the ones printed.
        {
            // Every row and description is collected first, and the keys are written after that,
            // so the read statement is finished before the updates run.
            std::vector<std::pair<qint64, QString>> descriptions;
            db::Statement read = tx.prepare(QStringLiteral("SELECT rowid, itemdesc FROM {s}.transacts3"));
            while (read.next())
                descriptions.emplace_back(read.integer(0), read.text(1));
            db::Statement key = tx.prepare(QStringLiteral("UPDATE {s}.transacts3 SET desckey = ? WHERE rowid = ?"));
            for (const auto& [rowid, description] : descriptions)
                key.bind(0, NameOrderKey(description)).bind(1, rowid).run();
        }

        const qint64 count = tx.value(QStringLiteral("SELECT count(refno) FROM {s}.transacts3")).toLongLong();
        // recordsFound is decided before the filler row below, so the filler never counts as a
        // record.
        out.recordsFound = count > 0;
        // A report of one row gets a filler row of zeros beside it.
        if (count == 1)
            tx.exec(QStringLiteral("INSERT INTO {s}.transacts3 (refno, itemcode, itemdesc, prices, discounts, amounts) "
                                   "VALUES ('POSTED', 'XXXXXX', '', 0, 0, 0)"));
        StampHeaders(tx, ctx.start, ctx.end);
        tx.commit();
        ctx.progress(100);
    } catch (const db::DbError& e) {
        // The commit is not reached on this path; the screen gets the failure text, and the log
        // gets the raw message.
        qCWarning(lcDb) << "sales per test not built:" << e.message;
        return Fail(QStringLiteral("The sales per test report could not be built: ") + BuildFailureReason(e));
    }
    return out;
}

}  // namespace tarn::cashier::reports
