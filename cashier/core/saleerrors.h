#pragma once
// The sale's data logic reads a few lists whose failure only leaves a list empty or a rate at
// 0 (the screen goes on); such a failure is logged (tarn.pos), never dropped unseen.

#include "platform/db.h"
#include "platform/readfailure.h"
#include "platform/result.h"

#include <type_traits>

namespace tarn::cashier {

void LogAbsorbed(const char* what, const db::DbError& e);

// Runs a read that throws db::DbError and gives what it returns; a failure is logged under what
// and becomes the screen's "could not be read" text.
template <class Read>
auto ReadOrFail(const char* what, Read&& read) -> Result<std::invoke_result_t<Read>>
{
    try {
        return read();
    } catch (const db::DbError& e) {
        LogAbsorbed(what, e);
        return Fail(db::CannotReadText(e));
    }
}

}  // namespace tarn::cashier
