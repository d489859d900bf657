#include "cashier/core/census.h"

#include "cashier/core/booklookups.h"
#include "cashier/core/inorder.h"
#include "framework/docno.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/money.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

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
    // Lines that are a few of their ledger's (the charge sales of the cashier's own items, one
    // line in forty) are found through an index on their condition, not by reading every line.
    QString index, seek;  // the index, and the condition on its leading column it finds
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
        return {G().CashierDb, QStringLiteral("ref = 'CH'"), QStringLiteral("ledger_ref_refno"), QStringLiteral("l.ref = 'CH'")};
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

// A pass: the departments of a run that take their lines from the same item ledger, read
// together over its range, each line tagged with its department (they take disjoint lines).
// A single read gives its rows department by department, each in the ledger's order.
struct Pass {
    Run run = Run::Cash;
    QString path;
    std::vector<std::pair<QString, QString>> results;  // the result files its referrers come from, and their names
    QString documents;  // fills temp.census_docs with the documents of a part's lines
    QString lines;      // a part's lines, with their department, referrer and document
    QString index, seek;  // its one department's lines found through this index (see Source)
    QString indexedDocuments, indexedLines;  // the two, reading through the index
};

// The lines of one pass whose rowid lies in [from, to).
struct Part {
    size_t pass = 0;
    qint64 from = 0;
    qint64 to = 0;
};

// A census row's texts, in the order they are set.
struct RowText {
    enum { Doctors, Date, Client, Referrer, Procedure, Orno, Procs, ReferrerKey, DoctorsKey, Count };
};

// A census row as its reader leaves it: every text and figure ready for the insert, the texts
// already in SQLite's UTF-8 (made on the reading threads, not on the one writing thread).
struct Row {
    int department = 0;
    RowTexts<RowText::Count> texts;
    money::Cents price = 0, senior = 0, nonsenior = 0, cl = 0;
};

// What the readers of one write share; made on the calling thread, only read by the readers.
struct Plan {
    quint64 serial = 0;  // this write's own number
    QVariantList range;
    QString bookDb, chartDb;
    bool companyAsReferrer = false;
    QString doctorsAll;  // written in place of every row's group ("CASH AND CHARGE"), or empty
    std::vector<Pass> passes;
    std::vector<Part> parts;
};

// The passes of a run, in the order their rows are written.
std::vector<Pass> passesOf(Run run, const QString& referrerColumn)
{
    // doc: the document as the books name it; cash "OR" + number, charge "AR" + number. ddoc:
    // the document whose discount line counts (a charge line names its invoice whole there).
    const QString doc = run == Run::Cash
                            ? QStringLiteral("(l.ref || l.refno)")
                            : QLatin1Char('(') + DocNo::StoredSql(DocKind::Invoice, QStringLiteral("substr(l.refno, -7)")) + QLatin1Char(')');
    const QString ddoc = run == Run::Cash ? doc : QLatin1Char('(') + DocNo::StoredSql(DocKind::Invoice, QStringLiteral("l.refno")) + QLatin1Char(')');
    // The client, the discount line and the company belong to the document, not to the line:
    // they are looked up once for each document of the part (a year holds about two lines a
    // document), in the order of the documents' numbers so that neighbouring lookups share the
    // index pages they read, into a table of the reader's own connection, which the lines then
    // join by the exact document text. A document with lines in two parts is looked up in each.
    const QString client = run == Run::Cash ? QStringLiteral("(SELECT payor FROM book.officialreceipt WHERE orno = v.doc)")
                                            : QStringLiteral("(SELECT explanation FROM book.arvoucher WHERE arno = v.doc)");
    const QString company =
        run == Run::Cash
            ? QStringLiteral("(SELECT COALESCE((SELECT description FROM acct.idcodes i WHERE i.code = g.idcode), 'UNKNOWN') "
                             "FROM book.ledger g INDEXED BY ledger_refno WHERE g.refno = v.doc AND g.idcode <> '' AND g.idcode IS NOT NULL AND "
                             "g.fscode NOT IN ('1101', '1102', '1103') ORDER BY g.rowid LIMIT 1)")
            : QStringLiteral("NULL");
    // A part's lines are a rowid span of the ledger read in the table's own order (NOT INDEXED:
    // the span, not the date index, finds them), the range's days tested on each; a pass whose
    // lines its index finds reads the index's entries and only their lines of the span.
    // Its bounds: the range's two, then the span's two.
    auto partLines = [](const Pass& p, bool indexed) {
        const QString found =
            indexed ? QStringLiteral("INDEXED BY %1 WHERE %2 AND").arg(p.index, p.seek) : QStringLiteral("NOT INDEXED WHERE");
        return QStringLiteral("FROM main.ledger l %1 l.cancelled = 0 AND l.posted = 1 AND l.dates >= ? AND l.dates < ? "
                              "AND l.rowid >= ? AND l.rowid < ?")
            .arg(found);
    };
    std::vector<Pass> passes;
    std::vector<QString> tags, referrers;
    for (int dep = 0; dep < int(Departments().size()); ++dep) {
        const Source source = sourceOf(run, dep);
        if (passes.empty() || passes.back().path != source.path) {
            Pass p;
            p.run = run;
            p.path = source.path;
            p.index = source.index;
            p.seek = source.seek;
            passes.push_back(p);
            tags.push_back(QStringLiteral("CASE"));
            referrers.push_back(QStringLiteral("CASE s.dep"));
        } else if (passes.back().index != source.index || passes.back().seek != source.seek) {
            passes.back().index.clear();  // departments found apart are read together
            passes.back().seek.clear();
        }
        const auto result = resultDbOf(dep);
        if (std::find(passes.back().results.begin(), passes.back().results.end(), result) == passes.back().results.end())
            passes.back().results.push_back(result);
        tags.back() += QStringLiteral(" WHEN %1 THEN %2").arg(source.where, QString::number(dep));
        referrers.back() += QStringLiteral(" WHEN %1 THEN (SELECT x.%2 FROM %3.xRecords x INDEXED BY xRecords_caseno WHERE x.caseno = s.doc "
                                           "AND x.medlabcode = substr(s.itemcode, -6) ORDER BY x.rowid LIMIT 1)")
                                .arg(QString::number(dep), referrerColumn, result.second);
    }
    for (size_t i = 0; i < passes.size(); ++i) {
        Pass& p = passes[i];
        const QString tag = tags[i] + QStringLiteral(" END");
        auto documents = [&](bool indexed) {
            return QStringLiteral("INSERT INTO temp.census_docs (doc, ddoc, client, discountline, company) "
                                  "SELECT v.doc, v.ddoc, %1, "
                                  "(SELECT g.fscode FROM book.ledger g INDEXED BY ledger_refno WHERE g.refno = v.ddoc AND "
                                  "g.fscode IN ('4103', '4102') ORDER BY g.rowid LIMIT 1), %2 "
                                  "FROM (SELECT %3 AS doc, %4 AS ddoc %5 AND %6 IS NOT NULL GROUP BY 1, 2 ORDER BY 1, 2) v "
                                  "WHERE v.doc IS NOT NULL AND v.ddoc IS NOT NULL")
                .arg(client, company, doc, ddoc, partLines(p, indexed), tag);
        };
        auto lines = [&](bool indexed) {
            return QStringLiteral("SELECT s.dep, COALESCE(s.ref, '') || '#' || COALESCE(s.refno, ''), s.refno, s.dates, "
                                  "substr(s.itemcode, -6), s.itemdesc, s.amount, s.discount, "
                                  "%1 AS referrer, d.client, d.discountline, d.company "
                                  "FROM (SELECT l.rowid AS rid, %2 AS dep, l.ref, l.refno, l.dates, l.itemcode, l.itemdesc, "
                                  "CAST(ROUND(COALESCE(l.amount, 0) * 100) AS INTEGER) AS amount, "
                                  "CAST(ROUND(COALESCE(l.discount, 0) * 100) AS INTEGER) AS discount, %3 AS doc, %4 AS ddoc %5) s "
                                  "LEFT JOIN temp.census_docs d ON d.doc = s.doc AND d.ddoc = s.ddoc "
                                  "WHERE s.dep IS NOT NULL ORDER BY s.rid")
                .arg(referrers[i] + QStringLiteral(" END"), tag, doc, ddoc, partLines(p, indexed));
        };
        p.documents = documents(false);
        p.lines = lines(false);
        if (!p.index.isEmpty()) {
            p.indexedDocuments = documents(true);
            p.indexedLines = lines(true);
        }
    }
    return passes;
}

// A reading thread's connection to a pass's ledger with the files its lines need attached,
// and its statements, kept from one part to the next of the same pass: opening and attaching
// cost more than reading a part. A thread goes on to later passes only (parts start in order),
// so it keeps the one it is on; the last is closed when the thread ends, on that thread.
struct PassReader {
    PassReader(const Plan& plan, size_t pass)
        : serial(plan.serial), pass(pass), conn(db::Connection::open(plan.passes[pass].path, true))
    {
        conn.attach(plan.bookDb, QStringLiteral("book"));
        conn.attach(plan.chartDb, QStringLiteral("acct"));
        for (const auto& [path, name] : plan.passes[pass].results)
            conn.attach(path, name);
        // The connection reads the server's files only; its own temporary table is the one
        // thing it writes.
        TempWrites writes(conn);
        // A part's documents are a few hundred rows: held in memory, the table and its journal
        // are not files made and removed twice a part.
        conn.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        conn.exec(QStringLiteral("CREATE TEMP TABLE census_docs (doc TEXT, ddoc TEXT, client, discountline, company, "
                                 "PRIMARY KEY (doc, ddoc)) WITHOUT ROWID"));
        clearDocuments.emplace(conn, QStringLiteral("DELETE FROM temp.census_docs"));
        documents.emplace(conn, plan.passes[pass].documents);
        lines.emplace(conn, plan.passes[pass].lines);
    }
    quint64 serial;
    size_t pass;
    db::Connection conn;
    // Prepared on conn: declared after it, they end first.
    std::optional<db::Statement> clearDocuments, documents, lines;
};

thread_local std::unique_ptr<PassReader> t_reader;

// Reads one part through the thread's reader and hands its rows over in the order of the
// pass's single read: department, then the ledger's order.
void readRows(const Plan& plan, const Part& part, PassReader& reader, PartEmitter<Row>& put)
{
    const Pass& pass = plan.passes[part.pass];
    const QVariantList bounds{plan.range.value(0), plan.range.value(1), part.from, part.to};
    {
        TempWrites writes(reader.conn);
        reader.clearDocuments->run();
        reader.documents->bindAll(bounds).run();
    }
    // Reads the books and the chart through this connection; ends before it.
    std::optional<ChargeCompanyLookup> companies;
    if (pass.run == Run::Charge)
        companies.emplace(reader.conn);
    db::Statement& read = *reader.lines;
    enum { Dep, Orno, Refno, Dates, Procedure, Itemdesc, Amount, Discount, Referrer, Client, DiscountLine, Company };
    read.bindAll(bounds);
    NameOrderKeys keys;
    // The lines of a document follow each other and share its time: its date text is made once.
    QString lastDates;
    QByteArray lastDate;
    // The rows come in the ledger's order (the span's own, no sort) and are handed over
    // department by department: a part's rows wait here, sorted by SQLite they cost twice the
    // reading.
    std::vector<std::vector<Row>> byDepartment(Departments().size());
    while (read.next()) {
        Row r;
        r.department = int(read.integer(Dep));
        const money::Cents amount = read.integer(Amount);
        const money::Cents discount = read.integer(Discount);
        r.price = amount + discount;
        // The line's discount goes to the kind of the document's discount line; a document
        // without one (a charge invoice without a whole-sale discount) shows it as a regular
        // discount, so that the columns add up to the line's net on every row and every total.
        const bool seniorLine = read.text(DiscountLine) == QLatin1String("4103");
        r.senior = seniorLine ? discount : 0;
        r.nonsenior = seniorLine ? 0 : discount;
        r.cl = r.price - r.senior - r.nonsenior;
        // Texts the row takes as they are go from SQLite's UTF-8 to the row's, not through a
        // QString and back.
        r.texts.reserve(160);
        QString doctors;
        if (!plan.doctorsAll.isEmpty())
            doctors = plan.doctorsAll;
        else if (pass.run == Run::Charge)
            doctors = QStringLiteral("CHARGE SALES");
        else if (read.isNull(Company))
            doctors = QStringLiteral("CASH");
        else
            doctors = read.text(Company);
        r.texts.set(RowText::Doctors, doctors);
        const QString dates = read.text(Dates);
        if (dates != lastDates || lastDate.isNull()) {
            lastDates = dates;
            lastDate = dates::ShortDate(dates::ParseAny(dates)).toUtf8();
        }
        r.texts.set(RowText::Date, lastDate);
        const QString client = read.text(Client);
        r.texts.set(RowText::Client, pass.run == Run::Cash ? WithoutClientNumber(client) : CensusChargeClient(client));
        QString referrer = read.text(Referrer);
        if (pass.run == Run::Charge) {
            if (plan.companyAsReferrer || referrer.isEmpty())
                referrer = companies->findInvoice(read.text(Refno)).name;
            r.texts.set(RowText::Referrer, referrer);
        } else {
            r.texts.set(RowText::Referrer, read, Referrer);
        }
        r.texts.set(RowText::Procedure, read, Procedure);
        r.texts.set(RowText::Orno, read, Orno);
        r.texts.set(RowText::Procs, read, Itemdesc);
        r.texts.set(RowText::ReferrerKey, keys.of(referrer));
        r.texts.set(RowText::DoctorsKey, keys.of(doctors));
        byDepartment[size_t(r.department)].push_back(std::move(r));
    }
    for (std::vector<Row>& rows : byDepartment)
        for (Row& r : rows)
            if (!put(std::move(r)))
                return;
}

void readPart(const Plan& plan, const Part& part, PartEmitter<Row>& put)
{
    if (!t_reader || t_reader->serial != plan.serial || t_reader->pass != part.pass) {
        t_reader.reset();
        t_reader = std::make_unique<PassReader>(plan, part.pass);
    }
    try {
        readRows(plan, part, *t_reader, put);
    } catch (...) {
        t_reader.reset();  // its statements may be left in the middle of a read
        throw;
    }
}

// The parts of every pass: rowid spans of its ledger's range of about as many lines as a
// part's rows may wait for the writer (ReadInOrder's bound): a reader ahead of the writer then
// reads its whole part while the writer is busy with an earlier one. A pass whose lines an
// index finds reads through it when its range is wider than a part a thread (a day's few
// lines are read quicker in the span), in one part a thread: each part reads every entry of
// the index's condition.
constexpr qint64 kPartRows = 2048;

void splitPasses(Plan& plan, qint64 partRows, int threads)
{
    const QString table = QStringLiteral("ledger");
    std::map<QString, std::vector<std::pair<qint64, qint64>>> spansOf;  // a ledger read by two passes is split once
    for (size_t p = 0; p < plan.passes.size(); ++p) {
        const QString& path = plan.passes[p].path;
        auto it = spansOf.find(path);
        if (it == spansOf.end()) {
            db::Connection conn = db::Connection::open(path, true);
            std::vector<std::pair<qint64, qint64>> spans = RowidParts(conn, table, plan.range, 1);
            if (!spans.empty()) {
                const qint64 width = spans.back().second - spans.front().first;
                spans = RowidSpans(spans.front().first, spans.back().second, int(std::min<qint64>((width + partRows - 1) / partRows, 1 << 20)));
            }
            it = spansOf.emplace(path, std::move(spans)).first;
        }
        const std::vector<std::pair<qint64, qint64>>& spans = it->second;
        Pass& pass = plan.passes[p];
        if (!pass.indexedLines.isEmpty() && spans.size() > size_t(threads)) {
            pass.documents = pass.indexedDocuments;
            pass.lines = pass.indexedLines;
            for (const auto& [from, to] : RowidSpans(spans.front().first, spans.back().second, threads))
                plan.parts.push_back({p, from, to});
            continue;
        }
        for (const auto& [from, to] : spans)
            plan.parts.push_back({p, from, to});
    }
}

// One write of the census table: the runs in order. A combined write (charge, then cash) marks
// every row "CASH AND CHARGE"; a cash run added to the rows already there marks them all.
// The parts are read on several threads; the rows are written here, part after part, each
// part's in its reader's order: the rows of one department keep the order of a single read
// (every census template sorts by department before it falls back on the row order).
Result<BuildOutcome> census(const RunContext& ctx, const std::vector<Run>& runs, bool emptyFirst, bool companyAsReferrer)
{
    BuildOutcome out;
    const bool combined = runs.size() > 1;
    try {
        static std::atomic<quint64> writes{0};
        Plan plan;
        plan.serial = ++writes;
        plan.range = DayBounds(ctx.start, ctx.end);
        plan.bookDb = G().BookDb;
        plan.chartDb = G().MainAcctDb;
        plan.companyAsReferrer = companyAsReferrer;
        plan.doctorsAll = combined ? QStringLiteral("CASH AND CHARGE") : QString();
        const QString referrerColumn = ctx.useAgents ? QStringLiteral("diagnosis") : QStringLiteral("referredby");
        for (Run run : runs)
            for (Pass& p : passesOf(run, referrerColumn))
                plan.passes.push_back(std::move(p));
        const int threads = ReadThreads(ctx);
        splitPasses(plan, ctx.partRows > 0 ? ctx.partRows : kPartRows, threads);

        ScratchTx tx(files::Path(files::Db::Rep));
        if (emptyFirst)
            tx.exec(QStringLiteral("DELETE FROM {s}.census"));
        db::Statement insert =
            tx.prepare(QStringLiteral("INSERT INTO {s}.census (doctors, departments, ranges, dates, patients, physician, "
                                      "procedures, price, senior, nonsenior, cl, pf, orno, procs, physkey, doctkey) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"));
        insert.bind(2, QStringLiteral("For the Period ") + RangeText(ctx.start, ctx.end));  // the same on every row
        // The progress runs over the parts' spans (a span's width is about its lines).
        qint64 total = 0, done = 0;
        for (const Part& part : plan.parts)
            total += part.to - part.from;
        int shown = -1;
        std::vector<QByteArray> departmentNames;
        for (const Department& d : Departments())
            departmentNames.push_back(d.name.toUtf8());
        ReadInOrder<Row>(
            int(plan.parts.size()), threads, [&plan](int part, PartEmitter<Row>& put) { readPart(plan, plan.parts[size_t(part)], put); },
            [&](Row& r) {
                if (ctx.cancelled()) {
                    out.cancelled = true;
                    return false;
                }
                if (const int percent = Percent(std::min(++done, total), total); percent != shown)
                    ctx.progress(shown = percent);
                // Every text is bound where its row holds it, afresh for each row: comparing
                // it with the one before costs more than the bind.
                const QByteArray& department = departmentNames[size_t(r.department)];
                insert.bindUtf8(1, department.constData(), department.size());
                r.texts.bind(insert, 0, RowText::Doctors);
                r.texts.bind(insert, 3, RowText::Date);
                r.texts.bind(insert, 4, RowText::Client);
                r.texts.bind(insert, 5, RowText::Referrer);
                r.texts.bind(insert, 6, RowText::Procedure);
                r.texts.bind(insert, 11, RowText::Orno);
                r.texts.bind(insert, 12, RowText::Procs);
                r.texts.bind(insert, 13, RowText::ReferrerKey);
                r.texts.bind(insert, 14, RowText::DoctorsKey);
                insert.bind(7, money::ToDouble(r.price))
                    .bind(8, money::ToDouble(r.senior))
                    .bind(9, money::ToDouble(r.nonsenior))
                    .bind(10, money::ToDouble(r.cl))
                    .run();
                out.recordsFound = true;
                return true;
            },
            size_t(kPartRows));
        ctx.progress(100);
        if (!combined && runs.front() == Run::Cash && !emptyFirst)
            tx.exec(QStringLiteral("UPDATE {s}.census SET doctors = 'CASH AND CHARGE', doctkey = ?"),
                    {NameOrderKey(QStringLiteral("CASH AND CHARGE"))});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "census not built:" << e.message;
        return Fail(QStringLiteral("The sales census could not be built: ") + BuildFailureReason(e));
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
