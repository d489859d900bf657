// The online server check: the FTP probe against a stand-in server on 127.0.0.1 (reachable,
// missing file, refused, silent until the timeout), the check's effect on item 0 and the
// notice panel, and the remote-desktop client started on a click.
#include "launcher/core/online.h"
#include "platform/clock.h"
#include "platform/settings.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QTest>
#include <thread>

using namespace tarn;
using namespace tarn::launcher;

namespace {
// Just enough of an FTP server for a client that only asks whether a file is there.
class FtpStandIn : public QTcpServer {
public:
    // Serve answers commands. Silent accepts connections but never writes a byte, which lets the
    // probe's timeout be tested.
    enum Mode { Serve, Silent };
    explicit FtpStandIn(Mode mode, bool hasFile = true) : mode_(mode), hasFile_(hasFile)
    {
        // Port 0 lets the system pick a free port; url() reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued clients, so the loop takes
            // them all.
            while (QTcpSocket* s = nextPendingConnection()) {
                if (mode_ == Silent)
                    continue;  // accepted, never answered
                s->write("220 stand-in ready\r\n");
                // Using the socket as the context object ties this connection to the socket's
                // lifetime.
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
            }
        });
    }
    QString url() const { return QStringLiteral("ftp://127.0.0.1:%1/server.txt").arg(serverPort()); }
    // Every command line received, trimmed, in arrival order, across all connections.
    // probeReachable checks the anonymous login in it.
    QStringList commands;

private:
    void answer(QTcpSocket* s)
    {
        // Several commands may arrive in one read, so all complete lines are answered. A partial
        // line waits for the next readyRead.
        while (s->canReadLine()) {
            const QString line = QString::fromLatin1(s->readLine()).trimmed();
            commands << line;
            // The verb is upper-cased, so lowercase commands match too. The argument is everything
            // after the first space.
            const QString cmd = line.section(QLatin1Char(' '), 0, 0).toUpper();
            const QString arg = line.section(QLatin1Char(' '), 1);
            // Only a path ending in server.txt counts as present, and only when the server was
            // built with hasFile.
            const bool file = hasFile_ && arg.endsWith(QLatin1String("server.txt"));
            // Any verb not listed below gets 502.
            QByteArray reply = "502 not here\r\n";
            if (cmd == QLatin1String("USER")) reply = "331 password please\r\n";
            else if (cmd == QLatin1String("PASS")) reply = "230 logged in\r\n";
            else if (cmd == QLatin1String("PWD")) reply = "257 \"/\"\r\n";
            else if (cmd == QLatin1String("CWD")) reply = "250 ok\r\n";
            else if (cmd == QLatin1String("TYPE")) reply = "200 ok\r\n";
            else if (cmd == QLatin1String("MDTM")) reply = file ? "213 20260314093000\r\n" : "550 no such file\r\n";
            else if (cmd == QLatin1String("SIZE")) reply = file ? "213 12\r\n" : "550 no such file\r\n";
            else if (cmd == QLatin1String("REST")) reply = "350 ok\r\n";
            else if (cmd == QLatin1String("QUIT")) reply = "221 bye\r\n";
            s->write(reply);
        }
    }
    Mode mode_;
    bool hasFile_;
};

bool probeInBackground(const QString& url, int connectMs = 2000, int totalMs = 3000)
{
    // The probe blocks; the stand-in needs this thread's event loop meanwhile.
    bool result = false;
    bool done = false;
    std::thread t([&] {
        result = ProbeFtp(url, connectMs, totalMs);
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // Waiting stops after 10 seconds at most, but join still blocks until ProbeFtp returns. The
    // result is only read after the join.
    while (!done && timer.elapsed() < 10000)
        QTest::qWait(10);
    t.join();
    return result;
}
}  // namespace

class TestLauncherOnline : public QObject {
    Q_OBJECT
private slots:
    void probeReachable();
    void probeMissingFile();
    void probeRefused();
    void probeTimesOut();
    void urlFromHost_data();
    void urlFromHost();
    void firstCheckKeepsStartCaption();
    void unreachableThenAvailable();
    void clickDuringFirstSecondDoesNothing();
    void clickStartsRemoteDesktop();
    void clickWhenUnreachable();
    void clickWhenClientCannotStart();
    void remoteDesktopCommandIsArgumentList();
    void noHostSaysNotSetUp();
};

void TestLauncherOnline::probeReachable()
{
    FtpStandIn ftp(FtpStandIn::Serve);
    QVERIFY(probeInBackground(ftp.url()));
    QVERIFY(ftp.commands.contains(QStringLiteral("USER anonymous")));
}

void TestLauncherOnline::probeMissingFile()
{
    FtpStandIn ftp(FtpStandIn::Serve, false);
    QVERIFY(!probeInBackground(ftp.url()));
}

void TestLauncherOnline::probeRefused()
{
    quint16 port = 0;
    {
        // The server listens to get a free port and is destroyed at the closing brace. Nothing
        // listens on that port any more, so the probe's connect is refused.
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        port = s.serverPort();
    }
    QVERIFY(!probeInBackground(QStringLiteral("ftp://127.0.0.1:%1/server.txt").arg(port)));
}

void TestLauncherOnline::probeTimesOut()
{
    FtpStandIn ftp(FtpStandIn::Silent);
    QElapsedTimer t;
    t.start();
    // A 300 ms connect and 600 ms total limit against a server that never greets. Finishing within
    // 4000 ms shows the limit ended the probe, well before the 10-second wait in
    // probeInBackground.
    QVERIFY(!probeInBackground(ftp.url(), 300, 600));
    QVERIFY2(t.elapsed() < 4000, "the timeout ends a silent server's probe");
}

void TestLauncherOnline::urlFromHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url");
    // As the rows show, only a bare host or host:port gives a URL, with /server.txt appended. An
    // empty host, a path, user info or a blank gives an empty string.
    QTest::newRow("unset") << "" << "";
    QTest::newRow("host") << "online.clinic" << "ftp://online.clinic/server.txt";
    QTest::newRow("port") << "127.0.0.1:2121" << "ftp://127.0.0.1:2121/server.txt";
    QTest::newRow("with path") << "host/x" << "";
    QTest::newRow("with user") << "me@host" << "";
    QTest::newRow("blank") << "a b" << "";
}

void TestLauncherOnline::urlFromHost()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    QCOMPARE(OnlineUrl(host), url);
}

namespace {
// The probe answers with reachable and the starter records each command and returns startOk. The
// check is declared after these fields because members are built in declaration order and it holds
// the panel and captures this.
struct CheckRig {
    NoticePanel panel;
    bool reachable = false;
    QList<Command> started;
    bool startOk = true;
    OnlineCheck check{panel, [this](const QString&) { return reachable; },
                      [this](const Command& c) { started << c; return startOk; }};
    CheckRig()
    {
        // A fixed clock makes the "As of" time in the unreachable caption the same on every run.
        // The destructor clears it again.
        clock::SetFixed(QDateTime(QDate(2018, 4, 15), QTime(14, 5, 9)));
        check.setUrl(QStringLiteral("ftp://online.example/server.txt"));
        check.setRdpCommand(Command{QStringLiteral("xfreerdp"), {QStringLiteral("/pexil.rdp")}});
        check.setSwatch(1000);
        // The panel starts in the checking state, as at launcher start-up.
        panel.setChecking(CheckingServerCaption(), 1000, true);
    }
    ~CheckRig() { clock::ClearFixed(); }
    void runCheck()
    {
        QSignalSpy done(&check, &OnlineCheck::finished);
        // One tick with the countdown at 1 starts a check. finished may come later from the event
        // loop, so the spy waits for it.
        check.tick();
        QVERIFY(done.wait(5000));
    }
};
}  // namespace

void TestLauncherOnline::firstCheckKeepsStartCaption()
{
    CheckRig r;
    r.reachable = true;
    r.check.activate();
    // activate leaves the countdown at 1, so the very next tick starts the first check.
    QCOMPARE(r.check.checkCountdown(), 1);
    QSignalSpy done(&r.check, &OnlineCheck::finished);
    r.check.tick();
    // While the probe runs the start-up caption stays.
    QCOMPARE(r.panel.caption(), CheckingServerCaption());
    QVERIFY(r.panel.checkingShown());
    QVERIFY(done.wait(5000));
    QCOMPARE(r.check.itemState(), OnlineCheck::Available);
    QCOMPARE(r.check.itemCaption(), QStringLiteral("Server Available\n(Click to Connect)"));
    QCOMPARE(r.panel.caption(), QStringLiteral("Status: Online Server is Available.\n"));
    QVERIFY(r.panel.noticeShown());
    QCOMPARE(r.panel.countdown(), 8);
    // After a finished check, the restart value and the countdown are both 60 ticks.
    QCOMPARE(r.check.checkRestart(), 60);
    QCOMPARE(r.check.checkCountdown(), 60);
}

void TestLauncherOnline::unreachableThenAvailable()
{
    CheckRig r;
    r.check.activate();
    r.runCheck();
    QCOMPARE(r.check.itemState(), OnlineCheck::Unreachable);
    QCOMPARE(r.check.itemCaption(), QStringLiteral("Server Unreachable\n(Click to Try Again)"));
    QCOMPARE(r.panel.caption(), QStringLiteral("Status: Online Server is Unreachable.\n(As of 04/15/18 02:05:09 PM)\n"));
    // An unreachable result stays up for 11 seconds, against 8 for an available one. The first
    // panel tick below brings the line to 10.
    QCOMPARE(r.panel.countdown(), 11);
    QVERIFY(r.check.timerLabelVisible());
    r.panel.tick();
    QCOMPARE(r.panel.countdownLine(), QStringLiteral("This message will disappear in 10 seconds..."));
    // 59 of the 60 ticks leave the label at 1 with no check running. The 60th tick, below, starts
    // the recheck, hides the label and shows the re-connecting caption.
    for (int i = 0; i < 59; ++i)
        r.check.tick();
    QCOMPARE(r.check.timerLabelText(), QStringLiteral("1"));
    QVERIFY(!r.check.busy());
    // The next check re-connects and finds the server.
    r.reachable = true;
    QSignalSpy done(&r.check, &OnlineCheck::finished);
    r.check.tick();
    QVERIFY(!r.check.timerLabelVisible());
    QCOMPARE(r.panel.caption(), QStringLiteral("Re-connecting to Server, Please wait...\n"));
    QVERIFY(r.panel.checkingShown());
    QVERIFY(done.wait(5000));
    QCOMPARE(r.check.itemState(), OnlineCheck::Available);
    QCOMPARE(r.panel.caption(), QStringLiteral("Status: Online Server is Available.\n"));
}

void TestLauncherOnline::clickDuringFirstSecondDoesNothing()
{
    CheckRig r;
    r.reachable = true;
    r.check.activate();
    // A click before the first check has run does nothing: no check starts and nothing is
    // launched.
    r.check.manualCheck();
    QVERIFY(!r.check.busy());
    QVERIFY(r.started.isEmpty());
}

void TestLauncherOnline::clickStartsRemoteDesktop()
{
    CheckRig r;
    r.check.activate();
    r.runCheck();  // unreachable first
    r.reachable = true;
    QSignalSpy quit(&r.check, &OnlineCheck::quitRequested);
    QSignalSpy done(&r.check, &OnlineCheck::finished);
    // A click when the server is reachable probes again, starts the remote-desktop command once,
    // asks the launcher to quit once and hides the panel.
    r.check.manualCheck();
    QVERIFY(done.wait(5000));
    QCOMPARE(quit.count(), 1);
    QCOMPARE(r.started.size(), 1);
    QCOMPARE(r.started[0].program, QStringLiteral("xfreerdp"));
    QCOMPARE(r.started[0].arguments, QStringList{QStringLiteral("/pexil.rdp")});
    QVERIFY(!r.panel.visible());
}

void TestLauncherOnline::clickWhenUnreachable()
{
    CheckRig r;
    r.reachable = true;
    r.check.activate();
    r.runCheck();
    r.reachable = false;
    QSignalSpy quit(&r.check, &OnlineCheck::quitRequested);
    QSignalSpy done(&r.check, &OnlineCheck::finished);
    // The server was reachable at the last check but is not now. No client starts and no quit is
    // asked; the unreachable notice gets its 11 seconds and the recheck countdown goes back to 60.
    r.check.manualCheck();
    QVERIFY(done.wait(5000));
    QCOMPARE(quit.count(), 0);
    QVERIFY(r.started.isEmpty());
    QCOMPARE(r.check.itemState(), OnlineCheck::Unreachable);
    QCOMPARE(r.panel.countdown(), 11);
    QCOMPARE(r.check.checkCountdown(), 60);
    QVERIFY(r.panel.noticeShown());
}

void TestLauncherOnline::clickWhenClientCannotStart()
{
    CheckRig r;
    r.reachable = true;
    r.startOk = false;
    r.check.activate();
    r.runCheck();
    QSignalSpy quit(&r.check, &OnlineCheck::quitRequested);
    QSignalSpy done(&r.check, &OnlineCheck::finished);
    // The server answers but the client cannot start. The launcher stays, and the panel shows the
    // unreachable caption with an 8-second countdown rather than 11.
    r.check.manualCheck();
    QVERIFY(done.wait(5000));
    QCOMPARE(quit.count(), 0);
    QCOMPARE(r.panel.countdown(), 8);
    QVERIFY(r.panel.caption().startsWith(QStringLiteral("Status: Online Server is Unreachable.")));
}

void TestLauncherOnline::remoteDesktopCommandIsArgumentList()
{
    // The line is split into a program and arguments, with double quotes keeping a blank inside
    // one argument. ";rm" and the rest are plain arguments, since nothing goes through a shell.
    const auto c = RemoteDesktopCommand(QStringLiteral("xfreerdp \"/home/front desk/pexil.rdp\" ;rm -rf x"));
    QVERIFY(c.has_value());
    QCOMPARE(c->program, QStringLiteral("xfreerdp"));
    QCOMPARE(c->arguments, QStringList({QStringLiteral("/home/front desk/pexil.rdp"), QStringLiteral(";rm"),
                                        QStringLiteral("-rf"), QStringLiteral("x")}));
    // A line of blanks gives no command at all.
    QVERIFY(!RemoteDesktopCommand(QStringLiteral("  ")).has_value());
}

void TestLauncherOnline::noHostSaysNotSetUp()
{
    // No host in the settings: nothing is asked, and the notice says where to set one up
    // instead of blaming the internet connection or the server.
    CheckRig r;
    r.check.setUrl(QString());
    int probes = 0;
    // A fresh check shares the rig's panel. It was never given a URL, and its probe counts calls
    // so the test can prove none is made.
    OnlineCheck check{r.panel, [&probes](const QString&) { ++probes; return true; }, [](const Command&) { return true; }};
    QVERIFY(!check.setUp());
    check.activate();
    QSignalSpy done(&check, &OnlineCheck::finished);
    check.tick();
    QVERIFY(done.wait(5000));
    // With no URL, the check ends as Unreachable without calling the probe.
    QCOMPARE(probes, 0);
    QCOMPARE(check.itemState(), OnlineCheck::Unreachable);
    QCOMPARE(check.itemCaption(), QStringLiteral("No Online Server\n(Not Set Up)"));
    QVERIFY2(r.panel.caption().startsWith(QStringLiteral("Status: No Online Server is set up.\n(Set OnlineHost under "
                                                           "[Quayside] in\n")),
             qPrintable(r.panel.caption()));
    // The notice names the actual settings file path, so the user knows which file to edit.
    QVERIFY(r.panel.caption().contains(settings::ConfigFilePath()));
    QVERIFY(!r.panel.caption().contains(QStringLiteral("internet")));
    // A third argument of false selects the not-set-up hint, which also avoids blaming the
    // connection.
    QVERIFY(ItemHint(ItemServer, false, false).contains(QStringLiteral("OnlineHost under [Quayside]")));
    QVERIFY(!ItemHint(ItemServer, false, false).contains(QStringLiteral("internet")));
    // A click on the item says the same.
    r.panel.hide();
    QSignalSpy clicked(&check, &OnlineCheck::finished);
    check.manualCheck();
    QVERIFY(clicked.wait(5000));
    // Clicking the item still makes no probe and repeats the not-set-up notice.
    QCOMPARE(probes, 0);
    QVERIFY(r.panel.caption().startsWith(QStringLiteral("Status: No Online Server is set up.")));
}

QTEST_GUILESS_MAIN(TestLauncherOnline)
#include "test_launcher_online.moc"
