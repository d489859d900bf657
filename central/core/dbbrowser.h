#pragma once
// The administrator's database browser: any database file of the clinic but the system
// database (users and their password hashes) and the log book (the audit trail, which no
// one may change), its tables and their fields, the rows of one
// statement the user types, and edits of those rows. Only a single statement that reads runs
// (SQLite itself decides that, on a connection opened read-only); edits go through bound
// statements by row identity, and only when every column shown comes from one table.

#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace tarn::central {

// The longest one read of the browser holds a file (a slice of a copy, a statement run at once,
// a piece of a table): another workstation's save waits at most this long for it, and its own
// next try. 100 ms; a test makes it 0 (every read then ends as soon as it has read something).
int BrowserReadSliceMs();
void SetBrowserReadSliceMs(int ms);

// While it lives, a wait of the browser's on this thread for another workstation's lock (one
// that can be stopped: the functions below given a stop flag) calls said once it has lasted a
// moment, and again for each later wait: the screen then says that it waits, and for what.
class BrowserWaitSaid {
public:
    explicit BrowserWaitSaid(std::function<void()> said);
    ~BrowserWaitSaid();
    BrowserWaitSaid(const BrowserWaitSaid&) = delete;
    BrowserWaitSaid& operator=(const BrowserWaitSaid&) = delete;
    // Called by a wait that has lasted a moment.
    static void Waiting();

private:
    std::function<void()> said_;
    BrowserWaitSaid* outer_;
};

// True for the system database (by path, or by holding the user tables).
bool IsSystemDatabase(const QString& path);
// True for the log book (by path, or by holding its table).
bool IsLogBook(const QString& path);
// Why the browser refuses the file (the system database, the log book); empty otherwise.
// Every function below refuses such a file with this text.
QString BrowserRefusal(const QString& path);

// The tables the browser lists (not the engine's own): "  name\n" each, and the first.
struct BrowserTables {
    QString listing;
    QString first;
};
// The system's own tables (search indexes, logs, stamps: search::IsKeptBySchema) are not
// listed, and a statement or an edit that names one is refused.
// Setting *stop ends it (a wait for another process's lock too).
Result<BrowserTables> GetTableNames(const QString& path, const std::atomic<bool>* stop = nullptr);
// The same when the user opens the file, which is also refused when it is damaged (SQLite's
// integrity check finds a fault in a table or its indexes). The check holds no lock of the file
// that another workstation's save would wait for longer than a short slice: the file is first
// copied to the workstation as it is at one moment, a slice at a time (copying(percent, pass)
// between two slices; a pass that saw the file change is followed by one that copies again what
// changed), and the copy is then checked a table at a time (progress(done, tables) before each).
// A file saved into all the time through several passes is checked as the last pass left it:
// whole, it opens; a fault then may be no more than two moments met, and the file is refused as
// not checked. A file in write-ahead-log mode, whose readers never hold its writers, is checked
// as it lies. Setting *stop ends it, refused.
Result<BrowserTables> OpenBrowserFile(const QString& path, const std::atomic<bool>* stop = nullptr,
                                      const std::function<void(int, int)>& progress = {},
                                      const std::function<void(int percent, int pass)>& copying = {});

// What a field holds, by the words the clinic's database files use for their types. A foreign
// file is read by the type each column declares; the system's own files declare their Yes/No
// fields as whole numbers and their dates as ISO text, and their schema says which are which.
enum class FieldKind { Unknown, YesNo, Byte, Integer, Long, Currency, Single, Double, Date, Binary, Text, Memo, Ole };
FieldKind BrowserFieldKind(const QString& table, const QString& field, const QString& declared);
// "Boolean", "Byte", "Integer", "Long", "Currency", "Single", "Double", "Date", "Binary",
// "Text", "OLE Object", "Memo", "Unknown".
QString FieldKindWord(FieldKind kind);
// Shown "#,###,##0.00".
bool IsNumberKind(FieldKind kind);

struct BrowserColumn {
    QString name;      // as the statement names it
    QString declared;  // the declared type of its origin, or ""
    QString field;     // the origin column ("" when computed)
    FieldKind kind = FieldKind::Unknown;
    // Whether the origin is a field the table stores: not the row's own number (the rowid of a
    // table without an INTEGER PRIMARY KEY), which the file keeps itself and no edit changes.
    bool stored = true;
};
struct BrowserRows {
    std::vector<BrowserColumn> columns;
    std::vector<std::vector<QVariant>> rows;
    // Editable: the one table every column comes from, and each row's rowid.
    QString table;
    std::vector<qint64> rowids;
    // The statement that gives the rows (with the rowid first when editable), and as typed.
    QString reading;
    QString sql;
    bool editable() const { return !table.isEmpty(); }
};
// Runs the statement and reads its first rows (all of them when firstRows is negative; none:
// the statement is only prepared, which checks it without running it); refused with answer +
// "\n\n...is an invalid SQL command." when it is not one statement that reads and returns rows.
// Setting *stop ends it (a wait for another process's lock too).
Result<BrowserRows> RunBrowserQuery(const QString& path, const QString& sql, int firstRows = -1,
                                    const std::atomic<bool>* stop = nullptr);
struct BrowserRow {
    qint64 rowid = 0;  // when editable
    std::vector<QVariant> values;
    qint64 generation = 0;  // the file's row-id generation when it was read (editable)
    qint64 removedMark = -1;  // and the mark of its log of removed rows (db::ReadMark)
    bool removed = false;     // no longer there (no values): it takes no change
};
QString InvalidSqlMessage(const QString& answer);

// How the grid shows a stored value of a field of that kind: numbers "#,###,##0.00", dates
// "mm/dd/yyyy hh:mm:ss AM/PM", Yes/No fields "Yes" or "No". What the kind cannot read (text
// another program left in a number field) shows as it stands.
QString BrowserShownValue(FieldKind kind, const QVariant& stored);
// What a typed cell stores in a field of that kind: its cleaned text, a number (read as the
// grid shows it: "1,234.50"), a whole number within the kind's range, 1 or 0 for Yes or No, a
// date as ISO text (with its time when the value it replaces had one, or when one is typed).
// A value the field cannot hold is refused with the field named; nothing is stored.
Result<QVariant> BrowserStoredValue(FieldKind kind, const QString& field, const QString& typed, const QVariant& replaced = {});

// Edits of a shown row, by the rowid of the table the rows come from. Each typed text is
// stored as BrowserStoredValue makes it for its field; the update gives the value stored and
// the row's rowid after it (a new one when the field is the table's rowid).
struct BrowserStored {
    QVariant value;
    qint64 rowid = 0;
};
// A row as the grid showed it: the values of the fields it shows, and the file's row-id
// generation and removed rows' mark when they were read (db::AsShown). Given, the update and the delete check
// inside their write that the row is still there and still as shown, else change nothing and
// say so (db::AsShown::Text; *gone, when given, then says whether the row is no longer there);
// the screen then shows the row as it is now.
struct BrowserAsShown {
    QStringList fields;
    std::vector<QVariant> values;
    qint64 generation = 0;
    qint64 removedMark = -1;
};
// What an edit or a delete of a row that is no longer there is refused with.
QString BrowserRowGone(const QString& table);
// Each waits for another workstation that holds the file as long as the system waits for a
// file, and says so when it gives up; setting *stop ends the wait (and the write): nothing is
// changed.
Result<BrowserStored> BrowserUpdate(const QString& path, const QString& table, qint64 rowid, const QString& field, const QString& typed,
                                    const BrowserAsShown* shown = nullptr, const std::atomic<bool>* stop = nullptr,
                                    bool* gone = nullptr);
Result<qint64> BrowserInsert(const QString& path, const QString& table, const QStringList& fields, const QStringList& typed,
                             const std::atomic<bool>* stop = nullptr);
Result<void> BrowserDelete(const QString& path, const QString& table, qint64 rowid, const BrowserAsShown* shown = nullptr,
                           const std::atomic<bool>* stop = nullptr, bool* gone = nullptr);

// The properties panel's text: every table, its fields, their types and sizes. Setting *stop
// ends it (a wait for another workstation's lock too).
Result<QString> DatabaseProperties(const QString& path, const std::atomic<bool>* stop = nullptr);

}  // namespace tarn::central
