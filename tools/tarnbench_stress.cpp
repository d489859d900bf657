// tarnbench stress: W workstations (processes) post random cash and charge sales on one server
// folder at the same time; afterwards the books are checked for duplicate numbers,
// unbalanced documents and units without an examination record.
#include "tarnbench.h"

#include "cashier/core/posting.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/db.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <random>

namespace tarn::bench {

namespace {

// A sellable library item. The code carries the L, R or O letter of the table it came from.
struct LibItem {
    QString code;  // with its letter
    QString description;
    QString type;
    double price;
};

// Reads active, non-package items with an account code from the three code tables, each
// left-joined to its rate for room '200'. A missing or zero rate becomes 100.0, so every item has
// a positive price.
std::vector<LibItem> readLibrary()
{
    std::vector<LibItem> out;
    db::Connection lib = db::Connection::open(G().TarnFileDb, true);
    const char* tables[][3] = {{"L", "xLabCode", "xLabRate"}, {"R", "xRadioCode", "xRadioRate"},
                               {"O", "xOtherCode", "xOtherRate"}};
    for (const auto& t : tables) {
        lib.forEach(QStringLiteral("SELECT c.code, c.description, c.typedesc, coalesce(r.rates, 0) AS rates FROM %1 c "
                                   "LEFT JOIN %2 r ON r.code = c.code AND r.roomcode = '200' "
                                   "WHERE c.active = 1 AND c.fscode <> '' AND c.typedesc <> 'PACKAGE'")
                        .arg(QLatin1String(t[1]), QLatin1String(t[2])),
                    {}, [&](const db::Row& r) {
                        const double price = r.real("rates");
                        // The letter prefix is what the worker later tests to tell lab and
                        // radiology units from other items.
                        out.push_back({QLatin1String(t[0]) + r.text("code"), r.text("description"), r.text("typedesc"),
                                       price > 0 ? price : 100.0});
                        return true;
                    });
    }
    return out;
}

// The documents one stress run posted, by their encoder.
struct RunDocs {
    // Receipt and voucher numbers parsed from their stored form.
    std::vector<DocNo> receipts;
    std::vector<DocNo> invoices;
};

// Unwraps a number or stops the run with its error text.
DocNo checked(const Result<DocNo>& no)
{
    if (!no)
        throw BenchError(no.error().toStdString());
    return no.value();
}

// Collects every receipt and voucher whose encoder column equals the run's tag. Any stored number
// that fails to parse aborts the check.
RunDocs runDocs(const QString& tag)
{
    RunDocs d;
    db::Connection book = db::Connection::open(G().BookDb, true);
    for (const auto& r : book.rows(QStringLiteral("SELECT orno FROM officialreceipt WHERE encoder = ?"), {tag}))
        d.receipts.push_back(checked(DocNo::FromStored(r.text("orno"))));
    for (const auto& r : book.rows(QStringLiteral("SELECT arno FROM arvoucher WHERE encoder = ?"), {tag}))
        d.invoices.push_back(checked(DocNo::FromStored(r.text("arno"))));
    return d;
}

// A temporary table of the run's document numbers in a connection, for joins (a connection
// that may write: read-only ones refuse even temporary tables).
void fillRunTable(db::Connection& c, const QStringList& docs)
{
    // The temporary table belongs to this connection only. NOCASE collation makes the joins ignore
    // case. The primary key with INSERT OR IGNORE drops repeated numbers, and the DELETE empties
    // contents left from an earlier fill. The BEGIN/COMMIT pair makes all inserts one transaction.
    c.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS run (doc TEXT COLLATE NOCASE PRIMARY KEY)"));
    c.exec(QStringLiteral("DELETE FROM run"));
    c.exec(QStringLiteral("BEGIN"));
    for (const QString& d : docs)
        c.exec(QStringLiteral("INSERT OR IGNORE INTO run (doc) VALUES (?)"), {d});
    c.exec(QStringLiteral("COMMIT"));
}

// The first column of the first row, read as a 64-bit count.
long long count(db::Connection& c, const QString& sql)
{
    return c.value(sql).toLongLong();
}

// Counts gathered by check; a good run has zero in all but posted.
struct Figures {
    long long posted = 0;
    long long duplicates = 0;
    long long unbalanced = 0;
    long long missingRecords = 0;
};

// The book ledger and results are keyed by the stored number, while the cashier and inventory
// ledgers use digits plus a ref code. Both lists are built so each database gets the form it
// holds.
Figures check(const QString& tag)
{
    Figures f;
    const RunDocs docs = runDocs(tag);
    f.posted = docs.receipts.size() + docs.invoices.size();
    QStringList all, receiptDigits, invoiceDigits;
    for (const DocNo& d : docs.receipts) {
        all << d.stored();
        receiptDigits << d.digits();
    }
    for (const DocNo& d : docs.invoices) {
        all << d.stored();
        invoiceDigits << d.digits();
    }

    {
        // Opened writable, because fillRunTable creates a temporary table.
        db::Connection book = db::Connection::open(G().BookDb);
        // Duplicate numbers are counted over whole tables, not only this run's documents.
        f.duplicates += count(book, "SELECT count(*) FROM (SELECT 1 FROM officialreceipt GROUP BY orno HAVING count(*) > 1)");
        f.duplicates += count(book, "SELECT count(*) FROM (SELECT 1 FROM arvoucher GROUP BY arno HAVING count(*) > 1)");
        fillRunTable(book, all);
        // A document balances when its debits equal its credits, to the cent.
        f.unbalanced = count(book, "SELECT count(*) FROM run LEFT JOIN (SELECT refno, sum(round(coalesce(debit,0)*100)) AS d, "
                                   "sum(round(coalesce(credit,0)*100)) AS c, count(*) AS n FROM ledger "
                                   "WHERE refno IN (SELECT doc FROM run) GROUP BY refno) g ON g.refno = run.doc "
                                   "WHERE g.n IS NULL OR g.d <> g.c");
    }
    // Units sold per document, and examination records per document.
    std::map<QString, long long> units, records;
    {
        db::Connection cash = db::Connection::open(G().CashierDb);
        fillRunTable(cash, receiptDigits);
        // Only items whose code starts with L or R count as units needing an examination record.
        // The digit form is turned back into the stored number so units and records share keys.
        for (const auto& r : cash.rows(QStringLiteral("SELECT refno, count(*) AS n FROM ledger WHERE ref = ? AND refno IN "
                                                      "(SELECT doc FROM run) AND substr(itemcode, 1, 1) IN ('L', 'R') GROUP BY refno"),
                                       {DocNo::RefOf(DocKind::Receipt)}))
            units[checked(DocNo::FromDigits(DocKind::Receipt, r.text("refno"))).stored()] += r.integer("n");
    }
    // Charge invoices are counted in both the lab and radiology inventory ledgers, every line
    // counting as a unit.
    for (const QString& inv : {G().LabInvDb, G().RadInvDb}) {
        db::Connection c = db::Connection::open(inv);
        fillRunTable(c, invoiceDigits);
        for (const auto& r : c.rows(QStringLiteral("SELECT refno, count(*) AS n FROM ledger WHERE ref = ? AND refno IN "
                                                   "(SELECT doc FROM run) GROUP BY refno"),
                                    {DocNo::RefOf(DocKind::Invoice)}))
            units[checked(DocNo::FromDigits(DocKind::Invoice, r.text("refno"))).stored()] += r.integer("n");
    }
    // Records from every result database are summed per document, keyed by the upper-cased case
    // number.
    for (const QString& res : ResultDbsInSearchOrder()) {
        db::Connection c = db::Connection::open(res);
        fillRunTable(c, all);
        for (const auto& r : c.rows("SELECT caseno, count(*) AS n FROM xRecords WHERE caseno IN (SELECT doc FROM run) "
                                    "GROUP BY caseno"))
            records[r.text("caseno").toUpper()] += r.integer("n");
        // File numbers, client copies and sequence numbers are unique in each database.
        f.duplicates += count(c, "SELECT count(*) FROM (SELECT 1 FROM xControls WHERE fileno IS NOT NULL "
                                 "GROUP BY fileno HAVING count(*) > 1)");
        f.duplicates += count(c, "SELECT count(*) FROM (SELECT 1 FROM xControls GROUP BY accno HAVING count(*) > 1)");
        // A sequence number shared by more than one case counts, but only among sequence numbers
        // this run's documents use.
        f.duplicates += count(c, "SELECT count(*) FROM (SELECT seqno FROM xRecords WHERE seqno IN (SELECT seqno FROM "
                                 "xRecords WHERE caseno IN (SELECT doc FROM run)) GROUP BY seqno "
                                 "HAVING count(DISTINCT caseno) > 1)");
    }
    // Only shortfalls count, and per document, so extra records on one document cannot offset
    // missing ones on another. Three units with two records add one.
    for (const auto& [doc, n] : units) {
        const long long have = records.count(doc) ? records[doc] : 0;
        if (have < n)
            f.missingRecords += n - have;
    }
    return f;
}

}  // namespace

// Runs workers copies of this executable as worker processes sharing one tag, optionally killing
// and restarting them. It then checks the journals and the books. Returns 0 when every figure is
// clean and 1 otherwise.
int Stress(const QString& dir, int workers, int sales, const QString& self, double killEvery)
{
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    // A millisecond timestamp keeps each run's documents apart from earlier runs in the same
    // folder.
    const QString tag = QStringLiteral("stress-%1").arg(QDateTime::currentMSecsSinceEpoch());
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<QProcess>> procs;
    auto startWorker = [&](int w, int round) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The seed 1000 + w + 100·round differs per restart, so worker 3 on its second restart
        // uses 1203.
        p->start(self, {QStringLiteral("stress-worker"), dir, QStringLiteral("--sales"), QString::number(sales),
                        QStringLiteral("--seed"), QString::number(1000 + w + 100 * round), QStringLiteral("--tag"), tag});
        return p;
    };
    for (int w = 0; w < workers; ++w)
        procs.push_back(startWorker(w, 0));
    long long kills = 0;
    if (killEvery > 0) {
        // Kill a random running worker at a random moment, start it again; each worker is
        // killed at most twice, so the run ends.
        std::mt19937_64 rng(quint64(QDateTime::currentMSecsSinceEpoch()));
        std::vector<int> rounds(size_t(workers), 0);
        for (;;) {
            // Waits between 0.5 and 1.5 times killEvery seconds. With killEvery 2 that is 1000 to
            // 2998 ms.
            const int waitMs = int(killEvery * 1000 * (0.5 + double(rng() % 1000) / 1000.0));
            QElapsedTimer nap;
            nap.start();
            bool anyRunning = false;
            while (nap.elapsed() < waitMs) {
                anyRunning = false;
                for (auto& p : procs)
                    anyRunning = anyRunning || p->state() != QProcess::NotRunning;
                if (!anyRunning)
                    break;
                // A 20 ms wait on the first process serves as the pause between polls.
                procs.front()->waitForFinished(20);
            }
            if (!anyRunning)
                break;
            std::vector<int> running;
            // Only running workers killed fewer than twice are eligible.
            for (int w = 0; w < workers; ++w)
                if (procs[size_t(w)]->state() != QProcess::NotRunning && rounds[size_t(w)] < 2)
                    running.push_back(w);
            if (running.empty())
                break;
            const int w = running[rng() % running.size()];
            procs[size_t(w)]->kill();
            // The old process is fully gone before its replacement starts.
            procs[size_t(w)]->waitForFinished(-1);
            ++kills;
            procs[size_t(w)] = startWorker(w, ++rounds[size_t(w)]);
        }
    }
    long long reported = 0, failed = 0;
    bool crashed = false;
    for (auto& p : procs) {
        p->waitForFinished(-1);
        // A finished worker prints "posted N failed M", four words with the counts at positions 1
        // and 3. Anything else, or an abnormal exit, marks the run as crashed.
        const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        const QStringList w = out.split(QLatin1Char(' '));
        if (p->exitStatus() != QProcess::NormalExit || w.size() != 4) {
            crashed = true;
            continue;
        }
        reported += w[1].toLongLong();
        failed += w[3].toLongLong();
    }
    const double seconds = t.elapsed() / 1000.0;
    // Journals the killed workers left: every one must be rolled back by the next read.
    QStringList journals;
    // Searches the folder and its subfolders, hidden files included, for names ending in
    // "-journal" or containing "-mj".
    QDirIterator it(dir, {QStringLiteral("*-journal"), QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        journals << it.next();
    long long unreadable = 0;
    for (const QString& j : journals) {
        // Only "-journal" files are checked. Dropping those 8 characters gives the database path
        // to open.
        if (!j.endsWith(QLatin1String("-journal")))
            continue;
        try {
            db::Connection c = db::Connection::open(j.chopped(8), true);
            if (c.value(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
                ++unreadable;
        } catch (const db::DbError& e) {
            std::fprintf(stderr, "stress: %s\n", e.what());
            ++unreadable;
        }
    }
    // Runs only after every worker has finished.
    const Figures f = check(tag);
    if (killEvery > 0) {
        std::printf("workers killed: %lld\n", kills);
        std::printf("journals left: %lld, unreadable after rollback: %lld\n", (long long)journals.size(), unreadable);
        std::printf("partial documents: %lld\n", f.unbalanced + f.missingRecords);
    }
    std::printf("documents posted: %lld\n", f.posted);
    std::printf("duplicate numbers: %lld\n", f.duplicates);
    std::printf("unbalanced documents: %lld\n", f.unbalanced);
    std::printf("units without an exam record: %lld\n", f.missingRecords);
    std::fflush(stdout);
    std::fprintf(stderr, "stress: %d workers x %d sales in %.1f s; %lld posted as reported, %lld refused%s\n", workers,
                 sales, seconds, reported, failed, crashed ? "; a worker did not finish" : "");
    // Under kills the workers' own counts die with them: the books alone are the judge.
    const bool counted = killEvery > 0 || (!crashed && f.posted == reported && failed == 0);
    const bool good = counted && f.duplicates == 0 && f.unbalanced == 0 && f.missingRecords == 0 && unreadable == 0;
    return good ? 0 : 1;
}

// Reads the library, charge companies, a receivables account and the highest client rowid. It then
// posts sales random charges or sales. Its final stdout line is the one Stress parses.
int StressWorker(const QString& dir, int sales, quint64 seed, const QString& tag)
{
    using namespace tarn::cashier;
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    const std::vector<LibItem> items = readLibrary();
    if (items.empty())
        throw BenchError("the library has no items: run make-data first");
    QStringList companies;
    QString receivable;
    long long lastClient = 0;
    {
        db::Connection lib = db::Connection::open(G().TarnFileDb, true);
        for (const auto& r : lib.rows(QStringLiteral("SELECT code FROM xChargeTo WHERE hidden = 0")))
            companies << r.text("code");
        db::Connection acct = db::Connection::open(G().MainAcctDb, true);
        // Takes the lowest-coded receivables account other than '1157'.
        receivable = acct.value(QStringLiteral("SELECT code FROM fscodes WHERE group3 = 'RECEIVABLES' AND code <> '1157' "
                                               "ORDER BY code LIMIT 1"))
                         .toString();
        db::Connection main = db::Connection::open(G().MainDataDb, true);
        lastClient = main.value(QStringLiteral("SELECT max(rowid) FROM patient")).toLongLong();
    }
    if (lastClient <= 0)
        throw BenchError("no clients: run make-data first");

    QTemporaryDir tmp;
    const QString basket = tmp.path() + QLatin1Char('/') + files::Rel(files::Db::Temp3);
    schema::EnsureFile(basket, files::Of(files::Db::Temp3).schema);
    std::mt19937_64 rng(seed);
    // Returns 0 to n−1. n must be positive; items is checked non-empty, and companies are picked
    // only when the list is not empty.
    auto pick = [&](long long n) { return (long long)(rng() % quint64(n)); };

    int posted = 0, failed = 0;
    for (int s = 0; s < sales; ++s) {
        SaleContext ctx;
        {
            db::Connection main = db::Connection::open(G().MainDataDb, true);
            // Takes the first client at or after a random rowid, so gaps in rowids still land on a
            // client. If none is found the sale is skipped and counts as neither posted nor
            // failed.
            auto c = main.first(QStringLiteral("SELECT accno, lastname, firstname, middlename FROM patient "
                                               "WHERE rowid >= ? ORDER BY rowid LIMIT 1"),
                                {1 + pick(lastClient)});
            if (!c)
                continue;
            ctx.CurrentClientNo = c->text("accno");
            ctx.CurrentClientName =
                c->text("lastname") + ", " + c->text("firstname") + " (" + c->text("middlename") + ")";
        }
        // The same tag Stress later looks up in the encoder column.
        ctx.CurrentUser = tag;
        ctx.CustomerName = ctx.CurrentClientName;
        ctx.RequestingDoctor = QStringLiteral("DR. STRESS");
        ctx.Referrer = QStringLiteral("AGENT %1").arg(seed);
        ctx.SeniorDiscount = pick(2) == 0;
        ctx.ReceivableAccount = receivable;
        {
            db::Connection b = db::Connection::open(basket);
            // The basket is emptied so no lines carry over from the previous sale.
            b.exec(QStringLiteral("DELETE FROM items"));
            const int lines = 1 + int(pick(5));
            // One sale in ten carries 10.0 in overdisc on every line.
            const double gross = pick(10) == 0 ? 10.0 : 0.0;
            for (int i = 0; i < lines; ++i) {
                const LibItem& it = items[size_t(pick(long(items.size())))];
                const bool unit = it.code.startsWith('L') || it.code.startsWith('R');
                // Lab and radiology units get 1 or 2. Other items get 1.5 one time in three, else
                // 1 to 3.
                const double qty = unit ? double(1 + pick(2)) : (pick(3) == 0 ? 1.5 : double(1 + pick(3)));
                // One line in five gets a fifth off, rounded to cents on insert. Price 250 at
                // quantity 2 gives 100.
                const double discount = pick(5) == 0 ? it.price * qty / 5 : 0.0;
                b.exec(QStringLiteral("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, "
                                      "overdisc) VALUES (?,?,?,?,'PROC',?,?,?)"),
                       {it.code, it.description, it.type, qty, it.price, std::round(discount * 100) / 100, gross});
            }
        }
        ctx.BasketDb = basket;
        PostResult r;
        // About 35 in 100 sales are charges. They go to the client half the time, or always when
        // there are no companies.
        if (pick(100) < 35) {
            ctx.ChargeMode = companies.isEmpty() || pick(2) ? kChargeToClient : companies[int(pick(companies.size()))];
            ctx.ChargeToName = QStringLiteral("COMPANY");
            r = PostCharge(ctx);
        } else {
            const int kind = int(pick(100));
            // Below 70 is cash, 70 to 84 card, 85 to 99 check. Cash posts to 1101, the others to
            // 1102.
            const int pay = kind < 70 ? PayCash : kind < 85 ? PayCard : PayCheck;
            ctx.PaymentAccount = pay == PayCash ? QStringLiteral("1101") : QStringLiteral("1102");
            ctx.CardType = QStringLiteral("VISA");
            ctx.CardName = QStringLiteral("BDO");
            ctx.CardNo = QStringLiteral("4111");
            ctx.CheckBank = QStringLiteral("METROBANK");
            ctx.CheckNo = QStringLiteral("0001");
            r = PostSales(pay, ctx);
        }
        // A refused sale is counted and its error written to stderr.
        if (r.SalePosted) {
            ++posted;
        } else {
            ++failed;
            std::fprintf(stderr, "worker %llu: %s\n", seed, qPrintable(r.Error));
        }
    }
    // Exactly four words, the shape Stress splits on spaces.
    std::printf("posted %d failed %d\n", posted, failed);
    return 0;
}

}  // namespace tarn::bench
