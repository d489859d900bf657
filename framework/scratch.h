#pragma once
// Writes into a program's local scratch files (the Dummy folder): tables that a report or a
// lookup empties and refills from the server files and that are read right after. The server
// files are attached before the write begins and are only read, so a scratch write never takes
// a write lock on them and the cashiers go on posting while it runs.

#include "platform/db.h"
#include "platform/dbstatement.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarn {

// The write of one scratch file, all or nothing. SQL names the scratch file's tables
// {s}.table and an attached file's tables alias.table.
//
// A scratch file holds nothing that outlives the next refill, so its commit does not wait for
// the disk (each wait costs a report more than reading a day of the books): a crash of the
// program still rolls the write back from its journal. A scratch file found damaged (a power
// cut in the middle of a write) is made anew from its schema when the failed write ends, so
// the failure is reported once and the next run works.
class ScratchTx {
public:
    using Sources = std::vector<std::pair<QString, QString>>;  // alias, path
    explicit ScratchTx(const QString& scratchPath, const Sources& sources = {});
    ScratchTx(const ScratchTx&) = delete;
    ScratchTx& operator=(const ScratchTx&) = delete;
    ~ScratchTx();  // rolls back unless committed

    db::ExecResult exec(const QString& sql, const QVariantList& params = {});
    std::vector<db::Row> rows(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});
    void forEach(const QString& sql, const QVariantList& params, const std::function<bool(const db::Row&)>& fn);
    // A statement prepared once for many rows (bulk reads and inserts), on the write's own
    // connection.
    db::Statement prepare(const QString& sql);
    // The write's connection, for a lookup that reads the attached files within it.
    const db::Connection& connection() const { return *conn_; }
    void commit();

private:
    static QString expand(const QString& sql);
    // Notes a failure that says the file is damaged, then passes it on.
    [[noreturn]] void fail(const db::DbError& e);
    // Replaces the damaged file by an empty one of its schema.
    void remake();
    QString path_;
    Sources sources_;
    std::optional<db::Connection> conn_;
    bool open_ = false;
    bool damaged_ = false;
};

}  // namespace tarn
