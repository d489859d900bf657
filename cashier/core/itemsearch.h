#pragma once
// The sale's item search: one list over the laboratory, radiology and other-charge libraries,
// narrowed as the cashier types. Only active items with an income account are offered.

#include "platform/result.h"

#include <QString>
#include <vector>

namespace tarn::cashier {

struct ItemHit {
    QString codes;        // "L", "R" or "O" + the six-digit library code
    QString description;  // desc1
    QString typedesc;     // desc2; "PACKAGE" marks a service package
};

// Items whose description or type contains the text (cleaned as typed text is, any case,
// taken literally: "%" and "_" are no wildcards), by description. An empty or blank text lists
// every item. A library that cannot be read is logged and told (the file and the reason).
Result<std::vector<ItemHit>> SearchItems(const QString& text);

}  // namespace tarn::cashier
