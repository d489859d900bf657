/*
 * Edits a service package's component lines in a scratch list (the items table of the scratch
 * database) and writes them back to the package file. Open empties the list and copies in the
 * stored components, keeping snapshots of the package's library row (package_) and of its
 * components (components_). The keeper then adds procedures found by Search at their cash rate,
 * removes lines or reprices them. Save rewrites every component and the package's rates in one
 * transaction over the library and package files, but only while both snapshots still match. When
 * they do not, KeepOverStored lays the keeper's changes over what is stored now and takes new
 * snapshots.
 */
#include "packagemaker.h"

#include "listquery.h"
#include "rowagain.h"
#include "procedurelib.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "framework/immediate.h"
#include "framework/roomrates.h"
#include "platform/log.h"

#include <algorithm>
#include <set>

namespace tarn::central::library {

namespace {

// Every list read uses this order, and rowid comes last so that lines equal in every other column
// keep a fixed order.
const char* kListOrder = " ORDER BY description, genericdesc, price, qty, rowid";
const QString kPastCap = QStringLiteral("The package's price would pass 99,999,999.99; it was NOT saved.");
// What the window shows of a stored component.
const QStringList kComponentShown{QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("typedesc"),
                                  QStringLiteral("rates")};
// What a save relies on of the stored components, which it replaces: which procedures at which
// prices. Their names and types it takes from the library, so a procedure renamed there since
// (which renames it in every package) is no conflict.
const QStringList kComponentRelied{QStringLiteral("code"), QStringLiteral("rates")};

}  // namespace

// With description "CBC" and package "CHECKUP" the line reads "CBC -CHECKUP". Past 50 characters
// it falls back to "CBC -PACKAGE", and past 50 again to the bare description.
QString PackLineDescription(const QString& description, const QString& packageName)
{
    const QString named = description + QStringLiteral(" -") + packageName;
    if (named.size() <= 50)
        return named;
    const QString marked = description + QStringLiteral(" -PACKAGE");
    return marked.size() <= 50 ? marked : description;
}

std::optional<double> ParsePackPrice(const QString& text)
{
    const money::Typed t = money::Read(text);
    // Text that money::Read rejects, or an amount above money::Cents(99999900), gives no price.
    if (!t.ok() || *t.value > money::Cents(99999900))
        return std::nullopt;
    return money::ToDouble(*t.value);
}

PackageMaker::PackageMaker(QString scratchDb, QString packCode, QString packName, db::AsShown package)
    : scratch_(std::move(scratchDb)), code_(std::move(packCode)), name_(std::move(packName)), package_(std::move(package))
{
}

Result<void> PackageMaker::Open()
{
    try {
        db::Connection c = db::Connection::open(scratch_);
        // The list is emptied first so that lines of an earlier package do not stay in it;
        // PutPackage then fills it and takes the components snapshot.
        c.exec(QStringLiteral("DELETE FROM items"));
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The package maker's scratch list cannot be opened."), e));
    }
    return PutPackage(code_, name_, &components_);
}

Result<void> PackageMaker::PutPackage(const QString& code, const QString& name, db::AsShown* shown)
{
    try {
        db::Connection c = db::Connection::open(scratch_);
        c.attach(G().TarnPackDb, QStringLiteral("pack"));
        // The snapshot and the copied lines are read in one transaction, so the lines start as
        // exactly the components the snapshot records. With shown null (a package added inside
        // another), only the lines are appended.
        framework::InImmediateWrite(c, [&] {
            if (shown)
                *shown = db::AsShown::Rows(c, QStringLiteral("packages"), QStringLiteral("packcode = ?"), {code}, kComponentShown,
                                           QStringLiteral("pack"))
                             .comparing(kComponentRelied);
            // Each component becomes one line of quantity 1 and units PROC, in stored order, with
            // its description marked with the package name and its price rounded to cents.
            for (const db::Row& r : c.rows(QStringLiteral("SELECT * FROM pack.packages WHERE packcode = ? ORDER BY rowid"), {code}))
                c.exec(QStringLiteral("INSERT INTO main.items (code, description, genericdesc, units, qty, price) "
                                      "VALUES (?, ?, ?, 'PROC', 1, ?)"),
                       {r.text(QStringLiteral("code")), PackLineDescription(r.text(QStringLiteral("description")), name),
                        r.text(QStringLiteral("typedesc")), money::Round2(r.real(QStringLiteral("rates")))});
        });
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The package's components could not be read."), e));
    }
}

Result<std::vector<PackLine>> PackageMaker::Lines() const
{
    try {
        db::Connection c = db::Connection::open(scratch_, true);
        std::vector<PackLine> out;
        for (const db::Row& r : c.rows(QStringLiteral("SELECT rowid AS id, * FROM items") + QLatin1String(kListOrder)))
            out.push_back({r.integer(QStringLiteral("id")), r.text(QStringLiteral("code")), r.text(QStringLiteral("description")),
                           r.text(QStringLiteral("genericdesc")), r.real(QStringLiteral("price")),
                           r.real(QStringLiteral("discount"))});
        return out;
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The scratch list could not be read."), e));
    }
}

Result<PackTotals> PackageMaker::Totals() const
{
    auto lines = Lines();
    if (!lines)
        return Fail(lines.error());
    PackTotals t;
    // Amounts are summed in cents: lines of 150.00 and 275.50 with no discount give count 2, qty 2
    // and gross 425.50. A price or discount beyond the cap, or a sum passing it, fails the whole
    // total.
    for (const PackLine& l : lines.value()) {
        ++t.count;
        t.qty += 1;
        const money::Cents price = money::FromDouble(l.price), discount = money::FromDouble(l.discount);
        const std::optional<money::Cents> sum =
            money::WithinCap(price) && money::WithinCap(discount) ? money::Add(t.gross, price - discount) : std::nullopt;
        if (!sum)
            return Fail(kPastCap);
        t.gross = *sum;
    }
    return t;
}

Result<std::vector<PackSearchRow>> PackageMaker::Search(const QString& text) const
{
    const QString typed = CleanText(text);
    QStringList parts;
    QVariantList values;
    const char* tables[3] = {"xLabCode", "xRadioCode", "xOtherCode"};
    const char* letters[3] = {"L", "R", "O"};
    // There is one SELECT per library table, with its code prefixed L, R or O, so a radiology code
    // 000010 reads "R000010". Only active procedures with a non-empty fscode are offered.
    for (int i = 0; i < 3; ++i) {
        QString part = QStringLiteral("SELECT '%1' || code AS codes, description, phic, typedesc FROM %2 "
                                      "WHERE active = 1 AND coalesce(fscode, '') <> ''")
                           .arg(QLatin1String(letters[i]), QLatin1String(tables[i]));
        if (!typed.isEmpty()) {
            part += QStringLiteral(" AND (%1 OR %2)")
                        .arg(search::NameFitsSql(QStringLiteral("description"), search::Fit::Contains),
                             search::NameFitsSql(QStringLiteral("typedesc"), search::Fit::Contains));
            // Each table adds two values in the order of its two placeholders, so a typed text
            // binds six values in all.
            values << typed << typed;
        }
        parts << part;
    }
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        search::UseNameRule(c);
        std::vector<PackSearchRow> out;
        for (const db::Row& r : c.rows(parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY description, codes"), values))
            out.push_back({r.text(QStringLiteral("codes")), r.text(QStringLiteral("description")), r.text(QStringLiteral("typedesc")),
                           r.flag(QStringLiteral("phic"))});
        return out;
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The library could not be searched."), e));
    }
}

Result<double> PackageMaker::CashRate(const QString& codes)
{
    // The code is the last six characters, without the letter. Room code 200 is the same CASH rate
    // that Save writes for a package.
    const Result<double> rate = GetRoomRates(codes.right(6), KindOfCode(codes), QStringLiteral("200"));
    if (!rate)
        return rate;
    return money::Round2(rate.value());
}

Result<qint64> PackageMaker::Add(const PackSearchRow& row)
{
    // A package picked here is not added as one line: its components are appended with no snapshot
    // taken, and 0 is returned because there is no single line id.
    if (row.type == QStringLiteral("PACKAGE")) {
        auto r = PutPackage(row.codes.right(6), row.description);
        if (!r)
            return Fail(r.error());
        return qint64(0);
    }
    const Result<double> rate = CashRate(row.codes);
    if (!rate)
        return Fail(kCrLf + QStringLiteral("The line was NOT added.") + kCrLf + kCrLf + rate.error());
    try {
        db::Connection c = db::Connection::open(scratch_);
        c.exec(QStringLiteral("INSERT INTO items (code, description, genericdesc, units, qty, price, overdisc) "
                              "VALUES (?, ?, ?, 'PROC', 1, ?, 0)"),
               {row.codes, row.description, row.type, rate.value()});
        // The id returned is that of the first line of this code in list order, which is an
        // earlier line when the code was already in the list.
        return c.value(QStringLiteral("SELECT rowid FROM items WHERE code = ? ORDER BY description, genericdesc, price, qty, rowid LIMIT 1"),
                       {row.codes})
            .toLongLong();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The line was NOT added."), e));
    }
}

Result<void> PackageMaker::Remove(qint64 id)
{
    try {
        db::Connection c = db::Connection::open(scratch_);
        c.exec(QStringLiteral("DELETE FROM items WHERE rowid = ?"), {id});
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The line was NOT removed."), e));
    }
}

Result<void> PackageMaker::VoidAll()
{
    try {
        db::Connection c = db::Connection::open(scratch_);
        c.exec(QStringLiteral("DELETE FROM items"));
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The lines were NOT removed."), e));
    }
}

Result<void> PackageMaker::SetPrice(qint64 id, double price)
{
    try {
        db::Connection c = db::Connection::open(scratch_);
        c.exec(QStringLiteral("UPDATE items SET price = ? WHERE rowid = ?"), {money::Round2(price), id});
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The price was NOT changed."), e));
    }
}

Result<void> PackageMaker::Save()
{
    // The lines, then their total, then the cap on the net total are checked before anything is
    // written.
    auto lines = Lines();
    if (!lines)
        return Fail(lines.error());
    auto totals = Totals();
    if (!totals)
        return Fail(totals.error());
    if (!money::WithinCap(totals->net()))
        return Fail(kPastCap);
    try {
        db::WriteTx tx({{QStringLiteral("lib"), G().TarnFileDb}, {QStringLiteral("pack"), G().TarnPackDb}});
        // Another keeper's save, or a change of the package in the library, since this one
        // opened it: the lines shown here would overwrite what the other wrote.
        QString stale = StaleText(tx, QStringLiteral("lib"), package_, name_);
        // The package row is checked first and the components only when it is unchanged, so the
        // first conflict found is the one reported.
        if (stale.isEmpty())
            stale = StaleText(tx, QStringLiteral("pack"), components_, name_);
        if (!stale.isEmpty())
            return Fail(stale);
        // All stored components are deleted and the list is written afresh, so lines the keeper
        // removed disappear.
        tx.exec(QStringLiteral("DELETE FROM {pack}.packages WHERE packcode = ?"), {code_});
        int stored = 0;
        // The table order, as the lines were added.
        std::vector<PackLine> inOrder = lines.value();
        std::sort(inOrder.begin(), inOrder.end(), [](const PackLine& a, const PackLine& b) { return a.id < b.id; });
        for (const PackLine& l : inOrder) {
            // The code's first letter picks the library table, e.g. "r000010" gives R, mode 2. A
            // line with another letter, or whose procedure is gone from its table, is skipped and
            // not counted.
            const QChar letter = l.code.isEmpty() ? QChar() : l.code.at(0).toUpper();
            const int mode = letter == QLatin1Char('L') ? 1 : letter == QLatin1Char('R') ? 2 : letter == QLatin1Char('O') ? 3 : 0;
            if (mode == 0)
                continue;
            auto lib = tx.first(QStringLiteral("SELECT * FROM {lib}.%1 WHERE code = ?").arg(ProcedureTable(mode)), {l.code.right(6)});
            if (!lib)
                continue;
            // Name, type, flags and fscode are taken from the library as it is now; only the price
            // comes from the line.
            tx.exec(QStringLiteral("INSERT INTO {pack}.packages (code, description, phic, typedesc, active, fscode, rates, packcode) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {l.code, lib->text(QStringLiteral("description")), lib->flag(QStringLiteral("phic")) ? 1 : 0,
                     lib->text(QStringLiteral("typedesc")), lib->flag(QStringLiteral("active")) ? 1 : 0,
                     lib->text(QStringLiteral("fscode")), money::Round2(l.price), code_});
            ++stored;
        }
        // fscode is 5100 while at least one component was stored, else empty. Search offers only
        // rows with a non-empty fscode, so a package left empty drops out of searches.
        tx.exec(QStringLiteral("UPDATE {lib}.xOtherCode SET fscode = ? WHERE rowid = ?"),
                {stored > 0 ? QStringLiteral("5100") : QStringLiteral(""), package_.rowid()});
        // The package's old rates are replaced by two, CASH room 200 and OPD room 98, both set to
        // the net total.
        tx.exec(QStringLiteral("DELETE FROM {lib}.xOtherRate WHERE code = ?"), {code_});
        const double rate = money::ToDouble(totals->net());
        tx.exec(QStringLiteral("INSERT INTO {lib}.xOtherRate (code, roomcode, roomdesc, rates) VALUES (?, '200', 'CASH', ?)"), {code_, rate});
        tx.exec(QStringLiteral("INSERT INTO {lib}.xOtherRate (code, roomcode, roomdesc, rates) VALUES (?, '98', 'OPD', ?)"), {code_, rate});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The package was NOT saved; nothing was changed."), e));
    }
}

namespace {

// A line as a procedure and its price, to the cent: what tells the keeper's lines apart.
using LineKey = std::pair<QString, money::Cents>;

// Codes compare ignoring case and prices to the cent, so "l000001" at 100.00 and "L000001" at
// 100.00 are the same line.
LineKey keyOf(const QString& code, double price)
{
    return {code.toUpper(), money::FromDouble(price)};
}

// The stored components of a package held as shown (row id, then kComponentShown).
std::vector<PackLine> componentLines(const db::AsShown& components, const QString& packageName)
{
    std::vector<PackLine> out;
    // Row values are the row id and then kComponentShown: 1 code, 2 description, 3 type, 4 rates.
    // Id and discount are set to 0.
    for (const QVariantList& r : components.rows())
        out.push_back({0, r.value(1).toString(), PackLineDescription(r.value(2).toString(), packageName),
                       r.value(3).toString(), money::Round2(r.value(4).toDouble()), 0});
    return out;
}

}  // namespace

Result<PackageMaker::Kept> PackageMaker::KeepOverStored()
{
    Kept kept;
    auto typed = Lines();
    if (!typed)
        return Fail(typed.error());
    try {
        db::Connection c = db::Connection::open(scratch_);
        c.attach(G().TarnFileDb, QStringLiteral("lib"));
        c.attach(G().TarnPackDb, QStringLiteral("pack"));
        framework::InImmediateWrite(c, [&] {
            // Read again only while its row id still names the package opened: removed, it
            // stays gone whatever package took the row since.
            std::optional<db::AsShown> package = ShownNow(c, package_, QStringLiteral("lib"));
            // A package no longer there reports gone and leaves the list and the snapshots as they
            // were.
            if (!package) {
                kept.gone = true;
                return;
            }
            const db::AsShown now = db::AsShown::Rows(c, QStringLiteral("packages"), QStringLiteral("packcode = ?"), {code_},
                                                      kComponentShown, QStringLiteral("pack"));
            const QString name = package->text(QStringLiteral("description"));
            // The keeper's changes: the lines of the list that were not among the components
            // he opened (added, or priced anew), and the opened ones no longer in the list.
            std::multiset<LineKey> removed;
            // removed starts as every opened component, and each list line equal to one uses it
            // up, while a line matching none is added. Opened {A 100, B 50} and list {A 100, C 30,
            // B 60} leave removed {B 50} and added {C 30, B 60}.
            for (const PackLine& l : componentLines(components_, name_))
                removed.insert(keyOf(l.code, l.price));
            std::vector<PackLine> added;
            for (const PackLine& l : typed.value()) {
                const auto at = removed.find(keyOf(l.code, l.price));
                if (at != removed.end())
                    removed.erase(at);
                else
                    added.push_back(l);
            }
            const std::vector<PackLine> stored = componentLines(now, name);
            // The list is rebuilt from the stored components, so every line id changes.
            c.exec(QStringLiteral("DELETE FROM main.items"));
            const auto insert = [&c](const PackLine& l) {
                c.exec(QStringLiteral("INSERT INTO main.items (code, description, genericdesc, units, qty, price, overdisc) "
                                      "VALUES (?, ?, ?, 'PROC', 1, ?, 0)"),
                       {l.code, l.description, l.type, money::Round2(l.price)});
                return c.value(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            };
            // A line he removed (or priced anew) goes from what is stored now: the same line
            // where it is still there, else a line of the same procedure another keeper priced
            // anew meanwhile (his price is the one the list keeps).
            std::vector<bool> goes(stored.size(), false);
            // Exact matches are taken first, then any remaining line of the same procedure. With
            // stored {A 100, B 55}, B 50 finds no exact line and takes B 55 in the second pass, so
            // the rebuilt list is A 100, C 30, B 60.
            for (const bool samePrice : {true, false})
                for (size_t i = 0; i < stored.size(); ++i) {
                    if (goes[i])
                        continue;
                    const LineKey key = keyOf(stored[i].code, stored[i].price);
                    const auto at = samePrice ? removed.find(key)
                                              : std::find_if(removed.begin(), removed.end(),
                                                             [&key](const LineKey& k) { return k.first == key.first; });
                    if (at != removed.end()) {
                        removed.erase(at);
                        goes[i] = true;
                    }
                }
            for (size_t i = 0; i < stored.size(); ++i)
                if (!goes[i])
                    insert(stored[i]);
            // kept.lines pairs each added line with the first stored line of its procedure, with
            // codes compared ignoring case (B 60 is paired with B 55), or with none.
            for (const PackLine& l : added) {
                Kept::Line line{insert(l), std::nullopt};
                for (const PackLine& s : stored)
                    if (s.code.compare(l.code, Qt::CaseInsensitive) == 0) {
                        line.storedNow = s;
                        break;
                    }
                kept.lines.push_back(line);
            }
            // The new snapshots and the package's current name mean the next Save compares against
            // what was just read.
            package_ = std::move(*package);
            components_ = now.comparing(kComponentRelied);
            name_ = name;
        }, true);  // a read of the server's files: it holds none of their writes
        return kept;
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The package could not be read again."), e));
    }
}

db::AsShown::State PackageMaker::StaleState() const
{
    try {
        db::Connection lib = db::Connection::open(G().TarnFileDb, true);
        // The package row is checked first, and the components only while it is the same.
        const db::AsShown::State package = ShownState(lib, package_);
        if (package != db::AsShown::State::Same)
            return package;
        db::Connection pack = db::Connection::open(G().TarnPackDb, true);
        return ShownState(pack, components_);
    } catch (const db::DbError& e) {
        // A failed read is logged and counted as the same, so Stale is false and Save's own check
        // inside its transaction decides.
        qCWarning(lcDb) << "the package shown could not be read again:" << e.what();
        return db::AsShown::State::Same;
    }
}

bool PackageMaker::Stale() const
{
    return StaleState() != db::AsShown::State::Same;
}

}  // namespace tarn::central::library
