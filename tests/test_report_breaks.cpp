// Page breaks of the report layer: where a group's header and its totals fall when a group
// begins or ends at the bottom of a page, asserted page by page on small templates whose
// bands fill a page exactly; the gap a wrapped text keeps above the page footer; and the
// listings' own templates over groups of every size.
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "tools/serversetup.h"
#include "support/reportrows.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarn;
using namespace tarn::report;

namespace {

// A page of 100 mm with margins of 10 and a page header and footer of 5: the body holds
// fourteen bands of 5 mm, exactly.
const QString kLines = QString::fromUtf8(R"rpt(
report Breaks
page 100x100 margins=10,10,10,10
query main: SELECT rowid AS n, a, b FROM t ORDER BY a, b, rowid
group outer key="a" repeat-header
group inner key="b" repeat-header
band pageheader height=5
  text 0 0 80 5 | Sales
end
band groupheader outer height=5
  text 0 0 80 5 | Group {a}
end
band groupheader inner height=5
  text 0 0 80 5 | Part {b}
end
band detail height=5
  text 0 0 80 5 | line {n}
end
band groupfooter inner height=5
  text 0 0 80 5 | Total {b}: {count()}
end
band groupfooter outer height=5
  text 0 0 80 5 | Total {a}: {count()}
end
band reportfooter height=5
  text 0 0 80 5 | Grand: {count()}
end
band pagefooter height=5
  text 0 0 80 5 | - {page()} -
end
)rpt");

// The same with a new page for every outer group.
QString pagePerGroup()
{
    return QString(kLines).replace(QStringLiteral("group outer key=\"a\""),
                                   QStringLiteral("group outer key=\"a\" newpage=\"true\""));
}

// Lines that print only as the inner group's totals (a count per test): the outer header
// stands above totals, not lines.
const QString kTotalsAsLines = QString::fromUtf8(R"rpt(
report Breaks
page 100x100 margins=10,10,10,10
query main: SELECT rowid AS n, a, b FROM t ORDER BY a, b, rowid
group outer key="a" repeat-header
group inner key="b"
band pageheader height=5
  text 0 0 80 5 | Sales
end
band groupheader outer height=5
  text 0 0 80 5 | Group {a}
end
band detail height=0 if="false"
end
band groupfooter inner height=5
  text 0 0 80 5 | {b}: {count()}
end
band groupfooter outer height=5
  text 0 0 80 5 | Total {a}: {count()}
end
band reportfooter height=5
  text 0 0 80 5 | Grand: {count()}
end
band pagefooter height=5
  text 0 0 80 5 | - {page()} -
end
)rpt");

// "A/x*3, B/y" -> rows (A, x) three times and (B, y) once.
QList<QStringList> rowsOf(const QString& shorthand)
{
    QList<QStringList> rows;
    for (const QString& run : shorthand.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList times = run.trimmed().split(QLatin1Char('*'));
        const QStringList keys = times.first().split(QLatin1Char('/'));
        for (int k = 0; k < (times.size() > 1 ? times[1].toInt() : 1); ++k)
            rows << keys;
    }
    return rows;
}

// "Group A|line 1..3|Total A: 3" -> the page's texts, "line 1..3" standing for three lines.
QStringList pageOf(const QString& shorthand)
{
    static const QRegularExpression range(QStringLiteral(R"(^line (\d+)\.\.(\d+)$)"));
    QStringList out;
    for (const QString& text : shorthand.split(QLatin1Char('|'))) {
        const auto m = range.match(text);
        if (!m.hasMatch()) {
            out << text;
            continue;
        }
        for (int n = m.captured(1).toInt(); n <= m.captured(2).toInt(); ++n)
            out << QStringLiteral("line %1").arg(n);
    }
    return out;
}

// The texts between the page header and the page footer.
QStringList bodyOf(const Document& d, int page)
{
    QStringList t = d.texts(page);
    if (!t.isEmpty() && t.first() == QLatin1String("Sales"))
        t.removeFirst();
    if (!t.isEmpty() && t.last() == QStringLiteral("- %1 -").arg(page + 1))
        t.removeLast();
    return t;
}

// The departments of the sales census, as its builders write them.
const QStringList kDepartments = {QStringLiteral("X-Ray"),     QStringLiteral("Ultrasound"), QStringLiteral("2D Echo"),
                                  QStringLiteral("ECG"),       QStringLiteral("Mammogram"),  QStringLiteral("z-Others"),
                                  QStringLiteral("Laboratory")};

}  // namespace

class TestReportBreaks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(templates); }

    // Groups that begin and end exactly at a page break: a header is never left alone at the
    // bottom of a page, every open group heads a continued page once, and a total never opens
    // a page without its last line.
    void groupsAtAPageBreak_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("pages");  // each page's body, as pageOf reads it

        QTest::newRow("a group continued over pages")
            << kLines << "A/x*30"
            << QStringList{"Group A|Part x|line 1..12", "Group A|Part x|line 13..24",
                           "Group A|Part x|line 25..30|Total x: 30|Total A: 30|Grand: 30"};
        QTest::newRow("a group begins at a page break")
            << kLines << "A/x*10, B/y*3"
            << QStringList{"Group A|Part x|line 1..10|Total x: 10|Total A: 10",
                           "Group B|Part y|line 11..13|Total y: 3|Total B: 3|Grand: 13"};
        QTest::newRow("an inner group begins at a page break")
            << kLines << "A/x*11, A/y*3"
            << QStringList{"Group A|Part x|line 1..11|Total x: 11",
                           "Group A|Part y|line 12..14|Total y: 3|Total A: 14|Grand: 14"};
        QTest::newRow("a header on the last line") << kLines << "A/x*9, B/y*3"
                                                   << QStringList{"Group A|Part x|line 1..9|Total x: 9|Total A: 9",
                                                                  "Group B|Part y|line 10..12|Total y: 3|Total B: 3|Grand: 12"};
        QTest::newRow("two headers on the last lines")
            << kLines << "A/x*8, B/y*3"
            << QStringList{"Group A|Part x|line 1..8|Total x: 8|Total A: 8",
                           "Group B|Part y|line 9..11|Total y: 3|Total B: 3|Grand: 11"};
        QTest::newRow("an inner header on the last line")
            << kLines << "A/x*10, A/y*3"
            << QStringList{"Group A|Part x|line 1..10|Total x: 10",
                           "Group A|Part y|line 11..13|Total y: 3|Total A: 13|Grand: 13"};
        QTest::newRow("a group of one line at the break")
            << kLines << "A/x*8, B/y, C/z*2"
            << QStringList{
                   "Group A|Part x|line 1..8|Total x: 8|Total A: 8",
                   "Group B|Part y|line 9|Total y: 1|Total B: 1|Group C|Part z|line 10..11|Total z: 2|Total C: 2|Grand: 11"};
        QTest::newRow("a group ends at a page break")
            << kLines << "A/x*12, B/y"
            << QStringList{
                   "Group A|Part x|line 1..11",
                   "Group A|Part x|line 12|Total x: 12|Total A: 12|Group B|Part y|line 13|Total y: 1|Total B: 1|Grand: 13"};
        QTest::newRow("an outer total would open a page")
            << kLines << "A/x*11, B/y"
            << QStringList{
                   "Group A|Part x|line 1..10",
                   "Group A|Part x|line 11|Total x: 11|Total A: 11|Group B|Part y|line 12|Total y: 1|Total B: 1|Grand: 12"};
        QTest::newRow("the grand total would open a page")
            << kLines << "A/x*10"
            << QStringList{"Group A|Part x|line 1..9", "Group A|Part x|line 10|Total x: 10|Total A: 10|Grand: 10"};
        QTest::newRow("a page per group, its total at the break")
            << pagePerGroup() << "A/x*12, B/y*2"
            << QStringList{"Group A|Part x|line 1..11", "Group A|Part x|line 12|Total x: 12|Total A: 12",
                           "Group B|Part y|line 13..14|Total y: 2|Total B: 2|Grand: 14"};
        QTest::newRow("a page per group, a group begins at the break")
            << pagePerGroup() << "A/x*10, A/y*3, B/z"
            << QStringList{"Group A|Part x|line 1..10|Total x: 10", "Group A|Part y|line 11..13|Total y: 3|Total A: 13",
                           "Group B|Part z|line 14|Total z: 1|Total B: 1|Grand: 14"};

        // Eleven tests of one line each: the header, eleven counts and the total fill thirteen
        // bands; the next group's header would stand on the fourteenth alone.
        QStringList rows, first;
        for (int k = 1; k <= 11; ++k) {
            rows << QStringLiteral("A/a%1").arg(k, 2, 10, QLatin1Char('0'));
            first << QStringLiteral("a%1: 1").arg(k, 2, 10, QLatin1Char('0'));
        }
        QTest::newRow("a header above totals on the last line")
            << kTotalsAsLines << rows.join(QLatin1Char(',')) + QStringLiteral(", B/b01*2")
            << QStringList{QStringLiteral("Group A|") + first.join(QLatin1Char('|')) + QStringLiteral("|Total A: 11"),
                           "Group B|b01: 2|Total B: 2|Grand: 13"};
        rows << QStringLiteral("A/a12");
        first << QStringLiteral("a12: 1");
        QTest::newRow("a total of totals at the break")
            << kTotalsAsLines << rows.join(QLatin1Char(',')) + QStringLiteral(", A/a13")
            << QStringList{QStringLiteral("Group A|") + first.join(QLatin1Char('|')), "Group A|a13: 1|Total A: 13|Grand: 13"};
    }
    void groupsAtAPageBreak()
    {
        QFETCH(QString, templ);
        QFETCH(QString, rows);
        QFETCH(QStringList, pages);
        QTemporaryDir dir;
        const Document d = test::LayOutRows(dir, templ, rowsOf(rows));
        QStringList got, want;
        for (int p = 0; p < int(d.pages.size()); ++p)
            got << bodyOf(d, p).join(QLatin1Char('|'));
        for (const QString& p : pages)
            want << pageOf(p).join(QLatin1Char('|'));
        QCOMPARE(got, want);
    }

    // A wrapped text keeps as much room below its last line as a one-line text keeps below
    // its line: it stands as clear of the next band, and of the page footer at the bottom.
    void wrappedLinesStandClearOfTheFooter()
    {
        const QString templ = QString::fromUtf8(R"rpt(
report Wrapped
page 100x100 margins=10,10,10,10
query main: SELECT rowid AS n, a, b FROM t ORDER BY rowid
band detail height=5
  text 0 0 40 4 wrap | {a}
end
band pagefooter height=5
  text 0 0 80 4 | - {page()} -
end
)rpt");
        QList<QStringList> rows;
        for (int n = 0; n < 60; ++n)
            rows << QStringList{n % 3 == 0 ? QStringLiteral("a short line")
                                           : QStringLiteral("a note long enough to run over %1 lines of its box").arg(n % 3 + 1),
                                QString()};
        QTemporaryDir dir;
        const Document d = test::LayOutRows(dir, templ, rows);
        QVERIFY(d.pages.size() > 3);
        const double lineMm = PaperMetrics(ReportFont{QStringLiteral("DejaVu Sans"), 9}).height() / kPaperPxPerMm;
        // One line in a box of 4 in a band of 5: what stands below the line's bottom.
        const double room = 5 - lineMm;
        int wrapped = 0;
        for (const Page& p : d.pages) {
            const Item& footer = p.items.back();
            QVERIFY(footer.text.startsWith(QLatin1String("- ")));
            for (size_t k = 0; k + 1 < p.items.size(); ++k) {
                const Item& it = p.items[k];
                const int lines = int(it.text.count(QLatin1Char('\n'))) + 1;
                wrapped += lines > 1 ? 1 : 0;
                const double lastLine = it.rect.top() + lines * lineMm;
                const double next = k + 2 < p.items.size() ? p.items[k + 1].rect.top() : footer.rect.top();
                QVERIFY2(next - lastLine >= room - 0.01,
                         qPrintable(QStringLiteral("%1 lines, %2 mm above the next band, one line %3 mm")
                                        .arg(lines)
                                        .arg(next - lastLine)
                                        .arg(room)));
            }
        }
        QVERIFY(wrapped > 20);
    }

    // The listings' own templates over referrals and departments of every size up to a few
    // pages: no page heads a group twice, ends with a header, opens with a total whose lines
    // all stand before it or with lines under less than their referral and department; every
    // count prints with thousands.
    void censusTemplatesAtEveryBreak_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"census1.rpt", "census2.rpt", "census3.rpt", "census4.rpt"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void censusTemplatesAtEveryBreak()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString dummy = dir.path() + QLatin1Char('/');
        schema::EnsureDummy(dummy);
        setup::InstallTemplates(dummy);
        int line = 0;
        {
            db::Connection t1 = db::Connection::open(dummy + QStringLiteral("temp1.mdb"));
            t1.exec(QStringLiteral("DELETE FROM headers"));
            t1.exec(QStringLiteral("INSERT INTO headers (company, address) VALUES ('Bench Clinic', 'Main Street')"));
            db::Connection rep = db::Connection::open(dummy + QStringLiteral("rep.mdb"));
            rep.exec(QStringLiteral("BEGIN"));
            rep.exec(QStringLiteral("DELETE FROM census"));
            // Referral r has departments of 1 + (r * 7 + d * 3) % 23 lines (every group size
            // meets every place on a page), and one referral 1,234 laboratory lines.
            auto add = [&](const QString& referral, const QString& dept, int lines) {
                for (int k = 0; k < lines; ++k, ++line)
                    rep.exec(QStringLiteral(
                                 "INSERT INTO census (doctors, departments, ranges, dates, patients, physician, procedures, "
                                 "price, senior, nonsenior, cl, pf, orno, procs) VALUES ('CASH', ?, 'For the Period', "
                                 "'03/14/2026', ?, ?, '000001', 100, 0, 0, 100, 0, ?, 'CBC')"),
                             {dept, QStringLiteral("CLIENT %1").arg(line), referral,
                              QStringLiteral("OR#%1").arg(line, 7, 10, QLatin1Char('0'))});
            };
            for (int r = 0; r < 40; ++r)
                for (int d = 0; d < kDepartments.size(); ++d)
                    if ((r + d) % 3 != 0)
                        add(QStringLiteral("DR. %1").arg(QChar(u'A' + r % 26)) + QString::number(r), kDepartments[d],
                            1 + (r * 7 + d * 3) % 23);
            add(QStringLiteral("ZZ BIG"), QStringLiteral("Laboratory"), 1234);
            rep.exec(QStringLiteral("COMMIT"));
        }
        Job job;
        job.templatePath = dummy + name;
        job.dataPath = dummy + QStringLiteral("rep.mdb");
        job.formula = QStringLiteral("aAqor='Bench Clinic0'");
        const Result<Document> built = Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const Document& d = built.value();
        QVERIFY(d.pages.size() > 60);
        static const QRegularExpression referralHeader(QStringLiteral("^(Referral Company/Physician|Company): "));
        static const QRegularExpression total(QStringLiteral("item\\(s\\)$"));
        static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
        QStringList faults;
        for (int p = 0; p < int(d.pages.size()); ++p) {
            const QStringList t = d.texts(p);
            // The body: from below the column headings ("Net") to above the footer ("Printed").
            const int from = int(t.indexOf(QStringLiteral("Net"))) + 1;
            int to = int(t.size());
            while (to > from && !t.at(to - 1).startsWith(QLatin1String("Printed")))
                --to;
            const QStringList body = t.mid(from, to - 1 - from);
            QStringList heads;
            QString first, last;  // the first and last band's kind: header, line or total
            int above = 0;  // the headers above the page's first line or total
            for (const QString& s : body) {
                const bool header = referralHeader.match(s).hasMatch() || kDepartments.contains(s);
                const QString kind = header                      ? QStringLiteral("header")
                                     : date.match(s).hasMatch()  ? QStringLiteral("line")
                                     : total.match(s).hasMatch() ? QStringLiteral("total")
                                                                 : QString();
                if (kind.isEmpty())
                    continue;
                if (header) {
                    if (heads.contains(s))
                        faults << QStringLiteral("page %1 heads %2 twice").arg(p + 1).arg(s);
                    heads << s;
                } else {
                    heads.clear();  // a new group may follow on the same page
                }
                if (first.isEmpty() || first == QLatin1String("header")) {
                    first = kind;
                    above += header ? 1 : 0;
                }
                last = kind;
            }
            if (last == QLatin1String("header"))
                faults << QStringLiteral("page %1 ends with a header").arg(p + 1);
            if (first == QLatin1String("total"))
                faults << QStringLiteral("page %1 opens with a total").arg(p + 1);
            if (first == QLatin1String("line") && above < 2)
                faults << QStringLiteral("page %1 opens with lines under %2 of their two headers").arg(p + 1).arg(above);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(QLatin1Char('\n'))));
        const QString text = d.texts(int(d.pages.size()) - 1).join(QLatin1Char('|'));
        QVERIFY2(text.contains(QStringLiteral("Laboratory: 1,234 item(s)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Total of ZZ BIG: 1,234 item(s)")));
        QVERIFY(text.contains(QStringLiteral("GRAND TOTAL: %1 item(s)").arg(QLocale(QLocale::English).toString(line))));
    }
};

QTEST_MAIN(TestReportBreaks)
#include "test_report_breaks.moc"
