#include "startup.h"

#include "menuwindow.h"

#include "launcher/config.h"
#include "framework/credentials.h"
#include "framework/ui/look.h"
#include "framework/ui/boxes.h"
#include "platform/os.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace tarn::launcher {

int RunQuayside(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quayside"));
    app.setApplicationVersion(QStringLiteral("1.0.0"));

    // One running copy per user: a second start ends at once, without a message.
    QString lockDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (lockDir.isEmpty())
        lockDir = QDir::tempPath();
    QLockFile lock(lockDir + QStringLiteral("/Quayside.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            return 0;
        qCWarning(lcLauncher) << "cannot write the lock file in" << lockDir;
    }

    ui::ApplyAppLook(app);
    Prompter prompter{[](const QString& prompt, QString& answer) { return boxes::InputBox(prompt, answer); },
                      [](const QString& text) { boxes::Warning(text); }};

    StartState state;
    state.appDir = os::ProgramDir() + QLatin1Char('/');
    state.windowsUser = os::LoginName();
    if (state.windowsUser.isEmpty()) {
        if (const passwd* pw = ::getpwuid(::geteuid()))
            state.windowsUser = QString::fromLocal8Bit(pw->pw_name);
    }
    const Binding binding = BindServer(prompter, config::ServerPathTemplate());
    if (!binding.bound)
        return 0;
    state.serverPath = binding.serverPath;
    state.serverName = binding.serverName;
    if (!RunCheckPass(state, prompter))
        return 0;

    SystemdController systemd;
    MenuDeps deps;
    deps.service = &systemd;
    deps.onlineUrl = OnlineUrl(config::OnlineHost());
    deps.remoteDesktop = RemoteDesktopCommand(config::RemoteDesktopCommand());
    deps.isAdminPassword = [](const QString& typed) { return VerifyPassword(config::AdminPasswordHash(), typed); };
    MenuWindow menu(state, deps);
    menu.show();
    menu.activateWindow();
    return app.exec();
}

}  // namespace tarn::launcher
