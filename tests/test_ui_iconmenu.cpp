// The icon pop-up menu: choice by function key, mouse and keyboard, the tag line, its
// size by the visible icons, and the two switches with their settings.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/ui/iconmenu.h"
#include "platform/settings.h"

#include <QLabel>
#include <QtTest>

using namespace tarn;

namespace {
// Builds the eleven menu entries from the cashier tables by index and shows only the indices
// listed in `visible`. An empty list gives a menu with every icon hidden.
std::vector<ui::MenuIconEntry> entries(const QList<int>& visible)
{
    std::vector<ui::MenuIconEntry> e(11);
    for (int i = 0; i < 11; ++i) {
        e[size_t(i)].picture = ui::ThemeIcon(ui::CashierMenuIconName(i));
        e[size_t(i)].visible = visible.contains(i);
        e[size_t(i)].keyCaption = ui::CashierMenuKeyCaption(i);
    }
    return e;
}
const QList<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}  // namespace

class UiIconMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }
    void functionKeys_data();
    void functionKeys();
    void mouseAndKeyboardChoice();
    void closeLabelChoosesNothing();
    void tagLineNamesTheKey();
    void sizeFollowsVisibleIcons();
    void animationSwitch();
    void glassSwitch();
    void cancelledColourIsStoredAgain();
    void showModalReturnsTheChoice();
};

// Each row gives the visible icons, a key with its modifiers, the G().MenuChoice expected
// afterwards and whether the menu should then be closed. The rows pin that F3 chooses icon 0, F10
// icon 7 and F11 icon 8, and that a hidden icon's key neither chooses nor closes. They also pin
// that F12, Ctrl-F3 and Shift-F4 are ignored, and that Esc closes with no choice.
void UiIconMenuTest::functionKeys_data()
{
    QTest::addColumn<QList<int>>("visible");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("choice");   // -1: nothing chosen
    QTest::addColumn<bool>("closed");

    const int none = Qt::NoModifier;
    QTest::newRow("F3 -> 0") << kAll << int(Qt::Key_F3) << none << 0 << true;
    QTest::newRow("F11 -> 8") << kAll << int(Qt::Key_F11) << none << 8 << true;
    QTest::newRow("F10 -> 7 when visible") << kAll << int(Qt::Key_F10) << none << 7 << true;
    QTest::newRow("F10 hidden icon") << QList<int>{0, 1, 2} << int(Qt::Key_F10) << none << -1 << false;
    QTest::newRow("F12 never chooses") << kAll << int(Qt::Key_F12) << none << -1 << false;
    QTest::newRow("Ctrl-F3 does nothing here") << kAll << int(Qt::Key_F3) << int(Qt::ControlModifier) << -1 << false;
    QTest::newRow("Shift-F4 does nothing") << kAll << int(Qt::Key_F4) << int(Qt::ShiftModifier) << -1 << false;
    QTest::newRow("Esc closes without choice") << kAll << int(Qt::Key_Escape) << none << -1 << true;
}

void UiIconMenuTest::functionKeys()
{
    QFETCH(QList<int>, visible);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, choice);
    QFETCH(bool, closed);
    test::Sandbox box;
    // G().MenuChoice is global and outlives each menu, so every test resets it to -1 first;
    // otherwise a choice left by an earlier row could pass a "nothing chosen" check.
    G().MenuChoice = -1;
    ui::xMenuForm f(entries(visible));
    f.show();
    QTest::keyClick(&f, Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(G().MenuChoice, choice);
    // The menu counts as closed when it is no longer visible after the single key press.
    QCOMPARE(!f.isVisible(), closed);
}

// Each menu lives in its own scope and is destroyed before the next is built. The three cases are:
// a left click on an icon chooses and closes, Return on a focused icon chooses, and a letter key
// is swallowed.
void UiIconMenuTest::mouseAndKeyboardChoice()
{
    test::Sandbox box;
    {
        G().MenuChoice = -1;
        ui::xMenuForm f(entries(kAll));
        f.show();
        QTest::mouseClick(f.icon(4), Qt::LeftButton);
        QCOMPARE(G().MenuChoice, 4);
        QVERIFY(!f.isVisible());
    }
    {
        G().MenuChoice = -1;
        ui::xMenuForm f(entries(kAll));
        f.show();
        // Focus set on icon 2 only counts as real key focus inside the active window, so the form
        // is made active before the Return press.
        QApplication::setActiveWindow(&f);
        f.icon(2)->setFocus();
        QTest::keyClick(f.icon(2), Qt::Key_Return);
        QCOMPARE(G().MenuChoice, 2);
    }
    {
        // A key that is not a command is swallowed; the menu stays.
        G().MenuChoice = -1;
        ui::xMenuForm f(entries(kAll));
        f.show();
        QTest::keyClick(f.icon(0), Qt::Key_A);
        QVERIFY(f.isVisible());
        QCOMPARE(G().MenuChoice, -1);
        // The letter left the menu open, so it is rejected here before the scope ends.
        f.reject();
    }
}

void UiIconMenuTest::closeLabelChoosesNothing()
{
    test::Sandbox box;
    G().MenuChoice = -1;
    ui::xMenuForm f(entries(kAll));
    f.show();
    QTest::mouseClick(f.exitLabel(), Qt::LeftButton);
    QVERIFY(!f.isVisible());
    QCOMPARE(G().MenuChoice, -1);
}

// Focusing an icon by index sets the tag line to that icon's description, then " = ", then its key
// caption. The checks also pin that G().SideMenuCaptions holds eleven captions, the fifth spread
// over three lines and the last empty.
void UiIconMenuTest::tagLineNamesTheKey()
{
    test::Sandbox box;
    ui::xMenuForm f(entries(kAll));
    f.show();
    f.iconFocused(0);
    QCOMPARE(f.tagText(), QStringLiteral("Cashier's POS - Point of Sale- (Record Sales) = F3"));
    f.iconFocused(10);
    QCOMPARE(f.tagText(), QStringLiteral("Password Editor (Update Passwords) = Ctrl-F3"));
    QCOMPARE(f.focusedIcon(), 10);
    QCOMPARE(G().SideMenuCaptions.size(), 11);
    QCOMPARE(G().SideMenuCaptions[4], QStringLiteral("Cashier's Reports\n(Cash/Charge Sales\nand Other Reports)"));
    QVERIFY(G().SideMenuCaptions[10].isEmpty());
    test::galleryShot(&f, "iconmenu");
    f.reject();
}

// The height in twips grows by whole rows of icons. With no icon visible it is 1470, with four
// icons (one row) 2670, and with six (two rows) 3870, so each row adds 1200.
void UiIconMenuTest::sizeFollowsVisibleIcons()
{
    test::Sandbox box;
    {
        ui::xMenuForm f(entries({0, 3, 5, 7}));
        QCOMPARE(f.sizeTwips().height(), 2670);  // one row
        QVERIFY(!f.icon(1)->isVisibleTo(&f));
    }
    {
        ui::xMenuForm f(entries({}));
        QCOMPARE(f.sizeTwips().height(), 1470);
    }
    ui::xMenuForm f(entries({0, 1, 2, 3, 4, 5}));
    QCOMPARE(f.sizeTwips().height(), 3870);  // two rows
}

// The session flag is set false while the stored RunForms value is "1", and the glyph follows the
// stored value. Each click then flips the stored setting and the session flag together.
void UiIconMenuTest::animationSwitch()
{
    test::Sandbox box;
    // The glyph follows the stored setting, not the option of the session.
    settings::SaveSetting("Options", "RunForms", "1");
    G().FormAnimation = false;
    ui::xMenuForm f(entries(kAll));
    QCOMPARE(f.animationGlyph(), QStringLiteral("\u00D6"));
    QTest::mouseClick(f.animationSwitch(), Qt::LeftButton);
    QCOMPARE(f.animationGlyph(), QStringLiteral("\u00F3"));
    QCOMPARE(settings::GetSetting("Options", "RunForms"), QStringLiteral("0"));
    QVERIFY(!G().FormAnimation);
    QTest::mouseClick(f.animationSwitch(), Qt::LeftButton);
    QCOMPARE(f.animationGlyph(), QStringLiteral("\u00D6"));
    QCOMPARE(settings::GetSetting("Options", "RunForms"), QStringLiteral("1"));
    QVERIFY(G().FormAnimation);
    // G() is global, so the flag is cleared before the next test sees it.
    G().FormAnimation = false;
}

// Building the form reads Opacity\Glass into G().GlassyForm. One click stores "False", clears the
// flag and draws the form fully opaque (alpha 255). A second click stores "True" and brings the
// alpha back to 240.
void UiIconMenuTest::glassSwitch()
{
    test::Sandbox box;
    G().GlassyForm = false;
    ui::xMenuForm f(entries(kAll));  // loads Opacity\Glass, default True
    QVERIFY(G().GlassyForm);
    QCOMPARE(f.glassGlyph(), QStringLiteral("$"));
    QTest::mouseClick(f.glassSwitch(), Qt::LeftButton);
    QCOMPARE(f.glassGlyph(), QStringLiteral("+"));
    QCOMPARE(settings::GetSetting("Opacity", "Glass"), QStringLiteral("False"));
    QVERIFY(!G().GlassyForm);
    QCOMPARE(f.opacityAlpha(), 255);
    QTest::mouseClick(f.glassSwitch(), Qt::LeftButton);
    QCOMPARE(settings::GetSetting("Opacity", "Glass"), QStringLiteral("True"));
    QCOMPARE(f.opacityAlpha(), 240);
}

// An empty answer from the colour chooser stands for a cancel. The colour the form had is still
// written back, as "32768", the decimal form of 0x8000. An answer of "65535" is stored as given.
void UiIconMenuTest::cancelledColourIsStoredAgain()
{
    test::Sandbox box;
    ui::xMenuForm f(entries(kAll));
    QCOMPARE(f.formColor(), ui::Bgr(0x8000));
    test::answerChooser(boxes::Request::Color, QString());
    QTest::mouseClick(f.swatch(), Qt::LeftButton);
    QCOMPARE(settings::GetSetting("Colors", "aMenu"), QStringLiteral("32768"));
    test::answerChooser(boxes::Request::Color, QStringLiteral("65535"));
    QTest::mouseClick(f.swatch(), Qt::LeftButton);
    QCOMPARE(settings::GetSetting("Colors", "aMenu"), QStringLiteral("65535"));
    QCOMPARE(f.gradientTop(), QColor(Qt::black));
}

void UiIconMenuTest::showModalReturnsTheChoice()
{
    test::Sandbox box;
    G().MenuChoice = -1;
    ui::xMenuForm f(entries(kAll));
    // F5 is the key that chooses icon 2. Once ShowModal returns, G().ModalOpen must be false
    // again.
    test::ModalWatch watch([&] { QTest::keyClick(&f, Qt::Key_F5); });
    ui::ShowModal(f);
    QCOMPARE(G().MenuChoice, 2);
    QVERIFY(!G().ModalOpen);
}

QTEST_MAIN(UiIconMenuTest)
#include "test_ui_iconmenu.moc"
