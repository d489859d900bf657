// The server-setup tool as a person or a script runs it.
#include "support/testkit.h"

#include "framework/credentials.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarn;

namespace {
struct Run {
    int code;
    QString out;
};

Run tarnsetup(const QStringList& args, const QString& configDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TARN_BIN_DIR "/tarnsetup"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}
}  // namespace

class SetupTest : public QObject {
    Q_OBJECT
private slots:
    void initDemoWorkstation();
    void refusals_data();
    void refusals();
    void schemaAddsMissingColumns();
};

void SetupTest::initDemoWorkstation()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    Run r = tarnsetup({"init", server, "--branch", "NORTH", "--branch-name", "North Clinic", "--admin", "boss",
                       "--password", "s3cret!"},
                      cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    r = tarnsetup({"demo", server}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    r = tarnsetup({"workstation", dir.filePath("ws"), "--server", server, "--branch", "NORTH"}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    // A branch the server does not have, and a server recorded under another path: refused,
    // nothing made.
    r = tarnsetup({"workstation", dir.filePath("ws2"), "--server", server, "--branch", "SOUTH"}, cfg);
    QVERIFY(r.code != 0 && r.out.contains("no branch 'SOUTH'"));
    r = tarnsetup({"serverpath", server, "--path", "/mnt/north/VANTORO$/"}, cfg);
    QVERIFY2(r.code == 0 && r.out.contains("/mnt/north/VANTORO$/"), qPrintable(r.out));
    r = tarnsetup({"workstation", dir.filePath("ws2"), "--server", server, "--branch", "NORTH"}, cfg);
    QVERIFY2(r.code != 0 && r.out.contains("Mount the server's share at /mnt/north/VANTORO$/"), qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(dir.filePath("ws2")));
    r = tarnsetup({"serverpath", server}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));

    // Every file the tool made is a sound database.
    int files = 0;
    QDirIterator it(dir.path(), {"*.mdb"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QCOMPARE(db::Connection::open(f).value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        ++files;
    }
    QVERIFY(files >= int(schema::ServerFiles().size() + schema::DummyFiles().size()));

    const QString sys = server + "/Tarnholt/tarnholt.mdb";
    QCOMPARE(CheckLogin(sys, "boss", "s3cret!").status, LoginResult::Ok);
    QCOMPARE(CheckLogin(sys, "boss", "s3cret!").letters, QStringLiteral("ABCDEFGHIJKLMNOP"));
    db::Connection c = db::Connection::open(sys);
    QCOMPARE(c.value("SELECT branchname FROM xCorp WHERE branchcode = 'NORTH'").toString(), QStringLiteral("North Clinic"));
    for (const auto& row : c.rows("SELECT roomcode FROM xPhilhealth"))
        QVERIFY(row.text("roomcode").startsWith("$argon2id$"));

    db::Connection acct = db::Connection::open(server + "/DataServOff/BRANCH/mainacct.mdb");
    for (const char* code : {"1101", "1102", "1103", "1301", "4102", "4103", "5000", "5100", "5101", "5103"})
        QVERIFY2(acct.value("SELECT count(*) FROM fscodes WHERE code = ?", {QString::fromLatin1(code)}).toInt() == 1, code);
    QCOMPARE(acct.value("SELECT count(*) FROM fscodes WHERE group1 = 'ASSETS' AND group3 = 'RECEIVABLES' AND "
                        "description LIKE '%NORTH'")
                 .toInt(),
             1);

    db::Connection lib = db::Connection::open(server + "/DataServOff/BRANCH/tarnfile.mdb");
    QCOMPARE(lib.value("SELECT count(*) FROM xDepartments WHERE CAST(code AS INTEGER) BETWEEN 1 AND 24").toInt(), 24);
    QCOMPARE(lib.value("SELECT departments FROM xDepartments WHERE code = '0000001'").toString(),
             QStringLiteral("<STOCK ROOM>"));
    QCOMPARE(lib.value("SELECT count(*) FROM xChargeTo WHERE code IN ('C000000', 'C000001')").toInt(), 2);
    QCOMPARE(lib.value("SELECT count(*) FROM xRoomType WHERE code IN ('200', '98')").toInt(), 2);
    QCOMPARE(acct.value("SELECT count(*) FROM idcodes WHERE code IN ('C000000', 'C000001')").toInt(), 2);

    QFile bt(dir.filePath("ws/branch.txt"));
    QVERIFY(bt.open(QIODevice::ReadOnly));
    QCOMPARE(bt.readLine().trimmed(), QByteArray("NORTH"));
    QVERIFY(QFileInfo(dir.filePath("ws/Systems/Dummy/temp3.mdb")).isFile());
    qputenv("XDG_CONFIG_HOME", cfg.toUtf8());
    QCOMPARE(settings::GetSetting("ServerPath", "Value"), QDir(server).absolutePath() + "/");
}

void SetupTest::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("no args") << QStringList{} << "usage";
    QTest::newRow("missing password") << QStringList{"init", "@/new", "--branch", "A", "--branch-name", "A", "--admin", "x"}
                                      << "missing --password";
    QTest::newRow("bad branch") << QStringList{"init", "@/new", "--branch", "../x", "--branch-name", "A", "--admin", "admin",
                                               "--password", "secret"}
                                << "bad branch code";
    QTest::newRow("existing folder") << QStringList{"init", "@/full", "--branch", "A", "--branch-name", "A", "--admin",
                                                    "admin", "--password", "secret"}
                                     << "not empty";
    QTest::newRow("demo without server") << QStringList{"demo", "@/new"} << "no server folder";
    QTest::newRow("workstation without server")
        << QStringList{"workstation", "@/ws", "--server", "@/new", "--branch", "A"} << "no server folder";
    QTest::newRow("admin name too short") << QStringList{"init", "@/new", "--branch", "A", "--branch-name", "A",
                                                         "--admin", " ab ", "--password", "secret"}
                                          << "4 to 12 characters";
    QTest::newRow("admin name too long") << QStringList{"init", "@/new", "--branch", "A", "--branch-name", "A", "--admin",
                                                        "administrator", "--password", "secret"}
                                         << "4 to 12 characters";
    QTest::newRow("password too long") << QStringList{"init", "@/new", "--branch", "A", "--branch-name", "A", "--admin",
                                                      "admin", "--password", "0123456789abcdef"}
                                       << "4 to 15 characters";
    QTest::newRow("unwritable") << QStringList{"init", "/proc/tarn-no", "--branch", "A", "--branch-name", "A", "--admin",
                                               "admin", "--password", "secret"}
                                << "cannot create";
    // SQLite opens no path over 512 bytes, journals included: refused before anything is made.
    const QString deep = "@/" + QString(120, 'd') + "/" + QString(120, 'e') + "/" + QString(120, 'f') + "/" + QString(120, 'g') + "/new";
    QTest::newRow("path too long") << QStringList{"init", deep, "--branch", "A", "--branch-name", "A", "--admin", "admin",
                                                  "--password", "secret"}
                                   << "path is too long";
}

void SetupTest::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("full/keep"));
    for (QString& a : args)
        a.replace("@", dir.path());
    const Run r = tarnsetup(args, dir.filePath("config"));
    QVERIFY(r.code != 0);
    QVERIFY2(r.out.contains(says), qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(dir.filePath("new/Tarnholt")));
    QVERIFY(QFileInfo::exists(dir.filePath("full/keep")));
    // Nothing half-made is left for a re-run to trip over.
    QDirIterator left(dir.path(), {"*.part-*"}, QDir::AllEntries | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
}

void SetupTest::schemaAddsMissingColumns()
{
    // A file made by an older version lacks a column: it is added, the rows stay.
    QTemporaryDir dir;
    const QString f = dir.filePath("book.mdb");
    {
        db::Connection c = db::Connection::create(f);
        c.exec("CREATE TABLE officialreceipt (orno TEXT)");
        c.exec("INSERT INTO officialreceipt (orno) VALUES ('OR0000001')");
    }
    schema::EnsureFile(f, "book");
    db::Connection c = db::Connection::open(f);
    QCOMPARE(c.value("SELECT orno FROM officialreceipt").toString(), QStringLiteral("OR0000001"));
    QVERIFY(c.first("SELECT payor FROM officialreceipt"));
    QVERIFY(c.value("SELECT count(*) FROM sqlite_master WHERE name = 'ledger'").toInt() == 1);
}

QTEST_MAIN(SetupTest)
#include "test_setup.moc"
