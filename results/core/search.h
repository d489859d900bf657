#pragma once
// The examination record search of the result editor without its window: a record found by
// its year and sequence number in the result database of the kind, the facts the editor
// shows and keeps about it, and the small rules of the search strip. Rows marked with the
// exclusion sign are listed but never become the record.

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
};

// One search: the rows of the sequence in the year (one read of xRecords, one of xControls).
// The record; nothing when the sequence has no record in the year; the file and why it could
// not be read when it cannot.
Result<std::optional<RecordView>> FindRecord(const QString& resultDb, int year, qint64 seqNo, const SearchContext& ctx);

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
