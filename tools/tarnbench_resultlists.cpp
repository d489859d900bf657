// tarnbench result-lists: the result program's client list at the bench, as a user meets it.
// The opening (the local copy checked against the server's clients, or made again after they
// changed, and the rows the grid first shows) and each key typed in its type-ahead (the
// position found and the rows shown there), in each of the list's three orders, beside the
// main search bar's keystrokes for the same texts and the list's old statements.
#include "tarnbench.h"

#include "cashier/core/search.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/searchkey.h"
#include "platform/db.h"
#include "platform/os.h"
#include "results/core/lists.h"
#include "results/core/state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace tarn::bench {

namespace {

struct Times {
    std::vector<qint64> ns;
    void add(qint64 t) { ns.push_back(t); }
    double at(double p) const
    {
        if (ns.empty())
            return 0;
        std::vector<qint64> v = ns;
        std::sort(v.begin(), v.end());
        return double(v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))]) / 1e6;
    }
};

// The rows a grid of the list shows at a place, as the screen reads them.
void showRows(results::NameListModel& m, int from)
{
    for (int r = from; r < std::min(m.rowCount(), from + 30); ++r)
        for (int c = 0; c < 3; ++c)
            m.index(r, c).data();
}

const char* const kOrders[results::kNameOrders] = {"by shown name", "by account", "by file number", "by names (opening)"};

// The old type-ahead: the whole list numbered again for one text.
qint64 oldKey(int order, int column, const QString& text)
{
    const QString name = QStringLiteral("coalesce(lastname,'') || ', ' || coalesce(firstname,'') || ' (' || "
                                        "coalesce(middlename,'') || ')'");
    const QString by = order == 3   ? QStringLiteral("lastname, firstname, middlename, rowid")
                       : order == 1 ? QStringLiteral("accno, rowid")
                       : order == 2 ? QStringLiteral("fileno, ") + name + QStringLiteral(", rowid")
                                    : name + QStringLiteral(", rowid");
    return Timed([&] {
        db::Connection c = db::Connection::open(files::Path(files::Db::Pos3), true);
        c.value(QStringLiteral("SELECT rn FROM (SELECT row_number() OVER (ORDER BY %1) - 1 AS rn, * FROM xName) WHERE %2 "
                               "LIKE ? ESCAPE '\\' ORDER BY rn LIMIT 1")
                    .arg(by, column == 1 ? QStringLiteral("accno") : name),
                {db::likeStartsWith(text)});
    });
}

}  // namespace

int ResultLists(const QString& dir, int repeat, const QString& workstation, bool wholeOnly)
{
    repeat = std::max(3, repeat);
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    // A workstation of its own (in a temporary folder unless given), for the list's local copy.
    QTemporaryDir ws;
    const QString programs = (workstation.isEmpty() ? ws.path() : QDir(workstation).absolutePath()) + QStringLiteral("/Systems");
    QDir().mkpath(programs + QStringLiteral("/Dummy"));
    os::SetProgramDir(programs);
    schema::EnsureDummy(os::DummyDir());
    const QString lab = ResultDbPath(results::KindLab);
    qint64 clients = 0;
    {
        db::Connection c = db::Connection::open(lab, true);
        clients = c.value(QStringLiteral("SELECT count(*) FROM xControls")).toLongLong();
    }
    std::printf("result program's client list: %lld clients in %s, %d runs\n", clients, qPrintable(lab), repeat);

    // The opening: the copy made whole (the first opening, or the log cannot tell), then
    // brought up to date after a front desk's writes (one client, a hundred), then unchanged.
    results::NameListModel model;
    Times made, open;
    Times placed[3];
    // A header click: the list in another order, its first rows shown.
    auto header = [&](int order) {
        if (!model.load(order).ok())
            throw BenchError("the client list was not read");
        showRows(model, 0);
    };
    auto opening = [&](Times& t, bool changed) {
        t.add(Timed([&] {
            if (results::LoadNamesHere(lab).value() != changed)
                throw BenchError(changed ? "the client list's copy was not brought up to date"
                                         : "the copy was changed with the clients unchanged");
            if (!model.load(results::kOpeningOrder).ok())
                throw BenchError("the client list was not read");
            showRows(model, 0);
        }));
    };
    for (int i = 0; i < std::max(2, repeat / 10); ++i) {
        db::Connection::open(files::Path(files::Db::Pos3)).exec(QStringLiteral("DELETE FROM xNameCopy"));
        opening(made, true);
        // The first list by account and by file number after the copy was made places its rows.
        for (int order = 0; order < 3; ++order)
            placed[order].add(Timed([&] {
                if (!model.load(order).ok())
                    throw BenchError("the client list was not read");
                showRows(model, 0);
            }));
    }
    // The copy made whole while a front desk writes to the same result file: the longest a
    // write waited for the copy's reads of the file, in each of three copies; then the same
    // writes unsynced, whose time is mostly their wait for the copy's read lock.
    auto wholeCopyWaits = [&] {
        for (const bool synced : {true, false}) {
            QStringList longest;
            size_t writesSeen = 0;
            double worst = 0;
            for (int i = 0; i < 3; ++i) {
                db::Connection::open(files::Path(files::Db::Pos3)).exec(QStringLiteral("DELETE FROM xNameCopy"));
                const std::vector<qint64> writes = WritesDuring(
                    lab, QStringLiteral("UPDATE xRecords SET years = years WHERE rowid = 1"),
                    [&] { static_cast<void>(results::LoadNamesHere(lab)); }, synced);
                writesSeen += writes.size();
                worst = std::max(worst, percentile(writes, 1));
                longest << QString::number(percentile(writes, 1), 'f', 0);
            }
            std::printf("  a write to the result file%s while the copy is made whole (3 copies): %zu writes, longest wait %s "
                        "ms (max %.0f ms)\n",
                        synced ? "" : " (unsynced)", writesSeen, qPrintable(longest.join(QStringLiteral(", "))), worst);
        }
    };
    if (wholeOnly) {
        wholeCopyWaits();
        os::SetProgramDir(QString());
        return 0;
    }
    wholeCopyWaits();
    // The editor opened: the copy made ready on a thread of its own, then the list opened.
    {
        db::Connection::open(files::Path(files::Db::Pos3)).exec(QStringLiteral("DELETE FROM xNameCopy"));
        Times advance, after, byAccount, byFile;
        advance.add(Timed([&] { results::NamesInAdvance(lab).wait(); }));
        opening(after, false);
        byAccount.add(Timed([&] { header(1); }));
        byFile.add(Timed([&] { header(2); }));
        std::printf("  copy made ready in advance (editor opened): %.0f ms on its own thread; the list's opening after it "
                    "%.1f ms, header clicks by account %.1f ms, by file number %.1f ms\n",
                    advance.at(1), after.at(1), byAccount.at(1), byFile.at(1));
    }
    // A front desk's writes: clients' names corrected (each row written again, its name
    // changed and put back, so the bench leaves the file as it found it), spread over the list.
    Times caught[2], clicks[3];
    const int batches[2] = {1, 100};
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < repeat; ++i) {
            {
                db::Connection c = db::Connection::open(lab);
                c.exec(QStringLiteral("UPDATE xControls SET lastname = lastname || ' ' WHERE fileno IN (SELECT fileno FROM "
                                      "xControls WHERE fileno IS NOT NULL ORDER BY (fileno * 7919 + ?) % 100003 LIMIT ?)"),
                       {i, batches[b]});
                c.exec(QStringLiteral("UPDATE xControls SET lastname = rtrim(lastname) WHERE lastname LIKE '% '"));
            }
            opening(caught[b], true);
            // The other orders' header clicks after the copy was brought up to date.
            for (int order = 0; order < 3; ++order)
                clicks[order].add(Timed([&] { header(order); }));
        }
    // The clients of a day's front desks renamed on the server, with every order used before:
    // the opening that brings the copy up to date, and the header clicks after it.
    Times renamed, renamedClicks[3];
    for (int i = 0; i < repeat; ++i) {
        const bool back = i % 2 == 1;
        {
            db::Connection c = db::Connection::open(lab);
            if (back)
                c.exec(QStringLiteral("UPDATE xControls SET lastname = substr(lastname, 3) WHERE lastname LIKE 'C-%'"));
            else
                c.exec(QStringLiteral("UPDATE xControls SET lastname = 'C-' || lastname WHERE fileno IN (SELECT fileno FROM "
                                      "xControls WHERE fileno IS NOT NULL ORDER BY (fileno * 7919 + ?) % 100003 LIMIT 100)"),
                       {i});
        }
        opening(renamed, true);
        for (int order = 0; order < 3; ++order)
            renamedClicks[order].add(Timed([&] { header(order); }));
    }
    if (repeat % 2 == 1) {
        db::Connection::open(lab).exec(
            QStringLiteral("UPDATE xControls SET lastname = substr(lastname, 3) WHERE lastname LIKE 'C-%'"));
        static_cast<void>(results::LoadNamesHere(lab));
    }
    // Many clients changed (a workstation's first opening after a day off): the copy brought up
    // to date while a front desk writes to the same result file; the longest a write waited.
    // Each change is undone by the next round's.
    struct Waited {
        int clients;
        Times caughtUp;
        qint64 longest = 0;
        size_t writes = 0;
    };
    std::vector<Waited> waited = {{500, {}, 0, 0}, {1900, {}, 0, 0}};
    // The same writes with no copy made meanwhile: what a write takes by itself.
    const std::vector<qint64> alone =
        WritesDuring(lab, QStringLiteral("UPDATE xRecords SET years = years WHERE rowid = 1"), [] { QThread::msleep(3000); });
    for (Waited& w : waited)
        for (int i = 0; i < 2; ++i) {
            db::Connection::open(lab).exec(
                QStringLiteral("UPDATE xControls SET middlename = CASE WHEN middlename LIKE '%.' THEN substr(middlename, 1, "
                               "length(middlename) - 1) ELSE middlename || '.' END WHERE fileno IN (SELECT fileno FROM "
                               "xControls WHERE fileno IS NOT NULL AND middlename IS NOT NULL ORDER BY (fileno * 7919) % "
                               "100003 LIMIT ?)"),
                {w.clients});
            const std::vector<qint64> writes =
                WritesDuring(lab, QStringLiteral("UPDATE xRecords SET years = years WHERE rowid = 1"),
                             [&] { w.caughtUp.add(Timed([&] { static_cast<void>(results::LoadNamesHere(lab)); })); });
            w.writes += writes.size();
            for (const qint64 t : writes)
                w.longest = std::max(w.longest, t);
        }
    for (int i = 0; i < repeat; ++i)
        open.add(Timed([&] {
            if (results::LoadNamesHere(lab).value())
                throw BenchError("the copy was changed with the clients unchanged");
            if (!model.load(results::kOpeningOrder).ok())
                throw BenchError("the client list was not read");
            const int at = results::FindNameRowByFile(results::kOpeningOrder, clients / 2).value().value_or(0);
            showRows(model, at);
        }));
    std::printf("  opening, copy made whole (first opening; first rows shown): median %.0f ms, max %.0f ms\n", made.at(0.5),
                made.at(1));
    std::printf("  first list by shown name after that: median %.0f ms; by account: median %.0f ms; by file number: median "
                "%.0f ms\n",
                placed[0].at(0.5), placed[1].at(0.5), placed[2].at(0.5));
    for (int b = 0; b < 2; ++b)
        std::printf("  opening after %d client(s) written (copy brought up to date): median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                    batches[b], caught[b].at(0.5), caught[b].at(0.95), caught[b].at(1));
    std::printf("  header clicks after each of those: by shown name median %.1f ms, max %.1f ms; by account median %.1f ms, "
                "max %.1f ms; by file number median %.1f ms, max %.1f ms\n",
                clicks[0].at(0.5), clicks[0].at(1), clicks[1].at(0.5), clicks[1].at(1), clicks[2].at(0.5), clicks[2].at(1));
    std::printf("  opening after 100 clients renamed ('C-' before the last name, every order used): median %.1f ms, max "
                "%.1f ms; then header clicks by account max %.1f ms, by file number max %.1f ms\n",
                renamed.at(0.5), renamed.at(1), renamedClicks[1].at(1), renamedClicks[2].at(1));
    std::printf("  a write to the result file with no copy made meanwhile: %zu writes, median %.1f ms, longest %.1f ms\n",
                alone.size(), percentile(alone, 0.5), percentile(alone, 1));
    for (const Waited& w : waited)
        std::printf("  copy brought up to date after %d clients changed: median %.0f ms; a write to the result file meanwhile: "
                    "%zu writes, longest wait %.1f ms\n",
                    w.clients, w.caughtUp.at(0.5), w.writes, double(w.longest) / 1e6);
    std::printf("  opening, clients unchanged (copy checked, first rows shown): median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                open.at(0.5), open.at(0.95), open.at(1));

    struct Typed {
        int column;
        QString text;
    };
    const std::vector<Typed> texts = {
        {0, QStringLiteral("SANTOS, JUAN")}, {0, QStringLiteral("DELA CRUZ, M")}, {0, QStringLiteral("N\u00DA\u00D1EZ")},
        {0, QStringLiteral("Z\u00DA\u00D1IGA")}, {0, QStringLiteral("IB\u00C1\u00D1EZ, ROSA")}, {0, QStringLiteral("XIMENO")},
        {0, QStringLiteral("XYZ")}, {1, QStringLiteral("T0012345")}, {1, QStringLiteral("H029")},
    };
    std::printf("\n  per key typed (every prefix of the text), %d runs each; the search bar for the same text; the old "
                "statement on the whole text\n",
                repeat);
    std::printf("  %-15s %-20s %8s %8s %8s %10s %10s %10s\n", "order", "typed", "median", "p95", "max", "bar median",
                "bar p95", "old");
    Times all, bar;
    for (int order = 0; order < results::kNameOrders; ++order) {
        if (!model.load(order).ok())
            throw BenchError("the client list was not read");
        for (const Typed& t : texts) {
            Times keys, barKeys;
            for (int n = 1; n <= t.text.size(); ++n) {
                const QString typed = t.text.left(n);
                for (int i = 0; i < repeat; ++i) {
                    keys.add(Timed([&] {
                        const auto row = results::FindNameRow(order, t.column, typed);
                        showRows(model, row.ok() && row.value() ? *row.value() : 0);
                    }));
                    if (order == 0)
                        barKeys.add(Timed([&] { cashier::LoadSearch(cashier::SearchClients, typed); }));
                }
            }
            const qint64 old = oldKey(order, t.column, t.text);
            all.ns.insert(all.ns.end(), keys.ns.begin(), keys.ns.end());
            bar.ns.insert(bar.ns.end(), barKeys.ns.begin(), barKeys.ns.end());
            std::printf("  %-15s %-20s %8.2f %8.2f %8.2f %10s %10s %7.0f ms\n", kOrders[order],
                        qPrintable(QLatin1Char('"') + t.text + QLatin1Char('"')), keys.at(0.5), keys.at(0.95), keys.at(1),
                        order == 0 ? qPrintable(QString::number(barKeys.at(0.5), 'f', 2)) : "",
                        order == 0 ? qPrintable(QString::number(barKeys.at(0.95), 'f', 2)) : "", double(old) / 1e6);
        }
    }
    std::printf("  %-36s %8.2f %8.2f %8.2f %10.2f %10.2f  (all keys, ms; search bar max %.2f)\n", "all texts", all.at(0.5),
                all.at(0.95), all.at(1), bar.at(0.5), bar.at(0.95), bar.at(1));
    std::printf("  pages of rows held by the list: %d of at most %d (%d rows each); largest memory of the run: %ld MB\n",
                model.pagesHeld(), results::NameListModel::kPagesKept, results::NameListModel::kPageRows, PeakResidentMb());
    os::SetProgramDir(QString());
    return 0;
}

}  // namespace tarn::bench
