// The sale entry editor's data: document numbers, the lines of one document in the books,
// item ledgers and result databases, and edits stored together (debits = credits kept in the
// accounting ledger, other documents never touched).
#include "central/admin/saleentries.h"
#include "support/testkit.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::central;

class TestCentralSaleEntries : public QObject {
    Q_OBJECT
private slots:
    void documentNumbers_data()
    {
        QTest::addColumn<bool>("charge");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("document");  // empty: refused
        QTest::newRow("short cash number") << false << "385" << "OR0000385";
        QTest::newRow("padded cash number") << false << "0000385" << "OR0000385";
        QTest::newRow("charge") << true << " 652 " << "AR0000652";
        QTest::newRow("letters") << false << "12a" << "";
        QTest::newRow("quote") << true << "1'" << "";
        QTest::newRow("too long") << false << "12345678" << "";
        QTest::newRow("negative") << false << "-5" << "";
    }
    void documentNumbers()
    {
        QFETCH(bool, charge);
        QFETCH(QString, typed);
        QFETCH(QString, document);
        const Result<QString> r = SaleDocumentNumber(charge, typed);
        if (document.isEmpty())
            QCOMPARE(r.error(), charge ? QStringLiteral("Sorry, you entered an Invalid AR#.") : QStringLiteral("Sorry, you entered an Invalid OR#."));
        else
            QCOMPARE(r.value(), document);
    }

    void linesOfOneDocument()
    {
        test::Sandbox sb;
        QCOMPARE(SaleDatabases().size(), 10);
        QCOMPARE(SaleDatabasePath(0), sb.path(test::kBook));
        QCOMPARE(SaleDatabasePath(1), sb.path(test::kCashierLedger));
        const char* insert = "INSERT INTO ledger (ref, refno, itemdesc, qty, price, amount) VALUES (?, ?, ?, 1, 100, 100)";
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"OR", "OR0000385", "CBC"});
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"or", "XX0000385", "URINALYSIS"});
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"CH", "OR0000385", "NOT A CASH LINE"});
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"CH", "AR0000652", "CHARGED"});
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"OR", "OR0000386", "OTHER RECEIPT"});
        sb.exec(test::kXrayRes, QStringLiteral("INSERT INTO xRecords (caseno, medlabdesc, oramount, chargeamount) VALUES ('or0000385', 'CHEST PA', 300, 350)"));

        const Result<SaleLines> cash = LoadSaleLines(SaleDatabasePath(1), SaleDbKind::ItemLedger, QStringLiteral("OR0000385"));
        QVERIFY(cash.ok());
        QCOMPARE(cash->values.size(), size_t(2));
        QCOMPARE(cash->values[0][0].toString(), QStringLiteral("CBC"));
        QCOMPARE(cash->values[1][0].toString(), QStringLiteral("URINALYSIS"));
        const Result<SaleLines> charge = LoadSaleLines(SaleDatabasePath(1), SaleDbKind::ItemLedger, QStringLiteral("AR0000652"));
        QCOMPARE(charge->values.size(), size_t(1));
        const Result<SaleLines> xray = LoadSaleLines(SaleDatabasePath(5), SaleDbKind::Results, QStringLiteral("OR0000385"));
        QCOMPARE(xray->values.size(), size_t(1));
        QCOMPARE(xray->values[0][1].toDouble(), 300.0);
        QVERIFY(!LoadSaleLines(sb.root() + QStringLiteral("none.mdb"), SaleDbKind::Book, QStringLiteral("OR0000385")).ok());
    }

    void bookEditsKeepDebitsEqualToCredits()
    {
        test::Sandbox sb;
        const QString book = sb.path(test::kBook);
        const char* insert = "INSERT INTO ledger (refno, fscode, description, debit, credit, posted) VALUES (?, ?, ?, ?, ?, 1)";
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "1101", "CASH", 100.0, 0.0});
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "5101", "LABORATORY", 0.0, 100.0});
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000386", "1101", "CASH", 50.0, 0.0});
        const Result<SaleLines> lines = LoadSaleLines(book, SaleDbKind::Book, QStringLiteral("OR0000385"));
        QCOMPARE(lines->rowids.size(), size_t(2));
        const qint64 cashLine = lines->rowids[0], incomeLine = lines->rowids[1];
        const qint64 otherDoc = sb.value(test::kBook, QStringLiteral("SELECT rowid FROM ledger WHERE refno = 'OR0000386'")).toLongLong();
        auto debits = [&](const char* doc) {
            return sb.value(test::kBook, QStringLiteral("SELECT sum(debit) FROM ledger WHERE refno = ?"), {QString::fromLatin1(doc)}).toDouble();
        };

        // One side alone: refused, nothing stored.
        Result<void> r = SaveSaleEdits(book, SaleDbKind::Book, QStringLiteral("OR0000385"), {{cashLine, 2, 120.0}});
        QVERIFY(r.error().contains(QStringLiteral("would not equal its credits")));
        QCOMPARE(debits("OR0000385"), 100.0);

        // Both sides together: stored, to the cent.
        r = SaveSaleEdits(book, SaleDbKind::Book, QStringLiteral("OR0000385"), {{cashLine, 2, 120.005}, {incomeLine, 3, 120.01}});
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(debits("OR0000385"), 120.01);
        QCOMPARE(debits("OR0000386"), 50.0);

        // A line of another document, a text column, a later failing line: nothing at all.
        r = SaveSaleEdits(book, SaleDbKind::Book, QStringLiteral("OR0000385"), {{cashLine, 2, 0.0}, {otherDoc, 2, 0.0}});
        QVERIFY(!r.ok());
        r = SaveSaleEdits(book, SaleDbKind::Book, QStringLiteral("OR0000385"), {{cashLine, 0, QStringLiteral("X")}});
        QVERIFY(!r.ok());
        QCOMPARE(debits("OR0000385"), 120.01);
        QCOMPARE(debits("OR0000386"), 50.0);

        // Posted toggles without touching the amounts.
        r = SaveSaleEdits(book, SaleDbKind::Book, QStringLiteral("OR0000385"), {{cashLine, 4, false}});
        QVERIFY(r.ok());
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT posted FROM ledger WHERE rowid = ?"), {cashLine}).toInt(), 0);
    }

    void itemLedgerAndResultEdits()
    {
        test::Sandbox sb;
        sb.exec(test::kLabInv, QStringLiteral("INSERT INTO ledger (ref, refno, itemdesc, qty, price, amount) VALUES ('CH', 'CI-AR0000652', 'CBC', 1, 100, 100)"));
        const QString path = sb.path(test::kLabInv);
        const Result<SaleLines> l = LoadSaleLines(path, SaleDbKind::ItemLedger, QStringLiteral("AR0000652"));
        QCOMPARE(l->rowids.size(), size_t(1));
        QVERIFY(SaveSaleEdits(path, SaleDbKind::ItemLedger, QStringLiteral("AR0000652"), {{l->rowids[0], 1, 2.0}, {l->rowids[0], 5, 200.0}}).ok());
        QCOMPARE(sb.value(test::kLabInv, QStringLiteral("SELECT amount FROM ledger")).toDouble(), 200.0);
        QCOMPARE(sb.value(test::kLabInv, QStringLiteral("SELECT qty FROM ledger")).toDouble(), 2.0);
        // The description is not an amount: refused.
        QVERIFY(!SaveSaleEdits(path, SaleDbKind::ItemLedger, QStringLiteral("AR0000652"), {{l->rowids[0], 0, 1.0}}).ok());

        QCOMPARE(ParseSaleAmount(QStringLiteral("Price"), QStringLiteral("1,234.50")).value(), 1234.5);
        for (const char* t : {"12a", "-5", "", "1e15", "2,5O0", "0.005", "100,000,000.00"}) {
            const Result<double> r = ParseSaleAmount(QStringLiteral("Price"), QLatin1String(t));
            QVERIFY2(!r, t);
            QVERIFY2(r.error().startsWith(QStringLiteral("Price: ")), qPrintable(r.error()));
        }
        // Past the cap, a value given in the call is refused too, and nothing changes.
        QVERIFY(!SaveSaleEdits(path, SaleDbKind::ItemLedger, QStringLiteral("AR0000652"), {{l->rowids[0], 5, 1e15}}).ok());
        QCOMPARE(sb.value(test::kLabInv, QStringLiteral("SELECT amount FROM ledger")).toDouble(), 200.0);
    }
};

QTEST_GUILESS_MAIN(TestCentralSaleEntries)
#include "test_central_saleentries.moc"
