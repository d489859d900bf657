// The cashier's report launcher: numbers to templates and data files, the slip template on
// filled print data, the two-copy rule, and failures shown in a warning box.
#include "support/testkit.h"
#include "support/keeppdf.h"
#include "support/printanswer.h"

#include "cashier/core/printdata.h"
#include "cashier/ui/runreport.h"
#include "cashier/ui/slips.h"
#include "framework/globals.h"
#include "platform/os.h"
#include "platform/report/report.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;

namespace {

// What the printer and the preview were given, as plain text.
struct Recorder {
    QStringList printed;
    QStringList previewTitles;
    QStringList previewed;
    // The presenters capture this as a raw pointer, so a Recorder must be alive for as long as
    // they stay installed; tests declare it after the Sandbox, so C++ destroys it first.
    Recorder()
    {
        report::SetPresenter(report::Destination::Printer, [this](const report::Document& d, const report::Job&) {
            printed << report::ToPlainText(d);
            return report::Outcome{};
        });
        report::SetPresenter(report::Destination::Preview, [this](const report::Document& d, const report::Job& j) {
            previewTitles << j.title;
            previewed << report::ToPlainText(d);
            return report::Outcome{};
        });
    }
    // Both presenters are cleared here so a later test or RunReport call never reaches a destroyed
    // Recorder through the captured this.
    ~Recorder()
    {
        report::ClearPresenter(report::Destination::Printer);
        report::ClearPresenter(report::Destination::Preview);
    }
};

// Seeds one patient, official receipt OR0000101 and three ledger lines on refno 0000101 priced
// 250, 1500 and 100, a total of 1850; receiptSlipPrintedTwice expects 1,850.00 before the discount
// and 1,800.00 after it.
void receiptData(const Sandbox& box)
{
    // The doubled quote is SQL escaping, so the stored surname is O'NEIL, which the slip test
    // looks for as "O'NEIL, ANNA (B)".
    box.exec(kMainData, "INSERT INTO patient (accno, lastname, firstname, middlename, birthdate, sex, landline) "
                        "VALUES ('H000001', 'O''NEIL', 'ANNA', 'B', '1990-06-01', 'FEMALE', 'DR. LANDLINE')");
    box.exec(kBook, "INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder) "
                    "VALUES ('OR0000101', '2026-12-12 09:15:00', 'O''NEIL, ANNA - H000001', 'CASH PAYMENT', 'cashier')");
    // Gives the three lines transno 1, 2 and 3 in insertion order.
    int t = 0;
    // Price is bound twice, as price and as amount, which agree because each line has qty 1 and
    // discount 0.
    for (const auto& [code, desc, price] : {std::tuple{"L100001", "CBC", 250.0}, std::tuple{"R200001", "CHEST PA", 1500.0},
                                            std::tuple{"O300001", "MEDICAL CERTIFICATE - H000001", 100.0}})
        box.exec(kCashierLedger,
                 "INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, posted, "
                 "encoder, overdisc, transno) VALUES ('OR', '0000101', '2026-12-12', ?, ?, 1, 'PROC', ?, 0, ?, 1, "
                 "'cashier - H000001', 50, ?)",
                 {QString::fromLatin1(code), QString::fromLatin1(desc), price, price, ++t});
    box.exec(kBook, "UPDATE officialreceipt SET payor = payor");
}

// The clinic, a client whose name fills the slip's name box and more, and a document of `lines`
// laboratory units, each with its examination's file and sequence numbers (two lines of the
// slip): a receipt "0000101", or a laboratory or clinical charge invoice "0000301".
enum class Slip { Receipt, LabCharge, ClinicalCharge };
// Written the way the slip shows the patient inserted by slipData: last name, first names, then
// the middle name in brackets; slipPagesSayWhose expects it on every page after the first.
const QString kLongName = QStringLiteral("DELA CRUZ-VILLANUEVA, MARIA CONCEPCION (BUENAVENTURA)");

// The receipt case uses the same ledger and receipt tables as receiptData but with `lines` rows;
// the charge cases write an arvoucher and laboratory-invoice ledger rows instead.
void slipData(const Sandbox& box, Slip slip, int lines)
{
    {
        // Opened in an inner block so this connection to the clinic's temp1.mdb goes out of scope
        // before the sandbox writes below.
        db::Connection clinic = db::Connection::open(os::DummyDir() + QStringLiteral("temp1.mdb"));
        // Emptied first so the headers table holds exactly this one clinic row.
        clinic.exec(QStringLiteral("DELETE FROM headers"));
        clinic.exec(QStringLiteral("INSERT INTO headers (company, address, telnos, tinno) VALUES ('SAN ROQUE DIAGNOSTIC CENTER', "
                                   "'12 MABINI ST., ANTIPOLO', '8-555-0101', '123-456-789-000')"));
    }
    box.exec(kMainData, "INSERT INTO patient (accno, lastname, firstname, middlename, birthdate, sex) "
                        "VALUES ('H000001', 'DELA CRUZ-VILLANUEVA', 'MARIA CONCEPCION', 'BUENAVENTURA', '1990-06-01', 'FEMALE')");
    const bool receipt = slip == Slip::Receipt;
    // digits is the bare number used as the ledger refno; doc adds the prefix, giving "OR0000101"
    // for a receipt and "AR0000301" for a charge.
    const QString digits = receipt ? QStringLiteral("0000101") : QStringLiteral("0000301");
    const QString doc = (receipt ? QStringLiteral("OR") : QStringLiteral("AR")) + digits;
    // The charge voucher's caseno is the document number itself, and its explanation starts with
    // the same prefix that slipPagesSayWhose later passes to PrintChargeSlip.
    if (receipt)
        box.exec(kBook,
                 "INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder) "
                 "VALUES (?, '2026-12-12 09:15:00', ?, 'CASH PAYMENT', 'cashier')",
                 {doc, kLongName + QStringLiteral(" - H000001")});
    else
        box.exec(kBook,
                 "INSERT INTO arvoucher (arno, ardate, caseno, explanation, encoder) VALUES (?, '2026-12-12 10:00:00', ?, ?, "
                 "'cashier')",
                 {doc, doc,
                  (slip == Slip::LabCharge ? QStringLiteral("LABORATORY CHARGES of ") : QStringLiteral("CLINICAL CHARGES of ")) +
                      kLongName + QStringLiteral(" - H000001")});
    // Each line t gets the code "1000" plus t zero-padded to two digits, so t=7 gives "100007" and
    // t=14 gives "100014"; receipt lines store it as "L100007", charge lines without the L.
    for (int t = 1; t <= lines; ++t) {
        const QString code = QStringLiteral("1000%1").arg(t, 2, 10, QLatin1Char('0'));
        box.exec(
            receipt ? kCashierLedger : kLabInv,
            "INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, remarks, posted, "
            "encoder, transno) VALUES (?, ?, '2026-12-12', ?, ?, 1, 'PROC', 250, 0, 250, 'LABORATORY CHARGES', 1, "
            "'cashier - H000001', ?)",
            {receipt ? QStringLiteral("OR") : QStringLiteral("CH"), digits, receipt ? QStringLiteral("L") + code : code,
             QStringLiteral("COMPLETE BLOOD COUNT WITH PLATELET COUNT %1").arg(t), t});
        // One examination record per line, with fileno 100+t (t=3 gives 103) and seqno 7, keyed by
        // the document as both caseno and csno and by the code without its L.
        box.exec(kLabRes, "INSERT INTO xRecords (fileno, seqno, years, caseno, medlabcode, csno) VALUES (?, 7, 2026, ?, ?, ?)",
                 {100 + t, doc, code, doc});
    }
}

}  // namespace

class TestRunReport : public QObject {
    Q_OBJECT
private slots:
    // ReportFor answers something that tests as false for a number missing from the table, as 3 is
    // here.
    void tableNamesEveryReport()
    {
        QCOMPARE(int(ReportTable().size()), 12);
        QCOMPARE(ReportFor(1)->templateFile, QStringLiteral("ordum.rpt"));
        QCOMPARE(ReportFor(1)->dataFile, QStringLiteral("temp3.mdb"));
        QCOMPARE(ReportFor(160)->templateFile, QStringLiteral("dailypharm2.rpt"));
        QCOMPARE(ReportFor(160)->dataFile, QStringLiteral("temp6.mdb"));
        QCOMPARE(ReportFor(20)->dataFile, QStringLiteral("temp1.mdb"));
        QCOMPARE(ReportFor(31)->dataFile, QStringLiteral("rep.mdb"));
        QVERIFY(!ReportFor(3));
    }

    // The receipt slip with rates, printed twice: two identical outputs from the same data.
    void receiptSlipPrintedTwice()
    {
        Sandbox box;
        // Declared after the Sandbox so the presenters are removed before the sandbox goes away.
        Recorder rec;
        receiptData(box);
        // The print data must be filled before RunReport, which reads it through the report's data
        // file.
        QVERIFY(PutReceiptPrint(DocNo::Receipt(101)).ok());
        // The second argument 1 sends the job to the printer, as the Printer presenter's entries
        // show; aAqor=0 keeps the rates shown.
        QVERIFY(RunReport(1, 1, QStringLiteral("aAqor=0")));
        QVERIFY(RunReport(1, 1, QStringLiteral("aAqor=0")));
        QCOMPARE(rec.printed.size(), 2);
        QCOMPARE(rec.printed[0], rec.printed[1]);
        const QString slip = rec.printed[0];
        for (const char* text : {"OFFICIAL RECEIPT", "No. 0000101", "O'NEIL, ANNA (B)", "FEMALE", "June 1, 1990", "CASH PAYMENT",
                                 "MEDICAL CERTIFICATE", "1,500.00", "1,850.00", "Less discount:", "1,800.00"})
            QVERIFY2(slip.contains(QString::fromUtf8(text)), text);
        // The account number carried in the payor and item description is not printed on the slip.
        QVERIFY(!slip.contains(QStringLiteral("H000001")));
        // A run that succeeds raises no message box.
        QVERIFY(box.boxesSeen.empty());
    }

    // The client's copy of a charge slip hides every rate.
    void ratesHidden()
    {
        Sandbox box;
        Recorder rec;
        receiptData(box);
        QVERIFY(PutReceiptPrint(DocNo::Receipt(101)).ok());
        // Set before the run so that the preview job carries this window title.
        QorReport().WindowTitle = SlipWindowTitle();
        // The second argument 0 goes to the preview, and aAqor=1 is the formula that hides the
        // rates.
        QVERIFY(RunReport(1, 0, QStringLiteral("aAqor=1")));
        QCOMPARE(rec.previewTitles, QStringList{SlipWindowTitle()});
        // value(0) answers an empty string when nothing was previewed, so the checks below fail
        // instead of indexing out of range.
        const QString slip = rec.previewed.value(0);
        QVERIFY(slip.contains(QStringLiteral("CHEST PA")));
        for (const char* text : {"1,500.00", "Amount", "AMOUNT DUE", "1,800.00"})
            QVERIFY2(!slip.contains(QString::fromUtf8(text)), text);
    }

    // A failure shows its own text in a warning box with one full stop at the end; the
    // caller goes on.
    void failuresShownWithAFullStop()
    {
        Sandbox box;
        Recorder rec;
        // A clinic's Dummy folder that lost its ledger template.
        QFile::remove(os::DummyDir() + QStringLiteral("cashledge.rpt"));
        QVERIFY(!QFile::exists(os::DummyDir() + QStringLiteral("cashledge.rpt")));
        // Report 20 loads cashledge.rpt; with the template gone, the outcome names it as missing
        // rather than failing later.
        const report::Outcome missing = RunReport(20, 0, QString());
        QCOMPARE(missing.status, report::Outcome::TemplateMissing);
        QCOMPARE(box.boxesSeen.size(), size_t(1));
        QCOMPARE(box.boxesSeen[0].kind, boxes::Request::Warning);
        QVERIFY(box.lastBoxText().contains(QStringLiteral("cashledge.rpt")));
        // Exactly one full stop: the text ends in "found." but not in "..".
        QVERIFY(box.lastBoxText().endsWith(QStringLiteral("found.")));
        QVERIFY(!box.lastBoxText().endsWith(QStringLiteral("..")));
        // A text that already ends in a full stop gets no second one.
        QFile bad(os::DummyDir() + QStringLiteral("dcpr.rpt"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("query main: SELECT * FROM nosuch WHERE x = 'end.'\n");
        bad.close();
        RunReport(2, 0, QString());
        QVERIFY(!box.lastBoxText().endsWith(QStringLiteral("..")));
        QVERIFY(box.lastBoxText().endsWith(QLatin1Char('.')));
        // One box per failed run, and neither failure reached the preview presenter.
        QCOMPARE(box.boxesSeen.size(), size_t(2));
        QVERIFY(rec.previewed.isEmpty());
    }

    // What the printer says of a job is told in a warning box: a refusal as a failure, a job
    // waiting in a paused queue as a print that is done (the caller must not print it again).
    void printerAnswerTold_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("waiting in a paused queue") << false;
    }
    void printerAnswerTold()
    {
        QFETCH(bool, refused);
        Sandbox box;
        Recorder rec;
        receiptData(box);
        QVERIFY(PutReceiptPrint(DocNo::Receipt(101)).ok());
        // Asked before the run; the answer is the exact box text the printer's reply should
        // produce.
        const QString text = tarn::test::AnswerPrintsAs(refused);
        const report::Outcome o = RunReport(1, 1, QStringLiteral("aAqor=0"));
        // A refusal makes the outcome false, while a job held in a paused queue counts as printed.
        QCOMPARE(bool(o), !refused);
        QCOMPARE(box.boxesSeen.size(), size_t(1));
        QCOMPARE(box.boxesSeen[0].kind, boxes::Request::Warning);
        QCOMPARE(box.lastBoxText(), text);
    }

    // The slip to PDF: the template lays out on a real page.
    void slipToPdf()
    {
        // No Recorder here: a Pdf destination is written by report::Run itself, not by a
        // presenter.
        Sandbox box;
        receiptData(box);
        QVERIFY(PutReceiptPrint(DocNo::Receipt(101)).ok());
        report::Job job;
        job.templatePath = os::DummyDir() + QStringLiteral("ordum.rpt");
        // Report 1's data file is temp3.mdb, the file PutReceiptPrint filled.
        job.dataPath = G().Temp3Db;
        job.formula = QStringLiteral("aAqor=0");
        job.destination = report::Destination::Pdf;
        job.outputPath = box.root() + QStringLiteral("slip.pdf");
        const report::Outcome o = report::Run(job);
        QVERIFY2(o, qPrintable(o.error));
        QCOMPARE(o.pages, 1);
        QFile pdf(job.outputPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Any PDF file begins with the "%PDF" header.
        QVERIFY(pdf.readAll().startsWith("%PDF"));
        // Set TARN_GALLERY to a folder to keep a copy of the slip for inspection.
        if (!qEnvironmentVariableIsEmpty("TARN_GALLERY"))
            QFile::copy(job.outputPath, qEnvironmentVariable("TARN_GALLERY") + QStringLiteral("/slip.pdf"));
    }

    // A slip that runs onto a second page (a receipt of 14 lines to a long-named client, a
    // long charge slip) says on every page after the first which document goes on and whose
    // it is, and numbers its pages; a slip of one page prints no page number. Printed as the
    // screens print them.
    void slipPagesSayWhose_data()
    {
        QTest::addColumn<Slip>("slip");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("hideRates");
        QTest::addColumn<int>("pages");
        // A 14-line receipt for the long-named client already needs two pages, while three lines
        // fit on one.
        QTest::newRow("receipt of 14 lines to a long-named client") << Slip::Receipt << 14 << false << 2;
        QTest::newRow("laboratory charge slip") << Slip::LabCharge << 20 << false << 2;
        QTest::newRow("clinical charge slip, rates hidden") << Slip::ClinicalCharge << 20 << true << 2;
        QTest::newRow("receipt of three pages") << Slip::Receipt << 30 << false << 3;
        QTest::newRow("one-page receipt") << Slip::Receipt << 3 << false << 1;
        QTest::newRow("one-page charge slip") << Slip::ClinicalCharge << 3 << true << 1;
    }
    void slipPagesSayWhose()
    {
        QFETCH(Slip, slip);
        QFETCH(int, lines);
        QFETCH(bool, hideRates);
        QFETCH(int, pages);
        Sandbox box;
        // The data goes in before the presenter is installed, so nothing is printed while seeding.
        slipData(box, slip, lines);
        std::vector<report::Document> printed;
        // The presenter captures a local vector by reference, so it is cleared right after the
        // call and before any QVERIFY that could return from the test early.
        report::SetPresenter(report::Destination::Printer, [&](const report::Document& d, const report::Job&) {
            printed.push_back(d);
            return report::Outcome{};
        });
        // The same print calls the screens make, with a null parent and the numbers seeded by
        // slipData.
        const report::Outcome o = slip == Slip::Receipt
                                      ? PrintReceiptSlip(nullptr, QStringLiteral("0000101"), 1, hideRates)
                                      : PrintChargeSlip(nullptr, QStringLiteral("0000301"),
                                                        slip == Slip::LabCharge ? QStringLiteral("LABORATORY CHARGES of ")
                                                                                : QStringLiteral("CLINICAL CHARGES of "),
                                                        QStringLiteral("AR0000301"), 1, hideRates, ChargeSlipCopy::SaleScreen);
        report::ClearPresenter(report::Destination::Printer);
        QVERIFY2(o, qPrintable(o.error));
        // To look at: TARN_KEEP_PDF=folder keeps each slip there.
        report::Job pdf;
        pdf.templatePath = os::DummyDir() + QStringLiteral("ordum.rpt");
        pdf.dataPath = G().Temp3Db;
        pdf.formula = hideRates ? QStringLiteral("aAqor=1") : QStringLiteral("aAqor=0");
        // Writes a PDF only when TARN_KEEP_PDF is set, but its outcome must still succeed.
        const report::Outcome kept = test::KeepPdf(pdf);
        QVERIFY2(kept, qPrintable(kept.error));
        QCOMPARE(printed.size(), size_t(1));
        const report::Document& d = printed.front();
        QCOMPARE(int(d.pages.size()), pages);
        const QString kind = slip == Slip::Receipt ? QStringLiteral("OFFICIAL RECEIPT") : QStringLiteral("CHARGE SLIP");
        const QString number = slip == Slip::Receipt ? QStringLiteral("No. 0000101") : QStringLiteral("No. 0000301");
        // Every page shows the kind and number; later pages add the client and "(continued)", and
        // a multi-page slip numbers each page, so page index 1 of a three-page slip must show
        // "Page 2 of 3".
        for (int p = 0; p < pages; ++p) {
            // Joined into one string so a single contains() can find each expected text on the
            // page.
            const QString page = d.texts(p).join(QLatin1Char('|'));
            QStringList expected = {kind, number};
            if (p > 0)
                expected << kLongName << QStringLiteral("(continued)");
            if (pages > 1)
                expected << QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages);
            for (const QString& e : expected)
                QVERIFY2(page.contains(e), qPrintable(QStringLiteral("page %1 lacks %2: %3").arg(p + 1).arg(e, page)));
        }
        // A one-page slip carries neither a page number nor a continuation mark.
        if (pages == 1) {
            const QString page = d.texts(0).join(QLatin1Char('|'));
            QVERIFY2(!page.contains(QStringLiteral("Page ")) && !page.contains(QStringLiteral("(continued)")), qPrintable(page));
        }
    }

    // Every cashier report written to PDF has its template's page, wide ones wide, and every
    // text of it lies on that page (the right-hand "Page N of M" and columns included).
    void everyReportToPdfKeepsItsPage()
    {
        Sandbox box;
        receiptData(box);
        QVERIFY(PutReceiptPrint(DocNo::Receipt(101)).ok());
        int wide = 0;
        // Each table entry is run to PDF and then built again, checking the page size and every
        // text's bounds against the template.
        for (const ReportEntry& e : ReportTable()) {
            report::Job job;
            job.templatePath = os::DummyDir() + e.templateFile;
            job.dataPath = os::DummyDir() + e.dataFile;
            // Only report 1 gets a formula; the others run without one.
            job.formula = e.number == 1 ? QStringLiteral("aAqor=0") : QString();
            job.destination = report::Destination::Pdf;
            job.outputPath = box.root() + QStringLiteral("r%1.pdf").arg(e.number);
            const report::Outcome o = report::Run(job);
            QVERIFY2(o, qPrintable(e.templateFile + QStringLiteral(": ") + o.error));
            const Result<report::Template> loaded = report::LoadTemplate(job.templatePath);
            QVERIFY2(loaded, qPrintable(loaded.error()));
            const QSizeF mm = loaded->pageSize;
            // Counts landscape templates; at least six of the table's reports must be wide.
            wide += mm.width() > mm.height();
            QFile pdf(job.outputPath);
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            // Takes the first MediaBox in the file; its width and height are in points.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral(R"(MediaBox \[0 0 ([\d.]+) ([\d.]+)\])")).match(QString::fromLatin1(pdf.readAll()));
            QVERIFY2(m.hasMatch(), qPrintable(e.templateFile));
            // Template sizes are in millimetres, and mm × 72 / 25.4 gives points: 210 mm is about
            // 595.3 pt, allowed within 1.5 pt.
            QVERIFY2(std::abs(m.captured(1).toDouble() - mm.width() * 72 / 25.4) < 1.5, qPrintable(e.templateFile + m.captured(0)));
            QVERIFY2(std::abs(m.captured(2).toDouble() - mm.height() * 72 / 25.4) < 1.5, qPrintable(e.templateFile + m.captured(0)));
            // The same job is built once more to reach the laid-out items that the PDF does not
            // expose.
            const Result<report::Document> built = report::Build(job);
            QVERIFY2(built, qPrintable(built.error()));
            const report::Document& d = built.value();
            for (const report::Page& p : d.pages)
                for (const report::Item& it : p.items) {
                    if (it.kind != report::Item::Text)
                        continue;
                    double widest = 0;
                    // A text may hold several lines, and its width is that of its widest line,
                    // turned from paper pixels into millimetres.
                    for (const QString& line : it.text.split(QLatin1Char('\n')))
                        widest = std::max(widest, report::PaperMetrics(it.font).horizontalAdvance(line) / report::kPaperPxPerMm);
                    // The left edge depends on the alignment: the rect's left edge, the right edge
                    // minus the width, or the centre minus half the width.
                    const double left = it.align == report::Align::Left ? it.rect.left()
                                      : it.align == report::Align::Right ? it.rect.right() - widest
                                                                         : it.rect.center().x() - widest / 2;
                    // The text must start at or after 0 and end within the page width (0.01 mm of
                    // slack), and its rect must end above the page's bottom.
                    QVERIFY2(left >= 0 && left + widest <= mm.width() + 0.01 && it.rect.bottom() <= mm.height(),
                             qPrintable(e.templateFile + QStringLiteral(": ") + it.text));
                }
        }
        QVERIFY(wide >= 6);
    }
};

QTEST_MAIN(TestRunReport)
#include "test_reports_runreport.moc"
