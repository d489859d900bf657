// The report builders that look a line's document up once per document (or join it in one
// pass) give what a plain lookup per line gives, on books with the awkward rows: a line whose
// reference is in lower case, a receipt without its header, two discount lines or two company
// lines on one document, a company the chart does not know, a document with lines on both
// sides of the range, a charge line whose number is longer than seven digits; and the cash
// ledger's rows as its report reads them (each with its document's explanation, in the
// report's order) against the lookup per row the report used to make.
#include "reports_fixture.h"

#include "cashier/core/census.h"
#include "cashier/core/cashcollection.h"
#include "cashier/core/cashledger.h"
#include "cashier/core/reportrun.h"
#include "framework/docno.h"

#include <QtTest>
#include <map>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::test::reports;
using namespace tarn::cashier;
using namespace tarn::cashier::reports;

namespace {

const QDate kFrom(2026, 3, 14), kTo(2026, 3, 15);
// A part wider than any fixture's ledger: the whole range read as one part.
constexpr qint64 kOnePart = qint64(1) << 40;

RunContext range()
{
    RunContext c;
    c.start = kFrom;
    c.end = kTo;
    return c;
}

void cashLine(const Sandbox& sb, const QString& ref, const QString& refno, const QString& date, const QString& itemcode,
              double price, double discount, const QString& units = QStringLiteral("PROC"))
{
    sb.exec(kCashierLedger, QStringLiteral("INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, "
                                           "posted, cancelled, encoder, transno) VALUES (?, ?, ?, ?, 'ITEM', 1, ?, ?, ?, ?, 1, 0, "
                                           "'cashier - H000001', 1)"),
            {ref, refno, date, itemcode, units, price, discount, price - discount});
}

// The awkward books: every document's lines are in the range unless said otherwise.
void awkwardBooks(const Sandbox& sb)
{
    addCompany(sb, QStringLiteral("C000101"), QStringLiteral("ACME HEALTH"));
    addCompany(sb, QStringLiteral("C000102"), QStringLiteral("BETA CARE"));
    Receipt a;  // a company and a senior discount; referrers on two units
    a.number = QStringLiteral("0000001");
    a.company = QStringLiteral("C000101");
    a.discountAccount = QStringLiteral("4103");
    a.units = {{"L000001", "CBC", 300, 60, "PROC", "5101", 1, false, true, "DR. SANTOS"},
               {"R000002", "CHEST PA", 500, 10, "X-RAY", "5103", 1, false, true, "DR. LIM"},
               {"O000003", "CERTIFICATE", 150, 0}};
    addReceipt(sb, a);
    // Two company lines (the first counts) and a regular discount line before a senior one.
    Receipt b;
    b.number = QStringLiteral("0000002");
    b.payor = QStringLiteral("REYES, MARIA - H000123");
    b.company = QStringLiteral("C000102");
    b.discountAccount = QStringLiteral("4102");
    b.units = {{"L000001", "CBC", 300, 30}, {"L000004", "FBS", 200, 20}};
    addReceipt(sb, b);
    addLedger(sb, QStringLiteral("OR0000002"), b.date, QStringLiteral("4103"), 5, 0);
    addLedger(sb, QStringLiteral("OR0000002"), b.date, QStringLiteral("1157"), 0, 0, QStringLiteral("C000101"));
    // A company the chart does not know.
    Receipt c;
    c.number = QStringLiteral("0000003");
    c.company = QStringLiteral("C999999");
    c.units = {{"L000001", "CBC", 300, 0}};
    addReceipt(sb, c);
    // A line written with its reference in lower case, to a receipt of the books.
    cashLine(sb, QStringLiteral("or"), QStringLiteral("0000003"), QStringLiteral("2026-03-14 11:00:00"), QStringLiteral("L000004"), 200, 0);
    // Lines whose receipt has no header, and a document with a line on each side of the range.
    cashLine(sb, QStringLiteral("OR"), QStringLiteral("0000009"), QStringLiteral("2026-03-15 08:00:00"), QStringLiteral("O000003"), 150, 15);
    Receipt d;
    d.number = QStringLiteral("0000004");
    d.date = QStringLiteral("2026-03-15 17:00:00");
    d.discountAccount = QStringLiteral("4103");
    d.units = {{"R000005", "PELVIC", 900, 90, "ULTRASOUND", "5103", 1, false, true, "DR. UY"}};
    addReceipt(sb, d);
    cashLine(sb, QStringLiteral("OR"), QStringLiteral("0000004"), QStringLiteral("2026-03-16 08:00:00"), QStringLiteral("R000005"), 900, 90,
             QStringLiteral("ULTRASOUND"));
    // Charges: an invoice with a referrer, and a laboratory line whose number is longer than
    // seven digits (the client is read from its last seven, the discount line from it whole).
    Invoice v;
    v.number = QStringLiteral("0000007");
    v.units = {{"L000001", "CBC", 300, 50, "PROC", "5101", 1, false, true, "DR. TAN"}, {"O000004", "ROOM USE", 200, 0}};
    addInvoice(sb, v);
    sb.exec(kLabInv, QStringLiteral("INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, posted, "
                                    "cancelled, encoder, transno) VALUES ('CH', '10000007', '2026-03-15', '000004', 'FBS', 1, 'PROC', "
                                    "200, 20, 180, 1, 0, 'cashier - H000002', 1)"));
    addLedger(sb, QStringLiteral("AR10000007"), QStringLiteral("2026-03-15"), QStringLiteral("4103"), 20, 0);
}

// What a plain lookup per line gives for a line's document: client text, company (or null)
// and discount line, read one line at a time with the statements the census used to run.
struct DocFacts {
    QVariant client, company, discountLine;
};

DocFacts plainLookup(db::Connection& c, bool cash, const QString& ref, const QString& refno)
{
    const QString doc = cash ? ref + refno : QStringLiteral("AR") + refno.right(7);
    const QString ddoc = cash ? doc : QStringLiteral("AR") + refno;
    DocFacts f;
    f.client = cash ? c.value(QStringLiteral("SELECT payor FROM book.officialreceipt WHERE orno = ?"), {doc})
                    : c.value(QStringLiteral("SELECT explanation FROM book.arvoucher WHERE arno = ?"), {doc});
    f.discountLine = c.value(QStringLiteral("SELECT g.fscode FROM book.ledger g WHERE g.refno = ? AND g.fscode IN ('4103', '4102') "
                                            "ORDER BY g.rowid LIMIT 1"),
                             {ddoc});
    if (cash)
        f.company = c.value(QStringLiteral("SELECT COALESCE((SELECT description FROM acct.idcodes i WHERE i.code = g.idcode), 'UNKNOWN') "
                                           "FROM book.ledger g WHERE g.refno = ? AND g.idcode <> '' AND g.idcode IS NOT NULL AND "
                                           "g.fscode NOT IN ('1101', '1102', '1103') ORDER BY g.rowid LIMIT 1"),
                            {doc});
    return f;
}

struct CensusLine {
    QString doctors, patients, physician, orno;
    double price, senior, nonsenior, cl;
};

std::vector<CensusLine> census()
{
    std::vector<CensusLine> out;
    db::Connection c = db::Connection::open(os::DummyDir() + QStringLiteral("rep.mdb"));
    for (const db::Row& r : c.rows(QStringLiteral("SELECT * FROM census ORDER BY rowid")))
        out.push_back({r.text("doctors"), r.text("patients"), r.text("physician"), r.text("orno"), r.real("price"), r.real("senior"),
                       r.real("nonsenior"), r.real("cl")});
    return out;
}

// Documents whose lines go to several departments, in several ledgers, one after another: read
// in parts, each document's lines fall into different parts and the departments interleave.
void mixedDocuments(const Sandbox& sb)
{
    for (int i = 0; i < 6; ++i) {
        Receipt r;
        r.number = QStringLiteral("00001%1").arg(i, 2, 10, QLatin1Char('0'));
        r.date = QStringLiteral("2026-03-14 1%1:00:00").arg(i);
        r.payor = i == 0 ? QStringLiteral("") : QStringLiteral("CLIENT %1 - H00010%1").arg(i);  // an empty payor, not a missing one
        r.company = i % 2 ? QStringLiteral("C000101") : QString();
        r.discountAccount = i % 3 ? QStringLiteral("4102") : QStringLiteral("4103");
        r.units = {{"R000002", "CHEST PA", 500, double(i), "X-RAY", "5103", 1, false, true, QStringLiteral("DR. LIM %1").arg(i % 2)},
                   {"L000001", "CBC", 300, 10, "PROC", "5101", 1, false, true, QStringLiteral("DR. SANTOS %1").arg(i % 3)},
                   {"O000003", "CERTIFICATE", 150, 0},
                   {"R000005", "PELVIC", 900, 0, "ULTRASOUND", "5103", 1, false, true, "DR. UY"},
                   {"L000004", "FBS", 200, 0, "PROC", "5101", 1, i == 2, i != 4}};
        addReceipt(sb, r);
    }
    for (int i = 0; i < 3; ++i) {
        Invoice v;
        v.number = QStringLiteral("00002%1").arg(i, 2, 10, QLatin1Char('0'));
        v.date = QStringLiteral("2026-03-15 0%1:00:00").arg(i + 7);
        v.company = i == 1 ? QStringLiteral("C000102") : QStringLiteral("C000101");
        v.units = {{"L000001", "CBC", 300, 30, "PROC", "5101", 1, false, true, i ? QStringLiteral("DR. TAN") : QString()},
                   {"R000002", "CHEST PA", 500, 0, "X-RAY", "5103", 1, false, true, QString()},
                   {"O000004", "ROOM USE", 200, 0},
                   {"L000004", "FBS", 200, 0}};
        addInvoice(sb, v);
    }
}

// The census as written: every row's columns, each department's rows in the order written
// (the order a template falls back on when its sort keys tie), and the row count.
struct WrittenCensus {
    std::map<QString, std::vector<QStringList>> byDepartment;
    int rows = 0;
};

WrittenCensus writtenCensus()
{
    WrittenCensus w;
    db::Connection c = db::Connection::open(os::DummyDir() + QStringLiteral("rep.mdb"));
    for (const db::Row& r : c.rows(QStringLiteral("SELECT * FROM census ORDER BY rowid"))) {
        QStringList columns;
        for (int i = 0; i < r.count(); ++i)
            columns << (r.at(i).isNull() ? QStringLiteral("(null)") : r.at(i).toString());
        w.byDepartment[r.text("departments")].push_back(columns);
        ++w.rows;
    }
    return w;
}

// Every census template laid out from the census as it stands.
QStringList censusTexts()
{
    QStringList texts;
    for (int number : {22, 24, 26, 27, 30, 31})
        texts << rendered(number, QStringLiteral("aAqor='Clinic0'"));
    return texts;
}

// A client is missing (NULL) exactly where the document's header is: rows written one after
// another keep an empty client and a missing one apart.
void checkMissingClients(int builder)
{
    db::Connection c = db::Connection::open(os::DummyDir() + QStringLiteral("rep.mdb"));
    c.attach(G().BookDb, QStringLiteral("book"));
    int missing = 0, empty = 0;
    for (const db::Row& r : c.rows(
             QStringLiteral("SELECT orno, patients IS NULL AS missing, patients = '' AS empty, CASE WHEN upper(substr(orno, 1, 2)) = 'CH' "
                            "THEN (SELECT explanation IS NULL FROM book.arvoucher WHERE arno = ") +
             DocNo::StoredSql(DocKind::Invoice, QStringLiteral("substr(orno, -7)")) +
             QStringLiteral(") ELSE (SELECT payor IS NULL FROM book.officialreceipt WHERE orno = replace(c.orno, '#', '')) END AS "
                            "headless FROM census c"))) {
        const bool headless = r.at(3).isNull() || r.integer("headless") != 0;
        QVERIFY2(r.integer("missing") == (headless ? 1 : 0), qPrintable(r.text("orno")));
        missing += headless ? 1 : 0;
        empty += r.integer("empty") != 0 ? 1 : 0;
    }
    if (builder != 2 && builder != 3) {
        QVERIFY(missing > 0);
        QVERIFY(empty > 0);
    }
}

// The census builders by number: 0 cash, 1 cash added to the charge rows, 2 charge, 3 charge
// with the company as every referrer, 4 both.
// threads and partRows: how the read splits (rows: the width of a part's rowid span).
Result<BuildOutcome> buildCensus(int builder, int threads, qint64 partRows)
{
    RunContext c = range();
    c.readThreads = threads;
    c.partRows = partRows;
    switch (builder) {
    case 0: return PutCensus(c, true);
    case 1: {
        RunContext single = range();
        single.readThreads = 1;
        single.partRows = kOnePart;
        const Result<BuildOutcome> charge = PutCensusCharge(single, false);
        if (!charge)
            return charge;
        return PutCensus(c, false);
    }
    case 2: return PutCensusCharge(c, false);
    case 3: return PutCensusCharge(c, true);
    default: return PutCensusBoth(c);
    }
}

}  // namespace

class TestReportsBuilders : public QObject {
    Q_OBJECT
private slots:
    // Each census row carries its document's client, company and discount kind as a plain
    // lookup of its own line finds them.
    void censusMatchesPlainLookups_data()
    {
        QTest::addColumn<int>("run");  // 0 cash, 1 charge, 2 both
        QTest::addColumn<int>("rows");
        QTest::newRow("cash") << 0 << 9;
        QTest::newRow("charge") << 1 << 3;
        QTest::newRow("cash and charge") << 2 << 12;
    }
    void censusMatchesPlainLookups()
    {
        QFETCH(int, run);
        QFETCH(int, rows);
        Sandbox sb;
        awkwardBooks(sb);
        CG().ReceivableAccount = receivable(sb);
        const Result<BuildOutcome> r = run == 0 ? PutCensus(range(), true) : run == 1 ? PutCensusCharge(range(), false) : PutCensusBoth(range());
        QVERIFY2(r.ok(), qPrintable(r.error()));
        const std::vector<CensusLine> lines = census();
        QCOMPARE(int(lines.size()), rows);

        db::Connection c = db::Connection::open(G().CashierDb, true);
        c.attach(G().BookDb, QStringLiteral("book"));
        c.attach(G().MainAcctDb, QStringLiteral("acct"));
        std::map<QString, int> seen;
        for (const CensusLine& l : lines) {
            const QStringList parts = l.orno.split(QLatin1Char('#'));
            QCOMPARE(parts.size(), 2);
            const bool cash = parts[0].compare(QLatin1String("CH"), Qt::CaseInsensitive) != 0;
            const DocFacts f = plainLookup(c, cash, parts[0], parts[1]);
            const QString client = f.client.isNull() ? QString() : f.client.toString();
            QCOMPARE(l.patients, cash ? WithoutClientNumber(client) : CensusChargeClient(client));
            if (run != 2)
                QCOMPARE(l.doctors, !cash ? QStringLiteral("CHARGE SALES") : f.company.isNull() ? QStringLiteral("CASH") : f.company.toString());
            const bool senior = f.discountLine.toString() == QLatin1String("4103");
            const double discount = l.price - l.cl;
            QCOMPARE(l.senior, senior ? discount : 0.0);
            QCOMPARE(l.nonsenior, senior ? 0.0 : discount);
            ++seen[l.orno];
        }
        if (run != 1) {
            // The awkward cash documents are each there: the lower-case line under its own
            // reference, the headerless receipt, only the range's line of the straddling one.
            QCOMPARE(seen["or#0000003"], 1);
            QCOMPARE(seen["OR#0000009"], 1);
            QCOMPARE(seen["OR#0000004"], 1);
            QCOMPARE(seen["OR#0000002"], 2);
        }
        if (run != 0)
            QCOMPARE(seen["CH#10000007"], 1);
        // The spot values a reader checks by eye.
        for (const CensusLine& l : lines) {
            if (run == 2)
                continue;
            if (l.orno == QLatin1String("OR#0000002"))
                QCOMPARE(l.doctors, QStringLiteral("BETA CARE"));
            if (l.orno == QLatin1String("OR#0000003"))
                QCOMPARE(l.doctors, QStringLiteral("UNKNOWN"));
            if (l.orno == QLatin1String("or#0000003"))
                QCOMPARE(l.patients, QStringLiteral("DELA CRUZ, JUAN"));
            if (l.orno == QLatin1String("OR#0000004")) {
                QCOMPARE(l.physician, QStringLiteral("DR. UY"));
                QCOMPARE(l.senior, 90.0);
            }
            if (l.orno == QLatin1String("CH#10000007")) {
                QCOMPARE(l.patients, QStringLiteral("SANTOS, ANA"));
                QCOMPARE(l.senior, 20.0);
            }
        }
    }

    // A census read in parts on several threads writes what a single read writes: the same rows,
    // each department's rows in the same order, the same text in every census template, also
    // when every line is a part of its own (each document's lines in several parts, its
    // lookups made in each).
    void censusSplitGivesSingleRead_data()
    {
        QTest::addColumn<int>("builder");
        QTest::newRow("cash") << 0;
        QTest::newRow("cash added to charge") << 1;
        QTest::newRow("charge") << 2;
        QTest::newRow("charge by company") << 3;
        QTest::newRow("both") << 4;
    }
    void censusSplitGivesSingleRead()
    {
        QFETCH(int, builder);
        Sandbox sb;
        awkwardBooks(sb);
        mixedDocuments(sb);
        CG().ReceivableAccount = receivable(sb);

        const Result<BuildOutcome> single = buildCensus(builder, 1, kOnePart);
        QVERIFY2(single.ok(), qPrintable(single.error()));
        const WrittenCensus one = writtenCensus();
        const QStringList oneTexts = censusTexts();
        QVERIFY(one.rows > 10);
        QVERIFY(one.byDepartment.size() >= 3);
        checkMissingClients(builder);
        if (QTest::currentTestFailed())
            return;

        for (qint64 partRows : {7, 3, 1}) {
            const Result<BuildOutcome> split = buildCensus(builder, 3, partRows);
            QVERIFY2(split.ok(), qPrintable(split.error()));
            QCOMPARE(split->recordsFound, single->recordsFound);
            const WrittenCensus many = writtenCensus();
            QCOMPARE(many.rows, one.rows);
            for (const auto& [department, rows] : one.byDepartment) {
                QVERIFY2(many.byDepartment.count(department), qPrintable(department));
                const std::vector<QStringList>& got = many.byDepartment.at(department);
                QCOMPARE(got.size(), rows.size());
                for (size_t i = 0; i < rows.size(); ++i)
                    QVERIFY2(got[i] == rows[i], qPrintable(QStringLiteral("parts of %1, %2 row %3: %4 / %5")
                                                               .arg(partRows)
                                                               .arg(department)
                                                               .arg(i)
                                                               .arg(got[i].join(u'|'), rows[i].join(u'|'))));
            }
            const QStringList texts = censusTexts();
            for (int i = 0; i < texts.size(); ++i) {
                QVERIFY(!texts[i].startsWith(QStringLiteral("REPORT FAILED")));
                QVERIFY2(texts[i] == oneTexts[i], qPrintable(QStringLiteral("parts of %1, template %2").arg(partRows).arg(i)));
            }
        }
    }

    // The cash ledger's rows carry their document's explanation and encoder as the first row
    // of transacts2 with that number gives them (a number in two document tables, a number
    // written in another case, a document the books do not have, the forwarded rows), and the
    // report's query reads them in the order the lookup per row read them.
    void cashLedgerMatchesPlainLookups()
    {
        Sandbox sb;
        const QString day = QStringLiteral("2026-03-14");
        sb.exec(kBook, "INSERT INTO officialreceipt (orno, ordate, payor, encoder) VALUES ('OR0000001', '2026-03-14 09:00:00', "
                       "'DELA CRUZ, JUAN - H000001', 'ana'), ('OR0000002', '2026-03-14 10:00:00', NULL, 'ben')");
        sb.exec(kBook, "INSERT INTO cashinvoice (cino, cidate, payor, encoder) VALUES ('OR0000001', '2026-03-14', 'SECOND OF THE NUMBER', "
                       "'cid')");
        sb.exec(kBook, "INSERT INTO cdvoucher (cvno, cvdate, explanation, encoder) VALUES ('CV0000005', '2026-03-14', 'SNACKS', 'dan')");
        addLedger(sb, QStringLiteral("OR0000001"), day, QStringLiteral("1101"), 500, 0);
        addLedger(sb, QStringLiteral("or0000002"), day, QStringLiteral("1102"), 250, 0);
        addLedger(sb, QStringLiteral("CV0000005"), day, QStringLiteral("1101"), 0, 80);
        addLedger(sb, QStringLiteral("OR0000404"), day, QStringLiteral("1103"), 40, 0);  // no document
        addLedger(sb, QStringLiteral("OR0000003"), QStringLiteral("2026-03-10"), QStringLiteral("1101"), 1000, 0);  // forwarded
        addLedger(sb, QStringLiteral("CV0000004"), QStringLiteral("2026-03-14"), QStringLiteral("1301"), 300, 0);  // petty cash
        addLedger(sb, QStringLiteral("CV0000003"), QStringLiteral("2026-03-11"), QStringLiteral("1301"), 90, 0);
        RunContext c;
        c.start = kFrom;
        c.end = kFrom;
        const Result<BuildOutcome> r = PutTransaction(c);
        QVERIFY2(r.ok(), qPrintable(r.error()));

        const auto rowsOf = [](const QString& sql) {
            db::Connection t1 = db::Connection::open(os::DummyDir() + QStringLiteral("temp1.mdb"), true);
            QList<QStringList> out;
            for (const db::Row& row : t1.rows(sql)) {
                QStringList values;
                for (int i = 0; i < row.count(); ++i)
                    values << row.at(i).toString();
                out << values;
            }
            return out;
        };
        const QString order = QStringLiteral(" FROM transacts t ORDER BY t.dates, CASE t.refno WHEN 'BEGBAL' THEN 0 WHEN 'PETTY' THEN 1 "
                                             "ELSE 2 END, t.rowid");
        const QList<QStringList> plain = rowsOf(
            QStringLiteral("SELECT t.dates, t.refno, t.debit, t.credit, t.particulars, "
                           "COALESCE((SELECT t2.explanation FROM transacts2 t2 WHERE t2.refno = t.refno LIMIT 1), ''), "
                           "COALESCE((SELECT t2.encoder FROM transacts2 t2 WHERE t2.refno = t.refno LIMIT 1), '')") + order);
        const QList<QStringList> stored =
            rowsOf(QStringLiteral("SELECT t.dates, t.refno, t.debit, t.credit, t.particulars, COALESCE(t.explanation, ''), "
                                  "COALESCE(t.encoder, '')") + order);
        QCOMPARE(stored, plain);
        QCOMPARE(stored.size(), 7);
        QCOMPARE(stored[0].mid(1), (QStringList{"BEGBAL", "1000", "0", "", "Forwarded Cash On Hand...", ""}));
        QCOMPARE(stored[1].mid(1, 1), QStringList{"PETTY"});
        const auto row = [&](const QString& refno) {
            for (const QStringList& s : stored)
                if (s[1] == refno)
                    return s;
            return QStringList();
        };
        QCOMPARE(row("OR0000001").mid(5), (QStringList{"DELA CRUZ, JUAN - H000001", "ana"}));
        QCOMPARE(row("or0000002").mid(5), (QStringList{"", "ben"}));
        QCOMPARE(row("OR0000404").mid(5), (QStringList{"", ""}));
        QCOMPARE(row("CV0000005").mid(5), (QStringList{"SNACKS", "dan"}));

        // The report reads them through its order's index, without a sort.
        db::Connection t1 = db::Connection::open(os::DummyDir() + QStringLiteral("temp1.mdb"), true);
        QString plan;
        for (const db::Row& p : t1.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT t.dates") + order))
            plan += p.text("detail") + QLatin1Char('\n');
        QVERIFY2(plan.contains(QLatin1String("transacts_ledger")) && !plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
        const QString text = rendered(20, QString());
        QVERIFY2(text.contains(QStringLiteral("DELA CRUZ, JUAN - H000001")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("SNACKS")));
    }

    // The cash collection's account amounts (dcprtemp) are those of a plain per-receipt
    // reading: the range's paid receipts that are not cancelled, of the chosen encoder, each
    // receipt's non-cash posted lines summed per account, credits then debits, in receipt
    // order; lines written with the number in another case count, lines of a cancelled, an
    // unpaid or another day's receipt do not.
    void cashCollectionMatchesPlainSums_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::newRow("every encoder") << QString();
        QTest::newRow("one encoder") << QStringLiteral(" Ben ");
    }
    void cashCollectionMatchesPlainSums()
    {
        QFETCH(QString, encoder);
        Sandbox sb;
        const QString day = QStringLiteral("2026-03-14");
        const auto receipt = [&](const QString& orno, const QString& date, const QString& explanation, const QString& who) {
            sb.exec(kBook, QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder) VALUES (?, ?, 'CLIENT', ?, ?)"),
                    {orno, date, explanation, who});
        };
        receipt(QStringLiteral("OR0000003"), day + QStringLiteral(" 11:00:00"), QStringLiteral("CASH PAYMENT"), QStringLiteral("ana"));
        receipt(QStringLiteral("OR0000001"), day + QStringLiteral(" 09:00:00"), QStringLiteral("CASH PAYMENT"), QStringLiteral("ben"));
        receipt(QStringLiteral("OR0000002"), day + QStringLiteral(" 10:00:00"), QStringLiteral("Cancelled by admin"), QStringLiteral("ben"));
        receipt(QStringLiteral("OR0000004"), day + QStringLiteral(" 12:00:00"), QString(), QStringLiteral("ben"));  // unpaid
        receipt(QStringLiteral("OR0000005"), QStringLiteral("2026-03-15 08:00:00"), QString(), QStringLiteral("ben"));  // next day
        receipt(QStringLiteral("OR0000006"), day + QStringLiteral(" 09:00:00"), QString(), QStringLiteral("BEN"));
        for (const char* orno : {"OR0000001", "OR0000002", "OR0000003", "OR0000005", "OR0000006"})
            addLedger(sb, QString::fromLatin1(orno), day, QStringLiteral("1101"), 100, 0);
        addLedger(sb, QStringLiteral("OR0000001"), day, QStringLiteral("5101"), 0, 80);
        addLedger(sb, QStringLiteral("or0000001"), day, QStringLiteral("5101"), 0, 15);   // the number in lower case
        addLedger(sb, QStringLiteral("OR0000001"), day, QStringLiteral("4103"), 12.5, 0);
        addLedger(sb, QStringLiteral("OR0000001"), day, QStringLiteral("5000"), 3, 8);    // a credit and a debit on one account
        addLedger(sb, QStringLiteral("OR0000001"), day, QStringLiteral("5103"), 0, 40, {}, 0);  // not posted
        addLedger(sb, QStringLiteral("OR0000002"), day, QStringLiteral("5101"), 0, 100);
        addLedger(sb, QStringLiteral("OR0000003"), day, QStringLiteral("5107"), 0, 60);
        addLedger(sb, QStringLiteral("OR0000003"), day, QStringLiteral("5101"), 0, 40);
        addLedger(sb, QStringLiteral("OR0000004"), day, QStringLiteral("5101"), 0, 70);
        addLedger(sb, QStringLiteral("OR0000005"), day, QStringLiteral("5101"), 0, 100);
        addLedger(sb, QStringLiteral("OR0000006"), day, QStringLiteral("5000"), 0, 100);
        RunContext c;
        c.start = kFrom;
        c.end = kFrom;
        c.encoder = encoder;
        const Result<BuildOutcome> r = PutDCPR(c);
        QVERIFY2(r.ok(), qPrintable(r.error()));

        db::Connection book = db::Connection::open(G().BookDb, true);
        QStringList plain;
        for (const db::Row& g : book.rows(
                 QStringLiteral("SELECT l.fscode, SUM(CAST(ROUND(COALESCE(l.credit, 0) * 100) AS INTEGER)) AS c, "
                                "SUM(CAST(ROUND(COALESCE(l.debit, 0) * 100) AS INTEGER)) AS d FROM officialreceipt r, ledger l "
                                "WHERE l.refno = r.orno AND r.ordate >= ? AND r.ordate < ? AND upper(substr(COALESCE(r.explanation, ''), 1, 9)) "
                                "<> 'CANCELLED' AND (COALESCE(?, '') = '' OR upper(trim(r.encoder)) = upper(?)) AND (SELECT CAST(ROUND(p.debit * 100) AS INTEGER) "
                                "FROM ledger p WHERE p.refno = r.orno AND p.posted = 1 AND p.fscode IN ('1101', '1102', '1103') ORDER BY p.rowid "
                                "LIMIT 1) IS NOT NULL AND l.posted = 1 AND l.fscode NOT IN ('1101', '1102', '1103') "
                                "GROUP BY r.ordate, r.orno, l.fscode ORDER BY r.ordate, r.orno, l.fscode"),
                 {QStringLiteral("2026-03-14"), QStringLiteral("2026-03-15"), encoder.trimmed(), encoder.trimmed()})) {
            if (g.integer("c") != 0)
                plain << g.text("fscode") + QLatin1Char('=') + QString::number(g.integer("c"));
            if (g.integer("d") != 0)
                plain << g.text("fscode") + QLatin1Char('=') + QString::number(-g.integer("d"));
        }
        db::Connection t3 = db::Connection::open(os::DummyDir() + QStringLiteral("temp3.mdb"), true);
        QStringList written;
        for (const db::Row& t : t3.rows(QStringLiteral("SELECT fscode, CAST(ROUND(amount * 100) AS INTEGER) AS a FROM dcprtemp ORDER BY rowid")))
            written << t.text("fscode") + QLatin1Char('=') + QString::number(t.integer("a"));
        QCOMPARE(written, plain);
        QCOMPARE(written.contains(QStringLiteral("5101=9500")), encoder.isEmpty() || encoder.trimmed() == QLatin1String("Ben"));
        QVERIFY(!written.contains(QStringLiteral("5101=10000")));
        QCOMPARE(written.contains(QStringLiteral("5107=6000")), encoder.isEmpty());
    }
};

QTEST_MAIN(TestReportsBuilders)
#include "test_reports_builders.moc"
