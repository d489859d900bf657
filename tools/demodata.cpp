#include "serversetup.h"

namespace tarn::setup {

void AddDemoData(const QString& serverDir)
{
    (void)serverDir;
}

}  // namespace tarn::setup
