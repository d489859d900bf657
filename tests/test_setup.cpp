// The server-setup tool as a person or a script runs it.
#include "tests/support/testkit.h"

#include "framework/credentials.h"
#include "framework/files.h"
#include "tools/tarnsetup_templates.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/settings.h"

#include <QDir>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarn;

namespace {
struct Run {
    int code;
    QString out;
};

Run runTool(const QString& tool, const QStringList& args, const QString& configDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TARN_BIN_DIR "/") + tool, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

Run tarnsetup(const QStringList& args, const QString& configDir)
{
    return runTool(QStringLiteral("tarnsetup"), args, configDir);
}

// The North Clinic's server folder made by the tool; extra options after the usual ones.
Run initNorth(const QString& server, const QString& configDir, const QStringList& extra = {})
{
    return tarnsetup(QStringList{"init", server, "--branch", "NORTH", "--branch-name", "North Clinic", "--admin", "boss",
                                 "--password", "s3cret!"} +
                         extra,
                     configDir);
}

// Every entry under a folder with its size and content hash (folders by name alone).
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        QByteArray hash = "folder";
        if (QFileInfo(f).isFile() && file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        out.insert(f, hash);
    }
    return out;
}
}  // namespace

class SetupTest : public QObject {
    Q_OBJECT
private slots:
    void initDemoWorkstation();
    void upgradeLeavesDamagedFiles_data();
    void upgradeLeavesDamagedFiles();
    void unrecordablePathsRefused();
    void refusals_data();
    void refusals();
    void schemaAddsMissingColumns();
    void upgradeGivesTheOnlineCopyTheLogs();
    void filesGiveFreePagesBackWhileInUse();
    void toolsRefuseAnotherPath();
    void serverpathAfterKilledWriters_data();
    void serverpathAfterKilledWriters();
    void serverFolderIsTheGroups();
    void menuProgramStartsTheLauncher();
    void upgradeBringsTheLauncherBeside();
    void workstationPathWithControlCharacterRefused();
};

void SetupTest::initDemoWorkstation()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    Run r = initNorth(server, cfg);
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

void SetupTest::upgradeLeavesDamagedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");  // "empty", "bytes", "none", "gone" or the table dropped
    QTest::addColumn<QString>("says");    // after the file's path; empty: the upgrade runs
    const QString sys = "Tarnholt/tarnholt.mdb";
    const QString book = "DataServOff/BRANCH/Books/book.mdb";
    QTest::newRow("system database emptied") << sys << "empty" << " is empty (0 bytes)";
    QTest::newRow("books emptied") << book << "empty" << " is empty (0 bytes)";
    QTest::newRow("library emptied") << "DataServOff/BRANCH/tarnfile.mdb" << "empty" << " is empty (0 bytes)";
    QTest::newRow("users table missing") << sys << "xPhilhealth" << " has no table xPhilhealth";
    QTest::newRow("receipts table missing") << book << "officialreceipt" << " has no table officialreceipt";
    QTest::newRow("not a database") << book << "bytes" << " could not be read: file is not a database";
    // The result program's online copy is checked as the server's own files are.
    const QString onlineResults = "DataServ/BRANCH/tarnlabres.mdb";
    QTest::newRow("online copy emptied") << onlineResults << "empty"
                                         << " is empty (0 bytes)";
    QTest::newRow("online copy not a database") << onlineResults << "bytes"
                                                << " could not be read: file is not a database";
    QTest::newRow("online copy's table missing") << onlineResults << "xRecords"
                                                 << " has no table xRecords";
    QTest::newRow("sound online copy") << onlineResults << "none"
                                       << "";
    // What the upgrade is for: a sound folder, and one a file of which is still to be made.
    QTest::newRow("sound") << book << "none" << "";
    QTest::newRow("file still to make") << "DataServOff/BRANCH/Books/logger.mdb" << "gone" << "";
}

// A live file that is empty or lacks a table every version had is damaged, not old: made anew it
// would read as a server nobody can log in to, or books without receipts. The upgrade names it
// and leaves the whole folder as it is.
void SetupTest::upgradeLeavesDamagedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    const QString path = server + "/" + file;
    if (file.startsWith("DataServ/"))
        schema::EnsureOnline(server + "/");  // as the download service leaves it
    if (damage == "empty" || damage == "bytes") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (damage == "bytes") {
            QRandomGenerator random(44);
            QByteArray bytes(8192, '\0');
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            f.write(bytes);
        }
    } else if (damage == "gone") {
        QVERIFY(QFile::remove(path));
    } else if (damage != "none") {
        db::Connection c = db::Connection::open(path);
        c.exec("DROP TABLE " + damage);
    }
    const QMap<QString, QByteArray> before = snapshot(server);
    r = tarnsetup({"upgrade", server}, cfg);
    if (says.isEmpty()) {
        QVERIFY2(r.code == 0 && r.out.contains("server folder up to date"), qPrintable(r.out));
        QVERIFY(QFileInfo(path).size() > 0);
        return;
    }
    QVERIFY2(r.code != 0, qPrintable(r.out));
    QVERIFY2(r.out.contains(QDir(server).absolutePath() + "/" + file + says), qPrintable(r.out));
    QVERIFY2(r.out.contains("left as it is"), qPrintable(r.out));
    QVERIFY2(!r.out.contains("up to date"), qPrintable(r.out));
    QVERIFY2(snapshot(server) == before, "the upgrade changed the server folder");
}

// The recorded path is one line every workstation opens the folder by: a path with a control
// character (a line break would cut it) or a relative one is refused before anything is made.
void SetupTest::unrecordablePathsRefused()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    for (const QString name : {QStringLiteral("new\nline"), QStringLiteral("tab\there")}) {
        const Run r = initNorth(dir.filePath(name), cfg);
        QVERIFY2(r.code != 0 && r.out.contains("control character"), qPrintable(r.out));
        QVERIFY2(!r.out.contains("ready"), qPrintable(r.out));
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll("config");
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

    const QString server = dir.filePath("srv");
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QFile record(server + "/serverpath.txt");
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray recorded = record.readAll();
    record.close();
    const struct {
        QString path;
        const char* says;
    } refused[] = {
        {"/mnt/north\nVANTORO$/", "control character"},
        {"/mnt/north\rVANTORO$/", "control character"},
        {"mnt/north/VANTORO$/", "must be absolute"},
        {"./srv", "must be absolute"},
    };
    for (const auto& c : refused) {
        r = tarnsetup({"serverpath", server, "--path", c.path}, cfg);
        QVERIFY2(r.code != 0 && r.out.contains(c.says), qPrintable(c.path + ": " + r.out));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(record.readAll(), recorded);
        record.close();
    }
    r = tarnsetup({"serverpath", server, "--path", "/mnt/north/VANTORO$/"}, cfg);
    QVERIFY2(r.code == 0 && r.out.contains("/mnt/north/VANTORO$/"), qPrintable(r.out));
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

// The result program follows the online copy's clients by their log as it follows the branch's
// own: an upgrade gives the copy's result files the log, its triggers and the change stamp, and
// makes no file the download has not brought.
void SetupTest::upgradeGivesTheOnlineCopyTheLogs()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv") + "/";
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    schema::EnsureOnline(server);  // as the download service leaves it
    QStringList results;
    for (const schema::SchemaFile& f : schema::OnlineFiles())
        if (f.schema == "result")
            results << server + f.relPath;
    QVERIFY(results.size() > 1);
    const QString notDownloaded = results.takeLast();
    QVERIFY(QFile::remove(notDownloaded));
    // Files of a server that predates the logs.
    for (const QString& f : results) {
        db::Connection c = db::Connection::open(f);
        for (const char* trigger : {"xControls_log_insert", "xControls_log_update", "xControls_log_delete",
                                    "xControls_stamp_insert", "xControls_stamp_update", "xControls_stamp_delete"})
            c.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
        c.exec("DROP TABLE xcontrolslog");
        c.exec("DROP TABLE changestamp");
        c.exec("INSERT INTO xControls (fileno, accno, lastname, firstname) VALUES (1, 'T000001', 'SANTOS', 'JUAN')");
    }
    r = tarnsetup({"upgrade", server}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(notDownloaded));
    for (const QString& f : results) {
        db::Connection c = db::Connection::open(f);
        const QVariant stamp = c.value("SELECT stamp FROM changestamp WHERE tablename = 'xControls'");
        QVERIFY2(stamp.isValid() && !stamp.isNull(), qPrintable(f));
        const qint64 seq = c.value("SELECT max(seq) FROM xcontrolslog").toLongLong();
        QVERIFY2(seq > 0, qPrintable(f));
        c.exec("UPDATE xControls SET lastname = 'REYES' WHERE fileno = 1");
        QCOMPARE(c.value("SELECT group_concat(fileno) FROM xcontrolslog WHERE seq > ?", {seq}).toString(), QStringLiteral("1"));
        QVERIFY2(c.value("SELECT stamp FROM changestamp WHERE tablename = 'xControls'") != stamp, qPrintable(f));
    }
}

// The maintenance console compacts a file other workstations use by giving its free pages back
// a few at a time, which needs the file set up for it before its first table: a new server's
// files are, and an upgrade sets up those of an older server once, keeping every row id.
void SetupTest::filesGiveFreePagesBackWhileInUse()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv") + "/";
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QStringList databases;
    for (const char* folder : {files::kBranchDir, files::kBooksDir})
        for (const QString& name : QDir(server + folder).entryList({"*.mdb"}, QDir::Files))
            databases << server + folder + name;
    QVERIFY(databases.size() > 10);
    auto mode = [](const QString& f) { return db::Connection::open(f, true).value("PRAGMA auto_vacuum").toInt(); };
    for (const QString& f : databases)
        QVERIFY2(mode(f) == 2, qPrintable(f));
    // Files of a server that predates it, one with rows taken out of a table without an integer
    // key (whose row ids a plain VACUUM would renumber) and free pages.
    for (const QString& f : databases) {
        db::Connection c = db::Connection::open(f);
        c.exec("PRAGMA auto_vacuum = NONE");
        c.exec("VACUUM");
    }
    const QString book = server + files::kBooksDir + "book.mdb";
    QString rows;
    {
        db::Connection c = db::Connection::open(book);
        c.exec("CREATE TABLE noted (note TEXT)");
        c.exec("INSERT INTO noted VALUES ('first'), ('taken out'), ('kept')");
        c.exec("DELETE FROM noted WHERE note = 'taken out'");
        c.exec("CREATE TABLE filler (x BLOB)");
        c.exec("INSERT INTO filler VALUES (randomblob(100000)), (randomblob(100000))");
        c.exec("DROP TABLE filler");
        QVERIFY(c.value("PRAGMA freelist_count").toInt() > 0);
        rows = c.value("SELECT group_concat(rowid || note) FROM noted").toString();
    }
    for (const QString& f : databases)
        QCOMPARE(mode(f), 0);
    r = tarnsetup({"upgrade", server}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY2(r.out.contains(QDir::toNativeSeparators(book) + " set up to be compacted while in use"), qPrintable(r.out));
    for (const QString& f : databases)
        QVERIFY2(mode(f) == 2, qPrintable(f));
    QCOMPARE(db::Connection::open(book, true).value("SELECT group_concat(rowid || note) FROM noted").toString(), rows);
    QCOMPARE(db::Connection::open(book, true).value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    // Once set up, a file is left as it is.
    r = tarnsetup({"upgrade", server}, cfg);
    QVERIFY2(r.code == 0 && !r.out.contains("set up to be compacted"), qPrintable(r.out));
}

void SetupTest::serverFolderIsTheGroups()
{
    // The staff group owns the folder; folders are setgid so that what the programs make later
    // keeps the group; no entry gives other accounts any right, even under the usual umask.
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    const group* staff = ::geteuid() == 0 && ::getgrnam("users") ? ::getgrnam("users") : ::getgrgid(::getegid());
    QVERIFY(staff);
    const gid_t gid = staff->gr_gid;
    const QString groupName = QString::fromLocal8Bit(staff->gr_name);
    const mode_t old = ::umask(022);
    const auto restore = qScopeGuard([old] { ::umask(old); });
    Run r = initNorth(server, cfg, {"--group", groupName});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    r = tarnsetup({"demo", server}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QDir().mkpath(server + "/DataServOff/Later");  // made after init: inherits the group
    int entries = 0;
    QDirIterator it(server, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList all{server};
    while (it.hasNext())
        all << it.next();
    for (const QString& f : all) {
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(f).constData(), &st) == 0);
        const QString what = f + QStringLiteral(": mode %1").arg(st.st_mode & 07777, 0, 8);
        QVERIFY2(st.st_gid == gid, qPrintable(what));
        if (f.endsWith("Later"))
            continue;  // this test's own folder: only its group is the folder's doing
        QVERIFY2((st.st_mode & S_IRWXO) == 0, qPrintable(what));
        if (S_ISDIR(st.st_mode))
            QVERIFY2((st.st_mode & 07777) == (S_ISGID | S_IRWXU | S_IRWXG), qPrintable(what));
        else if (!S_ISDIR(st.st_mode))
            QVERIFY2((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP), qPrintable(what));
        ++entries;
    }
    QVERIFY(entries > 20);

    // A group the computer does not have: refused, nothing made.
    r = initNorth(dir.filePath("srv2"), cfg, {"--group", "no-such-group-here"});
    QVERIFY2(r.code != 0 && r.out.contains("no group 'no-such-group-here'"), qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(dir.filePath("srv2")));
}

void SetupTest::toolsRefuseAnotherPath()
{
    // The folder records another path than the one it is seen by here, as at a second mount of
    // the share. Its databases are replaced by text, so that a tool that opened one would fail
    // with the database's error, not with the path refusal.
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    r = tarnsetup({"serverpath", server, "--path", "/mnt/north/VANTORO$/"}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QDirIterator dbs(server, {"*.mdb"}, QDir::Files, QDirIterator::Subdirectories);
    while (dbs.hasNext()) {
        QFile f(dbs.next());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database: opened at the wrong path\n");
    }
    const QMap<QString, QByteArray> before = snapshot(server);

    const struct {
        const char* tool;
        QStringList args;
    } cases[] = {
        {"tarnsetup", {"demo", "@"}},
        {"tarnsetup", {"upgrade", "@"}},
        {"tarnsetup", {"upgrade", "@", "--workstation", dir.filePath("ws")}},
        {"tarnsetup", {"workstation", dir.filePath("ws"), "--server", "@", "--branch", "NORTH"}},
        {"tarnbench", {"make-data", "@"}},
        {"tarnbench", {"stress", "@", "--workers", "1", "--sales", "1"}},
        {"tarnbench", {"stress-worker", "@", "--sales", "1", "--seed", "1", "--tag", "t"}},
        {"tarnbench", {"run", "@"}},
        {"tarnbench", {"render", "@", "--lines", "1", "--repeat", "1"}},
        {"tarnbench", {"maintain", "@", "--repeat", "1"}},
        {"tarnbench", {"reports", "@", "--repeat", "1"}},
    };
    for (const auto& c : cases) {
        QStringList args = c.args;
        args.replaceInStrings("@", server);
        const QString what = QString::fromLatin1(c.tool) + ' ' + args.first();
        r = runTool(QString::fromLatin1(c.tool), args, cfg);
        QVERIFY2(r.code != 0, qPrintable(what));
        // The programs' own message, naming the path to mount the share at.
        QVERIFY2(r.out.contains("Mount the server's share at /mnt/north/VANTORO$/"), qPrintable(what + ": " + r.out));
        QVERIFY2(!r.out.contains("not a database"), qPrintable(what + ": " + r.out));
        QVERIFY2(snapshot(server) == before, qPrintable(what + " changed the server folder"));
        QVERIFY(!QFileInfo::exists(dir.filePath("ws")));
    }
}

void SetupTest::serverpathAfterKilledWriters_data()
{
    QTest::addColumn<bool>("hot");
    QTest::newRow("journals without a header and a super-journal no journal names") << false;
    QTest::newRow("a journal a file must still be rolled back from") << true;
}

void SetupTest::serverpathAfterKilledWriters()
{
    // What a group of posting processes killed with SIGKILL leaves: each died with its write
    // open, its journal's header not yet written (nothing was put in the file yet); one died
    // in its commit, after its super-journal was made and before any journal named it.
    QFETCH(bool, hot);
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv") + QLatin1Char('/');
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    const QString book = server + test::kBook, main = server + test::kMainData;
    QVERIFY(test::KillWriterMidWrite({{book, "INSERT INTO {f1}.ledger (refno) VALUES ('KILLED')"}}));
    // A table no trigger writes beside: the client log's triggers touch enough pages to spill
    // the writer's tiny cache, which would make this journal hot.
    QVERIFY(test::KillWriterMidWrite({{main, "INSERT INTO {f1}.patientadd (accno) VALUES ('KILLED')"}}));
    for (const QString& f : {book, main}) {
        QFile j(f + "-journal");
        QVERIFY(j.open(QIODevice::ReadOnly));
        QCOMPARE(j.read(1), QByteArray(1, '\0'));
    }
    QFile super(book + "-mj0badc0de");
    QVERIFY(super.open(QIODevice::WriteOnly));
    super.write(QFile::encodeName(book + "-journal") + '\0' + QFile::encodeName(main + "-journal") + '\0');
    super.close();
    if (hot) {
        // Killed with its pages spilled into the file: the header is written, the journal hot.
        QVERIFY(test::KillWriterMidWrite(
            {{main, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                    "INSERT INTO {f1}.Patient (accno, lastname) SELECT 'KILLED' || i, hex(randomblob(60)) FROM n"}}));
    }
    r = tarnsetup({"serverpath", server}, cfg);
    if (hot) {
        QVERIFY2(r.code != 0 && r.out.contains("an unfinished write left " + main + "-journal"), qPrintable(r.out));
        QVERIFY(QFileInfo::exists(main + "-journal"));
        // A program opening the folder rolls it back; then the path is taken.
        db::Connection::open(main);
        QVERIFY(!QFileInfo::exists(main + "-journal"));
        r = tarnsetup({"serverpath", server}, cfg);
    }
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QCOMPARE(test::JournalsUnder(server), QStringList());
    for (const auto& [f, sql] : {std::pair{book, "SELECT count(*) FROM ledger WHERE refno = 'KILLED'"},
                                 std::pair{main, "SELECT (SELECT count(*) FROM Patient WHERE accno LIKE 'KILLED%') + "
                                                       "(SELECT count(*) FROM patientadd WHERE accno = 'KILLED')"}}) {
        db::Connection c = db::Connection::open(f, true);
        QCOMPARE(c.value(QString::fromLatin1(sql)).toInt(), 0);
        QCOMPARE(c.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }
}

// Every program starts the workstation's menu program when it quits. The tool puts one beside
// branch.txt that starts the launcher standing there, found from the script's own path: a
// workstation folder whose name a shell would read as commands, and the arguments it is given,
// are never run. An upgrade gives it to a workstation made without one and keeps one the
// clinic put there.
void SetupTest::menuProgramStartsTheLauncher()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    const QString ws = dir.filePath("ws $(touch made1) `touch made2` ';touch made3;' \"$HOME\"");
    r = tarnsetup({"workstation", ws, "--server", server, "--branch", "NORTH"}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    const QString menu = ws + "/tollgate";
    QVERIFY(QFileInfo(menu).isExecutable());
    QVERIFY(!(QFileInfo(menu).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::WriteOther)));
    // The launcher beside branch.txt (it takes its own folder for the workstation's).
    QVERIFY(QFileInfo(ws + "/Quayside").isExecutable());
    QVERIFY(!QFileInfo::exists(ws + "/Systems/Quayside"));

    // A stand-in launcher that writes where it was started from and how many arguments it got.
    const auto standIn = [&ws] {
        QFile f(ws + "/Quayside");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\nprintf '%s|%s' \"$0\" \"$#\" > \"${0%/*}/started\"\n");
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
    };
    const auto quit = [&](const QString& workingDir) {
        QFile::remove(ws + "/started");
        QProcess p;
        p.setWorkingDirectory(workingDir);
        p.start(menu, {"$(touch made4)"});
        QVERIFY(test::WaitForEnd(p));
        QCOMPARE(p.exitCode(), 0);
        QFile started(ws + "/started");
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(started.readAll()), ws + "/Quayside|0");
    };
    standIn();
    quit(dir.path());
    quit(ws + "/Systems");  // started from a program's folder
    for (const QString& where : {dir.path(), ws, ws + "/Systems", QDir::homePath()})
        for (const char* made : {"made1", "made2", "made3", "made4", "touch"})
            QVERIFY2(!QFileInfo::exists(where + "/" + made), qPrintable(where + "/" + made));

    // An upgrade adds the menu program to a workstation without one ...
    QVERIFY(QFile::remove(menu));
    r = tarnsetup({"upgrade", server, "--workstation", ws}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(QFileInfo(menu).isExecutable());
    quit(dir.path());
    // ... and keeps the clinic's own.
    {
        QFile own(menu);
        QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("#!/bin/sh\n# the clinic's own menu\n");
    }
    r = tarnsetup({"upgrade", server, "--workstation", ws}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QFile own(menu);
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("#!/bin/sh\n# the clinic's own menu\n"));
}

// A workstation of the earlier layout (every program in Systems/, the launcher too, and no
// menu program) upgraded: the launcher stands beside branch.txt, where the menu program the
// upgrade writes starts it, and nowhere else. One that has no launcher at all gets the tool's,
// and without one to give the upgrade says what is missing instead of "up to date".
void SetupTest::upgradeBringsTheLauncherBeside()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    const QString ws = dir.filePath("ws");
    r = tarnsetup({"workstation", ws, "--server", server, "--branch", "NORTH"}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(QFile::remove(ws + "/tollgate"));
    QVERIFY(QFile::rename(ws + "/Quayside", ws + "/Systems/Quayside"));
    const QByteArray launcher = snapshot(ws).value(ws + "/Systems/Quayside");

    r = tarnsetup({"upgrade", server, "--workstation", ws}, cfg);
    QVERIFY2(r.code == 0 && r.out.contains("workstation up to date"), qPrintable(r.out));
    QVERIFY(QFileInfo(ws + "/Quayside").isExecutable());
    QCOMPARE(snapshot(ws).value(ws + "/Quayside"), launcher);
    QVERIFY(!QFileInfo::exists(ws + "/Systems/Quayside"));
    // The menu program the upgrade wrote starts the launcher that is there (a stand-in that
    // writes where it was started from).
    {
        QFile f(ws + "/Quayside");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\nprintf '%s' \"$0\" > \"${0%/*}/started\"\n");
    }
    QProcess p;
    p.setWorkingDirectory(ws + "/Systems");
    p.start(ws + "/tollgate");
    QVERIFY(test::WaitForEnd(p));
    QCOMPARE(p.exitCode(), 0);
    QFile started(ws + "/started");
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(started.readAll()), ws + "/Quayside");

    // A copy left in Systems/ beside the launcher in place goes; one with none anywhere gets the
    // tool's own.
    QVERIFY(QFile::copy(ws + "/Quayside", ws + "/Systems/Quayside"));
    r = tarnsetup({"upgrade", server, "--workstation", ws}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(ws + "/Systems/Quayside"));
    QVERIFY(QFile::remove(ws + "/Quayside"));
    r = tarnsetup({"upgrade", server, "--workstation", ws}, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QCOMPARE(snapshot(ws).value(ws + "/Quayside"), launcher);

    QVERIFY(QFile::remove(ws + "/Quayside"));
    QTemporaryDir noPrograms;
    const QString missing = setup::UpgradeWorkstation(ws, noPrograms.path());
    QVERIFY2(missing.contains(ws + "/Quayside"), qPrintable(missing));
}

void SetupTest::workstationPathWithControlCharacterRefused()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("config");
    const QString server = dir.filePath("srv");
    Run r = initNorth(server, cfg);
    QVERIFY2(r.code == 0, qPrintable(r.out));
    for (const QString name : {QStringLiteral("ws\nnext"), QStringLiteral("ws\rnext"), QStringLiteral("ws\tnext")}) {
        r = tarnsetup({"workstation", dir.filePath(name), "--server", server, "--branch", "NORTH"}, cfg);
        QVERIFY2(r.code != 0 && r.out.contains("the workstation folder's path holds a control character"),
                 qPrintable(r.out));
        QVERIFY2(!r.out.contains("ready"), qPrintable(r.out));
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll("config");
        left.removeAll("srv");
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }
}

QTEST_MAIN(SetupTest)
#include "test_setup.moc"
