#pragma once
// The two finding lists of the result editor's search strip without their windows: the
// sequence lists (every examination of the year, or of one file number, newest first) and
// the client list (the local copy xName of the department's clients). Beside them the two
// corrections they offer: a sequence given a new number, and a client's name, birth date,
// civil status or gender corrected. Each write is one transaction; each function returns its
// outcome for the screen to show.

#include "platform/db.h"
#include "platform/result.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarn::results {

// One line of the sequence lists: SeqList shows seqNo, SeqList2 text.
struct SeqLine {
    qint64 seqNo = 0;
    QString text;  // "CBC (3/10/26 - 9:15 AM)", "UNKNOWN" when the row's date is not a date
};

// The lines of the year (fileNo 0: every file), newest sequence first, at most 1,001; the
// database's error when it cannot be read.
Result<std::vector<SeqLine>> ReadSeqLines(const QString& resultDb, int year, qint64 fileNo);
inline constexpr int kSeqLinesMax = 1001;
QString NoSequenceText(int year, const QString& fileBoxText);

// Renumbering a sequence of the year.
QString RenumberPrompt(qint64 oldSeq);
struct SeqRenumberOutcome {
    enum Status { Renumbered, NotNumeric, OutOfRange, Taken, Failed };
    Status status = Failed;
    qint64 newSeq = 0;
    QString message;  // the warning (ask again) or the notice
    bool askAgain() const { return status == NotNumeric || status == OutOfRange || status == Taken; }
};
// answer: the input box's text (not empty). The check that the new number is free and the
// moves of xDetails and xRecords run in one transaction, so nothing changes when the number
// is taken or a statement fails.
SeqRenumberOutcome RenumberSequence(const QString& resultDb, int year, qint64 oldSeq, const QString& answer);

// The client list: refills the local xName (Dummy/pos3) from xControls of the result database;
// the database's error when it cannot.
Result<> LoadNamesHere(const QString& resultDb);
// The local copy the client list's model reads (read-only).
Result<db::Connection> OpenNameList();

// The order of the client list: 0 by the displayed name, 1 by account, 2 by file number.
// The record source of the list over xName; rowid settles equal keys so that a position
// found by FindNameRow is the row's place in the list.
QString NameListSql(int order);
// The list's position of the first row whose column (0 name, 1 account, 2 file number) is
// like text followed by anything; nothing when none is (or the list is empty); the
// database's error when the list cannot be read.
Result<std::optional<int>> FindNameRow(int order, int column, const QString& text);
// The position of the row with the file number (fileNo) or account (accno).
Result<std::optional<int>> FindNameRowByFile(int order, qint64 fileNo);
Result<std::optional<int>> FindNameRowByAccount(int order, const QString& accno);
QString NoClientText(int year);

// One client of the list as the field edit needs it.
struct ListedClient {
    QString lastname, firstname, middlename, accno;
    qint64 fileno = 0;
};

// The field edit: the question for the field number, the field names and the value question.
QString FieldNumberPrompt();
// "Lastname" … "Gender" for "1" … "6"; nothing for any other answer.
std::optional<int> FieldNumber(const QString& answer);
QString FieldName(int field);
QString NewValuePrompt(int field);
inline const QString kInvalidFieldNumber = QStringLiteral("Sorry, You entered an Invalid Field Number.");

// The value of field 1..6 as it is stored (the answer upper-cased and cleaned, a birth date as
// a date); why the answer is refused (the value is to be asked again) when it is no date, civil
// status or gender.
Result<QString> ClientFieldValue(int field, const QString& answer);
// Applies the new value to the client's row of this department's result database (by file
// number), with the user as its encoder; the other departments' copies and the client master
// are the client records' to correct. Refused as ClientFieldValue refuses, or when the name
// would make the client equal to another client of the department; the check and the write are
// one transaction. Why nothing changed when it did not (the edit ends).
Result<> EditClientField(const QString& resultDb, const ListedClient& client, int field, const QString& answer);

}  // namespace tarn::results
