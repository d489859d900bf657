#pragma once
// The sale's data logic reads a few lists whose failure only leaves a list empty or a rate at
// 0 (the screen goes on); such a failure is logged (tarn.pos), never dropped unseen.

#include "platform/db.h"

namespace tarn::cashier {

void LogAbsorbed(const char* what, const db::DbError& e);

}  // namespace tarn::cashier
