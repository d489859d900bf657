/*
 * Installs, removes, starts, stops and queries a systemd service unit. UnitFileText renders a
 * ServiceUnit as unit-file text after rejecting fields that would break the line format.
 * SystemdController writes that text into its unit directory, runs systemctl through an injected
 * runner, and keeps the last failure's message in reason_. Results come back as ints, 0 meaning
 * success; failures carry a k error constant or systemctl's exit status. State comes from
 * systemctl show mapped to the Service constants, while readConfig reads the unit file directly.
 */
#include "service.h"

#include "config.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarn::launcher {

int MapUnitState(const QString& loadState, const QString& activeState)
{
    // An empty or not-found LoadState counts as absent.
    if (loadState.isEmpty() || loadState == QLatin1String("not-found"))
        return ServiceAbsent;
    // reloading still counts as running.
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
    // A lowercase name of 1 to 32 characters starting with a letter or underscore: "svc_app"
    // passes, while "Root" and "-x" fail. kLocalSystem is accepted separately.
    static const QRegularExpression name(QStringLiteral("^[a-z_][a-z0-9_.-]{0,31}$"));
    return account == kLocalSystem || name.match(account).hasMatch();
}

namespace {
bool plainLine(const QString& s)
{
    // Rejects CR, LF and NUL, any of which would end a unit-file line early and let the value add
    // further settings.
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
    // Backslashes are doubled before quotes are escaped; otherwise the backslash added before each
    // quote would be doubled as well.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // $ is doubled here and unitEscape then doubles %: for example, /opt/a b$%/run becomes "/opt/a
    // b$$%%/run" inside quotes.
    s.replace(QLatin1Char('$'), QStringLiteral("$$"));
    return QLatin1Char('"') + unitEscape(s) + QLatin1Char('"');
}
}  // namespace

QString UnitFileText(const ServiceUnit& unit)
{
    // Any field with a line break, an invalid account or an empty program yields empty text, which
    // install reports as an invalid parameter.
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
    // Leaving User= out for kLocalSystem makes systemd run the service as root.
    if (unit.account != kLocalSystem)
        t += QStringLiteral("User=") + unit.account + QLatin1Char('\n');
    // Restarts only after a failed exit, waiting 10 seconds first.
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
        // -1 marks a systemctl that could not be run. The same value below marks one that did not
        // exit normally, which keeps both apart from its own exit codes.
        return -1;
    }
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

// The .service suffix is added here, so unitName comes without it: x gives x.service.
SystemdController::SystemdController(QString unitDir, Runner run, QString unitName)
    : unitDir_(std::move(unitDir)), run_(std::move(run)), unit_(std::move(unitName) + QStringLiteral(".service"))
{
}

QString SystemdController::unitFile() const
{
    return unitDir_ + QLatin1Char('/') + unit_;
}

int SystemdController::fail(int code, const QString& why)
{
    reason_ = why;
    qCWarning(lcLauncher) << "offline service:" << why;
    return code;
}

int SystemdController::install(const ServiceUnit& unit)
{
    reason_.clear();
    // An existing unit file is never overwritten.
    if (QFile::exists(unitFile()))
        return fail(kErrorServiceExists, QStringLiteral("The service is installed already (%1).").arg(unitFile()));
    const QString text = UnitFileText(unit);
    if (text.isEmpty())
        return fail(kErrorInvalidParameter,
                    QStringLiteral("The service's program path or account cannot be written into a unit."));
    // Everything is checked before anything is written.
    const QFileInfo program(unit.program);
    if (!program.isFile() || !program.isExecutable())
        return fail(kErrorFileNotFound, QStringLiteral("The service program %1 is not there.").arg(unit.program));
    // A read-only systemctl call confirms systemd answers before anything is written.
    if (run_({QStringLiteral("show"), QStringLiteral("--property=Version")}, nullptr) != 0)
        return fail(kErrorManagerNotAnswering,
                    QStringLiteral("systemd does not answer on this computer: the service needs systemd."));
    // Directory write access is tested with access(2), so a run without rights fails with a clear
    // message before any file is created.
    if (!QFileInfo(unitDir_).isDir() || ::access(QFile::encodeName(unitDir_).constData(), W_OK) != 0)
        return fail(kErrorAccessDenied, QStringLiteral("%1 cannot be written: installing the service needs the "
                                                       "administrator's (root) rights.")
                                            .arg(unitFile()));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial unit file.
    QSaveFile f(unitFile());
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        return fail(kErrorCannotWrite, QStringLiteral("%1 cannot be written: %2").arg(unitFile(), f.errorString()));
    // daemon-reload must come before enable so systemd knows the new unit. step records which of
    // the two failed, for the message.
    int rc = run_({QStringLiteral("daemon-reload")}, nullptr);
    const char* step = "daemon-reload";
    if (rc == 0) {
        rc = run_({QStringLiteral("enable"), unit_}, nullptr);
        step = "enable";
    }
    if (rc == 0)
        return 0;
    // Nothing half-installed stays behind: no unit file, no boot link.
    removeUnit();
    // The systemctl exit code is returned as the error: if enable exits 1, install returns 1 and
    // the message names enable.
    return fail(rc,
                QStringLiteral("systemctl %1 failed (exit %2); the unit was removed again.").arg(QLatin1String(step)).arg(rc));
}

bool SystemdController::removeUnit()
{
    // systemd that answers removes the boot link itself; without it the link is removed here.
    run_({QStringLiteral("disable"), unit_}, nullptr);
    // The enable link under multi-user.target.wants, matching WantedBy in the unit text.
    const QByteArray link = QFile::encodeName(unitDir_ + QStringLiteral("/multi-user.target.wants/") + unit_);
    // unlink runs only on a symlink, so a regular file of that name is left alone.
    if (QFileInfo(QFile::decodeName(link)).isSymLink() && ::unlink(link.constData()) != 0)
        qCWarning(lcLauncher) << "cannot remove the boot link" << link << std::strerror(errno);
    // If the file stays, daemon-reload is skipped and false is returned with reason_ set.
    if (QFile::exists(unitFile()) && !QFile::remove(unitFile())) {
        reason_ = QStringLiteral("%1 cannot be removed: removing the service needs the administrator's (root) rights.")
                      .arg(unitFile());
        qCWarning(lcLauncher) << "offline service:" << reason_;
        return false;
    }
    // Reloads after removal so systemd drops the unit from its loaded set.
    run_({QStringLiteral("daemon-reload")}, nullptr);
    return true;
}

int SystemdController::uninstall()
{
    reason_.clear();
    if (!QFile::exists(unitFile()))
        return fail(kErrorServiceMissing, QStringLiteral("The service is not installed."));
    // The stop result is ignored, so a unit that is not running can still be removed.
    run_({QStringLiteral("stop"), unit_}, nullptr);
    return removeUnit() ? 0 : kErrorCannotWrite;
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
    const int rc = run_({QStringLiteral("show"), unit_, QStringLiteral("--property=LoadState,ActiveState")}, &out);
    *ok = rc == 0;
    QMap<QString, QString> values;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // eq > 0 skips lines with no '=' or a leading one. Only the first '=' splits, so values
        // may themselves contain '='.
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
    // A failed show gives ServiceUnknown rather than a guess of absent or stopped.
    return ok ? MapUnitState(p.value(QStringLiteral("LoadState")), p.value(QStringLiteral("ActiveState"))) : ServiceUnknown;
}

int SystemdController::readConfig(QString& account)
{
    // The unit file is ours: it says whether the service is installed and as whom it runs,
    // also when systemd cannot be asked (so that it can always be removed).
    QFile f(unitFile());
    if (!f.exists())
        return kErrorServiceMissing;
    // The default when no User= line exists, matching UnitFileText, which omits the line for
    // kLocalSystem.
    account = kLocalSystem;
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcLauncher) << "cannot read" << unitFile() << f.errorString();
        // An existing but unreadable file still counts as installed: 0 is returned with account
        // kLocalSystem.
        return 0;
    }
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("User="))
            account = QString::fromUtf8(line.mid(5)).trimmed();
    return 0;
}

}  // namespace tarn::launcher
