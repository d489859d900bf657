#pragma once
// A column's width in the administrator's library grid, as the entry's layout table gives it:
// a fixed width in twips, or a share of what the fixed columns leave of the grid's width;
// neither: as wide as its texts. A column is never narrower than its texts.

namespace tarn::central {

struct ColumnWidth {
    int twips = 0;
    double share = 0;
    bool centred = false;
};

}  // namespace tarn::central
