#pragma once
// Prices, tendered amounts and quantities as a cashier types them. Parsing is strict: an
// amount that is not plainly a number is refused with a message instead of being read as 0
// or rounded away.

#include "platform/money.h"
#include "platform/result.h"

#include <QString>
#include <optional>

namespace tarn::cashier {

// The money reading (money::Read) with the sale screen's messages: "1,000.50", "1000.5",
// "P1,000", "p 25", ".50" are amounts; letters, a minus sign, misplaced commas, more than two
// decimals and amounts past money::kMaxAmount are not. An empty text is neither (the caller
// decides).
struct TypedAmount {
    bool empty = false;
    std::optional<money::Cents> value;
    QString error;  // why the text is refused; empty when it is an amount or empty
};
TypedAmount ParseTypedAmount(const QString& text);

// The same grammar for quantities (no "P").
struct TypedQty {
    bool empty = false;
    std::optional<double> value;
    QString error;
};
TypedQty ParseTypedQty(const QString& text);

// The largest price the add asks for.
constexpr money::Cents kMaxTypedPrice = 9999999900;
inline const QString kNumericOnlyMessage = QStringLiteral("Only numeric values [0 to 99999999] are allowed here.");
inline const QString kTwoDecimalsMessage = QStringLiteral("Amounts have at most two decimals.");
inline const QString kQtyPositiveMessage = QStringLiteral("QTY value must be greater than zero.");
inline const QString kWholeUnitsMessage =
    QStringLiteral("Laboratory and radiology items are sold in whole units only.");

// Whether a quantity can go on a line of this item code; the failure is the message to show.
Result<> CheckQuantity(const QString& codes, double qty);

// Whether a typed price is acceptable for the add; the failure is the message to show.
Result<> CheckTypedPrice(const TypedAmount& a);

}  // namespace tarn::cashier
