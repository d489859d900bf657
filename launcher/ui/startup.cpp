/*
 * Runs the launcher: it takes a single-copy lock, applies the look, asks for the server binding
 * and the check pass through input and warning boxes, then opens the menu window and runs the
 * event loop. Another running copy, an unbound server or a failed check pass ends the program with
 * 0 before the menu appears.
 */
#include "startup.h"

#include "menuwindow.h"

#include "launcher/core/config.h"
#include "framework/credentials.h"
#include "framework/startup.h"
#include "framework/ui/look.h"
#include "framework/ui/boxes.h"
#include "platform/os.h"

#include <QApplication>
#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace tarn::launcher {

int RunQuayside(int argc, char** argv)
{
    startup::KeepNewFilesFromOthers();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quayside"));
    app.setApplicationVersion(QStringLiteral("1.0.0"));

    // One running copy: a second start ends at once, without a message.
    QDir().mkpath(os::DummyDir());
    startup::SingleCopy lock(os::DummyDir() + QStringLiteral("Quayside.lock"));
    if (lock.state() == startup::SingleCopy::State::AnotherCopy)
        return 0;
    if (lock.state() == startup::SingleCopy::State::Failed)
        qCWarning(lcLauncher) << "running without the single-copy lock:" << lock.error();

    ui::ApplyAppLook(app);
    Prompter prompter{[](const QString& prompt, QString& answer) { return boxes::InputBox(prompt, answer); },
                      [](const QString& text) { boxes::Warning(text); }};

    StartState state;
    state.appDir = os::ProgramDir() + QLatin1Char('/');
    state.windowsUser = os::LoginName();
    // Falls back to the passwd entry of the effective user, and stays empty when there is none.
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

    // Declared before the menu so it outlives it, since deps holds only its address.
    SystemdController systemd;
    MenuDeps deps;
    deps.service = &systemd;
    deps.onlineUrl = OnlineUrl(config::OnlineHost());
    deps.remoteDesktop = RemoteDesktopCommand(config::RemoteDesktopCommand());
    // The typed text is checked against the configured hash each time.
    deps.isAdminPassword = [](const QString& typed) { return VerifyPassword(config::AdminPasswordHash(), typed); };
    MenuWindow menu(state, deps);
    menu.show();
    menu.activateWindow();
    return app.exec();
}

}  // namespace tarn::launcher
