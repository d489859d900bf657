// The main screen's search bar and record panel, driven as a person drives them: the search
// and its Esc chain, the marked open button, the record buttons by state and right (the sale,
// the editor, the administration list), the viewer's price edit, long names and the record's keys.
#include "main_screen.h"
#include "support/captioncheck.h"

#include "cashier/core/docadmin.h"
#include "cashier/ui/models.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/widgets.h"
#include "platform/boxes.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;
using namespace tarn::test::mainscreen;

// Each test builds its own test::Sandbox of users, clients and receipts, builds a MainForm or a
// bare RecordPanel, and drives it through keys, clicks, sent hover events and scripted box
// answers.
class MainRecordPanelTest : public QObject {
    Q_OBJECT

private slots:
    // The UI setup runs once, before any test.
    void initTestCase() { test::uiInit(); }
    void init()
    {
        // Cashier globals read through CG() are reset before each test, so a shown document or
        // mode left by the previous test cannot carry over.
        ResetCashierGlobals();
        // The recorded launches start empty for each test.
        launches() = Launches();
    }

    void searchAndEscapeChain()
    {
        // The two clients share one name and differ only by number, so opening one must go by its
        // key.
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
        test::addClient(sb, QStringLiteral("T000124"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));

        // Nothing matches: Enter shows the quoted text and " not found.".
        f.searchBar()->field()->setText(QStringLiteral("zzz"));
        // setText fills the field and type runs the search on that text; with no match, no list
        // shows.
        f.searchBar()->type(QStringLiteral("zzz"));
        QVERIFY(!f.searchBar()->suggestionsShown());
        f.searchBar()->enter();
        QVERIFY(f.searchBar()->foundShown());
        QCOMPARE(f.searchBar()->foundText(), QStringLiteral("\"zzz\" not found."));

        f.searchBar()->field()->setText(QStringLiteral("123"));
        f.searchBar()->type(QStringLiteral("123"));
        QVERIFY(f.searchBar()->suggestionsShown());
        // Only T000123 contains 123, and it is listed as "CRUZ, ANA (REYES)".
        QCOMPARE(f.searchBar()->suggestionTexts(), QStringList{QStringLiteral("CRUZ, ANA (REYES)")});
        // Enter twice: the first selects the first match, the second opens it.
        f.searchBar()->enter();
        // After the first Enter there is only a selection; the panel stays closed until the second
        // Enter.
        QVERIFY(!f.recordPanel()->isOpen());
        f.searchBar()->enter();
        QVERIFY(f.recordPanel()->isOpen());
        // Field 0 holds the record's number.
        QCOMPARE(f.recordPanel()->shownField(0), QStringLiteral("T000123"));
        QVERIFY(f.recordPanel()->buttonShown(1) && f.recordPanel()->buttonShown(2));

        // The second client of the same name opens by its own number.
        f.searchBar()->field()->setText(QStringLiteral("cruz"));
        f.searchBar()->type(QStringLiteral("cruz"));
        // Both same-named clients are listed.
        QCOMPARE(f.searchBar()->suggestionTexts().size(), 2);
        // pick(2) takes the second match, and T000124 opens by its own key rather than the first
        // client of that name.
        f.searchBar()->pick(2);
        QCOMPARE(f.recordPanel()->shownField(0), QStringLiteral("T000124"));
        // Saves a screenshot of the open client record for the gallery.
        test::galleryShot(&f, QStringLiteral("cashier-client"));

        // Esc closes the list, then the record; the next Esc asks to quit.
        f.searchBar()->type(QStringLiteral("cruz"));
        QVERIFY(f.searchBar()->suggestionsShown());
        // Focus goes to the field, so the Esc presses run through the search bar's chain.
        f.searchBar()->field()->setFocus();
        key(f, Qt::Key_Escape);
        QVERIFY(!f.searchBar()->suggestionsShown());
        QVERIFY(f.recordPanel()->isOpen());
        key(f, Qt::Key_Escape);
        QVERIFY(!f.recordPanel()->isOpen());
        // A reply of 3 is queued before the Esc that brings up the quit box; afterwards the form
        // must not be locked.
        sb.answer(3);
        key(f, Qt::Key_Escape);
        // The quit box offers switching user among its buttons.
        QVERIFY(sb.boxesSeen.back().buttons.contains(QStringLiteral("I want to Switch User.")));
        QVERIFY(!f.locked());
    }

    // A suggestion opened through the marked open button ("R") presses the record's fifth
    // button as well: for a receipt, the reprint to the preview.
    void followUpPressOfTheFifthButton_data()
    {
        // how holds comma-separated steps that are run in order against the field or the open
        // button; opened and reprinted are what must follow.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("reprinted");
        // A plain Enter opens the receipt, but the button is not marked, so nothing is reprinted.
        QTest::newRow("Enter, button at rest") << "enter" << int(SearchReceipts) << true << false;
        QTest::newRow("Ctrl marks it, then Enter") << "ctrl,enter" << int(SearchReceipts) << true << true;
        // Holding Ctrl down marks it before Enter comes (the key clicks press Ctrl first).
        QTest::newRow("Ctrl+Enter") << "ctrl+enter" << int(SearchReceipts) << true << true;
        // Ctrl toggles the mark: the lone Ctrl marks it, and the Ctrl pressed with Enter unmarks
        // it again, so the receipt opens without the reprint.
        QTest::newRow("Ctrl+Enter after Ctrl unmarks it") << "ctrl,ctrl+enter" << int(SearchReceipts) << true << false;
        QTest::newRow("Ctrl twice, then Enter") << "ctrl,ctrl,enter" << int(SearchReceipts) << true << false;
        // Hover marks the button the same way Ctrl does, and leaving it takes the mark off again.
        QTest::newRow("mouse resting on it, Enter") << "hover,enter" << int(SearchReceipts) << true << true;
        QTest::newRow("mouse left it again") << "hover,leave,enter" << int(SearchReceipts) << true << false;
        // A mouse release on the button both opens and reprints, with no Enter needed.
        QTest::newRow("released on it") << "click" << int(SearchReceipts) << true << true;
        // A rate search opens no document, so there is nothing to reprint.
        QTest::newRow("rates open nothing") << "click" << int(SearchRates) << false << false;
    }

    // Opens the first match of "12" by the steps in how, then counts the previews to see whether
    // the record's fifth button was pressed as well.
    void followUpPressOfTheFifthButton()
    {
        QFETCH(QString, how);
        QFETCH(int, mode);
        QFETCH(bool, opened);
        QFETCH(bool, reprinted);
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        // One receipt, 0000012, with a single line priced at 300.
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
        // An other-code row whose code contains 12 gives the rate search a match too, so both
        // modes show suggestions.
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherCode (code, description, active, fscode) VALUES ('000012', "
                                                "'CONSULT 12', 1, '5100')"));
        QStringList previews;
        // The preview is captured rather than shown; each preview adds its job title, so the count
        // tells whether a reprint happened.
        report::SetPresenter(report::Destination::Preview, [&](const report::Document&, const report::Job& j) {
            previews << j.title;
            return report::Outcome{};
        });
        MainForm f(testHooks());
        searchFor(f, mode, QStringLiteral("12"));
        SearchBar* bar = f.searchBar();
        QVERIFY(bar->suggestionsShown());
        // Down selects the first match, and the open button appears with that selection.
        QTest::keyClick(bar->field(), Qt::Key_Down);
        QVERIFY(bar->openButtonShown());
        QCOMPARE(bar->openGlyph(), QStringLiteral("\u00A3"));
        // The open button is found by its object name, so hover and mouse events can be sent to it
        // directly.
        auto* open = f.findChild<QLabel*>(QStringLiteral("SCombosButt"));
        QVERIFY(open);
        // Steps run in the row's order; the order matters because Ctrl toggles the mark.
        for (const QString& step : how.split(QLatin1Char(','))) {
            if (step == QLatin1String("enter"))
                QTest::keyClick(bar->field(), Qt::Key_Return);
            else if (step == QLatin1String("ctrl"))
                QTest::keyClick(bar->field(), Qt::Key_Control, Qt::ControlModifier);
            else if (step == QLatin1String("ctrl+enter"))
                QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ControlModifier);
            else if (step == QLatin1String("hover") || step == QLatin1String("leave")) {
                QHoverEvent e(step == QLatin1String("hover") ? QEvent::HoverEnter : QEvent::HoverLeave, QPointF(4, 4), QPointF(4, 4),
                              QPointF(-1, -1));
                QApplication::sendEvent(open, &e);
                QCOMPARE(bar->openGlyph(), step == QLatin1String("hover") ? QStringLiteral("R") : QStringLiteral("\u00A3"));
            } else if (step == QLatin1String("click")) {
                // While pressed, the glyph shows P; the release on the button then acts.
                QTest::mousePress(open, Qt::LeftButton);
                QCOMPARE(bar->openGlyph(), QStringLiteral("P"));
                QTest::mouseRelease(open, Qt::LeftButton);
            }
        }
        QCOMPARE(f.recordPanel()->documentShown(), opened);
        // Exactly one preview for a reprint, none otherwise.
        QCOMPARE(previews.size(), reprinted ? 1 : 0);
        QCOMPARE(sb.boxesSeen.size(), size_t(0));  // neither a warning nor a missing template
        // The presenter is removed so the next test previews normally.
        report::ClearPresenter(report::Destination::Preview);
    }

    // Record buttons 3 and 4 open the sale: 4 for the client shown, 3 over a document as the
    // side menu's sale entry; an added client goes on to its sale.
    void recordButtonsOpenTheSale_data()
    {
        // rights is the user's letters; how names the way the sale is reached, and opened lists
        // the modal screens in the order they opened.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("posMode");  // of the last screen opened
        QTest::addColumn<QString>("client");
        const QStringList sale{QStringLiteral("POSForm")};
        // posMode is compared with the mode recorded for the last screen opened, and client with
        // the client it opened for.
        QTest::newRow("client, button 4") << "D" << int(SearchClients) << "button4" << sale << 200 << "T000123";
        QTest::newRow("client, Shift+F4") << "D" << int(SearchClients) << "shift+f4" << sale << 200 << "T000123";
        QTest::newRow("client, Enter with the open button marked") << "D" << int(SearchClients) << "marked" << sale << 200
                                                                     << "T000123";
        // Over a receipt, button 3 first opens the PatientForm chooser rather than the sale.
        QTest::newRow("receipt, button 3: the chooser first")
            << "D" << int(SearchReceipts) << "button3" << QStringList{QStringLiteral("PatientForm")} << 0 << "";
        // With the letter G alone there is no sale entry at the side, so Shift+F2 opens nothing;
        // -1 skips the mode check.
        QTest::newRow("receipt, Shift+F2 without the side menu's sale") << "G" << int(SearchReceipts) << "shift+f2" << QStringList{}
                                                                       << -1 << "";
        // The editor saves the client under a changed first name, and the panel shows it again
        // under the same number.
        QTest::newRow("edited under another name: shown again")
            << "D" << int(SearchClients) << "edit" << QStringList{QStringLiteral("AddForm")} << 200 << "T000123";
        // Adding a client opens AddForm and then POSForm for the new client, T000124.
        QTest::newRow("added client, then its sale")
            << "D" << int(SearchClients) << "add" << QStringList{QStringLiteral("AddForm"), QStringLiteral("POSForm")} << 200
            << "T000124";
    }

    // Over record button 4 of a client, or the add button over a receipt, the side menu's
    // sale entry is framed; over any other button the frame goes.
    void hoverFramesTheSaleEntry_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("framed");
        QTest::newRow("client, button 4") << "D" << int(SearchClients) << "record4" << true;
        QTest::newRow("client, button 0") << "D" << int(SearchClients) << "record0" << false;
        QTest::newRow("receipt, add button") << "D" << int(SearchReceipts) << "add" << true;
        QTest::newRow("receipt, button 4 (reprint)") << "D" << int(SearchReceipts) << "record4" << false;
        QTest::newRow("client, add button") << "D" << int(SearchClients) << "add" << false;
        // With the letter G alone there is no sale entry to frame.
        QTest::newRow("no sale entry at the side") << "G" << int(SearchClients) << "record4" << false;
    }

    // Opens the first match, hovers one button and reads the frame on the side menu's first entry,
    // then checks that moving to button 0, or leaving, drops the frame.
    void hoverFramesTheSaleEntry()
    {
        QFETCH(QString, rights);
        QFETCH(int, mode);
        QFETCH(QString, over);
        QFETCH(bool, framed);
        test::Sandbox sb;
        // The search texts below match the client 123 and the receipt 12 set up here.
        withClientAndReceipt(sb, rights);
        MainForm f(testHooks());
        searchFor(f, mode, mode == SearchReceipts ? QStringLiteral("12") : QStringLiteral("123"));
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Down);
        // Down and Return open the first match.
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Return);
        QVERIFY(f.recordPanel()->isOpen());
        // Buttons share the object name OptButt and differ only by their ctlIndex property; the
        // lambda returns null when no button has the index.
        auto button = [](QWidget* in, int index) -> QWidget* {
            for (QWidget* w : in->findChildren<QWidget*>(QStringLiteral("OptButt")))
                if (w->property("ctlIndex").toInt() == index)
                    return w;
            return nullptr;
        };
        // A hover-enter event is sent directly, as no real cursor moves.
        auto hover = [](QWidget* w) {
            QHoverEvent e(QEvent::HoverEnter, QPointF(4, 4), QPointF(4, 4), QPointF(-1, -1));
            QApplication::sendEvent(w, &e);
        };
        // add is the search bar's button 3; otherwise the last character of over is the record
        // button's index, so record4 gives 4.
        QWidget* target = over == QLatin1String("add") ? button(f.searchBar(), 3) : button(f.recordPanel(), over.right(1).toInt());
        QVERIFY(target);
        hover(target);
        QCOMPARE(f.sideMenu()->framed(0), framed);
        // Moving onto record button 0 removes any frame.
        hover(button(f.recordPanel(), 0));
        QVERIFY(!f.sideMenu()->framed(0));
        // For a framed record button, leaving it must also drop the frame, not just moving onto
        // another button.
        if (over == QLatin1String("record4") && framed) {
            hover(target);
            QHoverEvent off(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(4, 4));
            QApplication::sendEvent(target, &off);
            QVERIFY(!f.sideMenu()->framed(0));
        }
    }

    // Reaches the sale or the editor by the row's key or button and checks the modal screens
    // opened, their mode and client, and what the panel shows afterwards.
    void recordButtonsOpenTheSale()
    {
        QFETCH(QString, rights);
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(QStringList, opened);
        QFETCH(int, posMode);
        QFETCH(QString, client);
        test::Sandbox sb;
        withClientAndReceipt(sb, rights);
        MainForm f(testHooks());
        // The add row starts from an empty search; the other rows search the receipt's 12 or the
        // client's 123.
        const QString text = how == QLatin1String("add") ? QString() : mode == SearchReceipts ? QStringLiteral("12") : QStringLiteral("123");
        searchFor(f, mode, text);
        SearchBar* bar = f.searchBar();
        // Down selects the first match, but only when a search text was typed.
        if (!text.isEmpty())
            QTest::keyClick(bar->field(), Qt::Key_Down);
        // ModalScreens records each modal dialog opened, by class name, and the mode and client
        // each sale was opened with.
        ModalScreens screens;
        screens.onOpen = [](QDialog* d) {
            // The editor gets a client typed in and saved.
            auto* add = qobject_cast<AddForm*>(d);
            // With AddMode 0, field 1 is overwritten with anna and F2 saves; the edit row's check
            // for "CRUZ, ANNA (REYES)" follows from this.
            if (add && CG().AddMode == 0) {
                add->field(1)->setFocus();
                add->field(1)->selectAll();
                QTest::keyClicks(add->field(1), QStringLiteral("anna"));
                QTest::keyClick(add->field(1), Qt::Key_F2);
            } else if (add) {
                add->field(0)->setFocus();
                QTest::keyClicks(add->field(0), QStringLiteral("tan"));
                QTest::keyClick(add->field(0), Qt::Key_Return);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("leo"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            }
        };
        // Ctrl marks the open button, so Enter opens the client and goes on to its sale.
        if (how == QLatin1String("marked")) {
            QTest::keyClick(bar->field(), Qt::Key_Control, Qt::ControlModifier);
            QTest::keyClick(bar->field(), Qt::Key_Return);
        } else if (how == QLatin1String("add")) {
            // Shift+F2 over an empty search adds a client.
            key(f, Qt::Key_F2, Qt::ShiftModifier);
        } else {
            QTest::keyClick(bar->field(), Qt::Key_Return);  // opens the match
            QVERIFY(f.recordPanel()->isOpen());
            if (how == QLatin1String("button4"))
                f.optButtClick(4);
            else if (how == QLatin1String("button3"))
                f.optButtClick(3);
            else if (how == QLatin1String("shift+f4"))
                key(f, Qt::Key_F4, Qt::ShiftModifier);
            else if (how == QLatin1String("shift+f2"))
                key(f, Qt::Key_F2, Qt::ShiftModifier);
            else if (how == QLatin1String("edit"))
                key(f, Qt::Key_F3, Qt::ShiftModifier);
        }
        QCOMPARE(screens.opened, opened);
        if (posMode >= 0) {
            // Only the last screen's mode and client are checked, which for the add row is the
            // sale that came after the editor.
            QCOMPARE(screens.posModes.back(), posMode);
            QCOMPARE(screens.clients.back(), client);
        }
        if (how == QLatin1String("edit")) {
            QVERIFY(f.recordPanel()->isOpen());
            QCOMPARE(f.recordPanel()->shownField(0), client);
            // Field 5 holds the name as shown; the edit turned ANA into ANNA.
            QCOMPARE(f.recordPanel()->shownField(5), QStringLiteral("CRUZ, ANNA (REYES)"));
        }
        if (how == QLatin1String("add")) {
            // The new client is the one shown, and the one sold to.
            QCOMPARE(f.recordPanel()->shownField(0), client);
            // The last name typed as tan is stored in capitals.
            QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT lastname FROM patient WHERE accno = ?"), {client}).toString(),
                     QStringLiteral("TAN"));
        }
        // No dialog may be left open once the action returns.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Each row names the search, the file held elsewhere, how the read is started and the words
    // the waiting notice must use.
    void readsWaitWithTheScreenAlive_data()
    {
        QTest::addColumn<int>("mode");  // the search kind
        QTest::addColumn<QString>("file");  // the file another workstation holds
        QTest::addColumn<QString>("action");  // pick: the record opened from the search; else a record button
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("what");  // what the notice says waits
        QTest::newRow("receipt opened from the search")
            << int(SearchReceipts) << test::kBook << "pick" << 0 << "the record is shown";
        QTest::newRow("client opened from the search")
            << int(SearchClients) << test::kMainData << "pick" << 0 << "the record is shown";
        QTest::newRow("list button on a shown receipt")
            << int(SearchReceipts) << test::kBook << "button" << 0 << "the document is read again";
        QTest::newRow("cancel button on a shown receipt")
            << int(SearchReceipts) << test::kBook << "button" << 1 << "the document is read again";
        QTest::newRow("sale button on a shown client")
            << int(SearchClients) << test::kMainData << "button" << 4 << "the client is read again";
        QTest::newRow("edit button on a shown client")
            << int(SearchClients) << test::kMainData << "button" << 0 << "the client is read again";
        // Printing a receipt reads its client as well, so holding the main data file blocks the
        // slip.
        QTest::newRow("print button on a shown receipt, its client held")
            << int(SearchReceipts) << test::kMainData << "button" << 4 << "the slip is prepared";
    }

    // Another workstation holds the file a record lives in past the wait as the record is opened
    // from the search or a record button reads it again. The screen stays alive meanwhile (its
    // timers run) with a notice of what waits for which file; then one box says that another
    // workstation is using the file and how long this waited, never SQLite's words nor the path,
    // and nothing opens.
    void readsWaitWithTheScreenAlive()
    {
        QFETCH(int, mode);
        QFETCH(QString, file);
        QFETCH(QString, action);
        QFETCH(int, button);
        QFETCH(QString, what);
        test::Sandbox sb;
        // The rights DG allow every action in the rows.
        withClientAndReceipt(sb, QStringLiteral("DG"));
        MainForm f(testHooks());
        const QString key = mode == SearchReceipts ? QStringLiteral("12") : QStringLiteral("cruz");
        searchFor(f, mode, key);
        QVERIFY(f.searchBar()->suggestionsShown());
        // Button rows need the record open before the file is held; pick rows open it while the
        // file is held.
        if (action == QLatin1String("button")) {
            f.searchBar()->pick(1);
            QVERIFY(f.recordPanel()->isOpen());
        }
        // The boxes seen so far are counted, so exactly one new box can be expected.
        const size_t seen = sb.boxesSeen.size();
        ModalScreens screens;
        // A second connection takes an exclusive transaction on the file, so every read of it from
        // the form must wait.
        db::Connection other = sb.open(file);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        // The wait is set to 1.5 seconds, which is the time the box must report.
        const test::ShortWait wait(1500);
        // SaveWatch samples the form on its timer during the action, counting its looks and
        // keeping the notice text it saw.
        test::SaveWatch during(&f);
        if (action == QLatin1String("pick"))
            f.searchBar()->pick(1);
        else
            f.optButtClick(button);
        // The watch stops before the lock is released, so its count covers only the wait.
        during.timer.stop();
        other.exec(QStringLiteral("ROLLBACK"));
        // At least 8 samples show that the event loop kept running while the read waited.
        QVERIFY2(during.looks >= 8, qPrintable(QString::number(during.looks)));
        // Only the file's name may appear to the user, never its path.
        const QString name = QFileInfo(sb.path(file)).fileName();
        QVERIFY2(during.notice.startsWith(QStringLiteral("Waiting for another workstation, which is using ") + name + QStringLiteral(": ") +
                                          what),
                 qPrintable(during.notice));
        // Once the wait is over, the notice label is gone and no override cursor remains.
        QVERIFY(!f.findChild<QLabel*>(QStringLiteral("SaveWaitNotice")));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        const QString said = sb.lastBoxText();
        QVERIFY2(said.contains(name + QStringLiteral(" could not be read: another workstation is using it (waited 1.5 seconds)")),
                 qPrintable(said));
        // Neither SQLite's own message nor the full path reaches the user.
        QVERIFY2(!said.contains(QStringLiteral("database is locked")) && !said.contains(sb.path(file)), qPrintable(said));
        QVERIFY(screens.opened.isEmpty());
        if (action == QLatin1String("pick"))
            QVERIFY(!f.recordPanel()->isOpen());
    }

    // After the administration list opened on the shown receipt has renumbered it, the panel
    // shows the receipt under its new number, and its buttons act on it.
    void documentListLeavesTheDocumentAsItNowIs()
    {
        test::Sandbox sb;
        withClientAndReceipt(sb, QStringLiteral("DG"));
        MainForm f(testHooks());
        searchFor(f, SearchReceipts, QStringLiteral("12"));
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Down);
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Return);
        QVERIFY(f.recordPanel()->documentShown());
        // CG().ShownDocNo holds the shown receipt's number as seven digits.
        QCOMPARE(CG().ShownDocNo, QStringLiteral("0000012"));
        ModalScreens screens;
        // The list opens on the receipt; the cashier acts on its row once it is shown.
        screens.ready = [](QDialog* d) {
            auto* sale = qobject_cast<POSForm*>(d);
            return !sale || (sale->openPanel() == POSForm::Panel::Admin && sale->adminPanel()->list->currentIndex().isValid());
        };
        screens.onOpen = [&sb](QDialog* d) {
            if (auto* sale = qobject_cast<POSForm*>(d)) {
                sb.answer(1);  // Yes = Edit O.R. Number
                // The new number typed in is 77.
                sb.answerInput(QStringLiteral("77"));
                // Column 2 of the admin list runs the renumber that the queued answers drive.
                sale->adminPanel()->runColumn(2);
            }
        };
        // Button 0 over a receipt opens the administration list in POSForm.
        f.optButtClick(0);
        QCOMPARE(screens.opened, QStringList{QStringLiteral("POSForm")});
        // The book stores the number as OR followed by seven digits.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT orno FROM officialreceipt")).toString(), QStringLiteral("OR0000077"));
        QVERIFY(f.recordPanel()->documentShown());
        // The panel follows the renumber: it now shows 0000077.
        QCOMPARE(CG().ShownDocNo, QStringLiteral("0000077"));
        sb.answer(2);  // the cancel button asks about the receipt it shows; no
        f.recordPanel()->press(1);
        // The cancel question names the new number, so the panel's buttons act on the renumbered
        // receipt.
        QVERIFY2(sb.lastBoxText().contains(QStringLiteral("0000077")), qPrintable(sb.lastBoxText()));
    }

    // Deleting through the panel: a secretary account is refused, a no keeps the client, and a yes
    // given through the Delete key removes it and resets the screen.
    void deleteClientFromThePanel()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        // The delete of H000001 is refused, since it is a Secretary Account, while T000002 can be
        // deleted.
        test::addClient(sb, QStringLiteral("H000001"), QStringLiteral("CLINIC"));
        test::addClient(sb, QStringLiteral("T000002"), QStringLiteral("FRESH"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        f.searchBar()->type(QStringLiteral("000001"));
        f.searchBar()->pick(1);
        // A yes is queued, but the refusal comes instead and the record stays open.
        sb.answer(1);
        f.recordPanel()->press(1);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("is a Secretary Account.")));
        QVERIFY(f.recordPanel()->isOpen());

        f.searchBar()->type(QStringLiteral("fresh"));
        f.searchBar()->pick(1);
        sb.answer(2);  // no
        f.recordPanel()->press(1);
        // After the no, the client is still there.
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'T000002'")).toInt(), 1);
        sb.answer(1);
        // With the focus in the search field, the Delete key still reaches the record's delete.
        f.searchBar()->field()->setFocus();
        key(f, Qt::Key_Delete);
        // After the yes, the row is gone, the panel closes and the search field is emptied.
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'T000002'")).toInt(), 0);
        QVERIFY(!f.recordPanel()->isOpen());
        QVERIFY(f.searchBar()->field()->text().isEmpty());
    }

    // The panel shows ZULU (T000003). Another workstation deletes him and gives his number to
    // YANKEE (in a row of its own, or in the very row ZULU left, as SQLite reuses the last row
    // id), or renames him, before a record button is pressed, or, for the delete, while its
    // question is up. Delete, edit and sale act on nobody: the user is told, and the panel
    // shows the row as it is now, or nothing when it is gone.
    void actionsOnAClientChangedElsewhere_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("whileAsked");
        // Each action meets each of the three changes, made before its button is pressed.
        for (const char* action : {"delete", "edit", "sale"}) {
            const QString a = QString::fromLatin1(action);
            QTest::newRow(qPrintable(a + ", number given to a new client")) << a << "new" << false;
            QTest::newRow(qPrintable(a + ", row and number given to a new client")) << a << "same row" << false;
            QTest::newRow(qPrintable(a + ", renamed")) << a << "renamed" << false;
        }
        // Only the delete asks a question, so only the delete has rows where the change lands
        // while the question is up.
        QTest::newRow("delete, number given to a new client while asked") << "delete"
                                                                          << "new" << true;
        QTest::newRow("delete, renamed while asked") << "delete"
                                                     << "renamed" << true;
    }

    // Opens ZULU, changes his row behind the form, then presses the action's button and checks
    // that nobody was acted on and that the panel shows the row as it is now.
    void actionsOnAClientChangedElsewhere()
    {
        QFETCH(QString, action);
        QFETCH(QString, change);
        QFETCH(bool, whileAsked);
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000003"), QStringLiteral("ZULU"), QStringLiteral("ZOE"));
        // Without ALPHA after him, ZULU's row is the last one, so the YANKEE added after the
        // delete gets the same row id.
        if (change != QLatin1String("same row"))
            test::addClient(sb, QStringLiteral("T000004"), QStringLiteral("ALPHA"));
        MainForm f(testHooks());
        searchFor(f, SearchClients, QStringLiteral("zulu"));
        f.searchBar()->pick(1);
        QCOMPARE(f.recordPanel()->shownField(0), QStringLiteral("T000003"));
        // now is the last name T000003 must carry once the change is made.
        const QString now = change == QLatin1String("renamed") ? QStringLiteral("ZULUETA") : QStringLiteral("YANKEE");
        // workstationB writes the change straight to the database, beside the form.
        const auto workstationB = [&sb, change] {
            if (change == QLatin1String("renamed")) {
                sb.exec(test::kMainData, QStringLiteral("UPDATE patient SET lastname = 'ZULUETA' WHERE accno = 'T000003'"));
                return;
            }
            sb.exec(test::kMainData, QStringLiteral("DELETE FROM patient WHERE accno = 'T000003'"));
            test::addClient(sb, QStringLiteral("T000003"), QStringLiteral("YANKEE"), QStringLiteral("YVES"));
        };
        if (whileAsked) {
            // B acts while the delete question is up; the answer is Yes.
            boxes::SetScript([&sb, &workstationB](const boxes::Request& r) {
                sb.boxesSeen.push_back(r);
                boxes::Reply reply;
                reply.answer = 1;
                if (r.text.contains(QStringLiteral("to DELETE the record of")))
                    workstationB();
                return reply;
            });
        } else {
            workstationB();
            sb.answer(1);  // Yes, should the delete be asked
        }
        ModalScreens screens;
        // Button 1 deletes, button 0 edits and button 4 opens the sale.
        if (action == QLatin1String("delete"))
            f.recordPanel()->press(1);
        else
            f.recordPanel()->press(action == QLatin1String("edit") ? 0 : 4);
        // group_concat gives the single last name now under T000003, so the action neither deleted
        // nor rewrote the changed row.
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT group_concat(lastname) FROM patient WHERE accno = 'T000003'"))
                     .toString(),
                 now);
        QCOMPARE(screens.opened, QStringList{});
        // No receipt was written, so the sale did nothing.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT count(*) FROM officialreceipt")).toInt(), 0);
        const QString told = sb.lastBoxText();
        // The user is told about ZULU's record as it was shown, and that it changed at another
        // workstation.
        QVERIFY2(told.contains(QStringLiteral("the record of ZULU, ZOE (SANTOS)")) &&
                     told.contains(QStringLiteral("at another workstation")),
                 qPrintable(told));
        // The row as it is now: renamed, shown again; gone, though a new client took its row id.
        const bool rowThere = change == QLatin1String("renamed");
        // Only the renamed row still exists, so only then does the panel stay open.
        QCOMPARE(f.recordPanel()->isOpen(), rowThere);
        if (rowThere) {
            // The renamed row is shown again, under its number and its new last name.
            QCOMPARE(f.recordPanel()->shownField(0), QStringLiteral("T000003"));
            QVERIFY(f.recordPanel()->shownField(5).startsWith(now + QStringLiteral(", ")));
        }
    }

    // Anna (D) and then Gina (DG) open the same posted receipt: the first may neither cancel nor
    // edit the price, the second cancels it and then reactivates it.
    void receiptButtonsByRight()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        sb.addUser(QStringLiteral("gina"), QStringLiteral("pw"), QStringLiteral("DG"));
        // Read as a quantity of 3 at 100 less 30, the line comes to 270.00; taking 27 off the
        // receipt leaves 243.00, as totals 1 to 3 show below.
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 3, 100, 30}}, 27);
        {
            // Anna's form lives in its own block, so it is destroyed before Gina's is built.
            MainForm f(testHooks());
            login(f, QStringLiteral("anna"), QStringLiteral("pw"));
            f.setSearchMode(SearchReceipts);
            f.searchBar()->type(QStringLiteral("12"));
            f.searchBar()->pick(1);
            QVERIFY(f.recordPanel()->documentShown());
            QCOMPARE(f.viewer()->banner(), DocBanner::Posted);
            QCOMPARE(f.viewer()->totalsText(1), QStringLiteral("270.00"));
            QCOMPARE(f.viewer()->totalsText(2), QStringLiteral("27.00"));
            QCOMPARE(f.viewer()->totalsText(3), QStringLiteral("243.00"));
            test::galleryShot(&f, QStringLiteral("cashier-receipt"));
            // Without letter G a posted receipt cannot be cancelled.
            f.recordPanel()->press(1);
            // The refusal leaves the receipt posted.
            QVERIFY(sb.lastBoxText().contains(QStringLiteral("You are not authorize to Un-Post this.")));
            QCOMPARE(f.viewer()->banner(), DocBanner::Posted);
            // Without letter O the price cell does nothing.
            const size_t seen = sb.boxesSeen.size();
            // Without the letter O the price cell raises no box at all.
            f.editPrice(0);
            QCOMPARE(sb.boxesSeen.size(), seen);
        }
        // Globals left by Anna's session are cleared before Gina's form.
        ResetCashierGlobals();
        MainForm f(testHooks());
        login(f, QStringLiteral("gina"), QStringLiteral("pw"));
        f.setSearchMode(SearchReceipts);
        f.searchBar()->type(QStringLiteral("12"));
        f.searchBar()->pick(1);
        // Yes to cancelling the posted receipt.
        sb.answer(1);
        f.recordPanel()->press(1);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("...was already Posted. Do you really want to Cancel it?")));
        QCOMPARE(f.viewer()->banner(), DocBanner::Cancelled);
        // Yes again reactivates it, and the banner returns to posted.
        sb.answer(1);
        f.recordPanel()->press(1);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("...was Cancelled. Do you want to Activate it?")));
        QCOMPARE(f.viewer()->banner(), DocBanner::Posted);
        // Cancelling and reactivating leave the explanation as CASH PAYMENT.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT explanation FROM officialreceipt")).toString(),
                 QStringLiteral("CASH PAYMENT"));
    }

    // The receipt's lines inside the viewer on a large screen and in a panel as narrow as a
    // small screen leaves it: every column in view, the amount and its caption whole, without
    // scrolling.
    void viewerColumnsFitThePanel()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addReceipt(
            sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
            {{QStringLiteral("L000001"), QStringLiteral("COMPLETE BLOOD COUNT"), QStringLiteral("HEMATOLOGY"), 1, 12450}});
        MainForm f(testHooks());
        // The form is shown so the grid gets real geometry.
        f.show();
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        f.setSearchMode(SearchReceipts);
        f.searchBar()->type(QStringLiteral("12"));
        f.searchBar()->pick(1);
        QVERIFY(f.recordPanel()->documentShown());
        // The lines grid is found by its object name, CGrid.
        auto* grid = f.viewer()->findChild<QTableView*>(QStringLiteral("CGrid"));
        QVERIFY(grid);
        // 440: the panel on a 1024 x 768 screen beside the chat.
        for (const int width : {1000, 700, 440}) {
            f.viewer()->resize(width, f.viewer()->height());
            // QTRY waits for the layout to settle until the grid can no longer scroll sideways.
            QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
            // The columns together must fit inside the viewport.
            QVERIFY2(
                grid->horizontalHeader()->length() <= grid->viewport()->width(),
                qPrintable(QStringLiteral("%1 of %2").arg(grid->horizontalHeader()->length()).arg(grid->viewport()->width())));
            const int amount = grid->columnWidth(DocumentLinesModel::Amount);
            // The amount column must be wide enough for the text 12,450.00 and for its caption.
            QVERIFY(amount >= grid->fontMetrics().horizontalAdvance(QStringLiteral("12,450.00")));
            QVERIFY(amount >= grid->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Amount")));
        }
    }

    // The price column carries the price edit's button, which acts for a power user only; a
    // click beside it on the price only picks the line. The price shows whole beside it.
    void priceEditByItsButton_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("asked");
        QTest::newRow("power user") << "DO" << 1;
        QTest::newRow("without letter O") << "D" << 0;
    }
    // Opens a receipt as a user with the row's letters, checks the price cell's button at two
    // widths, then clicks beside the button and on it.
    void priceEditByItsButton()
    {
        QFETCH(QString, letters);
        QFETCH(int, asked);
        test::Sandbox sb;
        // The letters DO let the user edit prices; D alone does not.
        sb.addUser(QStringLiteral("olga"), QStringLiteral("pw"), letters);
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 12450}});
        MainForm f(testHooks());
        f.show();
        login(f, QStringLiteral("olga"), QStringLiteral("pw"));
        f.setSearchMode(SearchReceipts);
        f.searchBar()->type(QStringLiteral("12"));
        f.searchBar()->pick(1);
        auto* grid = f.viewer()->findChild<QTableView*>(QStringLiteral("CGrid"));
        QVERIFY(grid);
        // The price cell of the first line.
        const QModelIndex price = grid->model()->index(0, DocumentLinesModel::Price);
        // 440: the panel on a 1024 x 768 screen beside the chat.
        for (const int width : {1000, 440}) {
            f.viewer()->resize(width, f.viewer()->height());
            QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
            // At both widths the cell draws its button and shows the price beside it.
            QVERIFY(test::cellButtonDrawn(grid, price));
            QVERIFY2(test::textBesideCellButton(grid, price), qPrintable(QString::number(width)));
        }
        const size_t seen = sb.boxesSeen.size();
        test::clickBesideCellButton(grid, price);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(sb.boxesSeen.size(), seen);
        test::clickCellButton(grid, price);  // the amount asked, and not given
        // A power user is asked for the amount once; anyone else is asked nothing.
        QCOMPARE(int(sb.boxesSeen.size() - seen), asked);
        // Nothing was entered, so the total stays at 12,450.00.
        QCOMPARE(f.viewer()->totalsText(1), QStringLiteral("12,450.00"));
    }

    // A power user's price edit refuses a non-numeric amount, then takes 300 and keeps the book
    // balanced.
    void powerUserPriceEdit()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("olga"), QStringLiteral("pw"), QStringLiteral("DO"));
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}});
        MainForm f(testHooks());
        login(f, QStringLiteral("olga"), QStringLiteral("pw"));
        f.setSearchMode(SearchReceipts);
        f.searchBar()->type(QStringLiteral("12"));
        f.searchBar()->pick(1);
        // 12A fails the numeric check, whose message gives the allowed range.
        sb.answerInput(QStringLiteral("12A"));
        f.editPrice(0);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Only numeric values [0 to 99999999] are allowed here."));
        sb.answerInput(QStringLiteral("300"));
        f.editPrice(0);
        // 300 replaces the line's 250, and the total follows.
        QCOMPARE(f.viewer()->totalsText(1), QStringLiteral("300.00"));
        // The book stays balanced after the edit, and account 1101 is debited the new 300.
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("OR0000012")), 0);
        QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000012"), QStringLiteral("1101"), "debit"), 300.0);
    }

    // The viewer shows receipt 5 (LOPEZ); another workstation renumbers it to 15 and gives 5
    // to MENDOZA's receipt, before the record panel's cancel or the price edit, or while the
    // price is asked. Before: the renumber is said and LOPEZ's receipt shown as it is now, and
    // the action asked again acts on it. While asked: refused with the reason. MENDOZA's
    // receipt is never touched.
    void viewerActsOnTheDocumentItShowed_data()
    {
        QTest::addColumn<QString>("action");  // cancel, price
        QTest::addColumn<bool>("whileAsked");
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("price edit") << "price" << false;
        QTest::newRow("price edit, renumbered while asked") << "price" << true;
    }
    // Renumbers the receipt behind the viewer, before the action or while the price is asked, then
    // checks which receipt the action reached.
    void viewerActsOnTheDocumentItShowed()
    {
        QFETCH(QString, action);
        QFETCH(bool, whileAsked);
        test::Sandbox sb;
        // DGO grants both the cancel and the price edit used in the rows.
        sb.addUser(QStringLiteral("gina"), QStringLiteral("pw"), QStringLiteral("DGO"));
        const std::vector<test::DocLine> lines{{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}};
        // MENDOZA's receipt 4 and LOPEZ's receipt 5 carry the same single line at 250.
        test::addReceipt(sb, QStringLiteral("0000004"), QStringLiteral("MENDOZA, ANA - T000002"), QStringLiteral("2026-03-01 09:00:00"),
                         lines);
        test::addReceipt(sb, QStringLiteral("0000005"), QStringLiteral("LOPEZ, JOSE - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         lines);
        MainForm f(testHooks());
        login(f, QStringLiteral("gina"), QStringLiteral("pw"));
        f.setSearchMode(SearchReceipts);
        // Searching for 5 opens LOPEZ's receipt.
        f.searchBar()->type(QStringLiteral("5"));
        f.searchBar()->pick(1);
        QVERIFY(f.recordPanel()->documentShown());
        // A separate DocAdmin renumbers outside the form: 5 to 15 frees the number 5, and then 4
        // takes it.
        const auto elsewhere = [] {
            const DocAdmin b;
            QCOMPARE(b.Renumber(DocNo::Receipt(5), DocNo::Receipt(15)).status, DocRenumberOutcome::Renumbered);
            QCOMPARE(b.Renumber(DocNo::Receipt(4), DocNo::Receipt(5)).status, DocRenumberOutcome::Renumbered);
        };
        if (whileAsked)
            test::WriteDuringBox(sb, QStringLiteral("Please enter Amount for:"), elsewhere, {.answer = 0, .text = QStringLiteral("300"), .accepted = true});
        else
            elsewhere();
        if (!whileAsked) {
            // Acting after the change raises exactly one box telling of the renumber, and the
            // shown number moves to 0000015 without anything being acted on.
            const size_t seen = sb.boxesSeen.size();
            if (action == QLatin1String("cancel"))
                f.recordPanel()->press(1);
            else
                f.editPrice(0);
            QCOMPARE(sb.boxesSeen.size(), seen + 1);
            QVERIFY2(sb.lastBoxText().contains(QStringLiteral("OR# 0000005 of LOPEZ, JOSE")) &&
                         sb.lastBoxText().contains(QStringLiteral("was renumbered to OR# 0000015 at another workstation")),
                     qPrintable(sb.lastBoxText()));
            QCOMPARE(CG().ShownDocNo, QStringLiteral("0000015"));
        }
        // The action is asked for again, and now runs on receipt 15.
        if (action == QLatin1String("cancel")) {
            sb.answer(1);
            f.recordPanel()->press(1);
            QVERIFY2(sb.boxesSeen.back().text.contains(QStringLiteral("OR# 0000015")) &&
                         sb.boxesSeen.back().text.contains(QStringLiteral("LOPEZ, JOSE")),
                     qPrintable(sb.boxesSeen.back().text));
        } else {
            if (!whileAsked)
                sb.answerInput(QStringLiteral("300"));
            f.editPrice(0);
        }
        const auto cancelled = [&sb](const QString& digits) {
            // Ledger rows are matched by ref OR and the seven-digit number; max(cancelled) reads 1
            // once any of them is cancelled.
            return sb.value(test::kCashierLedger, QStringLiteral("SELECT max(cancelled) FROM ledger WHERE ref = 'OR' AND refno = ?"),
                            {digits})
                .toInt();
        };
        const auto price = [&sb](const QString& digits) {
            return sb.value(test::kCashierLedger, QStringLiteral("SELECT price FROM ledger WHERE ref = 'OR' AND refno = ?"), {digits})
                .toDouble();
        };
        // MENDOZA's receipt, which took the number, is left alone.
        QCOMPARE(cancelled(QStringLiteral("0000005")), 0);
        // MENDOZA's line keeps its price of 250.
        QCOMPARE(price(QStringLiteral("0000005")), 250.0);
        QCOMPARE(CG().ShownDocNo, QStringLiteral("0000015"));
        if (action == QLatin1String("cancel")) {
            QCOMPARE(cancelled(QStringLiteral("0000015")), 1);
            QCOMPARE(f.viewer()->banner(), DocBanner::Cancelled);
        } else if (!whileAsked) {
            QCOMPARE(price(QStringLiteral("0000015")), 300.0);
            QCOMPARE(f.viewer()->totalsText(1), QStringLiteral("300.00"));
        } else {
            // While the box was up, the edit is refused with the renumber as its reason, so
            // receipt 15 keeps 250.
            QVERIFY2(sb.lastBoxText().contains(QStringLiteral("was renumbered to OR# 0000015 at another workstation")),
                     qPrintable(sb.lastBoxText()));
            QCOMPARE(price(QStringLiteral("0000015")), 250.0);
        }
    }

    // A name that fits beside the picture is shown there in its own size. A longer one is drawn
    // smaller, across the area above the picture and on more lines: whole, with no ellipsis, so
    // no tooltip is needed for it.
    void longNameWhole()
    {
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("VILLAFUERTE-MACARAEG"), QStringLiteral("MARIA CONCEPCION"),
                        QStringLiteral("BUENAVENTURA"));
        test::addClient(sb, QStringLiteral("T000002"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
        // The panel stands alone at 700 by 600, without a form.
        RecordPanel panel(nullptr);
        panel.resize(700, 600);
        panel.show();
        QLabel* name = nullptr;
        // The name label is the PLab whose ctlIndex is 5.
        for (QLabel* l : panel.findChildren<QLabel*>(QStringLiteral("PLab")))
            if (l->property("ctlIndex").toInt() == 5)
                name = l;
        QVERIFY(name);
        QWidget* picture = panel.findChild<QWidget*>(QStringLiteral("PPic"));
        QVERIFY(picture);
        // CRUZ fits beside the picture; the long name has to go above it.
        for (const auto& [accno, whole, besidePicture] :
             {std::tuple{"T000002", "CRUZ, ANA (REYES)", true},
              std::tuple{"T000001", "VILLAFUERTE-MACARAEG, MARIA CONCEPCION (BUENAVENTURA)", false}}) {
            panel.showClient(ShowRecords(QString::fromLatin1(accno)));
            QCOMPARE(panel.shownField(5), QString::fromLatin1(whole));
            // Neither name is elided.
            QVERIFY(!static_cast<ElidedLabel*>(name)->elided());
            // CutCaptions lists the captions cut short in the name's parent; there must be none.
            const QStringList cut = test::CutCaptions(name->parentWidget());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
            // A name beside the picture ends left of it; the long name does not.
            QCOMPARE(name->geometry().right() < picture->geometry().left(), besidePicture);
            // Only the name beside the picture keeps size 13; the long one is drawn smaller.
            QCOMPARE(name->font().pointSizeF() == 13, besidePicture);
            QVERIFY(!name->geometry().intersects(picture->geometry()));
            // A tooltip event on the name shows no tooltip, since the name is always whole.
            QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), name->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(name, &tip);
            QVERIFY(!QToolTip::isVisible());
        }
    }

    // The record's keys press the buttons the panel shows, whatever has the focus; a hidden
    // button's key does nothing, Esc asks to close only while the close button shows.
    void recordKeys_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<bool>("closeAsked");
        QTest::addColumn<bool>("taken");
        // Keys and modifiers are kept as ints for the data table.
        const int shift = int(Qt::ShiftModifier), none = int(Qt::NoModifier);
        QTest::newRow("Shift+F3 edit / list") << true << int(Qt::Key_F3) << shift << 0 << false << true;
        QTest::newRow("Shift+F4 reprint") << true << int(Qt::Key_F4) << shift << 4 << false << true;
        QTest::newRow("Shift+F4 the client's sale") << false << int(Qt::Key_F4) << shift << 4 << false << true;
        QTest::newRow("Shift+F5 delete / cancel") << false << int(Qt::Key_F5) << shift << 1 << false << true;
        QTest::newRow("Delete") << true << int(Qt::Key_Delete) << none << 1 << false << true;
        // Esc presses no button, hence -1, but asks for the panel to close.
        QTest::newRow("Esc") << false << int(Qt::Key_Escape) << none << -1 << true << true;
        // Shift+F6 is not a record key, so recordKey leaves it unhandled.
        QTest::newRow("Shift+F6 not the record's") << true << int(Qt::Key_F6) << shift << -1 << false << false;
    }

    // Sends the row's key to a bare panel, first closed, then with a document or client open, then
    // with the pressed button disabled.
    void recordKeys()
    {
        QFETCH(bool, document);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, pressed);
        QFETCH(bool, closeAsked);
        QFETCH(bool, taken);
        // The panel is tested on its own; the signal spies show what each key did.
        RecordPanel panel(nullptr);
        panel.resize(600, 400);
        QSignalSpy buttons(&panel, &RecordPanel::buttonClicked);
        QSignalSpy close(&panel, &RecordPanel::closeRequested);
        // The same key event is reused through every stage.
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods));

        // Closed: none of the keys presses anything.
        panel.recordKey(&e);
        QCOMPARE(buttons.size() + close.size(), 0);

        if (document) {
            panel.showDocument(true);
        } else {
            ClientView client;
            // Field 0, the number, is enough to open a client.
            client.field[0] = QStringLiteral("T000001");
            panel.showClient(client);
            QCOMPARE(panel.shownField(0), QStringLiteral("T000001"));
        }
        // recordKey returns whether the key belonged to the record.
        QCOMPARE(panel.recordKey(&e), taken);
        QCOMPARE(buttons.size(), pressed < 0 ? 0 : 1);
        if (pressed >= 0)
            QCOMPARE(buttons.first().first().toInt(), pressed);
        QCOMPARE(close.size(), closeAsked ? 1 : 0);

        // A disabled button's key does nothing either.
        if (pressed >= 0) {
            // Once the button is disabled its key presses nothing, so the count stays at 1.
            panel.setButtonEnabled(pressed, false);
            panel.recordKey(&e);
            QCOMPARE(buttons.size(), 1);
        }
        panel.close();
        // After close the panel reports itself closed.
        QVERIFY(!panel.isOpen());
    }
};

QTEST_MAIN(MainRecordPanelTest)
#include "test_main_recordpanel.moc"
