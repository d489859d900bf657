// The main screen's frame around the record, driven as a person drives it: the display
// toggles, the maker account, the chat poll and input, the window buttons, the side menu and
// the information area.
#include "main_screen.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;
using namespace tarn::test::mainscreen;

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test function and prepares the user-interface environment that
    // every test here shares.
    void initTestCase() { test::uiInit(); }
    // Runs before each test function. It clears the cashier globals and the recorded launches, so
    // that display flags, the current user or launch counts left by one test cannot leak into the
    // next.
    void init()
    {
        ResetCashierGlobals();
        launches() = Launches();
    }

    void displayToggles()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        // The answer is queued before the key is pressed, so the prompt that F11 raises takes the
        // first button and the option is turned on.
        sb.answer(1);
        key(f, Qt::Key_F11);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("Enable Form Animation?")));
        QVERIFY(G().FormAnimation);
        // Accepting the prompt also stores the choice as "1" under Options/RunForms, not only in
        // the global.
        QCOMPARE(settings::GetSetting(QStringLiteral("Options"), QStringLiteral("RunForms")), QStringLiteral("1"));
        // Glass must be on at this point, so that F12 raises the disabling prompt and not the
        // enabling one.
        QVERIFY(G().GlassyForm);
        // Answer 2 declines the prompt: it is shown, but GlassyForm stays set.
        sb.answer(2);
        key(f, Qt::Key_F12);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("Disable Glassy Form?")));
        QVERIFY(G().GlassyForm);
        sb.answer(1);
        // Strip slot 9, one of the two display options, runs the glass toggle again. This time
        // answer 1 accepts, so glass is turned off and False is saved under Opacity/Glass.
        f.dispatch(9);
        QVERIFY(!G().GlassyForm);
        QCOMPARE(settings::GetSetting(QStringLiteral("Opacity"), QStringLiteral("Glass")), QStringLiteral("False"));
        QVERIFY(f.coverText().isEmpty());
    }

    void makerAccountOnlyLooks()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("Vantoro"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("CRUZ"));
        MainForm f(testHooks());
        login(f, QStringLiteral("Vantoro"), QStringLiteral("pw"));
        // The maker account logs in like any other user and the screen unlocks.
        QVERIFY(!f.locked());
        // Its search bar offers a single mode and a field that cannot be typed into, so the
        // account can only look.
        QCOMPARE(f.searchBar()->modeCombo()->count(), 1);
        QVERIFY(f.searchBar()->field()->isReadOnly());
        // The box count is taken before and after, so the test shows that strip slot 8 does
        // nothing for this account: not even a refusal box appears.
        const size_t seen = sb.boxesSeen.size();
        f.dispatch(8);
        QCOMPARE(sb.boxesSeen.size(), seen);
        f.recordPanel()->press(2);
        // The record panel's button 2 answers with the access refusal. The expected text has to
        // match the shown string exactly, spelling included.
        QCOMPARE(sb.lastBoxText(), QStringLiteral("You have no enought access to use this command."));
        f.closeChatPanel();
        // For this account closeChatPanel leaves the chat open.
        QVERIFY(f.chatOpen());
    }

    void chatPollAndAddressedMessage()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        f.closeChatPanel();
        QVERIFY(!f.chatOpen());
        QVERIFY(f.chatHidden());
        // Closing the chat hides it and slows the poll to one minute (60000 ms).
        QCOMPARE(f.chatPanel()->pollInterval(), 60000);

        // The message is addressed with @ and the user name in capitals while the logged-in name
        // is lower case, so the addressing is matched regardless of case.
        sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 09:00:00', 'bert', "
                                            "'@ANNA call me')"));
        {
            // Nothing is read while a modal screen is open.
            ui::ModalScope modal;
            // Inside the scope the poll reads nothing, so the chat stays closed and the same row
            // is still unread afterwards.
            f.pollChat();
            QVERIFY(!f.chatOpen());
        }
        // Once outside the modal scope, the addressed row opens the chat and the poll speeds back
        // up to 10 seconds.
        f.pollChat();
        QVERIFY(f.chatOpen());
        QCOMPARE(f.chatPanel()->pollInterval(), 10000);
        // QTRY_COMPARE keeps retrying, since the header is not required to show the new text at
        // once.
        QTRY_COMPARE(f.chatPanel()->headerText(), QStringLiteral("New message received...  "));

        // Sending stores nothing and locks the input for a moment.
        const int rows = sb.value(test::kChat, QStringLiteral("SELECT count(*) FROM chatz")).toInt();
        f.chatPanel()->input()->setText(QStringLiteral("on my way"));
        f.chatPanel()->send();
        QVERIFY(f.chatPanel()->input()->text().isEmpty());
        QCOMPARE(f.chatPanel()->placeholder(), QStringLiteral("Wait a second..."));
        QVERIFY(f.chatPanel()->inputLocked());
        QCOMPARE(sb.value(test::kChat, QStringLiteral("SELECT count(*) FROM chatz")).toInt(), rows);
        // The lock lifts by itself within five seconds, and the normal placeholder comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!f.chatPanel()->inputLocked(), 5000);
        QCOMPARE(f.chatPanel()->placeholder(), QStringLiteral("Type Message Here"));

        // A name line puts the sender into the input.
        f.chatPanel()->nameClicked(QStringLiteral("bert - 09:00:00 AM"));
        // Only the name before " - " is taken, with @ in front and a space after, ready for a
        // reply.
        QCOMPARE(f.chatPanel()->input()->text(), QStringLiteral("@bert "));
    }

    // The chat input in focus stops the alert, closes the search suggestions and invites to
    // chat; out of focus it says so and drops blanks.
    void chatInputFocus()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        // Typing a client's name opens the search suggestions, so the focus-in can be seen closing
        // them.
        f.searchBar()->type(QStringLiteral("cruz"));
        QVERIFY(f.searchBar()->suggestionsShown());
        ChatPanel* chat = f.chatPanel();
        // The alert is started first so that the focus-in has something to stop.
        chat->startAlert();
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        // The event is sent straight to the input, so the focus handling runs without needing a
        // shown, active window.
        QApplication::sendEvent(chat->input(), &in);
        QVERIFY(!f.searchBar()->suggestionsShown());
        QVERIFY(!chat->alerting());
        QCOMPARE(chat->headerText(), QStringLiteral("Chat, Tutorial, Queries, Suggestions, Etc.  "));
        // The input holds only blanks, so the focus-out can be seen dropping them.
        chat->input()->setText(QStringLiteral("   "));
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(chat->input(), &out);
        QCOMPARE(chat->headerText(), QStringLiteral("Chatroom currently not in focus.  "));
        QVERIFY(chat->input()->text().isEmpty());
    }

    // Each window button lights up under the mouse by itself and hands the hover to the frame.
    void windowButtonsLightThemselves()
    {
        // The buttons are built with no parent, so they are tested without a main form around
        // them.
        WindowButtons buttons(nullptr);
        // With the second flag false, Menu and Info stay hidden while Minimize and Quit show;
        // setting the flag shows them too.
        buttons.showButtons(true, false);
        QVERIFY(!buttons.shown(WindowButtons::Menu) && !buttons.shown(WindowButtons::Info));
        QVERIFY(buttons.shown(WindowButtons::Minimize) && buttons.shown(WindowButtons::Quit));
        buttons.showButtons(true, true);
        QVERIFY(buttons.shown(WindowButtons::Menu) && buttons.shown(WindowButtons::Info));
        QSignalSpy hovered(&buttons, &WindowButtons::hovered);
        const QList<QLabel*> labels = buttons.findChildren<QLabel*>();
        // The four buttons are labels. The test relies on the child order, in which index 2 is
        // Minimize.
        QCOMPARE(labels.size(), 4);
        auto back = [](QLabel* l) { return l->palette().color(QPalette::Window); };
        QList<QColor> rest;
        // Each label's resting background is recorded, so a hover can be seen to change only the
        // label under the mouse.
        for (QLabel* l : labels)
            rest << back(l);
        QEvent enter(QEvent::HoverEnter);
        // A hover enter on one label emits hovered once with that button's id, and only that
        // label's background changes.
        QApplication::sendEvent(labels[2], &enter);
        QCOMPARE(hovered.size(), 1);
        QCOMPARE(hovered.first().first().toInt(), int(WindowButtons::Minimize));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(back(labels[i]) != rest[i], i == 2);
        // resetHover brings every label back to its recorded resting colour.
        buttons.resetHover();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(back(labels[i]), rest[i]);
    }

    // The side menu shows the entries it is given, in order from the top, and a click on an
    // icon's caption chooses its slot.
    void sideMenuEntries()
    {
        SideMenu menu(nullptr);
        // The slots left default-constructed carry no entry and must stay hidden; only slots 1 and
        // 4 are filled.
        std::array<SideMenu::Entry, SideMenu::kSlots> entries;
        entries[1] = {QIcon(), QStringLiteral("F4"), QStringLiteral("Chat"), true};
        entries[4] = {QIcon(), QStringLiteral("F7"),
                      QStringLiteral("Cashier's Reports\n(Cash/Charge Sales\nand Other Reports)"), true};
        menu.setEntries(entries);
        menu.show();
        QVERIFY(menu.anyShown());
        for (int i = 0; i < SideMenu::kSlots; ++i)
            QCOMPARE(menu.entryShown(i), i == 1 || i == 4);
        QSignalSpy chosen(&menu, &SideMenu::chosen);
        auto caption = [&](int slot) -> QLabel* {
            // Captions are found by the object name FuncLab3 together with their ctlIndex
            // property, which holds the slot number.
            for (QLabel* l : menu.findChildren<QLabel*>(QStringLiteral("FuncLab3")))
                if (l->property("ctlIndex").toInt() == slot)
                    return l;
            return nullptr;
        };
        QVERIFY(caption(4) && caption(1));
        // Slot 4 is laid out below slot 1, because entries fill from the top in slot order.
        QVERIFY(caption(4)->y() > caption(1)->y());
        // A caption written in three lines shows those three lines, each whole.
        const QFontMetrics fm(caption(4)->font());
        for (const QString& line : caption(4)->text().split(QLatin1Char('\n')))
            QVERIFY2(fm.horizontalAdvance(line) <= caption(4)->contentsRect().width(), qPrintable(line));
        // The caption is at least three full line spacings high, so none of its lines is clipped.
        QVERIFY(3 * fm.lineSpacing() <= caption(4)->contentsRect().height());
        // The two captions' rectangles do not overlap vertically.
        QVERIFY(caption(4)->geometry().bottom() < caption(1)->y() || caption(4)->y() > caption(1)->geometry().bottom());
        QTest::mouseClick(caption(4), Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        // Clicking a caption emits chosen once, carrying its slot number, here 4.
        QCOMPARE(chosen.first().first().toInt(), 4);
        // An empty set of entries hides every slot.
        menu.setEntries({});
        QVERIFY(!menu.anyShown());
    }

    void informationArea()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        // The ad file on the server holds a date line and an event name. That date lies three days
        // after the sandbox's today, which gives the countdown text below.
        QFile ad(sb.server() + QStringLiteral("Tarnholt/adtext.txt"));
        QVERIFY(ad.open(QIODevice::WriteOnly));
        ad.write("03/17/2026\nFoundation Day\n");
        ad.close();
        MainForm f(testHooks());
        // The countdown is already filled in when the form is built, before any login.
        QCOMPARE(f.infoArea()->countdownText(), QStringLiteral("3 days to Foundation Day..."));
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        QCOMPARE(f.infoArea()->heading(0), QStringLiteral("Mission"));
        // The first toggle hides the picture area and saves False under DataPath/MatrixPicVisible;
        // the second toggle shows it again.
        f.toggleInfoArea();
        QCOMPARE(settings::GetSetting(QStringLiteral("DataPath"), QStringLiteral("MatrixPicVisible")), QStringLiteral("False"));
        QVERIFY(!CG().MatrixPicVisible);
        f.toggleInfoArea();
        QVERIFY(CG().MatrixPicVisible);

        // The administrator's message arrives through a chat row and cannot be hidden.
        sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 09:00:00', 'admin', ?)"),
                {QString(kChatMarker) + QStringLiteral("MESS")});
        // An admin row whose text starts with kChatMarker followed by MESS puts up the admin
        // heading.
        f.pollChat();
        QCOMPARE(f.infoArea()->heading(0), QStringLiteral("Message from the Admin:"));
        // While the admin message shows, the toggle leaves the area visible.
        f.toggleInfoArea();
        QVERIFY(CG().MatrixPicVisible);
        sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 09:01:00', 'admin', ?)"),
                {QString(kChatMarker) + QStringLiteral("MISS")});
        f.pollChat();
        // A later marker row ending in MISS brings the Mission heading back.
        QCOMPARE(f.infoArea()->heading(0), QStringLiteral("Mission"));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The .moc include supplies the
// meta-object code that Q_OBJECT needs inside a .cpp file.
QTEST_MAIN(MainFrameTest)
#include "test_main_frame.moc"
