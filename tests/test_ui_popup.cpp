// The pop-up window every screen is built on: closing and its slide, modal hand-over,
// colour and per-user fonts, field cleaning, translucency.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tarn;

namespace {
class FooForm : public ui::PopupForm {
public:
    FooForm() : PopupForm(QStringLiteral("FooForm"))
    {
        setSizeTwips(6000, 4000);
        addTitleBar(QStringLiteral("Foo  "));
        field = new QLineEdit(this);
        ui::SetName(field, "UText", 0);
        placeTwips(field, 300, 900, 3000, 360);
        watchField(field);
        other = new QLineEdit(this);
        ui::SetName(other, "UText", 1);
        placeTwips(other, 300, 1500, 3000, 360);
        watchFieldUpper(other);
        loadFormLook();
        startFormAnimation(Qt::black, formColor());
    }
    QLineEdit* field;
    QLineEdit* other;
    int closes = 0;

protected:
    void finalClose() override { ++closes; }
};

// A form with the parts a press may land on: a click label (as the result editor's search
// arrows), a button, and a plain caption inside a panel. The window follows the pointer
// without a button held, as the result editor does for its hover looks.
class PartsForm : public FooForm {
public:
    PartsForm()
    {
        arrow = new ui::ClickLabel(QStringLiteral("v"), this);
        placeTwips(arrow, 3400, 900, 300, 360);
        button = new QPushButton(QStringLiteral("Go"), this);
        placeTwips(button, 3900, 900, 900, 360);
        auto* panel = new QFrame(this);
        placeTwips(panel, 300, 2200, 3000, 1000);
        caption = new ui::PlainLabel(QStringLiteral("Caption"), panel);
        placeTwips(caption, 100, 100, 2000, 400);
        setMouseTracking(true);
    }
    ui::ClickLabel* arrow;
    QPushButton* button;
    QLabel* caption;
};
}  // namespace

class UiPopupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }
    void escAndCloseLabelClose();
    void longTitleStaysClearOfTheSwatch_data();
    void longTitleStaysClearOfTheSwatch();
    void slideOutBeforeClosing();
    void keysIgnoredWhileSliding();
    void showModalHoldsModalOpen();
    void colourFromSettings();
    void colourChooser();
    void mainScreenColour();
    void fontsPerUser();
    void fieldCleanedOnLeaving();
    void opacityFollowsGlassyForm();
    void dragOnlyWhileHeld_data();
    void dragOnlyWhileHeld();
    void dragEndsWithoutItsRelease();
};

void UiPopupTest::longTitleStaysClearOfTheSwatch_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("short") << QStringLiteral("Foo  ");
    QTest::newRow("longer than its strip") << QStringLiteral("Radiology Department (Results Editor) and More  ");
}

// The title is right-aligned beside the colour swatch: however long, none of it is drawn where
// the swatch sits, and it is still drawn.
void UiPopupTest::longTitleStaysClearOfTheSwatch()
{
    QFETCH(QString, title);
    test::Sandbox box;
    FooForm f;
    f.show();
    f.titleLabel()->setText(title);
    const QImage img = f.titleLabel()->grab().toImage();
    const int reserve = f.swatch()->geometry().right() + 1 - f.titleLabel()->x();
    const QRgb back = img.pixel(img.width() - 1, 0);
    int underSwatch = 0, drawn = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != back)
                ++(x < reserve ? underSwatch : drawn);
    QCOMPARE(underSwatch, 0);
    QVERIFY(drawn > 0);
}

void UiPopupTest::escAndCloseLabelClose()
{
    test::Sandbox box;
    {
        FooForm f;
        f.show();
        QVERIFY(f.isVisible());
        QTest::keyClick(f.field, Qt::Key_Escape);  // Esc typed in a field closes the window
        QVERIFY(!f.isVisible());
        QCOMPARE(f.closes, 1);
        QVERIFY(G().SlideDone);
    }
    {
        FooForm f;
        f.show();
        QTest::mouseClick(f.exitLabel(), Qt::LeftButton);
        QVERIFY(!f.isVisible());
    }
}

void UiPopupTest::slideOutBeforeClosing()
{
    test::Sandbox box;
    G().FormAnimation = true;
    FooForm f;
    f.show();
    QTRY_VERIFY_WITH_TIMEOUT(!f.sliding(), 3000);  // slid in and stopped
    QVERIFY(G().SlideOpening);
    f.close();
    QVERIFY(f.isVisible());  // the close waits for the slide-out
    QVERIFY(!G().SlideOpening);
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 3000);
    QVERIFY(G().SlideDone);
    QCOMPARE(f.closes, 1);
}

void UiPopupTest::keysIgnoredWhileSliding()
{
    test::Sandbox box;
    G().FormAnimation = true;
    FooForm f;
    f.setIgnoreKeysWhileSliding(true);
    f.show();
    QVERIFY(f.sliding());
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(G().SlideOpening);  // not closing
    QTRY_VERIFY_WITH_TIMEOUT(!f.sliding(), 3000);
    QTest::keyClick(&f, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 3000);
}

void UiPopupTest::showModalHoldsModalOpen()
{
    test::Sandbox box;
    QVERIFY(!G().ModalOpen);
    FooForm f;
    bool openInside = false;
    test::ModalWatch watch([&] {
        openInside = bool(G().ModalOpen);
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    ui::ShowModal(f);
    QVERIFY(openInside);
    QVERIFY(!G().ModalOpen);
}

void UiPopupTest::colourFromSettings()
{
    test::Sandbox box;
    {
        FooForm f;
        QCOMPARE(f.formColor(), ui::Bgr(0x800000));  // default navy
        QCOMPARE(ui::ForeColor(f.swatch()), QColor(Qt::white));
    }
    settings::SaveSetting("Colors", "FooForm", "16777215");  // white, decimal BGR
    FooForm f;
    QCOMPARE(f.formColor(), QColor(Qt::white));
    QCOMPARE(ui::ForeColor(f.swatch()), QColor(Qt::black));
    QCOMPARE(f.gradientBottom(), QColor(Qt::white));
}

void UiPopupTest::colourChooser()
{
    test::Sandbox box;
    FooForm f;
    std::vector<boxes::Request> seen;
    test::answerChooser(boxes::Request::Color, QString(), &seen);  // cancelled
    QTest::mouseClick(f.swatch(), Qt::LeftButton);
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].input, QStringLiteral("8388608"));  // preset: the swatch colour
    QCOMPARE(settings::GetSetting("Colors", "FooForm", "none"), QStringLiteral("none"));

    test::answerChooser(boxes::Request::Color, QStringLiteral("255"));  // &HFF, red
    QTest::mouseClick(f.swatch(), Qt::LeftButton);
    QCOMPARE(settings::GetSetting("Colors", "FooForm"), QStringLiteral("255"));
    QCOMPARE(f.formColor(), QColor(255, 0, 0));
    QCOMPARE(f.gradientTop(), QColor(Qt::black));
    QCOMPARE(f.gradientBottom(), QColor(255, 0, 0));
}

void UiPopupTest::mainScreenColour()
{
    test::Sandbox box;
    QWidget main;
    auto* swatch = new QLabel(&main);
    QColor c = ui::LoadFormLook(&main, QStringLiteral("MainForm"), swatch);
    QCOMPARE(c, ui::Bgr(0xFF8000));  // the main screen's own key and default
    test::answerChooser(boxes::Request::Color, QString());
    QVERIFY(!ui::ChooseFormColor(&main, QStringLiteral("MainForm"), swatch, c));
    QCOMPARE(settings::GetSetting("Colors", "aMainMenu", "none"), QStringLiteral("none"));
    test::answerChooser(boxes::Request::Color, QStringLiteral("16777215"));
    QVERIFY(ui::ChooseFormColor(&main, QStringLiteral("MainForm"), swatch, c));
    QCOMPARE(settings::GetSetting("Colors", "aMainMenu"), QStringLiteral("16777215"));
    QCOMPARE(ui::ForeColor(swatch), QColor(Qt::black));  // black on a white swatch
    QCOMPARE(ui::LoadFormLook(&main, QStringLiteral("MainForm"), swatch), QColor(Qt::white));
}

void UiPopupTest::fontsPerUser()
{
    test::Sandbox box;
    G().CurrentUser = QStringLiteral("ana");
    {
        FooForm f;
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(20);
        chosen.setBold(true);
        test::answerChooser(boxes::Request::Font, chosen.toString());
        QVERIFY(ui::ChooseControlFont(&f, f.formName(), f.titleLabel()));
    }
    QCOMPARE(settings::GetSetting("FontNameana", "FooFormLabel10"), QStringLiteral("DejaVu Serif"));
    QCOMPARE(settings::GetSetting("FontSizeana", "FooFormLabel10"), QStringLiteral("20"));
    QCOMPARE(settings::GetSetting("FontBoldana", "FooFormLabel10"), QStringLiteral("True"));
    QCOMPARE(settings::GetSetting("FontItalicana", "FooFormLabel10"), QStringLiteral("False"));
    {
        FooForm f;  // the same user sees it at the next load
        QCOMPARE(f.titleLabel()->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(f.titleLabel()->font().pointSize(), 20);
    }
    G().CurrentUser = QStringLiteral("ben");
    FooForm f;  // another user on the same workstation does not
    QVERIFY(f.titleLabel()->font().family() != QStringLiteral("DejaVu Serif"));

    // A cancelled chooser writes nothing.
    test::answerChooser(boxes::Request::Font, QString());
    QVERIFY(!ui::ChooseControlFont(&f, f.formName(), f.field));
    QCOMPARE(settings::GetSetting("FontNameben", "FooFormUText0", "none"), QStringLiteral("none"));
}

void UiPopupTest::fieldCleanedOnLeaving()
{
    test::Sandbox box;
    FooForm f;
    f.show();
    QApplication::setActiveWindow(&f);
    f.field->setFocus();
    QCOMPARE(ui::BackColor(f.field), ui::Bgr(0x80C0FF));
    f.field->setText(QStringLiteral("  o'brien   jr  "));
    f.other->setFocus();
    QCOMPARE(f.field->text(), QStringLiteral("o`brien jr"));
    QCOMPARE(ui::BackColor(f.field), QColor(Qt::white));
    QCOMPARE(ui::BackColor(f.other), ui::Bgr(0x80C0FF));
    // The point of sale's fields: upper case as well.
    f.other->setText(QStringLiteral(" cbc  with   platelet's "));
    f.field->setFocus();
    QCOMPARE(f.other->text(), QStringLiteral("CBC WITH PLATELET`S"));
    QCOMPARE(ui::BackColor(f.other), QColor(Qt::white));
    QCOMPARE(ui::ForeColor(f.other), QColor(Qt::black));
    f.close();
}

void UiPopupTest::opacityFollowsGlassyForm()
{
    test::Sandbox box;
    FooForm f;
    G().GlassyForm = true;
    f.putOpacity(true);
    QCOMPARE(f.opacityAlpha(), 210);
    f.putOpacity(false);
    QCOMPARE(f.opacityAlpha(), 240);
    G().GlassyForm = false;
    f.putOpacity(true);
    QCOMPARE(f.opacityAlpha(), 255);
    // A program whose windows stay opaque.
    G().GlassyForm = true;
    ui::Look().translucency = false;
    f.putOpacity(true);
    ui::Look().translucency = true;
    QCOMPARE(f.opacityAlpha(), 255);
}

namespace {
// Where part's middle is, in its window's coordinates.
QPoint MiddleOf(const QWidget* part)
{
    return part->window()->mapFromGlobal(part->mapToGlobal(part->rect().center()));
}

// The form shown, slid in and standing at `at`.
bool ShownAt(ui::PopupForm& f, const QPoint& at)
{
    f.show();
    if (!QTest::qWaitForWindowExposed(&f) || !QTest::qWaitFor([&f] { return !f.sliding(); }))
        return false;
    f.move(at);
    return QTest::qWaitFor([&] { return f.pos() == at; });
}

// The pointer moved to a point of the screen, with whatever button the test holds.
void PointerTo(QWidget* window, const QPoint& global)
{
    QTest::mouseMove(window->windowHandle(), window->windowHandle()->mapFromGlobal(global));
}
}  // namespace

void UiPopupTest::dragOnlyWhileHeld_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("drags");
    QTest::newRow("the title") << "title" << true;
    QTest::newRow("a caption in a panel") << "caption" << true;
    QTest::newRow("the window's background") << "background" << true;
    QTest::newRow("a click label") << "arrow" << false;
    QTest::newRow("a button") << "button" << false;
    QTest::newRow("the swatch") << "swatch" << false;
}

// Clicked anywhere, the window stays where the pointer goes next. Pressed on the title, the
// background or a plain caption, the window follows the pointer while the button is held,
// once for each move however many widgets see it; pressed on a part that acts, it stays.
// Released (the release going to the widget pressed), it stays wherever the pointer goes.
void UiPopupTest::dragOnlyWhileHeld()
{
    QFETCH(QString, part);
    QFETCH(bool, drags);
    test::Sandbox box;
    test::answerChooser(boxes::Request::Color, QString());  // the swatch's chooser, cancelled
    PartsForm f;
    QVERIFY(ShownAt(f, QPoint(200, 150)));
    QWidget* pressed = part == QLatin1String("title")     ? static_cast<QWidget*>(f.titleLabel())
                       : part == QLatin1String("caption") ? static_cast<QWidget*>(f.caption)
                       : part == QLatin1String("arrow")   ? static_cast<QWidget*>(f.arrow)
                       : part == QLatin1String("button")  ? static_cast<QWidget*>(f.button)
                       : part == QLatin1String("swatch")  ? static_cast<QWidget*>(f.swatch())
                                                          : static_cast<QWidget*>(&f);
    const QPoint at = pressed == &f ? QPoint(f.width() - 20, f.height() - 20) : MiddleOf(pressed);
    const QPoint pointer = f.mapToGlobal(at);
    // A click, then the pointer moved away with no button held.
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, at);
    PointerTo(&f, pointer + QPoint(40, 30));
    QCOMPARE(f.pos(), QPoint(200, 150));
    PointerTo(&f, pointer);
    QTest::mousePress(f.windowHandle(), Qt::LeftButton, {}, at);
    PointerTo(&f, pointer + QPoint(30, 20));
    const QPoint held = drags ? QPoint(230, 170) : QPoint(200, 150);
    QCOMPARE(f.pos(), held);
    QTest::mouseRelease(f.windowHandle(), Qt::LeftButton, {}, f.windowHandle()->mapFromGlobal(pointer + QPoint(30, 20)));
    QVERIFY(!G().Dragging);
    for (const QPoint& by : {QPoint(60, 40), QPoint(-40, 70), QPoint(5, 5)}) {
        PointerTo(&f, pointer + by);
        QCOMPARE(f.pos(), held);
    }
}

// A release the window never heard of (let go over another program) ends the drag at the next
// move without the button.
void UiPopupTest::dragEndsWithoutItsRelease()
{
    test::Sandbox box;
    PartsForm f;
    QVERIFY(ShownAt(f, QPoint(200, 150)));
    const QPoint at = MiddleOf(f.titleLabel());
    const QPoint pointer = f.mapToGlobal(at);
    auto send = [&f](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, f.mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(&f, &e);
    };
    send(QEvent::MouseButtonPress, pointer, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, pointer + QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(f.pos(), QPoint(210, 160));
    send(QEvent::MouseMove, pointer + QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    QCOMPARE(f.pos(), QPoint(210, 160));
    QVERIFY(!G().Dragging);
    send(QEvent::MouseMove, pointer + QPoint(80, 80), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(f.pos(), QPoint(210, 160));
}

QTEST_MAIN(UiPopupTest)
#include "test_ui_popup.moc"
