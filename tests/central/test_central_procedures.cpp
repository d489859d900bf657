// The control module's shared procedures: the next code of each library series (also with
// two processes drawing at once), the in-use test of a library code, the ledger text of an
// account, and the report table.
#include "central/core/access.h"
#include "central/core/centralglobals.h"
#include "central/core/procedures.h"
#include "framework/globals.h"
#include "platform/os.h"
#include "support/testkit.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

// Opens a write transaction on the sandbox's tarn file under the alias "lib", the alias that
// `{lib}` names in the statements below, and returns what GetNextCode draws for the series `kind`.
QString drawCode(const test::Sandbox& sb, int kind)
{
    db::WriteTx tx(QStringLiteral("lib"), sb.path(test::kTarnFile));
    return GetNextCode(tx, kind);
}

// Worker: program --code-worker TARNFILE COUNT; stores COUNT physicians, each with the next code.
int runWorker(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // a[0] is the program, a[1] the flag and a[2] the file. A COUNT that is not a number reads as
    // 0, and the worker then stores nothing.
    const int count = a[3].toInt();
    for (int i = 0; i < count; ++i) {
        try {
            // Kind 13 is the physicians' series, whose codes the test expects as D000001 and on.
            // The insert runs inside the transaction handed to the callback, together with the
            // code drawn for it. As failedStoreKeepsNothing shows, a failure inside the callback
            // discards that insert.
            StoreWithNextCode(a[2], 13, {}, [&](db::WriteTx& tx, const QString& code) {
                tx.exec(QStringLiteral("INSERT INTO {lib}.xDoctors (code, lastname) VALUES (?, ?)"),
                        {code, QStringLiteral("WORKER %1").arg(QCoreApplication::applicationPid())});
            });
        } catch (const db::DbError& e) {
            // The message goes to stderr because the parent test prints the worker's stderr as its
            // failure text.
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    return 0;
}

}  // namespace

class TestCentralProcedures : public QObject {
    Q_OBJECT
private slots:
    // Each row seeds the series table and expects one next code. Traced examples: 000005 and
    // 999999 give 000006, because the top codes are passed over; 999999 and 999998 alone give
    // 000001. D000009 and X000010 give D000011, because numbering reads the last six digits and
    // keeps the series prefix. 000123 and 12AB give 000124, because 12AB counts only by its
    // leading 12. 999999 becomes 1000000, so the width grows rather than wrapping.
    void nextCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("codes");  // the table's codes; "keep" leaves what set-up made
        QTest::addColumn<QString>("next");
        QTest::newRow("empty laboratory") << 10 << QStringList{} << "000001";
        QTest::newRow("empty suppliers") << 8 << QStringList{} << "S000001";
        QTest::newRow("departments after the reserved ones") << 9 << QStringList{"keep"} << "0000025";
        QTest::newRow("empty departments") << 9 << QStringList{} << "0000001";
        QTest::newRow("other charges below the top codes") << 12 << QStringList{"999999", "999998"} << "000001";
        QTest::newRow("other charges") << 12 << QStringList{"000005", "999999"} << "000006";
        QTest::newRow("physicians by the last six") << 13 << QStringList{"D000009", "X000010"} << "D000011";
        QTest::newRow("companies after the reserved ones") << 14 << QStringList{"keep"} << "C000002";
        QTest::newRow("office items by leading digits") << 7 << QStringList{"000123", "12AB"} << "000124";
        QTest::newRow("a million keeps its digits") << 11 << QStringList{"999999"} << "1000000";
        QTest::newRow("no such series") << 5 << QStringList{} << "";
    }
    // NextCodeTable names the table a series draws from. For a kind with no series (5), it names
    // none, and GetNextCode returns an empty string.
    void nextCode()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, codes);
        QFETCH(QString, next);
        test::Sandbox sb;
        const QString table = NextCodeTable(kind);
        // With no table there is nothing to clear, and "keep" leaves the reserved rows that set-up
        // made, so the expected code comes after them.
        if (!table.isEmpty() && codes != QStringList{"keep"}) {
            // Clears every row set-up made, so only the listed codes decide the next one.
            sb.exec(test::kTarnFile, "DELETE FROM " + table);
            for (const QString& c : codes)
                sb.exec(test::kTarnFile, "INSERT INTO " + table + " (code) VALUES (?)", {c});
        }
        QCOMPARE(drawCode(sb, kind), next);
    }

    // Starts this same test program twice as workers, each storing 25 physicians at once against
    // one file. Exactly 50 rows with 50 distinct codes show that no code was drawn twice under
    // contention.
    void storedCodeIsUniqueUnderTwoProcesses()
    {
        test::Sandbox sb;
        const QString file = sb.path(test::kTarnFile);
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 0; w < 2; ++w) {
            auto p = std::make_unique<QProcess>();
            // applicationFilePath is this executable, and main sends the --code-worker flag to
            // runWorker before any test runs.
            p->start(QCoreApplication::applicationFilePath(), {"--code-worker", file, "25"});
            workers.push_back(std::move(p));
        }
        for (auto& p : workers) {
            // Each worker gets up to 120 seconds. A worker that fails prints its database error,
            // which QVERIFY2 then shows.
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        const auto rows = sb.rows(test::kTarnFile, "SELECT code FROM xDoctors ORDER BY code");
        QCOMPARE(int(rows.size()), 50);
        QSet<QString> seen;
        for (const auto& r : rows)
            seen.insert(r.text("code"));
        QCOMPARE(seen.size(), 50);
        // Only the two ends are checked; the count and the set size above already prove the codes
        // are all different.
        QVERIFY(seen.contains("D000001") && seen.contains("D000050"));
        // A second copy of a code is refused by the file itself.
        bool refused = false;
        try {
            // A direct insert of a code a worker already used must be rejected by the database,
            // not only avoided by the drawing.
            sb.exec(test::kTarnFile, "INSERT INTO xDoctors (code) VALUES ('D000007')");
        } catch (const db::DbError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // The callback's first insert succeeds and its second hits a table that does not exist. The
    // error reaches the caller, and the zero count afterwards shows the first insert was undone
    // with the rest of that store.
    void failedStoreKeepsNothing()
    {
        test::Sandbox sb;
        bool thrown = false;
        try {
            StoreWithNextCode(sb.path(test::kTarnFile), 10, {}, [](db::WriteTx& tx, const QString& code) {
                tx.exec("INSERT INTO {lib}.xLabCode (code, description) VALUES (?, 'CBC')", {code});
                tx.exec("INSERT INTO {lib}.nosuchtable (code) VALUES (?)", {code});
            });
        } catch (const db::DbError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(sb.value(test::kTarnFile, "SELECT count(*) FROM xLabCode").toInt(), 0);
    }

    // Each row writes one reference into one source file and asks whether code 000123 is still
    // free for a kind. Kind 1 counts the cashier's L-prefixed sale and the lab inventory's
    // LAB-prefixed entry. It does not count an R-prefixed sale, which only kind 2 matches (written
    // 'r000123'). Kind 3 reads the outside miscellaneous table with an X prefix, and kind 4 reads
    // purchase-request details by the bare code.
    void itemNotUsed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("unused");
        const QString cashier = test::kCashierLedger;
        QTest::newRow("nothing anywhere") << "" << "" << 1 << true;
        QTest::newRow("sold as laboratory") << cashier << "INSERT INTO ledger (itemcode) VALUES ('L000123')" << 1 << false;
        QTest::newRow("radiology sale is not laboratory")
            << cashier << "INSERT INTO ledger (itemcode) VALUES ('R000123')" << 1 << true;
        QTest::newRow("radiology sale for radiology")
            << cashier << "INSERT INTO ledger (itemcode) VALUES ('r000123')" << 2 << false;
        QTest::newRow("laboratory item ledger") << test::kLabInv << "INSERT INTO ledger (itemcode) VALUES ('LAB000123')"
                                                << 1 << false;
        QTest::newRow("only in the outside miscellaneous table")
            << "DataServOff/BRANCH/tarnmisc.mdb" << "INSERT INTO miscellaneous (code) VALUES ('X000123')" << 3 << false;
        QTest::newRow("office item in a purchase request")
            << "DataServOff/BRANCH/Books/poreq.mdb" << "INSERT INTO podetails (itemcode) VALUES ('000123')" << 4 << false;
        // L000124 is a reference to a different code, so 000123 stays free.
        QTest::newRow("another code") << cashier << "INSERT INTO ledger (itemcode) VALUES ('L000124')" << 1 << true;
    }
    // The shared globals are reset and the data paths set again for each row, so ItemNotUsed reads
    // this row's sandbox files.
    void itemNotUsed()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(int, kind);
        QFETCH(bool, unused);
        test::Sandbox sb;
        ResetCentralGlobals();
        QVERIFY(central::SetDataPaths());
        // The "nothing anywhere" row has no file and writes nothing, so every source is left as
        // set-up made it.
        if (!file.isEmpty())
            sb.exec(file, sql);
        QCOMPARE(ItemNotUsed("000123", kind), unused);
    }

    // A source that cannot be read makes ItemNotUsed answer "used", so a code is never handed out
    // on missing evidence. Removing orders.mdb changes the answer for kind 1 but not for kind 3.
    void unreadableSourceCountsAsUsed()
    {
        test::Sandbox sb;
        ResetCentralGlobals();
        QVERIFY(central::SetDataPaths());
        QVERIFY(ItemNotUsed("000123", 1));
        // The last source of the laboratory kind is gone: the code must not count as free.
        QVERIFY(QFile::remove(sb.path("DataServOff/BRANCH/Books/orders.mdb")));
        QVERIFY(!ItemNotUsed("000123", 1));
        QVERIFY(ItemNotUsed("000123", 3));  // other charges do not read it
        // Kinds without sources answer at once.
        QVERIFY(ItemNotUsed("000123", 5));
        // Kinds 5 and 0 have no sources to read, so they answer free at once.
        QVERIFY(ItemNotUsed("000123", 0));
    }

    // The ledger text joins the fscodes description and the idcodes description with " - ". If one
    // lookup finds nothing, only the other is returned; if both find nothing, the result is empty.
    // Without the main accounting file, even known codes give an empty text.
    void accountText()
    {
        test::Sandbox sb;
        ResetCentralGlobals();
        QVERIFY(central::SetDataPaths());
        sb.exec(test::kMainAcct, "INSERT OR REPLACE INTO fscodes (code, description) VALUES ('7777', 'SUNDRY INCOME')");
        sb.exec(test::kMainAcct, "INSERT INTO idcodes (code, description) VALUES ('S000001', 'ACME SUPPLY')");
        QCOMPARE(GetAccountText("7777", "S000001"), QStringLiteral("SUNDRY INCOME - ACME SUPPLY"));
        QCOMPARE(GetAccountText("0000", "S000001"), QStringLiteral("ACME SUPPLY"));
        QCOMPARE(GetAccountText("7777", "S999999"), QStringLiteral("SUNDRY INCOME"));
        QCOMPARE(GetAccountText("0000", "S999999"), QString());
        QVERIFY(QFile::remove(sb.path(test::kMainAcct)));
        QCOMPARE(GetAccountText("7777", "S000001"), QString());
    }

    // Report numbers map to a template and a data file in the dummy folder. The two logger reports
    // use temp1 and the rest use temp2. Traced case: number 15 gives "logger1" and DummyDir() +
    // "temp1.mdb".
    void reportTable()
    {
        test::Sandbox sb;
        const QString dummy = os::DummyDir();
        const QList<std::tuple<int, QString, QString>> known = {
            {8, "offitem", "temp2"}, {9, "suplist", "temp2"}, {10, "deplist", "temp2"}, {12, "labproc", "temp2"},
            {13, "radproc", "temp2"}, {14, "othproc", "temp2"}, {15, "logger1", "temp1"}, {16, "logger2", "temp1"},
            {17, "doclist", "temp2"}, {18, "hmolist", "temp2"}};
        for (const auto& [n, name, file] : known) {
            const auto entry = CentralReport(n);
            QVERIFY(entry.has_value());
            QCOMPARE(entry->templateName, name);
            QCOMPARE(entry->dataFile, dummy + file + ".mdb");
        }
        // Numbers 0, 7, 11 and 19 sit below, inside and above the known range, and each must have
        // no entry.
        for (int n : {0, 7, 11, 19})
            QVERIFY(!CentralReport(n).has_value());
    }
};

// A hand-written main replaces QTEST_MAIN so the same binary can also run as a code worker. The
// flag is checked before a QCoreApplication is built, because runWorker builds its own.
int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--code-worker") == 0)
        return runWorker(argc, argv);
    QCoreApplication app(argc, argv);
    TestCentralProcedures t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_central_procedures.moc"
