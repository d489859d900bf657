// The client record panel's data and the record buttons' actions: fields, ages, address,
// check-up, picture path, deleting a client, cancelling and activating receipts and invoices.
#include "test_main_fixture.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/records.h"
#include "cashier/core/viewer.h"
#include "framework/globals.h"
#include "framework/helpers.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

// Each private slot is a test function that QtTest runs in declaration order. The `init` slot runs
// before every one of them, and `ageWords_data` feeds its rows to `ageWords`, the test of the same
// name.
class MainRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Clears the cashier globals before each test, so every test starts from the same state
    // whatever the previous one changed.
    void init() { ResetCashierGlobals(); }

    // The rows show the unit rules. Under a month, the age counts days, with the singular "Day"
    // for one. At 35 days it rounds down to "1 Month". Past a year it counts whole years in lower
    // case, so a year and a week reads "1 year old".
    void ageWords_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("words");
        // Today is March 14, 2026.
        QTest::newRow("20 days") << QDate(2026, 2, 22) << "20 Days old";
        QTest::newRow("1 day") << QDate(2026, 3, 13) << "1 Day old";
        QTest::newRow("35 days") << QDate(2026, 2, 7) << "1 Month old";
        QTest::newRow("3 months") << QDate(2025, 12, 10) << "3 Months old";
        QTest::newRow("a year and a week") << QDate(2025, 3, 7) << "1 year old";
        QTest::newRow("35 years") << QDate(1991, 3, 14) << "35 years old";
    }

    void ageWords()
    {
        QFETCH(QDate, birth);
        // `GetAgeText` is given a fixed reference day rather than the clock, so these rows stay
        // valid on any run. `QTEST` compares the result of `AgeWords` with the row's "words"
        // column.
        QTEST(AgeWords(GetAgeText(birth, QDate(2026, 3, 14))), "words");
    }

    void fields()
    {
        // Each test builds its own `Sandbox`. The picture test later shows that `IdPicturePath`
        // resolves under `sb.path`, so the sandbox also decides where client files live.
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"),
                             QStringLiteral("2026-02-22"), QStringLiteral("FEMALE"), QStringLiteral("SINGLE"),
                             QStringLiteral("12 RIZAL ST"), QStringLiteral("POBLACION"), QStringLiteral("SAN ISIDRO"), QString(),
                             QStringLiteral("DR. SANTOS"));
        // The stored encoder carries a trailing degree sign, and `field[3]` must show the name
        // without it.
        sb.exec(test::kMainData, QStringLiteral("UPDATE patient SET encoder = 'ANNA\u00B0' WHERE accno = 'T000001'"));
        // In these checks, `field[0]` is the account number and `field[2]` the source, which is
        // walk-in for this T-numbered client. `field[5]` is "last, first (middle)", `field[6]` a
        // spelled-out birth date, `field[7]` the age words, `field[10]` the address and
        // `field[14]` the last check-up.
        ClientView v = ShowRecords(QStringLiteral("T000001"));
        QVERIFY(v.found);
        QCOMPARE(v.field[0], QStringLiteral("T000001"));
        QCOMPARE(v.field[2], QStringLiteral("Cashier (Walk-In)"));
        QCOMPARE(v.field[3], QStringLiteral("ANNA"));
        QCOMPARE(v.field[5], QStringLiteral("CRUZ, ANA (REYES)"));
        QCOMPARE(v.field[6], QStringLiteral("February 22, 2026"));
        QCOMPARE(v.field[7], QStringLiteral("20 Days old"));
        QCOMPARE(v.field[9], QStringLiteral("FEMALE"));
        QCOMPARE(v.field[10], QStringLiteral("12 RIZAL ST, POBLACION, SAN ISIDRO"));
        QCOMPARE(v.field[13], QStringLiteral("DR. SANTOS"));
        QCOMPARE(v.field[14], QStringLiteral("NO HISTORY"));
        // With no picture file on disk yet, `picturePath` is empty, and `malePicture` is false for
        // this female client.
        QVERIFY(!v.malePicture);
        QVERIFY(v.picturePath.isEmpty());

        // Names of "." and missing data.
        test::addClient(sb, QStringLiteral("H000002"), QStringLiteral("ACME CORP"), QStringLiteral("."), QStringLiteral("."));
        v = ShowRecords(QStringLiteral("H000002"));
        // A first and middle name of "." drop out, leaving only the last name. This client reads
        // "N/A" for birth date and sex, while the next client, added with empty strings instead,
        // gets blanks.
        QCOMPARE(v.field[5], QStringLiteral("ACME CORP"));
        QCOMPARE(v.field[6], QStringLiteral("N/A"));
        QCOMPARE(v.field[9], QStringLiteral("N/A"));
        // The H-numbered client reads as a clinic check-up, where the T-numbered one above read as
        // walk-in.
        QCOMPARE(v.field[2], QStringLiteral("Clinic (Check-Up)"));
        test::addClient(sb, QStringLiteral("T000003"), QStringLiteral("DOE"), QStringLiteral("JOHN"), QStringLiteral("."),
                             QString(), QString(), QString());
        v = ShowRecords(QStringLiteral("T000003"));
        // A client with no birth date, status or sex still shows, with those blank, and keeps
        // his own number.
        QCOMPARE(v.field[0], QStringLiteral("T000003"));
        // A "." middle name is left out along with its parentheses.
        QCOMPARE(v.field[5], QStringLiteral("DOE, JOHN"));
        QVERIFY(v.field[6].isEmpty());
        QVERIFY(v.field[7].isEmpty());
        QVERIFY(v.field[8].isEmpty());
        QVERIFY(v.field[9].isEmpty());
        // An account with no row comes back with `found` false rather than an empty view.
        QVERIFY(!ShowRecords(QStringLiteral("T999999")).found);

        // Non-empty parts are joined with ", ". When only the fourth part is given, it stands
        // alone with no stray separators.
        QCOMPARE(AddressText(QStringLiteral("1 A ST"), QStringLiteral("B"), QStringLiteral("C"), QString()),
                 QStringLiteral("1 A ST, B, C"));
        QCOMPARE(AddressText(QString(), QString(), QString(), QStringLiteral("CEBU")), QStringLiteral("CEBU"));
    }

    void checkUp()
    {
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("H000001"), QStringLiteral("CRUZ"));
        // A clinic record with no room rows still fills physician (15) and diagnosis (17), while
        // field 14 reads "NO DATE RECORDED".
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO ClinicRecords (CaseNo, AccNo, PhysicianDesc, Complaint, Diagnosis, "
                                                "Encoder) VALUES ('OP-0000001', 'H000001', 'DR. LIM', 'COUGH', 'URTI', 'NURSE')"));
        ClientView v = ShowRecords(QStringLiteral("H000001"));
        QCOMPARE(v.field[14], QStringLiteral("NO DATE RECORDED"));
        QCOMPARE(v.field[15], QStringLiteral("DR. LIM"));
        QCOMPARE(v.field[17], QStringLiteral("URTI"));
        // Of the two room rows, field 14 shows the later one as MM/dd/yyyy with a 12-hour clock,
        // so 16:05 reads "04:05 PM".
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO ClinicRooms (CaseNo, RoomCode, DateIn, TimeIn) VALUES ('OP-0000001', "
                                                "'98', '2026-03-01', '08:30:00'), ('OP-0000001', '101', '2026-03-02', '16:05:00')"));
        v = ShowRecords(QStringLiteral("H000001"));
        QCOMPARE(v.field[14], QStringLiteral("03/02/2026 04:05 PM"));
    }

    void picturePath()
    {
        test::Sandbox sb;
        // A path-like id and a six-digit id are both refused with an empty path. A well-formed id
        // maps to `IDPics/<id>.jpg` under the sandbox even before the client exists.
        QVERIFY(IdPicturePath(QStringLiteral("../x/evil")).isEmpty());
        QVERIFY(IdPicturePath(QStringLiteral("T00001")).isEmpty());
        QCOMPARE(IdPicturePath(QStringLiteral("T000001")), sb.path(QStringLiteral("DataServOff/BRANCH/IDPics/T000001.jpg")));
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("CRUZ"));
        QFile pic(IdPicturePath(QStringLiteral("T000001")));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("jpeg");
        pic.close();
        // Once the file exists, the view reports its path.
        QCOMPARE(ShowRecords(QStringLiteral("T000001")).picturePath, pic.fileName());
    }

    void deleteClient()
    {
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("H000001"), QStringLiteral("CLINIC"));
        test::addClient(sb, QStringLiteral("T000002"), QStringLiteral("PAID"));
        test::addClient(sb, QStringLiteral("T000003"), QStringLiteral("FRESH"));
        // The fresh client also has an `idcodes` row, which removal must clear too.
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES ('T000003', 'FRESH')"));
        // The receipt's payor title names `T000002`, and that reference is what makes this client
        // count as in use.
        test::addReceipt(sb, QStringLiteral("0000001"), QStringLiteral("PAID - T000002"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 100}});
        QFile pic(IdPicturePath(QStringLiteral("T000003")));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.close();

        // An H client is refused as not temporary, and the T client with a receipt is refused as
        // in use. Only the fresh T client is deleted, taking its patient row, its `idcodes` row
        // and its picture file with it.
        QCOMPARE(ClientStore().remove(QStringLiteral("H000001")), DeleteOutcome::NotTemporary);
        QCOMPARE(ClientStore().remove(QStringLiteral("T000002")), DeleteOutcome::InUse);
        QCOMPARE(ClientStore().remove(QStringLiteral("T000003")), DeleteOutcome::Deleted);
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient")).toInt(), 2);
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT count(*) FROM idcodes WHERE code = 'T000003'")).toInt(), 0);
        QVERIFY(!QFile::exists(pic.fileName()));
        // Deleting what is no longer there is reported, not shown as done.
        QCOMPARE(ClientStore().remove(QStringLiteral("T000003")), DeleteOutcome::Failed);
        // The secretary message embeds the given name ahead of the fixed text checked here.
        QVERIFY(DeleteSecretaryMessage(QStringLiteral("CLINIC")).contains(QStringLiteral("is a Secretary Account.")));
    }

    void receiptCancelAndActivate()
    {
        test::Sandbox sb;
        test::addReceipt(sb, QStringLiteral("0000005"), QStringLiteral("CRUZ - T000001"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 2, 100}});
        // `DocNo::Receipt(5)` refers to the row keyed "OR0000005", the seven-digit number with an
        // "OR" prefix.
        auto explanation = [&] {
            return sb.value(test::kBook, QStringLiteral("SELECT explanation FROM officialreceipt WHERE orno = 'OR0000005'")).toString();
        };
        ReceiptState s = DocumentStore().receiptState(DocNo::Receipt(5));
        QVERIFY(s.found && s.posted && !s.cancelled);

        // A posted receipt is un-posted first, then cancelled.
        QVERIFY(DocumentStore().cancelReceipt(DocNo::Receipt(5), true).ok());
        s = DocumentStore().receiptState(DocNo::Receipt(5));
        QVERIFY(!s.posted && s.cancelled);
        QCOMPARE(explanation(), QStringLiteral("CANCELLED - CASH PAYMENT"));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT max(posted) FROM ledger WHERE refno = 'OR0000005'")).toInt(), 0);
        QCOMPARE(PutLedgerDetails(DocNo::Receipt(5)).banner, DocBanner::Cancelled);

        // Cancelling twice never doubles the prefix.
        QVERIFY(DocumentStore().cancelReceipt(DocNo::Receipt(5), false).ok());
        QCOMPARE(explanation(), QStringLiteral("CANCELLED - CASH PAYMENT"));

        // Activation sets every ledger line posted again (min 1) and strips the prefix.
        QVERIFY(DocumentStore().activateReceipt(DocNo::Receipt(5)).ok());
        s = DocumentStore().receiptState(DocNo::Receipt(5));
        QVERIFY(s.posted && !s.cancelled);
        QCOMPARE(explanation(), QStringLiteral("CASH PAYMENT"));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT min(posted) FROM ledger WHERE refno = 'OR0000005'")).toInt(), 1);
        // Activating a receipt whose explanation has no prefix leaves it whole.
        QVERIFY(DocumentStore().activateReceipt(DocNo::Receipt(5)).ok());
        QCOMPARE(explanation(), QStringLiteral("CASH PAYMENT"));

        // A receipt without ledger lines is reported, not refreshed as if done.
        const Result<> refused = DocumentStore().cancelReceipt(DocNo::Receipt(99), false);
        QVERIFY(!refused);
        QVERIFY(!refused.error().isEmpty());
        QVERIFY(!DocumentStore().activateReceipt(DocNo::Receipt(99)).ok());

        // A failing write changes nothing.
        sb.exec(test::kBook, QStringLiteral("CREATE TRIGGER no_change BEFORE UPDATE ON officialreceipt BEGIN SELECT "
                                            "RAISE(ABORT, 'locked'); END"));
        QVERIFY(!DocumentStore().cancelReceipt(DocNo::Receipt(5), false).ok());
        QVERIFY(!DocumentStore().receiptState(DocNo::Receipt(5)).cancelled);
        // Nor is a posted receipt left un-posted when its cancel fails.
        QVERIFY(!DocumentStore().cancelReceipt(DocNo::Receipt(5), true).ok());
        s = DocumentStore().receiptState(DocNo::Receipt(5));
        QVERIFY(s.posted && !s.cancelled);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT min(posted) FROM ledger WHERE refno = 'OR0000005'")).toInt(), 1);
    }

    void invoiceCancelAndActivate()
    {
        test::Sandbox sb;
        // `DocNo::Invoice(3)` refers to `arvoucher` row "AR0000003".
        test::addInvoice(sb, QStringLiteral("0000003"), QStringLiteral("CRUZ"), QStringLiteral("T000001"),
                         QStringLiteral("2026-03-01 10:20:30"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 1, 100},
                          {QStringLiteral("O000002"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 200}},
                         QStringLiteral("1111"), QStringLiteral("T000001"));
        // False cancels the invoice and true posts it, as the banners that follow show. The date
        // passed in is the one the row keeps.
        QVERIFY(DocumentStore().setInvoiceState(DocNo::Invoice(3), QStringLiteral("2026-03-01 10:20:30"), false).ok());
        QCOMPARE(PutLedgerDetails(DocNo::Invoice(3)).banner, DocBanner::Cancelled);
        // The invoice keeps its own date and time.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT ardate FROM arvoucher WHERE arno = 'AR0000003'")).toString(),
                 QStringLiteral("2026-03-01 10:20:30"));
        QVERIFY(DocumentStore().setInvoiceState(DocNo::Invoice(3), QStringLiteral("2026-03-01 10:20:30"), true).ok());
        QCOMPARE(PutLedgerDetails(DocNo::Invoice(3)).banner, DocBanner::Posted);
        // A date string that does not parse is rejected.
        QVERIFY(!DocumentStore().setInvoiceState(DocNo::Invoice(3), QStringLiteral("not a date"), true).ok());
    }

    void hints()
    {
        // The first two numbers choose the action and document type: `(1,1)` is Cancel on an O.R.,
        // `(1,2)` with true is Activate on an A.R., and `(3,3)` adds a service with no number.
        QCOMPARE(RecordButtonHint(1, 1, QStringLiteral("0000012"), false),
                 QStringLiteral(" Click to Cancel O.R. No. 0000012 = DEL... "));
        QCOMPARE(RecordButtonHint(1, 2, QStringLiteral("0000012"), true),
                 QStringLiteral(" Click to Activate A.R. No. 0000012 = DEL... "));
        QCOMPARE(RecordButtonHint(3, 3, QString(), false), QStringLiteral(" Click to Add New Service Description = Shift-F2... "));
        // The payor is the text before " - ", with the surrounding spaces trimmed.
        QCOMPARE(PayorOfTitle(QStringLiteral(" CRUZ, ANA   - OR0000012")), QStringLiteral("CRUZ, ANA"));
        // The question shows the bare seven-digit number, the given date text and, on its own
        // line, the payor cut from the title.
        QCOMPARE(CancelReceiptQuestion(DocNo::Receipt(12), QStringLiteral("March 2, 2026"),
                                       QStringLiteral(" CRUZ, ANA   - OR0000012")),
                 QStringLiteral("\r\nDo you really want to Cancel OR# 0000012 dated March 2, 2026 of \r\nCRUZ, ANA?"));
    }
};

// `QTEST_MAIN` supplies `main`. The moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(MainRecordsTest)
#include "test_main_records.moc"
