/*
 * Runs one all-or-nothing write into a local scratch file. The constructor opens the file,
 * attaches the source files and begins the transaction. Each query has "{s}." expanded, and any
 * error it raises goes through fail. fail blames a missing table on the attached file that lacks
 * it, and marks the write damaged when the scratch file itself is corrupt. The destructor rolls
 * back a write that was not committed, and remake replaces a damaged file with an empty one built
 * from its Dummy schema.
 */
#include "framework/scratch.h"

#include "framework/schema.h"
#include "platform/log.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace tarn {

ScratchTx::ScratchTx(const QString& scratchPath, const Sources& sources) : path_(scratchPath), sources_(sources)
{
    try {
        conn_.emplace(db::Connection::open(scratchPath));
        conn_->exec(QStringLiteral("PRAGMA synchronous = OFF"));
        for (const auto& [alias, path] : sources)
            conn_->attach(path, alias);
        conn_->exec(QStringLiteral("BEGIN"));
    } catch (const db::DbError& e) {
        try {
            // fail always throws. This catch only adds the rebuild of a damaged file.
            fail(e);
        } catch (const db::DbError&) {
            // No destructor runs for a write that never began.
            if (damaged_)
                remake();
            throw;
        }
    }
    // This is set only after BEGIN succeeds, and it tells the destructor that a transaction is
    // open.
    open_ = true;
}

ScratchTx::~ScratchTx()
{
    if (open_ && conn_) {
        try {
            conn_->exec(QStringLiteral("ROLLBACK"));
        } catch (const db::DbError& e) {
            qCWarning(lcDb) << "scratch write not rolled back:" << e.message;
        }
    }
    if (damaged_)
        remake();
}

void ScratchTx::remake()
{
    // The connection is closed before its file is removed.
    conn_.reset();
    const QString name = QFileInfo(path_).fileName();
    for (const schema::SchemaFile& f : schema::DummyFiles()) {
        // The file is matched to its schema by its name alone, ignoring case, against the Dummy
        // catalogue.
        if (f.relPath.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A leftover journal is removed first, so SQLite does not replay it into the new file.
        QFile::remove(path_ + QStringLiteral("-journal"));
        if (!QFile::remove(path_)) {
            qCWarning(lcDb) << "damaged scratch file not removed:" << path_;
            return;
        }
        try {
            schema::EnsureFile(path_, f.schema);
            qCWarning(lcDb) << "damaged scratch file made anew:" << path_;
        } catch (const db::DbError& e) {
            qCWarning(lcDb) << "damaged scratch file not made anew:" << path_ << e.message;
        }
        return;
    }
    qCWarning(lcDb) << "damaged scratch file of no known kind left as it is:" << path_;
}

void ScratchTx::fail(const db::DbError& e)
{
    // A table missing from an attached file is that file's failure: the error names it.
    for (const auto& [alias, path] : sources_)
        if (e.message.contains(QStringLiteral("no such table: ") + alias + QLatin1Char('.'), Qt::CaseInsensitive))
            throw db::DbError(e.message, path, e.code);
    // Only a damaged scratch file itself is made anew, never an attached server file.
    const int primary = e.code & 0xff;
    // For example, an extended code of 267 masked with 0xff gives 11, which is SQLITE_CORRUPT. An
    // error with no path is taken to come from the scratch file.
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) &&
        (e.path.isEmpty() || QFileInfo(e.path) == QFileInfo(path_)))
        damaged_ = true;
    // The original error is passed on unchanged.
    throw e;
}

QString ScratchTx::expand(const QString& sql)
{
    QString out = sql;
    // For example, "DELETE FROM {s}.census" becomes "DELETE FROM main.census".
    return out.replace(QStringLiteral("{s}."), QStringLiteral("main."));
}

db::ExecResult ScratchTx::exec(const QString& sql, const QVariantList& params)
{
    try {
        // fail never returns, so no value is needed after the catch.
        return conn_->exec(expand(sql), params);
    } catch (const db::DbError& e) {
        fail(e);
    }
}

std::vector<db::Row> ScratchTx::rows(const QString& sql, const QVariantList& params)
{
    try {
        return conn_->rows(expand(sql), params);
    } catch (const db::DbError& e) {
        fail(e);
    }
}

QVariant ScratchTx::value(const QString& sql, const QVariantList& params)
{
    try {
        return conn_->value(expand(sql), params);
    } catch (const db::DbError& e) {
        fail(e);
    }
}

void ScratchTx::forEach(const QString& sql, const QVariantList& params, const std::function<bool(const db::Row&)>& fn)
{
    try {
        conn_->forEach(expand(sql), params, fn);
    } catch (const db::DbError& e) {
        fail(e);
    }
}

db::Statement ScratchTx::prepare(const QString& sql)
{
    try {
        return db::Statement(*conn_, expand(sql));
    } catch (const db::DbError& e) {
        fail(e);
    }
}

void ScratchTx::commit()
{
    try {
        conn_->exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        fail(e);
    }
    // This is cleared only after COMMIT succeeds. A failed commit leaves the write open, and the
    // destructor rolls it back.
    open_ = false;
}

}  // namespace tarn
