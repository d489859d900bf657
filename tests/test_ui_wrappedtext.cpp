// The one wrapping of a grid's long texts: a cell's text breaks between its words (never at a
// hyphen or inside a word that fits its column), beside a cell button as in any other cell, its
// row as tall as its lines; a word wider than its column goes on within itself and hover shows
// the whole text.
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/wrappedtext.h"
#include "support/captioncheck.h"
#include "test_ui_support.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

using namespace tarn;

namespace {

// One cell in a grid that wraps its long texts, its column as wide as `fits` needs (and a
// button beside it, where it has one).
struct Cell {
    QStandardItemModel model{1, 1};
    QTableView view;
    Cell(const QString& text, const QString& fits, bool button)
    {
        model.setItem(0, 0, new QStandardItem(text));
        view.setModel(&model);
        ui::WrapLongTexts(&view);
        if (button)
            new ui::CellButtonDelegate(&view, [](const QModelIndex&) { return ui::CellButtonDelegate::Button::Push; });
        const int margins = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 1;
        view.setColumnWidth(0, button ? ui::CellButtonDelegate::WidthBeside(&view, fits) : view.fontMetrics().horizontalAdvance(fits) + margins);
        view.resize(view.columnWidth(0) + 60, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.resizeRowsToContents();
    }
    QStringList lines() { return test::DrawnLines(&view)[{0, 0}]; }
    // The text hover shows over the cell; empty when none.
    QString hover()
    {
        const QPoint at = view.visualRect(model.index(0, 0)).center();
        QHelpEvent e(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.viewport(), &e);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    }
};

}  // namespace

class WrappedTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }

    void breaksBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fits");  // what the column is as wide as
        QTest::addColumn<bool>("button");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two words") << "EXECUTIVE CHECK-UP" << "EXECUTIVE" << false << QStringList{"EXECUTIVE", "CHECK-UP"};
        QTest::newRow("a hyphen is no place to break")
            << "CHEST X-RAY PA" << "CHEST X-" << false << QStringList{"CHEST", "X-RAY PA"};
        QTest::newRow("a bracket neither") << "(BLOOD CHEMISTRY)" << "(BLOOD CHEMIST" << false
                                           << QStringList{"(BLOOD", "CHEMISTRY)"};
        QTest::newRow("blanks before the first word") << " CONSULTATION FEE" << " CONSULTATION" << false
                                                      << QStringList{"CONSULTATION", "FEE"};
        QTest::newRow("a text of its own lines") << "FIRST LINE\nSECOND" << "FIRST LINE" << false
                                                 << QStringList{"FIRST LINE", "SECOND"};
        QTest::newRow("beside a cell button") << "BLOOD CHEMISTRY" << "CHEMISTRY" << true << QStringList{"BLOOD", "CHEMISTRY"};
    }
    // Each line ends at a space, and the row is as tall as the lines: not a line taller.
    void breaksBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, fits);
        QFETCH(bool, button);
        QFETCH(QStringList, lines);
        Cell c(text, fits, button);
        QCOMPARE(c.lines(), lines);
        const QStringList faults = test::WrapFaults(&c.view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QVERIFY(c.hover().isEmpty());
    }

    // A word wider than its column goes on within itself, every letter shown, and hover shows
    // the whole text; one that fits its column shows no hover.
    void aWordWiderThanItsColumn()
    {
        Cell c(QStringLiteral("ELECTROCARDIOGRAM (ECG)"), QStringLiteral("ELECTRO"), false);
        const QStringList lines = c.lines();
        QVERIFY2(lines.size() > 2, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.last(), QStringLiteral("(ECG)"));
        QCOMPARE(lines.mid(0, lines.size() - 1).join(QString()), QStringLiteral("ELECTROCARDIOGRAM"));
        QCOMPARE(c.hover(), QStringLiteral("ELECTROCARDIOGRAM (ECG)"));
        const QStringList faults = test::WrapFaults(&c.view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(WrappedTextTest)
#include "test_ui_wrappedtext.moc"
