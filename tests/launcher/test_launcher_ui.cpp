// The launcher window: items started with their argument and the window closing, the
// OFFLINE notice while the system database cannot be read, the keys of the menu, and the
// service panel's buttons against a fake controller.
#include "launcher/core/config.h"
#include "launcher/ui/itempanel.h"
#include "launcher/ui/menuwindow.h"
#include "launcher/ui/noticepanelwidget.h"
#include "launcher/ui/servicepanelwidget.h"
#include "launcher_fixture.h"
#include "support/testkit.h"
#include "test_ui_support.h"

#include "framework/credentials.h"
#include "framework/globals.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tarn;
using namespace tarn::launcher;

namespace {
// Builds one launcher window for a single test: it runs the check pass on a sandbox, then opens a
// MenuWindow wired to the fake service controller, a starter that records commands instead of
// running them, a probe that always answers false and a password check that accepts only "right".
struct WindowRig {
    test::Sandbox sb;
    test::FakeServiceController service;
    // Holds every command the menu asks to start, in order, so tests can count the launches and
    // read their program and arguments.
    QList<Command> started;
    // This is declared last, so it is destroyed first, before the recorded list and the fake
    // controller that the window's callbacks still point at.
    std::unique_ptr<MenuWindow> menu;

    explicit WindowRig(bool databaseReadable = true)
    {
        StartState s = test::StartStateOf(sb);
        test::ScriptedPrompter p;
        // The window is built only from a state that passed the check pass; a failure stops the
        // whole run with qFatal rather than leaving later comparisons to fail without a clear
        // cause.
        if (!RunCheckPass(s, p.prompter()))
            qFatal("check pass failed");
        // Putting the unreachable text in the organisation name stands for a system database that
        // cannot be read, which is the case offlineUntilDatabaseRead relies on.
        if (!databaseReadable)
            s.branches.organisationName = s.unreachableText;
        MenuDeps deps;
        deps.service = &service;
        // Returning true tells the menu the start succeeded, so the window goes on to hide as it
        // does after a real launch.
        deps.starter = [this](const Command& c) { started << c; return true; };
        deps.probe = [](const QString&) { return false; };
        deps.isAdminPassword = [](const QString& t) { return t == QLatin1String("right"); };
        menu = std::make_unique<MenuWindow>(s, deps);
        menu->show();
        menu->activateWindow();
        // Keys sent by QTest go to the focused widget of the active window; failing to become
        // active only gives a warning, and the test still runs.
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
    void escapeReachesTheWindowFromAnyControl_data();
    void escapeReachesTheWindowFromAnyControl();
    void stopWithWrongPasswordMakesNoCall();
    void colourKey();
    void hoverLooksHoldUnderThePointer();
    void wheelChangesNoInterval();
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
    r.menu->items()->button(item)->setFocus();
    // Pressing Return on a focused item button is the launch path; the expected program is the
    // workstation folder plus "Systems/" plus the row's program name, with the row's argument as
    // its only argument.
    QTest::keyClick(r.menu->items()->button(item), Qt::Key_Return);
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
    // Because the database cannot be read, the click starts nothing and keeps the window open, and
    // the notice panel shows the OFFLINE caption instead.
    r.menu->clickItem(ItemCashier);
    QVERIFY(r.started.isEmpty());
    QVERIFY(r.menu->isVisible());
    QVERIFY(r.menu->noticePanel()->isVisible());
    QCOMPARE(r.menu->noticePanel()->caption()->text(), QStringLiteral("Sorry, the Cashier Module\nis OFFLINE as of the moment."));
    // The watch reads the database a minute later: the same click now starts the cashier.
    r.menu->notice().hide();
    // Calling watchDatabase directly stands in for its timed re-read; the notice was hidden first
    // so the second click reaches the item.
    r.menu->watchDatabase();
    r.menu->clickItem(ItemCashier);
    QCOMPARE(r.started.size(), 1);
    QVERIFY(!r.menu->isVisible());
}

void TestLauncherUi::keysMoveAroundTheMenu()
{
    WindowRig r;
    r.menu->notice().hide();
    r.menu->items()->button(ItemServer)->setFocus();
    // Up from Server lands on Exit, and Down from Exit comes back to Server.
    QTest::keyClick(r.menu->items()->button(ItemServer), Qt::Key_Up);
    QVERIFY(r.menu->items()->button(ItemExit)->hasFocus());
    QTest::keyClick(r.menu->items()->button(ItemExit), Qt::Key_Down);
    QVERIFY(r.menu->items()->button(ItemServer)->hasFocus());
    r.menu->items()->button(ItemLaboratory)->setFocus();
    // A focused item's caption is framed in "- … -" and the hint shows its description; moving
    // focus to Radiology puts Laboratory's plain caption back.
    QCOMPARE(r.menu->items()->caption(ItemLaboratory)->text(), QStringLiteral("- Laboratory\n(Offline Mode) -"));
    QVERIFY(r.menu->hint()->text().startsWith(QStringLiteral("laboratory examinations")));
    r.menu->items()->button(ItemRadiology)->setFocus();
    QCOMPARE(r.menu->items()->caption(ItemLaboratory)->text(), QStringLiteral("Laboratory\n(Offline Mode)"));
    // Items leading nowhere keep their caption and do nothing.
    r.menu->items()->button(ItemAccounting)->setFocus();
    QCOMPARE(r.menu->items()->caption(ItemAccounting)->text(), QStringLiteral("Accounting\n(Not Available)"));
    // Return on an unavailable item starts nothing and raises no notice.
    QTest::keyClick(r.menu->items()->button(ItemAccounting), Qt::Key_Return);
    QVERIFY(r.started.isEmpty());
    QVERIFY(!r.menu->noticePanel()->isVisible());
}

void TestLauncherUi::escapeHidesNoticeThenCloses()
{
    WindowRig r;
    r.menu->notice().showNotice(QStringLiteral("n\n"), 8);
    // The first Esc only hides the visible notice; the window closes on the second one.
    QTest::keyClick(r.menu.get(), Qt::Key_Escape);
    QVERIFY(!r.menu->noticePanel()->isVisible());
    QVERIFY(r.menu->isVisible());
    QTest::keyClick(r.menu.get(), Qt::Key_Escape);
    QVERIFY(!r.menu->isVisible());
}

// The window sees Esc wherever the focus is: an item, the service panel's password and its
// interval list.
void TestLauncherUi::escapeReachesTheWindowFromAnyControl_data()
{
    QTest::addColumn<QString>("control");
    // Each row is named by its control's label, and the test compares that label to pick the
    // widget.
    for (const char* c : {"item", "admin password", "interval list"})
        QTest::newRow(c) << c;
}

void TestLauncherUi::escapeReachesTheWindowFromAnyControl()
{
    QFETCH(QString, control);
    WindowRig r;
    r.menu->notice().hide();
    ServicePanelWidget* panel = r.menu->servicePanel();
    QWidget* w = r.menu->items()->button(ItemCashier);
    if (control == QLatin1String("admin password"))
        w = panel->adminBox();
    else if (control == QLatin1String("interval list")) {
        w = panel->intervalList();
        // The interval list is shown and enabled here because a hidden or disabled widget cannot
        // take focus.
        w->show();
        w->setEnabled(true);
    }
    w->setFocus();
    // Checking focus first makes sure the Esc presses below really start from the chosen control.
    QVERIFY(w->hasFocus());
    r.menu->notice().showNotice(QStringLiteral("n\n"), 8);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!r.menu->noticePanel()->isVisible());
    QVERIFY(r.menu->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!r.menu->isVisible());
}

void TestLauncherUi::stopWithWrongPasswordMakesNoCall()
{
    WindowRig r;
    // The fake reports an installed, running service, and refresh makes the panel read that state,
    // so its button carries the stop caption.
    r.service.present = r.service.running = true;
    r.menu->service().refresh();
    r.menu->notice().hide();
    ServicePanelWidget* panel = r.menu->servicePanel();
    QVERIFY(panel->startButton()->isVisible());
    QCOMPARE(panel->startButton()->text(), ServicePanel::StopCaption());
    QTest::keyClicks(panel->adminBox(), QStringLiteral("wrong"));
    // With a wrong password the controller receives no call and a warning notice appears.
    panel->startButton()->click();
    QVERIFY(r.service.calls.isEmpty());
    QVERIFY(r.menu->noticePanel()->isVisible());
    QVERIFY(r.menu->noticePanel()->caption()->text().startsWith(QStringLiteral("Warning! Stopping of Service not successful.")));
    r.menu->notice().hide();
    panel->adminBox()->clear();
    QTest::keyClicks(panel->adminBox(), QStringLiteral("right"));
    // With the right password, Enter makes exactly one "stop" call, and the button turns back into
    // the start caption that names the download period.
    QTest::keyClick(panel->adminBox(), Qt::Key_Return);  // Enter acts as the stop button
    QCOMPARE(r.service.calls, QStringList{QStringLiteral("stop")});
    QCOMPARE(panel->startButton()->text(),
             QStringLiteral("&Start Service\n(This will start downloading\ndatabase every 5 minute(s).)"));
}

void TestLauncherUi::colourKey()
{
    WindowRig r;
    const qint64 before = r.menu->swatch();
    // When the colour input is cancelled, the swatch stays as it was and nothing is written under
    // MenuBackColor/Value.
    r.sb.answerInputCancel();
    r.menu->pickColour();
    QCOMPARE(r.menu->swatch(), before);
    QVERIFY(settings::GetSetting(QStringLiteral("MenuBackColor"), QStringLiteral("Value")).isEmpty());
    // The typed value becomes both the window's swatch and the stored configuration value.
    r.sb.answerInput(QStringLiteral("65535"));  // yellow
    r.menu->pickColour();
    QCOMPARE(r.menu->swatch(), 65535);
    QCOMPARE(config::MenuBackColor(), 65535);
    // The checking look of the notice panel follows the new colour (after a result).
    r.menu->notice().setCaption(QStringLiteral("Status: Online Server is Unreachable.\n"));
    r.menu->notice().hide();
    r.menu->online().activate();
    // Activating and ticking the online check yields a result, after which the notice background
    // is the new colour plus 30: 65535 + 30 = 65565.
    r.menu->online().tick();
    QCOMPARE(r.menu->notice().background(), 65535 + 30);
}

// The window's X, _ and colour key light up under the pointer, with their hint, and stay lit
// while the pointer moves over them; a move over the window's background puts them back.
void TestLauncherUi::hoverLooksHoldUnderThePointer()
{
    WindowRig r;
    r.menu->notice().hide();
    // Finds a direct child label by its exact text and returns null when none matches, which
    // QVERIFY2 then reports with the label's name.
    const auto label = [&r](const QString& text) -> QLabel* {
        for (QLabel* l : r.menu->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == text)
                return l;
        return nullptr;
    };
    // Sends an enter event and then two moves one pixel apart, so the check covers a look that
    // holds while the pointer moves, not only at entry.
    const auto moveOver = [](QWidget* w, QPoint at) {
        QEnterEvent enter(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
        QApplication::sendEvent(w, &enter);
        for (int dx = 0; dx < 2; ++dx) {
            const QPoint p = at + QPoint(dx, 0);
            QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &move);
        }
    };
    // This is the hint shown when the pointer is over no key; every move off a key must bring it
    // back.
    const QString rest = r.menu->hint()->text();
    struct Case {
        const char* label;
        const char* hint;
        const char* lit;
    };
    for (const Case& c :
         {Case{"X", "\nclick to quit this system...", "#ff0000"}, Case{"_", "\nclick to minimize this Menu window...", "#c0c0ff"},
          Case{"Color", "click to change the current\nbackground color of this\n", ""}}) {
        QLabel* l = label(QString::fromLatin1(c.label));
        QVERIFY2(l, c.label);
        moveOver(l, QPoint(3, 3));
        QVERIFY2(r.menu->hint()->text().startsWith(QString::fromLatin1(c.hint)), qPrintable(r.menu->hint()->text()));
        // The colour key has no highlight colour, so its hover look is checked through its "-
        // Color -" caption instead.
        if (*c.lit)
            QVERIFY(l->styleSheet().contains(QLatin1String(c.lit)));
        else
            QCOMPARE(l->text(), QStringLiteral("- Color -"));
        // This point is taken as part of the window's background, away from all three keys.
        moveOver(r.menu.get(), QPoint(700, 120));
        QCOMPARE(r.menu->hint()->text(), rest);
        // After the pointer leaves, neither hover colour is left in the style sheet and the
        // caption has lost its leading dash.
        QVERIFY(!l->styleSheet().contains(QLatin1String("#ff0000")) && !l->styleSheet().contains(QLatin1String("#c0c0ff")));
        QVERIFY(!l->text().startsWith(QLatin1Char('-')));
    }
}

// The service's interval list under a wheel turned while the focus is in the password box:
// the interval (the service's download period) stays, and the focus too.
void TestLauncherUi::wheelChangesNoInterval()
{
    test::uiInit();
    WindowRig r;
    r.menu->notice().hide();
    ServicePanelWidget* panel = r.menu->servicePanel();
    QComboBox* interval = panel->intervalList();
    interval->show();
    interval->setEnabled(true);
    panel->adminBox()->setFocus();
    // The list needs more than two entries so that a wheel step up or down would change the index
    // if the list took it.
    QVERIFY(interval->count() > 2);
    const int before = interval->currentIndex();
    test::turnWheel(interval, 1);
    test::turnWheel(interval, -1);
    test::turnWheel(interval, -1);
    QCOMPARE(interval->currentIndex(), before);
    QVERIFY(panel->adminBox()->hasFocus());
    // The helper must name no combo box in the window that still accepts wheel turns.
    QCOMPARE(test::combosTakingTheWheel(r.menu.get()), QStringList());
}

// Creates the application and runs each private slot as a test, feeding every _data slot's rows to
// the test of the same name.
QTEST_MAIN(TestLauncherUi)
#include "test_launcher_ui.moc"
