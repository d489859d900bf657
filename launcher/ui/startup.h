#pragma once
// The launcher's start-up with its windows: one running copy, the binding and the check pass
// asked through the standard boxes, then the menu window.

namespace tarn::launcher {

int RunQuayside(int argc, char** argv);

}  // namespace tarn::launcher
