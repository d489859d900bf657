// Two workstations on one server: A shows a record and changes it, B changes one field of the
// same record meanwhile, then A saves. A save is refused only when B changed what it writes or
// relies on; otherwise it stores A's change and B's stays as B made it. Each save is taken the
// way its screen takes it: the record read again when the user acts on it (after B's change),
// then the save with the record as the screen first showed it.
#include "central/core/accounts.h"
#include "central/core/adminlib.h"
#include "central/core/centralglobals.h"
#include "central/core/packagemaker.h"
#include "central/core/saleentries.h"
#include "central/core/users.h"
#include "framework/credentials.h"
#include "framework/globals.h"
#include "libraryfixture.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::central;
using namespace tarn::central::library;
using namespace libtest;

namespace {

// The operator every user-administration call in userCase acts as, both for B's changes and for
// A's save.
const Operator kAdmin{QStringLiteral("admin"), false, QStringLiteral("MAIN")};
// A refused save's message only has to contain this phrase; the rest of its wording may vary.
const QString kElsewhere = QStringLiteral("was changed at another workstation");

// What a case leaves to compare: A's save's refusal (empty: stored) and, read from the file
// afterwards, the field A wrote and the field B wrote.
struct Done {
    QString refusal;
    // Compared with the row's expected outcome, so the check when A acts must already predict
    // whether the save stores or is refused.
    bool checkedBeforeAsSame = true;  // the screen's reading again when A acts
    // QVariant because the cases read text columns, numeric flags and amounts alike.
    QVariant aField, bField;
    // Table dumps taken after B's change and after A's save: a stored save must make them differ,
    // a refused one must leave them equal.
    QStringList filesBefore, filesAfter;  // refused: nothing changed
};

// Reads one column of the xPhilhealth row whose caseno is the hashed user name; the column name is
// spliced into the SQL text, so callers pass only fixed names: roomcode after password changes,
// hospno after letter changes.
QString credentialsOf(const test::Sandbox& sb, const QString& name, const char* column)
{
    return sb.value(test::kSystem, QStringLiteral("SELECT %1 FROM xPhilhealth WHERE caseno = ?").arg(QLatin1String(column)),
                    {HashCredentialText(name)})
        .toString();
}

// Both tables are dumped together, so a write to either one shows up as a difference.
QStringList userFiles(const test::Sandbox& sb)
{
    return test::TableText(sb.path(test::kSystem), "xPersonnel") + test::TableText(sb.path(test::kSystem), "xPhilhealth");
}

// User Administration on labtech: A's update of his rights, or A's reset of his password.
void userCase(const test::Sandbox& sb, const QString& save, const QString& change, Done& d)
{
    UserAdmin admin(sb.path(test::kSystem));
    sb.addUser("labtech", "pw1234", "D", {}, "Lab Tech");
    // A's copy is loaded before B acts and is never reloaded, so it stays the record as A's screen
    // first showed it.
    UserRecord atA;
    (void)admin.loadUser("labtech", atA);

    // Workstation B.
    UserRecord atB;
    (void)admin.loadUser("labtech", atB);
    // What B's change left in the column it touched, read straight after B, so it can be compared
    // again once A has saved.
    QString bWrote;
    if (change == "password reset") {
        // An administrator's reset changes the password credential, read back from roomcode.
        QCOMPARE(int(admin.reset(kAdmin, atB).kind), int(UserOutcome::Done));
        bWrote = credentialsOf(sb, "labtech", "roomcode");
    } else if (change == "own password") {
        // The user's own change has to give the current password, pw1234, and the new one twice.
        QCOMPARE(int(ChangeOwnPassword(sb.path(test::kSystem), "labtech", "pw1234", "newpw99", "newpw99").kind),
                 int(PasswordOutcome::Changed));
        bWrote = credentialsOf(sb, "labtech", "roomcode");
    } else if (change == "letters") {
        // Keeps the full name and changes only the letters, to DK.
        QCOMPARE(int(admin.update(kAdmin, atB, atB.fullName, "DK").kind), int(UserOutcome::Done));
        bWrote = credentialsOf(sb, "labtech", "hospno");
    } else if (change == "full name") {
        QCOMPARE(int(admin.update(kAdmin, atB, "Pedro Tech", atB.letters).kind), int(UserOutcome::Done));
        bWrote = sb.value(test::kSystem, "SELECT description2 FROM xPersonnel WHERE description = 'labtech'").toString();
    }
    // Snapshot taken between B's change and A's save, so any later difference comes from A alone.
    d.filesBefore = userFiles(sb);
    // The password credential as B left it; a stored reset must replace it with something else.
    const QString passwordBefore = credentialsOf(sb, "labtech", "roomcode");

    // Any save other than "rights" is taken as a password reset.
    const bool update = save == "rights";
    // The screen's check when A acts, made with atA still holding the record as first shown.
    const UserOutcome may = update ? admin.mayUpdate(kAdmin, atA) : admin.mayReset(kAdmin, atA);
    d.checkedBeforeAsSame = may.kind == UserOutcome::Done;
    // A writes the letters DL and keeps the full name it showed; the table expects a refusal only
    // when B also changed the letters.
    const UserOutcome o = update ? admin.update(kAdmin, atA, atA.fullName, "DL") : admin.reset(kAdmin, atA);
    // The message is built only for a refusal, naming the update or the reset that was refused.
    d.refusal = o.kind == UserOutcome::Done ? QString() : UserOutcomeMessage(o, "labtech", update ? kUpdate : kReset);
    d.filesAfter = userFiles(sb);
    // A's field is the letters column for an update and the password column for a reset.
    d.aField = update ? QVariant(credentialsOf(sb, "labtech", "hospno")) : QVariant(credentialsOf(sb, "labtech", "roomcode"));
    if (update && d.refusal.isEmpty())
        QCOMPARE(d.aField.toString(), QStringLiteral("DL"));
    // B's field is read after A's save from the column B wrote, so a stored save can be shown to
    // have left it alone.
    if (change == "password reset" || change == "own password")
        d.bField = credentialsOf(sb, "labtech", "roomcode");
    else if (change == "letters")
        d.bField = credentialsOf(sb, "labtech", "hospno");
    else
        d.bField = sb.value(test::kSystem, "SELECT description2 FROM xPersonnel WHERE description = 'labtech'").toString();
    if (d.refusal.isEmpty() && !update)
        QVERIFY(d.aField.toString() != passwordBefore);
    if (d.refusal.isEmpty())
        QCOMPARE(d.bField.toString(), bWrote);
}

// The chart of accounts, EXPENSES: A types the title of 7104, or toggles its nature.
void accountCase(const test::Sandbox& sb, const QString& save, const QString& change, Done& d)
{
    const QString acct = sb.path(test::kMainAcct);
    // The EXPENSES group is looked up and dereferenced without a check, so it has to exist in the
    // fixture.
    const QString entry = GroupOfKind("EXPENSES")->entry;
    sb.exec(test::kMainAcct, "DELETE FROM fscodes");
    // Exactly one account, 7104, starting with nature 1; the unfiltered SELECTs further down rely
    // on it being the only row.
    sb.exec(test::kMainAcct, "INSERT INTO fscodes (code, description, realaccount, group1, group2, group3, sortorder, nature) "
                             "VALUES ('7104', 'REPAIRS', 0, 'EXPENSES', 'OPERATING', '.', 7104, 1)");
    // Each call lists the accounts again, so A and B hold separate copies of the same row.
    const auto listed = [&] { return ListAccounts(acct, entry).value().at(0); };
    const bool title = save == "title";
    // The columns A's action depends on: the update's set for a title, or the toggle's set for
    // nature. The check when A acts compares only these.
    const QStringList relied = title ? AccountRelies(AccountAction::Update) : AccountRelies(AccountAction::Toggle, "nature");
    const Account onList = listed();
    const db::AsShown atA = ReadAccountAgain(acct, onList, relied)->shown;

    // Workstation B, on its own list.
    const Account atB = listed();
    if (change == "nature") {
        // Each of B's actions reads the row again with its own relied columns before writing, just
        // as its screen would.
        QVERIFY(ToggleAccountFlag(acct, ReadAccountAgain(acct, atB, AccountRelies(AccountAction::Toggle, "nature"))->shown,
                                  "nature", true)
                    .ok());
    } else if (change == "real account") {
        QVERIFY(ToggleAccountFlag(acct, ReadAccountAgain(acct, atB, AccountRelies(AccountAction::Toggle, "realaccount"))->shown,
                                  "realaccount", true)
                    .ok());
    } else {
        Account edited = atB;
        edited.description = "REPAIRS AND UPKEEP";
        QVERIFY(UpdateAccount(acct, entry, ReadAccountAgain(acct, atB, AccountRelies(AccountAction::Update))->shown, edited, true)
                    .ok());
    }
    // Maps B's change to the column it wrote; anything else counts as a title change.
    const QString bColumn = change == "nature" ? "nature" : change == "real account" ? "realaccount" : "description";
    const QVariant bWrote = sb.value(test::kMainAcct, "SELECT " + bColumn + " FROM fscodes WHERE code = '7104'");
    d.filesBefore = test::TableText(acct, "fscodes");

    // State Same means B touched none of A's relied columns; in the table, a title save is
    // expected to stay Same after a nature or real-account change.
    d.checkedBeforeAsSame = ReadAccountAgain(acct, onList, relied)->state == db::AsShown::State::Same;
    if (title) {
        Account edited = onList;
        edited.description = "REPAIRS OF THE BUILDING";
        // The error text is empty when the update stores, which is what the checks below require.
        d.refusal = UpdateAccount(acct, entry, atA, edited, true).error();
    } else {
        d.refusal = ToggleAccountFlag(acct, atA, "nature", true).error();
    }
    d.filesAfter = test::TableText(acct, "fscodes");
    d.aField = sb.value(test::kMainAcct, title ? "SELECT description FROM fscodes" : "SELECT nature FROM fscodes");
    if (d.refusal.isEmpty())
        QCOMPARE(d.aField.toString(), title ? QStringLiteral("REPAIRS OF THE BUILDING") : QStringLiteral("0"));
    d.bField = sb.value(test::kMainAcct, "SELECT " + bColumn + " FROM fscodes");
    if (d.refusal.isEmpty())
        QCOMPARE(d.bField, bWrote);
}

// The administrator's library, Discounts: A types the description of 03, or its amount.
void discountCase(const test::Sandbox& sb, const QString& save, const QString& change, Done& d)
{
    const QString entry = "Discounts";
    // Dereferenced later without a check, so Discounts must have a simple-table definition.
    const std::optional<SimpleTable> t = SimpleTableOf(entry);
    sb.exec(test::kTarnFile, "DELETE FROM xDiscount");
    // One row, 03 SENIOR 20. Column 0 is the code, 1 the description and 2 the amount.
    sb.exec(test::kTarnFile, "INSERT INTO xDiscount (code, description, discount) VALUES ('03', 'SENIOR', 20)");
    // Index of the cell A types: 1 for the description, 2 for the amount.
    const int typed = save == "description" ? 1 : 2;
    const SimpleRows onList = LoadSimpleRows(entry, true).value();
    // Both grids address the same stored row through this rowid.
    const qint64 rowid = onList.rowids.at(0);
    // Reads row 0 of the given grid again, measured against that grid's own read and relying only
    // on the given column.
    const auto shownAt = [&](const SimpleRows& list, int column) {
        return ReadSimpleRowAgain(entry, rowid, list.values.at(0), list.read, SimpleRowRelies(entry, column));
    };
    const db::AsShown atA = shownAt(onList, typed)->shown;

    // Workstation B types a cell of its own grid.
    const int bColumn = change == "description" ? 1 : 2;
    // B's grid is loaded on its own, after A's, so the two hold independent copies.
    const SimpleRows atB = LoadSimpleRows(entry, true).value();
    QStringList bRow{"03", "SENIOR", "20"};
    // B's row starts from the original values and changes only its own cell: SENIOR CITIZEN or 25.
    bRow[bColumn] = bColumn == 1 ? "SENIOR CITIZEN" : "25";
    const db::AsShown shownAtB = shownAt(atB, bColumn)->shown;
    QVERIFY(StoreSimpleRow(entry, true, &shownAtB, bRow, bColumn).ok());
    d.filesBefore = test::TableText(t->path, t->table);

    // Judged against A's grid as first loaded, after B has stored.
    d.checkedBeforeAsSame = shownAt(onList, typed)->state == db::AsShown::State::Same;
    QStringList aRow{"03", "SENIOR", "20"};
    // A's row still holds B's column at its original value, yet the checks below require B's value
    // to survive. A stored save must therefore write only the typed cell.
    aRow[typed] = typed == 1 ? "SENIOR 60 AND OVER" : "30";
    d.refusal = StoreSimpleRow(entry, true, &atA, aRow, typed).error();
    d.filesAfter = test::TableText(t->path, t->table);
    // The same indexes pick the field names from the table definition, so a cell index and its
    // column stay matched.
    const QString aColumn = t->columns[size_t(typed)].field, bField = t->columns[size_t(bColumn)].field;
    d.aField = sb.value(test::kTarnFile, "SELECT " + aColumn + " FROM xDiscount");
    d.bField = sb.value(test::kTarnFile, "SELECT " + bField + " FROM xDiscount");
    if (d.refusal.isEmpty()) {
        QCOMPARE(d.aField.toString(), aRow[typed]);
        QCOMPARE(d.bField.toString(), bRow[bColumn]);
    }
}

// The package maker on EXECUTIVE CHECK-UP (FBS at 100): A prices the line anew and presses F9.
void packageCase(const test::Sandbox& sb, const QString& change, Done& d)
{
    addExecutiveCheckUp(sb);
    // The maker is built with the package as its screen shows it now, before B acts; any later
    // change is measured against that.
    PackageMaker maker(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", packageShown(sb, "000007"));
    QVERIFY(maker.Open().ok());
    // The package must have exactly one line for front() to be the line that gets repriced.
    QCOMPARE(maker.Lines().value().size(), size_t(1));
    (void)maker.SetPrice(maker.Lines().value().front().id, 150);

    // Workstation B.
    if (change == "component renamed") {
        // Renames lab code 000001, the package's component, through the procedure library's own
        // editor.
        ProcedureEditor lab(1);
        QVERIFY(saveEdit(lab, rowOf(sb, "xLabCode", "000001"), {"FASTING BLOOD SUGAR", "CHEMISTRY", "NO"}).ok());
    } else {
        // Sets the package's rates directly, behind the maker's back.
        sb.exec(test::kTarnPack, "UPDATE packages SET rates = 80");  // another keeper's save of the package
    }
    d.filesBefore = packageFiles(sb);

    // Stale is the maker's own check when A acts; false means nothing it relies on has changed.
    d.checkedBeforeAsSame = !maker.Stale();
    const Result<void> r = maker.Save();
    d.refusal = r.ok() ? QString() : r.error();
    d.filesAfter = packageFiles(sb);
    d.aField = sb.value(test::kTarnPack, "SELECT rates FROM packages WHERE packcode = '000007'");
    d.bField = sb.value(test::kTarnPack, "SELECT description FROM packages WHERE packcode = '000007'");
    if (d.refusal.isEmpty()) {
        QCOMPARE(d.aField.toDouble(), 150.0);
        // The component stored under the name the library gives it now.
        QCOMPARE(d.bField.toString(), QStringLiteral("FASTING BLOOD SUGAR"));
    }
}

// The sale entry editor on OR0000385 in the book: A corrects both sides to 120, stored by F4.
void saleCase(const test::Sandbox& sb, const QString& change, Done& d)
{
    const QString book = sb.path(test::kBook);
    // Every inserted line is already posted.
    const char* insert = "INSERT INTO ledger (refno, idcode, fscode, description, debit, credit, posted) VALUES (?, ?, ?, ?, ?, ?, 1)";
    sb.exec(test::kBook, insert, {"OR0000385", "S000001", "1101", "MEDIPHARMA", 100.0, 0.0});
    // A balanced pair: 100 debited to 1101 and 100 credited to 5101.
    sb.exec(test::kBook, insert, {"OR0000385", "S000001", "5101", "MEDIPHARMA", 0.0, 100.0});
    // Loaded before B acts; lines->shown holds the entry as the editor first showed it.
    const Result<SaleLines> lines = LoadSaleLines(book, SaleDbKind::Book, "OR0000385");
    QVERIFY(lines.ok());
    // Each edit names a row, a column index and the new amount: index 2 of the first line and
    // index 3 of the second, both to 120.
    const std::vector<SaleEdit> edits{{lines->rowids[0], 2, 120.0}, {lines->rowids[1], 3, 120.0}};

    // Workstation B: the supplier editor renames the supplier in his lines, or another
    // correction of the document.
    if (change == "description")
        sb.exec(test::kBook, "UPDATE ledger SET description = 'MEDIPHARMA TRADING' WHERE idcode = 'S000001'");
    else
        sb.exec(test::kBook, "UPDATE ledger SET debit = debit + credit, credit = debit + credit");
    d.filesBefore = test::TableText(book, "ledger");

    // ShownStale is the editor's check when A acts, comparing the file with what the editor
    // showed.
    d.checkedBeforeAsSame = !ShownStale(book, lines->shown);
    const Result<void> r = SaveSaleEdits(book, SaleDbKind::Book, "OR0000385", lines->shown, edits);
    d.refusal = r.ok() ? QString() : r.error();
    d.filesAfter = test::TableText(book, "ledger");
    if (d.refusal.isEmpty()) {
        // After a stored save the sums are 120+0 debit and 0+120 credit, so both are 120.
        QCOMPARE(sb.value(test::kBook, "SELECT sum(debit) = 120 AND sum(credit) = 120 FROM ledger").toInt(), 1);
        // A's save of the amounts must leave B's renamed description on every line.
        QCOMPARE(sb.value(test::kBook, "SELECT group_concat(DISTINCT description) FROM ledger").toString(),
                 QStringLiteral("MEDIPHARMA TRADING"));
    }
}

}  // namespace

class TestCentralConflicts : public QObject {
    Q_OBJECT
private slots:
    void saveOverAnotherWorkstationsChange_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("save");    // what A writes
        QTest::addColumn<QString>("change");  // what B changed meanwhile
        QTest::addColumn<bool>("stores");     // else refused
        // Each row gives the record, A's save, B's change and whether A's save is expected to
        // store.
        const struct {
            const char *record, *save, *change;
            bool stores;
        } cases[] = {
            {"user", "rights", "password reset", true},
            {"user", "rights", "own password", true},
            {"user", "rights", "letters", false},
            {"user", "password reset", "full name", true},
            {"user", "password reset", "letters", true},
            {"user", "password reset", "password reset", false},
            {"user", "password reset", "own password", false},
            {"account", "title", "nature", true},
            {"account", "title", "real account", true},
            {"account", "title", "title", false},
            {"account", "nature", "title", true},
            {"account", "nature", "real account", true},
            {"account", "nature", "nature", false},
            {"discount", "description", "amount", true},
            {"discount", "description", "description", false},
            {"discount", "amount", "description", true},
            {"discount", "amount", "amount", false},
            {"package", "lines", "component renamed", true},
            {"package", "lines", "component's price", false},
            {"sale entry", "amounts", "description", true},
            {"sale entry", "amounts", "amounts", false},
        };
        // Rows are named like "user rights, B: password reset".
        for (const auto& c : cases)
            QTest::addRow("%s %s, B: %s", c.record, c.save, c.change)
                << QString::fromLatin1(c.record) << QString::fromLatin1(c.save) << QString::fromLatin1(c.change) << c.stores;
    }
    void saveOverAnotherWorkstationsChange()
    {
        QFETCH(QString, record);
        QFETCH(QString, save);
        QFETCH(QString, change);
        QFETCH(bool, stores);
        // A fresh fixture for each row, so no case sees another case's writes.
        Fixture f;
        // A locked file is waited on for only 200 ms.
        db::setBusyTimeoutMs(200);
        Done d;
        // Any record not matched here runs the sale-entry case.
        if (record == "user")
            userCase(f.sb, save, change, d);
        else if (record == "account")
            accountCase(f.sb, save, change, d);
        else if (record == "discount")
            discountCase(f.sb, save, change, d);
        else if (record == "package")
            packageCase(f.sb, change, d);
        else
            saleCase(f.sb, change, d);
        // A failed QCOMPARE inside a helper returns only from that helper; stopping here keeps a
        // half-filled Done from being judged.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(d.checkedBeforeAsSame, stores);
        if (stores) {
            QVERIFY2(d.refusal.isEmpty(), qPrintable(d.refusal));
            // A stored save must have changed the files, not merely returned no error.
            QVERIFY(d.filesAfter != d.filesBefore);
        } else {
            QVERIFY2(d.refusal.contains(kElsewhere), qPrintable(d.refusal));
            // A refused save must leave every dumped table exactly as B's change left it.
            QCOMPARE(d.filesAfter, d.filesBefore);
        }
    }
};

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestCentralConflicts)
#include "test_central_conflicts.moc"
