// The preview window: pages by the keys and buttons, zoom, and the print button switched off;
// the installed slip template on a slip's data. TARN_GALLERY=<dir> saves pictures of it;
// TARN_PREVIEW_HOLD=<ms> keeps each window up that long (to look at it on a real display).
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "tools/serversetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tarn;
using namespace tarn::report;
using tarn::report::ui::PreviewWindow;

namespace {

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
    db::Connection c = db::Connection::open(dummy + QStringLiteral("temp3.mdb"));
    c.exec(QStringLiteral("INSERT INTO ordummy (orno, ordate, payor, explanation, encoder, creditno, creditcard, checkno, "
                          "checkdate, checkbank) VALUES ('OR0000417', '2026-12-12 14:05:00', 'DELA CRUZ, MARIA (SANTOS)', "
                          "'CASH PAYMENT', 'Rosa Cashier', '36', 'DR. JOSE O''BRIEN', 'FEMALE', '', 'March 3, 1990')"));
    int t = 0;
    for (const auto& [code, desc, price, fileno] :
         {std::tuple{"L100001", "COMPLETE BLOOD COUNT WITH PLATELET COUNT AND DIFFERENTIAL", 350.0, "1041"},
          std::tuple{"L100007", "FASTING BLOOD SUGAR", 180.0, "1041"}, std::tuple{"R200001", "CHEST PA (ADULT)", 450.0, "877"},
          std::tuple{"O300001", "MEDICAL CERTIFICATE", 100.0, ""}})
        c.exec(QStringLiteral("INSERT INTO ordetails (refno, itemcode, itemdesc, qty, price, discount, amount, encoder, "
                              "remarks, overdisc, transno) VALUES ('OR0000417', ?, ?, 1, ?, 0, ?, ?, ?, 54, ?)"),
               {QString::fromLatin1(code), QString::fromLatin1(desc), price, price, QString::fromLatin1(fileno),
                QString::fromLatin1(fileno).isEmpty() ? QString() : QStringLiteral("12"), ++t});
    db::Connection h = db::Connection::open(dummy + QStringLiteral("temp1.mdb"));
    h.exec(QStringLiteral("UPDATE headers SET company = 'TARNHOLT DIAGNOSTIC CENTRE', address = '12 Rizal Avenue, Poblacion', "
                          "telnos = '(02) 8123 4567', tinno = '123-456-789-000'"));
}

}  // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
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
        const Document doc = Build(job);
        QCOMPARE(int(doc.pages.size()), 1);
        PreviewWindow w(doc, QStringLiteral(" Official Order Slip Previewer  v1.0         Alt-F4 to Close Window..."), true);
        w.resize(900, 740);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.printOffered());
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
            c.exec(QStringLiteral("BEGIN"));
            for (int i = 1; i <= 300; ++i)
                c.exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, QStringLiteral("DEPT %1").arg((i - 1) / 60 + 1)});
            c.exec(QStringLiteral("COMMIT"));
        }
        QFile f(dir.filePath(QStringLiteral("long.rpt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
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
        const Document doc = Build(job);
        QVERIFY(doc.pages.size() >= 5);
        PreviewWindow w(doc, QStringLiteral("Census"), false);
        w.resize(1000, 740);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.printOffered());
        QTest::keyClick(&w, Qt::Key_PageDown);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.currentPage(), 2);
        QTest::keyClick(&w, Qt::Key_End);
        QCOMPARE(w.currentPage(), w.pageCount() - 1);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.currentPage(), w.pageCount() - 1);
        QTest::keyClick(&w, Qt::Key_Home);
        QCOMPARE(w.currentPage(), 0);
        const QSize before = w.findChild<QLabel*>(QStringLiteral("canvas"))->size();
        QTest::keyClick(&w, Qt::Key_Plus);
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("canvas"))->width() > before.width());
        QTest::keyClick(&w, Qt::Key_Minus);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("pageLabel"))->text(), QStringLiteral("Page 2 of %1").arg(w.pageCount()));
        hold(&w, QStringLiteral("preview-long"));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // A preview opened while a modal window runs (the result editor runs modal) belongs to
    // that window and answers the mouse: its Close button closes it.
    void previewFromModalWindow()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("d.mdb"));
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
            QCOMPARE(preview->parentWidget(), &modal);
            QVERIFY(QTest::qWaitForWindowExposed(preview.data()));
            QToolButton* close = nullptr;
            for (QToolButton* b : preview->findChildren<QToolButton*>())
                if (b->text() == QLatin1String("Close"))
                    close = b;
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
            QTRY_VERIFY(preview.isNull() || !preview->isVisible());
            closedByClick = true;
            modal.reject();
        });
        modal.exec();
        QVERIFY(closedByClick);
    }
};

QTEST_MAIN(TestReportPreview)
#include "test_report_preview.moc"
