/*
 * Serves the admin list of entries and the simple tables behind most of them: the type lists,
 * credit cards, discounts and the two clinic header files. Each simple entry is described by a
 * SimpleTable that gives its file, table, columns and order. Rows are read with their row ids and
 * can be read again to compare with what was shown. A change or delete runs in one write that
 * first refuses a row no longer as shown. For anyone but a super user, discount codes from 80 on
 * are filtered out of the list, the update and the delete, and refused on insert.
 */
#include "central/core/adminlib.h"

#include "central/core/accounts.h"
#include "central/core/dbbrowser.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/db.h"
#include "platform/money.h"

namespace tarn::central {

namespace {

// Entries in the order the admin list shows them. A super user gets every one; others get only
// Credit Cards, Discounts and the entries GroupOfEntry knows as account groups.
const char* kSuper[] = {"H.M.O. Type",
                        "Doctor's Type",
                        "Credit Cards",
                        "Discounts",
                        "Accounting Codes and Titles",
                        "Accounting Codes (ASSETS-CURRENT)",
                        "Accounting Codes (ASSETS-FIXED)",
                        "Accounting Codes (ASSETS-OTHER)",
                        "Accounting Codes (LIABILITIES)",
                        "Accounting Codes (EQUITY)",
                        "Accounting Codes (INCOME-SALES)",
                        "Accounting Codes (INCOME-COST)",
                        "Accounting Codes (INCOME-REVENUE)",
                        "Accounting Codes (EXPENSES)",
                        "Clinic Headers 1",
                        "Clinic Headers 2",
                        "Browse Database",
                        "Edit Cash Sales Entry",
                        "Edit Charge Sales Entry"};

bool isDiscounts(const QString& entry)
{
    return entry == QLatin1String("Discounts");
}

QString discountFilter(const QString& entry, bool superUser)
{
    // The code is trimmed and cast to an integer, so " 79" shows and "80" is hidden. The clause
    // begins with WHERE, and the update and delete, which already have one, turn it into AND.
    return isDiscounts(entry) && !superUser ? QStringLiteral(" WHERE CAST(trim(code) AS INTEGER) < 80") : QString();
}

QStringList simpleFields(const SimpleTable& t)
{
    // Field names in column order; every SELECT, INSERT, name and compared list shares this order.
    QStringList fields;
    for (const SimpleColumn& c : t.columns)
        fields << c.field;
    return fields;
}

// The text of a refused change of a row no longer as shown; empty: the change may go on.
QString staleRow(db::WriteTx& tx, const QString& entry, const SimpleTable& t, const db::AsShown& shown)
{
    // Values come from the row as shown, in column order, so the refusal names the record the user
    // saw. The alias "t" matches the alias the write attached the file under.
    std::vector<QVariant> values;
    for (const SimpleColumn& c : t.columns)
        values.push_back(shown.value(c.field));
    return StaleText(tx, QStringLiteral("t"), shown, SimpleRowName(entry, values));
}

}  // namespace

QStringList AdminEntries(bool superUser)
{
    QStringList out;
    for (const char* e : kSuper) {
        const QString entry = QString::fromLatin1(e);
        if (superUser)
            out << entry;
        else if (entry == QLatin1String("Credit Cards") || isDiscounts(entry) || GroupOfEntry(entry))
            out << entry;
    }
    return out;
}

EntryKind AdminEntryKind(const QString& entry)
{
    // Account views are matched before the fixed names. Anything else falls to Simple, including a
    // name SimpleTableOf does not know, which then fails there.
    if (IsAccountEntry(entry))
        return EntryKind::Accounts;
    if (entry == QLatin1String("Edit Cash Sales Entry"))
        return EntryKind::CashSale;
    if (entry == QLatin1String("Edit Charge Sales Entry"))
        return EntryKind::ChargeSale;
    if (entry == QLatin1String("Browse Database"))
        return EntryKind::Browse;
    return EntryKind::Simple;
}

std::optional<SimpleTable> SimpleTableOf(const QString& entry)
{
    const QString lib = G().TarnFileDb;
    // Both type entries share one layout and are told apart by their first letter: 'H' selects
    // xChargeToType.
    if (entry == QLatin1String("H.M.O. Type") || entry == QLatin1String("Doctor's Type"))
        return SimpleTable{lib, entry.startsWith(QLatin1Char('H')) ? QStringLiteral("xChargeToType") : QStringLiteral("xDoctorType"),
                           {{"code", "code", false, {0, 0.06, true}}, {"description", " Type", false, {0, 0.94}}}, QStringLiteral("code"), true, false};
    if (entry == QLatin1String("Credit Cards"))
        return SimpleTable{lib, QStringLiteral("xCards"), {{"cardtype", " Credit Card Type", false, {0, 0.35}}, {"cardname", " Credit Card Name", false, {0, 0.65}}},
                           QStringLiteral("cardtype, cardname"), false, false};
    if (isDiscounts(entry))
        return SimpleTable{lib, QStringLiteral("xDiscount"),
                           {{"code", "code", false, {0, 0.06, true}},
                            {"description", " Description", false, {0, 0.84}},
                            {"discount", "Discount ", true, {0, 0.10}}},
                           QStringLiteral("code"), true, false};
    if (entry == QLatin1String("Clinic Headers 1") || entry == QLatin1String("Clinic Headers 2"))
        return SimpleTable{files::Path(entry.endsWith(QLatin1Char('1')) ? files::Db::Temp1 : files::Db::Temp2), QStringLiteral("headers"),
                           {{"company", " Company Name", false, {5000}},
                            {"address", " Address", false, {5000}},
                            {"telnos", " Tel. No.", false, {3000}},
                            {"tinno", " TIN No.", false, {3000}}},
                           QString(), false, true};
    return std::nullopt;
}

Result<SimpleRows> LoadSimpleRows(const QString& entry, bool superUser, const QString& sortField)
{
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    if (!t)
        return Fail(QStringLiteral("There is no table named %1.").arg(entry));
    const QStringList fields = simpleFields(*t);
    QString order = t->order;
    // A requested sort applies only if it is one of the table's fields (compared
    // case-insensitively) and the table is not a header table. Otherwise the table's own order
    // stays, so only a known field name reaches the SQL.
    if (!sortField.isEmpty() && !t->headers && fields.contains(sortField, Qt::CaseInsensitive))
        order = sortField.toLower();
    // For example, Discounts for a non-super user gives "SELECT rowid, code, description, discount
    // FROM xDiscount WHERE CAST(trim(code) AS INTEGER) < 80 ORDER BY code".
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(fields.join(QStringLiteral(", ")), t->table, discountFilter(entry, superUser));
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    try {
        // The field count tells the reader how many values follow the row id in each row.
        return ReadRowsById(t->path, sql, {}, int(fields.size()), t->table);
    } catch (const db::DbError& e) {
        return Fail(e.message);
    }
}

QStringList SimpleRowRelies(const QString& entry, int typedColumn)
{
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    if (!t)
        return {};
    const QStringList fields = simpleFields(*t);
    // A single typed cell narrows the later comparison to its own field, so another workstation's
    // change to a different cell refuses nothing. A column of -1, or one out of range, compares
    // every field.
    if (typedColumn >= 0 && typedColumn < fields.size())
        return {fields[typedColumn]};
    return fields;
}

Result<RowNow> ReadSimpleRowAgain(const QString& entry, qint64 rowid, const std::vector<QVariant>& listed, const db::ReadMark& read,
                                  const QStringList& compared)
{
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    if (!t)
        return Fail(QStringLiteral("There is no table named %1.").arg(entry));
    try {
        db::Connection c = db::Connection::open(t->path, true);
        // The file is the connection's main schema here, where the writes attach it as "t".
        return ReadRowAgain(c, t->table, rowid, simpleFields(*t), QVariantList(listed.begin(), listed.end()), read,
                            QStringLiteral("main"), compared);
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row could not be read: %1").arg(e.message));
    }
}

Result<bool> SimpleRowStillNamed(const QString& entry, qint64 rowid, const db::ReadMark& read)
{
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    if (!t)
        return Fail(QStringLiteral("There is no table named %1.").arg(entry));
    try {
        db::Connection c = db::Connection::open(t->path, true);
        // The row id still names its row only when it is not among the ids removed since the mark.
        return db::AsShown::GoneSince(c, t->table, {rowid}, read).empty();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row could not be read: %1").arg(e.message));
    }
}

QString SimpleRowName(const QString& entry, const std::vector<QVariant>& values)
{
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    QStringList texts;
    // Number columns and blank cells are left out. For example, code "05", description "SENIOR"
    // and discount 20 give "the record 05 SENIOR".
    for (int i = 0; t && i < int(t->columns.size()) && i < int(values.size()); ++i)
        if (!t->columns[size_t(i)].number && !values[size_t(i)].toString().trimmed().isEmpty())
            texts << values[size_t(i)].toString().trimmed();
    return QStringLiteral("the record ") + texts.join(QLatin1Char(' '));
}

Result<StoredRow> StoreSimpleRow(const QString& entry, bool superUser, const db::AsShown* shown, const QStringList& typed,
                                 int typedColumn)
{
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    if (!t)
        return Fail(QStringLiteral("There is no table named %1.").arg(entry));
    const qint64 rowid = shown ? shown->rowid() : 0;
    QVariantList values;
    QStringList fields;
    for (int i = 0; i < int(t->columns.size()); ++i) {
        const SimpleColumn& c = t->columns[size_t(i)];
        // Each cell is upper-cased and cleaned. A cell missing from a short typed list reads as
        // empty.
        const QString text = CleanText(typed.value(i).toUpper());
        if (c.number) {
            // An empty amount stores 0. The amount is checked against the field's range in the
            // browser's words, then read as money of either sign, and stored as a double.
            const QString amount = text.isEmpty() ? QStringLiteral("0") : text;
            // A number the field cannot hold is refused in the browser's words: the field and
            // its range named.
            if (const Result<QVariant> held = BrowserStoredValue(FieldKind::Currency, c.caption.trimmed(), amount); !held)
                return Fail(held.error());
            const money::Typed v = money::Read(amount, money::Sign::Any);
            if (!v.ok())
                return Fail(money::Refusal(c.caption.trimmed(), v.problem));
            values << money::ToDouble(*v.value);
        } else {
            values << text;
        }
        fields << c.field;
    }
    // Only a new row is checked here; an existing one is kept by the filter on the UPDATE. A code
    // that is no number reads as 0 and passes.
    if (rowid == 0 && isDiscounts(entry) && !superUser && values.value(0).toString().toInt() >= 80)
        return Fail(QStringLiteral("Sorry, discount codes from 80 on are kept by Super Users only."));
    try {
        db::WriteTx tx(QStringLiteral("t"), t->path);
        // The comparison runs inside the write, so no other workstation can change the row between
        // the check and the store.
        if (shown)
            if (const QString stale = staleRow(tx, entry, *t, shown->comparing(SimpleRowRelies(entry, typedColumn)));
                !stale.isEmpty())
                return Fail(stale);
        qint64 id = rowid;
        if (rowid == 0) {
            QStringList marks(fields.size(), QStringLiteral("?"));
            id = tx.exec(QStringLiteral("INSERT INTO {t}.%1 (%2) VALUES (%3)").arg(t->table, fields.join(QStringLiteral(", ")),
                                                                                   marks.join(QStringLiteral(", "))),
                         values)
                     .lastInsertId.toLongLong();
        } else {
            // The stored code stays; a cell typed alone changes only its own field (the others
            // show what is stored and stay as stored).
            QStringList sets;
            QVariantList setValues;
            for (int i = 0; i < int(fields.size()); ++i)
                if (!(t->codeLocked && i == 0) && (typedColumn < 0 || typedColumn == i)) {
                    sets << fields[i] + QStringLiteral(" = ?");
                    setValues << values[i];
                }
            // When nothing is left to set, as when only a locked code was typed, a no-op
            // assignment still runs. Its affected-row count then shows whether the row is still
            // there and passes the filter.
            if (sets.isEmpty()) {
                sets << QStringLiteral("rowid = rowid");
            }
            values = setValues;
            values << rowid;
            const db::ExecResult r = tx.exec(
                QStringLiteral("UPDATE {t}.%1 SET %2 WHERE rowid = ?%3")
                    .arg(t->table, sets.join(QStringLiteral(", ")),
                         discountFilter(entry, superUser).replace(QStringLiteral(" WHERE "), QStringLiteral(" AND "))),
                values);
            // No row is affected when the row was removed or, for a non-super user, when its code
            // is 80 or more.
            if (r.rowsAffected != 1)
                return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        }
        // The mark is taken inside the write after the change, so the returned row id is tied to
        // this state of the table.
        StoredRow stored{id, {}, db::AsShown::MarkOf(tx.connection(), t->table, tx.schemaOf(QStringLiteral("t")))};
        const std::optional<db::Row> back =
            tx.first(QStringLiteral("SELECT %1 FROM {t}.%2 WHERE rowid = ?").arg(fields.join(QStringLiteral(", ")), t->table), {id});
        for (int i = 0; back && i < int(fields.size()); ++i)
            stored.values.push_back(back->at(i));
        tx.commit();
        return stored;
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT stored: %1").arg(e.message));
    }
}

Result<void> DeleteSimpleRow(const QString& entry, bool superUser, const db::AsShown& shown)
{
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    if (!t)
        return Fail(QStringLiteral("There is no table named %1.").arg(entry));
    const qint64 rowid = shown.rowid();
    try {
        db::WriteTx tx(QStringLiteral("t"), t->path);
        // Every field is compared before a delete, since the delete takes the whole row.
        if (const QString stale = staleRow(tx, entry, *t, shown.comparing(SimpleRowRelies(entry))); !stale.isEmpty())
            return Fail(stale);
        tx.exec(QStringLiteral("DELETE FROM {t}.%1 WHERE rowid = ?%2")
                    .arg(t->table, discountFilter(entry, superUser).replace(QStringLiteral(" WHERE "), QStringLiteral(" AND "))),
                {rowid});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT deleted: %1").arg(e.message));
    }
}

}  // namespace tarn::central
