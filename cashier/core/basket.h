#pragma once
// The sale basket: the lines of the sale being made, in the workstation's own scratch file.
// The sale screen shows them and the posting reads them, both as BasketLine through
// ReadBasketLines. Every change is one write; a failure leaves the basket as it was and its result says why: the file's reason, or
// that the change would take a line or the sale past money::kMaxAmount.

#include "cashier/core/totals.h"
#include "platform/db.h"
#include "platform/money.h"
#include "platform/result.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarn::cashier {

inline const QString kUnitsProc = QStringLiteral("PROC");
inline const QString kUnitsLocked = QStringLiteral("`LOCK`");

// One line of a basket file, as the sale screen shows it and the posting books it.
struct BasketLine {
    qint64 rowid = 0;
    QString code;  // L, R or O + six digits
    QString description;
    QString genericdesc;
    double qty = 0;
    QString units;
    money::Cents price = 0;
    money::Cents discount = 0;  // whole line; negative is a surcharge
    money::Cents overdisc = 0;
    qint64 orderId = 0;  // the clinic order the line was copied from; 0 for none
    money::Cents amount() const { return money::Times(price, qty) - discount; }
    money::Cents lineGross() const { return money::Times(price, qty); }
    bool locked() const { return units == kUnitsLocked; }
};

// The orders a basket is read in: as stored (a charge), by type and description (a receipt),
// or as the sale screen's grid lists them (description, type, price, quantity).
enum class BasketOrder { Stored, Receipt, Grid };

// The lines of the basket file c is open on (table names it inside a write, e.g. "b.items").
std::vector<BasketLine> ReadBasketLines(db::Connection& c, BasketOrder order, const QString& table = QStringLiteral("items"));

// The totals of basket lines as the sale screen shows them and the posting books them. The
// sale's one gross discount is the first stored row's.
Totals TotalsOf(const std::vector<BasketLine>& lines);
// The same of a basket file (the workstation's temp3.mdb when basketDb is empty).
Totals GetBasketTotals(const QString& basketDb = {});

// Whether these lines can make one sale: refused, saying why, when a line's price, discount,
// gross or amount, or the sale's gross, amount or net, is past money::kMaxAmount, so that no
// sum of the sale can overflow. The sale's one gross discount is the first line's.
Result<> CheckAmountCap(const std::vector<BasketLine>& lines);

// What loading the client's clinic orders did.
struct OrderLoad {
    enum Outcome { NoOrders, NeedsOverwrite, Loaded, Refused };
    Outcome outcome = NoOrders;
    QString refusal;               // why the orders were not loaded (Refused)
    QString remarks;               // of the first order row
    std::vector<qint64> orderIds;  // every order copied (tarncharge items.id)
};

class Basket {
public:
    // The workstation's basket file when path is empty.
    explicit Basket(const QString& path = {});
    const QString& path() const { return path_; }

    // Lines in the grid's order: description, type, price, quantity. A file that cannot be
    // read fails with "<file> could not be read: <reason>".
    Result<std::vector<BasketLine>> Rows() const;
    Result<std::optional<BasketLine>> Row(qint64 rowid) const;
    Result<bool> IsEmpty() const;
    Result<Totals> SaleTotals() const;

    // The changes fail with the file's reason (the database's message).
    Result<> Clean();  // CleanTempItems: every line goes
    // Every line replaced by these (a document's lines shown in the grid), in one write.
    Result<> Replace(const std::vector<BasketLine>& rows);
    Result<> Remove(qint64 rowid);
    // A library item; discount 0, the sale's gross discount in overdisc. Returns the row.
    Result<qint64> Add(const QString& codes, const QString& description, const QString& typedesc, double qty, money::Cents price,
                       money::Cents overdisc);
    Result<> SetQty(qint64 rowid, double qty);
    Result<> SetPrice(qint64 rowid, money::Cents price);
    Result<> SetDiscount(qint64 rowid, money::Cents discount);
    // The gross discount of the sale, the same on every line.
    Result<> SetGrossDiscount(money::Cents amount);

    // The package's components (PutPackage): active ones at their package price, inactive
    // ones as locked lines at price 0. Returns how many lines were added.
    Result<int> PutPackage(const QString& packCode, const QString& packName);

    // The client's clinic orders (OrderTempItems). With lines in the basket and overwrite
    // false nothing changes and the outcome asks for the cashier's word. Fails with
    // "<file>: <reason>" when the orders or the basket cannot be read or written.
    Result<OrderLoad> OrderTempItems(const QString& accountNo, bool overwrite);

private:
    bool empty() const;
    Result<> change(const QString& sql, const QVariantList& params);
    Result<int> putPackage(const QString& packCode, const QString& packName);
    OrderLoad orderTempItems(const QString& accountNo, bool overwrite);

    QString path_;
};

// The description a package component gets: " -" + the package's name when that fits 50
// characters, else " -PACKAGE" when that fits, else the component's own description.
QString PackageLineDescription(const QString& component, const QString& packName);

}  // namespace tarn::cashier
