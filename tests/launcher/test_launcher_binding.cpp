// The launcher's start-up: server binding, branches, branch.txt, the installation from the
// server's update folder and the check pass.
#include "launcher/core/binding.h"
#include "launcher/core/config.h"
#include "launcher_fixture.h"
#include "support/testkit.h"

#include "framework/globals.h"
#include "framework/startup.h"
#include "platform/db.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

using namespace tarn;
using namespace tarn::launcher;

namespace {
// Parent folders are made first, so fixtures can write into nested paths such as
// TarnUpdate/Sub/inner. A failed open is recorded as a test failure and returns from this helper
// only; the calling test keeps running.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
// A file that cannot be opened reads as an empty array. A missing file therefore compares equal to
// an empty expected value, which the cancelled branch.txt row relies on.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Each slot is a test case. A slot ending in _data supplies rows to the slot of the same name,
// which reads them with QFETCH.
class TestLauncherBinding : public QObject {
    Q_OBJECT
private slots:
    void serverNames_data();
    void serverNames();
    void derivedName_data();
    void derivedName();
    void unreachableText();
    void bindsFromSettings();
    void typedNameAcceptedOnlyWithSystemDb();
    void emptyAnswerEnds();
    void otherRecordedPathRefused();
    void branchChoices_data();
    void branchChoices();
    void branchTxt_data();
    void branchTxt();
    void unreadableDatabaseKeepsUnreachable();
    void copyTakesPlainFilesOnly();
    void copyReplacesAtomically();
    void templateNeverOverwrites();
    void checkPassInstallsThenLocks();
    void checkPassMissingSystemDb();
    void checkPassWithoutBranchEnds();
    void checkPassUnreadableSystemDbSaysWhy_data();
    void checkPassUnreadableSystemDbSaysWhy();
};

// Accepted names may differ in case and may contain dots between labels. A name is refused if it
// holds a slash, backslash, newline or ".." anywhere (even inside, as in "x..y"), or if it is a
// lone dot or empty.
void TestLauncherBinding::serverNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "CASHIER" << true;
    QTest::newRow("lower case") << "cashier" << true;
    QTest::newRow("dotted host") << "pc1.clinic" << true;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("hidden parent") << "x..y" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("newline") << "a\nb" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLauncherBinding::serverNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(ValidServerName(name), valid);
}

// Rows with the pattern "/mnt/%1/VANTORO$/": a path matching both ends yields the middle, CASHIER.
// Otherwise only the end that matches is stripped. "/mnt/HOST/OTHER/" loses only its prefix, and
// "/srv/PC2/VANTORO$/" loses only its suffix. A path matching neither end gives empty. The match
// is case-sensitive, so "vantoro$" keeps its suffix.
void TestLauncherBinding::derivedName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("share") << "/mnt/CASHIER/VANTORO$/" << "CASHIER";
    QTest::newRow("other share") << "/mnt/HOST/OTHER/" << "HOST/OTHER/";
    QTest::newRow("local folder") << "/srv/data/" << "";
    QTest::newRow("suffix only") << "/srv/PC2/VANTORO$/" << "/srv/PC2";
    QTest::newRow("case differs") << "/mnt/PC/vantoro$/" << "PC/vantoro$/";
}

void TestLauncherBinding::derivedName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    // ServerPathFor keeps the typed name's case in %1 and adds a trailing slash when the pattern
    // has none: "cashier" becomes "/mnt/cashier/VANTORO$/".
    QCOMPARE(DeriveServerName(path, QStringLiteral("/mnt/%1/VANTORO$/")), name);
    QCOMPARE(ServerPathFor(QStringLiteral("cashier"), QStringLiteral("/mnt/%1/VANTORO$")),
             QStringLiteral("/mnt/cashier/VANTORO$/"));
}

void TestLauncherBinding::unreachableText()
{
    // "PC" is appended directly to the name with no space, so CASHIER reads "CASHIERPC".
    QCOMPARE(UnreachableText(QStringLiteral("CASHIER")), QStringLiteral("CASHIERPC (Assigned Offline Server) is Unreachable."));
}

// A path stored under ServerPath/Value binds without any prompt. The name comes from the path
// through the pattern, here CASHIER.
void TestLauncherBinding::bindsFromSettings()
{
    test::Sandbox sb;
    settings::SaveSetting(QStringLiteral("ServerPath"), QStringLiteral("Value"), QStringLiteral("/mnt/CASHIER/VANTORO$/"));
    test::ScriptedPrompter p;
    const Binding b = BindServer(p.prompter(), QStringLiteral("/mnt/%1/VANTORO$/"));
    QVERIFY(b.bound);
    QCOMPARE(b.serverName, QStringLiteral("CASHIER"));
    QVERIFY(p.asked.isEmpty());
    // The derived name is not saved.
    QVERIFY(config::ServerName().isEmpty());
}

// Three answers are tried in order. "bad" has a folder but no system database. "../good" fails the
// name check before any folder is looked at, so its warning carries no folder text. "good" reaches
// the sandbox's server through a symlink.
void TestLauncherBinding::typedNameAcceptedOnlyWithSystemDb()
{
    test::Sandbox sb;
    settings::DeleteSetting(QStringLiteral("ServerPath"));
    // The share of "good" is the sandbox's server folder; "bad" has no system database.
    const QString pattern = sb.root() + QStringLiteral("mnt/%1/VANTORO$/");
    // Only mnt/good is made here; the link itself supplies the VANTORO$ entry inside it.
    QDir().mkpath(sb.root() + QStringLiteral("mnt/good"));
    QVERIFY(QFile::link(sb.server(), sb.root() + QStringLiteral("mnt/good/VANTORO$")));
    QDir().mkpath(sb.root() + QStringLiteral("mnt/bad/VANTORO$"));
    test::ScriptedPrompter p;
    p.answers = {QStringLiteral("bad"), QStringLiteral("../good"), QStringLiteral("good")};
    const Binding b = BindServer(p.prompter(), pattern);
    QVERIFY(b.bound);
    QCOMPARE(b.serverName, QStringLiteral("good"));
    QCOMPARE(b.serverPath, sb.root() + QStringLiteral("mnt/good/VANTORO$/"));
    // A refused answer leads to the prompt being shown again rather than ending the binding, so
    // there are three prompts for three answers.
    QCOMPARE(p.asked.size(), 3);
    QVERIFY(p.asked[0].startsWith(QStringLiteral("Please enter the Server name of the OFFLINE Server.\r\n\r\n")));
    QVERIFY(p.asked[0].endsWith(QStringLiteral("\r\n\r\nServer Name: CASHIERPC")));
    // The refusal names the folder it looked in (a share not mounted looks like a wrong name).
    QCOMPARE(p.warned, QStringList({QStringLiteral("Sorry, bad is an invalid Server name.\n\nNo server folder was found at ") +
                                        sb.root() + QStringLiteral("mnt/bad/VANTORO$/ (its Tarnholt/tarnholt.mdb is missing): "
                                                                   "the server's share must be mounted there."),
                                    QStringLiteral("Sorry, ../good is an invalid Server name.")}));
    // A typed name that binds is saved as both path and name. This differs from bindsFromSettings,
    // where the derived name is not saved.
    QCOMPARE(config::ServerPath(), b.serverPath);
    QCOMPARE(config::ServerName(), QStringLiteral("good"));
}

// An empty answer ends the binding instead of being refused and asked again. It gives one warning
// and leaves ServerPath unsaved.
void TestLauncherBinding::emptyAnswerEnds()
{
    test::Sandbox sb;
    settings::DeleteSetting(QStringLiteral("ServerPath"));
    test::ScriptedPrompter p;
    p.answers = {QString()};
    QVERIFY(!BindServer(p.prompter(), QStringLiteral("/mnt/%1/VANTORO$/")).bound);
    QCOMPARE(p.warned, QStringList{QStringLiteral("You should enter a valid Server name for this system to run.")});
    QVERIFY(config::ServerPath().isEmpty());
}

// The server folder records the path it expects to be reached at. A folder that is reachable and
// holds the database is still refused when reached through another path.
void TestLauncherBinding::otherRecordedPathRefused()
{
    test::Sandbox sb;
    // The share is mounted where the server does not expect it.
    const QString pattern = sb.root() + QStringLiteral("mnt/%1/VANTORO$/");
    QDir().mkpath(sb.root() + QStringLiteral("mnt/good"));
    QVERIFY(QFile::link(sb.server(), sb.root() + QStringLiteral("mnt/good/VANTORO$")));
    // This records /mnt/CASHIER/VANTORO$/ in the server folder; the refusal warning must quote
    // that path.
    QVERIFY(startup::RecordServerPath(sb.server(), QStringLiteral("/mnt/CASHIER/VANTORO$/")));
    settings::DeleteSetting(QStringLiteral("ServerPath"));
    test::ScriptedPrompter p;
    p.answers = {QStringLiteral("good")};
    // The symlinked folder under the sandbox root differs from the recorded path, so "good" is
    // refused.
    QVERIFY(!BindServer(p.prompter(), pattern).bound);
    QCOMPARE(p.warned.size(), 1);
    QVERIFY(p.warned[0].contains(QStringLiteral("/mnt/CASHIER/VANTORO$/")));
    QVERIFY(config::ServerPath().isEmpty());
    // A stored binding is checked the same way.
    settings::SaveSetting(QStringLiteral("ServerPath"), QStringLiteral("Value"), sb.server());
    QVERIFY(!BindServer(p.prompter(), pattern).bound);
    QCOMPARE(p.warned.size(), 2);
}

// The extras are added unsorted (B2, A1) but listed sorted, joined by ", " with " or " before the
// last. The "none" row empties xCorp, which also removes MAIN, and SAMPLE is still offered.
void TestLauncherBinding::branchChoices_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("choices");
    QTest::newRow("two more") << QStringList{"B2", "A1"} << "A1, B2, MAIN or SAMPLE";
    QTest::newRow("none") << QStringList{} << "SAMPLE";
}

void TestLauncherBinding::branchChoices()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, choices);
    test::Sandbox sb;
    if (extra.isEmpty())
        sb.exec(rel::SystemDb, QStringLiteral("DELETE FROM xCorp"));
    for (const QString& b : extra)
        sb.addBranch(b, QStringLiteral("Branch ") + b);
    sb.exec(rel::SystemDb, QStringLiteral("UPDATE xMenu SET corpname = ?"), {QStringLiteral("Tarnholt Clinic")});
    BranchRead r;
    // A placeholder is set first so the compare shows PutBranches overwrote it from
    // xMenu.corpname.
    r.organisationName = QStringLiteral("unread");
    PutBranches(sb.path(rel::SystemDb), r);
    QCOMPARE(r.branchChoices, choices);
    QVERIFY(r.branchList.contains(QStringLiteral("SAMPLE")));
    QCOMPARE(r.organisationName, QStringLiteral("Tarnholt Clinic"));

    // The branch question carries the same list.
    test::ScriptedPrompter p;
    // Without branch.txt, GetBranchInfo has to prompt. The prompter has no answers, so that first
    // prompt is cancelled; only its text is checked.
    QFile::remove(sb.workstation() + QStringLiteral("branch.txt"));
    GetBranchInfo(sb.workstation(), r, p.prompter());
    QCOMPARE(p.asked.value(0), QStringLiteral("Please Enter Branch Name:\r\n\r\n(") + choices + QStringLiteral(")"));
}

// An empty "file" means no branch.txt, and an empty "fileAfter" with a non-empty file means it
// stays unchanged (see the compare below). Row 1: "  main  " is trimmed and matched regardless of
// case, the second line is ignored, and the file is not rewritten. Row 2: " sample" is typed and
// saved as "SAMPLE\n". Row 3: XYZ in the file prompts without a notice, "nope" gives the one
// notice, and "main" is saved. Row 4: a cancel returns empty and writes nothing.
void TestLauncherBinding::branchTxt_data()
{
    QTest::addColumn<QByteArray>("file");        // empty: no branch.txt
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("fileAfter");   // branch.txt afterwards
    QTest::addColumn<int>("invalidNotices");
    QTest::newRow("file matches, not rewritten") << QByteArray("  main  \r\nx\r\n") << QStringList{} << "MAIN"
                                                 << QByteArray("  main  \r\nx\r\n") << 0;
    QTest::newRow("sample typed") << QByteArray() << QStringList{" sample"} << "SAMPLE" << QByteArray("SAMPLE\n") << 0;
    QTest::newRow("unknown in file, then wrong, then right")
        << QByteArray("XYZ\n") << QStringList{"nope", "main"} << "MAIN" << QByteArray("MAIN\n") << 1;
    QTest::newRow("cancelled") << QByteArray() << QStringList{} << "" << QByteArray() << 0;
}

void TestLauncherBinding::branchTxt()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, answers);
    QFETCH(QString, result);
    QFETCH(QByteArray, fileAfter);
    QFETCH(int, invalidNotices);
    test::Sandbox sb;
    const QString path = sb.workstation() + QStringLiteral("branch.txt");
    QFile::remove(path);
    if (!file.isEmpty())
        writeFile(path, file);
    BranchRead r;
    PutBranches(sb.path(rel::SystemDb), r);
    test::ScriptedPrompter p;
    for (const QString& a : answers)
        p.answers.push_back(a);
    QCOMPARE(GetBranchInfo(sb.workstation(), r, p.prompter()), result);
    // For the cancelled row both are empty, so the expected empty read means no file was created.
    QCOMPARE(readFile(path), fileAfter.isEmpty() && !file.isEmpty() ? file : fileAfter);
    QCOMPARE(p.warned.size(), invalidNotices);
    if (invalidNotices)
        QCOMPARE(p.warned[0], QStringLiteral("Invalid Branch Name. Please select a valid value from the list below:\r\n\r\n(MAIN or SAMPLE)"));
}

// When the file cannot be read, PutBranches leaves the preset organisation text as it was and does
// not put "ERROR" into the choices. ReadOrganisation reports it as no value.
void TestLauncherBinding::unreadableDatabaseKeepsUnreachable()
{
    test::Sandbox sb;
    writeFile(sb.path(rel::SystemDb), QByteArray("this is not a database file, not at all........"));
    BranchRead r;
    r.organisationName = UnreachableText(QStringLiteral("PC1"));
    PutBranches(sb.path(rel::SystemDb), r);
    QCOMPARE(r.organisationName, UnreachableText(QStringLiteral("PC1")));
    QVERIFY(r.branchChoices != QLatin1String("ERROR"));
    QVERIFY(!ReadOrganisation(sb.path(rel::SystemDb)).has_value());
}

// With true, only regular files at the top of TarnUpdate are copied into Systems/. Sub is a folder
// and link is a symlink to a file outside the update folder, so both are skipped. With false, only
// the Dummy folder's files go into Systems/Dummy/.
void TestLauncherBinding::copyTakesPlainFilesOnly()
{
    test::Sandbox sb;
    const QString upd = sb.server() + QStringLiteral("TarnUpdate/");
    writeFile(upd + QStringLiteral("Cashier"), "#!/bin/sh\n");
    writeFile(upd + QStringLiteral("help.html"), "<html/>");
    writeFile(upd + QStringLiteral("Sub/inner"), "x");
    writeFile(upd + QStringLiteral("Dummy/tarnholt.mdb"), "db");
    writeFile(sb.root() + QStringLiteral("secret"), "outside");
    QVERIFY(QFile::link(sb.root() + QStringLiteral("secret"), upd + QStringLiteral("link")));
    const QString ws = sb.workstation();
    const CopyReport main = CopyMyUserFiles(sb.server(), ws, true);
    QCOMPARE(main.copied, QStringList({QStringLiteral("Cashier"), QStringLiteral("help.html")}));
    QVERIFY(main.failed.isEmpty());
    QVERIFY(!QFileInfo::exists(ws + QStringLiteral("Systems/Sub")));
    QVERIFY(!QFileInfo::exists(ws + QStringLiteral("Systems/link")));
    // Cashier is installed executable from the update folder, while the database from Dummy below
    // is not.
    QVERIFY(QFileInfo(ws + QStringLiteral("Systems/Cashier")).isExecutable());
    const CopyReport dummy = CopyMyUserFiles(sb.server(), ws, false);
    QCOMPARE(dummy.copied, QStringList{QStringLiteral("tarnholt.mdb")});
    QCOMPARE(readFile(ws + QStringLiteral("Systems/Dummy/tarnholt.mdb")), QByteArray("db"));
    QVERIFY(!QFileInfo(ws + QStringLiteral("Systems/Dummy/tarnholt.mdb")).isExecutable());
}

// The reader below is opened before the copy and read only afterwards, so its contents show which
// file it still holds.
void TestLauncherBinding::copyReplacesAtomically()
{
    test::Sandbox sb;
    const QString upd = sb.server() + QStringLiteral("TarnUpdate/");
    writeFile(upd + QStringLiteral("Cashier"), "new program");
    const QString target = sb.workstation() + QStringLiteral("Systems/Cashier");
    writeFile(target, "old program");
    // A reader that holds the old file open (a running program) keeps the old contents: the
    // new file is renamed into place, not written over the old one.
    QFile running(target);
    QVERIFY(running.open(QIODevice::ReadOnly));
    QCOMPARE(CopyMyUserFiles(sb.server(), sb.workstation(), true).copied, QStringList{QStringLiteral("Cashier")});
    QCOMPARE(running.readAll(), QByteArray("old program"));
    QCOMPARE(readFile(target), QByteArray("new program"));
    // Hidden is included because temporary names start with a dot; any leftover ".install-" file
    // fails the check and is named in the message.
    const auto left = QDir(sb.workstation() + QStringLiteral("Systems")).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : left)
        QVERIFY2(!f.startsWith(QLatin1String(".install-")), qPrintable(f));
}

// With both flags false, InstallFile refuses an existing target, returns false and leaves its
// data. It installs to a target that does not exist.
void TestLauncherBinding::templateNeverOverwrites()
{
    test::Sandbox sb;
    const QString src = sb.root() + QStringLiteral("template.mdb");
    writeFile(src, "template");
    const QString existing = sb.root() + QStringLiteral("existing.mdb");
    writeFile(existing, "real data");
    QVERIFY(!InstallFile(src, existing, false, false));
    QCOMPARE(readFile(existing), QByteArray("real data"));
    QVERIFY(InstallFile(src, sb.root() + QStringLiteral("fresh.mdb"), false, false));
    QCOMPARE(readFile(sb.root() + QStringLiteral("fresh.mdb")), QByteArray("template"));
}

// The first pass has no Cashier to install, locks the workstation and puts the Windows user into
// the organisation line. The server line joins the server name and the branch read from
// branch.txt.
void TestLauncherBinding::checkPassInstallsThenLocks()
{
    test::Sandbox sb;
    StartState s = test::StartStateOf(sb);
    test::ScriptedPrompter p;
    // No cashier program anywhere: installed once, then locked.
    QVERIFY(RunCheckPass(s, p.prompter()));
    QVERIFY(s.installedNow);
    QVERIFY(s.locked);
    QCOMPARE(s.organisationLine, QStringLiteral("maria has been locked. Call Vantoro for details."));
    QCOMPARE(s.serverLine, QStringLiteral("Server Name: PC1\nBranch Data: MAIN"));
    QVERIFY(s.databaseReadable());

    // With the program in the update folder, the pass installs it and shows the organisation.
    writeFile(sb.server() + QStringLiteral("TarnUpdate/Cashier"), "prog");
    // The copy keeps the folders and user of the first pass. Its flags are reset so the second
    // pass must set them again. With serverName cleared, the server line shows UNREACHABLE even
    // though the organisation is read.
    StartState t = s;
    t.installedNow = t.locked = false;
    t.serverName.clear();
    QVERIFY(RunCheckPass(t, p.prompter()));
    QVERIFY(t.installedNow);
    QVERIFY(!t.locked);
    QCOMPARE(t.organisationLine, QStringLiteral("Test Branch MAIN"));
    QVERIFY(t.serverLine.startsWith(QStringLiteral("Server Name: UNREACHABLE\n")));
    QVERIFY(p.warned.isEmpty());
}

// A copy of the system database is kept aside to serve later as the template. Cashier is placed in
// Systems so that installing the program is not what ends the pass.
void TestLauncherBinding::checkPassMissingSystemDb()
{
    test::Sandbox sb;
    StartState s = test::StartStateOf(sb);
    const QString saved = sb.root() + QStringLiteral("saved.mdb");
    QVERIFY(QFile::copy(sb.path(rel::SystemDb), saved));
    QFile::remove(sb.path(rel::SystemDb));
    writeFile(sb.workstation() + QStringLiteral("Systems/Cashier"), "prog");
    test::ScriptedPrompter p;
    // Without a template the program ends with the three lines.
    QVERIFY(!RunCheckPass(s, p.prompter()));
    QCOMPARE(p.warned, QStringList{QStringLiteral("TARNHOLT file is missing at PC1 PC.\r\nSystem cannot be started "
                                                  "without that file.\r\nPlease re-install the server to get that file.")});
    // With the template beside the programs it is copied to the server first.
    QVERIFY(QFile::copy(saved, sb.workstation() + QStringLiteral("Systems/Dummy/tarnholt.mdb")));
    p.warned.clear();
    QVERIFY(RunCheckPass(s, p.prompter()));
    QVERIFY(p.warned.isEmpty());
    QVERIFY(QFileInfo(sb.path(rel::SystemDb)).isFile());
    QCOMPARE(s.organisationLine, QStringLiteral("Test Branch MAIN"));
}

// With no server name and no branch.txt the pass ends with one warning. The workstation folder is
// quoted without its trailing slash, and the choices read from the system database follow it.
void TestLauncherBinding::checkPassWithoutBranchEnds()
{
    test::Sandbox sb;
    QFile::remove(sb.workstation() + QStringLiteral("branch.txt"));
    StartState s = test::StartStateOf(sb, QString());
    test::ScriptedPrompter p;
    QVERIFY(!RunCheckPass(s, p.prompter()));
    QCOMPARE(p.warned.size(), 1);
    QCOMPARE(p.warned[0], QStringLiteral("For this system to work, a file BRANCH.TXT should be located in:\r\n\r\n") +
                              sb.workstation().chopped(1) +
                              QStringLiteral(".\r\n\r\nIt should contain any of these values:\r\n(MAIN or SAMPLE)"));
}

// Each row names one way to damage the system database; "says" is the text the warning must end
// with after the file's path or name.
void TestLauncherBinding::checkPassUnreadableSystemDbSaysWhy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("says");  // after the file's path
    QTest::newRow("random bytes") << "bytes" << " could not be read: file is not a database";
    QTest::newRow("empty") << "empty" << " is empty (0 bytes)";
    QTest::newRow("locked") << "locked" << " could not be read: another workstation is using it (waited 0.1 seconds). Try again in a moment.";
    QTest::newRow("branch table missing") << "xCorp" << " has no table xCorp";
    QTest::newRow("users table missing") << "xPhilhealth" << " has no table xPhilhealth";
}

// A system database that cannot be read is said with the file and the reason; no branch is
// asked for from a list that could not be read: branch.txt is taken as it stands, and without
// it the start ends. The menu comes up unreachable, the file is left as it is.
void TestLauncherBinding::checkPassUnreadableSystemDbSaysWhy()
{
    QFETCH(QString, damage);
    QFETCH(QString, says);
    test::Sandbox sb;
    writeFile(sb.workstation() + QStringLiteral("Systems/Cashier"), "prog");
    const QString sys = sb.path(rel::SystemDb);
    std::optional<db::Connection> holder;
    // The busy wait is restored by a scope guard, so the 100 ms set for the locked row cannot leak
    // into later tests even when a check returns early.
    const int wait = db::busyTimeoutMs();
    const auto restore = qScopeGuard([wait] { db::setBusyTimeoutMs(wait); });
    if (damage == QLatin1String("bytes")) {
        // Enough repeated bytes to form a file that is not empty but is not a database.
        writeFile(sys, QByteArray(8192, '\x5a'));
    } else if (damage == QLatin1String("empty")) {
        writeFile(sys, QByteArray());
    } else if (damage == QLatin1String("locked")) {
        // The 100 ms wait set here is what the expected text reports as 0.1 seconds. The holding
        // connection keeps its exclusive transaction until the test ends.
        db::setBusyTimeoutMs(100);
        holder.emplace(db::Connection::open(sys));
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    } else {
        // Any other row names a table to drop from an otherwise sound database.
        sb.exec(rel::SystemDb, QStringLiteral("DROP TABLE ") + damage);
    }
    // The bytes are captured before the pass so the end of the test can show the pass did not
    // repair or rewrite the file.
    const QByteArray before = readFile(sys);
    StartState s = test::StartStateOf(sb);
    test::ScriptedPrompter p;
    // MAIN is queued only so that a prompt would be answered; the next check proves none was
    // asked. The branch comes from the sandbox's branch.txt instead.
    p.answers.push_back(QStringLiteral("MAIN"));
    QVERIFY(RunCheckPass(s, p.prompter()));
    QVERIFY2(p.asked.isEmpty(), qPrintable(p.asked.join(QStringLiteral(" | "))));
    // A file another workstation holds is said by its name, the others by their path.
    const QString file = damage == QLatin1String("locked") ? QFileInfo(sys).fileName() : sys;
    QCOMPARE(p.warned, QStringList{QStringLiteral("PC1PC (Assigned Offline Server) is Unreachable.\r\n\r\n") + file + says});
    QCOMPARE(s.workstationBranch, QStringLiteral("MAIN"));
    QVERIFY(!s.databaseReadable());
    QCOMPARE(s.organisationLine, s.unreachableText);

    // With branch.txt gone the pass ends without prompting, with a single warning. The damaged
    // file is still byte for byte as before.
    QVERIFY(QFile::remove(sb.workstation() + QStringLiteral("branch.txt")));
    p.warned.clear();
    QVERIFY(!RunCheckPass(s, p.prompter()));
    QVERIFY2(p.asked.isEmpty(), qPrintable(p.asked.join(QStringLiteral(" | "))));
    QCOMPARE(p.warned.size(), 1);
    QCOMPARE(readFile(sys), before);  // left as it is
}

QTEST_GUILESS_MAIN(TestLauncherBinding)
#include "test_launcher_binding.moc"
