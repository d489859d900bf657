// The administrator's library without its screen: the entries by rights, the simple tables'
// rows and stores (cleaned upper case, the locked code, discounts of 80 and more for super
// users only), and a change of a row that another workstation changed or replaced while it
// was shown.
#include "central/core/access.h"
#include "central/core/adminlib.h"
#include "central/core/centralglobals.h"
#include "framework/globals.h"
#include "support/testkit.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

// The discount's refusals of what it cannot hold, as the database browser words them.
const QString kDiscountRefusal =
    QStringLiteral("Sorry, Discount holds numbers from -99,999,999.99 to 99,999,999.99: \"%1\" cannot be stored in it.\nNothing was changed.");
const QString kNotANumber = QStringLiteral("Sorry, Discount holds numbers: \"%1\" cannot be stored in it.\nNothing was changed.");

void login(bool superUser)
{
    ResetCentralGlobals();
    G().BranchCode = QStringLiteral("MAIN");
    central::SetDataPaths();
    CG().UserRights[15] = true;
    CG().UserRights[16] = superUser;
}

// The row as the grid holds it just before an action: as listed, read again.
db::AsShown shownOf(const QString& entry, qint64 rowid)
{
    const Result<SimpleRows> rows = LoadSimpleRows(entry, true);
    for (size_t i = 0; rows && i < rows->rowids.size(); ++i)
        if (rows->rowids[i] == rowid) {
            const Result<RowNow> now = ReadSimpleRowAgain(entry, rowid, rows->values[i], rows->read);
            return now ? now->shown : db::AsShown();
        }
    return {};
}

}  // namespace

class TestCentralAdminData : public QObject {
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
                                                       << kNotANumber.arg("12A") << "";
        QTest::newRow("discount past the largest amount") << "Discounts" << true << QStringList{"13", "x", "100000000"}
                                                          << kDiscountRefusal.arg("100000000") << "";
        QTest::newRow("discount of the largest amount") << "Discounts" << true << QStringList{"13", "x", "99,999,999.99"} << ""
                                                        << "13|X|99999999.99";
        QTest::newRow("discount of three decimals") << "Discounts" << true << QStringList{"13", "x", "1.005"}
                                                    << "Discount: amounts have at most two decimals." << "";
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
        const Result<StoredRow> r = StoreSimpleRow(entry, superUser, 0, typed);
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
        const db::AsShown first = shownOf(QStringLiteral("Discounts"), admin->rowids[0]);
        QVERIFY(StoreSimpleRow(QStringLiteral("Discounts"), false, &first,
                               {QStringLiteral("99"), QStringLiteral("b"), QStringLiteral("7")})
                    .ok());
        QCOMPARE(c.value(QStringLiteral("SELECT code || description || discount FROM xDiscount WHERE description = 'B'")).toString(),
                 QStringLiteral("10B7.0"));
        // An administrator can neither change nor delete a code of 80 and more.
        const db::AsShown staff = shownOf(QStringLiteral("Discounts"),
                                          c.value(QStringLiteral("SELECT rowid FROM xDiscount WHERE code = '85'")).toLongLong());
        QVERIFY(!staff.isNull());
        QVERIFY(!StoreSimpleRow(QStringLiteral("Discounts"), false, &staff,
                                {QStringLiteral("85"), QStringLiteral("x"), QStringLiteral("1")})
                     .ok());
        QVERIFY(DeleteSimpleRow(QStringLiteral("Discounts"), false, staff).ok());
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM xDiscount WHERE code = '85'")).toInt(), 1);
    }

    // Workstation A's grid shows a row; workstation B changes it, or deletes it and adds
    // another row, which takes the row id the deleted one left. A's stored cell or delete
    // changes nothing, says why, and A's reading again (before an action or question) sees it.
    void actionOnARowChangedElsewhere_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("shown");  // the row A shows
        QTest::addColumn<QStringList>("other");  // what B makes of it
        QTest::addColumn<bool>("replaced");  // else changed in place
        QTest::addColumn<bool>("remove");  // else a cell stored
        struct Table {
            const char* entry;
            QStringList shown, other;
        };
        const Table tables[] = {
            {"H.M.O. Type", {"02", "INSURANCE"}, {"02", "CORPORATE"}},
            {"Doctor's Type", {"02", "SURGEON"}, {"02", "PEDIATRICIAN"}},
            {"Credit Cards", {"VISA", "BDO"}, {"VISA", "BPI"}},
            {"Discounts", {"12", "SENIOR", "20"}, {"12", "SENIOR CITIZEN", "25"}},
            {"Clinic Headers 1", {"CLINIC", "MAIN ST", "111", "T1"}, {"CLINIC", "SIDE ST", "111", "T1"}},
        };
        for (const Table& t : tables)
            for (const bool remove : {false, true})
                for (const bool replaced : {true, false})
                    QTest::addRow("%s, %s, %s", t.entry, remove ? "delete" : "store", replaced ? "replaced" : "changed")
                        << QString::fromLatin1(t.entry) << t.shown << t.other << replaced << remove;
    }
    void actionOnARowChangedElsewhere()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, other);
        QFETCH(bool, replaced);
        QFETCH(bool, remove);
        test::Sandbox sb;
        login(true);
        const std::optional<SimpleTable> t = SimpleTableOf(entry);
        QVERIFY(t);
        db::Connection::open(t->path).exec(QStringLiteral("DELETE FROM %1").arg(t->table));
        QStringList first = shown;
        first[0] = QStringLiteral("01");
        QVERIFY(StoreSimpleRow(entry, true, nullptr, first).ok());
        const Result<StoredRow> stored = StoreSimpleRow(entry, true, nullptr, shown);  // the last row
        QVERIFY(stored.ok());
        const qint64 rowid = stored->rowid;
        const db::AsShown asShown = shownOf(entry, rowid);  // A presses a key on the row
        QVERIFY(!asShown.isNull());

        // Workstation B.
        if (replaced) {
            QVERIFY(DeleteSimpleRow(entry, true, shownOf(entry, rowid)).ok());
            QCOMPARE(StoreSimpleRow(entry, true, nullptr, other)->rowid, rowid);
        } else {
            const db::AsShown atB = shownOf(entry, rowid);
            QVERIFY(StoreSimpleRow(entry, true, &atB, other).ok());
        }
        const QStringList before = test::TableText(t->path, t->table);

        QStringList typed = shown;
        typed[1] = QStringLiteral("TYPED AT A");
        const QString refusal =
            remove ? DeleteSimpleRow(entry, true, asShown).error() : StoreSimpleRow(entry, true, &asShown, typed, 1).error();
        QVERIFY2(refusal.contains(QStringLiteral("at another workstation")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("the record ") + shown[0] + QLatin1Char(' ') + shown[1]), qPrintable(refusal));
        QCOMPARE(test::TableText(t->path, t->table), before);

        std::vector<QVariant> listed;
        for (const SimpleColumn& c : t->columns)
            listed.push_back(asShown.value(c.field));
        QVERIFY(ReadSimpleRowAgain(entry, rowid, listed, asShown.mark())->state != db::AsShown::State::Same);
        // The list read again shows A's row under the row id only while it was not removed (a
        // header line's scratch file, which its workstation alone writes, keeps no log of it).
        QCOMPARE(SimpleRowStillNamed(entry, rowid, asShown.mark()).value(), !replaced || t->headers);
    }
};

QTEST_GUILESS_MAIN(TestCentralAdminData)
#include "test_central_admindata.moc"
