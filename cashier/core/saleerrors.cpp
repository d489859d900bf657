/*
 * Logs, under lcPos, a failed list read the screen goes past.
 */
#include "saleerrors.h"

#include "platform/log.h"

namespace tarn::cashier {

void LogAbsorbed(const char* what, const db::DbError& e)
{
    qCWarning(lcPos) << what << "could not be read:" << e.message << e.path;
}

}  // namespace tarn::cashier
