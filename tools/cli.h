#pragma once
// Command-line pieces the tools share.
#include "framework/startup.h"

#include <QDir>
#include <QMap>
#include <QStringList>
#include <cstdio>

namespace tarn::cli {

// "--name value" pairs from args[from] on. Only the names in known are accepted; the ones in
// required must be there. Tells what is wrong on stderr, prefixed with the tool's name.
inline bool Options(const char* tool, const QStringList& args, int from, const QStringList& known,
                    const QStringList& required, QMap<QString, QString>& out)
{
    for (int i = from; i < args.size(); ++i) {
        const QString a = args[i];
        if (!a.startsWith(QLatin1String("--")) || !known.contains(a.mid(2))) {
            std::fprintf(stderr, "%s: unknown argument '%s'\n", tool, qPrintable(a));
            return false;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s: %s needs a value\n", tool, qPrintable(a));
            return false;
        }
        out[a.mid(2)] = args[++i];
    }
    for (const QString& k : required) {
        if (!out.contains(k)) {
            std::fprintf(stderr, "%s: missing --%s\n", tool, qPrintable(k));
            return false;
        }
    }
    return true;
}

// The tools keep the programs' rule: a server folder seen at another path than the one it
// records is refused before any of its files is opened, since the journals of an interrupted
// write name their partner files by path. A folder that holds no server passes (one to be
// made). False with the programs' own message on stderr.
inline bool ServerPathAccepted(const char* tool, const QString& dir)
{
    const startup::PathCheck check = startup::CheckServerPath(QDir(dir).absolutePath() + QLatin1Char('/'));
    if (!check.ok)
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(check.message));
    return check.ok;
}

}  // namespace tarn::cli
