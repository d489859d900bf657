#pragma once
// The structured result grid without its window: the result templates (a withadd<n> table per
// template in the workstation's pos.mdb for radiology, pos5.mdb for the laboratory), which
// template a record uses, loading a record's stored values into the template (PutWithRecs),
// the rows the grid shows, and the check and shaping of a typed value by the row's format
// code. The template table is the edit buffer of the record being worked on.

#include "platform/asshown.h"
#include "platform/result.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tarn::results {

// 25 blanks and the degree sign: between a value and the row's normal values.
const QString& NormalValuesMark();

// A stored value without its normal values: the text before the degree sign, trimmed.
QString ValueBeforeMark(const QString& stored);

// Format codes of a template row.
enum FormatCode {
    FmtAny = 0, FmtWhole = 1, FmtOneDecimal = 10, FmtTwoDecimals = 20, FmtThreeDecimals = 30,
    FmtFourDecimals = 40, FmtFiveDecimals = 50, FmtDate = 2, FmtLongDate = 22, FmtLocked = 3,
    FmtYesNo = 4, FmtReactive = 5,
};
bool NumberCode(int code);
bool DateCode(int code);

// Laboratory: 1 static (blank rows keep their normal values), 2 dynamic.
enum LabMode { ModeStatic = 1, ModeDynamic = 2 };

// The six static laboratory templates.
bool StaticTemplate(int templateNo);
// "withadd" + the number.
QString TemplateTable(int templateNo);
// pos5.mdb (laboratory) or pos.mdb (radiology) in the Dummy folder.
QString TemplateDbPath(bool laboratory);
// The template of a radiology kind (2D echo: 7 pedia, 77 adult); -1 for the laboratory.
int RadiologyTemplate(int resultKind, bool pediaEcho);
// The caption prefix a stored laboratory row carries: the template number less 20.
QString LabPrefix(int templateNo);

struct TemplateRow {
    int nums = 0;
    QString fieldz;
    QString valuez;
    int formatz = 0;
    QString ender;
    // The grid's caption column: the caption and one blank.
    QString caption() const { return fieldz + QLatin1Char(' '); }
};

// An entry of the laboratory template list: row 0's caption and the table's number.
struct TemplateEntry {
    QString text;
    int number = 0;
};
// Every withadd table of pos5.mdb with a row 0, sorted by text.
Result<std::vector<TemplateEntry>> LoadLibs(const QString& pos5Path);

// The procedure type of a laboratory code in the library (empty when unknown or unreadable).
QString GetLabProcName(const QString& libraryDb, const QString& code);

// The template list entry of a laboratory record: by the prefix of its first stored caption
// when it has stored rows, else by the procedure type; "MISCELLANEOUS", else entry 0, when
// nothing matches. -1 for an empty list.
int ChooseLabTemplate(const std::vector<TemplateEntry>& entries, const std::optional<QString>& firstStoredCaption,
                      const QString& procedureType);

// The first stored caption of a record (to tell its template), nothing when none is stored.
Result<std::optional<QString>> FirstStoredCaption(const QString& resultDb, qint64 fileNo, qint64 seqNo, int year);

// What a new result presets.
struct NewResultPresets {
    QString hivCertNo;   // template 39 row 9
    QString hivCertExp;  // template 39 row 10, "mm/dd/yyyy" (today when not a date)
};

// Resets the template and loads the record's stored values into it (one write on the template
// file). True when the record has stored rows. loaded: the stored rows as they were read, for
// the save to check that it replaces those and no others.
Result<bool> PutWithRecs(const QString& resultDb, const QString& templateDb, int templateNo, qint64 fileNo, qint64 seqNo,
                         int year, int mode, const NewResultPresets& presets, db::AsShown* loaded = nullptr);

// Empties the values of the six static templates except the given one (-10: all six).
Result<void> CleanStatDyna(const QString& pos5Path, int exceptTemplate);

// The rows the grid shows, by nums; templates 20 and 25 leave out the "(F):" rows for a male
// client and the "(M):" rows for a female one.
Result<std::vector<TemplateRow>> ReadGridRows(const QString& templateDb, int templateNo, bool maleClient);
// Every row of the template, by nums (the normal-value editor).
Result<std::vector<TemplateRow>> ReadTemplateRows(const QString& templateDb, int templateNo, bool withTitle);
// One row's value into the template table.
Result<void> WriteCellValue(const QString& templateDb, int templateNo, int nums, const QString& value);
// A row of the normal-value editor (caption, format, normal values, and its number).
Result<void> WriteTemplateRow(const QString& templateDb, int templateNo, int oldNums, const TemplateRow& row);

// The check and shaping of a typed value.
struct CellContext {
    bool laboratory = true;
    int mode = ModeStatic;
    int templateNo = 21;
    QString templateName;
    TemplateRow row;               // the row edited (its code and normal values)
    bool templateHasRows = true;
    std::function<QString()> nextHivSerial;  // GetHIVNewNo; empty text: none
};
// The new cell text, or nothing when the edit is refused.
std::optional<QString> CheckCellValue(const CellContext& c, const QString& typed);
// A pick from the list shaped for the cell; nothing when refused or when nothing is written.
std::optional<QString> ShapePickedValue(const CellContext& c, const QString& picked);
// The yes/no and reactive toggles (cell button of codes 4 and 5).
QString ToggleCell(int code, const QString& text);
// The number formats by code: "5.5" → "5.50" for code 20.
std::optional<QString> FormatByCode(int code, const QString& text);
// Is the text a number / a date as the platform reads them (thousands separators allowed)?
std::optional<double> ReadNumber(const QString& text);
// The HIV certificate's serial row.
bool HivTemplate(const QString& templateName);
// The first number past the HIV certificate serials (the last one is 999,999, "0999999").
inline constexpr qint64 kHivSerialEnd = 1000000;
// The normal-values line under the grid.
QString NormalValuesLine(int templateNo, int resultKind, int nums, const QString& ender);
// The normal-value editor's format cycle: 0, 1, 10, 20, 30, 40, 50, 2, 22, 4, 5, 3, back to 0;
// any other code gives 0.
int NextFormatCode(int code);
// The legend of the format codes the normal-value editor shows.
QString FormatLegend();
// The next row after Enter: index into rows, skipping a locked row; wraps to the first.
int NextRowAfterEnter(const std::vector<TemplateRow>& rows, int current);

}  // namespace tarn::results
