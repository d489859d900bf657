// The administrator's library screen driven by its keys over a reference table and a sale
// entry, the database browser's refusals and the account order (its data: test_central_admindata).
#include "central/core/access.h"
#include "central/ui/textgridmodel.h"
#include "central/ui/adminform.h"
#include "central/core/adminlib.h"
#include "central/core/centralglobals.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "support/testkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QElapsedTimer>
#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

void login(bool superUser)
{
    ResetCentralGlobals();
    ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
    G().BranchCode = QStringLiteral("MAIN");
    central::SetDataPaths();
    CG().UserRights[15] = true;
    CG().UserRights[16] = superUser;
}

// What the user types into a cell of the grid.
void type(AdminForm& f, int row, int column, const QString& text)
{
    f.gridModel()->setData(f.gridModel()->index(row, column), text);
}

// Keys as the user presses them: each to the control that has the focus then (the first
// typed key opens the cell's editor, the next ones go into it).
void keys(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

// The screen shown and active, on the entry; a sale entry asks for OR 385 (two lines: CASH
// debit 100, LAB credit 100).
void open(AdminForm& f, test::Sandbox& sb, const QString& entry)
{
    if (entry.startsWith(QStringLiteral("Edit Cash"))) {
        const char* insert = "INSERT INTO ledger (refno, fscode, description, debit, credit, posted) VALUES (?, ?, ?, ?, ?, 1)";
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "1101", "CASH", 100.0, 0.0});
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "5101", "LAB", 0.0, 100.0});
        sb.answerInput(QStringLiteral("385"));
    }
    f.show();
    QApplication::setActiveWindow(&f);
    f.entries()->setCurrentIndex(f.entries()->findText(entry));
    QCOMPARE(f.entries()->currentText(), entry);
    f.grid()->setFocus();
}

// While it lives, choosing "Browse Database" opens a file made here (one table and its rows)
// and the question is answered with "select * from" that table; the chooser is then put back.
class BrowsedFile {
public:
    BrowsedFile(test::Sandbox& sb, const QString& entry, const QString& table, const QString& columns, const QString& rows)
        : saved_(AdminForm::FilePicker())
    {
        const QString path = sb.root() + QStringLiteral("browse.mdb");
        db::Connection::create(path).exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
        db::Connection::open(path).exec(QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, rows));
        AdminForm::FilePicker() = [path](QWidget*) { return path; };
        if (entry == QLatin1String("Browse Database"))
            sb.answerInput(QStringLiteral("select * from ") + table);
    }
    // The table "counted" of n rows (n, 'row ' || n), browsed by "select * from counted" and
    // the condition given.
    BrowsedFile(test::Sandbox& sb, int counted, const QString& where = {}) : saved_(AdminForm::FilePicker())
    {
        const QString path = sb.root() + QStringLiteral("browse.mdb");
        db::Connection::create(path).exec(QStringLiteral("CREATE TABLE counted (n INTEGER, label TEXT)"));
        db::Connection::open(path).exec(
            QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
                           "INSERT INTO counted SELECT i, 'row ' || i FROM k"),
            {counted});
        AdminForm::FilePicker() = [path](QWidget*) { return path; };
        sb.answerInput(QStringLiteral("select * from counted") + where);
    }
    ~BrowsedFile() { AdminForm::FilePicker() = saved_; }
    BrowsedFile(const BrowsedFile&) = delete;
    BrowsedFile& operator=(const BrowsedFile&) = delete;

private:
    std::function<QString(QWidget*)> saved_;
};

// A refusal's message when the screen kept what the user typed.
QString keptSaying(const QString& message)
{
    return message + QStringLiteral("\n\n") + ui::KeptInputSentence();
}

// The cell's editor opened again after a refusal (nullptr when it does not open).
QLineEdit* keptEditor(AdminForm& f, int row, int column)
{
    const QModelIndex at = f.gridModel()->index(row, column);
    QTest::qWaitFor([&] { return f.grid()->indexWidget(at) != nullptr; }, 2000);
    return qobject_cast<QLineEdit*>(f.grid()->indexWidget(at));
}

// Whether an editor holding typed text shows it as kept (what is stored now differs).
bool markedKept(QLineEdit* editor)
{
    return editor && ui::IsKept(editor) && editor->palette().color(QPalette::Base) == ui::KeptColour();
}

double bookSum(const test::Sandbox& sb, const char* column)
{
    return sb.value(test::kBook, QStringLiteral("SELECT sum(%1) FROM ledger").arg(QLatin1String(column))).toDouble();
}

}  // namespace

class TestCentralAdminLib : public QObject {
    Q_OBJECT
private slots:
    void screenEditsACardAndASale()
    {
        test::Sandbox sb;
        login(true);
        db::Connection::open(G().TarnFileDb).exec(QStringLiteral("DELETE FROM xCards"));
        AdminForm f;
        f.show();
        QCOMPARE(f.entries()->count(), 19);
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Credit Cards")));
        QVERIFY(f.buttonShown(0) && !f.buttonShown(1));
        QTest::keyClick(&f, Qt::Key_F1);
        QCOMPARE(f.modeText(), QStringLiteral("Add Mode..."));
        type(f, 0, 0, QStringLiteral("visa"));
        type(f, 0, 1, QStringLiteral("gold"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT cardtype || '/' || cardname FROM xCards")).toString(), QStringLiteral("VISA/GOLD"));
        QCOMPARE(f.gridModel()->rowCount(), 1);
        QVERIFY(f.buttonShown(1) && f.buttonShown(2));

        const char* insert = "INSERT INTO ledger (refno, fscode, description, debit, credit) VALUES (?, ?, ?, ?, ?)";
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "1101", "CASH", 100.0, 0.0});
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "5101", "LAB", 0.0, 100.0});
        sb.answerInput(QStringLiteral("12a"));
        sb.answer(0);
        sb.answerInput(QStringLiteral("385"));
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Edit Cash Sales Entry")));
        QCOMPARE(f.gridModel()->rowCount(), 2);
        QVERIFY(f.buttonShown(1) && !f.buttonShown(0) && !f.buttonShown(2));
        QTest::keyClick(&f, Qt::Key_F2);
        QVERIFY(!(f.gridModel()->flags(f.gridModel()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(f.gridModel()->flags(f.gridModel()->index(0, 2)) & Qt::ItemIsEditable);
        type(f, 0, 2, QStringLiteral("150"));
        type(f, 1, 3, QStringLiteral("150"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT sum(debit) FROM ledger")).toDouble(), 150.0);
        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 0, 2, QStringLiteral("99"));
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("would not equal its credits")));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT sum(debit) FROM ledger")).toDouble(), 150.0);
        // Refused, the correction stays on the screen in Update mode, to be put right.
        QCOMPARE(f.gridModel()->text(0, 2), QStringLiteral("99"));
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
        type(f, 0, 2, QStringLiteral("150"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(f.modeText(), QString());

        // Insert on the Posted cell of one side alone: refused on F4 as the amount was.
        sb.exec(test::kBook, QStringLiteral("UPDATE ledger SET posted = 1"));
        emit f.databases()->activated(0);
        QCOMPARE(f.gridModel()->text(1, 4), QStringLiteral("Yes"));
        QTest::keyClick(&f, Qt::Key_F2);
        QApplication::setActiveWindow(&f);
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.gridModel()->index(1, 4));
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        QCOMPARE(f.gridModel()->text(1, 4), QStringLiteral("No"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Sorry, the posted debits (150.00) of OR0000385 would not equal its posted credits (0.00).\n"
                                                  "Nothing was changed."));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT count(*) FROM ledger WHERE posted = 1")).toInt(), 2);
        QCOMPARE(f.gridModel()->text(1, 4), QStringLiteral("No"));
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
    }

    // Enter in a cell being typed stores it and moves to the next column (from the last one
    // back to the first, over hidden columns), in every view of the grid, and the keys after it
    // go on reaching the grid; before, the cell stayed current and the next text typed
    // overwrote it. The same in a window the window manager has not made active: its keys come
    // through the window's own focus (the application's is nowhere), where Enter was left to the
    // cell's editor, which took the keyboard with it as it closed.
    void enterStoresTheCellAndMovesOn_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("modeKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("typedColumn");
        QTest::addColumn<int>("nextColumn");
        QTest::addColumn<bool>("active");
        struct Case {
            const char* name;
            const char* entry;
            Qt::Key modeKey;
            const char* typed;
            int typedColumn, nextColumn;
        };
        const Case cases[] = {
            {"new credit card", "Credit Cards", Qt::Key_F1, "diners", 0, 1},
            {"credit card", "Credit Cards", Qt::Key_F2, "yy", 0, 1},
            {"HMO type, last column", "H.M.O. Type", Qt::Key_F2, "insurance", 1, 0},
            {"discount", "Discounts", Qt::Key_F2, "senior", 1, 2},
            {"whole chart", "Accounting Codes and Titles", Qt::Key_F2, "cash", 1, 2},
            {"group view, over hidden columns", "Accounting Codes (ASSETS-CURRENT)", Qt::Key_F2, "cash", 1, 4},
            {"new account of a group", "Accounting Codes (ASSETS-CURRENT)", Qt::Key_F1, "review four", 1, 4},
            {"sale entry", "Edit Cash Sales Entry", Qt::Key_F2, "160", 2, 3},
        };
        for (const bool active : {true, false})
            for (const Case& c : cases)
                QTest::addRow("%s%s", c.name, active ? "" : ", window not active")
                    << QString::fromLatin1(c.entry) << int(c.modeKey) << QString::fromLatin1(c.typed) << c.typedColumn
                    << c.nextColumn << active;
    }
    void enterStoresTheCellAndMovesOn()
    {
        QFETCH(QString, entry);
        QFETCH(int, modeKey);
        QFETCH(QString, typed);
        QFETCH(int, typedColumn);
        QFETCH(int, nextColumn);
        QFETCH(bool, active);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xChargeToType (code, description) VALUES ('01', 'HMO')"));
        sb.exec(test::kTarnFile,
                QStringLiteral("INSERT INTO xDiscount (code, description, discount) VALUES ('01', 'REGULAR', 10)"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'BPI')"));
        AdminForm f;
        open(f, sb, entry);
        if (!active) {
            QApplication::setActiveWindow(nullptr);
            QVERIFY(!QApplication::focusWidget());
        }
        // Keys as the window takes them: where its own focus is.
        const auto press = [&f](Qt::Key k) { QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, k); };
        press(Qt::Key(modeKey));
        QCOMPARE(f.grid()->currentIndex().column(), typedColumn);
        const int row = f.grid()->currentIndex().row();
        for (const QChar c : typed)
            QTest::keyClick(f.focusWidget(), c.toLatin1());
        QVERIFY(f.grid()->indexWidget(f.grid()->currentIndex()));  // the cell is being typed
        press(Qt::Key_Return);
        QCOMPARE(f.grid()->currentIndex().column(), nextColumn);
        QCOMPARE(f.grid()->currentIndex().row(), row);
        QVERIFY(!f.grid()->indexWidget(f.gridModel()->index(row, typedColumn)));
        QVERIFY2(f.gridModel()->text(row, typedColumn).contains(typed, Qt::CaseInsensitive),
                 qPrintable(f.gridModel()->text(row, typedColumn)));
        // The keyboard stays with the grid: the next Enter moves on again.
        QCOMPARE(f.focusWidget(), f.grid());
        press(Qt::Key_Return);
        QVERIFY(f.grid()->currentIndex().column() != nextColumn);
    }

    // The reproduction as the user keys it: a new card typed cell by cell with Enter between.
    // The new row is stored by F4, or as the user leaves it: Down from the last row too.
    void newCardTypedCellByCell_data()
    {
        QTest::addColumn<int>("leaveKey");
        QTest::newRow("F4") << int(Qt::Key_F4);
        QTest::newRow("Down") << int(Qt::Key_Down);
    }
    void newCardTypedCellByCell()
    {
        QFETCH(int, leaveKey);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("DELETE FROM xCards"));
        AdminForm f;
        open(f, sb, QStringLiteral("Credit Cards"));
        QTest::keyClick(&f, Qt::Key_F1);
        keys(QStringLiteral("visa"));
        key(Qt::Key_Return);
        keys(QStringLiteral("o'hara card"));
        key(Qt::Key_Return);
        key(Qt::Key(leaveKey));
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT cardtype || '/' || cardname FROM xCards")).toString(),
                 QStringLiteral("VISA/O`HARA CARD"));
    }

    // Only digits, the comma and the point reach a number cell as it is typed; the letters
    // are dropped then, not refused when the row is stored.
    void numberCellsTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("discount rate") << "Discounts" << 2 << "a1b2.5x"
                                       << "12.5";
        QTest::newRow("chart order") << "Accounting Codes and Titles" << 6 << "9x"
                                     << "9";
        QTest::newRow("chart order, letters after") << "Accounting Codes and Titles" << 6 << "12ab"
                                                    << "12";
        QTest::newRow("group order") << "Accounting Codes (ASSETS-CURRENT)" << 6 << "3,1 q"
                                     << "3,1";
        QTest::newRow("sale debit") << "Edit Cash Sales Entry" << 2 << "x12"
                                    << "12";
        QTest::newRow("sale credit") << "Edit Cash Sales Entry" << 3 << "1-5e0"
                                     << "150";
    }
    void numberCellsTakeDigitsOnly()
    {
        QFETCH(QString, entry);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile,
                QStringLiteral("INSERT INTO xDiscount (code, description, discount) VALUES ('01', 'REGULAR', 10)"));
        AdminForm f;
        open(f, sb, entry);
        QVERIFY(f.gridModel()->rowCount() > 0);
        QTest::keyClick(&f, Qt::Key_F2);
        f.grid()->setCurrentIndex(f.gridModel()->index(f.gridModel()->rowCount() - 1, column));
        keys(typed);
        auto* editor = qobject_cast<QLineEdit*>(f.grid()->indexWidget(f.grid()->currentIndex()));
        QVERIFY(editor);
        QCOMPARE(editor->text(), kept);
        QTest::keyClick(editor, Qt::Key_Escape);  // the cell left
        QVERIFY(!f.grid()->indexWidget(f.grid()->currentIndex()));
    }

    // A refused cell keeps the mode on, and while a mode is on only F4 is shown.
    void refusedCellKeepsOnlyF4_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        QTest::newRow("discount that is no number") << "Discounts" << 2 << "1.2.3"
                                                    << "";
        QTest::newRow("order that is no whole number") << "Accounting Codes and Titles" << 6 << "1.5"
                                                       << keptSaying(QStringLiteral("Sorry, the Order must be a whole number."));
    }
    void refusedCellKeepsOnlyF4()
    {
        QFETCH(QString, entry);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, says);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile,
                QStringLiteral("INSERT INTO xDiscount (code, description, discount) VALUES ('01', 'REGULAR', 10)"));
        AdminForm f;
        open(f, sb, entry);
        QTest::keyClick(&f, Qt::Key_F2);
        const size_t seen = sb.boxesSeen.size();
        type(f, 0, column, typed);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        if (!says.isEmpty())
            QCOMPARE(sb.lastBoxText(), says);
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(!f.buttonShown(i), qPrintable(QStringLiteral("F%1 shown").arg(i + 1)));
        QVERIFY(f.buttonShown(3));
        QVERIFY(f.gridModel()->flags(f.gridModel()->index(0, column)) & Qt::ItemIsEditable);
        // What was typed is kept in the cell's editor, opened again over it.
        QLineEdit* editor = keptEditor(f, 0, column);
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
        QVERIFY(markedKept(editor));
    }

    // The sale entry editor holds its corrections until F4, which checks the document's books
    // with all of them; leaving with corrections held asks: Yes stores them (refused as F4
    // refuses, and then the screen stays with them), No drops them, Cancel stays.
    void correctionsHeldWhenLeaving_data()
    {
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<bool>("balanced");  // both sides corrected
        QTest::addColumn<int>("answer");
        QTest::addColumn<double>("storedDebit");
        QTest::addColumn<bool>("stays");
        QTest::newRow("Esc, save") << "esc" << true << 1 << 120.0 << false;
        QTest::newRow("Esc, drop") << "esc" << true << 2 << 100.0 << false;
        QTest::newRow("Esc, stay") << "esc" << true << 3 << 100.0 << true;
        QTest::newRow("Esc, save refused") << "esc" << false << 1 << 100.0 << true;
        QTest::newRow("close label, save") << "close" << true << 1 << 120.0 << false;
        QTest::newRow("another database, save") << "database" << true << 1 << 120.0 << false;
        QTest::newRow("another database, stay") << "database" << true << 3 << 100.0 << true;
        QTest::newRow("another entry, drop") << "entry" << true << 2 << 100.0 << false;
        QTest::newRow("another entry, stay") << "entry" << true << 3 << 100.0 << true;
    }
    void correctionsHeldWhenLeaving()
    {
        QFETCH(QString, leaveBy);
        QFETCH(bool, balanced);
        QFETCH(int, answer);
        QFETCH(double, storedDebit);
        QFETCH(bool, stays);
        test::Sandbox sb;
        login(true);
        AdminForm f;
        const QString entry = QStringLiteral("Edit Cash Sales Entry");
        open(f, sb, entry);
        QTest::keyClick(&f, Qt::Key_F2);
        keys(QStringLiteral("120"));
        if (balanced) {
            f.grid()->setCurrentIndex(f.gridModel()->index(1, 3));
            keys(QStringLiteral("120"));
        }
        f.grid()->setCurrentIndex(f.gridModel()->index(0, 0));  // the user clicks another cell
        QCOMPARE(bookSum(sb, "debit"), 100.0);  // held, not stored yet
        const size_t seen = sb.boxesSeen.size();
        sb.answer(answer);
        if (leaveBy == QLatin1String("esc")) {
            key(Qt::Key_Escape);
        } else if (leaveBy == QLatin1String("close")) {
            f.close();
        } else if (leaveBy == QLatin1String("database")) {
            f.databases()->setCurrentIndex(1);
            emit f.databases()->activated(1);
        } else {
            f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Credit Cards")));
        }
        QVERIFY(sb.boxesSeen.size() > seen);
        const boxes::Request& asked = sb.boxesSeen[seen];
        QCOMPARE(asked.text,
                 QStringLiteral("\r\nDo you want to SAVE the corrections of OR0000385?\r\n\r\nYes = Save the Corrections\r\n"
                                "No = Drop the Corrections\r\nCancel = Go back to the Corrections"));
        QCOMPARE(asked.buttons.size(), 3);
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(bookSum(sb, "debit"), storedDebit);
        QCOMPARE(bookSum(sb, "credit"), balanced ? storedDebit : 100.0);
        if (!stays) {
            if (leaveBy == QLatin1String("database"))
                QCOMPARE(f.databases()->currentIndex(), 1);
            else if (leaveBy == QLatin1String("entry"))
                QCOMPARE(f.entries()->currentText(), QStringLiteral("Credit Cards"));
            else
                QVERIFY(!f.isVisible());
            return;
        }
        // Stayed: the same view, the corrections still held; F4 stores them when they balance.
        QVERIFY(f.isVisible());
        QCOMPARE(f.entries()->currentText(), entry);
        QCOMPARE(f.databases()->currentIndex(), 0);
        QCOMPARE(f.gridModel()->text(0, 2), QStringLiteral("120"));
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
        if (!balanced) {
            QVERIFY(sb.lastBoxText().contains(QStringLiteral("would not equal its credits")));
            return;
        }
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(bookSum(sb, "debit"), 120.0);
        QCOMPARE(bookSum(sb, "credit"), 120.0);
    }

    // A refused amount puts back that cell only; the corrections held for the others stay.
    void refusedAmountKeepsTheOtherCorrections()
    {
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, QStringLiteral("Edit Cash Sales Entry"));
        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 0, 2, QStringLiteral("120"));
        type(f, 1, 3, QStringLiteral("1.2.0"));
        QVERIFY(!sb.lastBoxText().isEmpty());
        QCOMPARE(f.gridModel()->text(1, 3), QStringLiteral("100.00"));
        QCOMPARE(f.gridModel()->text(0, 2), QStringLiteral("120"));
        type(f, 1, 3, QStringLiteral("120"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(bookSum(sb, "debit"), 120.0);
        QCOMPARE(bookSum(sb, "credit"), 120.0);
    }

    // Corrections made on a sale's lines that another workstation changed meanwhile are refused
    // by F4, and held again over the lines as they are now, marked, for F4 to store; those of
    // a line that went are offered for copying, also when another line took its row since.
    void saleCorrectionsKeptOverChangedLines_data()
    {
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QString>("gone");  // the line that went, or none
        // Both sides changed, so that the books still balance: a change of an amount the
        // corrections write is a conflict; one of a line's text alone is not (the conflicts' test).
        QTest::newRow("a line changed") << QStringList{"UPDATE ledger SET credit = 110 WHERE description = 'LAB'",
                                                       "UPDATE ledger SET debit = 110 WHERE description = 'CASH'"}
                                        << "";
        QTest::newRow("a line removed") << QStringList{"DELETE FROM ledger WHERE description = 'CASH'"} << "CASH";
        QTest::newRow("a line removed, another in its row")
            << QStringList{"DELETE FROM ledger WHERE description = 'LAB'",
                           "INSERT INTO ledger (refno, fscode, description, debit, credit, posted) "
                           "VALUES ('OR0000385', '5102', 'XRAY', 0, 100, 1)"}
            << "LAB";
    }
    void saleCorrectionsKeptOverChangedLines()
    {
        QFETCH(QStringList, elsewhere);
        QFETCH(QString, gone);
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, QStringLiteral("Edit Cash Sales Entry"));
        const qint64 lab = sb.value(test::kBook, "SELECT rowid FROM ledger WHERE description = 'LAB'").toLongLong();
        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 0, 2, QStringLiteral("120"));
        type(f, 1, 3, QStringLiteral("120"));
        for (const QString& sql : elsewhere)
            sb.exec(test::kBook, sql);
        if (gone == "LAB")
            QCOMPARE(sb.value(test::kBook, "SELECT rowid FROM ledger WHERE description = 'XRAY'").toLongLong(), lab);
        const size_t seen = sb.boxesSeen.size();
        const double now = gone.isEmpty() ? 110.0 : 100.0;
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(bookSum(sb, "credit"), now);
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
        if (!gone.isEmpty()) {
            // The correction of the line that went is offered, in words that say so; the other
            // is kept over its line, and none over the line that took the row.
            const QString offered = gone == "CASH" ? QStringLiteral("Debit: 120.00") : QStringLiteral("Credit: 120.00");
            bool told = false;
            for (size_t i = seen; i < sb.boxesSeen.size(); ++i)
                if (sb.boxesSeen[i].kind == boxes::Request::Information && sb.boxesSeen[i].input == offered) {
                    told = true;
                    QVERIFY2(sb.boxesSeen[i].text.contains("the line " + gone + " of OR0000385 is no longer there"),
                             qPrintable(sb.boxesSeen[i].text));
                }
            QVERIFY(told);
            for (int r = 0; r < f.gridModel()->rowCount(); ++r) {
                const QString line = f.gridModel()->text(r, 0).trimmed();
                QCOMPARE(f.gridModel()->kept(r, 2), line == "CASH");
                QCOMPARE(f.gridModel()->kept(r, 3), line == "LAB");
                QCOMPARE(f.gridModel()->text(r, line == "CASH" ? 2 : 3), line == "XRAY" ? QString("100.00") : QString("120.00"));
            }
            if (gone == "CASH") {
                QCOMPARE(f.gridModel()->rowCount(), 1);
                return;
            }
            // The debit kept, F4 stores it alone: the books would not balance, and the line
            // that took the row keeps its credit.
            QTest::keyClick(&f, Qt::Key_F4);
            QVERIFY2(sb.lastBoxText().contains("would not equal its credits"), qPrintable(sb.lastBoxText()));
            QCOMPARE(sb.value(test::kBook, "SELECT credit FROM ledger WHERE description = 'XRAY'").toDouble(), 100.0);
            return;
        }
        QCOMPARE(bookSum(sb, "debit"), now);
        QVERIFY(sb.lastBoxText().endsWith(ui::KeptInputSentence()));
        QCOMPARE(f.gridModel()->text(0, 2), QStringLiteral("120.00"));
        QCOMPARE(f.gridModel()->text(1, 3), QStringLiteral("120.00"));
        QVERIFY(f.gridModel()->kept(0, 2) && f.gridModel()->kept(1, 3));
        QCOMPARE(f.gridModel()->data(f.gridModel()->index(0, 2), Qt::BackgroundRole).value<QColor>(), ui::KeptColour());
        QCOMPARE(f.gridModel()->data(f.gridModel()->index(0, 2), Qt::ToolTipRole).toString(), ui::KeptTip(QStringLiteral("110.00")));
        // Looked at and stored by F4 again, over the lines as they are now.
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(bookSum(sb, "debit"), 120.0);
        QCOMPARE(bookSum(sb, "credit"), 120.0);
    }

    // The chart's Yes/No cells carry their buttons: a click on the button toggles in Update
    // mode, a click beside it only picks the cell.
    void chartFlagButton()
    {
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, QStringLiteral("Accounting Codes and Titles"));
        QTest::keyClick(&f, Qt::Key_F2);
        const int row = 0;
        const QString code = f.gridModel()->text(row, 0);
        const auto nature = [&] {
            return sb.value(test::kMainAcct, QStringLiteral("SELECT nature FROM fscodes WHERE code = ?"), {code}).toInt();
        };
        const int before = nature();
        const QRect cell = f.grid()->visualRect(f.gridModel()->index(row, 7));
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, cell.height() / 2));
        QCOMPARE(f.grid()->currentIndex(), f.gridModel()->index(row, 7));
        QCOMPARE(nature(), before);
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, ui::CellButtonDelegate::ButtonRect(cell).center());
        QCOMPARE(nature(), before ? 0 : 1);
        QCOMPARE(f.gridModel()->text(row, 7), before ? QStringLiteral("No") : QStringLiteral("Yes"));
    }

    void browserRefusalShowsTheFirstEntry()
    {
        test::Sandbox sb;
        login(true);
        const QString good = sb.root() + QStringLiteral("browse.mdb");
        db::Connection::create(good).exec(QStringLiteral("CREATE TABLE items (code TEXT)"));
        db::Connection::open(good).exec(QStringLiteral("INSERT INTO items VALUES ('A'), ('B')"));
        QString picked;
        const auto picker = qScopeGuard([saved = AdminForm::FilePicker()] { AdminForm::FilePicker() = saved; });
        AdminForm::FilePicker() = [&picked](QWidget*) { return picked; };
        AdminForm f;
        f.show();
        const int browse = f.entries()->findText(QStringLiteral("Browse Database"));
        const int firstRows = f.gridModel()->rowCount();
        QVERIFY(f.gridModel()->columnCount() > 0);

        // The system database and the log book are refused and the list's first entry is
        // shown, not an empty grid.
        // So is a damaged copy, whose first table reads as if it were empty.
        const QString damaged = sb.root() + QStringLiteral("damaged.mdb");
        {
            db::Connection c = db::Connection::create(damaged);
            c.exec(QStringLiteral("CREATE TABLE items (code TEXT)"));
            c.exec(QStringLiteral("CREATE INDEX items_code ON items (code)"));
            c.exec(QStringLiteral("INSERT INTO items VALUES ('A'), ('B')"));
        }
        QVERIFY(test::LoseTableRows(damaged, QStringLiteral("items")));
        const struct {
            QString file;
            QString says;
        } refused[] = {{sb.path(test::kSystem), QStringLiteral("The system database cannot be opened here.")},
                       {sb.path(files::Rel(files::Db::Logger)), QStringLiteral("The log book cannot be opened here.")},
                       {damaged, QDir::toNativeSeparators(damaged) + QStringLiteral(" could not be read: the file is damaged "
                                                                                     "(wrong # of entries in index items_code).")}};
        for (const auto& r : refused) {
            picked = r.file;
            f.entries()->setCurrentIndex(browse);
            QCOMPARE(sb.lastBoxText(), r.says);
            QCOMPARE(f.entries()->currentIndex(), 0);
            QCOMPARE(f.gridModel()->columnCount(), 2);
            QCOMPARE(f.gridModel()->rowCount(), firstRows);
        }

        // No file chosen: the grid stays empty; choosing the same entry again asks again.
        picked.clear();
        f.entries()->setCurrentIndex(browse);
        QCOMPARE(f.gridModel()->columnCount(), 0);
        picked = good;
        sb.answerInput(QStringLiteral("select * from items"));
        // The user opens the list and picks the shown entry once more.
        QCoreApplication::processEvents();
        f.entries()->showPopup();
        QTest::keyClick(f.entries()->view(), Qt::Key_Return);
        QCOMPARE(f.entries()->currentIndex(), browse);
        QCOMPARE(f.gridModel()->rowCount(), 2);
        QCOMPARE(f.gridModel()->text(1, 0), QStringLiteral("B"));
    }

    // A browsed file's decimal column shows amounts and stores what is typed as a number; a
    // text another program wrote shows without the controls that would reorder it.
    void browserShowsAmountsAndForeignText()
    {
        test::Sandbox sb;
        login(true);
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        db::Connection::create(file).exec(QStringLiteral("CREATE TABLE items (code TEXT, price REAL, qty INTEGER)"));
        db::Connection::open(file).exec(QStringLiteral("INSERT INTO items VALUES ('A', 20, 3), (?, 1234.5, 1), ('C', 'free', 2)"),
                                        {QStringLiteral("\u202Eend LIVE")});
        const auto picker = qScopeGuard([saved = AdminForm::FilePicker()] { AdminForm::FilePicker() = saved; });
        AdminForm::FilePicker() = [&file](QWidget*) { return file; };
        AdminForm f;
        f.show();
        sb.answerInput(QStringLiteral("select * from items"));
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Browse Database")));
        QCOMPARE(f.gridModel()->rowCount(), 3);
        const struct {
            int row, column;
            QString shown;
        } cells[] = {{0, 1, QStringLiteral("20.00")}, {1, 1, QStringLiteral("1,234.50")}, {2, 1, QStringLiteral("free")},
                     {0, 2, QStringLiteral("3.00")},  {1, 0, QStringLiteral("end LIVE")}};
        for (const auto& c : cells)
            QCOMPARE(f.gridModel()->text(c.row, c.column), c.shown);
        QCOMPARE(f.gridModel()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 0, 1, QStringLiteral("1,500.25"));
        db::Connection c = db::Connection::open(file, true);
        QCOMPARE(c.value(QStringLiteral("SELECT typeof(price) || ' ' || price FROM items WHERE code = 'A'")).toString(),
                 QStringLiteral("real 1500.25"));
    }

    // Each view shows its own columns: none stays hidden because a group of the chart of
    // accounts, which hides the code and two more, was shown before it.
    void everyViewShowsItsColumns_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("discounts") << "Discounts" << QStringList{"code", " Description", "Discount "};
        QTest::newRow("credit cards") << "Credit Cards" << QStringList{" Credit Card Type", " Credit Card Name"};
        QTest::newRow("clinic headers") << "Clinic Headers 1" << QStringList{" Company Name", " Address", " Tel. No.", " TIN No."};
        QTest::newRow("HMO types") << "H.M.O. Type" << QStringList{"code", " Type"};
        QTest::newRow("the whole chart") << "Accounting Codes and Titles"
                                         << QStringList{"code", " Description", "Real Account", " Group 1", " Group 2", " Group 3",
                                                        "Order ", "Nature"};
        QTest::newRow("another group") << "Accounting Codes (EQUITY)"
                                       << QStringList{" Description", " Group 2", " Group 3", "Order ", "Nature"};
        QTest::newRow("a database browsed") << "Browse Database" << QStringList{"code", "name", "price"};
    }
    void everyViewShowsItsColumns()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, shown);
        test::Sandbox sb;
        login(true);
        const QString browsed = sb.root() + QStringLiteral("browse.mdb");
        db::Connection::create(browsed).exec(QStringLiteral("CREATE TABLE items (code TEXT, name TEXT, price REAL)"));
        const auto picker = qScopeGuard([saved = AdminForm::FilePicker()] { AdminForm::FilePicker() = saved; });
        AdminForm::FilePicker() = [&browsed](QWidget*) { return browsed; };
        sb.answerInput(QStringLiteral("select * from items"));
        AdminForm f;
        f.show();
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Accounting Codes (ASSETS-CURRENT)")));
        QVERIFY(f.grid()->isColumnHidden(0));
        f.entries()->setCurrentIndex(f.entries()->findText(entry));
        QCOMPARE(f.entries()->currentText(), entry);
        QStringList seen;
        for (int c = 0; c < f.gridModel()->columnCount(); ++c)
            if (!f.grid()->isColumnHidden(c))
                seen << f.gridModel()->caption(c);
        QCOMPARE(seen, shown);
        // Its columns take the widths of its own layout, as on a fresh screen: the grid's width
        // filled or more, and no column narrower than its texts.
        int total = 0;
        for (int c = 0; c < f.gridModel()->columnCount(); ++c)
            if (!f.grid()->isColumnHidden(c)) {
                total += f.grid()->columnWidth(c);
                QVERIFY(f.grid()->columnWidth(c) >= f.grid()->horizontalHeader()->sectionSizeHint(c));
            }
        if (entry != QLatin1String("Browse Database"))
            // (less the room its scroll bar takes when the rows outgrow it)
            QVERIFY2(total >= f.grid()->viewport()->width() - f.grid()->verticalScrollBar()->sizeHint().width() - 4,
                     qPrintable(QStringLiteral("%1 of %2").arg(total).arg(f.grid()->viewport()->width())));
    }

    // Every view lays out its columns by its table: a fixed width as given, a share of what the
    // fixed ones leave; and no column is narrower than its texts (a long group title, the
    // figures of a large sale, an address).
    void columnsFollowTheLayoutTables_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("twips");          // a fixed width; 0: a share
        QTest::addColumn<double>("share");
        QTest::addColumn<QList<int>>("sharing");  // the columns that share the rest
        QTest::newRow("discount description") << "Discounts" << 1 << 0 << 0.84 << QList<int>{0, 1, 2};
        QTest::newRow("discount rate") << "Discounts" << 2 << 0 << 0.10 << QList<int>{0, 1, 2};
        QTest::newRow("card name") << "Credit Cards" << 1 << 0 << 0.65 << QList<int>{0, 1};
        QTest::newRow("HMO type") << "H.M.O. Type" << 1 << 0 << 0.94 << QList<int>{0, 1};
        QTest::newRow("header address") << "Clinic Headers 1" << 1 << 5000 << 0.0 << QList<int>{};
        QTest::newRow("header telephone") << "Clinic Headers 1" << 2 << 3000 << 0.0 << QList<int>{};
        QTest::newRow("group 2 of a group") << "Accounting Codes (EQUITY)" << 4 << 4000 << 0.0 << QList<int>{};
        QTest::newRow("group 3 of a group, long") << "Accounting Codes (EQUITY)" << 5 << 4000 << 0.0 << QList<int>{};
        QTest::newRow("title in the whole chart") << "Accounting Codes and Titles" << 1 << 4500 << 0.0 << QList<int>{};
        QTest::newRow("sale debit") << "Edit Cash Sales Entry" << 2 << 1500 << 0.0 << QList<int>{};
        QTest::newRow("sale credit") << "Edit Cash Sales Entry" << 3 << 1500 << 0.0 << QList<int>{};
        QTest::newRow("sale line description") << "Edit Cash Sales Entry" << 0 << 0 << 0.75 << QList<int>{0, 1};
        QTest::newRow("browsed number") << "Browse Database" << 1 << 1500 << 0.0 << QList<int>{};
        QTest::newRow("browsed date") << "Browse Database" << 2 << 2500 << 0.0 << QList<int>{};
        QTest::newRow("browsed flag") << "Browse Database" << 3 << 1200 << 0.0 << QList<int>{};
    }
    void columnsFollowTheLayoutTables()
    {
        QFETCH(QString, entry);
        QFETCH(int, column);
        QFETCH(int, twips);
        QFETCH(double, share);
        QFETCH(QList<int>, sharing);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xDiscount (code, description, discount) VALUES ('01', 'REGULAR', 10)"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xChargeToType (code, description) VALUES ('01', 'HMO')"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'GOLD')"));
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO fscodes (code, description, realaccount, group1, group2, group3, sortorder, nature) "
                                                "VALUES ('3199', 'RESERVES', 1, 'EQUITY', 'CAPITAL', "
                                                "'Long term reserves for the expansion of the clinic building', 3199, 0)"));
        db::Connection::open(SimpleTableOf(QStringLiteral("Clinic Headers 1"))->path)
            .exec(QStringLiteral("INSERT INTO headers (company, address, telnos, tinno) VALUES ('TARNHOLT', 'MAIN ST', '555', '1')"));
        const char* insert = "INSERT INTO ledger (refno, fscode, description, debit, credit, posted) VALUES (?, ?, ?, ?, ?, 1)";
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "1102", "CARD", 12345678.9, 0.0});
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "5103", "X-RAY", 0.0, 12345678.9});
        const BrowsedFile browsed(sb, entry, QStringLiteral("visits"), QStringLiteral("name TEXT, fee CURRENCY, seen DATETIME, paid BOOLEAN"),
                                  QStringLiteral("('A', 1, '2026-12-01 10:00:00', 1)"));
        AdminForm f;
        open(f, sb, entry);
        QVERIFY(f.gridModel()->rowCount() > 0);
        const QTableView* g = f.grid();
        const auto content = [g](int c) {
            return std::max(static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(c), g->horizontalHeader()->sectionSizeHint(c));
        };
        for (int c = 0; c < f.gridModel()->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                QVERIFY2(g->columnWidth(c) >= content(c), qPrintable(f.gridModel()->caption(c)));
        if (twips > 0) {
            QCOMPARE(g->columnWidth(column), std::max(ui::Px(twips), content(column)));
            return;
        }
        int shared = 0;
        for (int c : sharing)
            shared += g->columnWidth(c);
        QVERIFY2(std::abs(double(g->columnWidth(column)) / shared - share) < 0.02,
                 qPrintable(QStringLiteral("%1 of %2").arg(g->columnWidth(column)).arg(shared)));
    }

    // Once a typed cell or a new row is stored, the grid shows what the file holds: the
    // cleaned upper-case text of a reference table, an amount as amounts show; the chart of
    // accounts and the browser keep the case.
    void gridShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("modeKey");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("card name") << "Credit Cards" << int(Qt::Key_F2) << 1 << "test o'disc" << "TEST O`DISC";
        QTest::newRow("new card, row left") << "Credit Cards" << int(Qt::Key_F1) << 1 << "test o'disc" << "TEST O`DISC";
        QTest::newRow("discount rate") << "Discounts" << int(Qt::Key_F2) << 2 << "12a.5x" << "12.50";
        QTest::newRow("discount description") << "Discounts" << int(Qt::Key_F2) << 1 << "senior's" << "SENIOR`S";
        QTest::newRow("account title") << "Accounting Codes and Titles" << int(Qt::Key_F2) << 1 << "o'neil fund" << "o`neil fund";
        QTest::newRow("browsed text") << "Browse Database" << int(Qt::Key_F2) << 0 << "it's" << "it`s";
        QTest::newRow("browsed amount") << "Browse Database" << int(Qt::Key_F2) << 1 << "1500" << "1,500.00";
    }
    void gridShowsWhatIsStored()
    {
        QFETCH(QString, entry);
        QFETCH(int, modeKey);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xDiscount (code, description, discount) VALUES ('01', 'REGULAR', 10)"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'GOLD')"));
        const BrowsedFile browsed(sb, entry, QStringLiteral("items"), QStringLiteral("code TEXT, price REAL"), QStringLiteral("('A', 20)"));
        AdminForm f;
        open(f, sb, entry);
        const size_t seen = sb.boxesSeen.size();
        QTest::keyClick(&f, Qt::Key(modeKey));
        const int row = modeKey == int(Qt::Key_F1) ? f.gridModel()->rowCount() - 1 : 0;
        f.grid()->setCurrentIndex(f.gridModel()->index(row, column));
        keys(typed);
        key(Qt::Key_Return);
        if (modeKey == int(Qt::Key_F1))
            key(Qt::Key_Down);  // the new row is stored as the user leaves it
        QCOMPARE(sb.boxesSeen.size(), seen);
        QCOMPARE(f.gridModel()->text(row, column), shown);
        // What a reload shows is what the grid showed.
        QTest::keyClick(&f, Qt::Key_F4);
        bool found = false;
        for (int r = 0; r < f.gridModel()->rowCount(); ++r)
            found = found || f.gridModel()->text(r, column) == shown;
        QVERIFY(found);
    }

    // The browser's grid names its statement; a value a field cannot hold is refused with the
    // field named and nothing is written, and the grid shows the stored value again.
    void browserRefusesWhatAFieldCannotHold()
    {
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000006', '200', 'CASH', 80)"));
        const QString library = sb.path(test::kTarnFile);
        const auto picker = qScopeGuard([saved = AdminForm::FilePicker()] { AdminForm::FilePicker() = saved; });
        AdminForm::FilePicker() = [&library](QWidget*) { return library; };
        const QString sql = QStringLiteral("select rates from xLabRate where code='000006' and roomcode='200'");
        sb.answerInput(sql);
        AdminForm f;
        QCOMPARE(f.gridCaption(), QString());
        open(f, sb, QStringLiteral("Browse Database"));
        QCOMPARE(f.gridCaption(), QStringLiteral("SQL Command: ") + sql);
        QCOMPARE(f.gridModel()->text(0, 0), QStringLiteral("80.00"));
        QTest::keyClick(&f, Qt::Key_F2);
        sb.answer(0);
        f.grid()->setCurrentIndex(f.gridModel()->index(0, 0));
        keys(QStringLiteral("1x50"));
        key(Qt::Key_Return);
        QCOMPARE(sb.lastBoxText(),
                 keptSaying(QStringLiteral("Sorry, rates holds numbers: \"1x50\" cannot be stored in it.\nNothing was changed.")));
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT typeof(rates) || ' ' || rates FROM xLabRate")).toString(),
                 QStringLiteral("real 80.0"));
        QCOMPARE(f.gridModel()->text(0, 0), QStringLiteral("80.00"));
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
        QLineEdit* editor = keptEditor(f, 0, 0);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("1x50"));
        // Another entry empties the caption.
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Credit Cards")));
        QCOMPARE(f.gridCaption(), QString());
    }

    // A new row the file refused stays the new row, shown as not stored: typing into it
    // stores nothing (no "no longer there"), and leaving it once corrected stores it.
    void refusedNewRowStaysUnstored_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("fixedColumn");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("discounts") << "Discounts" << 2 << "5";
        QTest::newRow("browser") << "Browse Database" << 0 << "B";
    }
    void refusedNewRowStaysUnstored()
    {
        QFETCH(QString, entry);
        QFETCH(int, fixedColumn);
        QFETCH(QString, fixed);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("DELETE FROM xDiscount"));
        sb.exec(test::kTarnFile,
                QStringLiteral("INSERT INTO xDiscount (code, description, discount) VALUES ('01', 'REGULAR', 10)"));
        const BrowsedFile file(sb, entry, QStringLiteral("items"), QStringLiteral("code TEXT NOT NULL UNIQUE, label TEXT"),
                               QStringLiteral("('A', 'first')"));
        const bool browser = entry == QLatin1String("Browse Database");
        const QString table = browser ? sb.root() + QStringLiteral("browse.mdb") : sb.path(test::kTarnFile);
        const auto count = [&] {
            return db::Connection::open(table, true)
                .value(browser ? QStringLiteral("SELECT count(*) FROM items") : QStringLiteral("SELECT count(*) FROM xDiscount"))
                .toInt();
        };
        AdminForm f;
        open(f, sb, entry);
        QCOMPARE(f.gridModel()->rowCount(), 1);
        QTest::keyClick(&f, Qt::Key_F1);
        const int row = f.gridModel()->rowCount() - 1;
        QCOMPARE(row, 1);
        // A code already there (the browser's unique code) or a discount that is no number.
        type(f, row, 0, browser ? QStringLiteral("A") : QStringLiteral("02"));
        type(f, row, 1, QStringLiteral("senior"));
        if (!browser)
            type(f, row, 2, QStringLiteral("ten"));
        f.grid()->setFocus();
        key(Qt::Key_Down);
        const QString refusal = sb.lastBoxText();
        // SQLite's reason, without the statement that met it.
        QCOMPARE(refusal, browser ? QStringLiteral("The row was NOT stored: UNIQUE constraint failed: items.code")
                                  : QStringLiteral("Sorry, Discount holds numbers: \"TEN\" cannot be stored in it.\nNothing was changed."));
        QCOMPARE(count(), 1);
        QVERIFY(f.gridModel()->unstored(row));
        QCOMPARE(f.gridModel()->headerData(row, Qt::Vertical).toString(), QStringLiteral("*"));
        QCOMPARE(f.modeText(), QStringLiteral("Add Mode..."));
        // Typed into again: still the new row, nothing stored nor looked for.
        type(f, row, 1, QStringLiteral("senior citizen"));
        QCOMPARE(sb.lastBoxText(), refusal);
        QCOMPARE(count(), 1);
        // A click on the other row keeps the cursor on the refused one.
        f.grid()->setCurrentIndex(f.gridModel()->index(0, 1));
        QTest::qWait(20);
        QCOMPARE(f.grid()->currentIndex().row(), row);
        type(f, row, fixedColumn, fixed);
        f.grid()->setFocus();
        key(Qt::Key_Down);
        QCOMPARE(count(), 2);
        QVERIFY(!f.gridModel()->unstored(row));
        QCOMPARE(f.gridModel()->headerData(row, Qt::Vertical).toString(), QStringLiteral("2"));
        // Typed into now, the stored row changes.
        type(f, row, 1, QStringLiteral("pwd"));
        QCOMPARE(db::Connection::open(table, true)
                     .value(browser ? QStringLiteral("SELECT label FROM items WHERE code = 'B'")
                                    : QStringLiteral("SELECT description FROM xDiscount WHERE code = '02'"))
                     .toString(),
                 browser ? QStringLiteral("pwd") : QStringLiteral("PWD"));
    }

    // The whole chart: a row just added is found by the code it was stored with, and then by
    // the code it was changed to; after F4 and F1 again its code is typed as any other's.
    void justAddedAccountTakesANewCode()
    {
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, QStringLiteral("Accounting Codes and Titles"));
        QTest::keyClick(&f, Qt::Key_F1);
        const int row = f.gridModel()->rowCount() - 1;
        type(f, row, 0, QStringLiteral("7150"));
        type(f, row, 1, QStringLiteral("Travel"));
        type(f, row, 3, QStringLiteral("EXPENSES"));
        type(f, row, 4, QStringLiteral("OPERATING"));
        f.grid()->setFocus();
        key(Qt::Key_Down);
        const auto codes = [&] {
            return sb
                .value(
                    test::kMainAcct,
                    QStringLiteral("SELECT group_concat(code || ' ' || description) FROM fscodes WHERE code IN ('7150', '7151')"))
                .toString();
        };
        QCOMPARE(codes(), QStringLiteral("7150 Travel"));
        const int boxes = int(sb.boxesSeen.size());
        type(f, row, 0, QStringLiteral("7151"));
        QCOMPARE(codes(), QStringLiteral("7151 Travel"));
        type(f, row, 1, QStringLiteral("Travel and meals"));
        QCOMPARE(codes(), QStringLiteral("7151 Travel and meals"));
        QCOMPARE(int(sb.boxesSeen.size()), boxes);

        QTest::keyClick(&f, Qt::Key_F4);
        QTest::keyClick(&f, Qt::Key_F1);
        int stored = -1;
        for (int r = 0; r < f.gridModel()->rowCount(); ++r)
            if (f.gridModel()->text(r, 0) == QStringLiteral("7151"))
                stored = r;
        QVERIFY(stored >= 0);
        QVERIFY(f.gridModel()->flags(f.gridModel()->index(stored, 0)) & Qt::ItemIsEditable);
        type(f, stored, 0, QStringLiteral("7152"));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT description FROM fscodes WHERE code = '7152'")).toString(),
                 QStringLiteral("Travel and meals"));
    }

    // A report header line typed alone is stored alone (in capitals); the lines not typed stay
    // as they are stored.
    void headerCellTypedAloneStoredAlone()
    {
        test::Sandbox sb;
        login(true);
        const QString headers = SimpleTableOf(QStringLiteral("Clinic Headers 2"))->path;
        db::Connection::open(headers).exec(QStringLiteral("DELETE FROM headers"));
        db::Connection::open(headers).exec(QStringLiteral(
            "INSERT INTO headers (company, address, telnos, tinno) VALUES ('Clinic of the Sea', 'Main St.', '555-0100', '123')"));
        AdminForm f;
        open(f, sb, QStringLiteral("Clinic Headers 2"));
        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 0, 1, QStringLiteral("av. o'higgins"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(db::Connection::open(headers, true)
                     .value(QStringLiteral("SELECT company || '|' || address || '|' || telnos FROM headers"))
                     .toString(),
                 QStringLiteral("Clinic of the Sea|AV. O`HIGGINS|555-0100"));
    }

    // The browser's grid reads its rows as it shows them: it knows how many the statement gave,
    // Ctrl+End shows the last ones at once, and a row far down is edited by its identity.
    void browserReadsRowsAsShown()
    {
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, 5000);
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        // The first rows at once; the grid grows as the rest are kept.
        QVERIFY(f.gridModel()->rowCount() >= 200);
        QCOMPARE(f.gridModel()->text(0, 1), QStringLiteral("row 1"));
        QTRY_COMPARE(f.gridModel()->rowCount(), 5000);
        f.grid()->setCurrentIndex(f.gridModel()->index(0, 0));
        QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(f.grid()->currentIndex().row(), 4999);
        QCOMPARE(f.gridModel()->text(4999, 1), QStringLiteral("row 5000"));
        QCOMPARE(f.gridModel()->text(4320, 1), QStringLiteral("row 4321"));
        QVERIFY(f.buttonShown(1));
        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 4320, 1, QStringLiteral("edited"));
        QCOMPARE(db::Connection::open(file, true).value(QStringLiteral("SELECT n FROM counted WHERE label = 'edited'")).toInt(),
                 4321);
        QCOMPARE(f.gridModel()->text(4320, 1), QStringLiteral("edited"));

        // A column head offers the first statement ordered by it: the rows come in its order.
        sb.answerInput(QStringLiteral("select * from counted order by [label] desc"));
        QTest::keyClick(&f, Qt::Key_F4);
        f.grid()->horizontalHeader()->sectionClicked(1);
        QCOMPARE(f.gridCaption(), QStringLiteral("SQL Command: select * from counted order by [label] desc"));
        QCOMPARE(f.gridModel()->rowCount(), 5000);
        QCOMPARE(f.gridModel()->text(0, 1), QStringLiteral("row 999"));
        QCOMPARE(f.gridModel()->text(4999, 1), QStringLiteral("edited"));
    }

    // Ctrl+End at once, while the rest of a long table's rows are still being kept: the grid
    // stands on the statement's last row, not on the last one kept so far.
    void browserCtrlEndAtOnceReachesTheLastRow()
    {
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, 300000);
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.gridModel()->index(0, 0));
        QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(f.grid()->currentIndex().row(), 299999);
        QCOMPARE(f.gridModel()->text(299999, 1), QStringLiteral("row 300000"));
    }

    // A long statement, or one that waits for another workstation holding the file, runs with
    // the screen alive: Esc stops it and the grid keeps the rows it showed, without a word.
    void browserStatementStoppedByEsc_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("a long statement") << false;
        QTest::newRow("the file held by another workstation") << true;
    }
    void browserStatementStoppedByEsc()
    {
        QFETCH(bool, held);
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, QStringLiteral("Browse Database"), QStringLiteral("items"), QStringLiteral("code TEXT"),
                                  QStringLiteral("('A'), ('B')"));
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QCOMPARE(f.gridModel()->rowCount(), 2);
        const size_t boxes = sb.boxesSeen.size();
        db::Connection holder = db::Connection::open(sb.root() + QStringLiteral("browse.mdb"));
        if (held)
            holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        // Esc goes where the keyboard is, as the display sends it: the window holds it while the
        // work runs, whatever had it before (a question just closed leaves it nowhere).
        QPointer<QWidget> keyboard;
        QTimer::singleShot(400, &f, [&f, &keyboard] {
            keyboard = QApplication::focusWidget();
            QTest::keyClick(keyboard ? keyboard.data() : &f, Qt::Key_Escape);
        });
        QElapsedTimer t;
        t.start();
        sb.answerInput(held ? QStringLiteral("select * from items order by [code] desc")
                            : QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < 1000000000) "
                                             "select max(i) from k"));
        f.grid()->horizontalHeader()->sectionClicked(0);
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(keyboard.data(), static_cast<QWidget*>(&f));
        if (held)
            holder.exec(QStringLiteral("ROLLBACK"));
        QVERIFY(f.isVisible());
        QCOMPARE(sb.boxesSeen.size(), held ? boxes : boxes + 1);  // the question alone, when it was asked
        QCOMPARE(f.gridCaption(), QStringLiteral("SQL Command: select * from items"));
        QCOMPARE(f.gridModel()->rowCount(), 2);
        QCOMPARE(f.gridModel()->text(1, 0), QStringLiteral("B"));
    }

    // F4 leaves Update Mode and runs the statement again; while another workstation holds the
    // file the notice says that the run waits for it, Esc ends the wait within a second, the
    // screen's thread never stands still for half a second, and the grid keeps its rows.
    void browserRunAgainWaitsWithTheScreenAlive()
    {
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, 3000);
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QTRY_COMPARE(f.gridModel()->rowCount(), 3000);
        QTest::keyClick(&f, Qt::Key_F2);
        const test::ShortWait wait(2000);  // the pages' wait after it gives up soon
        db::Connection holder = db::Connection::open(file);
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QElapsedTimer beat;
        qint64 longest = 0;
        QTimer heart;
        heart.setInterval(10);
        connect(&heart, &QTimer::timeout, &f, [&] { longest = std::max(longest, beat.restart()); });
        QString said;
        QElapsedTimer sinceEsc;
        QTimer esc;
        esc.setInterval(20);
        connect(&esc, &QTimer::timeout, &f, [&] {
            if (!said.isEmpty() || !f.notice().startsWith(QStringLiteral("Waiting")))
                return;
            said = f.notice();
            sinceEsc.start();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&f), Qt::Key_Escape);
        });
        beat.start();
        heart.start();
        esc.start();
        QTest::keyClick(&f, Qt::Key_F4);
        const qint64 stopped = sinceEsc.isValid() ? sinceEsc.elapsed() : -1;
        QTRY_VERIFY_WITH_TIMEOUT(f.notice().isEmpty() || !f.notice().startsWith(QStringLiteral("Running")), 2000);
        QTest::qWait(300);
        heart.stop();
        esc.stop();
        holder.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(said, QStringLiteral("Waiting for another workstation, which is using browse.mdb: the statement runs as soon as it "
                                      "lets the file go ...  (Esc stops)"));
        QVERIFY2(stopped >= 0 && stopped < 1000, qPrintable(QString::number(stopped)));
        QVERIFY2(longest < 500, qPrintable(QString::number(longest)));
        QCOMPARE(f.gridModel()->rowCount(), 3000);
    }

    // One Esc ends a wait of the browser's for another workstation holding the file and brings
    // back what the grid showed: its rows as read, the cell the user was on, the columns as laid,
    // the statement over them (shown all the while), and no other wait follows (pages scrolled to
    // just before stay not read until the user goes to them). Each such wait says that it waits
    // for the other workstation.
    void browserEscBringsBackWhatWasShown_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("waiting");  // what the notice says is done once the file is let go
        QTest::newRow("run again") << "F4" << "the statement runs";
        QTest::newRow("run again just after a scroll") << "scroll, F4" << "the statement runs";
        QTest::newRow("a column head's question") << "column head" << "the tables are read";
        QTest::newRow("the last row while the rest are kept") << "Ctrl+End" << "the rest of the rows are read";
    }
    void browserEscBringsBackWhatWasShown()
    {
        QFETCH(QString, what);
        QFETCH(QString, waiting);
        test::Sandbox sb;
        login(true);
        // Ctrl+End: the file is held while the pass still keeps the rest of the rows, two long
        // pieces of the table (each row costs a moment); it waits for the second.
        const bool toTheEnd = what == QLatin1String("Ctrl+End");
        const int rows = toTheEnd ? 256 + 2 * 16384 : 3000;
        const BrowsedFile browsed(sb, rows, toTheEnd ? QStringLiteral(" where length(randomblob(10000)) > 0") : QString());
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        db::Connection holder = db::Connection::open(file);
        if (toTheEnd) {
            holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));  // once the pass's first piece is read
            QVERIFY(f.gridModel()->rowCount() < rows);
        } else {
            QTRY_COMPARE(f.gridModel()->rowCount(), rows);
        }
        f.grid()->setCurrentIndex(f.gridModel()->index(100, 1));
        f.grid()->scrollTo(f.gridModel()->index(100, 1), QAbstractItemView::PositionAtTop);
        if (what.endsWith(QLatin1String("F4")))
            QTest::keyClick(&f, Qt::Key_F2);  // F4 leaves Update Mode and runs the statement again
        QTest::qWait(50);
        const QModelIndex cell = f.grid()->currentIndex();
        QCOMPARE(cell.row(), 100);
        const QString caption = f.gridCaption();
        const QList<int> widths{f.grid()->columnWidth(0), f.grid()->columnWidth(1)};
        const test::ShortWait wait(3000);  // a wait the screen should not have begun ends soon
        if (!toTheEnd)
            holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        // The user presses Esc once the screen says it waits (or after a second of any other
        // notice); every wait the screen shows is counted, and the statement over the grid then.
        QStringList said;
        QString captionSaid;
        QElapsedTimer seen;
        bool pressed = false;
        QTimer esc;
        esc.setInterval(20);
        connect(&esc, &QTimer::timeout, &f, [&] {
            if (f.notice().isEmpty()) {
                seen.invalidate();
                pressed = false;
                return;
            }
            if (!seen.isValid())
                seen.start();
            if (pressed || (!f.notice().startsWith(QStringLiteral("Waiting")) && seen.elapsed() < 1000))
                return;
            said << f.notice();
            captionSaid = f.gridCaption();
            pressed = true;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&f), Qt::Key_Escape);
        });
        esc.start();
        if (what == QLatin1String("column head")) {
            f.grid()->horizontalHeader()->sectionClicked(1);
        } else if (toTheEnd) {
            QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
        } else {
            if (what.startsWith(QLatin1String("scroll"))) {
                // Pages not read at once (the file is held), waited for once the user stays a moment.
                f.grid()->scrollTo(f.gridModel()->index(1500, 1), QAbstractItemView::PositionAtTop);
                QTest::qWait(20);
            }
            QTest::keyClick(&f, Qt::Key_F4);
        }
        QTest::qWait(1200);  // long enough for a wait that would follow to be said
        esc.stop();
        holder.exec(QStringLiteral("ROLLBACK"));
        const QString once = QStringLiteral("Waiting for another workstation, which is using browse.mdb: %1 as soon as it lets the "
                                            "file go ...  (Esc stops)")
                                 .arg(waiting);
        QCOMPARE(said, QStringList{once});
        QCOMPARE(captionSaid, caption);
        QCOMPARE(f.gridCaption(), caption);
        QCOMPARE(f.grid()->currentIndex(), cell);
        QVERIFY(!f.gridModel()->unread(100));
        QCOMPARE(f.gridModel()->text(100, 1), QStringLiteral("row 101"));
        QCOMPARE((QList<int>{f.grid()->columnWidth(0), f.grid()->columnWidth(1)}), widths);
        QVERIFY(f.buttonShown(1));
        if (what.startsWith(QLatin1String("scroll"))) {
            QVERIFY(f.gridModel()->unread(1500));
            f.grid()->scrollTo(f.gridModel()->index(1490, 1), QAbstractItemView::PositionAtTop);
            QTRY_COMPARE(f.gridModel()->text(1500, 1), QStringLiteral("row 1501"));
        }
    }

    // Ctrl+End while another workstation holds the file longer than the system waits for it:
    // the rest of the rows are given up in words and the grid stays where the user was (not on
    // the last row kept so far); the next Ctrl+End, the file free, reads on from where the rest
    // stopped and stands on the statement's last row.
    void browserCtrlEndGivenUpReadsOnWhenAskedAgain()
    {
        test::Sandbox sb;
        login(true);
        const int rows = 256 + 2 * 16384;  // the rest: two long pieces (each row costs a moment)
        const BrowsedFile browsed(sb, rows, QStringLiteral(" where length(randomblob(10000)) > 0"));
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        db::Connection holder = db::Connection::open(file);
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));  // once the first piece of the rest is read
        QVERIFY(f.gridModel()->rowCount() < rows);
        f.grid()->setCurrentIndex(f.gridModel()->index(100, 1));
        const size_t boxes = sb.boxesSeen.size();
        {
            const test::ShortWait wait(500);
            QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
        }
        QCOMPARE(sb.boxesSeen.size(), boxes + 1);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("The rest of the rows could not be read: another workstation was using %1 for longer "
                                                  "than the system waits for it")
                                       .arg(QDir::toNativeSeparators(file)));
        QCOMPARE(f.grid()->currentIndex().row(), 100);
        holder.exec(QStringLiteral("ROLLBACK"));
        QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(sb.boxesSeen.size(), boxes + 1);
        QCOMPARE(f.gridModel()->rowCount(), rows);
        QCOMPARE(f.grid()->currentIndex().row(), rows - 1);
        QTRY_COMPARE(f.gridModel()->text(rows - 1, 1), QStringLiteral("row %1").arg(rows));
    }

    // Every wait of the browser for a file another workstation holds (a page of rows not yet
    // read, a typed cell, a new row, a delete, the properties) runs with the screen alive: it
    // says that it waits for the other workstation, Esc ends it within moments, and nothing is
    // changed; what was typed stays, and rows not read are read once the user goes to them.
    void browserWaitsWithTheScreenAlive_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("waiting");  // what the notice says is done once the file is let go
        QTest::newRow("rows scrolled to") << "page" << "rows 1,401 to 1,600 are read";
        QTest::newRow("a typed cell") << "cell" << "the change is stored";
        QTest::newRow("a new row") << "new row" << "the new row is stored";
        QTest::newRow("a delete") << "delete" << "the row is deleted";
        QTest::newRow("the properties") << "properties" << "its properties are read";
    }
    void browserWaitsWithTheScreenAlive()
    {
        QFETCH(QString, what);
        QFETCH(QString, waiting);
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, 3000);
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        const auto stored = [&file] {
            return db::Connection::open(file, true).value(QStringLiteral("SELECT count(*) || ' ' || group_concat(label) FROM counted "
                                                                        "WHERE n <= 2 OR label NOT LIKE 'row %'")).toString();
        };
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QTRY_COMPARE(f.gridModel()->rowCount(), 3000);
        if (what == QLatin1String("cell") || what == QLatin1String("new row"))
            QTest::keyClick(&f, what == QLatin1String("cell") ? Qt::Key_F2 : Qt::Key_F1);
        const int added = f.gridModel()->rowCount() - 1;
        if (what == QLatin1String("new row"))
            type(f, added, 1, QStringLiteral("added"));
        const QString before = stored();
        db::Connection holder = db::Connection::open(file);
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        // The user reads the notice and presses Esc; the screen answers meanwhile.
        QString said;
        QTimer esc;
        esc.setInterval(50);
        connect(&esc, &QTimer::timeout, &f, [&] {
            if (!said.isEmpty() || f.notice().isEmpty())
                return;
            said = f.notice();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&f), Qt::Key_Escape);
        });
        esc.start();
        QElapsedTimer t;
        t.start();
        if (what == QLatin1String("page")) {
            f.grid()->scrollTo(f.gridModel()->index(1500, 1), QAbstractItemView::PositionAtTop);
            QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty() && f.notice().isEmpty(), 20000);
        } else if (what == QLatin1String("cell")) {
            type(f, 1, 1, QStringLiteral("mine"));
        } else if (what == QLatin1String("new row")) {
            f.grid()->setCurrentIndex(f.gridModel()->index(0, 1));  // leaving the row stores it
        } else if (what == QLatin1String("delete")) {
            f.grid()->setCurrentIndex(f.gridModel()->index(1, 1));
            sb.answer(1);  // Yes
            QTest::keyClick(&f, Qt::Key_F3);
        } else {
            f.showProperties();
        }
        const qint64 took = t.elapsed();
        esc.stop();
        holder.exec(QStringLiteral("ROLLBACK"));
        // Well inside the system's wait for a file (15 s), which the screen waited out before.
        QVERIFY2(took < 10000, qPrintable(QString::number(took)));
        QCOMPARE(said, QStringLiteral("Waiting for another workstation, which is using browse.mdb: %1 as soon as it lets the "
                                      "file go ...  (Esc stops)")
                           .arg(waiting));
        QVERIFY(f.isVisible());
        QCOMPARE(stored(), before);
        if (what == QLatin1String("page")) {
            QVERIFY(f.gridModel()->unread(1500));
            QCOMPARE(f.gridModel()->text(1500, 1), QString());
            f.grid()->scrollTo(f.gridModel()->index(1490, 1), QAbstractItemView::PositionAtTop);
            QTRY_COMPARE(f.gridModel()->text(1500, 1), QStringLiteral("row 1501"));
        } else if (what == QLatin1String("cell")) {
            QCOMPARE(f.gridModel()->text(1, 1), QStringLiteral("row 2"));
            QLineEdit* editor = keptEditor(f, 1, 1);
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("mine"));
            QTest::keyClick(editor, Qt::Key_Return);  // confirmed once the file is free
            QCOMPARE(db::Connection::open(file, true).value(QStringLiteral("SELECT label FROM counted WHERE n = 2")).toString(),
                     QStringLiteral("mine"));
        } else if (what == QLatin1String("new row")) {
            QVERIFY(f.gridModel()->unstored(added));
        } else if (what == QLatin1String("delete")) {
            QCOMPARE(f.gridModel()->text(1, 1), QStringLiteral("row 2"));
        } else {
            QVERIFY(!f.findChild<QPlainTextEdit*>()->isVisible());
        }
    }

    // A row shown as removed takes no change: not when a row another workstation added since
    // took its rowid (SQLite gives the highest rowid again), which the user never saw. An edit
    // and a delete of it are refused in words, and nothing is written.
    void browserRemovedRowTakesNoChange()
    {
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, QStringLiteral("Browse Database"), QStringLiteral("ledger"),
                                  QStringLiteral("refno TEXT, description TEXT"),
                                  QStringLiteral("('OR1', 'CASH'), ('OR2', 'LAB'), ('OR3', 'X-RAY')"));
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        db::Connection other = db::Connection::open(file);
        const auto otherSale = [&other] {
            other.exec(QStringLiteral("INSERT INTO ledger (refno, description) VALUES ('OR9', 'B NEW SALE')"));
            QCOMPARE(other.value(QStringLiteral("SELECT rowid FROM ledger WHERE refno = 'OR9'")).toLongLong(), 3);
        };
        const auto ledger = [&other] {
            return other.value(QStringLiteral("SELECT group_concat(rowid || ' ' || refno || ' ' || description, ', ') FROM ledger"))
                .toString();
        };
        const QString gone = QStringLiteral("Sorry, this row of ledger is no longer there: it was removed at another workstation "
                                            "while it was shown here.\nNothing was changed.");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QTest::keyClick(&f, Qt::Key_F2);
        other.exec(QStringLiteral("DELETE FROM ledger WHERE rowid = 3"));
        type(f, 2, 1, QStringLiteral("MINE"));
        QVERIFY(sb.lastBoxText().startsWith(gone));
        QVERIFY(f.gridModel()->removed(2));
        otherSale();
        const size_t seen = sb.boxesSeen.size();
        type(f, 2, 1, QStringLiteral("AGAIN"));
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QVERIFY(sb.lastBoxText().startsWith(gone));
        QCOMPARE(sb.boxesSeen.back().input, QStringLiteral("AGAIN"));  // offered for copying
        QVERIFY(f.gridModel()->removed(2));
        QCOMPARE(f.gridModel()->rowTexts(2), (QStringList{QString(), QString()}));
        QCOMPARE(ledger(), QStringLiteral("1 OR1 CASH, 2 OR2 LAB, 3 OR9 B NEW SALE"));

        // F4 runs the statement again: the new sale is one of its rows now. Removed again, its
        // delete is refused, and then no delete of the row shown removed reaches the next one.
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(f.gridModel()->text(2, 1), QStringLiteral("B NEW SALE"));
        other.exec(QStringLiteral("DELETE FROM ledger WHERE rowid = 3"));
        f.grid()->setCurrentIndex(f.gridModel()->index(2, 1));
        sb.answer(1);  // Yes
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(sb.lastBoxText(), gone);
        QVERIFY(f.gridModel()->removed(2));
        otherSale();
        const size_t asked = sb.boxesSeen.size();
        sb.answer(1);  // would be Yes, were it asked
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(sb.boxesSeen.size(), asked + 1);
        QCOMPARE(sb.lastBoxText(), gone);
        QCOMPARE(ledger(), QStringLiteral("1 OR1 CASH, 2 OR2 LAB, 3 OR9 B NEW SALE"));
    }

    // The rowid of a table without an INTEGER PRIMARY KEY is the row's own number, not a field:
    // it shows, but its cells do not open for typing; the fields beside it do, and F2 stands on
    // the first of them.
    void browserRowNumberNotTyped()
    {
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, QStringLiteral("by its rowid"), QStringLiteral("xSuppliers"), QStringLiteral("name TEXT"),
                                  QStringLiteral("('ACME'), ('BOLT')"));
        sb.answerInput(QStringLiteral("select rowid, * from xSuppliers"));
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QTest::keyClick(&f, Qt::Key_F2);
        QCOMPARE(f.gridModel()->rowTexts(1), (QStringList{"2.00", "BOLT"}));
        QVERIFY(!(f.gridModel()->flags(f.gridModel()->index(1, 0)) & Qt::ItemIsEditable));
        QVERIFY(f.gridModel()->flags(f.gridModel()->index(1, 1)) & Qt::ItemIsEditable);
        QCOMPARE(f.grid()->currentIndex().column(), 1);
    }

    // A row another workstation changed after the grid showed it is not edited over: the user
    // is told and the row shows as it is now; a removed one is not deleted again.
    void browsedRowChangedElsewhere()
    {
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, QStringLiteral("Browse Database"), QStringLiteral("items"), QStringLiteral("code TEXT, label TEXT"),
                                  QStringLiteral("('A', 'first'), ('B', 'second')"));
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QCOMPARE(f.gridModel()->text(0, 1), QStringLiteral("first"));
        db::Connection::open(file).exec(QStringLiteral("UPDATE items SET label = 'theirs' WHERE code = 'A'"));
        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 0, 1, QStringLiteral("mine"));
        QCOMPARE(sb.lastBoxText(), keptSaying(QStringLiteral("Sorry, this row of items was changed at another workstation "
                                                             "while it was shown here.\nNothing was changed: it is shown "
                                                             "again as it is now.")));
        QCOMPARE(f.gridModel()->text(0, 1), QStringLiteral("theirs"));
        QCOMPARE(db::Connection::open(file, true).value(QStringLiteral("SELECT label FROM items WHERE code = 'A'")).toString(),
                 QStringLiteral("theirs"));
        // Shown as it is now, what was typed is stored once the user confirms it.
        QLineEdit* editor = keptEditor(f, 0, 1);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("mine"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(db::Connection::open(file, true).value(QStringLiteral("SELECT label FROM items WHERE code = 'A'")).toString(),
                 QStringLiteral("mine"));
    }

    // A row shows what the file stores: after its rowid field is changed (the row then has a
    // new identity, by which the next edit finds it), and after it is added with fields left
    // to the file's defaults.
    void browsedRowShowsWhatItStores()
    {
        test::Sandbox sb;
        login(true);
        const QString file = sb.path(test::kTarnCharge);
        sb.exec(test::kTarnCharge, QStringLiteral("INSERT INTO items (id, accno, code, qty) VALUES (7, 'A1', 'L000001', 2)"));
        const auto picker = qScopeGuard([saved = AdminForm::FilePicker()] { AdminForm::FilePicker() = saved; });
        AdminForm::FilePicker() = [&file](QWidget*) { return file; };
        sb.answerInput(QStringLiteral("select id, accno, qty from items"));
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        const size_t boxes = sb.boxesSeen.size();
        QTest::keyClick(&f, Qt::Key_F2);
        type(f, 0, 0, QStringLiteral("70"));
        QCOMPARE(f.gridModel()->rowTexts(0), (QStringList{"70.00", "A1", "2.00"}));
        type(f, 0, 1, QStringLiteral("B2"));
        QCOMPARE(sb.boxesSeen.size(), boxes);
        QCOMPARE(sb.value(test::kTarnCharge, QStringLiteral("SELECT id || ' ' || accno FROM items")).toString(), QStringLiteral("70 B2"));

        QTest::keyClick(&f, Qt::Key_F4);
        QTest::keyClick(&f, Qt::Key_F1);
        const int added = f.gridModel()->rowCount() - 1;
        type(f, added, 1, QStringLiteral("C3"));
        key(Qt::Key_Up);  // leaving the row stores it
        QCOMPARE(sb.boxesSeen.size(), boxes);
        QCOMPARE(f.gridModel()->rowTexts(added), (QStringList{"71.00", "C3", "0.00"}));
    }

    // A refused edit of a browsed row (changed, removed, its file compacted, a value its field
    // cannot hold) shows the row as it is now, read again, and keeps what was typed in the
    // cell's editor: confirmed again, it is stored. A row that went offers the typed text.
    void browserRefusalKeepsTheTypedText_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("shownNow");
        const QString gone = QStringLiteral("Sorry, this row of items is no longer there: it was removed at another "
                                            "workstation while it was shown here.\nNothing was changed.");
        QTest::newRow("changed elsewhere") << "UPDATE items SET qty = 3 WHERE code = 'A'" << "5"
                                           << "Sorry, this row of items was changed at another workstation while it was "
                                              "shown here.\nNothing was changed: it is shown again as it is now."
                                           << "3.00";
        // Its rowid no longer names it: not read again by it, the row shows as removed.
        QTest::newRow("its file compacted")
            << "compacted" << "5"
            << "Sorry, this row of items cannot be changed from what is shown here: its file was compacted at another "
               "workstation while it was shown, and the compaction moved its rows.\nNothing was changed: look it up again."
            << "";
        QTest::newRow("a value its field cannot hold")
            << "" << "abc"
            << "Sorry, qty holds whole numbers from -2,147,483,648 to 2,147,483,647: \"abc\" cannot be stored in it.\n"
               "Nothing was changed."
            << "1.00";
        QTest::newRow("removed elsewhere") << "DELETE FROM items WHERE code = 'A'" << "5" << gone << "";
    }
    void browserRefusalKeepsTheTypedText()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, shownNow);
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, QStringLiteral("Browse Database"), QStringLiteral("items"), QStringLiteral("code TEXT, qty INTEGER"),
                                  QStringLiteral("('A', 1), ('B', 2)"));
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QTest::keyClick(&f, Qt::Key_F2);
        {
            db::Connection other = db::Connection::open(file);
            if (elsewhere == QLatin1String("compacted"))
                db::RowIdsMoved(other);
            else if (!elsewhere.isEmpty())
                other.exec(elsewhere);
        }
        const auto qtyOfA = [&] {
            return db::Connection::open(file, true).value(QStringLiteral("SELECT group_concat(qty) FROM items WHERE code = 'A'")).toString();
        };
        const QString before = qtyOfA();
        const size_t seen = sb.boxesSeen.size();
        type(f, 0, 1, typed);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QCOMPARE(qtyOfA(), before);
        QCOMPARE(f.gridModel()->text(0, 1), shownNow);
        if (shownNow.isEmpty()) {
            // Nothing to show it over: offered for copying.
            QCOMPARE(sb.boxesSeen.back().kind, boxes::Request::Information);
            QVERIFY(sb.lastBoxText().startsWith(said));
            QCOMPARE(sb.boxesSeen.back().input, typed);
            QCOMPARE(f.gridModel()->text(0, 0), QString());
            return;
        }
        QCOMPARE(sb.lastBoxText(), keptSaying(said));
        QLineEdit* editor = keptEditor(f, 0, 1);
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
        QVERIFY(markedKept(editor));
        // Corrected where it must be and confirmed, it is stored over the row as it is now.
        editor->setText(QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QCOMPARE(qtyOfA(), QStringLiteral("7"));
    }

    // After a row's rowid field is edited, a refused edit of the same row shows it as stored,
    // under its new identity, and its next edit is stored.
    void rowidEditedThenARefusedEdit()
    {
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, QStringLiteral("Browse Database"), QStringLiteral("visits"),
                                  QStringLiteral("id INTEGER PRIMARY KEY, qty INTEGER"), QStringLiteral("(10, 1), (20, 2)"));
        const QString file = sb.root() + QStringLiteral("browse.mdb");
        AdminForm f;
        open(f, sb, QStringLiteral("Browse Database"));
        QTest::keyClick(&f, Qt::Key_F2);
        const size_t seen = sb.boxesSeen.size();
        type(f, 0, 0, QStringLiteral("11"));
        QCOMPARE(sb.boxesSeen.size(), seen);
        type(f, 0, 1, QStringLiteral("abc"));
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QVERIFY(sb.lastBoxText().startsWith(QStringLiteral("Sorry, qty holds whole numbers")));
        QCOMPARE(f.gridModel()->rowTexts(0), (QStringList{"11.00", "1.00"}));
        QLineEdit* editor = keptEditor(f, 0, 1);
        QVERIFY(editor);
        editor->setText(QStringLiteral("5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QCOMPARE(db::Connection::open(file, true).value(QStringLiteral("SELECT group_concat(id || ':' || qty) FROM visits")).toString(),
                 QStringLiteral("11:5,20:2"));
        QCOMPARE(f.gridModel()->rowTexts(0), (QStringList{"11.00", "5.00"}));
    }

    // A library row changed at another workstation while it was shown: the edit is refused,
    // the entry shown as it is now, and what was typed kept over the row in its editor, stored
    // once confirmed.
    void libraryRowKeptAfterARefusal_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // SQL of what the row holds
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("a credit card") << "Credit Cards" << QString(test::kTarnFile)
                                       << "UPDATE xCards SET cardname = 'METROBANK' WHERE cardtype = 'AMEX'"
                                       << "security bank" << "SELECT cardname FROM xCards WHERE cardtype = 'AMEX'"
                                       << "SECURITY BANK";
        QTest::newRow("an account") << "Accounting Codes and Titles" << QString(test::kMainAcct)
                                    << "UPDATE fscodes SET description = 'THEIRS' WHERE code = '1101'" << "Cash on hand"
                                    << "SELECT description FROM fscodes WHERE code = '1101'" << "Cash on hand";
    }
    void libraryRowKeptAfterARefusal()
    {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(QString, elsewhere);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, storedAfter);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("DELETE FROM xCards"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xCards (cardtype, cardname) VALUES ('AMEX', 'BDO'), ('VISA', 'BPI')"));
        AdminForm f;
        open(f, sb, entry);
        int row = -1;
        for (int r = 0; r < f.gridModel()->rowCount(); ++r)
            if (f.gridModel()->text(r, 0) == QLatin1String("AMEX") || f.gridModel()->text(r, 0) == QLatin1String("1101"))
                row = r;
        QVERIFY(row >= 0);
        QTest::keyClick(&f, Qt::Key_F2);
        sb.exec(file, elsewhere);
        const QString theirs = sb.value(file, stored).toString();
        type(f, row, 1, typed);
        QVERIFY2(sb.lastBoxText().startsWith(QStringLiteral("Sorry, ")), qPrintable(sb.lastBoxText()));
        QVERIFY(sb.lastBoxText().endsWith(ui::KeptInputSentence()));
        QCOMPARE(sb.value(file, stored).toString(), theirs);
        QCOMPARE(f.gridModel()->text(row, 1), theirs);
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
        QLineEdit* editor = keptEditor(f, row, 1);
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(sb.value(file, stored).toString(), storedAfter);
    }

    // A library row removed at another workstation while it was shown, and another added that
    // took its row id: the typed cell is refused as removed (never "changed"), what was typed is
    // offered for copying, and neither that refusal nor the next Enter puts it on the other row.
    void libraryRowRemovedAndItsRowIdTaken_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");  // the row typed over, in the grid's first column
        QTest::addColumn<QString>("removed");  // the other workstation's delete, then its insert
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("theirs");  // SQL of what the row that took the row id holds
        QTest::addColumn<QString>("name");    // the row as the words name it
        const QString chart = QStringLiteral("Accounting Codes and Titles");
        const QString expenses = QStringLiteral("Accounting Codes (EXPENSES)");
        const QString removeAccount = QStringLiteral("DELETE FROM fscodes WHERE code = '7101'");
        const QString addAccount = QStringLiteral(
            "INSERT INTO fscodes (code, description, realaccount, group1, group2, group3, sortorder, nature) "
            "VALUES ('7102', 'RENT EXPENSE', 0, 'EXPENSES', 'OPERATING', '.', 7102, 1)");
        const QString theirAccount = QStringLiteral("SELECT description FROM fscodes WHERE code = '7102'");
        QTest::newRow("H.M.O. type") << "H.M.O. Type" << QString(test::kTarnFile) << "xChargeToType" << "02"
                                     << "DELETE FROM xChargeToType WHERE code = '02'"
                                     << "INSERT INTO xChargeToType (code, description) VALUES ('03', 'GOVERNMENT')"
                                     << "SELECT description FROM xChargeToType WHERE code = '03'"
                                     << "the record 02 INSURANCE";
        QTest::newRow("credit card") << "Credit Cards" << QString(test::kTarnFile) << "xCards" << "VISA"
                                     << "DELETE FROM xCards WHERE cardtype = 'VISA'"
                                     << "INSERT INTO xCards (cardtype, cardname) VALUES ('JCB', 'RCBC')"
                                     << "SELECT cardname FROM xCards WHERE cardtype = 'JCB'"
                                     << "the record VISA BPI";
        QTest::newRow("account of the whole chart") << chart << QString(test::kMainAcct) << "fscodes" << "7101" << removeAccount
                                                    << addAccount << theirAccount << "the account 7101 SALARIES";
        QTest::newRow("account of its group") << expenses << QString(test::kMainAcct) << "fscodes" << "" << removeAccount
                                              << addAccount << theirAccount << "the account 7101 SALARIES";
    }
    void libraryRowRemovedAndItsRowIdTaken()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(QString, removed);
        QFETCH(QString, added);
        QFETCH(QString, theirs);
        QFETCH(QString, name);
        test::Sandbox sb;
        login(true);
        sb.exec(test::kTarnFile, QStringLiteral("DELETE FROM xChargeToType"));
        sb.exec(test::kTarnFile, QStringLiteral("DELETE FROM xCards"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xChargeToType (code, description) VALUES ('01', 'COMPANY'), ('02', 'INSURANCE')"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xCards (cardtype, cardname) VALUES ('AMEX', 'BDO'), ('VISA', 'BPI')"));
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO fscodes (code, description, realaccount, group1, group2, group3, "
                                                "sortorder, nature) VALUES ('7101', 'SALARIES', 0, 'EXPENSES', 'OPERATING', '.', 7101, 1)"));
        AdminForm f;
        open(f, sb, entry);
        int row = -1;
        for (int r = 0; r < f.gridModel()->rowCount(); ++r)
            if (f.gridModel()->text(r, 0) == code || f.gridModel()->text(r, 1) == QLatin1String("SALARIES"))
                row = r;
        QVERIFY(row >= 0);
        QTest::keyClick(&f, Qt::Key_F2);
        f.grid()->setCurrentIndex(f.gridModel()->index(row, 1));
        const QString lastRowId = QStringLiteral("SELECT max(rowid) FROM ") + table;
        const qint64 rowid = sb.value(file, lastRowId).toLongLong();
        sb.exec(file, removed);
        sb.exec(file, added);
        QCOMPARE(sb.value(file, lastRowId).toLongLong(), rowid);  // the added row took the row id
        const QString before = sb.value(file, theirs).toString();
        const size_t seen = sb.boxesSeen.size();
        keys(QStringLiteral("review four"));
        key(Qt::Key_Return);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QVERIFY2(sb.lastBoxText().startsWith(db::AsShown::Text(db::AsShown::State::Gone, name)), qPrintable(sb.lastBoxText()));
        QCOMPARE(sb.boxesSeen.back().input.toUpper(), QStringLiteral("REVIEW FOUR"));  // offered for copying
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
        QTest::qWait(50);
        // Nothing typed waits over the row that took the row id, and Enter on it stores nothing.
        int theirRow = -1;
        for (int r = 0; r < f.gridModel()->rowCount(); ++r) {
            QVERIFY(!f.grid()->indexWidget(f.gridModel()->index(r, 1)));
            QVERIFY(!f.gridModel()->text(r, 1).contains(QStringLiteral("REVIEW"), Qt::CaseInsensitive));
            if (f.gridModel()->text(r, 1) == before)
                theirRow = r;
        }
        QVERIFY(theirRow >= 0);
        f.grid()->setCurrentIndex(f.gridModel()->index(theirRow, 1));
        f.grid()->setFocus();
        key(Qt::Key_Return);
        QCOMPARE(sb.value(file, theirs).toString(), before);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
    }

    // The whole chart: an account added and stored, then F4 and F1 again: every way off the
    // new row, left untouched, drops it without a word and reaches the account.
    void untouchedNewAccountLeftWithoutAWord_data()
    {
        QTest::addColumn<QString>("wayOff");
        QTest::newRow("a click on the account's code") << "click";
        QTest::newRow("Ctrl+Home") << "home";
        QTest::newRow("F4") << "f4";
    }
    void untouchedNewAccountLeftWithoutAWord()
    {
        QFETCH(QString, wayOff);
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, QStringLiteral("Accounting Codes and Titles"));
        QTest::keyClick(&f, Qt::Key_F1);
        int row = f.gridModel()->rowCount() - 1;
        type(f, row, 0, QStringLiteral("1160"));
        type(f, row, 1, QStringLiteral("REVIEW TWO"));
        f.grid()->setFocus();
        key(Qt::Key_Up);
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT description FROM fscodes WHERE code = '1160'")).toString(),
                 QStringLiteral("REVIEW TWO"));
        QTest::keyClick(&f, Qt::Key_F4);
        const int rows = f.gridModel()->rowCount();
        int stored = -1;
        for (int r = 0; r < rows; ++r)
            if (f.gridModel()->text(r, 0) == QLatin1String("1160"))
                stored = r;
        QVERIFY(stored >= 0);
        QTest::keyClick(&f, Qt::Key_F1);
        QCOMPARE(f.gridModel()->rowCount(), rows + 1);
        const size_t seen = sb.boxesSeen.size();
        f.grid()->setFocus();
        if (wayOff == QLatin1String("click")) {
            const QModelIndex code = f.gridModel()->index(stored, 0);
            f.grid()->scrollTo(code);
            QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, f.grid()->visualRect(code).center());
            QCOMPARE(f.grid()->currentIndex(), code);
        } else if (wayOff == QLatin1String("home")) {
            QTest::keyClick(f.grid(), Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(f.grid()->currentIndex().row(), 0);
        } else {
            QTest::keyClick(&f, Qt::Key_F4);
            QCOMPARE(f.modeText(), QString());
        }
        QTest::qWait(20);
        QCOMPARE(sb.boxesSeen.size(), seen);
        QCOMPARE(f.gridModel()->rowCount(), rows);
        if (wayOff != QLatin1String("f4"))
            QVERIFY(f.grid()->currentIndex().row() < rows);
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT count(*) FROM fscodes WHERE code = '' OR code IS NULL")).toInt(), 0);
    }

    // The whole chart scrolled to its end for F1's new row: a click on a stored code near the
    // end leaves the untouched new row, which goes without a word, and the clicked account is
    // the current one, though the grid moves to fill the row's place; the screen then edits
    // stored accounts, and says so.
    void clickFromTheNewRowReachesTheClickedAccount_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("the first liability") << "2106";
        QTest::newRow("a liability below it") << "2109";
    }
    void clickFromTheNewRowReachesTheClickedAccount()
    {
        QFETCH(QString, clicked);
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, QStringLiteral("Accounting Codes and Titles"));
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const int rows = f.gridModel()->rowCount();
        QTest::keyClick(&f, Qt::Key_F1);
        QTest::qWait(20);
        QVERIFY2(f.grid()->verticalScrollBar()->value() > 0, "the chart fits the grid: nothing moves under the click");
        int row = -1;
        for (int r = 0; r < rows; ++r)
            if (f.gridModel()->text(r, 0) == clicked)
                row = r;
        QVERIFY(row >= 0);
        const QModelIndex code = f.gridModel()->index(row, 0);
        QVERIFY(f.grid()->viewport()->rect().contains(f.grid()->visualRect(code)));
        const size_t seen = sb.boxesSeen.size();
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, f.grid()->visualRect(code).center());
        QTest::qWait(20);
        QCOMPARE(sb.boxesSeen.size(), seen);
        QCOMPARE(f.gridModel()->rowCount(), rows);
        QCOMPARE(f.gridModel()->text(f.grid()->currentIndex().row(), 0), clicked);
        QCOMPARE(f.grid()->selectionModel()->selectedIndexes(), QModelIndexList{f.grid()->currentIndex()});
        QCOMPARE(f.modeText(), QStringLiteral("Update Mode..."));
    }

    // A new account typed but not yet left is left with the window (Esc, its X) or the entry:
    // it is stored as leaving the row stores it, or refused in words with the window and the
    // row still there (a code already taken).
    void newAccountLeftWithTheWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");  // typed in the whole chart; a group view draws its own
        QTest::addColumn<QString>("wayOff");
        QTest::addColumn<QString>("stored");  // the code it is stored with; empty: refused
        const QString chart = QStringLiteral("Accounting Codes and Titles");
        const QString liabilities = QStringLiteral("Accounting Codes (LIABILITIES)");
        QTest::newRow("the whole chart, Esc") << chart << "1160" << "esc" << "1160";
        QTest::newRow("the whole chart, the window's X") << chart << "1160" << "x" << "1160";
        QTest::newRow("the whole chart, another entry") << chart << "1160" << "entry" << "1160";
        QTest::newRow("liabilities, Esc") << liabilities << "" << "esc" << "2111";
        QTest::newRow("liabilities, the window's X") << liabilities << "" << "x" << "2111";
        QTest::newRow("a code already taken, Esc") << chart << "1101" << "esc" << "";
        QTest::newRow("a code already taken, another entry") << chart << "1101" << "entry" << "";
    }
    void newAccountLeftWithTheWindow()
    {
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QFETCH(QString, wayOff);
        QFETCH(QString, stored);
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, entry);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::keyClick(&f, Qt::Key_F1);
        const int row = f.gridModel()->rowCount() - 1;
        if (!code.isEmpty())
            type(f, row, 0, code);
        type(f, row, 1, QStringLiteral("REVIEW TWO"));
        const size_t seen = sb.boxesSeen.size();
        const auto titled = [&] {
            return sb.value(test::kMainAcct, QStringLiteral("SELECT group_concat(code) FROM fscodes WHERE description = 'REVIEW TWO'"))
                .toString();
        };
        f.grid()->setFocus();
        if (wayOff == QLatin1String("esc"))
            QTest::keyClick(f.grid(), Qt::Key_Escape);
        else if (wayOff == QLatin1String("x"))
            QTest::mouseClick(f.exitLabel(), Qt::LeftButton);
        else
            f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Credit Cards")));
        QCOMPARE(titled(), stored);
        if (!stored.isEmpty()) {
            QCOMPARE(sb.boxesSeen.size(), seen);
            QCOMPARE(f.isVisible(), wayOff == QLatin1String("entry"));
            return;
        }
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Sorry, that FS Code is already used by another account."));
        QVERIFY(f.isVisible());
        QCOMPARE(f.entries()->currentText(), entry);
        QCOMPARE(f.modeText(), QStringLiteral("Add Mode..."));
        QVERIFY(f.gridModel()->unstored(row));
        QCOMPARE(f.gridModel()->text(row, 1), QStringLiteral("REVIEW TWO"));
    }

    // A cell left with its editor still open keeps what was typed in it: Esc in the editor ends
    // its typing as leaving the cell does (a stored row's cell is stored, a new row's kept for the
    // row), and the row left by the next Esc, the window's X or another entry is stored with it.
    // Before, Esc dropped the cell's text without a word, and the window or the entry left
    // afterwards stored the row without it, or not at all.
    void typedCellLeftWithItsEditorOpen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("modeKey");
        QTest::addColumn<QString>("code");  // typed first in a new row of the whole chart, then Enter
        QTest::addColumn<QString>("wayOff");
        QTest::addColumn<QString>("stored");  // SQL: how many rows hold the typed text
        const QString chart = QStringLiteral("Accounting Codes and Titles");
        const QString liabilities = QStringLiteral("Accounting Codes (LIABILITIES)");
        const QString account = QStringLiteral("SELECT count(*) FROM fscodes WHERE description = 'Review Two'");
        const QString hmo = QStringLiteral("SELECT count(*) FROM xChargeToType WHERE description = 'REVIEW TWO'");
        const QString card = QStringLiteral("SELECT count(*) FROM xCards WHERE cardname = 'REVIEW TWO'");
        QTest::newRow("new account of a group, Esc") << liabilities << int(Qt::Key_F1) << "" << "esc" << account;
        QTest::newRow("new account of the chart, Esc") << chart << int(Qt::Key_F1) << "1160" << "esc" << account;
        QTest::newRow("account, Esc") << chart << int(Qt::Key_F2) << "" << "esc" << account;
        QTest::newRow("account, the window's X") << chart << int(Qt::Key_F2) << "" << "x" << account;
        QTest::newRow("account, another entry") << chart << int(Qt::Key_F2) << "" << "entry" << account;
        QTest::newRow("H.M.O. type, Esc") << "H.M.O. Type" << int(Qt::Key_F2) << "" << "esc" << hmo;
        QTest::newRow("H.M.O. type, the window's X") << "H.M.O. Type" << int(Qt::Key_F2) << "" << "x" << hmo;
        QTest::newRow("new credit card, Esc") << "Credit Cards" << int(Qt::Key_F1) << "" << "esc" << card;
        QTest::newRow("credit card, another entry") << "Credit Cards" << int(Qt::Key_F2) << "" << "entry" << card;
        QTest::newRow("browsed row, Esc") << "Browse Database" << int(Qt::Key_F2) << "" << "esc"
                                          << "SELECT count(*) FROM cards WHERE name = 'Review Two'";
    }
    void typedCellLeftWithItsEditorOpen()
    {
        QFETCH(QString, entry);
        QFETCH(int, modeKey);
        QFETCH(QString, code);
        QFETCH(QString, wayOff);
        QFETCH(QString, stored);
        test::Sandbox sb;
        login(true);
        const BrowsedFile browsed(sb, entry, QStringLiteral("cards"), QStringLiteral("kind TEXT, name TEXT"), QStringLiteral("('VISA', 'BPI')"));
        const QString file = stored.contains(QLatin1String("fscodes")) ? sb.path(test::kMainAcct)
                             : stored.contains(QLatin1String("cards "))  ? sb.root() + QStringLiteral("browse.mdb")
                                                                         : sb.path(test::kTarnFile);
        const auto holding = [&] { return db::Connection::open(file, true).value(stored).toInt(); };
        sb.exec(test::kTarnFile, QStringLiteral("DELETE FROM xCards"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'BPI')"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xChargeToType (code, description) VALUES ('07', 'HMO')"));
        AdminForm f;
        open(f, sb, entry);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        if (modeKey == Qt::Key_F2)
            f.grid()->setCurrentIndex(f.gridModel()->index(f.gridModel()->rowCount() - 1, 0));
        QTest::keyClick(&f, Qt::Key(modeKey));
        if (!code.isEmpty()) {
            keys(code);
            key(Qt::Key_Return);
        }
        if (f.grid()->currentIndex().column() == 0)  // a card's name is its second column
            f.grid()->setCurrentIndex(f.gridModel()->index(f.grid()->currentIndex().row(), 1));
        const int row = f.grid()->currentIndex().row();
        keys(QStringLiteral("Review Two"));
        QVERIFY(f.grid()->indexWidget(f.grid()->currentIndex()));  // the cell's editor is open
        const size_t seen = sb.boxesSeen.size();
        if (wayOff == QLatin1String("esc")) {
            key(Qt::Key_Escape);
            QVERIFY(f.isVisible());
            QVERIFY(!f.grid()->indexWidget(f.gridModel()->index(row, 1)));
            QVERIFY2(f.gridModel()->text(row, 1).compare(QStringLiteral("Review Two"), Qt::CaseInsensitive) == 0,
                     qPrintable(f.gridModel()->text(row, 1)));
            QCOMPARE(holding(), modeKey == Qt::Key_F1 ? 0 : 1);  // a new row is stored as it is left
            key(Qt::Key_Escape);  // the window
            QVERIFY(!f.isVisible());
        } else if (wayOff == QLatin1String("x")) {
            QTest::mouseClick(f.exitLabel(), Qt::LeftButton);
            QVERIFY(!f.isVisible());
        } else {
            f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Discounts")));
            QCOMPARE(f.entries()->currentText(), QStringLiteral("Discounts"));
        }
        QCOMPARE(holding(), 1);
        QCOMPARE(sb.boxesSeen.size(), seen);
    }

    // A chart longer than the grid: another entry chosen after scrolling opens at its first row,
    // and F1's new row at the end is shown whole, not under the grid's edge.
    void longChartScrolledAsTheUserNeeds()
    {
        test::Sandbox sb;
        login(true);
        for (int i = 0; i < 80; ++i)
            sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO fscodes (code, description, group1, group2, group3, sortorder) "
                                                    "VALUES (?, ?, 'INCOME', 'REVENUE', '.', ?)"),
                    {QString::number(6000 + i), QStringLiteral("REVIEW FEE %1").arg(i), 6000 + i});
        AdminForm f;
        open(f, sb, QStringLiteral("Accounting Codes and Titles"));
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(f.grid()->verticalScrollBar()->value() > 0);
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Accounting Codes (INCOME-REVENUE)")));
        QVERIFY(f.gridModel()->rowCount() > 80);
        QCOMPARE(f.grid()->verticalScrollBar()->value(), 0);
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Accounting Codes and Titles")));
        QTest::keyClick(&f, Qt::Key_F1);
        QTest::qWait(20);
        const QModelIndex added = f.grid()->currentIndex();
        QCOMPARE(added.row(), f.gridModel()->rowCount() - 1);
        const QRect shown = f.grid()->visualRect(added);
        QVERIFY2(f.grid()->viewport()->rect().contains(shown), qPrintable(QStringLiteral("row at %1..%2, view %3 high")
                                                                               .arg(shown.top())
                                                                               .arg(shown.bottom())
                                                                               .arg(f.grid()->viewport()->height())));
    }

    // A cell typed into a new account's row is checked as it is typed: in the whole chart a
    // code must come first (and may not be 0000); in a group view the row is filled in by its
    // group, with the group's next code, unless the group has none to give.
    void newAccountCellChecked_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("filled");
        const QString failed = QStringLiteral("Warning! System cannot initialize FS Code.\n");
        QTest::newRow("the whole chart, a title before the code")
            << "Accounting Codes and Titles" << 1 << "Review" << failed + QStringLiteral("Code should not be an empty string.")
            << QStringList();
        QTest::newRow("the whole chart, code 0000") << "Accounting Codes and Titles" << 0 << "0000"
                                                   << failed + QStringLiteral("Code limit might be already reached.") << QStringList();
        QTest::newRow("a group's next code") << "Accounting Codes (INCOME-REVENUE)" << 1 << "Review fees" << QString()
                                             << QStringList{"5116", "Review fees", "No", "INCOME", "REVENUE", ".", "5116", "No"};
        QTest::newRow("a group without a code") << "Accounting Codes (EXPENSES)" << 1 << "Travel"
                                                << failed + QStringLiteral("Code limit might be already reached.") << QStringList();
    }
    void newAccountCellChecked()
    {
        QFETCH(QString, entry);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QStringList, filled);
        test::Sandbox sb;
        login(true);
        AdminForm f;
        open(f, sb, entry);
        QTest::keyClick(&f, Qt::Key_F1);
        const int row = f.gridModel()->rowCount() - 1;
        const size_t seen = sb.boxesSeen.size();
        type(f, row, column, typed);
        if (refusal.isEmpty()) {
            QCOMPARE(sb.boxesSeen.size(), seen);
            QCOMPARE(f.gridModel()->rowTexts(row), filled);
            return;
        }
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QCOMPARE(sb.lastBoxText(), keptSaying(refusal));
        QCOMPARE(f.gridModel()->text(row, column), QString());
        QLineEdit* editor = keptEditor(f, row, column);
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
    }

    void accountOrderMustBeANumber()
    {
        test::Sandbox sb;
        login(true);
        AdminForm f;
        f.show();
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Accounting Codes and Titles")));
        QVERIFY(f.gridModel()->rowCount() > 0);
        const QString code = f.gridModel()->text(0, 0);
        const qint64 before = sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong();
        QTest::keyClick(&f, Qt::Key_F2);
        sb.answer(0);
        type(f, 0, 6, QStringLiteral("12a"));
        QCOMPARE(sb.lastBoxText(), keptSaying(QStringLiteral("Sorry, the Order must be a whole number.")));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong(), before);
        type(f, 0, 6, QStringLiteral("77"));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong(), 77);
    }
};

QTEST_MAIN(TestCentralAdminLib)
#include "test_central_adminlib.moc"
