#pragma once
// Small text, date and lookup helpers every screen uses. Each lookup opens the file it needs,
// reads, closes and returns a plain value.

#include "platform/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarn {

// The line break of every message text (boxes show it as one break).
inline const QString kCrLf = QStringLiteral("\r\n");

// Apostrophe to backtick, outer spaces trimmed, runs of spaces collapsed, and the Unicode
// controls that reorder how text is drawn (the embeddings and overrides U+202A..U+202E, the
// isolates U+2066..U+2069) dropped: with them one name can be drawn as another. The argument
// holds the cleaned text too.
QString CleanText(QString& text);
QString CleanText(const QString& text);
// The text without those reordering controls: how text the system did not clean itself (the
// chat, rows other programs wrote) is shown, so that it reads in the order it is stored.
QString WithoutReorderControls(QString text);
// A name as the libraries store it: cleaned, every letter in upper case (accented ones too),
// trimmed. A name is looked up in this form, never as typed: SQLite's case-blind comparisons
// fold only the ASCII letters, so "école" would miss a stored "ÉCOLE".
QString CleanUpper(const QString& text);

// "34" (years), "5 M" (months), "12 D" (days).
QString GetAgeText(const QDate& birth, const QDate& on);
// Whole years as the age text counts them.
int AgeYears(const QDate& birth, const QDate& on);

// The units part of an item description: from the first "(" up to, not including, the last
// character.
QString GetUnits(const QString& description);

// True when the client account is used anywhere a delete or renumber would break. A file that
// cannot be read counts as "in use": a delete must never go through because a share dropped.
bool AccountInUse(const QString& accno);
// The same inside a write that holds the client file (maindata.mdb) and the books (book.mdb)
// under the aliases given: a sale or a clinic stay recorded by another workstation before the
// write took its locks is seen, and none can be recorded until it ends. A read failure throws
// db::DbError, as any read of the write does.
bool AccountInUse(db::WriteTx& tx, const QString& dataAlias, const QString& bookAlias, const QString& accno);

bool IsSenior(const QString& accno);

// The referrer (wantDiagnosis) or the requesting doctor or company of a document, from the
// first result database holding one; empty when none does. Throws db::DbError when a result
// database cannot be read (an unread note is not "no referral").
QString GetCaseNote(const QString& docno, bool wantDiagnosis);
// Throws db::DbError when a result database cannot be read; the caller keeps its value.
QString GetReferredBy(const QString& docno);

// Empties the local chart-of-accounts copy and copies the given account codes into it.
void RunAcctSql(const QStringList& codes);

// Writes the client's copy into the result database of the kind (1..6), creating it with the
// next file number when missing. Returns the client's file number, 0 when the client has no
// record or the kind has no result database.
int PutClientControls(const QString& accno, int kind);
// The same inside a write that already holds the result database (alias resAlias); the
// patient row was read by the caller. The file number is drawn under the write's lock, so
// two workstations never draw the same one.
int PutClientControls(db::WriteTx& tx, const QString& resAlias, const db::Row& patient);
std::optional<db::Row> ReadPatient(const QString& accno);

// Writes the note into every examination record of the document in all six result
// databases, all or nothing. Throws db::DbError on failure. The text is cleaned in place.
void PutCaseNote(QString& text, const QString& docno, bool isDiagnosis);

// True when ParentDir's branch.txt exists and its first line, trimmed, equals the branch
// without regard to case or surrounding spaces.
bool BranchIsGood(const QString& branch);

// Writes CompanyHeader 1..4 into the header row of a local report file of the Dummy folder
// (a header row is made when the file has none; stampXxx also sets xxx = 1 on an existing
// row). Values are bound, so an apostrophe in a header is stored. False when the file could
// not be written; it is then left as it was.
bool PutHeaderRow(const QString& dummyFile, bool stampXxx);

// The branch's row of xCorp into BranchName (the name and one blank) and CompanyHeader 1..4
// (name, address, telephone, tax number). False when the branch has no row; the globals then
// keep what they held. Throws db::DbError.
bool ReadBranchHeader(const QString& branch);
// Writes CompanyHeader 1..4 into the header row of the local temp1 and temp2 report files
// (a header row is made when the file has none). Each file on its own; a failure leaves
// that file as it was.
void PutMyHeaders();

}  // namespace tarn
