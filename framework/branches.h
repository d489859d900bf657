#pragma once
// The branches of xCorp in the system file: the list a branch chooser offers and the check
// every login makes before it accepts a branch (a chooser that cannot read the table offers a
// placeholder code, which no login may take for a branch).

#include <QString>
#include <QStringList>

namespace tarn {

// The codes of xCorp in code order; "DEMO" (any case) only when showDemo. Throws db::DbError.
QStringList ReadBranchCodes(const QString& systemDb, bool showDemo);
// Whether the code is a branch of xCorp (case ignored). Throws db::DbError.
bool BranchExists(const QString& systemDb, const QString& code);

}  // namespace tarn
