// The pop-up window every screen is built on: closing and its slide, modal hand-over,
// colour and per-user fonts, field cleaning, translucency.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/ui/popupform.h"
#include "platform/settings.h"

#include <QLabel>
#include <QLineEdit>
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

QTEST_MAIN(UiPopupTest)
#include "test_ui_popup.moc"
