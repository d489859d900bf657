// The main screen's item models: the search suggestions and the viewer's document lines,
// checked by Qt's model tester while they are filled, refilled and emptied.
#include "cashier/ui/models.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

class MainModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Fills the suggestion model, reads rows and roles back, then empties it; row 0 is the header
    // line whenever any match exists.
    void suggestions()
    {
        SuggestionModel m;
        // Attached before the first fill, the tester checks each later setList and clear as it
        // changes the rows, and any broken model signal fails the test through QtTest.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m.rowCount(), 0);  // nothing matched: no header either
        m.setList({QStringLiteral("Displaying 2 possible matches of \"REY\"..."),
                   {{QStringLiteral("REYES, MARIA"), QStringLiteral("T000001")},
                    {QStringLiteral("REYNA, JOSE"), QStringLiteral("H000004")}}});
        // Two matches plus the header line in row 0 give three rows.
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.index(0).data().toString(), QStringLiteral("Displaying 2 possible matches of \"REY\"..."));
        // Only the header row is italic; a match row gives no font at all, so the view's own font
        // applies to it.
        QVERIFY(m.index(0).data(Qt::FontRole).value<QFont>().italic());
        QVERIFY(!m.index(1).data(Qt::FontRole).isValid());
        QCOMPARE(m.index(2).data().toString(), QStringLiteral("REYNA, JOSE"));
        // A pick opens by the key, never by the shown name; the header opens nothing.
        QCOMPARE(m.keyAt(2), QStringLiteral("H000004"));
        // KeyRole returns the same key as keyAt: row 1 is the first match, so T000001.
        QCOMPARE(m.index(1).data(SuggestionModel::KeyRole).toString(), QStringLiteral("T000001"));
        // Row 0 is the header and row 3 lies past the last match; both give an empty key, so
        // neither opens a record.
        QVERIFY(m.keyAt(0).isEmpty());
        QVERIFY(m.keyAt(3).isEmpty());
        // texts() lists the shown names of the matches alone, without the header line.
        QCOMPARE(m.texts(), (QStringList{"REYES, MARIA", "REYNA, JOSE"}));
        // clear drops the header along with the matches.
        m.clear();
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(m.texts().isEmpty());
    }

    void documentLines()
    {
        DocumentLinesModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Price and discount are held in hundredths: 30000 shows as 300.00 and 6000 as 60.00.
        DocumentLine cbc;
        cbc.description = QStringLiteral("CBC");
        cbc.genericdesc = QStringLiteral("HEMATOLOGY");
        cbc.qty = 2;
        cbc.price = 30000;
        cbc.discount = 6000;
        // The X-ray line starts as a copy of the CBC line, so it keeps the price of 30000.
        DocumentLine xr = cbc;
        xr.description = QStringLiteral("CHEST PA");
        xr.genericdesc = QStringLiteral("X-RAY");
        xr.qty = 1.5;
        xr.discount = 0;
        // With these flags the price caption reads Cash and the price cell has no tooltip; the
        // later call with the flags swapped shows Charge and a tooltip.
        m.setLines({cbc, xr}, true, false);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.columnCount(), int(DocumentLinesModel::ColumnCount));
        QCOMPARE(m.headerData(DocumentLinesModel::Price, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Cash \nPrice "));
        QCOMPARE(m.index(0, DocumentLinesModel::Description).data().toString(), QStringLiteral(" CBC"));
        QCOMPARE(m.index(0, DocumentLinesModel::Qty).data().toString(), QStringLiteral("2"));
        // A whole quantity shows without decimals, a fractional one with two.
        QCOMPARE(m.index(1, DocumentLinesModel::Qty).data().toString(), QStringLiteral("1.50"));
        QCOMPARE(m.index(0, DocumentLinesModel::Price).data().toString(), QStringLiteral("300.00"));
        QCOMPARE(m.index(0, DocumentLinesModel::ItemDiscount).data().toString(), QStringLiteral("60.00"));
        // Amount is quantity times price less the line's discount: 2 x 300.00 - 60.00 = 540.00.
        QCOMPARE(m.index(0, DocumentLinesModel::Amount).data().toString(), QStringLiteral("540.00"));
        // 1.5 x 300.00 - 0 = 450.00.
        QCOMPARE(m.index(1, DocumentLinesModel::Amount).data().toString(), QStringLiteral("450.00"));
        QVERIFY(!m.index(0, DocumentLinesModel::Price).data(Qt::ToolTipRole).isValid());
        // The amount is right-aligned and vertically centred; Unit returns no alignment, so the
        // view's default applies there.
        QCOMPARE(m.index(0, DocumentLinesModel::Amount).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!m.index(0, DocumentLinesModel::Unit).data(Qt::TextAlignmentRole).isValid());

        // An invoice for a power user: "Charge Price", the price's button told in its tip.
        m.setLines({cbc}, false, true);
        QCOMPARE(m.headerData(DocumentLinesModel::Price, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Charge \nPrice "));
        QCOMPARE(m.index(0, DocumentLinesModel::Price).data().toString(), QStringLiteral("300.00"));
        QVERIFY(m.index(0, DocumentLinesModel::Price).data(Qt::ToolTipRole).isValid());
        // An empty list leaves no rows, again under the tester.
        m.setLines({}, true, false);
        QCOMPARE(m.rowCount(), 0);
    }
};

QTEST_MAIN(MainModelsTest)
#include "test_main_models.moc"
