#pragma once
// Where the running program lives. The program folder is the executable's folder; tests
// point it at a temporary folder.
#include <QString>

namespace tarn::os {

QString ProgramDir();                      // no trailing separator
void SetProgramDir(const QString& dir);    // tests and tools; empty restores the default
QString DummyDir();                        // ProgramDir() + "/Dummy/"
// The folder above the program folder, with a trailing separator.
QString ParentDirOf(const QString& programDir);
QString ComputerName();
QString LoginName();

}  // namespace tarn::os
