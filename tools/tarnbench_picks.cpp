// tarnbench picklists: the payment panel's requesting doctors and the receipt viewer's list of
// them, the client editor's auto-completion per key (City and the other fields, with and
// without a client that matches) and the search bar's one-letter keys, against the statements
// that read every client before.
// tarnbench logbook: the log book listing of the control module over two million entries of
// ten years (the folder's log book is filled first when it is empty): the time to its first
// lines, to its last, the reading of a screenful anywhere in it, and the memory it holds.
#include "tarnbench.h"

#include "cli.h"

#include "cashier/core/clientsave.h"
#include "cashier/core/payment.h"
#include "cashier/core/search.h"
#include "cashier/core/viewer.h"
#include "central/core/logbook.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/db.h"

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace tarn::bench {

namespace {

struct Times {
    std::vector<qint64> wall, cpu;
};

void line(const char* what, const Times& t)
{
    std::printf("    %-44s %5zu  median %8.2f  p95 %8.2f  max %8.2f ms;  CPU median %7.2f  p95 %7.2f  max %7.2f ms\n", what,
                t.wall.size(), percentile(t.wall, 0.5), percentile(t.wall, 0.95), percentile(t.wall, 1.0), percentile(t.cpu, 0.5),
                percentile(t.cpu, 0.95), percentile(t.cpu, 1.0));
}

void timed(Times& into, const std::function<void()>& work)
{
    const double cpu = CpuSeconds();
    into.wall.push_back(Timed(work));
    into.cpu.push_back(qint64((CpuSeconds() - cpu) * 1e9));
}

}  // namespace

int PickLists(const QString& dir, int repeat)
{
    using namespace tarn::cashier;
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    QElapsedTimer t;
    t.start();
    // Runs before any timing and is timed on its own, so the statement timings below read a
    // maindata brought current rather than paying for the schema step inside a measured call.
    schema::EnsureFile(G().MainDataDb, QStringLiteral("maindata"));
    std::printf("pick lists, completion and one-letter search over every client, %d runs each\n", repeat);
    std::printf("  schema of maindata made current (the indexes added by an upgrade): %.1f s\n", ms(t.nsecsElapsed()) / 1000);
    {
        // The counts sit in their own block so this connection closes before the timings start;
        // the second count is the number of distinct non-empty landline values, the column the
        // baseline pick list below reads.
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        std::printf("  %lld clients, %lld requesting doctors or companies\n",
                    c.value(QStringLiteral("SELECT count(*) FROM Patient")).toLongLong(),
                    c.value(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT landline FROM Patient WHERE landline <> '')"))
                        .toLongLong());
    }

    std::printf("\n  payment panel \"Requesting Doctors/Companies\" pick list, and the receipt viewer's referral list\n");
    Times pick, viewer, oldPick;
    // Each run times the two application reads and then the baseline, so all three rows get
    // `repeat` samples; a failed application read throws and ends the whole benchmark.
    for (int i = 0; i < repeat; ++i) {
        timed(pick, [] {
            if (!PickListValues(2))
                throw BenchError("the requesting doctors cannot be read");
        });
        timed(viewer, [] {
            int selected = 0;
            if (!PutHMOs(true, selected))
                throw BenchError("the referral list cannot be read");
        });
        timed(oldPick, [] {
            RawDb d(G().MainDataDb, true);
            // NOT INDEXED keeps SQLite off any index on Patient, so this times a full scan with
            // sort and distinct as the "before" figure; the rows read are discarded.
            d.read("SELECT DISTINCT landline FROM Patient NOT INDEXED WHERE coalesce(landline, '') <> '' ORDER BY landline");
        });
    }
    line("opening (pick list)", pick);
    line("opening (viewer's referral list)", viewer);
    line("the distinct over every client, bare (before)", oldPick);

    // One typed text: a label for the printout, the Patient column it completes (inserted into the
    // SQL as is), and the text whose every prefix is typed.
    struct Typed {
        const char* what;
        const char* column;
        QString text;
    };
    const Typed typed[] = {
        {"City, matches nobody", "muncity", QStringLiteral("QUEZON CITY")},
        {"City, a town", "muncity", QStringLiteral("TOWN")},
        {"City, a rare first letter", "muncity", QStringLiteral("ZAMBOANGA")},
        {"Last name, common", "lastname", QStringLiteral("SANTOS")},
        {"Last name, rare", "lastname", QStringLiteral("XIMENO")},
        {"Last name, matches nobody", "lastname", QStringLiteral("QWERTY")},
        {"First name", "firstname", QStringLiteral("MARIA")},
        {"Middle name, matches nobody", "middlename", QStringLiteral("ZZZ")},
        {"Barangay", "barangay", QStringLiteral("POBLACION")},
        {"Province, matches nobody", "province", QStringLiteral("BATANGAS")},
        {"Req. Doctor/Company", "landline", QStringLiteral("DR. SANTOS")},
    };
    std::printf("\n  client editor, Auto Search on: each key of the text (every prefix), %d runs each\n", repeat);
    Times allKeys;
    for (const Typed& k : typed) {
        Times keys, old;
        const QString column = QLatin1String(k.column);
        QString shown;
        // Every prefix counts as one key: "TOWN" is timed as "T", "TO", "TOW" and "TOWN", each
        // `repeat` times, so `keys` ends with length × repeat samples.
        for (int n = 1; n <= k.text.size(); ++n) {
            const QString prefix = k.text.left(n);
            for (int i = 0; i < repeat; ++i) {
                // `shown` is overwritten on each call and printed after the loops, so it holds the
                // completion of the whole text from the last run; valueOr gives an empty string
                // when no completion comes back.
                timed(keys, [&] { shown = CompleteClientField(column, prefix).valueOr({}); });
                // The old statement is timed only in the first three runs of each prefix, so its
                // row has length × min(repeat, 3) samples.
                if (i < 3)
                    timed(old, [&] {
                        // A new connection per sample, so the baseline includes the open; both %1
                        // take the column, and likeStartsWith builds the prefix pattern that
                        // ESCAPE '\\' reads.
                        db::Connection c = db::Connection::open(G().MainDataDb, true);
                        c.value(QStringLiteral("SELECT %1 FROM patient WHERE %1 LIKE ? ESCAPE '\\' ORDER BY rowid LIMIT 1")
                                    .arg(column),
                                {db::likeStartsWith(prefix)});
                    });
            }
        }
        // The per-key samples of every text are pooled here for the closing "every key of every
        // text" row.
        allKeys.wall.insert(allKeys.wall.end(), keys.wall.begin(), keys.wall.end());
        allKeys.cpu.insert(allKeys.cpu.end(), keys.cpu.begin(), keys.cpu.end());
        std::printf("    %s \"%s\" (last key gives \"%s\")\n", k.what, qPrintable(k.text), qPrintable(shown));
        line("  per key", keys);
        line("  the statement before, per key", old);
    }
    line("every key of every text", allKeys);

    std::printf("\n  search bar, clients: the one-letter keys, %d runs each\n", repeat * 5);
    Times letters;
    // Sixteen letters, each timed repeat × 5 times; only "M" and "S" get a row of their own, all
    // of them feed the pooled row.
    for (const QChar c : QStringLiteral("ABCDEGJLMNPRSTVX")) {
        Times one;
        for (int i = 0; i < repeat * 5; ++i)
            timed(one, [&] { LoadSearch(SearchClients, QString(c)); });
        letters.wall.insert(letters.wall.end(), one.wall.begin(), one.wall.end());
        letters.cpu.insert(letters.cpu.end(), one.cpu.begin(), one.cpu.end());
        if (c == QLatin1Char('M') || c == QLatin1Char('S'))
            line(qPrintable(QStringLiteral("\"%1\"").arg(c)), one);
    }
    line("every letter", letters);
    // The statements of "M", each timed bare.
    const std::vector<std::string> statements = TracedStatements([] { LoadSearch(SearchClients, QStringLiteral("M")); });
    // TracedStatements gives the SQL that LoadSearch ran for "M"; each statement is re-read once
    // on a fresh RawDb and timed alone, and %.160s cuts the printed SQL to 160 characters.
    for (const std::string& sql : statements) {
        RawDb d(G().MainDataDb, true);
        QElapsedTimer s;
        s.start();
        d.read(sql);
        std::printf("    %8.2f ms  %.160s\n", ms(s.nsecsElapsed()), sql.c_str());
    }
    std::fflush(stdout);
    return 0;
}

namespace {

// Two million entries over ten years, twenty encoders (one of them JOSÉ as typed, "José"),
// one action in four a deletion; the same entries on every folder.
void fillLogBook(const QString& logger, int entries)
{
    const char* encoders[] = {"Jos\xC3\xA9", "cashier1", "cashier2", "cashier3", "cashier4", "cashier5",  "labtech1",
                              "labtech2",    "xraytech", "ANA",      "BEN",      "CARLO",    "DINA",      "EDGAR",
                              "FE",          "GINO",     "HELEN",    "IAN",      "admin",    "supervisor"};
    // "update" and "change" appear twice among the seven, so they come up twice as often as the
    // others among the non-deletions.
    const char* verbs[] = {"update", "change", "clear", "re-compute", "update", "change", "print"};
    const char* what[] = {"OR", "AR", "client", "item"};
    RawDb d(logger);
    // A single transaction around every insert, so the entries are committed once, at the end.
    d.exec("BEGIN");
    RawStmt ins(d, "INSERT INTO logbook (Dates, encoder, Action) VALUES (?, ?, ?)");
    quint32 seed = 20170101;
    // Linear congruential step with wrap-around modulo 2^32 in quint32; the low 8 bits are dropped
    // and the rest reduced to 0 … n-1.
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const QDateTime first(QDate(2016, 6, 1), QTime(7, 0));
    // Seconds from 2016-06-01 07:00 to 2026-06-01 07:00: 3652 days (two 29 Februaries),
    // 315,532,800 s.
    const qint64 span = first.secsTo(QDateTime(QDate(2026, 6, 1), QTime(7, 0)));
    for (int i = 0; i < entries; ++i) {
        // Multiplying before dividing spaces the entries evenly in non-decreasing time; the
        // largest product, about 6.3e14, fits in qint64. With two million entries the step is
        // about 158 s, and entry 1,000,000 falls 157,766,400 s after the first.
        const QDateTime at = first.addSecs(span * i / entries);
        // The deletion is drawn first; next(7) is drawn only when it fails, so one action in four
        // is a deletion and the rest take a verb from the list.
        const std::string verb = next(4) == 0 ? "delete" : verbs[next(7)];
        // The number is zero-padded to seven digits (42 gives "0000042"), and the workstation runs
        // from 1 to 12.
        const std::string action = verb + " " + what[next(4)] + " " +
                                   QString::number(next(9999999)).rightJustified(7, u'0').toStdString() +
                                   " from the sale screen of workstation " + std::to_string(1 + next(12));
        // Dates are stored as "yyyy-MM-dd HH:mm:ss" text, so text comparison follows time:
        // "2017-01-01 07:00:00" >= "2017-01-01" holds in the cut-off query below.
        ins.text(1, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString())
            .text(2, encoders[next(20)])
            .text(3, action)
            .run();
    }
    d.exec("COMMIT");
}

}  // namespace

// Needs a server folder and throws BenchError otherwise; the folder's log book is timed as found
// and is filled only when it has no entries.
int LogBookFigures(const QString& dir, int repeat)
{
    using namespace tarn::central;
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    const QString logger = files::PathIn(WithSlash(dir), files::Db::Logger);
    qint64 entries = 0;
    {
        db::Connection c = db::Connection::open(logger, true);
        entries = c.value(QStringLiteral("SELECT count(*) FROM logbook")).toLongLong();
    }
    // A log book that already has entries is used as it stands, so the figures then cover its own
    // size rather than two million.
    if (entries == 0) {
        QElapsedTimer t;
        t.start();
        fillLogBook(logger, 2000000);
        std::printf("log book filled: 2,000,000 entries over ten years, 20 encoders: %.1f s\n", ms(t.nsecsElapsed()) / 1000);
        db::Connection c = db::Connection::open(logger, true);
        entries = c.value(QStringLiteral("SELECT count(*) FROM logbook")).toLongLong();
    }
    std::printf("log book listing over %lld entries, %d runs each; resident memory at start %.0f MB\n", entries, repeat,
                ResidentMb());
    // One question to the listing. In the "before" reading below, an answer starting with '*'
    // matches actions that begin with the rest, so "*" alone matches every entry; any other answer
    // matches encoders that contain it, ignoring case.
    struct Asked {
        const char* what;
        QDate cutOff;
        QString answer;
    };
    const Asked asked[] = {
        {"encoder Jos\xC3\xA9 from 01/01/2017", QDate(2017, 1, 1), QStringLiteral("Jos\u00E9")},
        {"*delete from 01/01/2016", QDate(2016, 1, 1), QStringLiteral("*delete")},
        {"* (every entry) from 01/01/2016", QDate(2016, 1, 1), QStringLiteral("*")},
        {"an encoder nobody is", QDate(2016, 1, 1), QStringLiteral("NOBODY")},
    };
    constexpr int kScreen = 30;  // lines in sight
    for (const Asked& a : asked) {
        std::vector<qint64> firstLines, whole, screens;
        int count = 0;
        double grown = 0;
        for (int i = 0; i < repeat; ++i) {
            const double before = ResidentMb();
            QElapsedTimer t;
            t.start();
            // A new listing each run, so each run measures the scan from nothing.
            LogBookListing listing(logger, a.cutOff, a.answer);
            qint64 first = -1;
            // Nothing sets the flag, so every scan runs to the end.
            std::atomic<bool> stop{false};
            // The callback records only its first call with lines found, after reading up to 30 of
            // them as the screen would; later calls do nothing.
            const Result<void> r = listing.scan(&stop, [&](int found) {
                if (first < 0 && found > 0) {
                    // The screen shows the first lines as they come.
                    for (int k = 0; k < std::min(found, kScreen); ++k)
                        listing.line(k);
                    first = t.nsecsElapsed();
                }
            });
            if (!r)
                throw BenchError(r.error().toStdString());
            whole.push_back(t.nsecsElapsed());
            // When nothing is found ("NOBODY"), the time to the first lines is the whole scan.
            firstLines.push_back(first < 0 ? t.nsecsElapsed() : first);
            count = listing.count();
            // A screenful anywhere: the scroll bar dragged.
            quint32 seed = 777;
            // Two hundred screenfuls at random starts; the seed restarts at 777 each run, so every
            // run reads the same places. A start near the end is cut at `count`: with 1,000 lines,
            // a start at 995 reads 5 lines.
            for (int k = 0; k < 200 && count > 0; ++k) {
                seed = seed * 1103515245u + 12345u;
                const int at = int((seed >> 8) % quint32(count));
                QElapsedTimer s;
                s.start();
                for (int j = at; j < std::min(count, at + kScreen); ++j)
                    listing.line(j);
                screens.push_back(s.nsecsElapsed());
            }
            // Keeps the largest rise in resident memory over the runs, with the listing still
            // alive.
            grown = std::max(grown, ResidentMb() - before);
        }
        std::printf("\n  %s: %d lines\n", a.what, count);
        std::printf("    first lines shown   median %8.1f  max %8.1f ms\n", percentile(firstLines, 0.5),
                    percentile(firstLines, 1.0));
        std::printf("    listing complete    median %8.1f  max %8.1f ms\n", percentile(whole, 0.5), percentile(whole, 1.0));
        std::printf("    a screenful anywhere median %7.2f  p95 %7.2f  max %7.2f ms\n", percentile(screens, 0.5),
                    percentile(screens, 0.95), percentile(screens, 1.0));
        std::printf("    memory held by the listing at most %.1f MB\n", grown);
        // Before: the whole listing as one text, as the console was given it.
        const double before = ResidentMb();
        QElapsedTimer t;
        t.start();
        QString text;
        {
            db::Connection c = db::Connection::open(logger, true);
            // Read once, not repeated: the cut-off goes in as an ISO date, and every row from it
            // on is filtered here in C++, in logid order.
            c.forEach(QStringLiteral("SELECT logid, Dates, encoder, Action FROM logbook WHERE Dates >= ? ORDER BY logid"),
                      {a.cutOff.toString(Qt::ISODate)}, [&](const db::Row& row) {
                          const QString encoder = row.text(QStringLiteral("encoder"));
                          if (a.answer.startsWith(u'*')
                                  ? row.text(QStringLiteral("Action")).startsWith(a.answer.mid(1), Qt::CaseInsensitive)
                                  : encoder.contains(a.answer, Qt::CaseInsensitive))
                              text += QLatin1Char('\n') + QString::number(row.integer(QStringLiteral("logid"))) +
                                      QStringLiteral(". ") + row.text(QStringLiteral("Action")) + QStringLiteral(" - ") +
                                      row.text(QStringLiteral("Dates")) + QLatin1Char('\n');
                          return true;
                      });
        }
        // `text` is still alive here, so the memory figure includes the whole string.
        std::printf("    before: the whole listing read into one text %8.1f ms, %.1f MB\n", ms(t.nsecsElapsed()),
                    ResidentMb() - before);
    }
    std::printf("\n  peak resident memory %ld MB\n", PeakResidentMb());
    std::fflush(stdout);
    return 0;
}

}  // namespace tarn::bench
