// The search bar: the kinds offered, suggestions by date, number and text in each kind, the
// look-up a pick opens and what it hands to the record panel and the viewer.
#include "test_main_fixture.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/search.h"
#include "cashier/ui/searchbar.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/searchkey.h"
#include "platform/db.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QtTest>
#include <functional>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Collects each suggestion's display text in list order, so a comparison checks both which entries
// came back and their order.
QStringList texts(const SuggestionList& l)
{
    QStringList t;
    for (const Suggestion& s : l.entries)
        t << s.text;
    return t;
}

// Seeds four clients. Two of them share the display name "CRUZ, ANA (REYES)" and the birth date
// 1990-02-03 and differ only in account number. One has only the required fields. Only the first
// has a civil status, a barangay and a town, so a search on those words finds exactly one client.
void someClients(const test::Sandbox& sb)
{
    test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"),
                         QStringLiteral("1990-02-03"), QStringLiteral("FEMALE"), QStringLiteral("MARRIED"), QString(),
                         QStringLiteral("POBLACION"), QStringLiteral("SAN ISIDRO"));
    // Middle name "." still shows in brackets, so this client is listed as "BAUTISTA, LEO (.)".
    test::addClient(sb, QStringLiteral("H100123"), QStringLiteral("BAUTISTA"), QStringLiteral("LEO"), QStringLiteral("."));
    test::addClient(sb, QStringLiteral("T000124"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"),
                         QStringLiteral("1990-02-03"));
    // This is the only client whose names start with DELA, so a search for "dela" gives the
    // one-match header wording.
    test::addClient(sb, QStringLiteral("T000200"), QStringLiteral("DELA PAZ"), QStringLiteral("MARIA"), QStringLiteral("."),
                         QStringLiteral("1975-07-01"));
}

}  // namespace

// Each private slot is one test function that QtTest runs in declaration order, with init() called
// before each of them.
class MainSearchTest : public QObject {
    Q_OBJECT

private slots:
    // Clears the cashier globals before each test, so the current user, shown document, referral
    // code and receivable account set by one test are not seen by the next.
    void init() { ResetCashierGlobals(); }

    // The kinds offered depend on both arguments. With the flag off there is one entry whatever
    // the user. With it on, one user name still gets one entry and the other gets all four.
    void kinds()
    {
        QCOMPARE(SearchModeEntries(false, QString()).size(), 1);
        QCOMPARE(SearchModeEntries(true, QStringLiteral("vantoro")).size(), 1);
        const QStringList all = SearchModeEntries(true, QStringLiteral("anna"));
        QCOMPARE(all.size(), 4);
        // Entries are full sentences with a leading space. The first searches clients and the last
        // searches service rates.
        QCOMPARE(all.at(0), QStringLiteral(" I want to Search Existing Clients."));
        QCOMPARE(all.at(3), QStringLiteral(" I want to Search Our Service Rates."));
    }

    // Data table for classify(): each row pairs a typed text with the KeyKind that ClassifyKey
    // must return for it, stored as int so the column type matches.
    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // Both the short M/D/YYYY form without leading zeros and the ISO form count as dates.
        QTest::newRow("short date") << "2/3/1990" << int(KeyKind::Date);
        QTest::newRow("iso date") << "1990-02-03" << int(KeyKind::Date);
        QTest::newRow("number") << "123" << int(KeyKind::Number);
        // A decimal point still counts as a number. The receipts test shows such a key can find
        // nothing.
        QTest::newRow("decimal") << "12.5" << int(KeyKind::Number);
        QTest::newRow("name") << "CRUZ" << int(KeyKind::Text);
        // A comma makes the text a name, even though the first part alone would also be text.
        QTest::newRow("name with comma") << "CRUZ, ANA" << int(KeyKind::Text);
        // The text has the shape of a date but no real month 13 or day 45. It is neither Date nor
        // Number, so it falls through to Text.
        QTest::newRow("not a date") << "13/45/1990" << int(KeyKind::Text);
    }

    void classify()
    {
        QFETCH(QString, text);
        // QTEST fetches the "kind" column of the current row and compares it with the
        // classification, cast to int like the column.
        QTEST(int(ClassifyKey(text)), "kind");
    }

    void clients()
    {
        test::Sandbox sb;
        someClients(sb);
        // Account numbers ending with the digits, in name order, under the header.
        SuggestionList l = LoadSearch(SearchClients, QStringLiteral("123"));
        // "123" is a Number, matched against the end of the account number. T000123 and H100123
        // end with it and T000124 does not. Name order puts BAUTISTA before CRUZ.
        QCOMPARE(texts(l), (QStringList{QStringLiteral("BAUTISTA, LEO (.)"), QStringLiteral("CRUZ, ANA (REYES)")}));
        // The header gives the count ("Top 2") and quotes the typed text. The leading spaces are
        // part of the expected string.
        QCOMPARE(l.header, QStringLiteral("       Displaying Top 2 possible matches of \"123\"..."));
        // The birth date.
        l = LoadSearch(SearchClients, QStringLiteral("02/03/1990"));
        // The typed date with leading zeros finds both clients born on the stored ISO date
        // 1990-02-03.
        QCOMPARE(l.entries.size(), size_t(2));
        // Text: a name, the display name, a town; the shared name keeps both clients apart.
        l = LoadSearch(SearchClients, QStringLiteral("cruz, ana"));
        QCOMPARE(l.entries.size(), size_t(2));
        // The two CRUZ entries read the same but carry different keys, the account numbers, so a
        // pick can tell them apart.
        QCOMPARE(l.entries[0].text, l.entries[1].text);
        QVERIFY(l.entries[0].key != l.entries[1].key);
        // "san isi" is a prefix of the first client's town. The next line matches the civil status
        // word MARRIED.
        QCOMPARE(LoadSearch(SearchClients, QStringLiteral("san isi")).entries.size(), size_t(1));
        QCOMPARE(LoadSearch(SearchClients, QStringLiteral("married")).entries.size(), size_t(1));
        l = LoadSearch(SearchClients, QStringLiteral("dela"));
        // With exactly one match the header switches to "the only possible match" and shows the
        // typed text in upper case.
        QCOMPARE(l.header, QStringLiteral("       Displaying the only possible match of \"DELA\"..."));
        // Wildcards typed are plain characters.
        QVERIFY(LoadSearch(SearchClients, QStringLiteral("%")).empty());
        QVERIFY(LoadSearch(SearchClients, QStringLiteral("_RUZ")).empty());
        // With no match the header stays empty rather than reporting zero matches.
        QVERIFY(LoadSearch(SearchClients, QStringLiteral("nobody")).header.isEmpty());

        // A pick opens the client by account number, so the second CRUZ opens the second one.
        const FoundRecord f = ExecSearch(SearchClients, l.entries.empty() ? QString() : QStringLiteral("T000124"));
        // At this point l holds the single "dela" result, so it is not empty and the pick opens
        // T000124, the second CRUZ client.
        QVERIFY(f.found);
        QCOMPARE(f.accno, QStringLiteral("T000124"));
        // An account number no client has gives found == false.
        QVERIFY(!ExecSearch(SearchClients, QStringLiteral("T999999")).found);
    }

    // Typed texts against stored names: the suggestions the search's rules give, in order.
    void typedTexts()
    {
        // Each client below exercises one matching rule: accents, enye, backquote, underscore,
        // percent, account-number endings and address fields.
        test::Sandbox sb;
        // The street "12", barangay POBLACION, town SAN PEDRO and province LAGUNA let the cases
        // compare whole-word and prefix matching per field.
        test::addClient(sb, QStringLiteral("T000101"), QStringLiteral("SANTOS"), QStringLiteral("JUAN"), QStringLiteral("CRUZ"),
                        QStringLiteral("1975-03-15"), QStringLiteral("MALE"), QStringLiteral("SINGLE"), QStringLiteral("12"),
                        QStringLiteral("POBLACION"), QStringLiteral("SAN PEDRO"), QStringLiteral("LAGUNA"));
        test::addClient(sb, QStringLiteral("T000102"), QStringLiteral("SANTOS"), QStringLiteral("JOS\u00C9"),
                        QStringLiteral("REYES"));
        // The name starts with a precomposed Ñ, so typed forms in either case, or as N plus a
        // combining tilde, must all reach it.
        test::addClient(sb, QStringLiteral("T000103"), QStringLiteral("\u00D1U\u00D1EZ"), QStringLiteral("MARIA"),
                        QStringLiteral("DELA CRUZ"), QStringLiteral("1960-01-01"), QStringLiteral("FEMALE"),
                        QStringLiteral("WIDOW"));
        // The stored name holds a backquote. The "apostrophe" case shows a typed apostrophe, after
        // CleanText, finds it.
        test::addClient(sb, QStringLiteral("T000104"), QStringLiteral("O`BRIEN"), QStringLiteral("SEAN"), QStringLiteral("."));
        test::addClient(sb, QStringLiteral("T000105"), QStringLiteral("DE_LEON"), QStringLiteral("ANA"), QStringLiteral("."));
        // DEXLEON sits where a wildcard underscore in "de_" would also match, and its street
        // "100%" holds a literal percent sign.
        test::addClient(sb, QStringLiteral("T000106"), QStringLiteral("DEXLEON"), QStringLiteral("ANA"), QStringLiteral("."),
                        QStringLiteral("1980-05-12"), QStringLiteral("MALE"), QStringLiteral("SINGLE"), QStringLiteral("100%"));
        // Its account number is the only one ending in 1234, so "1234" tells the account-number
        // rule apart from name matches.
        test::addClient(sb, QStringLiteral("T001234"), QStringLiteral("REYES"), QStringLiteral("ANA"), QStringLiteral("."));
        struct Case {
            const char* what;
            QString typed;
            QStringList shown;
        };
        const QString jose = QStringLiteral("SANTOS, JOS\u00C9 (REYES)");
        const QString juan = QStringLiteral("SANTOS, JUAN (CRUZ)");
        const QString nunez = QStringLiteral("\u00D1U\u00D1EZ, MARIA (DELA CRUZ)");
        // The expected lists are in the order the search shows them. Four cases show the rules
        // most easily broken. "jose" without the accent finds nothing, because É is not folded to
        // E. "poblac" finds nothing while "poblacion" and the town and province prefixes do,
        // because the barangay is matched whole. "%" finds nothing while "100%" finds the street.
        // "santos, juan c" narrows the display name by the middle name's first letter.
        const Case cases[] = {
            {"last name, lower case", QStringLiteral("santos"), QStringList{jose, juan}},
            {"display name to the comma", QStringLiteral("SANTOS, J"), QStringList{jose, juan}},
            {"display name with middle", QStringLiteral("santos, juan c"), QStringList{juan}},
            {"display name with bracket", QStringLiteral("SANTOS, JUAN ("), QStringList{juan}},
            {"enye lower", QStringLiteral("\u00F1u\u00F1ez"), QStringList{nunez}},
            {"enye upper", QStringLiteral("\u00D1U\u00D1EZ"), QStringList{nunez}},
            {"enye decomposed", QStringLiteral("N\u0303U"), QStringList{nunez}},
            {"accent precomposed", QStringLiteral("jos\u00E9"), QStringList{jose}},
            {"accent combining", QStringLiteral("JOSE\u0301"), QStringList{jose}},
            {"no accent is another letter", QStringLiteral("jose"), QStringList{}},
            {"apostrophe", QStringLiteral("o'brien"), QStringList{QStringLiteral("O`BRIEN, SEAN (.)")}},
            {"underscore literal", QStringLiteral("de_"), QStringList{QStringLiteral("DE_LEON, ANA (.)")}},
            {"percent literal", QStringLiteral("%"), QStringList{}},
            {"street with percent", QStringLiteral("100%"), QStringList{QStringLiteral("DEXLEON, ANA (.)")}},
            {"account number end", QStringLiteral("1234"), QStringList{QStringLiteral("REYES, ANA (.)")}},
            {"birth date", QStringLiteral("03/15/1975"), QStringList{juan}},
            {"middle name", QStringLiteral("dela"), QStringList{nunez}},
            {"town prefix", QStringLiteral("san p"), QStringList{juan}},
            {"province prefix", QStringLiteral("lag"), QStringList{juan}},
            {"barangay whole", QStringLiteral("poblacion"), QStringList{juan}},
            {"barangay part", QStringLiteral("poblac"), QStringList{}},
            {"civil status", QStringLiteral("widow"), QStringList{nunez}},
            {"nobody", QStringLiteral("xyz"), QStringList{}},
        };
        // Every typed text passes through CleanText first, as the bar would. On a mismatch the
        // message names the case and repeats the search to list what was actually shown, joined by
        // " | ".
        for (const Case& c : cases)
            QVERIFY2(texts(LoadSearch(SearchClients, CleanText(c.typed))) == c.shown,
                     qPrintable(QLatin1String(c.what) + QStringLiteral(": ") +
                                texts(LoadSearch(SearchClients, CleanText(c.typed))).join(QStringLiteral(" | "))));
    }

    // More matches than the list holds: the first 30 in name order, whether a condition is
    // rare (read whole from its index) or shared by most clients (the name order walked).
    void firstThirtyInNameOrder()
    {
        // Rows are inserted directly in one transaction, so thousands of clients are written
        // quickly and without the client helper.
        test::Sandbox sb;
        // Opens the main data file directly; the inserts below use this connection.
        db::Connection c = sb.open(test::kMainData);
        c.exec(QStringLiteral("BEGIN"));
        // 2100 ZAMORA clients in the shared town SAN JOSE are inserted from the highest number
        // down, so insertion order runs against name order. The first names P0000 to P2099 are
        // padded to four digits.
        for (int i = 2099; i >= 0; --i)
            c.exec(QStringLiteral("INSERT INTO patient (accno, lastname, firstname, middlename, muncity) "
                                                    "VALUES (?, 'ZAMORA', ?, '.', 'SAN JOSE')"),
                    {QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))});
        // 40 GARCIA clients in CALAMBA form a rare condition, also inserted in falling order, with
        // first names A00 to A39.
        for (int i = 39; i >= 0; --i)
            c.exec(QStringLiteral("INSERT INTO patient (accno, lastname, firstname, middlename, muncity) "
                                                    "VALUES (?, 'GARCIA', ?, '.', 'CALAMBA')"),
                    {QStringLiteral("H%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'))});
        // Three SAN JUAN clients also live in CALAMBA. Their last name starts with "SAN J", like
        // the shared town SAN JOSE.
        for (int i = 1; i <= 3; ++i)
            c.exec(QStringLiteral("INSERT INTO patient (accno, lastname, firstname, middlename, muncity) "
                                                    "VALUES (?, 'SAN JUAN', ?, '.', 'CALAMBA')"),
                    {QStringLiteral("S00000%1").arg(i), QStringLiteral("B%1").arg(i)});
        c.exec(QStringLiteral("COMMIT"));
        // Builds the first 30 expected display texts. The width must match the insert's zero
        // padding. For example, ("GARCIA", "A", 2) gives "GARCIA, A00 (.)" through "GARCIA, A29
        // (.)".
        auto expect = [](const QString& last, const QString& letter, int width) {
            QStringList out;
            for (int i = 0; i < 30; ++i)
                out << last + QStringLiteral(", ") + letter + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')) +
                           QStringLiteral(" (.)");
            return out;
        };
        // 40 GARCIA clients match, so only the first 30 by name are listed.
        QCOMPARE(texts(LoadSearch(SearchClients, QStringLiteral("garcia"))), expect(QStringLiteral("GARCIA"), "A", 2));
        // "calam" matches the 43 CALAMBA clients. GARCIA sorts before SAN JUAN, so the first 30
        // are all GARCIA.
        QCOMPARE(texts(LoadSearch(SearchClients, QStringLiteral("calam"))), expect(QStringLiteral("GARCIA"), "A", 2));
        // A display-name prefix shared by 2100 clients still yields the first 30 by first name,
        // although they were inserted last.
        QCOMPARE(texts(LoadSearch(SearchClients, QStringLiteral("zamora, p"))), expect(QStringLiteral("ZAMORA"), "P", 4));
        // The last names that start with the text and the town most clients share meet: the
        // union is cut to the first 30 again.
        QStringList both{QStringLiteral("SAN JUAN, B1 (.)"), QStringLiteral("SAN JUAN, B2 (.)"), QStringLiteral("SAN JUAN, B3 (.)")};
        // "san j" matches 3 SAN JUAN last names and 2100 SAN JOSE town rows. SAN JUAN sorts first,
        // so the list is those 3 followed by the first 27 ZAMORA.
        both << expect(QStringLiteral("ZAMORA"), "P", 4).mid(0, 27);
        QCOMPARE(texts(LoadSearch(SearchClients, QStringLiteral("san j"))), both);
    }

    // Texts many rows hold, walked in the search's order until 30 match: the same rows as the
    // plain reading of every row, and the walk reads an index alone. Clients: account numbers
    // ending with two digits, tested from the name order's index without each client's row.
    // Receipts: an enye that only names late in the order hold, walked over the keys that
    // hold a letter outside ASCII rather than every receipt up to the first of them.
    void commonTextsWalkAnIndexAlone()
    {
        // The inner block closes its connections before the searches run.
        test::Sandbox sb;
        {
            db::Connection c = sb.open(test::kMainData);
            c.exec(QStringLiteral("BEGIN"));
            // Account numbers end in 34 for every eighth client and in 12 for the rest, so "12"
            // matches 2012 of the 2300. The last names NAMEnnnn are spread out of insertion order
            // by the multiply-and-modulo; the first names are P plus the row number.
            for (int i = 0; i < 2300; ++i)
                c.exec(QStringLiteral("INSERT INTO patient (accno, lastname, firstname, middlename, muncity) VALUES (?, ?, ?, '.', ?)"),
                       {QStringLiteral("T%1").arg(i * 100 + (i % 8 == 0 ? 34 : 12), 6, 10, QLatin1Char('0')),
                        QStringLiteral("NAME%1").arg((i * 7919) % 2300, 4, 10, QLatin1Char('0')),
                        QStringLiteral("P%1").arg(i), i % 2 ? QStringLiteral("CALAMBA") : QStringLiteral("SAN PABLO")});
            c.exec(QStringLiteral("COMMIT"));
            db::Connection b = sb.open(test::kBook);
            b.exec(QStringLiteral("BEGIN"));
            // 2150 receipts whose numbers fall as i rises. The first 100 payors are ASCII ABAD
            // names and the other 2050 start with ZUÑIGA, so every Ñ sorts after all the ABAD
            // keys.
            for (int i = 0; i < 2150; ++i) {
                const QString name = i < 100 ? QStringLiteral("ABAD, JOSE%1 - T%1").arg(i, 6, 10, QLatin1Char('0'))
                                             : QStringLiteral("ZU\u00D1IGA, ANA%1 - H%1").arg(i, 6, 10, QLatin1Char('0'));
                b.exec(QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor) VALUES (?, '2026-03-02 10:00:00', ?)"),
                       {QStringLiteral("OR%1").arg(2150 - i, 7, 10, QLatin1Char('0')), name});
            }
            b.exec(QStringLiteral("COMMIT"));
        }
        // Each search beside the plain reading of every row that gives its first 30 (by the
        // key a pick opens), and whether it walks an index alone, which one.
        struct Case {
            // Each case names the search kind, the typed text, the file to read, a reference
            // query, the plan line to look for, and whether that line must appear.
            int mode;
            QString typed;
            QString rel;
            QString plain;  // ? is the folded text
            QString walk;   // the plan line of the walk
            bool walks;
        };
        // Reference query: every receipt whose folded payor key holds the text, sorted as the
        // search sorts, with substr(orno, 3) dropping the "OR" prefix to give the key a pick
        // opens.
        const QString receiptsPlain = QStringLiteral("SELECT substr(orno, 3) FROM officialreceipt WHERE instr(payorkey, ?) > 0 "
                                                     "ORDER BY payorkey, orno LIMIT 30");
        const QString receiptsWalk = QStringLiteral("USING INDEX officialreceipt_payorkey_nonascii");
        // The client case's reference matches the last two account digits and orders by the
        // name-order columns, which the covering index Patient_nameorder holds.
        const Case cases[] = {
            {SearchClients, QStringLiteral("12"), test::kMainData,
             QStringLiteral("SELECT accno FROM patient WHERE substr(accno, -2) = ? ORDER BY lastkey, firstkey, midkey, rowid LIMIT 30"),
             QStringLiteral("SCAN Patient USING COVERING INDEX Patient_nameorder"), true},
            {SearchReceipts, QStringLiteral("\u00D1"), test::kBook, receiptsPlain, receiptsWalk, true},
            // Hundreds of matches further in (900 names): walked over the same few keys rather
            // than read receipt by receipt; a handful (10) are still read one by one.
            {SearchReceipts, QStringLiteral("\u00D1IGA, ANA00"), test::kBook, receiptsPlain, receiptsWalk, true},
            {SearchReceipts, QStringLiteral("\u00D1IGA, ANA00010"), test::kBook, receiptsPlain, receiptsWalk, false},
        };
        for (const Case& c : cases) {
            QStringList want, got;
            // The reference binds the same folded text the search is expected to use.
            for (const db::Row& r : sb.rows(c.rel, c.plain, {search::FoldKey(c.typed)}))
                want << r.at(0).toString();
            // Records every statement LoadSearch runs, so their query plans can be inspected
            // afterwards.
            const auto statements = test::StatementsOf([&] {
                for (const Suggestion& e : LoadSearch(c.mode, c.typed).entries)
                    got << e.key;
            });
            // Both lists are sorted because only the set of 30 keys is compared; the order is
            // checked in other tests by display text.
            want.sort();
            got.sort();
            QCOMPARE(got, want);
            const QString plans = test::PlansOf(sb, c.rel, statements).join(QStringLiteral(" | "));
            // The plan must contain the walk line exactly when walks is true, so the last case
            // also fails if it walks the index.
            QVERIFY2(plans.contains(c.walk) == c.walks, qPrintable(c.typed + QStringLiteral(": ") + plans));
        }
        // "ÑIGA, ANA00010" is held by ANA000100 through ANA000109, which gives the ten entries.
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("\u00D1IGA, ANA00010")).entries.size(), size_t(10));
    }

    // Texts that several columns hold for thousands of clients, on a folder whose statistics
    // say each last name is held by many: the common conditions are tested while the name
    // order is walked, never every match of them read and sorted.
    void commonConditionsWalkTheNameOrder()
    {
        // The inner block closes the writing connection before the searches run.
        test::Sandbox sb;
        {
            db::Connection c = sb.open(test::kMainData);
            c.exec(QStringLiteral("BEGIN"));
            const QString surnames[] = {QStringLiteral("ABAD"), QStringLiteral("CRUZ"), QStringLiteral("REYES"),
                                        QStringLiteral("SANTOS")};
            // Four surnames take 600 clients each. Every first name starts with P, and the middle
            // name is PAZ except LIM for every eighth client, so "P" matches every client through
            // two columns.
            for (int i = 0; i < 2400; ++i)
                c.exec(QStringLiteral(
                           "INSERT INTO patient (accno, lastname, firstname, middlename, muncity) VALUES (?, ?, ?, ?, 'TOWN')"),
                       {QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0')), surnames[(i * 7) % 4],
                        QStringLiteral("P%1").arg((i * 7919) % 2400, 4, 10, QLatin1Char('0')),
                        i % 8 ? QStringLiteral("PAZ") : QStringLiteral("LIM")});
            c.exec(QStringLiteral("COMMIT"));
            // The statistics of a folder of 300,000 clients, as its upgrade leaves them.
            c.exec(QStringLiteral("ANALYZE"));
            // The Patient statistics written by ANALYZE are replaced with fixed figures, so the
            // planner judges by those and not by the 2400 rows actually here.
            c.exec(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl = 'Patient'"));
            c.exec(QStringLiteral(
                "INSERT INTO sqlite_stat1 VALUES ('Patient', 'Patient_nameorder', '266256 1001 1001 69 36 18 18 18 4 1 1 1'), "
                "('Patient', 'Patient_firstkey', '408720 1001 1001 67'), ('Patient', 'Patient_midkey', '449280 1001 667 87')"));
        }
        QStringList want, got;
        // Reference: first letter of the folded first or middle name compared with a lower-case
        // 'p', in name order, first 30.
        for (const db::Row& r :
             sb.rows(test::kMainData,
                     QStringLiteral("SELECT accno FROM patient WHERE substr(firstkey, 1, 1) = 'p' OR "
                                    "substr(midkey, 1, 1) = 'p' ORDER BY lastkey, firstkey, midkey, rowid LIMIT 30")))
            want << r.at(0).toString();
        const auto statements = test::StatementsOf([&] {
            for (const Suggestion& e : LoadSearch(SearchClients, QStringLiteral("P")).entries)
                got << e.key;
        });
        want.sort();
        got.sort();
        QCOMPARE(got, want);
        const QStringList plans = test::PlansOf(sb, test::kMainData, statements);
        // The search must walk the name-order covering index, testing the conditions row by row.
        QVERIFY2(plans.join(u'|').contains(QLatin1String("SCAN Patient USING COVERING INDEX Patient_nameorder")),
                 qPrintable(plans.join(u'|')));
        // No statement may sort into a temporary B-tree. A temporary B-tree would mean every match
        // was read and then sorted.
        for (const QString& p : plans)
            QVERIFY2(!p.contains(QLatin1String("TEMP B-TREE")), qPrintable(p));
    }

    void receipts()
    {
        test::Sandbox sb;
        // One document line reused for every receipt below; only the payor, number and date
        // differ.
        const std::vector<test::DocLine> one{{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 1, 150}};
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA (REYES) - T000123"),
                         QStringLiteral("2026-03-02 14:05:09"), one);
        test::addReceipt(sb, QStringLiteral("0040000"), QStringLiteral("WALK IN GUEST"), QStringLiteral("2026-03-02 08:00:00"), one);
        test::addReceipt(sb, QStringLiteral("0000013"), QStringLiteral("BAUTISTA, LEO - H100123"),
                         QStringLiteral("2026-03-05 10:00:00"), one);

        // "12" is a Number matched against the end of the receipt number, so only 0000012 matches.
        // The display drops the payor's " - account" tail, adds the date as MM/DD/YYYY, and shows
        // the stored number with its OR prefix.
        QCOMPARE(texts(LoadSearch(SearchReceipts, QStringLiteral("12"))),
                 QStringList{QStringLiteral("CRUZ, ANA (REYES) (03/02/2026) - OR0000012")});
        QCOMPARE(texts(LoadSearch(SearchReceipts, QStringLiteral("40000"))),
                 QStringList{QStringLiteral("WALK IN GUEST (03/02/2026) - OR0040000")});
        // A typed date finds both receipts of 2026-03-02 despite their different times.
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("03/02/2026")).entries.size(), size_t(2));
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("bautista")).entries.size(), size_t(1));
        // "12.5" classifies as a Number, yet no receipt number ends with it.
        QVERIFY(LoadSearch(SearchReceipts, QStringLiteral("12.5")).empty());
        // Text inside the payor, in any case and spelling, long or short.
        test::addReceipt(sb, QStringLiteral("0000014"), QStringLiteral("\u00D1U\u00D1EZ, MARIA - T000103"),
                         QStringLiteral("2026-03-06 10:00:00"), one);
        // Lower-case, upper-case, decomposed (N plus combining tilde) and mixed-case spellings,
        // and another word of the payor, all reach the same single receipt.
        for (const QString& typed : {QStringLiteral("\u00F1u\u00F1"), QStringLiteral("U\u00D1E"), QStringLiteral("N\u0303U"),
                                     QStringLiteral("\u00F1U"), QStringLiteral("maria")})
            QCOMPARE(texts(LoadSearch(SearchReceipts, typed)),
                     QStringList{QStringLiteral("\u00D1U\u00D1EZ, MARIA (03/06/2026) - OR0000014")});
        // "es" lies inside REYES and GUEST. The list follows payor order, so CRUZ comes before
        // WALK IN GUEST.
        QCOMPARE(texts(LoadSearch(SearchReceipts, QStringLiteral("es"))),
                 (QStringList{QStringLiteral("CRUZ, ANA (REYES) (03/02/2026) - OR0000012"),
                              QStringLiteral("WALK IN GUEST (03/02/2026) - OR0040000")}));
        QVERIFY(LoadSearch(SearchReceipts, QStringLiteral("%")).empty());
        // The key is the seven-digit number without the OR prefix; that is what ExecSearch
        // expects.
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("12")).entries[0].key, QStringLiteral("0000012"));

        // The user set here appears upper-cased in the grid caption's "Encoded by".
        G().CurrentUser = QStringLiteral("anna");
        // The referral row is keyed by the stored number with its prefix, OR0000012.
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xRecords (caseno, referredby) VALUES ('OR0000012', 'DR. SANTOS')"));
        const FoundRecord f = ExecSearch(SearchReceipts, QStringLiteral("0000012"));
        QVERIFY(f.found);
        // Title format: a leading space, the payor's display name, three spaces, a dash, then the
        // stored number.
        QCOMPARE(f.title, QStringLiteral(" CRUZ, ANA (REYES)   - OR0000012"));
        QCOMPARE(f.referralCaption, QStringLiteral("DR. SANTOS  <Click to Edit>"));
        // The stored 2026-03-02 14:05:09 is shown as "March 2, 2026 02:05:09 PM".
        QCOMPARE(f.gridCaption, QStringLiteral("Date: March 2, 2026 02:05:09 PM     (Encoded by: ANNA)"));
        // A successful pick also records the shown document's number, date and referral code in
        // the cashier globals.
        QCOMPARE(CG().ShownDocNo, QStringLiteral("0000012"));
        QCOMPARE(CG().ShownDocDate, QStringLiteral("2026-03-02 14:05:09"));
        QCOMPARE(CG().ReferralCode, QStringLiteral("DR. SANTOS"));
        // Without a referral row the caption invites adding one instead of naming a doctor.
        QCOMPARE(ExecSearch(SearchReceipts, QStringLiteral("0000013")).referralCaption, QStringLiteral("<Click to Edit Referral>"));
        // A number with no receipt gives found == false.
        QVERIFY(!ExecSearch(SearchReceipts, QStringLiteral("0000099")).found);
    }

    // A text typed in the receipt or invoice search finds the first 30 documents whose text
    // holds it, in the order of that text, whichever index serves it: the key's own order for
    // the start, trigrams or letter pairs further in, the whole order walked for a text many
    // documents hold further in or one no index can take (an apostrophe, another script).
    void documentTextEveryPlan()
    {
        // The inner block writes and commits the book, then closes before the searches run.
        test::Sandbox sb;
        {
            db::Connection c = sb.open(test::kBook);
            c.exec(QStringLiteral("BEGIN"));
            int no = 0;
            // Each call posts a receipt and an invoice with the same number. The invoice's
            // explanation adds "CLINICAL CHARGES of " before the payor, so both kinds hold the
            // same name text in different positions.
            auto receipt = [&](const QString& payor) {
                ++no;
                c.exec(QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor) VALUES (?, '2026-03-02 10:00:00', ?)"),
                       {QStringLiteral("OR%1").arg(no, 7, 10, QLatin1Char('0')), payor});
                c.exec(QStringLiteral("INSERT INTO arvoucher (arno, ardate, explanation) VALUES (?, '2026-03-02 10:00:00', ?)"),
                       {QStringLiteral("AR%1").arg(no, 7, 10, QLatin1Char('0')), QStringLiteral("CLINICAL CHARGES of ") + payor});
            };
            // 2100 REYES payors with "(CRUZ)" make "re", "reyes", "cr" and "cruz" texts that many
            // documents hold, both at the start and further in.
            for (int i = 0; i < 2100; ++i)
                receipt(QStringLiteral("REYES, ANA%1 (CRUZ) - T%2").arg(i, 4, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0')));
            // Forty payors start with ÑUÑEZ. The three below hold it inside brackets behind ABAD,
            // which sorts first.
            for (int i = 0; i < 40; ++i)
                receipt(QStringLiteral("\u00D1U\u00D1EZ, MARIA%1 - H%1").arg(i, 6, 10, QLatin1Char('0')));
            for (int i = 0; i < 3; ++i)
                receipt(QStringLiteral("ABAD, JOSE%1 (\u00D1U\u00D1EZ) - H9%1").arg(i, 5, 10, QLatin1Char('0')));
            // Five XIMENO payors make a rare start. "x" also matches MAX, which gives the six
            // entries checked at the end.
            for (int i = 0; i < 5; ++i)
                receipt(QStringLiteral("XIMENO, LEO%1 - T8%1").arg(i, 5, 10, QLatin1Char('0')));
            receipt(QStringLiteral("MAX, PAU (.) - T700001"));
            // Two payors with an apostrophe, one at the start and one inside brackets. "o'" finds
            // exactly these two.
            receipt(QStringLiteral("O'BRIEN, SEAN - T700002"));
            receipt(QStringLiteral("DELA CRUZ, MIGS (O'HARA) - T700003"));
            // Cyrillic payors: "ж" is held by both names and "же" only by the second, the
            // first-name position.
            receipt(QString::fromUtf8("ЖУКОВ, ИВАН - T700004"));
            receipt(QString::fromUtf8("ПАВЛОВ, ЖЕНЯ - T700005"));
            receipt(QStringLiteral("JOS\u00C9 (B) - T700006"));
            // A one-letter payor; "b" and "(b" also reach the bracketed "(B)" of the name above.
            receipt(QStringLiteral("B"));
            c.exec(QStringLiteral("COMMIT"));
        }
        db::Connection c = sb.open(test::kBook);
        struct Kind {
            int mode;
            const char *table, *number, *key;
        };
        // Each kind pairs a search mode with its table, its number column and its folded text
        // column; the reference queries are built from these names.
        const Kind kinds[] = {{SearchReceipts, "officialreceipt", "orno", "payorkey"},
                              {SearchInvoices, "arvoucher", "arno", "explkey"}};
        const QStringList typed{QStringLiteral("re"),      QStringLiteral("reyes"),       QStringLiteral("cr"),
                                QStringLiteral("cruz"),    QStringLiteral("\u00F1"),      QStringLiteral("\u00D1U"),
                                QStringLiteral("\u00F1u\u00F1"), QStringLiteral("N\u0303U\u00D1EZ"), QStringLiteral("x"),
                                QStringLiteral("XI"),      QStringLiteral("ximeno"),      QStringLiteral("xy"),
                                QStringLiteral("o'"),      QStringLiteral("o'h"),         QString::fromUtf8("ж"),
                                QString::fromUtf8("же"),   QStringLiteral("\u00E9"),      QStringLiteral("b"),
                                QStringLiteral("(b"),      QStringLiteral("zz")};
        for (const Kind& k : kinds) {
            for (const QString& t : typed) {
                const QString key = search::FoldKey(t);
                QStringList want;
                // Reference: every document whose folded key holds the text, in key then number
                // order, first 30. right(7) drops the two-letter prefix to match the pick key.
                for (const db::Row& r : c.rows(QStringLiteral("SELECT %1 AS no FROM %2 WHERE instr(%3, ?) > 0 ORDER BY %3, %1 "
                                                              "LIMIT 30")
                                                   .arg(QLatin1String(k.number), QLatin1String(k.table), QLatin1String(k.key)),
                                               {key}))
                    want << r.text(QStringLiteral("no")).right(7);
                QStringList got;
                for (const auto& e : LoadSearch(k.mode, t).entries)
                    got << e.key;
                want.sort();
                got.sort();
                // On failure the message gives the table, the typed text and both sorted key
                // lists.
                QVERIFY2(got == want, qPrintable(QStringLiteral("%1 \"%2\": got %3, want %4")
                                                     .arg(QLatin1String(k.table), t, got.join(QLatin1Char(' ')),
                                                          want.join(QLatin1Char(' ')))));
            }
        }
        // The fixture reaches each case it is meant to: the three ÑUÑEZ inside a name sort
        // first, the first 30 of the rest follow; a text nobody holds finds nothing.
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("\u00F1u")).entries.size(), size_t(30));
        // "ñu" matches 43 payors, so 30 are listed, and the three ABAD names holding ÑUÑEZ in
        // brackets sort ahead of the forty starting with it.
        QVERIFY(LoadSearch(SearchReceipts, QStringLiteral("\u00F1u")).entries[0].text.startsWith(QStringLiteral("ABAD")));
        // Five XIMENO plus MAX make six.
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("x")).entries.size(), size_t(6));
        QCOMPARE(LoadSearch(SearchReceipts, QStringLiteral("o'")).entries.size(), size_t(2));
        // No explanation holds "zz", so the invoice list is empty.
        QVERIFY(LoadSearch(SearchInvoices, QStringLiteral("zz")).empty());
    }

    // The receipt and invoice text search against the plain reading of every row, on a book
    // whose order decides which 30 are listed: letters many documents hold (most of them late
    // in the order), accented letters, digits, apostrophes and separators; names added between
    // others in falling and rising order (the same name, other account numbers) until the
    // labels of the names' order run out between two of them; then edits, deletes and a
    // renumbering; then the compact's rebuild.
    void documentTextSameAsEveryRow()
    {
        // Writes go through one open connection and are compared through it, so every stage reads
        // its own latest edits.
        test::Sandbox sb;
        db::Connection c = sb.open(test::kBook);
        int no = 0;
        // Each call posts a receipt and an invoice under the same number, the invoice text
        // prefixed as in documentTextEveryPlan.
        auto post = [&](const QString& payor) {
            // Numbers run against the order of the rows: the order's second column decides.
            ++no;
            const int number = (no * 7919) % 100000;
            c.exec(QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor) VALUES (?, '2026-03-02 10:00:00', ?)"),
                   {QStringLiteral("OR%1").arg(number, 7, 10, QLatin1Char('0')), payor});
            c.exec(QStringLiteral("INSERT INTO arvoucher (arno, ardate, explanation) VALUES (?, '2026-03-02 10:00:00', ?)"),
                   {QStringLiteral("AR%1").arg(number, 7, 10, QLatin1Char('0')), QStringLiteral("CLINICAL CHARGES of ") + payor});
        };
        // The last names include an enye, an accent, an apostrophe and a space, so folding and
        // separators are exercised inside the 30 chosen.
        const QStringList last{QStringLiteral("ABAD"),      QStringLiteral("AQUINO"),    QStringLiteral("BAKER"),
                               QStringLiteral("CRUZ"),      QStringLiteral("DELA CRUZ"), QStringLiteral("KATIGBAK"),
                               QStringLiteral("MU\u00D1OZ"), QStringLiteral("O'HARA"),    QStringLiteral("QUIZON"),
                               QStringLiteral("REYES"),     QStringLiteral("SANTOS"),    QStringLiteral("JOS\u00C9"),
                               QStringLiteral("ZAMORA"),    QStringLiteral("YAP")};
        const QStringList first{QStringLiteral("ANA"), QStringLiteral("KIM"), QStringLiteral("LEO"),
                                QStringLiteral("MARK"), QStringLiteral("NI\u00D1A"), QStringLiteral("PAZ (.)")};
        c.exec(QStringLiteral("BEGIN"));
        // 420 documents cycle through the names. Two in three carry a T account and every third an
        // H account.
        for (int i = 0; i < 420; ++i)
            post(QStringLiteral("%1, %2 - %3%4")
                     .arg(last[(i * 7) % last.size()], first[(i * 5) % first.size()], i % 3 ? QStringLiteral("T") : QStringLiteral("H"))
                     .arg((i * 37) % 113, 6, 10, QLatin1Char('0')));
        // Falling: each new name just before the one added last; rising: just after it.
        for (int i = 60; i > 0; --i)
            post(QStringLiteral("CRUZ, ANA - T9%1").arg(i, 5, 10, QLatin1Char('0')));
        // Sixty REYES, KIM names each sort just after the previous one. H800001 is followed by
        // H800002, and so on.
        for (int i = 1; i <= 60; ++i)
            post(QStringLiteral("REYES, KIM - H8%1").arg(i, 5, 10, QLatin1Char('0')));
        // A one-letter payor and an empty one. The empty key is kept out of the names table, as
        // the check below excludes ''.
        post(QStringLiteral("B"));
        post(QString());
        c.exec(QStringLiteral("COMMIT"));

        // The typed texts include single letters many documents hold, enye and accent forms,
        // digits, apostrophes, separators and texts nobody holds.
        const QStringList typed{QStringLiteral("k"),     QStringLiteral("K"),      QStringLiteral("a"),
                                QStringLiteral("z"),     QStringLiteral("q"),      QStringLiteral("y"),
                                QStringLiteral("'"),     QStringLiteral("o'"),     QStringLiteral("O'HA"),
                                QStringLiteral("\u00F1"), QStringLiteral("\u00D1A"), QStringLiteral("\u00E9"),
                                QStringLiteral("t0"),    QStringLiteral("h00"),    QStringLiteral("t9000"),
                                QStringLiteral("cruz"),  QStringLiteral("ruz, ana - t90"), QStringLiteral("kim - h8"),
                                QStringLiteral(", k"),   QStringLiteral(" - "),    QStringLiteral("(."),
                                QStringLiteral("b"),     QStringLiteral("ak"),     QStringLiteral("xyz"),
                                QStringLiteral("zz")};
        struct Kind {
            int mode;
            const char *table, *number, *key;
        };
        const Kind kinds[] = {{SearchReceipts, "officialreceipt", "orno", "payorkey"},
                              {SearchInvoices, "arvoucher", "arno", "explkey"}};
        // Counts typed texts with more than 30 matches, where the order alone decided which 30
        // were listed.
        int cut = 0;  // texts more documents hold than the list shows: the order chose the 30
        auto compare = [&](const char* when) {
            for (const Kind& k : kinds) {
                for (const QString& t : typed) {
                    QStringList want;
                    // NOT INDEXED forces a full scan with no limit, so the reference does not
                    // depend on any index the search uses.
                    for (const db::Row& r : c.rows(QStringLiteral("SELECT %1 AS no FROM %2 NOT INDEXED WHERE instr(%3, ?) > 0 "
                                                                  "ORDER BY %3, %1")
                                                       .arg(QLatin1String(k.number), QLatin1String(k.table), QLatin1String(k.key)),
                                                   {search::FoldKey(t)}))
                        want << r.text(QStringLiteral("no")).right(7);
                    // Over 30 matches: keep the first 30 in key order and count the case.
                    if (want.size() > 30) {
                        ++cut;
                        want = want.mid(0, 30);
                    }
                    QStringList got;
                    for (const auto& e : LoadSearch(k.mode, t).entries)
                        got << e.key;
                    want.sort();
                    got.sort();
                    QVERIFY2(got == want, qPrintable(QStringLiteral("%1, %2 \"%3\": got %4, want %5")
                                                         .arg(QLatin1String(when), QLatin1String(k.table), t,
                                                              got.join(QLatin1Char(' ')), want.join(QLatin1Char(' ')))));
                }
                // The names are the distinct keys, and the ordered labels follow the key order.
                const QString names = QLatin1String(k.table) + QStringLiteral("_names");
                // The names table must hold exactly the distinct non-empty keys, compared as one
                // '|'-joined string in key order.
                QCOMPARE(c.value(QStringLiteral("SELECT group_concat(key, '|') FROM (SELECT key FROM %1 ORDER BY key)").arg(names))
                             .toString(),
                         c.value(QStringLiteral("SELECT group_concat(k, '|') FROM (SELECT DISTINCT %1 AS k FROM %2 WHERE %1 <> '' "
                                                "ORDER BY k)")
                                     .arg(QLatin1String(k.key), QLatin1String(k.table)))
                             .toString());
                // Among labels below 1 << 62, no pair may have its labels ordered against its
                // keys. Labels at or above that bound are left out of the check.
                QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM %1 a JOIN %1 b ON a.label < b.label AND a.key > b.key "
                                                "WHERE b.label < (1 << 62)")
                                     .arg(names))
                             .toInt(),
                         0);
            }
        };
        auto outOfOrder = [&] {
            // Counts names whose label is at or above 1 << 62, the ones left out of the order
            // check above.
            return c.value(QStringLiteral("SELECT count(*) FROM officialreceipt_names WHERE label >= (1 << 62)")).toInt();
        };
        compare("posted");
        QVERIFY(outOfOrder() > 0);  // the falling names ran out of labels between two others
        // At least ten typed texts had more matches than the list holds, so the cut to 30 was
        // really exercised.
        QVERIFY(cut >= 10);

        // One transaction renames KATIGBAK in both tables and deletes the falling CRUZ run and the
        // O'HARA, KIM documents. It then renumbers the lowest receipt to OR0099999.
        c.exec(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("UPDATE officialreceipt SET payor = replace(payor, 'KATIGBAK', 'CATIGBAC')"));
        c.exec(QStringLiteral("UPDATE arvoucher SET explanation = replace(explanation, 'KATIGBAK', 'CATIGBAC')"));
        c.exec(QStringLiteral("DELETE FROM officialreceipt WHERE payor LIKE 'O''HARA, KIM%' OR payor LIKE 'CRUZ, ANA - T9%'"));
        c.exec(QStringLiteral("DELETE FROM arvoucher WHERE explanation LIKE '%O''HARA, KIM%' OR explanation LIKE '%CRUZ, ANA - T9%'"));
        c.exec(QStringLiteral("UPDATE officialreceipt SET orno = 'OR0099999' WHERE orno = (SELECT min(orno) FROM officialreceipt)"));
        c.exec(QStringLiteral("COMMIT"));
        compare("edited");

        // For each names-gram table, runs the statements RebuildTextIndex returns, which must not
        // be empty, then SQLite's full-text integrity-check command on that table.
        auto rebuild = [&] {
            for (const QString& t : {QStringLiteral("officialreceipt_namegrams"), QStringLiteral("arvoucher_namegrams")}) {
                const QStringList statements = search::RebuildTextIndex(t);
                QVERIFY(!statements.isEmpty());
                for (const QString& sql : statements)
                    c.exec(sql);
                c.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(t));
            }
        };
        // The labels of the receipt names, comma-joined in label order, so two rebuilds can be
        // compared.
        auto labels = [&] {
            return c.value(QStringLiteral("SELECT group_concat(label) FROM (SELECT label FROM officialreceipt_names ORDER BY "
                                          "label)"))
                .toString();
        };
        rebuild();
        // After the rebuild no label is left at or above 1 << 62.
        QCOMPARE(outOfOrder(), 0);
        compare("rebuilt");
        // Names in order are left as they are; the names' triggers are back.
        const QString ordered = labels();
        // Rebuilding names that are already in order must leave every label as it was.
        rebuild();
        QCOMPARE(labels(), ordered);
        // Posting after the rebuild checks that the tables stay current. AAAB'K sorts before every
        // other name and holds an apostrophe.
        post(QStringLiteral("KAPAW, KIM - T777777"));
        post(QStringLiteral("AAAB'K - T000001"));
        compare("posted after the rebuild");
    }

    void invoices()
    {
        test::Sandbox sb;
        // A charge code whose description becomes the referral caption of the invoice that names
        // it.
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES ('C000101', 'ACME HEALTH')"));
        // The invoice is posted with receivable account 1111 and the charge code above.
        test::addInvoice(sb, QStringLiteral("0000007"), QStringLiteral("CRUZ, ANA (REYES)"), QStringLiteral("T000123"),
                         QStringLiteral("2026-03-03 09:15:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 1, 150}},
                         QStringLiteral("1111"), QStringLiteral("C000101"));
        // Inserted directly with a different prefix. The client name is the part between " of "
        // and " - ", so "leo" finds it.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO arvoucher (arno, ardate, explanation) VALUES ('AR0000008', "
                                            "'2026-03-03 10:00:00', 'LABORATORY CHARGES of BAUTISTA, LEO - H100123')"));
        // "7" is a Number matching invoice numbers ending in 7, so AR0000008 is left out.
        QCOMPARE(texts(LoadSearch(SearchInvoices, QStringLiteral("7"))),
                 QStringList{QStringLiteral("CRUZ, ANA (REYES) (03/03/2026) - AR0000007")});
        QCOMPARE(texts(LoadSearch(SearchInvoices, QStringLiteral("leo"))),
                 QStringList{QStringLiteral("BAUTISTA, LEO (03/03/2026) - AR0000008")});
        // The ISO date form finds both invoices of that day.
        QCOMPARE(LoadSearch(SearchInvoices, QStringLiteral("2026-03-03")).entries.size(), size_t(2));

        // The receivable account is set to the invoice's 1111 before the pick, so the look-up runs
        // under the account the invoice was posted with.
        CG().ReceivableAccount = QStringLiteral("1111");
        // The short number "7" opens AR0000007; the notFound test shows DocumentNumber padding to
        // seven digits.
        const FoundRecord f = ExecSearch(SearchInvoices, QStringLiteral("7"));
        QVERIFY(f.found);
        QCOMPARE(f.referralCaption, QStringLiteral("ACME HEALTH  <Click to Edit Charge>"));
        QCOMPARE(f.title, QStringLiteral(" CRUZ, ANA (REYES)   - AR0000007"));
        // The globals keep the charge code itself, while the caption shows its description.
        QCOMPARE(CG().ReferralCode, QStringLiteral("C000101"));
        // The posted invoice's case number reads WALK-IN.
        QCOMPARE(CG().ShownDocCaseNo, QStringLiteral("WALK-IN"));
        // The invoice posted by the helper carries the CLINICAL CHARGES prefix, unlike the one
        // inserted directly.
        QVERIFY(CG().ShownDocExplanation.startsWith(QStringLiteral("CLINICAL CHARGES of ")));
    }

    void rates()
    {
        test::Sandbox sb;
        // Of the four lab codes, BLOOD SUGAR is inactive and BLOOD UREA has no fscode; neither
        // appears in the list below.
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, active, fscode) VALUES ('000001', "
                                                "'COMPLETE BLOOD COUNT', 1, '5101'), ('000002', 'BLOOD TYPING', 1, '5101'), "
                                                "('000003', 'BLOOD SUGAR', 0, '5101'), ('000004', 'BLOOD UREA', 1, '')"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherCode (code, description, active, fscode) VALUES ('000009', "
                                                "'BLOOD DONOR SCREENING PACKAGE', 1, '5100')"));
        // Code 000001 has rates in rooms 200 and 98. The list shows the room-200 rate 1250.5 as
        // P1,250.50.
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabRate (code, roomcode, rates) VALUES ('000001', '200', 1250.5), "
                                                "('000001', '98', 99)"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherRate (code, roomcode, rates) VALUES ('000009', '200', 2500)"));
        // Lab and other codes are merged in description order. BLOOD TYPING has no rate row and
        // shows P0.00.
        QCOMPARE(texts(LoadSearch(SearchRates, QStringLiteral("blood"))),
                 (QStringList{QStringLiteral("BLOOD DONOR SCREENING PACKAGE - P2,500.00"), QStringLiteral("BLOOD TYPING - P0.00"),
                              QStringLiteral("COMPLETE BLOOD COUNT - P1,250.50")}));
        // A rate suggestion opens no record, so ExecSearch reports nothing found.
        QVERIFY(!ExecSearch(SearchRates, QStringLiteral("blood")).found);
        for (int i = 0; i < 40; ++i)
            sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xRadioCode (code, description, active, fscode) VALUES (?, ?, 1, "
                                                    "'5103')"),
                    {QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("XRAY VIEW %1").arg(i)});
        // Forty X-ray codes match, and the list stops at 30.
        QCOMPARE(LoadSearch(SearchRates, QStringLiteral("xray")).entries.size(), size_t(30));
    }

    void notFound()
    {
        // Blank input gets the general message instead of quoting spaces.
        QCOMPARE(NotFoundText(QStringLiteral("  ")), QStringLiteral("There's no record to display as of the moment."));
        // The apostrophe becomes a backquote, the double space collapses to one, and the text is
        // quoted.
        QCOMPARE(NotFoundText(QStringLiteral("o'hara  x")), QStringLiteral("\"o`hara x\" not found."));
        // A payor without " - " comes back unchanged.
        QCOMPARE(PayorName(QStringLiteral("WALK IN")), QStringLiteral("WALK IN"));
        // The client name is the part between " of " and " - ".
        QCOMPARE(InvoiceClientName(QStringLiteral("RADIOLOGY CHARGES of DOE, JOHN - T000001")), QStringLiteral("DOE, JOHN"));
        // Five digits are padded to seven behind the OR prefix. An eight-digit number gives no
        // document number at all.
        QCOMPARE(DocumentNumber(DocKind::Receipt, QStringLiteral("00012"))->stored(), QStringLiteral("OR0000012"));
        QVERIFY(!DocumentNumber(DocKind::Receipt, QStringLiteral("10000000")));
    }

    // Another workstation holding the file (a backup, a compact): typing is not frozen for the
    // whole lock wait, the bar says the server is busy and searches the latest text again.
    void busyServer()
    {
        test::Sandbox sb;
        someClients(sb);
        db::Connection holder = sb.open(test::kMainData);
        // A second connection holds an exclusive lock, so every search of this file must wait for
        // it.
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QElapsedTimer t;
        t.start();
        const SuggestionList l = LoadSearch(SearchClients, QStringLiteral("CRUZ"));
        QVERIFY(l.busy);
        QVERIFY(l.empty());
        // The search gives up within five seconds and reports busy with an empty list, rather than
        // waiting out the lock.
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));

        QWidget frame;
        frame.resize(1200, 700);
        // The bar is placed inside a frame and given the full set of kinds before typing is
        // simulated.
        SearchBar bar(&frame);
        bar.place(10, 800, 1200);
        bar.loadModes(true);
        // Setting the field's text and then calling type() simulates a keystroke producing that
        // text.
        bar.field()->setText(QStringLiteral("CR"));
        bar.type(QStringLiteral("CR"));
        // While the file is held, the bar's status says the server is busy and shows no
        // suggestions.
        QVERIFY(bar.foundText().contains(QStringLiteral("busy")));
        QVERIFY(!bar.suggestionsShown());
        bar.field()->setText(QStringLiteral("CRUZ"));
        // More typing while busy: "CRUZ" becomes the latest text the bar must search again.
        bar.type(QStringLiteral("CRUZ"));
        holder.exec(QStringLiteral("ROLLBACK"));
        // Once the lock is released, the bar retries on its own. QTRY polls for up to five seconds
        // until suggestions appear.
        QTRY_VERIFY_WITH_TIMEOUT(bar.suggestionsShown(), 5000);
        // The two CRUZ clients of someClients.
        QCOMPARE(bar.suggestionTexts().size(), 2);
    }

    // A file that cannot be read is a failure said as one, not an empty list.
    void failedSearchSaysSo()
    {
        test::Sandbox sb;
        someClients(sb);
        QFile f(sb.path(test::kMainData));
        // The data file is overwritten with 4096 'x' bytes, so it no longer reads as a database.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
        f.close();
        const SuggestionList l = LoadSearch(SearchClients, QStringLiteral("CRUZ"));
        // The result is not reported as busy; the failure is carried in problem instead of an
        // empty list.
        QVERIFY(!l.busy);
        QVERIFY(!l.problem.isEmpty());
    }
};

// QTEST_MAIN supplies main() for this test class. The .moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(MainSearchTest)
#include "test_main_search.moc"
