// The document and client stores work on the files they were made with, and report a
// failure in their result instead of asking or showing anything.
#include "test_main_fixture.h"

#include "cashier/core/clients.h"
#include "cashier/core/documents.h"
#include "framework/globals.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

// Checks that DocumentStore and ClientStore act only on the file paths they were built with, and
// that each failure comes back inside the returned result while the sandbox records no message box
// (boxesSeen stays empty).
class PosDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    // Receipt 5 is added to the sandbox's own books, then the book and cashier ledger are copied
    // to other/ and a store is built on the copies; the cancel must show up in the copy only.
    void storeWritesTheFilesItWasMadeWith()
    {
        test::Sandbox sb;
        test::addReceipt(sb, QStringLiteral("0000005"), QStringLiteral("CRUZ - T000001"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 100}});
        // A second copy of the books, elsewhere.
        const QString other = sb.root() + QStringLiteral("other/");
        QVERIFY(QDir().mkpath(other));
        QVERIFY(QFile::copy(sb.path(test::kBook), other + QStringLiteral("book.mdb")));
        QVERIFY(QFile::copy(sb.path(test::kCashierLedger), other + QStringLiteral("Cashier.mdb")));
        // Starting from FromGlobals and replacing just these two paths keeps every other file of
        // the store on the program's own paths.
        DocumentFiles files = DocumentFiles::FromGlobals();
        files.book = other + QStringLiteral("book.mdb");
        files.cashierLedger = other + QStringLiteral("Cashier.mdb");
        const DocumentStore elsewhere(files);

        QVERIFY(elsewhere.cancelReceipt(DocNo::Receipt(5), true).ok());
        QVERIFY(elsewhere.receiptState(DocNo::Receipt(5)).cancelled);
        // The program's own books are untouched.
        QVERIFY(!DocumentStore().receiptState(DocNo::Receipt(5)).cancelled);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT explanation FROM officialreceipt")).toString(),
                 QStringLiteral("CASH PAYMENT"));
    }

    // The book path lies in a directory that was never created, so every store call must fail or
    // report not found through its result, and nothing may be asked of the user.
    void missingFilesAreReportedNotAsked()
    {
        test::Sandbox sb;
        DocumentFiles files = DocumentFiles::FromGlobals();
        files.book = sb.root() + QStringLiteral("gone/book.mdb");
        const DocumentStore store(files);
        const Result<> r = store.cancelReceipt(DocNo::Receipt(5), false);
        QVERIFY(!r.ok());
        QVERIFY(!r.error().isEmpty());
        QVERIFY(!store.activateReceipt(DocNo::Receipt(5)).ok());
        QVERIFY(!store.receiptState(DocNo::Receipt(5)).found);
        // The unparsable date comes on top of the missing book; the call must still return a
        // failed result rather than raise anything.
        QVERIFY(!store.setInvoiceState(DocNo::Invoice(5), QStringLiteral("not a date"), true).ok());
        QVERIFY(sb.boxesSeen.empty());

        test::addClient(sb, QStringLiteral("T000003"), QStringLiteral("FRESH"));
        // Only the main data path is replaced by a missing file; the second path is the program's
        // own main account file.
        const ClientStore clients({sb.root() + QStringLiteral("gone/maindata.mdb"), G().MainAcctDb});
        // remove reports Failed as an outcome, and the client row in the sandbox's real main data
        // stays, counted as 1 below.
        QCOMPARE(clients.remove(QStringLiteral("T000003")), DeleteOutcome::Failed);
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'T000003'")).toInt(), 1);
        QVERIFY(sb.boxesSeen.empty());
    }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(PosDocumentsTest)
#include "test_pos_documents.moc"
