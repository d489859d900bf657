#pragma once
// The sale screen's item search over the three libraries (laboratory, radiology, other
// charges), shared so every screen that lists items finds the same ones.

#include <QString>
#include <vector>

namespace tarn::search {

struct ItemRow {
    QString codes;        // "L", "R" or "O" + the six-digit code
    QString description;  // also the grid's first column
    QString typedesc;     // also the grid's second column; "PACKAGE" marks a service package
    bool phic = false;
};

// Active items with an income account whose description or type contains the text, in any
// case of any letter and either spelling of an accent, ordered by description (then code).
// The text is cleaned as typed text is (CleanText); an empty or blank text lists every
// active item. Throws db::DbError when the library cannot be read.
std::vector<ItemRow> SearchItems(const QString& typed);

}  // namespace tarn::search
