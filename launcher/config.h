#pragma once
// The launcher's settings, declared once with their defaults. Sections and keys under
// VANTOROOFF as the workstation's settings store has them.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcLauncher)

namespace tarn::launcher::config {

// The server folder, and the server's name, saved once a typed name was accepted.
QString ServerPath();
void SaveServerPath(const QString& path);
QString ServerName();
void SaveServerName(const QString& name);

// Where a server's share is mounted on this computer: %1 stands for the server's name.
// Linux mounts the share itself, so the folder is built from this pattern.
QString ServerPathTemplate();
inline constexpr const char* kDefaultServerPathTemplate = "/mnt/%1/VANTORO$/";

// The window colour (decimal BGR); default a dark green.
inline constexpr qint64 kDefaultMenuBackColor = 1010219;
qint64 MenuBackColor();
void SaveMenuBackColor(qint64 bgr);

// Position in the service's download interval list (0 = "1" minute); default 5 minutes.
inline constexpr int kDefaultTimeInterval = 2;
int TimeInterval();
void SaveTimeInterval(int position);

// Host (and optional :port) of the online server; empty: not configured, never reachable.
QString OnlineHost();
// The remote-desktop command, split into an argument list (never run through a shell).
QString RemoteDesktopCommand();
inline constexpr const char* kDefaultRemoteDesktopCommand = "xfreerdp /pexil.rdp";

// Argon2id string of the service panel's administrator password. The default is the hash of
// the password the clinics were given; the administrator should replace it.
QString AdminPasswordHash();
extern const char* const kDefaultAdminPasswordHash;

}  // namespace tarn::launcher::config
