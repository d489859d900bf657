#pragma once
// The launcher's settings as the values it works with, read and written through the keys
// declared in framework/settingkeys.h.

#include "platform/log.h"

#include <QString>

namespace tarn::launcher::config {

QString ServerPath();
void SaveServerPath(const QString& path);
QString ServerName();
void SaveServerName(const QString& name);
// The mount pattern of a server's share; the declared default when the stored one lacks %1.
QString ServerPathTemplate();
// The window colour (decimal BGR); the default when the stored text is not a colour.
qint64 MenuBackColor();
void SaveMenuBackColor(qint64 bgr);
// Position in the service's download interval list.
int TimeInterval();
void SaveTimeInterval(int position);
QString OnlineHost();
QString RemoteDesktopCommand();
QString AdminPasswordHash();

}  // namespace tarn::launcher::config
