// The administrator's library: the entries by rights, the simple tables' rows and stores
// (cleaned upper case, the locked code, discounts of 80 and more for super users only), and
// the screen driven by its keys over a reference table and a sale entry.
#include "central/admin/access.h"
#include "central/admin/adminform.h"
#include "central/admin/adminlib.h"
#include "central/admin/centralglobals.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/ui/msgbox.h"
#include "support/testkit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScopeGuard>
#include <QTableWidget>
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

}  // namespace

class TestCentralAdminLib : public QObject {
    Q_OBJECT
private slots:
    void entriesByRights()
    {
        const QStringList super = AdminEntries(true);
        QCOMPARE(super.size(), 19);
        QCOMPARE(super.first(), QStringLiteral("H.M.O. Type"));
        QCOMPARE(super.last(), QStringLiteral("Edit Charge Sales Entry"));
        const QStringList admin = AdminEntries(false);
        QCOMPARE(admin.size(), 11);
        QCOMPARE(admin.first(), QStringLiteral("Credit Cards"));
        QCOMPARE(admin.at(2), QStringLiteral("Accounting Codes (ASSETS-CURRENT)"));
        QVERIFY(!admin.contains(QStringLiteral("Accounting Codes and Titles")));
        QVERIFY(!admin.contains(QStringLiteral("Browse Database")));
    }

    void simpleTableStores_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("superUser");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stored");  // the row as read back, "|" between columns
        QTest::newRow("card, cleaned and upper case") << "Credit Cards" << false << QStringList{" visa ", "bank  o'neil"} << ""
                                                      << "VISA|BANK O`NEIL";
        QTest::newRow("discount below 80 by an administrator") << "Discounts" << false << QStringList{"12", "senior", "20"} << ""
                                                               << "12|SENIOR|20";
        QTest::newRow("discount 80 by an administrator") << "Discounts" << false << QStringList{"80", "staff", "50"}
                                                         << "Sorry, discount codes from 80 on are kept by Super Users only." << "";
        QTest::newRow("discount 80 by a super user") << "Discounts" << true << QStringList{"80", "staff", "1,000.5"} << ""
                                                     << "80|STAFF|1000.5";
        QTest::newRow("discount that is not a number") << "Discounts" << true << QStringList{"13", "x", "12a"}
                                                       << "Sorry, 12A is not a number." << "";
        QTest::newRow("hmo type") << "H.M.O. Type" << true << QStringList{"03", "insurance"} << "" << "03|INSURANCE";
    }
    void simpleTableStores()
    {
        QFETCH(QString, entry);
        QFETCH(bool, superUser);
        QFETCH(QStringList, typed);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        test::Sandbox sb;
        login(superUser);
        const std::optional<SimpleTable> t = SimpleTableOf(entry);
        QVERIFY(t);
        db::Connection::open(t->path).exec(QStringLiteral("DELETE FROM %1").arg(t->table));
        const Result<qint64> r = StoreSimpleRow(entry, superUser, 0, typed);
        QCOMPARE(r.error(), error);
        const Result<SimpleRows> rows = LoadSimpleRows(entry, true);
        QVERIFY(rows.ok());
        if (stored.isEmpty()) {
            QCOMPARE(rows->values.size(), size_t(0));
            return;
        }
        QCOMPARE(rows->values.size(), size_t(1));
        QStringList got;
        for (const QVariant& v : rows->values[0])
            got << v.toString();
        QCOMPARE(got.join(QLatin1Char('|')), stored);
    }

    void lockedCodeAndDiscountFilter()
    {
        test::Sandbox sb;
        login(false);
        const QString lib = G().TarnFileDb;
        db::Connection c = db::Connection::open(lib);
        c.exec(QStringLiteral("DELETE FROM xDiscount"));
        c.exec(QStringLiteral("INSERT INTO xDiscount (code, description, discount) VALUES ('10', 'A', 5), ('85', 'STAFF', 50)"));
        const Result<SimpleRows> admin = LoadSimpleRows(QStringLiteral("Discounts"), false);
        QCOMPARE(admin->values.size(), size_t(1));
        QCOMPARE(LoadSimpleRows(QStringLiteral("Discounts"), true)->values.size(), size_t(2));
        // Update mode keeps the stored code.
        QVERIFY(StoreSimpleRow(QStringLiteral("Discounts"), false, admin->rowids[0], {QStringLiteral("99"), QStringLiteral("b"), QStringLiteral("7")}).ok());
        QCOMPARE(c.value(QStringLiteral("SELECT code || description || discount FROM xDiscount WHERE description = 'B'")).toString(),
                 QStringLiteral("10B7.0"));
        // An administrator can neither change nor delete a code of 80 and more.
        const qint64 staff = c.value(QStringLiteral("SELECT rowid FROM xDiscount WHERE code = '85'")).toLongLong();
        QVERIFY(!StoreSimpleRow(QStringLiteral("Discounts"), false, staff, {QStringLiteral("85"), QStringLiteral("x"), QStringLiteral("1")}).ok());
        QVERIFY(DeleteSimpleRow(QStringLiteral("Discounts"), false, staff).ok());
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM xDiscount WHERE code = '85'")).toInt(), 1);
    }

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
        f.grid()->item(0, 0)->setText(QStringLiteral("visa"));
        f.grid()->item(0, 1)->setText(QStringLiteral("gold"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT cardtype || '/' || cardname FROM xCards")).toString(), QStringLiteral("VISA/GOLD"));
        QCOMPARE(f.grid()->rowCount(), 1);
        QVERIFY(f.buttonShown(1) && f.buttonShown(2));

        const char* insert = "INSERT INTO ledger (refno, fscode, description, debit, credit) VALUES (?, ?, ?, ?, ?)";
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "1101", "CASH", 100.0, 0.0});
        sb.exec(test::kBook, QString::fromLatin1(insert), {"OR0000385", "5101", "LAB", 0.0, 100.0});
        sb.answerInput(QStringLiteral("12a"));
        sb.answer(0);
        sb.answerInput(QStringLiteral("385"));
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Edit Cash Sales Entry")));
        QCOMPARE(f.grid()->rowCount(), 2);
        QVERIFY(f.buttonShown(1) && !f.buttonShown(0) && !f.buttonShown(2));
        QTest::keyClick(&f, Qt::Key_F2);
        QVERIFY(!(f.grid()->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(f.grid()->item(0, 2)->flags() & Qt::ItemIsEditable);
        f.grid()->item(0, 2)->setText(QStringLiteral("150"));
        f.grid()->item(1, 3)->setText(QStringLiteral("150"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT sum(debit) FROM ledger")).toDouble(), 150.0);
        QTest::keyClick(&f, Qt::Key_F2);
        f.grid()->item(0, 2)->setText(QStringLiteral("99"));
        QTest::keyClick(&f, Qt::Key_F4);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("would not equal its credits")));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT sum(debit) FROM ledger")).toDouble(), 150.0);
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
        const int firstRows = f.grid()->rowCount();
        QVERIFY(f.grid()->columnCount() > 0);

        // The system database and the log book are refused and the list's first entry is
        // shown, not an empty grid.
        const struct {
            QString file;
            QString says;
        } refused[] = {{sb.path(test::kSystem), QStringLiteral("The system database cannot be opened here.")},
                       {sb.path(files::Rel(files::Db::Logger)), QStringLiteral("The log book cannot be opened here.")}};
        for (const auto& r : refused) {
            picked = r.file;
            f.entries()->setCurrentIndex(browse);
            QCOMPARE(sb.lastBoxText(), r.says);
            QCOMPARE(f.entries()->currentIndex(), 0);
            QCOMPARE(f.grid()->columnCount(), 2);
            QCOMPARE(f.grid()->rowCount(), firstRows);
        }

        // No file chosen: the grid stays empty; choosing the same entry again asks again.
        picked.clear();
        f.entries()->setCurrentIndex(browse);
        QCOMPARE(f.grid()->columnCount(), 0);
        picked = good;
        sb.answerInput(QStringLiteral("select * from items"));
        // The user opens the list and picks the shown entry once more.
        QCoreApplication::processEvents();
        f.entries()->showPopup();
        QTest::keyClick(f.entries()->view(), Qt::Key_Return);
        QCOMPARE(f.entries()->currentIndex(), browse);
        QCOMPARE(f.grid()->rowCount(), 2);
        QCOMPARE(f.grid()->item(1, 0)->text(), QStringLiteral("B"));
    }

    void accountOrderMustBeANumber()
    {
        test::Sandbox sb;
        login(true);
        AdminForm f;
        f.show();
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Accounting Codes and Titles")));
        QVERIFY(f.grid()->rowCount() > 0);
        const QString code = f.grid()->item(0, 0)->text();
        const qint64 before = sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong();
        QTest::keyClick(&f, Qt::Key_F2);
        sb.answer(0);
        f.grid()->item(0, 6)->setText(QStringLiteral("12a"));
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Sorry, the Order must be a whole number."));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong(), before);
        f.grid()->item(0, 6)->setText(QStringLiteral("77"));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT sortorder FROM fscodes WHERE code = ?"), {code}).toLongLong(), 77);
    }
};

QTEST_MAIN(TestCentralAdminLib)
#include "test_central_adminlib.moc"
