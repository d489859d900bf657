#pragma once
// Amounts: arithmetic in whole cents so that totals never drift; stored as REAL rounded to
// two decimals; shown as "#,###,##0.00".
#include <QString>
#include <optional>

namespace tarn::money {

using Cents = qint64;

Cents FromDouble(double amount);  // half away from zero, after binary noise is removed
double ToDouble(Cents cents);
double Round2(double amount);     // the value to store
// Quantity times a price, to the cent: one rule for what a screen shows and a book stores.
Cents Times(Cents price, double qty);
QString Format(Cents cents);      // "1,234,567.89", "-12.50", "0.00"
QString Format(double amount);

// The largest amount any field takes or any sum of a document reaches: 99,999,999.99. No clinic
// comes near it, and a sum of amounts under it cannot overflow the cent counter.
constexpr Cents kMaxAmount = 9'999'999'999;

// The one reading of a typed amount, for every money field of the programs: "1,234.5",
// "P 1,234.50", ".50", " 12 " (and "-3" where a field takes negative amounts). Letters,
// exponents, misplaced commas, more than two decimals and anything past kMaxAmount are
// refused, never read as 0 or rounded away.
struct Typed {
    enum Problem { None, Empty, NotAnAmount, Decimals, Negative, TooLarge };
    Problem problem = Empty;
    std::optional<Cents> value;  // set when problem is None
    bool ok() const { return problem == None; }
};
enum class Sign { NonNegative, Any };
Typed Read(const QString& text, Sign sign = Sign::NonNegative);
// What the user reads when a field's text is refused, the field named: "WARD rate: ...".
QString Refusal(const QString& field, Typed::Problem problem);

// Accepts what Read accepts, negative amounts too; nothing for text that is not an amount.
std::optional<Cents> Parse(const QString& text);

// Checked sums: nothing when the result passes kMaxAmount either way.
std::optional<Cents> Add(Cents a, Cents b);
// Quantity times a price, nothing when it passes kMaxAmount (or the quantity is not finite).
std::optional<Cents> CheckedTimes(Cents price, double qty);
bool WithinCap(Cents amount);

}  // namespace tarn::money
