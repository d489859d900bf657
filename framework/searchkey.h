#pragma once
// Search keys: the text a search compares, folded so that case (of every letter) and the
// composed or decomposed spelling of an accented letter make no difference. "ñuñez",
// "ÑUÑEZ" and "N" + combining tilde + "UN" + combining tilde + "EZ" all fold to one key.
//
// The database keeps a folded copy of each searched column beside it, written by triggers in
// the same statement as the row itself, so every writer keeps them current: ours, and any
// other program that writes the same tables with a plain SQLite library. The triggers use
// SQLite's built-in functions only (lower, replace, substr, instr, GLOB), never a function
// of ours, which such a writer would not have registered. The fold they spell out is the
// table FoldKey applies here; both are built from the same Unicode data.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

namespace tarn::db {
class Connection;
}

namespace tarn::search {

// The folded key of a text: canonical composition, then every letter in lower case.
QString FoldKey(const QString& text);

// The smallest text above every text that starts with key (for key >= ? AND key < ? ranges);
// empty for an empty key.
QString PrefixEnd(const QString& key);

// A full-text phrase that matches key literally (double quotes doubled).
QString Phrase(const QString& key);

// True when a key of one or two letters can be looked up in a table's index of letter pairs
// (letters and digits of the Latin script: any other character is found by reading the keys).
bool PairKey(const QString& key);

// The reversed text (the key of "ends with" searches).
QString Reversed(const QString& text);

// The names of a table searched for what its documents hold (officialreceipt, arvoucher): a
// statement giving the keys its documents have that hold a text, the first 30 in the key's
// order and any others that might sort before them, for the values NameMatch(key), key,
// NameMatch(key), key. Every key it gives is held by a document.
QString NamesHolding(const QString& table);
// The query of the names' index of letters and pairs that finds every name holding key (and,
// for a key of three letters or more, some that only hold each of its pairs).
QString NameMatch(const QString& key);

// Adds the folding triggers, the full-text indexes of one file kind and, for rows written
// before they existed, their keys (once), then refreshes the planner's statistics when it
// filled anything. Called by the schema code for every file it ensures.
void EnsureSearchKeys(db::Connection& c, const QString& schema);

// The statements that make one of the full-text indexes whole again after the rowids of its
// table may have changed (VACUUM renumbers the rows of a table without an integer key); empty
// for a table that is not one of them.
QStringList RebuildTextIndex(const QString& ftsTable);

// Makes the full-text indexes of a file whole where they do not answer as their tables say:
// FTS5's own check of each text index, terms in the indexes that keep no text (the letter
// pairs, the names' letters) where their table has keys, the names' triggers and labels.
// renumbered names the tables whose rows moved to other row ids: their text and pairs indexes
// are made whole from them. Only the indexes the file has are looked at. Returns the names of
// the indexes made whole. EnsureSearchKeys does the same for the file kinds it ensures.
QStringList MendTextIndexes(db::Connection& c, const QStringList& renumbered = {});

// The logs of written rows: clientlog (seq, accno, tag) of maindata and xcontrolslog (seq,
// fileno, tag) of a result file get a row for every client inserted, edited so that a column the
// copies take changed (a write of the same values is not logged), or deleted, by any writer
// (triggers of built-in functions): the row's key, and
// for an edit of the key the old one too. seq only grows; tag is drawn anew for each row, so a
// reader that remembers the (seq, tag) of the last row it applied can tell whether the log
// still holds it (not pruned, the same server, not restored past it) and then needs only the
// rows logged after it. A row with no key stands for every row (the first row of a log, and
// the row written when the file's rows were renumbered). A log keeps its last kClientLogKept
// rows and never runs empty.
inline constexpr int kClientLogKept = 20000;

// The change stamp of a watched table (items of tarncharge, xControls of a result file): a
// number drawn anew by every insert, edit and delete of its rows, by any writer (triggers). Invalid
// when the file keeps none (made before stamps, or the stamp's row taken out): the reader
// then takes the rows as changed. Read it before the rows it stands for.
QVariant ChangeStamp(db::Connection& c, const QString& table);

// True for a table the schema code keeps beside the clinic's rows, whatever its case: the fold
// tables, the full-text indexes and their own tables, the logs of written and of removed rows
// (db::LogRemovedRows), the change stamps and the book's cash days. Their rows follow the clinic's rows through triggers and are never edited by hand.
bool IsKeptBySchema(const QString& table);

// The last row of a log (seq, tag) in the schema of c; nothing when the file keeps no such log.
std::optional<std::pair<qint64, qint64>> LastLogged(db::Connection& c, const QString& schema, const QString& log);

// An SQL condition, never NULL, that is true when a row's values of the expressions come before
// the values bound to ?first, ?first + 1, ... in the order ORDER BY the expressions gives: NULL
// before every value, each value compared by its expression's own collation (an equal value
// goes on to the next expression). A copy kept in a server's order finds with it where a row
// written later belongs.
QString BeforeInOrder(const QStringList& expressions, int first = 1);

// What a file's logs are told after its rows were renumbered (VACUUM renumbers the rows of a
// table without an integer key, which a copy may have kept): a row with no key in each log
// among tables (the file's table names), so that a copy of them is made whole again.
QStringList LogsRenumbered(const QStringList& tables);

// The names of the search triggers of a file kind (a bulk loader drops them and the schema
// code puts them back and fills the keys).
QStringList SearchObjects(const QString& schema);

}  // namespace tarn::search
