#include "cashier/reports/data/census.h"

#include "cashier/pos/booklookups.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/money.h"

#include <algorithm>
#include <map>

namespace tarn::cashier::reports {

namespace {

// The result database whose examination records name the referrer of a department's lines,
// and the name it is attached under.
std::pair<QString, QString> resultDbOf(int department)
{
    switch (department) {
    case 0: return {G().XrayResDb, QStringLiteral("xrayres")};
    case 1: return {G().UltResDb, QStringLiteral("ultres")};
    case 2: return {G().EchoResDb, QStringLiteral("echores")};
    case 3: return {G().CtResDb, QStringLiteral("ctres")};
    case 4: return {G().MamResDb, QStringLiteral("mamres")};
    default: return {G().LabResDb, QStringLiteral("labres")};
    }
}

// The item ledgers a run reads, each opened once with the books, the chart and the result
// files its departments need attached (a file per department cost more than its lines).
class LineFiles {
public:
    explicit LineFiles(const QVariantList& range) : range_(range) {}
    struct Opened {
        db::Connection conn;
        QStringList attached;
        qint64 rangeLines = 0;  // the range's lines of the file, from the date index alone
    };
    Opened& of(const QString& path, const std::pair<QString, QString>& result)
    {
        auto it = files_.find(path);
        if (it == files_.end()) {
            Opened o{db::Connection::open(path, true), {}, 0};
            o.conn.attach(G().BookDb, QStringLiteral("book"));
            o.conn.attach(G().MainAcctDb, QStringLiteral("acct"));
            o.rangeLines = o.conn.value(QStringLiteral("SELECT count(*) FROM ledger WHERE dates >= ? AND dates < ?"), range_).toLongLong();
            it = files_.emplace(path, std::move(o)).first;
        }
        if (!it->second.attached.contains(result.second)) {
            it->second.conn.attach(result.first, result.second);
            it->second.attached << result.second;
        }
        return it->second;
    }

private:
    QVariantList range_;
    std::map<QString, Opened> files_;
};

QString quotedList(const QStringList& items)
{
    QStringList quoted;
    for (const QString& i : items)
        quoted << QLatin1Char('\'') + i + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

enum class Run { Cash, Charge };

// Which item ledger and which lines a department takes in a run. Every condition is a
// constant of this file; the range travels as bound values. The columns compare without case
// by their own collation, and LIKE's prefix does so too: a condition costs no function call on
// each of a year's lines, as upper(substr(…)) did at a third of the read.
struct Source {
    QString path;
    QString where;
};

Source sourceOf(Run run, int department)
{
    const Department& d = Departments()[size_t(department)];
    const QString radiology = QStringLiteral("units IN (") + quotedList(d.units) + QStringLiteral(")");
    if (run == Run::Cash) {
        if (department < 5)
            return {G().CashierDb, QStringLiteral("itemcode LIKE 'R%' AND ") + radiology};
        if (department == 5)
            return {G().CashierDb, QStringLiteral("itemcode LIKE 'O%' AND ref = 'OR'")};
        return {G().CashierDb, QStringLiteral("itemcode LIKE 'L%'")};
    }
    if (department < 5)
        return {G().RadInvDb, radiology};
    if (department == 5)
        return {G().CashierDb, QStringLiteral("ref = 'CH'")};
    return {G().LabInvDb, QStringLiteral("1 = 1")};
}

// Lifts a read-only connection's guard while it fills its temporary tables.
class TempWrites {
public:
    explicit TempWrites(db::Connection& c) : c_(c) { c_.exec(QStringLiteral("PRAGMA query_only = 0")); }
    ~TempWrites()
    {
        try {
            c_.exec(QStringLiteral("PRAGMA query_only = 1"));
        } catch (const db::DbError& e) {
            qCWarning(lcDb) << "census: the read-only guard not set again:" << e.message;
        }
    }
    TempWrites(const TempWrites&) = delete;
    TempWrites& operator=(const TempWrites&) = delete;

private:
    db::Connection& c_;
};

// What one write of the census shares between its runs.
struct Writer {
    const RunContext& ctx;
    db::Statement& insert;
    LineFiles& files;
    // Reads the books and the chart through the first charge ledger's connection.
    std::optional<ChargeCompanyLookup>& companies;
    // Written in place of every row's group ("CASH AND CHARGE" in a combined write), or empty.
    QString doctorsAll;
};

// Writes the rows of one run. The lines of each item ledger come with their examination record
// and their document's client, discount line and company from one query over the attached
// files, each found through its index.
BuildOutcome writeRun(Writer& w, Run run, bool companyAsReferrer)
{
    BuildOutcome out;
    const RunContext& ctx = w.ctx;
    LineFiles& files = w.files;
    std::optional<ChargeCompanyLookup>& companies = w.companies;
    db::Statement& insert = w.insert;
    const QString referrerColumn = ctx.useAgents ? QStringLiteral("diagnosis") : QStringLiteral("referredby");
    const QVariantList range = DayBounds(ctx.start, ctx.end);
    const int departments = int(Departments().size());
    // The departments that take their lines from the same item ledger are read in one pass
    // over its range, each line tagged with its department (they take disjoint lines); the
    // rows come department by department, each in the ledger's order.
    struct Pass {
        QString path;
        std::vector<int> departments;
    };
    std::vector<Pass> passes;
    for (int dep = 0; dep < departments; ++dep) {
        const QString path = sourceOf(run, dep).path;
        if (passes.empty() || passes.back().path != path)
            passes.push_back({path, {}});
        passes.back().departments.push_back(dep);
    }
    // doc: the document as the books name it; cash "OR" + number, charge "AR" + number. ddoc:
    // the document whose discount line counts (a charge line names its invoice whole there).
    const QString doc = run == Run::Cash ? QStringLiteral("(l.ref || l.refno)") : QStringLiteral("('AR' || substr(l.refno, -7))");
    const QString ddoc = run == Run::Cash ? doc : QStringLiteral("('AR' || l.refno)");
    // The client, the discount line and the company belong to the document, not to the line:
    // they are looked up once for each document of the range (a year holds about two lines a
    // document), in the order of the documents' numbers so that neighbouring lookups share the
    // index pages they read, into a table of the connection's own, which the lines then join
    // by the exact document text.
    const QString client = run == Run::Cash ? QStringLiteral("(SELECT payor FROM book.officialreceipt WHERE orno = v.doc)")
                                            : QStringLiteral("(SELECT explanation FROM book.arvoucher WHERE arno = v.doc)");
    const QString company =
        run == Run::Cash
            ? QStringLiteral("(SELECT COALESCE((SELECT description FROM acct.idcodes i WHERE i.code = g.idcode), 'UNKNOWN') "
                             "FROM book.ledger g INDEXED BY ledger_refno WHERE g.refno = v.doc AND g.idcode <> '' AND g.idcode IS NOT NULL AND "
                             "g.fscode NOT IN ('1101', '1102', '1103') ORDER BY g.rowid LIMIT 1)")
            : QStringLiteral("NULL");
    const QString documents =  // %5: the pass's departments
        QStringLiteral("INSERT INTO temp.census_docs (doc, ddoc, client, discountline, company) "
                       "SELECT v.doc, v.ddoc, %1, "
                       "(SELECT g.fscode FROM book.ledger g INDEXED BY ledger_refno WHERE g.refno = v.ddoc AND g.fscode IN ('4103', '4102') "
                       "ORDER BY g.rowid LIMIT 1), %2 "
                       "FROM (SELECT %3 AS doc, %4 AS ddoc FROM main.ledger l "
                       "WHERE l.cancelled = 0 AND l.posted = 1 AND l.dates >= ? AND l.dates < ? AND %5 IS NOT NULL "
                       "GROUP BY 1, 2 ORDER BY 1, 2) v "
                       "WHERE v.doc IS NOT NULL AND v.ddoc IS NOT NULL")
            .arg(client, company, doc, ddoc);
    for (size_t p = 0; p < passes.size() && !out.cancelled; ++p) {
        const Pass& pass = passes[p];
        LineFiles::Opened* opened = nullptr;
        QString tag = QStringLiteral("CASE"), referrer = QStringLiteral("CASE s.dep");
        for (int dep : pass.departments) {
            const auto result = resultDbOf(dep);
            opened = &files.of(pass.path, result);
            tag += QStringLiteral(" WHEN %1 THEN %2").arg(sourceOf(run, dep).where, QString::number(dep));
            referrer += QStringLiteral(" WHEN %1 THEN (SELECT x.%2 FROM %3.xRecords x INDEXED BY xRecords_caseno WHERE x.caseno = s.doc "
                                       "AND x.medlabcode = substr(s.itemcode, -6) ORDER BY x.rowid LIMIT 1)")
                            .arg(QString::number(dep), referrerColumn, result.second);
        }
        if (run == Run::Charge && !companies)
            companies.emplace(opened->conn);
        tag += QStringLiteral(" END");
        referrer += QStringLiteral(" END");
        {
            // The connection reads the server's files only; its own temporary table is the one
            // thing it writes, kept on disk by SQLite (a year's documents are not held in memory).
            TempWrites writes(opened->conn);
            opened->conn.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS census_docs (doc TEXT, ddoc TEXT, client, discountline, "
                                             "company, PRIMARY KEY (doc, ddoc)) WITHOUT ROWID"));
            opened->conn.exec(QStringLiteral("DELETE FROM temp.census_docs"));
            opened->conn.exec(QString(documents).arg(tag), range);
        }
        const QString sql =
            QStringLiteral("SELECT s.dep, s.ref, s.refno, s.dates, s.itemcode, s.itemdesc, s.amount, s.discount, "
                           "%1 AS referrer, d.client, d.discountline, d.company "
                           "FROM (SELECT l.rowid AS rid, %2 AS dep, l.ref, l.refno, l.dates, l.itemcode, l.itemdesc, "
                           "CAST(ROUND(COALESCE(l.amount, 0) * 100) AS INTEGER) AS amount, "
                           "CAST(ROUND(COALESCE(l.discount, 0) * 100) AS INTEGER) AS discount, %3 AS doc, %4 AS ddoc "
                           "FROM main.ledger l WHERE l.cancelled = 0 AND l.posted = 1 AND l.dates >= ? AND l.dates < ?) s "
                           "LEFT JOIN temp.census_docs d ON d.doc = s.doc AND d.ddoc = s.ddoc "
                           "WHERE s.dep IS NOT NULL ORDER BY s.dep, s.rid")
                .arg(referrer, tag, doc, ddoc);
        // The progress runs over the passes, each as a share of its file's range lines.
        const qint64 total = std::max<qint64>(1, opened->rangeLines);
        const qint64 count = qint64(passes.size());
        qint64 done = 0;
        db::Statement read(opened->conn, sql);
        enum { Dep, Ref, Refno, Dates, Itemcode, Itemdesc, Amount, Discount, Referrer, Client, DiscountLine, Company };
        read.bindAll(range);
        while (read.next()) {
            if (ctx.cancelled()) {
                out.cancelled = true;
                read.reset();
                break;
            }
            ctx.progress(Percent(qint64(p) * total + std::min(++done, total), count * total));
            const int dep = int(read.integer(Dep));
            const money::Cents amount = read.integer(Amount);
            const money::Cents discount = read.integer(Discount);
            const money::Cents price = amount + discount;
            const QString refno = read.text(Refno);
            QString referrer = read.text(Referrer);
            if (run == Run::Charge && (companyAsReferrer || referrer.isEmpty()))
                referrer = companies->findInvoice(refno).name;
            QString client = read.text(Client);
            client = run == Run::Cash ? WithoutClientNumber(client) : CensusChargeClient(client);
            // The line's discount goes to the kind of the document's discount line; a document
            // without one (every charge invoice) shows it as a regular discount, so that the
            // columns add up to the line's net on every row and every total.
            const bool seniorLine = read.text(DiscountLine) == QLatin1String("4103");
            const money::Cents senior = seniorLine ? discount : 0;
            const money::Cents nonsenior = seniorLine ? 0 : discount;
            const money::Cents cl = price - senior - nonsenior;
            QString doctors = w.doctorsAll;
            if (doctors.isEmpty())
                doctors = run == Run::Charge   ? QStringLiteral("CHARGE SALES")
                          : read.isNull(Company) ? QStringLiteral("CASH")
                                                 : read.text(Company);
            const QString itemcode = read.text(Itemcode);
            insert.bind(0, doctors)
                .bind(1, Departments()[size_t(dep)].name)
                .bind(3, dates::ShortDate(dates::ParseAny(read.text(Dates))))
                .bind(4, client)
                .bind(5, referrer)
                .bind(6, itemcode.right(6))
                .bind(7, money::ToDouble(price))
                .bind(8, money::ToDouble(senior))
                .bind(9, money::ToDouble(nonsenior))
                .bind(10, money::ToDouble(cl))
                .bind(11, read.text(Ref) + QStringLiteral("#") + refno)
                .bind(12, read.text(Itemdesc))
                .run();
            out.recordsFound = true;
        }
    }
    ctx.progress(100);
    return out;
}

// One write of the census table: the runs in order. A combined write (charge, then cash) marks
// every row "CASH AND CHARGE"; a cash run added to the rows already there marks them all.
Result<BuildOutcome> census(const RunContext& ctx, const std::vector<Run>& runs, bool emptyFirst, bool companyAsReferrer)
{
    BuildOutcome out;
    const bool combined = runs.size() > 1;
    try {
        ScratchTx tx(files::Path(files::Db::Rep));
        if (emptyFirst)
            tx.exec(QStringLiteral("DELETE FROM {s}.census"));
        db::Statement insert = tx.prepare(QStringLiteral("INSERT INTO {s}.census (doctors, departments, ranges, dates, patients, physician, "
                                                         "procedures, price, senior, nonsenior, cl, pf, orno, procs) "
                                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"));
        insert.bind(2, QStringLiteral("For the Period ") + RangeText(ctx.start, ctx.end));  // the same on every row
        LineFiles files(DayBounds(ctx.start, ctx.end));
        std::optional<ChargeCompanyLookup> companies;  // after the files: it ends before them
        Writer w{ctx, insert, files, companies, combined ? QStringLiteral("CASH AND CHARGE") : QString()};
        for (Run run : runs) {
            const BuildOutcome o = writeRun(w, run, companyAsReferrer);
            out.recordsFound = out.recordsFound || o.recordsFound;
            out.cancelled = out.cancelled || o.cancelled;
        }
        if (!combined && runs.front() == Run::Cash && !emptyFirst)
            tx.exec(QStringLiteral("UPDATE {s}.census SET doctors = 'CASH AND CHARGE'"));
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "census not built:" << e.message;
        return Fail(QStringLiteral("The sales census could not be built: ") + e.message);
    }
    return out;
}

}  // namespace

const std::vector<Department>& Departments()
{
    static const std::vector<Department> list = {
        {QStringLiteral("X-Ray"), {QStringLiteral("X-RAY")}},
        {QStringLiteral("Ultrasound"), {QStringLiteral("ULTRASOUND")}},
        {QStringLiteral("2D Echo"), {QStringLiteral("2D ECHO"), QStringLiteral("2 D ECHO"), QStringLiteral("2D-ECHO")}},
        {QStringLiteral("ECG"), {QStringLiteral("ECG"), QStringLiteral("CT-SCAN"), QStringLiteral("CT SCAN"), QStringLiteral("E.C.G.")}},
        {QStringLiteral("Mammogram"), {QStringLiteral("MAMMOGRAM")}},
        {QStringLiteral("z-Others"), {}},
        {QStringLiteral("Laboratory"), {}},
    };
    return list;
}

QString CensusChargeClient(const QString& explanation)
{
    if (explanation.left(20).toUpper() != QLatin1String("CLINICAL CHARGES OF "))
        return explanation;
    const QString rest = explanation.mid(20);
    return EndsInNumber(explanation) ? rest.left(std::max<qsizetype>(0, rest.size() - 10)) : rest;
}

Result<BuildOutcome> PutCensus(const RunContext& ctx, bool emptyFirst)
{
    return census(ctx, {Run::Cash}, emptyFirst, false);
}

Result<BuildOutcome> PutCensusCharge(const RunContext& ctx, bool companyAsReferrer)
{
    return census(ctx, {Run::Charge}, true, companyAsReferrer);
}

Result<BuildOutcome> PutCensusBoth(const RunContext& ctx)
{
    return census(ctx, {Run::Charge, Run::Cash}, true, false);
}

}  // namespace tarn::cashier::reports
