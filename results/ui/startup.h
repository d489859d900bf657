#pragma once
// The result program's start: exactly "2" (laboratory) or "3" (radiology), one running copy
// per program folder, a server folder set, the scratch files, the main window.

namespace tarn::results {

int RunMorvast(int argc, char** argv);

}  // namespace tarn::results
