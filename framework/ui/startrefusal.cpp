#include "startrefusal.h"

#include "framework/ui/boxes.h"

#include <cstdio>

namespace tarn::ui {

void ShowStartRefusal(const startup::Begin& start)
{
    std::fprintf(stderr, "%s\n", qPrintable(start.message));
    boxes::Warning(start.message);
}

}  // namespace tarn::ui
