// The chart of accounts: next codes per group (ranges, limits, the revenue group counting
// every other income row), reserved codes by rights, the delete rules (ledger, library items,
// packages, unreadable sources), the fills of a new row in a group view, and a change of an
// account that another workstation changed or replaced while it was shown.
#include "central/core/accounts.h"
#include "support/testkit.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

// Inserts a bare account row into the main accounts file, with group3 set to "." and every column
// it does not name left to the table's defaults.
void addAccount(const test::Sandbox& sb, const QString& code, const QString& title, const QString& g1, const QString& g2)
{
    sb.exec(test::kMainAcct,
            QStringLiteral("INSERT INTO fscodes (code, description, group1, group2, group3) VALUES (?, ?, ?, ?, '.')"),
            {code, title, g1, g2});
}

// Builds AccountFiles in member order: main accounts, book, library file and packages. These are
// the files the delete checks read when they look for uses of a code.
AccountFiles filesOf(const test::Sandbox& sb)
{
    return {sb.path(test::kMainAcct), sb.path(test::kBook), sb.path(test::kTarnFile), sb.path(test::kTarnPack)};
}

// The account as the full view lists it.
Account listed(const test::Sandbox& sb, const QString& code)
{
    // value() requires the listing to succeed, so a failed read ends the test here rather than
    // yielding a false miss.
    const std::vector<Account> all = ListAccounts(sb.path(test::kMainAcct), kAccountsFullView).value();
    for (const Account& a : all)
        if (a.code == code)
            return a;
    // An unknown code gives a default Account. ReadAccountAgain then cannot match it, and shownOf
    // returns a null AsShown.
    return {};
}

// The account as a row of the list holds it just before an action: listed, read again.
db::AsShown shownOf(const test::Sandbox& sb, const QString& code)
{
    // Reads the listed row again, as a screen does just before an action. A failed read gives a
    // null AsShown, which callers check with isNull.
    const Result<RowNow> now = ReadAccountAgain(sb.path(test::kMainAcct), listed(sb, code));
    return now ? now->shown : db::AsShown();
}

}  // namespace

class TestCentralAccounts : public QObject {
    Q_OBJECT
private slots:
    // Each case seeds only its own rows and expects GetMyCode to return one past the highest code
    // counted for the kind, or "0000" when none can be given.
    void nextCode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("rows");  // code|group1|group2
        QTest::addColumn<QString>("next");
        // Group names match regardless of case, so 1157 counts with 1101, and the next code is
        // 1157 + 1 = 1158.
        QTest::newRow("current assets") << "ASSETS-CURRENT" << QStringList{"1101|ASSETS|CURRENT ASSETS", "1157|assets|current assets"} << "1158";
        // 1250 lies past the current-assets range, so only 1101 counts and the answer is 1102.
        QTest::newRow("a code outside the range does not count")
            << "ASSETS-CURRENT" << QStringList{"1101|ASSETS|CURRENT ASSETS", "1250|ASSETS|CURRENT ASSETS"} << "1102";
        // 1200 is the last current-assets code, so no next code exists and "0000" comes back.
        QTest::newRow("range used up") << "ASSETS-CURRENT" << QStringList{"1200|ASSETS|CURRENT ASSETS"} << "0000";
        // A group with no rows yields "0000"; its first code comes only from the full view (see
        // fullViewTakesTheFirstCodeOfAGroup).
        QTest::newRow("empty group") << "EXPENSES" << QStringList{"1101|ASSETS|CURRENT ASSETS"} << "0000";
        // For revenue, the OTHER INCOME row 6500 counts but the SALES row 4105 does not, so the
        // next code is 6501.
        QTest::newRow("other income counts for revenue")
            << "INCOME-REVENUE" << QStringList{"5101|INCOME|REVENUE", "6500|INCOME|OTHER INCOME", "4105|INCOME|SALES"} << "6501";
        // Every liabilities sub-group counts; 2999 ends the range, so "0000" comes back.
        QTest::newRow("liabilities, any sub-group") << "LIABILITIES" << QStringList{"2101|LIABILITIES|PAYABLES", "2999|LIABILITIES|X"}
                                                    << "0000";
        // Only the leading digits are read: "3105x" counts as 3105, giving 3106.
        QTest::newRow("leading digits count as the number") << "EQUITY" << QStringList{"3105x|EQUITY|CAPITAL"} << "3106";
        QTest::newRow("unknown kind") << "NOTHING" << QStringList{"1101|ASSETS|CURRENT ASSETS"} << "0000";
    }
    void nextCode()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        QFETCH(QString, next);
        test::Sandbox sb;
        // Empties the table so that only the rows of the current case take part in the count.
        sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes"));
        for (const QString& r : rows) {
            const QStringList p = r.split(QLatin1Char('|'));
            // The title is any non-empty text; the count reads only the code and the two groups.
            addAccount(sb, p[0], QStringLiteral("T ") + p[0], p[1], p[2]);
        }
        QCOMPARE(GetMyCode(sb.path(test::kMainAcct), kind), next);
    }

    void reservedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("reserved");
        // Each code is reserved: the edges of the runs the rows probe, such as 1101 and 1103, 2106
        // and 2110, and 5100 and 5115, plus the lone 1157.
        for (const char* c : {"1101", "1103", "1157", "1301", "1305", "2106", "2110", "4101", "4103", "4201", "4204", "5100", "5115"})
            QTest::newRow(c) << QString::fromLatin1(c) << true;
        // Each code sits one step outside a reserved run, such as 1104 after 1103 and 5099 before
        // 5100, plus an empty code and letters. QTest needs a non-empty row name, so the empty
        // code is named "empty".
        for (const char* c : {"1104", "1156", "1302", "2105", "2111", "4104", "4205", "5099", "5116", "", "abc"})
            QTest::newRow(*c ? c : "empty") << QString::fromLatin1(c) << false;
    }
    void reservedCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, reserved);
        QCOMPARE(IsReservedCode(code), reserved);
    }

    void deleteRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("superUser");
        // "nobook" means the book file is removed before the check runs. Every other value seeds
        // one row that uses the code in the named file.
        QTest::addColumn<QString>("useIn");  // where the code is used: "", book, lab, other, pack, nobook
        QTest::addColumn<QString>("refusal");  // empty: deleted
        QTest::newRow("free account") << "1110" << false << "" << "";
        // A reserved code is refused for anyone who is not a super user. The message names the
        // account by its title.
        QTest::newRow("reserved, administrator") << "1101" << false << "" << "Sorry, CASH is a Reserved Code.\nOnly Super Users can delete this code.";
        QTest::newRow("reserved, super user") << "1101" << true << "" << "";
        // A code on a ledger line is refused whatever the rights are.
        QTest::newRow("on a ledger line, even for a super user")
            << "1101" << true << "book" << "Sorry, cannot Delete CASH.\nIt is already being used by the system.";
        QTest::newRow("income account of a laboratory item") << "1110" << false << "lab"
                                                              << "Sorry, cannot Delete PETTY FUND.\nIt is already being used by the system.";
        QTest::newRow("income account of another charge") << "1110" << false << "other"
                                                           << "Sorry, cannot Delete PETTY FUND.\nIt is already being used by the system.";
        QTest::newRow("account of a package line") << "1110" << false << "pack"
                                                    << "Sorry, cannot Delete PETTY FUND.\nIt is already being used by the system.";
        // With the book file missing, the code counts as used and nothing is deleted.
        QTest::newRow("book ledger missing") << "1110" << false << "nobook"
                                              << "Sorry, cannot Delete PETTY FUND.\nIt is already being used by the system.";
    }
    void deleteRules()
    {
        QFETCH(QString, code);
        QFETCH(bool, superUser);
        QFETCH(QString, useIn);
        QFETCH(QString, refusal);
        test::Sandbox sb;
        sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes"));
        addAccount(sb, QStringLiteral("1101"), QStringLiteral("CASH"), QStringLiteral("ASSETS"), QStringLiteral("CURRENT ASSETS"));
        addAccount(sb, QStringLiteral("1110"), QStringLiteral("PETTY FUND"), QStringLiteral("ASSETS"), QStringLiteral("CURRENT ASSETS"));
        if (useIn == QLatin1String("book"))
            sb.exec(test::kBook, QStringLiteral("INSERT INTO ledger (refno, fscode, debit, credit) VALUES ('OR0000001', ?, 5, 0)"), {code});
        if (useIn == QLatin1String("lab"))
            sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, fscode) VALUES ('000001', 'CBC', ?)"), {code});
        if (useIn == QLatin1String("other"))
            sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherCode (code, description, fscode) VALUES ('000001', 'X', ?)"), {code});
        if (useIn == QLatin1String("pack"))
            sb.exec(test::kTarnPack, QStringLiteral("INSERT INTO packages (packcode, code, fscode) VALUES ('000009', 'L000001', ?)"), {code});
        AccountFiles f = filesOf(sb);
        if (useIn == QLatin1String("nobook"))
            QVERIFY(QFile::remove(f.bookDb));
        // The check runs first, while the row is certainly present. The delete is then handed the
        // row as read again just before it.
        const Result<void> check = CheckDeleteAccount(f, code, superUser);
        const Result<void> done = DeleteAccount(f, shownOf(sb, code), superUser);
        QCOMPARE(check.error(), refusal);
        // When the book file is missing, DeleteAccount names the account by its code 1110 rather
        // than its title; CheckDeleteAccount still uses the title.
        QCOMPARE(done.error(), useIn == QLatin1String("nobook") ? QStringLiteral("Sorry, cannot Delete 1110.\nIt is already being used by the system.") : refusal);
        // One row remains after any refusal; none remains after a delete.
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT count(*) FROM fscodes WHERE code = ?"), {code}).toInt(),
                 refusal.isEmpty() ? 0 : 1);
    }

    // Adding through a group view takes that group's next code (2101→2102, 1201→1202, 7101→7102).
    // Group1 comes from the view, and the two flags are set by the group.
    void groupViewFillsTheNewRow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("group2Typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("group1");
        QTest::addColumn<QString>("group2");
        QTest::addColumn<bool>("real");
        QTest::addColumn<bool>("nature");
        // An empty typed sub-group is stored as ".".
        QTest::newRow("liabilities, empty sub-group") << "Accounting Codes (LIABILITIES)" << "" << "2102" << "LIABILITIES" << "." << true << false;
        QTest::newRow("liabilities, typed sub-group") << "Accounting Codes (LIABILITIES)" << "LOANS" << "2102" << "LIABILITIES" << "LOANS" << true << false;
        // The fixed-assets view stores FIXED ASSETS whatever sub-group was typed.
        QTest::newRow("fixed assets keep their sub-group") << "Accounting Codes (ASSETS-FIXED)" << "ANYTHING" << "1202" << "ASSETS"
                                                           << "FIXED ASSETS" << true << true;
        // Expenses get realaccount false and nature true; liabilities get the reverse, and fixed
        // assets get both true.
        QTest::newRow("expenses") << "Accounting Codes (EXPENSES)" << "" << "7102" << "EXPENSES" << "." << false << true;
    }
    void groupViewFillsTheNewRow()
    {
        QFETCH(QString, entry);
        QFETCH(QString, group2Typed);
        QFETCH(QString, code);
        QFETCH(QString, group1);
        QFETCH(QString, group2);
        QFETCH(bool, real);
        QFETCH(bool, nature);
        test::Sandbox sb;
        sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes"));
        addAccount(sb, QStringLiteral("2101"), QStringLiteral("A"), QStringLiteral("LIABILITIES"), QStringLiteral("X"));
        addAccount(sb, QStringLiteral("1201"), QStringLiteral("B"), QStringLiteral("ASSETS"), QStringLiteral("FIXED ASSETS"));
        addAccount(sb, QStringLiteral("7101"), QStringLiteral("C"), QStringLiteral("EXPENSES"), QStringLiteral("X"));
        Account typed;
        typed.description = QStringLiteral("  New  o'account ");
        typed.group2 = group2Typed;
        const Result<Account> a = AddAccount(sb.path(test::kMainAcct), entry, typed);
        QVERIFY2(a.ok(), qPrintable(a.error()));
        const db::Row r = sb.rows(test::kMainAcct, QStringLiteral("SELECT * FROM fscodes WHERE code = ?"), {code}).at(0);
        QCOMPARE(r.text(QStringLiteral("description")), QStringLiteral("New o`account"));
        QCOMPARE(r.text(QStringLiteral("group1")), group1);
        QCOMPARE(r.text(QStringLiteral("group2")), group2);
        QCOMPARE(r.text(QStringLiteral("group3")), QStringLiteral("."));
        // The sort order equals the code as a number, e.g. 2102.
        QCOMPARE(r.integer(QStringLiteral("sortorder")), code.toLongLong());
        QCOMPARE(r.flag(QStringLiteral("realaccount")), real);
        QCOMPARE(r.flag(QStringLiteral("nature")), nature);
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // Refusal used when the group has no free code, or when the full view is typed "0000".
        const QString limit = QStringLiteral("Warning! System cannot initialize FS Code.\nCode limit might be already reached.");
        // Refusal used when a full-view code is empty or not made only of digits.
        const QString empty = QStringLiteral("Warning! System cannot initialize FS Code.\nCode should not be an empty string.");
        // 1200, the last current-assets code, is already present, so the group has no next code.
        QTest::newRow("group used up") << "Accounting Codes (ASSETS-CURRENT)" << "" << limit;
        // The equity group is empty, so it has no next code either, and the limit refusal applies.
        QTest::newRow("empty group view") << "Accounting Codes (EQUITY)" << "" << limit;
        QTest::newRow("full view, 0000") << kAccountsFullView << "0000" << limit;
        QTest::newRow("full view, empty") << kAccountsFullView << "" << empty;
        QTest::newRow("full view, letters") << kAccountsFullView << "12a" << empty;
        // 1200 already exists, so the typed code clashes with it.
        QTest::newRow("full view, taken") << kAccountsFullView << "1200" << "Sorry, that FS Code is already used by another account.";
    }
    void addRefusals()
    {
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QFETCH(QString, error);
        test::Sandbox sb;
        sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes"));
        addAccount(sb, QStringLiteral("1200"), QStringLiteral("LAST"), QStringLiteral("ASSETS"), QStringLiteral("CURRENT ASSETS"));
        Account typed;
        typed.code = code;
        typed.description = QStringLiteral("X");
        const Result<Account> a = AddAccount(sb.path(test::kMainAcct), entry, typed);
        QCOMPARE(a.error(), error);
        // The table still holds only the seeded 1200 row, so a refused add writes nothing.
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT count(*) FROM fscodes")).toInt(), 1);
    }

    // The full view adds an account with the code it was given. After that, the group's counting
    // continues from it (7102), and the group view lists exactly that row.
    void fullViewTakesTheFirstCodeOfAGroup()
    {
        test::Sandbox sb;
        sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes"));
        Account typed{QStringLiteral("7101"), QStringLiteral("SALARIES"), false, QStringLiteral("EXPENSES"), QStringLiteral("PERSONNEL"),
                      QStringLiteral("."), 7101, true};
        QVERIFY(AddAccount(sb.path(test::kMainAcct), kAccountsFullView, typed).ok());
        QCOMPARE(GetMyCode(sb.path(test::kMainAcct), QStringLiteral("EXPENSES")), QStringLiteral("7102"));
        const Result<std::vector<Account>> view = ListAccounts(sb.path(test::kMainAcct), QStringLiteral("Accounting Codes (EXPENSES)"));
        QVERIFY(view.ok());
        QCOMPARE(view->size(), size_t(1));
    }

    // Each case edits through a view with the same typed values. The stored text shows which
    // fields the view and the rights let through.
    void editsByRights_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("superUser");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stored");  // code|description|group1|group2 after the edit
        // An administrator cannot edit a reserved code; the row stays as it was.
        QTest::newRow("reserved, administrator") << "Accounting Codes (ASSETS-CURRENT)" << "1101" << false
                                                 << "Sorry, CASH is a Reserved Code.\nOnly Super Users can edit this code."
                                                 << "1101|CASH|ASSETS|CURRENT ASSETS";
        // A super user may change the code and the groups of a reserved account even in a group
        // view.
        QTest::newRow("reserved, super user, everything but the flags") << "Accounting Codes (ASSETS-CURRENT)" << "1101" << true << ""
                                                                         << "1199|EDITED|ASSETS2|SUB";
        // The current-assets view keeps the code and both groups, changing only the description.
        QTest::newRow("group view keeps code, group1 and a fixed group2") << "Accounting Codes (ASSETS-CURRENT)" << "1110" << false << ""
                                                                          << "1110|EDITED|ASSETS|CURRENT ASSETS";
        // The liabilities view lets the sub-group change but keeps the code and group1.
        QTest::newRow("liabilities view edits group2") << "Accounting Codes (LIABILITIES)" << "2101" << false << ""
                                                       << "2101|EDITED|LIABILITIES|SUB";
        QTest::newRow("full view edits code and groups") << kAccountsFullView << "1110" << false << "" << "1199|EDITED|ASSETS2|SUB";
    }
    void editsByRights()
    {
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QFETCH(bool, superUser);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        test::Sandbox sb;
        sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes"));
        addAccount(sb, QStringLiteral("1101"), QStringLiteral("CASH"), QStringLiteral("ASSETS"), QStringLiteral("CURRENT ASSETS"));
        addAccount(sb, QStringLiteral("1110"), QStringLiteral("PETTY"), QStringLiteral("ASSETS"), QStringLiteral("CURRENT ASSETS"));
        addAccount(sb, QStringLiteral("2101"), QStringLiteral("LOANS"), QStringLiteral("LIABILITIES"), QStringLiteral("X"));
        Account e{QStringLiteral("1199"), QStringLiteral("EDITED"), true, QStringLiteral("ASSETS2"), QStringLiteral("SUB"),
                  QStringLiteral("G3"), 5, true};
        const Result<Account> r = UpdateAccount(sb.path(test::kMainAcct), entry, shownOf(sb, code), e, superUser);
        QCOMPARE(r.error(), error);
        const QStringList want = stored.split(QLatin1Char('|'));
        // Looks the row up by the code expected after the edit, so an edit that changed the code
        // finds it under 1199.
        const db::Row row = sb.rows(test::kMainAcct, QStringLiteral("SELECT * FROM fscodes WHERE code = ?"), {want[0]}).at(0);
        QCOMPARE(row.text(QStringLiteral("description")), want[1]);
        QCOMPARE(row.text(QStringLiteral("group1")), want[2]);
        QCOMPARE(row.text(QStringLiteral("group2")), want[3]);
        QVERIFY(!row.flag(QStringLiteral("realaccount")));  // only its button changes it

        // Reads the row again after the edit, because the row as shown before the edit no longer
        // matches it. The toggle is refused for the same reserved case, with the same message.
        const Result<Account> t =
            ToggleAccountFlag(sb.path(test::kMainAcct), shownOf(sb, want[0]), QStringLiteral("nature"), superUser);
        QCOMPARE(t.error(), error);
        // A seeded row reads nature 0 before the toggle. A successful toggle makes it 1; a refused
        // one leaves it at 0.
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT nature FROM fscodes WHERE code = ?"), {want[0]}).toInt(),
                 error.isEmpty() ? 1 : 0);
    }

    // Workstation A shows PETTY FUND (1110); workstation B changes it (its title; under a
    // toggle, the flag toggled), or deletes it and adds another account under the freed code
    // (which takes the row id it left). A's edit, toggle or delete changes nothing, says why,
    // and the screen's reading again sees it.
    void actionOnAnAccountChangedElsewhere_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("replaced");  // else renamed
        // Six cases in all: each of the three actions, against a row that was replaced and against
        // one that was changed in place.
        for (const char* action : {"update", "toggle", "delete"})
            for (const bool replaced : {true, false})
                QTest::addRow("%s, %s", action, replaced ? "replaced" : "renamed") << QString::fromLatin1(action) << replaced;
    }
    void actionOnAnAccountChangedElsewhere()
    {
        QFETCH(QString, action);
        QFETCH(bool, replaced);
        test::Sandbox sb;
        const QString acct = sb.path(test::kMainAcct);
        sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes"));
        addAccount(sb, QStringLiteral("1101"), QStringLiteral("CASH"), QStringLiteral("ASSETS"),
                   QStringLiteral("CURRENT ASSETS"));
        addAccount(sb, QStringLiteral("1110"), QStringLiteral("PETTY FUND"), QStringLiteral("ASSETS"),
                   QStringLiteral("CURRENT ASSETS"));
        // Keeps the listed account as it stood before B acts, with its row id and read mark, for
        // the checks at the end.
        const Account onList = listed(sb, QStringLiteral("1110"));
        const db::AsShown shown = shownOf(sb, QStringLiteral("1110"));
        QVERIFY(!shown.isNull());

        // Workstation B.
        if (replaced) {
            // 1110 was the last row inserted. Without AUTOINCREMENT, SQLite gives the new row the
            // largest row id plus one, which is the id just freed; the next line confirms it.
            sb.exec(test::kMainAcct, QStringLiteral("DELETE FROM fscodes WHERE code = '1110'"));
            addAccount(sb, QStringLiteral("1110"), QStringLiteral("CASH IN BANK"), QStringLiteral("ASSETS"),
                       QStringLiteral("CURRENT ASSETS"));
            QCOMPARE(listed(sb, QStringLiteral("1110")).rowid, onList.rowid);
        } else if (action == QLatin1String("toggle")) {
            // Flips nature between 0 and 1, so that the row differs from what A shows only in the
            // flag A would toggle.
            sb.exec(test::kMainAcct, QStringLiteral("UPDATE fscodes SET nature = CASE WHEN nature = 1 THEN 0 ELSE 1 END WHERE code = '1110'"));
        } else {
            // Renames the row in place, keeping its code and its row id.
            sb.exec(test::kMainAcct, QStringLiteral("UPDATE fscodes SET description = 'PETTY CASH FUND' WHERE code = '1110'"));
        }
        // A snapshot of the whole table after B's change, used to prove that A's refused action
        // writes nothing.
        const QStringList before = test::TableText(acct, QStringLiteral("fscodes"));

        QString refusal;
        if (action == QLatin1String("update")) {
            // A acts as a super user through the full view, so neither rights nor view limits
            // refuse this edit; only the change made elsewhere can.
            const Account edited{QStringLiteral("1110"),           QStringLiteral("EDITED"), true, QStringLiteral("ASSETS"),
                                 QStringLiteral("CURRENT ASSETS"), QStringLiteral("G3"),     5,    true};
            refusal = UpdateAccount(acct, kAccountsFullView, shown, edited, true).error();
        } else if (action == QLatin1String("toggle")) {
            refusal = ToggleAccountFlag(acct, shown, QStringLiteral("nature"), true).error();
        } else {
            refusal = DeleteAccount(filesOf(sb), shown, true).error();
        }
        QVERIFY2(refusal.contains(QStringLiteral("at another workstation")), qPrintable(refusal));
        // The refusal names the account as A showed it (its code and old title), not as B left it.
        QVERIFY2(refusal.contains(QStringLiteral("1110 PETTY FUND")), qPrintable(refusal));
        QCOMPARE(test::TableText(acct, QStringLiteral("fscodes")), before);
        // The list's row read again (before any action or question) is no longer as shown.
        QVERIFY(ReadAccountAgain(acct, onList)->state != db::AsShown::State::Same);
        // The list read again shows A's account under the row id only while it was not removed.
        QCOMPARE(AccountStillNamed(acct, onList.rowid, onList.read).value(), !replaced);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestCentralAccounts)
#include "test_central_accounts.moc"
