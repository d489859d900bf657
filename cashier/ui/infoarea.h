#pragma once
// The cashier's information area: the shared texts (framework/infoarea.h) with the cashier's
// own mission and vision, and the help file.

#include "framework/infoarea.h"

#include <QString>

namespace tarn::cashier {

// The shared texts with the cashier's built-in mission and vision.
InfoTexts PutMissionVision(bool missionVision);

// The help file in the program folder, written there from the program when it is missing.
QString HelpFilePath();
inline const QString kHelpWindowTitle = QStringLiteral("Vantoro Help");
// Opens the help file with the desktop's viewer. False when it could not be opened.
bool OpenHelpFile();

}  // namespace tarn::cashier
