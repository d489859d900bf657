// A file that cannot be read is never an answer: every read path a screen shows (a receipt
// looked up, its lines, a client's record, the vault cash, an item's rate, the login, a
// result record in the result program) reports that the data could not be read and names the
// file, instead of "not found", an empty list, P0.00 or a rate of 0. Each path meets each way
// a file fails: garbage in place of the database, a lock held by another connection, a table
// that is not there.
#include "tests/cashier/test_main_fixture.h"
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/lockpanel.h"
#include "cashier/ui/mainform.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/core/records.h"
#include "cashier/core/search.h"
#include "cashier/ui/searchbar.h"
#include "cashier/core/session.h"
#include "cashier/core/viewer.h"
#include "cashier/core/booklookups.h"
#include "cashier/core/payment.h"
#include "framework/globals.h"
#include "framework/roomrates.h"
#include "results/core/search.h"

#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tarn;
using namespace tarn::cashier;
using namespace tarn::test;

namespace {

// What a read path answered: a failure and its text, or the value it showed.
struct Answer {
    bool failed = false;
    QString text;  // the failure's text, or the answer itself
};

Answer fromResult(const Result<QString>& r)
{
    return r ? Answer{false, r.value()} : Answer{true, r.error()};
}
Answer fromProblem(const QString& problem, const QString& shown)
{
    return problem.isEmpty() ? Answer{false, shown} : Answer{true, problem};
}

struct ReadPath {
    const char* name;
    QString file;  // the server file the path reads
    QString table;  // a table it cannot do without
    std::function<Answer(const Sandbox&)> read;
};

// The rows every path finds on healthy files.
void layData(const Sandbox& sb)
{
    addClient(sb, QStringLiteral("T000001"), QStringLiteral("CRUZ"));
    addReceipt(sb, QStringLiteral("0000001"), QStringLiteral("CRUZ, JUAN - T000001"), QStringLiteral("2026-03-14 09:00:00"),
               {{QStringLiteral("L100001"), QStringLiteral("CBC"), QStringLiteral("PROC"), 1, 250}});
    sb.exec(kLabRes,
            QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) VALUES (7, 'T000001', "
                           "'CRUZ', 'JUAN', 'SANTOS')"));
    sb.exec(kLabRes, QStringLiteral("INSERT INTO xRecords (years, seqno, fileno, caseno, medlabdesc, referredby, diagnosis) "
                                    "VALUES (2026, 1, 7, 'OR0000001', 'CBC', 'DR. REYES', '')"));
    sb.exec(kTarnFile, QStringLiteral("INSERT INTO xLabRate (code, roomcode, rates) VALUES ('100001', '200', 250)"));
    sb.exec(kTarnFile, QStringLiteral("INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'BDO')"));
}

void breakFile(const Sandbox& sb, const QString& rel)
{
    QFile f(sb.path(rel));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray(4096, 'x'));
}

// Keeps a copy of a file while a case damages it and puts it back afterwards, so every case
// starts from the same healthy sandbox.
class KeptFile {
public:
    explicit KeptFile(QString path) : path_(std::move(path))
    {
        QFile::remove(kept());
        QFile::copy(path_, kept());
    }
    ~KeptFile()
    {
        QFile::remove(path_);
        QFile::rename(kept(), path_);
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

private:
    QString kept() const { return path_ + QStringLiteral(".kept"); }
    QString path_;
};

std::vector<ReadPath> readPaths()
{
    return {
        {"receipt looked up", kBook, QStringLiteral("officialreceipt"),
         [](const Sandbox&) {
             const FoundRecord f = ExecSearch(SearchReceipts, QStringLiteral("1"));
             return fromProblem(f.problem, f.found ? f.title : QStringLiteral("not found"));
         }},
        {"receipt's referral", kLabRes, QStringLiteral("xRecords"),
         [](const Sandbox&) {
             const FoundRecord f = ExecSearch(SearchReceipts, QStringLiteral("1"));
             return fromProblem(f.problem, f.referralCaption);
         }},
        {"receipt's lines", kCashierLedger, QStringLiteral("ledger"),
         [](const Sandbox&) {
             const LedgerDetails d = PutLedgerDetails(DocNo::Receipt(1));
             return fromProblem(d.problem, QString::number(d.lines.size()) + QStringLiteral(" lines"));
         }},
        {"client looked up", kMainData, QStringLiteral("patient"),
         [](const Sandbox&) {
             const FoundRecord f = ExecSearch(SearchClients, QStringLiteral("T000001"));
             return fromProblem(f.problem, f.found ? f.accno : QStringLiteral("not found"));
         }},
        {"client's record", kMainData, QStringLiteral("patient"),
         [](const Sandbox&) {
             const ClientView v = ShowRecords(QStringLiteral("T000001"));
             return fromProblem(v.problem, v.found ? v.field[5] : QStringLiteral("not found"));
         }},
        {"client's last check-up", kMainData, QStringLiteral("ClinicRecords"),
         [](const Sandbox&) {
             const ClientView v = ShowRecords(QStringLiteral("T000001"));
             return fromProblem(v.problem, v.field[14]);
         }},
        {"vault cash", kBook, QStringLiteral("ledger"), [](const Sandbox&) { return fromResult(ReadVaultCashText()); }},
        {"item's rate", kTarnFile, QStringLiteral("xLabRate"),
         [](const Sandbox&) {
             const Result<double> r = GetRoomRates(QStringLiteral("100001"), 1, QStringLiteral("200"));
             return r ? Answer{false, QString::number(r.value())} : Answer{true, r.error()};
         }},
        {"card list", kTarnFile, QStringLiteral("xCards"),
         [](const Sandbox&) {
             const Result<QStringList> r = PutCardTypes();
             return r ? Answer{false, r.value().join(QLatin1Char(','))} : Answer{true, r.error()};
         }},
        {"login", kSystem, QStringLiteral("xPhilhealth"),
         [](const Sandbox&) {
             LoginFlow flow;
             const LoginOutcome o = flow.login(Sandbox::adminName(), Sandbox::adminPassword());
             return o.kind == LoginOutcome::DbFailure ? Answer{true, o.problem} : Answer{false, QString::number(int(o.kind))};
         }},
        {"result record", kLabRes, QStringLiteral("xRecords"),
         [](const Sandbox& sb) {
             const auto o = results::FindRecord(sb.path(kLabRes), 2026, 1, results::SearchContext{});
             return !o ? Answer{true, o.error()}
                       : Answer{false, o.value() ? o.value()->ClientDisplayName : QStringLiteral("no record")};
         }},
    };
}

// Each way a file fails; what it returns is held while the path reads.
using Holder = std::shared_ptr<void>;
struct Fault {
    const char* name;
    std::function<Holder(const Sandbox&, const ReadPath&)> make;
};

std::vector<Fault> faults()
{
    return {
        {"garbage",
         [](const Sandbox& sb, const ReadPath& p) {
             breakFile(sb, p.file);
             return Holder();
         }},
        {"locked",
         [](const Sandbox& sb, const ReadPath& p) {
             auto holder = std::make_shared<db::Connection>(sb.open(p.file));
             holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
             // Reads give up after a short wait here, not the writers' 15 s.
             const int old = db::busyTimeoutMs();
             db::setBusyTimeoutMs(200);
             return Holder(holder.get(), [holder, old](void*) {
                 holder->exec(QStringLiteral("ROLLBACK"));
                 db::setBusyTimeoutMs(old);
             });
         }},
        {"table missing",
         [](const Sandbox& sb, const ReadPath& p) {
             sb.exec(p.file, QStringLiteral("DROP TABLE ") + p.table);
             return Holder();
         }},
    };
}

}  // namespace

class ReadFailureTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        uiInit();
        sb_ = std::make_unique<Sandbox>();
        layData(*sb_);
        sb_->addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
    }
    void init()
    {
        ResetCashierGlobals();
        G().BranchCode = sb_->branch();
    }
    void cleanupTestCase() { sb_.reset(); }

    void readFailureIsSaid_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("fault");
        const auto paths = readPaths();
        const auto kinds = faults();
        for (int p = 0; p < int(paths.size()); ++p)
            for (int f = 0; f < int(kinds.size()); ++f)
                QTest::addRow("%s, %s", paths[size_t(p)].name, kinds[size_t(f)].name) << p << f;
    }

    void readFailureIsSaid()
    {
        QFETCH(int, path);
        QFETCH(int, fault);
        const Sandbox& sb = *sb_;
        const ReadPath p = readPaths()[size_t(path)];

        const Answer healthy = p.read(sb);
        QVERIFY2(!healthy.failed, qPrintable(healthy.text));

        const KeptFile kept(sb.path(p.file));
        Holder held = faults()[size_t(fault)].make(sb, p);
        const Answer broken = p.read(sb);
        held.reset();
        QVERIFY2(broken.failed, qPrintable(QStringLiteral("answered as data: ") + broken.text));
        QVERIFY2(broken.text.contains(QFileInfo(sb.path(p.file)).fileName()), qPrintable(broken.text));
        QVERIFY2(broken.text.contains(QStringLiteral("could not be read")), qPrintable(broken.text));
        QVERIFY2(!broken.text.contains(QStringLiteral("SELECT")), qPrintable(broken.text));
        // A file another workstation holds is said as that, by its name and the wait, in the
        // system's words: never SQLite's, nor the full path.
        if (QByteArray(faults()[size_t(fault)].name) == "locked") {
            QVERIFY2(broken.text.contains(QFileInfo(sb.path(p.file)).fileName() +
                                          QStringLiteral(" could not be read: another workstation is using it (waited 0.2 seconds)")),
                     qPrintable(broken.text));
            QVERIFY2(!broken.text.contains(QStringLiteral("database is locked")) && !broken.text.contains(sb.path(p.file)),
                     qPrintable(broken.text));
        }
    }

    // On the main screen: a pick whose record cannot be read says so in a box naming the file
    // and opens nothing; the vault line never shows P0.00 for a book it cannot read.
    void mainScreenSaysSo()
    {
        const Sandbox& sb = *sb_;
        const KeptFile ledger(sb.path(kCashierLedger)), clients(sb.path(kMainData)), book(sb.path(kBook));
        MainForm f{MainHooks{}};
        f.lockPanel()->userField()->setText(QStringLiteral("anna"));
        f.lockPanel()->passwordField()->setText(QStringLiteral("pw"));
        f.logIn();
        QVERIFY(!f.locked());

        f.setSearchMode(SearchReceipts);
        f.searchBar()->type(QStringLiteral("1"));
        breakFile(sb, kCashierLedger);
        f.searchBar()->pick(1);
        QVERIFY(!f.recordPanel()->isOpen());
        QVERIFY2(sb.lastBoxText().contains(QFileInfo(sb.path(kCashierLedger)).fileName()), qPrintable(sb.lastBoxText()));

        f.setSearchMode(SearchClients);
        f.searchBar()->type(QStringLiteral("CRUZ"));
        breakFile(sb, kMainData);
        f.searchBar()->pick(1);
        QVERIFY(!f.recordPanel()->isOpen());
        QVERIFY2(sb.lastBoxText().contains(QFileInfo(sb.path(kMainData)).fileName()), qPrintable(sb.lastBoxText()));

        QCOMPARE(f.searchBar()->vaultText(), QStringLiteral("P250.00"));
        breakFile(sb, kBook);
        f.refreshVault();
        QCOMPARE(f.searchBar()->vaultText(), QStringLiteral("(cannot be read)"));
        QCOMPARE(VaultCashText(), QStringLiteral("(cannot be read)"));
    }

private:
    std::unique_ptr<Sandbox> sb_;
};

QTEST_MAIN(ReadFailureTest)
#include "test_readfailure.moc"
