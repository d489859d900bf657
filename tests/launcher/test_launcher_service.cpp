// The offline service panel against a fake controller, and the systemd unit the real
// controller writes (with systemctl replaced by a recorder).
#include "launcher/core/config.h"
#include "launcher/core/servicepanel.h"
#include "launcher_fixture.h"
#include "platform/settings.h"

#include "framework/credentials.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarn;
using namespace tarn::launcher;

namespace {
using FakeController = test::FakeServiceController;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The service program beside the launcher, in dir.
QString makeProgram(const QString& dir)
{
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/VantoroServ"));
    // The open result is not checked. Permissions are set while the file is still open, and the
    // full path is returned.
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n");
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return f.fileName();
}

// Every entry under a folder (the unit folder after a failed install must hold nothing).
QStringList entriesUnder(const QString& dir)
{
    QStringList out;
    // Hidden and system entries are included and subfolders are walked, with each entry given as a
    // full path.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// Settings are redirected to the temporary folder through XDG_CONFIG_HOME. oldXdg is read while
// the members are built, before the constructor body changes it, and the destructor puts it back.
// The panel is built last because it holds the fake controller and the notice panel.
struct PanelRig {
    QTemporaryDir dir;
    QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    FakeController fake;
    NoticePanel notice;
    std::unique_ptr<ServicePanel> panel;
    int verifications = 0;
    PanelRig()
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        ServicePanelContext ctx;
        ctx.appDir = dir.path() + QLatin1Char('/');
        ctx.serverPath = QStringLiteral("/mnt/PC1/VANTORO$/");
        ctx.workstationBranch = QStringLiteral("MAIN");
        ctx.windowsUser = QStringLiteral("maria");
        // Each password check is counted, so adminPasswordCheckedOncePerText can show that results
        // are reused. The text is compared against the stored admin hash, or the default one.
        ctx.isAdminPassword = [this](const QString& t) {
            ++verifications;
            return VerifyPassword(config::AdminPasswordHash(), t);
        };
        panel = std::make_unique<ServicePanel>(ctx, fake, notice);
        // The panel starts with the interval stored in the settings. It is read here from a fresh
        // settings folder.
        panel->setTimeIndex(config::TimeInterval());
        panel->refresh();
    }
    ~PanelRig() { qputenv("XDG_CONFIG_HOME", oldXdg); }
    // Full path of a file in the application folder the panel writes to.
    QString app(const char* f) const { return dir.path() + QLatin1Char('/') + QString::fromLatin1(f); }
};
}  // namespace

class TestLauncherService : public QObject {
    Q_OBJECT
private slots:
    void installWithoutPasswordStarts();
    void installWithPasswordLeavesStopped();
    void stopNeedsPassword();
    void uninstallNeedsPassword();
    void failedStartIsReported();
    void neverStartedWithoutParam();
    void systemAccountChoice();
    void enterInPasswordBox();
    void pendingDisablesBoth();
    void adminPasswordCheckedOncePerText();
    void errorLog_data();
    void errorLog();
    void paramLine_data();
    void paramLine();
    void stateMapping_data();
    void stateMapping();
    void systemdUnit();
    void systemdRefusesBadValues();
    void failedInstallSaysWhyAndLeavesNothing();
    void systemdInstallFailures_data();
    void systemdInstallFailures();
    void unknownStateStillRemovable();
};

void TestLauncherService::installWithoutPasswordStarts()
{
    PanelRig r;
    // v is a reference, so reads after each click see the panel's updated view.
    const auto& v = r.panel->view();
    QCOMPARE(v.installCaption, ServicePanel::InstallCaption());
    QVERIFY(v.installWide && v.installEnabled && !v.startEnabled && !v.timeListVisible);
    // Without the admin password the system account is checked and cannot be changed.
    QVERIFY(v.systemChecked && !v.systemEnabled);
    r.panel->clickInstall();
    // Without a password, Install goes straight on to start the service.
    QCOMPARE(r.fake.calls, QStringList({QStringLiteral("install"), QStringLiteral("start")}));
    QCOMPARE(r.fake.lastSpec.account, kLocalSystem);
    QCOMPARE(r.fake.lastSpec.program, r.app("VantoroServ"));
    // param.txt holds the stored interval (5 minutes, as in paramLine) and the branch.
    // servpath.txt holds the server path. Each ends in a newline.
    QCOMPARE(readFile(r.app("param.txt")), QByteArray("0300000MAIN\n"));
    QCOMPARE(readFile(r.app("servpath.txt")), QByteArray("/mnt/PC1/VANTORO$/\n"));
    QCOMPARE(r.panel->serviceState(), int(ServiceRunning));
    QCOMPARE(v.startCaption, ServicePanel::StopCaption());
    // Once running, the start button becomes a wide Stop button on top, and Install is disabled.
    QVERIFY(v.startWide && v.startOnTop && v.startEnabled && !v.installEnabled);
}

void TestLauncherService::installWithPasswordLeavesStopped()
{
    PanelRig r;
    // With the password, the system-account box becomes changeable. Install then only installs: no
    // start and no param.txt, and the interval list appears.
    r.panel->setAdminText(QStringLiteral("quellstone4"));
    r.panel->refresh();
    QVERIFY(r.panel->view().systemEnabled);
    r.panel->clickInstall();
    QCOMPARE(r.fake.calls, QStringList{QStringLiteral("install")});
    QVERIFY(!QFile::exists(r.app("param.txt")));
    const auto& v = r.panel->view();
    QCOMPARE(r.panel->serviceState(), int(ServiceStopped));
    QVERIFY(v.timeListVisible);
    QCOMPARE(v.installCaption, ServicePanel::UninstallCaption());
    // Index 6 is shown as 15 minutes. Starting writes the 15-minute line and stores index 6 as the
    // saved interval.
    r.panel->setTimeIndex(6);
    QCOMPARE(v.startCaption,
             QStringLiteral("&Start Service\n(This will start downloading\ndatabase every 15 minute(s).)"));
    r.panel->clickStart();
    QCOMPARE(readFile(r.app("param.txt")), QByteArray("0900000MAIN\n"));
    QCOMPARE(config::TimeInterval(), 6);
    QCOMPARE(r.fake.calls.last(), QStringLiteral("start"));
}

void TestLauncherService::stopNeedsPassword()
{
    PanelRig r;
    r.fake.present = r.fake.running = true;
    r.fake.account = kLocalSystem;
    r.panel->refresh();
    QSignalSpy focus(r.panel.get(), &ServicePanel::focusAdmin);
    // With a wrong password no controller call is made, focus is sent back to the password box
    // once, and the notice shows status text in place of a seconds count.
    r.panel->setAdminText(QStringLiteral("wrong"));
    r.panel->clickStart();
    QVERIFY(r.fake.calls.isEmpty());
    QCOMPARE(focus.count(), 1);
    QVERIFY(r.notice.noticeShown());
    QCOMPARE(r.notice.caption(), QStringLiteral("Warning! Stopping of Service not successful.\nAdministrator password "
                                                "is invalid/incorrect.\n"));
    QCOMPARE(r.notice.countdownLine(), QStringLiteral("Checking Service Status..."));
    QCOMPARE(r.notice.countdown(), 8);
    // While the notice shows, clicks are ignored; with the password the stop goes through.
    r.panel->setAdminText(QStringLiteral("quellstone4"));
    // While the notice is up, clicks are dropped even with the right password. The stop only goes
    // through after the notice is hidden.
    r.panel->clickStart();
    QVERIFY(r.fake.calls.isEmpty());
    r.notice.hide();
    r.panel->clickStart();
    QCOMPARE(r.fake.calls, QStringList{QStringLiteral("stop")});
    QCOMPARE(r.panel->serviceState(), int(ServiceStopped));
}

void TestLauncherService::uninstallNeedsPassword()
{
    PanelRig r;
    // Installed but stopped: the install button now uninstalls, and this needs the password.
    r.fake.present = true;
    r.panel->refresh();
    r.panel->clickInstall();
    QVERIFY(r.fake.calls.isEmpty());
    QCOMPARE(r.notice.caption(), QStringLiteral("Warning! Service uninstallation not successful.\nAdministrator "
                                                "password is invalid/incorrect.\n"));
    r.notice.hide();
    r.panel->setAdminText(QStringLiteral("quellstone4"));
    r.panel->clickInstall();
    QCOMPARE(r.fake.calls, QStringList{QStringLiteral("uninstall")});
    QVERIFY(!r.panel->installed());
}

void TestLauncherService::failedStartIsReported()
{
    PanelRig r;
    // The start is tried once and its failure code appears in the notice. The state stays Stopped.
    r.fake.startResult = 5;
    r.panel->clickInstall();
    // No silent reinstall and retry: one start, and the failure is said.
    QCOMPARE(r.fake.calls, QStringList({QStringLiteral("install"), QStringLiteral("start")}));
    QVERIFY(r.notice.noticeShown());
    QCOMPARE(r.notice.caption(),
             QStringLiteral("Warning! Starting of Service not successful.\nThe service did not start (error 5).\n"));
    QCOMPARE(r.panel->serviceState(), int(ServiceStopped));
}

void TestLauncherService::neverStartedWithoutParam()
{
    PanelRig r;
    r.fake.present = true;
    // With no interval chosen, Start writes servpath.txt but neither writes param.txt nor starts
    // the service.
    r.panel->setTimeIndex(-1);  // no interval chosen
    r.panel->refresh();
    r.panel->clickStart();
    QVERIFY(!r.fake.calls.contains(QStringLiteral("start")));
    QVERIFY(!QFile::exists(r.app("param.txt")));
    QVERIFY(QFile::exists(r.app("servpath.txt")));
    QVERIFY(r.notice.caption().startsWith(QStringLiteral("Warning! Starting of Service not successful.")));
}

void TestLauncherService::systemAccountChoice()
{
    PanelRig r;
    r.panel->setAdminText(QStringLiteral("quellstone4"));
    r.panel->refresh();
    QSignalSpy focus(r.panel.get(), &ServicePanel::focusAccount);
    // Leaving the system account takes the workstation user from the context as the account, sends
    // focus to the account box and relabels it.
    r.panel->chooseSystemAccount(false);
    QCOMPARE(r.panel->account(), QStringLiteral("maria"));
    QCOMPARE(focus.count(), 1);
    QCOMPARE(r.panel->view().accountLabel, QStringLiteral("&User Account:"));
    r.panel->refresh();
    QVERIFY(r.panel->view().accountEnabled);
    r.panel->clickInstall();
    QCOMPARE(r.fake.lastSpec.account, QStringLiteral("maria"));
    QCOMPARE(r.panel->account(), QStringLiteral("maria"));  // read back from the service
    // Once the service is installed, the account can no longer be edited.
    QVERIFY(!r.panel->view().accountEnabled);
    // Without the password the choice falls back to the system account.
    PanelRig s;
    s.panel->chooseSystemAccount(false);
    s.panel->refresh();
    QVERIFY(s.panel->view().systemChecked);
    QCOMPARE(s.panel->account(), kLocalSystem);
}

void TestLauncherService::enterInPasswordBox()
{
    PanelRig r;
    // Enter in the password box acts as whichever main button applies. Here that is Install, which
    // also starts the service, so the second Enter acts as Stop.
    r.panel->enterInAdmin();  // install caption: acts as install
    QCOMPARE(r.fake.calls.first(), QStringLiteral("install"));
    r.fake.calls.clear();
    r.panel->setAdminText(QStringLiteral("quellstone4"));
    r.panel->enterInAdmin();  // now the stop button
    QCOMPARE(r.fake.calls, QStringList{QStringLiteral("stop")});
}

void TestLauncherService::pendingDisablesBoth()
{
    PanelRig r;
    // While a state change is pending, both buttons are disabled.
    r.fake.present = r.fake.pending = true;
    r.panel->refresh();
    QVERIFY(!r.panel->view().installEnabled);
    QVERIFY(!r.panel->view().startEnabled);
}

void TestLauncherService::adminPasswordCheckedOncePerText()
{
    PanelRig r;
    r.panel->setAdminText(QStringLiteral("quellstone4"));
    // The same text is verified once and the result reused over every refresh; each new text is
    // checked afresh.
    for (int i = 0; i < 5; ++i)
        r.panel->refresh();
    QCOMPARE(r.verifications, 1);
    // A stored hash of another password replaces the default.
    settings::SaveSetting(QStringLiteral("VantoroServ"), QStringLiteral("AdminPasswordHash"), HashPassword(QStringLiteral("n3w")).valueOr(QString()));
    r.panel->setAdminText(QStringLiteral("QUELLSTONE4"));
    r.panel->refresh();
    QVERIFY(!r.panel->view().systemEnabled);
    r.panel->setAdminText(QStringLiteral("quellstone4"));
    r.panel->refresh();
    QVERIFY(!r.panel->view().systemEnabled);
    r.panel->setAdminText(QStringLiteral("n3w"));
    r.panel->refresh();
    QVERIFY(r.panel->view().systemEnabled);
}

void TestLauncherService::errorLog_data()
{
    // An empty array means no file is written. This is the only way the table expresses "no log",
    // so an empty log file is never tried.
    QTest::addColumn<QByteArray>("file");  // empty: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QByteArray() << "No error log found.";
    // Each line is trimmed and put after a CRLF, so two lines give CRLF a CRLF b. A final line
    // break adds no empty line, and a missing one loses nothing.
    QTest::newRow("two lines") << QByteArray("a\r\n  b  \r\n") << "\r\na\r\nb";
    QTest::newRow("no final break") << QByteArray("x\ny") << "\r\nx\r\ny";
}

void TestLauncherService::errorLog()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    if (!file.isEmpty()) {
        QFile f(dir.path() + QStringLiteral("/errorlog.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    QCOMPARE(GetErrorLogs(dir.path() + QLatin1Char('/')), shown);
}

void TestLauncherService::paramLine_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("line");
    // Each row matches minutes times 60000, padded to seven digits, followed by the branch: 5
    // gives 300000, written 0300000MAIN.
    QTest::newRow("1") << 1 << "0060000MAIN";
    QTest::newRow("5") << 5 << "0300000MAIN";
    QTest::newRow("60") << 60 << "3600000MAIN";
}

void TestLauncherService::paramLine()
{
    QFETCH(int, minutes);
    QFETCH(QString, line);
    QCOMPARE(ParamLine(minutes, QStringLiteral("MAIN")), line);
}

void TestLauncherService::stateMapping_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("state");
    QTest::newRow("not found") << "not-found" << "inactive" << 0;
    QTest::newRow("inactive") << "loaded" << "inactive" << 1;
    // A failed unit counts as stopped, the same as an inactive one. Only not-found means absent.
    QTest::newRow("failed") << "loaded" << "failed" << 1;
    QTest::newRow("active") << "loaded" << "active" << 4;
    QTest::newRow("activating") << "loaded" << "activating" << 2;
    QTest::newRow("deactivating") << "loaded" << "deactivating" << 3;
}

void TestLauncherService::stateMapping()
{
    QFETCH(QString, load);
    QFETCH(QString, active);
    QFETCH(int, state);
    QCOMPARE(MapUnitState(load, active), state);
}

void TestLauncherService::systemdUnit()
{
    QTemporaryDir dir;
    QList<QStringList> ran;
    QString loadState = QStringLiteral("not-found");
    // The runner takes the place of systemctl. It records every argument list, answers only "show"
    // with the current load state, and always exits 0.
    SystemdController c(dir.path(), [&](const QStringList& args, QString* out) {
        ran << args;
        if (out && args.value(0) == QLatin1String("show"))
            *out = QStringLiteral("LoadState=") + loadState + QStringLiteral("\nActiveState=active\nUser=\n");
        return 0;
    });
    QCOMPARE(c.state(), int(ServiceAbsent));
    ServiceUnit service;
    service.workingDir = dir.path() + QStringLiteral("/front desk");
    service.program = makeProgram(service.workingDir);
    // The unit file is written even though the working directory has a blank. ExecStart is quoted,
    // WorkingDirectory is written as it is, and there is no User= line for the default account.
    // The unit is then enabled.
    QCOMPARE(c.install(service), 0);
    const QString unit = QString::fromUtf8(readFile(c.unitFile()));
    QVERIFY(unit.contains(QStringLiteral("ExecStart=\"") + service.program + QStringLiteral("\"\n")));
    QVERIFY(unit.contains(QStringLiteral("WorkingDirectory=") + service.workingDir + QStringLiteral("\n")));
    QVERIFY(unit.contains(QStringLiteral("Restart=on-failure\n")));
    QVERIFY(unit.contains(QStringLiteral("Description=Vantoro Service: Vantoro Corporation Service for downloading")));
    QVERIFY(!unit.contains(QStringLiteral("User=")));
    QVERIFY(ran.contains(QStringList({QStringLiteral("enable"), QStringLiteral("VantoroService.service")})));
    // A second install is refused as existing even though show still reports not-found.
    QCOMPARE(c.install(service), kErrorServiceExists);
    loadState = QStringLiteral("loaded");
    QCOMPARE(c.state(), int(ServiceRunning));
    QString account;
    QCOMPARE(c.readConfig(account), 0);
    QCOMPARE(account, kLocalSystem);
    QCOMPARE(c.uninstall(), 0);
    // Uninstall removes the unit file.
    QVERIFY(!QFile::exists(c.unitFile()));
}

void TestLauncherService::systemdRefusesBadValues()
{
    ServiceUnit service;
    // A line break in the program or the account makes UnitFileText empty, so no value can add
    // directive lines of its own.
    service.program = QStringLiteral("/opt/ws/VantoroServ\nExecStartPre=/bin/evil");
    QVERIFY(UnitFileText(service).isEmpty());
    service.program = QStringLiteral("/opt/ws/VantoroServ");
    service.account = QStringLiteral("root\nUser=x");
    QVERIFY(UnitFileText(service).isEmpty());
    service.account = QStringLiteral("frontdesk");
    service.program = QStringLiteral("/opt/100%\"$HOME/VantoroServ");
    const QString t = UnitFileText(service);
    QVERIFY(t.contains(QStringLiteral("User=frontdesk\n")));
    // % is doubled, a double quote gets a backslash and $ is doubled, so systemd's specifier and
    // variable expansion leave the path as written.
    QVERIFY(t.contains(QStringLiteral("ExecStart=\"/opt/100%%\\\"$$HOME/VantoroServ\"\n")));
}

void TestLauncherService::failedInstallSaysWhyAndLeavesNothing()
{
    PanelRig r;
    r.fake.installResult = kErrorAccessDenied;
    // The controller's reason is passed through word for word under the panel's own heading.
    r.fake.failReason = QStringLiteral("/etc/systemd/system/VantoroService.service cannot be written: installing the "
                                       "service needs the administrator's (root) rights.");
    r.panel->clickInstall();
    QCOMPARE(r.fake.calls, QStringList{QStringLiteral("install")});
    QVERIFY(r.notice.noticeShown());
    QCOMPARE(r.notice.caption(), QStringLiteral("Warning! Service installation not successful.\n") + r.fake.failReason +
                                     QStringLiteral("\n"));
    // Nothing written for a service that is not there, and Install is offered again.
    QVERIFY(!QFile::exists(r.app("param.txt")));
    // On a failed install neither file is written, and the panel offers Install again.
    QVERIFY(!QFile::exists(r.app("servpath.txt")));
    QVERIFY(!r.panel->installed());
    QCOMPARE(r.panel->view().installCaption, ServicePanel::InstallCaption());
    QVERIFY(r.panel->view().installEnabled);
}

void TestLauncherService::systemdInstallFailures_data()
{
    QTest::addColumn<QString>("failing");  // what fails: program, systemd, folder, reload, enable
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("no service program") << "program" << kErrorFileNotFound << "VantoroServ is not there";
    QTest::newRow("no systemd") << "systemd" << kErrorManagerNotAnswering << "systemd does not answer";
    QTest::newRow("unit folder not writable") << "folder" << kErrorAccessDenied << "needs the administrator's (root) rights";
    QTest::newRow("daemon-reload fails") << "reload" << 1 << "systemctl daemon-reload failed (exit 1)";
    QTest::newRow("enable fails after linking") << "enable" << 1 << "systemctl enable failed (exit 1)";
}

void TestLauncherService::systemdInstallFailures()
{
    QFETCH(QString, failing);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString units = dir.path() + QStringLiteral("/units");
    QDir().mkpath(units);
    QList<QStringList> ran;
    // In the folder case the controller points at a unit folder that does not exist, so writing
    // the unit file fails.
    SystemdController c(failing == QLatin1String("folder") ? units + QStringLiteral("/missing") : units,
                        [&](const QStringList& args, QString*) {
                            ran << args;
                            const QString verb = args.value(0);
                            // Every systemctl call failing is reported as systemd not answering.
                            if (failing == QLatin1String("systemd"))
                                return 1;
                            // daemon-reload only fails until disable has run, so the cleanup's own
                            // reload after disabling goes through.
                            if (failing == QLatin1String("reload") && verb == QLatin1String("daemon-reload") &&
                                !ran.contains(QStringList{QStringLiteral("disable"), QStringLiteral("VantoroService.service")}))
                                return 1;
                            if (failing == QLatin1String("enable") && verb == QLatin1String("enable")) {
                                // systemctl made the boot link, then failed.
                                QDir().mkpath(units + QStringLiteral("/multi-user.target.wants"));
                                // This copies systemctl making the boot link before failing. The
                                // install must remove the link as well as the unit.
                                QFile::link(units + QStringLiteral("/VantoroService.service"),
                                            units + QStringLiteral("/multi-user.target.wants/VantoroService.service"));
                                return 1;
                            }
                            return 0;
                        });
    ServiceUnit service;
    service.workingDir = dir.path() + QStringLiteral("/ws");
    // In the program case the service program is never created, so the install stops at the
    // missing file.
    service.program = failing == QLatin1String("program") ? service.workingDir + QStringLiteral("/VantoroServ")
                                                            : makeProgram(service.workingDir);
    QCOMPARE(c.install(service), code);
    QVERIFY2(c.reason().contains(says), qPrintable(c.reason()));
    // Nothing stays behind: no unit, no boot link.
    QVERIFY2(entriesUnder(units).filter(QStringLiteral("VantoroService")).isEmpty(), qPrintable(entriesUnder(units).join(' ')));
    QVERIFY(!ran.contains(QStringList{QStringLiteral("start"), QStringLiteral("VantoroService.service")}));
}

void TestLauncherService::unknownStateStillRemovable()
{
    // The panel: a service whose state cannot be read is installed, its state unknown; it
    // cannot be started, but it can be removed.
    {
        PanelRig r;
        // A unit whose state cannot be read still counts as installed. It can be uninstalled with
        // the password, but it cannot be started.
        r.fake.present = r.fake.unknown = true;
        r.panel->refresh();
        const auto& v = r.panel->view();
        QVERIFY(r.panel->installed());
        QCOMPARE(r.panel->serviceState(), int(ServiceUnknown));
        QCOMPARE(v.installCaption, ServicePanel::UninstallCaption());
        QCOMPARE(v.startCaption, ServicePanel::UnknownStateCaption());
        QVERIFY(v.installEnabled && !v.startEnabled);
        r.panel->setAdminText(QStringLiteral("quellstone4"));
        r.panel->clickInstall();
        QCOMPARE(r.fake.calls, QStringList{QStringLiteral("uninstall")});
        QVERIFY(!r.panel->installed());
    }
    // The controller: systemctl fails for everything, the unit file it once wrote is there.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/multi-user.target.wants"));
    // Every systemctl call fails here, so the state is unknown. The unit file and its boot link
    // are created by hand.
    SystemdController c(dir.path(), [](const QStringList&, QString*) { return 1; });
    {
        QFile unit(c.unitFile());
        QVERIFY(unit.open(QIODevice::WriteOnly));
        unit.write("[Service]\nUser=frontdesk\n");
    }
    QVERIFY(QFile::link(c.unitFile(), dir.path() + QStringLiteral("/multi-user.target.wants/VantoroService.service")));
    QCOMPARE(c.state(), int(ServiceUnknown));
    QString account;
    QCOMPARE(c.readConfig(account), 0);
    // The account is read from the unit file itself even though systemctl answers nothing.
    QCOMPARE(account, QStringLiteral("frontdesk"));
    // Uninstall succeeds even when systemctl fails, and it removes both the unit and its boot
    // link. After that, readConfig reports the service missing.
    QCOMPARE(c.uninstall(), 0);
    QVERIFY(entriesUnder(dir.path()).filter(QStringLiteral("VantoroService")).isEmpty());
    QCOMPARE(c.readConfig(account), kErrorServiceMissing);
}

QTEST_GUILESS_MAIN(TestLauncherService)
#include "test_launcher_service.moc"
