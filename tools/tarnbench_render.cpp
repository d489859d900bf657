// tarnbench render: a grouped report of many lines laid out and written to PDF, timed.
#include "tarnbench.h"

#include "framework/docno.h"
#include "platform/db.h"
#include "platform/report/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace tarn::bench {

namespace {

// The shape of a cashier's daily report: departments, their lines, sums and running totals,
// page N of M.
const char* const kTemplate = R"rpt(report Render benchmark
page a4 margins=12,12,12,12
font family="DejaVu Sans" size=8.5
formula aAqor = 'SALES PER TEST OR PROCEDURE'
query head: SELECT 'TARNHOLT DIAGNOSTIC CENTRE' AS company
query main
  SELECT dept, orno, client, item, qty, price, amount FROM lines
  WHERE refno = 'POSTED'
  ORDER BY dept, rowid
end
group dept key="dept" newpage="false"
band pageheader height=16
  text 0 0 186 6 size=12 bold align=center | {head.company}
  text 0 6 186 5 align=center | {aAqor}
  text 150 0 36 4 align=right size=7 | Page {page()} of {pages()}
  line 0 14 186 14
end
band groupheader dept height=7
  field 0 1 120 5 bold | dept
end
band detail height=4.5
  field 4 0 22 4 | orno
  field 26 0 60 4 | client
  field 86 0 50 4 | item
  field 136 0 8 4 align=right | qty
  field 144 0 20 4 align=right format="#,###,##0.00" | amount
  field 164 0 22 4 align=right format="#,###,##0.00" | runsum(amount, 'dept')
end
band groupfooter dept height=7
  line 144 0.5 186 0.5 pen=0.2
  text 86 1 50 4 bold | {count()} line(s)
  field 144 1 20 4 align=right bold format="#,###,##0.00" | sum(amount)
end
band reportfooter height=8
  text 86 2 50 5 bold | GRAND TOTAL
  field 144 2 42 5 align=right bold format="#,###,##0.00" | sum(amount)
end
band pagefooter height=5
  text 0 0 186 4 align=center size=7 italic | Printed {format(today(), 'mmmm d, yyyy')}
end
)rpt";

void makeData(const QString& path, int lines)
{
    // The old file is removed first, so each benchmark renders freshly made rows rather than
    // adding to earlier ones.
    QFile::remove(path);
    db::Connection c = db::Connection::create(path);
    c.exec(QStringLiteral("CREATE TABLE lines (dept TEXT, orno TEXT, client TEXT, item TEXT, qty REAL, price REAL, "
                          "amount REAL, refno TEXT)"));
    // One transaction around every insert, so the rows are committed once.
    c.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < lines; ++i) {
        const int dept = i * 25 / lines;  // 25 departments
        const double price = 150.0 + (i * 37 % 400) * 2.5;
        // Quantity 1 and amount equal to the price; refno 'POSTED' lets the template's WHERE take
        // every row. The two-digit department ("DEPARTMENT 07") makes the text ORDER BY follow the
        // numbers; clients repeat every 997 lines, procedures every 211.
        c.exec(QStringLiteral("INSERT INTO lines VALUES (?, ?, ?, ?, 1, ?, ?, 'POSTED')"),
               {QStringLiteral("DEPARTMENT %1").arg(dept + 1, 2, 10, QLatin1Char('0')),
                DocNo::Receipt(100000 + i).stored(),
                QStringLiteral("CLIENT %1, NAME").arg(i % 997), QStringLiteral("PROCEDURE %1").arg(i % 211), price, price});
    }
    c.exec(QStringLiteral("COMMIT"));
}

}  // namespace

int Render(const QString& dir, int lines, int repeat)
{
    QDir().mkpath(dir);
    const QString folder = WithSlash(dir);
    makeData(folder + QStringLiteral("render.mdb"), lines);
    {
        QFile t(folder + QStringLiteral("render.rpt"));
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw BenchError("cannot write " + t.fileName().toStdString());
        // Truncate drops any earlier template, and the file closes at the end of the block, before
        // Run reads it.
        t.write(kTemplate);
    }
    report::Job job;
    job.templatePath = folder + QStringLiteral("render.rpt");
    job.dataPath = folder + QStringLiteral("render.mdb");
    job.destination = report::Destination::Pdf;
    job.outputPath = folder + QStringLiteral("render.pdf");
    std::vector<qint64> times;
    int pages = 0;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        const report::Outcome o = report::Run(job);
        times.push_back(t.nsecsElapsed());
        // A failed run throws; the page count printed comes from the last run.
        if (!o)
            throw BenchError(o.error.toStdString());
        pages = o.pages;
    }
    // Needs at least one run; the middle element after sorting is the median, the upper of the two
    // middles for an even count (index 2 of 4).
    std::sort(times.begin(), times.end());
    const double ms = times[times.size() / 2] / 1e6;
    // The 25 matches the departments made in makeData; pages per second is pages over the median
    // in seconds: 40 pages in 200 ms gives 200.
    std::printf("render: %d lines in %d groups to PDF, %d pages: median %.1f ms over %d runs, %.0f pages/s\n", lines, 25,
                pages, ms, repeat, pages / (ms / 1000.0));
    std::printf("        the PDF: %s\n", qPrintable(job.outputPath));
    return 0;
}

}  // namespace tarn::bench
