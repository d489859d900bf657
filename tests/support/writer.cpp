// A workstation that dies in the middle of a write: opens one write over the files named on
// the command line (FILE SQL pairs; SQL names its file's tables as {f1}.t, {f2}.t, ... by the
// order in which the files are first named; a file named again keeps its name), runs
// every statement, says "ready" and waits to be killed. The test kills it, leaving the
// journals of an unfinished write behind.
#include "platform/db.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    tarn::db::WriteTx::Files files;
    QStringList sql;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        bool known = false;
        for (const auto& f : files)
            known = known || f.second == args[i];
        if (!known)
            files.push_back({QStringLiteral("f%1").arg(files.size() + 1), args[i]});
        sql << args[i + 1];
    }
    try {
        tarn::db::WriteTx tx(files);
        // A small cache spills changed pages into the files before the commit, as a long
        // write does: the files themselves are half-written when the process dies.
        for (const auto& [alias, path] : files)
            tx.exec(QStringLiteral("PRAGMA {%1}.cache_size = 2").arg(alias));
        for (const QString& s : sql)
            tx.exec(s);
        std::puts("ready");
        std::fflush(stdout);
        ::pause();
    } catch (const tarn::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
