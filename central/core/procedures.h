#pragma once
// What the control module's screens share: the next code of a library table, whether a
// library code is still used by any transaction, the ledger text of an account, and the
// table of the control module's reports (the screens run them: reports.h).

#include "platform/db.h"

#include <QString>
#include <functional>
#include <optional>

namespace tarn::central {

// The next free code of a library table, kinds 7..14: 7 office items, 8 suppliers ("S"),
// 9 departments (prefix + seven digits), 10 laboratory, 11 radiology, 12 other charges
// (below the two top codes 999999 and 999998), 13 physicians ("D"), 14 HMOs and companies
// ("C"). Reads within the given write (tarnfile.mdb under alias "lib"), so the code is drawn
// under the write's lock. Empty for any other kind.
QString GetNextCode(db::WriteTx& tx, int kind, const QString& prefix = {});
// The table a kind numbers; empty for any other kind.
QString NextCodeTable(int kind);

// Draws the next code and stores the new row in one write on tarnFileDb: insert is called
// with the write and the code and adds the row (and whatever else belongs to it). The code
// columns carry a unique index, so two workstations can never store the same code. Returns
// the code stored; throws db::DbError when nothing was stored.
QString StoreWithNextCode(const QString& tarnFileDb, int kind, const QString& prefix,
                          const std::function<void(db::WriteTx&, const QString& code)>& insert);

// True when no transaction source of the kind holds the six-digit code: 1 laboratory,
// 2 radiology, 3 other charges, 4 office items; any other kind True at once. A source that
// cannot be read counts as "in use": nothing is deleted because a file was out of reach.
bool ItemNotUsed(const QString& code, int kind);

// "<account title> - <subsidiary name>", either part alone when the other is missing, empty
// when neither is found or the chart cannot be read.
QString GetAccountText(const QString& account, const QString& id);

// The control module's report table: report number 8..18 → template name and data file.
struct ReportEntry {
    QString templateName;  // looked up as Dummy/<name>.rpt
    QString dataFile;
};
std::optional<ReportEntry> CentralReport(int number);

}  // namespace tarn::central
