#pragma once
// The one catalogue of the system's database files: for each its place, its path, the schema
// it is made from and the alias a write attaches it under. The path globals (G().BookDb …),
// the schema's file lists, the set-up tool and the tests all take their spellings from here.

#include <QString>
#include <QStringList>
#include <vector>

namespace tarn::files {

enum class Db {
    // The system folder of the server ("Tarnholt/").
    System, Chat, Tutorial, PrintDef,
    // The branch folder ("DataServOff/BRANCH/"). The folder name is literal: choosing
    // another branch never changes a path.
    MainData, MainAcct, Library, Packages, ClinicOrders,
    LabRes, XrayRes, UltRes, EchoRes, CtRes, MamRes,
    Labo, Xray, Misc, Medi,
    // The books ("DataServOff/BRANCH/Books/").
    Book, CashierLedger, LabInv, RadInv, Invent, PoReq, Orders, Logger,
    // The online copy the result program may read ("DataServ/BRANCH/").
    OnlineLibrary, OnlineLabRes, OnlineXrayRes, OnlineUltRes, OnlineEchoRes, OnlineCtRes, OnlineMamRes,
    // The scratch files of a program's Dummy folder.
    Temp1, Temp2, Temp3, Temp6, Temp7, Rep, Pos, Pos3, Pos5, LocalTutorial,
    // The cashier's sale basket, a file of its own (the package maker uses temp3's table).
    Basket,
};

enum class Place {
    Server,  // under the server folder (ServerPath)
    Online,  // under the server folder, the result program's online copy
    Dummy,   // in the program's Dummy folder
};

struct File {
    Db id;
    Place place;
    QString rel;     // relative to the server folder, or the file name inside Dummy
    QString schema;  // the framework/schema/*.sql it is made from
    QString alias;   // the name a write attaches it under ({alias}.table in SQL)
    // The tables every version of a server file has had: a live file without one of them is
    // damaged (emptied, or another file in its place), not old, and making them anew would
    // pass it off as a file without rows. Empty for the scratch files, which are made anew.
    QStringList tables;
};

// Every file, in the order above.
const std::vector<File>& All();
const File& Of(Db id);
QString Rel(Db id);
QString Alias(Db id);
// The file under a server folder (ends with '/'). The path in this program's own server
// folder or Dummy folder, files::Path, is in framework/globals.h beside the server path it reads.
QString PathIn(const QString& serverDir, Db id);

// Folders of the server tree, relative to it.
inline constexpr const char* kSystemDir = "Tarnholt/";
inline constexpr const char* kBranchDir = "DataServOff/BRANCH/";
inline constexpr const char* kBooksDir = "DataServOff/BRANCH/Books/";
inline constexpr const char* kOnlineDir = "DataServ/BRANCH/";
inline constexpr const char* kIdPicsDir = "DataServOff/BRANCH/IDPics/";

// The workstation's branch code, one line in the folder above the programs' (ParentDir).
inline constexpr const char* kBranchFile = "branch.txt";

}  // namespace tarn::files
