// Client saves: new numbers, duplicate names, and the renumbering of a client across every
// file that names it, all or nothing.
#include "test_main_fixture.h"

#include "cashier/core/clients.h"
#include "cashier/core/clientsave.h"
#include "framework/globals.h"
#include "platform/db.h"

#include <QFile>
#include <QImage>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Builds a record that passes the save's checks, with a fixed birthdate and address, so each test
// changes only the names or number it is about. Here the birthdate is 1980-05-12, which
// newClientIsStoredWithItsPicture reads back as text.
ClientRecord record(const QString& last, const QString& first = QStringLiteral("JUAN"),
                    const QString& middle = QStringLiteral("SANTOS"), const QString& accno = QStringLiteral("AUTO"))
{
    ClientRecord r;
    r.lastname = last;
    r.firstname = first;
    r.middlename = middle;
    r.birthdate = QDate(1980, 5, 12);
    r.civilstatus = QStringLiteral("SINGLE");
    r.sex = QStringLiteral("MALE");
    r.barangay = QStringLiteral("POBLACION");
    r.muncity = QStringLiteral("DAVAO");
    r.province = QStringLiteral("DAVAO DEL SUR");
    r.opdindex = QStringLiteral("0000000");
    r.accno = accno;
    // The account type follows the number's first letter. With the default "AUTO" the record is a
    // "TEMPORARY ACCOUNT", and with "H000123" it is a "CLINIC CLIENT".
    r.accountType = accno.startsWith(QLatin1Char('H')) ? QStringLiteral("CLINIC CLIENT") : QStringLiteral("TEMPORARY ACCOUNT");
    return r;
}

// A solid 40x50 picture. A single colour lets a test tell which picture is on disk by reading one
// pixel: red for the first write, blue for the replacement.
QImage photo(Qt::GlobalColor c)
{
    QImage i(40, 50, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// Everything a renumber may touch, as text, to compare before and after.
QString snapshot(const test::Sandbox& sb)
{
    // Each row becomes one "file: cell|cell" line. Every query has a fixed order, by accno or
    // rowid, so two snapshots of unchanged files compare equal as text.
    QStringList out;
    const auto dump = [&](const QString& file, const QString& sql) {
        for (const db::Row& r : sb.rows(file, sql)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.at(i).toString();
            out << file + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
        }
    };
    // The patient row is ordered by accno, so a renumber also shows up as a change in line order.
    dump(test::kMainData, QStringLiteral("SELECT accno, lastname, firstname, middlename, picpath FROM patient ORDER BY accno"));
    // These three tables only name the client by accno, so the number is the only column a
    // renumber could touch.
    for (const char* t : {"clinicrecords", "patientphic", "patientadd"})
        dump(test::kMainData, QStringLiteral("SELECT accno FROM %1 ORDER BY rowid").arg(QLatin1String(t)));
    // idcodes keys the account by code and holds the display name, so both columns are dumped.
    dump(test::kMainAcct, QStringLiteral("SELECT code, description FROM idcodes ORDER BY rowid"));
    dump(test::kTarnCharge, QStringLiteral("SELECT accno FROM items ORDER BY rowid"));
    // The book files carry the client in three forms: a bare idcode, and a name and number inside
    // the explanation and payor texts.
    dump(test::kBook, QStringLiteral("SELECT idcode FROM ledger ORDER BY rowid"));
    dump(test::kBook, QStringLiteral("SELECT explanation FROM arvoucher ORDER BY rowid"));
    dump(test::kBook, QStringLiteral("SELECT payor FROM officialreceipt ORDER BY rowid"));
    // In these three ledgers the number appears only at the end of the encoder text.
    for (const QString& f : {test::kCashierLedger, test::kLabInv, test::kRadInv})
        dump(f, QStringLiteral("SELECT encoder FROM ledger ORDER BY rowid"));
    // Result databases hold the number together with a copied last name and birthdate, and a
    // renumber rewrites all three.
    for (const QString& f : test::kResultDbs)
        dump(f, QStringLiteral("SELECT accno, lastname, birthdate FROM xControls ORDER BY rowid"));
    return out.join(QLatin1Char('\n'));
}

// A clinic client H000123 named in every file, and a neighbour H000124 that must stay as it is.
void clinicClient(const test::Sandbox& sb)
{
    // Both clients get a row in every table snapshot reads. A test that leaves H000124 unchanged
    // therefore shows the renumber matched on the exact number, not on a pattern. H000124 is named
    // REYES so lockedNamesAndRenamedDuplicates can rename H000123 onto it.
    for (const QString& a : {QStringLiteral("H000123"), QStringLiteral("H000124")}) {
        test::addClient(sb, a, a == QLatin1String("H000123") ? QStringLiteral("CRUZ") : QStringLiteral("REYES"));
        // The case number is "IP-" plus the account number, so "IP-H000123". Tests that discharge
        // the case insert into clinicdischarge under that same text.
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO clinicrecords (caseno, accno) VALUES (?, ?)"),
                {QStringLiteral("IP-") + a, a});
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO patientphic (accno) VALUES (?)"), {a});
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO patientadd (accno) VALUES (?)"), {a});
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES (?, 'X')"), {a});
        sb.exec(test::kTarnCharge, QStringLiteral("INSERT INTO items (accno, code) VALUES (?, 'L000001')"), {a});
        sb.exec(test::kBook, QStringLiteral("INSERT INTO ledger (refno, idcode, fscode, debit) VALUES ('AR0000001', ?, '1201', 10)"),
                {a});
        // The voucher number keeps the last six characters of the account number:
        // "H000123".right(6) is "000123", giving "AR0001231". The renumber test reads that voucher
        // back to see its rewritten explanation.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO arvoucher (arno, explanation) VALUES (?, ?)"),
                {QStringLiteral("AR") + a.right(6) + QStringLiteral("1"),
                 QStringLiteral("LABORATORY CHARGES of OLD, NAME S. - ") + a});
        // As with vouchers, H000123 gets "OR0001231" and H000124 gets "OR0001241". Their payor
        // texts begin with a placeholder name so a rewrite of the name is visible.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES (?, ?)"),
                {QStringLiteral("OR") + a.right(6) + QStringLiteral("1"), QStringLiteral("OLD, NAME SANTOS - ") + a});
        for (const QString& f : {test::kCashierLedger, test::kLabInv, test::kRadInv})
            sb.exec(f, QStringLiteral("INSERT INTO ledger (ref, refno, encoder) VALUES ('OR', '0000001', ?)"),
                    {QStringLiteral("ANNA - ") + a});
        // The two clients get different file numbers, 1 and 2, in each result database.
        int fileno = a == QLatin1String("H000123") ? 1 : 2;
        for (const QString& f : test::kResultDbs)
            sb.exec(f, QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, birthdate) VALUES (?, ?, 'OLD', '1970-01-01')"),
                    {fileno, a});
    }
}

}  // namespace

// Each slot builds its own test::Sandbox, so the data written by one case never reaches the next.
class PosClientSaveTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the numbers already taken, the highest number allowed and the number expected
    // next. With "T000000" and "T000005" the draw is T000006: gaps below the highest are kept.
    // Once T999999 is taken, the draw falls back to the lowest free number from 1. In the "highest
    // taken: lowest free from 1" row that is T000002. With a limit of 3 and 1 to 3 taken, the draw
    // gives an empty result.
    void newNumbers_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty") << QStringList{} << 999999 << "T000000";
        QTest::newRow("clinic numbers do not count") << QStringList{"H000500"} << 999999 << "T000000";
        QTest::newRow("one past the highest, gaps kept") << QStringList{"T000000", "T000005"} << 999999 << "T000006";
        QTest::newRow("highest taken: lowest free from 1") << QStringList{"T000000", "T000001", "T000003", "T999999"} << 999999
                                                           << "T000002";
        QTest::newRow("highest taken, 1 free") << QStringList{"T000000", "T999999"} << 999999 << "T000001";
        QTest::newRow("every number taken") << QStringList{"T000001", "T000002", "T000003"} << 3 << "";
        QTest::newRow("every number taken but the last") << QStringList{"T000001", "T000002", "T000004"} << 4 << "T000003";
    }
    // The draw runs inside a write transaction on the main data file. The transaction ends at the
    // closing brace, before GetAccNo opens its own access.
    void newNumbers()
    {
        QFETCH(QStringList, taken);
        QFETCH(int, limit);
        QFETCH(QString, next);
        test::Sandbox sb;
        for (const QString& a : taken)
            test::addClient(sb, a, QStringLiteral("C") + a);
        {
            db::WriteTx tx(QStringLiteral("data"), G().MainDataDb);
            QCOMPARE(DrawTemporaryNumber(tx, QStringLiteral("data"), limit), next);
        }
        // GetAccNo takes no limit, so only rows drawn with the 999999 limit can also be checked
        // through it.
        if (limit == 999999)
            QCOMPARE(ClientSaver().GetAccNo(), next);
    }

    // The draw's fallback search starts at 1, so T000000 stays free here yet does not count. With
    // 1 to 999999 all taken, the save must report LimitReached.
    void fullNumberRangeRefusesTheSave()
    {
        test::Sandbox sb;
        // Every temporary number from 1 to 999999, laid down in one statement (without the
        // search keys, which the save does not read).
        for (const db::Row& r : sb.rows(test::kMainData, QStringLiteral("SELECT type, name FROM sqlite_master WHERE tbl_name = "
                                                                        "'Patient' AND type IN ('trigger', 'index') AND name <> "
                                                                        "'Patient_accno' AND sql IS NOT NULL")))
            sb.exec(test::kMainData, QStringLiteral("DROP %1 \"%2\"").arg(r.text(QStringLiteral("type")), r.text(QStringLiteral("name"))));
        // The padding takes the last six characters of '000000' || i. For i = 42 that is
        // '000000042', which ends in '000042' and gives T000042.
        sb.exec(test::kMainData, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
                                                "INSERT INTO patient (accno, lastname) SELECT 'T' || substr('000000' || i, -6), "
                                                "'X' FROM n"));
        const ClientSaveOutcome o = ClientSaver().SaveNewPatient(record(QStringLiteral("NEW")), QStringLiteral("ANNA"), false, {});
        QCOMPARE(o.status, ClientSaveOutcome::LimitReached);
        QVERIFY(o.message.contains(QStringLiteral("999,999 record limit is reached.")));
        // The refused save leaves no row behind under any number.
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE lastname = 'NEW'")).toInt(), 0);
    }

    // The expected status is stored as int because QTest data columns need a registered type. It
    // is compared back as int in duplicateNames.
    void duplicateNames_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("status");
        QTest::newRow("same full name") << "CRUZ" << "JUAN" << "SANTOS" << true << int(ClientSaveOutcome::Duplicate);
        QTest::newRow("same full name, other case") << "cruz" << "juan" << "santos" << true << int(ClientSaveOutcome::Duplicate);
        // A middle name of "." stands on both sides here and still counts as the same full name.
        QTest::newRow("no middle names on both") << "LIM" << "ANA" << "." << true << int(ClientSaveOutcome::Duplicate);
        // Only the middle name differs. Without confirmation the save asks, and with it, the next
        // row saves.
        QTest::newRow("other middle name asks") << "CRUZ" << "JUAN" << "REYES" << false << int(ClientSaveOutcome::NeedsConfirmation);
        QTest::newRow("other middle name, confirmed") << "CRUZ" << "JUAN" << "REYES" << true << int(ClientSaveOutcome::Saved);
        QTest::newRow("other first name") << "CRUZ" << "PEDRO" << "SANTOS" << false << int(ClientSaveOutcome::Saved);
        QTest::newRow("empty last name") << "" << "PEDRO" << "SANTOS" << true << int(ClientSaveOutcome::EmptyLastName);
        // The apostrophe goes through every name check the save makes, and the client is still
        // stored.
        QTest::newRow("apostrophe in a name") << "O'NEIL" << "JUAN" << "SANTOS" << false << int(ClientSaveOutcome::Saved);
    }
    // Two clients exist before each save: CRUZ and LIM (first name ANA, middle "."). The row count
    // must rise by exactly one for Saved and stay put for every other status.
    void duplicateNames()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(bool, confirmed);
        QFETCH(int, status);
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("T000004"), QStringLiteral("CRUZ"));
        test::addClient(sb, QStringLiteral("T000007"), QStringLiteral("LIM"), QStringLiteral("ANA"), QStringLiteral("."));
        const int before = sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient")).toInt();
        const ClientSaveOutcome o =
            ClientSaver().SaveNewPatient(record(last, first, middle), QStringLiteral("ANNA"), confirmed, {});
        QCOMPARE(int(o.status), status);
        const int after = sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient")).toInt();
        QCOMPARE(after, before + (status == ClientSaveOutcome::Saved ? 1 : 0));
        // Every refusal or question carries a text for the screen.
        if (status != ClientSaveOutcome::Saved)
            QVERIFY(!o.message.isEmpty());
    }

    // With T000041 the highest number, the new client becomes T000042, one past it.
    void newClientIsStoredWithItsPicture()
    {
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("T000041"), QStringLiteral("OLDER"));
        const ClientSaveOutcome o = ClientSaver().SaveNewPatient(record(QStringLiteral("DELA CRUZ")), QStringLiteral("ANNA"), false,
                                                                 photo(Qt::red));
        QCOMPARE(o.status, ClientSaveOutcome::Saved);
        QCOMPARE(o.accno, QStringLiteral("T000042"));
        // The display name takes the form "LAST, FIRST (MIDDLE)" and is also written as the
        // account's idcodes description.
        QCOMPARE(o.displayName, QStringLiteral("DELA CRUZ, JUAN (SANTOS)"));
        const auto row = sb.rows(test::kMainData, QStringLiteral("SELECT * FROM patient WHERE accno = 'T000042'"));
        QCOMPARE(row.size(), size_t(1));
        QCOMPARE(row[0].text(QStringLiteral("birthdate")), QStringLiteral("1980-05-12"));
        QCOMPARE(row[0].text(QStringLiteral("encoder")), QStringLiteral("ANNA"));
        // The picture path is built from the server path, the picture folder and the number plus
        // ".jpg", and it is stored on the patient row.
        QCOMPARE(row[0].text(QStringLiteral("picpath")), G().ServerPath + rel::IdPics + QStringLiteral("T000042.jpg"));
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT description FROM idcodes WHERE code = 'T000042'")).toString(),
                 QStringLiteral("DELA CRUZ, JUAN (SANTOS)"));
        const QString pic = row[0].text(QStringLiteral("picpath"));
        QVERIFY(QFile::exists(pic));
        QVERIFY(!QImage(pic).isNull());
        // Nothing but the picture is left in the folder.
        QCOMPARE(QDir(G().ServerPath + rel::IdPics).entryList(QDir::Files), QStringList{QStringLiteral("T000042.jpg")});
    }

    // StorePicture takes the number the picture is filed under now, the number it should end
    // under, and the image or nothing.
    void pictureIsReplacedOnlyWhenTheNewOneIsWritten()
    {
        test::Sandbox sb;
        ClientSaver saver;
        QVERIFY(saver.StorePicture(QStringLiteral("T000001"), QStringLiteral("T000001"), photo(Qt::red)).ok());
        const QString pic = saver.picturePath(QStringLiteral("T000001"));
        // The new picture cannot be written (its name is taken by a folder): the picture
        // stays under the old number.
        QVERIFY(QDir().mkpath(saver.picturePath(QStringLiteral("T000002"))));
        const Result<> r = saver.StorePicture(QStringLiteral("T000001"), QStringLiteral("T000002"), photo(Qt::blue));
        QVERIFY(!r.ok());
        // The old red picture is still whole at its old path, so a failed write never removes the
        // picture it was to replace.
        QVERIFY(QImage(pic).pixelColor(5, 5).red() > 200);
        // A cleared picture leaves no file; a path from something that is no number is refused.
        QVERIFY(saver.StorePicture(QStringLiteral("T000001"), QStringLiteral("T000001"), std::nullopt).ok());
        QVERIFY(!QFile::exists(pic));
        // An old number that climbs out of the folder is refused, and picturePath gives an empty
        // path for a number ending in a slash.
        QVERIFY(!saver.StorePicture(QStringLiteral("../../x"), QStringLiteral("T000001"), photo(Qt::red)).ok());
        QVERIFY(saver.picturePath(QStringLiteral("T00001/")).isEmpty());
    }

    // H000123 is renumbered to T000123 with a new birthdate. Every file must then hold exactly one
    // row under T000123, and H000124 must keep its own.
    void renumberReachesEveryFile()
    {
        test::Sandbox sb;
        clinicClient(sb);
        ClientSaver saver;
        QVERIFY(saver.StorePicture(QStringLiteral("H000123"), QStringLiteral("H000123"), photo(Qt::red)).ok());
        ClientRecord r = record(QStringLiteral("CRUZ"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"), QStringLiteral("T000123"));
        r.birthdate = QDate(1981, 2, 3);
        const ClientSaveOutcome o =
            saver.UpdateOldPatient(QStringLiteral("H000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"), r, QStringLiteral("BEN"), false, photo(Qt::red));
        QCOMPARE(o.status, ClientSaveOutcome::Saved);
        QCOMPARE(o.accno, QStringLiteral("T000123"));

        // The value is bound as the query's single parameter, so the expected number is never
        // spliced into the SQL.
        const auto count = [&](const QString& file, const QString& sql, const QString& value) {
            return sb.value(file, sql, {value}).toInt();
        };
        for (const QString& a : {QStringLiteral("T000123"), QStringLiteral("H000124")}) {
            QCOMPARE(count(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = ?"), a), 1);
            for (const char* t : {"clinicrecords", "patientphic", "patientadd"})
                QCOMPARE(count(test::kMainData, QStringLiteral("SELECT count(*) FROM %1 WHERE accno = ?").arg(QLatin1String(t)), a), 1);
            QCOMPARE(count(test::kMainAcct, QStringLiteral("SELECT count(*) FROM idcodes WHERE code = ?"), a), 1);
            QCOMPARE(count(test::kTarnCharge, QStringLiteral("SELECT count(*) FROM items WHERE accno = ?"), a), 1);
            QCOMPARE(count(test::kBook, QStringLiteral("SELECT count(*) FROM ledger WHERE idcode = ?"), a), 1);
            for (const QString& f : {test::kCashierLedger, test::kLabInv, test::kRadInv})
                QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM ledger WHERE encoder = 'ANNA - ' || ?"), a), 1);
            for (const QString& f : test::kResultDbs)
                QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM xControls WHERE accno = ?"), a), 1);
        }
        QCOMPARE(count(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = ?"), QStringLiteral("H000123")), 0);
        // The explanation's placeholder name is rewritten with the new last and first names and
        // the middle initial. It becomes "CRUZ, JUAN S. - T000123".
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT explanation FROM arvoucher WHERE arno = 'AR0001231'")).toString(),
                 QStringLiteral("LABORATORY CHARGES of CRUZ, JUAN S. - T000123"));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT payor FROM officialreceipt WHERE orno = 'OR0001231'")).toString(),
                 QStringLiteral("CRUZ, JUAN SANTOS - T000123"));
        // H000124's receipt keeps its placeholder name and number, so the rewrite matched only the
        // renumbered client.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT payor FROM officialreceipt WHERE orno = 'OR0001241'")).toString(),
                 QStringLiteral("OLD, NAME SANTOS - H000124"));
        for (const QString& f : test::kResultDbs)
            QCOMPARE(sb.value(f, QStringLiteral("SELECT lastname || birthdate FROM xControls WHERE accno = 'T000123'")).toString(),
                     QStringLiteral("CRUZ1981-02-03"));
        // The picture moves to the new number's path, nothing is left under the old one, and the
        // patient row points at the new path.
        QVERIFY(QFile::exists(saver.picturePath(QStringLiteral("T000123"))));
        QVERIFY(!QFile::exists(saver.picturePath(QStringLiteral("H000123"))));
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT picpath FROM patient WHERE accno = 'T000123'")).toString(),
                 saver.picturePath(QStringLiteral("T000123")));
        // The next automatic number follows the renumbered client.
        QCOMPARE(saver.GetAccNo(), QStringLiteral("T000124"));
    }

    // Here the record keeps H000123. Only the name in the receipt text changes from "OLD, NAME
    // SANTOS" to "CRUZ, JUAN SANTOS". The ledger encoder text, which holds just the number, stays
    // as it was.
    void editKeepingTheNumberRewritesTheNamesOnly()
    {
        test::Sandbox sb;
        clinicClient(sb);
        ClientRecord r = record(QStringLiteral("CRUZ"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"), QStringLiteral("H000123"));
        const ClientSaveOutcome o = ClientSaver().UpdateOldPatient(QStringLiteral("H000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"), r,
                                                                   QStringLiteral("BEN"), false, std::nullopt);
        QCOMPARE(o.status, ClientSaveOutcome::Saved);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT payor FROM officialreceipt WHERE orno = 'OR0001231'")).toString(),
                 QStringLiteral("CRUZ, JUAN SANTOS - H000123"));
        QCOMPARE(sb.value(test::kCashierLedger, QStringLiteral("SELECT count(*) FROM ledger WHERE encoder = 'ANNA - H000123'")).toInt(),
                 1);
    }

    // Every row except "discharged" must end with a refusal that leaves all files exactly as
    // before.
    void refusedEditsChangeNothing_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::newRow("target number exists") << "taken";
        QTest::newRow("discharged case keeps the number") << "discharged";
        QTest::newRow("failure in the clinic orders") << "orders";
        QTest::newRow("failure in a late result database") << "xray";
        QTest::newRow("failure in the first result database") << "lab";
        QTest::newRow("client file busy at commit") << "busy";
    }
    // Each case prepares the sandbox before the snapshot, then tries to renumber H000123 to
    // T000123.
    void refusedEditsChangeNothing()
    {
        QFETCH(QString, case_);
        test::Sandbox sb;
        clinicClient(sb);
        // The trigger aborts any UPDATE on the named table. The failure can then be placed in one
        // chosen file of the save.
        const auto inject = [&](const QString& file, const QString& table) {
            sb.exec(file, QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'disk gone'); END").arg(table));
        };
        std::optional<db::Connection> reader;
        if (case_ == QLatin1String("taken"))
            test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("OTHER"));
        else if (case_ == QLatin1String("discharged"))
            sb.exec(test::kMainData, QStringLiteral("INSERT INTO clinicdischarge (caseno, datedischarge) VALUES ('IP-H000123', "
                                                    "'2026-01-01')"));
        else if (case_ == QLatin1String("orders"))
            inject(test::kTarnCharge, QStringLiteral("items"));
        else if (case_ == QLatin1String("xray"))
            inject(test::kXrayRes, QStringLiteral("xControls"));
        else if (case_ == QLatin1String("lab"))
            inject(test::kLabRes, QStringLiteral("xControls"));
        // The snapshot is taken after the failure is set up. It holds the state the failed save
        // must leave untouched in every file, including files written before the failing one.
        const QString before = snapshot(sb);
        // The read transaction opened with BEGIN and a SELECT holds the main data file while the
        // save runs. A busy timeout of 200 ms makes the save's commit there give up quickly
        // instead of waiting.
        if (case_ == QLatin1String("busy")) {
            // Another workstation reads the client file all through the save: the client file
            // cannot be committed after the late result databases were.
            db::setBusyTimeoutMs(200);
            reader.emplace(db::Connection::open(sb.path(test::kMainData), true));
            reader->exec(QStringLiteral("BEGIN"));
            reader->rows(QStringLiteral("SELECT * FROM patient"));
        }
        ClientRecord r = record(QStringLiteral("CRUZ"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"), QStringLiteral("T000123"));
        const ClientSaveOutcome o = ClientSaver().UpdateOldPatient(QStringLiteral("H000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"), r,
                                                                   QStringLiteral("BEN"), false, std::nullopt);
        // The reader commits only after the save has returned. The busy timeout is then set to
        // 15000 ms, so the short wait applies to this save alone.
        if (reader) {
            reader->exec(QStringLiteral("COMMIT"));
            reader.reset();
            db::setBusyTimeoutMs(15000);
        }
        // A discharged case keeps its number. The save still succeeds, but under H000123, and the
        // clinic record stays under it.
        if (case_ == QLatin1String("discharged")) {
            // Saved, but under its own number: only the names were rewritten.
            QCOMPARE(o.status, ClientSaveOutcome::Saved);
            QCOMPARE(o.accno, QStringLiteral("H000123"));
            QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'H000123'")).toInt(), 1);
            QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM clinicrecords WHERE accno = 'H000123'")).toInt(), 1);
            return;
        }
        // Only an existing target number gives NumberTaken. Every injected failure and the busy
        // commit give Failed.
        QCOMPARE(o.status, case_ == QLatin1String("taken") ? ClientSaveOutcome::NumberTaken : ClientSaveOutcome::Failed);
        QVERIFY(!o.message.isEmpty());
        if (case_ == QLatin1String("taken")) {
            QCOMPARE(o.status, ClientSaveOutcome::NumberTaken);
            QVERIFY(o.message.contains(QStringLiteral("T000123, already existed. Check entries.")));
        }
        QCOMPARE(snapshot(sb), before);
    }

    // The patient table has no T000123, but the lab results already hold a row under it. The save
    // then collides while writing that file and must report NumberTaken with all files unchanged.
    void numberTakenMeanwhileIsRefusedByTheIndex()
    {
        test::Sandbox sb;
        clinicClient(sb);
        // Passes the look-up, then another workstation takes the number before the write: the
        // result databases of this client already hold a row under the target number.
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xControls (fileno, accno) VALUES (9, 'T000123')"));
        const QString before = snapshot(sb);
        ClientRecord r = record(QStringLiteral("CRUZ"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"), QStringLiteral("T000123"));
        const ClientSaveOutcome o = ClientSaver().UpdateOldPatient(QStringLiteral("H000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"), r,
                                                                   QStringLiteral("BEN"), false, std::nullopt);
        QCOMPARE(o.status, ClientSaveOutcome::NumberTaken);
        QCOMPARE(snapshot(sb), before);
    }

    // LockEdits is false until the case "IP-H000123" has a discharge row. This row is inserted
    // without a date.
    void lockedNamesAndRenamedDuplicates()
    {
        test::Sandbox sb;
        clinicClient(sb);
        ClientSaver saver;
        QVERIFY(!saver.LockEdits(QStringLiteral("H000123")));
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO clinicdischarge (caseno) VALUES ('IP-H000123')"));
        QVERIFY(saver.LockEdits(QStringLiteral("H000123")));
        // Renaming onto another recorded client is refused; onto a similar one is asked.
        ClientRecord r = record(QStringLiteral("REYES"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"), QStringLiteral("H000123"));
        // REYES, JUAN (SANTOS) is H000124's recorded name, so the rename is refused outright. The
        // message names both the old and the new name.
        ClientSaveOutcome o = saver.UpdateOldPatient(QStringLiteral("H000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"), r,
                                                     QStringLiteral("BEN"), false, std::nullopt);
        QCOMPARE(o.status, ClientSaveOutcome::Duplicate);
        QVERIFY(o.message.contains(QStringLiteral("System can't update CRUZ, JUAN (SANTOS) to REYES, JUAN (SANTOS).")));
        // With only the middle name different, the save asks for confirmation instead of refusing.
        r.middlename = QStringLiteral("DIAZ");
        o = saver.UpdateOldPatient(QStringLiteral("H000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"), r, QStringLiteral("BEN"), false,
                                   std::nullopt);
        QCOMPARE(o.status, ClientSaveOutcome::NeedsConfirmation);
        QVERIFY(o.message.startsWith(QStringLiteral("REYES, JUAN is already recorded.")));
    }

    // The editor's completion gives the value of the first client recorded whose value starts
    // with the typed text (letters of any case, wildcards as typed), read through the column's
    // index: never a pass over every client, even when none matches.
    void completionThroughTheColumnsIndex()
    {
        // There are 14 city texts, covering mixed case, LIKE wildcards, a backslash, an empty text
        // and Ñ in both cases. The last name column takes the same texts in another order, (i * 5)
        // % 14. The landline column is filled only on odd rows.
        test::Sandbox sb;
        const QStringList cities = {"san pablo", "SAN JOSE",   "SANTA ROSA", "San Pablo", "Sa_ta",    "100% TOWN",
                                    "",          "\u00D1ORTE", "\u00F1orte", "MAKATI",    "ma\\nila", "SANTO TOMAS",
                                    "BATANGAS",  "San Jose"};
        for (int i = 0; i < cities.size(); ++i)
            sb.exec(test::kMainData,
                    QStringLiteral("INSERT INTO Patient (accno, lastname, muncity, landline) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0')), cities[(i * 5) % cities.size()], cities[i],
                     i % 2 ? cities[i] : QString()});
        // A row with a NULL city checks that completion skips missing values.
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO Patient (accno, muncity) VALUES ('T000099', NULL)"));
        const QString columns[] = {QStringLiteral("muncity"), QStringLiteral("lastname"), QStringLiteral("landline")};
        const QString typed[] = {"s",      "SAN",     "san j", "Santo", "SANTOS", "sa_", "Sa%", "100%",
                                 "\u00F1", "\u00D1O", "n",     "ma\\",  "MA",     "z",   " ",   "b"};
        for (const QString& column : columns)
            for (const QString& prefix : typed) {
                // The expected value comes from a reference query. It escapes the typed text
                // through db::likeStartsWith and takes the first match by rowid, so the completion
                // must match whatever LIKE matches there, for every case and character.
                const QString before =
                    sb.value(
                          test::kMainData,
                          QStringLiteral("SELECT %1 FROM Patient WHERE %1 LIKE ? ESCAPE '\\' ORDER BY rowid LIMIT 1").arg(column),
                          {db::likeStartsWith(prefix)})
                        .toString();
                QString got;
                const std::vector<QString> statements =
                    test::StatementsOf([&] { got = CompleteClientField(column, prefix).value(); });
                QVERIFY2(got == before, qPrintable(column + QStringLiteral(" '") + prefix + QStringLiteral("': ") + got +
                                                   QStringLiteral(" instead of ") + before));
                for (const QString& plan : test::PlansOf(sb, test::kMainData, statements))
                    QVERIFY2(!plan.startsWith(QLatin1String("SCAN Patient"), Qt::CaseInsensitive),
                             qPrintable(column + QStringLiteral(": ") + plan));
            }
        // A column text that is not a plain column name gives no completion.
        QVERIFY(!CompleteClientField(QStringLiteral("accno) FROM Patient --"), QStringLiteral("T")));
    }

    // There are two actions and four changes, giving eight rows named like "save, renamed".
    void actionsOnAClientChangedElsewhere_data()
    {
        QTest::addColumn<bool>("save");  // else delete
        QTest::addColumn<QString>("change");
        for (bool save : {true, false})
            for (const char* change : {"none", "number given to a new client", "renamed", "renumbered"})
                QTest::newRow(qPrintable(QString(save ? "save, " : "delete, ") + change)) << save << QString(change);
    }

    // A screen shows ZULU (T000009) and acts on him after another workstation deleted him and
    // gave his number to YANKEE, renamed or renumbered him: the save and the delete check his
    // row and change nothing then. Unchanged, they go through.
    void actionsOnAClientChangedElsewhere()
    {
        // The client is read both for the editor and as shown before the other workstation's
        // change is applied. The save and the delete then act on data that may be out of date.
        QFETCH(bool, save);
        QFETCH(QString, change);
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("T000009"), QStringLiteral("ZULU"));
        const Result<EditorClient> loaded = ReadClientForEditor(QStringLiteral("T000009"), std::nullopt);
        QVERIFY(loaded && loaded->row);
        const Result<std::optional<db::AsShown>> shown = ReadClientAsShown(QStringLiteral("T000009"));
        QVERIFY(shown && shown->has_value());
        // The number is reused for a different client, so a check of the number alone would pass.
        if (change == "number given to a new client") {
            sb.exec(test::kMainData, QStringLiteral("DELETE FROM patient WHERE accno = 'T000009'"));
            test::addClient(sb, QStringLiteral("T000009"), QStringLiteral("YANKEE"));
        } else if (change == "renamed") {
            sb.exec(test::kMainData, QStringLiteral("UPDATE patient SET lastname = 'ZULUETA' WHERE accno = 'T000009'"));
        } else if (change == "renumbered") {
            sb.exec(test::kMainData, QStringLiteral("UPDATE patient SET accno = 'T000010' WHERE accno = 'T000009'"));
        }
        const QString before = snapshot(sb);
        if (save) {
            // This overload takes the row read for the editor. A save after any of the three
            // changes returns Stale, with a message naming the client and another workstation.
            const ClientSaveOutcome o = ClientSaver().UpdateOldPatient(
                *loaded->row, record(QStringLiteral("ZULU"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"),
                                     QStringLiteral("T000009")),
                QStringLiteral("cashier1"), true, std::nullopt);
            if (change == "none") {
                QCOMPARE(o.status, ClientSaveOutcome::Saved);
                return;
            }
            QCOMPARE(o.status, ClientSaveOutcome::Stale);
            QVERIFY2(o.message.contains("ZULU, JUAN (SANTOS)") && o.message.contains("another workstation"),
                     qPrintable(o.message));
        } else {
            const ClientStore::ShownDelete d = ClientStore().removeShown(*shown.value());
            if (change == "none") {
                QCOMPARE(d.outcome, DeleteOutcome::Deleted);
                // ZULU was the only client, so an unchanged delete leaves the table empty.
                QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient")).toInt(), 0);
                return;
            }
            // A refused delete reports which way the row changed, never Same.
            QCOMPARE(d.outcome, DeleteOutcome::Failed);
            QVERIFY(d.stale != db::AsShown::State::Same);
        }
        QCOMPARE(snapshot(sb), before);
    }
};

// This main runs the tests without a GUI application. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(PosClientSaveTest)
#include "test_pos_clientsave.moc"
