/*
 * Prepares the result template tables (withadd plus the template number) in the template database,
 * lists them, and turns what is typed or picked into the stored cell text. PutWithRecs fills a
 * template's valuez either from the record's stored rows or with blank defaults, all in one write.
 * CheckCellValue and ShapePickedValue then shape each edit into the value, the normal-values mark
 * and the row's ender, or refuse it, before WriteCellValue writes it. Format codes decide how a
 * value is read and printed, and NextFormatCode cycles them. Rows with format 3 are never written
 * by the loading or emptying steps.
 */
#include "resultgrid.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "results/core/printdata.h"
#include "results/core/search.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace tarn::results {

namespace {

// The normal-values mark ends with this sign, so cutting at it keeps only the value part of a
// stored text.
const QString kDegree = QString(QChar(0x00B0));
// A value ending in these three characters asks for the value without its normal values; the three
// characters are cut off.
const QString kEllipsis = QStringLiteral("...");
const QString kNoOva = QStringLiteral("NO OVA NOR INTESTINAL PARASITE SEEN.");

QString failText(const db::DbError& e)
{
    return QStringLiteral("The result template could not be read or written: %1").arg(e.message);
}

// Apostrophes become backticks and the text is trimmed, as every typed value is.
QString quoteTrim(const QString& t)
{
    QString out = t;
    out.replace(QLatin1Char('\''), QLatin1Char('`'));
    return out.trimmed();
}

// Templates whose blank keeps no normal values in static mode, and those that add normal
// values only when the row has some.
bool groupP(int t)
{
    return t == 25 || t == 28 || t == 29 || t == 30 || t == 39;
}
bool groupR(int t)
{
    return (t >= 31 && t <= 34) || t == 39;
}

// Tries the short date first, then any form the dates module reads, then the month-name form that
// long dates are printed in; nullopt when none reads.
std::optional<QDate> readDate(const QString& text)
{
    if (const auto d = dates::ParseShortDate(text.trimmed()))
        return d;
    const QDate d = dates::ParseAny(text.trimmed());
    if (d.isValid())
        return d;
    const QDate l = QLocale(QLocale::English).toDate(text.trimmed(), QStringLiteral("MMMM d, yyyy"));
    if (l.isValid())
        return l;
    return std::nullopt;
}

TemplateRow rowOf(const db::Row& r)
{
    TemplateRow t;
    t.nums = int(r.integer(QStringLiteral("nums")));
    t.fieldz = r.text(QStringLiteral("fieldz"));
    t.valuez = r.text(QStringLiteral("valuez"));
    t.formatz = int(r.integer(QStringLiteral("formatz")));
    t.ender = r.text(QStringLiteral("ender"));
    return t;
}

}  // namespace

// 25 blanks and then the degree sign, 26 characters in all. Built once because every shaped value
// and every static blank uses it.
const QString& NormalValuesMark()
{
    static const QString mark = QString(25, QLatin1Char(' ')) + QChar(0x00B0);
    return mark;
}

// SplitAtMark cuts at the first degree sign and trims, so the blanks of the mark never reach the
// value.
QString ValueBeforeMark(const QString& stored)
{
    return SplitAtMark(stored).value;
}

bool NumberCode(int c)
{
    return c == FmtWhole || c == FmtOneDecimal || c == FmtTwoDecimals || c == FmtThreeDecimals ||
           c == FmtFourDecimals || c == FmtFiveDecimals;
}

bool DateCode(int c)
{
    return c == FmtDate || c == FmtLongDate;
}

// The same six templates that CleanStatDyna empties.
bool StaticTemplate(int t)
{
    return t == 20 || t == 23 || t == 25 || t == 28 || t == 29 || t == 30;
}

// For example, template 24 gives table withadd24.
QString TemplateTable(int t)
{
    return QStringLiteral("withadd%1").arg(t);
}

// Laboratory templates live in the Pos5 database and imaging templates in the Pos database.
QString TemplateDbPath(bool laboratory)
{
    return files::Path(laboratory ? files::Db::Pos5 : files::Db::Pos);
}

// Kind 3 has two templates, chosen by pediaEcho. Kind 4 and any unlisted kind give -1.
int RadiologyTemplate(int kind, bool pediaEcho)
{
    switch (kind) {
    case 1: return 5;
    case 2: return 6;
    case 3: return pediaEcho ? 7 : 77;
    case 5: return 9;
    case 6: return 10;
    default: return -1;
    }
}

// For example, 24 gives "4". ChooseLabTemplate reads these leading digits back from a stored
// caption and adds 20.
QString LabPrefix(int t)
{
    return QString::number(t - 20);
}

// The template number is taken from the last two characters of the table name. A table such as
// withadd5, whose last two are "d5", fails toInt and is skipped. Tables without a title row (nums
// 0) are also skipped.
Result<std::vector<TemplateEntry>> LoadLibs(const QString& pos5Path)
{
    std::vector<TemplateEntry> out;
    try {
        db::Connection c = db::Connection::open(pos5Path, true);
        const auto tables = c.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'withadd%'"));
        for (const db::Row& t : tables) {
            const QString name = t.text(QStringLiteral("name"));
            bool ok = false;
            const int number = name.right(2).toInt(&ok);
            if (!ok)
                continue;
            const auto title = c.first(QStringLiteral("SELECT fieldz FROM \"%1\" WHERE nums = 0").arg(name));
            if (title)
                out.push_back({title->text(QStringLiteral("fieldz")), number});
        }
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "template list not read:" << e.message;
        return Fail(failText(e));
    }
    // The sort is stable, so titles equal apart from case keep the order the tables were listed
    // in.
    std::stable_sort(out.begin(), out.end(), [](const TemplateEntry& a, const TemplateEntry& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// Gives an empty text both for an unknown code and for a database error; the error is only logged.
QString GetLabProcName(const QString& libraryDb, const QString& code)
{
    try {
        db::Connection c = db::Connection::open(libraryDb, true);
        const auto r = c.first(QStringLiteral("SELECT typedesc FROM xLabCode WHERE code = ?"), {code});
        return r ? r->text(QStringLiteral("typedesc")) : QString();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "procedure type not read:" << e.message;
        return {};
    }
}

// Returns an index into entries, not a template number. A stored caption "4 Hemoglobin" reads "4"
// from "4 " and looks for template 24; a caption without leading digits looks for 20. Without a
// caption, the procedure type is matched case-insensitively. Failing both, the MISCELLANEOUS entry
// is used, and otherwise the first entry.
int ChooseLabTemplate(const std::vector<TemplateEntry>& entries, const std::optional<QString>& firstStoredCaption,
                      const QString& procedureType)
{
    if (entries.empty())
        return -1;
    auto find = [&](auto pred) -> int {
        for (size_t i = 0; i < entries.size(); ++i)
            if (pred(entries[i]))
                return int(i);
        return -1;
    };
    int found = -1;
    if (firstStoredCaption) {
        // The leading digits of the first two characters: the template number less 20.
        static const QRegularExpression digits(QStringLiteral("^\\d+"));
        const auto m = digits.match(firstStoredCaption->left(2));
        const int number = 20 + (m.hasMatch() ? m.captured(0).toInt() : 0);
        found = find([&](const TemplateEntry& e) { return e.number == number; });
    } else {
        found = find([&](const TemplateEntry& e) {
            return QString::compare(e.text, procedureType, Qt::CaseInsensitive) == 0;
        });
    }
    if (found >= 0)
        return found;
    found = find([](const TemplateEntry& e) { return e.text.toUpper() == QLatin1String("MISCELLANEOUS"); });
    return found >= 0 ? found : 0;
}

// Returns an empty optional when the record has no stored rows; only a database error fails.
Result<std::optional<QString>> FirstStoredCaption(const QString& resultDb, qint64 fileNo, qint64 seqNo, int year)
{
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        const auto r = c.first(QStringLiteral("SELECT fieldz FROM xDetails WHERE fileno = ? AND seqno = ? AND years = ? "
                                              "ORDER BY nums, rowid LIMIT 1"),
                               {fileNo, seqNo, year});
        if (!r)
            return std::optional<QString>();
        return std::optional<QString>(r->text(QStringLiteral("fieldz")));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "stored values not read:" << e.message;
        return Fail(QStringLiteral("The stored result could not be read: %1").arg(e.message));
    }
}

// Returns true when the record had stored rows and false when blank defaults were laid down. The
// rows read are also handed to loaded when it is given. All template updates share one
// transaction, so a failure leaves the template as it was.
Result<bool> PutWithRecs(const QString& resultDb, const QString& templateDb, int templateNo, qint64 fileNo, qint64 seqNo,
                         int year, int mode, const NewResultPresets& presets, db::AsShown* loaded)
{
    const QString mark = NormalValuesMark();
    const bool isStatic = StaticTemplate(templateNo);
    const bool staticMode = mode == ModeStatic;
    std::vector<std::pair<int, QString>> stored;
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        // The values loaded are the rows kept as loaded: one read gives both.
        const db::AsShown rows = ShownDetails(c, fileNo, seqNo, year);
        for (const QVariantList& r : rows.rows())  // row id, nums, fieldz, valuez
            stored.emplace_back(r.value(1).toInt(), r.value(3).isNull() ? QString() : r.value(3).toString());
        if (loaded)
            *loaded = rows;
    } catch (const db::DbError& e) {
        // The load still ends: the record is loaded as a new result and the screen says why.
        qCWarning(lcDb) << "stored values not read:" << e.message;
        return Fail(QStringLiteral("The stored result could not be read: %1").arg(e.message));
    }
    try {
        const QString table = QStringLiteral("{tp}.") + TemplateTable(templateNo);
        db::WriteTx tx(QStringLiteral("tp"), templateDb);
        if (!stored.empty()) {
            // Every writable row is reset first, so rows the record never stored do not keep the
            // previous record's values.
            if (isStatic && staticMode)
                tx.exec(QStringLiteral("UPDATE %1 SET valuez = ? || IFNULL(ender, '') WHERE formatz IS NOT 3").arg(table), {mark});
            else
                tx.exec(QStringLiteral("UPDATE %1 SET valuez = '' WHERE formatz IS NOT 3").arg(table));
            for (const auto& [nums, value] : stored) {
                QString v = value;
                if (isStatic && staticMode && v.isEmpty())
                    continue;
                // In a static template outside static mode, a stored value with nothing before the
                // mark shows as empty, except rows 5 and up of template 23, which keep it.
                if (isStatic && !staticMode && v.startsWith(mark) && !(templateNo == 23 && nums >= 5))
                    v.clear();
                tx.exec(QStringLiteral("UPDATE %1 SET valuez = ? WHERE nums = ? AND formatz IS NOT 3").arg(table), {v, nums});
            }
        } else {
            const auto rows = tx.rows(QStringLiteral("SELECT nums, valuez, ender FROM %1 WHERE formatz IS NOT 3 "
                                                     "AND nums BETWEEN 0 AND 100").arg(table));
            for (const db::Row& r : rows) {
                const int nums = int(r.integer(QStringLiteral("nums")));
                const QString value = r.text(QStringLiteral("valuez"));
                QString v = value;
                // Non-static templates start empty, apart from three presets. Template 24 row 37
                // gets the fixed no-ova text followed by the mark and no ender. Template 39 rows 9
                // and 10 get the certificate number and its expiry, with today used when the
                // expiry cannot be read.
                if (!isStatic) {
                    v.clear();
                    if (templateNo == 24 && nums == 37)
                        v = kNoOva + mark;
                    else if (templateNo == 39 && nums == 9)
                        v = presets.hivCertNo;
                    else if (templateNo == 39 && nums == 10) {
                        const auto d = readDate(presets.hivCertExp);
                        v = dates::ShortDate(d ? *d : clock::Today());
                    }
                } else if (staticMode || (templateNo == 23 && nums >= 5)) {
                    if (value.isEmpty())
                        v = mark + r.text(QStringLiteral("ender"));
                } else if (value.startsWith(mark)) {
                    v.clear();
                }
                // Only rows whose text changed are written.
                if (v != value)
                    tx.exec(QStringLiteral("UPDATE %1 SET valuez = ? WHERE nums = ? AND formatz IS NOT 3").arg(table), {v, nums});
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "template not loaded:" << e.message;
        return Fail(failText(e));
    }
    return !stored.empty();
}

// Leaves exceptTemplate's values in place so the template being loaded is not cleared. Rows with
// format 3 keep their captions. All tables are emptied in one transaction or none are.
Result<void> CleanStatDyna(const QString& pos5Path, int exceptTemplate)
{
    try {
        db::WriteTx tx(QStringLiteral("tp"), pos5Path);
        for (int t : {20, 23, 25, 28, 29, 30})
            if (t != exceptTemplate)
                tx.exec(QStringLiteral("UPDATE {tp}.%1 SET valuez = '' WHERE formatz IS NOT 3").arg(TemplateTable(t)));
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "static templates not emptied:" << e.message;
        return Fail(failText(e));
    }
}

// For templates 20 and 25, rows for the other sex are hidden: captions ending "(F):" for a male
// client and "(M):" otherwise, after trimming and ignoring case. A read failure passes through as
// it is.
Result<std::vector<TemplateRow>> ReadGridRows(const QString& templateDb, int templateNo, bool maleClient)
{
    auto all = ReadTemplateRows(templateDb, templateNo, true);
    if (!all || (templateNo != 20 && templateNo != 25))
        return all;
    std::vector<TemplateRow> out;
    const QString hidden = maleClient ? QStringLiteral("(F):") : QStringLiteral("(M):");
    for (const TemplateRow& r : all.value())
        if (!r.fieldz.trimmed().endsWith(hidden, Qt::CaseInsensitive))
            out.push_back(r);
    return out;
}

// Row 0 is the template's title; withTitle false leaves it out.
Result<std::vector<TemplateRow>> ReadTemplateRows(const QString& templateDb, int templateNo, bool withTitle)
{
    std::vector<TemplateRow> out;
    try {
        db::Connection c = db::Connection::open(templateDb, true);
        for (const db::Row& r : c.rows(QStringLiteral("SELECT nums, fieldz, valuez, formatz, ender FROM %1 %2 ORDER BY nums")
                                           .arg(TemplateTable(templateNo),
                                                withTitle ? QString() : QStringLiteral("WHERE nums <> 0"))))
            out.push_back(rowOf(r));
    } catch (const db::DbError& e) {
        // A missing template is a grid without rows; every edit is then refused.
        qCWarning(lcDb) << "template rows not read:" << e.message;
        return Fail(failText(e));
    }
    return out;
}

// Writes every row with that nums, whatever its format; CheckCellValue is what refuses locked
// rows.
Result<void> WriteCellValue(const QString& templateDb, int templateNo, int nums, const QString& value)
{
    try {
        db::WriteTx tx(QStringLiteral("tp"), templateDb);
        tx.exec(QStringLiteral("UPDATE {tp}.%1 SET valuez = ? WHERE nums = ?").arg(TemplateTable(templateNo)), {value, nums});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "cell not written:" << e.message;
        return Fail(failText(e));
    }
}

// Matched by oldNums, so the row can be renumbered. valuez is left unchanged.
Result<void> WriteTemplateRow(const QString& templateDb, int templateNo, int oldNums, const TemplateRow& row)
{
    try {
        db::WriteTx tx(QStringLiteral("tp"), templateDb);
        tx.exec(QStringLiteral("UPDATE {tp}.%1 SET nums = ?, fieldz = ?, formatz = ?, ender = ? WHERE nums = ?")
                    .arg(TemplateTable(templateNo)),
                {row.nums, row.fieldz, row.formatz, row.ender, oldNums});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "template row not written:" << e.message;
        return Fail(failText(e));
    }
}

// Commas are treated as group separators, so "1,234.5" reads as 1234.5. Blank or unreadable text
// gives nullopt.
std::optional<double> ReadNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// nullopt means the text does not fit the code. Empty text and the bare ellipsis pass through
// unchanged. Decimals are code/10, so code 20 turns "1234.567" into "1,234.57" with US grouping,
// which ReadNumber reads back.
std::optional<QString> FormatByCode(int code, const QString& text)
{
    if (text.isEmpty() || text == kEllipsis)
        return text;
    if (DateCode(code)) {
        const auto d = readDate(text);
        if (!d)
            return std::nullopt;
        return code == FmtDate ? dates::ShortDate(*d) : dates::LongDate(*d);
    }
    if (NumberCode(code)) {
        const auto v = ReadNumber(text);
        if (!v)
            return std::nullopt;
        const int decimals = code == FmtWhole ? 0 : code / 10;
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(*v, 'f', decimals);
    }
    return text;
}

bool HivTemplate(const QString& templateName)
{
    return templateName.toUpper() == QLatin1String("HIV");
}

// nullopt refuses the edit. That happens when the template has no rows, the row is locked, or the
// value does not read for its code. A serial of 1234 is stored as "0001234". When nextHivSerial is
// not set, the serial becomes empty.
std::optional<QString> CheckCellValue(const CellContext& c, const QString& typed)
{
    const int code = c.row.formatz;
    if (!c.templateHasRows || code == FmtLocked)
        return std::nullopt;
    QString t = typed;
    if (c.laboratory && code == FmtWhole && c.row.nums == 9 && HivTemplate(c.templateName)) {
        // The certificate's serial: six digits written as seven; a number past the series
        // (1,000,000 and up), or nothing, takes the next free serial.
        const auto v = ReadNumber(t);
        if (!t.isEmpty() && t != kEllipsis && !v)
            return std::nullopt;
        if (v && *v >= 0 && *v < double(kHivSerialEnd))
            t = QStringLiteral("%1").arg(qint64(*v), 7, 10, QLatin1Char('0'));
        else
            t = c.nextHivSerial ? c.nextHivSerial() : QString();
    } else {
        const auto f = FormatByCode(code, t);
        if (!f)
            return std::nullopt;
        t = *f;
    }
    // A pasted value that still carries its normal values keeps only the part before the degree
    // sign.
    if (const qsizetype at = t.indexOf(kDegree); at >= 0)
        t = t.left(at).trimmed();

    const QString q = quoteTrim(t);
    // d is the text without its last three characters, the ellipsis when blank is true.
    const QString d = quoteTrim(t.left(std::max<qsizetype>(0, t.size() - 3)));
    const QString m = NormalValuesMark();
    const QString n = c.row.ender;
    const bool blank = t.endsWith(kEllipsis);
    const int tp = c.templateNo;
    // Imaging values never carry the mark.
    if (!c.laboratory)
        return blank ? d : q;
    // In dynamic mode, emptied cells store nothing at all. Example: template 24, ender "4.0-5.5",
    // typed "5.1" gives "5.1", the 26-character mark, then "4.0-5.5".
    if (c.mode == ModeDynamic) {
        if (blank)
            return d;
        if (q.isEmpty())
            return QString();
        if (groupR(tp))
            return n.isEmpty() ? q : q + m + n;
        return q + m + n;
    }
    // In static mode even an empty value keeps the mark and ender, except in group R when the
    // ender is empty.
    if (blank)
        return groupP(tp) ? d : d + m + n;
    if (groupR(tp))
        return n.isEmpty() ? q : q + m + n;
    return q + m + n;
}

// Unlike CheckCellValue, a picked value is checked but not reformatted, and it is not cut at a
// degree sign. nullopt means nothing is written, as for an empty pick in dynamic mode.
std::optional<QString> ShapePickedValue(const CellContext& c, const QString& picked)
{
    const int code = c.row.formatz;
    const QString e = picked;
    if (!e.isEmpty() && e != kEllipsis) {
        if (DateCode(code) && !readDate(e))
            return std::nullopt;
        if (NumberCode(code) && !ReadNumber(e))
            return std::nullopt;
    }
    const QString q = quoteTrim(e);
    const QString m = NormalValuesMark();
    const QString n = c.row.ender;
    const int tp = c.templateNo;
    QString v;
    if (q.endsWith(kEllipsis)) {
        const QString cut = q.left(q.size() - 3);
        // This list matches groupP without template 39, so an ellipsis pick in template 39 keeps
        // the mark and ender.
        if (c.mode == ModeDynamic || tp == 25 || tp == 28 || tp == 29 || tp == 30)
            v = cut;
        else
            v = cut + m + n;
    } else if (c.mode == ModeDynamic && q.isEmpty()) {
        v.clear();
    } else if (groupR(tp)) {
        v = n.isEmpty() ? q : q + m + n;
    } else {
        v = q + m + n;
    }
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

// YES toggles to empty and anything else to YES. For the reactive code, anything other than
// NON-REACTIVE, including empty, becomes NON-REACTIVE.
QString ToggleCell(int code, const QString& text)
{
    if (code == FmtYesNo)
        return text.toUpper() == QLatin1String("YES") ? QString() : QStringLiteral("YES");
    if (code == FmtReactive)
        return text.toUpper() == QLatin1String("NON-REACTIVE") ? QStringLiteral("REACTIVE") : QStringLiteral("NON-REACTIVE");
    return text;
}

// For template 20 with result kind 4, rows 2 to 7 also show the LDL formula ahead of the normal
// values; an empty ender shows as None.
QString NormalValuesLine(int templateNo, int resultKind, int nums, const QString& ender)
{
    const QString values = QStringLiteral("Normal Values: ") + (ender.isEmpty() ? QStringLiteral("None") : ender);
    if (templateNo == 20 && resultKind == 4 && nums >= 2 && nums <= 7)
        return QStringLiteral("LDL = (CHO - (TRY/2.2)) - HDL           ") + values;
    return values;
}

// After code 3 the cycle starts again at 0. A code not in the cycle also gives 0.
int NextFormatCode(int code)
{
    static const int cycle[] = {0, 1, 10, 20, 30, 40, 50, 2, 22, 4, 5, 3};
    const int n = int(std::size(cycle));
    for (int i = 0; i < n; ++i)
        if (cycle[i] == code)
            return cycle[(i + 1) % n];
    return 0;
}

QString FormatLegend()
{
    return QStringLiteral("Format: 0 any value, 1 number (no decimal), 10/20/30/40/50 number with 1 to 5 decimals, "
                          "2 date (mm/dd/yyyy), 22 date (mmmm d, yyyy), 3 static or locked caption, 4 YES or blank, "
                          "5 NON-REACTIVE or REACTIVE. Insert or Space: next format.");
}

// Gives -1 for an empty grid and 0 when current is already past the last row. Only one locked row
// is skipped. Running past the end lands on row 1, or row 0 in a one-row grid. With 5 rows,
// current 3 and row 4 locked, the result is 1.
int NextRowAfterEnter(const std::vector<TemplateRow>& rows, int current)
{
    const int n = int(rows.size());
    if (n == 0)
        return -1;
    if (current >= n - 1 + 1)
        return 0;
    int next = current + 1;
    if (next < n && rows[size_t(next)].formatz == FmtLocked)
        ++next;
    if (next >= n)
        next = std::min(1, n - 1);
    return next;
}

}  // namespace tarn::results
