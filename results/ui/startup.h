#pragma once
// The result program's start: the shared start of every program (one running copy, scratch
// files, the server path check), exactly "2" (laboratory) or "3" (radiology), a server folder
// set, the main window.

namespace tarn::results {

int RunMorvast(int argc, char** argv);

}  // namespace tarn::results
