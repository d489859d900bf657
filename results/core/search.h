#pragma once
// The examination record search of the result editor without its window: a record found by
// its year and sequence number in the result database of the kind, the facts the editor
// shows and keeps about it, and the small rules of the search strip. Rows marked with the
// exclusion sign are listed but never become the record.

#include "platform/asshown.h"
#include "platform/result.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace tarn::results {

// The exclusion marker of a row's diagnosis.
inline const QString kExcludedMark = QString(QChar(0x00B0));

struct SearchContext {
    bool laboratory = true;
    int resultKind = 4;
    bool manualAge = false;     // "Use the Manually Encoded Age"
    QString typeText = QStringLiteral("Walk-In");  // line 5's type: "Walk-In", or the server word on a re-display
    QDate workDate;
    QString medtechName;
    QString pathologistName;
};

// What a change of the record shown relies on besides the record's identity, which every
// change relies on (its row of xRecords with its numbers and examination; its client's row
// with its file number and account): the columns the change writes and those whose values
// decide what it writes. Another workstation's change to any other column (a client's age
// re-copied by a sale, a name corrected) refuses nothing.
struct Relies {
    QStringList record;    // of xRecords
    QStringList client;    // of xControls
    bool details = false;  // the stored values as loaded into the grid
};

// The record as the editor showed it, kept so that a change checks, inside its write, that it
// changes that record and none other: sequence numbers move (a renumber gives a sequence a
// number another just left), so the record is held by its rows, never by its numbers.
struct ShownRecord {
    db::AsShown record;  // its row of xRecords: numbers, examination, exclusion mark, result columns
    db::AsShown client;  // its client's row of xControls (null when the client is missing)
    db::AsShown details;  // its stored values as loaded into the grid (null until they are)
    QString name;  // how a refused change names it

    bool isNull() const { return record.isNull(); }
    // Still there and, in what the change relies on, as shown, with the numbers the change is
    // about; reads inside the write.
    db::AsShown::State check(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year,
                             const Relies& relies) const;
    // The same on a connection of its own; a read failure counts as Same (logged), so that what
    // is typed stays on the screen.
    db::AsShown::State check(const QString& resultDb, const Relies& relies) const;
    // What the user reads when a change was refused.
    QString refusal(db::AsShown::State state) const { return db::AsShown::Text(state, name); }
    // What the user reads when the record, read again after a refusal (`refused`), is found
    // removed since (or its row ids moved): that, whatever the refusal said before.
    QString goneText(const QString& refused, db::AsShown::State found) const
    {
        return db::AsShown::StillNamed(found) ? refused : refusal(found);
    }
    // Inside the write: nothing when the change may go on (or no record was shown: a caller
    // without a screen), else why it is refused.
    std::optional<QString> refused(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year,
                                   const Relies& relies) const;
    // Taken again inside the write that changed the record itself, so that a later change of
    // this screen finds it as this write left it (the stored values only when they were held).
    void renew(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year);
};

// The stored values of a record (fileno, seqno, years), as a set of rows, for ShownRecord::details.
db::AsShown ShownDetails(db::Connection& c, qint64 fileNo, qint64 seqNo, int year,
                         const QString& schema = QStringLiteral("main"));

// The record on display and what the panels read of it.
struct RecordView {
    std::array<QString, 11> ClientInfo;  // 1..10
    std::array<QString, 7> ResultInfo;   // 1..6
    QString ClientDisplayName;
    QString ExamList;
    int ExamCount = 0;                   // stops at 255
    QString OrphanCaseNo;
    qint64 CurrentFileNo = 0;
    qint64 SeqNo = 0;
    QString CurrentItemCode;
    QString ClientCivilStatus;
    bool MaleClient = true;
    bool RecordPaid = false;
    QString SlipDateText;                // the receipt's or charge slip's date, "mmmm d, yyyy"
    QString HidText;                     // the stored result
    QString CaseNo;
    QString Doctor;                      // as stored
    QString Designation;
    QString PatientLine;                 // the information panel's client line
    QString Text;                        // the found-record text
    ShownRecord Shown;  // the record's rows as read for this view
};

// One search: the rows of the sequence in the year (one read of xRecords, one of xControls).
// The record; nothing when the sequence has no record in the year; the file and why it could
// not be read when it cannot.
Result<std::optional<RecordView>> FindRecord(const QString& resultDb, int year, qint64 seqNo, const SearchContext& ctx);

// The record shown, read again after a refused change to show it as it is now.
struct RecordNow {
    db::AsShown::State state = db::AsShown::State::Same;  // of the record shown, as this read found it
    // The record of its sequence now (renumbered, by its new number); nothing when it is gone,
    // its file was compacted since, or it moved to another year.
    std::optional<RecordView> record;
};
// One read checks the record shown under its read mark and reads the record of its sequence
// now, with the marks of that read: nothing another workstation writes between the check and
// the rows shown. The file and why it could not be read when it cannot.
Result<RecordNow> FindShownRecord(const QString& resultDb, const ShownRecord& shown, int year, const SearchContext& ctx);

// The signatories a found record names become the current ones (with their licences).
void ApplyRecordSignatories(const RecordView& record, bool laboratory);

// The highest sequence of the file number in the year; nothing when it has none; the
// database's error when it cannot be read.
Result<std::optional<qint64>> PutSeqIfAny(const QString& resultDb, int year, qint64 fileNo);

// The text of the no-record state.
QString NoRecordText(const QString& serverWord, const QString& updateLog);
// The fallback question after a miss on the server in use.
QString OtherServerQuestion(const QString& seqText, bool offlineInUse);
QString ReadFailedText(const QString& serverWord, const QString& error);

// A search box's text as a number: digits only, at most 10, within a long; nothing otherwise.
std::optional<qint64> SearchNumber(const QString& text);

// The working date moved to another year (same month and day); nothing when that day does
// not exist in the year.
std::optional<QDate> DateInYear(const QDate& date, int year);
// The year entry selected for a date: its year within 2000..3000, else 2000.
int YearEntryFor(const QDate& date);

// The refresh button's caption by its width in twips.
QString RefreshCaption(long widthTwips);

// Per-kind texts.
QString KindTitle(int kind);        // title label
QString KindWindowTitle(int kind);  // window title before the version
QString KindEditLabel(int kind);    // the first tray's label once a record is found
// Narrative results only (no detail panel): X-ray, ECG / CT scan, mammogram.
bool NarrativeOnly(int kind);

}  // namespace tarn::results
