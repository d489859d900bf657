/*
 * Keeps the chart of accounts in the fscodes table: listing it per group view, proposing and
 * adding codes, editing, toggling the two yes/no columns, and deleting. Each account group fixes a
 * code range and its group names. GetMyCode finds the next free number in a range, and group
 * entries force the code, groups and flags of new rows. Each change runs in a db::WriteTx that
 * first compares the row against what the list showed and reads it again by rowid, so a change
 * made since the listing is refused rather than overwritten. Reserved codes need a super user, and
 * codes that other tables still carry cannot be deleted.
 */
#include "central/core/accounts.h"

#include "framework/helpers.h"
#include "platform/log.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace tarn::central {

namespace {

// Codes are stored as text. They are compared as integers after trimming, so " 1105" counts as
// 1105.
const QString kNum = QStringLiteral("CAST(trim(code) AS INTEGER)");
const QString kCodeFailed = QStringLiteral("Warning! System cannot initialize FS Code.\n");
// The column order of the list's cells. TypedNewAccountCell indexes cells by this order: 0 is
// code, 6 is sortorder and 7 is nature.
const QStringList kColumns = {QStringLiteral("code"),   QStringLiteral("description"), QStringLiteral("realaccount"),
                              QStringLiteral("group1"), QStringLiteral("group2"),      QStringLiteral("group3"),
                              QStringLiteral("sortorder"), QStringLiteral("nature")};

// low and high are exclusive bounds of the search, and last is the highest code the group may hand
// out. Example: ASSETS-CURRENT searches 1101..1200 and may give out codes up to 1200. viewWhere
// matches upper-cased group names, and countWhere falls back to it when not given.
AccountGroup group(const char* kind, int low, int high, int last, const char* g1, const char* g2, bool real, bool nature,
                   const QString& countWhere = {})
{
    AccountGroup g;
    g.kind = QString::fromLatin1(kind);
    g.entry = QStringLiteral("Accounting Codes (") + g.kind + QLatin1Char(')');
    g.low = low;
    g.high = high;
    g.last = last;
    g.group1 = QString::fromLatin1(g1);
    g.group2 = QString::fromLatin1(g2);
    g.real = real;
    g.nature = nature;
    g.viewWhere = QStringLiteral("upper(group1) = '%1'").arg(g.group1);
    if (!g.group2.isEmpty())
        g.viewWhere += QStringLiteral(" AND upper(group2) = '%1'").arg(g.group2);
    g.countWhere = countWhere.isEmpty() ? g.viewWhere : countWhere;
    return g;
}

// True only when the trimmed code is one or more digits, so empty or blank text fails.
bool isNumber(const QString& code)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(code.trimmed()).hasMatch();
}

Account accountOf(const db::Row& r)
{
    Account a;
    a.rowid = r.integer(QStringLiteral("rowid"));
    a.code = r.text(QStringLiteral("code"));
    a.description = r.text(QStringLiteral("description"));
    a.realaccount = r.flag(QStringLiteral("realaccount"));
    a.group1 = r.text(QStringLiteral("group1"));
    a.group2 = r.text(QStringLiteral("group2"));
    a.group3 = r.text(QStringLiteral("group3"));
    a.sortorder = r.integer(QStringLiteral("sortorder"));
    a.nature = r.flag(QStringLiteral("nature"));
    return a;
}

// A column of the account as the list read it, as the chart stores it.
QVariant listedValue(const Account& a, const QString& column)
{
    // The flags go back to 1 or 0 as stored. An unknown column gives an invalid QVariant.
    const QString c = column.toLower();
    if (c == QLatin1String("code")) return a.code;
    if (c == QLatin1String("description")) return a.description;
    if (c == QLatin1String("realaccount")) return a.realaccount ? 1 : 0;
    if (c == QLatin1String("group1")) return a.group1;
    if (c == QLatin1String("group2")) return a.group2;
    if (c == QLatin1String("group3")) return a.group3;
    if (c == QLatin1String("sortorder")) return a.sortorder;
    if (c == QLatin1String("nature")) return a.nature ? 1 : 0;
    return {};
}

std::optional<Account> readAccount(db::WriteTx& tx, qint64 rowid)
{
    const std::optional<db::Row> r =
        tx.first(QStringLiteral("SELECT rowid AS rowid, * FROM {acct}.fscodes WHERE rowid = ?"), {rowid});
    if (!r)
        return std::nullopt;
    Account a = accountOf(*r);
    // The table's read mark is taken inside the same transaction, so it matches the row just read.
    a.read = db::AsShown::MarkOf(tx.connection(), QStringLiteral("fscodes"), tx.schemaOf(QStringLiteral("acct")));
    return a;
}

QString storeFailure(const db::DbError& e)
{
    // A UNIQUE constraint failure gets its own message about a duplicate code. Any other error is
    // shown in full.
    if (e.message.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive))
        return QStringLiteral("Sorry, that FS Code is already used by another account.");
    return QStringLiteral("The account was NOT stored; nothing was changed.\n") + e.message;
}

QString reservedMessage(const QString& title, const QString& what)
{
    return QStringLiteral("Sorry, ") + title + QStringLiteral(" is a Reserved Code.\nOnly Super Users can ") + what +
           QStringLiteral(" this code.");
}

QString inUseMessage(const QString& title)
{
    return QStringLiteral("Sorry, cannot Delete ") + title + QStringLiteral(".\nIt is already being used by the system.");
}

// The sources that may carry an account code, by alias.
const char* kUseQueries[] = {
    "SELECT 1 FROM {book}.ledger WHERE fscode = ? LIMIT 1",
    "SELECT 1 FROM {lib}.xLabCode WHERE fscode = ? LIMIT 1",
    "SELECT 1 FROM {lib}.xRadioCode WHERE fscode = ? LIMIT 1",
    "SELECT 1 FROM {lib}.xOtherCode WHERE fscode = ? LIMIT 1",
    "SELECT 1 FROM {pack}.packages WHERE fscode = ? LIMIT 1",
};

bool usedIn(db::WriteTx& tx, const QString& code)
{
    // Any single row found in any source counts as use. The aliases are those that deleteFiles
    // attaches.
    for (const char* q : kUseQueries)
        if (tx.value(QString::fromLatin1(q), {code}).isValid())
            return true;
    return false;
}

// The text of a refused change of an account no longer as shown; empty: the change may go on.
QString staleAccount(db::WriteTx& tx, const db::AsShown& shown)
{
    return StaleText(tx, QStringLiteral("acct"), shown,
                     AccountName(shown.text(QStringLiteral("code")), shown.text(QStringLiteral("description"))));
}

db::WriteTx::Files deleteFiles(const AccountFiles& f)
{
    // Maps each alias written in braces in the SQL to the file it opens within one transaction.
    return {{QStringLiteral("acct"), f.acctDb},
            {QStringLiteral("book"), f.bookDb},
            {QStringLiteral("lib"), f.tarnFileDb},
            {QStringLiteral("pack"), f.tarnPackDb}};
}

}  // namespace

const std::vector<AccountGroup>& AccountGroups()
{
    // Built once on first call and shared by every lookup.
    static const std::vector<AccountGroup> groups = {
        group("ASSETS-CURRENT", 1100, 1201, 1200, "ASSETS", "CURRENT ASSETS", true, true),
        group("ASSETS-FIXED", 1200, 1301, 1300, "ASSETS", "FIXED ASSETS", true, true),
        group("ASSETS-OTHER", 1300, 2000, 1999, "ASSETS", "OTHER ASSETS", true, true),
        group("LIABILITIES", 2100, 3000, 2999, "LIABILITIES", "", true, false),
        group("EQUITY", 3100, 4000, 3999, "EQUITY", "", true, false),
        group("INCOME-SALES", 4100, 4201, 4200, "INCOME", "SALES", false, false),
        group("INCOME-COST", 4200, 4301, 4300, "INCOME", "COST OF SALES", false, false),
        // Every income row but sales and cost of sales counts for the next revenue code,
        // while the view shows only REVENUE.
        group("INCOME-REVENUE", 5100, 7000, 6999, "INCOME", "REVENUE", false, false,
              QStringLiteral("upper(group1) = 'INCOME' AND upper(group2) <> 'SALES' AND upper(group2) <> 'COST OF SALES'")),
        group("EXPENSES", 7100, 9000, 8999, "EXPENSES", "", false, true),
    };
    return groups;
}

const AccountGroup* GroupOfKind(const QString& kind)
{
    for (const AccountGroup& g : AccountGroups())
        if (g.kind.compare(kind, Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

const AccountGroup* GroupOfEntry(const QString& entry)
{
    // An exact, case-sensitive match. The full view is not a group, so it gives nullptr here.
    for (const AccountGroup& g : AccountGroups())
        if (g.entry == entry)
            return &g;
    return nullptr;
}

bool IsAccountEntry(const QString& entry)
{
    // Only the first 16 characters are compared, so every group entry counts, and the full view
    // counts too if its name starts the same way.
    return entry.left(16) == QLatin1String("Accounting Codes");
}

bool IsReservedCode(const QString& code)
{
    bool ok = false;
    // Text that does not parse as an int is never reserved. Example: "1102" is reserved, while
    // "1104" and "1156" are not.
    const int x = code.trimmed().toInt(&ok);
    if (!ok)
        return false;
    static const std::vector<std::pair<int, int>> ranges = {{1101, 1103}, {1157, 1157}, {1301, 1301}, {1305, 1305},
                                                            {2106, 2110}, {4101, 4103}, {4201, 4204}, {5100, 5115}};
    for (const auto& [from, to] : ranges)
        if (x >= from && x <= to)
            return true;
    return false;
}

QString GetMyCode(db::WriteTx& tx, const QString& kind)
{
    const AccountGroup* g = GroupOfKind(kind);
    if (!g)
        return QStringLiteral("0000");
    // The range bounds are bound as parameters. Only countWhere is put into the SQL text, and it
    // comes from the fixed group table.
    const QVariant top = tx.value(QStringLiteral("SELECT max(%1) FROM {acct}.fscodes WHERE %1 > ? AND %1 < ? AND %2")
                                      .arg(kNum, g->countWhere),
                                  {g->low, g->high});
    // With no row in the range, max is NULL and the result is "0000", the same value that marks a
    // range that is full.
    if (top.isNull() || !top.isValid())
        return QStringLiteral("0000");
    const int next = top.toInt() + 1;
    // Example: ASSETS-FIXED with a highest code of 1207 gives 1208. A highest code of 1300 gives
    // 1301, which is above last (1300) and becomes "0000".
    if (next > g->last)
        return QStringLiteral("0000");
    return QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

// A database error gives an empty code, which isNumber then rejects in TypedNewAccountCell.
QString GetMyCode(const QString& acctDb, const QString& kind)
{
    try {
        db::WriteTx tx(QStringLiteral("acct"), acctDb);
        return GetMyCode(tx, kind);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "next account code not readable:" << e.what();
        return {};
    }
}

bool CanDeleteCode(const QString& code, const QString& bookDb, const QString& tarnFileDb, const QString& tarnPackDb)
{
    const std::pair<QString, const char*> sources[] = {
        {bookDb, "SELECT 1 FROM ledger WHERE fscode = ? LIMIT 1"},
        {tarnFileDb, "SELECT 1 FROM xLabCode WHERE fscode = ? LIMIT 1"},
        {tarnFileDb, "SELECT 1 FROM xRadioCode WHERE fscode = ? LIMIT 1"},
        {tarnFileDb, "SELECT 1 FROM xOtherCode WHERE fscode = ? LIMIT 1"},
        {tarnPackDb, "SELECT 1 FROM packages WHERE fscode = ? LIMIT 1"},
    };
    // Each source is opened read-only on its own. Any read failure makes the code count as used,
    // so nothing is deleted on doubt.
    for (const auto& [path, sql] : sources) {
        try {
            db::Connection c = db::Connection::open(path, true);
            if (c.value(QString::fromLatin1(sql), {code}).isValid())
                return false;
        } catch (const db::DbError& e) {
            qCWarning(lcDb) << "account use not readable, the account counts as used:" << e.what();
            return false;
        }
    }
    return true;
}

Result<std::vector<Account>> ListAccounts(const QString& acctDb, const QString& entry, const QString& sortColumn)
{
    QString where, order;
    if (const AccountGroup* g = GroupOfEntry(entry)) {
        where = QStringLiteral(" WHERE ") + g->viewWhere;
        order = QStringLiteral("group2, group3, description");
    } else if (entry == kAccountsFullView) {
        order = QStringLiteral("group1, code");
    } else {
        return Fail(QStringLiteral("There is no account list named %1.").arg(entry));
    }
    // The sort column cannot be bound as a parameter, so it is checked against kColumns before
    // being quoted into the SQL. It replaces the default order.
    if (!sortColumn.isEmpty()) {
        if (!kColumns.contains(sortColumn, Qt::CaseInsensitive))
            return Fail(QStringLiteral("There is no column named %1.").arg(sortColumn));
        order = QLatin1Char('"') + sortColumn.toLower() + QLatin1Char('"');
    }
    try {
        db::Connection c = db::Connection::open(acctDb, true);
        std::vector<Account> out;
        // The mark is taken before the rows are read, and every account listed carries it.
        const db::ReadMark read = db::AsShown::MarkOf(c, QStringLiteral("fscodes"));
        c.forEach(QStringLiteral("SELECT rowid AS rowid, * FROM fscodes%1 ORDER BY %2").arg(where, order), {},
                  [&](const db::Row& r) {
                      out.push_back(accountOf(r));
                      out.back().read = read;
                      return true;
                  });
        return out;
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The chart of accounts cannot be read: %1").arg(e.message));
    }
}

// An update compares every column except the two flags, which it never writes. A toggle compares
// only the code and the flag it flips. A delete compares all columns.
QStringList AccountRelies(AccountAction action, const QString& flag)
{
    switch (action) {
    case AccountAction::Update: {
        QStringList columns = kColumns;
        columns.removeAll(QStringLiteral("realaccount"));
        columns.removeAll(QStringLiteral("nature"));
        return columns;
    }
    case AccountAction::Toggle:
        return {QStringLiteral("code"), flag.toLower()};
    case AccountAction::Delete:
        break;
    }
    return kColumns;
}

// Missing rows return a default RowNow. The record is first filled from the row as stored now. The
// compared columns are then overwritten with the listed values, so that second account equals the
// stored one only if those columns still agree.
Result<RowNow> ReadAccountAgain(const QString& acctDb, const Account& listed, const QStringList& columns)
{
    try {
        db::Connection c = db::Connection::open(acctDb, true);
        RowNow now;
        std::optional<db::AsShown> shown = db::AsShown::Row(c, QStringLiteral("fscodes"), listed.rowid, kColumns);
        if (!shown)
            return now;
        QSqlRecord read;
        for (const QString& column : kColumns) {
            read.append(QSqlField(column));
            read.setValue(column, shown->value(column));
        }
        read.append(QSqlField(QStringLiteral("rowid")));
        read.setValue(QStringLiteral("rowid"), shown->rowid());
        const Account stored = accountOf(db::Row(read));
        // The columns compared as the list read them: the others read now.
        for (const QString& column : kColumns)
            if (columns.contains(column, Qt::CaseInsensitive))
                read.setValue(column, listedValue(listed, column));
        // A row added under its row id since the list read it is another account.
        now.state = db::AsShown::CheckListed(c, QStringLiteral("fscodes"), listed.rowid, listed.read,
                                             columns.isEmpty() ? stored == listed : stored == accountOf(db::Row(read)),
                                             stored == listed);
        if (db::AsShown::StillNamed(now.state))
            now.shown = shown->comparing(columns);
        return now;
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The chart of accounts cannot be read: %1").arg(e.message));
    }
}

Result<bool> AccountStillNamed(const QString& acctDb, qint64 rowid, const db::ReadMark& read)
{
    try {
        db::Connection c = db::Connection::open(acctDb, true);
        // True when the row has not gone since the mark was taken.
        return db::AsShown::GoneSince(c, QStringLiteral("fscodes"), {rowid}, read).empty();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The chart of accounts cannot be read: %1").arg(e.message));
    }
}

QString AccountName(const QString& code, const QString& title)
{
    return QStringLiteral("the account ") + code + QLatin1Char(' ') + title;
}

QString AccountOrderRefused(const QString& typed)
{
    // Blanks around the digits are allowed. A sign, decimal point or empty text is refused.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*\\d+\\s*$"));
    return wholeNumber.match(typed).hasMatch() ? QString() : QStringLiteral("Sorry, the Order must be a whole number.");
}

// Pads the cells to eight. For a group entry it overwrites the code, realaccount, group1 and
// sortorder, fills blank groups with ".", and fills nature only when it is empty. In the full
// view, only an edit of column 6 checks the order. The code is validated last in both cases.
Result<QStringList> TypedNewAccountCell(const QString& acctDb, const QString& entry, QStringList cells, int column)
{
    const AccountGroup* g = GroupOfEntry(entry);
    if (!g && entry != kAccountsFullView)
        return Fail(QStringLiteral("There is no account list named %1.").arg(entry));
    while (cells.size() < kColumns.size())
        cells << QString();
    if (!g && column == 6)
        if (const QString why = AccountOrderRefused(cells[6]); !why.isEmpty())
            return Fail(why);
    if (g) {
        const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
        const QString code = GetMyCode(acctDb, g->kind);
        cells[0] = code;
        cells[2] = g->real ? yes : no;
        cells[3] = g->group1;
        if (!g->group2.isEmpty())
            cells[4] = g->group2;
        else if (cells[4].trimmed().isEmpty())
            cells[4] = QStringLiteral(".");
        if (cells[5].trimmed().isEmpty())
            cells[5] = QStringLiteral(".");
        cells[6] = code;
        if (cells[7].isEmpty())
            cells[7] = g->nature ? yes : no;
    }
    const QString code = cells[0].trimmed();
    if (code == QLatin1String("0000"))
        return Fail(kCodeFailed + QStringLiteral("Code limit might be already reached."));
    if (!isNumber(code))
        return Fail(kCodeFailed + QStringLiteral("Code should not be an empty string."));
    return cells;
}

// For a group entry, the code is worked out again inside the transaction, so rows added since
// TypedNewAccountCell are counted. The sortorder then equals the code's number.
Result<Account> AddAccount(const QString& acctDb, const QString& entry, Account typed)
{
    const AccountGroup* g = GroupOfEntry(entry);
    if (!g && entry != kAccountsFullView)
        return Fail(QStringLiteral("There is no account list named %1.").arg(entry));
    typed.description = CleanText(typed.description);
    typed.group1 = CleanText(typed.group1);
    typed.group2 = CleanText(typed.group2);
    typed.group3 = CleanText(typed.group3);
    typed.code = typed.code.trimmed();
    try {
        db::WriteTx tx(QStringLiteral("acct"), acctDb);
        if (g) {
            typed.code = GetMyCode(tx, g->kind);
            typed.realaccount = g->real;
            typed.group1 = g->group1;
            if (!g->group2.isEmpty())
                typed.group2 = g->group2;
            else if (typed.group2.isEmpty())
                typed.group2 = QStringLiteral(".");
            if (typed.group3.isEmpty())
                typed.group3 = QStringLiteral(".");
            // Example: code "1208" gives sortorder 1208.
            typed.sortorder = typed.code.toLongLong();
            typed.nature = g->nature;
        }
        if (typed.code == QLatin1String("0000"))
            return Fail(kCodeFailed + QStringLiteral("Code limit might be already reached."));
        if (!isNumber(typed.code))
            return Fail(kCodeFailed + QStringLiteral("Code should not be an empty string."));
        typed.rowid =
            tx.exec(QStringLiteral(
                        "INSERT INTO {acct}.fscodes (code, description, realaccount, group1, group2, group3, sortorder, nature) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {typed.code, typed.description, typed.realaccount ? 1 : 0, typed.group1, typed.group2, typed.group3,
                     typed.sortorder, typed.nature ? 1 : 0})
                .lastInsertId.toLongLong();
        // The mark is taken after the insert and before the commit, so the returned account counts
        // as read at its own write.
        typed.read = db::AsShown::MarkOf(tx.connection(), QStringLiteral("fscodes"), tx.schemaOf(QStringLiteral("acct")));
        tx.commit();
        return typed;
    } catch (const db::DbError& e) {
        return Fail(storeFailure(e));
    }
}

// The description, group3 and sortorder are always taken from the edit. The code and group1 change
// only in the full view or for a reserved code, which only a super user reaches. group2 also
// changes when the group fixes none. The flags are never touched here.
Result<Account> UpdateAccount(const QString& acctDb, const QString& entry, const db::AsShown& shown, const Account& edited,
                              bool superUser)
{
    const AccountGroup* g = GroupOfEntry(entry);
    const bool full = entry == kAccountsFullView;
    if (!g && !full)
        return Fail(QStringLiteral("There is no account list named %1.").arg(entry));
    try {
        db::WriteTx tx(QStringLiteral("acct"), acctDb);
        if (const QString stale = staleAccount(tx, shown.comparing(AccountRelies(AccountAction::Update))); !stale.isEmpty())
            return Fail(stale);
        const std::optional<Account> stored = readAccount(tx, shown.rowid());
        if (!stored)
            return Fail(QStringLiteral("The account %1 is no longer there.").arg(shown.text(QStringLiteral("code"))));
        const bool reserved = IsReservedCode(stored->code);
        if (reserved && !superUser)
            return Fail(reservedMessage(stored->description, QStringLiteral("edit")));
        Account a = *stored;
        a.description = CleanText(edited.description);
        a.group3 = CleanText(edited.group3);
        a.sortorder = edited.sortorder;
        const bool freeGroup2 = g && g->group2.isEmpty();
        if (full || reserved) {
            a.code = edited.code.trimmed();
            a.group1 = CleanText(edited.group1);
        }
        if (full || reserved || freeGroup2)
            a.group2 = CleanText(edited.group2);
        if (a.code == QLatin1String("0000"))
            return Fail(kCodeFailed + QStringLiteral("Code limit might be already reached."));
        if (!isNumber(a.code))
            return Fail(kCodeFailed + QStringLiteral("Code should not be an empty string."));
        tx.exec(QStringLiteral("UPDATE {acct}.fscodes SET code = ?, description = ?, group1 = ?, group2 = ?, group3 = ?, "
                               "sortorder = ? WHERE rowid = ?"),
                {a.code, a.description, a.group1, a.group2, a.group3, a.sortorder, stored->rowid});
        tx.commit();
        return a;
    } catch (const db::DbError& e) {
        return Fail(storeFailure(e));
    }
}

Result<Account> ToggleAccountFlag(const QString& acctDb, const db::AsShown& shown, const QString& column, bool superUser)
{
    // Only these two names may reach the SQL below, where the column is put into the statement
    // text.
    if (column.compare(QStringLiteral("realaccount"), Qt::CaseInsensitive) != 0 &&
        column.compare(QStringLiteral("nature"), Qt::CaseInsensitive) != 0)
        return Fail(QStringLiteral("There is no Yes/No column named %1.").arg(column));
    try {
        db::WriteTx tx(QStringLiteral("acct"), acctDb);
        if (const QString stale = staleAccount(tx, shown.comparing(AccountRelies(AccountAction::Toggle, column)));
            !stale.isEmpty())
            return Fail(stale);
        const std::optional<Account> stored = readAccount(tx, shown.rowid());
        if (!stored)
            return Fail(QStringLiteral("The account %1 is no longer there.").arg(shown.text(QStringLiteral("code"))));
        if (IsReservedCode(stored->code) && !superUser)
            return Fail(reservedMessage(stored->description, QStringLiteral("edit")));
        // 1 becomes 0, and any other stored value, NULL included, becomes 1.
        tx.exec(QStringLiteral("UPDATE {acct}.fscodes SET %1 = CASE WHEN %1 = 1 THEN 0 ELSE 1 END WHERE rowid = ?")
                    .arg(column.toLower()),
                {stored->rowid});
        const std::optional<Account> now = readAccount(tx, stored->rowid);
        tx.commit();
        return *now;
    } catch (const db::DbError& e) {
        return Fail(storeFailure(e));
    }
}

// A read-only check before DeleteAccount. It uses the separate files instead of one transaction,
// and DeleteAccount repeats its tests.
Result<void> CheckDeleteAccount(const AccountFiles& f, const QString& code, bool superUser)
{
    QString title;
    try {
        title = db::Connection::open(f.acctDb, true).value(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {code}).toString();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The chart of accounts cannot be read: %1").arg(e.message));
    }
    if (IsReservedCode(code) && !superUser)
        return Fail(reservedMessage(title, QStringLiteral("delete")));
    if (!CanDeleteCode(code, f.bookDb, f.tarnFileDb, f.tarnPackDb))
        return Fail(inUseMessage(title));
    return Ok();
}

// A row that is already gone counts as deleted. The reserved and in-use tests run again on the
// stored code inside the transaction that deletes.
Result<void> DeleteAccount(const AccountFiles& f, const db::AsShown& shown, bool superUser)
{
    const QString code = shown.text(QStringLiteral("code"));
    try {
        db::WriteTx tx(deleteFiles(f));
        if (const QString stale = staleAccount(tx, shown.comparing(AccountRelies(AccountAction::Delete))); !stale.isEmpty())
            return Fail(stale);
        const std::optional<Account> stored = readAccount(tx, shown.rowid());
        if (!stored)
            return Ok();
        if (IsReservedCode(stored->code) && !superUser)
            return Fail(reservedMessage(stored->description, QStringLiteral("delete")));
        if (usedIn(tx, stored->code))
            return Fail(inUseMessage(stored->description));
        tx.exec(QStringLiteral("DELETE FROM {acct}.fscodes WHERE rowid = ?"), {stored->rowid});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        // Whatever could not be read or written, the account stays.
        qCWarning(lcDb) << "account delete failed:" << e.what();
        QString title = code;
        return Fail(inUseMessage(title));
    }
}

}  // namespace tarn::central
