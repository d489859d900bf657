// tarnbench maintain: the maintenance console's backup (a copy under each file's read lock)
// beside a plain file copy of the same files and beside the page-by-page online backup it
// replaced, all synced to disk, and the integrity check beside the quick check, in MB/s, over
// a server folder's branch and accounting databases.
#include "tarnbench.h"

#include "central/core/sqlfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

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

    // Each copy is synced to disk, the plain one too, so that the figures compare like with like.
    auto plainCopy = [](const QString& from, const QString& to) {
        QFile in(from), out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw BenchError("copy failed: " + from.toStdString());
        QByteArray buffer(4 << 20, Qt::Uninitialized);
        for (qint64 n; (n = in.read(buffer.data(), buffer.size())) > 0;)
            if (out.write(buffer.constData(), n) != n)
                throw BenchError("copy failed: " + to.toStdString());
        if (!out.flush() || ::fsync(out.handle()) != 0)
            throw BenchError("sync failed: " + to.toStdString());
    };
    std::vector<double> copyS, backupS, pagesS, checkS, quickS;
    int plainCopies = 0;
    for (int r = 0; r < repeat; ++r) {
        QTemporaryDir out(server + QStringLiteral("bench-maintain-XXXXXX"));
        if (!out.isValid())
            throw BenchError("cannot make a folder under the server folder");
        // The three copies of each file are taken one after the other, so that the machine's
        // other load weighs on each alike.
        QElapsedTimer t;
        double copy = 0, backup = 0, pages = 0;
        for (const QString& f : files) {
            t.start();
            plainCopy(f, out.filePath(QFileInfo(f).fileName() + QStringLiteral(".copy")));
            copy += t.nsecsElapsed() / 1e9;
            t.restart();
            central::sqlfile::CopyStats stats;
            QString e = central::sqlfile::Backup(f, out.filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".bak")), &stats).error();
            if (!e.isEmpty())
                throw BenchError("backup failed: " + f.toStdString() + ": " + e.toStdString());
            plainCopies += stats.plainCopy ? 1 : 0;
            backup += t.nsecsElapsed() / 1e9;
            t.restart();
            e = central::sqlfile::BackupByPages(f, out.filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".pages"))).error();
            if (!e.isEmpty())
                throw BenchError("page-by-page backup failed: " + f.toStdString() + ": " + e.toStdString());
            pages += t.nsecsElapsed() / 1e9;
        }
        copyS.push_back(copy);
        backupS.push_back(backup);
        pagesS.push_back(pages);
        t.start();
        for (const QString& f : files) {
            const QString e = central::sqlfile::Check(f, true).error();
            if (!e.isEmpty())
                throw BenchError("integrity check failed: " + f.toStdString() + ": " + e.toStdString());
        }
        checkS.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        for (const QString& f : files) {
            const QString e = central::sqlfile::QuickCheck(f).error();
            if (!e.isEmpty())
                throw BenchError("quick check failed: " + f.toStdString() + ": " + e.toStdString());
        }
        quickS.push_back(t.nsecsElapsed() / 1e9);
    }
    const double c = median(copyS), b = median(backupS), p = median(pagesS), k = median(checkS), q = median(quickS);
    std::printf("  plain file copy, synced           %8.2f s  %8.1f MB/s\n", c, mb / c);
    std::printf(
        "  backup (copy under the read lock) %8.2f s  %8.1f MB/s  %.2fx the copy's speed (%d of %lld files as plain copies)\n", b,
        mb / b, c / b, plainCopies, qlonglong(files.size()) * repeat);
    std::printf("  backup page by page (old way)     %8.2f s  %8.1f MB/s  %.2fx the copy's speed\n", p, mb / p, c / p);
    std::printf("  integrity check                   %8.2f s  %8.1f MB/s\n", k, mb / k);
    std::printf("  quick check (no index-to-table)   %8.2f s  %8.1f MB/s\n", q, mb / q);
    std::printf("  (median of %d runs)\n", repeat);
    return 0;
}

}  // namespace tarn::bench
