// tarnbench reports: every cashier report of a bench folder from the button to the rendered
// document, for a day, a month and a year of data: the build of its scratch tables, the
// layout of the document, and the bare SELECT of the same rows as the limit.
#include "tarnbench.h"

#include "cashier/cashierglobals.h"
#include "cashier/pos/booklookups.h"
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
#include <cstring>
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
    std::vector<std::pair<const char*, const char*>> bare;
};

// A line's company: the first id line of its document other than a cash line. Each lookup goes
// through the index the reports use.
#define COMPANY_OF(doc)                                                                                                    \
    "(SELECT (SELECT i.description FROM acct.idcodes i WHERE i.code = g.idcode) FROM book.ledger g INDEXED BY ledger_refno " \
    "WHERE g.refno = " doc " AND g.idcode <> '' AND g.fscode NOT IN ('1101', '1102', '1103') LIMIT 1)"
#define DISCOUNT_OF(doc)                                                                                                   \
    "(SELECT g.fscode FROM book.ledger g INDEXED BY ledger_refno WHERE g.refno = " doc " AND g.fscode IN ('4103', '4102') LIMIT 1)"
#define REFERRER_OF(res, doc)                                                                                              \
    "(SELECT x.referredby FROM " res ".xRecords x INDEXED BY xRecords_caseno WHERE x.caseno = " doc                          \
    " AND x.medlabcode = substr(l.itemcode, -6) LIMIT 1)"

// Item lines read by date (the date index, as the reports read them).
const char* const kLines = "SELECT l.*, d.payor, d.encoder FROM ledger l LEFT JOIN book.officialreceipt d ON d.orno = 'OR' || l.refno "
                           "WHERE l.dates >= ?1 AND l.dates < ?2";
const char* const kChargeLines = "SELECT l.*, d.explanation, d.encoder, " COMPANY_OF("'AR' || l.refno") " FROM ledger l "
                                 "LEFT JOIN book.arvoucher d ON d.arno = 'AR' || l.refno "
                                 "WHERE l.dates >= ?1 AND l.dates < ?2 AND upper(l.ref) = 'CH'";
const char* const kReceiptLines = "SELECT l.*, d.payor, d.encoder FROM ledger l LEFT JOIN book.officialreceipt d ON d.orno = 'OR' || l.refno "
                                  "WHERE l.dates >= ?1 AND l.dates < ?2 AND upper(l.ref) = 'OR'";
// The census: every live line with its referrer, client, discount line and company.
const char* const kCensusCash = "SELECT l.*, " REFERRER_OF("labres", "l.ref || l.refno") ", "
                                "(SELECT payor FROM book.officialreceipt WHERE orno = l.ref || l.refno), "
                                DISCOUNT_OF("l.ref || l.refno") ", " COMPANY_OF("l.ref || l.refno") " FROM ledger l "
                                "WHERE l.dates >= ?1 AND l.dates < ?2 AND l.cancelled = 0 AND l.posted = 1";
const char* const kCensusLab = "SELECT l.*, " REFERRER_OF("labres", "'AR' || substr(l.refno, -7)") ", "
                               "(SELECT explanation FROM book.arvoucher WHERE arno = 'AR' || substr(l.refno, -7)), "
                               DISCOUNT_OF("'AR' || l.refno") ", " COMPANY_OF("'AR' || l.refno") " FROM ledger l "
                               "WHERE l.dates >= ?1 AND l.dates < ?2 AND l.cancelled = 0 AND l.posted = 1";
const char* const kCensusRad = "SELECT l.*, " REFERRER_OF("xrayres", "'AR' || substr(l.refno, -7)") ", "
                               "(SELECT explanation FROM book.arvoucher WHERE arno = 'AR' || substr(l.refno, -7)), "
                               DISCOUNT_OF("'AR' || l.refno") ", " COMPANY_OF("'AR' || l.refno") " FROM ledger l "
                               "WHERE l.dates >= ?1 AND l.dates < ?2 AND l.cancelled = 0 AND l.posted = 1";
const char* const kGrouped = "SELECT itemcode, itemdesc, count(price), sum(discount), sum(amount) FROM ledger "
                             "WHERE dates >= ?1 AND dates < ?2 AND posted = 1 GROUP BY itemcode, itemdesc";

std::vector<Case> cases()
{
    const std::vector<std::pair<const char*, const char*>> census = {{"cash", kCensusCash}, {"lab", kCensusLab}, {"rad", kCensusRad}};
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
         {{"lab", kCensusLab}, {"rad", kCensusRad}, {"cash", kCensusCash}}},
        {"total sales (16)", ReportButton::TotalSales, SaleKind::Both, true,
         {{"lab", kChargeLines}, {"rad", kChargeLines}, {"cash", kChargeLines}, {"cash", kReceiptLines}}},
        {"cash receipts (16)", ReportButton::Receipts, SaleKind::Both, true, {{"cash", kReceiptLines}}},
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
         {{"lab", kChargeLines}, {"rad", kChargeLines}, {"cash", kChargeLines}, {"cash", kReceiptLines}}},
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
void bareRead(const QString& path, const char* sql, const std::vector<std::pair<QString, QString>>& attachable, const std::string& from,
              const std::string& to, const std::string& cut)
{
    RawDb d(path, true);
    for (const auto& [alias, file] : attachable)
        if (std::strstr(sql, (alias + QStringLiteral(".")).toUtf8().constData())) {
            const std::string attach = "ATTACH ?1 AS " + alias.toStdString();
            RawStmt a(d, attach.c_str());
            a.text(1, file.toStdString()).run();
        }
    RawStmt s(d, sql);
    s.text(1, from).text(2, to);
    if (sqlite3_bind_parameter_count(s.handle()) >= 3)
        s.text(3, cut);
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
    const std::vector<std::pair<QString, QString>> attachable = {{QStringLiteral("book"), G().BookDb},
                                                                 {QStringLiteral("acct"), G().MainAcctDb},
                                                                 {QStringLiteral("labres"), G().LabResDb},
                                                                 {QStringLiteral("xrayres"), G().XrayResDb}};
    const std::string cut = dates::Iso(cashier::CutOffDate()).toStdString();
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
                    bareRead(files.at(file), sql, attachable, isoFrom, isoTo, cut);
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
