// The search bar: the kinds offered, suggestions by date, number and text in each kind, the
// look-up a pick opens and what it hands to the record panel and the viewer.
#include "test_main_fixture.h"

#include "cashier/cashierglobals.h"
#include "cashier/main/search.h"
#include "framework/globals.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

namespace {

QStringList texts(const SuggestionList& l)
{
    QStringList t;
    for (const Suggestion& s : l.entries)
        t << s.text;
    return t;
}

void someClients(const test::Sandbox& sb)
{
    test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"),
                         QStringLiteral("1990-02-03"), QStringLiteral("FEMALE"), QStringLiteral("MARRIED"), QString(),
                         QStringLiteral("POBLACION"), QStringLiteral("SAN ISIDRO"));
    test::addClient(sb, QStringLiteral("H100123"), QStringLiteral("BAUTISTA"), QStringLiteral("LEO"), QStringLiteral("."));
    test::addClient(sb, QStringLiteral("T000124"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"),
                         QStringLiteral("1990-02-03"));
    test::addClient(sb, QStringLiteral("T000200"), QStringLiteral("DELA PAZ"), QStringLiteral("MARIA"), QStringLiteral("."),
                         QStringLiteral("1975-07-01"));
}

}  // namespace

class MainSearchTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetCashierGlobals(); }

    void kinds()
    {
        QCOMPARE(SearchModeEntries(false, QString()).size(), 1);
        QCOMPARE(SearchModeEntries(true, QStringLiteral("vantoro")).size(), 1);
        const QStringList all = SearchModeEntries(true, QStringLiteral("anna"));
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(0), QStringLiteral(" I want to Search Existing Clients."));
        QCOMPARE(all.at(3), QStringLiteral(" I want to Search Our Service Rates."));
    }

    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("short date") << "2/3/1990" << int(KeyKind::Date);
        QTest::newRow("iso date") << "1990-02-03" << int(KeyKind::Date);
        QTest::newRow("number") << "123" << int(KeyKind::Number);
        QTest::newRow("decimal") << "12.5" << int(KeyKind::Number);
        QTest::newRow("name") << "CRUZ" << int(KeyKind::Text);
        QTest::newRow("name with comma") << "CRUZ, ANA" << int(KeyKind::Text);
        QTest::newRow("not a date") << "13/45/1990" << int(KeyKind::Text);
    }

    void classify()
    {
        QFETCH(QString, text);
        QTEST(int(ClassifyKey(text)), "kind");
    }

    void clients()
    {
        test::Sandbox sb;
        someClients(sb);
        // Account numbers ending with the digits, in name order, under the header.
        SuggestionList l = LoadSearch(SearchClients, QStringLiteral("123"));
        QCOMPARE(texts(l), (QStringList{QStringLiteral("BAUTISTA, LEO (.)"), QStringLiteral("CRUZ, ANA (REYES)")}));
        QCOMPARE(l.header, QStringLiteral("       Displaying Top 2 possible matches of \"123\"..."));
        // The birth date.
        l = LoadSearch(SearchClients, QStringLiteral("02/03/1990"));
        QCOMPARE(l.entries.size(), size_t(2));
        // Text: a name, the display name, a town; the shared name keeps both clients apart.
        l = LoadSearch(SearchClients, QStringLiteral("cruz, ana"));
        QCOMPARE(l.entries.size(), size_t(2));
        QCOMPARE(l.entries[0].text, l.entries[1].text);
        QVERIFY(l.entries[0].key != l.entries[1].key);
        QCOMPARE(LoadSearch(SearchClients, QStringLiteral("san isi")).entries.size(), size_t(1));
        QCOMPARE(LoadSearch(SearchClients, QStringLiteral("married")).entries.size(), size_t(1));
        l = LoadSearch(SearchClients, QStringLiteral("dela"));
        QCOMPARE(l.header, QStringLiteral("       Displaying the only possible match of \"DELA\"..."));
        // Wildcards typed are plain characters.
        QVERIFY(LoadSearch(SearchClients, QStringLiteral("%")).empty());
        QVERIFY(LoadSearch(SearchClients, QStringLiteral("_RUZ")).empty());
        QVERIFY(LoadSearch(SearchClients, QStringLiteral("nobody")).header.isEmpty());

        // A pick opens the client by account number, so the second CRUZ opens the second one.
        const FoundRecord f = ExecSearch(SearchClients, l.entries.empty() ? QString() : QStringLiteral("T000124"));
        QVERIFY(f.found);
        QCOMPARE(f.accno, QStringLiteral("T000124"));
        QVERIFY(!ExecSearch(SearchClients, QStringLiteral("T999999")).found);
    }

    void receipts()
    {
        test::Sandbox sb;
        const std::vector<test::DocLine> one{{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 1, 150}};
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA (REYES) - T000123"),
                         QStringLiteral("2026-03-02 14:05:09"), one);
        test::addReceipt(sb, QStringLiteral("0040000"), QStringLiteral("WALK IN GUEST"), QStringLiteral("2026-03-02 08:00:00"), one);
        test::addReceipt(sb, QStringLiteral("0000013"), QStringLiteral("BAUTISTA, LEO - H100123"),
                         QStringLiteral("2026-03-05 10:00:00"), one);

        QCOMPARE(texts(LoadSearch(SearchReceipts, QStringLiteral("12"))),
                 QStringList{QStringLiteral("CRUZ, ANA (REYES) (03/02/2026) - OR0000012")});
        QCOMPARE(texts(LoadSearch(SearchReceipts, QStringLiteral("40000"))),
                 QStringList{QStringLiteral("WALK IN GUEST (03/02/2026) - OR0040000")});
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("03/02/2026")).entries.size(), size_t(2));
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("bautista")).entries.size(), size_t(1));
        QVERIFY(LoadSearch(SearchReceipts, QStringLiteral("12.5")).empty());
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("12")).entries[0].key, QStringLiteral("0000012"));

        G().CurrentUser = QStringLiteral("anna");
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xRecords (caseno, referredby) VALUES ('OR0000012', 'DR. SANTOS')"));
        const FoundRecord f = ExecSearch(SearchReceipts, QStringLiteral("0000012"));
        QVERIFY(f.found);
        QCOMPARE(f.title, QStringLiteral(" CRUZ, ANA (REYES)   - OR0000012"));
        QCOMPARE(f.referralCaption, QStringLiteral("DR. SANTOS  <Click to Edit>"));
        QCOMPARE(f.gridCaption, QStringLiteral("Date: March 2, 2026 02:05:09 PM     (Encoded by: ANNA)"));
        QCOMPARE(CG().ShownDocNo, QStringLiteral("0000012"));
        QCOMPARE(CG().ShownDocDate, QStringLiteral("2026-03-02 14:05:09"));
        QCOMPARE(CG().ReferralCode, QStringLiteral("DR. SANTOS"));
        QCOMPARE(ExecSearch(SearchReceipts, QStringLiteral("0000013")).referralCaption, QStringLiteral("<Click to Edit Referral>"));
        QVERIFY(!ExecSearch(SearchReceipts, QStringLiteral("0000099")).found);
    }

    void invoices()
    {
        test::Sandbox sb;
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES ('C000101', 'ACME HEALTH')"));
        test::addInvoice(sb, QStringLiteral("0000007"), QStringLiteral("CRUZ, ANA (REYES)"), QStringLiteral("T000123"),
                         QStringLiteral("2026-03-03 09:15:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 1, 150}},
                         QStringLiteral("1111"), QStringLiteral("C000101"));
        sb.exec(test::kBook, QStringLiteral("INSERT INTO arvoucher (arno, ardate, explanation) VALUES ('AR0000008', "
                                            "'2026-03-03 10:00:00', 'LABORATORY CHARGES of BAUTISTA, LEO - H100123')"));
        QCOMPARE(texts(LoadSearch(SearchInvoices, QStringLiteral("7"))),
                 QStringList{QStringLiteral("CRUZ, ANA (REYES) (03/03/2026) - AR0000007")});
        QCOMPARE(texts(LoadSearch(SearchInvoices, QStringLiteral("leo"))),
                 QStringList{QStringLiteral("BAUTISTA, LEO (03/03/2026) - AR0000008")});
        QCOMPARE(LoadSearch(SearchInvoices, QStringLiteral("2026-03-03")).entries.size(), size_t(2));

        CG().ReceivableAccount = QStringLiteral("1111");
        const FoundRecord f = ExecSearch(SearchInvoices, QStringLiteral("7"));
        QVERIFY(f.found);
        QCOMPARE(f.referralCaption, QStringLiteral("ACME HEALTH  <Click to Edit Charge>"));
        QCOMPARE(f.title, QStringLiteral(" CRUZ, ANA (REYES)   - AR0000007"));
        QCOMPARE(CG().ReferralCode, QStringLiteral("C000101"));
        QCOMPARE(CG().ShownDocCaseNo, QStringLiteral("WALK-IN"));
        QVERIFY(CG().ShownDocExplanation.startsWith(QStringLiteral("CLINICAL CHARGES of ")));
    }

    void rates()
    {
        test::Sandbox sb;
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, active, fscode) VALUES ('000001', "
                                                "'COMPLETE BLOOD COUNT', 1, '5101'), ('000002', 'BLOOD TYPING', 1, '5101'), "
                                                "('000003', 'BLOOD SUGAR', 0, '5101'), ('000004', 'BLOOD UREA', 1, '')"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherCode (code, description, active, fscode) VALUES ('000009', "
                                                "'BLOOD DONOR SCREENING PACKAGE', 1, '5100')"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabRate (code, roomcode, rates) VALUES ('000001', '200', 1250.5), "
                                                "('000001', '98', 99)"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherRate (code, roomcode, rates) VALUES ('000009', '200', 2500)"));
        QCOMPARE(texts(LoadSearch(SearchRates, QStringLiteral("blood"))),
                 (QStringList{QStringLiteral("BLOOD DONOR SCREENING PACKAGE - P2,500.00"), QStringLiteral("BLOOD TYPING - P0.00"),
                              QStringLiteral("COMPLETE BLOOD COUNT - P1,250.50")}));
        QVERIFY(!ExecSearch(SearchRates, QStringLiteral("blood")).found);
        for (int i = 0; i < 40; ++i)
            sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xRadioCode (code, description, active, fscode) VALUES (?, ?, 1, "
                                                    "'5103')"),
                    {QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("XRAY VIEW %1").arg(i)});
        QCOMPARE(LoadSearch(SearchRates, QStringLiteral("xray")).entries.size(), size_t(30));
    }

    void notFound()
    {
        QCOMPARE(NotFoundText(QStringLiteral("  ")), QStringLiteral("There's no record to display as of the moment."));
        QCOMPARE(NotFoundText(QStringLiteral("o'hara  x")), QStringLiteral("\"o`hara x\" not found."));
        QCOMPARE(PayorName(QStringLiteral("WALK IN")), QStringLiteral("WALK IN"));
        QCOMPARE(InvoiceClientName(QStringLiteral("RADIOLOGY CHARGES of DOE, JOHN - T000001")), QStringLiteral("DOE, JOHN"));
        QCOMPARE(DocumentNumber(QStringLiteral("OR"), QStringLiteral("00012")), QStringLiteral("OR0000012"));
        QVERIFY(DocumentNumber(QStringLiteral("OR"), QStringLiteral("10000000")).isEmpty());
    }
};

QTEST_MAIN(MainSearchTest)
#include "test_main_search.moc"
