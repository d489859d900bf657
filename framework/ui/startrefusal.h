#pragma once
// Telling the user why a program does not start.
#include "framework/startup.h"

namespace tarn::ui {

// A warning box with the refusal's text (also written to stderr, for a start from a terminal).
void ShowStartRefusal(const startup::Begin& start);

}  // namespace tarn::ui
