#pragma once
// The program-wide state every screen shares: who is logged in, where the files are, and the
// values one screen hands to the next. One instance per program; tests reset it.

#include "framework/examkinds.h"
#include "framework/files.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace tarn {

// The access letters of the logged-in cashier, decoded.
struct CashierRights {
    bool AccessA = false;
    bool AccessB = false;
    bool AccessG = false;
    bool AccessGOnly = false;  // G without D: the restricted user
    bool AccessL = false;
    bool AccessN = false;
    bool PowerUser = false;    // letter O
};

// How many screens are open modally right now. Counted, not a flag: a box shown inside a
// modal screen would otherwise clear it on closing while the outer screen is still up, and
// the chat poll and the main screen would act as if nothing were open.
struct ModalCount {
    int depth = 0;
    explicit operator bool() const { return depth > 0; }
};

struct Globals {
    // Logged-in state
    QString CurrentUser;          // as typed, case kept
    QString CurrentUserFullName;
    QString BranchCode;
    QString BranchName;
    CashierRights UserRights;
    std::array<QString, 6> CompanyHeader;  // lines 1..5 used

    // Hand-over values of modal screens
    ModalCount ModalOpen;   // held by ModalScope (framework/ui) while a modal screen is up
    int MsgBoxAnswer = 0;   // 0 OK, 1 YES, 2 NO, 3 CANCEL
    int MenuChoice = -1;
    QString ChosenBranch;
    int SupervisorMode = -1;
    int TutorialNo = 0;
    QStringList MenuCaptions;
    QStringList SideMenuCaptions;

    // Inputs of the custom message box, filled by ShowMessage / ShowShortMessage.
    QString MsgBoxText;
    int MsgBoxLayout = 1;        // 1 one button, 2 two, 3 three
    int MsgBoxDefault = 1;       // button focused first
    std::array<QString, 4> MsgBoxCaptions;
    int MsgBoxButtonWidth = 2000;  // twips
    bool MsgBoxWide = false;
    bool MsgBoxKeepPictures = true;

    // Window behaviour options
    bool GlassyForm = true;
    bool FormAnimation = false;

    // Drag and slide state of the pop-up windows, in twips (15 to a pixel). One set serves
    // every window: only one slides at a time.
    bool Dragging = false;
    double DragX = 0;
    double DragY = 0;
    long SlideLeft = 0;
    long SlideTop = 0;
    long SlideTargetLeft = 0;
    int SlideStep = 2000;
    bool SlideOpening = true;
    bool SlideDone = false;
    bool SlideFromLeft = true;
    long WorkAreaTop = 0;  // below the main screen's header; 0 until the main screen sets it

    // Paths. Every server path is ServerPath followed by a relative path, nothing in between.
    QString ServerPath;
    QString ParentDir;
    QString SystemDb;
    QString ChatDb;
    QString TutorialDb;
    QString PrintDefDb;
    QString LabResDb;
    QString MainAcctDb;
    QString TarnFileDb;
    QString MainDataDb;
    QString TarnChargeDb;
    QString TarnPackDb;
    QString XrayResDb;
    QString UltResDb;
    QString EchoResDb;
    QString CtResDb;
    QString MamResDb;
    QString CashierDb;
    QString BookDb;
    QString LabInvDb;
    QString RadInvDb;
    QString Temp3Db;
    QString BasketDb;  // the sale basket (Dummy/basket.mdb)
};

Globals& G();
void ResetGlobals();

// Relative paths of the server tree, in the spelling used on disk (framework/files.h has
// every file).
namespace rel {
inline const QString SystemDb = files::Rel(files::Db::System);
inline const QString ChatDb = files::Rel(files::Db::Chat);
inline const QString TutorialDb = files::Rel(files::Db::Tutorial);
inline const QString PrintDefDb = files::Rel(files::Db::PrintDef);
inline const QString Branch = QLatin1String(files::kBranchDir);
inline const QString Books = QLatin1String(files::kBooksDir);
inline const QString IdPics = QLatin1String(files::kIdPicsDir);
}  // namespace rel

// Sets ServerPath from the settings store, and SystemDb, ChatDb, TutorialDb and ParentDir
// from it and the program folder (what every program's start-up does first).
void SetStartPaths();

// Builds the branch database paths. False when the system database or the laboratory
// result database is not found (the server folder does not answer).
bool SetDataPaths();
// The branch database paths from ServerPath, without looking at the files (a program with a
// server test of its own, as the control module's, checks first).
void FillDataPaths();

// The menu program every program starts when it quits: ParentDir/tollgate (tarnsetup writes
// one that starts the launcher).
inline constexpr char kMenuProgram[] = "tollgate";
QString MenuProgramPath();
// Starts the menu program with start (the program's starter: false when it could not start
// it). Fails with what the user is told when it is not there, cannot be run or did not start:
// the program ends all the same, and the user must know that no menu comes back.
Result<> StartMenuProgram(const std::function<bool(const QString& program)>& start);

// Result databases by result (client-copy) kind: 1 X-ray, 2 ultrasound, 3 2D echo,
// 4 laboratory, 5 ECG/CT scan, 6 mammogram. Empty for any other kind. (framework/examkinds.h
// maps every numbering.)
QString ResultDbPath(int kind);
// The six result databases in their search order: laboratory, X-ray, ultrasound, 2D echo,
// ECG/CT, mammogram.
QStringList ResultDbsInSearchOrder();

namespace files {
// The file's full path in this program: ServerPath + relative path, or the program's Dummy
// folder + name.
QString Path(Db id);
}  // namespace files

namespace exams {
// The result database of a kind as the path globals hold it (what the program, and a test,
// set), empty for other charges.
QString ResultDbPath(Exam e);
}  // namespace exams

}  // namespace tarn
