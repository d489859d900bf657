#pragma once
// The branches of xCorp in the system file: the list a branch chooser offers and the check
// every login makes before it accepts a branch (a chooser that cannot read the table offers a
// placeholder code, which no login may take for a branch).

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tarn {

// The codes of xCorp in code order; "DEMO" (any case) only when showDemo. Fails when the
// system file cannot be read.
Result<QStringList> ReadBranchCodes(const QString& systemDb, bool showDemo);
// Whether the code is a branch of xCorp (case ignored). Fails when the system file cannot be
// read (then no login may take the code for a branch).
Result<bool> BranchExists(const QString& systemDb, const QString& code);

}  // namespace tarn
