// tarnbench run, the front desk's reading side: the search bar keystroke by keystroke beside
// the bare statements it runs and the old whole-table queries, and the login to a ready
// screen with the vault cash.
#include "tarnbench.h"

#include "cashier/core/search.h"
#include "cashier/core/session.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/os.h"
#include "framework/settingkeys.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarn::bench {

// Converts a nanosecond count to milliseconds as a double, so 2,500,000 ns prints as 2.50.
double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Takes the samples by value, so sorting leaves the caller's vector unchanged. An empty list gives
// 0 rather than indexing into nothing.
double percentile(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Picks the nearest rank, rounding p·(n−1) to the nearest index and clamping it to the last
    // element. With 20 samples and p = 0.95, 0.95·19 + 0.5 = 18.55 truncates to 18, the 19th
    // smallest. p = 1.0 always lands on the maximum.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return ms(v[i]);
}

namespace {

using namespace tarn::cashier;

// The search as it was: one statement over the whole table, kept here as the reference.
QString oldClientSql(const QString& k, QVariantList& params)
{
    // The kind of key picks one of three WHERE shapes. For a date, the second call fills the
    // parsed date through the out pointer.
    const KeyKind kind = ClassifyKey(k);
    QString where;
    if (kind == KeyKind::Date) {
        QDate d;
        ClassifyKey(k, &d);
        params << d.toString(Qt::ISODate);
        where = QStringLiteral("birthdate = ?");
    } else if (kind == KeyKind::Number) {
        // The leading "%" makes the pattern match account numbers that end with the typed digits.
        // The backslash ESCAPE clause matches the escaping done on the key.
        params << QStringLiteral("%") + db::likeEscape(k);
        where = QStringLiteral("accno LIKE ? ESCAPE '\\'");
    } else {
        const QString starts = db::likeStartsWith(k);
        // The order must follow the eleven placeholders: five name patterns, then sex and
        // civilstatus compared exactly, then muncity and province patterns, then barangay and
        // streetno compared exactly.
        params << starts << starts << starts << starts << starts << k << k << starts << starts << k << k;
        where = QStringLiteral(
            "(lastname || ', ' || firstname || ' (' || middlename || ')' LIKE ? ESCAPE '\\' "
            "OR lastname || ', ' || firstname || ' ' || middlename LIKE ? ESCAPE '\\' "
            "OR lastname LIKE ? ESCAPE '\\' OR firstname LIKE ? ESCAPE '\\' OR middlename LIKE ? ESCAPE '\\' "
            "OR sex = ? OR civilstatus = ? OR muncity LIKE ? ESCAPE '\\' OR province LIKE ? ESCAPE '\\' "
            "OR barangay = ? OR streetno = ?)");
    }
    // NOT INDEXED forces a scan of the whole patient table. At most 30 accounts come back, in name
    // order.
    return QStringLiteral("SELECT accno FROM patient NOT INDEXED WHERE ") + where +
           QStringLiteral(" ORDER BY lastname, firstname, middlename LIMIT 30");
}

// Receipts are matched on payor and vouchers on explanation, each with a single contains-pattern
// parameter and a 30-row limit.
QString oldDocumentSql(bool receipts, const QString& k, QVariantList& params)
{
    params << db::likeContains(k);
    return receipts ? QStringLiteral("SELECT orno FROM officialreceipt WHERE payor LIKE ? ESCAPE '\\' ORDER BY payor, orno LIMIT 30")
                    : QStringLiteral("SELECT arno FROM arvoucher WHERE explanation LIKE ? ESCAPE '\\' ORDER BY explanation, "
                                     "arno LIMIT 30");
}

// A label printed in the first column, plus the full text whose every prefix gets typed.
struct Typed {
    const char* what;
    QString text;
};

// Every connection opened while a search runs is traced (its statements with their values):
// the bare side runs the same statements, less the engine's own pragmas, on a fresh handle.
std::vector<std::string>* g_trace = nullptr;

// Trace callback. It ignores events other than statement starts, any event while no trace vector
// is installed, and statement text that begins with "--".
int onStatement(unsigned type, void*, void* stmt, void* text)
{
    const char* t = static_cast<const char*>(text);
    if (type != SQLITE_TRACE_STMT || !g_trace || (t && t[0] == '-' && t[1] == '-'))
        return 0;
    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
        if (std::strncmp(sql, "PRAGMA", 6) != 0)
            g_trace->emplace_back(sql);
        sqlite3_free(sql);
    }
    return 0;
}

// Runs as an auto-extension entry point on each connection opened while registered, installing the
// statement trace. It returns SQLITE_OK so the open goes ahead.
int traceConnection(sqlite3* db, const char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return SQLITE_OK;
}

}  // namespace

// Only connections opened after the auto-extension is registered are traced, so work must open its
// own connections inside the call. The statements accumulate in call order in the local vector
// that g_trace points at. The hook is cleared and cancelled before the vector is returned.
std::vector<std::string> TracedStatements(const std::function<void()>& work)
{
    // sqlite3_auto_extension takes a plain void(*)(void), hence the cast of the three-argument
    // entry point.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    std::vector<std::string> statements;
    g_trace = &statements;
    work();
    g_trace = nullptr;
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    return statements;
}

namespace {

// Raw nanosecond samples for the engine search and the bare replay, plus the slowest engine sample
// and the prefix that produced it.
struct Figures {
    std::vector<qint64> engine, bare;
    QString worstText;
    qint64 worst = 0;
};

// Times every keystroke of each text (the text so far, as the search bar sends it) beside
// the bare statements it ran, and the old statement on the whole text.
void keystrokes(const char* title, int mode, const std::vector<Typed>& texts, int repeat, const QString& file,
                const std::function<QString(const QString&, QVariantList&)>& old)
{
    // Every prefix is first run once under the trace to capture its statements. Then it is timed
    // repeat times, engine and bare replay in turns. "SAN" with repeat 10 gives prefixes S, SA,
    // SAN and 30 samples on each side.
    std::printf("\n%s: per keystroke (every prefix of the text), %d runs each, beside the bare statements it runs\n", title,
                repeat);
    std::printf("  %-24s %-12s %8s %8s %8s %5s %8s %8s %6s %10s\n", "typed", "text", "median", "p95", "max", "rows",
                "bare med", "bare p95", "ratio", "old query");
    Figures all;
    for (const Typed& t : texts) {
        Figures f;
        size_t rows = 0;
        // Starts at one character, so the empty text is never searched.
        for (int n = 1; n <= t.text.size(); ++n) {
            const QString typed = t.text.left(n);
            // rows is overwritten on each prefix, so the printed row count is that of the full
            // text.
            const std::vector<std::string> statements =
                TracedStatements([&] { rows = LoadSearch(mode, typed).entries.size(); });
            for (int i = 0; i < repeat; ++i) {
                QElapsedTimer timer;
                timer.start();
                // Only the elapsed time is kept; the entries are discarded.
                LoadSearch(mode, typed);
                const qint64 e = timer.nsecsElapsed();
                f.engine.push_back(e);
                if (e > f.worst) {
                    f.worst = e;
                    f.worstText = typed;
                }
                // Restarting keeps the engine's time out of the bare sample.
                timer.restart();
                {
                    // The handle is opened and closed inside the timed span, so the bare figure
                    // includes one open and one close per run.
                    RawDb d(file, true);
                    for (const std::string& sql : statements)
                        d.read(sql);
                }
                f.bare.push_back(timer.nsecsElapsed());
            }
        }
        // The old statement, on the whole text only (it takes long).
        std::vector<qint64> oldTimes;
        // At most three runs of the old statement, and only on the full text.
        for (int i = 0; i < std::min(repeat, 3); ++i) {
            QVariantList params;
            const QString sql = old(t.text, params);
            QElapsedTimer timer;
            timer.start();
            // Opening the connection is inside the timing here too.
            db::Connection c = db::Connection::open(file, true);
            c.rows(sql, params);
            oldTimes.push_back(timer.nsecsElapsed());
        }
        // Per-text samples are pooled for the closing all-texts row.
        all.engine.insert(all.engine.end(), f.engine.begin(), f.engine.end());
        all.bare.insert(all.bare.end(), f.bare.begin(), f.bare.end());
        if (f.worst > all.worst) {
            all.worst = f.worst;
            all.worstText = f.worstText;
        }
        // The ratio is engine median over bare median, 4.00 ms against 1.60 ms giving 2.50. It
        // shows 0 when the bare median is 0.
        const double be = percentile(f.bare, 0.5);
        std::printf("  %-24s %-12s %8.2f %8.2f %8.2f %5zu %8.2f %8.2f %6.2f %7.1f ms\n", t.what,
                    qPrintable(QLatin1Char('"') + t.text + QLatin1Char('"')), percentile(f.engine, 0.5),
                    percentile(f.engine, 0.95), percentile(f.engine, 1.0), rows, be, percentile(f.bare, 0.95),
                    be > 0 ? percentile(f.engine, 0.5) / be : 0.0, percentile(oldTimes, 0.5));
    }
    // The summary percentiles cover every keystroke of every text together.
    const double be = percentile(all.bare, 0.5);
    std::printf("  %-37s %8.2f %8.2f %8.2f %5s %8.2f %8.2f %6.2f  (all keystrokes, ms)\n", "all texts",
                percentile(all.engine, 0.5), percentile(all.engine, 0.95), percentile(all.engine, 1.0), "",
                be, percentile(all.bare, 0.95), be > 0 ? percentile(all.engine, 0.5) / be : 0.0);
    std::printf("  slowest keystroke: \"%s\" %.2f ms\n", qPrintable(all.worstText), ms(all.worst));
    std::fflush(stdout);
}

// One contains-pattern per UNION arm, so three parameters. UNION also removes repeated
// descriptions across the three tables. ORDER BY and LIMIT apply to the combined result.
QString oldRatesSql(const QString& k, QVariantList& params)
{
    const QString like = db::likeContains(k);
    params << like << like << like;
    QStringList parts;
    for (const char* table : {"xLabCode", "xRadioCode", "xOtherCode"})
        parts << QStringLiteral("SELECT description FROM %1 WHERE description LIKE ? ESCAPE '\\' AND active <> 0 AND fscode <> ''")
                     .arg(QLatin1String(table));
    return parts.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY description LIMIT 30");
}

}  // namespace

// Four searches, each against the database it reads. The receipt and invoice searches share one
// list of texts and both use the book database.
void SearchFigures(int repeat)
{
    const std::vector<Typed> clients = {
        {"one letter", QStringLiteral("S")},
        {"three letters", QStringLiteral("SAN")},
        {"full surname", QStringLiteral("SANTOS")},
        {"surname, first letter", QStringLiteral("SANTOS, J")},
        {"surname with enye", QStringLiteral("\u00F1u\u00F1ez")},
        {"matches nobody", QStringLiteral("XYZ")},
        {"part of account number", QStringLiteral("1234")},
        {"two digits", QStringLiteral("12")},
        {"two digits", QStringLiteral("50")},
        {"birth date", QStringLiteral("03/15/197")},
        {"accented letter", QStringLiteral("\u00C9")},
    };
    // The file must be the database the search reads, because the bare replay opens that file for
    // the captured statements.
    keystrokes("client search", SearchClients, clients, repeat, G().MainDataDb,
               [](const QString& k, QVariantList& p) { return oldClientSql(k, p); });
    const std::vector<Typed> docs = {
        {"common text", QStringLiteral("SANTOS")},
        {"rare text", QStringLiteral("XIMENO")},
        {"text with enye", QStringLiteral("\u00D1U\u00D1EZ")},
        {"matches nobody", QStringLiteral("XYZ")},
        {"two digits", QStringLiteral("12")},
        {"enye alone", QStringLiteral("\u00D1")},
        {"accented letter", QStringLiteral("\u00C1")},
        {"accented letter", QStringLiteral("\u00C9")},
        {"accented letter", QStringLiteral("\u00DA")},
        {"rare letter", QStringLiteral("K")},
        {"rare letter", QStringLiteral("Q")},
        {"rare letter", QStringLiteral("Z")},
        {"apostrophe", QStringLiteral("O'")},
    };
    keystrokes("receipt text search", SearchReceipts, docs, repeat, G().BookDb,
               [](const QString& k, QVariantList& p) { return oldDocumentSql(true, k, p); });
    keystrokes("invoice text search", SearchInvoices, docs, repeat, G().BookDb,
               [](const QString& k, QVariantList& p) { return oldDocumentSql(false, k, p); });
    const std::vector<Typed> rates = {
        {"a test", QStringLiteral("CBC")},
        {"a kind", QStringLiteral("X-RAY")},
        {"matches nobody", QStringLiteral("XYZ")},
        {"accented letter", QStringLiteral("\u00C9")},
    };
    keystrokes("service rate search", SearchRates, rates, repeat, G().TarnFileDb,
               [](const QString& k, QVariantList& p) { return oldRatesSql(k, p); });
}

// Builds a throwaway workstation under a temporary directory. It then times a full login followed
// by the vault-cash text, at two cut-off dates.
void LoginFigures(int repeat)
{
    // A workstation of its own, with its own settings file, logged in as the demo cashier.
    QTemporaryDir ws;
    // Points the XDG configuration location into the temporary directory, so settings written
    // below land there.
    qputenv("XDG_CONFIG_HOME", (ws.path() + QStringLiteral("/config")).toLocal8Bit());
    const QString programs = ws.path() + QStringLiteral("/Systems");
    QDir().mkpath(programs + QStringLiteral("/Dummy"));
    // The cashier refuses a workstation whose branch.txt names no branch of the server.
    QFile branchTxt(ws.path() + QLatin1Char('/') + QLatin1String(files::kBranchFile));
    // QFile::write returns −1 on failure, so a short write does not pass silently.
    if (!branchTxt.open(QIODevice::WriteOnly) || branchTxt.write("MAIN\n") < 0)
        throw BenchError("cannot write the bench workstation's branch.txt");
    branchTxt.close();
    // The program directory must be set before DummyDir and ProgramDir are read on the following
    // lines.
    os::SetProgramDir(programs);
    schema::EnsureDummy(os::DummyDir());
    Globals& g = G();
    g.ParentDir = os::ParentDirOf(os::ProgramDir());
    g.BranchCode = QStringLiteral("MAIN");
    SetDataPaths();

    QString last;
    {
        db::Connection book = db::Connection::open(g.BookDb, true);
        // The latest posted ledger date anchors both cut-offs. With no posted lines the value is
        // empty, the date below is invalid and the bench stops.
        last = book.value(QStringLiteral("SELECT max(dates) FROM ledger WHERE posted = 1")).toString();
    }
    const QDate end = QDate::fromString(last, Qt::ISODate);
    if (!end.isValid())
        throw BenchError("no posted journal lines: use a make-data folder");
    std::printf("\nlogin to a ready screen (cashier / demo123: password check, rights, headers, vault cash), %d runs\n",
                repeat);
    struct Cut {
        const char* what;
        QDate from;
    };
    // If the last posting is on day D, the cut-offs are D−12 days and D−1 year. This gives few and
    // many cash lines since the cut-off.
    for (const Cut& cut : {Cut{"just after the cut-off", end.addDays(-12)}, Cut{"a year after the cut-off", end.addYears(-1)}}) {
        // The setting is stored as MM/dd/yyyy text, while the ledger queries compare ISO dates.
        keys::VaultCutDate.set(cut.from.toString(QStringLiteral("MM/dd/yyyy")));
        std::vector<qint64> login, vault, oldVault;
        long long lines = 0;
        {
            db::Connection book = db::Connection::open(g.BookDb, true);
            // Counts the cash-account lines the vault sum covers since the cut-off. It is printed
            // beside the timings for context.
            lines = book.value(QStringLiteral("SELECT count(*) FROM ledger WHERE posted = 1 AND dates >= ? AND fscode IN "
                                              "('1101', '1102', '1103', '1301')"),
                               {cut.from.toString(Qt::ISODate)})
                        .toLongLong();
        }
        for (int i = 0; i < repeat; ++i) {
            QElapsedTimer t;
            t.start();
            LoginFlow flow;
            const LoginOutcome o = flow.login(QStringLiteral("cashier"), QStringLiteral("demo123"));
            // Taken after the login returns. The vault time is the total minus this mark, and the
            // login sample is the total.
            const qint64 checked = t.nsecsElapsed();
            const QString text = VaultCashText();
            login.push_back(t.nsecsElapsed());
            vault.push_back(t.nsecsElapsed() - checked);
            // The outcome is checked only after the samples are recorded. Any outcome other than
            // Accepted stops the bench.
            if (o.kind != LoginOutcome::Accepted)
                throw BenchError(std::string("the demo cashier cannot log in (outcome " + std::to_string(int(o.kind)) +
                                 "): make the folder again with this make-data"));
            (void)text;
            // The old sum: every cash line since the cut-off through the account index.
            t.restart();
            // The old sum forces the account-and-date index. Its upper bound is tomorrow, so lines
            // dated today are included.
            db::Connection book = db::Connection::open(g.BookDb, true);
            book.value(QStringLiteral("SELECT sum(debit) - sum(credit) FROM ledger INDEXED BY ledger_fscode_dates WHERE "
                                      "posted = 1 AND dates >= ? AND dates < ? AND fscode IN ('1101', '1102', '1103', '1301')"),
                       {cut.from.toString(Qt::ISODate), QDate::currentDate().addDays(1).toString(Qt::ISODate)});
            oldVault.push_back(t.nsecsElapsed());
        }
        // One line per cut-off: cash lines counted, login median and p95, vault median, and the
        // forced-index sum's median.
        std::printf("  %-26s %8lld cash lines: login to ready median %7.1f ms  p95 %7.1f ms; vault cash %6.2f ms "
                    "(old sum %7.2f ms)\n",
                    cut.what, lines, percentile(login, 0.5), percentile(login, 0.95), percentile(vault, 0.5),
                    percentile(oldVault, 0.5));
    }
    std::fflush(stdout);
}

}  // namespace tarn::bench
