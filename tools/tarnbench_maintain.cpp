// tarnbench maintain: the maintenance console's backup (SQLite's online backup) and integrity
// check over a server folder's branch and accounting databases, in MB/s, against a plain file
// copy of the same files.
#include "tarnbench.h"

#include "central/admin/maintenance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace tarn::bench {

namespace {

QStringList databasesOf(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (f.fileName().toUpper().endsWith(QStringLiteral(".MDB")))
            out << f.absoluteFilePath();
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int Maintain(const QString& dir, int repeat)
{
    const QString server = WithSlash(dir);
    QStringList files = databasesOf(BranchDir(server));
    files += databasesOf(BooksDir(server));
    if (files.isEmpty())
        throw BenchError("no databases under " + server.toStdString() + " (make-data first)");
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("maintain: %lld files, %.1f MB (branch and accounting folders)\n", qlonglong(files.size()), mb);

    std::vector<double> copyS, backupS, checkS;
    for (int r = 0; r < repeat; ++r) {
        QTemporaryDir out(server + QStringLiteral("bench-maintain-XXXXXX"));
        if (!out.isValid())
            throw BenchError("cannot make a folder under the server folder");
        QElapsedTimer t;
        t.start();
        for (const QString& f : files)
            if (!QFile::copy(f, out.filePath(QFileInfo(f).fileName() + QStringLiteral(".copy"))))
                throw BenchError("copy failed: " + f.toStdString());
        copyS.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        for (const QString& f : files) {
            const QString e = central::sqlfile::Backup(f, out.filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".bak")));
            if (!e.isEmpty())
                throw BenchError("backup failed: " + f.toStdString() + ": " + e.toStdString());
        }
        backupS.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        for (const QString& f : files) {
            const QString e = central::sqlfile::Check(f, true);
            if (!e.isEmpty())
                throw BenchError("integrity check failed: " + f.toStdString() + ": " + e.toStdString());
        }
        checkS.push_back(t.nsecsElapsed() / 1e9);
    }
    const double c = median(copyS), b = median(backupS), k = median(checkS);
    std::printf("  plain file copy     %8.2f s  %8.1f MB/s\n", c, mb / c);
    std::printf("  online backup       %8.2f s  %8.1f MB/s  (%.2fx the copy's time)\n", b, mb / b, b / c);
    std::printf("  integrity check     %8.2f s  %8.1f MB/s\n", k, mb / k);
    std::printf("  (median of %d runs)\n", repeat);
    return 0;
}

}  // namespace tarn::bench
