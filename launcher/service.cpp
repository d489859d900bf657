/*
 * Describes the offline service to systemd and drives it through systemctl. UnitFileText() turns a
 * ServiceUnit into unit-file text after checking that each value can sit on one line.
 * SystemdController writes that text into unitDir_, reloads systemd and enables the unit, and maps
 * systemctl's LoadState and ActiveState onto the panel's ServiceState values. Every systemctl call
 * goes through the injected run_, so tests can replace the real process.
 */
#include "service.h"

#include "config.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace tarn::launcher {

int MapUnitState(const QString& loadState, const QString& activeState)
{
    // An empty LoadState, as when show printed nothing, counts as absent; ("loaded", "failed"),
    // for example, gives ServiceStopped.
    if (loadState.isEmpty() || loadState == QLatin1String("not-found"))
        return ServiceAbsent;
    if (activeState == QLatin1String("active") || activeState == QLatin1String("reloading"))
        return ServiceRunning;
    if (activeState == QLatin1String("activating"))
        return ServiceStartPending;
    if (activeState == QLatin1String("deactivating"))
        return ServiceStopPending;
    return ServiceStopped;  // inactive, failed
}

bool ValidServiceAccount(const QString& account)
{
    // A lowercase letter or underscore, then up to 31 lowercase letters, digits, '_', '.' or '-':
    // "root" and "svc_1" match, "Root" and "9x" do not.
    static const QRegularExpression name(QStringLiteral("^[a-z_][a-z0-9_.-]{0,31}$"));
    return account == kLocalSystem || name.match(account).hasMatch();
}

namespace {
bool plainLine(const QString& s)
{
    // The unit file is line-based: a newline, carriage return or NUL would end one setting and
    // start another.
    return !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')) && !s.contains(QChar(0));
}
// systemd expands % specifiers and $ variables in these settings: both are doubled.
QString unitEscape(QString s)
{
    s.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return s;
}
QString quotedCommand(QString s)
{
    // Backslashes are doubled first, so those added before quotes are not doubled again;
    // /opt/a"b%c becomes "/opt/a\"b%%c".
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    s.replace(QLatin1Char('$'), QStringLiteral("$$"));
    return QLatin1Char('"') + unitEscape(s) + QLatin1Char('"');
}
}  // namespace

QString UnitFileText(const ServiceSpec& unit)
{
    // Any failed check yields empty text, which install() reports as kErrorInvalidParameter.
    if (!plainLine(unit.program) || !plainLine(unit.workingDir) || !plainLine(unit.description) ||
        !ValidServiceAccount(unit.account) || unit.program.isEmpty())
        return {};
    QString t;
    t += QStringLiteral("[Unit]\n");
    t += QStringLiteral("Description=") + unitEscape(unit.displayName + QStringLiteral(": ") + unit.description) +
         QLatin1Char('\n');
    t += QStringLiteral("After=network-online.target\nWants=network-online.target\n\n");
    t += QStringLiteral("[Service]\nType=simple\n");
    t += QStringLiteral("ExecStart=") + quotedCommand(unit.program) + QLatin1Char('\n');
    if (!unit.workingDir.isEmpty())
        t += QStringLiteral("WorkingDirectory=") + unitEscape(unit.workingDir) + QLatin1Char('\n');
    // A system unit without a User= line runs as root, which is how LocalSystem is expressed; any
    // other account passed ValidServiceAccount above and goes in unescaped.
    if (unit.account != kLocalSystem)
        t += QStringLiteral("User=") + unit.account + QLatin1Char('\n');
    t += QStringLiteral("Restart=on-failure\nRestartSec=10\n\n");
    t += QStringLiteral("[Install]\nWantedBy=multi-user.target\n");
    return t;
}

int SystemdController::RunSystemctl(const QStringList& args, QString* output)
{
    QProcess p;
    p.start(QStringLiteral("systemctl"), args);
    if (!p.waitForStarted(5000)) {
        qCWarning(lcLauncher) << "systemctl cannot be run:" << p.errorString();
        // -1 stands both for a systemctl that cannot start and for one that crashed, so callers
        // see a nonzero code either way.
        return -1;
    }
    // The result of this wait is not checked; whatever output has arrived is read.
    p.waitForFinished(30000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (code != 0) {
        // The panel asks every second: a failure is logged once until it changes.
        static QString lastFailure;
        const QString failure = QString::fromUtf8(p.readAllStandardError().trimmed());
        if (failure != lastFailure)
            qCInfo(lcLauncher) << "systemctl" << args << "exit" << code << failure;
        lastFailure = failure;
    }
    return code;
}

SystemdController::SystemdController(QString unitDir, Runner run, QString unitName)
    : unitDir_(std::move(unitDir)), run_(std::move(run)), unit_(std::move(unitName) + QStringLiteral(".service"))
{
}

QString SystemdController::unitFile() const
{
    return unitDir_ + QLatin1Char('/') + unit_;
}

int SystemdController::install(const ServiceSpec& unit)
{
    // An existing unit file blocks the install, whether or not systemd has loaded it.
    if (QFile::exists(unitFile()))
        return kErrorServiceExists;
    const QString text = UnitFileText(unit);
    if (text.isEmpty())
        return kErrorInvalidParameter;
    QSaveFile f(unitFile());
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        qCWarning(lcLauncher) << "cannot write" << unitFile() << f.errorString();
        return kErrorCannotWrite;
    }
    // daemon-reload makes systemd read the new file before enable; its exit code is not checked,
    // and only enable's code is returned.
    run_({QStringLiteral("daemon-reload")}, nullptr);
    const int rc = run_({QStringLiteral("enable"), unit_}, nullptr);
    return rc == 0 ? 0 : rc;
}

int SystemdController::uninstall()
{
    if (!QFile::exists(unitFile()))
        return kErrorServiceMissing;
    // The results of stop and disable are ignored; removing the file decides success, and the
    // final reload makes systemd drop the unit.
    run_({QStringLiteral("stop"), unit_}, nullptr);
    run_({QStringLiteral("disable"), unit_}, nullptr);
    if (!QFile::remove(unitFile())) {
        qCWarning(lcLauncher) << "cannot remove" << unitFile();
        return kErrorCannotWrite;
    }
    run_({QStringLiteral("daemon-reload")}, nullptr);
    return 0;
}

int SystemdController::start()
{
    return run_({QStringLiteral("start"), unit_}, nullptr);
}

int SystemdController::stop()
{
    return run_({QStringLiteral("stop"), unit_}, nullptr);
}

QMap<QString, QString> SystemdController::properties(bool* ok)
{
    QString out;
    const int rc = run_({QStringLiteral("show"), unit_, QStringLiteral("--property=LoadState,ActiveState,User")}, &out);
    *ok = rc == 0;
    QMap<QString, QString> values;
    // Parses Key=Value lines; eq > 0 skips lines without '=' or with an empty key, and each value
    // is trimmed.
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return values;
}

int SystemdController::state()
{
    bool ok = false;
    const auto p = properties(&ok);
    // A failed systemctl call reports ServiceAbsent.
    return ok ? MapUnitState(p.value(QStringLiteral("LoadState")), p.value(QStringLiteral("ActiveState"))) : ServiceAbsent;
}

int SystemdController::readConfig(QString& account)
{
    bool ok = false;
    const auto p = properties(&ok);
    // Only LoadState matters here, so an empty ActiveState is passed.
    if (!ok || MapUnitState(p.value(QStringLiteral("LoadState")), QString()) == ServiceAbsent)
        return kErrorServiceMissing;
    const QString user = p.value(QStringLiteral("User"));
    // An empty User, which is what show prints for a unit without a User= line, reads back as
    // LocalSystem.
    account = user.isEmpty() ? kLocalSystem : user;
    return 0;
}

}  // namespace tarn::launcher
