#pragma once
// What the data library's tests share: an editor by short name, a row by code, a save, a
// failure injected into one table, and a server with the control module's paths set.
#include "central/core/access.h"
#include "central/core/partyeditors.h"
#include "central/core/procedurelib.h"
#include "central/core/stockeditors.h"
#include "support/testkit.h"

#include <QtTest>
#include <memory>

namespace libtest {

using namespace tarn;
using namespace tarn::central::library;

inline std::unique_ptr<LibraryEditor> makeEditor(const QString& name)
{
    if (name == "lab") return std::make_unique<ProcedureEditor>(1);
    if (name == "rad") return std::make_unique<ProcedureEditor>(2);
    if (name == "oth") return std::make_unique<ProcedureEditor>(3);
    if (name == "sup") return std::make_unique<SupplierEditor>();
    if (name == "dep") {
        auto e = std::make_unique<SupplierEditor>();
        e->setKind(1);
        return e;
    }
    if (name == "office") return std::make_unique<OfficeSupplyEditor>();
    if (name == "doc") return std::make_unique<DoctorEditor>();
    return std::make_unique<ChargeToEditor>(true);
}

inline db::Row rowOf(const test::Sandbox& sb, const QString& table, const QString& code)
{
    auto rows = sb.rows(test::kTarnFile, "SELECT rowid AS rowid, * FROM " + table + " WHERE code = ?", {code});
    return rows.empty() ? db::Row() : rows.front();
}

// The mark of a list read now, before its rows.
inline db::ReadMark listedNow(const LibraryEditor& e)
{
    db::Connection c = db::Connection::open(G().TarnFileDb, true);
    return db::AsShown::MarkOf(c, e.table());
}

// The row as a screen that listed it holds it just before an action (in the columns named;
// none: every column listed).
inline db::AsShown shownOf(const LibraryEditor& e, const db::Row& row, const db::ReadMark& listed,
                           const QStringList& columns = {})
{
    const Result<central::RowNow> now = e.readAgain(row, listed, columns);
    return now ? now->shown : db::AsShown();
}
// The same, listed just now (nothing written since the row was read).
inline db::AsShown shownOf(const LibraryEditor& e, const db::Row& row)
{
    return shownOf(e, row, listedNow(e));
}

// An item's stored rates as the rate panel read them.
inline db::AsShown ratesOf(const ProcedureEditor& e, const QString& code)
{
    db::AsShown stored;
    (void)e.PutRateDatas(code, &stored);
    return stored;
}

// A package's row as the packages view holds it when the package maker opens on it.
inline db::AsShown packageShown(const test::Sandbox& sb, const QString& code)
{
    return shownOf(ProcedureEditor(3), rowOf(sb, "xOtherCode", code));
}

inline Result<QString> saveNew(LibraryEditor& e, const QStringList& fields)
{
    SaveRequest r;
    r.fields = fields;
    return e.save(r);
}

inline Result<QString> saveEdit(LibraryEditor& e, const db::Row& row, const QStringList& fields)
{
    SaveRequest r;
    r.isNew = false;
    r.row = row;
    r.shown = shownOf(e, row);
    r.fields = fields;
    return e.save(r);
}

inline void failOn(const test::Sandbox& sb, const QString& rel, const QString& table, const QString& event, const QString& when = "1")
{
    sb.exec(rel, QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %2 ON %1 WHEN %3 BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")
                     .arg(table, event, when));
}

struct Fixture {
    test::Sandbox sb;
    Fixture() { QVERIFY(central::SetDataPaths()); }
};


// One server for the cases of a table-driven test function: each case empties the table it
// uses. A new test function gets a new server.
class SharedServer {
public:
    Fixture& fresh(const QString& table)
    {
        if (!server_) {
            server_ = std::make_unique<Fixture>();
            for_ = QString::fromLatin1(QTest::currentTestFunction());
        }
        server_->sb.exec(test::kTarnFile, "DELETE FROM " + table);
        server_->sb.exec(test::kMainAcct, "DELETE FROM idcodes WHERE code GLOB '[SDC][0-9]*'");
        return *server_;
    }
    // Before every case: a server made for another test function goes.
    void init()
    {
        if (for_ != QString::fromLatin1(QTest::currentTestFunction()))
            server_.reset();
    }
    void reset() { server_.reset(); }

private:
    std::unique_ptr<Fixture> server_;
    QString for_;
};

// The package EXECUTIVE CHECK-UP (000007) with one component, FBS at 100.
inline void addExecutiveCheckUp(const test::Sandbox& sb)
{
    sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                             "('000001', 'FBS', 'CHEMISTRY', 0, 1, '4101')");
    sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, phic, active, fscode) VALUES "
                             "('000007', 'EXECUTIVE CHECK-UP', 'PACKAGE', 0, 1, '5100')");
    sb.exec(test::kTarnPack, "INSERT INTO packages (packcode, code, description, typedesc, active, fscode, rates) "
                             "VALUES ('000007', 'L000001', 'FBS', 'CHEMISTRY', 1, '4101', 100)");
}

// What a package's save writes: the library's packages and prices, and the components.
inline QStringList packageFiles(const test::Sandbox& sb)
{
    const QString lib = sb.path(test::kTarnFile), pack = sb.path(test::kTarnPack);
    return test::TableText(lib, "xOtherCode") + test::TableText(lib, "xOtherRate") + test::TableText(pack, "packages");
}

}  // namespace libtest
