// The launch menu: each item's program and argument, the refusals with the not-available
// notice, and the notice panel's countdown and closing rules.
#include "launcher/core/launch.h"
#include "launcher_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarn::launcher;

class TestLauncherMenu : public QObject {
    Q_OBJECT
private slots:
    void itemsStartTheirProgram_data();
    void itemsStartTheirProgram();
    void refusedLaunchShowsNotice_data();
    void refusedLaunchShowsNotice();
    void itemsLeadingNowhere();
    void startsRealProgramWithArgumentList();
    void missingProgramIsRefused();
    void countdown();
    void lateHideAfterDelay();
    void closingRules();
    void hintsAndCaptions();
};

void TestLauncherMenu::itemsStartTheirProgram_data()
{
    tarn::test::LaunchItemRows();
}

void TestLauncherMenu::itemsStartTheirProgram()
{
    QFETCH(int, item);
    QFETCH(QString, program);
    QFETCH(QString, argument);
    NoticePanel panel;
    Command seen;
    // Passing true says the database is readable. The starter only records the command and reports
    // success, so no process runs. The compare below shows the program is taken from the Systems
    // folder under the workstation root.
    const bool launched = LaunchItem(item, QStringLiteral("/ws/"), true,
                                     [&](const Command& c) { seen = c; return true; }, panel);
    QVERIFY(launched);
    QCOMPARE(seen.program, QStringLiteral("/ws/Systems/") + program);
    QCOMPARE(seen.arguments, QStringList{argument});
    // A launch the starter accepts leaves the notice panel hidden.
    QVERIFY(!panel.visible());
}

void TestLauncherMenu::refusedLaunchShowsNotice_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("databaseReadable");
    QTest::addColumn<QString>("line");
    // Only this row passes an unreadable database. It is refused before the starter is reached, so
    // the call count checked below is 0 for it and 1 for every other row, where the starter runs
    // once and fails.
    QTest::newRow("database unread") << int(ItemCashier) << false << "Sorry, the Cashier Module";
    QTest::newRow("laboratory fails") << int(ItemLaboratory) << true << "Sorry, the Laboratory Module";
    QTest::newRow("radiology fails") << int(ItemRadiology) << true << "Sorry, the Radiology Module";
    QTest::newRow("library fails") << int(ItemDataLibrary) << true << "Sorry, the Data Library Module";
    QTest::newRow("admin fails") << int(ItemSystemAdmin) << true << "Sorry, the System Admin Module";
}

void TestLauncherMenu::refusedLaunchShowsNotice()
{
    QFETCH(int, item);
    QFETCH(bool, databaseReadable);
    QFETCH(QString, line);
    NoticePanel panel;
    int calls = 0;
    // The starter always fails here, so every row ends as a refusal.
    QVERIFY(!LaunchItem(item, QStringLiteral("/ws/"), databaseReadable, [&](const Command&) { ++calls; return false; }, panel));
    QCOMPARE(calls, databaseReadable ? 1 : 0);
    QVERIFY(panel.noticeShown());
    QCOMPARE(panel.background(), NoticePanel::kNoticeColor);
    // The caption is the item's not-available line with the fixed offline sentence after it; this
    // same text comes back when a program is missing on disk.
    QCOMPARE(panel.caption(), line + QStringLiteral("\nis OFFLINE as of the moment.\n"));
    // A refusal starts an eight-second countdown and also arms the late hide driven by
    // lateHideTick.
    QCOMPARE(panel.countdown(), 8);
    QVERIFY(panel.lateHideOn());
}

void TestLauncherMenu::itemsLeadingNowhere()
{
    // These two items have no program. LaunchItem returns false like a refusal, but unlike one it
    // shows no panel and no countdown text.
    for (int item : {int(ItemAccounting), int(ItemInventory)}) {
        NoticePanel panel;
        QVERIFY(ItemLeadsNowhere(item));
        QVERIFY(!LaunchItem(item, QStringLiteral("/ws/"), true, [](const Command&) { return true; }, panel));
        QVERIFY(!panel.visible());
        QVERIFY(panel.countdownLine().isEmpty());
    }
}

void TestLauncherMenu::startsRealProgramWithArgumentList()
{
    // A stand-in program that records its arguments: a name with a blank and a quote shows
    // that nothing passes through a shell.
    QTemporaryDir dir;
    // A blank and single quotes in the workstation path would break a command line built for a
    // shell, but they must not disturb a direct start.
    const QString ws = dir.path() + QStringLiteral("/work station '1'/");
    QDir().mkpath(ws + QStringLiteral("Systems"));
    const QString prog = ws + QStringLiteral("Systems/Morvast");
    QFile f(prog);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script writes each argument it receives, each followed by '|', into args.txt beside
    // itself. A single argument 3 therefore gives the text "3|".
    f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    f.close();
    // Without the owner's execute bit the detached start would fail and the test would land in the
    // refusal path instead.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    NoticePanel panel;
    // StartDetached is the real starter. The radiology item runs the script just written.
    QVERIFY(LaunchItem(ItemRadiology, ws, true, StartDetached, panel));
    // The detached process writes its file in its own time, so QTRY_VERIFY keeps the event loop
    // turning and polls until the file has content.
    QTRY_VERIFY(QFileInfo(ws + QStringLiteral("Systems/args.txt")).size() > 0);
    QFile out(ws + QStringLiteral("Systems/args.txt"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Exactly one argument, 3, reached the program, even with the quotes and blank in its path.
    QCOMPARE(out.readAll(), QByteArray("3|"));
}

void TestLauncherMenu::missingProgramIsRefused()
{
    QTemporaryDir dir;
    NoticePanel panel;
    // Central is not installed on this workstation: the not-available notice, launcher stays.
    QVERIFY(!LaunchItem(ItemSystemAdmin, dir.path() + QLatin1Char('/'), true, StartDetached, panel));
    // The temporary folder holds no Systems programs, so the start fails and gives the same notice
    // as a program that starts and fails.
    QCOMPARE(panel.caption(), QStringLiteral("Sorry, the System Admin Module\nis OFFLINE as of the moment.\n"));
}

void TestLauncherMenu::countdown()
{
    NoticePanel panel;
    panel.showNotice(QStringLiteral("x\n"), 8);
    QStringList lines;
    for (int i = 0; i < 8; ++i) {
        QVERIFY(panel.visible());
        // Each tick counts down first, and the line then shows what is left. The first tick leaves
        // 7, the seventh leaves 1 (with the singular word), and the eighth leaves 0, which gives
        // an empty line and hides the panel.
        panel.tick();
        lines << panel.countdownLine();
    }
    QCOMPARE(lines.first(), QStringLiteral("This message will disappear in 7 seconds..."));
    QCOMPARE(lines.at(5), QStringLiteral("This message will disappear in 2 seconds..."));
    QCOMPARE(lines.at(6), QStringLiteral("This message will disappear in 1 second..."));
    QCOMPARE(lines.at(7), QString());
    QVERIFY(!panel.visible());

    // A check in progress with its countdown run out stays up until its result.
    panel.setChecking(QStringLiteral("Checking Server, Please wait...\n"), 1000, true);
    // The countdown is forced to zero. Where a notice would hide at this point, the checking
    // caption stays.
    panel.setCountdown(0);
    panel.tick();
    QVERIFY(panel.checkingShown());
    QCOMPARE(panel.background(), 1030);
}

void TestLauncherMenu::lateHideAfterDelay()
{
    NoticePanel panel;
    panel.showNotice(QStringLiteral("x\n"), 0);
    // With a launch delay of 1, the first lateHideTick only uses up the delay and the second hides
    // the panel and disarms the late hide.
    panel.setLaunchDelay(1);
    panel.lateHideTick();
    QVERIFY(panel.visible());
    QVERIFY(panel.lateHideOn());
    panel.lateHideTick();
    QVERIFY(!panel.visible());
    QVERIFY(!panel.lateHideOn());
}

void TestLauncherMenu::closingRules()
{
    NoticePanel panel;
    panel.setChecking(QStringLiteral("c\n"), 0, true);
    // While a check is shown, the X button does not close the panel.
    panel.closeByX();
    QVERIFY(panel.visible());
    QVERIFY(!panel.escape());  // Esc during a check closes the launcher
    panel.showNotice(QStringLiteral("n\n"), 8);
    // With a notice up, Esc hides it, clears the countdown and reports true, meaning the Esc was
    // used by the panel.
    QVERIFY(panel.escape());
    QVERIFY(!panel.visible());
    QCOMPARE(panel.countdown(), 0);
    QVERIFY(!panel.escape());  // the second Esc ends the launcher
    panel.showNotice(QStringLiteral("n\n"), 8);
    // Unlike during a check, the X button closes a plain notice.
    panel.closeByX();
    QVERIFY(!panel.visible());
}

void TestLauncherMenu::hintsAndCaptions()
{
    // Each caption is the item name with a second line: the user name for Exit, "Not Available"
    // for items that lead nowhere, "Offline Mode" for the modules.
    QCOMPARE(ItemCaption(ItemExit, QStringLiteral("maria")), QStringLiteral("Exit Menu\n(maria)"));
    QCOMPARE(ItemCaption(ItemAccounting, {}), QStringLiteral("Accounting\n(Not Available)"));
    QCOMPARE(ItemCaption(ItemLaboratory, {}), QStringLiteral("Laboratory\n(Offline Mode)"));
    // The second argument chooses the reachable or the unreachable wording of the server hint.
    QVERIFY(ItemHint(ItemServer, true).startsWith(QStringLiteral("connect to Vantoro Online Server")));
    QVERIFY(ItemHint(ItemServer, false).startsWith(QStringLiteral("Vantoro Online Server cannot be reached")));
    // The server item has no module name, so its refusal line is a general one.
    QCOMPARE(NotAvailableLine(ItemServer), QStringLiteral("Sorry, the clicked Application"));
}

QTEST_GUILESS_MAIN(TestLauncherMenu)
#include "test_launcher_menu.moc"
