// The main screens' wallpaper: where the picture goes with and without stretching, and the
// right-click question that switches it and keeps the choice.
#include "tests/support/testkit.h"

#include "framework/settingkeys.h"
#include "framework/ui/popupform.h"
#include "framework/ui/wallpaper.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarn;

// Each test makes its own sandbox, temporary folder and 1000 x 800 window, so the wallpaper
// settings from one case never reach another.
class WallpaperTest : public QObject {
    Q_OBJECT

    static QString picture(const QTemporaryDir& dir, QSize size)
    {
        // Every picture is written to the same name, so a folder holds one picture; a solid fill
        // is enough because only its size matters to the placement.
        const QString file = dir.filePath(QStringLiteral("wall.png"));
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(file);
        return file;
    }

private slots:
    void placement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QRect>("expected");
        // Window 1000 x 800, strip 76 high; the tall limit is the window less 2000 twips.
        const int bottom = ui::Px(100), tall = 800 - ui::Px(2000);
        // With stretching, the picture takes the full window width and the height between the
        // 76-pixel strip and the bottom margin: 800 - 76 - Px(100).
        const QRect stretched(0, 76, 1000, 800 - 76 - bottom);
        // A picture shown at its own size is centred in the whole window: x = (1000 - 300) / 2 =
        // 350, y = (800 - 200) / 2 = 300.
        QTest::newRow("own size, centred") << QSize(300, 200) << false << QRect(350, 300, 300, 200);
        // One pixel over the tall limit is stretched even though the setting says no stretch.
        QTest::newRow("too tall: stretched anyway") << QSize(300, tall + 1) << false << stretched;
        // Exactly at the limit it keeps its own size, centred on the window's full height rather
        // than on the area below the strip.
        QTest::newRow("just fits: own size") << QSize(300, tall) << false << QRect(350, (800 - tall) / 2, 300, tall);
        QTest::newRow("stretched") << QSize(300, 200) << true << stretched;
    }

    void placement()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, stretch);
        QFETCH(QRect, expected);
        test::Sandbox sb;
        QTemporaryDir dir;
        // The settings are written before the wallpaper is made, since load() is what brings the
        // picture and the stretch choice in.
        keys::WallpaperPath.set(WallpaperTest::picture(dir, picture));
        keys::WallpaperStretch.set(stretch);
        QWidget window;
        window.resize(1000, 800);
        ui::Wallpaper wall(&window);
        QVERIFY(wall.load());
        // The arguments are the strip height, the bottom margin and the twips from which the tall
        // limit is derived.
        wall.place(76, ui::Px(100), ui::Px(2000));
        QCOMPARE(wall.geometry(), expected);
        // The pixmap is scaled to the placed size, not only moved: a stretched picture's pixmap is
        // as big as its geometry.
        QCOMPARE(wall.pixmap().size(), expected.size());
    }

    // A file named .png whose bytes are text: loading fails, the wallpaper stays hidden, and
    // choosing the file directly is refused as well.
    void notAPicture()
    {
        test::Sandbox sb;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wall.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        keys::WallpaperPath.set(file);
        QWidget window;
        ui::Wallpaper wall(&window);
        QVERIFY(!wall.load());
        QVERIFY(wall.isHidden());
        QVERIFY(!wall.setPictureFile(file));
    }

    void stretchQuestion()
    {
        test::Sandbox sb;
        QTemporaryDir dir;
        keys::WallpaperPath.set(picture(dir, QSize(300, 200)));
        QWidget window;
        window.resize(1000, 800);
        ui::Wallpaper wall(&window);
        QVERIFY(wall.load());
        wall.place(76, ui::Px(100), ui::Px(2000));

        // The sandbox answers the next question box with button 2, the No of the stretch question.
        sb.answer(2);  // No: nothing changes
        QVERIFY(!wall.askStretch());
        QVERIFY(sb.lastBoxText().startsWith(QStringLiteral("Set Wallpaper setting to STRETCH ON?")));
        QVERIFY(!wall.stretched());
        // After No the wallpaper keeps the picture's own 300 x 200.
        QCOMPARE(wall.size(), QSize(300, 200));

        sb.answer(1);  // Yes: stretched, kept, laid out again
        QVERIFY(wall.askStretch());
        QVERIFY(wall.stretched());
        QVERIFY(keys::WallpaperStretch.get());
        QCOMPARE(wall.geometry(), QRect(0, 76, 1000, 800 - 76 - ui::Px(100)));

        // A second Yes switches stretching back off; the question shown now offers STRETCH OFF,
        // and the picture returns to its centred place.
        sb.answer(1);
        QVERIFY(wall.askStretch());
        QVERIFY(sb.lastBoxText().startsWith(QStringLiteral("Set Wallpaper setting to STRETCH OFF?")));
        QVERIFY(!keys::WallpaperStretch.get());
        QCOMPARE(wall.geometry(), QRect(350, 300, 300, 200));
    }
};

QTEST_MAIN(WallpaperTest)
#include "test_ui_wallpaper.moc"
