// The administrator's library screen driven by its keys over a reference table and a sale
// entry, the database browser's refusals and the account order (its data: test_central_admindata).
#include "central/core/access.h"
#include "central/ui/textgridmodel.h"
#include "central/ui/adminform.h"
#include "central/core/adminlib.h"
#include "central/core/centralglobals.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/ui/msgbox.h"
#include "support/testkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTableView>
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
        QCOMPARE(f.gridModel()->text(1, 4), QStringLiteral("Yes"));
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
                     {0, 2, QStringLiteral("3")},     {1, 0, QStringLiteral("end LIVE")}};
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
        // Its last column takes the rest of the grid's width, as on a fresh screen.
        const QHeaderView* head = f.grid()->horizontalHeader();
        const int last = head->logicalIndexAt(head->viewport()->width() - 2);
        QCOMPARE(f.gridModel()->caption(last), shown.last());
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
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Sorry, the Order must be a whole number."));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong(), before);
        type(f, 0, 6, QStringLiteral("77"));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong(), 77);
    }
};

QTEST_MAIN(TestCentralAdminLib)
#include "test_central_adminlib.moc"
