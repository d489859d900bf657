// tarnbench chooser: the client chooser at a busy clinic. Its opening (the local copy brought
// up to date, the search and the grid's first page) with the server's clients unchanged and
// just after one client changed, every keystroke of a few texts beside the main search bar's
// keystroke on the same text, and what the process holds.
#include "tarnbench.h"

#include "cashier/core/clientlist.h"
#include "cashier/core/search.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/os.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <cstdio>
#include <sys/resource.h>

namespace tarn::bench {

namespace {

using namespace tarn::cashier;

constexpr int kFirstPage = 128;  // the rows the grid reads when it shows a search

// What the chooser does for a text: the search, then the first page the grid shows.
int showSearch(const QString& text)
{
    Result<ClientMatches> found = FindClients(text);
    if (!found)
        throw BenchError(("client list: " + found.error()).toStdString());
    if (!found->read(0, kFirstPage))
        throw BenchError("client list rows not read");
    return found->size();
}

}  // namespace

namespace {

// The clients of the copy and of the server, each as "nems|accno" in its order.
QStringList copiedOrder()
{
    Result<std::vector<ClientRow>> rows = ClientRows(QString());
    if (!rows)
        throw BenchError(("client list: " + rows.error()).toStdString());
    QStringList out;
    for (const ClientRow& r : rows.value())
        out << r.nems + QLatin1Char('|') + r.accno;
    return out;
}

QStringList serverOrder()
{
    const QString nems = QStringLiteral(
        "coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' ' || coalesce(middlename, '') || CASE WHEN "
        "coalesce(zipno, '') <> '' THEN ' - ' || zipno ELSE '' END");
    QStringList out;
    db::Connection::open(G().MainDataDb, true)
        .forEach(QStringLiteral("SELECT %1 || '|' || coalesce(accno, '') FROM Patient ORDER BY %1, accno").arg(nems), {},
                 [&](const db::Row& r) {
                     out << r.at(0).toString();
                     return true;
                 });
    return out;
}

// Clients written at random by other workstations among namesakes, now and then by another
// program without an account number, the chooser opened after each batch: the openings whose
// copy was out of the server's own order. It changes the folder's clients for good.
void randomOrderFigures(int openings)
{
    std::mt19937_64 random(20260314);
    auto below = [&](int n) { return int(random() % quint64(n)); };
    db::Connection c = db::Connection::open(G().MainDataDb);
    const qint64 top = c.value(QStringLiteral("SELECT max(rowid) FROM Patient")).toLongLong();
    int numbered = 0, outOfOrder = 0, nullWrites = 0;
    qint64 took = 0;
    for (int i = 0; i < openings; ++i) {
        c.exec(QStringLiteral("BEGIN"));
        for (int n = 0; n < 100; ++n) {
            const bool noNumber = below(500) == 0;
            nullWrites += noNumber;
            const QVariant accno =
                noNumber ? QVariant() : QVariant(QStringLiteral("R%1").arg(++numbered, 6, 10, QLatin1Char('0')));
            const QVariantList name{QStringLiteral("ZZTEST"), below(2) ? QStringLiteral("A") : QStringLiteral("B"),
                                    below(2) ? QVariant(QStringLiteral("B")) : QVariant()};
            const qint64 row = 1 + qint64(random() % quint64(top));
            switch (below(3)) {
            case 0:
                c.exec(QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, middlename) VALUES (?, ?, ?, ?)"),
                       QVariantList{accno} + name);
                break;
            case 1:
                c.exec(
                    QStringLiteral("UPDATE Patient SET lastname = ?, firstname = ?, middlename = ?, zipno = NULL WHERE rowid = ? "
                                   "AND accno IS NOT NULL"),
                    name + QVariantList{row});
                break;
            default:
                c.exec(QStringLiteral("UPDATE Patient SET accno = ? WHERE rowid = ? AND accno IS NOT NULL"), {accno, row});
            }
        }
        c.exec(QStringLiteral("COMMIT"));
        took += Timed([] {
            if (!PutClients())
                throw BenchError("the local copy was not made");
        });
        outOfOrder += copiedOrder() != serverOrder();
    }
    std::printf("\n  %d openings, each after 100 clients written at random among namesakes (%d writes without an account "
                "number): %d copies out of the server's order; mean opening %.0f ms\n",
                openings, nullWrites, outOfOrder, ms(took) / std::max(1, openings));
}

}  // namespace

int ChooserFigures(const QString& dir, int repeat, const QString& workstation, int randomOpenings)
{
    if (!UseServer(dir))
        throw BenchError("not a server folder");
    // The server as an upgrade leaves it: the clients and the clinic orders keep change stamps.
    const qint64 upgrade = Timed([] {
        schema::EnsureFile(G().MainDataDb, QStringLiteral("maindata"));
        schema::EnsureFile(G().TarnChargeDb, QStringLiteral("tarncharge"));
    });
    std::printf("\nserver files brought to the current schema in %.1f ms\n", ms(upgrade));
    // A workstation of its own (in a temporary folder unless given): its pos.mdb holds the copy.
    QTemporaryDir ws;
    const QString programs = (workstation.isEmpty() ? ws.path() : QDir(workstation).absolutePath()) + QStringLiteral("/Systems");
    QDir().mkpath(programs + QStringLiteral("/Dummy"));
    os::SetProgramDir(programs);
    schema::EnsureDummy(os::DummyDir());
    // A write over both files locks them in path order: which comes first matters.
    const bool wsFirst = QFileInfo(LocalClientsDb()).canonicalFilePath() < QFileInfo(G().MainDataDb).canonicalFilePath();
    std::printf("workstation %s, its path sorting %s the server's\n", qPrintable(programs), wsFirst ? "before" : "after");
    const long rss0 = long(ResidentMb());

    auto opening = [&] {
        if (!PutClients())
            throw BenchError("the local copy was not made");
        showSearch(QString());
    };
    const qint64 first = Timed(opening);
    qint64 clients = 0;
    {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        clients = c.value(QStringLiteral("SELECT count(*) FROM Patient")).toLongLong();
    }
    std::vector<qint64> unchanged, changed, hundred, whole;
    for (int i = 0; i < repeat; ++i)
        unchanged.push_back(Timed(opening));
    // Clients saved again by other workstations (each a name that moves it in the order, and
    // back): the copy is behind by them.
    auto edit = [&](int n, int round) {
        db::Connection c = db::Connection::open(G().MainDataDb);
        c.exec(QStringLiteral("UPDATE Patient SET lastname = CASE WHEN lastname LIKE 'Z-%' THEN substr(lastname, 3) ELSE "
                              "'Z-' || lastname END WHERE rowid IN (SELECT rowid FROM Patient ORDER BY rowid LIMIT ? OFFSET ?)"),
               {n, round * 997});
    };
    for (int i = 0; i < std::max(repeat, 3); ++i) {
        edit(1, i);
        changed.push_back(Timed(opening));
    }
    for (int i = 0; i < 3; ++i) {
        edit(100, i);
        hundred.push_back(Timed(opening));
    }
    // Catch-ups of many clients (a workstation after a day off) and the longest a save of a
    // client on another workstation waited meanwhile.
    struct CatchUp {
        int clients;
        qint64 took;
        std::vector<qint64> writes;
    };
    std::vector<CatchUp> catchUps;
    for (int n : {1000, 4900}) {
        edit(n, 5);
        CatchUp c{n, 0, {}};
        c.writes = WritesDuring(G().MainDataDb, QStringLiteral("UPDATE Patient SET encoder = encoder WHERE rowid = 1"),
                                [&] { c.took = Timed(opening); });
        catchUps.push_back(std::move(c));
    }
    for (int i = 0; i < 2; ++i) {
        // A copy that cannot tell where it stands (another server, the log pruned past it).
        db::Connection::open(LocalClientsDb()).exec(QStringLiteral("DELETE FROM clientsync"));
        whole.push_back(Timed(opening));
    }
    // The copy made ready after a login, the chooser opened after it; and a write to the server's
    // clients while the copy is made whole (the longest it waited).
    db::Connection::open(LocalClientsDb()).exec(QStringLiteral("DELETE FROM clientsync"));
    const qint64 ahead = Timed([] { ClientsInAdvance().wait(); });
    const qint64 afterAhead = Timed(opening);
    db::Connection::open(LocalClientsDb()).exec(QStringLiteral("DELETE FROM clientsync"));
    const std::vector<qint64> writes = WritesDuring(G().MainDataDb, QStringLiteral("UPDATE Patient SET encoder = encoder WHERE rowid = 1"),
                                                     [] { ClientsInAdvance().wait(); });
    std::printf("\nclient chooser (%lld clients), opening: local copy checked or brought up to date, whole list, first page\n",
                clients);
    std::printf("  first opening (copy made)             %8.1f ms\n", ms(first));
    std::printf("  server's clients unchanged   median   %8.2f ms   p95 %8.2f ms   max %8.2f ms\n", percentile(unchanged, 0.5),
                percentile(unchanged, 0.95), percentile(unchanged, 1));
    std::printf("  one client changed           median   %8.2f ms   max %8.2f ms\n", percentile(changed, 0.5), percentile(changed, 1));
    std::printf("  100 clients changed          median   %8.2f ms   max %8.2f ms\n", percentile(hundred, 0.5), percentile(hundred, 1));
    for (const CatchUp& c : catchUps)
        std::printf("  %4d clients changed          %8.1f ms; a write to the server's clients meanwhile: %zu writes, longest "
                    "wait %8.1f ms\n",
                    c.clients, ms(c.took), c.writes.size(), percentile(c.writes, 1));
    std::printf("  whole copy made again        median   %8.1f ms   max %8.1f ms\n", percentile(whole, 0.5), percentile(whole, 1));
    std::printf("  copy made whole after a login, on its own thread %8.1f ms; the chooser's opening after it %8.2f ms\n", ms(ahead),
                ms(afterAhead));
    std::printf("  a write to the server's clients meanwhile: %zu writes, longest wait %8.1f ms\n", writes.size(),
                percentile(writes, 1));

    struct Typed {
        const char* what;
        QString text;
    };
    const std::vector<Typed> texts = {
        {"surname", QStringLiteral("SANTOS")},
        {"surname, first name", QStringLiteral("SANTOS, JUAN")},
        {"small letters", QStringLiteral("reyes, maria")},
        {"enye, small", QStringLiteral("n\u00FA\u00F1ez")},
        {"middle in brackets", QStringLiteral("CRUZ, ANA (D")},
        {"matches nobody", QStringLiteral("XYZQ")},
        {"accented letter", QStringLiteral("\u00C9")},
        {"one letter", QStringLiteral("M")},
    };
    std::printf("\n  per keystroke (every prefix), %d runs each; the main search bar on the same prefixes beside it\n", repeat);
    std::printf("  %-22s %-16s %8s %8s %8s %8s   %8s %8s %8s\n", "typed", "text", "rows", "median", "p95", "max",
                "bar med", "bar p95", "bar max");
    std::vector<qint64> all, allBar;
    for (const Typed& t : texts) {
        std::vector<qint64> keys, bar;
        int rows = 0;
        for (int n = 1; n <= t.text.size(); ++n) {
            const QString typed = t.text.left(n);
            for (int i = 0; i < repeat; ++i) {
                keys.push_back(Timed([&] { rows = showSearch(typed); }));
                bar.push_back(Timed([&] { LoadSearch(SearchClients, typed); }));
            }
        }
        all.insert(all.end(), keys.begin(), keys.end());
        allBar.insert(allBar.end(), bar.begin(), bar.end());
        std::printf("  %-22s %-16s %8d %8.2f %8.2f %8.2f   %8.2f %8.2f %8.2f\n", t.what,
                    qPrintable(QLatin1Char('"') + t.text + QLatin1Char('"')), rows, percentile(keys, 0.5), percentile(keys, 0.95),
                    percentile(keys, 1), percentile(bar, 0.5), percentile(bar, 0.95), percentile(bar, 1));
    }
    std::printf("  %-22s %-16s %8s %8.2f %8.2f %8.2f   %8.2f %8.2f %8.2f  (ms)\n", "all keystrokes", "", "", percentile(all, 0.5),
                percentile(all, 0.95), percentile(all, 1), percentile(allBar, 0.5), percentile(allBar, 0.95), percentile(allBar, 1));
    std::printf("  resident memory: %ld MB before the chooser, %ld MB after (peak %ld MB)\n", rss0, long(ResidentMb()), PeakResidentMb());
    if (randomOpenings > 0)
        randomOrderFigures(randomOpenings);
    std::fflush(stdout);
    return 0;
}

}  // namespace tarn::bench
