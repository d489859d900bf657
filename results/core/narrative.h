#pragma once
// The narrative side of a record without its window: the pop-up lists of the information
// panel (values already used, the client's history, the narrative templates), the template
// store (yTemplate), the licence numbers typed on the panel, and the save of the panel into
// xRecords, xControls and the marker rows of xDetails. Each function returns its outcome for
// the screen to show; every write is one transaction.

#include "platform/result.h"
#include "results/core/search.h"

#include <QDate>
#include <QString>
#include <vector>

namespace tarn::results {

// PopupSource: which pop-up is or was last open.
enum PopSource { PopReferrer = 0, PopDoctor = 2, PopDesignation = 3, PopHistory = 4, PopAllHistory = 10,
                 PopTemplates = 20 };

struct PopRow {
    QString valuez;  // the value, the first 255 characters of a result, the template key
    QString value1;  // history: the code; templates: the first 255 characters of the text
    QString value2;  // history: the description
    qint64 key = 0;  // history: the row of xRecords the line stands for
};

// The rows of a pop-up from the result database (fileNo and itemCode for the histories); the
// database's error when it cannot be read.
Result<std::vector<PopRow>> ReadPopup(const QString& resultDb, int source, qint64 fileNo, const QString& itemCode);
// Column 0's caption of a pop-up.
QString PopupCaption(int source, bool laboratory, int kind, const QString& clientName);
QString EmptyPopupText(int source);

// A history line picked: the whole result of the row the line stands for, only when that row
// belongs to the client (fileNo); the line's shown text otherwise. The database's error when
// it cannot be read.
Result<QString> PickHistory(const QString& resultDb, const PopRow& row, qint64 fileNo);
// A template picked: its whole text; the line's shown text when it is gone.
Result<QString> PickTemplate(const QString& resultDb, const PopRow& row);

// Saving a template. The key is stored cleaned (apostrophes as backticks, spaces collapsed),
// the text with its apostrophes as backticks. overwrite: the rows of the key go first. Gives
// the key as stored; why nothing was stored when it was not.
inline const QString kBlankTemplate = QStringLiteral("Result field is empty. System can not save a blank template.");
QString TemplateExistsQuestion(const QString& key);
Result<QString> SaveTemplate(const QString& resultDb, const QString& key, const QString& text, bool overwrite);
// The notice after the template of the (stored) key was saved.
QString TemplateSavedText(const QString& key);
QString DeleteTemplateQuestion(const QString& key);
// Deletes the template; why it was not deleted when the database cannot be written.
Result<> DeleteTemplate(const QString& resultDb, const QString& key);

// Licence numbers typed on the panel (laboratory): the input box's question, and the answer
// kept for the person (cleaned, at most 20 characters). medtech: the doctor field's person,
// else the designation field's pathologist. Empty answers change nothing.
QString LicencePrompt(const QString& person);
QString StoredLicence(bool medtech, const QString& person);
void SetLicence(bool medtech, const QString& person, const QString& answer);

// The panel as it is saved.
struct NarrativeFields {
    QString referrer;
    QString dateText;
    QString doctor;
    QString designation;
    QString result;
    QString agent;
    QString age;
    // The client's age the panel showed: it is written only when the user changed what the box
    // showed of it (AgeChanged), so that an age another workstation wrote since (a sale after a
    // birthday) is kept and an age in months or days is never read back as years. Empty:
    // nothing shown (written whenever the box holds a number).
    QString ageShown;
    // Whether the save writes the client's age.
    bool writesAge() const;
};
// The age box holds three characters: an age stored in months or days shows cut ("10 M" as
// "10 "), and a number in it is read as a whole number.
inline constexpr int kAgeBoxLength = 3;
// Whether the box's text is another age than the box showed for the stored age: numbers
// compare as numbers ("035" is "35", "10" is the "10 " of "10 M"), other texts as text.
bool AgeChanged(const QString& box, const QString& stored);
// What the save relies on of the record shown: the record's narrative columns it writes, and
// the client's age when it writes that.
Relies NarrativeRelies(const NarrativeFields& fields);
inline const QString kOnlyDates = QStringLiteral("Only date values are allowed here.");
// The encoding date as typed ("mm/dd/yyyy", "mmmm d, yyyy" or ISO); invalid when none.
QDate EncodingDate(const QString& text);
// Stores the panel for the record (fileNo, seqNo, year) of the kind: the client's age, the
// record's narrative columns (excluded rows untouched) and, for radiology, the marker rows
// ("Lock Result?" for X-ray, ECG / CT scan and mammogram; "Presentation: " for an ultrasound
// without details). All of it or nothing. Why nothing was stored when it was not: kOnlyDates
// when the encoding date is no date (EncodingDate), what it relies on of the record shown
// changed at another workstation (shown's refusal), else the database's refusal.
Result<> SaveNarrative(const QString& resultDb, int kind, bool laboratory, qint64 fileNo, qint64 seqNo, int year,
                       const NarrativeFields& fields, const ShownRecord& shown = {});

// After a laboratory save: the panel's two people become the current signatories, the
// pathologist is remembered (Options\xPathologist) and titles, licences and the certificate
// are read again for them.
void TakeLabSignatories(const QString& doctor, const QString& designation);

}  // namespace tarn::results
