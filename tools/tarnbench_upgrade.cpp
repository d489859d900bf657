// tarnbench upgrade: the search index built over a whole server folder's years, as an
// upgrade builds it for a server that predates it, and the maintenance console's compaction
// of the book; each beside a bare reference on the same files (a plain copy of the folder,
// SQLite's own VACUUM of the book).
#include "tarnbench.h"

#include "central/core/sqlfile.h"
#include "framework/files.h"
#include "framework/schema.h"
#include "framework/searchkey.h"
#include "tools/tarnsetup_templates.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace tarn::bench {

namespace {

// The folded key columns of each searched table (the schema's triggers write them).
struct KeyedTable {
    const char* schema;
    const char* table;
    std::vector<const char*> keys;
    std::vector<const char*> textIndexes;
};

const std::vector<KeyedTable>& keyedTables()
{
    static const std::vector<KeyedTable> t = {
        {"maindata",
         "Patient",
         {"lastkey", "firstkey", "midkey", "sexkey", "civilkey", "citykey", "provkey", "brgykey", "streetkey", "accrev"},
         {}},
        {"book",
         "officialreceipt",
         {"payorkey"},
         {"officialreceipt_text", "officialreceipt_grams", "officialreceipt_namegrams", "officialreceipt_names"}},
        {"book", "arvoucher", {"explkey"}, {"arvoucher_text", "arvoucher_grams", "arvoucher_namegrams", "arvoucher_names"}},
        {"tarnfile", "xLabCode", {"desckey", "typekey"}, {}},
        {"tarnfile", "xRadioCode", {"desckey", "typekey"}, {}},
        {"tarnfile", "xOtherCode", {"desckey", "typekey"}, {}},
    };
    return t;
}

std::string quotedName(const std::string& name)
{
    return "\"" + name + "\"";
}

// Takes the search keys out of one file: their triggers, full-text indexes, the indexes over
// them and the columns themselves, as a server written before they existed has it.
void stripKeys(const QString& path, const QString& schema)
{
    RawDb d(path);
    d.exec("BEGIN IMMEDIATE");
    for (const QString& trigger : search::SearchObjects(schema))
        d.exec("DROP TRIGGER IF EXISTS " + quotedName(trigger.toStdString()));
    for (const KeyedTable& k : keyedTables()) {
        if (schema != QLatin1String(k.schema))
            continue;
        for (const char* fts : k.textIndexes)
            d.exec(std::string("DROP TABLE IF EXISTS ") + fts);
        std::vector<std::string> indexes;
        {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(d.handle(), "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                           "AND sql IS NOT NULL", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, k.table, -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                for (const char* key : k.keys)
                    if (sql.find(key) != std::string::npos) {
                        indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                        break;
                    }
            }
            sqlite3_finalize(st);
        }
        for (const std::string& i : indexes)
            d.exec("DROP INDEX " + quotedName(i));
        for (const char* key : k.keys)
            d.exec(std::string("ALTER TABLE ") + k.table + " DROP COLUMN " + key);
    }
    d.exec("COMMIT");
}

qint64 copyTree(const QString& from, const QString& to)
{
    qint64 bytes = 0;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + f.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(f, target))
            throw BenchError("copy failed: " + f.toStdString());
        bytes += QFileInfo(f).size();
    }
    return bytes;
}

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int Upgrade(const QString& dirIn)
{
    const QString server = WithSlash(QFileInfo(dirIn).absoluteFilePath());
    if (!QFileInfo(files::PathIn(server, files::Db::System)).isFile())
        throw BenchError("no server folder at " + server.toStdString() + " (make-data first)");
    // The copy goes beside the folder, not into it: the folder stays as it was for others.
    QDir parent(server);
    parent.cdUp();
    QTemporaryDir work(parent.filePath(QStringLiteral("bench-upgrade-XXXXXX")));
    if (!work.isValid())
        throw BenchError("cannot make a folder beside the server folder");
    const QString copy = WithSlash(work.path());

    QElapsedTimer t;
    t.start();
    double cpu = CpuSeconds();
    const qint64 bytes = copyTree(server.left(server.size() - 1), copy.left(copy.size() - 1));
    const double copyS = seconds(t);
    const double copyCpu = CpuSeconds() - cpu;
    const QString book = files::PathIn(copy, files::Db::Book);
    long long receipts = 0, invoices = 0, clients = 0;
    {
        RawDb b(book, true);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(b.handle(), "SELECT (SELECT count(*) FROM officialreceipt), (SELECT count(*) FROM arvoucher)", -1,
                           &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) {
            receipts = sqlite3_column_int64(st, 0);
            invoices = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
        RawDb m(files::PathIn(copy, files::Db::MainData), true);
        sqlite3_prepare_v2(m.handle(), "SELECT count(*) FROM Patient", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            clients = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    std::printf("upgrade: %lld receipts, %lld invoices, %lld clients; %.1f MB\n", receipts, invoices, clients,
                double(bytes) / (1024.0 * 1024.0));
    std::printf("  (wall-clock seconds; the processor time this program used beside each)\n");
    std::printf("  plain copy of the folder               %8.1f s  cpu %7.1f s\n", copyS, copyCpu);
    std::fflush(stdout);

    // The server as it was before the search index: no keys, no triggers, no full-text index.
    t.restart();
    cpu = CpuSeconds();
    for (const schema::SchemaFile& f : schema::ServerFiles())
        for (const KeyedTable& k : keyedTables())
            if (f.schema == QLatin1String(k.schema) && QFileInfo::exists(copy + f.relPath)) {
                stripKeys(copy + f.relPath, f.schema);
                break;
            }
    std::printf("  search index taken out of the copy     %8.1f s  cpu %7.1f s\n", seconds(t), CpuSeconds() - cpu);
    std::fflush(stdout);

    // What `tarnsetup upgrade` does, file by file.
    t.restart();
    cpu = CpuSeconds();
    QElapsedTimer file;
    for (const schema::SchemaFile& f : schema::ServerFiles()) {
        file.start();
        const double fileCpu = CpuSeconds();
        schema::EnsureFile(copy + f.relPath, f.schema);
        if (file.nsecsElapsed() > 1000000000LL)
            std::printf("    %-34s %8.1f s  cpu %7.1f s\n", qPrintable(QFileInfo(f.relPath).fileName()), seconds(file),
                        CpuSeconds() - fileCpu);
    }
    setup::AddResultDefinitions(copy);
    const double upgradeS = seconds(t);
    std::printf("  upgrade of the server (tarnsetup)      %8.1f s  cpu %7.1f s  (%.2fx the plain copy)\n", upgradeS,
                CpuSeconds() - cpu, upgradeS / copyS);
    std::fflush(stdout);

    // The book compacted: SQLite's VACUUM alone on one copy, the maintenance console's
    // compaction (a copy by VACUUM INTO compared row by row with the book, its full-text
    // indexes checked, then written over the book's pages) on another.
    const QString bare = copy + QStringLiteral("book-bare.mdb");
    if (!QFile::copy(book, bare))
        throw BenchError("cannot copy the book");
    t.restart();
    cpu = CpuSeconds();
    {
        RawDb d(bare);
        d.exec("VACUUM");
    }
    const double vacuumS = seconds(t);
    const double vacuumCpu = CpuSeconds() - cpu;
    t.restart();
    cpu = CpuSeconds();
    const QString e = central::sqlfile::Compact(book).error();
    if (!e.isEmpty())
        throw BenchError("compact failed: " + e.toStdString());
    const double compactS = seconds(t);
    std::printf("  compact of book.mdb                    %8.1f s  cpu %7.1f s  (%.2fx the bare VACUUM)\n", compactS,
                CpuSeconds() - cpu, compactS / vacuumS);
    std::printf("  bare VACUUM of book.mdb                %8.1f s  cpu %7.1f s\n", vacuumS, vacuumCpu);
    std::fflush(stdout);
    return 0;
}

}  // namespace tarn::bench
