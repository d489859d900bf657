/*
 * Tells the user a start went wrong: a program's start refusal goes to stderr and to a warning
 * box, and a menu program that did not start gets a warning box over parent.
 */
#include "startrefusal.h"

#include "framework/globals.h"
#include "framework/ui/boxes.h"

#include <cstdio>

namespace tarn::ui {

void ShowStartRefusal(const startup::Begin& start)
{
    std::fprintf(stderr, "%s\n", qPrintable(start.message));
    boxes::Warning(start.message);
}

void StartMenuProgramOrSay(const std::function<bool(const QString& program)>& start, QWidget* parent)
{
    if (const Result<> started = StartMenuProgram(start); !started)
        boxes::Warning(started.error(), parent);
}

}  // namespace tarn::ui
