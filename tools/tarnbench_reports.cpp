// tarnbench reports: every cashier report of a bench folder from the button to the rendered
// document, for a day, a month and a year of data: the build of its scratch tables, the time
// from the button to the first page on the screen and to the whole document laid out, and the
// bare SELECT of the same rows as the limit.
#include "tarnbench.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/booklookups.h"
#include "cashier/core/dispatch.h"
#include "cashier/core/reporttable.h"
#include "framework/docno.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/os.h"
#include "platform/report/pages.h"
#include "platform/report/report.h"
#include "tools/serversetup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace tarn::bench {

namespace {

using cashier::reports::ReportButton;
using cashier::reports::SaleKind;

struct Case {
    const char* name;
    ReportButton button;
    SaleKind kind;
    bool standard;
    // The bare reads of the same data the report shows: file (book, cash, lab, rad) and SQL
    // with ?1, ?2 the ISO bounds of the range and ?3 the cut-off date of the cash balances. The
    // SQL may read the books, the chart and the results as book., acct., labres. and xrayres.
    // A report that shows a line's client, company or referrer reads them here too: the limit
    // is reading the report's data, not only its lines.
    std::vector<std::pair<const char*, std::string>> bare;
};

// A document of the books as SQL, from the SQL of its digits ("'AR' || l.refno").
std::string storedSql(DocKind kind, const char* digits)
{
    return DocNo::StoredSql(kind, QLatin1String(digits)).toStdString();
}

// A line's company: the first id line of its document other than a cash line. Each lookup goes
// through the index the reports use.
std::string companyOf(const std::string& doc)
{
    return "(SELECT (SELECT i.description FROM acct.idcodes i WHERE i.code = g.idcode) FROM book.ledger g INDEXED BY ledger_refno "
           "WHERE g.refno = " + doc + " AND g.idcode <> '' AND g.fscode NOT IN ('1101', '1102', '1103') LIMIT 1)";
}
std::string discountOf(const std::string& doc)
{
    return "(SELECT g.fscode FROM book.ledger g INDEXED BY ledger_refno WHERE g.refno = " + doc +
           " AND g.fscode IN ('4103', '4102') LIMIT 1)";
}
std::string referrerOf(const char* res, const std::string& doc)
{
    return "(SELECT x.referredby FROM " + std::string(res) + ".xRecords x INDEXED BY xRecords_caseno WHERE x.caseno = " + doc +
           " AND x.medlabcode = substr(l.itemcode, -6) LIMIT 1)";
}

// Item lines read by date (the date index, as the reports read them).
std::string chargeLines()
{
    const std::string doc = storedSql(DocKind::Invoice, "l.refno");
    return "SELECT l.*, d.explanation, d.encoder, " + companyOf(doc) + " FROM ledger l LEFT JOIN book.arvoucher d ON d.arno = " +
           doc + " WHERE l.dates >= ?1 AND l.dates < ?2 AND upper(l.ref) = 'CH'";
}
std::string receiptLines()
{
    return "SELECT l.*, d.payor, d.encoder FROM ledger l LEFT JOIN book.officialreceipt d ON d.orno = " +
           storedSql(DocKind::Receipt, "l.refno") + " WHERE l.dates >= ?1 AND l.dates < ?2 AND upper(l.ref) = 'OR'";
}
// The census: every live line with its referrer, client, discount line and company.
const char* const kLiveLines = " FROM ledger l WHERE l.dates >= ?1 AND l.dates < ?2 AND l.cancelled = 0 AND l.posted = 1";
std::string censusCash()
{
    const std::string doc = "l.ref || l.refno";
    return "SELECT l.*, " + referrerOf("labres", doc) + ", (SELECT payor FROM book.officialreceipt WHERE orno = " + doc + "), " +
           discountOf(doc) + ", " + companyOf(doc) + kLiveLines;
}
// A charge line's client and referrer by the invoice of its refno's last seven digits, as the
// census reads them; its discount line and company by the invoice of its refno.
std::string censusCharge(const char* res)
{
    const std::string invoice = storedSql(DocKind::Invoice, "substr(l.refno, -7)");
    const std::string doc = storedSql(DocKind::Invoice, "l.refno");
    return "SELECT l.*, " + referrerOf(res, invoice) + ", (SELECT explanation FROM book.arvoucher WHERE arno = " + invoice + "), " +
           discountOf(doc) + ", " + companyOf(doc) + kLiveLines;
}
const char* const kGrouped = "SELECT itemcode, itemdesc, count(price), sum(discount), sum(amount) FROM ledger "
                             "WHERE dates >= ?1 AND dates < ?2 AND posted = 1 GROUP BY itemcode, itemdesc";

std::vector<Case> cases()
{
    const std::string charge = chargeLines(), receipts = receiptLines();
    const std::vector<std::pair<const char*, std::string>> census = {
        {"cash", censusCash()}, {"lab", censusCharge("labres")}, {"rad", censusCharge("xrayres")}};
    return {
        {"cash collection (2)", ReportButton::CashCollection, SaleKind::Both, true,
         {{"book", "SELECT r.orno, r.ordate, r.encoder, r.creditno, r.checkno, r.checkdate, l.debit FROM officialreceipt r "
                   "LEFT JOIN ledger l ON l.refno = r.orno AND l.fscode IN ('1101', '1102', '1103') "
                   "WHERE r.ordate >= ?1 AND r.ordate < ?2"},
          {"book", "SELECT fscode, sum(credit), sum(debit) FROM ledger WHERE refno IN (SELECT orno FROM officialreceipt "
                   "WHERE ordate >= ?1 AND ordate < ?2) AND fscode NOT IN ('1101', '1102', '1103') GROUP BY refno, fscode"}}},
        {"charge by control no. (16)", ReportButton::ChargeByControlNo, SaleKind::Both, true,
         {{"lab", charge}, {"rad", charge}, {"cash", charge}}},
        {"charge by company (160)", ReportButton::ChargeByCompany, SaleKind::Both, true,
         {{"lab", charge}, {"rad", charge}, {"cash", charge}}},
        {"charge, referral form (26)", ReportButton::ChargeByCompany, SaleKind::Both, false,
         {census[1], census[2], census[0]}},
        {"total sales (16)", ReportButton::TotalSales, SaleKind::Both, true,
         {{"lab", charge}, {"rad", charge}, {"cash", charge}, {"cash", receipts}}},
        {"cash receipts (16)", ReportButton::Receipts, SaleKind::Both, true, {{"cash", receipts}}},
        {"cash on hand (20)", ReportButton::CashOnHand, SaleKind::Both, true,
         {{"book", "SELECT * FROM ledger WHERE posted = 1 AND dates >= ?1 AND dates < ?2 AND fscode IN ('1101', '1102', "
                   "'1103', '1301')"},
          {"book", "SELECT fscode, sum(debit), sum(credit) FROM ledger INDEXED BY ledger_cash WHERE posted = 1 AND fscode IN "
                   "('1101', '1102', '1103', '1301') AND dates >= ?3 AND dates < ?1 GROUP BY fscode"},
          {"book", "SELECT orno, payor, encoder FROM officialreceipt WHERE ordate >= ?1 AND ordate < ?2"},
          {"book", "SELECT arno, explanation, encoder FROM arvoucher WHERE ardate >= ?1 AND ardate < ?2"}}},
        {"by referral, both (27)", ReportButton::ByReferral, SaleKind::Both, true, census},
        {"per test, cash (23)", ReportButton::PerTest, SaleKind::Cash, true, {{"cash", kGrouped}}},
        {"per test, both (23)", ReportButton::PerTest, SaleKind::Both, true,
         {{"cash", kGrouped}, {"lab", kGrouped}, {"rad", kGrouped}}},
        {"cancelled only (16)", ReportButton::Cancelled, SaleKind::Both, true,
         {{"lab", charge}, {"rad", charge}, {"cash", charge}, {"cash", receipts}}},
        {"per HMO per test (31)", ReportButton::PerTestHmo, SaleKind::Both, true, census},
    };
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs a SELECT to its last row with the C API; the time of reading the rows, nothing else
// (and of attaching the files the SQL names).
void bareRead(const QString& path, const std::string& sql, const std::vector<std::pair<QString, QString>>& attachable, const std::string& from,
              const std::string& to, const std::string& cut)
{
    RawDb d(path, true);
    for (const auto& [alias, file] : attachable)
        if (std::strstr(sql.c_str(), (alias + QStringLiteral(".")).toUtf8().constData())) {
            const std::string attach = "ATTACH ?1 AS " + alias.toStdString();
            RawStmt a(d, attach.c_str());
            a.text(1, file.toStdString()).run();
        }
    RawStmt s(d, sql.c_str());
    s.text(1, from).text(2, to);
    if (sqlite3_bind_parameter_count(s.handle()) >= 3)
        s.text(3, cut);
    while (sqlite3_step(s.handle()) == SQLITE_ROW) {
    }
    sqlite3_reset(s.handle());
}

// The process's memory now (when the peak is reset: Linux keeps the peak from here on) or
// its peak since the reset, in MB.
long peakBeforeReset = 0;  // MB: the peak memory column stays the whole run's
long peakSince(bool reset)
{
    if (reset) {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        peakBeforeReset = std::max(peakBeforeReset, long(use.ru_maxrss / 1024));
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = reset ? "VmRSS:" : "VmHWM:";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong() / 1024;
    return 0;
}

}  // namespace

int Reports(const QString& dirIn, const QString& pdfDir, int repeat, const QStringList& rangeNames, const QString& only, int layouts)
{
    const QString dir = WithSlash(dirIn);
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    QTemporaryDir tmp;
    os::SetProgramDir(tmp.path() + QStringLiteral("/Systems"));
    QDir().mkpath(os::DummyDir());
    schema::EnsureDummy(os::DummyDir());
    setup::InstallTemplates(os::DummyDir());
    G().CompanyHeader[1] = QStringLiteral("Bench Clinic");
    {
        db::Connection acct = db::Connection::open(G().MainAcctDb, true);
        cashier::CG().ReceivableAccount =
            acct.value("SELECT code FROM fscodes WHERE group3 = 'RECEIVABLES' AND code <> '1157' ORDER BY code LIMIT 1").toString();
    }
    const std::map<std::string, QString> files = {
        {"book", G().BookDb}, {"cash", G().CashierDb}, {"lab", G().LabInvDb}, {"rad", G().RadInvDb}};
    const std::vector<std::pair<QString, QString>> attachable = {{QStringLiteral("book"), G().BookDb},
                                                                 {QStringLiteral("acct"), G().MainAcctDb},
                                                                 {QStringLiteral("labres"), G().LabResDb},
                                                                 {QStringLiteral("xrayres"), G().XrayResDb}};
    const std::string cut = dates::Iso(cashier::CutOffDate()).toStdString();
    // A day, a month and a year of the bench data's own history, whatever ran on the folder
    // before: the newest day of the busy days (at least half the median day's receipts of the
    // last 400 days, the newest date left out: it may be a run's or partial), the month before
    // that day's and the year before that.
    QDate last;
    {
        db::Connection book = db::Connection::open(G().BookDb, true);
        const QDate newest = dates::ParseAny(book.value("SELECT max(ordate) FROM officialreceipt").toString());
        if (!newest.isValid())
            throw BenchError("no receipts: use a make-data folder");
        std::vector<std::pair<QDate, qint64>> days;
        book.forEach(QStringLiteral("SELECT substr(ordate, 1, 10), count(*) FROM officialreceipt WHERE ordate >= ? AND ordate < ? "
                                    "GROUP BY 1 ORDER BY 1"),
                     {dates::Iso(newest.addDays(-400)), dates::Iso(newest)}, [&](const db::Row& r) {
                         days.emplace_back(QDate::fromString(r.at(0).toString(), Qt::ISODate), r.at(1).toLongLong());
                         return true;
                     });
        std::vector<qint64> counts;
        for (const auto& [d, n] : days)
            counts.push_back(n);
        std::sort(counts.begin(), counts.end());
        const qint64 busy = counts.empty() ? 1 : std::max<qint64>(1, counts[counts.size() / 2] / 2);
        for (auto it = days.rbegin(); it != days.rend() && !last.isValid(); ++it)
            if (it->second >= busy && it->first.isValid())
                last = it->first;
        if (!last.isValid())
            last = newest;
    }
    std::printf("day %s (month and year before it)\n", qPrintable(dates::Iso(last)));
    const std::vector<std::tuple<const char*, QDate, QDate>> ranges = {
        {"day", last, last}, {"month", QDate(last.year(), last.month(), 1).addMonths(-1), QDate(last.year(), last.month(), 1).addDays(-1)},
        {"year", QDate(last.year() - 1, 1, 1), QDate(last.year() - 1, 12, 31)}};
    if (!pdfDir.isEmpty())
        QDir().mkpath(pdfDir);
    std::map<std::string, int> pdfCount;

    std::printf("%-6s %-28s %8s %8s %9s %8s %8s %6s %6s %8s %6s %6s %7s %6s %5s\n", "range", "report", "build", "first", "whole", "pages/s",
                "bare", "build×", "whole×", "rows", "pages", "peakMB", "pdf", "pdfp/s", "pdfMB");
    for (const auto& [rangeName, from, to] : ranges) {
        if (!rangeNames.contains(QLatin1String(rangeName)))
            continue;
        const std::string isoFrom = dates::Iso(from).toStdString(), isoTo = dates::Iso(to.addDays(1)).toStdString();
        for (const Case& c : cases()) {
            if (!QString::fromUtf8(c.name).contains(only))
                continue;
            std::vector<double> build, first, whole, layout, bare;
            int pages = 0;
            qint64 rows = 0;
            bool found = false;
            cashier::reports::ReportPlan plan;
            for (int r = 0; r < repeat; ++r) {
                cashier::reports::ReportRequest q;
                q.button = c.button;
                q.kind = c.kind;
                q.standardFormat = c.standard;
                q.ctx.start = from;
                q.ctx.end = to;
                q.companyName = QStringLiteral("Bench Clinic");
                q.versionText = QStringLiteral("v1.0");
                QElapsedTimer t;
                t.start();
                Result<cashier::reports::ReportPlan> p = cashier::reports::BuildReport(q);
                const double built = t.nsecsElapsed() / 1e6;
                if (!p)
                    throw BenchError(c.name + std::string(": ") + p.error().toStdString());
                plan = p.value();
                found = plan.outcome.recordsFound;
                build.push_back(built);
                if (!found) {
                    first.push_back(built);
                    whole.push_back(built);
                    layout.push_back(0);
                }
                // As the preview gets it: the layout on its own thread, the first page shown
                // as soon as it is there, the rest following; laid out again from the same
                // scratch tables when asked, each time as if just after the build.
                for (int l = 0; found && l < layouts; ++l) {
                    QElapsedTimer lt;
                    lt.start();
                    const auto entry = cashier::ReportFor(plan.number);
                    report::Job job;
                    job.templatePath = os::DummyDir() + entry->templateFile;
                    job.dataPath = os::DummyDir() + entry->dataFile;
                    job.formula = plan.formula;
                    job.title = plan.title;
                    report::LiveReport live(job);
                    live.waitFor(0);
                    if (live.available() > 0)
                        live.page(0);
                    first.push_back(built + lt.nsecsElapsed() / 1e6);
                    live.waitFor(std::numeric_limits<int>::max());
                    const double laid = lt.nsecsElapsed() / 1e6;
                    whole.push_back(built + laid);
                    layout.push_back(laid);
                    if (!live.error().isEmpty())
                        throw BenchError(c.name + std::string(": ") + live.error().toStdString());
                    pages = live.available();
                }
                t.restart();
                for (const auto& [file, sql] : c.bare)
                    bareRead(files.at(file), sql, attachable, isoFrom, isoTo, cut);
                bare.push_back(t.nsecsElapsed() / 1e6);
            }
            double pdfMs = 0;
            long pdfMB = 0;
            if (found) {
                const auto entry = cashier::ReportFor(plan.number);
                db::Connection d = db::Connection::open(os::DummyDir() + entry->dataFile, true);
                const char* table = plan.number == 2 ? "dcpr" : plan.number == 20 ? "transacts" : plan.number == 23 ? "transacts3"
                                    : (plan.number == 16 || plan.number == 160) ? "reqrep" : "census";
                rows = d.value(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
                if (!pdfDir.isEmpty()) {
                    const int n = ++pdfCount[std::string(rangeName) + std::to_string(plan.number)];
                    const QString stem = std::string(rangeName) == "day" ? QString::number(plan.number)
                                                                         : QStringLiteral("%1-%2").arg(QLatin1String(rangeName)).arg(plan.number);
                    report::Job job;
                    job.templatePath = os::DummyDir() + entry->templateFile;
                    job.dataPath = os::DummyDir() + entry->dataFile;
                    job.formula = plan.formula;
                    job.title = plan.title;
                    const QString out = QDir(pdfDir).filePath(n == 1 ? stem + QStringLiteral(".pdf") : QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
                    // The writing alone, from the pages laid out already (as Run writes them
                    // once the layout is done).
                    report::LiveReport live(job);
                    live.waitFor(std::numeric_limits<int>::max());
                    pdfMB = peakSince(true);
                    QElapsedTimer t;
                    t.start();
                    if (const Result<> written = report::WritePdf(live, out); !written)
                        std::fprintf(stderr, "tarnbench: %s: %s\n", c.name, qPrintable(written.error()));
                    pdfMs = t.nsecsElapsed() / 1e6;
                    pdfMB = peakSince(false) - pdfMB;
                }
            }
            const double b = median(bare), lay = median(layout);
            rusage use{};
            getrusage(RUSAGE_SELF, &use);
            std::printf("%-6s %-28s %8.1f %8.1f %9.1f %8.0f %8.2f %6.1f %6.1f %8lld %6d %6ld %7.0f %6.0f %5ld%s\n", rangeName, c.name,
                        median(build), median(first), median(whole), lay > 0 ? pages / (lay / 1000.0) : 0.0, b, b > 0 ? median(build) / b : 0.0,
                        b > 0 ? median(whole) / b : 0.0, rows, pages, std::max(peakBeforeReset, long(use.ru_maxrss / 1024)), pdfMs, pdfMs > 0 ? pages / (pdfMs / 1000.0) : 0.0,
                        pdfMB, found ? "" : "  (no record)");
            std::fflush(stdout);
        }
    }
    std::printf("times in ms from the button, medians of %d runs (%d layouts each): build = the scratch tables, first = the first page laid out "
                "and read back for the screen, whole = every page laid out; pages/s = pages / (whole - build); build× and whole× = "
                "build and whole / bare SELECT; peakMB = the process's peak memory so far; pdf = the PDF written once from the pages laid out (--pdf), pdfp/s its pages a second, pdfMB the memory the writing took above what the process held\n",
                repeat, layouts);
    os::SetProgramDir(QString());
    return 0;
}

}  // namespace tarn::bench
