/*
 * Records sales as official receipts and charges as invoices (arvoucher), and later re-dates,
 * unposts or re-reads such documents. A posting first calls prepare on separate read connections,
 * which reads the basket, the income accounts, the account titles and the client's record, and
 * refuses early on bad input. It then opens one WriteTx over the files that filesOf picks and
 * checks that the client (and, for a charge, the company) is still as chosen. Next it draws the
 * document number and writes through writeReceipt or writeCharge. These use LineWriter for client
 * copies, examination records and order settlement, and PutIntoAccount for the book ledger. The
 * posting keeps the header row as an AsShown and commits. Only after that does
 * rememberRequestingDoctor write the client file on its own. g_observer is shared state: every
 * read connection and posting write opened here is reported to it.
 */
#include "posting.h"

#include "cashier/core/basket.h"
#include "cashier/core/documents.h"
#include "framework/examkinds.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringList>
#include <cmath>
#include <map>
#include <set>

namespace tarn::cashier {

using money::Cents;

namespace {

// Set by SetPostingObserver; openRead and observeWrite call whichever callbacks it holds.
std::optional<PostingObserver> g_observer;

const QString kBook = QStringLiteral("book");
const QString kCash = QStringLiteral("cash");
const QString kLabInv = QStringLiteral("labinv");
const QString kRadInv = QStringLiteral("radinv");
const QString kOrders = QStringLiteral("orders");
const QString kData = QStringLiteral("data");
// One connection attaches at most eleven files.
constexpr size_t kFilesPerWrite = 11;

// Every read connection of this file is opened here, so an observer sees each one.
db::Connection openRead(const QString& path)
{
    db::Connection c = db::Connection::open(path, true);
    if (g_observer && g_observer->readOpened)
        g_observer->readOpened(c);
    return c;
}

// The basket's lines in stored order (a charge) or by type and description (a receipt).
std::vector<BasketLine> readBasket(const QString& basketDb, bool receiptOrder)
{
    // An empty basket path falls back to the Temp3Db file.
    db::Connection c = openRead(basketDb.isEmpty() ? G().Temp3Db : basketDb);
    return ReadBasketLines(c, receiptOrder ? BasketOrder::Receipt : BasketOrder::Stored);
}

void observeWrite(db::WriteTx& tx, const db::WriteTx::Files& files)
{
    if (g_observer && g_observer->writeOpened)
        g_observer->writeOpened(tx, files);
}

QChar letterOf(const QString& code)
{
    // An empty code gives a null QChar, which matches none of L, R or O.
    return code.isEmpty() ? QChar() : code.at(0).toUpper();
}

bool wholeUnits(double qty)
{
    // The quantity must be within 1e-9 of a whole number from 1 to 100000. So 2.0 passes, while
    // 2.5 and 0 fail.
    return qty >= 1 && std::fabs(qty - std::round(qty)) < 1e-9 && qty <= 100000;
}

// The sale's one gross discount is the first stored row's, whatever order the lines are in.
QString accCode(db::Connection& lib, const char* table, const QString& code, const QString& fallback)
{
    // The result has three cases. If the code is not in the library, it is an empty string. If the
    // row's fscode is NULL or blank, it is the fallback income account. Otherwise it is the stored
    // fscode.
    auto row = lib.first(QStringLiteral("SELECT fscode FROM %1 WHERE code = ?").arg(QLatin1String(table)), {code});
    if (!row)
        return {};
    const QVariant v = row->at(0);
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return fallback;
    return v.toString();
}

QString accCodeOfLine(db::Connection& lib, const BasketLine& l)
{
    // The first letter picks the library table and its fallback account, and the last six
    // characters are looked up there. So L000123 searches xLabCode for 000123, and any other
    // letter gives an empty account.
    const QString six = l.code.right(6);
    switch (letterOf(l.code).unicode()) {
    case 'L': return accCode(lib, "xLabCode", six, acct::LabIncome);
    case 'R': return accCode(lib, "xRadioCode", six, acct::RadIncome);
    case 'O': return accCode(lib, "xOtherCode", six, acct::OtherIncome);
    default: return {};
    }
}

QString withoutSql(const QString& message)
{
    // Everything from the first " [" on is dropped, unless that is where the text starts. The rest
    // is trimmed.
    const qsizetype cut = message.indexOf(QStringLiteral(" ["));
    return (cut > 0 ? message.left(cut) : message).trimmed();
}

QString notPosted(const QString& what, const db::DbError& e)
{
    // Waiting for another workstation, the words name the file and say that nothing was stored.
    if (e.busy())
        return what + QStringLiteral(" was NOT posted.\n\n") + db::SaveFailureReason(e);
    QString reason = withoutSql(e.message);
    if (!e.path.isEmpty())
        reason += QStringLiteral("\n(") + e.path + QLatin1Char(')');
    return what + QStringLiteral(" was NOT posted. Nothing of it was recorded.\n\n") + reason;
}

// What a posting reads before its write opens: the basket, the income accounts, the account
// titles and the client's record.
struct Prepared {
    std::vector<BasketLine> lines;
    // These are index-aligned with lines, and an entry is empty where the item's code is not in
    // the library.
    std::vector<QString> incomeAccounts;  // per line
    Totals totals;
    AccountTitles titles;
    // This is read only when there are laboratory or radiology lines; otherwise, and when no
    // client has the number, it stays empty and no client copy is written.
    std::optional<db::Row> patient;
    std::set<files::Db> resultDbs;  // of the examination units
    bool hasLab = false;
    bool hasRad = false;
    bool hasOther = false;
    // Non-empty means the posting is refused before any write is opened.
    QString error;
};

Prepared prepare(const SaleContext& ctx, bool receiptOrder, const QStringList& extraAccounts)
{
    // The checks run in a fixed order: an empty basket first, then the amount cap, then the
    // whole-unit rule. Only then are the accounts and titles read, so a refused sale reads no
    // library or account file.
    Prepared p;
    const QString basket = ctx.BasketDb.isEmpty() ? G().Temp3Db : ctx.BasketDb;
    p.lines = readBasket(basket, receiptOrder);
    if (p.lines.empty()) {
        p.error = QStringLiteral("There are no items to post.");
        return p;
    }
    if (const Result<> within = CheckAmountCap(p.lines); !within) {
        p.error = within.error();
        return p;
    }
    p.totals = TotalsOf(p.lines);
    for (const BasketLine& l : p.lines) {
        const QChar c = letterOf(l.code);
        if ((c == QLatin1Char('L') || c == QLatin1Char('R')) && !wholeUnits(l.qty)) {
            p.error = QStringLiteral("Laboratory and radiology items are sold in whole units only.\n"
                                     "Correct the quantity of:\n\n") +
                      l.description + QStringLiteral(" (QTY ") + QString::number(l.qty) + QLatin1Char(')');
            return p;
        }
        p.hasLab |= c == QLatin1Char('L');
        p.hasRad |= c == QLatin1Char('R');
        p.hasOther |= c == QLatin1Char('O');
        if (const auto db = exams::ResultDb(exams::OfLine(l.code, l.genericdesc)))
            p.resultDbs.insert(*db);
    }
    // The list holds the posting's own accounts first and then one income account per line.
    // Duplicates and empty codes may repeat, because ReadAccountTitles looks each code up once.
    QStringList codes = extraAccounts;
    {
        // The library connection lives only inside this block, so it is closed before the account
        // titles are read.
        db::Connection lib = openRead(G().TarnFileDb);
        for (const BasketLine& l : p.lines) {
            p.incomeAccounts.push_back(accCodeOfLine(lib, l));
            codes << p.incomeAccounts.back();
        }
    }
    p.titles = ReadAccountTitles(codes);
    if (p.hasLab || p.hasRad) {
        db::Connection main = openRead(G().MainDataDb);
        p.patient = main.first(QStringLiteral("SELECT * FROM patient WHERE accno = ?"), {ctx.CurrentClientNo});
        if (p.patient) {
            // The client copies carry the requesting doctor typed for this sale.
            QSqlRecord rec = p.patient->record();
            // Only this in-memory copy changes here. The client file itself is written later, by
            // rememberRequestingDoctor.
            rec.setValue(QStringLiteral("landline"), CleanText(ctx.RequestingDoctor));
            p.patient = db::Row(rec);
        }
    }
    return p;
}

// Read while the sale holds the books: an edit that gives a client another number writes the
// books in the same change, so the number found here is still the client's when the sale is
// recorded. A sale begun before such an edit (or before the client was deleted) is refused:
// its payor, invoice and examination records would name a number no client has.
QString clientNumberGone(db::Connection& main, const SaleContext& ctx, const QString& what)
{
    // This checks only that some client still holds the number; names are not compared.
    if (main.first(QStringLiteral("SELECT 1 FROM patient WHERE accno = ?"), {ctx.CurrentClientNo}))
        return {};
    return what + QStringLiteral(" was NOT posted. Nothing of it was recorded.\n\nNo client has the number ") +
           ctx.CurrentClientNo + QStringLiteral(" any more: the client was given another number or deleted since the sale "
                                                "began. Choose the client again.");
}

QString clientNotAsChosenText(const SaleContext& ctx, const QString& what, db::AsShown::State state)
{
    // Same gives an empty text. Gone and Compacted have their own words, and any other state reads
    // as a change.
    if (state == db::AsShown::State::Same)
        return {};
    const QString client = QStringLiteral("The record of ") + ctx.CurrentClientName + QStringLiteral(" (") +
                           ctx.CurrentClientNo + QStringLiteral(")");
    return what + QStringLiteral(" was NOT posted. Nothing of it was recorded.\n\n") + client +
           (state == db::AsShown::State::Gone
                ? QStringLiteral(" is no longer there: it was removed at another workstation since the sale began.")
            : state == db::AsShown::State::Compacted
                ? QStringLiteral(" cannot be found as it was chosen: its file was compacted at another workstation since "
                                 "the sale began, and the compaction moved its rows.")
                : QStringLiteral(" was changed at another workstation since the sale began: the number may belong to "
                                 "another client now.")) +
           QStringLiteral("\nChoose the client again.");
}

// The client chosen for the sale as the client file holds him now, read on its own connection:
// the refusal's words, empty when he is as chosen.
QString chosenClientRead(db::Connection& main, const SaleContext& ctx, const QString& what)
{
    // With a chosen-client snapshot, the row is compared as shown. Without one, only the number's
    // existence can be checked.
    return ctx.Client ? clientNotAsChosenText(ctx, what, ctx.Client->check(main)) : clientNumberGone(main, ctx, what);
}

// The client chosen for the sale, checked inside the sale's write: his row must still be there
// with the number and names he was chosen by. Another workstation may have deleted him and
// given his number to a new client, whose file would otherwise receive this sale. The client
// file is part of the write when it fits; the largest charges check it beside the write.
QString clientNotAsChosen(db::WriteTx& tx, const SaleContext& ctx, const QString& what)
{
    // The client file is not in the write when there is no snapshot, or when filesOf reached the
    // file cap. The check then reads it on a connection of its own.
    if (!ctx.Client || !tx.has(kData)) {
        db::Connection main = openRead(G().MainDataDb);
        return chosenClientRead(main, ctx, what);
    }
    return clientNotAsChosenText(ctx, what, ctx.Client->check(tx, kData));
}

// The company the charge goes to, as it was chosen: another workstation may have removed it
// and given its code to another party, or renamed it. Its file is not part of the write.
QString companyNotAsChosen(const SaleContext& ctx, const QString& what)
{
    // A charge to the client, or one with no company snapshot, has no company to check.
    if (ctx.ChargeMode == kChargeToClient || !ctx.ChargeTo)
        return {};
    db::Connection lib = openRead(G().TarnFileDb);
    const db::AsShown::State state = ctx.ChargeTo->check(lib);
    if (state == db::AsShown::State::Same)
        return {};
    return what + QStringLiteral(" was NOT posted. Nothing of it was recorded.\n\nThe company ") + ctx.ChargeToName +
           (state == db::AsShown::State::Gone
                ? QStringLiteral(" is no longer there: it was removed at another workstation since it was chosen.")
            : state == db::AsShown::State::Compacted
                ? QStringLiteral(" cannot be found as it was chosen: its file was compacted at another workstation since "
                                 "it was chosen, and the compaction moved its rows.")
                : QStringLiteral(" was changed at another workstation since it was chosen.")) +
           QStringLiteral("\nChoose the company again.");
}

// The header row of the document just written, as the after-sale panel will act on it.
std::optional<db::AsShown> postedRow(db::WriteTx& tx, const DocNo& number)
{
    // The rowid is looked up by the stored number inside the write, before commit. The row is kept
    // with PostedColumns, so later reads can tell whether it was changed or cancelled.
    const bool charge = !number.isReceipt();
    const QString table = charge ? QStringLiteral("arvoucher") : QStringLiteral("officialreceipt");
    const QVariant rowid = tx.value(QStringLiteral("SELECT rowid FROM {book}.%1 WHERE %2 = ?")
                                        .arg(table, charge ? QStringLiteral("arno") : QStringLiteral("orno")),
                                    {number.stored()});
    return db::AsShown::Row(tx, kBook, table, rowid.toLongLong(), PostedColumns(charge));
}

bool settlesOrders(const SaleContext& ctx)
{
    return ctx.OrdersLoaded && !ctx.LoadedOrderIds.empty();
}

db::WriteTx::Files filesOf(const Prepared& p, const SaleContext& ctx, bool charge)
{
    // The book is always in the write. Receipts write every item line to the cashier ledger, so
    // they always add it. Charges add it only for O lines, and add the laboratory and radiology
    // ledgers only for L and R lines. Result files and the orders file follow, and the client file
    // comes last, only under the cap.
    db::WriteTx::Files files{{kBook, G().BookDb}};
    if (!charge || p.hasOther)
        files.push_back({kCash, G().CashierDb});
    if (charge && p.hasLab)
        files.push_back({kLabInv, G().LabInvDb});
    if (charge && p.hasRad)
        files.push_back({kRadInv, G().RadInvDb});
    for (files::Db db : p.resultDbs)
        files.push_back({files::Alias(db), files::Path(db)});
    if (settlesOrders(ctx))
        files.push_back({kOrders, G().TarnChargeDb});
    if (ctx.Client && files.size() < kFilesPerWrite)
        files.push_back({kData, G().MainDataDb});
    return files;
}

// What receipts and invoices write alike: the client copy in a result database (once per
// database and sale), the examination records with their sequence numbers, and the
// settlement of the clinic orders the sale was made from.
struct LineWriter {
    db::WriteTx& tx;
    const Prepared& p;
    const SaleContext& ctx;
    // This number goes into every examination record and client copy of the sale.
    DocNo docNo;
    QString time;   // "hh:mm:ss AM/PM"
    // Holds one client copy per kind for each sale, however many lines share the kind.
    std::set<int> copied;  // client-copy kinds
    // Consecutive laboratory lines with the same genericdesc share one sequence number. Any
    // non-laboratory line resets this, so the next laboratory line draws a fresh one.
    std::optional<QString> labGroup;  // type of the last laboratory run that drew a number
    qint64 seqNo = 0;

    void clientCopy(const BasketLine& l)
    {
        const exams::Exam kind = exams::OfLine(l.code, l.genericdesc);
        const int ck = exams::ClientCopyKind(kind);
        // Nothing is copied when the kind has no client copy (kind 0), when there is no client
        // record, or when this kind was already copied.
        if (!ck || !p.patient || copied.count(ck))
            return;
        copied.insert(ck);
        PutClientControls(tx, ProcAlias(kind), *p.patient);
    }

    void exam(const BasketLine& l, int unit, Cents amount)
    {
        const bool lab = letterOf(l.code) == QLatin1Char('L');
        const exams::Exam kind = exams::OfLine(l.code, l.genericdesc);
        if (lab) {
            // All units of a laboratory line share its number. For example, two HEMA lines with
            // two units each give four records under one sequence number, while each radiology
            // unit draws its own. GetNewSeqNo reads max+1 inside the write, so it sees the records
            // just inserted.
            if (!labGroup || *labGroup != l.genericdesc) {
                labGroup = l.genericdesc;
                seqNo = GetNewSeqNo(tx, kind);
            }
        } else {
            labGroup.reset();
            seqNo = GetNewSeqNo(tx, kind);
        }
        ProcInput in;
        in.documentNo = docNo;
        in.itemCode = l.code.right(6);
        // Laboratory records are told apart by " (Take n)", where n is the unit from 1 to the
        // line's quantity.
        in.description = lab ? l.description + QStringLiteral(" (Take %1)").arg(unit) : l.description;
        in.amount = amount;
        in.kind = kind;
        in.seqNo = seqNo;
        in.accountNo = ctx.CurrentClientNo;
        in.saleDate = ctx.SaleDate;
        in.time = time;
        in.requestingDoctor = ctx.RequestingDoctor;
        in.referrer = ctx.Referrer;
        PutProc(tx, in);
    }

    void settleOrders()
    {
        if (!settlesOrders(ctx))
            return;
        // Only orders that were loaded and are still on a posted line are deleted. An order loaded
        // and then removed from the basket stays open, and the set deletes each id once.
        const std::set<qint64> loaded(ctx.LoadedOrderIds.begin(), ctx.LoadedOrderIds.end());
        std::set<qint64> posted;
        for (const BasketLine& l : p.lines)
            if (loaded.count(l.orderId))
                posted.insert(l.orderId);
        for (qint64 id : posted)
            tx.exec(QStringLiteral("DELETE FROM {orders}.items WHERE id = ?"), {id});
    }
};

QDate saleDateOf(const SaleContext& ctx)
{
    // An invalid sale date means today.
    return ctx.SaleDate.isValid() ? ctx.SaleDate : clock::Today();
}

// The requesting doctor stays on the client for the next sale's pick list. It is no part of
// the document, so it is written once the document is safe; and only when it changed (compared
// as stored, so a change of case is one): most sales name the client's doctor again, and the
// client file, the server's busiest, is then neither locked nor written.
void rememberRequestingDoctor(const SaleContext& ctx)
{
    // "IS NOT" also treats a NULL doctor as changed, and COLLATE BINARY makes a change of case
    // count. The update repeats the same condition, so it writes nothing if the client was
    // meanwhile given this doctor. A failure is only logged, because the document is already
    // committed.
    const QString doctor = CleanText(ctx.RequestingDoctor);
    const QString changed = QStringLiteral("accno = ? AND landline IS NOT ? COLLATE BINARY");
    try {
        if (!openRead(G().MainDataDb)
                 .value(QStringLiteral("SELECT 1 FROM patient WHERE ") + changed, {ctx.CurrentClientNo, doctor})
                 .isValid())
            return;
        const db::WriteTx::Files files{{QStringLiteral("main"), G().MainDataDb}};
        db::WriteTx w(files);
        observeWrite(w, files);
        w.exec(QStringLiteral("UPDATE {main}.patient SET landline = ? WHERE ") + changed, {doctor, ctx.CurrentClientNo, doctor});
        w.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << Q_FUNC_INFO << e.message;
    }
}

QString discountAccount(const SaleContext& ctx)
{
    // The senior discount account is used when the sale is flagged senior, otherwise the regular
    // one.
    return ctx.SeniorDiscount ? acct::SeniorDiscount : acct::RegularDiscount;
}

void writeReceipt(db::WriteTx& tx, const Prepared& p, const SaleContext& ctx, int kind, const DocNo& docNo)
{
    // The stamp joins the sale date with the current time of day. Built as UTC, it is formatted
    // without any zone shift.
    const QDateTime now = clock::Now();
    const QString T = dates::Time12(now.time());
    const QDateTime stamp(ctx.SaleDate, now.time(), Qt::UTC);  // wall-clock text, no zone rules
    const QString stampText = dates::IsoDateTime(stamp);
    const Cents gd = p.totals.grossDiscount;

    OfficialReceipt r;
    r.orno = docNo.stored();
    r.ordate = stamp;
    r.payor = ctx.CustomerName + QStringLiteral(" - ") + ctx.CurrentClientNo;
    r.encoder = ctx.CurrentUser;
    // The payment kind picks which fields the receipt fills; any kind other than card or check is
    // booked as cash.
    if (kind == PayCard) {
        r.explanation = QStringLiteral("CREDIT CARD PAYMENT");
        r.creditno = ctx.CardNo;
        r.creditcard = ctx.CardType + QStringLiteral(" - ") + ctx.CardName;
    } else if (kind == PayCheck) {
        r.explanation = QStringLiteral("CHECK PAYMENT");
        r.checkno = ctx.CheckNo;
        r.checkdate = ctx.CheckDate;
        r.checkbank = ctx.CheckBank;
    } else {
        r.explanation = QStringLiteral("CASH PAYMENT");
    }
    InsertOfficialReceipt(tx, kBook, r);

    LineWriter w{tx, p, ctx, docNo, T, {}, {}, 0};
    const JournalAmounts journal = ReceiptJournal(p.lines, gd);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const BasketLine& l = p.lines[i];
        const QChar c = letterOf(l.code);
        w.clientCopy(l);
        const Cents full = money::Times(l.price, l.qty);
        // The journal's income for this line includes a surcharge. This is the amount written into
        // each unit's examination record and credited to the line's income account.
        const Cents lineGross = journal.income[i];
        ItemLedgerLine row;
        row.ref = docNo.ref();
        row.refno = docNo.digits();
        row.dates = stampText;
        row.itemcode = l.code;
        row.itemdesc = l.description;
        row.units = l.genericdesc;
        row.price = l.price;
        row.remarks = QStringLiteral("CASHIER INCOME");
        row.encoder = ctx.CurrentUser + QStringLiteral(" - ") + ctx.CurrentClientNo;
        row.times = T;
        row.withOverdisc = true;
        row.overdisc = gd;
        // Each laboratory or radiology unit becomes its own ledger row with qty 1 and its share of
        // the line discount. For example, price 500, qty 2 and discount 101 cents give shares 51
        // and 50, so the amounts are 449 and 450.
        if (c == QLatin1Char('L') || c == QLatin1Char('R')) {
            const int units = int(std::llround(l.qty));
            const std::vector<Cents> shares = UnitShares(l.discount, units);
            for (int u = 1; u <= units; ++u) {
                row.qty = 1;
                row.discount = shares[u - 1];
                row.amount = l.price - shares[u - 1];
                row.transno = u;
                InsertItemLedgerLine(tx, kCash, row);
                w.exam(l, u, lineGross);
            }
        } else {
            row.qty = l.qty;
            row.discount = l.discount;
            row.amount = full - l.discount;
            row.transno = 1;
            InsertItemLedgerLine(tx, kCash, row);
        }
        // The credit (side 2) goes to the line's income account, one entry per line, whatever its
        // unit count.
        PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, lineGross, p.incomeAccounts[i], QString(),
                       QStringLiteral(" (") + l.description + QLatin1Char(')'), 2);
    }
    // Discounts are booked to the sale's one discount account, a debit for discounts and a credit
    // for a gross surcharge. The settlement is debited to the chosen payment account, so debits
    // equal the income credited.
    if (journal.discountDebit > 0)
        PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.discountDebit, discountAccount(ctx), QString(), QString(), 1);
    if (journal.discountCredit > 0)
        PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.discountCredit, discountAccount(ctx), QString(), QString(), 2);
    PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.settlement, ctx.PaymentAccount, QString(), QString(), 1);
    w.settleOrders();
}

// Asks until the answer is a number from 1 to 9,999,999; each refusal goes back with the
// next question. The warning passed in is shown before the first question.
std::optional<qint64> askManualNumber(const SaleContext& ctx, const QString& automatic, QString warning)
{
    // The pattern allows at most twelve digits, so toLongLong cannot overflow before the range
    // check.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d{1,12}$"));
    if (!ctx.AskManualNumber)
        return std::nullopt;
    for (;;) {
        const std::optional<QString> given = ctx.AskManualNumber({automatic, warning});
        const QString answer = given.value_or(QString()).trimmed();
        // Both an empty answer and a closed prompt give nullopt, which PostSales takes as giving
        // up on the sale.
        if (answer.isEmpty())
            return std::nullopt;
        if (!integer.match(answer).hasMatch()) {
            warning = QStringLiteral("Only numeric values are allowed here.");
            continue;
        }
        const qint64 v = answer.toLongLong();
        if (v < 1 || v > 9999999) {
            warning = QStringLiteral("Only numeric values [1 to 9999999] are allowed here.");
            continue;
        }
        return v;
    }
}

void writeCharge(db::WriteTx& tx, const Prepared& p, const SaleContext& ctx, const DocNo& docNo)
{
    const QDateTime now = clock::Now();
    const QString T = dates::Time12(now.time());
    const QDateTime stamp(ctx.SaleDate, now.time(), Qt::UTC);  // wall-clock text, no zone rules
    const Cents gd = p.totals.grossDiscount;

    ArVoucher v;
    v.arno = docNo.stored();
    v.ardate = stamp;
    v.explanation = QStringLiteral("CLINICAL CHARGES of ") + ctx.CurrentClientName + QStringLiteral(" - ") +
                    ctx.CurrentClientNo;
    v.encoder = ctx.CurrentUser;
    InsertArVoucher(tx, kBook, v);

    LineWriter w{tx, p, ctx, docNo, T, {}, {}, 0};
    const JournalAmounts journal = ChargeJournal(p.lines, gd);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const BasketLine& l = p.lines[i];
        const QChar c = letterOf(l.code);
        w.clientCopy(l);
        const Cents full = money::Times(l.price, l.qty);
        ItemLedgerLine row;
        row.ref = docNo.ref();
        row.refno = docNo.digits();
        row.price = l.price;
        row.encoder = ctx.CurrentUser + QStringLiteral(" - ") + ctx.CurrentClientNo;
        row.times = T;
        // Laboratory and radiology lines go to their own inventory ledgers under the code's last
        // six characters. The date is stored without a time, and each unit gets its own row as on
        // a receipt.
        if (c == QLatin1Char('L') || c == QLatin1Char('R')) {
            const bool lab = c == QLatin1Char('L');
            const int units = int(std::llround(l.qty));
            const std::vector<Cents> shares = UnitShares(l.discount, units);
            row.dates = dates::Iso(ctx.SaleDate);
            row.itemcode = l.code.right(6);
            row.itemdesc = l.description + QStringLiteral(" (") + l.genericdesc + QLatin1Char(')');
            row.qty = 1;
            row.units = lab ? l.units : l.genericdesc;
            row.remarks = lab ? QStringLiteral("LABORATORY CHARGES") : QStringLiteral("RADIOLOGY CHARGES");
            for (int u = 1; u <= units; ++u) {
                row.discount = shares[u - 1];
                row.amount = l.price - shares[u - 1];
                row.transno = u;
                InsertItemLedgerLine(tx, lab ? kLabInv : kRadInv, row);
                // Income is credited once per line, on its first unit. Each unit's examination
                // record carries price times quantity, before discount.
                if (u == 1)
                    PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.income[i], p.incomeAccounts[i], QString(),
                                   QString(), 2);
                w.exam(l, u, full);
            }
        } else if (c == QLatin1Char('O')) {
            row.dates = dates::IsoDateTime(stamp);
            row.itemcode = l.code;
            row.itemdesc = l.description;
            row.qty = l.qty;
            row.units = l.genericdesc;
            row.discount = l.discount;
            row.amount = full - l.discount;
            row.remarks = QStringLiteral("MISCELLANEOUS CHARGES");
            row.withOverdisc = true;
            row.overdisc = gd;
            row.transno = 1;
            InsertItemLedgerLine(tx, kCash, row);
            PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.income[i], p.incomeAccounts[i], QString(),
                           QStringLiteral(" (") + l.description + QLatin1Char(')'), 2);
        }
    }
    // ChargeJournal sets at most one of the two, so the else loses nothing.
    if (journal.discountDebit > 0)
        PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.discountDebit, discountAccount(ctx), QString(), QString(), 1);
    else if (journal.discountCredit > 0)
        PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.discountCredit, discountAccount(ctx), QString(), QString(), 2);
    // A company charge carries the charge mode as its id code and the company name in its
    // description. A client charge carries the client's number instead.
    if (ctx.ChargeMode != kChargeToClient)
        PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.settlement, ctx.ReceivableAccount, ctx.ChargeMode,
                       QStringLiteral(" - ") + ctx.ChargeToName, 1);
    else
        PutIntoAccount(tx, p.titles, docNo, ctx.SaleDate, journal.settlement, ctx.ReceivableAccount, ctx.CurrentClientNo,
                       QString(), 1);
    w.settleOrders();
}

// The number a document change was given (one to seven digits); any other text stops it.
// Moves a document's examination records (and the results stored under their year) to a new
// date, so that the result program's year search still finds them.
void redateRecords(db::WriteTx& tx, const QString& alias, const char* column, const DocNo& no, const QDate& date,
                   const QString& time)
{
    const QString docNo = no.stored();
    const QString t = QStringLiteral("{") + alias + QStringLiteral("}.");
    // The distinct keys are read before xRecords is updated, because that update overwrites the
    // old years needed to move the details.
    const auto keys = tx.rows(QStringLiteral("SELECT DISTINCT fileno, seqno, years FROM %1xRecords WHERE %2 = ?")
                                  .arg(t, QLatin1String(column)),
                              {docNo});
    for (const db::Row& k : keys) {
        // Records already in the new year need no detail move.
        if (k.integer(QStringLiteral("years")) == date.year())
            continue;
        tx.exec(QStringLiteral("UPDATE %1xDetails SET years = ? WHERE years = ? AND fileno = ? AND seqno = ?").arg(t),
                {date.year(), k[QStringLiteral("years")], k[QStringLiteral("fileno")], k[QStringLiteral("seqno")]});
    }
    tx.exec(QStringLiteral("UPDATE %1xRecords SET datetaken = ?, timetaken = ?, orcsdate = ?, years = ? WHERE %2 = ?")
                .arg(t, QLatin1String(column)),
            {dates::Iso(date), time, dates::Iso(date), date.year(), docNo});
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::vector<Cents> UnitShares(Cents discount, int units)
{
    // Each unit gets the integer share, and the remainder is spread one cent at a time from the
    // first unit, with the sign of the remainder. For example, 101 over 2 gives [51, 50], and -7
    // over 3 gives [-3, -2, -2]. Units must be at least 1, which prepare ensures for the L and R
    // lines that reach here.
    std::vector<Cents> out(units, discount / units);
    Cents rest = discount % units;
    for (int i = 0; rest != 0; ++i) {
        const Cents step = rest > 0 ? 1 : -1;
        out[i] += step;
        rest -= step;
    }
    return out;
}

JournalAmounts ReceiptJournal(const std::vector<BasketLine>& lines, Cents grossDiscount)
{
    // A surcharge is income of its line; a discount is booked apart, the item discounts with
    // the sale's one gross discount (the one the screen shows). A gross surcharge raises what
    // the client pays and is credited to the discount account.
    JournalAmounts j;
    Cents gross = 0, itemDiscounts = 0;
    for (const BasketLine& l : lines) {
        const Cents full = money::Times(l.price, l.qty);
        // Example: 100×2 with discount 20 gives income 200 and item discounts of 20. A line of
        // 50×1 with discount -10 gives income 60. With a gross discount of 30, the discount debit
        // is 50, the settlement is 260-20-30=210, and debits of 260 match credits of 260.
        j.income.push_back(l.discount < 0 ? full - l.discount : full);
        gross += j.income.back();
        if (l.discount > 0)
            itemDiscounts += l.discount;
    }
    j.discountDebit = itemDiscounts + (grossDiscount > 0 ? grossDiscount : 0);
    j.discountCredit = grossDiscount < 0 ? -grossDiscount : 0;
    j.settlement = gross - itemDiscounts - grossDiscount;
    return j;
}

JournalAmounts ChargeJournal(const std::vector<BasketLine>& lines, Cents grossDiscount)
{
    // The lines are credited net of their item discounts. The client owes what the panel
    // showed as charged: the gross discount (or surcharge) moves the receivable and is booked
    // to the sale's discount account.
    JournalAmounts j;
    for (const BasketLine& l : lines) {
        const QChar c = letterOf(l.code);
        // Only L, R and O lines earn income; others count zero. For example, 100×2 with discount
        // 20 and 50×1 with discount -10 credit 180 and 60. A gross discount of 30 then makes the
        // settlement 240-30=210, matching the debits of 30+210.
        const bool booked = c == QLatin1Char('L') || c == QLatin1Char('R') || c == QLatin1Char('O');
        j.income.push_back(booked ? money::Times(l.price, l.qty) - l.discount : 0);
        j.settlement += j.income.back();
    }
    j.discountDebit = grossDiscount > 0 ? grossDiscount : 0;
    j.discountCredit = grossDiscount < 0 ? -grossDiscount : 0;
    j.settlement -= grossDiscount;
    return j;
}

void SetPostingObserver(std::optional<PostingObserver> observer)
{
    // Passing nullopt removes the observer.
    g_observer = std::move(observer);
}

QString ProcDbPath(exams::Exam kind)
{
    return exams::ResultDbPath(kind);
}

QString ProcAlias(exams::Exam kind)
{
    const auto db = exams::ResultDb(kind);
    // Empty for a kind with no result file; PutProc skips such kinds.
    return db ? files::Alias(*db) : QString();
}

// The receipt series counts only numbers up to 99,999: manual numbers above it never move it.
static const char* kNextReceiptSql =
    "SELECT CAST(substr(orno, -7) AS INTEGER) FROM %1officialreceipt "
    "WHERE CAST(substr(orno, -7) AS INTEGER) <= 99999 ORDER BY CAST(substr(orno, -7) AS INTEGER) DESC LIMIT 1";
// Invoice numbers have no ceiling: the highest stored one always drives the next.
static const char* kNextInvoiceSql =
    "SELECT CAST(substr(arno, -7) AS INTEGER) FROM %1arvoucher ORDER BY CAST(substr(arno, -7) AS INTEGER) DESC LIMIT 1";

static DocNo nextDocNo(DocKind kind, const QVariant& highest)
{
    // With no rows the query yields an invalid value, so the series starts at 1. Otherwise it is
    // the highest plus one.
    return DocNo(kind, highest.isNull() || !highest.isValid() ? 1 : highest.toLongLong() + 1);
}

static QString nextDocNoSql(DocKind kind)
{
    // The %1 slot is empty on a plain connection to the book file and "{book}." inside a write.
    return QString::fromLatin1(kind == DocKind::Receipt ? kNextReceiptSql : kNextInvoiceSql);
}

DocNo GetNewDocNo(DocKind kind)
{
    // This reads outside any write, for the suggestion shown with a manual number and for telling
    // whether the receipt series is stuck.
    db::Connection c = openRead(G().BookDb);
    return nextDocNo(kind, c.value(nextDocNoSql(kind).arg(QString())));
}

DocNo GetNewDocNo(db::WriteTx& tx, DocKind kind)
{
    return nextDocNo(kind, tx.value(nextDocNoSql(kind).arg(QStringLiteral("{book}."))));
}

bool CheckORExist(const DocNo& receiptNo)
{
    db::Connection c = openRead(G().BookDb);
    return c.value(QStringLiteral("SELECT count(*) FROM officialreceipt WHERE orno = ?"), {receiptNo.stored()}).toInt() > 0;
}

bool CheckORExist(db::WriteTx& tx, const DocNo& receiptNo)
{
    return tx.value(QStringLiteral("SELECT count(*) FROM {book}.officialreceipt WHERE orno = ?"), {receiptNo.stored()})
               .toInt() > 0;
}

qint64 GetOldFileNo(db::WriteTx& tx, const QString& accountNo, exams::Exam kind)
{
    // This reads the account's first control row by rowid. No row, or a NULL file number, gives 0,
    // which PutProc reads as "no file number yet".
    const QVariant v = tx.value(QStringLiteral("SELECT fileno FROM {%1}.xControls WHERE accno = ? ORDER BY rowid LIMIT 1")
                                    .arg(ProcAlias(kind)),
                                {accountNo});
    return v.isNull() ? 0 : v.toLongLong();
}

qint64 GetNewFileNo(db::WriteTx& tx, exams::Exam kind)
{
    // Drawn inside the write as the highest file number plus one, or 1 in an empty file.
    return tx.value(QStringLiteral("SELECT coalesce(max(fileno), 0) + 1 FROM {%1}.xControls").arg(ProcAlias(kind)))
        .toLongLong();
}

qint64 GetNewSeqNo(db::WriteTx& tx, exams::Exam kind)
{
    return tx.value(QStringLiteral("SELECT coalesce(max(seqno), 0) + 1 FROM {%1}.xRecords").arg(ProcAlias(kind)))
        .toLongLong();
}

void PutProc(db::WriteTx& tx, const ProcInput& in)
{
    // Kinds without a result file write no record.
    if (!exams::ResultDb(in.kind))
        return;
    const QString alias = ProcAlias(in.kind);
    qint64 fileNo = GetOldFileNo(tx, in.accountNo, in.kind);
    if (fileNo == 0) {
        fileNo = GetNewFileNo(tx, in.kind);
        // A new file number is written to every control row of the account, so later sales find it
        // through GetOldFileNo.
        tx.exec(QStringLiteral("UPDATE {%1}.xControls SET fileno = ? WHERE accno = ?").arg(alias), {fileNo, in.accountNo});
    }
    ExamRecord r;
    r.fileno = fileNo;
    r.seqno = in.seqNo;
    r.caseno = in.documentNo.stored();
    r.datetaken = in.saleDate;
    r.timetaken = in.time;
    r.medlabcode = in.itemCode;
    r.medlabdesc = in.description;
    r.chargeamount = in.amount;
    r.referredby = CleanText(in.requestingDoctor);
    r.diagnosis = CleanText(in.referrer);
    // A receipt's number fills orno and an invoice's fills csno; redateRecords finds the records
    // again by these columns.
    if (in.documentNo.isReceipt())
        r.orno = in.documentNo.stored();
    else
        r.csno = in.documentNo.stored();
    InsertExamRecord(tx, alias, r);
}

AccountTitles ReadAccountTitles(const QStringList& codes)
{
    // Each distinct code is read once. A code not in fscodes, or one asked for later but not in
    // the list, gets kUnknownAccountTitle. The returned lambda shares the map.
    auto titles = std::make_shared<QMap<QString, QString>>();
    db::Connection c = openRead(G().MainAcctDb);
    for (const QString& code : codes) {
        if (titles->contains(code))
            continue;
        auto row = c.first(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {code});
        titles->insert(code, row ? row->text(QStringLiteral("description")) : kUnknownAccountTitle);
    }
    return [titles](const QString& code) { return titles->value(code, kUnknownAccountTitle); };
}

void PutIntoAccount(db::WriteTx& tx, const AccountTitles& titles, const DocNo& refNo, const QDate& date, Cents amount,
                    const QString& accountCode, const QString& idCode, const QString& suffix, int side)
{
    LedgerEntry e;
    e.refno = refNo.stored();
    e.dates = date;
    e.idcode = idCode;
    e.fscode = accountCode;
    e.description = titles(accountCode) + suffix;
    e.amount = amount;
    // Side 1 is a debit, and any other value a credit.
    e.debit = side == 1;
    InsertLedgerEntry(tx, kBook, e);
}

QString ItemIncomeAccount(const QString& code7, const QString& libraryDb)
{
    // A line with only the seven-character code, a letter plus six, goes through the same lookup
    // as a posting. An empty library path means the default library file.
    db::Connection c = openRead(libraryDb.isEmpty() ? G().TarnFileDb : libraryDb);
    BasketLine l;
    l.code = code7;
    return accCodeOfLine(c, l);
}

QString GetAccCodesL(const QString& code)
{
    return ItemIncomeAccount(QStringLiteral("L") + code);
}

QString GetAccCodesX(const QString& code)
{
    return ItemIncomeAccount(QStringLiteral("R") + code);
}

QString GetAccCodes(const QString& code)
{
    return ItemIncomeAccount(QStringLiteral("O") + code);
}

// ---------------------------------------------------------------------------------------

ChosenClientNow ReadChosenClient(const SaleContext& ctx, const QString& what)
{
    // A read failure goes into problem, while stale and refusal stay unset. stale is true exactly
    // when there are refusal words.
    ChosenClientNow now;
    try {
        db::Connection main = openRead(G().MainDataDb);
        now.refusal = chosenClientRead(main, ctx, what);
        now.stale = !now.refusal.isEmpty();
    } catch (const db::DbError& e) {
        now.problem = db::CannotReadText(e);
    }
    return now;
}

PostResult PostSales(int kind, const SaleContext& ctxIn)
{
    // The copy fixes the sale date once, so every row of the sale carries the same date.
    SaleContext ctx = ctxIn;
    ctx.SaleDate = saleDateOf(ctx);
    PostResult result;
    Prepared p;
    try {
        // The payment and discount accounts are passed in, so their titles are read with the
        // income accounts.
        p = prepare(ctx, true, {ctx.PaymentAccount, discountAccount(ctx)});
    } catch (const db::DbError& e) {
        result.Error = notPosted(QStringLiteral("The sale"), e);
        return result;
    }
    if (!p.error.isEmpty()) {
        result.Error = p.error;
        return result;
    }
    if (ctx.PaymentAccount.trimmed().isEmpty()) {
        result.Error = QStringLiteral("No payment account was chosen for this sale.");
        return result;
    }
    if (p.totals.net() <= 0) {
        result.Error = QStringLiteral("Net Amount should be greater than zero. Check entries.");
        return result;
    }
    const db::WriteTx::Files files = filesOf(p, ctx, false);
    QString refused;  // why the last manual number was refused
    for (;;) {
        std::optional<qint64> manual;
        try {
            if (ctx.ManualSeries) {
                // The prompt comes before the write opens, so no file is locked while the cashier
                // types. The suggestion is the next automatic number, and any refusal from the
                // previous round is passed back with it.
                manual = askManualNumber(ctx, GetNewDocNo(DocKind::Receipt).digits(), refused);
                if (!manual)
                    return result;
            }
            db::WriteTx tx(files);
            observeWrite(tx, files);
            // The client is checked after the write opens, so the sale is refused if the client
            // changed before the files were locked.
            if (const QString gone = clientNotAsChosen(tx, ctx, QStringLiteral("The sale")); !gone.isEmpty()) {
                tx.rollback();
                result.ClientStale = true;
                result.Error = gone;
                return result;
            }
            const DocNo number = manual ? DocNo::Receipt(*manual) : GetNewDocNo(tx, DocKind::Receipt);
            if (CheckORExist(tx, number)) {
                tx.rollback();
                refused = number.shownJoined() + QStringLiteral(" is already recorded. Try another.");
                // A manual number that is already recorded goes back to the prompt with the
                // refusal words.
                if (manual)
                    continue;
                result.Warnings << refused;
                // The automatic series ends at OR0100000: drawing again gives the same number.
                if (GetNewDocNo(DocKind::Receipt) == number)
                    return result;
                continue;
            }
            writeReceipt(tx, p, ctx, kind, number);
            result.Posted = postedRow(tx, number);
            tx.commit();
            result.SalePosted = true;
            result.PostedDocNo = number.digits();
        } catch (const db::DbError& e) {
            result.Error = notPosted(QStringLiteral("The sale"), e);
            return result;
        }
        // Reached only after a commit.
        rememberRequestingDoctor(ctx);
        return result;
    }
}

PostResult PostCharge(const SaleContext& ctxIn)
{
    SaleContext ctx = ctxIn;
    ctx.SaleDate = saleDateOf(ctx);
    PostResult result;
    // This is checked before anything is read.
    if (ctx.ReceivableAccount.trimmed().isEmpty()) {
        result.Error = QStringLiteral("Clinic Receivable Account is not yet initialized.\nPlease check Chart of Accounts.");
        return result;
    }
    Prepared p;
    try {
        p = prepare(ctx, false, {ctx.ReceivableAccount, discountAccount(ctx)});
    } catch (const db::DbError& e) {
        result.Error = notPosted(QStringLiteral("The charge"), e);
        return result;
    }
    if (!p.error.isEmpty()) {
        result.Error = p.error;
        return result;
    }
    if (p.totals.net() <= 0) {
        result.Error = QStringLiteral("Net Amount should be greater than zero. Check entries.");
        return result;
    }
    const db::WriteTx::Files files = filesOf(p, ctx, true);
    try {
        db::WriteTx tx(files);
        observeWrite(tx, files);
        if (const QString gone = clientNotAsChosen(tx, ctx, QStringLiteral("The charge")); !gone.isEmpty()) {
            tx.rollback();
            result.ClientStale = true;
            result.Error = gone;
            return result;
        }
        // The company is read on its own connection while the write is open, because its file is
        // not part of the write.
        if (const QString gone = companyNotAsChosen(ctx, QStringLiteral("The charge")); !gone.isEmpty()) {
            tx.rollback();
            result.Error = gone;
            return result;
        }
        // The invoice number is drawn only after both checks pass, inside the write that records
        // it.
        const DocNo number = GetNewDocNo(tx, DocKind::Invoice);
        writeCharge(tx, p, ctx, number);
        result.Posted = postedRow(tx, number);
        tx.commit();
        result.SalePosted = true;
        result.PostedDocNo = number.digits();
    } catch (const db::DbError& e) {
        result.Error = notPosted(QStringLiteral("The charge"), e);
        return result;
    }
    rememberRequestingDoctor(ctx);
    return result;
}

void UnpostReceipt(db::WriteTx& tx, const DocNo& n)
{
    // The book ledger is matched by the stored number, while the cashier ledger is matched by ref
    // and digits. Headers are left as they are.
    tx.exec(QStringLiteral("UPDATE {book}.ledger SET posted = 0 WHERE refno = ?"), {n.stored()});
    tx.exec(QStringLiteral("UPDATE {cash}.ledger SET posted = 0 WHERE ref = ? AND refno = ?"), {n.ref(), n.digits()});
}

void UnpostReceipt(const DocNo& receipt)
{
    // Opens a write over the book and the cashier file just for this.
    db::WriteTx tx({{kBook, G().BookDb}, {kCash, G().CashierDb}});
    UnpostReceipt(tx, receipt);
    tx.commit();
}

namespace {

db::WriteTx::Files redateFiles(bool charge)
{
    db::WriteTx::Files files{{kCash, G().CashierDb}, {kBook, G().BookDb}};
    if (charge)
        files.insert(files.end(), {{kLabInv, G().LabInvDb}, {kRadInv, G().RadInvDb}});
    // Every result file is included, because the document's examination records may be in any of
    // them.
    for (exams::Exam k : exams::kResultOrder)
        files.push_back({ProcAlias(k), ProcDbPath(k)});
    return files;
}

void redateReceipt(db::WriteTx& tx, const QDate& date, const QTime& time, const DocNo& n)
{
    const QString stamp = dates::IsoDateTime(QDateTime(date, time, Qt::UTC));
    const QString T = dates::Time12(time);
    // The item ledgers keep the time of day they were posted at: a re-date writes their dates only.
    tx.exec(QStringLiteral("UPDATE {cash}.ledger SET dates = ? WHERE ref = ? AND refno = ?"), {stamp, n.ref(), n.digits()});
    tx.exec(QStringLiteral("UPDATE {book}.officialreceipt SET ordate = ? WHERE orno = ?"), {stamp, n.stored()});
    tx.exec(QStringLiteral("UPDATE {book}.ledger SET dates = ? WHERE refno = ?"), {dates::Iso(date), n.stored()});
    for (exams::Exam k : exams::kResultOrder)
        redateRecords(tx, ProcAlias(k), "orno", n, date, T);
}

void redateCharge(db::WriteTx& tx, const QDate& date, const QTime& time, const DocNo& n, std::optional<bool> post)
{
    const QString stamp = dates::IsoDateTime(QDateTime(date, time, Qt::UTC));
    const QString d = dates::Iso(date);
    const QString T = dates::Time12(time);
    // The state columns are written only when the state is given.
    const QString state = post ? QStringLiteral(", posted = %1, cancelled = %2").arg(*post ? 1 : 0).arg(*post ? 0 : 1) : QString();
    const QString bookState = post ? QStringLiteral(", posted = %1").arg(*post ? 1 : 0) : QString();
    tx.exec(QStringLiteral("UPDATE {book}.ledger SET dates = ?%1 WHERE refno = ?").arg(bookState), {d, n.stored()});
    // The item ledgers keep the time of day they were posted at: a re-date writes their dates only.
    tx.exec(QStringLiteral("UPDATE {cash}.ledger SET dates = ?%1 WHERE ref = ? AND refno = ?").arg(state),
            {stamp, n.ref(), n.digits()});
    // The inventory ledgers get the date only, with no time.
    for (const QString& inv : {kLabInv, kRadInv})
        tx.exec(QStringLiteral("UPDATE {%1}.ledger SET dates = ?%2 WHERE ref = ? AND refno = ?").arg(inv, state),
                {d, n.ref(), n.digits()});
    tx.exec(QStringLiteral("UPDATE {book}.arvoucher SET ardate = ? WHERE arno = ?"), {stamp, n.stored()});
    for (exams::Exam k : exams::kResultOrder)
        redateRecords(tx, ProcAlias(k), "csno", n, date, T);
}

bool postedCharge(const db::AsShown& posted)
{
    // Only an invoice's header lives in arvoucher, so the table name tells the two kinds apart.
    return posted.table().compare(QStringLiteral("arvoucher"), Qt::CaseInsensitive) == 0;
}

// The posted document read again (the connection's schema): still there, and a receipt not
// cancelled since (its mark; an invoice's state is on its lines, read by chargeCancelled). Whom
// it is made out to refuses nothing: only a client's save rewrites it, with the same client's
// name as now recorded, and the document is the one posted still.
db::AsShown::State postedState(db::Connection& c, const QString& schema, const db::AsShown& posted)
{
    const db::AsShown::State state = posted.check(c, schema);
    // Gone and Compacted pass through as they are. A changed invoice header counts as Same,
    // because its state is read from its lines.
    if (state != db::AsShown::State::Changed || postedCharge(posted))
        return state == db::AsShown::State::Changed ? db::AsShown::State::Same : state;
    const QVariant now =
        c.value(QStringLiteral("SELECT explanation FROM \"%1\".officialreceipt WHERE rowid = ?").arg(schema), {posted.rowid()});
    // The row vanished after check read it, so it counts as gone.
    if (!now.isValid())
        return db::AsShown::State::Gone;
    const bool wasCancelled = posted.text(QStringLiteral("explanation")).startsWith(kCancelledMark);
    // For a receipt, only a change in whether its explanation starts with the cancelled mark
    // counts. Other edits leave it Same.
    return now.toString().startsWith(kCancelledMark) == wasCancelled ? db::AsShown::State::Same : db::AsShown::State::Changed;
}

// The number the posted document's header row holds now.
std::optional<DocNo> numberOfRow(db::Connection& c, const QString& schema, const db::AsShown& posted)
{
    const bool charge = postedCharge(posted);
    const QVariant stored = c.value(QStringLiteral("SELECT %1 FROM \"%2\".%3 WHERE rowid = ?")
                                        .arg(charge ? QStringLiteral("arno") : QStringLiteral("orno"), schema, posted.table()),
                                    {posted.rowid()});
    const Result<DocNo> n = DocNo::FromStored(stored.toString());
    // An unparsable number, or one of the other document kind, gives nothing.
    if (!n || n->isReceipt() == charge)
        return std::nullopt;
    return n.value();
}

// An invoice's state is on its lines: one cancelled at another workstation since it was posted
// has cancelled lines in one of the item ledgers (the schemas named).
bool chargeCancelled(db::Connection& c, const QStringList& ledgers, const DocNo& n)
{
    // Any one of the listed ledgers with a cancelled line for the number marks the invoice as
    // cancelled.
    for (const QString& schema : ledgers)
        if (c.value(
                 QStringLiteral("SELECT 1 FROM \"%1\".ledger WHERE ref = ? AND refno = ? AND cancelled <> 0 LIMIT 1").arg(schema),
                 {n.ref(), n.digits()})
                .isValid())
            return true;
    return false;
}

}  // namespace

db::WriteTx::Files RedateFiles(DocKind kind)
{
    return redateFiles(kind == DocKind::Invoice);
}

void RedateReceipt(db::WriteTx& tx, const QDate& date, const QTime& time, const DocNo& n)
{
    redateReceipt(tx, date, time, n);
}

void RedateCharge(db::WriteTx& tx, const QDate& date, const QTime& time, const DocNo& n, std::optional<bool> post)
{
    redateCharge(tx, date, time, n, post);
}

void RedateReceipt(const QDate& date, const QTime& time, const DocNo& n)
{
    db::WriteTx tx(redateFiles(false));
    redateReceipt(tx, date, time, n);
    tx.commit();
}

void RedateCharge(const QDate& date, const QTime& time, const DocNo& n, std::optional<bool> post)
{
    db::WriteTx tx(redateFiles(true));
    redateCharge(tx, date, time, n, post);
    tx.commit();
}

// These are the columns AsShown compares on the posted header.
QStringList PostedColumns(bool charge)
{
    // A receipt's explanation carries its cancelled mark; an invoice's state is on its lines.
    return charge ? QStringList{QStringLiteral("explanation")}
                  : QStringList{QStringLiteral("payor"), QStringLiteral("explanation")};
}

PostedNow PostedDocumentNow(const db::AsShown& posted)
{
    PostedNow now;
    const bool charge = postedCharge(posted);
    try {
        // The book is opened as the main schema. The three item ledgers are attached only for an
        // invoice whose number was read.
        db::Connection c = openRead(G().BookDb);
        now.stale = postedState(c, QStringLiteral("main"), posted);
        if (now.stale == db::AsShown::State::Same)
            now.number = numberOfRow(c, QStringLiteral("main"), posted);
        if (now.number && charge) {
            c.attach(G().CashierDb, kCash);
            c.attach(G().LabInvDb, kLabInv);
            c.attach(G().RadInvDb, kRadInv);
            if (chargeCancelled(c, {kCash, kLabInv, kRadInv}, *now.number))
                now.number.reset();
        }
        // A row that is still there but has no usable number, or has been cancelled, is reported
        // as Changed.
        if (now.stale == db::AsShown::State::Same && !now.number)
            now.stale = db::AsShown::State::Changed;
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "posted document not read again:" << e.message;
        // On a read failure, only the error is set; no number is given.
        now.error = db::CannotReadText(e);
    }
    return now;
}

PostedNow RedatePosted(const db::AsShown& posted, const QDate& date, const QTime& time)
{
    PostedNow now;
    const bool charge = postedCharge(posted);
    try {
        db::WriteTx tx(redateFiles(charge));
        // The state is read on the write's own connection before any update, so the check and the
        // re-date are one change. A stale result returns before commit.
        now.stale = postedState(tx.connection(), tx.schemaOf(kBook), posted);
        if (now.stale != db::AsShown::State::Same)
            return now;
        const std::optional<DocNo> n = numberOfRow(tx.connection(), tx.schemaOf(kBook), posted);
        // Cancelled since on another workstation: a re-date would make it posted again.
        if (!n ||
            (charge && chargeCancelled(tx.connection(), {tx.schemaOf(kCash), tx.schemaOf(kLabInv), tx.schemaOf(kRadInv)}, *n))) {
            now.stale = db::AsShown::State::Changed;
            return now;
        }
        // An invoice is re-dated with post = true, which writes posted = 1 and cancelled = 0 on
        // its lines.
        if (charge)
            redateCharge(tx, date, time, *n, true);
        else
            redateReceipt(tx, date, time, *n);
        tx.commit();
        // The number is returned only after the commit succeeds.
        now.number = n;
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "posted document not re-dated:" << e.message;
        now.error = db::SaveFailureReason(e);
    }
    return now;
}

Result<> RedatePosted(bool charge, const QDate& date, const QTime& time, const QString& number)
{
    // This variant goes by the number alone, with no check that the document is as shown. Digits
    // that do not form a number of the kind are returned as the failure.
    const Result<DocNo> posted = DocNo::FromDigits(charge ? DocKind::Invoice : DocKind::Receipt, number);
    if (!posted)
        return Fail(posted.error());
    try {
        if (charge)
            RedateCharge(date, time, posted.value(), true);
        else
            RedateReceipt(date, time, posted.value());
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(db::SaveFailureReason(e));
    }
}

}  // namespace tarn::cashier
