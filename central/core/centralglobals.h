#pragma once
// The control module's own shared state beside the framework's Globals: the start-up mode,
// the rights flags 1..25, which icons are offered, the hand-over values of its screens and
// the branch paths its login sets.

#include <QString>
#include <array>

namespace tarn::central {

struct CentralGlobals {
    int Mode = 0;                       // 1 inventory, 2 data library, 3 administration
    std::array<bool, 26> UserRights{};  // 1..16 the letters A..P, 17..25 the master account only
    std::array<bool, 25> MenuEnabled{};
    int LibraryMode = 0;                // 1 laboratory, 2 radiology, 3 other charges
    int UploaderMode = 0;
    QString VersionText;
    bool MasterLoggedIn = false;

    // Branch paths of the control module (the framework's Globals hold the shared ones).
    QString AcctDb;
    QString TarnMediDb;
    QString TarnLaboDb;
    QString TarnXrayDb;
    QString TarnMiscDb;
    QString InventDb;
    QString PoReqDb;
    QString OrdersDb;
    QString LoggerDb;
    QString Temp2Db;
};

CentralGlobals& CG();
void ResetCentralGlobals();

}  // namespace tarn::central
