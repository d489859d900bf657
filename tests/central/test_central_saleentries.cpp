// The sale entry editor's data: document numbers, the lines of one document in the books,
// item ledgers and result databases, and edits stored together (debits = credits kept in the
// accounting ledger, other documents never touched, nothing stored on lines that another
// workstation changed or renumbered since they were shown).
#include "central/core/saleentries.h"
#include "support/testkit.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::central;

// Qt Test runs each private slot as a test function, and each slot ending in _data fills the table
// that the slot of the same name then reads one row at a time through QFETCH.
class TestCentralSaleEntries : public QObject {
    Q_OBJECT
private slots:
    // The rows show that the charge flag picks the AR prefix over OR, that surrounding spaces are
    // trimmed, and that the digits are zero-padded to seven: "385" and "0000385" both give
    // OR0000385, and " 652 " with charge gives AR0000652.
    void documentNumbers_data()
    {
        QTest::addColumn<bool>("charge");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("document");  // empty: refused
        QTest::newRow("short cash number") << false << "385" << "OR0000385";
        QTest::newRow("padded cash number") << false << "0000385" << "OR0000385";
        QTest::newRow("charge") << true << " 652 " << "AR0000652";
        // Letters, a quote, a minus sign or more than seven digits are refused rather than cleaned
        // up, so "12a" does not become OR0000012.
        QTest::newRow("letters") << false << "12a" << "";
        QTest::newRow("quote") << true << "1'" << "";
        QTest::newRow("too long") << false << "12345678" << "";
        QTest::newRow("negative") << false << "-5" << "";
    }
    // A refused number is checked by its message alone, which names AR# for a charge and OR# for
    // cash whatever the typed text was.
    void documentNumbers()
    {
        QFETCH(bool, charge);
        QFETCH(QString, typed);
        QFETCH(QString, document);
        const Result<QString> r = SaleDocumentNumber(charge, typed);
        // An empty expected document stands for a refusal, so only error() is compared then;
        // value() is read only on the rows expected to succeed.
        if (document.isEmpty())
            QCOMPARE(r.error(), charge ? QStringLiteral("Sorry, you entered an Invalid AR#.") : QStringLiteral("Sorry, you entered an Invalid OR#."));
        else
            QCOMPARE(r.value(), document);
    }

    // The sandbox lays out the ten sale databases, with index 0 as the book and index 1 as the
    // cashier's item ledger, and fills them with lines that only partly match the wanted document.
    void linesOfOneDocument()
    {
        test::Sandbox sb;
        QCOMPARE(SaleDatabases().size(), 10);
        QCOMPARE(SaleDatabasePath(0), sb.path(test::kBook));
        QCOMPARE(SaleDatabasePath(1), sb.path(test::kCashierLedger));
        const char* insert = "INSERT INTO ledger (ref, refno, itemdesc, qty, price, amount) VALUES (?, ?, ?, 1, 100, 100)";
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"OR", "OR0000385", "CBC"});
        // The lowercase "or" and the XX prefix still match OR0000385, so item ledger lines are
        // matched on the ref kind without regard to case and on the number's digits rather than
        // the refno prefix.
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"or", "XX0000385", "URINALYSIS"});
        // This ref CH line carries the cash number but is a charge line, so it is left out of the
        // cash document; the CH line on the next row is the only one found for AR0000652.
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"CH", "OR0000385", "NOT A CASH LINE"});
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"CH", "AR0000652", "CHARGED"});
        sb.exec(test::kCashierLedger, QString::fromLatin1(insert), {"OR", "OR0000386", "OTHER RECEIPT"});
        // The lowercase caseno still matches. Because the document is a cash one, the line's
        // amount column is expected to read oramount (300), not chargeamount (350).
        sb.exec(test::kXrayRes, QStringLiteral("INSERT INTO xRecords (caseno, medlabdesc, oramount, chargeamount) VALUES ('or0000385', 'CHEST PA', 300, 350)"));

        const Result<SaleLines> cash = LoadSaleLines(SaleDatabasePath(1), SaleDbKind::ItemLedger, QStringLiteral("OR0000385"));
        QVERIFY(cash.ok());
        // Lines come back in the order they were inserted, with column 0 holding the item
        // description, so CBC precedes URINALYSIS.
        QCOMPARE(cash->values.size(), size_t(2));
        QCOMPARE(cash->values[0][0].toString(), QStringLiteral("CBC"));
        QCOMPARE(cash->values[1][0].toString(), QStringLiteral("URINALYSIS"));
        const Result<SaleLines> charge = LoadSaleLines(SaleDatabasePath(1), SaleDbKind::ItemLedger, QStringLiteral("AR0000652"));
        QCOMPARE(charge->values.size(), size_t(1));
        // Index 5 of SaleDatabases() is the database kXrayRes fills, read as a results database.
        const Result<SaleLines> xray = LoadSaleLines(SaleDatabasePath(5), SaleDbKind::Results, QStringLiteral("OR0000385"));
        QCOMPARE(xray->values.size(), size_t(1));
        QCOMPARE(xray->values[0][1].toDouble(), 300.0);
        // A path where no database exists gives a failed Result instead of an empty list of lines.
        QVERIFY(!LoadSaleLines(sb.root() + QStringLiteral("none.mdb"), SaleDbKind::Book, QStringLiteral("OR0000385")).ok());
    }

    // Book lines carry debit in column 2, credit in column 3 and posted in column 4. A save must
    // leave the document's debits equal to its credits, and it stores all of its edits or none of
    // them.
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
        // The row ids follow the insertion order: the cash debit first, then the laboratory
        // credit.
        const qint64 cashLine = lines->rowids[0], incomeLine = lines->rowids[1];
        const qint64 otherDoc = sb.value(test::kBook, QStringLiteral("SELECT rowid FROM ledger WHERE refno = 'OR0000386'")).toLongLong();
        // Each save on the lines as they stand (the screen reads them again after each).
        auto save = [&](const std::vector<SaleEdit>& edits) {
            // The shown lines are read again on each call; if the snapshot taken before earlier
            // saves were reused, the later saves would be refused as changed elsewhere.
            return SaveSaleEdits(book, SaleDbKind::Book, QStringLiteral("OR0000385"),
                                 LoadSaleLines(book, SaleDbKind::Book, QStringLiteral("OR0000385"))->shown, edits);
        };
        auto debits = [&](const char* doc) {
            return sb.value(test::kBook, QStringLiteral("SELECT sum(debit) FROM ledger WHERE refno = ?"), {QString::fromLatin1(doc)}).toDouble();
        };

        // One side alone: refused, nothing stored.
        Result<void> r = save({{cashLine, 2, 120.0}});
        // Raising only the debit to 120 against a credit of 100 is refused, and the sum check
        // after it shows nothing was written.
        QVERIFY(r.error().contains(QStringLiteral("would not equal its credits")));
        QCOMPARE(debits("OR0000385"), 100.0);

        // Both sides together: stored, to the cent.
        r = save({{cashLine, 2, 120.005}, {incomeLine, 3, 120.01}});
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(debits("OR0000385"), 120.01);
        // The other document's 50 stays as it was, so a save writes only lines of the document it
        // was given.
        QCOMPARE(debits("OR0000386"), 50.0);

        // A line of another document, a text column, a later failing line: nothing at all.
        r = save({{cashLine, 2, 0.0}, {otherDoc, 2, 0.0}});
        QVERIFY(!r.ok());
        // Column 0 is descriptive text, not an amount, so a value there is refused; the sums that
        // follow show neither refusal stored anything.
        r = save({{cashLine, 0, QStringLiteral("X")}});
        QVERIFY(!r.ok());
        QCOMPARE(debits("OR0000385"), 120.01);
        QCOMPARE(debits("OR0000386"), 50.0);

        // Posted toggles without touching the amounts.
        r = save({{cashLine, 4, false}, {incomeLine, 4, false}});
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT posted FROM ledger WHERE rowid = ?"), {cashLine}).toInt(), 0);
        QCOMPARE(debits("OR0000385"), 120.01);
    }

    // The books read the posted lines: a Posted change that leaves a document's posted debits
    // unequal to its posted credits is refused as an amount is, and nothing is stored.
    void bookPostedLinesKeepDebitsEqualToCredits()
    {
        // An edit refers to a line by its position in the loaded rowids; the row id is looked up
        // only after each case's fresh load.
        struct Edit {
            int line;  // 0 the cash debit of 2,500, 1 and 2 the credits of 2,300 and 200
            int column;
            QVariant value;
        };
        // Each case runs its edits as a single save against a fresh book holding one debit of
        // 2,500 and credits of 2,300 and 200.
        struct Case {
            const char* name;
            std::vector<Edit> edits;
            QString refusal;  // empty: stored
        };
        // Unposting the 200 credit leaves 2,500 of posted debits against 2,300 of posted credits.
        // Amounts in the message are shown with thousands separators and two decimals.
        const QString unequal = QStringLiteral("Sorry, the posted debits (2,500.00) of OR0000385 would not equal its posted "
                                               "credits (2,300.00).\nNothing was changed.");
        // Edits are applied in order before the check. "Moved" ends at posted 2,500 = 2,500 and is
        // stored, while "both sides raised" ends at 2,600 against 2,300, because the unposted
        // line's new 300 is not counted.
        const Case cases[] = {
            {"one credit line unposted alone", {{2, 4, false}}, unequal},
            {"the debit line unposted alone", {{0, 4, false}},
             QStringLiteral("Sorry, the posted debits (0.00) of OR0000385 would not equal its posted credits (2,500.00).\n"
                            "Nothing was changed.")},
            {"a credit line unposted, then posted again", {{2, 4, false}, {2, 4, true}}, {}},
            {"every line unposted", {{0, 4, false}, {1, 4, false}, {2, 4, false}}, {}},
            {"a line unposted with its amount moved to the other credit", {{2, 4, false}, {2, 3, 0.0}, {1, 3, 2500.0}}, {}},
            {"a line unposted and both sides raised", {{2, 4, false}, {2, 3, 300.0}, {0, 2, 2600.0}},
             QStringLiteral("Sorry, the posted debits (2,600.00) of OR0000385 would not equal its posted credits (2,300.00).\n"
                            "Nothing was changed.")},
        };
        // Each case gets its own sandbox, so a stored case cannot change the starting lines of the
        // next one.
        for (const Case& c : cases) {
            test::Sandbox sb;
            const QString book = sb.path(test::kBook);
            const char* insert = "INSERT INTO ledger (refno, fscode, description, debit, credit, posted) VALUES ('OR0000385', ?, ?, ?, ?, 1)";
            sb.exec(test::kBook, QString::fromLatin1(insert), {"1101", "CASH", 2500.0, 0.0});
            sb.exec(test::kBook, QString::fromLatin1(insert), {"5101", "LABORATORY", 0.0, 2300.0});
            sb.exec(test::kBook, QString::fromLatin1(insert), {"5102", "RADIOLOGY", 0.0, 200.0});
            // This snapshot of every line's debit, credit and posted flag is what a refused case
            // must match afterwards.
            const QString before = sb.value(test::kBook, QStringLiteral("SELECT group_concat(debit || '/' || credit || '/' || posted, ' ') FROM ledger")).toString();
            const Result<SaleLines> lines = LoadSaleLines(book, SaleDbKind::Book, QStringLiteral("OR0000385"));
            QCOMPARE(lines->rowids.size(), size_t(3));
            std::vector<SaleEdit> edits;
            for (const Edit& e : c.edits)
                edits.push_back({lines->rowids[size_t(e.line)], e.column, e.value});
            const Result<void> r = SaveSaleEdits(book, SaleDbKind::Book, QStringLiteral("OR0000385"), lines->shown, edits);
            QVERIFY2(r.ok() == c.refusal.isEmpty(), c.name);
            if (!c.refusal.isEmpty()) {
                QCOMPARE(r.error(), c.refusal);
                QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT group_concat(debit || '/' || credit || '/' || posted, ' ') FROM ledger")).toString(),
                         before);
            }
            // Whether a case is stored or refused, the posted debits of the whole ledger must
            // still equal its posted credits.
            const qint64 postedDebits = sb.value(test::kBook, QStringLiteral("SELECT sum(debit) FROM ledger WHERE posted = 1")).toLongLong();
            const qint64 postedCredits = sb.value(test::kBook, QStringLiteral("SELECT sum(credit) FROM ledger WHERE posted = 1")).toLongLong();
            QVERIFY2(postedDebits == postedCredits, c.name);
        }
    }

    // In the item ledger, column 0 is the description, column 1 the quantity and column 5 the
    // amount. The CI-AR prefix on refno still matches AR0000652.
    void itemLedgerAndResultEdits()
    {
        test::Sandbox sb;
        sb.exec(test::kLabInv, QStringLiteral("INSERT INTO ledger (ref, refno, itemdesc, qty, price, amount) VALUES ('CH', 'CI-AR0000652', 'CBC', 1, 100, 100)"));
        const QString path = sb.path(test::kLabInv);
        const Result<SaleLines> l = LoadSaleLines(path, SaleDbKind::ItemLedger, QStringLiteral("AR0000652"));
        auto save = [&](const std::vector<SaleEdit>& edits) {
            return SaveSaleEdits(path, SaleDbKind::ItemLedger, QStringLiteral("AR0000652"),
                                 LoadSaleLines(path, SaleDbKind::ItemLedger, QStringLiteral("AR0000652"))->shown, edits);
        };
        QCOMPARE(l->rowids.size(), size_t(1));
        // The quantity and the amount are both given and both stored; the check that follows shows
        // the amount holding the value that was given.
        QVERIFY(save({{l->rowids[0], 1, 2.0}, {l->rowids[0], 5, 200.0}}).ok());
        QCOMPARE(sb.value(test::kLabInv, QStringLiteral("SELECT amount FROM ledger")).toDouble(), 200.0);
        QCOMPARE(sb.value(test::kLabInv, QStringLiteral("SELECT qty FROM ledger")).toDouble(), 2.0);
        // The description is not an amount: refused.
        QVERIFY(!save({{l->rowids[0], 0, 1.0}}).ok());

        // A comma is read as a thousands separator, so "1,234.50" parses to 1234.5.
        QCOMPARE(ParseSaleAmount(QStringLiteral("Price"), QStringLiteral("1,234.50")).value(), 1234.5);
        // These are refused: letters, a letter O among digits, a minus sign, empty text, an
        // exponent, a third decimal place, and 100,000,000.00 as over the cap. Every message
        // starts with the field name and ": ".
        for (const char* t : {"12a", "-5", "", "1e15", "2,5O0", "0.005", "100,000,000.00"}) {
            const Result<double> r = ParseSaleAmount(QStringLiteral("Price"), QLatin1String(t));
            QVERIFY2(!r, t);
            QVERIFY2(r.error().startsWith(QStringLiteral("Price: ")), qPrintable(r.error()));
        }
        // Past the cap, a value given in the call is refused too, and nothing changes.
        QVERIFY(!save({{l->rowids[0], 5, 1e15}}).ok());
        QCOMPARE(sb.value(test::kLabInv, QStringLiteral("SELECT amount FROM ledger")).toDouble(), 200.0);
    }

    // Workstation A shows OR0000385's lines in one database and corrects them; before A stores
    // the corrections (F4), workstation B changes a line, adds one, or renumbers the document
    // (OR0000385 to 390, then OR0000386 to 385, so that the number names other lines). A's
    // corrections are refused, named, and the database stays as B left it.
    void correctionsOnLinesChangedElsewhere_data()
    {
        QTest::addColumn<int>("database");  // SaleDatabases() index
        QTest::addColumn<QStringList>("changes");  // B's statements
        // The two steps move OR0000385 away and then give its number to OR0000386's lines. The
        // number then names lines with 300 in place of 100, which a check on the number alone
        // would miss.
        const QStringList renumbered{"UPDATE ledger SET refno = 'OR0000390' WHERE refno = 'OR0000385'",
                                     "UPDATE ledger SET refno = 'OR0000385' WHERE refno = 'OR0000386'"};
        QTest::newRow("book, a debit changed")
            << 0
            << QStringList{"UPDATE ledger SET debit = 90, credit = 0 WHERE refno = 'OR0000385' AND debit > 0",
                           "UPDATE ledger SET credit = 90 WHERE refno = 'OR0000385' AND credit > 0"};
        // The added line has zero amounts and keeps the book balanced, so only the change in the
        // lines themselves can cause this refusal.
        QTest::newRow("book, a line added")
            << 0 << QStringList{"INSERT INTO ledger (refno, debit, credit, posted) VALUES ('OR0000385', 0, 0, 1)"};
        QTest::newRow("book, renumbered") << 0 << renumbered;
        // The item ledger stores only the seven digits in refno, matching how the setup writes it.
        QTest::newRow("item ledger, a quantity changed") << 1 << QStringList{"UPDATE ledger SET qty = 3 WHERE refno = '0000385'"};
        QTest::newRow("item ledger, renumbered") << 1
                                                 << QStringList{"UPDATE ledger SET refno = '0000390' WHERE refno = '0000385'",
                                                                "UPDATE ledger SET refno = '0000385' WHERE refno = '0000386'"};
        QTest::newRow("results, a price changed")
            << 5 << QStringList{"UPDATE xRecords SET oramount = 280 WHERE caseno = 'OR0000385'"};
        QTest::newRow("results, renumbered")
            << 5
            << QStringList{"UPDATE xRecords SET caseno = 'OR0000390' WHERE caseno = 'OR0000385'",
                           "UPDATE xRecords SET caseno = 'OR0000385' WHERE caseno = 'OR0000386'"};
    }
    // Each of the three databases gets OR0000385 at 100 and OR0000386 at 300; then A loads its
    // lines, B changes them through its own connection, and A saves the snapshot it loaded before
    // B's change.
    void correctionsOnLinesChangedElsewhere()
    {
        QFETCH(int, database);
        QFETCH(QStringList, changes);
        test::Sandbox sb;
        const char* book = "INSERT INTO ledger (refno, fscode, description, debit, credit, posted) VALUES (?, ?, ?, ?, ?, 1)";
        const char* items = "INSERT INTO ledger (ref, refno, itemdesc, qty, price, amount) VALUES ('OR', ?, ?, 1, ?, ?)";
        const char* results = "INSERT INTO xRecords (caseno, medlabdesc, oramount, chargeamount) VALUES (?, ?, ?, ?)";
        for (const auto& [doc, amount] : {std::pair{"OR0000385", 100.0}, std::pair{"OR0000386", 300.0}}) {
            sb.exec(test::kBook, QString::fromLatin1(book), {doc, "1101", "CASH", amount, 0.0});
            sb.exec(test::kBook, QString::fromLatin1(book), {doc, "5101", "LABORATORY", 0.0, amount});
            sb.exec(test::kCashierLedger, QString::fromLatin1(items), {QString::fromLatin1(doc).right(7), "CBC", amount, amount});
            sb.exec(test::kXrayRes, QString::fromLatin1(results), {doc, "CHEST PA", amount, amount});
        }
        const QString path = SaleDatabasePath(database);
        // SaleDatabaseKind maps an index to its kind: in these rows, 0 to the book, 1 to an item
        // ledger and 5 to results.
        const SaleDbKind kind = SaleDatabaseKind(database);
        const Result<SaleLines> lines = LoadSaleLines(path, kind, QStringLiteral("OR0000385"));
        QVERIFY(lines.ok());
        QVERIFY(!lines->rowids.empty());
        // A's corrections, held until F4: both sides of the book, else the first amount.
        std::vector<SaleEdit> edits;
        // The book edits move both sides to 120, so the balance check passes and only the change
        // made elsewhere is left to refuse the save.
        if (kind == SaleDbKind::Book)
            edits = {{lines->rowids[0], 2, 120.0}, {lines->rowids[1], 3, 120.0}};
        else
            edits = {{lines->rowids[0], 1, 2.0}};

        // Workstation B.
        db::Connection b = db::Connection::open(path);
        for (const QString& sql : changes)
            b.exec(sql);
        const QString table = kind == SaleDbKind::Results ? QStringLiteral("xRecords") : QStringLiteral("ledger");
        // The table is captured after B's statements, so an unchanged table afterwards shows A's
        // save wrote nothing over B's work.
        const QStringList before = test::TableText(path, table);

        const Result<void> r = SaveSaleEdits(path, kind, QStringLiteral("OR0000385"), lines->shown, edits);
        QVERIFY(!r.ok());
        // The refusal has to name the document, and nothing else is checked about it.
        QVERIFY2(r.error().contains(QStringLiteral("OR0000385 was changed at another workstation")), qPrintable(r.error()));
        QCOMPARE(test::TableText(path, table), before);
    }

    // After such a refusal, which of the lines read went since: a line removed is gone, also
    // once another line took its row id; a line changed, or a line added, leaves the lines
    // read there.
    void linesGoneSinceTheirRead_data()
    {
        QTest::addColumn<QStringList>("changes");  // B's statements on the book
        QTest::addColumn<QStringList>("gone");     // the descriptions of the lines read that went
        QTest::newRow("a debit changed") << QStringList{"UPDATE ledger SET debit = 90 WHERE description = 'CASH'"} << QStringList{};
        QTest::newRow("a line added") << QStringList{"INSERT INTO ledger (refno, description) VALUES ('OR0000385', 'XRAY')"}
                                      << QStringList{};
        QTest::newRow("a line removed") << QStringList{"DELETE FROM ledger WHERE description = 'CASH'"} << QStringList{"CASH"};
        // LAB was the last line added, so once it is deleted the XRAY insert can take its row id.
        // LAB must still be reported gone, so a matching row id alone does not count as the same
        // line.
        QTest::newRow("a line removed, another in its row")
            << QStringList{"DELETE FROM ledger WHERE description = 'LAB'",
                           "INSERT INTO ledger (refno, description, debit, credit) VALUES ('OR0000385', 'XRAY', 0, 100)"}
            << QStringList{"LAB"};
    }
    // SaleLinesGoneSince returns the row ids of the shown lines that no longer stand. Lines that
    // were changed, or new lines added to the document, are not reported.
    void linesGoneSinceTheirRead()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, gone);
        test::Sandbox sb;
        const char* book = "INSERT INTO ledger (refno, fscode, description, debit, credit, posted) VALUES (?, ?, ?, ?, ?, 1)";
        sb.exec(test::kBook, QString::fromLatin1(book), {"OR0000385", "1101", "CASH", 100.0, 0.0});
        sb.exec(test::kBook, QString::fromLatin1(book), {"OR0000385", "5101", "LAB", 0.0, 100.0});
        const QString path = SaleDatabasePath(0);
        const Result<SaleLines> lines = LoadSaleLines(path, SaleDbKind::Book, QStringLiteral("OR0000385"));
        QVERIFY(lines.ok());
        for (const QString& sql : changes)
            sb.exec(test::kBook, sql);
        const Result<std::vector<qint64>> went = SaleLinesGoneSince(path, lines->shown);
        QVERIFY2(went.ok(), qPrintable(went.error()));
        QStringList named;
        // Row ids are turned back into descriptions in load order, so each expected list follows
        // the order the lines were read.
        for (size_t i = 0; i < lines->rowids.size(); ++i)
            if (std::find(went->begin(), went->end(), lines->rowids[i]) != went->end())
                named << lines->values[i][0].toString();
        QCOMPARE(named, gone);
    }
};

// The tests run with no GUI application object. The moc include that follows is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCentralSaleEntries)
#include "test_central_saleentries.moc"
