/*
 * Checks whether the online server answers and drives menu item 0 and the notice panel from the
 * result. ProbeFtp asks libcurl to open an FTP address without fetching a body, and OnlineUrl
 * builds that address from a validated host. OnlineCheck counts down in tick and runs the probe on
 * a QtConcurrent worker. A QFutureWatcher delivers the result back on the object's thread, where
 * the item state, the panel and the restart interval are updated. manualCheck does the same on a
 * click and, when the server answers, starts the remote-desktop command and asks the launcher to
 * quit. busy_ keeps automatic and manual probes from overlapping.
 */
#include "online.h"

#include "config.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/settings.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>
#include <mutex>

namespace tarn::launcher {

namespace {
// These captions are compared by value in startAutomatic and endAutomatic to tell which stage the
// panel shows, so the texts must not drift apart.
const QString kCheckingServer = QStringLiteral("Checking Server, Please wait...\n");
const QString kReconnecting = QStringLiteral("Re-connecting to Server, Please wait...\n");
const QString kCheckingOnline = QStringLiteral("Checking Online Server, Please wait...\n");
const QString kAvailable = QStringLiteral("Status: Online Server is Available.\n");
const QString kStatusLine = QStringLiteral("Checking Server Status...");

void initCurl()
{
    // curl_global_init is not thread-safe, so call_once runs it a single time. The constructor
    // calls it on the object's thread before any worker calls ProbeFtp.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

bool ProbeFtp(const QString& url, int connectTimeoutMs, int totalTimeoutMs)
{
    // An empty URL counts as unreachable without touching libcurl.
    if (url.isEmpty())
        return false;
    initCurl();
    CURL* c = curl_easy_init();
    if (!c)
        return false;
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    // Restricts libcurl to FTP, so a URL with any other scheme fails rather than being fetched.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // Together with the empty proxy below, this bypasses any proxy taken from the environment, so
    // the probe tests the direct route.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Vantoro");
    // Stops libcurl from using signals for its timeouts, which matters because the probe runs on a
    // worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);  // only whether the file opens counts
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(totalTimeoutMs));
    // This timeout is in whole seconds, rounded up: 15000 ms gives 15 and 1500 ms gives 2.
    curl_easy_setopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, long((totalTimeoutMs + 999) / 1000));
    const CURLcode res = curl_easy_perform(c);
    if (res != CURLE_OK)
        qCInfo(lcLauncher) << "online server not reachable:" << curl_easy_strerror(res);
    // Cleanup runs after perform on both success and failure.
    curl_easy_cleanup(c);
    return res == CURLE_OK;
}

QString OnlineUrl(const QString& host)
{
    // Accepts a host name or a bracketed IPv6 address, each with an optional port of up to five
    // digits. For example, files.example:2121 passes, while anything with a slash, space or @ is
    // refused, so the host cannot alter the URL's path or user part.
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z0-9][A-Za-z0-9.-]*|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"));
    if (host.isEmpty())
        return {};
    if (!plain.match(host).hasMatch()) {
        qCWarning(lcLauncher) << "online server host is not a plain host name:" << host;
        return {};
    }
    return QStringLiteral("ftp://") + host + QStringLiteral("/server.txt");
}

std::optional<Command> RemoteDesktopCommand(const QString& commandLine)
{
    // Split by Qt's quoting rules, not a shell: the first word is the program and the rest are its
    // arguments. An empty or blank line gives nullopt.
    const QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return std::nullopt;
    return Command{parts.first(), parts.mid(1)};
}

OnlineCheck::OnlineCheck(NoticePanel& panel, Probe probe, Starter starter, QObject* parent)
    : QObject(parent), panel_(panel), probe_(std::move(probe)), starter_(std::move(starter))
{
    initCurl();
}

QString OnlineCheck::UnreachableStatus()
{
    const QDateTime now = clock::Now();
    const QDate d = now.date();
    // Month, day, and year modulo 100, each zero-padded to two digits, in that order.
    const QString date = QStringLiteral("%1/%2/%3")
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.day(), 2, 10, QLatin1Char('0'))
                             .arg(d.year() % 100, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Status: Online Server is Unreachable.\n(As of ") + date + QLatin1Char(' ') +
           dates::Time12(now.time()) + QStringLiteral(")\n");
}

QString OnlineCheck::NotSetUpStatus()
{
    return QStringLiteral("Status: No Online Server is set up.\n(Set OnlineHost under [Quayside] in\n") +
           settings::ConfigFilePath() + QStringLiteral(")\n");
}

QString OnlineCheck::itemCaption() const
{
    switch (state_) {
    case Available: return QStringLiteral("Server Available\n(Click to Connect)");
    case Unreachable:
        return setUp() ? QStringLiteral("Server Unreachable\n(Click to Try Again)")
                       : QStringLiteral("No Online Server\n(Not Set Up)");
    default: return QStringLiteral("Vantoro Server\n(Connecting)");
    }
}

void OnlineCheck::activate()
{
    // restart_ of 1 marks the first check as pending. manualCheck refuses while it is 1, so clicks
    // before the first result are ignored.
    restart_ = 1;
    timelab_ = QStringLiteral("check");
    countdown_ = restart_;
    emit changed();
}

void OnlineCheck::tick()
{
    // While a probe runs, the countdown keeps falling below zero and the label shows it, until
    // endAutomatic resets it to 60.
    --countdown_;
    timelab_ = QString::number(countdown_);
    if (countdown_ <= 0 && !busy_)
        startAutomatic();
    emit changed();
}

void OnlineCheck::runProbe(std::function<void(bool)> done)
{
    busy_ = true;
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, done] {
        bool reachable = false;
        try {
            // result() rethrows an exception raised inside the probe. It is logged, counts as
            // unreachable, and busy_ is still cleared.
            reachable = watcher->result();
        } catch (const std::exception& e) {
            qCWarning(lcLauncher) << "online probe failed:" << e.what();
        }
        // deleteLater is used because the watcher is still emitting the finished signal being
        // handled here.
        watcher->deleteLater();
        busy_ = false;
        done(reachable);
        emit changed();
        emit finished();
    });
    // Without a host there is nothing to ask: the check ends as unreachable, and says why.
    const Probe probe = setUp() ? probe_ : Probe([](const QString&) { return false; });
    const QString url = url_;
    // probe and url are captured by value, so the worker reads no members that this thread may
    // change meanwhile.
    watcher->setFuture(QtConcurrent::run([probe, url] { return probe(url); }));
}

void OnlineCheck::startAutomatic()
{
    timelabVisible_ = false;
    const QString caption = panel_.caption();
    // When the panel already shows the available or start-up caption, only its countdown is reset
    // to 8 and the caption stays.
    if (caption == kAvailable || caption == kCheckingServer) {
        panel_.setCountdown(8);
    } else if (state_ == Available) {
        // A visible panel just gets new text and keeps its look and countdown. A hidden one is
        // shown in the checking look with a fresh 8-second countdown.
        if (panel_.visible()) {
            panel_.setCaption(kCheckingOnline);
            panel_.setCountdownLine(kStatusLine);
        } else {
            panel_.setChecking(kCheckingOnline, swatch_, true);
            panel_.setCountdownLine(kStatusLine);
            panel_.setCountdown(8);
        }
    } else {
        panel_.setChecking(kReconnecting, swatch_, true);
        panel_.setCountdownLine(kStatusLine);
        panel_.setCountdown(8);
    }
    runProbe([this](bool reachable) { endAutomatic(reachable); });
}

void OnlineCheck::setUnreachableItem()
{
    state_ = Unreachable;
    timelabVisible_ = true;
}

void OnlineCheck::endAutomatic(bool reachable)
{
    if (!reachable) {
        setUnreachableItem();
        panel_.showNotice(setUp() ? UnreachableStatus() : NotSetUpStatus(), 11);
    } else if (state_ != Available) {
        state_ = Available;
        // When the caption already reads available, no new notice is shown and the late hide stays
        // off. Otherwise showNotice turns it back on.
        panel_.setLateHide(false);
        // The available notice reuses the panel's remaining countdown instead of starting a new
        // one.
        if (panel_.caption() != kAvailable)
            panel_.showNotice(kAvailable, panel_.countdown());
    } else if (!panel_.visible() || panel_.caption() == kReconnecting || panel_.caption() == kCheckingOnline) {
        panel_.showNotice(kAvailable, panel_.countdown());
    }
    // After any automatic result, the next automatic check is 60 ticks away.
    restart_ = 60;
    timelab_ = QStringLiteral("check");
    countdown_ = 60;
}

void OnlineCheck::manualCheck()
{
    // Ignored before the first automatic result and while any probe runs.
    if (restart_ == 1 || busy_)
        return;
    timelab_ = QStringLiteral("check");
    // With show false, a visible panel takes the checking look, while a hidden one stays hidden
    // during the check.
    panel_.setChecking(kCheckingOnline, swatch_, false);
    emit changed();
    runProbe([this](bool reachable) { endManual(reachable); });
}

void OnlineCheck::endManual(bool reachable)
{
    // Quits only when the server answered, a command is set, and the starter reports it running.
    // Every other outcome marks the item unreachable.
    if (reachable && rdp_ && starter_(*rdp_)) {
        timelabVisible_ = false;
        panel_.hide();
        emit quitRequested();
        return;
    }
    if (reachable)
        qCWarning(lcLauncher) << "the remote-desktop client could not be started";
    timelabVisible_ = true;
    countdown_ = restart_;
    setUnreachableItem();
    // The notice lasts 8 seconds when the server answered but the client did not start, and 11
    // when it did not answer.
    panel_.showNotice(setUp() ? UnreachableStatus() : NotSetUpStatus(), reachable ? 8 : 11);
}

QString CheckingServerCaption()
{
    return kCheckingServer;
}

}  // namespace tarn::launcher
