// tarnbench run: times the posting engine on a bench folder and, beside it, the very same SQL
// statements run bare on the same files through SQLite itself (the limit).
//
// The bare side is a replay: every connection the engine opens is traced (the statements with
// their values), the document is taken out again, and the trace is run on fresh handles:
// open, attach, BEGIN IMMEDIATE, the statements, COMMIT. Both sides are durable (rollback
// journal, full sync) and write the same rows.
#include "tarnbench.h"

#include "cashier/core/itemsearch.h"
#include "cashier/core/posting.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "results/core/search.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

namespace tarn::bench {

namespace {

using namespace tarn::cashier;

// One connection the engine opened while traced. `write` makes replay open the main file writable
// and start `BEGIN IMMEDIATE`. `files` lists `main` first, then each attached file with its schema
// name. `sql` keeps the statements with their bound values already filled in, in the order they
// ran.
struct Session {
    bool write = false;
    std::vector<std::pair<std::string, std::string>> files;  // schema name, path
    std::vector<std::string> sql;
};

// A deque because `watch` hands SQLite a pointer to the session it just appended. Appending at the
// end of a deque leaves earlier elements where they are, so pointers held by connections still
// being traced stay valid.
struct Trace {
    std::deque<Session> sessions;
};

// The statement trace needs the native SQLite handle, so a connection not backed by SQLite stops
// the bench here instead of being left untraced.
sqlite3* rawHandle(const db::Connection& c)
{
    sqlite3* h = db::NativeHandle(c.handle());
    if (!h)
        throw BenchError("not a SQLite connection");
    return h;
}

// `x` is the statement's unexpanded text. SQLite starts the text of statements run inside a
// trigger with "--". Those are skipped because replaying the outer statement fires the trigger
// again. `sqlite3_expanded_sql` writes the bound values into the text, so the statement runs on a
// fresh handle with nothing to bind. Its buffer belongs to SQLite and is freed here. When it
// returns null, that statement is not recorded.
int onStatement(unsigned type, void* ctx, void* p, void* x)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    const char* text = static_cast<const char*>(x);
    if (text && text[0] == '-' && text[1] == '-')
        return 0;  // a trigger's inner statement
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql) {
        static_cast<Session*>(ctx)->sql.emplace_back(sql);
        sqlite3_free(sql);
    }
    return 0;
}

void watch(Trace& trace, db::Connection& c, bool write)
{
    Session& s = trace.sessions.emplace_back();
    s.write = write;
    for (const db::Row& r : c.rows(QStringLiteral("PRAGMA database_list"))) {
        const QString name = r.text("name");
        if (name != QLatin1String("temp"))
            s.files.push_back({name.toStdString(), r.text("file").toStdString()});
    }
    sqlite3_trace_v2(rawHandle(c), SQLITE_TRACE_STMT, onStatement, &s);
}

// A null trace removes the observer. Otherwise every read connection and every write transaction
// the posting opens gets its own session. The lambdas keep only the pointer, so the trace must
// live until `traceInto(nullptr)` is called.
void traceInto(Trace* trace)
{
    if (!trace) {
        SetPostingObserver(std::nullopt);
        return;
    }
    PostingObserver o;
    o.readOpened = [trace](db::Connection& c) { watch(*trace, c, false); };
    o.writeOpened = [trace](db::WriteTx& tx, const db::WriteTx::Files&) { watch(*trace, tx.connection(), true); };
    SetPostingObserver(o);
}

// Makes an SQL string literal by doubling each single quote. For example, O'NEIL becomes
// 'O''NEIL'.
std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char ch : s)
        out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

// The traced statements, run bare.
void replay(const Trace& trace)
{
    // Each session runs on a new handle. Attaching under the recorded schema names lets
    // schema-qualified names in the traced statements resolve as they did for the engine. Read
    // sessions open the main file read-only.
    for (const Session& s : trace.sessions) {
        RawDb d(QString::fromStdString(s.files.front().second), !s.write);
        for (size_t i = 1; i < s.files.size(); ++i)
            d.exec("ATTACH DATABASE " + quoted(s.files[i].second) + " AS " + s.files[i].first);
        if (s.write)
            d.exec("BEGIN IMMEDIATE");
        for (const std::string& sql : s.sql)
            d.exec(sql);
    }
}

// Nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's order alone. With an even count it
// averages the two middle values: {1, 3, 5, 7} ms gives 4 ms. Empty gives 0.
double median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? ms(v[n / 2]) : (ms(v[n / 2 - 1]) + ms(v[n / 2])) / 2;
}

void report(const char* what, const std::vector<qint64>& engine, const std::vector<qint64>& bare)
{
    // The ratio is engine over bare, so 1.5 means the engine took half again as long. A zero bare
    // median prints a ratio of 0 instead of dividing by zero.
    const double e = median(engine), b = median(bare);
    std::printf("%-28s median %8.3f ms   bare %8.3f ms   ratio %5.2f\n", what, e, b, b > 0 ? e / b : 0.0);
    // Flushed so each operation's line shows as soon as it is measured.
    std::fflush(stdout);
}

// Takes a posted document out of every file again, so that its statements can be replayed.
void removeDocument(const DocNo& no)
{
    // A receipt touches the book and the cash ledger. An invoice also touches the laboratory and
    // radiology inventory ledgers. All deletes run in one write transaction over every file,
    // committed once.
    const bool receipt = no.isReceipt();
    const QString docNo = no.stored();
    const QString digits = no.digits();
    db::WriteTx::Files files{{"book", G().BookDb}, {"cash", G().CashierDb}};
    if (!receipt) {
        files.push_back({"labinv", G().LabInvDb});
        files.push_back({"radinv", G().RadInvDb});
    }
    // Each result database is attached under its search-order index as r0, r1 and so on. The
    // record delete below loops over the same aliases.
    const QStringList results = ResultDbsInSearchOrder();
    for (int i = 0; i < results.size(); ++i)
        files.push_back({QStringLiteral("r%1").arg(i), results[i]});
    db::WriteTx tx(files);
    if (receipt)
        tx.exec("DELETE FROM {book}.officialreceipt WHERE orno = ?", {docNo});
    else
        tx.exec("DELETE FROM {book}.arvoucher WHERE arno = ?", {docNo});
    tx.exec("DELETE FROM {book}.ledger WHERE refno = ?", {docNo});
    // The cash and inventory ledgers key a document by its kind and its digits. The book keys it
    // by the stored number.
    tx.exec("DELETE FROM {cash}.ledger WHERE ref = ? AND refno = ?", {no.ref(), digits});
    if (!receipt) {
        tx.exec("DELETE FROM {labinv}.ledger WHERE ref = ? AND refno = ?", {no.ref(), digits});
        tx.exec("DELETE FROM {radinv}.ledger WHERE ref = ? AND refno = ?", {no.ref(), digits});
    }
    for (int i = 0; i < results.size(); ++i)
        tx.exec(QStringLiteral("DELETE FROM {r%1}.xRecords WHERE caseno = ?").arg(i), {docNo});
    tx.commit();
}

// Ten lines: laboratory of two types (one line of two units), X-ray, ultrasound and CT scan,
// and other charges; a senior item discount and a gross discount.
void fillBasket(const QString& basket)
{
    // The library is opened read-only, only to pick item codes.
    db::Connection lib = db::Connection::open(G().TarnFileDb, true);
    struct Pick {
        const char* table;
        const char* letter;
        const char* where;
        int count;
        int qty;
    };
    // The counts add up to ten lines (2 + 2 + 1 + 1 + 1 + 3), which the check after the loop
    // relies on.
    const Pick picks[] = {{"xLabCode", "L", "typedesc = 'HEMATOLOGY'", 2, 2},
                          {"xLabCode", "L", "typedesc = 'CLINICAL CHEMISTRY'", 2, 1},
                          {"xRadioCode", "R", "typedesc = 'X-RAY'", 1, 1},
                          {"xRadioCode", "R", "typedesc = 'ULTRASOUND'", 1, 1},
                          {"xRadioCode", "R", "typedesc = 'CT-SCAN'", 1, 1},
                          {"xOtherCode", "O", "1", 3, 2}};
    db::Connection b = db::Connection::open(basket);
    // Emptied first so that a second fill does not add to an earlier basket.
    b.exec("DELETE FROM items");
    int n = 0;
    for (const Pick& p : picks) {
        const auto rows = lib.rows(QStringLiteral("SELECT code, description, typedesc FROM %1 WHERE active = 1 AND %2 "
                                                  "ORDER BY code LIMIT %3")
                                       .arg(QLatin1String(p.table), QLatin1String(p.where))
                                       .arg(p.count));
        for (const db::Row& r : rows) {
            const double qty = n == 0 || n == 7 ? p.qty : 1;
            const double price = 250 + 50 * n;
            const double discount = n == 2 ? price * qty / 5 : 0;
            b.exec("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, overdisc) "
                   "VALUES (?,?,?,?,'PROC',?,?,25)",
                   {QLatin1String(p.letter) + r.text("code"), r.text("description"), r.text("typedesc"), qty, price,
                    discount});
            ++n;
        }
    }
    // `LIMIT` returns fewer rows when the library has too few active items of a type, and then the
    // sale would not be the ten-line one.
    if (n != 10)
        throw BenchError("the library lacks the items of the 10-line sale: use a make-data folder");
}

struct Op {
    // Paired timings in nanoseconds: the engine's run and the bare run of the same work.
    std::vector<qint64> engine, bare;
};

}  // namespace

SaleContext BenchCashSale(const QString& basket)
{
    SaleContext ctx;
    db::Connection main = db::Connection::open(G().MainDataDb, true);
    // The client is taken from the middle of the patient table in rowid order. With 1001 patients
    // the offset is 1001 / 2 = 500.
    auto c = main.first("SELECT accno, lastname, firstname, middlename FROM patient ORDER BY rowid LIMIT 1 OFFSET "
                        "(SELECT count(*) / 2 FROM patient)");
    if (!c)
        throw BenchError("no clients: use a make-data folder");
    ctx.CurrentClientNo = c->text("accno");
    ctx.CurrentClientName = c->text("lastname") + ", " + c->text("firstname") + " (" + c->text("middlename") + ")";
    db::Connection acct = db::Connection::open(G().MainAcctDb, true);
    ctx.ReceivableAccount = acct.value("SELECT code FROM fscodes WHERE group3 = 'RECEIVABLES' AND code <> '1157' "
                                       "ORDER BY code LIMIT 1")
                                .toString();
    ctx.CurrentUser = QStringLiteral("bench");
    ctx.CustomerName = ctx.CurrentClientName;
    ctx.RequestingDoctor = QStringLiteral("DR. BENCH");
    ctx.Referrer = QStringLiteral("AGENT BENCH");
    ctx.PaymentAccount = QStringLiteral("1101");
    ctx.BasketDb = basket;
    return ctx;
}

// Each operation is timed `repeat` times on the engine and on bare SQLite, then reported as
// medians. Posting, the next receipt number, receipt lookup, item search and record search run in
// that order, followed by the search and login figures.
int Run(const QString& dir, int repeat)
{
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    // The basket file lives in a temporary folder that is removed when `tmp` goes out of scope at
    // return.
    QTemporaryDir tmp;
    const QString basket = tmp.path() + QLatin1Char('/') + files::Rel(files::Db::Temp3);
    schema::EnsureFile(basket, files::Of(files::Db::Temp3).schema);
    fillBasket(basket);

    SaleContext ctx = BenchCashSale(basket);
    ctx.SeniorDiscount = true;
    // The charge is a copy of the cash sale's context, so both post the same basket for the same
    // client.
    SaleContext charge = ctx;
    charge.ChargeMode = QStringLiteral("C000100");
    charge.ChargeToName = QStringLiteral("COMPANY 01");

    long long receipts = 0, ledgerRows = 0;
    {
        db::Connection book = db::Connection::open(G().BookDb, true);
        receipts = book.value("SELECT count(*) FROM officialreceipt").toLongLong();
        ledgerRows = book.value("SELECT count(*) FROM ledger").toLongLong();
    }
    std::printf("bench folder: %lld receipts, %lld journal lines; %d runs per operation\n", receipts, ledgerRows,
                repeat);

    // The client gets his copies in every result database the sale uses before timing starts.
    for (int warm = 0; warm < 2; ++warm) {
        // Two untimed postings of each kind come first, so the timed runs do not pay for the
        // client's first copies in the result databases.
        if (!PostSales(PayCash, ctx).SalePosted || !PostCharge(charge).SalePosted)
            throw BenchError("the warm-up sale was not posted");
    }

    auto timed = [](const std::function<void()>& fn) {
        QElapsedTimer t;
        t.start();
        fn();
        return t.nsecsElapsed();
    };

    // Tracing covers only the engine's post. It is switched off before the document is removed, so
    // `removeDocument`'s own deletes are not recorded. Then the trace is replayed, writing the
    // document's rows again. The next run posts a new document.
    auto posting = [&](const char* what, const std::function<PostResult()>& post, DocKind kind) {
        Op op;
        for (int i = 0; i < repeat; ++i) {
            Trace trace;
            traceInto(&trace);
            PostResult r;
            op.engine.push_back(timed([&] { r = post(); }));
            traceInto(nullptr);
            if (!r.SalePosted)
                throw BenchError(std::string(what) + " was not posted: " + r.Error.toStdString());
            // The posted number comes back as digits and is turned into a document number of the
            // expected kind, which `removeDocument` needs.
            const Result<DocNo> posted = DocNo::FromDigits(kind, r.PostedDocNo);
            if (!posted)
                throw BenchError(std::string(what) + ": " + posted.error().toStdString());
            removeDocument(posted.value());
            op.bare.push_back(timed([&] { replay(trace); }));
        }
        report(what, op.engine, op.bare);
    };
    posting("cash sale, 10 lines", [&] { return PostSales(PayCash, ctx); }, DocKind::Receipt);
    posting("charge, 10 lines", [&] { return PostCharge(charge); }, DocKind::Invoice);

    {
        Op op;
        const std::string sql = "SELECT CAST(substr(orno, -7) AS INTEGER) FROM officialreceipt WHERE CAST(substr(orno, "
                                "-7) AS INTEGER) <= 99999 ORDER BY CAST(substr(orno, -7) AS INTEGER) DESC LIMIT 1";
        for (int i = 0; i < repeat; ++i) {
            op.engine.push_back(timed([&] { GetNewDocNo(DocKind::Receipt); }));
            // The bare side opens a fresh read-only handle on each run, so its time includes
            // opening the book.
            op.bare.push_back(timed([&] {
                RawDb d(G().BookDb, true);
                d.exec(sql);
            }));
        }
        report("next receipt number", op.engine, op.bare);
    }
    {
        // A receipt found by its number: the header and its journal lines. Each receipt is read
        // once before it is timed, so neither side pays for bringing its pages from the disk
        // (the side timed first used to), and the bare side reads the values it returns.
        std::vector<QString> numbers;
        {
            db::Connection book = db::Connection::open(G().BookDb, true);
            // Rowids are spread by a stride of 7919 modulo the receipt count. For example, with
            // 10,000 receipts, i = 2 picks rowid 1 + 15838 % 10000 = 5839.
            for (int i = 0; i < repeat; ++i)
                numbers.push_back(
                    book.value("SELECT orno FROM officialreceipt WHERE rowid = ?", {1 + (i * 7919LL) % receipts})
                        .toString());
        }
        Op op;
        for (const QString& no : numbers) {
            auto lookup = [&] {
                db::Connection book = db::Connection::open(G().BookDb, true);
                if (!book.first("SELECT * FROM officialreceipt WHERE orno = ?", {no}))
                    throw BenchError("receipt not found");
                book.rows("SELECT * FROM ledger WHERE refno = ?", {no});
            };
            const std::string n = quoted(no.toStdString());
            auto bareLookup = [&] {
                RawDb d(G().BookDb, true);
                d.read("SELECT * FROM officialreceipt WHERE orno = " + n);
                d.read("SELECT * FROM ledger WHERE refno = " + n);
            };
            lookup();
            op.engine.push_back(timed(lookup));
            op.bare.push_back(timed(bareLookup));
        }
        report("receipt lookup by number", op.engine, op.bare);
    }
    {
        // The sale screen's item search as the cashier types: one to four letters, and the
        // full list of an empty box; beside the statement it runs, run bare (its rows read),
        // and beside the plain LIKE over the library's own columns it once was compared with.
        const QStringList typed{QString(), "c", "ch", "che", "ches", "x-ray", "test", "cert"};
        Op op, like;
        for (int i = 0; i < repeat; ++i) {
            // Runs cycle through the eight texts: run 8 uses the empty box again and run 9 uses
            // "c".
            const QString t = typed[i % typed.size()];
            // One untimed search records the statements it runs. The bare side then replays them
            // on the library.
            const std::vector<std::string> statements = TracedStatements([&] { (void)SearchItems(t); });
            op.engine.push_back(timed([&] { (void)SearchItems(t); }));
            op.bare.push_back(timed([&] {
                RawDb d(G().TarnFileDb, true);
                for (const std::string& sql : statements)
                    d.read(sql);
            }));
            // The text is wrapped in % for a contains match. The empty box gives '%%', which
            // matches every row.
            const std::string pattern = quoted(("%" + t + "%").toStdString());
            // The LIKE line reuses the engine's time from this run, so only its bare side differs
            // from the line above.
            like.engine.push_back(op.engine.back());
            like.bare.push_back(timed([&] {
                RawDb d(G().TarnFileDb, true);
                std::string sql;
                for (const char* table : {"xLabCode", "xRadioCode", "xOtherCode"}) {
                    if (!sql.empty())
                        sql += " UNION ALL ";
                    sql += std::string("SELECT code, description, typedesc FROM ") + table +
                           " WHERE active <> 0 AND fscode <> '' AND (description LIKE " + pattern + " OR typedesc LIKE " +
                           pattern + ")";
                }
                d.read(sql + " ORDER BY description");
            }));
        }
        report("item search as typed", op.engine, op.bare);
        report("  beside a plain LIKE", like.engine, like.bare);
    }
    {
        // The result editor's record search: the examination record of a year and sequence
        // number (every row of the sequence, then the client's copy).
        struct Key {
            int year;
            qint64 seq;
            qint64 fileNo;
        };
        std::vector<Key> keys;
        {
            db::Connection res = db::Connection::open(G().LabResDb, true);
            // The largest rowid sets the range. `rowid >= ? LIMIT 1` then takes the first row at
            // or after each pick, so gaps in rowids still find a row. A pick past the last row
            // adds no key, so there can be fewer keys than runs.
            const qint64 rows = res.value("SELECT max(rowid) FROM xRecords").toLongLong();
            if (rows <= 0)
                throw BenchError("no examination records: use a make-data folder");
            for (int i = 0; i < repeat; ++i) {
                const auto r = res.first("SELECT years, seqno, fileno FROM xRecords WHERE rowid >= ? LIMIT 1",
                                         {1 + (i * 7919LL) % rows});
                if (r)
                    keys.push_back({int(r->integer("years")), r->integer("seqno"), r->integer("fileno")});
            }
        }
        results::SearchContext ctx;
        // A fixed work date keeps the search context the same from run to run.
        ctx.workDate = QDate(2026, 3, 14);
        Op op;
        for (const Key& k : keys) {
            op.engine.push_back(timed([&] {
                if (!results::FindRecord(G().LabResDb, k.year, k.seq, ctx))
                    throw BenchError("result database not read");
            }));
            const std::string y = std::to_string(k.year), q = std::to_string(k.seq), f = std::to_string(k.fileNo);
            op.bare.push_back(timed([&] {
                RawDb d(G().LabResDb, true);
                d.exec("SELECT * FROM xRecords WHERE years = " + y + " AND seqno = " + q + " ORDER BY medlabdesc");
                d.exec("SELECT * FROM xControls WHERE fileno = " + f);
            }));
        }
        report("record search (year + seq)", op.engine, op.bare);
    }
    // These figures run a third as many times, but at least three: with `repeat` = 20 they run 6
    // times.
    SearchFigures(std::max(3, repeat / 3));
    LoginFigures(std::max(3, repeat / 3));
    return 0;
}

}  // namespace tarn::bench
