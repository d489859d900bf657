#pragma once
// One readable SQL schema per database file (framework/schema/*.sql). The code here creates
// missing files, tables, columns and indexes, and leaves existing ones and their rows alone.

#include <QString>
#include <QStringList>
#include <vector>

namespace tarn::schema {

// A database file and the schema it is made from.
struct SchemaFile {
    QString relPath;  // relative to the server folder, or to the program's Dummy folder
    QString schema;   // name of the .sql resource without its ending
};

// The files of the catalogue (framework/files.h) by place: every database file of a server
// folder, in the spelling used on disk.
const std::vector<SchemaFile>& ServerFiles();
// The second tree the result program may read (online copy of library and results).
const std::vector<SchemaFile>& OnlineFiles();
// The scratch files of a program's Dummy folder.
const std::vector<SchemaFile>& DummyFiles();

QString SchemaSql(const QString& schema);

// Why a live file is no file of its kind: it is empty (SQLite would take it for a new
// database), or it lacks one of the tables every version of it has had (files::File::tables).
// Empty text when it is sound. Throws db::DbError when it cannot be read at all.
QString LiveFileFault(const QString& path, const QStringList& tables);

struct FileFault {
    QString path;
    QString reason;  // "is empty (0 bytes)", "has no table xPhilhealth", "could not be read: …"
    QString text() const;  // the file and the reason, for a person
};
// The live files a check takes: the server's own, or with them the result program's online
// copy (files::Place::Online), which the catalogue lists with the same tables.
enum class LiveFiles { Server, ServerAndOnline };
// The faults of the server folder's files that exist (a missing file is one the upgrade makes).
// A file that is no database (random bytes, a torn header) or whose table list is malformed is
// damaged. unreadable: a file that cannot be read at all for any other reason is a fault too;
// otherwise it is left to the work that reads it, which says so (a file another workstation
// holds locked is no fault).
std::vector<FileFault> ServerFileFaults(const QString& serverDir, bool unreadable, LiveFiles which = LiveFiles::Server);
// Creates the file when missing, then every missing table, column and index, and, in a file of
// a kind the server holds, the log of removed rows of every table of the clinic's rows
// (db::LogRemovedRows). pageSize: the page size of a file made here (0: SQLite's own).
void EnsureFile(const QString& path, const QString& schema, int pageSize = 0);
// serverDir ends with '/'. A damaged live file, or one that cannot be read (ServerFileFaults),
// of the server or of its online copy is refused with a DbError naming each, before any file is
// touched: made anew it would pass for a file without rows. The online copy's files that exist
// are brought up as the server's are; a missing one is left to the download.
void EnsureServer(const QString& serverDir);
void EnsureOnline(const QString& serverDir);
void EnsureDummy(const QString& dummyDir);      // dummyDir ends with '/'

}  // namespace tarn::schema
