#pragma once
// What writes that died left beside the database files, judged as SQLite judges it: a journal
// is hot only when its header was written and the super-journal it names, if it names one,
// exists; a super-journal that no journal names is spent (SQLite never removes such a one).
// Every journal and super-journal is judged, and cleared when spent, only while its database
// file's write lock is held, taken as SQLite takes it, so a journal a live writer is filling
// is never touched. So is the mark a restore leaves beside a file it made because the file
// was missing (MissingMarkOf).

#include <QString>
#include <QStringList>

namespace tarn::db {

struct LeftJournals {
    int cleared = 0;  // spent journals and super-journals removed, and the marks and files below
    QStringList pending;  // journals a file must still be rolled back from, or of a write under way
};

// The leftovers in the folders (not below them). playBack first lets SQLite roll back every
// hot journal by reading its file: only where the folders are at the path their journals name
// their partners by (a moved folder's journals would find no super-journal and be dropped as
// spent). Without it a hot journal is only reported, never touched.
LeftJournals ClearLeftJournals(const QStringList& folders, bool playBack);

// A replacement of many files as one change (the maintenance console's restore) that makes a
// file because it was missing marks it first, "<file>-missing" beside it, and removes the mark
// once the replacement is decided. A journal cannot tell it: a rollback leaves the file it made
// empty (its size before the write was none) and takes the journal with it. The mark outlives
// a replacement that died, and ClearLeftJournals judges it under the file's write lock, once
// the file has no journal left to roll back from: an empty file is one the replacement made and
// never committed (a committed one wrote the file's pages before its commit), and goes with the
// mark, so the file is missing again as it was; a file with pages is the committed one, and only
// the mark goes. A mark without its file is left: a replacement may be about to make it.
QString MissingMarkOf(const QString& database);

// The super-journal's name as SQLite reads it at the end of a journal file; empty when there
// is none or its checksum does not add up.
QByteArray SuperJournalNamedBy(const QString& journal);

}  // namespace tarn::db
