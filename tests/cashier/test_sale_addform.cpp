// The client record editor: its field rules, and adding and editing clients by keys with the
// boxes answered.
#include "test_main_fixture.h"
#include "test_ui_support.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/clientfields.h"
#include "cashier/core/clients.h"
#include "cashier/ui/addform.h"
#include "framework/settingkeys.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Each test builds one Editor, which owns the sandbox and the open form. The form sits in a
// unique_ptr so that every open() replaces it with a fresh AddForm and destroys the one before.
// Members are destroyed in reverse order, so the form goes before the sandbox.
struct Editor {
    test::Sandbox box;
    std::unique_ptr<AddForm> form;

    // The application look is applied before any form exists, so each AddForm built by open() is
    // created under it.
    Editor() { ui::ApplyAppLook(*qApp); }
    // The globals are set before the AddForm is constructed, because the form reads them while it
    // is built. In these tests addMode -1 opens an empty editor for a new client, and 0 opens the
    // client named by accno. QVERIFY and QTRY_COMPARE return from this helper only, not from the
    // calling test.
    void open(int addMode, const QString& accno = {}, const QString& name = {})
    {
        CashierGlobals& cg = CG();
        cg.AddMode = addMode;
        cg.CurrentClientNo = accno;
        cg.SavedClientName = name;
        cg.FromMainScreen = false;
        G().CurrentUser = QStringLiteral("cashier1");
        form = std::make_unique<AddForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
        // The window must be active before keys are sent. QTRY_COMPARE retries because focus
        // reaches field 0 only through the event loop.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->field(0)));
    }
    // Falls back to the form when nothing has focus, so key() and type() go where a real keystroke
    // would.
    QWidget* target() const
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w : form.get();
    }
    // The editor over ZULU, JUAN (SANTOS), T000009, of 1 POBLACION.
    void editZulu()
    {
        test::addClient(box, QStringLiteral("T000009"), QStringLiteral("ZULU"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"),
                        QStringLiteral("1980-05-12"), QStringLiteral("MALE"), QStringLiteral("SINGLE"), QStringLiteral("1"),
                        QStringLiteral("POBLACION"));
        // The saved name is given in the LAST, FIRST (MIDDLE) shape the editor itself writes back
        // into SavedClientName.
        open(0, QStringLiteral("T000009"), QStringLiteral("ZULU, JUAN (SANTOS)"));
    }
    void key(int k) { QTest::keyClick(target(), Qt::Key(k)); }
    void type(const QString& t) { QTest::keyClicks(target(), t); }
    // Types into field i (the focus moved there with Down).
    void fill(int i, const QString& t)
    {
        // The field's text is selected first, so typing replaces what was there instead of adding
        // to it.
        form->field(i)->setFocus();
        form->field(i)->selectAll();
        type(t);
    }
};

}  // namespace

class SaleAddFormTest : public QObject {
    Q_OBJECT

private slots:
    // Only strings made of 7, 10, 11, 12 or 13 digits are reshaped; anything else is returned
    // unchanged. For example, "09171234567" has 11 digits, loses its leading 0 to give
    // "9171234567", and is shown as "(917) 123-4567". With 13 digits, the third digit is dropped
    // before the 12-digit "+63" form is applied.
    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7 digits") << "2345678" << "234-5678";
        QTest::newRow("10 digits") << "9171234567" << "(917) 123-4567";
        QTest::newRow("11 digits, leading 0 dropped") << "09171234567" << "(917) 123-4567";
        QTest::newRow("12 digits") << "639171234567" << "+63 (917) 123-4567";
        QTest::newRow("13 digits, third dropped") << "6309171234567" << "+63 (917) 123-4567";
        QTest::newRow("8 digits unchanged") << "12345678" << "12345678";
        QTest::newRow("hyphens unchanged") << "0917-123-4567" << "0917-123-4567";
        QTest::newRow("blanks unchanged") << "0917 123 4567" << "0917 123 4567";
        QTest::newRow("letters unchanged") << "DR. REYES" << "DR. REYES";
        QTest::newRow("empty") << "" << "";
    }
    void phoneNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(ConvertToFon(typed), shown);
    }

    // Every case is measured against 2026-03-01. Under a month gives days: Feb 17 to Mar 1 is 12
    // days in a 28-day February. Under a year gives months: Sep 20 gives 5, because Mar 1 falls
    // before the 20th. Otherwise the age is whole years, which is 45 while the March 12 birthday
    // is still ahead and 46 once the February 12 birthday has passed.
    void agesAndDates_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("age");
        QTest::newRow("same day") << QDate(2026, 3, 1) << "0 d";
        QTest::newRow("days") << QDate(2026, 2, 17) << "12 d";
        QTest::newRow("months") << QDate(2025, 9, 20) << "5 m";
        QTest::newRow("birthday not yet this month") << QDate(1980, 3, 12) << "45";
        QTest::newRow("birthday passed") << QDate(1980, 2, 12) << "46";
    }
    void agesAndDates()
    {
        QFETCH(QDate, from);
        QFETCH(QString, age);
        QCOMPARE(GetAge(from, QDate(2026, 3, 1)), age);
    }

    void fieldRules()
    {
        const QDate today(2026, 3, 1);
        // An empty or unreadable date falls back to the given day, and "05.12.1980" is read month
        // first.
        QCOMPARE(ConvertToDate(QString(), today), today);
        QCOMPARE(ConvertToDate(QStringLiteral("no date"), today), today);
        QCOMPARE(ConvertToDate(QStringLiteral("05.12.1980"), today), QDate(1980, 5, 12));
        // Text that is not a known civil status, such as "OTHER", comes back unchanged.
        QCOMPARE(NextCivilStatus(QStringLiteral("UNKNOWN")), QStringLiteral("SINGLE"));
        QCOMPARE(NextCivilStatus(QStringLiteral("WIDOWER")), QStringLiteral("WIDOW"));
        QCOMPARE(NextCivilStatus(QStringLiteral("OTHER")), QStringLiteral("OTHER"));
        // The letter picks a choice other than the current one: 's' on SINGLE gives SEPARATED. A
        // letter that matches nothing in the account type (field 15) gives an empty string.
        QCOMPARE(ChoiceKey(4, QLatin1Char('s'), QStringLiteral("SINGLE")), QStringLiteral("SEPARATED"));
        QCOMPARE(ChoiceKey(4, QLatin1Char('w'), QStringLiteral("WIDOWER")), QStringLiteral("WIDOW"));
        QCOMPARE(ChoiceKey(5, QLatin1Char('f'), QStringLiteral("MALE")), QStringLiteral("FEMALE"));
        QCOMPARE(ChoiceKey(15, QLatin1Char('m'), QStringLiteral("CLINIC CLIENT")), QString());
        QCOMPARE(ChoiceKey(15, QLatin1Char('t'), QStringLiteral("CLINIC CLIENT")), QStringLiteral("TEMPORARY ACCOUNT"));
        // In both cases the letter comes from the account type (T for temporary, H for clinic
        // client) and the digits come from the second argument. H000123 becomes T000123, and
        // T000777 becomes H000777.
        QCOMPARE(EditedAccountNumber(QStringLiteral("H000123"), QStringLiteral("H000123"), QStringLiteral("TEMPORARY ACCOUNT")),
                 QStringLiteral("T000123"));
        QCOMPARE(EditedAccountNumber(QStringLiteral("HXX0123"), QStringLiteral("T000777"), QStringLiteral("CLINIC CLIENT")),
                 QStringLiteral("H000777"));
    }

    // Builds a client entirely by keys. T000004 already exists, so the save draws T000005. Return
    // moves to the next field and reformats the one it leaves, and F2 saves and hides the form.
    void addByKeys()
    {
        Editor e;
        test::addClient(e.box, QStringLiteral("T000004"), QStringLiteral("OLDER"));
        e.open(-1);
        QCOMPARE(e.form->field(14)->text(), QStringLiteral("AUTO"));
        QCOMPARE(e.form->field(15)->text(), QStringLiteral("TEMPORARY ACCOUNT"));
        QCOMPARE(e.form->ageBox()->text(), QStringLiteral("0 d"));
        e.type(QStringLiteral("dela cruz"));
        e.key(Qt::Key_Return);
        e.type(QStringLiteral("maria"));
        e.key(Qt::Key_Return);
        e.key(Qt::Key_Return);  // no middle name: "."
        QCOMPARE(e.form->field(2)->text(), QStringLiteral("."));
        // Field 3 is not empty on opening (the age already reads 0 d), so its text is selected
        // before it is overtyped.
        e.form->field(3)->selectAll();
        e.type(QStringLiteral("05.12.1980"));
        e.key(Qt::Key_Return);
        QCOMPARE(e.form->field(3)->text(), QStringLiteral("May 12, 1980"));
        QVERIFY(!e.form->ageBox()->text().isEmpty());
        // A single letter in a choice field sets the value at once; no Return is needed.
        e.type(QStringLiteral("m"));  // civil status
        QCOMPARE(e.form->field(4)->text(), QStringLiteral("MARRIED"));
        e.key(Qt::Key_Return);
        e.type(QStringLiteral("f"));
        QCOMPARE(e.form->field(5)->text(), QStringLiteral("FEMALE"));
        e.fill(11, QStringLiteral("09171234567"));
        e.key(Qt::Key_Return);
        QCOMPARE(e.form->field(11)->text(), QStringLiteral("(917) 123-4567"));
        test::galleryShot(e.form.get(), QStringLiteral("editor_add"));
        e.key(Qt::Key_F2);
        QVERIFY(!e.form->isVisible());
        QCOMPARE(CG().SavedClientName, QStringLiteral("DELA CRUZ, MARIA (.)"));
        QCOMPARE(CG().SavedClientNo, QStringLiteral("T000005"));  // the number drawn by the save
        const auto rows = e.box.rows(test::kMainData, QStringLiteral("SELECT * FROM patient WHERE accno = 'T000005'"));
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].text(QStringLiteral("civilstatus")), QStringLiteral("MARRIED"));
        QCOMPARE(rows[0].text(QStringLiteral("sex")), QStringLiteral("FEMALE"));
        QCOMPARE(rows[0].text(QStringLiteral("birthdate")), QStringLiteral("1980-05-12"));
        QCOMPARE(rows[0].text(QStringLiteral("encoder")), QStringLiteral("cashier1"));
        // No picture was taken, so none is written under the new number.
        QVERIFY(!QFile::exists(IdPicturePath(QStringLiteral("T000005"))));
    }

    // Both refusals leave the window open. The answer is queued with box.answer before the F2 that
    // raises the question, because the box is modal.
    void refusalsKeepTheWindowOpen()
    {
        Editor e;
        test::addClient(e.box, QStringLiteral("T000004"), QStringLiteral("CRUZ"));
        e.open(-1);
        // Focus starts in field 0, so this text goes into the last name.
        e.type(QStringLiteral("REYES CANCELLED"));
        e.key(Qt::Key_F2);
        QVERIFY(e.form->isVisible());
        QVERIFY(e.box.lastBoxText().contains(QStringLiteral("CANCELLED is a reserved word.")));
        // Last and first name recorded with another middle name: NO keeps it open.
        e.fill(0, QStringLiteral("CRUZ"));
        e.fill(1, QStringLiteral("JUAN"));
        e.fill(2, QStringLiteral("DIAZ"));
        // 2 is No: the editor stays open, and the count stays 1 because nothing was saved.
        e.box.answer(2);
        e.key(Qt::Key_F2);
        QVERIFY(e.form->isVisible());
        QVERIFY(e.box.lastBoxText().contains(QStringLiteral("Middlenames may differ though.")));
        QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient")).toInt(), 1);
        // YES saves.
        e.box.answer(1);
        e.key(Qt::Key_F2);
        QVERIFY(!e.form->isVisible());
        QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient")).toInt(), 2);
    }

    // Changing a clinic client to a temporary account renumbers H000123 to T000123 when saved. The
    // case row in clinicrecords moves to the new number along with the client.
    void editRenumbersAndLocks()
    {
        Editor e;
        test::addClient(e.box, QStringLiteral("H000123"), QStringLiteral("CRUZ"));
        e.box.exec(test::kMainData, QStringLiteral("INSERT INTO clinicrecords (caseno, accno) VALUES ('IP-1', 'H000123')"));
        e.open(0, QStringLiteral("H000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"));
        QCOMPARE(e.form->field(15)->text(), QStringLiteral("CLINIC CLIENT"));
        QVERIFY(!e.form->namesLocked());
        e.form->field(15)->setFocus();
        e.type(QStringLiteral("m"));  // nothing in the account type
        QCOMPARE(e.form->field(15)->text(), QStringLiteral("CLINIC CLIENT"));
        e.type(QStringLiteral("t"));
        QCOMPARE(e.form->field(15)->text(), QStringLiteral("TEMPORARY ACCOUNT"));
        test::galleryShot(e.form.get(), QStringLiteral("editor_renumber"));
        e.form->cycleField(14);  // editing: the number is not put back to AUTO
        e.key(Qt::Key_F2);
        QVERIFY(!e.form->isVisible());
        QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT count(*) FROM clinicrecords WHERE accno = 'T000123'")).toInt(), 1);
        QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'T000123'")).toInt(), 1);
        QCOMPARE(CG().SavedClientNo, QStringLiteral("T000123"));  // the new number, for the caller to show

        // A discharged case locks the names and keeps the number.
        e.box.exec(test::kMainData, QStringLiteral("INSERT INTO clinicdischarge (caseno) VALUES ('IP-1')"));
        // Once a discharge row exists for the client's case, reopening shows the names read-only,
        // with the lock picture.
        e.open(0, QStringLiteral("T000123"), QStringLiteral("CRUZ, JUAN (SANTOS)"));
        QVERIFY(e.form->namesLocked());
        QVERIFY(e.form->lockPicture()->isVisible());
        QVERIFY(e.form->field(0)->isReadOnly());
        test::galleryShot(e.form.get(), QStringLiteral("editor_locked"));
        e.form->field(15)->setFocus();
        // The account type is cycled while locked, yet the row is still found under T000123 after
        // F2, so the number is kept.
        e.form->cycleField(15);
        e.key(Qt::Key_F2);
        QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'T000123'")).toInt(), 1);
    }

    void refusedEditKeepsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("another");  // a client added after him, who takes his row id and number
        QTest::newRow("changed at another workstation") << false << false;
        QTest::newRow("removed at another workstation") << true << false;
        QTest::newRow("removed, another under his row id") << true << true;
    }
    // The editor shows ZULU; another workstation changes his street and barangay (or removes
    // him, and may add YANKEE, who gets his row id and number) before the cashier saves the
    // street and contact number typed here. Nothing is saved. Changed, he is shown as he is now
    // with what was typed kept over him, marked where it differs from what is stored now, and
    // saved only at the next F2; removed, what was typed is offered for copying before the
    // editor closes, and never stored on YANKEE.
    void refusedEditKeepsWhatWasTyped()
    {
        QFETCH(bool, removed);
        QFETCH(bool, another);
        Editor e;
        e.editZulu();
        e.fill(6, QStringLiteral("12 rizal st."));
        e.fill(11, QStringLiteral("09171234567"));
        // Return leaves field 11, so the phone number is reformatted before the save, as it is in
        // addByKeys.
        e.key(Qt::Key_Return);
        // The row id is read before any removal. In the last case this proves YANKEE was stored
        // under the very row id the editor loaded ZULU from.
        const qint64 rowid = e.box.value(test::kMainData, QStringLiteral("SELECT rowid FROM patient WHERE accno = 'T000009'")).toLongLong();
        if (removed)
            e.box.exec(test::kMainData, QStringLiteral("DELETE FROM patient WHERE accno = 'T000009'"));
        if (another) {
            test::addClient(e.box, QStringLiteral("T000009"), QStringLiteral("YANKEE"), QStringLiteral("YOLANDA"));
            QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT rowid FROM patient WHERE accno = 'T000009'")).toLongLong(),
                     rowid);
        }
        // The other workstation's change is made only while ZULU still exists.
        if (!removed)
            e.box.exec(test::kMainData,
                       QStringLiteral("UPDATE patient SET streetno = '3', barangay = 'SAN ISIDRO' WHERE accno = 'T000009'"));
        e.key(Qt::Key_F2);
        if (removed) {
            QVERIFY(!e.form->isVisible());
            // In the removed cases, the last box carries the typed values as copyable input and
            // the editor closes. SavedClientName is cleared so the caller picks up no client. The
            // count of zero shows nothing typed landed on YANKEE or on any other row.
            const boxes::Request& offered = e.box.boxesSeen.back();
            QVERIFY2(offered.text.contains(QStringLiteral("ZULU, JUAN (SANTOS) is no longer there")), qPrintable(offered.text));
            QVERIFY2(offered.input.contains(QStringLiteral("Street No./Purok: 12 RIZAL ST.")) &&
                         offered.input.contains(QStringLiteral("Contact Nos.: (917) 123-4567")),
                     qPrintable(offered.input));
            QVERIFY(CG().SavedClientName.isEmpty());
            QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE streetno = '12 RIZAL ST.' OR "
                                                                 "cellno <> ''"))
                         .toInt(),
                     0);
            return;
        }
        QVERIFY(e.form->isVisible());
        QVERIFY2(e.box.lastBoxText().contains(QStringLiteral("changed at another workstation")) &&
                     e.box.lastBoxText().contains(ui::KeptInputSentence()),
                 qPrintable(e.box.lastBoxText()));
        // The stored street is still 3, which shows the refused save wrote nothing.
        QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT streetno FROM patient")).toString(), QStringLiteral("3"));
        // Typed here: kept and marked where it differs; not typed: as it is now.
        QCOMPARE(e.form->field(6)->text(), QStringLiteral("12 RIZAL ST."));
        QVERIFY(ui::IsKept(e.form->field(6)));
        QVERIFY(e.form->field(6)->toolTip().contains(QStringLiteral("Stored now: 3")));
        QCOMPARE(e.form->field(11)->text(), QStringLiteral("(917) 123-4567"));
        QVERIFY(ui::IsKept(e.form->field(11)));
        QCOMPARE(e.form->field(7)->text(), QStringLiteral("SAN ISIDRO"));
        QVERIFY(!ui::IsKept(e.form->field(7)));
        QCOMPARE(e.form->field(0)->text(), QStringLiteral("ZULU"));
        // The mark stays on a kept field the cashier passes through.
        e.form->field(6)->setFocus();
        e.key(Qt::Key_Return);
        QCOMPARE(e.form->field(6)->palette().color(QPalette::Base), ui::KeptColour());
        test::galleryShot(e.form.get(), QStringLiteral("editor_kept"));

        // The second F2 stores the kept street and phone together with the barangay as it now
        // stands.
        e.key(Qt::Key_F2);
        QVERIFY(!e.form->isVisible());
        const auto rows = e.box.rows(test::kMainData, QStringLiteral("SELECT * FROM patient WHERE accno = 'T000009'"));
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].text(QStringLiteral("streetno")), QStringLiteral("12 RIZAL ST."));
        QCOMPARE(rows[0].text(QStringLiteral("barangay")), QStringLiteral("SAN ISIDRO"));
        QCOMPARE(rows[0].text(QStringLiteral("cellno")), QStringLiteral("(917) 123-4567"));
    }

    // BEGIN IMMEDIATE holds only the write lock, while BEGIN EXCLUSIVE also blocks reads. The test
    // expects the same message in both cases.
    void saveThatWaitedKeepsTheEditorOpen_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::newRow("saving into it") << QStringLiteral("BEGIN IMMEDIATE");
        QTest::newRow("writing it out (no read)") << QStringLiteral("BEGIN EXCLUSIVE");
    }
    // Another workstation holds the client file past the wait as the cashier saves an edit (the
    // save's read of the client waits too, while the file is written out): the editor says
    // meanwhile which file it waits for, then that nothing was saved and the seconds it waited,
    // and stays open with what was typed; once the file is free, F2 saves it.
    void saveThatWaitedKeepsTheEditorOpen()
    {
        QFETCH(QString, hold);
        Editor e;
        e.editZulu();
        e.fill(6, QStringLiteral("45 mabini street"));
        e.fill(10, QStringLiteral("7777"));
        e.fill(11, QStringLiteral("9175551234"));
        e.key(Qt::Key_Return);
        // The other connection sits in an optional so it can be released mid-test. ShortWait
        // shortens the wait to 800 ms, which is what the message reports as 0.8 seconds. The
        // connection is let go before the wait is restored.
        std::optional<db::Connection> other(e.box.open(test::kMainData));
        other->exec(hold);
        std::optional<test::ShortWait> wait(std::in_place, 800);
        // SaveWatch records the notice and the busy pointer while the F2 blocks. Its timer is
        // stopped straight after, so it takes no readings past the save.
        test::SaveWatch during(e.form.get());
        e.key(Qt::Key_F2);
        during.timer.stop();
        QVERIFY2(during.notice.startsWith(QStringLiteral("Waiting for another workstation, which is using maindata.mdb: the "
                                                         "client is saved as soon as it lets the file go")),
                 qPrintable(during.notice));
        QVERIFY(during.busyPointer);
        QVERIFY2(e.box.lastBoxText().contains(QStringLiteral("The client was not saved: Another workstation was saving into "
                                                             "maindata.mdb, and this save waited 0.8 seconds for it. Nothing "
                                                             "was stored: try again.")),
                 qPrintable(e.box.lastBoxText()));
        QVERIFY(e.form->isVisible());
        // The typed values stay in the fields as the form showed them: upper-cased, and the phone
        // reformatted.
        QCOMPARE(e.form->field(6)->text(), QStringLiteral("45 MABINI STREET"));
        QCOMPARE(e.form->field(10)->text(), QStringLiteral("7777"));
        QCOMPARE(e.form->field(11)->text(), QStringLiteral("(917) 555-1234"));
        other.reset();
        wait.reset();
        // The street is still the original 1, so the failed save stored nothing. The F2 after it
        // succeeds now that the file is free.
        QCOMPARE(e.box.value(test::kMainData, QStringLiteral("SELECT streetno FROM patient")).toString(), QStringLiteral("1"));
        e.key(Qt::Key_F2);
        QVERIFY(!e.form->isVisible());
        const auto rows = e.box.rows(test::kMainData, QStringLiteral("SELECT * FROM patient WHERE accno = 'T000009'"));
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].text(QStringLiteral("streetno")), QStringLiteral("45 MABINI STREET"));
        QCOMPARE(rows[0].text(QStringLiteral("zipno")), QStringLiteral("7777"));
        QCOMPARE(rows[0].text(QStringLiteral("cellno")), QStringLiteral("(917) 555-1234"));
    }

    // With AutoSearchText on, typing "vi" fills in VILLANUEVA and selects the untyped rest, so the
    // next key overtypes the suggestion. The setting is turned off again before the name SANTOS is
    // typed later in this test.
    void completionAndPicture()
    {
        Editor e;
        test::addClient(e.box, QStringLiteral("T000004"), QStringLiteral("VILLANUEVA"));
        keys::AutoSearchText.set(true);
        e.open(-1);
        e.type(QStringLiteral("vi"));
        QCOMPARE(e.form->field(0)->text(), QStringLiteral("VILLANUEVA"));
        QCOMPARE(e.form->field(0)->selectedText(), QStringLiteral("LLANUEVA"));
        e.type(QStringLiteral("c"));  // overtypes the suggestion; no client starts so
        QCOMPARE(e.form->field(0)->text(), QStringLiteral("VIc"));
        keys::AutoSearchText.set(false);

        // Nothing on the clipboard: told, silhouette kept.
        QApplication::clipboard()->clear();
        // F1 with an empty clipboard raises a box, answered in advance, and leaves the form
        // without a picture.
        e.box.answer(1);
        e.key(Qt::Key_F1);
        QVERIFY(!e.form->picture().has_value());
        QImage img(30, 40, QImage::Format_RGB32);
        img.fill(Qt::green);
        QApplication::clipboard()->setImage(img);
        // The test is skipped on platforms whose clipboard cannot hold an image, since the F1 step
        // would have nothing to read.
        if (QApplication::clipboard()->image().isNull())
            QSKIP("this platform has no clipboard");
        e.box.answer(1);
        e.key(Qt::Key_F1);
        QVERIFY(e.form->picture().has_value());
        e.fill(0, QStringLiteral("SANTOS"));
        e.key(Qt::Key_F2);
        // The picture is written only when the client is saved, under the number drawn for it.
        QVERIFY(QFile::exists(IdPicturePath(QStringLiteral("T000005"))));
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(SaleAddFormTest)
#include "test_sale_addform.moc"
