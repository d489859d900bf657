// The preview window: pages by the keys and buttons, zoom, and the print button switched off;
// the installed slip template on a slip's data. TARN_GALLERY=<dir> saves pictures of it;
// TARN_PREVIEW_HOLD=<ms> keeps each window up that long (to look at it on a real display).
#include "framework/schema.h"
#include "platform/boxes.h"
#include "platform/db.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/report/ui/printqueue.h"
#include "tools/serversetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tarn;
using namespace tarn::report;
using tarn::report::ui::PreviewWindow;

namespace {

// Saves a picture of the window as <name>.png in the TARN_GALLERY folder when that is set.
// qEnvironmentVariableIntValue gives 0 for an unset or non-numeric TARN_PREVIEW_HOLD, and then
// there is no wait. QTest::qWait runs the event loop, so the window keeps drawing while it is
// held.
void hold(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsEmpty("TARN_GALLERY"))
        w->grab().save(qEnvironmentVariable("TARN_GALLERY") + QLatin1Char('/') + name + QStringLiteral(".png"));
    const int ms = qEnvironmentVariableIntValue("TARN_PREVIEW_HOLD");
    if (ms > 0)
        QTest::qWait(ms);
}

// A slip's scratch data: a receipt with a long description and a file-numbered unit.
void slipData(const QString& dummy)
{
    // Writes into temp3.mdb in the dummy folder, whose tables EnsureDummy makes, so this must run
    // after it.
    db::Connection c = db::Connection::open(dummy + QStringLiteral("temp3.mdb"));
    // One receipt, OR0000417; the doubled quote in O''BRIEN is SQL's escaped quote.
    c.exec(QStringLiteral("INSERT INTO ordummy (orno, ordate, payor, explanation, encoder, creditno, creditcard, checkno, "
                          "checkdate, checkbank) VALUES ('OR0000417', '2026-12-12 14:05:00', 'DELA CRUZ, MARIA (SANTOS)', "
                          "'CASH PAYMENT', 'Rosa Cashier', '36', 'DR. JOSE O''BRIEN', 'FEMALE', '', 'March 3, 1990')"));
    // t gives the detail rows transno 1 to 4, in order.
    int t = 0;
    // The first description is the long one. Each row binds its price twice (price and amount) and
    // its file number into encoder. It puts "12" into remarks only when it has a file number, so
    // the last row gets an empty encoder and a null remarks.
    for (const auto& [code, desc, price, fileno] :
         {std::tuple{"L100001", "COMPLETE BLOOD COUNT WITH PLATELET COUNT AND DIFFERENTIAL", 350.0, "1041"},
          std::tuple{"L100007", "FASTING BLOOD SUGAR", 180.0, "1041"}, std::tuple{"R200001", "CHEST PA (ADULT)", 450.0, "877"},
          std::tuple{"O300001", "MEDICAL CERTIFICATE", 100.0, ""}})
        c.exec(QStringLiteral("INSERT INTO ordetails (refno, itemcode, itemdesc, qty, price, discount, amount, encoder, "
                              "remarks, overdisc, transno) VALUES ('OR0000417', ?, ?, 1, ?, 0, ?, ?, ?, 54, ?)"),
               {QString::fromLatin1(code), QString::fromLatin1(desc), price, price, QString::fromLatin1(fileno),
                QString::fromLatin1(fileno).isEmpty() ? QString() : QStringLiteral("12"), ++t});
    // There is no WHERE clause, so every row of headers gets the company, address, phone numbers
    // and TIN.
    db::Connection h = db::Connection::open(dummy + QStringLiteral("temp1.mdb"));
    h.exec(QStringLiteral("UPDATE headers SET company = 'TARNHOLT DIAGNOSTIC CENTRE', address = '12 Rizal Avenue, Poblacion', "
                          "telnos = '(02) 8123 4567', tinno = '123-456-789-000'"));
}

}  // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    // Builds a scratch dummy folder with its tables and the installed templates, and fills it with
    // the slip. It then lays out ordum.rpt over temp3.mdb with the job's formula and shows the one
    // page.
    void slipInThePreview()
    {
        QTemporaryDir dir;
        const QString dummy = dir.path() + QStringLiteral("/Dummy/");
        QDir().mkpath(dummy);
        schema::EnsureDummy(dummy);
        setup::InstallTemplates(dummy);
        slipData(dummy);
        Job job;
        job.templatePath = dummy + QStringLiteral("ordum.rpt");
        job.dataPath = dummy + QStringLiteral("temp3.mdb");
        job.formula = QStringLiteral("aAqor=0");
        // Build returns the document, or an error that is shown if it fails.
        const Result<Document> built = Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const Document& doc = built.value();
        QCOMPARE(int(doc.pages.size()), 1);
        // The title is passed as it stands, spaces and all; true offers the print button, which
        // printOffered confirms below.
        PreviewWindow w(doc, QStringLiteral(" Official Order Slip Previewer  v1.0         Alt-F4 to Close Window..."), true);
        w.resize(900, 740);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.printOffered());
        // pageLabel is the page counter, and a single page reads "Page 1 of 1".
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("pageLabel"))->text(), QStringLiteral("Page 1 of 1"));
        hold(&w, QStringLiteral("preview-slip"));
    }

    // A long report: pages by the keys, zoom, and no print button when the caller says so.
    void longReportPagesAndZoom()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("d.mdb"));
        {
            db::Connection c = db::Connection::create(data);
            c.exec(QStringLiteral("CREATE TABLE t (n INTEGER, dept TEXT)"));
            // 300 rows in one transaction. (i - 1) / 60 + 1 puts 60 rows in each department: rows
            // 1 to 60 in DEPT 1, 61 to 120 in DEPT 2, up to 241 to 300 in DEPT 5. The connection
            // goes out of scope at the block's end, before Build reads the file.
            c.exec(QStringLiteral("BEGIN"));
            for (int i = 1; i <= 300; ++i)
                c.exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, QStringLiteral("DEPT %1").arg((i - 1) / 60 + 1)});
            c.exec(QStringLiteral("COMMIT"));
        }
        QFile f(dir.filePath(QStringLiteral("long.rpt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A4 pages carrying a header with the page count, a header for each department, and a
        // detail line with its amount and running sum. A footer closes each department with its
        // total.
        f.write("page a4\nquery main: SELECT * FROM t ORDER BY n\ngroup d key=\"dept\"\n"
                "band pageheader height=10\n  text 0 0 190 6 bold size=12 | Census of examinations\n"
                "  text 140 0 50 5 align=right | Page {page()} of {pages()}\nend\n"
                "band groupheader d height=7\n  field 0 1 100 5 bold | dept\nend\n"
                "band detail height=5\n  text 4 0 60 4 | Line {n}\n  field 120 0 30 4 align=right format=\"#,###,##0.00\" | n * 12.5\n"
                "  field 160 0 30 4 align=right format=\"#,###,##0.00\" | runsum(n * 12.5)\nend\n"
                "band groupfooter d height=7\n  field 120 1 30 4 bold align=right format=\"#,###,##0.00\" | sum(n * 12.5)\nend\n");
        f.close();
        Job job;
        job.templatePath = f.fileName();
        job.dataPath = data;
        const Result<Document> built = Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const Document& doc = built.value();
        // 300 detail lines of 5 mm make 1500 mm, more than five A4 heights of 297 mm, so there are
        // pages enough for the keys below to move through.
        QVERIFY(doc.pages.size() >= 5);
        // false means no print button, as printOffered shows.
        PreviewWindow w(doc, QStringLiteral("Census"), false);
        w.resize(1000, 740);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.printOffered());
        // Pages count from 0: two PageDown from the first go to index 2, End goes to the last,
        // PageDown there stays put, and Home goes back to 0.
        QTest::keyClick(&w, Qt::Key_PageDown);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.currentPage(), 2);
        QTest::keyClick(&w, Qt::Key_End);
        QCOMPARE(w.currentPage(), w.pageCount() - 1);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.currentPage(), w.pageCount() - 1);
        QTest::keyClick(&w, Qt::Key_Home);
        QCOMPARE(w.currentPage(), 0);
        // The canvas label holds the drawn page; Plus zooms in and widens it, and Minus undoes
        // that.
        const QSize before = w.findChild<QLabel*>(QStringLiteral("canvas"))->size();
        QTest::keyClick(&w, Qt::Key_Plus);
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("canvas"))->width() > before.width());
        QTest::keyClick(&w, Qt::Key_Minus);
        QTest::keyClick(&w, Qt::Key_PageDown);
        // From index 0, one PageDown shows index 1, which the label counts from 1 as "Page 2 of
        // N".
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("pageLabel"))->text(), QStringLiteral("Page 2 of %1").arg(w.pageCount()));
        hold(&w, QStringLiteral("preview-long"));
        // Escape hides the window.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // A wide page opens at the zoom that shows its whole width, and keeps it as the window
    // grows; an upright page opens at its real size.
    void widePageOpensAtItsWidth()
    {
        // Letter wide first, then letter upright, each with one right-aligned text ending 12 mm
        // from the right edge. On the wide page its box runs from 217.4 to 267.4 mm.
        for (const bool wide : {true, false}) {
            Document doc;
            doc.pageSize = wide ? QSizeF(279.4, 215.9) : QSizeF(215.9, 279.4);
            doc.pages.resize(1);
            Item t;
            t.rect = QRectF(doc.pageSize.width() - 62, 10, 50, 5);
            t.align = Align::Right;
            t.text = QStringLiteral("Page 1 of 1");
            doc.pages[0].items.push_back(t);
            PreviewWindow w(doc, QStringLiteral("Census"), false);
            w.resize(1000, 700);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto* canvas = w.findChild<QLabel*>(QStringLiteral("canvas"));
            auto* scroll = w.findChild<QScrollArea*>();
            if (!wide) {
                // The upright page opens at zoom 1.0, and nothing more is checked for it.
                QCOMPARE(w.zoom(), 1.0);
                continue;
            }
            // The wide page opens at zoom -1, which the zoom box shows as "Page width".
            QCOMPARE(w.zoom(), -1.0);
            QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("zoom"))->currentText(), QStringLiteral("Page width"));
            // The canvas fits the scroll area's viewport yet fills more than nine tenths of it: a
            // viewport 950 px wide allows 856 to 950 px.
            QVERIFY2(canvas->width() <= scroll->viewport()->width(), qPrintable(QStringLiteral("%1 > %2").arg(canvas->width()).arg(scroll->viewport()->width())));
            QVERIFY(canvas->width() > scroll->viewport()->width() * 9 / 10);
            // A resize is handled through events, so QTRY waits until the canvas follows the wider
            // viewport.
            w.resize(1300, 700);
            QTRY_VERIFY(canvas->width() > scroll->viewport()->width() * 9 / 10 && canvas->width() <= scroll->viewport()->width());
            hold(&w, QStringLiteral("preview-wide"));
        }
    }

    // A text the page prints whole is drawn whole on the screen: in a box as wide as the text
    // on paper it looks as it does in a box with room to spare (nothing cut at the box's edge).
    void longTextsWholeOnTheScreen_data()
    {
        // Each row holds a text, its size, and whether it is bold.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::newRow("test name") << "MICROBIOLOGY TEST 054" << 8.5 << false;
        QTest::newRow("item") << "CONSULTATION ITEM 01" << 8.0 << false;
        QTest::newRow("bold heading") << "CASH/CHARGE SALES BY REFERRAL - PHYSICIAN 0123" << 9.0 << true;
    }
    void longTextsWholeOnTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(bool, bold);
        Item t;
        // Family, size and bold, in that order.
        t.font = ReportFont{QStringLiteral("DejaVu Sans"), size, bold};
        t.text = text;
        // The text's width on paper in millimetres: its advance in paper pixels divided by
        // kPaperPxPerMm.
        const double paperMm = PaperMetrics(t.font).horizontalAdvance(text) / kPaperPxPerMm;
        // Paints the text in a box boxMm wide on a 120 by 20 mm page, at k pixels a millimetre.
        // The image's dots per metre are k × 1000, because k px a millimetre is 1000k px a metre,
        // so the image's resolution agrees with the scale.
        auto draw = [&](double boxMm, double k) {
            Document doc;
            doc.pageSize = QSizeF(120, 20);
            doc.pages.resize(1);
            Item it = t;
            it.rect = QRectF(5, 5, boxMm, 6);
            doc.pages[0].items.push_back(it);
            QImage img(int(120 * k), int(20 * k), QImage::Format_RGB32);
            img.fill(Qt::white);
            img.setDotsPerMeterX(int(k * 1000));
            img.setDotsPerMeterY(int(k * 1000));
            QPainter p(&img);
            PaintPage(doc, 0, p, k);
            return img;
        };
        // The screen at 100% and at the zooms of the list, each against room to spare.
        for (const double k : {96 / 25.4, 0.75 * 96 / 25.4, 1.25 * 96 / 25.4, 1.5 * 96 / 25.4}) {
            // A box 0.05 mm wider than the text on paper must give the same pixels as a box 40 mm
            // wider. This holds at 96 / 25.4 ≈ 3.78 px/mm and at 75%, 125% and 150% of that; a
            // glyph cut at the narrow box's edge makes the images differ.
            const QImage fitted = draw(paperMm + 0.05, k);
            const QImage roomy = draw(paperMm + 40, k);
            // The images are compared pixel by pixel, and a failure names the text and the scale.
            QVERIFY2(fitted == roomy, qPrintable(QStringLiteral("%1 cut at %2 px/mm").arg(text).arg(k)));
        }
    }

    // A print from the Print button that fails says so in a warning box, as the launcher's
    // failures do; a print that works says nothing and writes the whole page.
    void printFailureSaysSo()
    {
        QTemporaryDir dir;
        Document doc;
        doc.pageSize = QSizeF(279.4, 215.9);
        // Two letter-wide pages.
        doc.pages.resize(2);
        QList<boxes::Request> asked;
        // The script catches each message box: it records the request and returns an empty reply,
        // so no box waits for a click.
        boxes::SetScript([&](const boxes::Request& r) {
            asked << r;
            return boxes::Reply{};
        });
        for (const bool fails : {true, false}) {
            asked.clear();
            PreviewWindow w(doc, QStringLiteral("Census"), true);
            // The failing case prints into folders that do not exist.
            const QString out = fails ? dir.filePath(QStringLiteral("no/such/folder/out.pdf")) : dir.filePath(QStringLiteral("out.pdf"));
            // The chooser sets the printer to write a PDF file at out and returns true.
            w.setPrinterChooser([&](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(out);
                return true;
            });
            // The spy counts printFailed signals.
            QSignalSpy failed(&w, &PreviewWindow::printFailed);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("print")), Qt::LeftButton);
            if (fails) {
                // A failure shows one warning with the usual box title and a sentence ending in a
                // full stop, and emits printFailed once.
                QCOMPARE(asked.size(), 1);
                QCOMPARE(asked[0].kind, boxes::Request::Warning);
                QCOMPARE(asked[0].title, boxes::BoxTitle());
                QVERIFY2(asked[0].text.endsWith(QLatin1Char('.')), qPrintable(asked[0].text));
                QCOMPARE(failed.size(), 1);
            } else {
                QVERIFY(asked.isEmpty());
                QCOMPARE(failed.size(), 0);
                QFile pdf(out);
                QVERIFY(pdf.open(QIODevice::ReadOnly));
                const QByteArray bytes = pdf.readAll();
                // 792 pt is 279.4 mm, the wide page's full width, so the whole page was written.
                // On failure, the message shows the 40 bytes from MediaBox on.
                QVERIFY2(bytes.contains("MediaBox [0 0 792"), bytes.mid(bytes.indexOf("MediaBox"), 40).constData());
            }
        }
        // The script holds a reference to asked, so it is cleared before asked goes out of scope.
        boxes::ClearScript();
    }

    // What the print service made of a job from the Print button is told: a refusal in a
    // warning box, as a failure (nothing was printed); a job held in a paused queue in a
    // warning box too, not as a failure (printing it again would print it twice); a job
    // taken says nothing. The service's answer is asked once the page has gone to it.
    void printQueueAnswerTold_data()
    {
        // The state is kept as an int and cast back to QueueAnswer::State below.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("failed");
        QTest::newRow("taken") << int(ui::QueueAnswer::Printing) << QString() << false;
        // The service's detail follows the refusal's sentence on a second line.
        QTest::newRow("refused") << int(ui::QueueAnswer::Refused)
                                 << "The printer Office refused the job: nothing was printed.\nDestination \"Office\" is "
                                    "not accepting jobs."
                                 << true;
        QTest::newRow("paused") << int(ui::QueueAnswer::Waiting)
                                << "The printer Office is paused: the job waits in its queue and prints when the printer "
                                   "is resumed. Do not print it again."
                                << false;
    }
    void printQueueAnswerTold()
    {
        QFETCH(int, state);
        QFETCH(QString, told);
        QFETCH(bool, failed);
        QTemporaryDir dir;
        Document doc;
        doc.pageSize = QSizeF(215.9, 279.4);
        doc.pages.resize(1);
        QList<boxes::Request> asked;
        boxes::SetScript([&](const boxes::Request& r) {
            asked << r;
            return boxes::Reply{};
        });
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        qint64 sizeWhenAsked = -1;
        // This check answers for the print service. It records the output file's size at the
        // moment it is asked, so a size above 0 shows the page was written before the service was
        // asked.
        ui::SetQueueCheck([&](const QPrinter&) {
            sizeWhenAsked = QFileInfo(out).size();
            ui::QueueAnswer a;
            a.state = ui::QueueAnswer::State(state);
            a.queue = QStringLiteral("Office");
            // Only a refusal carries the service's detail.
            if (a.state == ui::QueueAnswer::Refused)
                a.detail = QStringLiteral("Destination \"Office\" is not accepting jobs.");
            return a;
        });
        PreviewWindow w(doc, QStringLiteral("Census"), true);
        w.setPrinterChooser([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        QSignalSpy failures(&w, &PreviewWindow::printFailed);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("print")), Qt::LeftButton);
        // Both hooks are cleared right after the click, before any check below can return.
        ui::SetQueueCheck({});
        boxes::ClearScript();
        // -1 stays if the check was never called; 0 would mean the service was asked before
        // anything was written.
        QVERIFY(sizeWhenAsked > 0);
        // Only a refusal counts as a failure; a paused queue warns without one.
        QCOMPARE(failures.size(), failed ? 1 : 0);
        // A taken job shows no box.
        if (told.isEmpty()) {
            QVERIFY(asked.isEmpty());
            return;
        }
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, boxes::Request::Warning);
        QCOMPARE(asked[0].text, told);
    }

    // Run to the installed preview: the window opens on a report still being laid out and
    // follows it to its last page, the count shown as it grows; a report that fails before
    // its first page opens nothing and says why.
    void previewFollowsTheLayout()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("d.mdb"));
        {
            db::Connection c = db::Connection::create(data);
            c.exec(QStringLiteral("CREATE TABLE t (n INTEGER)"));
            c.exec(QStringLiteral("BEGIN"));
            // Even with no header, a landscape letter page 215.9 mm high holds at most 43 detail
            // lines of 5 mm. So 6000 lines need at least 140 pages, above the 100 checked below.
            for (int i = 1; i <= 6000; ++i)
                c.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {i});
            c.exec(QStringLiteral("COMMIT"));
        }
        QFile f(dir.filePath(QStringLiteral("long.rpt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("page letter landscape\nquery main: SELECT * FROM t ORDER BY n\n"
                "band pageheader height=10\n  text 190 0 60 5 align=right | Page {page()} of {pages()}\nend\n"
                "band detail height=5\n  text 4 0 60 4 | Line {n}\n  field 120 0 30 4 align=right | runsum(n)\nend\n");
        f.close();
        // Install puts the preview in place for Run; ClearPresenter at the end takes it away again
        // for both destinations.
        report::ui::Install();
        Job job;
        job.templatePath = f.fileName();
        job.dataPath = data;
        job.title = QStringLiteral("Long");
        // Run returns once the window is open, while the layout goes on.
        const Outcome o = Run(job);
        QVERIFY2(o, qPrintable(o.error));
        PreviewWindow* w = nullptr;
        // The preview is found among the top-level windows by its object name; the last visible
        // one found is kept.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("ReportPreview") && top->isVisible())
                w = qobject_cast<PreviewWindow*>(top);
        QVERIFY(w);
        // At least the first page is there at once. complete() turns true when the layout ends,
        // and the test waits up to 20 seconds for it.
        QVERIFY(w->pageCount() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(w->complete(), 20000);
        QVERIFY(w->pageCount() > 100);
        auto* label = w->findChild<QLabel*>(QStringLiteral("pageLabel"));
        // The view stays on page 1 while the count grows, and the label shows the final count.
        QCOMPARE(label->text(), QStringLiteral("Page 1 of %1").arg(w->pageCount()));
        QTest::keyClick(w, Qt::Key_End);
        // End goes to the last page, so both numbers in the label are the count.
        QCOMPARE(label->text(), QStringLiteral("Page %1 of %1").arg(w->pageCount()));
        hold(w, QStringLiteral("preview-live"));
        w->close();
        // A failure before the first page: nothing opens, the caller is told.
        QFile bad(dir.filePath(QStringLiteral("bad.rpt")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The detail field names nosuch, so the report fails before its first page.
        bad.write("page a4\nquery main: SELECT * FROM t\nband detail height=5\n  field 0 0 40 4 | nosuch\nend\n");
        bad.close();
        job.templatePath = bad.fileName();
        const Outcome failed = Run(job);
        // The status is Failed, and the error names nosuch.
        QCOMPARE(failed.status, Outcome::Failed);
        QVERIFY(failed.error.contains(QStringLiteral("nosuch")));
        // Undoes Install, so later tests start without its presenters.
        ClearPresenter(Destination::Preview);
        ClearPresenter(Destination::Printer);
    }

    // A preview opened while a modal window runs (the result editor runs modal) belongs to
    // that window and answers the mouse: its Close button closes it.
    void previewFromModalWindow()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("d.mdb"));
        // An empty table t; the template has only a report header band.
        db::Connection::create(data).exec(QStringLiteral("CREATE TABLE t (n INTEGER)"));
        QFile f(dir.filePath(QStringLiteral("one.rpt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("page a4\nband reportheader height=10\n  text 0 0 190 6 | A result\nend\n");
        f.close();
        report::ui::Install();
        QDialog modal;
        modal.resize(300, 200);
        QPointer<QWidget> preview;
        bool closedByClick = false;
        // A zero timer fires once modal.exec() runs its event loop, so Run is called while the
        // dialog is modal.
        QTimer::singleShot(0, &modal, [&] {
            Job job;
            job.templatePath = f.fileName();
            job.dataPath = data;
            job.destination = Destination::Preview;
            const Outcome o = Run(job);
            QVERIFY2(o, qPrintable(o.error));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("ReportPreview") && w->isVisible())
                    preview = w;
            QVERIFY(preview);
            // The preview's parent is the modal dialog.
            QCOMPARE(preview->parentWidget(), &modal);
            QVERIFY(QTest::qWaitForWindowExposed(preview.data()));
            QToolButton* close = nullptr;
            // The Close button is found by its text.
            for (QToolButton* b : preview->findChildren<QToolButton*>())
                if (b->text() == QLatin1String("Close"))
                    close = b;
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
            // QPointer turns null if closing deletes the window, so either a deleted or a hidden
            // window passes.
            QTRY_VERIFY(preview.isNull() || !preview->isVisible());
            closedByClick = true;
            // Rejecting the dialog ends modal.exec().
            modal.reject();
        });
        modal.exec();
        // closedByClick is set only at the end of the timer's function, since a failing QVERIFY
        // there returns only from that function.
        QVERIFY(closedByClick);
    }
};

QTEST_MAIN(TestReportPreview)
#include "test_report_preview.moc"
