#pragma once
// Storing and clearing a structured result, and the values the detail panel computes or
// offers: the record's xDetails rows replaced in one write with the signatories in xRecords,
// the delete, the LDL row of template 20, the next HIV certificate serial, the pick lists of
// earlier values, physicians and signatories, and the date of result encoding.

#include "platform/db.h"
#include "platform/result.h"
#include "results/core/resultgrid.h"
#include "results/core/search.h"

#include <QDate>
#include <QString>
#include <vector>

namespace tarn::results {

struct SaveRequest {
    int resultKind = 4;
    bool laboratory = true;
    qint64 fileNo = 0;
    qint64 seqNo = 0;
    int year = 0;
    int templateNo = 21;
    QString templateName;
    bool pediaEcho = false;           // 2D echo on the pedia entry: captions marked "*"
    int mode = ModeStatic;
    std::vector<TemplateRow> rows;    // the rows on the grid, in its order
    QString medtechName;              // laboratory: written into the record
    QString pathologistName;
    bool signRecord = true;           // laboratory: the signatories go into the record (a save)
    // The record as the editor showed it and its stored values as loaded into the grid; the
    // save replaces those or nothing. Null: a record no screen showed (not checked).
    ShownRecord shown;
};

struct SaveOutcome {
    int stored = 0;        // rows the record's values hold from this save
    bool emptyTemplate = false;  // the template had no rows: nothing was touched
    ShownRecord shown;  // the record as this save left it
};

// The caption a row is stored with: the prefix of the kind and template, the caption, a blank.
QString StoredCaption(const SaveRequest& r, const TemplateRow& row);
// Which rows a save stores (template 24 and 28 keep empty values; 28 in dynamic mode by groups).
std::vector<TemplateRow> RowsToStore(int templateNo, int mode, const std::vector<TemplateRow>& rows);

// A row of a record's stored values as a save wants it.
struct StoredRow {
    int nums = 0;
    QString fieldz;
    QString valuez;
};
// Inside the caller's write: the record's stored values become these rows. A row stored
// already with the row number, caption and value keeps its row; a changed caption or value is
// written into the row of its number; only rows that are new are added and only rows that went
// are removed, so a save of the same values writes nothing and another workstation that showed
// the record finds it as it was.
void StoreDetails(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year,
                  const std::vector<StoredRow>& rows);

// What the save relies on of the record shown: the stored values it replaces, the client's
// sex (which rows of templates 20 and 25 the grid shows) and, when it signs the record, the
// signatories it overwrites. Its "ENCODING OF RESULT COMPLETED." goes only into a result that
// is empty as the write finds it, so the result text is not relied on.
Relies SaveRelies(const SaveRequest& r);
// One write: the record's stored values become the selected rows (StoreDetails), and in the
// laboratory the record gets its signatories (and "ENCODING OF RESULT COMPLETED." for an empty
// result). A failure leaves the earlier result. A template without rows touches nothing. The
// HIV certificate's serial is refused when another result holds it; its row 9 and 10 are kept
// as the technologist's certificate settings after the write. Refused, writing nothing, when
// what it relies on of the record shown changed at another workstation (r.shown's refusal).
Result<SaveOutcome> SaveStructured(const QString& resultDb, const SaveRequest& r);

// The delete relies on the stored values and the result text it empties.
Relies DeleteRelies();
// The record's stored values and result text removed, in one write; refused as the save is
// when what it relies on changed. The record as the write left it.
Result<ShownRecord> DeleteStructured(const QString& resultDb, qint64 fileNo, qint64 seqNo, int year,
                                     const ShownRecord& shown = {});

// The next HIV certificate serial: the highest stored row 9 of the HIV template plus one, as
// seven digits; empty when the series (up to 999,999) is used up.
Result<QString> GetHIVNewNo(const QString& labResDb);
// The record (other than this one) that already holds the serial, if any.
Result<bool> HivSerialTaken(const QString& labResDb, const QString& serial, qint64 fileNo, qint64 seqNo, int year);

// Row 7 of template 20 from rows 2 to 6: CHO - (TRY + ...)/2.2 - HDL, "0.00"; written into the
// template. Values are read up to the degree sign.
Result<void> ComputeLDL(const QString& pos5Path, int mode);
// The computation alone, from the five values (0 when not numeric); empty when all are 0.
QString LdlValue(const std::array<QString, 5>& rows2to6);

// A pick list: the entries and the one preselected.
struct PickList {
    QStringList entries;
    std::vector<qint64> licences;  // physicians: the licence number per entry (0 none)
    int selected = -1;
};
inline constexpr int kPickMedtechs = 200;
inline constexpr int kPickPathologists = 201;
// PutPopList's data: kind = template number less 20 (earlier values of row R), 200 medical
// technologists, 201 pathologists; 19 with row 7 the physicians of the library.
Result<PickList> PutPopList(const QString& labResDb, const QString& libraryDb, int kind, int row,
                            const QString& cellText);

// The date of result encoding relies on the date it overwrites.
Relies EncodingDateRelies();
// The date of result encoding written into the record (rows not marked excluded); refused as
// the save is when what it relies on changed. The record as the write left it.
Result<ShownRecord> SetEncodingDate(const QString& labResDb, qint64 fileNo, qint64 seqNo, int year, const QDate& date,
                                    const ShownRecord& shown = {});

}  // namespace tarn::results
