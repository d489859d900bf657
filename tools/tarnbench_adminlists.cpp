// tarnbench adminlists: the sale screen's administration list (a client's receipts and
// invoices, and all of them) and the payment panel's referrer list, timed as the screen uses
// them: the opening, the keys and the scroll bar, with the memory the list holds, beside the
// statements the lists ran before.
#include "tarnbench.h"

#include "cli.h"

#include "cashier/core/docadmin.h"
#include "cashier/core/documents.h"
#include "cashier/core/payment.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/schema.h"
#include "platform/db.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tarn::bench {

namespace {

using namespace tarn::cashier;

// Rows the grid shows at once.
constexpr int kVisible = 15;

// What the screen reads when a row becomes current: the rows in sight, and the document's
// lines and requesting doctor under the list.
void show(AdminList& list, int top, int current, const DocumentStore& store)
{
    for (int i = top; i < std::min(top + kVisible, list.count()); ++i)
        list.row(i);
    if (current < 0)
        return;
    const std::optional<AdminRow> r = list.row(current);
    if (!r)
        return;
    if (const Result<DocNo> no = DocNo::FromDigits(list.kind(), r->nums)) {
        store.lines(no.value());
        GetReferredBy(r->number);
    }
}

// The files a first opening reads, dropped from the system's cache as after a restart: a
// program's first opening reads them from the disk.
void dropCached()
{
    const Globals& g = G();
    for (const QString& f : {g.BookDb, g.CashierDb, g.LabInvDb, g.RadInvDb, g.LabResDb, g.XrayResDb, g.UltResDb, g.EchoResDb,
                             g.CtResDb, g.MamResDb}) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

struct Times {
    std::vector<qint64> v;
    void add(const QElapsedTimer& t) { v.push_back(t.nsecsElapsed()); }
};

void line(const char* what, const Times& t)
{
    std::printf("    %-34s %5zu  median %8.2f  p95 %8.2f  max %8.2f ms\n", what, t.v.size(), percentile(t.v, 0.5),
                percentile(t.v, 0.95), percentile(t.v, 1.0));
}

// One list: opened repeat times, then walked as a cashier does.
void oneList(const char* title, DocKind kind, bool all, const QString& client, int repeat, const QString& oldSql)
{
    const DocumentStore store;
    const double before = ResidentMb();
    Times open, cold, steps, rest;
    for (int i = 0; i < repeat; ++i) {
        dropCached();
        QElapsedTimer t;
        t.start();
        Result<AdminList> l = AdminList::Open(G().BookDb, kind, all, client);
        if (!l)
            throw BenchError(l.error().toStdString());
        show(l.value(), 0, 0, store);
        cold.add(t);
        // The screen reads the rest of the list a step at a time, live between the steps.
        QElapsedTimer whole;
        whole.start();
        while (!l.value().complete()) {
            QElapsedTimer s;
            s.start();
            l.value().extend(AdminList::kStepRows);
            steps.add(s);
        }
        rest.add(whole);
    }
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        Result<AdminList> l = AdminList::Open(G().BookDb, kind, all, client);
        if (!l)
            throw BenchError(l.error().toStdString());
        show(l.value(), 0, 0, store);
        open.add(t);
    }
    Result<AdminList> l = AdminList::Open(G().BookDb, kind, all, client);
    if (!l)
        throw BenchError(l.error().toStdString());
    std::optional<AdminList> held(std::move(l.value()));
    AdminList& list = *held;
    Times warmSteps;
    while (!list.complete()) {
        QElapsedTimer s;
        s.start();
        list.extend(AdminList::kStepRows);
        warmSteps.add(s);
    }
    const int count = list.count();
    std::printf("\n  %s (%d rows)\n", title, count);
    line("first opening, files not cached", cold);
    if (!steps.v.empty()) {
        line("  then the rest of the list, whole", rest);
        line("  each step of it (screen live)", steps);
    }
    line("opening (first rows and document)", open);
    if (!warmSteps.v.empty())
        line("  each step of the rest", warmSteps);
    if (count == 0)
        return;
    Times down, pageDown, ends, drag, search;
    int at = 0, top = 0;
    const auto move = [&](Times& into, int to) {
        QElapsedTimer t;
        t.start();
        at = std::clamp(to, 0, count - 1);
        if (at < top)
            top = at;
        if (at >= top + kVisible)
            top = at - kVisible + 1;
        show(list, top, at, store);
        into.add(t);
    };
    for (int i = 0; i < 300; ++i)
        move(down, at + 1);
    for (int i = 0; i < 100; ++i)
        move(pageDown, at + kVisible - 1);
    for (int i = 0; i < 100; ++i)
        move(pageDown, at - kVisible + 1);
    for (int i = 0; i < std::max(3, repeat); ++i) {
        move(ends, count - 1);
        move(ends, 0);
    }
    // The scroll bar dragged: the rows in sight change, the current row does not.
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer t;
        t.start();
        const int pos = next(count);
        show(list, std::max(0, std::min(pos, count - kVisible)), -1, store);
        drag.add(t);
    }
    // The number search (Enter): numbers of the list, anywhere in it, picked on a list of their
    // own, so that the search finds its row unread as a cashier's does.
    std::vector<qint64> numbers;
    {
        Result<AdminList> other = AdminList::Open(G().BookDb, kind, all, client);
        if (!other)
            throw BenchError(other.error().toStdString());
        other.value().extend(count);
        for (int i = 0; i < std::max(100, repeat); ++i) {
            const std::optional<AdminRow> r = other.value().row(next(count));
            numbers.push_back(r ? r->nums.toLongLong() : 0);
        }
    }
    for (const qint64 n : numbers) {
        QElapsedTimer t;
        t.start();
        Times moved;
        move(moved, list.find(n));
        search.add(t);
    }
    line("Down (one row)", down);
    line("Page Down / Page Up", pageDown);
    line("Ctrl+End / Ctrl+Home", ends);
    line("scroll bar dragged", drag);
    line("number search (Enter)", search);
    const double after = ResidentMb();
    const size_t rows = list.heldRows();
    held.reset();
    // The peak is the whole run's so far; the receipts' Display All is the largest list.
    std::printf("    memory: %.1f MB before, %.1f MB after all moves (%zu rows held), %.1f MB after closing, peak %ld MB\n",
                before, after, rows, ResidentMb(), PeakResidentMb());
    if (!oldSql.isEmpty()) {
        RawDb d(G().BookDb, true);
        QElapsedTimer t;
        t.start();
        const size_t n = d.read(oldSql.toStdString());
        std::printf("    the statement as it was, bare (every row read once): %zu rows %10.1f ms\n", n, ms(t.nsecsElapsed()));
    }
    std::fflush(stdout);
}

}  // namespace

int AdminLists(const QStringList& args)
{
    QMap<QString, QString> o;
    if (!cli::Options("tarnbench", args, 3, {"repeat"}, {}, o))
        return 2;
    const int repeat = o.value("repeat", "9").toInt();
    if (repeat < 1) {
        std::fprintf(stderr, "tarnbench: --repeat 1 or more\n");
        return 2;
    }
    const QString dir = args.at(2);
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    // The indexes these lists read through, as `tarnsetup upgrade` adds them to an older folder.
    QElapsedTimer t;
    t.start();
    schema::EnsureFile(G().BookDb, QStringLiteral("book"));
    schema::EnsureFile(G().LabResDb, QStringLiteral("result"));
    std::printf("administration lists and the referrer list, %d openings each\n", repeat);
    std::printf("  schema of the book and the laboratory results made current: %.1f s\n", ms(t.nsecsElapsed()) / 1000);

    // A client with about seven receipts, and the client with the most.
    QString seven, most, invoiced;
    {
        db::Connection c = db::Connection::open(G().BookDb, true);
        seven = c.value(QStringLiteral("SELECT k FROM (SELECT substr(payor, -7) AS k, count(*) AS n FROM officialreceipt "
                                       "GROUP BY k) WHERE n BETWEEN 6 AND 8 LIMIT 1"))
                    .toString();
        most = c.value(QStringLiteral("SELECT substr(payor, -7) AS k FROM officialreceipt GROUP BY k ORDER BY count(*) DESC "
                                      "LIMIT 1"))
                   .toString();
        invoiced = c.value(QStringLiteral("SELECT substr(explanation, -7) AS k FROM arvoucher GROUP BY k ORDER BY count(*) DESC "
                                          "LIMIT 1"))
                       .toString();
    }
    const QString oldReceipts = QStringLiteral("SELECT *, substr(orno, -7) AS nums FROM officialreceipt %1 ORDER BY orno DESC");
    const QString kinds = QStringLiteral("(substr(explanation, 1, 20) = 'CLINICAL CHARGES of ' OR substr(explanation, 1, 22) = "
                                         "'LABORATORY CHARGES of ' OR substr(explanation, 1, 21) = 'RADIOLOGY CHARGES of ')");
    const QString oldInvoices = QStringLiteral("SELECT *, substr(arno, -7) AS nums FROM arvoucher INDEXED BY arvoucher_arno WHERE ") + kinds +
                                QStringLiteral(" %1 ORDER BY arno DESC");
    oneList("receipts of a client with about seven (F8)", DocKind::Receipt, false, seven, repeat,
            oldReceipts.arg(QStringLiteral("INDEXED BY officialreceipt_orno WHERE substr(payor, -7) = '%1'").arg(seven)));
    oneList("receipts of the client with the most", DocKind::Receipt, false, most, repeat, {});
    oneList("all receipts (Display All)", DocKind::Receipt, true, {}, repeat, oldReceipts.arg(QString()));
    oneList("invoices of the client with the most", DocKind::Invoice, false, invoiced, repeat,
            oldInvoices.arg(QStringLiteral("AND substr(explanation, -7) = '%1'").arg(invoiced)));
    oneList("all invoices (Display All)", DocKind::Invoice, true, {}, repeat, oldInvoices.arg(QString()));

    Times pick;
    int names = 0;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer p;
        p.start();
        const Result<QStringList> v = PickListValues(3);
        pick.add(p);
        names = v ? int(v.value().size()) : -1;
    }
    std::printf("\n  payment panel, \"Referrers/Agents\" pick list (%d names)\n", names);
    line("opening", pick);
    {
        RawDb d(G().LabResDb, true);
        QElapsedTimer p;
        p.start();
        d.read("SELECT DISTINCT diagnosis FROM xRecords NOT INDEXED WHERE coalesce(diagnosis, '') <> '' ORDER BY diagnosis");
        std::printf("    the distinct over every examination, bare: %10.1f ms\n", ms(p.nsecsElapsed()));
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace tarn::bench
