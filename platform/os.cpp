/*
 * Answers where the program runs and who runs it: a folder set by SetProgramDir wins over the
 * executable's folder, which wins over the working directory.
 */
#include "os.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace tarn::os {

namespace {
QString g_programDir;
}

QString ProgramDir()
{
    if (!g_programDir.isEmpty())
        return g_programDir;
    // Without a QCoreApplication instance there is no executable folder to ask, so the working
    // directory is answered instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void SetProgramDir(const QString& dir)
{
    g_programDir = dir;
    // Trailing slashes are cut so that DummyDir adds exactly one; a lone "/" is kept as the root.
    while (g_programDir.size() > 1 && g_programDir.endsWith(QLatin1Char('/')))
        g_programDir.chop(1);
}

QString DummyDir()
{
    return ProgramDir() + QStringLiteral("/Dummy/");
}

QString ParentDirOf(const QString& programDir)
{
    QString p = QDir::cleanPath(programDir);
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    // For "/a/b/prog" (or "/a/b/prog/", which cleanPath shortens) this gives "/a/b/"; a path with
    // no slash gives an empty string.
    return cut < 0 ? QString() : p.left(cut + 1);
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

QString LoginName()
{
    // USER is read first, then LOGNAME; the result is empty when neither is set.
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    return u;
}

}  // namespace tarn::os
