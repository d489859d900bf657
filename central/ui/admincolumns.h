#pragma once
// The columns of the administrator's library's grid, entry by entry: how each shows what its
// field stores, its width in the entry's layout table, and the chart of accounts' rows as the
// grid holds them.

#include "central/core/accounts.h"
#include "central/core/dbbrowser.h"
#include "central/core/gridlayout.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tarn::central {

// A column of the library's grid: how it shows what its field stores, and its place in the
// entry's layout table.
struct AdminColumn {
    enum class Shows { AsStored, Amount, YesNo, Field };
    Shows shows = Shows::AsStored;
    FieldKind field = FieldKind::Unknown;  // Shows::Field: the browsed file's field
    ColumnWidth width;
    bool hidden = false;
};

// How a column shows a stored value, and whether it is right-aligned.
QString AdminShownText(const AdminColumn& c, const QVariant& v);
bool AdminRightAligned(const AdminColumn& c);

// The chart of accounts, its whole view and its group views (which hide the code, the real
// account flag and the first group): a column, the captions and the fields in the grid's order.
AdminColumn AccountColumn(int c, bool group);
const QStringList& AccountCaptions();
const QStringList& AccountFields();
// An account as the grid's row texts hold it, and its values in the grid's order.
Account AccountOfTexts(const QStringList& t);
std::vector<QVariant> AccountValues(const Account& a);

// A browsed field by its kind.
AdminColumn BrowsedColumn(FieldKind kind);

}  // namespace tarn::central
