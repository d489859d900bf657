// The launcher window: items started with their argument and the window closing, the
// OFFLINE notice while the system database cannot be read, the keys of the menu, and the
// service panel's buttons against a fake controller.
#include "launcher/config.h"
#include "launcher/ui/menuwindow.h"
#include "launcher/ui/servicepanelwidget.h"
#include "launcher_fixture.h"
#include "support/testkit.h"

#include "framework/credentials.h"
#include "framework/globals.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tarn;
using namespace tarn::launcher;

namespace {
struct WindowRig {
    test::Sandbox sb;
    test::FakeServiceController service;
    QList<Command> started;
    std::unique_ptr<MenuWindow> menu;

    explicit WindowRig(bool databaseReadable = true)
    {
        StartState s = test::StartStateOf(sb);
        test::ScriptedPrompter p;
        if (!RunCheckPass(s, p.prompter()))
            qFatal("check pass failed");
        if (!databaseReadable)
            s.branches.organisationName = s.unreachableText;
        MenuDeps deps;
        deps.service = &service;
        deps.starter = [this](const Command& c) { started << c; return true; };
        deps.probe = [](const QString&) { return false; };
        deps.isAdminPassword = [](const QString& t) { return t == QLatin1String("right"); };
        menu = std::make_unique<MenuWindow>(s, deps);
        menu->show();
        menu->activateWindow();
        if (!QTest::qWaitForWindowActive(menu.get()))
            qWarning("the launcher window did not become active");
    }
};
}  // namespace

class TestLauncherUi : public QObject {
    Q_OBJECT
private slots:
    void itemLaunchesAndCloses_data();
    void itemLaunchesAndCloses();
    void offlineUntilDatabaseRead();
    void keysMoveAroundTheMenu();
    void escapeHidesNoticeThenCloses();
    void stopWithWrongPasswordMakesNoCall();
    void colourKey();
};

void TestLauncherUi::itemLaunchesAndCloses_data()
{
    test::LaunchItemRows();
}

void TestLauncherUi::itemLaunchesAndCloses()
{
    QFETCH(int, item);
    QFETCH(QString, program);
    QFETCH(QString, argument);
    WindowRig r;
    r.menu->notice().hide();  // the start-up check notice blocks the menu until its result
    QSignalSpy launched(r.menu.get(), &MenuWindow::launched);
    r.menu->itemButton(item)->setFocus();
    QTest::keyClick(r.menu->itemButton(item), Qt::Key_Return);
    QCOMPARE(r.started.size(), 1);
    QCOMPARE(r.started[0].program, r.sb.workstation() + QStringLiteral("Systems/") + program);
    QCOMPARE(r.started[0].arguments, QStringList{argument});
    QCOMPARE(launched.count(), 1);
    QVERIFY(!r.menu->isVisible());
}

void TestLauncherUi::offlineUntilDatabaseRead()
{
    WindowRig r(false);
    r.menu->notice().hide();
    r.menu->clickItem(ItemCashier);
    QVERIFY(r.started.isEmpty());
    QVERIFY(r.menu->isVisible());
    QVERIFY(r.menu->noticeFrame()->isVisible());
    QCOMPARE(r.menu->noticeCaption()->text(), QStringLiteral("Sorry, the Cashier Module\nis OFFLINE as of the moment."));
    // The watch reads the database a minute later: the same click now starts the cashier.
    r.menu->notice().hide();
    r.menu->watchDatabase();
    r.menu->clickItem(ItemCashier);
    QCOMPARE(r.started.size(), 1);
    QVERIFY(!r.menu->isVisible());
}

void TestLauncherUi::keysMoveAroundTheMenu()
{
    WindowRig r;
    r.menu->notice().hide();
    r.menu->itemButton(ItemServer)->setFocus();
    QTest::keyClick(r.menu->itemButton(ItemServer), Qt::Key_Up);
    QVERIFY(r.menu->itemButton(ItemExit)->hasFocus());
    QTest::keyClick(r.menu->itemButton(ItemExit), Qt::Key_Down);
    QVERIFY(r.menu->itemButton(ItemServer)->hasFocus());
    r.menu->itemButton(ItemLaboratory)->setFocus();
    QCOMPARE(r.menu->caption(ItemLaboratory)->text(), QStringLiteral("- Laboratory\n(Offline Mode) -"));
    QVERIFY(r.menu->hint()->text().startsWith(QStringLiteral("laboratory examinations")));
    r.menu->itemButton(ItemRadiology)->setFocus();
    QCOMPARE(r.menu->caption(ItemLaboratory)->text(), QStringLiteral("Laboratory\n(Offline Mode)"));
    // Items leading nowhere keep their caption and do nothing.
    r.menu->itemButton(ItemAccounting)->setFocus();
    QCOMPARE(r.menu->caption(ItemAccounting)->text(), QStringLiteral("Accounting\n(Not Available)"));
    QTest::keyClick(r.menu->itemButton(ItemAccounting), Qt::Key_Return);
    QVERIFY(r.started.isEmpty());
    QVERIFY(!r.menu->noticeFrame()->isVisible());
}

void TestLauncherUi::escapeHidesNoticeThenCloses()
{
    WindowRig r;
    r.menu->notice().showNotice(QStringLiteral("n\n"), 8);
    QTest::keyClick(r.menu.get(), Qt::Key_Escape);
    QVERIFY(!r.menu->noticeFrame()->isVisible());
    QVERIFY(r.menu->isVisible());
    QTest::keyClick(r.menu.get(), Qt::Key_Escape);
    QVERIFY(!r.menu->isVisible());
}

void TestLauncherUi::stopWithWrongPasswordMakesNoCall()
{
    WindowRig r;
    r.service.present = r.service.running = true;
    r.menu->service().refresh();
    r.menu->notice().hide();
    ServicePanelWidget* panel = r.menu->servicePanel();
    QVERIFY(panel->startButton()->isVisible());
    QCOMPARE(panel->startButton()->text(), ServicePanel::StopCaption());
    QTest::keyClicks(panel->adminBox(), QStringLiteral("wrong"));
    panel->startButton()->click();
    QVERIFY(r.service.calls.isEmpty());
    QVERIFY(r.menu->noticeFrame()->isVisible());
    QVERIFY(r.menu->noticeCaption()->text().startsWith(QStringLiteral("Warning! Stopping of Service not successful.")));
    r.menu->notice().hide();
    panel->adminBox()->clear();
    QTest::keyClicks(panel->adminBox(), QStringLiteral("right"));
    QTest::keyClick(panel->adminBox(), Qt::Key_Return);  // Enter acts as the stop button
    QCOMPARE(r.service.calls, QStringList{QStringLiteral("stop")});
    QCOMPARE(panel->startButton()->text(),
             QStringLiteral("&Start Service\n(This will start downloading\ndatabase every 5 minute(s).)"));
}

void TestLauncherUi::colourKey()
{
    WindowRig r;
    const qint64 before = r.menu->swatch();
    r.sb.answerInputCancel();
    r.menu->pickColour();
    QCOMPARE(r.menu->swatch(), before);
    QVERIFY(settings::GetSetting(QStringLiteral("MenuBackColor"), QStringLiteral("Value")).isEmpty());
    r.sb.answerInput(QStringLiteral("65535"));  // yellow
    r.menu->pickColour();
    QCOMPARE(r.menu->swatch(), 65535);
    QCOMPARE(config::MenuBackColor(), 65535);
    // The checking look of the notice panel follows the new colour (after a result).
    r.menu->notice().setCaption(QStringLiteral("Status: Online Server is Unreachable.\n"));
    r.menu->notice().hide();
    r.menu->online().activate();
    r.menu->online().tick();
    QCOMPARE(r.menu->notice().background(), 65535 + 30);
}

QTEST_MAIN(TestLauncherUi)
#include "test_launcher_ui.moc"
