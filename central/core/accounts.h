#pragma once
// The chart of accounts (fscodes of the branch's mainacct.mdb): the nine group views with
// their code ranges, the next free code of a group, the reserved codes, and the rule that an
// account in use (book ledger, library items, packages) cannot be deleted. Every change is
// one write; a new code is drawn inside the write that stores it.

#include "central/core/rowagain.h"
#include "platform/db.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tarn::central {

struct AccountGroup {
    QString entry;   // "Accounting Codes (ASSETS-CURRENT)"
    QString kind;    // "ASSETS-CURRENT"
    int low = 0;     // codes lie strictly between low and high
    int high = 0;
    int last = 0;    // the highest code the group may take
    QString group1;
    QString group2;  // the fixed sub-group; empty where it is free text
    bool real = false;
    bool nature = false;
    QString viewWhere;  // which rows the group's view shows
    QString countWhere; // which rows count for its next code
};
const std::vector<AccountGroup>& AccountGroups();
const AccountGroup* GroupOfKind(const QString& kind);
const AccountGroup* GroupOfEntry(const QString& entry);
// "Accounting Codes and Titles": every row, codes typed.
inline const QString kAccountsFullView = QStringLiteral("Accounting Codes and Titles");
bool IsAccountEntry(const QString& entry);

// The accounts only a super user may change or delete.
bool IsReservedCode(const QString& code);

// The next free code of the kind's group, four digits, or "0000" when the group has no code
// yet or its range is used up. Reads within the write (mainacct.mdb under alias "acct").
QString GetMyCode(db::WriteTx& tx, const QString& kind);
// The same, read on its own (for showing).
QString GetMyCode(const QString& acctDb, const QString& kind);

// True when no line of the book ledger, no library item and no package carries the account.
// A source that cannot be read answers false.
bool CanDeleteCode(const QString& code, const QString& bookDb, const QString& tarnFileDb, const QString& tarnPackDb);

struct Account {
    QString code;
    QString description;
    bool realaccount = false;
    QString group1;
    QString group2;
    QString group3;
    qint64 sortorder = 0;
    bool nature = false;
    qint64 rowid = 0;  // the row's identity in fscodes (0: not stored)
    db::ReadMark read;  // of the read (or the write) that gave the row: what the row id names
    // The account's values and row id; the read it came from is no value of it.
    bool operator==(const Account& o) const
    {
        return code == o.code && description == o.description && realaccount == o.realaccount && group1 == o.group1 &&
               group2 == o.group2 && group3 == o.group3 && sortorder == o.sortorder && nature == o.nature && rowid == o.rowid;
    }
};

struct AccountFiles {
    QString acctDb;
    QString bookDb;
    QString tarnFileDb;
    QString tarnPackDb;
};

// The rows an entry shows, in its order (sortColumn: one of the table's columns, or empty).
Result<std::vector<Account>> ListAccounts(const QString& acctDb, const QString& entry, const QString& sortColumn = {});

// The columns of an account an action writes or relies on, which its checks compare: an
// update every column but the two Yes/No flags, which it never writes (the code and the groups
// decide whether the account is reserved and which view holds it); a toggle the code and the
// flag it flips from its value shown (`flag`); a delete, which takes the row, every column.
// Another workstation's change of any other column refuses nothing.
enum class AccountAction { Update, Toggle, Delete };
QStringList AccountRelies(AccountAction action, const QString& flag = {});

// An account of the list read again by its row id and compared with what the list showed (in
// `columns`, AccountRelies; empty: every column), the row as shown then compared so in the
// action's write; a failure when the chart cannot be read.
Result<RowNow> ReadAccountAgain(const QString& acctDb, const Account& listed, const QStringList& columns = {});
// Whether the row id of an account the list read under the mark `read` still names that account
// now: no row was removed under it since, so the row a list read again shows under it is that
// account, changed or not, and not one another workstation added in its place. A failure when
// the chart cannot be read.
Result<bool> AccountStillNamed(const QString& acctDb, qint64 rowid, const db::ReadMark& read);
// The account as the user knows it, for the message that it changed or went meanwhile.
QString AccountName(const QString& code, const QString& title);

// Why an order typed into the chart is refused (it must be a whole number); empty when it is one.
QString AccountOrderRefused(const QString& typed);
// A cell of a new account's row typed, before the row is stored: the row as the grid then shows
// it (its cells in the grid's order: code, description, real account "Yes"/"No", the three
// groups, order, nature "Yes"/"No"). In a group view the row is filled in by its group: the next
// free code, read now (it is drawn again when the row is stored), the real flag and first group,
// the group's fixed second group, "." for an empty second (free) or third group, the code as its
// order, and the group's nature while the row has none. In the full view an order that is no
// whole number is refused. Then a code of "0000" or one that is no number refuses the cell.
Result<QStringList> TypedNewAccountCell(const QString& acctDb, const QString& entry, QStringList cells, int column);

// A new account. In a group view the code, real flag, groups and order are filled by the
// group (the code drawn inside the write); in the full view the typed code must be a number
// other than 0000. Gives the stored account.
Result<Account> AddAccount(const QString& acctDb, const QString& entry, Account typed);
// Stores an edited account (the row shown, read again). What the view and the user's rights
// leave locked keeps its stored value; a reserved account is refused to anyone but a super
// user; nothing is stored when the row is no longer as shown.
Result<Account> UpdateAccount(const QString& acctDb, const QString& entry, const db::AsShown& shown, const Account& edited,
                              bool superUser);
// The Yes/No buttons of realaccount and nature, on the row shown.
Result<Account> ToggleAccountFlag(const QString& acctDb, const db::AsShown& shown, const QString& column, bool superUser);
// The checks before the delete question (reserved, in use); the message to show when refused.
Result<void> CheckDeleteAccount(const AccountFiles& f, const QString& code, bool superUser);
// After Yes: the checks again and the delete of the row shown, in one write that also holds
// the ledger and the libraries, so nothing can start using the account in between; nothing
// is deleted when the row is no longer as shown.
Result<void> DeleteAccount(const AccountFiles& f, const db::AsShown& shown, bool superUser);

}  // namespace tarn::central
