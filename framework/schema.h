#pragma once
// One readable SQL schema per database file (framework/schema/*.sql). The code here creates
// missing files, tables, columns and indexes, and leaves existing ones and their rows alone.

#include <QString>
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
// Creates the file when missing, then every missing table, column and index. pageSize: the
// page size of a file made here (0: SQLite's own).
void EnsureFile(const QString& path, const QString& schema, int pageSize = 0);
void EnsureServer(const QString& serverDir);   // serverDir ends with '/'
void EnsureOnline(const QString& serverDir);
void EnsureDummy(const QString& dummyDir);      // dummyDir ends with '/'

}  // namespace tarn::schema
