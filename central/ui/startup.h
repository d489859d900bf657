#pragma once
// The control module's start: the mode from the command line, one running copy per program
// folder, the scratch files, the look of its windows, the screens of the dispatcher's table
// and the main screen.

namespace tarn::central {

int RunCentral(int argc, char** argv);

}  // namespace tarn::central
