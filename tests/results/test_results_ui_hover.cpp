// The result editor's hover looks: each light takes its colour under the pointer and keeps it
// through further moves over it; a move over the window, a tray, a panel, a list or a grid puts
// it back; the date arrow stays lit through resets until another detail arrow lights; lights
// gated on the search rest while it is disabled; the print buttons and tray labels reset the
// looks and take the focus. The trays show every caption whole.
#include "editor_fixture.h"
#include "results_fixture.h"

#include "framework/ui/popupform.h"
#include "results/ui/chatpanel.h"
#include "results/ui/detailpanel.h"
#include "results/ui/hoverlooks.h"
#include "results/ui/listpanels.h"
#include "results/ui/modetoggle.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/normalvalueeditor.h"
#include "results/ui/poppanel.h"
#include "results/ui/resultform.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

// A laboratory user's editor with exam 41 of file 7 shown.
struct LabEditor : test::ResultsSandbox {
    LabEditor()
    {
        addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"));
        if (Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind != LoginAnswer::Accepted)
            qFatal("no login");
        RS().ResultKind = KindLab;
        addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        form = std::make_unique<ResultForm>();
        test::ShowAndFind(*form, QStringLiteral("41"));
    }
    DetailPanel* detail() const { return form->detailPanel(); }
    NarrativePanel* narrative() const { return form->narrativePanel(); }
    QLabel* narrativeArrow(int index) const
    {
        for (QLabel* l : narrative()->findChildren<QLabel*>(QStringLiteral("ClikLab")))
            if (l->property("ctlIndex").toInt() == index)
                return l;
        return nullptr;
    }
    HoverLooks* hover() const { return form->hoverLooks(); }
    std::unique_ptr<ResultForm> form;
};

struct Look {
    QWidget* hovered;
    QWidget* lit;
    HoverLooks::Layer layer;
};

Look lookOf(const LabEditor& e, const QString& name)
{
    DetailPanel* d = e.detail();
    const auto B = HoverLooks::Back;
    if (name == QLatin1String("close label"))
        return {e.form->exitLabel(), e.form->exitLabel(), B};
    if (name == QLatin1String("file arrow"))
        return {e.form->searchArrow(0), e.form->searchArrow(0), B};
    if (name == QLatin1String("sequence arrow"))
        return {e.form->searchArrow(1), e.form->searchArrow(1), B};
    if (name == QLatin1String("pathologist arrow"))
        return {d->arrow(5), d->arrow(5), B};
    if (name == QLatin1String("normal values arrow"))
        return {d->arrow(7), d->arrow(7), B};
    if (name == QLatin1String("MED label"))
        return {d->arrowLabel(6), d->arrow(6), B};
    if (name == QLatin1String("referrer arrow"))
        return {e.narrativeArrow(4), e.narrativeArrow(4), B};
    if (name == QLatin1String("XPanel")) {
        QLabel* x = e.narrative()->popup()->closeBox();
        return {x, x, B};
    }
    if (name == QLatin1String("Send"))
        return {e.form->chatPanel()->sendButton(), e.form->chatPanel()->sendButton(), HoverLooks::Text};
    if (name == QLatin1String("tutorial picture"))
        return {e.form->chatPanel()->tutorialPicture(), e.form->chatPanel()->tutorialPicture(), B};
    if (name == QLatin1String("DyPan"))
        return {d->modeToggle()->label(), d->modeToggle(), B};
    if (name == QLatin1String("DyPan2"))
        return {d->previewModeToggle(), d->previewModeToggle(), B};
    return {};
}

QWidget* areaOf(const LabEditor& e, const QString& name)
{
    if (name == QLatin1String("window"))
        return e.form.get();
    if (name == QLatin1String("title"))
        return e.form->titleLabel();
    if (name == QLatin1String("tray 2"))
        return e.form->actionButton(2)->parentWidget();
    if (name == QLatin1String("record text"))
        return e.form->recordTextBox();
    if (name == QLatin1String("preview grid"))
        return e.form->previewGrid();
    if (name == QLatin1String("detail panel"))
        return e.detail();
    if (name == QLatin1String("detail grid"))
        return e.detail()->grid();
    if (name == QLatin1String("normal-value grid"))
        return e.detail()->normalValueEditor()->grid();
    if (name == QLatin1String("information panel"))
        return e.narrative();
    if (name == QLatin1String("pop-up grid"))
        return e.narrative()->popup()->grid();
    if (name == QLatin1String("sequence list"))
        return e.form->seqPanel()->seqList();
    if (name == QLatin1String("chat messages"))
        return e.form->chatPanel()->messages();
    if (name == QLatin1String("chat input"))
        return e.form->chatPanel()->input();
    return nullptr;
}

// The light's colour, or for a picture light (no colours given) whether it is lit.
QVariant state(const LabEditor& e, const Look& l, const QColor& rest)
{
    if (!rest.isValid())
        return e.hover()->isLit(l.lit);
    return HoverLooks::colour(l.lit, l.layer);
}

}  // namespace

class ResultsUiHoverTest : public QObject {
    Q_OBJECT

private slots:
    // Each light: at rest, lit under the pointer and still lit after a second move over it
    // (the move must not reach the area behind it), at rest again after a move over an area.
    void lights_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QColor>("rest");
        QTest::addColumn<QColor>("lit");
        QTest::addColumn<QString>("area");
        const QColor darkRed = ui::Bgr(0xC0), red = ui::Bgr(0xFF);
        QTest::newRow("close label, window") << "close label" << darkRed << red << "window";
        QTest::newRow("close label, title") << "close label" << darkRed << red << "title";
        QTest::newRow("file arrow, tray") << "file arrow" << darkRed << red << "tray 2";
        QTest::newRow("sequence arrow, record text") << "sequence arrow" << darkRed << red << "record text";
        QTest::newRow("pathologist arrow, detail panel") << "pathologist arrow" << darkRed << red << "detail panel";
        QTest::newRow("normal values arrow, detail grid") << "normal values arrow" << darkRed << red << "detail grid";
        QTest::newRow("MED label lights its arrow, normal-value grid") << "MED label" << darkRed << red << "normal-value grid";
        QTest::newRow("referrer arrow, information panel") << "referrer arrow" << darkRed << red << "information panel";
        QTest::newRow("XPanel, pop-up grid") << "XPanel" << darkRed << red << "pop-up grid";
        QTest::newRow("Send, preview grid") << "Send" << QColor(Qt::black) << ui::Bgr(0xFF0000) << "preview grid";
        QTest::newRow("Send, chat input") << "Send" << QColor(Qt::black) << ui::Bgr(0xFF0000) << "chat input";
        QTest::newRow("tutorial picture, chat messages") << "tutorial picture" << QColor() << QColor() << "chat messages";
        QTest::newRow("DyPan, sequence list") << "DyPan" << ui::Bgr(0x80FFFF) << ui::Bgr(0xFF00) << "sequence list";
        QTest::newRow("DyPan2, window") << "DyPan2" << ui::Bgr(0x80FFFF) << ui::Bgr(0xFF00) << "window";
    }
    void lights()
    {
        QFETCH(QString, element);
        QFETCH(QColor, rest);
        QFETCH(QColor, lit);
        QFETCH(QString, area);
        LabEditor e;
        QVERIFY(e.form->recordShown());
        const Look l = lookOf(e, element);
        QWidget* a = areaOf(e, area);
        QVERIFY(l.hovered && a);
        const QVariant atRest = rest.isValid() ? QVariant(rest) : QVariant(false);
        const QVariant whenLit = rest.isValid() ? QVariant(lit) : QVariant(true);
        QCOMPARE(state(e, l, rest), atRest);
        test::MoveOver(l.hovered);
        QCOMPARE(state(e, l, rest), whenLit);
        test::MoveOver(l.hovered);
        QCOMPARE(state(e, l, rest), whenLit);
        test::MoveOver(a);
        QCOMPARE(state(e, l, rest), atRest);
    }

    // The detail arrows are one group: the hovered one lights and the other three rest; the date
    // arrow keeps its light through resets until another arrow (or its label) lights.
    void dateArrowKeepsItsLight()
    {
        LabEditor e;
        DetailPanel* d = e.detail();
        HoverLooks* h = e.hover();
        test::MoveOver(d->arrow(8));
        QVERIFY(h->isLit(d->arrow(8)));
        test::MoveOver(e.form.get());
        test::MoveOver(d);
        QVERIFY(h->isLit(d->arrow(8)));
        test::MoveOver(d->arrow(6));
        QVERIFY(h->isLit(d->arrow(6)));
        QVERIFY(!h->isLit(d->arrow(8)));
        test::MoveOver(d->arrowLabel(8));  // "DATE"
        QVERIFY(h->isLit(d->arrow(8)));
        for (int i : {5, 6, 7})
            QVERIFY(!h->isLit(d->arrow(i)));
        test::MoveOver(d->arrow(5));
        QVERIFY(!h->isLit(d->arrow(8)));
        // "Normal Values = F1" rests orange.
        QCOMPARE(ui::ForeColor(d->arrowLabel(7)), ui::Bgr(0x80FF));
        e.form->CleanMenus();
        QCOMPARE(ui::ForeColor(d->arrowLabel(7)), ui::Bgr(0x80FF));
    }

    // The chat's input strip: "Send" and the tutorial picture light in turn; a tutorial
    // message is framed red while the pointer is on it, a click on it asks for its topic and
    // a click on the picture for the topic list.
    void chatTutorials()
    {
        LabEditor e;
        const QString tutor = QStringLiteral("<Click this Message to View Online Tutorial No. 2>");
        for (const QString& text : {QStringLiteral("Good morning"), tutor})
            e.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 08:00:00', 'admin', ?)"),
                   {text});
        ChatPanel* chat = e.form->chatPanel();
        QSignalSpy asked(chat, &ChatPanel::tutorialRequested);
        chat->hideByUser();
        chat->open();
        QApplication::processEvents();
        QPushButton* send = chat->sendButton();
        QLabel* picture = chat->tutorialPicture();
        test::MoveOver(send);
        QVERIFY(e.hover()->isLit(send));
        test::MoveOver(picture);
        QVERIFY(e.hover()->isLit(picture));
        QVERIFY(!e.hover()->isLit(send));
        test::MoveOver(send);
        QVERIFY(!e.hover()->isLit(picture));

        auto* model = chat->messages()->model();
        int tutorRow = -1, plainRow = -1;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, 0).data().toString();
            if (text == tutor)
                tutorRow = r;
            else if (text == QLatin1String("Good morning"))
                plainRow = r;
        }
        QVERIFY(tutorRow >= 0 && plainRow >= 0);
        QWidget* port = chat->messages()->viewport();
        auto at = [&](int row, int dx) {
            chat->messages()->scrollTo(model->index(row, 0));
            const QRect r = chat->messages()->visualRect(model->index(row, 0));
            return QPoint(dx >= 0 ? r.left() + dx : r.right() + dx, r.top() + 28);
        };
        auto move = [&](QPoint p) {
            QMouseEvent m(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(port, &m);
        };
        QCOMPARE(chat->framedTutorial(), -1);
        move(at(tutorRow, 30));
        QCOMPARE(chat->framedTutorial(), tutorRow);
        QVERIFY(!e.hover()->isLit(send));  // the move over the messages reset the looks first
        move(at(tutorRow, -4));  // beside the message
        QCOMPARE(chat->framedTutorial(), -1);
        move(at(plainRow, 30));
        QCOMPARE(chat->framedTutorial(), -1);
        move(at(tutorRow, 30));
        e.form->CleanMenus();
        QCOMPARE(chat->framedTutorial(), -1);
        QTest::mouseClick(port, Qt::LeftButton, {}, at(plainRow, 30));
        QCOMPARE(asked.count(), 0);
        QTest::mouseClick(port, Qt::LeftButton, {}, at(tutorRow, 30));
        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(asked.count(), 2);
        QCOMPARE(asked.at(0).at(0).toInt(), 2);
        QCOMPARE(asked.at(1).at(0).toInt(), -1);
    }

    // While a panel edits the record the search is disabled: its arrows and the preview's
    // toggle neither light nor open anything.
    void searchLightsRestWhileDisabled()
    {
        LabEditor e;
        e.form->setSearchControlsEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{e.form->searchArrow(0), e.form->searchArrow(1),
                                                          e.detail()->previewModeToggle()}) {
            test::MoveOver(w);
            QVERIFY(!e.hover()->isLit(w));
        }
        QCOMPARE(ui::BackColor(e.detail()->previewModeToggle()), ui::Bgr(0x80FFFF));
        QTest::mouseClick(e.form->searchArrow(1), Qt::LeftButton);
        QVERIFY(!e.form->seqPanel()->isVisible());
        e.form->setSearchControlsEnabled(true);
        QTest::mouseClick(e.form->searchArrow(1), Qt::LeftButton);
        QVERIFY(e.form->seqPanel()->isVisible());
    }

    // The detail arrows do what their labels do.
    void detailArrowsClickTheirLabels()
    {
        LabEditor e;
        DetailPanel* d = e.detail();
        for (int i = 5; i <= 8; ++i) {
            QSignalSpy clicked(d->arrowLabel(i), &QPushButton::clicked);
            QTest::mouseClick(d->arrow(i), Qt::LeftButton);
            QCOMPARE(clicked.count(), 1);
            // The pick lists and the date question are not wanted here.
            d->pickList()->hide();
        }
    }

    // A print button under the pointer resets the looks and takes the focus; its tray label
    // stands out (red, size 10) until the focus moves on.
    void printButtonsTakeTheFocus()
    {
        LabEditor e;
        e.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.form.get()));
        QLabel* close = e.form->exitLabel();
        test::MoveOver(close);
        QVERIFY(e.hover()->isLit(close));
        QPushButton* print = e.form->printButton(1);  // "Print = F11"
        test::MoveOver(print);
        QVERIFY(!e.hover()->isLit(close));
        QVERIFY(print->hasFocus());
        QLabel* label3 = e.form->trayLabelWidget(3);
        QCOMPARE(ui::ForeColor(label3), ui::Bgr(0xFF));
        QCOMPARE(label3->font().pointSizeF(), 10.0);
        test::MoveOver(close);
        test::MoveOver(e.form->trayLabelWidget(4));  // "Preview = F12"
        QVERIFY(!e.hover()->isLit(close));
        QVERIFY(e.form->printButton(2)->hasFocus());
        QCOMPARE(ui::ForeColor(e.form->trayLabelWidget(4)), ui::Bgr(0xFF));
        QCOMPARE(ui::ForeColor(label3), QColor(Qt::white));
        QCOMPARE(label3->font().pointSizeF(), 9.0);
    }

    // Every tray caption is whole at the window's size on the smallest screen the clinic uses
    // (1024 wide) and on the usual one (1366): in the focused size it fits its label on at most
    // two lines, and on the usual screen the laboratory's "Encode Result = F7" and every print
    // caption need no wrap at all.
    void trayCaptionsWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("db");
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("laboratory, 1366") << int(KindLab) << test::kLabRes << 1366;
        QTest::newRow("laboratory, 1024") << int(KindLab) << test::kLabRes << 1024;
        QTest::newRow("x-ray, 1024") << int(KindXray) << test::kXrayRes << 1024;
        QTest::newRow("ultrasound, 1366") << int(KindUltrasound) << test::kUltRes << 1366;
        QTest::newRow("ultrasound, 1024") << int(KindUltrasound) << test::kUltRes << 1024;
        QTest::newRow("2D echo, 1024") << int(KindEcho) << test::kEchoRes << 1024;
        QTest::newRow("ECG / CT scan, 1024") << int(KindCtEcg) << test::kCtRes << 1024;
        QTest::newRow("mammogram, 1024") << int(KindMammogram) << test::kMamRes << 1024;
    }
    void trayCaptionsWhole()
    {
        QFETCH(int, kind);
        QFETCH(QString, db);
        QFETCH(int, screenWidth);
        const bool lab = kind == KindLab;
        test::ResultsSandbox sb(lab ? 2 : 3);
        sb.addUser(QStringLiteral("tech"), QStringLiteral("pw"), QStringLiteral("IJ"));
        QCOMPARE(int(Login(QStringLiteral("tech"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
        RS().ResultKind = kind;
        sb.addExam(db, 7, 41, 2026, QStringLiteral("EXAM"));
        ResultForm f;
        f.setFixedSize(screenWidth * 9 / 10, 768 * 9 / 10);
        test::ShowAndFind(f, QStringLiteral("41"));
        QVERIFY(f.recordShown());
        int shown = 0;
        for (int i = 0; i < 7; ++i) {
            QLabel* l = f.trayLabelWidget(i);
            if (l->isHidden() || l->text().isEmpty())
                continue;
            ++shown;
            QFont big = l->font();
            big.setPointSizeF(10);
            const QFontMetrics fm(big);
            const QRect need = fm.boundingRect(QRect(0, 0, l->width(), 1000), Qt::TextWordWrap, l->text());
            QVERIFY2(need.height() <= l->height() && need.width() <= l->width(),
                     qPrintable(QStringLiteral("%1: needs %2x%3, has %4x%5 (window %6)")
                                    .arg(l->text())
                                    .arg(need.width())
                                    .arg(need.height())
                                    .arg(l->width())
                                    .arg(l->height())
                                    .arg(f.width())));
            if (i != 0 && i != 2 && screenWidth >= 1366)  // print labels on one line
                QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
            // Nothing of the tray overlaps the label.
            for (QWidget* other : l->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (other != l && other->isVisible())
                    QVERIFY2(!other->geometry().intersects(l->geometry()), qPrintable(l->text()));
        }
        QVERIFY(shown >= 4);
        if (lab && screenWidth >= 1366) {
            QLabel* encode = f.trayLabelWidget(2);
            QCOMPARE(encode->text(), QStringLiteral("Encode Result = F7"));
            QFont big = encode->font();
            big.setPointSizeF(10);
            QVERIFY(QFontMetrics(big).horizontalAdvance(encode->text()) <= encode->width());
        }
    }
};

QTEST_MAIN(ResultsUiHoverTest)
#include "test_results_ui_hover.moc"
