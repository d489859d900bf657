#pragma once
// The result print road without its windows: the record on display staged into the local
// print file temp7 (PutPrintDatas), the choice of the report file (laboratory: by the template's
// name in printdef's resultdef, imaging: by report number), the window titles, the paid rule's
// texts, the ID picture prepared in process, and which 2D echo template a stored result used.
// Nothing here shows anything; results/ui/resultprint.h runs the reports and shows the boxes.

#include "platform/result.h"
#include "results/core/search.h"

#include <QString>
#include <optional>

namespace tarn::results {

// What the staging needs to know beyond the record: the template on the grid (laboratory and
// 2D echo; -1 when none) and its list text.
struct StagingContext {
    int resultKind = 4;
    bool laboratory = true;
    int templateNo = -1;
    QString templateName;
    // Imaging: the signatory and designation the editor shows for the record; the form prints
    // them where a record with stored structured values names none (its narrative side never
    // saved). A record without stored values prints its own (none before its first save).
    QString signatory = {};
    QString designation = {};
};

// Fills temp7's xRecords and xDetails for one record (every earlier staged row goes), all in
// one write: the record's rows (those not marked excluded), its structured values, the client's
// print columns, and for the laboratory the licence line, the two signatories' titles (from
// the session) and the values split from their normal values. The result database is only read.
Result<void> PutPrintDatas(const QString& resultDb, const QString& temp7Path, qint64 fileNo, qint64 seqNo,
                           int year, const RecordView& record, const StagingContext& ctx);

// The visit text of the staged record: "Charge to <company> on <slip date>" for a charge,
// else "<visit type or Examined> on <slip date>".
QString VisitText(const QString& csno, const QString& company, const RecordView& record);
// The company a charge slip ("AR" + seven digits) is billed to, as the chart of accounts names
// it; "UKNOWN COMPANY" when the books name none. The books and the chart are only read.
Result<QString> GetChargeCompany(const QString& chargeSlip);

// "Lic. No.: " + number padded with blanks to 20 characters, twice (pathologist, medtech).
// A longer number is kept whole.
QString LicenceLine(const QString& pathologistLicNo, const QString& medtechLicNo);

// Templates whose staged values are split at the normal-values mark (the value before it, the
// normal values after it) and whose captions keep one prefix character.
bool SplitsNormalValues(int templateNo);
// A stored value split at its first degree sign, both halves trimmed.
struct SplitValue {
    QString value;
    QString normal;
};
SplitValue SplitAtMark(const QString& stored);

// The report file of a laboratory template: the resultdef row of the name (dynamic mode: the
// name followed by "D"), its PIC variant for the six ID-picture sections when the picture is
// wanted; NORESULT.rpt when no row names one.
struct LabReportChoice {
    QString reportFile;       // a file name in the Dummy folder
    QString formula;          // the caller's formula
    QString fallbackFormula;  // what NORESULT.rpt shows when reportFile cannot be run
    bool fromDefinition = false;  // false: NORESULT.rpt already
};
Result<LabReportChoice> ChooseLabReport(const QString& printDefDb, const QString& templateName, bool dynamicMode,
                                        bool idPicture, const QString& formula);
inline const QString kNoResultReport = QStringLiteral("NORESULT.rpt");

// The six laboratory sections printed with the client's ID picture.
bool IdPictureSection(const QString& templateName);

// The imaging report numbers and their files.
QString ImagingReportFile(int reportNumber);

// The imaging report of the record on display: nothing (2D echo detail print of an unknown
// template), or the report number and its formula.
struct ImagingChoice {
    int reportNumber = 0;  // 0: nothing is printed
    QString formula;
};
struct ImagingRequest {
    int resultKind = 1;
    QString printFormat;        // ultrasound: the print format list's text ("DEFAULT FORMAT" …)
    bool detailedUltrasound = false;  // ultrasound in the default format: report 20 instead of 2
    int printTray = 1;          // 2D echo: 2 prints the detail (by AdultEcho)
    int adultEcho = 3;          // AdultEcho of the record (2D echo detail print only)
    QString examList;           // ECG / CT scan: "CT-SCAN" alone prints the CT scan form
};
ImagingChoice ChooseImagingReport(const ImagingRequest& r);
// The ultrasound print formats in list order; the first is the default.
const QStringList& UltrasoundPrintFormats();

// Which 2D echo template the stored values were written with: 1 pedia (captions marked "*"),
// 2 adult, 3 none stored or the database cannot be read.
int AdultEcho(const QString& echoDb, qint64 fileNo, qint64 seqNo, int year);

// Window titles of the report window.
QString ImagingWindowTitle(int resultKind, const QString& versionText);
QString LabWindowTitle(const QString& templateName, const QString& versionText);
// The formula of a laboratory print: "aAqor='<template name>'".
QString LabFormula(const QString& templateName);

// The paid rule's warning.
QString UnpaidWarning();

// The ID picture of a client: the picture file on the online copy, or empty.
QString ClientPicturePath(const QString& serverPath, const QString& accountNumber);
// myidpic.jpg in the Dummy folder made from the client's picture, or from the neutral picture
// myorigp.jpg when the client has none (made when missing). Scaled to the report's square.
Result<void> PrepareIdPicture(const QString& dummyDir, const QString& clientPicture);
// Removes myidpic.jpg so that a print without the picture never shows an earlier client's.
void DropIdPicture(const QString& dummyDir);
inline const QString kIdPictureFile = QStringLiteral("myidpic.jpg");
inline const QString kNeutralPictureFile = QStringLiteral("myorigp.jpg");

}  // namespace tarn::results
