/*
 * Works out what the service panel's two buttons, account boxes and interval list show, from the
 * controller's answers and the typed administrator password, and runs the install, uninstall,
 * start and stop operations behind those buttons. refresh() is the hub: it asks the controller for
 * the unit's configuration and state, stores them in installed_ and state_, rewrites view_ and
 * emits changed(). The click handlers call refresh() before acting, to re-check what is allowed,
 * and again after acting, to show the result. Failures reach the user through warn() on the notice
 * panel. param.txt and servpath.txt are written into the application folder before a start.
 */
#include "servicepanel.h"

#include "config.h"
#include "framework/helpers.h"

#include <QFile>
#include <QSaveFile>

namespace tarn::launcher {

const QList<int>& IntervalMinutes()
{
    // timeIndex_ and the saved interval hold indexes into this list, so reordering it changes what
    // a stored index means.
    static const QList<int> list = {1, 3, 5, 7, 10, 12, 15, 17, 20, 25, 30, 35, 40, 45, 50, 55, 60};
    return list;
}

QString ParamLine(int minutes, const QString& branch)
{
    // The milliseconds are zero-padded to seven digits: 60 minutes gives "3600000" and 1 minute
    // gives "0060000".
    return QStringLiteral("%1").arg(qint64(minutes) * 60000, 7, 10, QLatin1Char('0')) + branch;
}

QString GetErrorLogs(const QString& appDir)
{
    // appDir is expected to end with '/', so the file name is appended directly.
    QFile f(appDir + QStringLiteral("errorlog.txt"));
    if (!f.exists())
        return QStringLiteral("No error log found.");
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcLauncher) << "cannot read" << f.fileName() << f.errorString();
        return QStringLiteral("No error log found.");
    }
    QString text;
    // Each line loses its line ending and surrounding blanks and is preceded by kCrLf, so the
    // result starts with a line break; an existing empty file gives an empty string.
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        text += kCrLf + line.trimmed();
    }
    return text;
}

namespace {
bool writeLine(const QString& path, const QString& line)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any earlier file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(line.toUtf8() + "\n") < 0 || !f.commit()) {
        qCWarning(lcLauncher) << "cannot write" << path << f.errorString();
        return false;
    }
    return true;
}
}  // namespace

ServicePanel::ServicePanel(ServicePanelContext context, ServiceController& controller, NoticePanel& notice,
                           QObject* parent)
    : QObject(parent), ctx_(std::move(context)), controller_(controller), notice_(notice)
{
    // The start caption stays empty until refresh() fills it.
    view_.installCaption = InstallCaption();
}

QString ServicePanel::InstallCaption()
{
    return QStringLiteral("&Install Offline Service\n(This will allow us to download\ndatabase from Online Servers)");
}
QString ServicePanel::UninstallCaption()
{
    return QStringLiteral("&Uninstall Offline Service\n(Needs Admin Password)");
}
QString ServicePanel::StopCaption()
{
    return QStringLiteral("&Stop Service\n(Needs Admin Password)");
}
QString ServicePanel::UnknownStateCaption()
{
    return QStringLiteral("Service State Unknown\n(systemd does not answer)");
}
QString ServicePanel::PasswordNote()
{
    return QStringLiteral("not used: a systemd service needs no password");
}
QString ServicePanel::startCaption() const
{
    // With no interval chosen the number is left blank; index 2, for example, gives "5".
    const QString minutes =
        timeIndex_ >= 0 && timeIndex_ < IntervalMinutes().size() ? QString::number(IntervalMinutes()[timeIndex_]) : QString();
    return QStringLiteral("&Start Service\n(This will start downloading\ndatabase every ") + minutes +
           QStringLiteral(" minute(s).)");
}

void ServicePanel::setTimeIndex(int i)
{
    // Any index outside the list becomes -1, meaning no interval is chosen.
    timeIndex_ = i >= 0 && i < IntervalMinutes().size() ? i : -1;
    // The caption is rewritten only while it offers a start, so a running service keeps its Stop
    // caption.
    if (view_.startCaption != StopCaption() && installed_ && state_ == ServiceStopped)
        view_.startCaption = startCaption();
    emit changed();
}

void ServicePanel::setCaption(QString& field, const QString& text)
{
    if (field != text)
        field = text;
}

bool ServicePanel::adminOk()
{
    // The check is an Argon2id verification: done once per typed text, not on every refresh.
    if (!checkedOnce_ || admin_ != checkedAdmin_) {
        checkedAdmin_ = admin_;
        // An empty text, or a context without an isAdminPassword callback, counts as not accepted.
        checkedAdminOk_ = !admin_.isEmpty() && ctx_.isAdminPassword && ctx_.isAdminPassword(admin_);
        checkedOnce_ = true;
    }
    return checkedAdminOk_;
}

void ServicePanel::refresh()
{
    QString account;
    // A zero from readConfig means the unit exists; its account is copied into account_ so the box
    // shows what the service runs as.
    if (controller_.readConfig(account) == 0) {
        installed_ = true;
        account_ = account;
        view_.installWide = false;
        setCaption(view_.installCaption, UninstallCaption());
        view_.accountEnabled = false;
        view_.accountLabel = QStringLiteral("User Account:");
        view_.systemEnabled = false;
        // The state is asked for only when the unit exists; the absent branch below sets
        // ServiceAbsent itself.
        state_ = controller_.state();
        if (state_ == ServiceRunning) {
            view_.installEnabled = false;
            view_.installOnTop = false;
            view_.startOnTop = true;
            view_.startWide = true;
            setCaption(view_.startCaption, StopCaption());
            view_.startEnabled = true;
            view_.timeListVisible = false;
        } else if (state_ == ServiceStopped) {
            view_.startWide = false;
            // The interval list is offered to a stopped service only while the password is
            // accepted.
            view_.timeListVisible = adminOk();
            view_.installEnabled = true;
            setCaption(view_.startCaption, startCaption());
            view_.startEnabled = true;
        } else if (state_ == ServiceUnknown) {
            // Whatever runs or not, an installed unit can always be removed.
            view_.startWide = false;
            view_.installOnTop = true;
            view_.startOnTop = false;
            view_.timeListVisible = false;
            view_.installEnabled = true;
            setCaption(view_.startCaption, UnknownStateCaption());
            view_.startEnabled = false;
        } else {
            // Pending states, starting or stopping, disable both buttons until a later refresh
            // sees a settled state.
            view_.installEnabled = false;
            view_.startEnabled = false;
        }
        emit changed();
        return;
    }
    // Without a unit, only Install is offered.
    view_.timeListVisible = false;
    installed_ = false;
    state_ = ServiceAbsent;
    view_.installWide = true;
    view_.installOnTop = true;
    view_.startOnTop = false;
    setCaption(view_.installCaption, InstallCaption());
    view_.accountEnabled = !view_.systemChecked;
    // Without an accepted password the system account is forced and its box locked, so only an
    // administrator can install under a named user. chooseSystemAccount emits changed() too, so
    // this pass may emit it twice.
    if (adminOk()) {
        view_.systemEnabled = true;
    } else {
        chooseSystemAccount(true);
        view_.systemEnabled = false;
    }
    view_.startEnabled = false;
    view_.installEnabled = true;
    // The access-key ampersand appears only when the account box can be typed in.
    const bool typed = view_.installCaption == InstallCaption() && view_.accountEnabled;
    view_.accountLabel = typed ? QStringLiteral("&User Account:") : QStringLiteral("User Account:");
    emit changed();
}

void ServicePanel::chooseSystemAccount(bool checked)
{
    view_.systemChecked = checked;
    if (checked) {
        account_ = kLocalSystem;
        view_.accountEnabled = false;
        view_.accountLabel = QStringLiteral("User Account:");
    } else {
        view_.accountEnabled = true;
        view_.accountLabel = QStringLiteral("&User Account:");
        // Leaving the system account proposes the context's windowsUser when nothing else was
        // typed, and asks the view to focus the account box.
        if (account_.isEmpty() || account_ == kLocalSystem) {
            account_ = ctx_.windowsUser;
            emit focusAccount();
        }
    }
    emit changed();
}

QString ServicePanel::failure(int rc) const
{
    // Prefers the controller's own explanation; otherwise it reports the bare code, e.g. "The
    // service manager answered error 5."
    return controller_.reason().isEmpty() ? QStringLiteral("The service manager answered error %1.").arg(rc)
                                          : controller_.reason();
}

void ServicePanel::warn(const QString& first, const QString& second)
{
    notice_.setCountdownLine(QStringLiteral("Checking Service Status..."));
    // The notice's visible() state is what makes the click handlers ignore clicks while it shows.
    notice_.showNotice(first + QLatin1Char('\n') + second + QLatin1Char('\n'), 8);
}

bool ServicePanel::writeParameters()
{
    bool paramOk = false;
    // param.txt is written only when an interval is chosen; servpath.txt is always written, and
    // its result is not part of the return value.
    if (timeIndex_ >= 0)
        paramOk = writeLine(ctx_.appDir + QStringLiteral("param.txt"),
                            ParamLine(IntervalMinutes()[timeIndex_], ctx_.workstationBranch));
    writeLine(ctx_.appDir + QStringLiteral("servpath.txt"), ctx_.serverPath);
    return paramOk;
}

bool ServicePanel::startService(bool paramOk)
{
    // Never started without its parameters, and a failed start is said, not retried by a
    // silent reinstall.
    if (!paramOk) {
        warn(QStringLiteral("Warning! Starting of Service not successful."),
             QStringLiteral("Its parameter file param.txt could not be written."));
        return false;
    }
    const int rc = controller_.start();
    if (rc != 0) {
        qCWarning(lcLauncher) << "service start failed with" << rc;
        warn(QStringLiteral("Warning! Starting of Service not successful."),
             QStringLiteral("The service did not start (error %1).").arg(rc));
        return false;
    }
    return true;
}

void ServicePanel::clickStart()
{
    if (notice_.visible())
        return;
    if (view_.startCaption == StopCaption() && !adminOk()) {
        warn(QStringLiteral("Warning! Stopping of Service not successful."),
             QStringLiteral("Administrator password is invalid/incorrect."));
        emit focusAdmin();
        return;
    }
    // The parameters and the chosen interval are saved before refresh(), so a start below finds
    // param.txt in place.
    const bool paramOk = writeParameters();
    if (timeIndex_ >= 0)
        config::SaveTimeInterval(timeIndex_);
    // Re-reads the real state, because the button may be stale if the service changed outside the
    // panel.
    refresh();
    if (!view_.startEnabled)
        return;
    // Disabled during the operation so a repeated click cannot start or stop twice; the final
    // refresh() sets it again.
    view_.startEnabled = false;
    if (state_ == ServiceRunning) {
        if (const int rc = controller_.stop(); rc != 0)
            qCWarning(lcLauncher) << "service stop failed with" << rc;
    } else if (state_ == ServiceStopped) {
        startService(paramOk);
    }
    refresh();
}

void ServicePanel::clickInstall()
{
    if (notice_.visible())
        return;
    // Uninstalling needs the password; installing does not.
    if (view_.installCaption == UninstallCaption() && !adminOk()) {
        warn(QStringLiteral("Warning! Service uninstallation not successful."),
             QStringLiteral("Administrator password is invalid/incorrect."));
        emit focusAdmin();
        return;
    }
    refresh();
    if (!view_.installEnabled)
        return;
    view_.installEnabled = false;
    if (installed_) {
        if (const int rc = controller_.uninstall(); rc != 0) {
            warn(QStringLiteral("Warning! Service uninstallation not successful."), failure(rc));
            refresh();
            return;
        }
    } else {
        ServiceUnit unit;
        // The service program sits in the application folder beside the launcher.
        unit.program = ctx_.appDir + QStringLiteral("VantoroServ");
        // Drops appDir's trailing '/', so "/opt/app/" becomes "/opt/app".
        unit.workingDir = ctx_.appDir.chopped(1);
        // A blank account falls back to the system account.
        unit.account = account_.trimmed().isEmpty() ? kLocalSystem : account_.trimmed();
        // A failed install has left nothing behind: no parameter files are written for it.
        if (const int rc = controller_.install(unit); rc != 0) {
            warn(QStringLiteral("Warning! Service installation not successful."), failure(rc));
            refresh();
            return;
        }
    }
    // With the password accepted the panel only refreshes, leaving the start to the Start button
    // and its interval list.
    if (adminOk()) {
        refresh();
        return;
    }
    // Without an accepted password the panel writes the parameters and starts a stopped service,
    // or stops a running one, at once. After an uninstall, refresh() leaves startEnabled false, so
    // nothing follows.
    const bool paramOk = writeParameters();
    refresh();
    if (view_.startEnabled) {
        view_.startEnabled = false;
        if (state_ == ServiceStopped) {
            startService(paramOk);
        } else if (state_ == ServiceRunning) {
            controller_.stop();
        }
        refresh();
    }
}

void ServicePanel::enterInAdmin()
{
    // Enter in the password box runs clickInstall() only while the Install button offers Install;
    // otherwise it runs the Start/Stop button's operation.
    if (view_.installCaption == InstallCaption())
        clickInstall();
    else
        clickStart();
}

}  // namespace tarn::launcher
