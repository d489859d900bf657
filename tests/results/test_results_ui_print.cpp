// The result program's print road as the editor drives it: where a laboratory and an imaging
// result go (printer, preview, with or without the print button), the paid rule, the
// NORESULT fallback for a missing report file, the window titles, and failures shown.
#include "editor_fixture.h"
#include "support/printanswer.h"
#include "results_fixture.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "platform/os.h"
#include "results/core/search.h"
#include "results/ui/detailpanel.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/resultform.h"
#include "results/ui/resultprint.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

const QString kMark = QString(25, QLatin1Char(' ')) + QChar(0x00B0);

using Recorder = test::ReportRecorder;

struct LabCase : test::ResultsSandbox {
    explicit LabCase(bool paid, int startArg = 2) : test::ResultsSandbox(startArg)
    {
        RS().ResultKind = startArg == 2 ? KindLab : KindXray;
        RS().VersionText = QStringLiteral("v1.0");
        G().PrintDefDb = files::Path(files::Db::PrintDef);  // as the login's choice of copy sets it
        const QString rel = startArg == 2 ? test::kLabRes : test::kXrayRes;
        addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        addExam(rel, 7, 41, 2026, QStringLiteral("CBC"), QStringLiteral("CHECK-UP"), QStringLiteral("Normal heart."));
        exec(rel, QStringLiteral("UPDATE xRecords SET paid = ?"), {paid ? 1 : 0});
        exec(rel, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                 "VALUES (7, 41, 3, '1HEMOGLOBIN ', ?, 2026)"),
             {QStringLiteral("135.00") + kMark + QStringLiteral("120-160 g/L")});
        exec(files::Rel(files::Db::PrintDef),
             QStringLiteral("INSERT INTO resultdef (resultnames, reportnames) VALUES ('HEMATOLOGY', 'labresult.rpt'), "
                            "('HEMATOLOGYD', 'labresult.rpt'), ('SEROLOGY', 'serology-missing.rpt')"));
        SearchContext ctx;
        ctx.laboratory = startArg == 2;
        ctx.resultKind = RS().ResultKind;
        ctx.workDate = QDate(2026, 3, 14);
        record = FindRecord(path(rel), 2026, 41, ctx).value().value();
    }
    RecordView record;
};

// A sonologist logged in to the radiology program, an ultrasound record of GARCIA, ANA (file 7,
// sequence 41) with its narrative result (none: its narrative side never saved), and the editor
// showing it.
struct UltrasoundCase : test::ResultsSandbox {
    explicit UltrasoundCase(const QString& result) : test::ResultsSandbox(3)
    {
        addUser(QStringLiteral("sono"), QStringLiteral("pw"), QStringLiteral("IJ"), {}, QStringLiteral("BEN CRUZ, RSON"));
        if (Login(QStringLiteral("sono"), QStringLiteral("pw")).kind != LoginAnswer::Accepted)
            qFatal("no login");
        RS().ResultKind = KindUltrasound;
        rel = tarn::ResultDbPath(KindUltrasound).mid(server().size());
        addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        addExam(rel, 7, 41, 2026, QStringLiteral("WHOLE ABDOMEN"), result.isEmpty() ? QString() : QStringLiteral("CHECK-UP"),
                result);
    }
    ResultForm& showEditor()
    {
        form = std::make_unique<ResultForm>();
        test::ShowAndFind(*form, QStringLiteral("41"));
        if (!form->recordShown())
            qFatal("record not shown");
        return *form;
    }
    QString rel;
    std::unique_ptr<ResultForm> form;
};

}  // namespace

class ResultsUiPrintTest : public QObject {
    Q_OBJECT

private slots:
    // Paid: the printer for a print, the preview with its button for a preview; unpaid: the
    // warning and no print button on the preview, and a print still reaches the printer.
    void labPaidRule_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("button");
        QTest::newRow("paid print") << true << 1 << "printer" << true;
        QTest::newRow("paid preview") << true << 0 << "preview" << true;
        QTest::newRow("unpaid print") << false << 1 << "printer" << false;
        QTest::newRow("unpaid preview") << false << 0 << "preview" << false;
    }
    void labPaidRule()
    {
        QFETCH(bool, paid);
        QFETCH(int, to);
        QFETCH(QString, where);
        QFETCH(bool, button);
        LabCase c(paid);
        Recorder rec;
        const report::Outcome o = PrintLabResult(c.record, {21, QStringLiteral("HEMATOLOGY")}, PrintTo(to));
        QVERIFY2(o, qPrintable(o.error));
        QCOMPARE(int(rec.shown.size()), 1);
        QCOMPARE(rec.shown[0].where, where);
        QCOMPARE(rec.shown[0].printButton, button);
        QCOMPARE(rec.shown[0].title, QStringLiteral("HEMATOLOGY Result v1.0        Alt-F4 to Close Window..."));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("135.00")));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("120-160 g/L")));
        QCOMPARE(c.lastBoxText().contains(QStringLiteral("not yet fully paid")), !paid);
    }

    // A template without a definition and a definition whose file is missing both print
    // NORESULT.rpt, naming what failed; a missing NORESULT.rpt too is a message.
    void noResultFallback_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("names");
        QTest::newRow("no definition") << "PARASITOLOGY" << "The report file of PARASITOLOGY";
        QTest::newRow("file missing") << "SEROLOGY" << "serology-missing report file";
    }
    void noResultFallback()
    {
        QFETCH(QString, name);
        QFETCH(QString, names);
        LabCase c(true);
        Recorder rec;
        QVERIFY(PrintLabResult(c.record, {38, name}, PrintTo::Printer));
        QCOMPARE(int(rec.shown.size()), 1);
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("NO RESULT FORM")));
        QVERIFY2(rec.shown[0].text.contains(names), qPrintable(rec.shown[0].text));
        QVERIFY(c.boxesSeen.empty());

        QFile::remove(os::DummyDir() + kNoResultReport);
        const report::Outcome o = PrintLabResult(c.record, {38, name}, PrintTo::Printer);
        QVERIFY(!o);
        QCOMPARE(int(rec.shown.size()), 1);
        QVERIFY(!c.lastBoxText().isEmpty());
    }

    // What the printer says of a result form is told in a warning box, as the cashier's
    // slips tell it: a refusal as a failure, a form waiting in a paused queue as done.
    void printerAnswerTold()
    {
        for (const bool refused : {true, false}) {
            LabCase c(true);
            const QString text = tarn::test::AnswerPrintsAs(refused);
            const report::Outcome o = PrintLabResult(c.record, {21, QStringLiteral("HEMATOLOGY")}, PrintTo::Printer);
            report::ClearPresenter(report::Destination::Printer);
            QCOMPARE(bool(o), !refused);
            QCOMPARE(int(c.boxesSeen.size()), 1);
            QCOMPARE(int(c.boxesSeen[0].kind), int(boxes::Request::Warning));
            QCOMPARE(c.lastBoxText(), text);
        }
    }

    // Dynamic mode looks up the name followed by "D".
    void dynamicMode()
    {
        LabCase c(true);
        keys::StaticLabPreview.set(false);
        c.exec(files::Rel(files::Db::PrintDef), QStringLiteral("DELETE FROM resultdef WHERE resultnames = 'HEMATOLOGY'"));
        Recorder rec;
        QVERIFY(PrintLabResult(c.record, {21, QStringLiteral("HEMATOLOGY")}, PrintTo::Printer));
        QVERIFY(rec.shown.at(0).text.contains(QStringLiteral("135.00")));
        keys::StaticLabPreview.set(true);
        QVERIFY(PrintLabResult(c.record, {21, QStringLiteral("HEMATOLOGY")}, PrintTo::Printer));
        QVERIFY(rec.shown.at(1).text.contains(QStringLiteral("NO RESULT FORM")));
    }

    // An unpaid X-ray: warning, preview without the button, no ID picture even with the option.
    void imagingPaidRule()
    {
        LabCase c(false, 3);
        keys::ResultPictures.set(true);
        Recorder rec;
        QVERIFY(PrintImagingResult(c.record, PrintTo::Printer, {}));
        QCOMPARE(int(rec.shown.size()), 1);
        QCOMPARE(rec.shown[0].where, QStringLiteral("preview"));
        QVERIFY(!rec.shown[0].printButton);
        QCOMPARE(rec.shown[0].title, QStringLiteral("X-Ray Result v1.0        Alt-F4 to Close Window..."));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("Normal heart.")));
        QVERIFY(!QFileInfo::exists(os::DummyDir() + kIdPictureFile));
        QVERIFY(c.lastBoxText().contains(QStringLiteral("not yet fully paid")));

        c.exec(test::kXrayRes, QStringLiteral("UPDATE xRecords SET paid = 1"));
        c.record.RecordPaid = true;
        QVERIFY(PrintImagingResult(c.record, PrintTo::Printer, {}));
        QCOMPARE(rec.shown[1].where, QStringLiteral("printer"));
        QVERIFY(QFileInfo::exists(os::DummyDir() + kIdPictureFile));
    }

    // An imaging print from the trays finds the record again as the search button does: the
    // record text reads the visit type afterwards as before, never the server's name.
    void imagingPrintKeepsVisitType_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::newRow("ECG / CT-SCAN, detail preview") << int(KindCtEcg) << int(Qt::Key_F12);
        QTest::newRow("ECG / CT-SCAN, detail print") << int(KindCtEcg) << int(Qt::Key_F11);
        QTest::newRow("ultrasound, information preview") << int(KindUltrasound) << int(Qt::Key_F10);
    }
    void imagingPrintKeepsVisitType()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        test::ResultsSandbox sb(3);
        sb.addUser(QStringLiteral("sono"), QStringLiteral("pw"), QStringLiteral("IJ"));
        QCOMPARE(int(Login(QStringLiteral("sono"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
        RS().ResultKind = kind;
        const QString rel = tarn::ResultDbPath(kind).mid(sb.server().size());
        sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("EXAM"), QStringLiteral("CHECK-UP"), QStringLiteral("Normal study."));
        ResultForm form;
        test::ShowAndFind(form, QStringLiteral("41"));
        QVERIFY(form.recordShown());
        auto typeLine = [&form] {
            for (const QString& line : form.recordText().split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("Type: ")))
                    return line.trimmed();
            return QString();
        };
        const QString searched = typeLine();
        QVERIFY2(searched.startsWith(QStringLiteral("Type: Walk-In ")), qPrintable(searched));
        Recorder rec;
        QTest::keyClick(&form, Qt::Key(key));
        QCOMPARE(int(rec.shown.size()), 1);
        QVERIFY(form.recordShown());
        QCOMPARE(typeLine(), searched);
    }

    // An ultrasound whose narrative side was never saved: the detail panel names the
    // sonologist, and the form its save prints is signed by the same name, not left blank.
    void ultrasoundSaveSignsAsShown()
    {
        UltrasoundCase c({});
        db::Connection::open(files::Path(files::Db::Pos))
            .exec(QStringLiteral("INSERT INTO withadd6 (nums, fieldz, valuez, formatz, ender) VALUES "
                                 "(0, 'ULTRASOUND', '', 3, ''), (1, 'LIVER', '', 0, '')"));
        ResultForm& form = c.showEditor();
        QTest::keyClick(&form, Qt::Key_F7);
        auto* panel = form.detailPanel();
        QVERIFY(panel && panel->isVisible());
        const QString shown = panel->signatoryLine();
        QVERIFY2(shown.startsWith(QStringLiteral("BEN CRUZ, RSON - ")), qPrintable(shown));
        auto* m = panel->grid()->model();
        QVERIFY(m->setData(m->index(1, 1), QStringLiteral("NORMAL SIZE")));
        Recorder rec;
        QTest::keyClick(panel->grid(), Qt::Key_F2);
        QCOMPARE(int(rec.shown.size()), 1);
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("NORMAL SIZE")));
        QVERIFY2(rec.shown[0].text.contains(QStringLiteral("BEN CRUZ, RSON")), qPrintable(rec.shown[0].text));
        QVERIFY(rec.shown[0].text.contains(shown.section(QStringLiteral(" - "), 1)));  // the designation beside it
        // The print found the record again as a search does.
        QVERIFY2(form.recordText().contains(QStringLiteral("Type: Walk-In ")), qPrintable(form.recordText()));
    }

    // The ultrasound's print format list (on the information panel) decides the form of every
    // print button, the detail tray's included: the default format prints the standard layout
    // from the information tray and the detailed one from the detail tray; any other format
    // prints the format form headed by the chosen text.
    void ultrasoundFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<bool>("details");
        QTest::newRow("default, information print") << 0 << int(Qt::Key_F8) << "printer" << "ULTRASOUND REPORT" << false;
        QTest::newRow("default, information preview") << 0 << int(Qt::Key_F10) << "preview" << "ULTRASOUND REPORT" << false;
        QTest::newRow("default, detail print") << 0 << int(Qt::Key_F11) << "printer" << "ULTRASOUND REPORT" << true;
        QTest::newRow("biometry, information print") << 1 << int(Qt::Key_F8) << "printer" << "BIOMETRY REPORT" << false;
        QTest::newRow("biometry, detail print") << 1 << int(Qt::Key_F11) << "printer" << "BIOMETRY REPORT" << false;
        QTest::newRow("carotid, detail preview") << 7 << int(Qt::Key_F12) << "preview" << "CAROTID DUPLEX EXAM" << false;
    }
    void ultrasoundFormats()
    {
        QFETCH(int, format);
        QFETCH(int, key);
        QFETCH(QString, where);
        QFETCH(QString, headline);
        QFETCH(bool, details);
        UltrasoundCase c(QStringLiteral("Normal study."));
        c.exec(c.rel, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                     "VALUES (7, 41, 1, 'LIVER ', 'HOMOGENEOUS ECHOTEXTURE', 2026)"));
        ResultForm& form = c.showEditor();
        auto* formats = form.narrativePanel()->printFormats();
        QVERIFY(formats);
        QCOMPARE(formats->count(), 8);
        formats->setCurrentIndex(format);
        Recorder rec;
        QTest::keyClick(&form, Qt::Key(key));
        QCOMPARE(int(rec.shown.size()), 1);
        QCOMPARE(rec.shown[0].where, where);
        QVERIFY2(rec.shown[0].text.contains(headline), qPrintable(rec.shown[0].text));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("Normal study.")));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("DEPARTMENT OF RADIOLOGY - ULTRASOUND")));
        QCOMPARE(rec.shown[0].text.contains(QStringLiteral("HOMOGENEOUS ECHOTEXTURE")), details);
    }
};

QTEST_MAIN(ResultsUiPrintTest)
#include "test_results_ui_print.moc"
