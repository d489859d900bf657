// tarnbench reports: every cashier report of a bench folder from the button to the rendered
// document, for a day, a month and a year of data: the build of its scratch tables, the
// layout of the document, and the bare SELECT of the same rows as the limit.
#include "tarnbench.h"

#include "cashier/cashierglobals.h"
#include "cashier/reports/data/dispatch.h"
#include "cashier/reports/runreport.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/os.h"
#include "platform/report/report.h"
#include "tools/serversetup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
    // The bare reads of the same rows: file (book, cash, lab, rad) and SQL with ?1, ?2 the
    // ISO bounds of the range.
    std::vector<std::pair<const char*, const char*>> bare;
};

const char* const kLines = "SELECT * FROM ledger WHERE dates >= ?1 AND dates < ?2";
const char* const kChargeLines = "SELECT * FROM ledger WHERE dates >= ?1 AND dates < ?2 AND ref = 'CH'";
const char* const kLiveLines = "SELECT * FROM ledger WHERE dates >= ?1 AND dates < ?2 AND cancelled = 0 AND posted = 1";
const char* const kGrouped = "SELECT itemcode, itemdesc, count(price), sum(discount), sum(amount) FROM ledger "
                             "WHERE dates >= ?1 AND dates < ?2 AND posted = 1 GROUP BY itemcode, itemdesc";

std::vector<Case> cases()
{
    return {
        {"cash collection (2)", ReportButton::CashCollection, SaleKind::Both, true,
         {{"book", "SELECT r.orno, r.ordate, r.encoder, r.creditno, r.checkno, r.checkdate, l.debit FROM officialreceipt r "
                   "LEFT JOIN ledger l ON l.refno = r.orno AND l.fscode IN ('1101', '1102', '1103') "
                   "WHERE r.ordate >= ?1 AND r.ordate < ?2"},
          {"book", "SELECT fscode, sum(credit), sum(debit) FROM ledger WHERE refno IN (SELECT orno FROM officialreceipt "
                   "WHERE ordate >= ?1 AND ordate < ?2) AND fscode NOT IN ('1101', '1102', '1103') GROUP BY refno, fscode"}}},
        {"charge by control no. (16)", ReportButton::ChargeByControlNo, SaleKind::Both, true,
         {{"lab", kChargeLines}, {"rad", kChargeLines}, {"cash", kChargeLines}}},
        {"charge by company (160)", ReportButton::ChargeByCompany, SaleKind::Both, true,
         {{"lab", kChargeLines}, {"rad", kChargeLines}, {"cash", kChargeLines}}},
        {"charge, referral form (26)", ReportButton::ChargeByCompany, SaleKind::Both, false,
         {{"lab", kLiveLines}, {"rad", kLiveLines}, {"cash", kLiveLines}}},
        {"total sales (16)", ReportButton::TotalSales, SaleKind::Both, true, {{"lab", kLines}, {"rad", kLines}, {"cash", kLines}}},
        {"cash receipts (16)", ReportButton::Receipts, SaleKind::Both, true,
         {{"cash", "SELECT * FROM ledger WHERE dates >= ?1 AND dates < ?2 AND ref = 'OR'"}}},
        {"cash on hand (20)", ReportButton::CashOnHand, SaleKind::Both, true,
         {{"book", "SELECT * FROM ledger WHERE posted = 1 AND dates >= ?1 AND dates < ?2 AND fscode IN ('1101', '1102', "
                   "'1103', '1301')"},
          {"book", "SELECT orno, payor, encoder FROM officialreceipt WHERE ordate >= ?1 AND ordate < ?2"},
          {"book", "SELECT arno, explanation, encoder FROM arvoucher WHERE ardate >= ?1 AND ardate < ?2"}}},
        {"by referral, both (27)", ReportButton::ByReferral, SaleKind::Both, true,
         {{"lab", kLiveLines}, {"rad", kLiveLines}, {"cash", kLiveLines}}},
        {"per test, cash (23)", ReportButton::PerTest, SaleKind::Cash, true, {{"cash", kGrouped}}},
        {"per test, both (23)", ReportButton::PerTest, SaleKind::Both, true,
         {{"cash", kGrouped}, {"lab", kGrouped}, {"rad", kGrouped}}},
        {"cancelled only (16)", ReportButton::Cancelled, SaleKind::Both, true,
         {{"lab", kLines}, {"rad", kLines}, {"cash", kLines}}},
        {"per HMO per test (31)", ReportButton::PerTestHmo, SaleKind::Both, true,
         {{"lab", kLiveLines}, {"rad", kLiveLines}, {"cash", kLiveLines}}},
    };
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs a SELECT to its last row with the C API; the time of reading the rows, nothing else.
void bareRead(const QString& path, const char* sql, const std::string& from, const std::string& to)
{
    RawDb d(path, true);
    RawStmt s(d, sql);
    s.text(1, from).text(2, to);
    while (sqlite3_step(s.handle()) == SQLITE_ROW) {
    }
    sqlite3_reset(s.handle());
}

}  // namespace

int Reports(const QString& dirIn, const QString& pdfDir, int repeat, const QStringList& rangeNames)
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
    // The day before the newest receipt of the bench data (a full day), the month before it and
    // the year before that.
    QDate last;
    {
        db::Connection book = db::Connection::open(G().BookDb, true);
        last = dates::ParseAny(book.value("SELECT max(ordate) FROM officialreceipt").toString()).addDays(-1);
    }
    if (!last.isValid())
        throw BenchError("no receipts: use a make-data folder");
    const std::vector<std::tuple<const char*, QDate, QDate>> ranges = {
        {"day", last, last}, {"month", QDate(last.year(), last.month(), 1).addMonths(-1), QDate(last.year(), last.month(), 1).addDays(-1)},
        {"year", QDate(last.year() - 1, 1, 1), QDate(last.year() - 1, 12, 31)}};
    if (!pdfDir.isEmpty())
        QDir().mkpath(pdfDir);
    std::map<int, int> pdfCount;

    std::printf("%-6s %-28s %9s %9s %9s %9s %7s %8s %6s\n", "range", "report", "build", "render", "total", "bare", "ratio",
                "rows", "pages");
    for (const auto& [rangeName, from, to] : ranges) {
        if (!rangeNames.contains(QLatin1String(rangeName)))
            continue;
        const std::string isoFrom = dates::Iso(from).toStdString(), isoTo = dates::Iso(to.addDays(1)).toStdString();
        for (const Case& c : cases()) {
            std::vector<double> build, render, total, bare;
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
                double laid = 0;
                if (found) {
                    const auto entry = cashier::ReportFor(plan.number);
                    report::Job job;
                    job.templatePath = os::DummyDir() + entry->templateFile;
                    job.dataPath = os::DummyDir() + entry->dataFile;
                    job.formula = plan.formula;
                    job.title = plan.title;
                    t.restart();
                    const report::Document doc = report::Build(job);
                    laid = t.nsecsElapsed() / 1e6;
                    pages = int(doc.pages.size());
                }
                build.push_back(built);
                render.push_back(laid);
                total.push_back(built + laid);
                t.restart();
                for (const auto& [file, sql] : c.bare)
                    bareRead(files.at(file), sql, isoFrom, isoTo);
                bare.push_back(t.nsecsElapsed() / 1e6);
            }
            if (found) {
                const auto entry = cashier::ReportFor(plan.number);
                db::Connection d = db::Connection::open(os::DummyDir() + entry->dataFile, true);
                const char* table = plan.number == 2 ? "dcpr" : plan.number == 20 ? "transacts" : plan.number == 23 ? "transacts3"
                                    : (plan.number == 16 || plan.number == 160) ? "reqrep" : "census";
                rows = d.value(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
                if (!pdfDir.isEmpty() && std::string(rangeName) == "day") {
                    const int n = ++pdfCount[plan.number];
                    report::Job job;
                    job.templatePath = os::DummyDir() + entry->templateFile;
                    job.dataPath = os::DummyDir() + entry->dataFile;
                    job.formula = plan.formula;
                    job.title = plan.title;
                    job.destination = report::Destination::Pdf;
                    job.outputPath = QDir(pdfDir).filePath(n == 1 ? QStringLiteral("%1.pdf").arg(plan.number)
                                                                  : QStringLiteral("%1-%2.pdf").arg(plan.number).arg(n));
                    const report::Outcome o = report::Run(job);
                    if (!o)
                        std::fprintf(stderr, "tarnbench: %s: %s\n", c.name, qPrintable(o.error));
                }
            }
            const double b = median(bare), tot = median(total);
            std::printf("%-6s %-28s %9.1f %9.1f %9.1f %9.2f %7.1f %8lld %6d%s\n", rangeName, c.name, median(build), median(render),
                        tot, b, b > 0 ? median(build) / b : 0.0, rows, pages, found ? "" : "  (no record)");
            std::fflush(stdout);
        }
    }
    std::printf("times in ms, medians of %d runs; ratio = build / bare SELECT\n", repeat);
    os::SetProgramDir(QString());
    return 0;
}

}  // namespace tarn::bench
