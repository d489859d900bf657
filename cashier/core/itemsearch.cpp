#include "itemsearch.h"

#include "cashier/core/saleerrors.h"
#include "framework/itemsearch.h"
#include "platform/readfailure.h"

namespace tarn::cashier {

Result<std::vector<ItemHit>> SearchItems(const QString& text)
{
    // The shared search (folded keys: every letter's case, either spelling of an accent).
    return ReadOrFail("item search", [&] {
        std::vector<ItemHit> out;
        for (const search::ItemRow& r : search::SearchItems(text))
            out.push_back({r.codes, r.description, r.typedesc});
        return out;
    });
}

}  // namespace tarn::cashier
