// The custom message box: what it asks through the box seam, its answers by key, default
// button and Esc, its button layouts, and ModalOpen around it.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/ui/boxes.h"
#include "framework/ui/msgbox.h"
#include "platform/settings.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tarn;

namespace {
// Fills the globals as a real call does (the sandbox answers), so that a window can then be
// built from them and driven by keys.
void prepare(const QString& text, int layout, int def, const QString& c1 = "&YES", const QString& c2 = "&NO",
             const QString& c3 = "&CANCEL", int width = 2000, bool wide = false)
{
    // The form built afterwards reads these globals rather than taking arguments, so each key or
    // layout test calls this first; the defaults give the standard YES, NO and CANCEL captions and
    // a button width of 2000, and wide only matters when the text is empty, as
    // buttonWidthsAndStacking shows.
    ui::ShowMessage({.text = text, .layout = layout, .defaultButton = def, .captions = {c1, c2, c3},
                     .buttonWidth = width, .wideIfNoMessage = wide});
}
}  // namespace

// Every slot opens its own test::Sandbox, through which each box asked is recorded in boxesSeen
// and answered as scripted.
class UiMsgBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }
    // MsgBoxLook() is one shared style that several slots switch to Results or Control; putting
    // Cashier back after each slot keeps the next slot from inheriting that switch.
    void cleanup() { ui::MsgBoxLook() = ui::MsgBoxStyle::Cashier(); }
    void askedThroughTheSeam_data();
    void askedThroughTheSeam();
    void shortMessageKeepsCaptions();
    void keys_data();
    void keys();
    void designCaptionVariant_data();
    void designCaptionVariant();
    void lettersInEitherCaseWithAnyModifier_data();
    void lettersInEitherCaseWithAnyModifier();
    void buttonWidthsAndStacking();
    void longMessageStaysAboveTheButtons_data();
    void longMessageStaysAboveTheButtons();
    void modalOpenIsCounted();
    void closeWithoutButtonAnswersCancel();
    void slideStateReadyForTheWindowBelow();
    void ownColourKey();
    void engineQuestionAskedAgain();
};

// focused is the defaultButton the request must carry; neutral is what MsgBoxAnswer holds right
// after a call nothing scripted an answer for: the focused button for two or three buttons, 0 for
// any one-button layout.
void UiMsgBoxTest::askedThroughTheSeam_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("def");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("neutral");

    // In a one-button layout the standard &YES caption is shown as &OK, and so is an empty one,
    // while any other caption is kept as written.
    QTest::newRow("notice, YES shown as OK") << 1 << 1 << "&YES" << QStringList{"&OK"} << 1 << 0;
    QTest::newRow("notice, empty caption is OK") << 1 << 1 << "" << QStringList{"&OK"} << 1 << 0;
    QTest::newRow("own caption") << 1 << 1 << "Okay, I will try again." << QStringList{"Okay, I will try again."} << 1
                                 << 0;
    QTest::newRow("question, default NO") << 2 << 2 << "&YES" << QStringList{"&YES", "&NO"} << 2 << 2;
    // A two-button layout has no button 3, so a default of 3 falls back to button 1, which is then
    // also the neutral answer.
    QTest::newRow("question, default 3 focuses 1") << 2 << 3 << "&YES" << QStringList{"&YES", "&NO"} << 1 << 1;
    QTest::newRow("three buttons") << 3 << 3 << "&YES" << QStringList{"&YES", "&NO", "&CANCEL"} << 3 << 3;
    // Layouts 0 and 4 both give a single uncaptioned button, and in layout 4 the asked default of
    // 2 still focuses button 1.
    QTest::newRow("layout 0: one button, no caption") << 0 << 1 << "&YES" << QStringList{""} << 1 << 0;
    QTest::newRow("layout 4: one button, no caption") << 4 << 2 << "&YES" << QStringList{""} << 1 << 0;
}

void UiMsgBoxTest::askedThroughTheSeam()
{
    QFETCH(int, layout);
    QFETCH(int, def);
    QFETCH(QString, firstCaption);
    QFETCH(QStringList, buttons);
    QFETCH(int, focused);
    QFETCH(int, neutral);
    test::Sandbox box;
    // Set to a value no row expects, so the check below proves the call itself wrote MsgBoxAnswer.
    G().MsgBoxAnswer = 9;
    ui::ShowMessage({.text = QStringLiteral("Save the receipt?"), .layout = layout, .defaultButton = def,
                     .captions = {firstCaption, QStringLiteral("&NO"), QStringLiteral("&CANCEL")}});
    QCOMPARE(box.boxesSeen.size(), size_t(1));
    const boxes::Request& r = box.boxesSeen[0];
    QCOMPARE(r.kind, boxes::Request::Message);
    QCOMPARE(r.text, QStringLiteral("Save the receipt?"));
    QCOMPARE(r.buttons, buttons);
    QCOMPARE(r.defaultButton, focused);
    QCOMPARE(G().MsgBoxAnswer, neutral);

    // Scripting 3 even for one-button layouts shows that the seam's reply reaches the caller as
    // given, whatever buttons the box had.
    box.answer(3);
    // The answer is returned and left in MsgBoxAnswer.
    QCOMPARE(ui::ShowMessage({.text = QStringLiteral("again"), .layout = layout, .defaultButton = def,
                              .captions = {firstCaption, QStringLiteral("&NO"), QStringLiteral("&CANCEL")}}),
             3);
    QCOMPARE(G().MsgBoxAnswer, 3);
}

// ShowShortMessage takes only text, layout and default: the captions and button width stay as the
// previous ShowMessage left them, while the text is replaced.
void UiMsgBoxTest::shortMessageKeepsCaptions()
{
    test::Sandbox box;
    ui::ShowMessage({.text = QStringLiteral("first"), .layout = 3,
                     .captions = {QStringLiteral("&Print"), QStringLiteral("&View"), QStringLiteral("&CANCEL")},
                     .buttonWidth = 3000});
    // Layout 3 with button 2 as default.
    ui::ShowShortMessage(QStringLiteral("second"), 3, 2);
    QCOMPARE(box.boxesSeen.back().buttons, (QStringList{"&Print", "&View", "&CANCEL"}));
    QCOMPARE(box.boxesSeen.back().defaultButton, 2);
    QCOMPARE(G().MsgBoxButtonWidth, 3000);
    QCOMPARE(G().MsgBoxText, QStringLiteral("second"));
}

// Answers are 0 for OK, 1 YES, 2 NO and 3 CANCEL or Esc. A letter answers only when its standard
// caption is on a shown button, so Y in an OK box, C in a question and any letter on an own
// caption do nothing, while Esc answers 3 even without a Cancel button.
void UiMsgBoxTest::keys_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("def");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");  // -1: the key does nothing, the box stays open

    // Enter and Space press the focused button, which is the default whenever that button is
    // shown.
    const int enter = Qt::Key_Return;
    QTest::newRow("OK box: O") << 1 << 1 << "&YES" << int(Qt::Key_O) << 0;
    QTest::newRow("OK box: Y does nothing") << 1 << 1 << "&YES" << int(Qt::Key_Y) << -1;
    QTest::newRow("OK box: Esc") << 1 << 1 << "&YES" << int(Qt::Key_Escape) << 3;
    QTest::newRow("question: Y") << 2 << 2 << "&YES" << int(Qt::Key_Y) << 1;
    QTest::newRow("question: N") << 2 << 1 << "&YES" << int(Qt::Key_N) << 2;
    QTest::newRow("question: O does nothing") << 2 << 1 << "&YES" << int(Qt::Key_O) << -1;
    QTest::newRow("question: C does nothing") << 2 << 1 << "&YES" << int(Qt::Key_C) << -1;
    QTest::newRow("question: Esc") << 2 << 1 << "&YES" << int(Qt::Key_Escape) << 3;
    QTest::newRow("question: Enter on default NO") << 2 << 2 << "&YES" << enter << 2;
    // With no third button the focus sits on YES, so Enter answers 1, not 3.
    QTest::newRow("question: default 3 focuses YES") << 2 << 3 << "&YES" << enter << 1;
    QTest::newRow("three: C") << 3 << 1 << "&YES" << int(Qt::Key_C) << 3;
    QTest::newRow("three: Enter on default 3") << 3 << 3 << "&YES" << enter << 3;
    QTest::newRow("three: Space on default 2") << 3 << 2 << "&YES" << int(Qt::Key_Space) << 2;
    QTest::newRow("own caption: O does nothing") << 1 << 1 << "Okay, I will try again." << int(Qt::Key_O) << -1;
    // An own caption loses its letter, but Enter still presses the lone button and answers 0.
    QTest::newRow("own caption: Enter") << 1 << 1 << "Okay, I will try again." << enter << 0;
    QTest::newRow("own captions: Y does nothing") << 2 << 1 << "&Yes please" << int(Qt::Key_Y) << -1;
}

void UiMsgBoxTest::keys()
{
    QFETCH(int, layout);
    QFETCH(int, def);
    QFETCH(QString, firstCaption);
    QFETCH(int, key);
    QFETCH(int, answer);
    test::Sandbox box;
    prepare(QStringLiteral("Proceed?"), layout, def, firstCaption);
    // 7 matches no answer, so an unchanged 7 proves the key did nothing.
    G().MsgBoxAnswer = 7;
    ui::MsgBoxForm f;
    f.show();
    // Keys go to the widget holding focus, as a user's would, so Enter and Space exercise the
    // choice of default button.
    QWidget* focused = f.focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key(key));
    // A key that does nothing must leave the form open; Esc is then sent to show the box still
    // answers 3 and closes.
    if (answer < 0) {
        QVERIFY(f.isVisible());
        QCOMPARE(G().MsgBoxAnswer, 7);  // not cleared when a box opens
        QTest::keyClick(focused, Qt::Key_Escape);
        QCOMPARE(G().MsgBoxAnswer, 3);
    } else {
        QCOMPARE(G().MsgBoxAnswer, answer);
    }
    // Whichever branch ran, the form has closed by now.
    QVERIFY(!f.isVisible());
}

// Under the Control style the form holds four buttons, indexed 0 to 3, and the layout decides
// which are shown; layout 7 shows OK alone.
void UiMsgBoxTest::designCaptionVariant_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("layout 7 shows OK alone") << 7 << int(Qt::Key_O) << 0;
    QTest::newRow("Y in an OK box does nothing") << 1 << int(Qt::Key_Y) << -1;
    QTest::newRow("O in a question does nothing") << 2 << int(Qt::Key_O) << -1;
    QTest::newRow("O in three buttons does nothing") << 3 << int(Qt::Key_O) << -1;
    QTest::newRow("Y whatever the caller asked") << 2 << int(Qt::Key_Y) << 1;
    QTest::newRow("Esc in a box without Cancel") << 2 << int(Qt::Key_Escape) << 3;
}

void UiMsgBoxTest::designCaptionVariant()
{
    QFETCH(int, layout);
    QFETCH(int, key);
    QFETCH(int, answer);
    test::Sandbox box;
    ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
    ui::ShowShortMessage(QStringLiteral("Delete the entry?"), layout, 1);
    // The request lists two buttons for layout 2, three for layout 3 and one for every other
    // layout, 1 and 7 included.
    QCOMPARE(box.boxesSeen.back().buttons.size(), layout == 2 ? 2 : layout == 3 ? 3 : 1);
    G().MsgBoxAnswer = 7;
    ui::MsgBoxForm f;
    f.show();
    // Under this style button i carries the i-th standard caption, whichever of them are shown.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(f.button(i)->text(), (QStringList{"&OK", "&YES", "&NO", "&CANCEL"}[i]));
    QTest::keyClick(f.focusWidget(), Qt::Key(key));
    // A key that does nothing leaves 7 and the form shown; any other key writes its answer and
    // hides the form.
    QCOMPARE(G().MsgBoxAnswer, answer < 0 ? 7 : answer);
    QCOMPARE(f.isVisible(), answer < 0);
    f.reject();
}

// The letter keys answer in either case and with any modifier held, in every program's box:
// the cashier's only on their standard caption, the result program's and the control
// module's on whichever of their buttons is shown.
void UiMsgBoxTest::lettersInEitherCaseWithAnyModifier_data()
{
    // Each row is repeated for the three styles with its name prefixed by the style, and only the
    // own-caption row's answer differs between them.
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");  // -1: the key does nothing
    const QStringList styles{"cashier", "results", "control"};
    for (const QString& style : styles) {
        const bool cashier = style == "cashier";
        // Writes the style column first, so each call below appends the remaining four columns in
        // order.
        auto row = [&](const char* what) -> QTestData& { return QTest::newRow(qPrintable(style + ": " + what)) << style; };
        row("OK box, O") << 1 << "&YES" << int(Qt::Key_O) << 0;
        row("OK box, Y") << 1 << "&YES" << int(Qt::Key_Y) << -1;
        row("question, Y") << 2 << "&YES" << int(Qt::Key_Y) << 1;
        row("question, N") << 2 << "&YES" << int(Qt::Key_N) << 2;
        row("question, C") << 2 << "&YES" << int(Qt::Key_C) << -1;
        row("three, C") << 3 << "&YES" << int(Qt::Key_C) << 3;
        // Only the cashier's style ties Y to the standard caption, so there the key does nothing;
        // the other two styles answer YES.
        row("own caption, Y") << 2 << "Yes, go on." << int(Qt::Key_Y) << (cashier ? -1 : 1);
    }
}

void UiMsgBoxTest::lettersInEitherCaseWithAnyModifier()
{
    QFETCH(QString, style);
    QFETCH(int, layout);
    QFETCH(QString, firstCaption);
    QFETCH(int, key);
    QFETCH(int, answer);
    // No modifier, each single modifier, and Shift with Control together; every row is tried with
    // each of them.
    const QList<Qt::KeyboardModifiers> modifiers{Qt::NoModifier,
                                                 Qt::ShiftModifier,
                                                 Qt::ControlModifier,
                                                 Qt::AltModifier,
                                                 Qt::MetaModifier,
                                                 Qt::ShiftModifier | Qt::ControlModifier};
    test::Sandbox box;
    // The style is set and the globals prepared again on every pass, since a fresh form is built
    // and closed for each modifier.
    for (const Qt::KeyboardModifiers held : modifiers) {
        ui::MsgBoxLook() = style == "results" ? ui::MsgBoxStyle::Results()
                           : style == "control" ? ui::MsgBoxStyle::Control()
                                                : ui::MsgBoxStyle::Cashier();
        prepare(QStringLiteral("Proceed?"), layout, 1, firstCaption);
        G().MsgBoxAnswer = 7;
        ui::MsgBoxForm f;
        f.show();
        QWidget* focused = f.focusWidget();
        QVERIFY(focused);
        // Lower-cased only for the failure text: Qt::Key_Y gives "y".
        const QString letter = QString(QChar(key)).toLower();
        QTest::keyClick(focused, Qt::Key(key), held);
        // Modifiers print in hexadecimal, so Control alone reads "y with modifiers 4000000".
        const QString what = QStringLiteral("%1 with modifiers %2").arg(letter).arg(int(held), 0, 16);
        if (answer < 0) {
            // The wait gives a delayed Alt click time to land before the form is checked as still
            // open.
            if (held & Qt::AltModifier)
                QTest::qWait(150);  // a button's own shortcut clicks a moment later
            QVERIFY2(f.isVisible(), qPrintable(what));
            QCOMPARE(G().MsgBoxAnswer, 7);
            f.reject();
        } else {
            // QTRY waits for the close, which an Alt shortcut delivers late.
            QTRY_VERIFY2(!f.isVisible(), qPrintable(what));
            QVERIFY2(G().MsgBoxAnswer == answer, qPrintable(what + QStringLiteral(" answered %1").arg(G().MsgBoxAnswer)));
        }
    }
}

// PutButtonsPlan(layout, style, width, height) returns plans for button slots 0 to 3, computed
// from the globals prepare left; a three-button layout uses slots 1 to 3 and hides slot 0.
void UiMsgBoxTest::buttonWidthsAndStacking()
{
    test::Sandbox box;
    const ui::MsgBoxStyle style;
    // No message, wide: three wide buttons stacked in the middle (one column).
    prepare(QString(), 3, 1, "&Quit", "&Switch User", "&CANCEL", 5000, true);
    // With no text and wide asked, the three buttons share a left edge and step downward, each at
    // the full 5000 asked.
    auto p = ui::PutButtonsPlan(3, style, 7725, 5760);
    QVERIFY(!p[0].visible && p[1].visible && p[2].visible && p[3].visible);
    QCOMPARE(p[1].width, 5000L);
    QCOMPARE(p[1].left, p[2].left);
    QCOMPARE(p[2].left, p[3].left);
    QVERIFY(p[1].top < p[2].top && p[2].top < p[3].top);
    {
        ui::MsgBoxForm f;
        // The scope ends the form before the next prepare changes the globals.
        test::galleryShot(&f, "msgbox-stacked");
    }
    // The same call with a message: one row, each at most 2320 wide.
    prepare(QStringLiteral("Quit now?"), 3, 1, "&Quit", "&Switch User", "&CANCEL", 5000, true);
    // Text is present, so the wide flag is dropped even though the call asked for it.
    QVERIFY(!G().MsgBoxWide);
    p = ui::PutButtonsPlan(3, style, 7725, 5760);
    // In one row each button is held to 2320 however wide the caller asked, all on one top edge
    // and ordered left to right.
    QCOMPARE(p[1].width, 2320L);
    QCOMPARE(p[1].top, p[3].top);
    QVERIFY(p[1].left < p[2].left && p[2].left < p[3].left);
    // A single wide button is kept inside the window.
    prepare(QStringLiteral("x"), 1, 1, "Okay, I will type my Username now.", "", "", 9000);
    p = ui::PutButtonsPlan(1, style, 7725, 5760);
    // A 9000-wide lone button in a 7725 window is cut to 7725 - 200 = 7525.
    QCOMPARE(p[0].width, 7725L - 200);
    // Two buttons share the width.
    prepare(QStringLiteral("x"), 2, 1, "&YES", "&NO", "", 5000);
    p = ui::PutButtonsPlan(2, style, 7725, 5760);
    // Two buttons share the window less 500: (7725 - 500) / 2 = 3612 each, the half rounded down.
    QCOMPARE(p[1].width, (7725L - 500) / 2);
}

void UiMsgBoxTest::longMessageStaysAboveTheButtons_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("grows");
    QTest::newRow("no message: wide buttons stacked") << 0 << false;
    QTest::newRow("one line keeps the designed size") << 1 << false;
    QTest::newRow("twelve lines move the buttons down") << 12 << true;
}

void UiMsgBoxTest::longMessageStaysAboveTheButtons()
{
    QFETCH(int, lines);
    QFETCH(bool, grows);
    test::Sandbox box;
    QStringList text;
    // Each line is a full sentence, joined by newlines below, so twelve of them need more room
    // than one line does.
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("The file could not be read: line %1 of the reason.").arg(i + 1);
    // Both the cashier's and the result program's style must keep the buttons below the message.
    for (const ui::MsgBoxStyle& style : {ui::MsgBoxStyle::Cashier(), ui::MsgBoxStyle::Results()}) {
        ui::MsgBoxLook() = style;
        prepare(text.join(QLatin1Char('\n')), 3, 1, "&Cash", "C&harge", "&Both", 5000, true);
        ui::MsgBoxForm f;
        f.show();
        const QRect message = f.messageLabel()->geometry();
        for (int i = 1; i <= 3; ++i) {
            const QRect b = f.button(i)->geometry();
            QVERIFY(f.button(i)->isVisible());
            // With no text there is no message to clear, so only the in-window check applies.
            QVERIFY2(lines == 0 || b.top() > message.bottom(), qPrintable(QStringLiteral("button %1").arg(i)));
            QVERIFY(f.rect().contains(b));
        }
        // Only the twelve-line message makes the form taller than ui::Px(style.height).
        QCOMPARE(f.height() > ui::Px(style.height), grows);
        test::galleryShot(&f, QStringLiteral("msgbox-%1-lines").arg(lines));
        f.reject();
    }
}

void UiMsgBoxTest::modalOpenIsCounted()
{
    test::Sandbox box;
    bool openWhileAsked = false;
    // The script records ModalOpen at the moment the box is asked, then returns an empty reply.
    boxes::SetScript([&](const boxes::Request&) {
        openWhileAsked = bool(G().ModalOpen);
        return boxes::Reply{};
    });
    {
        // Raises ModalOpen for as long as this scope lasts.
        ui::ModalScope outer;  // a modal screen of the main screen
        ui::ShowMessage(QStringLiteral("Saved."), 1, 1);
        QVERIFY(openWhileAsked);
        // The box raised and released its own hold without dropping the outer one, so the count
        // stays above zero.
        QVERIFY(G().ModalOpen);  // the outer screen is still up
    }
    // ModalOpen falls back once the outer scope ends.
    QVERIFY(!G().ModalOpen);
    // The result program's short box leaves ModalOpen alone.
    ui::MsgBoxLook() = ui::MsgBoxStyle::Results();
    ui::ShowShortMessage(QStringLiteral("Saved."), 1, 1);
    // openWhileAsked was overwritten by this second call, so false here means ModalOpen was down
    // while the short box was asked.
    QVERIFY(!openWhileAsked);
}

// Closing the window itself, not pressing a button, answers 3 and overwrites the earlier 1.
void UiMsgBoxTest::closeWithoutButtonAnswersCancel()
{
    test::Sandbox box;
    prepare(QStringLiteral("Proceed?"), 2, 1);
    G().MsgBoxAnswer = 1;
    ui::MsgBoxForm f;
    f.show();
    test::galleryShot(&f, "msgbox-question");
    f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(G().MsgBoxAnswer, 3);
}

void UiMsgBoxTest::slideStateReadyForTheWindowBelow()
{
    test::Sandbox box;
    prepare(QStringLiteral("Proceed?"), 1, 1);
    ui::MsgBoxForm f;
    f.show();
    // Button 0 is the OK of a one-button layout and answers 0.
    f.button(0)->click();
    QCOMPARE(G().MsgBoxAnswer, 0);
    QVERIFY(!f.isVisible());
    QVERIFY(G().SlideOpening);
    QVERIFY(!G().SlideDone);
}

void UiMsgBoxTest::ownColourKey()
{
    test::Sandbox box;
    // The colour is read as a decimal BGR value under the form's own key: 32768 is 0x8000.
    settings::SaveSetting("Colors", "MsgBoxForm", "32768");
    prepare(QStringLiteral("x"), 1, 1);
    {
        ui::MsgBoxForm f;
        QCOMPARE(f.formColor(), ui::Bgr(0x8000));
        // The message label is found by its object name, MesLab.
        QCOMPARE(f.findChild<QLabel*>("MesLab")->text(), QStringLiteral("x"));
        test::galleryShot(&f, "msgbox");
    }
    // Under the Control style the same saved key does not decide the colour: the form takes
    // Bgr(992176) and a black gradient bottom.
    ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
    ui::MsgBoxForm f;
    QCOMPARE(f.formColor(), ui::Bgr(992176));
    QCOMPARE(f.gradientBottom(), QColor(Qt::black));
}

void UiMsgBoxTest::engineQuestionAskedAgain()
{
    test::Sandbox box;
    // First time: no warning, the preset offered.
    box.answerInput("77");
    // An empty warning means only the input box is asked, preset with 0000501, and the typed
    // answer is returned.
    QCOMPARE(boxes::AskAgain("Enter New Manual O.R. Number:", "0000501", QString()), std::optional<QString>("77"));
    QCOMPARE(box.boxesSeen.size(), size_t(1));
    QCOMPARE(box.boxesSeen[0].kind, boxes::Request::Input);
    QCOMPARE(box.boxesSeen[0].input, QStringLiteral("0000501"));
    // After a refusal: the warning first, then the question; a cancel gives no answer.
    box.boxesSeen.clear();
    // Replies are consumed in order: 0 for the warning, then a cancel for the input box that
    // follows it.
    box.answer(0);
    box.answerInputCancel();
    // A cancelled input yields std::nullopt, with the warning text asked first.
    QCOMPARE(boxes::AskAgain("Enter New Manual O.R. Number:", "0000501", "Only numeric values are allowed here."),
             std::nullopt);
    QCOMPARE(box.boxesSeen.size(), size_t(2));
    QCOMPARE(box.boxesSeen[0].kind, boxes::Request::Warning);
    QCOMPARE(box.boxesSeen[0].text, QStringLiteral("Only numeric values are allowed here."));
    QCOMPARE(box.boxesSeen[1].kind, boxes::Request::Input);
}

QTEST_MAIN(UiMsgBoxTest)
#include "test_ui_msgbox.moc"
