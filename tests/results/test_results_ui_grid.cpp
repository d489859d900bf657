// The detail panel driven offscreen: a laboratory record found, its template chosen by the
// procedure's type, a value typed into the grid and shaped with its normal values, the save
// with the print question, the stored rows, the printed form; Esc drops unsaved edits; F4
// deletes; the detail print of an unpaid record; a grid without a template stores and prints
// nothing.
#include "editor_fixture.h"
#include "results_fixture.h"
#include "test_ui_support.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/keptinput.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/os.h"
#include "results/core/printdata.h"
#include "results/core/lists.h"
#include "results/core/resultgrid.h"
#include "results/core/resultsave.h"
#include "results/ui/detailpanel.h"
#include "results/ui/modetoggle.h"
#include "results/ui/normalvalueeditor.h"
#include "results/ui/resultform.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

const QString M = NormalValuesMark();

using Recorder = test::ReportRecorder;

void addTemplateRow(int t, int nums, const QString& caption, int code, const QString& ender)
{
    db::WriteTx tx(QStringLiteral("tp"), files::Path(files::Db::Pos5));
    tx.exec(QStringLiteral("INSERT INTO {tp}.withadd%1 (nums, fieldz, valuez, formatz, ender) VALUES (?, ?, '', ?, ?)").arg(t),
            {nums, caption, code, ender});
    tx.commit();
}

struct LabEditor : test::ResultsSandbox {
    // storedResult: the record has a saved FASTING BLOOD SUGAR of 5.50.
    explicit LabEditor(bool paid = true, bool templates = true, bool storedResult = false)
    {
        addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("I"), {}, QStringLiteral("ANA REYES, RMT"));
        if (Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind != LoginAnswer::Accepted)
            qFatal("no login");
        RS().ResultKind = KindLab;
        RS().VersionText = QStringLiteral("v1.0");
        RS().MedtechName = QStringLiteral("ANA REYES, RMT");
        RS().PathologistName = QStringLiteral("DR. LIM");
        keys::StaticLabPreview.set(true);
        if (templates) {
            addTemplateRow(20, 0, QStringLiteral("BLOOD CHEMISTRY"), 3, {});
            addTemplateRow(20, 1, QStringLiteral("TRIGLYCERIDES (M):"), 20, QStringLiteral("0.68 - 1.88"));
            addTemplateRow(20, 2, QStringLiteral("TRIGLYCERIDES (F):"), 20, QStringLiteral("0.56 - 1.68"));
            addTemplateRow(20, 9, QStringLiteral("FASTING BLOOD SUGAR"), 20, QStringLiteral("3.90 - 6.10 mmol/L"));
            addTemplateRow(21, 0, QStringLiteral("HEMATOLOGY"), 3, {});
            addTemplateRow(21, 2, QStringLiteral("HEMOGLOBIN"), 1, QStringLiteral("120 - 160 g/L"));
        }
        exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, active) "
                                             "VALUES ('000001', 'FASTING BLOOD SUGAR', 'blood chemistry', 1)"));
        exec(files::Rel(files::Db::PrintDef),
             QStringLiteral("INSERT INTO resultdef (resultnames, reportnames) VALUES ('BLOOD CHEMISTRY', 'labresult.rpt')"));
        addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("FASTING BLOOD SUGAR"));
        exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET paid = ?"), {paid ? 1 : 0});
        if (storedResult)
            exec(test::kLabRes,
                 QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                "VALUES (7, 41, 9, '0FASTING BLOOD SUGAR ', ?, 2026)"),
                 {QString("5.50" + M + "3.90 - 6.10 mmol/L")});
        form = std::make_unique<ResultForm>();
        test::ShowAndFind(*form, QStringLiteral("41"));
    }
    DetailPanel* panel() const { return form->detailPanel(); }
    auto* model() const { return panel()->grid()->model(); }
    int rowOf(int nums) const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->index(r, 2).data().toInt() == nums)
                return r;
        return -1;
    }
    std::vector<db::Row> stored() const
    {
        return rows(test::kLabRes, QStringLiteral("SELECT nums, fieldz, valuez FROM xDetails ORDER BY nums"));
    }
    // The editor's preview grid as it reads, one "caption=value" per row.
    QStringList preview() const
    {
        QStringList shown;
        const QAbstractItemModel* m = form->previewGrid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 0).data().toString() + QLatin1Char('=') + m->index(r, 1).data().toString();
        return shown;
    }
    std::unique_ptr<ResultForm> form;
};

// The normal-value editor opened by F1 on the result grid's row of item 9.
NormalValueEditor* openNormalValues(LabEditor& e)
{
    QTest::keyClick(e.form.get(), Qt::Key_F7);
    DetailPanel* p = e.panel();
    p->grid()->setCurrentIndex(e.model()->index(e.rowOf(9), 1));
    QTest::keyClick(p->grid(), Qt::Key_F1);
    return p->normalValueEditor();
}

}  // namespace

class ResultsUiGridTest : public QObject {
    Q_OBJECT

private slots:
    void laboratoryEndToEnd()
    {
        LabEditor e;
        QVERIFY(e.form->recordShown());
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QVERIFY(p->isVisible());
        QCOMPARE(p->templateNo(), 20);
        QCOMPARE(p->templateName(), QStringLiteral("BLOOD CHEMISTRY"));
        // A female client: the "(M):" row is left out; static mode: blank rows show their normal values.
        QCOMPARE(e.model()->rowCount(), 3);
        QCOMPARE(e.rowOf(1), -1);
        QCOMPARE(e.model()->index(e.rowOf(2), 1).data().toString(), QString(M + "0.56 - 1.68"));
        // An edit of rows 2 to 6 recomputes the LDL row and keeps the current row.
        const QModelIndex trig = e.model()->index(e.rowOf(2), 1);
        p->grid()->setCurrentIndex(trig);
        QVERIFY(e.model()->setData(trig, QStringLiteral("1.1")));
        QCOMPARE(p->grid()->currentIndex().row(), e.rowOf(2));
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(2), 1), QStringLiteral("...")));
        const QModelIndex fbs = e.model()->index(e.rowOf(9), 1);
        QVERIFY(e.model()->setData(fbs, QStringLiteral("5.5")));
        QCOMPARE(fbs.data().toString(), QString("5.50" + M + "3.90 - 6.10 mmol/L"));
        QVERIFY(!e.model()->setData(fbs, QStringLiteral("high")));  // refused: a number row
        QCOMPARE(fbs.data().toString(), QString("5.50" + M + "3.90 - 6.10 mmol/L"));
        p->grid()->setCurrentIndex(fbs);
        QCOMPARE(p->normalValuesLine(), QStringLiteral("Normal Values: 3.90 - 6.10 mmol/L"));

        Recorder rec;
        e.answer(2);  // "No = Output to Screen"
        QTest::keyClick(p->grid(), Qt::Key_F2);
        QVERIFY(e.boxesSeen.back().text.startsWith(QStringLiteral("Result successfully saved.")));
        const auto rows = e.stored();
        QCOMPARE(int(rows.size()), 2);  // static mode keeps the blank row with its normal values
        QCOMPARE(rows[1].text("fieldz"), QStringLiteral("0FASTING BLOOD SUGAR "));
        QCOMPARE(rows[1].text("valuez"), QString("5.50" + M + "3.90 - 6.10 mmol/L"));
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT doctor FROM xRecords")).toString(), QStringLiteral("ANA REYES, RMT"));
        QCOMPARE(int(rec.shown.size()), 1);
        QCOMPARE(rec.shown[0].where, QStringLiteral("preview"));
        QCOMPARE(rec.shown[0].title, QStringLiteral("BLOOD CHEMISTRY Result v1.0        Alt-F4 to Close Window..."));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("5.50")));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("3.90 - 6.10 mmol/L")));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("FASTING BLOOD SUGAR")));
        QVERIFY(p->isVisible());  // the screen output keeps the panel open

        // Esc drops an edit not saved and shows the record again.
        QVERIFY(e.model()->setData(fbs, QStringLiteral("7")));
        QTest::keyClick(p->grid(), Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        QVERIFY(e.form->recordShown());
        QCOMPARE(e.stored()[1].text("valuez"), QString("5.50" + M + "3.90 - 6.10 mmol/L"));
        // Shown again after the save, the record names the server in use where a search names
        // the visit type.
        QVERIFY2(e.form->recordText().contains(QStringLiteral("Type: Local ")), qPrintable(e.form->recordText()));

        // Reopened on the stored result; F4 and Yes delete it.
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        QCOMPARE(e.model()->index(e.rowOf(9), 1).data().toString(), QString("5.50" + M + "3.90 - 6.10 mmol/L"));
        e.answer(1);
        QTest::keyClick(p->grid(), Qt::Key_F4);
        QVERIFY(e.stored().empty());
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT result FROM xRecords")).toString(), QString());
    }

    // The detail tray's caption says what F7 does with the record: encode a new result, edit a
    // stored one; a save and a delete change it at once.
    void detailCaptionFollowsStoredValues()
    {
        LabEditor e;
        QCOMPARE(e.form->trayLabel(2), QStringLiteral("Encode Result = F7"));
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        e.answer(3);  // "Cancel = Exit Without Printing"
        QTest::keyClick(p->grid(), Qt::Key_F2);
        QVERIFY(!p->isVisible());
        QCOMPARE(e.form->trayLabel(2), QStringLiteral("Edit Result = F7"));
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        e.answer(1);
        QTest::keyClick(p->grid(), Qt::Key_F4);
        QVERIFY(e.stored().empty());
        QCOMPARE(e.form->trayLabel(2), QStringLiteral("Encode Result = F7"));
        QTest::keyClick(p->grid(), Qt::Key_Escape);
        QCOMPARE(e.form->trayLabel(2), QStringLiteral("Encode Result = F7"));
    }

    // Ultrasound and 2D echo name the details instead.
    void imagingDetailCaption_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ultrasound, new") << int(KindUltrasound) << false << "Encode Details = F7";
        QTest::newRow("ultrasound, stored") << int(KindUltrasound) << true << "Edit Details = F7";
        QTest::newRow("2D echo, new") << int(KindEcho) << false << "Encode Details = F7";
        QTest::newRow("2D echo, stored") << int(KindEcho) << true << "Edit Details = F7";
    }
    void imagingDetailCaption()
    {
        QFETCH(int, kind);
        QFETCH(bool, stored);
        QFETCH(QString, caption);
        test::ResultsSandbox sb(3);
        sb.addUser(QStringLiteral("sono"), QStringLiteral("pw"), QStringLiteral("IJ"));
        QCOMPARE(int(Login(QStringLiteral("sono"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
        RS().ResultKind = kind;
        const QString rel = tarn::ResultDbPath(kind).mid(sb.server().size());
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("EXAM"));
        if (stored)
            sb.exec(rel, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                        "VALUES (7, 41, 1, 'LIVER ', 'NORMAL', 2026)"));
        ResultForm f;
        test::ShowAndFind(f, QStringLiteral("41"));
        QVERIFY(f.recordShown());
        QCOMPARE(f.trayLabel(2), caption);
    }

    // F1 opens the normal values of the current row; a change is written to the template and
    // the grid's normal-values line shows it once the editor closes.
    void normalValues()
    {
        LabEditor e;
        NormalValueEditor* nv = openNormalValues(e);
        QVERIFY(nv->isVisible());
        DetailPanel* p = e.panel();
        auto* m = nv->grid()->model();
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));  // captions: power users only
        QVERIFY(m->setData(m->index(0, 3), QStringLiteral("4.0 - 6.0 mmol/L")));
        nv->grid()->setCurrentIndex(m->index(0, 2));
        QTest::keyClick(nv->grid(), Qt::Key_Space);  // format 20 -> 30
        QTest::keyClick(nv->grid(), Qt::Key_Escape);
        QVERIFY(!nv->isVisible());
        const auto row = ReadTemplateRows(files::Path(files::Db::Pos5), 20, false).value();
        auto it = std::find_if(row.begin(), row.end(), [](const TemplateRow& r) { return r.nums == 9; });
        QCOMPARE(it->ender, QStringLiteral("4.0 - 6.0 mmol/L"));
        QCOMPARE(it->formatz, 30);
        QCOMPARE(p->normalValuesLine(), QStringLiteral("Normal Values: 4.0 - 6.0 mmol/L"));
    }

    // The normal-value editor's Esc is its close button's key ("... SAVE VALUES AND CLOSE ...
    // = ESC"): a value still being typed in a cell is written, and the editor closes at once.
    // The close button does the same when clicked with a cell open.
    void normalValuesEscSavesTheTypedValue_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Esc") << true;
        QTest::newRow("close button") << false;
    }
    void normalValuesEscSavesTheTypedValue()
    {
        QFETCH(bool, byKey);
        LabEditor e;
        NormalValueEditor* nv = openNormalValues(e);
        QVERIFY(nv->isVisible());
        DetailPanel* p = e.panel();
        QTableView* g = nv->grid();
        QCOMPARE(g->currentIndex().column(), 3);
        g->edit(g->currentIndex());
        QWidget* cell = g->indexWidget(g->currentIndex());
        QVERIFY(cell);
        cell->setFocus();
        auto* line = qobject_cast<QLineEdit*>(cell);
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("4.1 - 5.9"));
        if (byKey)
            QTest::keyClick(line, Qt::Key_Escape);
        else
            nv->findChild<QPushButton*>(QStringLiteral("ResValButt"))->click();
        QVERIFY(!nv->isVisible());
        QVERIFY(p->isVisible());
        const auto rows = ReadTemplateRows(files::Path(files::Db::Pos5), 20, false).value();
        auto it = std::find_if(rows.begin(), rows.end(), [](const TemplateRow& r) { return r.nums == 9; });
        QCOMPARE(it->ender, QStringLiteral("4.1 - 5.9"));
        QCOMPARE(p->normalValuesLine(), QStringLiteral("Normal Values: 4.1 - 5.9"));
        // The result grid's own Esc still leaves the panel.
        QTest::keyClick(p->grid(), Qt::Key_Escape);
        QVERIFY(!p->isVisible());
    }

    // The laboratory's value cell shows its button while it is the current cell: a click where
    // another row's button would be makes that row current and presses nothing, a click on the
    // current cell's button presses it once (a toggle here), a click beside it nothing.
    void valueCellButton_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("pressed");  // the value after one press
        QTest::newRow("yes or no") << 4 << "YES";
        QTest::newRow("non-reactive or reactive") << 5 << "NON-REACTIVE";
    }
    void valueCellButton()
    {
        QFETCH(int, code);
        QFETCH(QString, pressed);
        LabEditor e;
        addTemplateRow(20, 12, QStringLiteral("SCREENING"), code, {});
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        QTableView* g = e.panel()->grid();
        const auto value = [&e] { return e.model()->index(e.rowOf(12), 1); };
        const QString blank = value().data().toString();
        g->setCurrentIndex(e.model()->index(e.rowOf(9), 1));
        QVERIFY(test::cellButtonDrawn(g, g->currentIndex()));
        QVERIFY(!test::cellButtonDrawn(g, value()));
        test::clickCellButton(g, value());
        QCOMPARE(g->currentIndex(), value());
        QCOMPARE(value().data().toString(), blank);
        QVERIFY(test::cellButtonDrawn(g, value()));
        QVERIFY(!test::cellButtonDrawn(g, e.model()->index(e.rowOf(9), 1)));
        test::clickBesideCellButton(g, value());
        QCOMPARE(value().data().toString(), blank);
        test::clickCellButton(g, value());
        QCOMPARE(value().data().toString(), pressed);
    }

    // The normal-value editor's Format column carries a button that steps the code as Space and
    // Insert do; a click beside it only makes the cell current.
    void normalValuesFormatButton()
    {
        LabEditor e;
        NormalValueEditor* nv = openNormalValues(e);
        QVERIFY(nv->isVisible());
        QTableView* g = nv->grid();
        const QModelIndex format = g->model()->index(0, 2);
        QVERIFY(test::cellButtonDrawn(g, format));
        QVERIFY(!test::cellButtonDrawn(g, g->model()->index(0, 3)));
        test::clickBesideCellButton(g, format);
        QCOMPARE(g->currentIndex(), format);
        QCOMPARE(format.data().toString(), QStringLiteral("20"));
        test::clickCellButton(g, format);
        QCOMPARE(format.data().toString(), QStringLiteral("30"));
    }

    // The preview grid beside the record shows what is stored and takes no typing.
    void previewTakesNoTyping()
    {
        LabEditor e(true, true, true);
        QTableView* preview = e.form->previewGrid();
        const QStringList before = e.preview();
        QVERIFY(!before.isEmpty());
        for (int column : {0, 1}) {
            preview->setFocus();
            preview->setCurrentIndex(preview->model()->index(0, column));
            QTest::keyClicks(preview, QStringLiteral("XYZ"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(e.preview(), before);
            QVERIFY(!preview->indexWidget(preview->currentIndex()));
        }
    }

    // The detail tray of an unpaid laboratory record: each request warns and gives a preview
    // without its print button, and a print request still goes to the printer.
    void unpaidDetailPrint_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("where");
        QTest::newRow("print") << int(Qt::Key_F11) << "printer";
        QTest::newRow("preview") << int(Qt::Key_F12) << "preview";
    }
    void unpaidDetailPrint()
    {
        QFETCH(int, key);
        QFETCH(QString, where);
        LabEditor e(false, true, true);
        Recorder rec;
        QTest::keyClick(e.form.get(), Qt::Key(key));
        QCOMPARE(int(rec.shown.size()), 1);
        QCOMPARE(rec.shown[0].where, where);
        QVERIFY(!rec.shown[0].printButton);
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("5.50")));
        QVERIFY(e.lastBoxText().contains(QStringLiteral("not yet fully paid")));
    }

    // Esc leaves the detail panel without saving: the grid, the preview beside the record and
    // every later print hold only what is stored. A record without stored values offers no
    // detail print (its buttons and captions are hidden, F11 and F12 do nothing); one with
    // stored values prints them, not what was typed and left.
    void escDropsWhatWasNotSaved_data()
    {
        QTest::addColumn<bool>("storedResult");
        QTest::newRow("new result") << false;
        QTest::newRow("stored result") << true;
    }
    void escDropsWhatWasNotSaved()
    {
        QFETCH(bool, storedResult);
        LabEditor e(true, true, storedResult);
        const QString fbsStored =
            storedResult ? QStringLiteral("FASTING BLOOD SUGAR =5.50") : QStringLiteral("FASTING BLOOD SUGAR =");
        for (int i : {1, 2}) {
            QCOMPARE(e.form->printButton(i)->isVisible(), storedResult);
            QCOMPARE(e.form->trayLabel(i + 2).isEmpty(), !storedResult);
        }
        QVERIFY(e.preview().contains(fbsStored));
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        p->grid()->setCurrentIndex(e.model()->index(e.rowOf(9), 1));
        QTest::keyClick(p->grid(), '7');
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(e.model()->index(e.rowOf(9), 1).data().toString(), QString("7.00" + M + "3.90 - 6.10 mmol/L"));
        QTest::keyClick(p->grid(), Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        QVERIFY2(e.preview().contains(fbsStored), qPrintable(e.preview().join(QLatin1Char('|'))));
        QCOMPARE(e.form->printButton(1)->isVisible(), storedResult);
        QCOMPARE(e.form->printButton(2)->isVisible(), storedResult);
        for (int key : {Qt::Key_F12, Qt::Key_F11}) {
            Recorder rec;
            QTest::keyClick(e.form.get(), Qt::Key(key));
            QCOMPARE(int(rec.shown.size()), storedResult ? 1 : 0);
            if (storedResult) {
                QVERIFY(rec.shown[0].text.contains(QStringLiteral("5.50")));
                QVERIFY(!rec.shown[0].text.contains(QStringLiteral("7.00")));
            }
            QStringList values;
            for (const db::Row& r : e.stored())
                values << r.text("valuez");
            QVERIFY2(!values.join(QLatin1Char('|')).contains(QStringLiteral("7.00")), qPrintable(values.join(QLatin1Char('|'))));
            QCOMPARE(values.isEmpty(), !storedResult);
        }
    }

    // Workstation A types a value into sequence 41's grid; meanwhile B renumbers 41 to 60 and
    // another client's sequence 42 to 41, or saves values of its own into 41 (the triglycerides
    // and the blood sugar, signing it), or writes another medical technologist into it. A's F2
    // writes nothing (not into the record that took the number, not over B's values) and says
    // so; the panel stays open over the record as it is now, with A's blood sugar and medical
    // technologist kept over it, marked with what is stored now on hover, and the rest as B
    // left it; the focus is back on A's row, and A's second F2 saves.
    void saveOfARecordChangedElsewhere_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<qint64>("seqNow");
        QTest::addColumn<QString>("storedNow");  // the blood sugar as stored now
        QTest::newRow("renumbered") << "renumbered" << qint64(60) << "nothing";
        QTest::newRow("saved by B") << "saved" << qint64(41) << "6.00";
        QTest::newRow("signed by B") << "signed" << qint64(41) << "nothing";
    }
    void saveOfARecordChangedElsewhere()
    {
        QFETCH(QString, writer);
        QFETCH(qint64, seqNow);
        QFETCH(QString, storedNow);
        LabEditor e;
        e.addClient(test::kLabRes, 8, QStringLiteral("REYES"), QStringLiteral("JOSE"), QStringLiteral("MALE"));
        e.addExam(test::kLabRes, 8, 42, 2026, QStringLiteral("FASTING BLOOD SUGAR"));
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        p->grid()->setCurrentIndex(e.model()->index(e.rowOf(9), 1));
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        const QString typed = e.model()->index(e.rowOf(9), 1).data().toString();
        QVERIFY(typed.startsWith(QStringLiteral("5.50")));

        const QString lab = e.path(test::kLabRes);
        if (writer == QLatin1String("renumbered")) {
            QCOMPARE(int(RenumberSequence(lab, 2026, 41, QStringLiteral("60")).status), int(SeqRenumberOutcome::Renumbered));
            QCOMPARE(int(RenumberSequence(lab, 2026, 42, QStringLiteral("41")).status), int(SeqRenumberOutcome::Renumbered));
        } else if (writer == QLatin1String("saved")) {
            SaveRequest b;
            b.templateNo = 20;
            b.fileNo = 7;
            b.seqNo = 41;
            b.year = 2026;
            b.medtechName = QStringLiteral("B MEDTECH");
            b.rows = {{2, QStringLiteral("TRIGLYCERIDES (F):"), QStringLiteral("1.00"), 20, {}},
                      {9, QStringLiteral("FASTING BLOOD SUGAR"), QStringLiteral("6.00"), 20, {}}};
            QVERIFY(SaveStructured(lab, b));
        } else {
            e.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET doctor = 'B MEDTECH' WHERE seqno = 41"));
        }
        const auto before = e.rows(test::kLabRes, QStringLiteral("SELECT fileno, seqno, valuez FROM xDetails ORDER BY rowid"));
        const auto records = e.rows(test::kLabRes, QStringLiteral("SELECT seqno, doctor, result FROM xRecords ORDER BY rowid"));
        e.boxesSeen.clear();
        QTest::keyClick(p->grid(), Qt::Key_F2);
        QCOMPARE(int(e.boxesSeen.size()), 1);
        QVERIFY2(e.lastBoxText().startsWith(QStringLiteral("Sorry, the result of Sequence No. 41 (FASTING BLOOD SUGAR) of "
                                                           "GARCIA, ANA (CRUZ) was changed at another workstation")),
                 qPrintable(e.lastBoxText()));
        QVERIFY2(e.lastBoxText().endsWith(QStringLiteral("\n\n") + ui::KeptInputSentence()), qPrintable(e.lastBoxText()));
        const auto after = e.rows(test::kLabRes, QStringLiteral("SELECT fileno, seqno, valuez FROM xDetails ORDER BY rowid"));
        QCOMPARE(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            QCOMPARE(after[i].text("valuez"), before[i].text("valuez"));
        const auto recordsAfter =
            e.rows(test::kLabRes, QStringLiteral("SELECT seqno, doctor, result FROM xRecords ORDER BY rowid"));
        for (size_t i = 0; i < records.size(); ++i)
            for (const char* c : {"seqno", "doctor", "result"})
                QCOMPARE(recordsAfter[i].text(c), records[i].text(c));
        // The record as it is now, by its number now, under the panel still open.
        QVERIFY(e.form->recordShown());
        QCOMPARE(e.form->record().SeqNo, seqNow);
        QCOMPARE(e.form->seqBox()->text(), QString::number(seqNow));
        QCOMPARE(e.form->record().CurrentFileNo, qint64(7));
        QVERIFY(p->isVisible());
        QVERIFY(!e.form->seqBox()->isEnabled());
        // A's blood sugar kept and marked; B's triglycerides shown as B stored them.
        const QModelIndex sugar = e.model()->index(e.rowOf(9), 1);
        QCOMPARE(sugar.data().toString(), typed);
        QCOMPARE(sugar.data(Qt::BackgroundRole).value<QColor>(), ui::KeptColour());
        QCOMPARE(sugar.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));  // the grid's white reads badly on amber
        QCOMPARE(sugar.data(Qt::ToolTipRole).toString(), ui::KeptTip(storedNow == QLatin1String("nothing") ? QString() : storedNow));
        const QModelIndex triglycerides = e.model()->index(e.rowOf(2), 1);
        QVERIFY(!triglycerides.data(Qt::BackgroundRole).isValid());
        if (writer == QLatin1String("saved"))
            QVERIFY(triglycerides.data().toString().startsWith(QStringLiteral("1.00")));
        // The medical technologist A's save signs with is kept over B's, marked.
        QCOMPARE(ui::IsKept(p->findChild<QLabel*>(QStringLiteral("SigLab2"))), writer != QLatin1String("renumbered"));
        QVERIFY(p->signatoryLine().startsWith(QStringLiteral("ANA REYES, RMT")));
        // Back at work: the focus on A's row, and F2 saves over the record as it is now.
        QCOMPARE(QApplication::focusWidget(), p->grid());
        QCOMPARE(p->grid()->currentIndex().row(), e.rowOf(9));
        e.answer(3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY2(e.lastBoxText().startsWith(QStringLiteral("Result successfully saved.")), qPrintable(e.lastBoxText()));
        QVERIFY(!sugar.data(Qt::BackgroundRole).isValid());
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT valuez FROM xDetails WHERE seqno = ? AND nums = 9"), {seqNow})
                     .toString()
                     .left(4),
                 QStringLiteral("5.50"));
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT doctor FROM xRecords WHERE fileno = 7")).toString(),
                 QStringLiteral("ANA REYES, RMT"));
        if (writer == QLatin1String("saved"))
            QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT valuez FROM xDetails WHERE nums = 2")).toString().left(4),
                     QStringLiteral("1.00"));
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT doctor FROM xRecords WHERE fileno = 8")).toString(), QString());
    }

    // A change elsewhere that the save does not rely on (a sale after the client's birthday
    // re-copies the age; an information save of another examination; the client's name
    // corrected) refuses nothing: A's values are saved at the first F2.
    void saveAfterAChangeItDoesNotRelyOn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("age re-copied by a sale") << "UPDATE xControls SET age = '36' WHERE fileno = 7";
        QTest::newRow("name corrected") << "UPDATE xControls SET lastname = 'GARCIA-CRUZ' WHERE fileno = 7";
        QTest::newRow("remarks written") << "UPDATE xRecords SET result = 'SEE ATTACHED' WHERE seqno = 41";
    }
    void saveAfterAChangeItDoesNotRelyOn()
    {
        QFETCH(QString, sql);
        LabEditor e;
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        e.exec(test::kLabRes, sql);
        e.boxesSeen.clear();
        e.answer(3);
        QTest::keyClick(p->grid(), Qt::Key_F2);
        QCOMPARE(int(e.boxesSeen.size()), 1);
        QVERIFY2(e.lastBoxText().startsWith(QStringLiteral("Result successfully saved.")), qPrintable(e.lastBoxText()));
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT valuez FROM xDetails WHERE nums = 9")).toString().left(4),
                 QStringLiteral("5.50"));
    }

    // B removed the examination while A typed: A's F2 writes nothing, offers A's values for
    // copying, closes the panel and shows that there is no record; the focus is in the
    // sequence box and the buttons of a record rest.
    void saveOfARecordRemovedElsewhere()
    {
        LabEditor e;
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        e.exec(test::kLabRes, QStringLiteral("DELETE FROM xRecords WHERE seqno = 41"));
        e.boxesSeen.clear();
        QTest::keyClick(p->grid(), Qt::Key_F2);
        QCOMPARE(int(e.boxesSeen.size()), 1);
        const boxes::Request& offer = e.boxesSeen.back();
        QCOMPARE(int(offer.kind), int(boxes::Request::Information));
        QVERIFY2(offer.text.contains(QStringLiteral("is no longer there")), qPrintable(offer.text));
        QCOMPARE(offer.input, QStringLiteral("FASTING BLOOD SUGAR: 5.50"));
        QCOMPARE(int(e.stored().size()), 0);
        QVERIFY(!p->isVisible());
        QVERIFY(!e.form->recordShown());
        QCOMPARE(QApplication::focusWidget(), e.form->seqBox());
        QVERIFY(!e.form->actionButton(1)->isEnabled());
        QVERIFY(!e.form->actionButton(2)->isEnabled());
    }

    // B writes another medical technologist into sequence 41 while A types, so A's F2 is
    // refused; then, as the editor reads the record again to show it as it is now, B removes
    // 41's examination and puts another client's in, taking its row id, its number or both.
    // The editor shows no record: A is told it is no longer there and offered A's values for
    // copying; nothing is written into B's examination, then or at A's next F2.
    void recordReplacedAsItIsShownAgain_data() { test::ResultsSandbox::replacementCases(); }
    void recordReplacedAsItIsShownAgain()
    {
        QFETCH(QString, takes);
        LabEditor e;
        e.addClient(test::kLabRes, 8, QStringLiteral("REYES"), QStringLiteral("JOSE"), QStringLiteral("MALE"));
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        p->grid()->setCurrentIndex(e.model()->index(e.rowOf(9), 1));
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        const qint64 shownRow = e.value(test::kLabRes, QStringLiteral("SELECT rowid FROM xRecords WHERE seqno = 41")).toLongLong();
        e.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET doctor = 'B MEDTECH' WHERE seqno = 41"));
        bool replaced = false;
        e.form->setBeforeRecordAsNow([&] {
            if (replaced)
                return;
            replaced = true;
            e.replaceExamination(test::kLabRes, shownRow, takes, QStringLiteral("FASTING BLOOD SUGAR"));
        });
        e.boxesSeen.clear();
        QTest::keyClick(p->grid(), Qt::Key_F2);
        QVERIFY(replaced);
        const qint64 bRow = e.value(test::kLabRes, QStringLiteral("SELECT rowid FROM xRecords WHERE fileno = 8")).toLongLong();
        QCOMPARE(bRow == shownRow, takes != QLatin1String("number"));
        QCOMPARE(int(e.boxesSeen.size()), 1);
        const boxes::Request& offer = e.boxesSeen.back();
        QCOMPARE(int(offer.kind), int(boxes::Request::Information));
        QVERIFY2(offer.text.startsWith(QStringLiteral("Sorry, the result of Sequence No. 41 (FASTING BLOOD SUGAR) of "
                                                      "GARCIA, ANA (CRUZ) is no longer there")),
                 qPrintable(offer.text));
        QVERIFY2(!offer.text.contains(QStringLiteral("was changed at another workstation")), qPrintable(offer.text));
        QCOMPARE(offer.input, QStringLiteral("FASTING BLOOD SUGAR: 5.50"));
        QVERIFY(!p->isVisible());
        QVERIFY(!e.form->recordShown());
        QCOMPARE(QApplication::focusWidget(), e.form->seqBox());
        // A's next F2 stores nothing on B's examination either.
        e.answer(3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(int(e.stored().size()), 0);
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT doctor FROM xRecords WHERE fileno = 8")).toString(), QString());
    }

    // The date of result encoding changed at B while A's panel is open: A's date is refused,
    // asked again preset with what A typed and naming the date stored now; A's grid values
    // stay; confirmed, it is written.
    void encodingDateOfARecordChangedElsewhere()
    {
        LabEditor e;
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        e.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET dates = '2026-03-12' WHERE seqno = 41"));
        e.answerInput(QStringLiteral("03/15/2026"));
        e.answer(0);
        e.answerInput(QStringLiteral("03/15/2026"));
        e.boxesSeen.clear();
        p->arrowLabel(8)->click();
        QCOMPARE(int(e.boxesSeen.size()), 3);
        QVERIFY(e.boxesSeen[1].text.contains(QStringLiteral("was changed at another workstation")));
        QCOMPARE(e.boxesSeen[2].input, QStringLiteral("03/15/2026"));
        QVERIFY2(e.boxesSeen[2].text.endsWith(QStringLiteral("Current Value is March 12, 2026.")),
                 qPrintable(e.boxesSeen[2].text));
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT dates FROM xRecords")).toString(), QStringLiteral("2026-03-15"));
        QVERIFY(p->isVisible());
        QVERIFY(e.model()->index(e.rowOf(9), 1).data().toString().startsWith(QStringLiteral("5.50")));
    }

    // The detail tray's print stores the record's values before it prints. After B stored a
    // value of its own it is refused and said, nothing prints, and the editor shows the record
    // as it is now; after a sale re-copied the client's age it prints.
    void trayPrintOfARecordChangedElsewhere_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::newRow("value stored by B") << "UPDATE xDetails SET valuez = '6.00' WHERE nums = 9" << true;
        QTest::newRow("age re-copied by a sale") << "UPDATE xControls SET age = '36' WHERE fileno = 7" << false;
    }
    void trayPrintOfARecordChangedElsewhere()
    {
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        LabEditor e(true, true, true);
        Recorder rec;
        e.exec(test::kLabRes, sql);
        e.boxesSeen.clear();
        QTest::keyClick(e.form.get(), Qt::Key_F11);
        QCOMPARE(int(rec.shown.size()), refused ? 0 : 1);
        if (!refused)
            return;
        QCOMPARE(int(e.boxesSeen.size()), 1);
        QVERIFY2(e.lastBoxText().startsWith(QStringLiteral("Sorry, the result of Sequence No. 41 (FASTING BLOOD SUGAR) of "
                                                           "GARCIA, ANA (CRUZ) was changed at another workstation")),
                 qPrintable(e.lastBoxText()));
        QCOMPARE(e.value(test::kLabRes, QStringLiteral("SELECT valuez FROM xDetails WHERE nums = 9")).toString(),
                 QStringLiteral("6.00"));
        QVERIFY2(e.preview().contains(QStringLiteral("FASTING BLOOD SUGAR =6.00")), qPrintable(e.preview().join(QLatin1Char('|'))));
        QVERIFY(e.form->recordShown());
        // Printed again, the record as it is now prints.
        QTest::keyClick(e.form.get(), Qt::Key_F11);
        QCOMPARE(int(rec.shown.size()), 1);
    }

    // A laboratory print of a picture section with the ID picture locks the detail tray's print
    // buttons while the clearing countdown runs.
    void pictureCountdown()
    {
        LabEditor e(true, true, true);
        keys::ResultPictures.set(true);
        Recorder rec;
        QTest::keyClick(e.form.get(), Qt::Key_F11);
        QCOMPARE(int(rec.shown.size()), 1);
        QCOMPARE(rec.shown[0].where, QStringLiteral("printer"));
        QVERIFY(e.panel()->countdownRunning());
        QVERIFY(!e.form->printButton(1)->isEnabled());
        QVERIFY(!e.form->printButton(2)->isEnabled());
        QVERIFY(QFileInfo::exists(os::DummyDir() + kIdPictureFile));
    }

    // No template at all: the detail print neither deletes the stored values nor prints.
    void emptyTemplate()
    {
        LabEditor e(true, false);
        e.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                             "VALUES (7, 41, 2, '0KEPT ', 'kept', 2026)"));
        Recorder rec;
        QTest::keyClick(e.form.get(), Qt::Key_F11);
        QVERIFY(rec.shown.empty());
        QCOMPARE(int(e.stored().size()), 1);
        QVERIFY(!e.lastBoxText().isEmpty());
    }

    void enterWritesAndMoves_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("window active") << true;
        // Under a window manager whose focus follows the pointer the keys reach the window's
        // focused cell while no window is active.
        QTest::newRow("window not active") << false;
    }

    // Typing into a cell and pressing Enter writes the value and moves to the next row; a
    // refused value keeps the row for a correction.
    void enterWritesAndMoves()
    {
        QFETCH(bool, active);
        LabEditor e;
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QWidget other;
        if (!active) {
            other.show();
            QApplication::setActiveWindow(&other);
        }
        QCOMPARE(p->grid()->currentIndex().row(), e.rowOf(2));
        const auto keys = [p] { return p->window()->focusWidget(); };
        // The first key opens the cell's editor, the rest go into it.
        auto type = [p, keys](const QString& text) {
            QTest::keyClick(p->grid(), text.at(0).toLatin1());
            QTest::keyClicks(keys(), text.mid(1));
        };
        type(QStringLiteral("1.1"));
        QTest::keyClick(keys(), Qt::Key_Return);
        QCOMPARE(e.model()->index(e.rowOf(2), 1).data().toString(), QString("1.10" + M + "0.56 - 1.68"));
        QCOMPARE(p->grid()->currentIndex().row(), e.rowOf(9));
        type(QStringLiteral("high"));
        QTest::keyClick(keys(), Qt::Key_Return);
        QCOMPARE(p->grid()->currentIndex().row(), e.rowOf(9));
        QCOMPARE(e.model()->index(e.rowOf(9), 1).data().toString(), QString(M + "3.90 - 6.10 mmol/L"));
        type(QStringLiteral("5.5"));
        QTest::keyClick(keys(), Qt::Key_Enter);
        QCOMPARE(e.model()->index(e.rowOf(9), 1).data().toString(), QString("5.50" + M + "3.90 - 6.10 mmol/L"));
    }

    // A row the user cannot type in (the title, a group heading, the YES and REACTIVE toggles)
    // takes typed text as nothing: the keys never move the cursor to another row whose value
    // starts with them, Enter moves on as always, and no row's value changes. The toggles
    // still answer Insert.
    void typingOnLockedRows()
    {
        LabEditor e;
        addTemplateRow(20, 10, QStringLiteral("LIPID PROFILE"), 3, {});
        addTemplateRow(20, 11, QStringLiteral("CREATININE"), 1, {});
        addTemplateRow(20, 12, QStringLiteral("FASTING"), 4, {});
        addTemplateRow(20, 13, QStringLiteral("HBsAg"), 5, {});
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        auto* m = e.model();
        QVERIFY(m->setData(m->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        QVERIFY(m->setData(m->index(e.rowOf(11), 1), QStringLiteral("80")));
        p->grid()->setCurrentIndex(m->index(e.rowOf(12), 1));
        QTest::keyClick(p->grid(), Qt::Key_Insert);
        QCOMPARE(m->index(e.rowOf(12), 1).data().toString(), QStringLiteral("YES"));

        auto values = [&e] {
            QStringList shown;
            for (int r = 0; r < e.model()->rowCount(); ++r)
                shown << e.model()->index(r, 1).data().toString();
            const auto stored = ReadTemplateRows(files::Path(files::Db::Pos5), 20, false).value();
            for (const TemplateRow& row : stored)
                shown << QString::number(row.nums) + QLatin1Char('=') + row.valuez;
            return shown;
        };
        const QStringList before = values();
        // Each key goes where the keyboard is, as a user's would.
        auto type = [](const QString& text) {
            for (const QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        for (int nums : {0, 10, 12, 13}) {
            for (const QString& text : {QStringLiteral("8.0"), QStringLiteral("5.2"), QStringLiteral("y")}) {
                p->grid()->setFocus();
                p->grid()->setCurrentIndex(m->index(e.rowOf(nums), 1));
                type(text);
                QVERIFY2(values() == before, qPrintable(QStringLiteral("row %1, typed %2").arg(nums).arg(text)));
                QVERIFY(p->grid()->currentIndex().row() != e.rowOf(nums));  // Enter moved on
            }
        }
    }

    // When the preview of a saved result closes, the keyboard is back in the editor, in the
    // grid it was typed in, without a click.
    void keyboardBackAfterPreview()
    {
        LabEditor e;
        report::ui::Install();
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QVERIFY(e.model()->setData(e.model()->index(e.rowOf(9), 1), QStringLiteral("5.5")));
        p->grid()->setFocus();
        e.answer(2);  // "No = Output to Screen"
        QTest::keyClick(p->grid(), Qt::Key_F2);
        QWidget* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "ReportPreview")
                preview = w;
        QVERIFY(preview);
        preview->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), preview);
        preview->close();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(e.form.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p->grid()));
        report::ClearPresenter(report::Destination::Preview);
        report::ClearPresenter(report::Destination::Printer);
    }

    // The preview grid's toggle changes the mode the detail panel works in, stores it, and
    // reloads the template: a blank row of a static template keeps its normal values only in
    // static mode. While the detail panel is open it rests and the panel's own toggle acts;
    // both always show the same mode.
    void previewModeToggle()
    {
        LabEditor e;
        DetailPanel* p = e.panel();
        ModeToggle* preview = p->previewModeToggle();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        const QString fbsStatic = M + QStringLiteral("3.90 - 6.10 mmol/L");
        auto fbs = [] {
            return db::Connection::open(files::Path(files::Db::Pos5), true)
                .value(QStringLiteral("SELECT valuez FROM withadd20 WHERE nums = 9"))
                .toString();
        };
        QCOMPARE(preview->label()->text(), QStringLiteral("Static"));
        QCOMPARE(fbs(), fbsStatic);

        QTest::mouseClick(preview->label(), Qt::LeftButton);
        QCOMPARE(p->mode(), int(ModeDynamic));
        QVERIFY(!keys::StaticLabPreview.get());
        QCOMPARE(p->modeToggle()->label()->text(), QStringLiteral("Dynamic"));
        QCOMPARE(preview->label()->text(), QStringLiteral("Dynamic"));
        QCOMPARE(fbs(), QString());

        QTest::keyClick(e.form.get(), Qt::Key_F7);
        QVERIFY(p->isVisible());
        preview->button()->click();  // the search is disabled under the open panel
        QCOMPARE(p->mode(), int(ModeDynamic));
        QTest::mouseClick(p->modeToggle(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(p->mode(), int(ModeStatic));
        QVERIFY(keys::StaticLabPreview.get());
        QCOMPARE(preview->label()->text(), QStringLiteral("Static"));
        QCOMPARE(e.model()->index(e.rowOf(9), 1).data().toString(), fbsStatic);
    }

    // The preview grid's toggle sits in the heading row beside the "Result" heading and never
    // covers it, whatever the window's width.
    void previewToggleBesideItsHeading()
    {
        LabEditor e;
        ModeToggle* toggle = e.panel()->previewModeToggle();
        auto* grid = e.form->previewGrid();
        QHeaderView* head = grid->horizontalHeader();
        for (int width : {860, 1000, 1200, 1366}) {
            e.form->resize(width, e.form->height());
            QApplication::processEvents();
            QVERIFY(toggle->isVisible());
            // Where the header draws the heading's text, as a user sees it.
            QStyleOptionHeader o;
            o.initFrom(head);
            o.rect = QRect(head->sectionViewportPosition(1), 0, head->sectionSize(1), head->height());
            o.section = 1;
            o.text = QStringLiteral("Result");
            o.textAlignment = head->defaultAlignment();
            QFont bold = head->font();
            bold.setBold(true);
            const QRect label = head->style()->subElementRect(QStyle::SE_HeaderLabel, &o, head);
            const QRect text = QStyle::alignedRect(head->layoutDirection(), o.textAlignment,
                                                   QFontMetrics(bold).size(0, o.text), label);
            const QRect heading(head->viewport()->mapTo(e.form.get(), text.topLeft()), text.size());
            const QRect row(head->viewport()->mapTo(e.form.get(), QPoint(0, 0)), head->viewport()->size());
            const QRect shown(toggle->parentWidget()->mapTo(e.form.get(), toggle->pos()), toggle->size());
            const QString at = QStringLiteral("width %1: heading %2,%3 %4x%5, toggle %6,%7 %8x%9")
                                   .arg(width).arg(heading.x()).arg(heading.y()).arg(heading.width()).arg(heading.height())
                                   .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
            QVERIFY2(!shown.intersects(heading), qPrintable(at));
            QVERIFY2(shown.left() > heading.right() && shown.top() >= row.top() && shown.bottom() <= row.bottom(), qPrintable(at));
        }
    }

    // Esc in an open cell editor cancels that edit alone: the panel and the editor stay, and
    // what was typed before it is kept. The next Esc leaves the panel, the one after closes
    // the editor.
    void escInACellEditorCancelsOnlyTheEdit()
    {
        LabEditor e;
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        QCOMPARE(p->grid()->currentIndex().row(), e.rowOf(2));
        QTest::keyClick(p->grid(), '1');
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QString typed = "1.10" + M + "0.56 - 1.68";
        QCOMPARE(e.model()->index(e.rowOf(2), 1).data().toString(), typed);
        QCOMPARE(p->grid()->currentIndex().row(), e.rowOf(9));
        QTest::keyClick(p->grid(), 'K');
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("I"));
        QApplication::processEvents();  // the editor settles as it does before a user's next key
        QVERIFY(QApplication::focusWidget() != p->grid() && p->grid()->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(e.form->isVisible());
        QVERIFY(p->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p->grid()));
        QCOMPARE(e.model()->index(e.rowOf(9), 1).data().toString(), QString(M + "3.90 - 6.10 mmol/L"));
        QCOMPARE(e.model()->index(e.rowOf(2), 1).data().toString(), typed);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        QVERIFY(e.form->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!e.form->isVisible());
    }

    // The preview grid's toggle belongs to the preview: the open detail panel is drawn over
    // it, also after another template was chosen there.
    void previewToggleUnderTheOpenPanel()
    {
        LabEditor e;
        DetailPanel* p = e.panel();
        QWidget* toggle = p->previewModeToggle();
        // True when a is drawn over b where they meet: the branches of their nearest common
        // parent are stacked so.
        auto over = [](const QWidget* a, const QWidget* b) {
            for (const QWidget* x = a; x->parentWidget(); x = x->parentWidget())
                for (const QWidget* y = b; y->parentWidget(); y = y->parentWidget())
                    if (x->parentWidget() == y->parentWidget()) {
                        const QObjectList& order = x->parentWidget()->children();
                        return order.indexOf(x) > order.indexOf(y);
                    }
            return false;
        };
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        QVERIFY(p->isVisible() && toggle->isVisible());
        QVERIFY(over(p, toggle));
        QComboBox* list = p->templateList();
        const int hematology = list->findText(QStringLiteral("HEMATOLOGY"));
        QVERIFY(hematology >= 0);
        list->setCurrentIndex(hematology);
        emit list->activated(hematology);
        QCOMPARE(p->templateNo(), 21);
        QApplication::processEvents();
        QVERIFY(toggle->isVisible());
        QVERIFY(over(p, toggle));
        QVERIFY(!over(toggle, p));
    }

    // The open panel is dragged by its background; it never goes above the window's top,
    // keeps its place while its grid reloads, and opens centred again.
    void panelDrags()
    {
        LabEditor e;
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        DetailPanel* p = e.panel();
        const QPoint start = p->pos();
        auto mouse = [p](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent ev(type, at, p->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                           Qt::NoModifier);
            QApplication::sendEvent(p, &ev);
        };
        mouse(QEvent::MouseButtonPress, QPoint(4, 40), Qt::LeftButton);
        mouse(QEvent::MouseMove, QPoint(34, 60), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(34, 60), Qt::NoButton);
        QCOMPARE(p->pos(), start + QPoint(30, 20));
        mouse(QEvent::MouseMove, QPoint(80, 80), Qt::NoButton);  // no drag once released
        QCOMPARE(p->pos(), start + QPoint(30, 20));

        mouse(QEvent::MouseButtonPress, QPoint(4, 40), Qt::LeftButton);
        mouse(QEvent::MouseMove, QPoint(14, -2000), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(14, -2000), Qt::NoButton);
        QCOMPARE(p->pos(), start + QPoint(40, 20));

        p->toggleMode();  // reloads the grid
        QCOMPARE(p->pos(), start + QPoint(40, 20));
        QTest::keyClick(p->grid(), Qt::Key_Escape);
        QTest::keyClick(e.form.get(), Qt::Key_F7);
        QCOMPARE(p->pos(), start);
    }
};

QTEST_MAIN(ResultsUiGridTest)
#include "test_results_ui_grid.moc"
