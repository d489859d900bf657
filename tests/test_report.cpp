// The report layer: templates laid out from a data file, asserted on the page model and the
// plain-text rendering; the PDF and the failures a caller must tell apart.
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/report/layout.h"
#include "platform/report/pages.h"
#include "platform/report/report.h"

#include <QFile>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace tarn;
using namespace tarn::report;

namespace {

// A sale list of three departments, 40 lines each (amounts 1.10, 2.20, ...), in a temporary
// data file, and a template written beside it.
class Fixture {
public:
    Fixture()
    {
        db::Connection c = db::Connection::create(data());
        c.exec(QStringLiteral("CREATE TABLE sales (dept TEXT, item TEXT, amount REAL, note TEXT, refno TEXT)"));
        c.exec(QStringLiteral("BEGIN"));
        int n = 0;
        for (const char* dept : {"LABORATORY", "RADIOLOGY", "OTHERS"})
            for (int i = 1; i <= 40; ++i) {
                ++n;
                c.exec(QStringLiteral("INSERT INTO sales VALUES (?, ?, ?, ?, ?)"),
                       {QString::fromLatin1(dept), QStringLiteral("Item %1").arg(n, 3, 10, QLatin1Char('0')), n * 1.10,
                        QString(), n % 10 == 0 ? QStringLiteral("VOID") : QStringLiteral("POSTED")});
            }
        c.exec(QStringLiteral("COMMIT"));
        c.exec(QStringLiteral("CREATE TABLE head (title TEXT, logo TEXT)"));
        c.exec(QStringLiteral("INSERT INTO head VALUES ('Daily Sales', '')"));
    }
    QString data() const { return dir.filePath(QStringLiteral("data.mdb")); }
    QString write(const QString& text, const QString& name = QStringLiteral("rep.rpt")) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        return f.fileName();
    }
    // The laid-out document; a failure fails the test (with an empty document).
    Document build(const QString& text, const QString& formula = {}) const
    {
        Job job;
        job.templatePath = write(text);
        job.dataPath = data();
        job.formula = formula;
        Result<Document> built = Build(job);
        if (!built) {
            QTest::qFail(qPrintable(built.error()), __FILE__, __LINE__);
            return {};
        }
        return std::move(built).value();
    }
    QTemporaryDir dir;
};

const QString kGrouped = QString::fromUtf8(R"rpt(
report Sales by department
page a5 margins=10,10,10,10
formula aAqor = 0
query head: SELECT * FROM head
query main
  SELECT * FROM sales WHERE refno = 'POSTED'
  ORDER BY dept, rowid
end
group dept key="dept" newpage="aAqor = 1"
band pageheader height=8
  text 0 0 80 5 bold | {head.title}
  text 80 0 48 5 align=right | Page {page()} of {pages()}
end
band groupheader dept height=6
  field 0 0 60 5 bold | dept
end
band detail height=5
  field 4 0 40 5 | item
  field 50 0 30 5 align=right format="#,###,##0.00" | amount
  field 90 0 30 5 align=right format="#,###,##0.00" | runsum(amount, 'dept')
end
band groupfooter dept height=6
  text 4 0 40 5 | Lines {count()}
  field 50 0 30 5 align=right format="#,###,##0.00" | sum(amount)
end
band reportfooter height=6
  text 4 0 40 5 bold | Grand total
  field 50 0 30 5 align=right format="#,###,##0.00" | sum(amount)
  field 90 0 30 5 align=right | count()
end
band pagefooter height=5
  text 0 0 128 4 align=center | - {page()} -
end
)rpt");

// Groups and sums by expressions of the columns, the columns in another order than they
// are used.
const QString kByExpression = QString::fromUtf8(R"rpt(
query main
  SELECT note, dept, item, amount, refno FROM sales ORDER BY dept, refno, rowid
end
group kind key="left(DEPT, 3) & '/' & main.refno"
band groupfooter kind height=5
  text 0 0 60 5 | {left(dept, 3)}/{refno} {count()}
  field 60 0 30 5 format="#,###,##0.00" | sum(main.Amount * 2 + len(item))
end
band reportfooter height=5
  field 60 0 30 5 format="#,###,##0.00" | sum(iif(isempty(note), 1, 0))
end
)rpt");

int pageOf(const Document& d, const QString& text)
{
    for (int p = 0; p < int(d.pages.size()); ++p)
        if (d.texts(p).contains(text))
            return p;
    return -1;
}

}  // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { clock::SetFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 30))); }

    // Headers and footers on every page, with the page count known on the first page.
    void pageBandsOnEveryPage()
    {
        Fixture f;
        const Document d = f.build(kGrouped);
        const int pages = int(d.pages.size());
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int p = 0; p < pages; ++p) {
            const QStringList t = d.texts(p);
            QCOMPARE(t.first(), QStringLiteral("Daily Sales"));
            QVERIFY(t.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
            QCOMPARE(t.last(), QStringLiteral("- %1 -").arg(p + 1));
        }
    }

    // Group sums, counts, running totals per group and the grand total; the filter of the
    // query leaves out the void lines.
    void groupsSumsAndRunningTotals()
    {
        Fixture f;
        const Document d = f.build(kGrouped);
        QStringList all;
        for (int p = 0; p < int(d.pages.size()); ++p)
            all << d.texts(p);
        // Laboratory: lines 1..40 less 10, 20, 30, 40 -> 36 lines, 1.10 * (820 - 100).
        QVERIFY(all.contains(QStringLiteral("Lines 36")));
        QVERIFY(all.contains(QStringLiteral("792.00")));
        // Running total of the radiology group restarts: its first line is item 041.
        const int at = all.indexOf(QStringLiteral("Item 041"));
        QVERIFY(at > 0);
        QCOMPARE(all.at(at + 1), QStringLiteral("45.10"));
        QCOMPARE(all.at(at + 2), QStringLiteral("45.10"));
        QCOMPARE(all.at(at + 4), QStringLiteral("46.20"));
        QCOMPARE(all.at(at + 5), QStringLiteral("91.30"));
        // 1.10 * (7260 - (10+20+...+120 = 780)) = 7,128.00 over 108 lines.
        const int g = all.indexOf(QStringLiteral("Grand total"));
        QCOMPARE(all.at(g + 1), QStringLiteral("7,128.00"));
        QCOMPARE(all.at(g + 2), QStringLiteral("108"));
    }

    // The groups and sums are found by a read of their own that takes only the columns their
    // keys and sums name, however they name them (in any case, through "main.", inside a
    // function or an operator): they come out as the rows have them.
    void groupKeysAndSumsByExpression()
    {
        Fixture f;
        const Document d = f.build(kByExpression);
        QStringList all;
        for (int p = 0; p < int(d.pages.size()); ++p)
            all << d.texts(p);
        // Laboratory: 36 posted lines worth 792.00 and the void 10, 20, 30, 40 worth 110.00;
        // every item's name is 8 long. No line has a note.
        const QStringList expected = {QStringLiteral("LAB/POSTED 36"), QStringLiteral("1,872.00"), QStringLiteral("LAB/VOID 4"),
                                      QStringLiteral("252.00"), QStringLiteral("OTH/POSTED 36"), QStringLiteral("OTH/VOID 4"),
                                      QStringLiteral("RAD/POSTED 36"), QStringLiteral("RAD/VOID 4"), QStringLiteral("120.00")};
        int from = 0;
        for (const QString& text : expected) {
            const int at = int(all.indexOf(text, from));
            QVERIFY2(at >= 0, qPrintable(text + QStringLiteral(" in ") + all.join(QLatin1Char('|'))));
            from = at + 1;
        }
    }

    // The page break per group is switched by the formula at run time.
    void pageBreakPerGroupByFormula()
    {
        Fixture f;
        const Document together = f.build(kGrouped, QStringLiteral("aAqor=0"));
        const Document apart = f.build(kGrouped, QStringLiteral("aAqor=1"));
        QVERIFY(apart.pages.size() > together.pages.size());
        for (const QString& dept : {QStringLiteral("RADIOLOGY"), QStringLiteral("OTHERS")}) {
            const int p = pageOf(apart, dept);
            QVERIFY(p > 0);
            // The group header is the first band after the page header on its page.
            QCOMPARE(apart.texts(p).at(2), dept);
        }
        // Without the break, a group starts right below the previous group's footer.
        bool followed = false;
        for (const QString& dept : {QStringLiteral("RADIOLOGY"), QStringLiteral("OTHERS")}) {
            const QStringList t = together.texts(pageOf(together, dept));
            const int at = int(t.indexOf(dept));
            followed = followed || (at > 0 && t.at(at - 2).startsWith(QLatin1String("Lines ")));
        }
        QVERIFY(followed);
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped money") << QVariant(1234567.891) << "#,###,##0.00" << "1,234,567.89";
        QTest::newRow("half cent up") << QVariant(2.675) << "#,###,##0.00" << "2.68";
        QTest::newRow("negative") << QVariant(-1500.5) << "#,###,##0.00" << "-1,500.50";
        QTest::newRow("zero") << QVariant(0.0) << "#,###,##0.00" << "0.00";
        QTest::newRow("tiny negative is zero") << QVariant(-0.001) << "#,###,##0.00" << "0.00";
        QTest::newRow("whole") << QVariant(12.5) << "0" << "13";
        QTest::newRow("text number") << QVariant(QStringLiteral("1500")) << "#,##0" << "1,500";
        QTest::newRow("empty stays empty") << QVariant(QString()) << "#,###,##0.00" << "";
        QTest::newRow("long date") << QVariant(QStringLiteral("2026-03-05 14:07:09")) << "mmmm d, yyyy" << "March 5, 2026";
        QTest::newRow("short date") << QVariant(QStringLiteral("2026-03-05")) << "mm/dd/yyyy" << "03/05/2026";
        QTest::newRow("time") << QVariant(QStringLiteral("2026-03-05 14:07:09")) << "hh:mm:ss AM/PM" << "02:07:09 PM";
        QTest::newRow("short month") << QVariant(QDate(2026, 1, 9)) << "mmm d" << "Jan 9";
        QTest::newRow("moment value") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(9, 5))) << "mm/dd/yyyy hh:nn AM/PM" << "03/05/2026 09:05 AM";
        QTest::newRow("long form with time") << QVariant(QStringLiteral("March 5, 2026 02:07:09 PM")) << "hh:nn AM/PM" << "02:07 PM";
        QTest::newRow("short form") << QVariant(QStringLiteral("3/5/2026")) << "mmmm d, yyyy" << "March 5, 2026";
        QTest::newRow("not a date") << QVariant(QStringLiteral("pending")) << "mm/dd/yyyy" << "pending";
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(FormatValue(value, pattern), expected);
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("concat") << "'Dr. ' & upper('ana')" << "Dr. ANA";
        QTest::newRow("left right mid") << "left('OR0000123', 2) & '/' & right('OR0000123', 3) & '/' & mid('OR0000123', 3)" << "OR/123/0000123";
        QTest::newRow("len trim") << "len(trim('  ab  '))" << "2";
        QTest::newRow("iif") << "iif(2 > 1, 'yes', 'no')" << "yes";
        QTest::newRow("text compares without case") << "iif('posted' = 'POSTED', 1, 0)" << "1";
        QTest::newRow("quote doubled") << "'Ana''s'" << "Ana's";
        QTest::newRow("arithmetic") << "(10 - 4) * 2 / 3" << "4";
        QTest::newRow("and or not") << "iif(not (1 = 2) and (0 or 1), 'T', 'F')" << "T";
        QTest::newRow("instr replace") << "instr('CLINICAL CHARGES of X', 'of') & replace('a-b', '-', '+')" << "18a+b";
        QTest::newRow("isempty") << "iif(isempty('  '), 'blank', 'full')" << "blank";
        QTest::newRow("format in expr") << "format(1234.5, '#,###,##0.00')" << "1,234.50";
        QTest::newRow("today from the clock") << "format(today(), 'mmmm d, yyyy')" << "December 12, 2026";
    }
    void expressions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        struct None : Scope {
            QVariant name(const QString&) const override { return {}; }
            QVariant aggregate(const Node&, const QString&, const QString&) const override { return {}; }
            int page() const override { return 1; }
            QString pages() const override { return {}; }
        } none;
        QCOMPARE(ToText(Eval(*ParseExpr(expr), none)), expected);
    }

    // A long text wraps inside its width and pushes the next band down; a band whose fields
    // are all empty is left out when it asks to be.
    void multiLineAndSuppressedBlank()
    {
        Fixture f;
        db::Connection::open(f.data()).exec(QStringLiteral("UPDATE sales SET note = ? WHERE rowid = 1"),
                                            {QStringLiteral("A very long note that cannot fit on one line of forty millimetres "
                                                            "and has to run on over several lines")});
        const Document d = f.build(QString::fromUtf8(R"rpt(
query main: SELECT * FROM sales WHERE rowid <= 3 ORDER BY rowid
band detail height=5
  field 0 0 40 5 | item
end
band detail height=5 suppress-blank
  field 0 0 40 5 wrap | note
end
)rpt"));
        const Page& p = d.pages.front();
        QCOMPARE(int(p.items.size()), 4);  // three items, one note
        const Item& note = p.items[1];
        QVERIFY(note.text.count(QLatin1Char('\n')) >= 2);
        QVERIFY(note.rect.height() > 10);
        QVERIFY(p.items[2].rect.top() >= note.rect.bottom() - 0.01);
        QCOMPARE(p.items[2].text, QStringLiteral("Item 002"));
        const QString text = ToPlainText(d);
        QVERIFY(text.contains(QStringLiteral("Item 001\n")));
        QVERIFY(text.indexOf(QStringLiteral("several lines")) < text.indexOf(QStringLiteral("Item 002")));
        QVERIFY(text.indexOf(QStringLiteral("Item 002")) < text.indexOf(QStringLiteral("Item 003")));
    }

    // A text's width on paper read from its font's tables is the width Qt's own measure gives,
    // to the last bit, so a wrapped text breaks where it always broke. A text the tables cannot
    // set (another script, a combining accent, a control character) is measured by Qt; a
    // ligature of the font is one or the other, the width the same.
    void paperWidthsAsQtMeasures_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tables");  // 1 measured from the tables, 0 by Qt, -1 either
        struct Case {
            const char* name;
            QString text;
            int tables;
        };
        const std::vector<Case> texts = {
            {"empty", QString(), 1},
            {"client", QStringLiteral("CASTILLO, MARIA (GARCIA) JR."), 1},
            {"kerned pairs", QStringLiteral("AVATAR Yoyo Tj LT AV To Wa P. F, r. y."), 1},
            {"accents", QStringLiteral("José Ángel Ütö Çağrı Øster Łódź Ŵŷ"), 1},
            {"enye", QStringLiteral("ÑAÑEZ, Ñoño Peña"), 1},
            {"digits", QStringLiteral("0123456789 1,234,567.89 -0.50"), 1},
            {"punctuation", QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ «»¡¿°±·"), 1},
            {"spaces", QStringLiteral("  lead,  inner   and trail  "), 1},
            {"only spaces", QStringLiteral("    "), 1},
            {"one letter", QStringLiteral("W"), 1},
            {"no-break space", QStringLiteral("12\u00a0500"), 1},
            {"long", QStringLiteral("DELA CRUZ-VILLANUEVA, MA. TERESITA (SAN JOSE) ").repeated(6), 1},
            {"ligature pairs", QStringLiteral("office fluffy affix file flag ft fj Th st"), -1},
            {"greek", QStringLiteral("Ελληνικά"), 0},
            {"cyrillic among latin", QStringLiteral("Dr. Иванов Jr."), 0},
            {"combining accent", QStringLiteral("Jose\u0301"), 0},
            {"soft hyphen", QStringLiteral("co\u00adop"), 0},
            {"tab", QStringLiteral("a\tb"), 0},
            {"carriage return", QStringLiteral("INSURANCE 12:\r"), 0},
            {"chinese", QStringLiteral("王小明"), 0},
        };
        struct Font {
            const char* name;
            const char* family;
            double size;
            bool bold, italic;
        };
        const std::vector<Font> fonts = {{"sans 8.5", "DejaVu Sans", 8.5, false, false},
                                         {"sans 13 bold", "DejaVu Sans", 13, true, false},
                                         {"sans 8 italic", "DejaVu Sans", 8, false, true},
                                         {"serif 9", "DejaVu Serif", 9, false, false},
                                         {"roman 10", "Nimbus Roman", 10, false, false},
                                         {"no such family", "No Such Family", 9, false, false}};
        for (const Font& f : fonts)
            for (const Case& c : texts)
                QTest::addRow("%s, %s", f.name, c.name) << QString::fromLatin1(f.family) << f.size << f.bold << f.italic << c.text << c.tables;
    }
    void paperWidthsAsQtMeasures()
    {
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, text);
        QFETCH(int, tables);
        ReportFont rf;
        rf.family = family;
        rf.size = size;
        rf.bold = bold;
        rf.italic = italic;
        PaperFont& font = PaperFontOf(rf);
        const double qt = PaperMetrics(rf).horizontalAdvance(text);
        // Twice: the first time learns the characters and pairs, the second reads them.
        for (int pass = 0; pass < 2; ++pass) {
            const std::optional<double> quick = font.latinAdvance(text);
            if (tables >= 0)
                QCOMPARE(quick.has_value(), tables == 1);
            if (quick)
                QVERIFY2(*quick == qt, qPrintable(QStringLiteral("%1 from the tables, %2 by Qt").arg(*quick, 0, 'f', 6).arg(qt, 0, 'f', 6)));
            QVERIFY(font.advance(text) == qt);
        }
    }

    // The formula: a quoted title with an apostrophe, bound (never pasted) into a query; an
    // empty formula keeps the template's default; a formula the template lacks is refused.
    void formulaValues()
    {
        Fixture f;
        const QString tpl = QString::fromUtf8(R"rpt(
formula aAqor = 'DEFAULT TITLE'
query main: SELECT :aAqor AS title, count(*) AS n FROM sales WHERE item <> :aAqor
band reportheader height=5
  text 0 0 100 5 | {aAqor} / {title} / {n}
end
)rpt");
        QCOMPARE(f.build(tpl, QStringLiteral("aAqor='CASH SALES OF ANA''S CLINIC'")).texts(0),
                 QStringList{QStringLiteral("CASH SALES OF ANA'S CLINIC / CASH SALES OF ANA'S CLINIC / 120")});
        QCOMPARE(f.build(tpl).texts(0), QStringList{QStringLiteral("DEFAULT TITLE / DEFAULT TITLE / 120")});
        Job job;
        job.templatePath = f.write(tpl);
        job.dataPath = f.data();
        job.destination = Destination::Text;
        job.outputPath = f.dir.filePath(QStringLiteral("out.txt"));
        job.formula = QStringLiteral("other=1");
        const Outcome o = Run(job);
        QCOMPARE(o.status, Outcome::Failed);
        QVERIFY(o.error.contains(QStringLiteral("other")));
    }

    // What the caller must tell apart: a missing template, and every other failure with its
    // own message.
    void failures_data()
    {
        QTest::addColumn<QString>("templateText");  // empty: no template file
        QTest::addColumn<bool>("dataMissing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing template") << QString() << false << int(Outcome::TemplateMissing) << "was not found";
        QTest::newRow("missing data file") << "query main: SELECT 1" << true << int(Outcome::Failed) << "data.mdb";
        QTest::newRow("bad element") << "band detail\n  txt 0 0 1 1 | x\nend" << false << int(Outcome::Failed) << "line 2";
        QTest::newRow("bad expression") << "band detail\n  field 0 0 1 1 | left(item,\nend" << false << int(Outcome::Failed)
                                        << "line 2";
        QTest::newRow("unknown field") << "query main: SELECT * FROM sales\nband detail\n  field 0 0 1 1 | nosuch\nend" << false
                                       << int(Outcome::Failed) << "nosuch";
        QTest::newRow("bad sql") << "query main: SELECT * FROM nosuchtable" << false << int(Outcome::Failed) << "nosuchtable";
        QTest::newRow("band of no group") << "band groupheader g\nend" << false << int(Outcome::Failed) << "no declared group";
        // The count is not known while the pages are laid: it cannot decide what prints.
        QTest::newRow("page count in a condition")
            << "band pagefooter height=5 if=\"pages() > 1\"\nend" << false << int(Outcome::Failed) << "several-pages";
    }
    void failures()
    {
        QFETCH(QString, templateText);
        QFETCH(bool, dataMissing);
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f;
        Job job;
        job.templatePath = templateText.isEmpty() ? f.dir.filePath(QStringLiteral("none.rpt")) : f.write(templateText);
        job.dataPath = dataMissing ? f.dir.filePath(QStringLiteral("missing/data.mdb")) : f.data();
        job.destination = Destination::Text;
        job.outputPath = f.dir.filePath(QStringLiteral("out.txt"));
        const Outcome o = Run(job);
        QCOMPARE(int(o.status), status);
        QVERIFY2(o.error.contains(message), qPrintable(o.error));
        QVERIFY(!QFile::exists(job.outputPath));
    }

    // An element marked several-pages prints on every page of a report of more than one page
    // and on none of a report of one, whole or laid out page by page; the rest of the page
    // is as laid.
    void severalPagesOnly_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 10 << 1;
        QTest::newRow("four pages") << 120 << 4;
    }
    void severalPagesOnly()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        Fixture f;
        Job job;
        job.templatePath = f.write(QStringLiteral(R"rpt(
page a5 margins=10,10,10,10
formula aAqor = 0
query main: SELECT item FROM sales WHERE rowid <= :aAqor ORDER BY rowid
band pageheader height=6
  text 0 0 60 5 | Sales
  text 70 0 58 5 align=right several-pages | Page {page()} of {pages()}
end
band detail height=5
  field 0 0 60 5 | item
end
)rpt"));
        job.dataPath = f.data();
        job.formula = QStringLiteral("aAqor=%1").arg(rows);
        const Result<Document> built = Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        LiveReport live(job);
        live.waitFor(std::numeric_limits<int>::max());  // the count known, as a PDF is written
        const Document collected = Collect(live);
        for (const Document* d : {&built.value(), &collected}) {
            QCOMPARE(int(d->pages.size()), pages);
            for (int p = 0; p < pages; ++p) {
                QStringList expected = {QStringLiteral("Sales"),
                                        QStringLiteral("Item %1").arg(p * 36 + 1, 3, 10, QLatin1Char('0'))};
                if (pages > 1)
                    expected.insert(1, QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
                QCOMPARE(d->texts(p).mid(0, expected.size()), expected);
            }
        }
    }

    // A picture path from the data is decoded as a picture or not drawn at all.
    void picturesOnlyAsPictures()
    {
        Fixture f;
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(f.dir.filePath(QStringLiteral("logo.png"))));
        QFile script(f.dir.filePath(QStringLiteral("run.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho hi\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        const QString tpl = QString::fromUtf8(R"rpt(
query head: SELECT * FROM head
band reportheader height=20
  picture 0 0 20 10 | 'logo.png'
  picture 30 0 20 10 | head.logo
  picture 60 0 20 10 | 'nosuch.png'
end
)rpt");
        for (const QString& logo : {f.dir.filePath(QStringLiteral("run.sh")), QStringLiteral("../../etc/passwd")}) {
            db::Connection::open(f.data()).exec(QStringLiteral("UPDATE head SET logo = ?"), {logo});
            const Document d = f.build(tpl);
            QCOMPARE(int(d.pages.front().items.size()), 1);
            QCOMPARE(d.pages.front().items.front().image.size(), QSize(20, 10));
        }
        db::Connection::open(f.data()).exec(QStringLiteral("UPDATE head SET logo = 'logo.png'"));
        QCOMPARE(int(f.build(tpl).pages.front().items.size()), 2);
    }

    // The PDF has every page; the text destination writes the plain rendering.
    void pdfAndText()
    {
        Fixture f;
        Job job;
        job.templatePath = f.write(kGrouped);
        job.dataPath = f.data();
        job.destination = Destination::Pdf;
        job.outputPath = f.dir.filePath(QStringLiteral("out.pdf"));
        job.title = QStringLiteral("Sales");
        const Outcome o = Run(job);
        QVERIFY2(o, qPrintable(o.error));
        QFile pdf(job.outputPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // A5 in points.
        QVERIFY2(bytes.contains("MediaBox [0 0 420"), bytes.mid(bytes.indexOf("MediaBox"), 40).constData());
        job.destination = Destination::Text;
        job.outputPath = f.dir.filePath(QStringLiteral("out.txt"));
        QVERIFY(Run(job));
        QFile txt(job.outputPath);
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QString t = QString::fromUtf8(txt.readAll());
        QCOMPARE(t.count(QLatin1Char('\f')), o.pages - 1);
        QVERIFY(t.contains(QStringLiteral("Page 1 of %1").arg(o.pages)));
    }

    // A wide page stays wide in the PDF: its page has the template's size and orientation, and
    // every text (the right-hand columns, "Page N of M" at the right) lies on it.
    void pdfPageOfTheTemplate_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSizeF>("mm");
        QTest::addColumn<double>("right");  // the right edge of the widest column
        QTest::newRow("letter wide, given as its size") << "279.4x215.9" << QSizeF(279.4, 215.9) << 255.4;
        QTest::newRow("a4 landscape") << "a4 landscape" << QSizeF(297, 210) << 273.0;
        QTest::newRow("letter upright") << "letter" << QSizeF(215.9, 279.4) << 191.9;
        QTest::newRow("slip") << "139.7x215.9" << QSizeF(139.7, 215.9) << 115.7;
    }
    void pdfPageOfTheTemplate()
    {
        QFETCH(QString, page);
        QFETCH(QSizeF, mm);
        QFETCH(double, right);
        Fixture f;
        const double w = right - 60;
        Job job;
        job.templatePath = f.write(QStringLiteral("page %1 margins=12,12,12,12\nquery main: SELECT * FROM sales ORDER BY rowid\n"
                                                  "band pageheader height=6\n  text %2 0 60 5 align=right | Page {page()} of {pages()}\nend\n"
                                                  "band detail height=5\n  field 0 0 40 5 | item\n"
                                                  "  field %2 0 60 5 align=right format=\"#,###,##0.00\" | amount\nend\n")
                                       .arg(page)
                                       .arg(w));
        job.dataPath = f.data();
        job.destination = Destination::Pdf;
        job.outputPath = f.dir.filePath(QStringLiteral("wide.pdf"));
        const Outcome o = Run(job);
        QVERIFY2(o, qPrintable(o.error));
        QFile pdf(job.outputPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        const QRegularExpression box(QStringLiteral(R"(MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"));
        int boxes = 0;
        for (auto it = box.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); ++boxes) {
            const auto m = it.next();
            QVERIFY2(std::abs(m.captured(1).toDouble() - mm.width() * 72 / 25.4) < 1.5, qPrintable(m.captured(0)));
            QVERIFY2(std::abs(m.captured(2).toDouble() - mm.height() * 72 / 25.4) < 1.5, qPrintable(m.captured(0)));
        }
        QCOMPARE(boxes, o.pages);
        // Every text as drawn (its own width in its own font) lies inside the page.
        job.destination = Destination::Preview;
        const Result<Document> built = Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const Document& d = built.value();
        QCOMPARE(d.pageSize, mm);
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(10000);
        device.setDotsPerMeterY(10000);
        int texts = 0;
        for (const Page& p : d.pages)
            for (const Item& it : p.items) {
                if (it.kind != Item::Text)
                    continue;
                ++texts;
                const double textMm = QFontMetricsF(MakeFont(it.font), &device).horizontalAdvance(it.text) / 10;
                QVERIFY2(textMm <= it.rect.width(), qPrintable(it.text));
                QVERIFY2(it.rect.left() >= 0 && it.rect.right() <= mm.width() && it.rect.bottom() <= mm.height(), qPrintable(it.text));
            }
        QVERIFY(texts > 2 * o.pages);
        QVERIFY(d.texts(0).contains(QStringLiteral("Page 1 of %1").arg(o.pages)));
    }

    // A report laid out on its own thread, its pages kept aside as they come: the same pages
    // as the whole document, the count filled in once the last page is laid out, the
    // sums and group breaks of a layout that never holds the rows; a failure is told.
    void pagesAsTheyCome()
    {
        Fixture f;
        {
            db::Connection c = db::Connection::open(f.data());
            c.exec(QStringLiteral("BEGIN"));
            for (int i = 0; i < 2000; ++i)
                c.exec(QStringLiteral("INSERT INTO sales VALUES (?, ?, ?, '', 'POSTED')"),
                       {QStringLiteral("ZZ %1").arg(i / 400), QStringLiteral("Line %1").arg(i), 0.05 * (i % 7)});
            c.exec(QStringLiteral("COMMIT"));
        }
        Job job;
        job.templatePath = f.write(kGrouped);
        job.dataPath = f.data();
        const Result<Document> built = Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const Document& whole = built.value();
        QVERIFY(whole.pages.size() > 50);
        LiveReport live(job);
        QVERIFY(live.waitFor(0));
        const Page first = live.page(0);
        QVERIFY(live.waitFor(int(whole.pages.size()) - 1));
        QVERIFY(!live.waitFor(int(whole.pages.size())));
        QVERIFY(live.done());
        QVERIFY(live.error().isEmpty());
        QCOMPARE(live.available(), int(whole.pages.size()));
        const Document collected = Collect(live);
        for (int p = 0; p < int(whole.pages.size()); ++p)
            QCOMPARE(collected.texts(p), whole.texts(p));
        QVERIFY(whole.texts(0).contains(QStringLiteral("Page 1 of %1").arg(whole.pages.size())));
        // Before the end the count stands open; read after it, it is there.
        if (!live.done() || first.items.size() > 0) {
            QStringList texts;
            for (const Item& it : first.items)
                texts << it.text;
            QVERIFY(texts.contains(QStringLiteral("Page 1 of %1").arg(whole.pages.size()))
                    || texts.contains(QStringLiteral("Page 1 of \u2026")));
        }
        // The sums across the rows that were read once and let go.
        QVERIFY(ToPlainText(whole).contains(QStringLiteral("Grand total")));
        // Stopped half-way (the window closed): the thread ends, nothing is left waiting.
        {
            LiveReport early(job);
            QVERIFY(early.waitFor(0));
        }
        // A failure on the way is the layout's error, and no page waits for it.
        job.templatePath = f.write(QString(kGrouped).replace(QStringLiteral("| item"), QStringLiteral("| nosuch")));
        LiveReport bad(job);
        QVERIFY(!bad.waitFor(0));
        QVERIFY(bad.done());
        QVERIFY2(bad.error().contains(QStringLiteral("nosuch")), qPrintable(bad.error()));
        job.destination = Destination::Pdf;
        job.outputPath = f.dir.filePath(QStringLiteral("bad.pdf"));
        const Outcome o = Run(job);
        QCOMPARE(o.status, Outcome::Failed);
        QVERIFY(o.error.contains(QStringLiteral("nosuch")));
    }

    // Preview and printer go to whoever presents them; without one the caller is told.
    void presenters()
    {
        Fixture f;
        Job job;
        job.templatePath = f.write(kGrouped);
        job.dataPath = f.data();
        job.destination = Destination::Printer;
        ClearPresenter(Destination::Printer);
        QCOMPARE(Run(job).status, Outcome::Failed);
        int printed = 0;
        SetPresenter(Destination::Printer, [&](const Document& d, const Job&) {
            printed += int(d.pages.size());
            return Outcome{};
        });
        QVERIFY(Run(job));
        QVERIFY(printed >= 3);
        ClearPresenter(Destination::Printer);
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
