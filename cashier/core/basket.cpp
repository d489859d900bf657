/*
 * Keeps the sale basket as rows of an items table in one database file and turns them into
 * BasketLine values and back. Reads open their own connection on each call; every change runs in
 * one db::WriteTx on the alias b, and the changes that can raise an amount (Add, the setters,
 * PutPackage, loading orders) commit only after commitWithinCap rereads the pending basket and
 * CheckAmountCap passes it. The public calls go through attempt, so a db::DbError comes back as a
 * failed Result rather than an exception. The private empty, putPackage and orderTempItems throw,
 * and are reached through those wrappers.
 */
#include "basket.h"

#include "framework/globals.h"
#include "platform/readfailure.h"

namespace tarn::cashier {

namespace {

// The columns every line read selects; rowid comes back as rid, the name lineOf reads.
const QString kColumns =
    QStringLiteral("rowid AS rid, code, description, genericdesc, qty, units, price, discount, overdisc, orderid");

// Maps one selected row to a BasketLine: the code loses its surrounding spaces, and the stored
// doubles for price, discount and overdisc become money::Cents through money::FromDouble.
BasketLine lineOf(const db::Row& r)
{
    BasketLine l;
    l.rowid = r.integer(QStringLiteral("rid"));
    l.code = r.text(QStringLiteral("code")).trimmed();
    l.description = r.text(QStringLiteral("description"));
    l.genericdesc = r.text(QStringLiteral("genericdesc"));
    l.qty = r.real(QStringLiteral("qty"));
    l.units = r.text(QStringLiteral("units"));
    l.price = money::FromDouble(r.real(QStringLiteral("price")));
    l.discount = money::FromDouble(r.real(QStringLiteral("discount")));
    l.overdisc = money::FromDouble(r.real(QStringLiteral("overdisc")));
    l.orderId = r.integer(QStringLiteral("orderid"));
    return l;
}

// rowid ends each order, so lines that tie on every other column keep the order they were stored
// in; Stored sorts by rowid alone.
QString orderBy(BasketOrder order)
{
    switch (order) {
    case BasketOrder::Receipt: return QStringLiteral("genericdesc, description, rowid");
    case BasketOrder::Grid: return QStringLiteral("description, genericdesc, price, qty, rowid");
    case BasketOrder::Stored: break;
    }
    return QStringLiteral("rowid");
}

// Cents back to the double the item columns hold, the reverse of what lineOf does.
double stored(money::Cents c)
{
    return money::ToDouble(c);
}

// The work of one basket call: a database failure becomes the call's failure, worded by
// textOf (the file and its reason for reads, the database's message for changes).
template <typename T, typename Work>
Result<T> attempt(QString (*textOf)(const db::DbError&), Work&& work)
{
    try {
        return work();
    } catch (const db::DbError& e) {
        return Fail(textOf(e));
    }
}

// The three wordings attempt is given: readText for reads, changeText for basket writes, and
// ordersText for loading clinic orders, which read the charge file as well as the basket.
QString readText(const db::DbError& e)
{
    return db::CannotReadText(e);
}

QString changeText(const db::DbError& e)
{
    return e.message;
}

QString ordersText(const db::DbError& e)
{
    return db::FailureText(e);
}

// Commits the write unless the basket it leaves has a line or a sum past the cap.
Result<> commitWithinCap(db::WriteTx& tx)
{
    // Read through the write's own connection and the expanded {b} name, so the check sees the
    // basket as this uncommitted write leaves it; stored order puts the lowest rowid in front,
    // whose overdisc CheckAmountCap takes.
    const std::vector<BasketLine> lines =
        ReadBasketLines(tx.connection(), BasketOrder::Stored, tx.expand(QStringLiteral("{b}.items")));
    if (Result<> within = CheckAmountCap(lines); !within)
        return within;  // the write rolls back as it goes
    tx.commit();
    return Ok();
}

}  // namespace

// An empty path takes G().BasketDb once, at construction; path_ is a copy, so a later change to
// that global does not move an existing Basket.
Basket::Basket(const QString& path) : path_(path.isEmpty() ? G().BasketDb : path) {}

std::vector<BasketLine> ReadBasketLines(db::Connection& c, BasketOrder order, const QString& table)
{
    std::vector<BasketLine> out;
    // The callback returns true to keep the walk going over every row.
    c.forEach(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(kColumns, table, orderBy(order)), {},
              [&](const db::Row& r) {
                  out.push_back(lineOf(r));
                  return true;
              });
    return out;
}

Totals TotalsOf(const std::vector<BasketLine>& lines)
{
    Totals t;
    qint64 firstRow = 0;
    for (const BasketLine& l : lines) {
        ++t.lines;
        t.qty += l.qty;
        // gross here is each line's price times quantity less its own discount, while
        // itemDiscounts adds those discounts up separately.
        t.gross += money::Times(l.price, l.qty) - l.discount;
        t.itemDiscounts += l.discount;
        // The gross discount comes from the line with the smallest rowid, whatever order the lines
        // were read in: with rowid 5 (overdisc 1.00) read before rowid 3 (overdisc 2.00), the
        // first pass sets 1.00 and the second replaces it with 2.00.
        if (t.lines == 1 || l.rowid < firstRow) {
            firstRow = l.rowid;
            t.grossDiscount = l.overdisc;
        }
    }
    return t;
}

Totals GetBasketTotals(const QString& basketDb)
{
    // An empty name opens the file named by G().Temp3Db, not the Basket's own default
    // G().BasketDb.
    db::Connection c = db::Connection::open(basketDb.isEmpty() ? G().Temp3Db : basketDb, true);
    return TotalsOf(ReadBasketLines(c, BasketOrder::Stored));
}

Result<> CheckAmountCap(const std::vector<BasketLine>& lines)
{
    using money::Cents;
    const QString cap = money::Format(money::kMaxAmount);
    // gross and amount are running sale sums; every step goes through money::Add, and an empty
    // result from it is taken as past the cap.
    Cents gross = 0, amount = 0;
    for (const BasketLine& l : lines) {
        // A line's price and discount must each be within the cap before its gross is multiplied
        // out; an empty optional from any of these steps names this line in the refusal.
        const std::optional<Cents> lineGross =
            money::WithinCap(l.price) && money::WithinCap(l.discount) ? money::CheckedTimes(l.price, l.qty) : std::nullopt;
        const std::optional<Cents> lineAmount = lineGross ? money::Add(*lineGross, -l.discount) : std::nullopt;
        if (!lineAmount)
            return Fail(l.description + QStringLiteral(": the line would come to more than ") + cap +
                        QStringLiteral(". Nothing was changed."));
        const std::optional<Cents> g = money::Add(gross, *lineGross);
        const std::optional<Cents> a = money::Add(amount, *lineAmount);
        if (!g || !a)
            return Fail(QStringLiteral("The sale would come to more than ") + cap + QStringLiteral(". Nothing was changed."));
        gross = *g;
        amount = *a;
    }
    // The net is the amount less the front line's overdisc; which line is in front is the caller's
    // order, and commitWithinCap reads in stored order. An empty list passes with no check.
    if (!lines.empty()) {
        const Cents grossDiscount = lines.front().overdisc;
        if (!money::WithinCap(grossDiscount) || !money::Add(amount, -grossDiscount))
            return Fail(QStringLiteral("The sale would come to more than ") + cap + QStringLiteral(". Nothing was changed."));
    }
    return Ok();
}

// A new connection on each call, the lines in the grid's order.
Result<std::vector<BasketLine>> Basket::Rows() const
{
    return attempt<std::vector<BasketLine>>(readText, [&]() -> Result<std::vector<BasketLine>> {
        db::Connection c = db::Connection::open(path_, true);
        return ReadBasketLines(c, BasketOrder::Grid);
    });
}

// A rowid that matches no line yields an empty optional, not a failure.
Result<std::optional<BasketLine>> Basket::Row(qint64 rowid) const
{
    return attempt<std::optional<BasketLine>>(readText, [&]() -> Result<std::optional<BasketLine>> {
        db::Connection c = db::Connection::open(path_, true);
        auto r = c.first(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM items WHERE rowid = ?"), {rowid});
        return r ? std::optional<BasketLine>(lineOf(*r)) : std::nullopt;
    });
}

// Throws db::DbError instead of returning a Result; IsEmpty wraps it and orderTempItems calls it
// inside its own wrapper. An invalid QVariant means the SELECT found no row.
bool Basket::empty() const
{
    db::Connection c = db::Connection::open(path_, true);
    return !c.value(QStringLiteral("SELECT 1 FROM items LIMIT 1")).isValid();
}

Result<bool> Basket::IsEmpty() const
{
    return attempt<bool>(readText, [&]() -> Result<bool> { return empty(); });
}

Result<Totals> Basket::SaleTotals() const
{
    return attempt<Totals>(readText, [&]() -> Result<Totals> { return GetBasketTotals(path_); });
}

// Removes every line in one write and commits at once; with no lines left there is no sum for the
// cap to check.
Result<> Basket::Clean()
{
    return attempt<void>(changeText, [&]() -> Result<> {
        db::WriteTx tx(QStringLiteral("b"), path_);
        tx.exec(QStringLiteral("DELETE FROM {b}.items"));
        tx.commit();
        return Ok();
    });
}

Result<> Basket::Replace(const std::vector<BasketLine>& rows)
{
    return attempt<void>(changeText, [&]() -> Result<> {
        db::WriteTx tx(QStringLiteral("b"), path_);
        tx.exec(QStringLiteral("DELETE FROM {b}.items"));
        // Each row is inserted afresh, so the lines get new rowids and the given rowid and orderId
        // are not stored.
        for (const BasketLine& r : rows)
            tx.exec(QStringLiteral("INSERT INTO {b}.items (code, description, genericdesc, qty, units, price, discount, "
                                   "overdisc) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {r.code, r.description, r.genericdesc, r.qty, r.units, stored(r.price), stored(r.discount),
                     stored(r.overdisc)});
        tx.commit();
        return Ok();
    });
}

Result<> Basket::Remove(qint64 rowid)
{
    return attempt<void>(changeText, [&]() -> Result<> {
        db::WriteTx tx(QStringLiteral("b"), path_);
        tx.exec(QStringLiteral("DELETE FROM {b}.items WHERE rowid = ?"), {rowid});
        tx.commit();
        return Ok();
    });
}

Result<qint64> Basket::Add(const QString& codes, const QString& description, const QString& typedesc, double qty,
                           money::Cents price, money::Cents overdisc)
{
    return attempt<qint64>(changeText, [&]() -> Result<qint64> {
        db::WriteTx tx(QStringLiteral("b"), path_);
        // The new line's rowid is read from the insert's result but returned only once the cap
        // check commits; on a refusal the call fails with its text.
        const auto res = tx.exec(QStringLiteral("INSERT INTO {b}.items (code, description, genericdesc, units, qty, price, "
                                                "discount, overdisc) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                                 {codes, description, typedesc, kUnitsProc, qty, stored(price), stored(overdisc)});
        if (Result<> done = commitWithinCap(tx); !done)
            return Fail(done.error());
        return res.lastInsertId.toLongLong();
    });
}

// One UPDATE of the basket, kept only when the basket stays within the cap.
Result<> Basket::change(const QString& sql, const QVariantList& params)
{
    // Every setter runs here; its UPDATE must name the table as {b}.items, the alias this write
    // opens. A rowid that is gone updates nothing and the write still commits.
    return attempt<void>(changeText, [&]() -> Result<> {
        db::WriteTx tx(QStringLiteral("b"), path_);
        tx.exec(sql, params);
        return commitWithinCap(tx);
    });
}

Result<> Basket::SetQty(qint64 rowid, double qty)
{
    return change(QStringLiteral("UPDATE {b}.items SET qty = ? WHERE rowid = ?"), {qty, rowid});
}

Result<> Basket::SetPrice(qint64 rowid, money::Cents price)
{
    return change(QStringLiteral("UPDATE {b}.items SET price = ? WHERE rowid = ?"), {stored(price), rowid});
}

Result<> Basket::SetDiscount(qint64 rowid, money::Cents discount)
{
    return change(QStringLiteral("UPDATE {b}.items SET discount = ? WHERE rowid = ?"), {stored(discount), rowid});
}

Result<> Basket::SetGrossDiscount(money::Cents amount)
{
    // No WHERE: every line gets the same overdisc, so whichever line is first by rowid carries the
    // sale's gross discount.
    return change(QStringLiteral("UPDATE {b}.items SET overdisc = ?"), {stored(amount)});
}

QString PackageLineDescription(const QString& component, const QString& packName)
{
    // Example: a component of 40 characters and a package name of 12 come to 54 with " -" and the
    // name, over 50; with " -PACKAGE" they are 49, so that form is used.
    const QString withName = component + QStringLiteral(" -") + packName;
    if (withName.size() <= 50)
        return withName;
    const QString withWord = component + QStringLiteral(" -PACKAGE");
    if (withWord.size() <= 50)
        return withWord;
    return component;
}

Result<int> Basket::PutPackage(const QString& packCode, const QString& packName)
{
    return attempt<int>(changeText, [&]() -> Result<int> { return putPackage(packCode, packName); });
}

Result<int> Basket::putPackage(const QString& packCode, const QString& packName)
{
    std::vector<db::Row> parts;
    {
        // The package file is read in its own block, so that connection ends before the basket
        // write begins; packcode <> '' keeps an empty code from matching rows with a blank
        // packcode.
        db::Connection c = db::Connection::open(G().TarnPackDb, true);
        parts = c.rows(QStringLiteral("SELECT code, description, typedesc, active, rates FROM packages "
                                      "WHERE packcode = ? AND packcode <> '' ORDER BY rowid"),
                       {packCode});
    }
    // No components: nothing is written and 0 comes back as a success.
    if (parts.empty())
        return 0;
    db::WriteTx tx(QStringLiteral("b"), path_);
    for (const db::Row& p : parts) {
        const QString desc = PackageLineDescription(p.text(QStringLiteral("description")), packName);
        const QString type = p.text(QStringLiteral("typedesc"));
        // Active components cost the package rate rounded to two places; inactive ones go in at
        // price 0 with units `LOCK`, so BasketLine::locked is true, and " (InActive)" on both
        // description and type.
        if (p.flag(QStringLiteral("active")))
            tx.exec(QStringLiteral("INSERT INTO {b}.items (code, description, genericdesc, units, qty, price) "
                                   "VALUES (?, ?, ?, ?, 1, ?)"),
                    {p.text(QStringLiteral("code")), desc, type, kUnitsProc,
                     money::Round2(p.real(QStringLiteral("rates")))});
        else
            tx.exec(QStringLiteral("INSERT INTO {b}.items (code, description, genericdesc, units, qty, price) "
                                   "VALUES (?, ?, ?, ?, 1, 0)"),
                    {p.text(QStringLiteral("code")), desc + QStringLiteral(" (InActive)"),
                     type + QStringLiteral(" (InActive)"), kUnitsLocked});
    }
    if (Result<> done = commitWithinCap(tx); !done)
        return Fail(done.error());
    // The count is of the component rows read, one line added for each.
    return int(parts.size());
}

Result<OrderLoad> Basket::OrderTempItems(const QString& accountNo, bool overwrite)
{
    return attempt<OrderLoad>(ordersText, [&]() -> Result<OrderLoad> { return orderTempItems(accountNo, overwrite); });
}

OrderLoad Basket::orderTempItems(const QString& accountNo, bool overwrite)
{
    OrderLoad out;
    std::vector<db::Row> orders;
    {
        // The charge file is read in its own block, closed before the basket is touched.
        db::Connection c = db::Connection::open(G().TarnChargeDb, true);
        orders = c.rows(QStringLiteral("SELECT id, code, description, genericdesc, qty, units, price, discount, overdisc, "
                                       "origprice, remarks FROM items WHERE accno = ? ORDER BY id"),
                        {accountNo});
    }
    // No orders leaves the default NoOrders outcome, with no write at all.
    if (orders.empty())
        return out;
    // empty() makes its own read of the basket before the write begins; with lines present and
    // overwrite false, nothing is written.
    if (!overwrite && !empty()) {
        out.outcome = OrderLoad::NeedsOverwrite;
        return out;
    }
    db::WriteTx tx(QStringLiteral("b"), path_);
    // The basket is emptied first so the orders replace it; orderid keeps each line's source id,
    // the same ids gathered into orderIds.
    tx.exec(QStringLiteral("DELETE FROM {b}.items"));
    for (const db::Row& o : orders) {
        tx.exec(QStringLiteral("INSERT INTO {b}.items (code, description, genericdesc, qty, units, price, discount, "
                               "overdisc, origprice, orderid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {o.text(QStringLiteral("code")), o.text(QStringLiteral("description")), o.text(QStringLiteral("genericdesc")),
                 o.real(QStringLiteral("qty")), o.text(QStringLiteral("units")), money::Round2(o.real(QStringLiteral("price"))),
                 money::Round2(o.real(QStringLiteral("discount"))), money::Round2(o.real(QStringLiteral("overdisc"))),
                 money::Round2(o.real(QStringLiteral("origprice"))), o.integer(QStringLiteral("id"))});
        out.orderIds.push_back(o.integer(QStringLiteral("id")));
    }
    // On a refusal nothing is committed, so the basket keeps its old lines and orderIds is emptied
    // to match; the reason travels in the outcome, not as a failed Result.
    if (Result<> done = commitWithinCap(tx); !done) {
        out.orderIds.clear();
        out.outcome = OrderLoad::Refused;
        out.refusal = done.error();
        return out;
    }
    out.outcome = OrderLoad::Loaded;
    // The remarks come from the order with the lowest id.
    out.remarks = orders.front().text(QStringLiteral("remarks"));
    return out;
}

}  // namespace tarn::cashier
