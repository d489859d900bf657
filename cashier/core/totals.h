#pragma once
// The one totals type: of the sale basket (the sale screen and the posting) and of a posted
// document (the viewer).

#include "platform/money.h"

#include <QString>

namespace tarn::cashier {

struct Totals {
    int lines = 0;
    double qty = 0;
    money::Cents gross = 0;          // sum of qty x price - item discount
    money::Cents itemDiscounts = 0;  // sum of the item discounts (surcharges negative)
    money::Cents grossDiscount = 0;  // the one whole-sale discount, negative for a surcharge
    money::Cents net() const { return gross - grossDiscount; }
};

// "Item Count: 2   Total QTY: 5.00", then "   Total Item Discount: 30.00" when there is one.
QString TotalsLine(const Totals& t);

}  // namespace tarn::cashier
