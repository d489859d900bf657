// Several workstations posting on one server folder at the same moment: every receipt,
// invoice, file and sequence number stays unique and every document balances. The
// workstations are copies of this program started in worker mode.
#include "support/testkit.h"

#include "cashier/core/posting.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/boxes.h"

#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <random>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;

namespace {

// Starts kWorkers copies of this executable at once, each posting kSales random sales against the
// same sandbox server folder through its own basket file, then sums the counts they print. It then
// queries the book, the cashier and inventory ledgers and every result database to check that
// numbers are unique and gap-free and that each document balances. main picks the mode from the
// first argument, so a worker never builds the test object and the parent never posts. The workers
// share only the server folder; each basket belongs to one worker.
const int kClients = 6;
const int kWorkers = 6;
const int kSales = 12;

// One catalogue entry a worker can put in a basket. The first letter of the code sets the quantity
// (O items take 1.5) and decides which lines the parent later counts against result records (only
// L and R). The seeded code tables hold the same codes without that letter.
struct Item {
    const char* code;
    const char* description;
    const char* type;
    double price;
};
const Item kItems[] = {{"L100001", "CBC", "HEMATOLOGY", 300},        {"L100002", "FBS", "CHEMISTRY", 200},
                       {"R200001", "CHEST PA", "X-RAY", 500},        {"R200002", "WHOLE ABDOMEN", "ULTRASOUND", 1500},
                       {"R200003", "ECG 12 LEADS", "ECG", 400},      {"O300001", "CONSULTATION", "CONSULTATION", 350},
                       {"O300002", "SUPPLIES", "SUPPLIES", 75.5}};

// Pads to six digits, so clientNo(3) gives "T000003". The parent seeds patients under these same
// numbers, so workers only sell to accounts 1 to kClients that exist.
QString clientNo(int i)
{
    return QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Worker mode: post `sales` random cash and charge sales on the server folder; prints the
// number posted, exits 1 when any sale was refused.
int runWorker(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Positions are fixed by the parent's start call: 2 is the server folder, 3 the basket file, 4
    // the sale count and 5 the random seed.
    const QStringList a = app.arguments();  // program --post-worker SERVER BASKET SALES SEED
    // The server path is set before SetDataPaths is called. A false return ends the worker with
    // code 3, which the parent's exit-code check reports together with stderr.
    G().ServerPath = a[2];
    if (!SetDataPaths())
        return 3;
    // Every message box is refused and its text is written to stderr. A prompt that would wait for
    // a user answers no instead, and its wording appears in the parent's failure message.
    boxes::SetScript([](const boxes::Request& r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        boxes::Reply reply;
        reply.accepted = false;
        return reply;
    });
    const QString basket = a[3];
    schema::EnsureFile(basket, QStringLiteral("temp3"));
    const int sales = a[4].toInt();
    // Seeded from the argument (77 + worker index), so each run repeats the same sales while
    // workers differ from one another. pick(n) returns 0 to n-1.
    std::mt19937 rng(a[5].toUInt());
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int posted = 0;
    int refused = 0;
    for (int s = 0; s < sales; ++s) {
        {
            db::Connection b = db::Connection::open(basket);
            // Clears the previous sale's lines, so each posting sees only this sale's lines.
            b.exec(QStringLiteral("DELETE FROM items"));
            // One to four lines per sale, drawn with replacement, so the same item can appear
            // twice.
            const int lines = 1 + pick(4);
            for (int i = 0; i < lines; ++i) {
                const Item& it = kItems[pick(int(std::size(kItems)))];
                // O items get 1.5 and other items get 1 or 2. For example, SUPPLIES gives 75.5 ×
                // 1.5 = 113.25, which exercises the cent comparison the parent makes.
                const double qty = it.code[0] == 'O' ? 1.5 : 1 + pick(2);
                // About a third of the lines carry a 10 discount. Every fourth sale (s = 0, 4, 8)
                // carries an overdisc of 5.
                b.exec(QStringLiteral("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, "
                                      "overdisc) VALUES (?,?,?,?,'PROC',?,?,?)"),
                       {it.code, it.description, it.type, qty, it.price, pick(3) == 0 ? 10.0 : 0.0,
                        s % 4 == 0 ? 5.0 : 0.0});
            }
        }
        SaleContext ctx;
        // A random seeded client, 1 to kClients, so several workers often post for the same client
        // at the same time.
        ctx.CurrentClientNo = clientNo(1 + pick(kClients));
        ctx.CurrentClientName = QStringLiteral("CLIENT ") + ctx.CurrentClientNo;
        ctx.CustomerName = ctx.CurrentClientName;
        ctx.CurrentUser = QStringLiteral("worker");
        ctx.RequestingDoctor = QStringLiteral("DR. X");
        ctx.PaymentAccount = QStringLiteral("1101");
        ctx.ReceivableAccount = QStringLiteral("1111");
        // Half the sales charge to the client and half to a company code. The mode only affects
        // the charge path chosen below.
        ctx.ChargeMode = pick(2) ? kChargeToClient : QStringLiteral("C000123");
        ctx.ChargeToName = QStringLiteral("ACME");
        ctx.BasketDb = basket;
        // About one sale in three posts as a charge (an invoice) and the rest as cash receipts, so
        // with 72 sales both kinds almost surely occur.
        const PostResult r = pick(3) == 0 ? PostCharge(ctx) : PostSales(PayCash, ctx);
        if (r.SalePosted) {
            ++posted;
        } else {
            ++refused;
            std::fprintf(stderr, "refused: %s\n", qPrintable(r.Error));
        }
    }
    // Only this count goes to stdout. The parent parses trimmed stdout as a number, so any other
    // stdout output would break the sum.
    std::printf("%d\n", posted);
    return refused == 0 ? 0 : 1;
}

// Reads a single aggregate from one sandbox file as a 64-bit count.
long long count(const test::Sandbox& box, const QString& rel, const QString& sql)
{
    return box.value(rel, sql).toLongLong();
}

}  // namespace

class ConcurrencyTest : public QObject {
    Q_OBJECT
private slots:
    void workstationsPostAtOnce();
};

// Seeds clients and code tables, runs all workers in parallel, and then checks the shared files
// for duplicates, gaps and imbalance.
void ConcurrencyTest::workstationsPostAtOnce()
{
    test::Sandbox box;
    for (int i = 1; i <= kClients; ++i)
        box.exec(kMainData, "INSERT INTO patient (accno, lastname, firstname, middlename, birthdate) "
                        "VALUES (?, 'CLIENT', ?, '.', '1980-01-01')",
                 {clientNo(i), QString::number(i)});
    box.exec(kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                   "('100001','CBC','HEMATOLOGY',1,'5101'), ('100002','FBS','CHEMISTRY',1,'5101')");
    box.exec(kTarnFile, "INSERT INTO xRadioCode (code, description, typedesc, active, fscode) VALUES "
                   "('200001','CHEST PA','X-RAY',1,'5103'), ('200002','WHOLE ABDOMEN','ULTRASOUND',1,'5104'), "
                   "('200003','ECG 12 LEADS','ECG',1,'5106')");
    box.exec(kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                   "('300001','CONSULTATION','CONSULTATION',1,'5109'), ('300002','SUPPLIES','SUPPLIES',1,'5113')");

    // All processes are started before any wait, so their postings overlap in time.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < kWorkers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 {"--post-worker", box.server(), box.root() + QStringLiteral("basket%1.mdb").arg(w),
                  QString::number(kSales), QString::number(77 + w)});
        workers.push_back(std::move(p));
    }
    long long reported = 0;
    for (auto& p : workers) {
        // Each worker gets 60 seconds. A worker that hangs, for example on a lock, fails the test
        // here.
        QVERIFY(p->waitForFinished(60000));
        const QByteArray err = p->readAllStandardError();
        // A crash or a refused sale (exit 1) fails the test with the worker's stderr as the
        // message.
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, err.constData());
        reported += p->readAllStandardOutput().trimmed().toLongLong();
    }
    // 6 workers × 12 sales = 72 sales reported as posted.
    QCOMPARE(reported, (long long)kWorkers * kSales);

    // Every document is there once, under its own number.
    const long long receipts = count(box, kBook, "SELECT count(*) FROM officialreceipt");
    const long long invoices = count(box, kBook, "SELECT count(*) FROM arvoucher");
    QCOMPARE(receipts + invoices, reported);
    QVERIFY(receipts > 0 && invoices > 0);
    QCOMPARE(count(box, kBook, "SELECT count(DISTINCT orno) FROM officialreceipt"), receipts);
    // A maximum equal to the count, together with the distinct check above, means receipt numbers
    // run from 1 with no gap, for example 40 receipts numbered 0000001 to 0000040.
    QCOMPARE(count(box, kBook, "SELECT max(CAST(substr(orno, -7) AS INTEGER)) FROM officialreceipt"), receipts);
    QCOMPARE(count(box, kBook, "SELECT max(CAST(substr(arno, -7) AS INTEGER)) FROM arvoucher"), invoices);
    // Each document balances, to the cent.
    QCOMPARE(count(box, kBook, "SELECT count(DISTINCT refno) FROM ledger"), reported);
    // Compares in whole cents so that float sums such as 113.25 cannot differ in the last bit. Any
    // refno whose debits and credits differ is counted.
    QCOMPARE(count(box, kBook, "SELECT count(*) FROM (SELECT refno FROM ledger GROUP BY refno "
                               "HAVING sum(round(debit * 100)) <> sum(round(credit * 100)))"),
             0LL);

    // Lines that need an examination record: receipt lines of L and R items in the cashier ledger,
    // plus every row of the lab and radiology inventory ledgers. Their total must equal the
    // records written.
    long long units = count(box, kCashierLedger, "SELECT count(*) FROM ledger WHERE ref = 'OR' AND substr(itemcode, 1, 1) "
                                           "IN ('L', 'R')") +
                      count(box, kLabInv, "SELECT count(*) FROM ledger") + count(box, kRadInv, "SELECT count(*) FROM ledger");
    long long records = 0;
    for (const QString& res : kResultDbs) {
        records += count(box, res, "SELECT count(*) FROM xRecords");
        // One copy per client, each with its own file number, numbered without gaps.
        const long long copies = count(box, res, "SELECT count(*) FROM xControls");
        // Each client appears once per result database.
        QCOMPARE(count(box, res, "SELECT count(DISTINCT accno) FROM xControls"), copies);
        QCOMPARE(count(box, res, "SELECT count(DISTINCT fileno) FROM xControls WHERE fileno > 0"), copies);
        // File numbers are distinct and positive, and their maximum equals the count, so they run
        // 1 to n without gaps.
        QCOMPARE(count(box, res, "SELECT coalesce(max(fileno), 0) FROM xControls"), copies);
        // A sequence number belongs to one document.
        QCOMPARE(count(box, res, "SELECT count(*) FROM (SELECT seqno FROM xRecords GROUP BY seqno "
                                 "HAVING count(DISTINCT caseno) > 1)"),
                 0LL);
        // No record points to a file number that has no control row.
        QCOMPARE(count(box, res, "SELECT count(*) FROM xRecords r LEFT JOIN xControls c ON c.fileno = r.fileno "
                                 "WHERE c.accno IS NULL"),
                 0LL);
    }
    QCOMPARE(records, units);
}

int main(int argc, char** argv)
{
    // Worker mode is chosen before any application object exists, because runWorker builds its
    // own.
    if (argc >= 2 && qstrcmp(argv[1], "--post-worker") == 0)
        return runWorker(argc, argv);
    QCoreApplication app(argc, argv);
    ConcurrencyTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_pos_concurrency.moc"
