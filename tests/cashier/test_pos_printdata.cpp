// The slip print data: each fill copies one document into temp3's ordummy and ordetails with
// the client's data in the reused columns and each unit's examination numbers; the slip and
// the viewer's totals show what the books hold.
#include "reports_fixture.h"
#include "sale_fixture.h"
#include "support/testkit.h"

#include "cashier/core/posting.h"
#include "cashier/core/printdata.h"
#include "cashier/core/viewer.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"

#include <QRegularExpression>
#include <QtTest>
#include <functional>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;

namespace {

const QString kClient = QStringLiteral("H000001");

// Adds the one patient row most cases use. Its middle name 'B' is what the expected payor shows as
// "(B)". Its landline value appears in none of the expected headers; the doctor expected there is
// always an examination record's referredby.
void client(const Sandbox& box)
{
    box.exec(kMainData,
             "INSERT INTO patient (accno, lastname, firstname, middlename, birthdate, sex, landline) "
             "VALUES (?, 'O''NEIL', 'ANNA', 'B', '1990-06-01', 'FEMALE', 'DR. LANDLINE')",
             {kClient});
}

// Adds an officialreceipt numbered "OR" plus n, with check and card columns blank. The fill is
// expected to write those same columns of ordummy with the client's data.
void receipt(const Sandbox& box, const QString& n, const QString& payor)
{
    box.exec(kBook, "INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder, creditno, creditcard, checkno, "
                    "checkdate, checkbank) VALUES (?, '2026-12-12 09:15:00', ?, 'CASH PAYMENT', 'cashier', '', '', '', '', '')",
             {QStringLiteral("OR") + n, payor});
}

// One item-ledger line; the encoder carries the client number as posting writes it.
void line(const Sandbox& box, const QString& file, const QString& ref, const QString& n, const QString& code,
          const QString& desc, const QString& units, int transno, const QString& remarks = {},
          const QString& clientNo = kClient)
{
    // Every line has quantity 1, price and amount 100, and posted 1. The remarks argument is only
    // set by the clinical invoice cases, which mark which charges a line belongs to.
    box.exec(file, "INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, remarks, "
                   "posted, encoder, times, transno) VALUES (?, ?, '2026-12-12', ?, ?, 1, ?, 100, 0, 100, ?, 1, ?, "
                   "'09:15:00 AM', ?)",
             {ref, n, code, desc, units, remarks, QStringLiteral("cashier - ") + clientNo, transno});
}

// Adds one examination record; fileno and seqno are the numbers the slip's lines are expected to
// carry. caseno is the receipt number for receipts and the case number for invoices. csno names
// the invoice a record belongs to, and the radiology invoice case uses it to tell two invoices
// apart.
void exam(const Sandbox& box, const QString& file, const QString& caseno, const QString& code, int fileno, int seqno,
          const QString& referredBy, const QString& csno = {})
{
    box.exec(file, "INSERT INTO xRecords (fileno, seqno, years, caseno, medlabcode, referredby, csno) "
                   "VALUES (?, ?, 2026, ?, ?, ?, ?)",
             {fileno, seqno, caseno, code, referredBy, csno});
}

// Adds an arvoucher numbered "AR" plus n. Its explanation is what a charge slip uses as the payor
// when the client has no patient row.
void invoice(const Sandbox& box, const QString& n, const QString& explanation, const QString& caseno)
{
    box.exec(kBook, "INSERT INTO arvoucher (arno, ardate, caseno, source, explanation, encoder) "
                    "VALUES (?, '2026-12-12 10:00:00', ?, 'CASHIER', ?, 'cashier')",
             {QStringLiteral("AR") + n, caseno, explanation});
}

// ordummy as "orno|payor|explanation|sex|birth|age|doctor|encoder", or empty.
QString header()
{
    // Opens the scratch file afresh on each call, so it reads what the fill left rather than a
    // cached connection's view.
    db::Connection c = db::Connection::open(G().Temp3Db);
    const auto rows = c.rows(QStringLiteral("SELECT * FROM ordummy"));
    if (rows.empty())
        return {};
    const db::Row& r = rows.front();
    QStringList v;
    // The four check and card columns carry sex, birth date, age and doctor in that order, as the
    // expected headers show. The last column is the current user's full name.
    for (const char* col : {"orno", "payor", "explanation", "checkno", "checkbank", "creditno", "creditcard", "encoder"})
        v << r.text(QString::fromLatin1(col));
    // Two rows still print the first one, but with a prefix that no expected string has, so a fill
    // that appends instead of replacing fails the comparison.
    return (rows.size() == 1 ? QString() : QStringLiteral("MORE THAN ONE ROW ")) + v.join(QLatin1Char('|'));
}

// ordetails as "refno itemcode transno|itemdesc|fileno|seqno", in the slip's order.
QStringList details()
{
    db::Connection c = db::Connection::open(G().Temp3Db);
    QStringList out;
    // Sorting by item code, then transno descending, puts the highest unit of a code first, the
    // order the expected lines use. The encoder and remarks columns are where the fill puts the
    // examination's fileno and seqno.
    for (const db::Row& r : c.rows(QStringLiteral("SELECT * FROM ordetails ORDER BY itemcode, transno DESC")))
        out << QStringLiteral("%1 %2 %3|%4|%5|%6")
                   .arg(r.text(QStringLiteral("refno")), r.text(QStringLiteral("itemcode")), r.text(QStringLiteral("transno")),
                        r.text(QStringLiteral("itemdesc")), r.text(QStringLiteral("encoder")), r.text(QStringLiteral("remarks")));
    return out;
}

// Uses the same birth date that client() stores, so the expected age is counted by the same helper
// the slip is checked against.
QString age(const QDate& on)
{
    return GetAgeText(QDate(1990, 6, 1), on);
}

// One fill scenario: rows to seed, the fill call, the expected ordummy text, and the expected
// ordetails lines.
struct Case {
    const char* name;
    std::function<void(const Sandbox&)> data;
    std::function<PrintFill()> fill;
    // A function rather than a string, because today() must run after the case's Sandbox has fixed
    // the clock. An empty result means no header row is expected and the fill must report false.
    std::function<QString()> expectedHeader;
    QStringList expectedLines;
};

}  // namespace

class TestPrintData : public QObject {
    Q_OBJECT
private slots:
    // Each case runs in its own Sandbox, with a stale ordetails line planted first. This shows
    // that every fill clears the scratch tables before writing.
    void fills()
    {
        // The encoder column of ordummy is expected to hold this name, copied from
        // G().CurrentUserFullName.
        const QString who = QStringLiteral("Test Cashier");
        // The sandbox fixes the clock; the age is counted once it stands.
        const auto today = [] { return age(clock::Today()); };
        // In the expected details, "OR0000101 L100001 1|CBC|7|3" reads as refno, itemcode and
        // transno, then description, fileno and seqno. Other charges show empty examination slots.
        const std::vector<Case> cases = {
            {"receipt: client's data, the examination numbers, other charges cut",
             [](const Sandbox& b) {
                 client(b);
                 receipt(b, "0000101", "O'NEIL, ANNA - H000001");
                 line(b, kCashierLedger, "OR", "0000101", "L100001", "CBC", "HEMATOLOGY", 1);
                 // Other-charge descriptions end in " - " and the client number; the expected
                 // lines show that suffix cut.
                 line(b, kCashierLedger, "OR", "0000101", "O300001", "MEDICAL CERTIFICATE - H000001", "PROC", 1);
                 line(b, kCashierLedger, "OR", "0000101", "O300002", "SYRINGE - H000001", "PROC", 1);
                 // The examination's code is the item code without its leading letter, yet the
                 // expected CBC line still gets fileno 7 and seqno 3.
                 exam(b, kLabRes, "OR0000101", "100001", 7, 3, "DR. O'BRIEN");
             },
             [] { return PutReceiptPrint(DocNo::Receipt(101)); },
             [&] { return "OR0000101|O'NEIL, ANNA (B)|CASH PAYMENT|FEMALE|June 1, 1990|" + today() + "|DR. O'BRIEN|" + who; },
             {"OR0000101 L100001 1|CBC|7|3", "OR0000101 O300001 1|MEDICAL CERTIFICATE||", "OR0000101 O300002 1|SYRINGE||"}},
            {"receipt of a client since deleted",
             [](const Sandbox& b) {
                 // No patient row exists for H000099. The expected header keeps the payor's name
                 // without the number, shows N/A for sex, birth date and age, and leaves the
                 // doctor empty.
                 receipt(b, "0000102", "GONE, PERSON - H000099");
                 line(b, kCashierLedger, "OR", "0000102", "O300001", "X-RAY FILM - H000099", "PROC", 1, {}, "H000099");
             },
             [] { return PutReceiptPrint(DocNo::Receipt(102)); },
             [&] { return "OR0000102|GONE, PERSON|CASH PAYMENT|N/A|N/A|N/A||" + who; },
             {"OR0000102 O300001 1|X-RAY FILM||"}},
            {"receipt: three units, three records, the highest unit gets the first record",
             [](const Sandbox& b) {
                 client(b);
                 receipt(b, "0000103", "O'NEIL, ANNA - H000001");
                 // Three units of one code, transno 1 to 3, are matched with three records,
                 // filenos 11 to 13.
                 for (int t = 1; t <= 3; ++t)
                     line(b, kCashierLedger, "OR", "0000103", "R200001", "CHEST PA", "X-RAY", t);
                 // The expected lines pair the highest transno with the lowest fileno: unit 3 gets
                 // 11 and unit 1 gets 13.
                 for (int f = 11; f <= 13; ++f)
                     exam(b, kXrayRes, "OR0000103", "200001", f, 5, "DR. XRAY");
             },
             [] { return PutReceiptPrint(DocNo::Receipt(103)); },
             [&] { return "OR0000103|O'NEIL, ANNA (B)|CASH PAYMENT|FEMALE|June 1, 1990|" + today() + "|DR. XRAY|" + who; },
             {"OR0000103 R200001 3|CHEST PA|11|5", "OR0000103 R200001 2|CHEST PA|12|5", "OR0000103 R200001 1|CHEST PA|13|5"}},
            {"receipt: three units, two records, no unit numbered",
             [](const Sandbox& b) {
                 client(b);
                 receipt(b, "0000104", "O'NEIL, ANNA - H000001");
                 for (int t = 1; t <= 3; ++t)
                     line(b, kCashierLedger, "OR", "0000104", "R200002", "WHOLE ABDOMEN", "ULTRASOUND", t);
                 // Two records for three units: the expected lines leave every unit's fileno and
                 // seqno empty rather than numbering some of them.
                 exam(b, kUltRes, "OR0000104", "200002", 21, 6, "DR. ULTRA");
                 exam(b, kUltRes, "OR0000104", "200002", 22, 6, "DR. ULTRA");
             },
             [] { return PutReceiptPrint(DocNo::Receipt(104)); },
             [&] { return "OR0000104|O'NEIL, ANNA (B)|CASH PAYMENT|FEMALE|June 1, 1990|" + today() + "|DR. ULTRA|" + who; },
             {"OR0000104 R200002 3|WHOLE ABDOMEN||", "OR0000104 R200002 2|WHOLE ABDOMEN||", "OR0000104 R200002 1|WHOLE ABDOMEN||"}},
            {"receipt: mammogram (any case) and an unlisted unit are found in the mammogram file",
             [](const Sandbox& b) {
                 client(b);
                 receipt(b, "0000105", "O'NEIL, ANNA - H000001");
                 // The units are written "Mammogram" in mixed case; the case expects the lookup to
                 // find the mammogram file anyway.
                 line(b, kCashierLedger, "OR", "0000105", "R200003", "BREAST", "Mammogram", 1);
                 line(b, kCashierLedger, "OR", "0000105", "R200004", "KNEE", "MRI", 1);
                 exam(b, kMamRes, "OR0000105", "200003", 31, 8, "DR. MAM");
                 exam(b, kMamRes, "OR0000105", "200004", 31, 8, "DR. MRI");
                 // A record for the MRI code sits in the x-ray file with 99|99. The expected lines
                 // never show 99, and the expected doctor is the mammogram-file MRI record's
                 // referrer.
                 exam(b, kXrayRes, "OR0000105", "200004", 99, 99, "WRONG FILE");
             },
             [] { return PutReceiptPrint(DocNo::Receipt(105)); },
             [&] { return "OR0000105|O'NEIL, ANNA (B)|CASH PAYMENT|FEMALE|June 1, 1990|" + today() + "|DR. MRI|" + who; },
             {"OR0000105 R200003 1|BREAST|31|8", "OR0000105 R200004 1|KNEE|31|8"}},
            {"radiology invoice: every unit of a code gets the first record",
             [](const Sandbox& b) {
                 client(b);
                 invoice(b, "0000201", "RADIOLOGY CHARGES of O'NEIL, ANNA - H000001", "CASE-9");
                 // Radiology invoice lines store the code without its letter; the expected lines
                 // show it as "R200001".
                 line(b, kRadInv, "CH", "0000201", "200001", "CHEST PA", "X-RAY", 1);
                 line(b, kRadInv, "CH", "0000201", "200001", "CHEST PA", "X-RAY", 2);
                 // This record belongs to invoice AR0000999 through csno, so despite the same case
                 // and code it must not number this invoice's units.
                 exam(b, kXrayRes, "CASE-9", "200001", 41, 9, "DR. OTHER INVOICE", "AR0000999");
                 exam(b, kXrayRes, "CASE-9", "200001", 42, 9, "DR. FIRST", "AR0000201");
                 // Both units are expected to get fileno 42, the first record whose csno is this
                 // invoice; the record with 43 is not used.
                 exam(b, kXrayRes, "CASE-9", "200001", 43, 9, "DR. SECOND", "AR0000201");
             },
             [] { return PutChargePrint(DocNo::Invoice(201), 3, "CASE-9"); },
             [&] {
                 // The payor shows the client's name from the patient row, not the invoice's
                 // explanation.
                 return "AR0000201|O'NEIL, ANNA (B)|RADIOLOGY CHARGES of O'NEIL, ANNA - H000001|FEMALE|June 1, 1990|" + today()
                      + "|DR. FIRST|" + who;
             },
             {"AR0000201 R200001 2|CHEST PA|42|9", "AR0000201 R200001 1|CHEST PA|42|9"}},
            {"laboratory invoice of an unknown client: empty slots, the explanation as payor",
             [](const Sandbox& b) {
                 // No patient row for H000077: the expected payor and explanation are both the
                 // invoice's explanation, and the four client slots are empty.
                 invoice(b, "0000202", "LABORATORY CHARGES of WALK IN - H000077", "CASE-10");
                 line(b, kLabInv, "CH", "0000202", "100001", "CBC", "HEMATOLOGY", 1);
             },
             [] { return PutChargePrint(DocNo::Invoice(202), 2, "CASE-10"); },
             [&] { return "AR0000202|LABORATORY CHARGES of WALK IN - H000077|LABORATORY CHARGES of WALK IN - H000077|||||" + who; },
             {"AR0000202 L100001 1|CBC||"}},
            {"clinical invoice from the main screen: first record on every unit, the company, age to today",
             [](const Sandbox& b) { clinical(b, "CLINICAL CHARGES of O'NEIL, ANNA - H000001"); },
             [] { return PutDummyCHPOS(DocNo::Invoice(301), ChargeSlipCopy::MainScreen); },
             [&] { return "AR0000301|O'NEIL, ANNA|ACME MINING|FEMALE|June 1, 1990|" + today() + "|DR. FIRST|" + who; },
             {"AR0000301 300001 1|MEDICAL CERTIFICATE - H000001||", "AR0000301 R200001 2|CHEST PA|51|4",
              "AR0000301 R200001 1|CHEST PA|51|4"}},
            {"clinical invoice from the sale screen: each unit its own record, age to the sale date",
             [](const Sandbox& b) { clinical(b, "CLINICAL CHARGES of O'NEIL, ANNA - H000001"); },
             [] { return PutDummyCHPOS(DocNo::Invoice(301), ChargeSlipCopy::SaleScreen, QDate(2000, 6, 1)); },
             [&] { return "AR0000301|O'NEIL, ANNA|ACME MINING|FEMALE|June 1, 1990|" + age(QDate(2000, 6, 1)) + "|DR. SECOND|" + who; },
             {"AR0000301 300001 1|MEDICAL CERTIFICATE - H000001||", "AR0000301 R200001 2|CHEST PA|52|4",
              "AR0000301 R200001 1|CHEST PA|51|4"}},
            {"clinical invoice whose explanation has another head still loses the client number",
             [](const Sandbox& b) { clinical(b, "PACKAGE X - H000001"); },
             [] { return PutDummyCHPOS(DocNo::Invoice(301), ChargeSlipCopy::MainScreen); },
             [&] { return "AR0000301|PACKAGE X|ACME MINING|FEMALE|June 1, 1990|" + today() + "|DR. FIRST|" + who; },
             {"AR0000301 300001 1|MEDICAL CERTIFICATE - H000001||", "AR0000301 R200001 2|CHEST PA|51|4",
              "AR0000301 R200001 1|CHEST PA|51|4"}},
            {"a number that does not exist leaves both tables empty",
             [](const Sandbox& b) { receipt(b, "0000109", "SOMEONE - H000001"); },
             [] { return PutReceiptPrint(DocNo::Receipt(110)); },
             [] { return QString(); },
             {}},
        };
        // A fresh Sandbox per case means no row from one case reaches the next.
        for (const Case& c : cases) {
            Sandbox box;
            // Set after the Sandbox is built, so the encoder the header compares against is this
            // name.
            G().CurrentUserFullName = who;
            c.data(box);
            // A previous document in the scratch tables never survives a fill.
            db::Connection::open(G().Temp3Db).exec(QStringLiteral(
                "INSERT INTO ordetails (refno, itemcode, itemdesc) VALUES ('OR0000001', 'O999999', 'STALE LINE')"));
            // Runs after the stale line was planted, so a fill that only appends would leave
            // "STALE LINE" in details().
            const PrintFill r = c.fill();
            QVERIFY2(r.ok(), qPrintable(QString::fromLatin1(c.name) + ": " + r.error()));
            // value() is true exactly when a header is expected. The last case fills with receipt
            // 110 while only 109 exists, and expects false with both tables empty.
            QCOMPARE(r.value(), !c.expectedHeader().isEmpty());
            const QString h = header();
            // Repeats the expected header call rather than keeping one copy, which works because
            // the clock stays fixed within the case.
            QVERIFY2(h == c.expectedHeader(), qPrintable(QString::fromLatin1(c.name) + "\n  got:  " + h + "\n  want: " + c.expectedHeader()));
            const QStringList d = details();
            QVERIFY2(d == c.expectedLines,
                     qPrintable(QString::fromLatin1(c.name) + "\n  got:  " + d.join(" ; ") + "\n  want: " + c.expectedLines.join(" ; ")));
        }
    }

    // A fill that cannot write leaves the previous slip whole and says why, instead of
    // printing a slip of another document.
    void failedFillKeepsThePreviousSlip()
    {
        // Two receipts with one identical line each, so only the document number tells the two
        // slips apart.
        Sandbox box;
        client(box);
        receipt(box, "0000101", "O'NEIL, ANNA - H000001");
        line(box, kCashierLedger, "OR", "0000101", "O300001", "CERTIFICATE - H000001", "PROC", 1);
        receipt(box, "0000102", "O'NEIL, ANNA - H000001");
        line(box, kCashierLedger, "OR", "0000102", "O300001", "CERTIFICATE - H000001", "PROC", 1);
        // Fills the scratch tables with receipt 101's slip; this is the slip that must survive.
        QVERIFY(PutReceiptPrint(DocNo::Receipt(101)).ok());
        // The lines table refuses every insert now.
        db::Connection::open(G().Temp3Db).exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON ordetails BEGIN SELECT RAISE(ABORT, 'scratch file is damaged'); END"));
        // The trigger aborts the first ordetails insert, so this fill cannot complete.
        const PrintFill r = PutReceiptPrint(DocNo::Receipt(102));
        QVERIFY(!r.ok());
        // The error carries the trigger's message text.
        QVERIFY2(r.error().contains(QStringLiteral("damaged")), qPrintable(r.error()));
        // Together with the next check, this shows the whole failed fill was undone: header and
        // lines are still those of receipt 101.
        QVERIFY(header().startsWith(QStringLiteral("OR0000101|")));
        QCOMPARE(details(), QStringList{QStringLiteral("OR0000101 O300001 1|CERTIFICATE||")});
    }

    // A sale with a whole-sale discount or surcharge, posted: the slip's amount due (with the
    // line that says the discount or surcharge) and the viewer's net are what the books hold
    // as received or receivable. A charge books the whole-sale figure into its receivable, and
    // of its item lines only the other charges copy it, so a charge of laboratory and
    // radiology lines alone holds it in the books only.
    void slipAndViewerShowWhatTheBooksHold_data()
    {
        // True posts with PostCharge and checks the receivable account; false posts a cash sale
        // and checks the payment account.
        QTest::addColumn<bool>("charge");
        QTest::addColumn<QString>("company");  // empty: charged to the client
        QTest::addColumn<QStringList>("lines");  // code|description|type|qty|price|item discount
        QTest::addColumn<double>("wholeSale");   // negative: a surcharge
        QTest::addColumn<QString>("books");
        QTest::addColumn<QString>("wholeLine");  // the slip's line under the total, empty: none
        // The three lines sum to 3,500 + 450 + 400 = 4,350.00.
        const QStringList echoXrayEcg = {"R200010|2D ECHO|2D ECHO|1|3500|0", "R200001|CHEST PA|X-RAY|1|450|0",
                                         "R200011|ECG|ECG|1|400|0"};
        // 5% of 4,350 is 217.50, stored as -217.5 because a negative figure is a surcharge; the
        // books then hold 4,350 + 217.50 = 4,567.50.
        QTest::newRow("radiology charge to a company, 5% surcharge")
            << true << "C000123" << echoXrayEcg << -217.5 << "4,567.50" << "Add surcharge: 217.50";
        // (2 × 250 − 50) + 450 = 900; less 90 gives 810.00.
        QTest::newRow("laboratory and radiology charge to the client, discount")
            << true << "" << QStringList{"L100001|CBC|HEMATOLOGY|2|250|50", "R200001|CHEST PA|X-RAY|1|450|0"} << 90.0
            << "810.00" << "Less discount: 90.00";
        // 250 + 100 = 350; less 35 gives 315.00.
        QTest::newRow("charge with an other charge, discount")
            << true << "C000123" << QStringList{"L100001|CBC|HEMATOLOGY|1|250|0", "O300001|MEDICAL CERTIFICATE|CERTIFICATES|1|100|0"}
            << 35.0 << "315.00" << "Less discount: 35.00";
        // No whole-sale figure: the books hold the plain sum, and no discount or surcharge line
        // may print.
        QTest::newRow("radiology charge without a whole-sale figure")
            << true << "C000123" << echoXrayEcg << 0.0 << "4,350.00" << "";
        // 900 + 45.50 = 945.50.
        QTest::newRow("receipt of laboratory and radiology lines, surcharge")
            << false << "" << QStringList{"L100001|CBC|HEMATOLOGY|2|250|50", "R200001|CHEST PA|X-RAY|1|450|0"} << -45.5
            << "945.50" << "Add surcharge: 45.50";
        // 4,350 − 435 = 3,915.00.
        QTest::newRow("receipt, discount") << false << "" << echoXrayEcg << 435.0 << "3,915.00" << "Less discount: 435.00";
    }
    void slipAndViewerShowWhatTheBooksHold()
    {
        QFETCH(bool, charge);
        QFETCH(QString, company);
        QFETCH(QStringList, lines);
        QFETCH(double, wholeSale);
        QFETCH(QString, books);
        QFETCH(QString, wholeLine);
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        // Adds the two radiology codes the echo and ECG lines use, alongside those the sale
        // fixture seeds.
        box.exec(kTarnFile, "INSERT INTO xRadioCode (code, description, typedesc, active, fscode) VALUES "
                            "('200010','2D ECHO','2D ECHO',1,'5105'), ('200011','ECG','ECG',1,'5106')");
        {
            db::Connection c = db::Connection::open(G().Temp3Db);
            // Empties the items table in the scratch file before seeding this row's lines.
            c.exec(QStringLiteral("DELETE FROM items"));
            for (const QString& l : lines) {
                const QStringList f = l.split(QLatin1Char('|'));
                // Every line's overdisc holds the same whole-sale figure, yet each expected book
                // figure counts it only once.
                c.exec(QStringLiteral("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, overdisc) "
                                      "VALUES (?, ?, ?, ?, 'PROC', ?, ?, ?)"),
                       {f[0], f[1], f[2], f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), wholeSale});
            }
        }
        SaleContext s;
        s.CurrentClientNo = kCashClient;
        s.CurrentClientName = QStringLiteral("SANTOS, ANA (M.)");
        s.CustomerName = s.CurrentClientName;
        s.CurrentUser = QStringLiteral("cashier1");
        s.SaleDate = clock::Today();
        s.PaymentAccount = QStringLiteral("1101");
        s.ReceivableAccount = QStringLiteral("1111");
        // Without a company the sale is charged to the client via kChargeToClient; otherwise
        // ChargeMode holds the company code.
        s.ChargeMode = company.isEmpty() ? kChargeToClient : company;
        s.ChargeToName = company.isEmpty() ? QString() : QStringLiteral("ACME MINING");
        const PostResult posted = charge ? PostCharge(s) : PostSales(PayCash, s);
        QVERIFY2(posted.SalePosted, qPrintable(posted.Error));
        // Rebuilds the typed document number from the posted digits, using the kind that matches
        // how the sale was posted.
        const Result<DocNo> doc = DocNo::FromDigits(charge ? DocKind::Invoice : DocKind::Receipt, posted.PostedDocNo);
        QVERIFY(doc.ok());
        // Sums the debits this document put on the receivable account for a charge, or on the
        // payment account for a receipt, and rounds that to cents.
        const money::Cents held = money::FromDouble(
            box.value(kBook, "SELECT sum(debit) FROM ledger WHERE refno = ? AND fscode = ?",
                      {doc->stored(), charge ? s.ReceivableAccount : s.PaymentAccount})
                .toDouble());
        QCOMPARE(money::Format(held), books);

        // The viewer's totals (the record panel and the administration list show the same).
        const Totals shown = PutTotalPanel(PutLedgerDetails(doc.value()));
        // The viewer's gross discount keeps the sign: a surcharge shows as a negative figure.
        QCOMPARE(shown.grossDiscount, money::FromDouble(wholeSale));
        QCOMPARE(money::Format(shown.net()), books);

        // The slip, from the sale screen and from the main screen.
        std::vector<std::function<PrintFill()>> fills;
        // A charge slip is filled and checked twice, once as the sale screen's copy and once as
        // the main screen's.
        if (charge) {
            // The sale-screen copy is given the sale date, which it uses for the age.
            fills.push_back([&] { return PutDummyCHPOS(doc.value(), ChargeSlipCopy::SaleScreen, s.SaleDate); });
            fills.push_back([&] { return PutDummyCHPOS(doc.value(), ChargeSlipCopy::MainScreen); });
        } else {
            fills.push_back([&] { return PutReceiptPrint(doc.value()); });
        }
        for (const auto& fill : fills) {
            const PrintFill filled = fill();
            QVERIFY2(filled.ok() && filled.value(), qPrintable(filled.error()));
            const QString slip = test::reports::rendered(1, QStringLiteral("aAqor=0"));
            const QStringList printed = slip.split(QLatin1Char('\n'));
            // Returns the first printed line containing the caption with whitespace collapsed, or
            // an empty string when no line has it.
            const auto lineWith = [&](const QString& caption) {
                const QStringList found = printed.filter(caption);
                return found.isEmpty() ? QString() : found.front().simplified();
            };
            // Checks the end of the line, so the amount due must be exactly the book figure as
            // money::Format writes it.
            QVERIFY2(lineWith(QStringLiteral("AMOUNT DUE:")).endsWith(QStringLiteral("AMOUNT DUE: ") + books), qPrintable(slip));
            if (wholeLine.isEmpty()) {
                QVERIFY2(lineWith(QStringLiteral("surcharge:")).isEmpty() && lineWith(QStringLiteral("discount:")).isEmpty(),
                         qPrintable(slip));
            } else {
                // The caption is the text before the colon, for example "Add surcharge", and that
                // line must end with the whole expected text.
                QVERIFY2(lineWith(wholeLine.section(QLatin1Char(':'), 0, 0)).endsWith(wholeLine), qPrintable(slip));
            }
        }
    }

private:
    // Seeds one clinical invoice whose case number is the invoice number itself. It has two
    // radiology units and one other charge. Both x-ray records have csno set to this invoice, and
    // a booked receivable line is tagged with a company code whose description is in idcodes.
    static void clinical(const Sandbox& b, const QString& explanation)
    {
        client(b);
        invoice(b, "0000301", explanation, "AR0000301");
        // The remarks mark which charges each ledger line belongs to.
        line(b, kRadInv, "CH", "0000301", "200001", "CHEST PA", "X-RAY", 1, "RADIOLOGY CHARGES");
        line(b, kRadInv, "CH", "0000301", "200001", "CHEST PA", "X-RAY", 2, "RADIOLOGY CHARGES");
        line(b, kCashierLedger, "CH", "0000301", "300001", "MEDICAL CERTIFICATE - H000001", "PROC", 1, "MISCELLANEOUS CHARGES");
        // The main-screen cases expect every unit to get fileno 51 from this record. The
        // sale-screen case expects unit 2 to get 52 and unit 1 to get 51.
        exam(b, kXrayRes, "AR0000301", "200001", 51, 4, "DR. FIRST", "AR0000301");
        exam(b, kXrayRes, "AR0000301", "200001", 52, 4, "DR. SECOND", "AR0000301");
        // The expected header shows the company's description in the explanation slot, found
        // through this receivable's idcode.
        b.exec(kBook, "INSERT INTO ledger (refno, dates, idcode, fscode, description, debit, credit, posted) "
                      "VALUES ('AR0000301', '2026-12-12', 'C000123', '1111', 'RECEIVABLE', 300, 0, 1)");
        b.exec(kMainAcct, "INSERT INTO idcodes (code, description) VALUES ('C000123', 'ACME MINING')");
    }
};

QTEST_MAIN(TestPrintData)
#include "test_pos_printdata.moc"
