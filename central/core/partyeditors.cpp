/*
 * Implements the library editors for two kinds of party, physicians in xDoctors and HMOs or
 * companies in xChargeTo, as overrides of LibraryEditor that supply grid columns, form fields,
 * list query, type choices and save and remove rules. Each editor reads its type choices once, at
 * construction, as "description - code" strings, and SplitTypeText turns the chosen string back
 * into its parts on save. A save checks and uppercases the fields and refuses a duplicate name. It
 * then writes the library row and its idcodes row in the accounting file in one transaction, and
 * an edit first checks with staleText that the row is still as shown. Removal is refused while a
 * clinic record or a ledger line names the party's code.
 */
#include "partyeditors.h"

#include "central/core/centralglobals.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/log.h"

namespace tarn::central::library {

namespace {

// The 14 stored physician columns in form order: field i of an entry is column i, and save,
// entryOf and relies all walk this array, so its order must match the INSERT column list.
const char* kDoctorColumns[14] = {"lastname", "firstname", "middlename", "prefix", "suffix", "practice", "prcno",
                                  "ptrno",    "s2no",      "accredno",   "tinno",  "cellno", "landline", "pgrno"};
// One caption more than there are columns: the fifteenth caption is the type field, which is
// stored as typecode and typedesc rather than as a column of its own.
const char* kDoctorCaptions[15] = {"&Last Name:",  "&First Name:", "&Middle Name:", "&Prefix:",      "&Suffix:",
                                   "Practic&e:",   "P.R.C. &No.:", "P.T.R. N&o.:",  "S&2 No.:",      "&Accred. No.:",
                                   "T.&I.N. No.:", "&Cell No.:",   "Lan&dline No.:", "P.&G.R. No.:", "PHIC &Type:"};
// The whole name as SQL, with coalesce so that a NULL part still yields the text; it serves as the
// sort key and as the duplicate check in save.
const QString kWholeName = QStringLiteral("coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' ' || coalesce(middlename, '')");

QStringList readTypes(const QString& sql)
{
    QStringList out;
    try {
        // Opened with the second argument true. On any database error the list comes back empty,
        // so the type field has no choices, and a new entry's type is empty and will be refused on
        // save.
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        for (const db::Row& r : c.rows(sql))
            out << r.text(QStringLiteral("description")) + QStringLiteral(" - ") + r.text(QStringLiteral("code"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "type list not readable:" << e.what();
    }
    return out;
}

// The refusal of a physician or company that a clinic record or a ledger line names.
QString partyInUse(const QString& name)
{
    // Only the party's name varies between physicians and companies; the physician's refusal
    // passes his last name alone.
    return kCrLf + name + kCrLf + QStringLiteral("is already being used by the system.") + kCrLf +
           QStringLiteral("You can not Delete this Item anymore.") + kCrLf + QStringLiteral("Mark it as Inactive if you want to.");
}

QString typeRefusal()
{
    return kCrLf + QStringLiteral("Type field should not be empty. Re-check entries.");
}

// The aliases {lib} and {acct} used in the SQL below, so that one transaction writes the library
// and the accounting file together.
db::WriteTx::Files libAndAcct()
{
    return {{QStringLiteral("lib"), G().TarnFileDb}, {QStringLiteral("acct"), CG().AcctDb}};
}

}  // namespace

std::optional<TypeSplit> SplitTypeText(const QString& text)
{
    // The code is always the last two characters after " - ". For example, "REGULAR - 01" (12
    // characters) has " - " at 7, which gives description "REGULAR" and code "01". Empty or
    // shorter text fails, which is how an unset type field is refused.
    if (text.size() < 5 || text.mid(text.size() - 5, 3) != QStringLiteral(" - "))
        return std::nullopt;
    return TypeSplit{text.left(text.size() - 5), text.right(2)};
}

// True when the code appears in clinicTable.clinicColumn of the main data file or in the ledger's
// idcode column of the book file; the sources are checked in that order and the first hit ends the
// check.
bool PartyUsed(const QString& clinicTable, const QString& clinicColumn, const QString& code)
{
    const std::pair<QString, QString> sources[] = {
        {G().MainDataDb, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(clinicTable, clinicColumn)},
        {G().BookDb, QStringLiteral("SELECT 1 FROM ledger WHERE idcode = ? LIMIT 1")},
    };
    for (const auto& [path, sql] : sources) {
        try {
            db::Connection c = db::Connection::open(path, true);
            if (c.value(sql, {code}).isValid())
                return true;
        } catch (const db::DbError& e) {
            // A source that cannot be read makes the party count as used, so removal is refused
            // instead of orphaning records that could not be checked.
            qCWarning(lcDb) << "in-use check: source not readable, party counts as used:" << e.what();
            return true;
        }
    }
    return false;
}

// ---- physicians ------------------------------------------------------------------------------

DoctorEditor::DoctorEditor() : types_(readTypes(QStringLiteral("SELECT code, description FROM xDoctorType ORDER BY code"))) {}

QString DoctorEditor::noFilterMessage() const
{
    return kCrLf + kCrLf + QStringLiteral("There's no Filter option for Doctors.");
}

QString DoctorEditor::editWarning() const
{
    return QStringLiteral("Warning!!!! Take a caution when Renaming a Person. Make sure that you Rename the right Person "
                          "or else data of that wrong Person you renamed will be orphaned during reporting.");
}

std::vector<Column> DoctorEditor::columns() const
{
    return {{QStringLiteral(" Last Name"), QStringLiteral("lastname"), ColumnRole::Edit, 3000, {}, true},
            {QStringLiteral(" First Name"), QStringLiteral("firstname"), ColumnRole::Text, 3000, {}, true},
            {QStringLiteral(" Middle Name"), QStringLiteral("middlename"), ColumnRole::Text, 2500},
            {QStringLiteral(" Prefix"), QStringLiteral("prefix"), ColumnRole::Text, 1200},
            {QStringLiteral(" Suffix"), QStringLiteral("suffix"), ColumnRole::Text, 1200},
            {QStringLiteral("Remove"), {}, ColumnRole::Remove, 1500}};
}

std::vector<Field> DoctorEditor::fields() const
{
    std::vector<Field> f;
    // The first 14 fields are the columns; the first field gets the larger length (220), the
    // others 50.
    for (int i = 0; i < 15; ++i) {
        Field x{QString::fromLatin1(kDoctorCaptions[i]), i == 0 ? 220 : 50, FieldKind::Text, {}};
        // Type-ahead only for the five name fields: last, first and middle name, prefix and
        // suffix.
        if (i < 5)
            x.typeAhead = QString::fromLatin1(kDoctorColumns[i]);
        if (i == 14)
            x.kind = FieldKind::Cycle;
        f.push_back(x);
    }
    return f;
}

ListQuery DoctorEditor::listQuery(int) const
{
    ListQuery s;
    s.table = QStringLiteral("xDoctors");
    s.filterable = false;
    s.order = kWholeName + QStringLiteral(", code");
    return s;
}

QStringList DoctorEditor::choices(int field) const
{
    return field == 14 ? types_ : QStringList();
}

QStringList DoctorEditor::newEntry(const QStringList&) const
{
    // Fifteen empty fields with the prefix preset to "DR." and the type set to the first choice,
    // or to empty when the list could not be read.
    QStringList f(15);
    f[3] = QStringLiteral("DR.");
    f[14] = types_.value(0);
    return f;
}

QStringList DoctorEditor::entryOf(const db::Row& row) const
{
    QStringList f;
    for (const char* c : kDoctorColumns)
        f << row.text(QString::fromLatin1(c));
    // Rebuilt in the "description - code" form SplitTypeText reads; it stays empty when the row
    // has no type at all, so an untyped physician must be given a type before saving.
    const QString type = row.text(QStringLiteral("typedesc")), code = row.text(QStringLiteral("typecode"));
    f << (type.isEmpty() && code.isEmpty() ? QString() : type + QStringLiteral(" - ") + code);
    return f;
}

QString DoctorEditor::entryName(const db::Row& row) const
{
    return row.text(QStringLiteral("lastname")) + QStringLiteral(", ") + row.text(QStringLiteral("firstname")) + QStringLiteral(" ") +
           row.text(QStringLiteral("middlename"));
}

Result<QString> DoctorEditor::save(SaveRequest& r)
{
    // Pads the entry to 15 fields so that the fixed indices below are in range.
    QStringList& f = r.padded(15);
    if (f[0].trimmed().isEmpty())
        return r.refuseEmpty(0, QStringLiteral("Lastname"));
    if (f[1].trimmed().isEmpty())
        return r.refuseEmpty(1, QStringLiteral("Firstname"));
    // Uppercased before the whole name is built, so the duplicate check and the idcodes
    // description use the stored form.
    for (int i = 0; i < 14; ++i)
        f[i] = CleanUpper(f[i]);
    const QString whole = f[0] + QStringLiteral(", ") + f[1] + QStringLiteral(" ") + f[2];
    const QString editedCode = r.row ? r.row->text(QStringLiteral("code")) : QString();
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        // A case-insensitive match on the whole name. For an edit, "code IS NOT ?" leaves out the
        // row being edited; for a new entry the NULL parameter leaves out none.
        const QVariant found = c.value(QStringLiteral("SELECT %1 FROM xDoctors WHERE upper(%1) = upper(?) AND code IS NOT ? LIMIT 1")
                                           .arg(kWholeName),
                                       {whole, r.isNew ? QVariant() : QVariant(editedCode)});
        if (found.isValid())
            return r.refuse(0, DuplicateMessage(r.isNew, whole, found.toString()));
    } catch (const db::DbError& e) {
        return ReadForSaveFailed(e);
    }
    const auto type = SplitTypeText(f[14]);
    if (!type)
        return r.refuse(14, typeRefusal());
    // Bound in the order of the assignments below and of the INSERT columns after code: the 14
    // fields, then doctor = 1, then type code and description.
    QVariantList values;
    for (int i = 0; i < 14; ++i)
        values << f[i];
    values << 1 << type->code << type->description;
    QStringList assignments;
    for (const char* c : kDoctorColumns)
        assignments << QString::fromLatin1(c) + QStringLiteral(" = ?");
    assignments << QStringLiteral("doctor = ?") << QStringLiteral("typecode = ?") << QStringLiteral("typedesc = ?");
    try {
        // The lambda receives the new code and writes it to both xDoctors and idcodes, so the two
        // files share the same identifier for the party.
        if (r.isNew)
            return StoreNewCode(libAndAcct(), 13, [&](db::WriteTx& tx, const QString& code) {
                QVariantList v{code};
                v += values;
                tx.exec(QStringLiteral("INSERT INTO {lib}.xDoctors (code, lastname, firstname, middlename, prefix, suffix, practice, "
                                       "prcno, ptrno, s2no, accredno, tinno, cellno, landline, pgrno, doctor, typecode, typedesc) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        v);
                tx.exec(QStringLiteral("INSERT INTO {acct}.idcodes (code, description) VALUES (?, ?)"), {code, whole});
            });
        db::WriteTx tx(libAndAcct());
        // Checked inside the write transaction before any statement runs; a non-empty text means
        // the row changed since it was shown, and returning drops the transaction without a
        // commit.
        if (const QString stale = staleText(tx, QStringLiteral("lib"), r.shown, r.row.value_or(db::Row())); !stale.isEmpty())
            return r.refuseStale(stale);
        QVariantList v = values;
        v << editedCode;
        tx.exec(QStringLiteral("UPDATE {lib}.xDoctors SET ") + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE code = ?"), v);
        // Keeps the accounting description equal to the whole name after a rename.
        tx.exec(QStringLiteral("UPDATE {acct}.idcodes SET description = ? WHERE code = ?"), {whole, editedCode});
        tx.commit();
        return editedCode;
    } catch (const db::DbError& e) {
        return SaveFailed(e);
    }
}

Refusal DoctorEditor::removeRefusal(const db::Row& row) const
{
    // An empty Refusal allows the removal.
    if (!PartyUsed(QStringLiteral("clinicdoctors"), QStringLiteral("doccode"), row.text(QStringLiteral("code"))))
        return {};
    return {partyInUse(row.text(QStringLiteral("lastname")))};
}

QString DoctorEditor::removeQuestion(const db::Row& row) const
{
    return QStringLiteral("Do you really want to REMOVE this Record?") + kCrLf + kCrLf + QStringLiteral("   Doctor: ") +
           row.text(QStringLiteral("lastname")) + QStringLiteral(", ") + row.text(QStringLiteral("firstname")) + QStringLiteral(" ") +
           row.text(QStringLiteral("middlename")) + kCrLf;
}

QStringList DoctorEditor::relies(RowAction action, const QString& flag) const
{
    // For an edit, the code and every column save writes; the other actions use the base class's
    // list.
    if (action != RowAction::Edit)
        return LibraryEditor::relies(action, flag);
    QStringList columns{QStringLiteral("code")};
    for (const char* c : kDoctorColumns)
        columns << QString::fromLatin1(c);
    return columns << QStringLiteral("doctor") << QStringLiteral("typecode") << QStringLiteral("typedesc");
}

// ---- HMOs and companies -------------------------------------------------------------------------

ChargeToEditor::ChargeToEditor(bool master)
    : master_(master),
      types_(readTypes(master ? QStringLiteral("SELECT code, description FROM xChargeToType ORDER BY code")
                              : QStringLiteral("SELECT code, description FROM xChargeToType WHERE CAST(code AS INTEGER) <= 2 ORDER BY code")))
{
}

QString ChargeToEditor::noFilterMessage() const
{
    return kCrLf + kCrLf + QStringLiteral("There's no Filter option for H.M.O.");
}

QString ChargeToEditor::editWarning() const
{
    return QStringLiteral("Warning!!!! Take a caution when Renaming an HMO. Make sure that you Rename the right HMO "
                          "or else data of that wrong HMO you renamed will be orphaned during reporting.");
}

std::vector<Column> ChargeToEditor::columns() const
{
    return {{QStringLiteral(" Description"), QStringLiteral("description"), ColumnRole::Edit, 7000, {}, true},
            {QStringLiteral(" Type"), QStringLiteral("description2"), ColumnRole::Text, 3000, {}, true},
            {QStringLiteral("Hidden"), QStringLiteral("hidden"), ColumnRole::Toggle, 900},
            {QStringLiteral("Remove"), {}, ColumnRole::Remove, 1500}};
}

std::vector<Field> ChargeToEditor::fields() const
{
    return {{QStringLiteral("&Description:"), 220, FieldKind::Text, QStringLiteral("description")},
            {QStringLiteral("&Type:"), 60, FieldKind::Cycle, {}},
            {QStringLiteral("&Hidden:"), 3, FieldKind::YesNo, {}}};
}

ListQuery ChargeToEditor::listQuery(int) const
{
    // master_ widens both the list and the type choices. Otherwise only rows whose code2, cast as
    // an integer, is at most 2 are listed (a missing code2 casts as 0 and is kept), and C000000 is
    // left out of the list.
    ListQuery s;
    s.table = QStringLiteral("xChargeTo");
    s.filterable = false;
    s.order = QStringLiteral("description, code");
    if (!master_)
        s.condition = QStringLiteral("CAST(coalesce(code2, '') AS INTEGER) <= 2 AND code <> 'C000000'");
    return s;
}

QStringList ChargeToEditor::choices(int field) const
{
    return field == 1 ? types_ : QStringList();
}

QStringList ChargeToEditor::newEntry(const QStringList&) const
{
    // Description empty, type set to the first choice (or empty), and hidden set to "NO".
    return {QString(), types_.value(0), QStringLiteral("NO")};
}

QStringList ChargeToEditor::entryOf(const db::Row& row) const
{
    const QString type = row.text(QStringLiteral("description2")), code = row.text(QStringLiteral("code2"));
    // The hidden flag is shown as YES/NO, which save turns back into 1 or 0.
    return {row.text(QStringLiteral("description")), type.isEmpty() && code.isEmpty() ? QString() : type + QStringLiteral(" - ") + code,
            YesNo(row.flag(QStringLiteral("hidden")))};
}

Result<QString> ChargeToEditor::save(SaveRequest& r)
{
    QStringList& f = r.padded(3);
    if (f[0].trimmed().isEmpty())
        return r.refuseEmpty(0, QStringLiteral("Description"));
    // Each field is trimmed, cleaned and trimmed again before the checks, but is uppercased only
    // after them.
    for (int i = 0; i < 3; ++i)
        f[i] = CleanText(f[i].trimmed()).trimmed();
    const QString editedCode = r.row ? r.row->text(QStringLiteral("code")) : QString();
    QString found;
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        // An exact match against the uppercased description. Unlike the physician check, it does
        // not leave out the edited row; the comparison further down does that.
        found = c.value(QStringLiteral("SELECT description FROM xChargeTo WHERE description = ? LIMIT 1"), {CleanUpper(f[0])})
                    .toString();
    } catch (const db::DbError& e) {
        return ReadForSaveFailed(e);
    }
    // Reserved codes are asked about only when the request asks for confirmation; a declined or
    // failed question ends the save with its error.
    if (!r.isNew && (editedCode == QStringLiteral("C000000") || editedCode == QStringLiteral("C000001")) && r.confirm) {
        const Result<void> asked = askAsShown(r, kCrLf + r.row->text(QStringLiteral("description")) + kCrLf +
                                                     QStringLiteral("...is a Reserved Code.") + kCrLf +
                                                     QStringLiteral("Do you really want to Edit this one?"));
        if (!asked)
            return Fail(asked.error());
    }
    // A match refuses a new entry, but for an edit only when the description changed beyond case.
    // For example, renaming "ACME" to "Acme" finds "ACME" again, yet is allowed because both
    // uppercase to the same text.
    if (!found.isEmpty() &&
        (r.isNew || !r.row || f[0].toUpper() != r.row->text(QStringLiteral("description")).toUpper()))
        return r.refuse(0, DuplicateMessage(r.isNew, f[0], found));
    for (int i = 0; i < 3; ++i)
        f[i] = CleanUpper(f[i]);
    const auto type = SplitTypeText(f[1]);
    if (!type)
        return r.refuse(1, typeRefusal());
    // Compared after the uppercasing, so "yes" typed in lower case also stores 1; any other text
    // stores 0.
    const int hidden = f[2] == QStringLiteral("YES") ? 1 : 0;
    try {
        if (r.isNew)
            return StoreNewCode(libAndAcct(), 14, [&](db::WriteTx& tx, const QString& code) {
                tx.exec(QStringLiteral("INSERT INTO {lib}.xChargeTo (code, description, code2, description2, hidden) VALUES (?, ?, ?, ?, ?)"),
                        {code, f[0], type->code, type->description, hidden});
                tx.exec(QStringLiteral("INSERT INTO {acct}.idcodes (code, description) VALUES (?, ?)"), {code, f[0]});
            });
        db::WriteTx tx(libAndAcct());
        if (const QString stale = staleText(tx, QStringLiteral("lib"), r.shown, r.row.value_or(db::Row())); !stale.isEmpty())
            return r.refuseStale(stale);
        tx.exec(QStringLiteral("UPDATE {lib}.xChargeTo SET description = ?, code2 = ?, description2 = ?, hidden = ? WHERE code = ?"),
                {f[0], type->code, type->description, hidden, editedCode});
        tx.exec(QStringLiteral("UPDATE {acct}.idcodes SET description = ? WHERE code = ?"), {f[0], editedCode});
        tx.commit();
        return editedCode;
    } catch (const db::DbError& e) {
        return SaveFailed(e);
    }
}

Refusal ChargeToEditor::removeRefusal(const db::Row& row) const
{
    const QString code = row.text(QStringLiteral("code"));
    const QString name = row.text(QStringLiteral("description"));
    // The in-use check comes first, so a reserved code that records already name gets the in-use
    // message rather than the reserved one.
    if (PartyUsed(QStringLiteral("cliniccharge"), QStringLiteral("agencycode"), code))
        return {partyInUse(name)};
    if (code == QStringLiteral("C000000") || code == QStringLiteral("C000001"))
        return {kCrLf + name + kCrLf + QStringLiteral("...is a Reserved Code.") + kCrLf + QStringLiteral("You can not Delete this one.")};
    return {};
}

QString ChargeToEditor::removeQuestion(const db::Row& row) const
{
    return QStringLiteral("Do you really want to REMOVE this Record?") + kCrLf + kCrLf + QStringLiteral("   Description: ") +
           row.text(QStringLiteral("description")) + kCrLf;
}

QStringList ChargeToEditor::relies(RowAction action, const QString& flag) const
{
    if (action == RowAction::Edit)  // the code decides whether it is reserved
        return {QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("code2"), QStringLiteral("description2"),
                QStringLiteral("hidden")};
    return LibraryEditor::relies(action, flag);
}

}  // namespace tarn::central::library
