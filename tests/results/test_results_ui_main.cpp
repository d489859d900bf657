// The result program's title strip and colours: the main window's swatch (locked: ignored;
// chosen: applied to the strip, the caption and the key labels, stored and read at the next
// start), its icon strip and window-button hovers; the editor's swatch and option strip; the
// server picture's places and its drag pulled back inside the record text.
#include "results_fixture.h"
#include "support/captioncheck.h"

#include "framework/settingkeys.h"
#include "framework/ui/popupform.h"
#include "framework/ui/titlestrip.h"
#include "framework/ui/widgets.h"
#include "results/core/state.h"
#include "results/ui/chatpanel.h"
#include "results/ui/mainform.h"
#include "results/ui/resultform.h"
#include "results/ui/serverpicture.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QTest>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

void hover(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

void moveOver(QWidget* w)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QLabel* child(QWidget& w, const char* name, int index = -1)
{
    for (QLabel* l : w.findChildren<QLabel*>(QString::fromLatin1(name)))
        if (index < 0 || l->property("ctlIndex").toInt() == index)
            return l;
    return nullptr;
}

void logIn(test::ResultsSandbox& sb, MainForm& m)
{
    sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"));
    m.userBox()->setText(QStringLiteral("medtech"));
    m.passwordBox()->setText(QStringLiteral("pw"));
    m.login();
    QVERIFY(!m.locked());
}

// A laboratory user logged in, exam 41 of file 7 in 2026 on the server.
void labUserWithExam(test::ResultsSandbox& sb)
{
    sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"));
    QCOMPARE(int(Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
    RS().ResultKind = KindLab;
    sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
}

// Drags the picture by its middle so that its top left lands on to (in the text's coordinates).
void drag(ServerPicture* pic, QPoint to)
{
    const QPoint grab(pic->width() / 2, pic->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, grab, pic->mapToGlobal(QPointF(grab)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pic, &press);
    const QPointF local = QPointF(to + grab - pic->pos());
    QMouseEvent move(QEvent::MouseMove, local, pic->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pic, &move);
    const QPointF after = QPointF(to + grab - pic->pos());
    QMouseEvent release(QEvent::MouseButtonRelease, after, pic->mapToGlobal(after), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pic, &release);
}

}  // namespace

class ResultsUiMainTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Hooks() = MainHooks(); }

    // The swatch: nothing while locked; a chosen colour goes to the strip, the caption panel,
    // the window buttons' panel and the key labels (black text on white), is stored, and the
    // next start opens with it. Cancelling keeps the colour.
    void mainColour_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QColor>("keyText");
        QTest::newRow("red") << QStringLiteral("255") << qint64(0xFF) << QColor(Qt::white);
        QTest::newRow("white: black key labels") << QStringLiteral("16777215") << qint64(0xFFFFFF) << QColor(Qt::black);
        QTest::newRow("cancelled") << QString() << qint64(0x123456) << QColor(Qt::white);
    }
    void mainColour()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, expected);
        QFETCH(QColor, keyText);
        test::ResultsSandbox sb;
        Hooks().openEditor = [] {};
        keys::Colors.set(QString::fromLatin1(keys::kMainScreenColorKey), ui::Bgr(0x123456));
        {
            MainForm m;
            QCOMPARE(m.colour(), ui::Bgr(0x123456));
            QLabel* swatch = child(m, "Label3");
            QVERIFY(swatch);
            QTest::mouseClick(swatch, Qt::LeftButton);
            QVERIFY(sb.boxesSeen.empty());  // locked: no chooser
            logIn(sb, m);
            const size_t before = sb.boxesSeen.size();
            if (answer.isEmpty())
                sb.answerInputCancel();
            else
                sb.answerInput(answer);
            QTest::mouseClick(swatch, Qt::LeftButton);
            QCOMPARE(sb.boxesSeen.size(), before + 1);
            QCOMPARE(sb.boxesSeen.back().kind, boxes::Request::Color);
            QCOMPARE(sb.boxesSeen.back().input, QStringLiteral("%1").arg(0x123456));
            QCOMPARE(m.colour(), ui::Bgr(expected));
            QCOMPARE(ui::BackColor(swatch), ui::Bgr(expected));
            QCOMPARE(ui::BackColor(child(m, "CapPanel")), ui::Bgr(expected));
            QCOMPARE(ui::ForeColor(child(m, "CapPanel")), keyText);
            QCOMPARE(ui::ForeColor(child(m, "FuncLab", 8)), keyText);
            QCOMPARE(ui::BackColor(m.findChild<QWidget*>(QStringLiteral("MenuPanel"))), ui::Bgr(expected));
        }
        QCOMPARE(settings::GetSetting("Colors", "aMainMenu"), QString::number(expected));
        MainForm again;
        QCOMPARE(again.colour(), ui::Bgr(expected));
        QCOMPARE(ui::ForeColor(child(again, "FuncLab", 8)), keyText);
    }

    // The strip holds places 7, 8 and 9 only; three icons never page: the left arrow hides at
    // the first press and the strip stays. Hovers: nothing while locked; after login the icon's
    // caption, the window buttons' captions and colours; moving over the window puts them back.
    void stripAndHovers()
    {
        test::ResultsSandbox sb;
        Hooks().openEditor = [] {};
        MainForm m;
        m.resize(1366, 768);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        ui::IconStrip* strip = m.iconStrip();
        QVERIFY(strip->stripWidth() < strip->panelWidth());
        for (int place = 0; place < 12; ++place)
            QCOMPARE(strip->iconVisible(place), place >= 7 && place <= 9);
        QTest::mouseClick(child(*strip, "ARLab", 0), Qt::LeftButton);
        QCOMPARE(strip->offset(), 0);
        QVERIFY(!strip->arrowShown(0));
        QVERIFY(strip->arrowShown(1));
        QTest::mouseClick(child(*strip, "ARLab", 1), Qt::LeftButton);
        QVERIFY(strip->arrowShown(0));
        QVERIFY(!strip->arrowShown(1));

        auto* icon8 = strip->findChildren<ui::IconButton*>(QStringLiteral("MenPics")).at(8);
        hover(icon8);
        QVERIFY(m.caption().isEmpty());
        QVERIFY(!icon8->hot());
        logIn(sb, m);
        hover(icon8);
        moveOver(icon8);  // moving on the icon keeps its look and caption
        QCOMPARE(m.caption(), QStringLiteral(" Form Animation  Click to Enable"));
        QVERIFY(icon8->hot());
        QLabel* arrow = child(*strip, "ARLab", 0);
        hover(arrow);
        moveOver(arrow);
        QCOMPARE(strip->arrowColor(0), ui::Bgr(0xFFFF));
        QVERIFY(!icon8->hot());
        QVERIFY(m.caption().isEmpty());
        hover(icon8);

        QLabel* quit = child(*m.titleButtons(), "ExitLab");
        hover(quit);
        moveOver(quit);
        QCOMPARE(m.caption(), QStringLiteral("Click to Quit this system = ESC..."));
        QCOMPARE(m.titleButtons()->buttonColor(ui::TitleButtons::Quit), ui::Bgr(0xFF));
        moveOver(&m);
        QVERIFY(m.caption().isEmpty());
        QCOMPARE(m.titleButtons()->buttonColor(ui::TitleButtons::Quit), ui::Bgr(0xC0));
        QCOMPARE(strip->arrowColor(0), ui::Bgr(0xFF00));
        QVERIFY(!icon8->hot());
        // The information area's button names what a click does now.
        hover(child(*m.titleButtons(), "QLab"));
        QCOMPARE(m.caption(), m.infoShown() ? QStringLiteral("Click to Hide the Mission and Vision = Shift-F9...")
                                            : QStringLiteral("Click to Display the Mission and Vision = Shift-F9..."));
    }

    // The strip's order: the stored order unless the most-used switch is on; a missing or
    // damaged order keeps the natural one.
    void iconOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("mostUsed");
        QTest::addColumn<QList<int>>("leftToRight");
        QTest::newRow("stored order") << QStringLiteral("090807") << false << QList<int>{9, 8, 7};
        QTest::newRow("stored order, most-used on: natural") << QStringLiteral("090807") << true << QList<int>{7, 8, 9};
        QTest::newRow("missing") << QString() << false << QList<int>{7, 8, 9};
        QTest::newRow("garbled") << QStringLiteral("0x9?0808") << false << QList<int>{8, 7, 9};
    }
    void iconOrder()
    {
        QFETCH(QString, stored);
        QFETCH(bool, mostUsed);
        QFETCH(QList<int>, leftToRight);
        test::ResultsSandbox sb;
        if (!stored.isNull())
            settings::SaveSetting("MenuOrder", "PharmOrder", stored);
        settings::SaveSetting("Options", "xMenuMostUsed", mostUsed ? "True" : "False");
        MainForm m;
        ui::IconStrip* strip = m.iconStrip();
        for (int k = 0; k + 1 < leftToRight.size(); ++k)
            QVERIFY(strip->iconGeometry(leftToRight[k]).x() < strip->iconGeometry(leftToRight[k + 1]).x());
        QCOMPARE(strip->iconGeometry(leftToRight[0]).x(), ui::Px(210));
    }

    // The login picture: framed and bordered while the mouse is over it or its caption, back
    // to rest when the mouse moves on over the login panel.
    void loginHighlight()
    {
        test::ResultsSandbox sb;
        MainForm m;
        m.resize(1366, 768);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY(!m.loginHighlighted());
        moveOver(m.loginPicture());
        QVERIFY(m.loginHighlighted());
        QVERIFY(!static_cast<QPushButton*>(m.loginPicture())->isFlat());
        moveOver(m.findChild<QWidget*>(QStringLiteral("SecuPanel")));
        QVERIFY(!m.loginHighlighted());
        QVERIFY(static_cast<QPushButton*>(m.loginPicture())->isFlat());
        moveOver(m.loginCaption());
        QVERIFY(m.loginHighlighted());
        moveOver(m.userBox());
        QVERIFY(!m.loginHighlighted());
    }

    // The editor's tray labels: a click presses the label's button, the mouse over a label or
    // an action button gives the button the focus, and the focused action button's label
    // stands out in red, size 10, until the focus leaves.
    void trayLabels()
    {
        test::ResultsSandbox sb;
        labUserWithExam(sb);
        ResultForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.seqBox()->setText(QStringLiteral("41"));
        f.seqBox()->setFocus();
        QTest::keyClick(f.seqBox(), Qt::Key_Return);
        QVERIFY(f.recordShown());

        QLabel* lab0 = f.trayLabelWidget(0);
        f.seqBox()->setFocus();
        QCOMPARE(ui::ForeColor(lab0), QColor(Qt::white));
        QCOMPARE(lab0->font().pointSizeF(), 9.0);
        moveOver(lab0);
        QVERIFY(f.actionButton(1)->hasFocus());
        QCOMPARE(ui::ForeColor(lab0), ui::Bgr(0xFF));
        QCOMPARE(lab0->font().pointSizeF(), 10.0);
        f.seqBox()->setFocus();
        QCOMPARE(ui::ForeColor(lab0), QColor(Qt::white));
        QCOMPARE(lab0->font().pointSizeF(), 9.0);
        moveOver(f.actionButton(1));
        QVERIFY(f.actionButton(1)->hasFocus());
        QCOMPARE(ui::ForeColor(lab0), ui::Bgr(0xFF));
        // A label whose button is hidden does nothing (the laboratory has no narrative print).
        f.seqBox()->setFocus();
        QVERIFY(f.printButton(0)->isHidden());
        moveOver(f.trayLabelWidget(1));
        QVERIFY(f.seqBox()->hasFocus());
        QVERIFY(!f.chatPanel()->isVisible());
        QTest::mouseClick(f.trayLabelWidget(6), Qt::LeftButton);  // "Chatter"
        QVERIFY(f.chatPanel()->isVisible());
        int opened = 0;
        connect(&f, &ResultForm::informationPanelRequested, this, [&] { ++opened; });
        QTest::mouseClick(f.trayLabelWidget(0), Qt::LeftButton);
        QCOMPARE(opened, 1);  // the information panel opens
    }

    // Help: the logo, "F1 = Help" beside it and F1 open it, locked or not.
    void help()
    {
        test::ResultsSandbox sb;
        int opened = 0;
        Hooks().openHelp = [&] {
            ++opened;
            return true;
        };
        MainForm m;
        QTest::mouseClick(child(m, "ResImage"), Qt::LeftButton);
        QLabel* label = child(m, "Label9");
        QCOMPARE(label->text(), QStringLiteral("F1 = Help"));
        QTest::mouseClick(label, Qt::LeftButton);
        QTest::keyClick(&m, Qt::Key_F1);
        QCOMPARE(opened, 3);
    }

    // The editor's swatch: the chosen colour goes to the option strip and its check boxes, is
    // stored, and the next editor opens with it; the window's gradient runs from black to it.
    void editorColour()
    {
        test::ResultsSandbox sb;
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"));
        QCOMPARE(int(Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
        RS().ResultKind = KindLab;
        {
            ResultForm f;
            QVERIFY(f.loaded());
            QCOMPARE(f.formColor(), ui::Bgr(0x800000));
            sb.answerInput(QStringLiteral("32768"));  // &H8000, green
            QTest::mouseClick(f.swatch(), Qt::LeftButton);
            QCOMPARE(f.formColor(), ui::Bgr(0x8000));
            QCOMPARE(f.gradientTop(), QColor(Qt::black));
            QCOMPARE(f.gradientBottom(), ui::Bgr(0x8000));
            QCOMPARE(ui::BackColor(f.serverBox()), ui::Bgr(0x8000));
            QCOMPARE(ui::BackColor(f.manualAgeBox()), ui::Bgr(0x8000));
            // The strip itself runs from the colour down to black.
            const QImage strip = f.optionStrip()->grab().toImage();
            QVERIFY(std::abs(qGreen(strip.pixel(1, 0)) - 0x80) <= 2);
            QVERIFY(qRed(strip.pixel(1, 0)) <= 2 && qBlue(strip.pixel(1, 0)) <= 2);
            QVERIFY(qGray(strip.pixel(1, strip.height() - 1)) < 20);
            sb.answerInputCancel();
            QTest::mouseClick(f.swatch(), Qt::LeftButton);
            QCOMPARE(f.formColor(), ui::Bgr(0x8000));
        }
        QCOMPARE(settings::GetSetting("Colors", "ResultsMenu"), QStringLiteral("32768"));
        ResultForm again;
        QCOMPARE(again.formColor(), ui::Bgr(0x8000));
        QCOMPARE(ui::BackColor(again.serverBox()), ui::Bgr(0x8000));
    }

    void clampServerPicture_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("expected");
        // Picture 56 x 56 in a text of 600 x 400; kept clear of the right edge by 500 twips
        // and of the bottom by 60.
        const int maxX = 600 - (56 + ui::Px(500)), maxY = 400 - (56 + ui::Px(60));
        QTest::newRow("inside: stays") << QPoint(100, 120) << QPoint(100, 120);
        QTest::newRow("above and left: pulled to the corner") << QPoint(-40, -5) << QPoint(0, 0);
        QTest::newRow("past the right edge") << QPoint(590, 50) << QPoint(maxX, 50);
        QTest::newRow("one pixel too far right") << QPoint(maxX + 1, 50) << QPoint(maxX, 50);
        QTest::newRow("right margin exactly: stays") << QPoint(maxX, 50) << QPoint(maxX, 50);
        QTest::newRow("past the bottom") << QPoint(20, 900) << QPoint(20, maxY);
        QTest::newRow("past both") << QPoint(900, 900) << QPoint(maxX, maxY);
    }
    void clampServerPicture()
    {
        QFETCH(QPoint, at);
        QFETCH(QPoint, expected);
        QCOMPARE(ClampServerPicture(at, QSize(56, 56), QSize(600, 400)), expected);
    }

    // The server picture covers none of the record text's letters in view, nor they it, at both
    // screen sizes: without a record on either server (the OFFLINE one's update log long), with a
    // record whose remark runs on past the bottom of the text, and dropped on the words.
    void serverPictureClearOfTheWords_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("state");
        for (const QSize& screen : {test::kScreen, test::kWideScreen})
            for (const char* state : {"no record, LOCAL", "no record, OFFLINE", "long remark", "dropped on the words"})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(state)).arg(screen.width())))
                    << screen << QString::fromLatin1(state);
    }
    void serverPictureClearOfTheWords()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, state);
        test::ResultsSandbox sb;
        const bool offline = state == QLatin1String("no record, OFFLINE");
        if (offline) {
            sb.makeOfflineCopy();
            QFile log(sb.workstation() + QStringLiteral("update.txt"));
            QVERIFY(log.open(QIODevice::WriteOnly));
            for (int i = 1; i <= 8; ++i)
                log.write(QStringLiteral("%1. LIBRARY OF PROCEDURES AND RATES COPIED FROM THE MAIN BRANCH AT 06:%2 AM\n")
                              .arg(i)
                              .arg(i * 5, 2, 10, QLatin1Char('0'))
                              .toUtf8());
        }
        labUserWithExam(sb);
        QString remark;
        for (int i = 0; i < 15; ++i)
            remark += QStringLiteral("PATIENT ADVISED TO RETURN FOR REPEAT TESTING; THE PHYSICIAN IS REQUESTING A SMEAR. ");
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET result = ?"), {remark.trimmed()});
        ResultForm f;
        f.setFixedSize(screen * 0.9);  // the editor takes nine tenths of the screen
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.serverCaption(), offline ? QStringLiteral("#Using OFFLINE Server#") : QStringLiteral("#Using LOCAL Server#"));
        ServerPicture* pic = f.serverPicture();
        if (state == QLatin1String("long remark")) {
            f.seqBox()->setText(QStringLiteral("41"));
            f.seqBox()->setFocus();
            QTest::keyClick(f.seqBox(), Qt::Key_Return);
            QVERIFY(f.recordShown());
        } else if (state == QLatin1String("dropped on the words")) {
            drag(pic, QPoint(30, 10));
        }
        QCoreApplication::processEvents();
        QVERIFY(pic->isVisible());

        QPlainTextEdit* text = f.recordTextBox();
        const QRect view = text->viewport()->geometry();
        const QString all = text->toPlainText();
        const QFontMetrics fm(text->font());
        int shown = 0;
        for (int i = 0; i < int(all.size()); ++i) {
            if (all.at(i).isSpace())
                continue;
            QTextCursor at(text->document());
            at.setPosition(i);
            QTextCursor next(text->document());
            next.setPosition(i + 1);
            QRect letter = text->cursorRect(at);
            letter.setWidth(fm.horizontalAdvance(all.at(i)));
            if (text->cursorRect(next).top() == letter.top())
                letter.setRight(text->cursorRect(next).left());
            letter = letter.translated(view.topLeft()) & view;
            if (letter.isEmpty())
                continue;
            ++shown;
            QVERIFY2(!letter.intersects(pic->geometry()),
                     qPrintable(QStringLiteral("\"%1\" at %2 under the picture").arg(all.mid(std::max(0, i - 8), 17)).arg(i)));
        }
        QVERIFY(shown > 40);
    }

    // The picture top left without a record (lower on the OFFLINE server), bottom right with
    // one; a drag moves it with a border and the release pulls it back inside the text, and off
    // its words.
    void serverPictureDrag()
    {
        test::ResultsSandbox sb;
        labUserWithExam(sb);
        ResultForm f;
        f.setFixedSize(QSize(1366, 768) * 0.9);  // the no-record text on two lines, above the picture
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        ServerPicture* pic = f.serverPicture();
        QWidget* text = f.recordTextBox();
        QCOMPARE(pic->pos(), QPoint(ui::Px(400), ui::Px(600)));  // LOCAL server
        QVERIFY(pic->isVisible());

        drag(pic, QPoint(150, 100));
        QCOMPARE(pic->pos(), QPoint(150, 100));
        QCOMPARE(pic->frameShape(), QFrame::Box);
        drag(pic, QPoint(text->width() + 200, text->height() + 200));
        QCOMPARE(pic->pos(), QPoint(text->width() - (pic->width() + ui::Px(500)), text->height() - (pic->height() + ui::Px(60))));
        drag(pic, QPoint(-300, -300));
        QCOMPARE(pic->x(), 0);  // the corner, below the words there
        QVERIFY(pic->y() >= QFontMetrics(text->font()).lineSpacing() * 2);

        f.seqBox()->setText(QStringLiteral("41"));
        f.seqBox()->setFocus();
        QTest::keyClick(f.seqBox(), Qt::Key_Return);
        QVERIFY(f.recordShown());
        QCOMPARE(pic->pos(), QPoint(text->width() - (pic->width() + ui::Px(450)), text->height() - (pic->height() + ui::Px(150))));
        QCOMPARE(pic->frameShape(), QFrame::NoFrame);
        // Typing drops the record: back to the top left.
        f.seqBox()->setText(QStringLiteral("4"));
        QCOMPARE(pic->pos(), QPoint(ui::Px(400), ui::Px(600)));
    }
};

QTEST_MAIN(ResultsUiMainTest)
#include "test_results_ui_main.moc"
