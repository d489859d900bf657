#pragma once
// Telling the user why a program does not start, and that its menu program did not.
#include "framework/startup.h"

#include <functional>

class QWidget;

namespace tarn::ui {

// A warning box with the refusal's text (also written to stderr, for a start from a terminal).
void ShowStartRefusal(const startup::Begin& start);

// Quitting: starts the menu program (StartMenuProgram, framework/globals.h) with start; when it
// could not start, a warning box says so before the program ends.
void StartMenuProgramOrSay(const std::function<bool(const QString& program)>& start, QWidget* parent);

}  // namespace tarn::ui
