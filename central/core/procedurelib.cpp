/*
 * Backs the procedure-library editor for laboratory, radiology and other charges, chosen by mode
 * 1, 2 or 3. Each mode picks its code table, its rate table and the letter that marks its codes
 * inside service packages. Edits, toggles, account changes and removals each run in one write with
 * the library file attached as "lib" and the packages file as "pack". They first check through
 * staleText that the row is still as shown, then change the library row and, through
 * ApplyChangesToPack, the package component rows that copy it. Rates are read per room type by
 * PutRateDatas, parsed by ReadTypedRates and replaced as a whole by SaveRates.
 */
#include "procedurelib.h"

#include "central/core/centralglobals.h"
#include "central/core/procedures.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "platform/log.h"
#include "platform/money.h"

#include <cmath>

namespace tarn::central::library {

namespace {

// Mode 3 rows whose type is this word are service packages; listQuery and newEntry split the two
// mode 3 views on it.
const QString kPackage = QStringLiteral("PACKAGE");
// Tail of the refusals for an empty or unknown radiology type; its list has to stay the same as
// RadiologyTypes.
const QString kChooseFrom = QStringLiteral("Choose from:") + kCrLf +
                            QStringLiteral("X-RAY, ULTRASOUND, 2D ECHO, CT-SCAN, ECG or MAMMOGRAM");

// The aliases behind the {lib} and {pack} placeholders in the SQL; any write that also keeps
// package components in step needs both attached.
db::WriteTx::Files libAndPack()
{
    return {{QStringLiteral("lib"), G().TarnFileDb}, {QStringLiteral("pack"), G().TarnPackDb}};
}

}  // namespace

// Any mode other than 2 or 3 falls to the laboratory table, so mode 0 reads laboratory; RateTable
// and PackagePrefix follow the same rule.
QString ProcedureTable(int mode)
{
    return mode == 2 ? QStringLiteral("xRadioCode") : mode == 3 ? QStringLiteral("xOtherCode") : QStringLiteral("xLabCode");
}

QString RateTable(int mode)
{
    return mode == 2 ? QStringLiteral("xRadioRate") : mode == 3 ? QStringLiteral("xOtherRate") : QStringLiteral("xLabRate");
}

// A package component's code is this letter followed by the item code, e.g. mode 2 and code 000123
// give "R000123".
QChar PackagePrefix(int mode)
{
    return mode == 2 ? QLatin1Char('R') : mode == 3 ? QLatin1Char('O') : QLatin1Char('L');
}

QStringList RadiologyTypes()
{
    return {QStringLiteral("X-RAY"), QStringLiteral("ULTRASOUND"), QStringLiteral("2D ECHO"),
            QStringLiteral("CT-SCAN"), QStringLiteral("ECG"), QStringLiteral("MAMMOGRAM")};
}

// Each non-system table of the template file is read for the fieldz value of its row with nums =
// 0. A table without those columns throws and only that table is skipped, so one odd table does
// not empty the list. An unreadable file gives an empty list. Double quotes in a table name are
// doubled so the name stays one quoted identifier.
QStringList LabTemplateTitles(const QString& pos5Db)
{
    QStringList titles;
    try {
        db::Connection c = db::Connection::open(pos5Db, true);
        // The ESCAPE makes the underscore literal, so only names starting with "sqlite_" are left
        // out.
        const auto tables = c.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
        for (const db::Row& t : tables) {
            const QString name = t.text(QStringLiteral("name"));
            if (name.contains(QStringLiteral("MSys"), Qt::CaseInsensitive))
                continue;
            try {
                const QString title = c.value(QStringLiteral("SELECT fieldz FROM \"%1\" WHERE nums = 0 LIMIT 1")
                                                  .arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))))
                                          .toString()
                                          .trimmed();
                if (!title.isEmpty() && !titles.contains(title))
                    titles << title;
            } catch (const db::DbError& e) {
                qCDebug(lcDb) << "not a result template table:" << name << e.what();
            }
        }
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "result templates not readable:" << e.what();
    }
    return titles;
}

// what picks the columns: flag is the PHIC flag for 1 and 2 and the active flag for 3; any other
// value writes nothing. An item held by no package updates no row and raises no error.
void ApplyChangesToPack(db::WriteTx& tx, int mode, const QString& code, int what, const PackChange& change)
{
    const QString component = QString(PackagePrefix(mode)) + code;
    switch (what) {
    case 1:
        tx.exec(QStringLiteral("UPDATE {pack}.packages SET description = ?, phic = ?, typedesc = ? WHERE code = ?"),
                {change.description, change.flag ? 1 : 0, change.type, component});
        break;
    case 2:
        tx.exec(QStringLiteral("UPDATE {pack}.packages SET phic = ? WHERE code = ?"), {change.flag ? 1 : 0, component});
        break;
    case 3:
        tx.exec(QStringLiteral("UPDATE {pack}.packages SET active = ? WHERE code = ?"), {change.flag ? 1 : 0, component});
        break;
    case 4:
        tx.exec(QStringLiteral("UPDATE {pack}.packages SET fscode = ? WHERE code = ?"), {change.account, component});
        break;
    default: break;
    }
}

bool ProcedureNotUsed(const QString& code, int mode)
{
    // The transaction sources are checked first; the packages file is opened only when none of
    // them holds the code.
    if (!ItemNotUsed(code, mode))
        return false;
    try {
        db::Connection c = db::Connection::open(G().TarnPackDb, true);
        // Any returned row means a package holds the item; no row gives an invalid value, so the
        // item may go.
        return !c.value(QStringLiteral("SELECT 1 FROM packages WHERE code = ? LIMIT 1"),
                        {QString(PackagePrefix(mode)) + code})
                    .isValid();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "in-use check: packages not readable, code counts as used:" << e.what();
        return false;
    }
}

// ---- the editor ------------------------------------------------------------------------------

QString ProcedureEditor::formKey() const
{
    return mode_ == 2 ? QStringLiteral("RAD") : mode_ == 3 ? QStringLiteral("OTH") : QStringLiteral("LAB");
}

QString ProcedureEditor::editorName() const
{
    switch (mode_) {
    case 2: return QStringLiteral("Radiology Procedures Editor");
    // Mode 3 has two names because view_ switches between plain charges and service packages.
    case 3: return packagesView() ? QStringLiteral("Service Packages Editor") : QStringLiteral("Miscellaneous Charges Editor");
    default: return QStringLiteral("Laboratory Procedures Editor");
    }
}

qint64 ProcedureEditor::titleColor() const
{
    return mode_ == 2 ? 0x8080FF : mode_ == 3 ? 0xC0C0 : 0x800080;
}

QString ProcedureEditor::reportFormula() const
{
    // Only the packages view hands the report a record filter; the other views print with none.
    return packagesView() ? QStringLiteral("aAqor='*** SERVICE PACKAGES ***'") : QString();
}

std::vector<Column> ProcedureEditor::columns() const
{
    const bool other = mode_ == 3;
    Column type{other ? QStringLiteral(" Type ") : QStringLiteral(" Type of Procedure"), QStringLiteral("typedesc"),
                ColumnRole::Text, 2600, QStringLiteral("typedesc"), true};
    // In the packages view the type column opens the package editor instead of only showing the
    // type.
    if (packagesView()) {
        type.caption = QStringLiteral(" Click to EDIT Package ");
        type.role = ColumnRole::Package;
    }
    return {
        {other ? QStringLiteral(" Charge Name") : QStringLiteral(" Procedure Name"), QStringLiteral("description"),
         ColumnRole::Edit, 4600, QStringLiteral("description"), true},
        type,
        {QStringLiteral("PHIC"), QStringLiteral("phic"), ColumnRole::Toggle, 800, QStringLiteral("phic")},
        {QStringLiteral("Active"), QStringLiteral("active"), ColumnRole::Toggle, 800, QStringLiteral("active")},
        {QStringLiteral("Edit Rates"), {}, ColumnRole::Rates, 1500},
        {QStringLiteral("Remove"), {}, ColumnRole::Remove, 1500},
        {QStringLiteral(" FS Code"), QStringLiteral("fscode"), ColumnRole::Account, 1100},
    };
}

std::vector<Field> ProcedureEditor::fields() const
{
    // Other charges take a typed type, laboratory and radiology pick from choices(1). The packages
    // view locks the field, as every row there is PACKAGE, and a locked field binds no column.
    FieldKind type = mode_ == 3 ? FieldKind::Text : FieldKind::PickList;
    if (packagesView())
        type = FieldKind::Locked;
    return {
        {mode_ == 3 ? QStringLiteral("&Charge Name:") : QStringLiteral("&Procedure:"), 50, FieldKind::Text,
         QStringLiteral("description")},
        {QStringLiteral("&Type:"), 50, type, type == FieldKind::Locked ? QString() : QStringLiteral("typedesc")},
        {QStringLiteral("PHIC:"), 30, FieldKind::YesNo, {}},
    };
}

ListQuery ProcedureEditor::listQuery(int orderColumn) const
{
    ListQuery s;
    s.table = ProcedureTable(mode_);
    s.rateTable = RateTable(mode_);
    const auto cols = columns();
    // An index out of range, or a column with no orderBy such as Edit Rates or Remove, sorts by
    // description. The code is appended so rows with equal sort values keep a fixed order.
    s.order = orderColumn >= 0 && orderColumn < int(cols.size()) && !cols[size_t(orderColumn)].orderBy.isEmpty()
                  ? cols[size_t(orderColumn)].orderBy
                  : QStringLiteral("description");
    s.order += QStringLiteral(", code");
    if (mode_ == 3) {
        // coalesce makes a null type count as '', so a charge with no type still shows in the
        // plain charges view.
        s.condition = packagesView() ? QStringLiteral("upper(coalesce(typedesc, '')) = ?")
                                     : QStringLiteral("upper(coalesce(typedesc, '')) <> ?");
        s.conditionValues = {kPackage};
        // The other-charges print carries no account code.
        s.exportColumns = {QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("phic"),
                           QStringLiteral("typedesc"), QStringLiteral("active")};
    }
    return s;
}

QStringList ProcedureEditor::choices(int field) const
{
    // Only the type field has choices; mode 3 gets none and keeps the free text.
    if (field != 1)
        return {};
    if (mode_ == 1)
        return LabTemplateTitles(files::Path(files::Db::Pos5));
    if (mode_ == 2)
        return RadiologyTypes();
    return {};
}

QStringList ProcedureEditor::newEntry(const QStringList& previous) const
{
    // The new entry starts from the previous one; the defaults below fill only blank fields, X-RAY
    // for a radiology type and NO for PHIC.
    QStringList f = LibraryEditor::newEntry(previous);
    if (mode_ == 2 && f[1].trimmed().isEmpty())
        f[1] = QStringLiteral("X-RAY");
    if (f[2].trimmed().isEmpty())
        f[2] = QStringLiteral("NO");
    // The packages view forces PACKAGE. The plain view clears a PACKAGE carried over from the
    // previous entry, or the new charge would be filed as a package and vanish from this list.
    if (packagesView())
        f[1] = kPackage;
    else if (mode_ == 3 && f[1].trimmed().compare(kPackage, Qt::CaseInsensitive) == 0)
        f[1].clear();
    return f;
}

QStringList ProcedureEditor::entryOf(const db::Row& row) const
{
    return {row.text(QStringLiteral("description")), row.text(QStringLiteral("typedesc")),
            YesNo(row.flag(QStringLiteral("phic")))};
}

Result<QString> ProcedureEditor::save(SaveRequest& r)
{
    QStringList& f = r.padded(3);
    if (f[0].trimmed().isEmpty())
        return r.refuseEmpty(0, QStringLiteral("Procedure"));
    f[0] = CleanUpper(f[0]);
    const QString table = ProcedureTable(mode_);
    const QString editedName = r.row ? r.row->text(QStringLiteral("description")) : QString();
    try {
        // A non-empty result is taken as the name being on record. It refuses a new entry, or a
        // rename onto a name that is on record; keeping the entry's own name, in any case, passes.
        const QString found = RecordedType(table, f[0]);
        if (!found.isEmpty() && (r.isNew || f[0].compare(editedName, Qt::CaseInsensitive) != 0))
            return r.refuse(0, DuplicateMessage(r.isNew, f[0], found));
    } catch (const db::DbError& e) {
        // A failed read refuses the save rather than risk storing a duplicate name.
        return ReadForSaveFailed(e);
    }
    if (f[1].trimmed().isEmpty()) {
        if (mode_ == 2)
            return r.refuse(1, kCrLf + QStringLiteral("Type field should not be empty.") + kCrLf + kCrLf + kChooseFrom);
        return r.refuseEmpty(1, QStringLiteral("Type"));
    }
    f[1] = CleanUpper(f[1]);
    f[2] = CleanUpper(f[2]);
    // The check runs after uppercasing, so a typed "x-ray" passes as X-RAY.
    if (mode_ == 2 && !RadiologyTypes().contains(f[1]))
        return r.refuse(1, kCrLf + QStringLiteral("Invalid Radiology Type!") + kCrLf + kCrLf + kChooseFrom);
    const bool phic = IsYes(f[2]);
    try {
        if (r.isNew) {
            const bool package = packagesView();
            // Kind 9 + mode_ is 10, 11 or 12, the kinds kKinds in procedures.cpp gives to
            // xLabCode, xRadioCode and xOtherCode. Only the library is attached, since no package
            // can hold a code that is new. A new item starts active; a package gets an empty
            // fscode and any other item a null one.
            return StoreNewCode({{QStringLiteral("lib"), G().TarnFileDb}}, 9 + mode_, [&](db::WriteTx& tx, const QString& code) {
                tx.exec(QStringLiteral("INSERT INTO {lib}.%1 (code, description, typedesc, phic, active, fscode) "
                                       "VALUES (?, ?, ?, ?, 1, ?)").arg(table),
                        {code, f[0], f[1], phic ? 1 : 0, package ? QVariant(QStringLiteral("")) : QVariant()});
            });
        }
        const QString code = r.row ? r.row->text(QStringLiteral("code")) : QString();
        db::WriteTx tx(libAndPack());
        // The stale check runs inside the write, before the update, so a row changed by another
        // keeper since it was shown is refused.
        if (const QString stale = staleText(tx, QStringLiteral("lib"), r.shown, r.row.value_or(db::Row())); !stale.isEmpty())
            return r.refuseStale(stale);
        const auto done = tx.exec(QStringLiteral("UPDATE {lib}.%1 SET description = ?, typedesc = ?, phic = ? WHERE code = ?")
                                      .arg(table),
                                  {f[0], f[1], phic ? 1 : 0, code});
        // No row updated means the code was removed after the list was read; the save stops before
        // any package row is touched.
        if (done.rowsAffected == 0)
            return Fail(kCrLf + QStringLiteral("This entry is no longer in the library; nothing was saved."));
        // Package components take the new name, PHIC flag and type in the same write, so library
        // and packages commit or fail together.
        ApplyChangesToPack(tx, mode_, code, 1, {f[0], phic, f[1], {}});
        tx.commit();
        return code;
    } catch (const db::DbError& e) {
        return SaveFailed(e);
    }
}

QStringList ProcedureEditor::relies(RowAction action, const QString& flag) const
{
    const QString code = QStringLiteral("code");
    // Whether an other charge is a service package decides who writes its price (the package
    // maker) and who may set its account.
    const QStringList kind = mode_ == 3 ? QStringList{QStringLiteral("typedesc")} : QStringList();
    switch (action) {
    case RowAction::Edit:  // active and fscode stay as they are
        return {code, QStringLiteral("description"), QStringLiteral("typedesc"), QStringLiteral("phic")};
    case RowAction::Rates: return QStringList{code} + kind;  // the rates are the code's
    case RowAction::Account: return QStringList{code, QStringLiteral("fscode")} + kind;
    case RowAction::Package:  // its account code, its price and its lines, under its name
        return {code, QStringLiteral("description"), QStringLiteral("typedesc"), QStringLiteral("fscode")};
    default: return LibraryEditor::relies(action, flag);
    }
}

Refusal ProcedureEditor::removeRefusal(const db::Row& row) const
{
    // An unreadable source counts as use, so removal is refused whenever a source cannot be read.
    if (ProcedureNotUsed(row.text(QStringLiteral("code")), mode_))
        return {};
    return {row.text(QStringLiteral("description")) + kCrLf + kCrLf + QStringLiteral("is already being used by the system.") +
                kCrLf + QStringLiteral("You can not Delete this Procedure anymore.") + kCrLf +
                QStringLiteral("Mark Active as No if you want hide it."),
            true};
}

QString ProcedureEditor::removeQuestion(const db::Row& row) const
{
    return QStringLiteral("Do you really want to REMOVE this Procedure?") + kCrLf + kCrLf +
           QStringLiteral("   Procedure Name: ") + row.text(QStringLiteral("description")) + kCrLf +
           QStringLiteral("   Type of Procedure: ") + row.text(QStringLiteral("typedesc")) + kCrLf;
}

Result<void> ProcedureEditor::remove(const db::Row& row, const db::AsShown& shown)
{
    // The refusal is checked again at removal time, not only when the question was asked.
    if (Refusal refused = removeRefusal(row))
        return Fail(refused.text);
    const QString code = row.text(QStringLiteral("code"));
    try {
        db::WriteTx tx(libAndPack());
        if (const QString stale = staleText(tx, QStringLiteral("lib"), shown, row); !stale.isEmpty())
            return Fail(stale);
        // Rates, then in mode 3 the package rows whose packcode is the item's code, then the item,
        // all in one write.
        tx.exec(QStringLiteral("DELETE FROM {lib}.%1 WHERE code = ?").arg(RateTable(mode_)), {code});
        if (mode_ == 3)
            tx.exec(QStringLiteral("DELETE FROM {pack}.packages WHERE packcode = ?"), {code});
        tx.exec(QStringLiteral("DELETE FROM {lib}.%1 WHERE code = ?").arg(ProcedureTable(mode_)), {code});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The entry was NOT removed; nothing was changed."), e));
    }
}

Result<void> ProcedureEditor::toggle(const db::Row& row, const db::AsShown& shown, const QString& field)
{
    const QString code = row.text(QStringLiteral("code"));
    // The new value flips the flag as read into the row; the stale check below refuses when the
    // stored flag differs from it.
    const bool now = !row.flag(field);
    try {
        db::WriteTx tx(libAndPack());
        if (const QString stale = staleText(tx, QStringLiteral("lib"), shown, row); !stale.isEmpty())
            return Fail(stale);
        tx.exec(QStringLiteral("UPDATE {lib}.%1 SET %2 = ? WHERE code = ?").arg(ProcedureTable(mode_), field),
                {now ? 1 : 0, code});
        // A field named phic, in any case, writes case 2 to the packages; any other field writes
        // case 3, the active flag.
        ApplyChangesToPack(tx, mode_, code, field.compare(QStringLiteral("phic"), Qt::CaseInsensitive) == 0 ? 2 : 3,
                           {{}, now, {}, {}});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The change was NOT saved."), e));
    }
}

namespace {

// What the rate panel shows of an item's stored rates.
const QStringList kRateShown{QStringLiteral("roomcode"), QStringLiteral("roomdesc"), QStringLiteral("rates")};

}  // namespace

Result<std::vector<RateLine>> ProcedureEditor::PutRateDatas(const QString& code, db::AsShown* stored) const
{
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        // The panel's rates are those of the rows held, read once.
        const db::AsShown rates = db::AsShown::Rows(c, RateTable(mode_), QStringLiteral("code = ?"), {code}, kRateShown);
        std::vector<RateLine> lines;
        // Only room types whose code is an integer below 99 or exactly 200 get a line. Sorting by
        // the integer value first puts "2" before "10".
        const auto rooms = c.rows(QStringLiteral("SELECT r.code, r.description FROM xRoomType r "
                                                 "WHERE CAST(r.code AS INTEGER) < 99 OR CAST(r.code AS INTEGER) = 200 "
                                                 "ORDER BY CAST(r.code AS INTEGER), r.code"));
        for (const db::Row& r : rooms) {
            const QString room = r.text(QStringLiteral("code"));
            double rate = 0;
            // Column 0 is the row id, so 1 is roomcode and 3 is rates. The first row whose room
            // code matches in any case wins; a room type with no row keeps 0.
            for (const QVariantList& row : rates.rows())  // row id, then kRateShown
                if (row.value(1).toString().compare(room, Qt::CaseInsensitive) == 0) {
                    rate = row.value(3).toDouble();
                    break;
                }
            lines.push_back({room, r.text(QStringLiteral("description")), rate});
        }
        // stored is written only once every read has succeeded.
        if (stored)
            *stored = rates;
        return lines;
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The rates could not be read."), e));
    }
}

QString RateRefusal(const RateLine& line, money::Typed::Problem problem)
{
    return money::Refusal(line.roomDesc.trimmed() + QStringLiteral(" rate"), problem) + QStringLiteral(" No rate was saved.");
}

// Typed texts pair with lines by index; a line past the end of typed reads an empty string. The
// first bad text stops the read and names its room type.
Result<std::vector<RateLine>> ReadTypedRates(std::vector<RateLine> lines, const QStringList& typed)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const money::Typed t = money::Read(typed.value(qsizetype(i)));
        if (!t.ok())
            return Fail(RateRefusal(lines[i], t.problem));
        lines[i].rate = money::ToDouble(*t.value);
    }
    return lines;
}

Result<void> ProcedureEditor::SaveRates(const db::Row& item, const db::AsShown& shown, const db::AsShown& stored,
                                        const std::vector<RateLine>& lines)
{
    const QString code = item.text(QStringLiteral("code"));
    for (const RateLine& l : lines) {
        // Every line is checked before the write opens, so one bad rate leaves all rates
        // unchanged. NaN and infinity are refused as Negative.
        if (!std::isfinite(l.rate) || l.rate < 0)
            return Fail(RateRefusal(l, money::Typed::Negative));
        if (!money::WithinCap(money::FromDouble(l.rate)))
            return Fail(RateRefusal(l, money::Typed::TooLarge));
    }
    try {
        // Only the library is attached: rates have no copies in the packages.
        db::WriteTx tx(QStringLiteral("lib"), G().TarnFileDb);
        // The item, then its rates: another keeper's rates saved meanwhile are not overwritten.
        QString stale = staleText(tx, QStringLiteral("lib"), shown, item);
        // The item is checked first; its rate rows are compared only while the item itself is
        // current.
        if (stale.isEmpty())
            stale = StaleText(tx, QStringLiteral("lib"), stored, QStringLiteral("the rates table of ") + entryName(item));
        if (!stale.isEmpty())
            return Fail(stale);
        const QString table = RateTable(mode_);
        // All of the item's rate rows go and the lines are written anew. A line that comes to 0
        // cents or less gets no row, which PutRateDatas later shows as 0.
        tx.exec(QStringLiteral("DELETE FROM {lib}.%1 WHERE code = ?").arg(table), {code});
        for (const RateLine& l : lines) {
            const money::Cents cents = money::FromDouble(l.rate);
            if (cents <= 0)
                continue;
            tx.exec(QStringLiteral("INSERT INTO {lib}.%1 (code, roomcode, roomdesc, rates) VALUES (?, ?, ?, ?)").arg(table),
                    {code, l.roomCode, l.roomDesc, money::ToDouble(cents)});
        }
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The rates were NOT saved; the old rates stand."), e));
    }
}

bool ProcedureEditor::RatesStale(const db::Row& item, const db::ReadMark& read, const db::AsShown& stored) const
{
    // A change to either the item or its rate rows alone makes the rates stale.
    return ItemStale(*this, item, read, relies(RowAction::Rates)) || ShownStale(G().TarnFileDb, stored);
}

Result<std::vector<AccountChoice>> ProcedureEditor::Accounts(const QString& typed) const
{
    try {
        db::Connection c = db::Connection::open(CG().AcctDb, true);
        search::UseNameRule(c);
        const QString text = CleanText(typed);
        QString sql = QStringLiteral("SELECT description, code FROM fscodes");
        QVariantList values;
        // Empty typed text, after CleanText, lists the whole chart.
        if (!text.isEmpty()) {
            sql += QStringLiteral(" WHERE ") + search::NameFitsSql(QStringLiteral("description"), search::Fit::StartsWith);
            values << text;
        }
        std::vector<AccountChoice> out;
        for (const db::Row& r : c.rows(sql + QStringLiteral(" ORDER BY description"), values))
            out.push_back({r.text(QStringLiteral("description")), r.text(QStringLiteral("code"))});
        return out;
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The chart of accounts could not be read."), e));
    }
}

Result<void> ProcedureEditor::SetAccount(const db::Row& item, const db::AsShown& shown, const QString& account)
{
    const QString code = item.text(QStringLiteral("code"));
    try {
        db::WriteTx tx(libAndPack());
        if (const QString stale = staleText(tx, QStringLiteral("lib"), shown, item); !stale.isEmpty())
            return Fail(stale);
        // The item's account and its package components' account change in one write.
        tx.exec(QStringLiteral("UPDATE {lib}.%1 SET fscode = ? WHERE code = ?").arg(ProcedureTable(mode_)), {account, code});
        ApplyChangesToPack(tx, mode_, code, 4, {{}, false, {}, account});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The account code was NOT saved."), e));
    }
}

}  // namespace tarn::central::library
