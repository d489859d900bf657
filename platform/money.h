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
// Accepts "1,234.5", "P 1,234.50", "-3", " 12 "; nothing for text that is not an amount.
std::optional<Cents> Parse(const QString& text);

}  // namespace tarn::money
