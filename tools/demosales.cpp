/*
 * Posts demo cash sales through the cashier's posting engine, with the server folder supplied by
 * the caller. For each sale, post fills a scratch basket database with its items, priced from the
 * library. It then passes the basket and a sale context to PostSales. AddDemoSales points the
 * globals at the server folder and posts the fixed sales. It then copies the library and result
 * databases over their online counterparts, posts one further sale, and restores the saved
 * globals.
 */
#include "demosales.h"

#include "cashier/core/posting.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "tools/serversetup.h"

#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace tarn::setup {

namespace {

struct DemoSale {
    const char* accno;
    std::vector<const char*> items;  // L or R + six digits, one unit each
    const char* doctor;
};

// The laboratory and radiology items are the demo library's (tools/demodata.cpp), in its order.
const DemoSale kSales[] = {
    {"T000000", {"L000001", "L000004", "L000006", "R000001"}, "DR. RICARDO M. SANTOS"},
    {"T000001", {"L000006", "L000007", "R000004", "R000006"}, "DR. RICARDO M. SANTOS"},
    {"T000000", {"L000001", "R000007", "R000008"}, "DR. CARMELITA R. VILLANUEVA"},
};
// Posted after the online copy was made: only the local copy has it.
const DemoSale kLateSale = {"T000001", {"L000001", "L000008", "R000009"}, "DR. CARMELITA R. VILLANUEVA"};

// Empties the basket first, so each posting carries only this sale's items; the one basket file is
// reused for every sale.
void post(const QString& basket, const DemoSale& sale)
{
    const Globals& g = G();
    db::Connection b = db::Connection::open(basket);
    b.exec(QStringLiteral("DELETE FROM items"));
    {
        db::Connection lib = db::Connection::open(g.TarnFileDb, true);
        for (const char* item : sale.items) {
            const QString code = QString::fromLatin1(item);
            // A leading L selects the laboratory tables and any other letter the radiology ones.
            // The lookup drops the letter, but the basket keeps the full code: "R000001" is looked
            // up as "000001" in xRadioCode.
            const bool lab = code.startsWith(QLatin1Char('L'));
            const auto row = lib.first(
                lab ? QStringLiteral("SELECT c.description, c.typedesc, r.rates FROM xLabCode c JOIN xLabRate r ON r.code = "
                                     "c.code AND r.roomcode = '200' WHERE c.code = ?")
                    : QStringLiteral("SELECT c.description, c.typedesc, r.rates FROM xRadioCode c JOIN xRadioRate r ON r.code "
                                     "= c.code AND r.roomcode = '200' WHERE c.code = ?"),
                {code.mid(1)});
            // An item with no code row, or no room-200 rate, yields no row and stops the setup.
            if (!row)
                throw SetupError(("demo sale names an item the library lacks: " + code).toStdString());
            // Each item is one unit at the room-200 rate, with both discounts zero.
            b.exec(QStringLiteral("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, overdisc) "
                                  "VALUES (?, ?, ?, 1, 'PROC', ?, 0, 0)"),
                   {code, row->text(QStringLiteral("description")), row->text(QStringLiteral("typedesc")),
                    row->real(QStringLiteral("rates"))});
        }
    }
    cashier::SaleContext ctx;
    {
        db::Connection main = db::Connection::open(g.MainDataDb, true);
        const auto c = main.first(QStringLiteral("SELECT lastname, firstname, middlename FROM Patient WHERE accno = ?"),
                                  {QString::fromLatin1(sale.accno)});
        if (!c)
            throw SetupError("demo sale names a client the demo lacks");
        // Builds the name as "LAST, FIRST (MIDDLE)" from the Patient row of the sale's account
        // number.
        ctx.CurrentClientName = c->text(QStringLiteral("lastname")) + QStringLiteral(", ") +
                                c->text(QStringLiteral("firstname")) + QStringLiteral(" (") +
                                c->text(QStringLiteral("middlename")) + QLatin1Char(')');
    }
    ctx.CurrentClientNo = QString::fromLatin1(sale.accno);
    ctx.CurrentUser = QStringLiteral("cashier");
    ctx.CustomerName = ctx.CurrentClientName;
    ctx.RequestingDoctor = QString::fromLatin1(sale.doctor);
    ctx.SaleDate = clock::Today();
    // Account 1101 is among the codes SeedReserved puts in the chart.
    ctx.PaymentAccount = QStringLiteral("1101");
    ctx.BasketDb = basket;
    const cashier::PostResult r = cashier::PostSales(cashier::PayCash, ctx);
    // A failed posting stops the setup with the engine's own error text.
    if (!r.SalePosted)
        throw SetupError(("a demo sale was not posted: " + r.Error).toStdString());
}

void copyInto(files::Db from, files::Db to)
{
    const QString src = files::Path(from);
    const QString dst = files::Path(to);
    // QFile::copy does not overwrite an existing file, so any earlier target is removed first.
    QFile::remove(dst);
    if (!QFile::copy(src, dst))
        throw SetupError(("could not copy " + src + " to " + dst).toStdString());
}

}  // namespace

void AddDemoSales(const QString& serverDir)
{
    Globals& g = G();
    // Holds the caller's globals so they can be put back once the demo paths have been used.
    const Globals saved = g;
    g.ServerPath = WithSlash(serverDir);
    // SetDataPaths must accept the folder before any database path in the globals is used.
    if (!SetDataPaths())
        throw SetupError("not a server folder made by init");
    QTemporaryDir tmp;
    // The basket takes Temp3's relative name inside the temporary folder and is given Temp3's
    // schema on the next line.
    const QString basket = tmp.path() + QLatin1Char('/') + files::Rel(files::Db::Temp3);
    schema::EnsureFile(basket, files::Of(files::Db::Temp3).schema);
    for (const DemoSale& s : kSales)
        post(basket, s);
    // The online copy as the download service would leave it: library and results.
    schema::EnsureOnline(g.ServerPath);
    using files::Db;
    const std::pair<Db, Db> copies[] = {{Db::Library, Db::OnlineLibrary}, {Db::LabRes, Db::OnlineLabRes},
                                        {Db::XrayRes, Db::OnlineXrayRes}, {Db::UltRes, Db::OnlineUltRes},
                                        {Db::EchoRes, Db::OnlineEchoRes}, {Db::CtRes, Db::OnlineCtRes},
                                        {Db::MamRes, Db::OnlineMamRes}};
    // These copies run after the three sales and before the late one, so only the local databases
    // hold the late sale.
    for (const auto& [from, to] : copies)
        copyInto(from, to);
    post(basket, kLateSale);
    g = saved;
}

}  // namespace tarn::setup
