// The editor's panels driven offscreen: the information panel's save (radiology print hook,
// a failed save, a cancelled destination, a bad date, the laboratory's hand-over to the grid),
// its templates and history pop-ups; the sequence lists with the renumbering; the client list
// with its type-ahead, pick and field edit.
#include "results_fixture.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/keptinput.h"
#include "results/core/lists.h"
#include "results/core/narrative.h"
#include "results/core/search.h"
#include "results/ui/listpanels.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/poppanel.h"
#include "platform/report/report.h"
#include "results/ui/resultform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTimer>
#include <QTest>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

void login(test::ResultsSandbox& sb, int kind, const QString& letters = QStringLiteral("IJ"))
{
    sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), letters, {}, QStringLiteral("ANA REYES, RMT"));
    QCOMPARE(int(Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
    RS().ResultKind = kind;
}

void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(w ? w : QApplication::focusWidget(), Qt::Key(k), m);
}

void find(ResultForm& f, const QString& seq)
{
    f.seqBox()->setText(seq);
    f.seqBox()->setFocus();
    key(f.seqBox(), Qt::Key_Return);
}

// A medical technologist of the kind, and GARCIA, ANA's examination as sequence 41 of the
// kind's result database (rel).
void garciaOn41(test::ResultsSandbox& sb, int kind, const QString& rel, const QString& exam)
{
    login(sb, kind);
    sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
    sb.addExam(rel, 7, 41, 2026, exam);
}

// The sequence lists opened from the sequence box on the sequence.
void openSequenceLists(ResultForm& f, const QString& seq)
{
    f.seqBox()->setText(seq);
    f.seqBox()->setFocus();
    key(f.seqBox(), Qt::Key_Insert);
}

// A user who may renumber, files 7 (its CBC as sequence 41) and 8 (its FBS as 45).
void twoSequences(test::ResultsSandbox& sb)
{
    login(sb, KindLab, QStringLiteral("IO"));
    sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
    sb.addExam(test::kLabRes, 8, 45, 2026, QStringLiteral("FBS"));
}

// The lines the sequence lists show: the number, a space and the examination.
QStringList shownLines(const SeqPanel* lists)
{
    QStringList lines;
    for (int i = 0; i < lists->seqList()->count(); ++i)
        lines << lists->seqList()->item(i)->text() + QLatin1Char(' ') + lists->procedureList()->item(i)->text();
    return lines;
}

// The client list opened from the file box for every client (file number 0).
void openClientList(ResultForm& f)
{
    f.fileBox()->setText(QStringLiteral("0"));
    f.fileBox()->setFocus();
    key(f.fileBox(), Qt::Key_Insert);
}

struct Editor {
    ResultForm form;
    NarrativePanel* panel = nullptr;
    std::vector<std::pair<int, int>> prints;
    Editor()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        panel = form.narrativePanel();
        panel->setImagingPrint([this](int d, int u) { prints.push_back({d, u}); });
    }
    // The record of sequence 41 found and its information panel opened.
    void openOn41()
    {
        find(form, QStringLiteral("41"));
        openPanel();
    }
    void openPanel()
    {
        key(QApplication::focusWidget(), Qt::Key_F6);
        QVERIFY(panel->isVisible());
    }
};

int count(const test::ResultsSandbox& sb, const QString& rel, const QString& sql)
{
    return sb.value(rel, sql).toInt();
}

}  // namespace

class ResultsUiPanelsTest : public QObject {
    Q_OBJECT

private slots:
    // X-ray: saved, no question, the print goes to the screen; the marker row is written.
    void xraySave()
    {
        test::ResultsSandbox sb(3);
        garciaOn41(sb, KindXray, test::kXrayRes, QStringLiteral("CHEST PA"));
        Editor e;
        find(e.form, QStringLiteral("41"));
        QVERIFY(e.form.recordShown());
        const QString title = e.form.windowTitle();
        e.openPanel();
        QVERIFY(e.form.windowTitle().contains(QStringLiteral("(Press Ctrl-A to Clear Result)     Age: ")));
        QVERIFY(!e.form.fileBox()->isEnabled());
        QCOMPARE(e.panel->field(0)->text(), QStringLiteral("DR. SANTOS"));
        QCOMPARE(e.panel->ageBox()->text(), QStringLiteral("35"));
        e.panel->resultText()->setPlainText(QStringLiteral("NORMAL CHEST."));
        e.panel->ageBox()->setText(QStringLiteral("36"));
        key(e.panel->resultText(), Qt::Key_F2);
        QVERIFY(!e.panel->isVisible());
        QCOMPARE(e.form.windowTitle(), title);
        QVERIFY(e.form.fileBox()->isEnabled());
        QCOMPARE(int(e.prints.size()), 1);
        QCOMPARE(e.prints[0], std::make_pair(0, 0));
        QVERIFY(sb.boxesSeen.empty());
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).toString(),
                 QStringLiteral("NORMAL CHEST."));
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT fieldz || '/' || valuez FROM xDetails")).toString(),
                 QStringLiteral("Lock Result?/YES"));
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT age FROM xControls")).toString(), QStringLiteral("36"));
        // The record on display was searched again after the save.
        QVERIFY(e.form.recordText().contains(QStringLiteral("NORMAL CHEST.")));
    }

    // The print road itself: an unpaid X-ray result goes to a preview without its print button
    // after the warning; a paid one goes to the preview with it. An empty result writes no
    // marker row and clears the old ones.
    void xrayPrintedThroughThePrintRoad_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("result");
        QTest::newRow("unpaid") << false << "NO ACTIVE LUNG LESIONS.";
        QTest::newRow("paid, empty result") << true << "";
    }
    void xrayPrintedThroughThePrintRoad()
    {
        QFETCH(bool, paid);
        QFETCH(QString, result);
        test::ResultsSandbox sb(3);
        garciaOn41(sb, KindXray, test::kXrayRes, QStringLiteral("CHEST PA"));
        sb.exec(test::kXrayRes, QStringLiteral("UPDATE xRecords SET paid = ?"), {paid ? 1 : 0});
        sb.exec(test::kXrayRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                               "VALUES (7, 41, 1, 'Lock Result?', 'YES', 2026)"));
        struct Shown {
            bool preview;
            bool printButton;
            QString text;
        };
        std::vector<Shown> shown;
        for (auto d : {report::Destination::Printer, report::Destination::Preview})
            report::SetPresenter(d, [&shown, d](const report::Document& doc, const report::Job& job) {
                shown.push_back({d == report::Destination::Preview, job.printButton, report::ToPlainText(doc)});
                return report::Outcome{};
            });
        {
            ResultForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            auto* panel = form.narrativePanel();
            find(form, QStringLiteral("41"));
            key(QApplication::focusWidget(), Qt::Key_F6);
            panel->resultText()->setPlainText(result);
            key(panel->resultText(), Qt::Key_F2);
            QVERIFY(!panel->isVisible());
        }
        report::ClearPresenter(report::Destination::Printer);
        report::ClearPresenter(report::Destination::Preview);
        QCOMPARE(int(shown.size()), 1);
        QVERIFY(shown[0].preview);
        QCOMPARE(shown[0].printButton, paid);
        QVERIFY(shown[0].text.contains(QStringLiteral("GARCIA")));
        if (!result.isEmpty())
            QVERIFY(shown[0].text.contains(result));
        QCOMPARE(sb.lastBoxText().contains(QStringLiteral("not yet fully paid")), !paid);
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT group_concat(fieldz || '=' || valuez) FROM xDetails"))
                     .toString(),
                 result.isEmpty() ? QString() : QStringLiteral("Lock Result?=YES"));
    }

    // A save that fails keeps the panel with the typed text and prints nothing.
    void failedSaveKeepsPanel()
    {
        test::ResultsSandbox sb(3);
        login(sb, KindXray);
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        sb.exec(test::kXrayRes, QStringLiteral("CREATE TRIGGER no_marker BEFORE INSERT ON xDetails "
                                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        Editor e;
        e.openOn41();
        e.panel->resultText()->setPlainText(QStringLiteral("NORMAL CHEST."));
        key(e.panel->resultText(), Qt::Key_F2);
        QVERIFY(e.panel->isVisible());
        QCOMPARE(e.panel->resultText()->toPlainText(), QStringLiteral("NORMAL CHEST."));
        QVERIFY(e.prints.empty());
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QCOMPARE(sb.boxesSeen[0].kind, boxes::Request::Warning);
        QVERIFY(sb.boxesSeen[0].text.contains(QStringLiteral("disk full")));
        QVERIFY(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).isNull());
    }

    // The destination question of the other kinds: Yes printer, No screen, Cancel nothing (but
    // the save stands).
    void destination_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("printed");  // -1 none, else destination * 100 + ultrasound report
        QTest::newRow("mammogram, cancel") << int(KindMammogram) << QList<int>{3} << -1;
        QTest::newRow("mammogram, printer") << int(KindMammogram) << QList<int>{1} << 100;
        QTest::newRow("ct scan, screen") << int(KindCtEcg) << QList<int>{2} << 0;
        QTest::newRow("ultrasound, printer, detailed") << int(KindUltrasound) << QList<int>{1, 2} << 120;
        QTest::newRow("ultrasound, screen, paid") << int(KindUltrasound) << QList<int>{2} << 2;
    }
    void destination()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, answers);
        QFETCH(int, printed);
        test::ResultsSandbox sb(3);
        login(sb, kind);
        const QString rel = tarn::ResultDbPath(kind).mid(sb.server().size());
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("EXAM"));
        Editor e;
        e.openOn41();
        e.panel->resultText()->setPlainText(QStringLiteral("FINDINGS"));
        for (int a : answers)
            sb.answer(a);
        key(e.panel->resultText(), Qt::Key_F2);
        QVERIFY(!e.panel->isVisible());
        QCOMPARE(sb.value(rel, QStringLiteral("SELECT result FROM xRecords")).toString(), QStringLiteral("FINDINGS"));
        QCOMPARE(sb.boxesSeen[0].kind, boxes::Request::Message);
        QVERIFY(sb.boxesSeen[0].text.startsWith(QStringLiteral("Select printing option:\r\n\r\nYes = Output to Printer")));
        QCOMPARE(sb.boxesSeen[0].defaultButton, 2);
        if (printed < 0) {
            QVERIFY(e.prints.empty());
        } else {
            QCOMPARE(int(e.prints.size()), 1);
            QCOMPARE(e.prints[0].first * 100 + e.prints[0].second, printed);
        }
    }

    // After an information save the record shown again reads as a search shows it: the
    // visit type, never the server's name.
    void recordTypeAfterSave_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("startArg");
        QTest::newRow("laboratory") << int(KindLab) << 2;
        QTest::newRow("ct scan") << int(KindCtEcg) << 3;
    }
    void recordTypeAfterSave()
    {
        QFETCH(int, kind);
        QFETCH(int, startArg);
        test::ResultsSandbox sb(startArg);
        login(sb, kind);
        const QString rel = tarn::ResultDbPath(kind).mid(sb.server().size());
        sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("EXAM"));
        Editor e;
        auto typeLine = [&e] {
            for (const QString& line : e.form.recordText().split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("Type: ")))
                    return line.trimmed();
            return QString();
        };
        e.openOn41();
        const QString searched = typeLine();
        QVERIFY2(searched.startsWith(QStringLiteral("Type: Walk-In ")), qPrintable(searched));
        e.panel->resultText()->setPlainText(QStringLiteral("FINDINGS"));
        sb.answer(3);  // radiology: "Cancel = Exit Without Printing"
        key(e.panel->resultText(), Qt::Key_F2);
        QVERIFY(!e.panel->isVisible());
        QVERIFY(e.form.recordText().contains(QStringLiteral("FINDINGS")));
        QCOMPARE(typeLine(), searched);
    }

    void badDate()
    {
        test::ResultsSandbox sb(3);
        login(sb, KindXray);
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        Editor e;
        e.openOn41();
        e.panel->field(1)->setText(QStringLiteral("someday"));
        e.panel->resultText()->setPlainText(QStringLiteral("X"));
        QTest::mouseClick(e.panel->button(3), Qt::LeftButton);
        QVERIFY(e.panel->isVisible());
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Only date values are allowed here."));
        QCOMPARE(e.panel->field(1)->text(), QStringLiteral("03/14/2026"));
        QVERIFY(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).isNull());
        QVERIFY(e.prints.empty());
        // Esc leaves without saving; the doctor typed stays for the next opening.
        e.panel->field(2)->setFocus();
        e.panel->field(2)->setText(QStringLiteral("DR.  LIM"));
        e.panel->field(0)->setFocus();
        e.panel->field(0)->setText(QStringLiteral("SOMEONE"));
        key(e.panel->field(0), Qt::Key_Escape);
        QVERIFY(!e.panel->isVisible());
        e.openPanel();
        QCOMPARE(e.panel->field(2)->text(), QStringLiteral("DR. LIM"));
        QCOMPARE(e.panel->field(0)->text(), QStringLiteral("DR. SANTOS"));
    }

    // The signatories' labels show whole beside their fields, the laboratory's "<Click to EDIT
    // License No.>" included, and the bottom row's buttons do not cover one another, on the
    // smallest screen the clinic uses and on the usual one.
    void signatoryLabelsWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("laboratory, 1024") << int(KindLab) << 1024;
        QTest::newRow("laboratory, 1366") << int(KindLab) << 1366;
        QTest::newRow("laboratory, 1280") << int(KindLab) << 1280;
        QTest::newRow("x-ray, 1024") << int(KindXray) << 1024;
    }
    void signatoryLabelsWhole()
    {
        QFETCH(int, kind);
        QFETCH(int, screenWidth);
        test::ResultsSandbox sb(kind == KindLab ? 2 : 3);
        login(sb, kind);
        sb.addExam(tarn::ResultDbPath(kind).mid(sb.server().size()), 7, 41, 2026, QStringLiteral("EXAM"));
        Editor e;
        e.form.setFixedSize(screenWidth * 9 / 10, 768 * 9 / 10);
        e.openOn41();
        for (int i : {2, 3}) {
            QLabel* l = i == 2 ? e.panel->doctorLabel() : e.panel->designationLabel();
            const int need = l->fontMetrics().size(Qt::TextShowMnemonic, l->text()).width();
            QVERIFY2(need <= l->width(), qPrintable(QStringLiteral("%1: needs %2, has %3").arg(l->text()).arg(need).arg(l->width())));
            QVERIFY2(l->geometry().right() < e.panel->field(i)->x(), qPrintable(l->text()));
            QVERIFY(e.panel->field(i)->width() >= 200);
            QVERIFY(e.panel->field(i)->geometry().right() < e.panel->width());
        }
        // The buttons along the bottom stand side by side, none over another.
        QList<QPushButton*> row;
        for (QPushButton* b : e.panel->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (b->isVisible() && b->y() > e.panel->height() / 2)
                row << b;
        QVERIFY(row.size() >= 5);
        for (QPushButton* a : row) {
            QVERIFY(a->geometry().right() < e.panel->width());
            for (QPushButton* b : row)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()), qPrintable(a->text() + " / " + b->text()));
        }
    }

    // The laboratory's licence labels: the stored number as the default, the answer kept for
    // the person typed in the field; Cancel changes nothing. Keys move through the fields, F9
    // does not reset the search keys under the open panel.
    void licencesAndKeys()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        Editor e;
        e.openOn41();
        e.panel->field(2)->setText(QStringLiteral("JOSE RIZAL"));
        sb.answerInput(QStringLiteral(" PRC  0012345678901234567890 "));
        QTest::mouseClick(e.panel->doctorLabel(), Qt::LeftButton);
        QCOMPARE(sb.boxesSeen.back().text, QStringLiteral("Enter License Number of:\r\n\r\nJOSE RIZAL"));
        QCOMPARE(RS().MedtechLicNo, QStringLiteral("PRC 0012345678901234"));
        QCOMPARE(StoredLicence(true, QStringLiteral("JOSE RIZAL")), QStringLiteral("PRC 0012345678901234"));
        sb.answerInputCancel();
        QTest::mouseClick(e.panel->doctorLabel(), Qt::LeftButton);
        QCOMPARE(sb.boxesSeen.back().input, QStringLiteral("PRC 0012345678901234"));
        QCOMPARE(StoredLicence(true, QStringLiteral("JOSE RIZAL")), QStringLiteral("PRC 0012345678901234"));

        e.panel->field(0)->setFocus();
        key(e.panel->field(0), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.panel->field(1));
        key(e.panel->field(1), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), e.panel->field(0));
        key(e.panel->field(0), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), e.panel->ageBox());
        key(e.panel->ageBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.panel->resultText());
        key(e.panel->resultText(), Qt::Key_F9);
        QCOMPARE(e.form.seqBox()->text(), QStringLiteral("41"));
        QVERIFY(e.panel->isVisible());
    }

    // The laboratory's save names the signatories and goes on to the grid; nothing prints.
    void laboratorySave()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        Editor e;
        QSignalSpy grid(&e.form, &ResultForm::detailPanelRequested);
        e.openOn41();
        e.panel->field(2)->setText(QStringLiteral("JOSE  RIZAL"));
        e.panel->field(3)->clear();
        key(e.panel->resultText(), Qt::Key_F2);
        QVERIFY(!e.panel->isVisible());
        QCOMPARE(grid.count(), 1);
        QVERIFY(e.prints.empty());
        QCOMPARE(RS().MedtechName, QStringLiteral("JOSE RIZAL"));
        QCOMPARE(RS().PathologistName, QStringLiteral(" "));
        QCOMPARE(keys::Pathologist.get(), QStringLiteral(" "));
        QVERIFY(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xDetails")).toInt() == 0);
    }

    // Templates: saved (notice after the store), imported at the end of the text, the same key
    // asks before overwriting, F4 deletes from the list.
    void templates()
    {
        test::ResultsSandbox sb(3);
        login(sb, KindXray);
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        Editor e;
        e.openOn41();
        e.panel->resultText()->setPlainText(QStringLiteral("Lungs are clear."));
        sb.answerInput(QStringLiteral("  chest  normal "));
        QTest::mouseClick(e.panel->templateButton(0), Qt::LeftButton);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Template Key = chest normal successfully saved."));
        QCOMPARE(e.panel->importLabel()->text(), QStringLiteral("chest normal"));
        // The same key again: asked, No keeps the table as it is and shows no notice.
        const size_t seen = sb.boxesSeen.size();
        sb.answerInput(QStringLiteral("CHEST NORMAL"));
        sb.answer(2);
        QTest::mouseClick(e.panel->templateButton(0), Qt::LeftButton);
        QCOMPARE(sb.boxesSeen.size(), seen + 2);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Template Key: CHEST NORMAL, already existed. Overwrite with this one?"));
        QCOMPARE(count(sb, test::kXrayRes, QStringLiteral("SELECT count(*) FROM yTemplate")), 1);

        e.panel->resultText()->setPlainText(QStringLiteral("Typed. "));
        QTest::mouseClick(e.panel->templateButton(1), Qt::LeftButton);
        QVERIFY(e.panel->popup()->isVisible());
        QCOMPARE(e.panel->popup()->rowCount(), 1);
        key(e.panel->popup()->grid(), Qt::Key_Return);
        QVERIFY(!e.panel->popup()->isVisible());
        QCOMPARE(e.panel->resultText()->toPlainText(), QStringLiteral("Typed. Lungs are clear."));
        // F4 after the template list deletes the highlighted template once confirmed.
        QTest::mouseClick(e.panel->templateButton(1), Qt::LeftButton);
        sb.answer(1);
        key(e.panel->popup()->grid(), Qt::Key_F4);
        QVERIFY(sb.lastBoxText().endsWith(QStringLiteral("chest normal?")));
        QCOMPARE(count(sb, test::kXrayRes, QStringLiteral("SELECT count(*) FROM yTemplate")), 0);
        QVERIFY(!e.panel->popup()->isVisible());
        // An empty list opens nothing.
        QTest::mouseClick(e.panel->templateButton(1), Qt::LeftButton);
        QVERIFY(!e.panel->popup()->isVisible());
        QCOMPARE(sb.lastBoxText(), QStringLiteral("There's no recorded template yet."));
    }

    // F3: the client's history; the pick replaces the text with this client's whole result.
    void historyPick()
    {
        test::ResultsSandbox sb(3);
        login(sb, KindXray);
        const QString head = QString(255, QLatin1Char('B'));
        sb.addExam(test::kXrayRes, 8, 30, 2025, QStringLiteral("CHEST PA"), {}, head + QStringLiteral(" OTHER"));
        sb.addExam(test::kXrayRes, 7, 35, 2025, QStringLiteral("CHEST PA"), {}, head + QStringLiteral(" MINE"));
        sb.addExam(test::kXrayRes, 7, 36, 2025, QStringLiteral("SKULL"), {}, QStringLiteral("SKULL OK"));
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        Editor e;
        e.openOn41();
        e.panel->resultText()->setPlainText(QStringLiteral("draft"));
        key(e.panel->resultText(), Qt::Key_F3);
        QVERIFY(e.panel->popup()->isVisible());
        QCOMPARE(e.panel->popup()->rowCount(), 2);
        // Type-ahead moves to the line starting with the typed text.
        key(e.panel->popup()->grid(), Qt::Key_S);
        QCOMPARE(e.panel->popup()->current()->valuez, QStringLiteral("SKULL OK"));
        key(e.panel->popup()->grid(), Qt::Key_Backspace);
        QCOMPARE(e.panel->popup()->current()->valuez, head);
        key(e.panel->popup()->grid(), Qt::Key_Return);
        QCOMPARE(e.panel->resultText()->toPlainText(), head + QStringLiteral(" MINE"));
        // Esc closes the pop-up only; the next Esc leaves the panel.
        key(e.panel->resultText(), Qt::Key_F3);
        key(e.panel->popup()->grid(), Qt::Key_Escape);
        QVERIFY(!e.panel->popup()->isVisible());
        QVERIFY(e.panel->isVisible());
        key(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!e.panel->isVisible());
    }

    void sequenceListsAndRenumber()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab, QStringLiteral("IO"));
        QVERIFY(RS().PowerUser);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("FBS"));
        sb.addExam(test::kLabRes, 8, 45, 2026, QStringLiteral("CBC"));
        Editor e;
        auto* seq = e.form.seqPanel();
        QCOMPARE(seq->heading()->text(), QStringLiteral("Click to Edit..."));
        openSequenceLists(e.form, QStringLiteral("41"));
        QVERIFY(seq->isVisible());
        QCOMPARE(seq->seqList()->count(), 3);
        QCOMPARE(seq->seqList()->currentRow(), 1);  // the box's number
        QCOMPARE(seq->procedureList()->currentItem()->text(), QStringLiteral("CBC (3/10/26 - 9:15 AM)"));
        key(seq->seqList(), Qt::Key_Up);
        QCOMPARE(e.form.seqBox()->text(), QStringLiteral("45"));
        QCOMPARE(seq->procedureList()->currentRow(), 0);
        // The box's change brought up the search picture; the open lists stay in front of it.
        const QObjectList& stack = e.form.children();
        QVERIFY(stack.indexOf(seq) > stack.indexOf(e.form.findChild<QWidget*>(QStringLiteral("CovPanel"))));
        key(seq->seqList(), Qt::Key_Return);
        QVERIFY(!seq->isVisible());
        QVERIFY(e.form.recordShown());
        QCOMPARE(e.form.fileBox()->text(), QStringLiteral("8"));

        // Renumbering: refusals ask again; the taken number names its file.
        e.form.fileBox()->setText(QStringLiteral("0"));
        e.form.seqBox()->setText(QStringLiteral("41"));
        key(e.form.seqBox(), Qt::Key_Insert);
        // Each refusal's warning takes a reply of its own.
        for (const char* a : {"12a", "0", "45"}) {
            sb.answerInput(QString::fromLatin1(a));
            sb.answer(0);
        }
        sb.answerInput(QStringLiteral("60"));
        sb.boxesSeen.clear();
        key(seq->seqList(), Qt::Key_F5);
        QStringList texts;
        for (const auto& b : sb.boxesSeen)
            if (b.kind != boxes::Request::Input)
                texts << b.text;
        QCOMPARE(texts, (QStringList{QStringLiteral("Only numeric values are allowed here."),
                                     QStringLiteral("Only numeric values [1 to 99999999] are allowed here."),
                                     QStringLiteral("Sequence number 45 for Year 2026 already used by File No. 8. Try another."),
                                     QStringLiteral("Sequence No. 41 successfully changed to 60.")}));
        QCOMPARE(e.form.seqBox()->text(), QStringLiteral("60"));
        QCOMPARE(count(sb, test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE seqno = 60")), 2);
        // Esc hides the lists.
        key(e.form.seqBox(), Qt::Key_Insert);
        QVERIFY(seq->isVisible());
        key(seq->seqList(), Qt::Key_Escape);
        QVERIFY(!seq->isVisible());
        QVERIFY(e.form.isVisible());
    }

    // B renumbers 41 to 60 and file 8's 45 to 41 while A's lists show "41 CBC": A's F5 on that
    // line asks nothing, says that it changed, and the lists show what is now; nothing moves.
    void renumberOfALineChangedElsewhere()
    {
        test::ResultsSandbox sb(2);
        twoSequences(sb);
        Editor e;
        auto* seq = e.form.seqPanel();
        openSequenceLists(e.form, QStringLiteral("41"));
        QCOMPARE(seq->seqList()->currentItem()->text(), QStringLiteral("41"));
        const QString lab = sb.path(test::kLabRes);
        QCOMPARE(int(RenumberSequence(lab, 2026, 41, QStringLiteral("60")).status), int(SeqRenumberOutcome::Renumbered));
        QCOMPARE(int(RenumberSequence(lab, 2026, 45, QStringLiteral("41")).status), int(SeqRenumberOutcome::Renumbered));
        sb.answerInput(QStringLiteral("70"));  // taken by nothing, were the question asked
        sb.boxesSeen.clear();
        key(seq->seqList(), Qt::Key_F5);
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QVERIFY2(sb.lastBoxText().startsWith(QStringLiteral("Sorry, Sequence No. 41 (CBC (3/10/26 - 9:15 AM)) was changed at "
                                                            "another workstation")),
                 qPrintable(sb.lastBoxText()));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT seqno FROM xRecords WHERE fileno = 8")).toInt(), 41);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT seqno FROM xRecords WHERE fileno = 7")).toInt(), 60);
        QVERIFY(seq->isVisible());
        QCOMPARE(shownLines(seq),
                 (QStringList{QStringLiteral("60 CBC (3/10/26 - 9:15 AM)"), QStringLiteral("41 FBS (3/10/26 - 9:15 AM)")}));
    }

    // B renumbers A's line while A types the new number: the renumbering is refused and said,
    // the lists show the line as it is now and the question comes again for it with A's number
    // preset; confirmed, the line takes it. Removed instead, A's number is offered for copying.
    void renumberOfALineChangedDuringTheQuestion_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("renumbered") << false;
        QTest::newRow("removed") << true;
    }
    void renumberOfALineChangedDuringTheQuestion()
    {
        QFETCH(bool, removed);
        test::ResultsSandbox sb(2);
        twoSequences(sb);
        Editor e;
        auto* seq = e.form.seqPanel();
        openSequenceLists(e.form, QStringLiteral("41"));
        const QString lab = sb.path(test::kLabRes);
        std::vector<boxes::Request> seen;
        boxes::SetScript([&](const boxes::Request& r) {
            seen.push_back(r);
            boxes::Reply reply;
            if (r.kind == boxes::Request::Input) {
                if (seen.size() == 1 && removed)
                    sb.exec(test::kLabRes, QStringLiteral("DELETE FROM xRecords WHERE seqno = 41"));
                else if (seen.size() == 1)
                    RenumberSequence(lab, 2026, 41, QStringLiteral("60"));
                reply.text = QStringLiteral("70");
            }
            return reply;
        });
        key(seq->seqList(), Qt::Key_F5);
        if (removed) {
            QCOMPARE(int(seen.size()), 2);
            QCOMPARE(int(seen[1].kind), int(boxes::Request::Information));
            QVERIFY2(seen[1].text.startsWith(QStringLiteral("Sorry, Sequence No. 41 is no longer there")),
                     qPrintable(seen[1].text));
            QCOMPARE(seen[1].input, QStringLiteral("70"));
            QCOMPARE(count(sb, test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE seqno = 70")), 0);
            return;
        }
        QCOMPARE(int(seen.size()), 4);
        QVERIFY2(seen[1].text.startsWith(QStringLiteral("Sorry, Sequence No. 41 was changed at another workstation")),
                 qPrintable(seen[1].text));
        QCOMPARE(int(seen[2].kind), int(boxes::Request::Input));
        QCOMPARE(seen[2].text, RenumberPrompt(60));
        QCOMPARE(seen[2].input, QStringLiteral("70"));
        QCOMPARE(seen[3].text, QStringLiteral("Sequence No. 60 successfully changed to 70."));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT seqno FROM xRecords WHERE fileno = 7")).toInt(), 70);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT seqno FROM xRecords WHERE fileno = 8")).toInt(), 45);
    }

    // B removes the examination of A's line "45 FBS" and adds another, which SQLite gives its row
    // id (the same sequence and examination, or another), before A's F5 or while A types the new
    // number. A is told that the line's examination is no longer there, what A typed is offered
    // for copying, the question never comes for the other examination and nothing is renumbered;
    // the lists show what is now.
    void renumberOfALineWhoseRowAnotherTook_data()
    {
        QTest::addColumn<bool>("duringTheQuestion");
        QTest::addColumn<qint64>("seq");  // the new examination's
        QTest::addColumn<QString>("exam");
        for (const bool during : {false, true}) {
            const char* when = during ? "while the number is typed" : "before F5";
            QTest::addRow("%s, added again as it was", when) << during << qint64(45) << "FBS";
            QTest::addRow("%s, another examination", when) << during << qint64(46) << "LIPID PROFILE";
        }
    }
    void renumberOfALineWhoseRowAnotherTook()
    {
        QFETCH(bool, duringTheQuestion);
        QFETCH(qint64, seq);
        QFETCH(QString, exam);
        test::ResultsSandbox sb(2);
        twoSequences(sb);
        Editor e;
        auto* lists = e.form.seqPanel();
        openSequenceLists(e.form, QStringLiteral("45"));
        QCOMPARE(lists->seqList()->currentItem()->text(), QStringLiteral("45"));
        const auto replace = [&sb, seq, exam] {
            const QVariant row = sb.value(test::kLabRes, QStringLiteral("SELECT rowid FROM xRecords WHERE seqno = 45"));
            sb.exec(test::kLabRes, QStringLiteral("DELETE FROM xRecords WHERE seqno = 45"));
            sb.addExam(test::kLabRes, 9, seq, 2026, exam);
            QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT rowid FROM xRecords WHERE fileno = 9")), row);
        };
        if (!duringTheQuestion)
            replace();
        std::vector<boxes::Request> seen;
        boxes::SetScript([&](const boxes::Request& r) {
            seen.push_back(r);
            boxes::Reply reply;
            if (r.kind == boxes::Request::Input) {
                if (duringTheQuestion && seen.size() == 1)
                    replace();
                reply.text = QStringLiteral("70");
            }
            return reply;
        });
        const QStringList before = test::TableText(sb.path(test::kLabRes), QStringLiteral("xRecords"));
        key(lists->seqList(), Qt::Key_F5);
        const auto asked =
            std::count_if(seen.begin(), seen.end(), [](const boxes::Request& r) { return r.kind == boxes::Request::Input; });
        QCOMPARE(int(asked), duringTheQuestion ? 1 : 0);
        QVERIFY(!seen.empty());
        QVERIFY2(seen.back().text.startsWith(QStringLiteral("Sorry, Sequence No. 45")) &&
                     seen.back().text.contains(QStringLiteral("is no longer there")),
                 qPrintable(seen.back().text));
        QCOMPARE(seen.back().input, duringTheQuestion ? QStringLiteral("70") : QString());
        if (!duringTheQuestion)
            QCOMPARE(test::TableText(sb.path(test::kLabRes), QStringLiteral("xRecords")), before);
        QCOMPARE(count(sb, test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE seqno = 70")), 0);
        QCOMPARE(
            count(sb, test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE fileno = 9 AND seqno = %1").arg(seq)),
            1);
        QVERIFY(lists->isVisible());
        QCOMPARE(shownLines(lists), (QStringList{QStringLiteral("%1 %2 (3/10/26 - 9:15 AM)").arg(seq).arg(exam),
                                                 QStringLiteral("41 CBC (3/10/26 - 9:15 AM)")}));
    }

    // B renumbers A's line "45 FBS" while A types the new number, so the renumbering is refused;
    // then, as the lists are read again to show the line as it is now, B removes its
    // examination and adds another that SQLite gives its row id (under the line's new number or
    // another). A is told the line's examination is no longer there and offered the number for
    // copying; the question never comes for the other examination and nothing is renumbered.
    void renumberOfALineReplacedAsItIsShownAgain_data()
    {
        QTest::addColumn<qint64>("seq");  // the new examination's
        QTest::newRow("under the line's new number") << qint64(60);
        QTest::newRow("under another number") << qint64(61);
    }
    void renumberOfALineReplacedAsItIsShownAgain()
    {
        QFETCH(qint64, seq);
        test::ResultsSandbox sb(2);
        twoSequences(sb);
        Editor e;
        auto* lists = e.form.seqPanel();
        openSequenceLists(e.form, QStringLiteral("45"));
        const QString lab = sb.path(test::kLabRes);
        const QVariant row = sb.value(test::kLabRes, QStringLiteral("SELECT rowid FROM xRecords WHERE seqno = 45"));
        bool replaced = false;
        lists->setBeforeLinesAsNow([&] {
            if (replaced)
                return;
            replaced = true;
            sb.exec(test::kLabRes, QStringLiteral("DELETE FROM xRecords WHERE rowid = ?"), {row});
            sb.addExam(test::kLabRes, 9, seq, 2026, QStringLiteral("FBS"));
        });
        std::vector<boxes::Request> seen;
        boxes::SetScript([&](const boxes::Request& r) {
            seen.push_back(r);
            boxes::Reply reply;
            if (r.kind == boxes::Request::Input) {
                if (seen.size() == 1)
                    RenumberSequence(lab, 2026, 45, QStringLiteral("60"));
                reply.text = QStringLiteral("70");
            }
            return reply;
        });
        key(lists->seqList(), Qt::Key_F5);
        QVERIFY(replaced);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT rowid FROM xRecords WHERE fileno = 9")), row);
        const auto asked =
            std::count_if(seen.begin(), seen.end(), [](const boxes::Request& r) { return r.kind == boxes::Request::Input; });
        QCOMPARE(int(asked), 1);
        QCOMPARE(int(seen.back().kind), int(boxes::Request::Information));
        QVERIFY2(seen.back().text.startsWith(QStringLiteral("Sorry, Sequence No. 45 (FBS (3/10/26 - 9:15 AM)) is no longer there")),
                 qPrintable(seen.back().text));
        QCOMPARE(seen.back().input, QStringLiteral("70"));
        QCOMPARE(count(sb, test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE seqno = 70")), 0);
        QCOMPARE(
            count(sb, test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE fileno = 9 AND seqno = %1").arg(seq)),
            1);
        QVERIFY(lists->isVisible());
    }

    // The client list's field edit while B corrects the client's first name: a last name's
    // edit, which relies on the three names, is refused and said; the list shows the client as
    // it is now and the value question comes again with A's answer preset; confirmed, it is
    // written beside B's first name. A gender's edit does not rely on the names and is written
    // at once.
    void fieldEditOfAClientChangedDuringTheQuestion_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("column");
        QTest::newRow("last name") << "1" << "smythe" << "lastname";
        QTest::newRow("gender") << "6" << "male" << "sex";
    }
    void fieldEditOfAClientChangedDuringTheQuestion()
    {
        QFETCH(QString, field);
        QFETCH(QString, answer);
        QFETCH(QString, column);
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        G().CurrentUser = QStringLiteral("medtech");
        sb.addClient(test::kLabRes, 3, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
        Editor e;
        auto* list = e.form.clientListPanel();
        openClientList(e.form);
        QVERIFY(list->isVisible());
        std::vector<boxes::Request> seen;
        boxes::SetScript([&](const boxes::Request& r) {
            seen.push_back(r);
            boxes::Reply reply;
            if (r.kind == boxes::Request::Input) {
                reply.text = seen.size() == 1 ? field : answer;
                if (seen.size() == 2)
                    sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET firstname = 'ANNE' WHERE fileno = 3"));
            }
            return reply;
        });
        key(list->grid(), Qt::Key_Insert);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT %1 FROM xControls").arg(column)).toString(), answer.toUpper());
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT firstname FROM xControls")).toString(), QStringLiteral("ANNE"));
        QVERIFY(list->clientEdited());
        if (column == QLatin1String("sex")) {
            QCOMPARE(int(seen.size()), 2);
            return;
        }
        QCOMPARE(int(seen.size()), 4);
        QVERIFY2(seen[2].text.startsWith(QStringLiteral("Sorry, the record of SMITH, ANNA (CRUZ) was changed")),
                 qPrintable(seen[2].text));
        QCOMPARE(int(seen[3].kind), int(boxes::Request::Input));
        QCOMPARE(seen[3].text, NewValuePrompt(1));
        QCOMPARE(seen[3].input, answer);
        QCOMPARE(list->grid()->currentIndex().data().toString(), QStringLiteral("SMYTHE, ANNE (CRUZ)"));
    }

    // A's information panel is open on the X-ray of 41 while B saves a result into it: A's F2
    // writes nothing over B's result and says so; the panel stays open over the record as it
    // is now, with A's reading kept over B's, marked, and what A left alone (the referrer) as B
    // wrote it. The focus is back in the result text, at the caret, so F2 saves at once.
    void narrativeSaveOfARecordChangedElsewhere()
    {
        test::ResultsSandbox sb(3);
        garciaOn41(sb, KindXray, test::kXrayRes, QStringLiteral("CHEST PA"));
        Editor e;
        e.openOn41();
        NarrativeFields b;
        b.referrer = QStringLiteral("DR. B");
        b.dateText = QStringLiteral("03/14/2026");
        b.doctor = QStringLiteral("DR. B");
        b.result = QStringLiteral("B'S READING.");
        QVERIFY(SaveNarrative(sb.path(test::kXrayRes), KindXray, false, 7, 41, 2026, b));
        e.panel->resultText()->setPlainText(QStringLiteral("A'S READING."));
        e.panel->resultText()->setFocus();
        e.panel->resultText()->moveCursor(QTextCursor::End);
        key(e.panel->resultText(), Qt::Key_F2);
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QVERIFY2(sb.lastBoxText().startsWith(QStringLiteral("Sorry, the result of Sequence No. 41 (CHEST PA) of GARCIA, ANA "
                                                            "(CRUZ) was changed at another workstation")),
                 qPrintable(sb.lastBoxText()));
        QVERIFY2(sb.lastBoxText().endsWith(QStringLiteral("\n\n") + ui::KeptInputSentence()), qPrintable(sb.lastBoxText()));
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).toString(),
                 QStringLiteral("B`S READING."));
        QVERIFY(e.prints.empty());
        QVERIFY(e.form.recordText().contains(QStringLiteral("B`S READING.")));
        QVERIFY(e.panel->isVisible());
        QCOMPARE(e.panel->resultText()->toPlainText(), QStringLiteral("A'S READING."));
        QVERIFY(ui::IsKept(e.panel->resultText()));
        QCOMPARE(e.panel->field(0)->text(), QStringLiteral("DR. B"));
        QVERIFY(!ui::IsKept(e.panel->field(0)));
        QVERIFY(e.form.windowTitle().contains(QStringLiteral("Age: ")));
        QCOMPARE(QApplication::focusWidget(), e.panel->resultText());
        QCOMPARE(e.panel->resultText()->textCursor().position(), int(QStringLiteral("A'S READING.").size()));
        key(nullptr, Qt::Key_F2);
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).toString(),
                 QStringLiteral("A`S READING."));
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT referredby FROM xRecords")).toString(), QStringLiteral("DR. B"));
        QCOMPARE(int(e.prints.size()), 1);
        QVERIFY(!e.panel->isVisible());
    }

    // An ultrasound report typed while a sale after the client's birthday re-copies the age:
    // the save does not rely on the age it leaves alone and goes through at the first F2;
    // the age re-copied stays. An age the user changed is refused over it, and kept.
    void narrativeSaveAfterTheAgeChangedElsewhere_data()
    {
        QTest::addColumn<QString>("typedAge");
        QTest::newRow("age left as shown") << "";
        QTest::newRow("age changed") << "40";
    }
    void narrativeSaveAfterTheAgeChangedElsewhere()
    {
        QFETCH(QString, typedAge);
        test::ResultsSandbox sb(3);
        garciaOn41(sb, KindUltrasound, test::kUltRes, QStringLiteral("WHOLE ABDOMEN"));
        Editor e;
        e.openOn41();
        sb.exec(test::kUltRes, QStringLiteral("UPDATE xControls SET age = '36' WHERE fileno = 7"));
        e.panel->resultText()->setPlainText(QStringLiteral("LIVER: NORMAL IN SIZE."));
        if (!typedAge.isEmpty())
            e.panel->ageBox()->setText(typedAge);
        sb.answer(3);  // no print
        key(e.panel->resultText(), Qt::Key_F2);
        if (typedAge.isEmpty()) {
            QCOMPARE(sb.value(test::kUltRes, QStringLiteral("SELECT result FROM xRecords")).toString(),
                     QStringLiteral("LIVER: NORMAL IN SIZE."));
            QCOMPARE(sb.value(test::kUltRes, QStringLiteral("SELECT age FROM xControls")).toString(), QStringLiteral("36"));
            QVERIFY(!e.panel->isVisible());
            return;
        }
        QVERIFY2(sb.lastBoxText().contains(QStringLiteral("was changed at another workstation")), qPrintable(sb.lastBoxText()));
        QVERIFY(sb.value(test::kUltRes, QStringLiteral("SELECT result FROM xRecords")).isNull());
        QCOMPARE(sb.value(test::kUltRes, QStringLiteral("SELECT age FROM xControls")).toString(), QStringLiteral("36"));
        QVERIFY(e.panel->isVisible());
        QCOMPARE(e.panel->ageBox()->text(), QStringLiteral("40"));
        QVERIFY(ui::IsKept(e.panel->ageBox()));
        QCOMPARE(e.panel->ageBox()->toolTip(), ui::KeptTip(QStringLiteral("36")));
        QCOMPARE(e.panel->resultText()->toPlainText(), QStringLiteral("LIVER: NORMAL IN SIZE."));
    }

    // A baby's age in months or days shows cut in the three-character age box ("10 M" as "10").
    // A save of the remarks or the report alone, whether the box had the focus or not, leaves
    // the age as stored; one the user changed is written.
    void babysAgeKeptBySave_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("storedAge");
        QTest::addColumn<bool>("throughTheBox");  // the focus passed through the age box
        QTest::addColumn<QString>("typedAge");    // typed into the box; empty: left alone
        QTest::addColumn<QString>("savedAge");
        QTest::newRow("laboratory, 10 months") << int(KindLab) << "10 M" << false << "" << "10 M";
        QTest::newRow("laboratory, 11 months, through the box") << int(KindLab) << "11 M" << true << "" << "11 M";
        QTest::newRow("laboratory, 29 days") << int(KindLab) << "29 D" << true << "" << "29 D";
        QTest::newRow("laboratory, 5 months") << int(KindLab) << "5 M" << true << "" << "5 M";
        QTest::newRow("ct scan, 12 days") << int(KindCtEcg) << "12 D" << false << "" << "12 D";
        QTest::newRow("ct scan, 10 days, through the box") << int(KindCtEcg) << "10 D" << true << "" << "10 D";
        QTest::newRow("laboratory, 10 months, changed to 1") << int(KindLab) << "10 M" << true << "1" << "1";
    }
    void babysAgeKeptBySave()
    {
        QFETCH(int, kind);
        QFETCH(QString, storedAge);
        QFETCH(bool, throughTheBox);
        QFETCH(QString, typedAge);
        QFETCH(QString, savedAge);
        const bool lab = kind == KindLab;
        const QString rel = lab ? test::kLabRes : test::kCtRes;
        test::ResultsSandbox sb(lab ? 2 : 3);
        garciaOn41(sb, kind, rel, lab ? QStringLiteral("CBC") : QStringLiteral("CT SCAN HEAD PLAIN"));
        sb.exec(rel, QStringLiteral("UPDATE xControls SET age = ? WHERE fileno = 7"), {storedAge});
        Editor e;
        e.openOn41();
        if (throughTheBox) {
            e.panel->ageBox()->setFocus();
            if (!typedAge.isEmpty()) {
                e.panel->ageBox()->selectAll();
                QTest::keyClicks(e.panel->ageBox(), typedAge);
            }
            key(e.panel->ageBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), e.panel->resultText());
        }
        e.panel->resultText()->setPlainText(QStringLiteral("NO ACUTE FINDINGS."));
        sb.answer(3);  // radiology: no print
        key(e.panel->resultText(), Qt::Key_F2);
        QVERIFY2(sb.boxesSeen.size() == (lab ? 0u : 1u), qPrintable(sb.lastBoxText()));
        QVERIFY(!e.panel->isVisible());
        QCOMPARE(sb.value(rel, QStringLiteral("SELECT result FROM xRecords")).toString(), QStringLiteral("NO ACUTE FINDINGS."));
        QCOMPARE(sb.value(rel, QStringLiteral("SELECT age FROM xControls")).toString(), savedAge);
    }

    // B removed the examination while A typed the report: A's F2 writes nothing, offers A's
    // text for copying, closes the panel and shows that there is no record, with the focus in
    // the sequence box.
    void narrativeSaveOfARecordRemovedElsewhere()
    {
        test::ResultsSandbox sb(3);
        garciaOn41(sb, KindXray, test::kXrayRes, QStringLiteral("CHEST PA"));
        Editor e;
        e.openOn41();
        sb.exec(test::kXrayRes, QStringLiteral("DELETE FROM xRecords"));
        e.panel->resultText()->setPlainText(QStringLiteral("A'S READING."));
        sb.boxesSeen.clear();
        key(e.panel->resultText(), Qt::Key_F2);
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QCOMPARE(int(sb.boxesSeen[0].kind), int(boxes::Request::Information));
        QVERIFY(sb.boxesSeen[0].text.contains(QStringLiteral("is no longer there")));
        QCOMPARE(sb.boxesSeen[0].input, QStringLiteral("Result:\nA'S READING."));
        QVERIFY(!e.panel->isVisible());
        QVERIFY(!e.form.recordShown());
        QCOMPARE(QApplication::focusWidget(), e.form.seqBox());
        QVERIFY(!e.form.actionButton(1)->isEnabled());
        QVERIFY(e.prints.empty());
    }

    // B removed the examination A's information panel shows and put another client's in its
    // row id while A typed into one field: A's F2 offers for copying what A typed, under the
    // field's caption, and nothing the panel showed of the record as it was stored (its report,
    // remarks, people, date and age). A doctor or pathologist typed before the panel was left
    // and opened again is typed all the same.
    void narrativeOfARemovedRecordOffersWhatWasTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("field");  // 0 referrer, 1 date, 2 doctor, 3 designation, 4 text, 5 agent, 6 age
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leftAndBack");  // Enter and Esc after the typing, then F6
        QTest::addColumn<QString>("offered");
        const int xray = KindXray, lab = KindLab;
        QTest::newRow("radiology, referred by") << xray << 0 << "DR. A TYPED" << false << "Company/Referred By: DR. A TYPED";
        QTest::newRow("radiology, date") << xray << 1 << "03/20/2026" << false << "Date of Result Encoding: 03/20/2026";
        QTest::newRow("radiology, doctor")
            << xray << 2 << "DR. A READER" << false << "Radiologist/Examiner/Doctor/Others: DR. A READER";
        QTest::newRow("radiology, designation") << xray << 3 << "SONOLOGIST" << false << "Designation: SONOLOGIST";
        QTest::newRow("radiology, result") << xray << 4 << "A'S READING." << false << "Result:\nA'S READING.";
        QTest::newRow("radiology, agent") << xray << 5 << "AGENT A" << false << "Referrer/Agent: AGENT A";
        QTest::newRow("radiology, age") << xray << 6 << "40" << false << "Age: 40";
        QTest::newRow("radiology, doctor before the panel was left")
            << xray << 2 << "DR. A READER" << true << "Radiologist/Examiner/Doctor/Others: DR. A READER";
        QTest::newRow("laboratory, requesting physician")
            << lab << 0 << "DR. ONLY A" << false << "Company/Req. Physician: DR. ONLY A";
        QTest::newRow("laboratory, date") << lab << 1 << "03/20/2026" << false << "Date of Result Encoding: 03/20/2026";
        QTest::newRow("laboratory, medical technologist")
            << lab << 2 << "A TECH, RMT" << false << "Med. Tech./Cardiologist: A TECH, RMT";
        QTest::newRow("laboratory, pathologist") << lab << 3 << "DR. A PATH" << false << "Pathologist: DR. A PATH";
        QTest::newRow("laboratory, remarks") << lab << 4 << "HEMOLYZED" << false << "Remarks:\nHEMOLYZED";
        QTest::newRow("laboratory, agent") << lab << 5 << "AGENT A" << false << "Referrer/Agent: AGENT A";
        QTest::newRow("laboratory, age") << lab << 6 << "40" << false << "Age: 40";
        QTest::newRow("laboratory, pathologist before the panel was left")
            << lab << 3 << "DR. A PATH" << true << "Pathologist: DR. A PATH";
    }
    void narrativeOfARemovedRecordOffersWhatWasTyped()
    {
        QFETCH(int, kind);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, leftAndBack);
        QFETCH(QString, offered);
        const bool lab = kind == KindLab;
        const QString rel = lab ? test::kLabRes : test::kXrayRes;
        const QString exam = lab ? QStringLiteral("CBC") : QStringLiteral("CHEST PA");
        test::ResultsSandbox sb(lab ? 2 : 3);
        garciaOn41(sb, kind, rel, exam);
        sb.addClient(rel, 8, QStringLiteral("REYES"), QStringLiteral("JOSE"), QStringLiteral("MALE"));
        sb.exec(rel, QStringLiteral("UPDATE xRecords SET result = 'B REPORT', doctor = 'DR. B', designation = 'B TITLE', "
                                    "diagnosis = 'B AGENT', dates = '2026-03-11'"));
        Editor e;
        e.openOn41();
        QCOMPARE(e.panel->resultText()->toPlainText(), QStringLiteral("B REPORT"));
        QWidget* box = field == 4 ? static_cast<QWidget*>(e.panel->resultText())
                       : field == 6 ? static_cast<QWidget*>(e.panel->ageBox())
                                    : static_cast<QWidget*>(e.panel->field(field));
        box->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        else
            e.panel->resultText()->selectAll();
        QTest::keyClicks(box, typed);
        if (leftAndBack) {
            key(box, Qt::Key_Return);
            key(nullptr, Qt::Key_Escape);
            QVERIFY(!e.panel->isVisible());
            e.openPanel();
        }
        const qint64 shownRow = sb.value(rel, QStringLiteral("SELECT rowid FROM xRecords")).toLongLong();
        sb.replaceExamination(rel, shownRow, QStringLiteral("row id"), exam, QStringLiteral("B'S OWN."));
        QCOMPARE(sb.value(rel, QStringLiteral("SELECT rowid FROM xRecords")).toLongLong(), shownRow);
        sb.boxesSeen.clear();
        key(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QVERIFY2(sb.boxesSeen[0].text.contains(QStringLiteral("is no longer there")), qPrintable(sb.boxesSeen[0].text));
        QCOMPARE(int(sb.boxesSeen[0].kind), int(boxes::Request::Information));
        QCOMPARE(sb.boxesSeen[0].input, offered);
        QVERIFY(!e.panel->isVisible());
        QCOMPARE(sb.value(rel, QStringLiteral("SELECT result FROM xRecords")).toString(), QStringLiteral("B'S OWN."));
        QCOMPARE(sb.value(rel, QStringLiteral("SELECT fileno FROM xRecords")).toLongLong(), 8);
    }

    // B writes remarks into sequence 41 while A types the report, so A's F2 is refused; then,
    // as the editor reads the record again to show it as it is now, B removes 41's examination
    // and puts another client's in, taking its row id, its number or both. A is told it is no
    // longer there and offered the report for copying; B's examination keeps its report, then
    // and after A's next F2.
    void narrativeRecordReplacedAsItIsShownAgain_data() { test::ResultsSandbox::replacementCases(); }
    void narrativeRecordReplacedAsItIsShownAgain()
    {
        QFETCH(QString, takes);
        test::ResultsSandbox sb(3);
        garciaOn41(sb, KindXray, test::kXrayRes, QStringLiteral("CHEST PA"));
        sb.addClient(test::kXrayRes, 8, QStringLiteral("REYES"), QStringLiteral("JOSE"), QStringLiteral("MALE"));
        Editor e;
        e.openOn41();
        const qint64 shownRow = sb.value(test::kXrayRes, QStringLiteral("SELECT rowid FROM xRecords")).toLongLong();
        e.panel->resultText()->setPlainText(QStringLiteral("A'S READING."));
        sb.exec(test::kXrayRes, QStringLiteral("UPDATE xRecords SET result = 'B''S READING.'"));
        bool replaced = false;
        e.form.setBeforeRecordAsNow([&] {
            if (replaced)
                return;
            replaced = true;
            sb.replaceExamination(test::kXrayRes, shownRow, takes, QStringLiteral("CHEST PA"), QStringLiteral("B'S OWN."));
        });
        sb.boxesSeen.clear();
        key(e.panel->resultText(), Qt::Key_F2);
        QVERIFY(replaced);
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT rowid FROM xRecords")).toLongLong() == shownRow,
                 takes != QLatin1String("number"));
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QCOMPARE(int(sb.boxesSeen[0].kind), int(boxes::Request::Information));
        QVERIFY2(sb.boxesSeen[0].text.contains(QStringLiteral("is no longer there")), qPrintable(sb.boxesSeen[0].text));
        QVERIFY2(!sb.boxesSeen[0].text.contains(QStringLiteral("was changed at another workstation")),
                 qPrintable(sb.boxesSeen[0].text));
        QCOMPARE(sb.boxesSeen[0].input, QStringLiteral("Result:\nA'S READING."));
        QVERIFY(!e.panel->isVisible());
        QVERIFY(!e.form.recordShown());
        QCOMPARE(QApplication::focusWidget(), e.form.seqBox());
        key(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).toString(), QStringLiteral("B'S OWN."));
        QVERIFY(e.prints.empty());
    }

    // The record text and the option strip taking the focus close the sequence lists and
    // end the edit-panel mode; Enter leads from the record text to the sequence box and from
    // the year to the file box.
    void focusClosesSequenceLists_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("enterTo");
        QTest::newRow("record text") << "record text" << "sequence box";
        QTest::newRow("year list") << "year list" << "file box";
        QTest::newRow("server box") << "server box" << "";
        QTest::newRow("refresh button") << "refresh button" << "";
    }
    void focusClosesSequenceLists()
    {
        QFETCH(QString, target);
        QFETCH(QString, enterTo);
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        Editor e;
        auto* seq = e.form.seqPanel();
        QWidget* w = target == QLatin1String("record text") ? static_cast<QWidget*>(e.form.recordTextBox())
                     : target == QLatin1String("year list")  ? static_cast<QWidget*>(e.form.yearList())
                     : target == QLatin1String("server box") ? static_cast<QWidget*>(e.form.serverBox())
                                                              : static_cast<QWidget*>(e.form.refreshButton());
        openSequenceLists(e.form, QStringLiteral("41"));
        QVERIFY(seq->isVisible());
        e.form.setEditPanelOpen(true);
        w->setFocus();
        QVERIFY(!seq->isVisible());
        QVERIFY(!e.form.editPanelOpen());
        if (enterTo.isEmpty())
            return;
        key(w, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), enterTo == QLatin1String("file box") ? e.form.fileBox() : e.form.seqBox());
    }

    // The editor's drop-downs (the year of the sequence lists, the ultrasound print format with
    // the information panel open, the 2D echo's template list) under a wheel turned while the
    // focus is in the result text or the sequence box: no entry changes and the focus stays.
    void wheelChangesNoChooser_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("chooser");
        QTest::newRow("ultrasound") << int(KindUltrasound) << QString(test::kUltRes) << "PrintOpt";
        QTest::newRow("2D echo") << int(KindEcho) << QString(test::kEchoRes) << "EchoCombo";
    }
    void wheelChangesNoChooser()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, chooser);
        test::uiInit();
        test::ResultsSandbox sb(3);
        login(sb, kind);
        sb.addExam(file, 7, 41, 2026, QStringLiteral("TEST"));
        Editor e;
        QApplication::setActiveWindow(&e.form);
        QVERIFY(QTest::qWaitForWindowActive(&e.form));
        if (kind == KindUltrasound)
            e.openOn41();
        else
            find(e.form, QStringLiteral("41"));
        auto* box = e.form.findChild<QComboBox*>(chooser);
        QVERIFY(box && box->count() > 1);
        QVERIFY(e.form.yearList()->count() > 1);
        QWidget* typing = kind == KindUltrasound ? static_cast<QWidget*>(e.panel->resultText()) : e.form.seqBox();
        typing->setFocus();
        QVERIFY(typing->hasFocus());
        QCOMPARE(test::combosTakingTheWheel(&e.form), QStringList());
        QVERIFY(typing->hasFocus());
    }

    void renumberOnlyForPowerUser()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        Editor e;
        auto* seq = e.form.seqPanel();
        QCOMPARE(seq->heading()->text(), QStringLiteral("Sequence No."));
        e.form.seqBox()->setFocus();
        key(e.form.seqBox(), Qt::Key_Insert);
        key(seq->seqList(), Qt::Key_F5);
        QVERIFY(sb.boxesSeen.empty());
        // A file without an examination in the year: the notice, no lists.
        key(seq->seqList(), Qt::Key_Escape);
        e.form.fileBox()->setText(QStringLiteral("99"));
        e.form.seqBox()->setFocus();
        key(e.form.seqBox(), Qt::Key_Insert);
        QVERIFY(!seq->isVisible());
        QCOMPARE(sb.lastBoxText(), QStringLiteral("There's no recorded Sequence number in 2026 for File No. 99."));
    }

    void clientList()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        G().CurrentUser = QStringLiteral("medtech");
        sb.addClient(test::kLabRes, 1, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("SIMON"), QStringLiteral("PETER"), QStringLiteral("MALE"));
        sb.addClient(test::kLabRes, 3, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 3, 50, 2026, QStringLiteral("CBC"));
        Editor e;
        auto* list = e.form.clientListPanel();
        e.form.fileBox()->setText(QStringLiteral("77"));  // not in the list: the first row
        e.form.fileBox()->setFocus();
        key(e.form.fileBox(), Qt::Key_Insert);
        QVERIFY(list->isVisible());
        QCOMPARE(list->grid()->currentIndex().row(), 0);
        for (int k : {Qt::Key_S, Qt::Key_M, Qt::Key_I})
            key(list->grid(), k);
        QCOMPARE(list->typedText(), QStringLiteral("SMI"));
        QCOMPARE(list->grid()->currentIndex().row(), 2);
        key(list->grid(), Qt::Key_Backspace);
        QCOMPARE(list->grid()->currentIndex().row(), 2);  // "SM": SMITH still
        key(list->grid(), Qt::Key_Backspace);
        QCOMPARE(list->grid()->currentIndex().row(), 1);  // "S": SIMON
        key(list->grid(), Qt::Key_Delete);
        QCOMPARE(list->typedText(), QString());
        QCOMPARE(list->grid()->currentIndex().row(), 0);
        for (int k : {Qt::Key_S, Qt::Key_M})
            key(list->grid(), k);
        key(list->grid(), Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(e.form.fileBox()->text(), QStringLiteral("3"));
        QCOMPARE(e.form.seqBox()->text(), QStringLiteral("50"));
        QVERIFY(e.form.recordShown());

        // Field edit from the name column: a wrong field number asks again; the edit is
        // written; closing the list searches again.
        e.form.fileBox()->setFocus();
        key(e.form.fileBox(), Qt::Key_Insert);
        QCOMPARE(list->grid()->currentIndex().row(), 2);
        sb.answerInput(QStringLiteral("9"));
        sb.answer(0);  // "Sorry, You entered an Invalid Field Number."
        sb.answerInput(QStringLiteral("1"));
        sb.answerInput(QStringLiteral("smythe"));
        key(list->grid(), Qt::Key_Insert);
        QVERIFY(list->clientEdited());
        QVERIFY(list->isVisible());
        QCOMPARE(list->grid()->currentIndex().data().toString(), QStringLiteral("SMYTHE, ANNA (CRUZ)"));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT lastname FROM xControls WHERE fileno = 3")).toString(),
                 QStringLiteral("SMYTHE"));
        key(list->grid(), Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(e.form.recordText().startsWith(QStringLiteral("Client: SMYTHE, ANNA (CRUZ)")));
    }

    // Each opening shows the list by name, whatever header was clicked before. A copy that is
    // slow to come (here another connection holds the local file) shows that the list is being
    // prepared, with the window alive, and Esc leaves it; the next opening finds the copy done.
    void clientListReopensPrepared()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addClient(test::kLabRes, 1, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        Editor e;
        auto* list = e.form.clientListPanel();
        auto openList = [&] { openClientList(e.form); };
        auto firstName = [&] { return list->grid()->model()->index(0, 0).data().toString(); };
        openList();
        QVERIFY(list->isVisible());
        QCOMPARE(firstName(), QStringLiteral("GARCIA, ANA (CRUZ)"));
        list->grid()->horizontalHeader()->sectionClicked(2);  // "File No."
        QCOMPARE(firstName(), QStringLiteral("SMITH, ANNA (CRUZ)"));
        key(list->grid(), Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        openList();
        QVERIFY(list->isVisible());
        QCOMPARE(firstName(), QStringLiteral("GARCIA, ANA (CRUZ)"));
        key(list->grid(), Qt::Key_Escape);

        sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET lastname = 'ABAD' WHERE fileno = 1"));
        auto local = db::Connection::open(files::Path(files::Db::Pos3));
        local.exec(QStringLiteral("BEGIN IMMEDIATE"));
        bool preparing = false, gridShown = true, ticked = false;
        QTimer tick;  // the window's own timers run while the list is prepared
        QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
        tick.start(50);
        QTimer::singleShot(500, [&] {
            preparing = list->isVisible() && list->findChild<QLabel*>(QStringLiteral("PatGridCaption"))->text() == kPreparingText;
            gridShown = list->grid()->isVisible();
            key(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QElapsedTimer t;
        t.start();
        ticked = false;
        openList();
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(preparing);
        QVERIFY(!gridShown);
        QVERIFY(ticked);
        QVERIFY(!list->isVisible());
        QVERIFY(e.form.fileBox()->hasFocus());
        local.exec(QStringLiteral("ROLLBACK"));
        openList();
        QVERIFY(list->isVisible());
        QVERIFY(list->grid()->isVisible());
        QCOMPARE(firstName(), QStringLiteral("ABAD, ANNA (CRUZ)"));
    }

    // The list opens by last, first and middle name: a last name that begins another comes
    // first (DELA before DELA CRUZ), though its shown name sorts after (a blank before a comma).
    // A click on the name column's head orders it by the shown name; the next opening goes back.
    void clientListOpensByNames()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addClient(test::kLabRes, 1, QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"), QStringLiteral("MALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("DELA"), QStringLiteral("BEN"), QStringLiteral("MALE"));
        sb.addClient(test::kLabRes, 3, QStringLiteral("DELA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        Editor e;
        auto* list = e.form.clientListPanel();
        auto openList = [&] {
            openClientList(e.form);
            QVERIFY(list->isVisible());
        };
        auto shown = [&] {
            QStringList names;
            for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
                names << list->grid()->model()->index(r, 0).data().toString();
            return names;
        };
        const QStringList byNames = {QStringLiteral("DELA, ANA (CRUZ)"), QStringLiteral("DELA, BEN (CRUZ)"),
                                     QStringLiteral("DELA CRUZ, JUAN (CRUZ)")};
        openList();
        QCOMPARE(shown(), byNames);
        for (int k : {Qt::Key_D, Qt::Key_E, Qt::Key_L, Qt::Key_A, Qt::Key_Space, Qt::Key_C})
            key(list->grid(), k);
        QCOMPARE(list->grid()->currentIndex().row(), 2);
        list->grid()->horizontalHeader()->sectionClicked(0);
        QCOMPARE(shown(), (QStringList{QStringLiteral("DELA CRUZ, JUAN (CRUZ)"), QStringLiteral("DELA, ANA (CRUZ)"),
                                       QStringLiteral("DELA, BEN (CRUZ)")}));
        key(list->grid(), Qt::Key_Escape);
        openList();
        QCOMPARE(shown(), byNames);
    }

    // Accented letters typed in the client list's type-ahead are kept (in capitals) and find
    // the name they begin, a combining accent typed after its letter as well.
    void clientListTypesAccents()
    {
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addClient(test::kLabRes, 1, QStringLiteral("NUNEZ"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("N\u00DA\u00D1EZ"), QStringLiteral("JOS\u00C9"), QStringLiteral("MALE"));
        Editor e;
        auto* list = e.form.clientListPanel();
        e.form.fileBox()->setFocus();
        key(e.form.fileBox(), Qt::Key_Insert);
        QVERIFY(list->isVisible());
        auto typeText = [&](int k, const QString& text) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QApplication::sendEvent(list->grid(), &press);
        };
        typeText(Qt::Key_N, QStringLiteral("n"));
        QCOMPARE(list->grid()->currentIndex().row(), 0);  // NUNEZ
        typeText(Qt::Key_Uacute, QStringLiteral("\u00FA"));
        QCOMPARE(list->typedText(), QStringLiteral("N\u00DA"));
        QCOMPARE(list->grid()->currentIndex().row(), 1);  // NÚÑEZ
        key(list->grid(), Qt::Key_Delete);
        typeText(Qt::Key_N, QStringLiteral("n"));
        typeText(Qt::Key_U, QStringLiteral("u"));
        typeText(Qt::Key_unknown, QStringLiteral("\u0301"));
        QCOMPARE(list->grid()->currentIndex().row(), 1);
    }

    // The client list's name cell carries the field edit's button: a click on it asks for the
    // field once; a click beside it only moves the row; a press that ends on it presses
    // nothing; a double click on it is the one edit and no pick, beside it the pick.
    void clientListNameButton_data()
    {
        QTest::addColumn<QString>("mouse");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("picked");
        QTest::newRow("click on the button") << "button" << 1 << false;
        QTest::newRow("click beside it") << "beside" << 0 << false;
        QTest::newRow("pressed beside, released on it") << "drag" << 0 << false;
        QTest::newRow("double click on the button") << "double button" << 1 << false;
        QTest::newRow("double click beside it") << "double beside" << 0 << true;
    }
    void clientListNameButton()
    {
        QFETCH(QString, mouse);
        QFETCH(int, asked);
        QFETCH(bool, picked);
        test::ResultsSandbox sb(2);
        login(sb, KindLab);
        sb.addClient(test::kLabRes, 1, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("SIMON"), QStringLiteral("PETER"), QStringLiteral("MALE"));
        Editor e;
        auto* list = e.form.clientListPanel();
        e.form.fileBox()->setText(QStringLiteral("1"));
        e.form.fileBox()->setFocus();
        key(e.form.fileBox(), Qt::Key_Insert);
        QVERIFY(list->isVisible());
        QTableView* g = list->grid();
        const QModelIndex name = g->model()->index(1, 0);
        QVERIFY(test::cellButtonDrawn(g, name));
        QVERIFY(!test::cellButtonDrawn(g, g->model()->index(1, 1)));
        const QRect cell = g->visualRect(name);
        const QPoint on = ui::CellButtonDelegate::ButtonRect(cell).center();
        const QPoint beside = cell.topLeft() + QPoint(4, cell.height() / 2);
        const QPoint at = mouse.endsWith(QLatin1String("beside")) ? beside : on;
        const size_t seen = sb.boxesSeen.size();
        if (mouse == QLatin1String("drag")) {
            QTest::mousePress(g->viewport(), Qt::LeftButton, {}, beside);
            QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, on);
        } else {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        }
        if (mouse.startsWith(QLatin1String("double"))) {
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, g->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(g->viewport(), &twice);
            if (list->isVisible())
                QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
        }
        int inputs = 0;
        for (size_t i = seen; i < sb.boxesSeen.size(); ++i)
            inputs += sb.boxesSeen[i].kind == boxes::Request::Input ? 1 : 0;
        QCOMPARE(inputs, asked);
        QCOMPARE(list->isVisible(), !picked);
        QCOMPARE(e.form.fileBox()->text(), picked ? QStringLiteral("2") : QStringLiteral("1"));
        if (!picked)
            QCOMPARE(g->currentIndex(), name);
    }
};

QTEST_MAIN(ResultsUiPanelsTest)
#include "test_results_ui_panels.moc"
