// Window, shell and picture services.
#include "tests/support/testkit.h"

#include "framework/ui/platformhelpers.h"
#include "framework/tutorstore.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace tarn;

class PlatformHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void saveAsJpeg();
    void progressBar_data();
    void progressBar();
    void windowsByTitle();
};

void PlatformHelpersTest::saveAsJpeg()
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath("T000001.bmp"), jpg = dir.filePath("T000001.jpg");
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QVERIFY(img.save(bmp, "BMP"));
    // A 40 by 30 BMP converts to a JPEG of the same size.
    QVERIFY(SaveAsJpeg(bmp, jpg));
    QCOMPARE(QImage(jpg).size(), QSize(40, 30));
    // A missing source leaves the existing target as it was.
    const QByteArray before = [&] { QFile f(jpg); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // SaveAsJpeg returns false when the source does not exist.
    QVERIFY(!SaveAsJpeg(dir.filePath("missing.bmp"), jpg));
    QFile f(jpg);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void PlatformHelpersTest::progressBar_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QColor>("colour");
    // Above 74 percent the bar turns orange; at 74 and below it is green.
    QTest::newRow("orange above 74") << 75 << true << QColor(0xFF, 0x80, 0x00);
    QTest::newRow("green at 74") << 74 << true << QColor(0x00, 0xFF, 0x00);
    // At 100 and at 0 the bar is hidden.
    QTest::newRow("done") << 100 << false << QColor();
    QTest::newRow("nothing yet") << 0 << false << QColor();
}

void PlatformHelpersTest::progressBar()
{
    QFETCH(int, percent);
    QFETCH(bool, visible);
    QFETCH(QColor, colour);
    QWidget form;
    form.resize(400, 300);
    QWidget* bar = new QWidget(&form);
    form.show();
    ShowProgress(percent, bar, &form);
    QCOMPARE(bar->isVisible(), visible);
    if (visible) {
        // The bar spans that share of the form's width: 75 percent of 400 is 300 pixels.
        QCOMPARE(bar->width(), percent * 400 / 100);
        QCOMPARE(bar->palette().color(QPalette::Window), colour);
    }
}

void PlatformHelpersTest::windowsByTitle()
{
    QWidget help, other, unrelated;
    help.setWindowTitle("Vantoro Help");
    other.setWindowTitle("Vantoro Help - Index");
    unrelated.setWindowTitle("Cashier");
    for (QWidget* w : {&help, &other, &unrelated})
        w->show();
    QWidget* handle = nullptr;
    // With no window of that title, ActivateApp returns false and leaves handle null.
    QVERIFY(!ActivateApp("No Such Window", handle, 1));
    QVERIFY(handle == nullptr);
    // The exact title picks the help window, not the one whose title extends it.
    QVERIFY(ActivateApp("Vantoro Help", handle, 1));
    QCOMPARE(handle, &help);
    CloseWindowsByTitle("");  // never closes everything
    QVERIFY(unrelated.isVisible());
    // Both windows whose titles start with the text close, while the unrelated one stays shown.
    CloseWindowsByTitle("Vantoro Help");
    QVERIFY(!help.isVisible());
    QVERIFY(!other.isVisible());
    QVERIFY(unrelated.isVisible());
}

QTEST_MAIN(PlatformHelpersTest)
#include "test_ui_platformhelpers.moc"
