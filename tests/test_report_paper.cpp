// Paper never covers or cuts what it prints: a text that grows pushes down what stands under
// it, a band taller than what is left of the page breaks between two lines and goes on on the
// next, a word longer than its line breaks, a text wider than its box prints narrower or wraps
// and never runs into the next column; and every shipped template, laid out from long data,
// prints no item over another.
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "tools/serversetup.h"
#include "support/reportrows.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarn;
using namespace tarn::report;

namespace {

// A 45-letter name, a word longer than any column, twenty lines of remarks.
const QString kLongName = QStringLiteral("VILLAFUERTE-DELA CRUZ SAN BUENAVENTURA MARIAN");
const QString kLongWord = QStringLiteral("ELECTROENCEPHALOGRAPHYWITHPHOTICSTIMULATION");
QString lines(int n)
{
    QStringList out;
    for (int k = 1; k <= n; ++k)
        out << QStringLiteral("Line %1: scattered fibroglandular densities, no mass.").arg(k);
    return out.join(QLatin1Char('\n'));
}

const Item* find(const Page& p, const QString& start)
{
    for (const Item& it : p.items)
        if (it.text.startsWith(start))
            return &it;
    return nullptr;
}

double lineHeight(double size)
{
    return PaperMetrics(ReportFont{QStringLiteral("DejaVu Sans"), size}).height() / kPaperPxPerMm;
}

double widthMm(const Item& it, const QString& line)
{
    return PaperFontOf(it.font).advance(line) / kPaperPxPerMm;
}

// Two marks on a page cover each other: their drawn boxes share more than a hair. A line is
// as thick as its pen; a box is a frame round other items and is left out.
bool covers(const Item& a, const Item& b, QRectF* where = nullptr)
{
    auto area = [](const Item& it) {
        QRectF r = DrawnRect(it);
        if (it.kind == Item::Line)
            r.adjust(0, -it.pen / 2, 0, it.pen / 2);
        return r;
    };
    const QRectF x = area(a), y = area(b);
    const double w = std::min(x.right(), y.right()) - std::max(x.left(), y.left());
    const double h = std::min(x.bottom(), y.bottom()) - std::max(x.top(), y.top());
    if (where)
        *where = x.intersected(y);
    constexpr double kHair = 0.3;
    return w > kHair && h > (a.kind == Item::Line || b.kind == Item::Line ? 0 : kHair);
}

bool marks(const Item& it)
{
    return it.kind == Item::Picture || it.kind == Item::Line || (it.kind == Item::Text && !it.text.trimmed().isEmpty());
}

// What on the document's pages covers something else, or prints cut: a line of text wider
// than its box that is not drawn narrower into it, or drawn narrower than reads.
QStringList faults(const Document& d)
{
    QStringList out;
    for (size_t p = 0; p < d.pages.size(); ++p) {
        const std::vector<Item>& items = d.pages[p].items;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& a = items[i];
            if (!marks(a))
                continue;
            if (a.kind == Item::Text)
                for (const QString& line : a.text.split(QLatin1Char('\n'))) {
                    const double w = widthMm(a, line);
                    if (w > a.rect.width() && !IsFigure(line) && FigureWidth(w, a.rect.width(), 1) < 0.7 * w - 1e-6)
                        out << QStringLiteral("page %1: \"%2\" squeezed to under 70% in a box of %3 mm").arg(p + 1).arg(line).arg(a.rect.width());
                }
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Item& b = items[j];
                QRectF where;
                if (marks(b) && covers(a, b, &where))
                    out << QStringLiteral("page %1: \"%2\" and \"%3\" cover each other at %4,%5 (%6 x %7 mm)")
                               .arg(p + 1)
                               .arg(a.kind == Item::Text ? a.text.left(40) : QStringLiteral("<mark>"))
                               .arg(b.kind == Item::Text ? b.text.left(40) : QStringLiteral("<mark>"))
                               .arg(where.left(), 0, 'f', 1)
                               .arg(where.top(), 0, 'f', 1)
                               .arg(where.width(), 0, 'f', 1)
                               .arg(where.height(), 0, 'f', 1);
            }
        }
    }
    return out;
}

// Columns that print in one place by turns: a row fills one of them.
const QHash<QString, QStringList> kByTurns = {
    {QStringLiteral("dcpr"), {QStringLiteral("head1"), QStringLiteral("head2")}},  // a heading, or a line under it
};

// Every table of the Dummy files filled with three rows of long data: a 45-letter name in
// every text, a word longer than any column in every description, twenty lines in every
// result and remark, dates where dates are read, the figures of a busy day.
void fillLong(const QString& file)
{
    db::Connection c = db::Connection::open(file);
    const QStringList tables = [&] {
        QStringList out;
        db::Statement st(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        while (st.next())
            out << st.value(0).toString();
        return out;
    }();
    c.exec(QStringLiteral("BEGIN"));
    for (const QString& table : tables) {
        QStringList names, holes;
        QVariantList values;
        db::Statement cols(c, QStringLiteral("SELECT name, upper(type) FROM pragma_table_info(?)"));
        cols.bindAll({table});
        while (cols.next()) {
            const QString name = cols.value(0).toString(), type = cols.value(1).toString(), low = name.toLower();
            QVariant v;
            if (type.contains(QLatin1String("INT")))
                v = 987;
            else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("NUM")) || type.contains(QLatin1String("DOUB"))
                     || type.contains(QLatin1String("MONEY")) || type.contains(QLatin1String("CURR")))
                v = 98765.43;
            else if (low.contains(QLatin1String("date")) || low == QLatin1String("dates"))
                v = QStringLiteral("2026-03-05 10:15:00");
            else if (low == QLatin1String("result") || low.startsWith(QLatin1String("remark")) || low == QLatin1String("rems"))
                v = lines(20);
            else if (low.contains(QLatin1String("desc")) || low == QLatin1String("procs") || low == QLatin1String("particulars"))
                v = kLongWord;
            else
                v = kLongName;
            names << QStringLiteral("\"%1\"").arg(name);
            holes << QStringLiteral("?");
            values << v;
        }
        c.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
        const QStringList turns = kByTurns.value(table.toLower());
        for (int r = 0; r < 3; ++r) {
            QVariantList row = values;
            for (int k = 0; k < turns.size(); ++k)
                if (k != r % turns.size())
                    row[names.indexOf(QStringLiteral("\"%1\"").arg(turns[k]))] = QString();
            // OR IGNORE: the bookkeeping tables of the local copies hold one row per key.
            c.exec(QStringLiteral("INSERT OR IGNORE INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), holes.join(QLatin1Char(','))),
                   row);
        }
    }
    c.exec(QStringLiteral("COMMIT"));
}

}  // namespace

class TestReportPaper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(templates); }

    // A result whose box holds two lines, with a signature under the box and a date beside
    // it: a short result lays out as the template stands; a long one moves the signature and
    // its line down by its growth, the date stays.
    void itemsUnderAGrowingTextMoveDown_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("short") << 2;
        QTest::newRow("ten lines") << 10;
    }
    void itemsUnderAGrowingTextMoveDown()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        const Document d = test::LayOutRows(dir, QStringLiteral(R"rpt(
report Grow
page 200x280 margins=10,10,10,10
query main: SELECT a, b FROM t
band detail height=30
  text 0 2 145 8.5 wrap | {a}
  text 150 2 30 5 | Beside
  line 100 12 180 12
  text 100 13 80 5 | SIGNED
end
)rpt"),
                                  {{lines(count), QString()}});
        QCOMPARE(int(d.pages.size()), 1);
        const Page& p = d.pages[0];
        const Item* result = find(p, QStringLiteral("Line 1:"));
        const Item* signed_ = find(p, QStringLiteral("SIGNED"));
        const Item* beside = find(p, QStringLiteral("Beside"));
        QVERIFY(result && signed_ && beside);
        const Item* line = nullptr;
        for (const Item& it : p.items)
            if (it.kind == Item::Line)
                line = &it;
        QVERIFY(line);
        const double lh = lineHeight(9);
        const double growth = std::max(0.0, (count - 2) * lh);
        QCOMPARE(DrawnRect(*result).height(), count * lh);
        QCOMPARE(beside->rect.top(), 12.0);
        QCOMPARE(line->rect.top(), 22.0 + growth);
        QCOMPARE(signed_->rect.top(), 23.0 + growth);
        QVERIFY(line->rect.top() >= DrawnRect(*result).bottom());
        QVERIFY(faults(d).isEmpty());
    }

    // A band taller than what is left of the page breaks between two of its lines: the first
    // lines fill the page, the rest go on below the next page's header, the signature follows
    // the last line. One taller than a whole page breaks on every page it needs.
    void aTallBandBreaksBetweenLines_data()
    {
        QTest::addColumn<int>("above");  // short rows before the long one
        QTest::addColumn<int>("count");
        QTest::newRow("taller than what is left") << 8 << 12;
        QTest::newRow("taller than a page") << 0 << 40;
    }
    void aTallBandBreaksBetweenLines()
    {
        QFETCH(int, above);
        QFETCH(int, count);
        QList<QStringList> rows;
        for (int k = 0; k < above; ++k)
            rows << QStringList{QStringLiteral("row %1").arg(k + 1), QStringLiteral("short")};
        rows << QStringList{lines(count), QStringLiteral("long")};
        QTemporaryDir dir;
        const Document d = test::LayOutRows(dir, QStringLiteral(R"rpt(
report Split
page 150x100 margins=10,10,10,10
query main: SELECT a, b FROM t ORDER BY rowid
band pageheader height=6
  text 0 0 100 5 | Head
end
band detail height=5 if="b = 'short'"
  text 0 0 100 4 | {a}
end
band detail height=20 if="b = 'long'"
  text 0 0 130 4 wrap | {a}
  text 60 6 60 5 | SIGNED
end
band pagefooter height=5
  text 0 0 100 4 | - {page()} -
end
)rpt"),
                                  rows);
        QVERIFY(d.pages.size() >= 2);
        const double bottom = 100 - 10 - 5;  // where the page footer starts
        QStringList printed;
        for (size_t p = 0; p < d.pages.size(); ++p) {
            const QStringList texts = d.texts(int(p));
            QCOMPARE(texts.first(), QStringLiteral("Head"));
            QCOMPARE(texts.last(), QStringLiteral("- %1 -").arg(p + 1));
            for (const Item& it : d.pages[p].items)
                if (!it.text.startsWith(QLatin1String("- "))) {
                    QVERIFY2(DrawnRect(it).bottom() <= bottom + 0.01, qPrintable(it.text));
                    for (const QString& l : it.text.split(QLatin1Char('\n')))
                        if (l.startsWith(QLatin1String("Line ")))
                            printed << l;
                }
            QVERIFY(faults(d).isEmpty());
        }
        // Every line once, in order; the first page holds some of them.
        QCOMPARE(printed, lines(count).split(QLatin1Char('\n')));
        QVERIFY(find(d.pages[0], QStringLiteral("Line 1:")));
        // Each continued part starts right under the page's header.
        for (size_t p = 1; p < d.pages.size(); ++p) {
            const Item* first = nullptr;
            for (const Item& it : d.pages[p].items)
                if (it.text.startsWith(QLatin1String("Line ")))
                    first = &it;
            if (first)
                QCOMPARE(first->rect.top(), 16.0);
        }
        const Page& last = d.pages.back();
        const Item* signed_ = find(last, QStringLiteral("SIGNED"));
        QVERIFY(signed_);
        for (const Item& it : last.items)
            if (it.text.startsWith(QLatin1String("Line ")))
                QVERIFY(signed_->rect.top() >= DrawnRect(it).bottom());
    }

    // A text wider than its box never runs past it: a figure and a name a little too long print
    // narrower on their line; a longer name wraps, and a word longer than its line breaks,
    // the row growing; the next column and the next row stand clear.
    void aWideTextStaysInItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");  // the template's box wraps
        QTest::addColumn<bool>("wraps");  // the layout wraps it
        QTest::newRow("a name a little too long") << QStringLiteral("DELA CRUZ, MARIA") << false << false;
        QTest::newRow("a figure") << QStringLiteral("260,953,146.45") << false << false;
        QTest::newRow("an accreditation number") << QStringLiteral("1101-0091237-1") << false << false;
        QTest::newRow("a long name") << kLongName << false << true;
        QTest::newRow("a long word") << kLongWord << false << true;
        QTest::newRow("a long word that wraps") << kLongWord << true << true;
    }
    void aWideTextStaysInItsBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(bool, wraps);
        QTemporaryDir dir;
        const Document d = test::LayOutRows(dir, QStringLiteral(R"rpt(
report Columns
page 150x100 margins=10,10,10,10
font family="DejaVu Sans" size=8.5
query main: SELECT a, b FROM t ORDER BY rowid
band detail height=4.5
  field 0 0 22 4 %1| a
  field 22 0 30 4 | b
end
)rpt").arg(wrap ? QStringLiteral("wrap ") : QString()),
                                  {{text, QStringLiteral("NEXT")}, {QStringLiteral("short"), QStringLiteral("ROW")}});
        QCOMPARE(int(d.pages.size()), 1);
        const Page& p = d.pages[0];
        const Item* a = &p.items[0];
        QVERIFY2(widthMm(*a, text) > 22, "the text is wider than its box");
        QCOMPARE(a->text.contains(QLatin1Char('\n')), wraps);
        // Every character printed, in order.
        QCOMPARE(QString(a->text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        for (const QString& line : a->text.split(QLatin1Char('\n')))
            QVERIFY2(wraps ? widthMm(*a, line) <= 22 : widthMm(*a, line) * 0.7 <= 22 - kFigureGapMm || IsFigure(line), qPrintable(line));
        // A word broken where its line ends stops a gap short of the box, as a narrowed text does.
        const bool broken = wraps && !text.contains(QLatin1Char(' '));
        QVERIFY2(DrawnRect(*a).right() <= 10 + 22 - (wraps && !broken ? 0 : kFigureGapMm) + 0.01,
                 qPrintable(QString::number(DrawnRect(*a).right())));
        const Item* next = find(p, QStringLiteral("NEXT"));
        const Item* row = find(p, QStringLiteral("ROW"));
        QVERIFY(next && row);
        QVERIFY(DrawnRect(*a).right() <= next->rect.left());
        QVERIFY(row->rect.top() >= DrawnRect(*a).bottom());
        QVERIFY(faults(d).isEmpty());
    }

    // The lists' longest entries stand apart from the next column: a physician's accreditation
    // number of 50 characters, which breaks letter by letter, and a company's one-word name of
    // 115 letters end a millimetre at least before the cell number and the type begin.
    void aListsLongEntryStandsApartFromTheNext_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("next");
        QTest::newRow("physicians") << "doclist.rpt"
                                    << "INSERT INTO xDoctors (code, lastname, firstname, prcno, accredno, cellno, typedesc) "
                                       "VALUES ('D0001', 'SANTOS', 'JOSE', '0123456', ?, '0918-555-0456', 'SURGEON')"
                                    << QStringLiteral("PHIC-ACCRED-NO-1101-0091237-2019-IILJ-ABCDEFG-0123") << "0918-555-0456";
        QTest::newRow("companies")
            << "hmolist.rpt"
            << "INSERT INTO xChargeTo (code, description, description2, hidden) VALUES ('C0001', ?, 'COMPANY', 0)"
            << QStringLiteral("PHILHEALTHMEDICARDINTELLICARE").repeated(4).left(115) << "COMPANY";
    }
    void aListsLongEntryStandsApartFromTheNext()
    {
        QFETCH(QString, list);
        QFETCH(QString, sql);
        QFETCH(QString, longText);
        QFETCH(QString, next);
        QTemporaryDir dir;
        const QString dummy = dir.path() + QLatin1Char('/');
        schema::EnsureDummy(dummy);
        setup::InstallTemplates(dummy);
        {
            db::Connection c = db::Connection::open(dummy + QStringLiteral("temp2.mdb"));
            c.exec(QStringLiteral("INSERT INTO headers (company) VALUES ('SAN ROQUE DIAGNOSTIC CENTER')"));
            c.exec(sql, {longText});
        }
        Job job;
        job.templatePath = dummy + list;
        job.dataPath = dummy + QStringLiteral("temp2.mdb");
        const Result<Document> built = Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        QCOMPARE(int(built->pages.size()), 1);
        const Page& p = built->pages[0];
        const Item* entry = find(p, longText.left(3));
        const Item* after = find(p, next);
        QVERIFY(entry && after);
        QVERIFY2(entry->text.contains(QLatin1Char('\n')), "the entry is broken over lines");
        QCOMPARE(QString(entry->text).remove(QLatin1Char('\n')), longText);
        QVERIFY2(DrawnRect(*entry).right() + kFigureGapMm <= DrawnRect(*after).left() + 1e-6,
                 qPrintable(QStringLiteral("%1 ends at %2 mm, %3 starts at %4 mm")
                                .arg(longText.left(8))
                                .arg(DrawnRect(*entry).right())
                                .arg(next)
                                .arg(DrawnRect(*after).left())));
        QVERIFY(faults(built.value()).isEmpty());
        if (const QString keep = qEnvironmentVariable("TARN_KEEP_PDF"); !keep.isEmpty()) {
            job.destination = Destination::Pdf;
            job.outputPath = keep + QLatin1Char('/') + list + QStringLiteral(".pdf");
            QVERIFY(Run(job));
        }
    }

    // Every shipped template laid out from long data: no mark covers another, no text prints
    // cut or narrower than reads.
    void everyTemplateWithLongData_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = QDir(QStringLiteral(":/templates")).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 30);
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyTemplateWithLongData()
    {
        QFETCH(QString, name);
        static QTemporaryDir dir;
        static const QString dummy = [] {
            const QString d = dir.path() + QLatin1Char('/');
            schema::EnsureDummy(d);
            setup::InstallTemplates(d);
            for (const QString& f : QDir(d).entryList({QStringLiteral("*.mdb")}, QDir::Files))
                fillLong(d + f);
            QImage pic(300, 300, QImage::Format_RGB32);
            pic.fill(Qt::gray);
            pic.save(d + QStringLiteral("myidpic.jpg"));
            pic.save(d + QStringLiteral("logo.png"));
            return d;
        }();
        // The data file the template reads: the first the template lays out from.
        Job job;
        job.templatePath = dummy + name;
        QString tried;
        Result<Document> built = Result<Document>::failure(QString());
        for (const QString& f : QDir(dummy).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) {
            job.dataPath = dummy + f;
            built = Build(job);
            if (built && !built->pages.empty())
                break;
            tried += f + QStringLiteral(": ") + (built ? QStringLiteral("no page") : built.error()) + QLatin1Char('\n');
        }
        QVERIFY2(built && !built->pages.empty(), qPrintable(tried));
        const QStringList found = faults(built.value());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestReportPaper)
#include "test_report_paper.moc"
