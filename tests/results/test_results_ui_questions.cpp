// Every question the result editor asks in the platform's question box, driven to its box:
// the answer Enter gives (No where Yes deletes the stored result or a template, or overwrites
// a template), and that Enter on the delete question deletes nothing.
#include "editor_fixture.h"
#include "results_fixture.h"
#include "test_ui_support.h"

#include "framework/files.h"
#include "framework/settingkeys.h"
#include "results/core/session.h"
#include "results/ui/detailpanel.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/poppanel.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

// Adds the user "medtech" to the sandbox, requires that logging in with its password is accepted,
// then sets the result kind the editor works on. A failed QCOMPARE returns from this helper only,
// not from the test that called it.
void login(test::ResultsSandbox& sb, int kind)
{
    sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"), {}, QStringLiteral("ANA REYES, RMT"));
    QCOMPARE(int(Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
    RS().ResultKind = kind;
}

// Sends one key press to w, or to whichever widget has focus when w is null. Callers pass Qt::Key
// values as plain ints.
void key(QWidget* w, int k)
{
    QTest::keyClick(w ? w : QApplication::focusWidget(), Qt::Key(k));
}

// Writes one row of template t (table withadd<t>) in its own committed transaction on the Pos5
// database. Its valuez is always empty.
void addTemplateRow(int t, int nums, const QString& caption, int code, const QString& ender)
{
    db::WriteTx tx(QStringLiteral("tp"), files::Path(files::Db::Pos5));
    tx.exec(QStringLiteral("INSERT INTO {tp}.withadd%1 (nums, fieldz, valuez, formatz, ender) VALUES (?, ?, '', ?, ?)").arg(t),
            {nums, caption, code, ender});
    tx.commit();
}

// A laboratory record with its template, found in the editor.
void labRecord(test::ResultsSandbox& sb)
{
    // Template 20 gets a caption row (nums 0, code 3) and the sugar item (nums 9, code 20, with
    // its range). The exam then names that same item for client 7, seq 41, year 2026.
    login(sb, KindLab);
    addTemplateRow(20, 0, QStringLiteral("BLOOD CHEMISTRY"), 3, {});
    addTemplateRow(20, 9, QStringLiteral("FASTING BLOOD SUGAR"), 20, QStringLiteral("3.90 - 6.10 mmol/L"));
    sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, active) "
                                            "VALUES ('000001', 'FASTING BLOOD SUGAR', 'blood chemistry', 1)"));
    sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
    sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("FASTING BLOOD SUGAR"));
}

// One stored value of the record.
void storedResult(const test::ResultsSandbox& sb)
{
    // The value row carries the keys labRecord gave (fileno 7, seqno 41, nums 9, year 2026), so it
    // belongs to that record's item. The record's result is then set to the completed text that
    // the delete test later checks is kept.
    sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                          "VALUES (7, 41, 9, '0FASTING BLOOD SUGAR ', '5.50', 2026)"));
    sb.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET result = 'ENCODING OF RESULT COMPLETED.'"));
}

}  // namespace

class ResultsUiQuestionsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the screen to drive, the text the asked box is found by afterwards, and the
    // button its defaultButton must name.
    void questionsOfTheEditor_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("enterAnswers");  // 1 Yes, 2 No
        QTest::newRow("result grid: delete the result") << "delete"
                                                        << "Do you really want to Delete current result values?" << 2;
        QTest::newRow("result grid: save, then print") << "save"
                                                       << "Result successfully saved." << 2;
        QTest::newRow("result grid: edit every normal value") << "normals"
                                                              << "Do you really want to EDIT Order, Caption," << 1;
        QTest::newRow("search: the other server") << "server"
                                                  << "Do you wanna try searching the LOCAL Server?" << 1;
        QTest::newRow("templates: overwrite a key") << "overwrite"
                                                    << "already existed. Overwrite with this one?" << 2;
        QTest::newRow("templates: delete a key") << "forget"
                                                 << "Do you really want to delete Control Key..." << 2;
        QTest::newRow("ultrasound: the report's layout") << "layout"
                                                         << "Yes = Standard Sonographic Report..." << 1;
    }
    // The template and layout rows drive the narrative editor on a sandbox built with 3; the
    // others use 2. Whatever path asks, the matching box must exist, default to enterAnswers and
    // show no warning sign.
    void questionsOfTheEditor()
    {
        QFETCH(QString, screen);
        QFETCH(QString, question);
        QFETCH(int, enterAnswers);
        const bool narrative =
            screen == QLatin1String("overwrite") || screen == QLatin1String("forget") || screen == QLatin1String("layout");
        test::ResultsSandbox sb(narrative ? 3 : 2);
        // The exam exists on the offline copy only, so searching seq 41 finds nothing on the
        // server and the editor asks about the local one.
        if (screen == QLatin1String("server")) {
            sb.makeOfflineCopy();
            login(sb, KindLab);
            sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
            sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));  // on the local copy only
            ResultForm f;
            f.show();
            QApplication::setActiveWindow(&f);
            QVERIFY(QTest::qWaitForWindowActive(&f));
            f.seqBox()->setText(QStringLiteral("41"));
            key(f.seqBox(), Qt::Key_Return);
        } else if (!narrative) {
            labRecord(sb);
            storedResult(sb);
            RS().PowerUser = true;
            ResultForm f;
            test::ShowAndFind(f, QStringLiteral("41"));
            // F7 opens the detail panel, and its grid takes the keys. F4 asks the delete, F2 saves
            // and F10 asks to edit the normal values.
            key(&f, Qt::Key_F7);
            DetailPanel* p = f.detailPanel();
            QVERIFY(p->isVisible());
            const int k = screen == QLatin1String("delete") ? Qt::Key_F4
                          : screen == QLatin1String("save") ? Qt::Key_F2
                                                            : Qt::Key_F10;
            // The queued 3 goes to the first box the save shows, so the print step ends without
            // printing. The scripted box still records every question asked.
            if (screen == QLatin1String("save"))
                sb.answer(3);  // Cancel = Exit Without Printing
            key(p->grid(), k);
        } else {
            const int kind = screen == QLatin1String("layout") ? KindUltrasound : KindXray;
            login(sb, kind);
            // addExam and exec take paths under the server folder, so the kind's result database
            // is cut down to its part past the server's path.
            const QString rel = tarn::ResultDbPath(kind).mid(sb.server().size());
            sb.addExam(rel, 7, 41, 2026, QStringLiteral("EXAM"));
            if (screen == QLatin1String("forget"))
                sb.exec(rel,
                        QStringLiteral("INSERT INTO yTemplate (controlno, result) VALUES ('CHEST NORMAL', 'Lungs are clear.')"));
            ResultForm f;
            test::ShowAndFind(f, QStringLiteral("41"));
            NarrativePanel* panel = f.narrativePanel();
            // The imaging print is replaced by a no-op, so the layout row's F2 prints nothing.
            panel->setImagingPrint([](int, int) {});
            key(QApplication::focusWidget(), Qt::Key_F6);
            QVERIFY(panel->isVisible());
            panel->resultText()->setPlainText(QStringLiteral("FINDINGS"));
            // The two keys differ only in case. The second save finds the first one stored and
            // asks to overwrite it.
            if (screen == QLatin1String("overwrite")) {
                // The key just saved, saved again.
                sb.answerInput(QStringLiteral("chest normal"));
                QTest::mouseClick(panel->templateButton(0), Qt::LeftButton);
                sb.answerInput(QStringLiteral("CHEST NORMAL"));
                QTest::mouseClick(panel->templateButton(0), Qt::LeftButton);
            } else if (screen == QLatin1String("forget")) {
                QTest::mouseClick(panel->templateButton(1), Qt::LeftButton);
                QVERIFY(panel->popup()->isVisible());
                key(panel->popup()->grid(), Qt::Key_F4);
            } else {
                // The queued 1 answers the first box F2 shows; the layout question is looked up
                // afterwards by its text.
                sb.answer(1);  // Yes = Output to Printer
                key(panel->resultText(), Qt::Key_F2);
            }
        }
        // When no recorded box matches the question, the failure message shows the text of the
        // last box asked.
        const boxes::Request* r = sb.lastQuestion(question);
        QVERIFY2(r, qPrintable(sb.lastBoxText()));
        QCOMPARE(r->defaultButton, enterAnswers);
        QVERIFY(!r->warningSign);
    }

    // Enter on the real delete question, as a hurried user presses it, keeps the stored result.
    void enterOnTheDeleteQuestionKeepsTheResult()
    {
        test::ResultsSandbox sb;
        labRecord(sb);
        storedResult(sb);
        ResultForm f;
        test::ShowAndFind(f, QStringLiteral("41"));
        key(&f, Qt::Key_F7);
        DetailPanel* p = f.detailPanel();
        QVERIFY(p->isVisible());
        // From here the real QMessageBox opens. The watch records its text and presses Return on
        // its focused button, as a user hitting Enter would.
        boxes::ClearScript();  // the real box from here on
        QString asked;
        test::ModalWatch watch([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked = box->text();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        key(p->grid(), Qt::Key_F4);
        // endsWith is used because the box's text may carry more before the question itself.
        QVERIFY(asked.endsWith(QStringLiteral("Do you really want to Delete current result values?")));
        QVERIFY(!QApplication::activeModalWidget());
        // Both the value row and the record's completed text remain, so Enter chose No.
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xDetails")).toInt(), 1);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT result FROM xRecords")).toString(),
                 QStringLiteral("ENCODING OF RESULT COMPLETED."));
    }
};

// QTEST_MAIN supplies main, which runs every private slot, each data-driven one once per row.
QTEST_MAIN(ResultsUiQuestionsTest)
#include "test_results_ui_questions.moc"
