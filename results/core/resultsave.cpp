/*
 * Saves, deletes and re-dates a structured result in one write transaction per call. Each call
 * first asks the record as shown (ShownRecord::refused) whether what the change relies on was
 * changed elsewhere, and before the commit renews that snapshot inside the same transaction, so
 * the editor ends up holding what the write left. RowsToStore picks the grid rows to keep and
 * StoredCaption prefixes their captions. StoreDetails then matches those rows against the record's
 * xDetails rows, using the fewest updates, inserts and deletes. The file also computes template
 * 20's row 7 in the template database, hands out and checks HIV certificate serials, and reads the
 * pick lists of earlier values, signatories and physicians.
 */
#include "resultsave.h"

#include "framework/settingkeys.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "results/core/search.h"
#include "results/core/session.h"

#include <QLocale>
#include <array>
#include <map>

namespace tarn::results {

namespace {

// The sign that ends NormalValuesMark: whatever comes after it is the row's normal values, not a
// typed value.
const QString kDegree = QString(QChar(0x00B0));

// A value that begins with the mark once trimmed holds only normal values, so "   °70-110" counts
// as having nothing typed.
bool startsWithDegree(const QString& v)
{
    return v.trimmed().startsWith(kDegree);
}

// Template 28's groups of rows whose blank normal-values rows print only together.
int group28(int nums)
{
    // Rows outside these five groups give 0. The caller uses the result as an index into a
    // six-slot array, so 1..5 address real groups and slot 0 is never set.
    if (nums == 4 || nums == 5) return 1;
    if (nums == 7 || nums == 8) return 2;
    if (nums >= 9 && nums <= 11) return 3;
    if (nums >= 13 && nums <= 15) return 4;
    if (nums >= 16 && nums <= 18) return 5;
    return 0;
}

// A busy database gets its own try-again message. Any other error passes on the driver's message.
QString writeFailure(const db::DbError& e)
{
    if (e.busy())
        return QStringLiteral("The result database is in use by another workstation. The result was not saved; try again.");
    return QStringLiteral("The result could not be saved: %1\nThe stored result is unchanged.").arg(e.message);
}

}  // namespace

// Laboratory captions carry LabPrefix. Template 39 gives "19" + caption + blank, and that prefix
// is how the HIV serial queries below find its row 9.
QString StoredCaption(const SaveRequest& r, const TemplateRow& row)
{
    if (r.resultKind == 4)
        return LabPrefix(r.templateNo) + row.caption();
    // Pedia 2D echo rows are marked with a leading "*". Every other kind stores the caption alone.
    if (r.resultKind == 3 && r.pediaEcho)
        return QStringLiteral("*") + row.caption();
    return row.caption();
}

// Rows keep their grid order. Locked rows are never stored, whatever the template.
std::vector<TemplateRow> RowsToStore(int templateNo, int mode, const std::vector<TemplateRow>& rows)
{
    std::vector<TemplateRow> out;
    // Template 24, and template 28 in static mode, store every unlocked row even when its value is
    // empty.
    const bool keepEmpty = templateNo == 24 || (templateNo == 28 && mode == ModeStatic);
    // Indexed by group28; slot g turns true when any row of group g has a typed value.
    std::array<bool, 6> filled{};
    const bool grouped = templateNo == 28 && mode == ModeDynamic;
    // The first pass marks the groups of dynamic template 28 that have a typed value, before the
    // second pass decides row by row.
    if (grouped)
        for (const TemplateRow& r : rows)
            if (const int g = group28(r.nums); g > 0 && !startsWithDegree(r.valuez))
                filled[size_t(g)] = true;
    for (const TemplateRow& r : rows) {
        if (r.formatz == FmtLocked)
            continue;
        if (keepEmpty) {
            out.push_back(r);
            continue;
        }
        // Outside the keep-empty templates, a row with no text at all is never stored.
        if (r.valuez.isEmpty())
            continue;
        // In dynamic template 28, a row from 4 to 18 holding only normal values goes unless its
        // group has a typed value. Example: rows 9–11 all "°…" are dropped, but if row 10 is
        // "5.2°…" all three are kept. Rows 6 and 12 map to group 0, which is never set, so a
        // normal-values-only row 6 or 12 is always dropped.
        if (grouped && r.nums >= 4 && r.nums <= 18 && startsWithDegree(r.valuez) && !filled[size_t(group28(r.nums))])
            continue;
        out.push_back(r);
    }
    return out;
}

void StoreDetails(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year,
                  const std::vector<StoredRow>& rows)
{
    // The rows have no key of their own: a row is known by its row number, and rows of one
    // number pair up in row-id order.
    struct Stored {
        qint64 rowid = 0;
        QVariant fieldz, valuez;
        bool kept = false;
    };
    // Equal keys keep their insertion order, which is the rowid order of the query. So the nth
    // wanted row of a number pairs with the nth stored row of that number.
    std::multimap<qint64, Stored> stored;
    for (const db::Row& r : tx.rows(QStringLiteral("SELECT rowid, nums, fieldz, valuez FROM {%1}.xDetails WHERE fileno = ? "
                                                   "AND seqno = ? AND years = ? ORDER BY rowid").arg(alias),
                                    {fileNo, seqNo, year}))
        stored.emplace(r.integer(QStringLiteral("nums")),
                       Stored{r.integer(QStringLiteral("rowid")), r[QStringLiteral("fieldz")], r[QStringLiteral("valuez")]});
    std::vector<const StoredRow*> added;
    for (const StoredRow& row : rows) {
        // Rows already claimed are skipped. With two wanted rows of number 5, the second takes the
        // second stored row of number 5.
        auto [at, end] = stored.equal_range(row.nums);
        while (at != end && at->second.kept)
            ++at;
        // No unclaimed stored row of this number is left, so the row is inserted after the
        // updates.
        if (at == end) {
            added.push_back(&row);
            continue;
        }
        Stored& s = at->second;
        // Claimed even when unchanged, so the delete pass at the end leaves it alone.
        s.kept = true;
        // An identical caption and value writes nothing, so saving the same grid twice changes no
        // stored row.
        if (db::SameStored(s.fieldz, row.fieldz) && db::SameStored(s.valuez, row.valuez))
            continue;
        tx.exec(QStringLiteral("UPDATE {%1}.xDetails SET fieldz = ?, valuez = ? WHERE rowid = ?").arg(alias),
                {row.fieldz, row.valuez, s.rowid});
    }
    // New rows first: none of them takes the row id of a row that goes.
    for (const StoredRow* row : added) {
        tx.exec(QStringLiteral("INSERT INTO {%1}.xDetails (fileno, seqno, nums, fieldz, valuez, years) VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(alias),
                {fileNo, seqNo, row->nums, row->fieldz, row->valuez, year});
    }
    // Stored rows no wanted row claimed, such as surplus rows of a number or numbers no longer
    // saved, are deleted last.
    for (const auto& [nums, s] : stored)
        if (!s.kept)
            tx.exec(QStringLiteral("DELETE FROM {%1}.xDetails WHERE rowid = ?").arg(alias), {s.rowid});
}

Relies SaveRelies(const SaveRequest& r)
{
    Relies relies;
    // The client's sex is always relied on, because it decides which rows of templates 20 and 25
    // the grid showed.
    relies.client = {QStringLiteral("sex")};
    relies.details = true;
    // The signatory columns count only when this save overwrites them.
    if (r.laboratory && r.signRecord)
        relies.record = {QStringLiteral("doctor"), QStringLiteral("designation")};
    return relies;
}

Relies DeleteRelies()
{
    return {{QStringLiteral("result")}, {}, true};
}

Relies EncodingDateRelies()
{
    return {{QStringLiteral("dates")}, {}, false};
}

Result<SaveOutcome> SaveStructured(const QString& resultDb, const SaveRequest& r)
{
    SaveOutcome out;
    // An empty grid returns before any transaction is opened, so nothing is checked or written.
    if (r.rows.empty()) {
        out.emptyTemplate = true;
        return out;
    }
    const std::vector<TemplateRow> rows = RowsToStore(r.templateNo, r.mode, r.rows);
    // Templates 24 and 28 never get the HIV serial handling, even if their name passes
    // HivTemplate.
    const bool hiv = r.laboratory && r.templateNo != 24 && r.templateNo != 28 && HivTemplate(r.templateName);
    QString serial, expiry;
    bool hasSerial = false, hasExpiry = false;
    try {
        db::WriteTx tx(QStringLiteral("rd"), resultDb);
        // The refusal check runs inside the write, before any change, so a refused save writes
        // nothing.
        if (const auto refused = r.shown.refused(tx, QStringLiteral("rd"), r.fileNo, r.seqNo, r.year, SaveRelies(r)))
            return Fail(*refused);
        if (hiv) {
            for (const TemplateRow& row : rows) {
                if (row.nums == 9) {
                    serial = row.valuez;
                    hasSerial = true;
                } else if (row.nums == 10) {
                    expiry = row.valuez;
                    hasExpiry = true;
                }
            }
            // The serial is compared up to the degree sign. A blank serial skips the duplicate
            // check but is still kept as a setting afterwards.
            if (hasSerial && !ValueBeforeMark(serial).isEmpty()) {
                // Another record's row 9 under a "19" caption whose trimmed value equals the
                // serial. The record being saved is left out, so re-saving its own serial passes.
                const auto other = tx.first(
                    QStringLiteral("SELECT fileno, seqno, years FROM {rd}.xDetails WHERE nums = 9 AND substr(fieldz, 1, 2) = '19' "
                                   "AND trim(valuez) = ? AND NOT (fileno = ? AND seqno = ? AND years = ?) LIMIT 1"),
                    {ValueBeforeMark(serial), r.fileNo, r.seqNo, r.year});
                if (other)
                    return Fail(QStringLiteral("The HIV serial number %1 is already used by the result of sequence %2 (%3). "
                                               "The result was not saved.")
                                    .arg(ValueBeforeMark(serial), other->text(QStringLiteral("seqno")),
                                         other->text(QStringLiteral("years"))));
            }
        }
        // Rows carrying the exclusion mark are not signed. The completion text goes only into a
        // result that is blank once trimmed.
        if (r.laboratory && r.signRecord)
            tx.exec(QStringLiteral("UPDATE {rd}.xRecords SET doctor = ?, designation = ?, "
                                   "result = CASE WHEN trim(IFNULL(result, '')) = '' THEN 'ENCODING OF RESULT COMPLETED.' "
                                   "ELSE result END "
                                   "WHERE IFNULL(diagnosis, '') <> ? AND fileno = ? AND seqno = ? AND years = ?"),
                    {r.medtechName, r.pathologistName, kExcludedMark, r.fileNo, r.seqNo, r.year});
        std::vector<StoredRow> wanted;
        for (const TemplateRow& row : rows)
            wanted.push_back({row.nums, StoredCaption(r, row), row.valuez});
        StoreDetails(tx, QStringLiteral("rd"), r.fileNo, r.seqNo, r.year, wanted);
        // Counts the rows after RowsToStore's selection, not the rows on the grid.
        out.stored = int(wanted.size());
        out.shown = r.shown;
        // Renewed before the commit from the same transaction, so the snapshot returned matches
        // exactly what was written.
        out.shown.renew(tx, QStringLiteral("rd"), r.fileNo, r.seqNo, r.year);
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "structured result not saved:" << e.message;
        return Fail(writeFailure(e));
    }
    // The full row text, normal values included, is kept under the technologist's name only after
    // the commit succeeded.
    if (hasSerial)
        SavePersonSetting(keys::kMedtechHivCerts, r.medtechName, serial);
    if (hasExpiry)
        SavePersonSetting(keys::kMedtechHivExpiry, r.medtechName, expiry);
    return out;
}

Result<ShownRecord> DeleteStructured(const QString& resultDb, qint64 fileNo, qint64 seqNo, int year, const ShownRecord& shown)
{
    try {
        db::WriteTx tx(QStringLiteral("rd"), resultDb);
        if (const auto refused = shown.refused(tx, QStringLiteral("rd"), fileNo, seqNo, year, DeleteRelies()))
            return Fail(*refused);
        // The result text is emptied only in rows without the exclusion mark, but every xDetails
        // row of the record numbers is deleted.
        tx.exec(QStringLiteral("UPDATE {rd}.xRecords SET result = '' WHERE IFNULL(diagnosis, '') <> ? AND fileno = ? "
                               "AND seqno = ? AND years = ?"),
                {kExcludedMark, fileNo, seqNo, year});
        tx.exec(QStringLiteral("DELETE FROM {rd}.xDetails WHERE fileno = ? AND seqno = ? AND years = ?"), {fileNo, seqNo, year});
        ShownRecord now = shown;
        now.renew(tx, QStringLiteral("rd"), fileNo, seqNo, year);
        tx.commit();
        return now;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "structured result not deleted:" << e.message;
        return Fail(QStringLiteral("The result values could not be deleted: %1").arg(e.message));
    }
}

Result<QString> GetHIVNewNo(const QString& labResDb)
{
    try {
        db::Connection c = db::Connection::open(labResDb, true);
        const QVariant top = c.value(QStringLiteral("SELECT MAX(CAST(trim(valuez) AS INTEGER)) FROM xDetails "
                                                    "WHERE nums = 9 AND substr(fieldz, 1, 2) = '19'"));
        // No serial rows gives NULL and so "0000001". The CAST takes a value's leading digits, so
        // a stored "0000042" gives "0000043".
        const qint64 next = (top.isNull() ? 0 : top.toLongLong()) + 1;
        // Past 999,999 the series is used up, and the caller gets empty text rather than an
        // eight-digit serial.
        if (next >= kHivSerialEnd)
            return QString();
        return QStringLiteral("%1").arg(next, 7, 10, QLatin1Char('0'));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "HIV serials not read:" << e.message;
        return Fail(QStringLiteral("The HIV serial numbers could not be read: %1").arg(e.message));
    }
}

Result<bool> HivSerialTaken(const QString& labResDb, const QString& serial, qint64 fileNo, qint64 seqNo, int year)
{
    try {
        db::Connection c = db::Connection::open(labResDb, true);
        // The match is on exact trimmed text, so "42" does not find a stored "0000042". The record
        // named by the three numbers is left out.
        return c.first(QStringLiteral("SELECT 1 FROM xDetails WHERE nums = 9 AND substr(fieldz, 1, 2) = '19' AND trim(valuez) = ? "
                                      "AND NOT (fileno = ? AND seqno = ? AND years = ?) LIMIT 1"),
                       {serial.trimmed(), fileNo, seqNo, year})
            .has_value();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "HIV serials not read:" << e.message;
        return Fail(QStringLiteral("The HIV serial numbers could not be read: %1").arg(e.message));
    }
}

QString LdlValue(const std::array<QString, 5>& v)
{
    std::array<double, 5> n{};
    bool any = false;
    for (size_t i = 0; i < 5; ++i) {
        // A value that is not numeric reads as 0, so one unreadable row still lets the others
        // compute.
        n[i] = ReadNumber(ValueBeforeMark(v[i])).value_or(0.0);
        any = any || n[i] != 0.0;
    }
    // All five at 0, including all blank, gives empty text rather than a computed number.
    if (!any)
        return {};
    // Example: rows 2–6 = 200, 150, 0, 50, 0 gives 200 − 150/2.2 − 50 = 81.818…, written as
    // "81.82". The C locale gives a point decimal and no grouping.
    const double l = n[0] - (n[1] + n[2]) / 2.2 - (n[3] + n[4]);
    return QLocale::c().toString(l, 'f', 2);
}

Result<void> ComputeLDL(const QString& pos5Path, int mode)
{
    try {
        db::WriteTx tx(QStringLiteral("tp"), pos5Path);
        std::array<QString, 5> values;
        for (const db::Row& row : tx.rows(QStringLiteral("SELECT nums, valuez FROM {tp}.withadd20 WHERE nums BETWEEN 2 AND 6"))) {
            const int nums = int(row.integer(QStringLiteral("nums")));
            // Index is nums − 2, so row 2 lands in slot 0. A row missing from the table leaves its
            // slot empty, which reads as 0.
            values[size_t(nums - 2)] = row.text(QStringLiteral("valuez"));
        }
        const QString l = LdlValue(values);
        const auto ender = tx.value(QStringLiteral("SELECT ender FROM {tp}.withadd20 WHERE nums = 7")).toString();
        // In dynamic mode an empty LDL leaves row 7 blank, so it is not stored. In static mode row
        // 7 always gets the mark and its normal values.
        const QString v = (mode == ModeDynamic && l.isEmpty()) ? QString() : l + NormalValuesMark() + ender;
        tx.exec(QStringLiteral("UPDATE {tp}.withadd20 SET valuez = ? WHERE nums = 7"), {v});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "LDL not computed:" << e.message;
        return Fail(QStringLiteral("The LDL value could not be computed: %1").arg(e.message));
    }
}

Result<PickList> PutPopList(const QString& labResDb, const QString& libraryDb, int kind, int row, const QString& cellText)
{
    PickList out;
    const QString current = ValueBeforeMark(cellText);
    try {
        // Only kind 19 with row 7 lists the library's physicians. Every other kind reads earlier
        // values or signatories from the result database.
        if (kind == 19 && row == 7) {
            db::Connection c = db::Connection::open(libraryDb, true);
            for (const db::Row& d : c.rows(QStringLiteral("SELECT lastname, firstname, middlename, suffix, prcno FROM xDoctors "
                                                          "ORDER BY lastname, firstname, middlename"))) {
                const QString middle = d.text(QStringLiteral("middlename")).trimmed();
                // Built as "First M. Last, Suffix"; a middle name of "." is ignored. First "A",
                // middle "B", last "C" gives "A B. C".
                QString e = d.text(QStringLiteral("firstname")).trimmed() + QLatin1Char(' ');
                if (!middle.isEmpty() && middle != QLatin1String("."))
                    e += middle.left(1) + QStringLiteral(". ");
                e += d.text(QStringLiteral("lastname")).trimmed();
                const QString suffix = d.text(QStringLiteral("suffix")).trimmed();
                if (!suffix.isEmpty())
                    e += QStringLiteral(", ") + suffix;
                e = e.trimmed();
                // Duplicates are dropped after the name is built, so two physicians spelled alike
                // appear once.
                if (e.isEmpty() || out.entries.contains(e))
                    continue;
                out.entries << e;
                // Appended together with the entry, so licences stays index-aligned with entries.
                // A licence that is not a positive number becomes 0; otherwise it is truncated to
                // a whole number.
                out.licences.push_back(ReadNumber(d.text(QStringLiteral("prcno"))).value_or(0.0) > 0
                                           ? qint64(*ReadNumber(d.text(QStringLiteral("prcno"))))
                                           : 0);
            }
        } else {
            db::Connection c = db::Connection::open(labResDb, true);
            std::vector<db::Row> rows;
            if (kind == kPickMedtechs)
                rows = c.rows(QStringLiteral("SELECT DISTINCT doctor AS valz FROM xRecords WHERE doctor <> '' ORDER BY doctor"));
            else if (kind == kPickPathologists)
                rows = c.rows(QStringLiteral("SELECT DISTINCT designation AS valz FROM xRecords WHERE designation <> '' "
                                             "ORDER BY designation"));
            else
                // The whole prefix: the prefix "1" never takes the "10".."19" of templates 30..39.
                rows = c.rows(QStringLiteral("SELECT DISTINCT valuez AS valz FROM xDetails WHERE substr(fieldz, 1, ?) = ? "
                                             "AND NOT substr(fieldz, ? + 1, 1) GLOB '[0-9]' AND valuez <> '' AND nums = ? "
                                             "ORDER BY valuez"),
                              {int(QString::number(kind).size()), QString::number(kind), int(QString::number(kind).size()), row});
            for (const db::Row& v : rows) {
                // Values are cut at the degree sign, so one value stored with different normal
                // values is listed once.
                const QString e = ValueBeforeMark(v.text(QStringLiteral("valz")));
                if (e.isEmpty() || out.entries.contains(e))
                    continue;
                out.entries << e;
                out.licences.push_back(0);
            }
        }
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "pick list not read:" << e.message;
        return Fail(QStringLiteral("The list could not be read: %1").arg(e.message));
    }
    // The entry matching the cell's current value, ignoring case, is preselected, else the first
    // entry. An empty list keeps selected at -1.
    if (!out.entries.isEmpty()) {
        out.selected = 0;
        for (int i = 0; i < out.entries.size(); ++i)
            if (QString::compare(out.entries[i].trimmed(), current, Qt::CaseInsensitive) == 0) {
                out.selected = i;
                break;
            }
    }
    return out;
}

Result<ShownRecord> SetEncodingDate(const QString& labResDb, qint64 fileNo, qint64 seqNo, int year, const QDate& date,
                                    const ShownRecord& shown)
{
    try {
        db::WriteTx tx(QStringLiteral("rd"), labResDb);
        if (const auto refused = shown.refused(tx, QStringLiteral("rd"), fileNo, seqNo, year, EncodingDateRelies()))
            return Fail(*refused);
        // The date is written in ISO form, and only into rows without the exclusion mark.
        tx.exec(QStringLiteral("UPDATE {rd}.xRecords SET dates = ? WHERE IFNULL(diagnosis, '') <> ? AND fileno = ? "
                               "AND seqno = ? AND years = ?"),
                {dates::Iso(date), kExcludedMark, fileNo, seqNo, year});
        ShownRecord now = shown;
        now.renew(tx, QStringLiteral("rd"), fileNo, seqNo, year);
        tx.commit();
        return now;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "date of result encoding not written:" << e.message;
        return Fail(QStringLiteral("The date of result encoding could not be written: %1").arg(e.message));
    }
}

}  // namespace tarn::results
