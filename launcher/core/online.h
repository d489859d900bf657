#pragma once
// The online server check: every 60 seconds (the first one second after the window shows)
// an FTP probe of the online server's /server.txt on a worker thread, its result on menu
// item 0 and in the notice panel; on a click on item 0, the remote-desktop client.

#include "launch.h"

#include <QObject>
#include <QString>
#include <functional>

namespace tarn::launcher {

// Whether the FTP address opens (libcurl; no proxy, connect and total timeouts, FTP only).
// Blocking: run it off the screen's thread.
bool ProbeFtp(const QString& url, int connectTimeoutMs = 8000, int totalTimeoutMs = 15000);
// "ftp://HOST/server.txt"; empty when the host is not set or not a plain host[:port].
QString OnlineUrl(const QString& host);

// The notice panel's caption at start-up, until the first check has a result.
QString CheckingServerCaption();

// The remote-desktop command of the settings as an argument list.
std::optional<Command> RemoteDesktopCommand(const QString& commandLine);

class OnlineCheck : public QObject {
    Q_OBJECT
public:
    enum ItemState { Connecting, Available, Unreachable };
    using Probe = std::function<bool(const QString& url)>;  // runs on a worker thread

    OnlineCheck(NoticePanel& panel, Probe probe, Starter starter, QObject* parent = nullptr);

    void setUrl(const QString& url) { url_ = url; }
    // Whether an online server is set up at all (a host in the settings).
    bool setUp() const { return !url_.isEmpty(); }
    void setRdpCommand(const std::optional<Command>& c) { rdp_ = c; }
    void setSwatch(qint64 bgr) { swatch_ = bgr; }

    ItemState itemState() const { return state_; }
    QString itemCaption() const;
    int checkCountdown() const { return countdown_; }
    int checkRestart() const { return restart_; }
    bool timerLabelVisible() const { return timelabVisible_; }
    QString timerLabelText() const { return timelab_; }
    bool busy() const { return busy_; }

    // Activation of the window: the first check one tick later.
    void activate();
    // First part of the one-second tick.
    void tick();
    // Click on item 0 (not while the panel shows a check).
    void manualCheck();

    static QString UnreachableStatus();
    // The notice while no online server is set up: that, and where it is set.
    static QString NotSetUpStatus();

signals:
    void changed();
    void quitRequested();  // the remote desktop runs: the launcher ends
    void finished();       // a check (automatic or manual) has ended

private:
    void startAutomatic();
    void endAutomatic(bool reachable);
    void endManual(bool reachable);
    void runProbe(std::function<void(bool)> done);
    void setUnreachableItem();

    NoticePanel& panel_;
    Probe probe_;
    Starter starter_;
    QString url_;
    std::optional<Command> rdp_;
    qint64 swatch_ = 0;
    ItemState state_ = Connecting;
    int countdown_ = 1;
    int restart_ = 1;
    bool timelabVisible_ = false;
    QString timelab_ = QStringLiteral("check");
    bool busy_ = false;
};

}  // namespace tarn::launcher
