#include "schema.h"

#include "framework/cashdays.h"
#include "framework/files.h"
#include "framework/immediate.h"
#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

// Resources of a static library are registered by hand.
static void initSchemaResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(schema);
        return true;
    }();
    (void)done;
}

namespace tarn::schema {

namespace {
std::vector<SchemaFile> filesAt(files::Place place)
{
    std::vector<SchemaFile> out;
    for (const files::File& f : files::All()) {
        if (f.place == place)
            out.push_back({f.rel, f.schema});
    }
    return out;
}
}  // namespace

const std::vector<SchemaFile>& ServerFiles()
{
    static const std::vector<SchemaFile> files = filesAt(files::Place::Server);
    return files;
}

const std::vector<SchemaFile>& OnlineFiles()
{
    static const std::vector<SchemaFile> files = filesAt(files::Place::Online);
    return files;
}

const std::vector<SchemaFile>& DummyFiles()
{
    static const std::vector<SchemaFile> files = filesAt(files::Place::Dummy);
    return files;
}

QString SchemaSql(const QString& schema)
{
    initSchemaResources();
    QFile f(QStringLiteral(":/schema/") + schema + QStringLiteral(".sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("no schema named ") + schema);
    return QString::fromUtf8(f.readAll());
}

namespace {

QStringList statements(const QString& sql)
{
    QString clean;
    for (const QString& line : sql.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("--")))
            continue;
        clean += line + QLatin1Char('\n');
    }
    QStringList out;
    for (const QString& s : clean.split(QLatin1Char(';'))) {
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    }
    return out;
}

// Whether files of the kind hold the clinic's records (a server's or its online copy's), whose
// rows screens hold by their row ids; a scratch file of a workstation is written by it alone.
bool holdsRecords(const QString& schema)
{
    for (const files::File& f : files::All())
        if (f.place != files::Place::Dummy && f.schema == schema)
            return true;
    return false;
}

// Every table of the clinic's rows keeps a log of its removed rows, so that a screen tells the
// row it showed from one added after it, which SQLite gives the same row id. The tables the
// schema code keeps beside them and the full-text indexes have none.
void logRemovedRows(db::Connection& c)
{
    static const QRegularExpression withoutRowId(QStringLiteral(R"(\)\s*WITHOUT\s+ROWID\s*$)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const db::Row& t : c.rows(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'table'"))) {
        const QString name = t.text(QStringLiteral("name"));
        const QString sql = t.text(QStringLiteral("sql"));
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || search::IsKeptBySchema(name) ||
            sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive) || withoutRowId.match(sql).hasMatch())
            continue;
        tables << name;
    }
    framework::InImmediateWrite(c, [&] { db::LogRemovedRows(c, tables); });
}

void ensureFile(const QString& path, const QString& schema, int pageSize, bool scratch)
{
    const QString sql = SchemaSql(schema);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool isNew = !QFileInfo::exists(path);
    db::Connection c = db::Connection::create(path);
    if (isNew && pageSize > 0)
        c.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));  // before anything is written
    if (isNew) {
        // Before the first table: the file can then give its free pages back a few at a time
        // while other workstations use it (the maintenance console's compaction).
        c.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
        c.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }

    // The wanted shape, built in memory, is compared with the file: tables and indexes are
    // created with IF NOT EXISTS; columns a later version added are appended to old files.
    c.exec(QStringLiteral("ATTACH DATABASE ':memory:' AS wanted"));
    static const QRegularExpression createTable(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(IF\s+NOT\s+EXISTS\s+)?)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral(R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+(IF\s+NOT\s+EXISTS\s+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList stmts = statements(sql);
    for (const QString& s : stmts) {
        if (createTable.match(s).hasMatch()) {
            QString w = s;
            w.replace(createTable, QStringLiteral("CREATE TABLE wanted."));
            c.exec(w);
        }
    }
    framework::InImmediateWrite(c, [&] {
        for (const db::Row& t : c.rows(QStringLiteral("SELECT name FROM wanted.sqlite_master WHERE type='table'"))) {
            const QString table = t.text(QStringLiteral("name"));
            const bool exists = c.value(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND "
                                                       "name=? COLLATE NOCASE"),
                                        {table})
                                    .toInt() > 0;
            if (!exists)
                continue;  // created below from the schema text itself
            QSet<QString> have;
            for (const db::Row& col : c.rows(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {table}))
                have.insert(col.text(QStringLiteral("name")).toLower());
            for (const db::Row& col : c.rows(QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?, 'wanted')"),
                                             {table})) {
                const QString name = col.text(QStringLiteral("name"));
                if (have.contains(name.toLower()))
                    continue;
                QString def = QStringLiteral("\"%1\" %2").arg(name, col.text(QStringLiteral("type")));
                if (col.text(QStringLiteral("type")).compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
                    def += QStringLiteral(" COLLATE NOCASE");
                if (!col[QStringLiteral("dflt_value")].isNull())
                    def += QStringLiteral(" DEFAULT ") + col.text(QStringLiteral("dflt_value"));
                c.exec(QStringLiteral("ALTER TABLE main.\"%1\" ADD COLUMN %2").arg(table, def));
            }
        }
        for (QString s : stmts) {
            if (createTable.match(s).hasMatch()) {
                s.replace(createTable, QStringLiteral("CREATE TABLE IF NOT EXISTS "));
                c.exec(s);
            } else if (auto m = createIndex.match(s); m.hasMatch()) {
                s.replace(createIndex, m.captured(1).isEmpty() ? QStringLiteral("CREATE INDEX IF NOT EXISTS ")
                                                               : QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS "));
                c.exec(s);
            } else {
                c.exec(s);
            }
        }
    });
    c.exec(QStringLiteral("DETACH DATABASE wanted"));
    search::EnsureSearchKeys(c, schema);
    if (schema == QLatin1String("book"))
        cashdays::Ensure(c);
    if (!scratch)
        logRemovedRows(c);
}

}  // namespace

void EnsureFile(const QString& path, const QString& schema, int pageSize)
{
    ensureFile(path, schema, pageSize, !holdsRecords(schema));
}

QString LiveFileFault(const QString& path, const QStringList& tables)
{
    if (QFileInfo(path).size() == 0)
        return QStringLiteral("is empty (0 bytes)");
    db::Connection c = db::Connection::open(path, true);
    QStringList have;
    for (const db::Row& r : c.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        have << r.text(QStringLiteral("name"));
    QStringList missing;
    for (const QString& t : tables)
        if (!have.contains(t, Qt::CaseInsensitive))
            missing << t;
    return missing.isEmpty() ? QString() : QStringLiteral("has no table ") + missing.join(QStringLiteral(", "));
}

QString FileFault::text() const
{
    return QDir::toNativeSeparators(path) + QLatin1Char(' ') + reason;
}

std::vector<FileFault> ServerFileFaults(const QString& serverDir, bool unreadable, LiveFiles which)
{
    std::vector<FileFault> out;
    for (const files::File& f : files::All()) {
        const QString path = serverDir + f.rel;
        const bool taken =
            f.place == files::Place::Server || (f.place == files::Place::Online && which == LiveFiles::ServerAndOnline);
        if (!taken || !QFileInfo(path).isFile())
            continue;
        try {
            if (QString reason = LiveFileFault(path, f.tables); !reason.isEmpty())
                out.push_back({path, reason});
        } catch (const db::DbError& e) {
            // What the file holds, not who holds it: no lock or passing failure reads as these.
            const int code = e.code & 0xff;
            if (unreadable || code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
                out.push_back({path, QStringLiteral("could not be read: ") + db::FailureReason(e)});
            else
                qCWarning(lcDb) << "server file not checked:" << e.what();
        }
    }
    return out;
}

void EnsureServer(const QString& serverDir)
{
    // Every file is checked before any is touched, so a refusal leaves the whole folder as it is.
    const std::vector<FileFault> faults = ServerFileFaults(serverDir, true, LiveFiles::ServerAndOnline);
    if (!faults.empty()) {
        QStringList lines;
        for (const FileFault& f : faults)
            lines << f.text();
        throw db::DbError(lines.join(QLatin1Char('\n')) +
                          QStringLiteral("\nThe server folder is left as it is: restore %1 from a backup first.")
                              .arg(faults.size() == 1 ? QStringLiteral("that file") : QStringLiteral("those files")));
    }
    for (const SchemaFile& f : ServerFiles())
        EnsureFile(serverDir + f.relPath, f.schema);
    // The online copy gets what the branch's own files got (the result files their client log
    // and change stamp), so the result program follows it as it follows them. Only the files
    // the download left are brought up: one made here would pass for a copy without rows.
    for (const SchemaFile& f : OnlineFiles())
        if (QFileInfo(serverDir + f.relPath).isFile())
            EnsureFile(serverDir + f.relPath, f.schema);
}

void EnsureOnline(const QString& serverDir)
{
    for (const SchemaFile& f : OnlineFiles())
        EnsureFile(serverDir + f.relPath, f.schema);
}

namespace {

// A report's scratch table is emptied and written whole in one transaction (half a million
// rows for a year's census): on pages of 16 KB the write reuses and journals a quarter as many
// pages as on SQLite's 4 KB ones, and a rewrite takes about half the time. Its sorted reads
// are no slower.
constexpr int kScratchPageSize = 16384;

// A scratch file made before its pages were set is brought to them once, when no program has
// it open; otherwise it stays as it is (only slower) and the next start tries again.
void scratchPages(const QString& path)
{
    try {
        db::Connection c = db::Connection::open(path, false, 0);
        if (c.value(QStringLiteral("PRAGMA page_size")).toInt() == kScratchPageSize)
            return;
        c.exec(QStringLiteral("PRAGMA page_size = %1").arg(kScratchPageSize));
        c.exec(QStringLiteral("VACUUM"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "scratch file kept on its pages:" << path << e.message;
    }
}

}  // namespace

void EnsureDummy(const QString& dummyDir)
{
    for (const SchemaFile& f : DummyFiles()) {
        const QString path = dummyDir + f.relPath;
        ensureFile(path, f.schema, kScratchPageSize, true);
        scratchPages(path);
        // Report headers are only ever updated in place, so each file needs its one row.
        db::Connection c = db::Connection::open(path);
        const bool hasHeaders =
            c.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='headers'")).toInt() > 0;
        if (hasHeaders && c.value(QStringLiteral("SELECT count(*) FROM headers")).toInt() == 0)
            c.exec(QStringLiteral("INSERT INTO headers (company) VALUES ('')"));
    }
}

}  // namespace tarn::schema
