/*
 * Defines two library editors: SupplierEditor, which edits suppliers or departments depending on
 * the kind chosen, and OfficeSupplyEditor, which edits the xItemCode rows of type 'O'. Each editor
 * declares its grid columns, its entry fields, the query that lists its rows and how a row fills
 * the fields, in matching order. Every save runs the same steps: refuse an empty name, clean it to
 * upper case, look for a duplicate, then either store a new code or open a write that first checks
 * the shown row is still current before updating and committing. Removal and toggle refusals
 * decide whether a row may be deleted or have its Active flag changed.
 */
#include "stockeditors.h"

#include "central/core/centralglobals.h"
#include "central/core/procedures.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/log.h"

namespace tarn::central::library {

namespace {

// A department name that save refuses. It is compared with the name after CleanUpper has run.
const QString kStockRoom = QStringLiteral("<STOCK ROOM>");

// Returns the orderBy of the column at that index when the index is in range and orderBy is not
// empty, otherwise the fallback. For the office supply columns, index 2 gives "units", while index
// 4 ("Remove", no orderBy) and index -1 both give the fallback.
QString orderOf(const std::vector<Column>& cols, int column, const QString& fallback)
{
    return column >= 0 && column < int(cols.size()) && !cols[size_t(column)].orderBy.isEmpty() ? cols[size_t(column)].orderBy
                                                                                                : fallback;
}

}  // namespace

// Probes the delivery receipts, the returns and the ledger in that order and stops at the first
// row found. A source that fails to open or query returns true at once, and any later sources are
// not checked.
bool SupplierUsed(const QString& code)
{
    // Pairs a database path with a query that takes the supplier code as its only parameter.
    struct Source {
        QString path;
        const char* sql;
    };
    const Source sources[] = {
        {CG().InventDb, "SELECT 1 FROM dr WHERE scode = ? LIMIT 1"},
        {CG().InventDb, "SELECT 1 FROM rts WHERE scode = ? LIMIT 1"},
        {G().BookDb, "SELECT 1 FROM ledger WHERE idcode = ? LIMIT 1"},
    };
    for (const Source& s : sources) {
        try {
            db::Connection c = db::Connection::open(s.path, true);
            // A valid value means the query returned at least one row.
            if (c.value(QString::fromLatin1(s.sql), {code}).isValid())
                return true;
        } catch (const db::DbError& e) {
            // Counting the supplier as used makes removeRefusal refuse, so a supplier is never
            // deleted while one of its files cannot be read.
            qCWarning(lcDb) << "in-use check: source not readable, supplier counts as used:" << e.what();
            return true;
        }
    }
    // Reached only when all three sources answered without a row.
    return false;
}

// The trimmed code must parse as an integer in the range 1 to below-1. For example, " 7" is
// reserved under the default 25 but not under below = 5. "0", "25" and non-numeric codes are never
// reserved.
bool ReservedDepartment(const QString& code, int below)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 1 && n < below;
}

// ---- suppliers and departments ---------------------------------------------------------------

std::vector<Column> SupplierEditor::columns() const
{
    // The department layout is used while kind_ is 1. Both layouts end with the Active toggle and
    // the Remove column.
    if (departments())
        return {{QStringLiteral(" Department"), QStringLiteral("departments"), ColumnRole::Edit, 5535, {}, true},
                {QStringLiteral(" Address"), QStringLiteral("address"), ColumnRole::Text, 5101, {}, true},
                {QStringLiteral("Active"), QStringLiteral("active"), ColumnRole::Toggle, 800},
                {QStringLiteral("Remove"), {}, ColumnRole::Remove, 1500}};
    // The caption gains "/Etc." only after setKind has been called once.
    const QString name = kindChosen_ ? QStringLiteral(" Supplier/Etc.") : QStringLiteral(" Supplier");
    return {{name, QStringLiteral("suppliername"), ColumnRole::Edit, 3645, {}, true},
            {QStringLiteral(" Address"), QStringLiteral("address"), ColumnRole::Text, 3330, {}, true},
            {QStringLiteral(" TIN No."), QStringLiteral("tinno"), ColumnRole::Text, 1700},
            {QStringLiteral(" Contact No."), QStringLiteral("contactno"), ColumnRole::Text, 1900},
            {QStringLiteral("Active"), QStringLiteral("active"), ColumnRole::Toggle, 800},
            {QStringLiteral("Remove"), {}, ColumnRole::Remove, 1500}};
}

// The order of these fields is the order of the f[] slots that entryOf fills and save reads.
std::vector<Field> SupplierEditor::fields() const
{
    if (departments())
        return {{QStringLiteral("&Department"), 50, FieldKind::Text, QStringLiteral("departments")},
                {QStringLiteral("&Address:"), 150, FieldKind::Text, QStringLiteral("address")}};
    return {{kindChosen_ ? QStringLiteral("&Supplier/Etc.") : QStringLiteral("&Supplier:"), 50, FieldKind::Text,
             QStringLiteral("suppliername")},
            {QStringLiteral("&Address:"), 150, FieldKind::Text, QStringLiteral("address")},
            {QStringLiteral("&TIN No.:"), 50, FieldKind::Text, {}},
            {QStringLiteral("&Contact No.:"), 150, FieldKind::Text, {}}};
}

// The order column is ignored. Rows sort by name with code as a tiebreak, so equal names keep a
// fixed order.
ListQuery SupplierEditor::listQuery(int) const
{
    ListQuery s;
    s.table = departments() ? QStringLiteral("xDepartments") : QStringLiteral("xSuppliers");
    s.order = (departments() ? QStringLiteral("departments") : QStringLiteral("suppliername")) + QStringLiteral(", code");
    return s;
}

// Returns 2 values for departments and 4 for suppliers, in the same order as fields().
QStringList SupplierEditor::entryOf(const db::Row& row) const
{
    if (departments())
        return {row.text(QStringLiteral("departments")), row.text(QStringLiteral("address"))};
    return {row.text(QStringLiteral("suppliername")), row.text(QStringLiteral("address")), row.text(QStringLiteral("tinno")),
            row.text(QStringLiteral("contactno"))};
}

// Returns a blank entry with one empty string per field; the previous entry is not carried over.
QStringList SupplierEditor::newEntry(const QStringList&) const
{
    return QStringList(int(fields().size()));
}

// Only the name field of an existing reserved department is locked. A new entry has no row, so it
// is never locked.
bool SupplierEditor::fieldLocked(int field, const std::optional<db::Row>& row) const
{
    return departments() && field == 0 && row && ReservedDepartment(row->text(QStringLiteral("code")));
}

Result<QString> SupplierEditor::save(SaveRequest& r)
{
    // Padding to 4 slots for both kinds keeps f[2] and f[3] valid. The department path never
    // stores them.
    QStringList& f = r.padded(4);
    const bool dep = departments();
    if (f[0].trimmed().isEmpty())
        return r.refuseEmpty(0, dep ? QStringLiteral("Department") : QStringLiteral("Supplier"));
    // The name is upper-cased before the reserved-word test and the duplicate lookup, so both
    // compare the form that gets stored.
    f[0] = CleanUpper(f[0]);
    const std::optional<db::Row>& row = r.row;
    // A reserved department keeps its name whatever the panel holds.
    if (dep && row && ReservedDepartment(row->text(QStringLiteral("code"))))
        f[0] = row->text(QStringLiteral("departments"));
    // This runs after the reserved override, so the test applies to the name that will actually be
    // stored.
    if (dep && f[0] == kStockRoom)
        return r.refuse(0, kCrLf + QStringLiteral("<STOCK ROOM> is a reserved word. Enter another word."));
    const QString nameColumn = dep ? QStringLiteral("departments") : QStringLiteral("suppliername");
    const QString table = dep ? QStringLiteral("xDepartments") : QStringLiteral("xSuppliers");
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        // Exact match on the cleaned name in the table of the chosen kind.
        const bool found = c.value(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, nameColumn), {f[0]}).isValid();
        // A match is a duplicate for a new entry, or when the name differs, ignoring case, from
        // the edited row's own name. Editing "ACME" and keeping "ACME" finds itself and passes;
        // renaming it to an existing "BETA" is refused.
        if (found && (r.isNew || !row || f[0].compare(row->text(nameColumn), Qt::CaseInsensitive) != 0))
            return r.refuse(0, DuplicateMessage(r.isNew, f[0], dep ? QStringLiteral("DEPARTMENT") : QStringLiteral("SUPPLIER")));
    } catch (const db::DbError& e) {
        // Nothing has been written yet, so this failure is reported as a read failure rather than
        // a save failure.
        return ReadForSaveFailed(e);
    }
    // The address is upper-cased, but TIN and contact number keep their case and are trimmed both
    // before and after CleanText.
    f[1] = CleanUpper(f[1]);
    f[2] = CleanText(f[2].trimmed()).trimmed();
    f[3] = CleanText(f[3].trimmed()).trimmed();
    const QString lib = QStringLiteral("lib");
    const QString acct = QStringLiteral("acct");
    try {
        if (r.isNew) {
            if (dep)
                return StoreNewCode({{lib, G().TarnFileDb}}, 9, [&](db::WriteTx& tx, const QString& code) {
                    tx.exec(QStringLiteral("INSERT INTO {lib}.xDepartments (code, departments, address, active) VALUES (?, ?, ?, 1)"),
                            {code, f[0], f[1]});
                });
            // A new supplier gets its xSuppliers row and its idcodes row under the same code in
            // one transaction. The rename path below then finds that idcodes row by the same code.
            return StoreNewCode({{lib, G().TarnFileDb}, {acct, CG().AcctDb}}, 8, [&](db::WriteTx& tx, const QString& code) {
                tx.exec(QStringLiteral("INSERT INTO {lib}.xSuppliers (code, suppliername, address, tinno, contactno, active) "
                                       "VALUES (?, ?, ?, ?, ?, 1)"),
                        {code, f[0], f[1], f[2], f[3]});
                tx.exec(QStringLiteral("INSERT INTO {acct}.idcodes (code, description) VALUES (?, ?)"), {code, f[0]});
            });
        }
        // An empty code when there is no row; the updates then match no row.
        const QString code = row ? row->text(QStringLiteral("code")) : QString();
        if (dep) {
            db::WriteTx tx(lib, G().TarnFileDb);
            // staleText compares the values shown with the row as it is now, inside this write.
            // Any difference refuses the save, and returning without commit leaves the file
            // unchanged.
            if (const QString stale = staleText(tx, lib, r.shown, r.row.value_or(db::Row())); !stale.isEmpty())
                return r.refuseStale(stale);
            // Updates name and address only; Active is not touched.
            tx.exec(QStringLiteral("UPDATE {lib}.xDepartments SET departments = ?, address = ? WHERE code = ?"), {f[0], f[1], code});
            tx.commit();
            return code;
        }
        // The supplier's name travels with it into every file that shows it, all or nothing.
        db::WriteTx tx({{lib, G().TarnFileDb}, {acct, CG().AcctDb}, {QStringLiteral("inv"), CG().InventDb},
                        {QStringLiteral("book"), G().BookDb}});
        // The stale check runs before any of the four files is touched.
        if (const QString stale = staleText(tx, lib, r.shown, r.row.value_or(db::Row())); !stale.isEmpty())
            return r.refuseStale(stale);
        tx.exec(QStringLiteral("UPDATE {lib}.xSuppliers SET suppliername = ?, address = ?, tinno = ?, contactno = ? WHERE code = ?"),
                {f[0], f[1], f[2], f[3], code});
        tx.exec(QStringLiteral("UPDATE {acct}.idcodes SET description = ? WHERE code = ?"), {f[0], code});
        // dr and rts keep their own copy of the supplier name in sdesc, keyed by scode. These are
        // the same tables that SupplierUsed probes.
        tx.exec(QStringLiteral("UPDATE {inv}.dr SET sdesc = ? WHERE scode = ?"), {f[0], code});
        tx.exec(QStringLiteral("UPDATE {inv}.rts SET sdesc = ? WHERE scode = ?"), {f[0], code});
        // The ledger line reads "<account title> - <name>", the name alone when the account
        // has no title, cut to 100 characters.
        tx.exec(QStringLiteral("UPDATE {book}.ledger SET description = substr(CASE "
                               "WHEN coalesce((SELECT description FROM {acct}.fscodes f WHERE f.code = ledger.fscode), '') = '' THEN ? "
                               "ELSE (SELECT description FROM {acct}.fscodes f WHERE f.code = ledger.fscode) || ' - ' || ? END, 1, 100) "
                               "WHERE idcode = ?"),
                {f[0], f[0], code});
        // Any exec above that throws skips this commit and lands in SaveFailed with all four files
        // unchanged.
        tx.commit();
        return code;
    } catch (const db::DbError& e) {
        return SaveFailed(e);
    }
}

// Departments are checked only for reserved codes 1 to 24, and any other department may be
// removed. Suppliers are refused while SupplierUsed reports them.
Refusal SupplierEditor::removeRefusal(const db::Row& row) const
{
    const QString code = row.text(QStringLiteral("code"));
    if (departments()) {
        if (ReservedDepartment(code))
            return {kCrLf + QStringLiteral("This is a reserved Code. You can not Edit/Delete this Code.")};
        return {};
    }
    if (SupplierUsed(code))
        return {kCrLf + QStringLiteral("This Supplier is already being used by the system. You can not Delete this Supplier for now.")};
    return {};
}

// Builds the confirmation text from the name and address of the row as shown.
QString SupplierEditor::removeQuestion(const db::Row& row) const
{
    const bool dep = departments();
    return QStringLiteral("Do you really want to REMOVE this Record?") + kCrLf + kCrLf + QStringLiteral("   ") +
           (dep ? QStringLiteral("Department: ") + row.text(QStringLiteral("departments"))
                : QStringLiteral("Supplier, Etc.: ") + row.text(QStringLiteral("suppliername"))) +
           kCrLf + QStringLiteral("   Address: ") + row.text(QStringLiteral("address")) + kCrLf;
}

// The bound is 5 here, so codes 1 to 4 keep their Active flag. Codes 5 to 24 can be toggled but
// not renamed or removed.
Refusal SupplierEditor::toggleRefusal(const db::Row& row, const QString&) const
{
    if (departments() && ReservedDepartment(row.text(QStringLiteral("code")), 5))
        return {kCrLf + QStringLiteral("This is a reserved Code. You can not Edit/Delete this Code.")};
    return {};
}

// For Edit, lists the columns the stale check compares. Code is included because a department's
// reserved status depends on it. Other actions use the base rules.
QStringList SupplierEditor::relies(RowAction action, const QString& flag) const
{
    if (action != RowAction::Edit)
        return LibraryEditor::relies(action, flag);
    // The code decides whether a department's name is reserved; the Active flag stays as it is.
    if (departments())
        return {QStringLiteral("code"), QStringLiteral("departments"), QStringLiteral("address")};
    return {QStringLiteral("code"), QStringLiteral("suppliername"), QStringLiteral("address"), QStringLiteral("tinno"),
            QStringLiteral("contactno")};
}

// ---- office supplies ---------------------------------------------------------------------------

std::vector<Column> OfficeSupplyEditor::columns() const
{
    // Each orderBy names the column's own field, which orderOf hands to listQuery. Remove has no
    // orderBy and falls back to description.
    return {{QStringLiteral(" Brand Name"), QStringLiteral("description"), ColumnRole::Edit, 4600, QStringLiteral("description"), true},
            {QStringLiteral(" Generic Name"), QStringLiteral("genericdesc"), ColumnRole::Text, 4200, QStringLiteral("genericdesc"), true},
            {QStringLiteral(" Unit"), QStringLiteral("units"), ColumnRole::Text, 1500, QStringLiteral("units")},
            {QStringLiteral("Active"), QStringLiteral("active"), ColumnRole::Toggle, 800, QStringLiteral("active")},
            {QStringLiteral("Remove"), {}, ColumnRole::Remove, 1500}};
}

std::vector<Field> OfficeSupplyEditor::fields() const
{
    return {{QStringLiteral("&Description:"), 50, FieldKind::Text, QStringLiteral("description")},
            {QStringLiteral("Generic &Name:"), 50, FieldKind::Text, QStringLiteral("genericdesc")},
            {QStringLiteral("&Unit:"), 30, FieldKind::Text, QStringLiteral("units")}};
}

ListQuery OfficeSupplyEditor::listQuery(int orderColumn) const
{
    ListQuery s;
    s.table = QStringLiteral("xItemCode");
    // Uses the same 'O' that save writes into types for new items; upper() also admits rows stored
    // as 'o'.
    s.condition = QStringLiteral("upper(types) = 'O'");
    s.order = orderOf(columns(), orderColumn, QStringLiteral("description")) + QStringLiteral(", code");
    return s;
}

QStringList OfficeSupplyEditor::entryOf(const db::Row& row) const
{
    return {row.text(QStringLiteral("description")), row.text(QStringLiteral("genericdesc")), row.text(QStringLiteral("units"))};
}

// Three blanks, one per field.
QStringList OfficeSupplyEditor::newEntry(const QStringList&) const
{
    return QStringList(3);
}

Result<QString> OfficeSupplyEditor::save(SaveRequest& r)
{
    // Padding to 3 guarantees f[0..2] exist before they are indexed.
    QStringList& f = r.padded(3);
    if (f[0].trimmed().isEmpty())
        return r.refuseEmpty(0, QStringLiteral("Description"));
    f[0] = CleanUpper(f[0]);
    try {
        // A non-empty result counts as a match, and its text is passed on to DuplicateMessage.
        const QString found = RecordedType(QStringLiteral("xItemCode"), f[0]);
        if (!found.isEmpty() &&
            (r.isNew || !r.row || f[0].compare(r.row->text(QStringLiteral("description")), Qt::CaseInsensitive) != 0))
            return r.refuse(0, DuplicateMessage(r.isNew, f[0], found));
    } catch (const db::DbError& e) {
        return ReadForSaveFailed(e);
    }
    // The generic name is required too. It is checked after the duplicate lookup, so a duplicate
    // description is reported first.
    if (f[1].trimmed().isEmpty())
        return r.refuseEmpty(1, QStringLiteral("Generic Name"));
    f[1] = CleanUpper(f[1]);
    // The unit may stay empty.
    f[2] = CleanUpper(f[2]);
    try {
        if (r.isNew)
            return StoreNewCode({{QStringLiteral("lib"), G().TarnFileDb}}, 7, [&](db::WriteTx& tx, const QString& code) {
                tx.exec(QStringLiteral("INSERT INTO {lib}.xItemCode (code, description, genericdesc, units, active, types, typedesc) "
                                       "VALUES (?, ?, ?, ?, 1, 'O', 'OFFICE SUPPLIES')"),
                        {code, f[0], f[1], f[2]});
            });
        const QString code = r.row ? r.row->text(QStringLiteral("code")) : QString();
        db::WriteTx tx(QStringLiteral("lib"), G().TarnFileDb);
        // Refuses without writing if the shown row changed since it was read.
        if (const QString stale = staleText(tx, QStringLiteral("lib"), r.shown, r.row.value_or(db::Row())); !stale.isEmpty())
            return r.refuseStale(stale);
        // Active, types and typedesc stay as they are.
        tx.exec(QStringLiteral("UPDATE {lib}.xItemCode SET description = ?, genericdesc = ?, units = ? WHERE code = ?"),
                {f[0], f[1], f[2], code});
        tx.commit();
        return code;
    } catch (const db::DbError& e) {
        return SaveFailed(e);
    }
}

Refusal OfficeSupplyEditor::removeRefusal(const db::Row& row) const
{
    // Removal is allowed only when ItemNotUsed confirms the item is unused. Otherwise the refusal
    // text points the user to marking the item inactive instead.
    if (ItemNotUsed(row.text(QStringLiteral("code")), 4))
        return {};
    return {row.text(QStringLiteral("description")) + kCrLf + kCrLf + QStringLiteral("is already being used by the system.") +
                kCrLf + QStringLiteral("You can not Delete this Item anymore.") + kCrLf +
                QStringLiteral("Mark Active as No if you want hide it."),
            true};
}

QString OfficeSupplyEditor::removeQuestion(const db::Row& row) const
{
    return QStringLiteral("Do you really want to REMOVE this Item?") + kCrLf + kCrLf + QStringLiteral("   Description: ") +
           row.text(QStringLiteral("description")) + kCrLf + QStringLiteral("   Generic: ") + row.text(QStringLiteral("genericdesc")) +
           kCrLf;
}

QStringList OfficeSupplyEditor::relies(RowAction action, const QString& flag) const
{
    // The stale check compares only these columns on edit, so another change to Active alone does
    // not refuse the save.
    if (action == RowAction::Edit)  // the Active flag stays as it is
        return {QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("genericdesc"), QStringLiteral("units")};
    return LibraryEditor::relies(action, flag);
}

}  // namespace tarn::central::library
