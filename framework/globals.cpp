/*
 * Holds the program's single Globals record and fills its database paths from the files catalogue.
 * SetStartPaths must run first, since it reads the server folder that files::Path joins to every
 * server file. SetDataPaths then checks that the system and laboratory-result files exist before
 * FillDataPaths sets the rest. The result-path helpers and exams::ResultDbPath read these globals
 * rather than the catalogue, so they return whatever the program or a test last set there.
 */
#include "globals.h"

#include "platform/log.h"
#include "platform/os.h"
#include "framework/settingkeys.h"

#include <QDir>
#include <QFileInfo>

namespace tarn {

namespace {
Globals g_globals;
}

Globals& G()
{
    return g_globals;
}

void ResetGlobals()
{
    // Assigns a default-constructed record, replacing every path at once.
    g_globals = Globals();
}

void SetStartPaths()
{
    Globals& g = G();
    // Set before the paths below, which are built from it.
    g.ServerPath = keys::ServerPath.get();
    g.ParentDir = os::ParentDirOf(os::ProgramDir());
    g.SystemDb = files::Path(files::Db::System);
    g.ChatDb = files::Path(files::Db::Chat);
    g.TutorialDb = files::Path(files::Db::Tutorial);
}

bool SetDataPaths()
{
    using files::Db;
    Globals& g = G();
    g.SystemDb = files::Path(Db::System);
    // On a missing file it returns before FillDataPaths, leaving only SystemDb updated.
    if (!QFileInfo(g.SystemDb).isFile())
        return false;
    if (!QFileInfo(files::Path(Db::LabRes)).isFile())
        return false;
    FillDataPaths();
    return true;
}

void FillDataPaths()
{
    using files::Db;
    Globals& g = G();
    g.SystemDb = files::Path(Db::System);
    g.LabResDb = files::Path(Db::LabRes);
    g.MainAcctDb = files::Path(Db::MainAcct);
    g.TarnFileDb = files::Path(Db::Library);
    g.MainDataDb = files::Path(Db::MainData);
    g.TarnChargeDb = files::Path(Db::ClinicOrders);
    g.TarnPackDb = files::Path(Db::Packages);
    g.XrayResDb = files::Path(Db::XrayRes);
    g.UltResDb = files::Path(Db::UltRes);
    g.EchoResDb = files::Path(Db::EchoRes);
    g.CtResDb = files::Path(Db::CtRes);
    g.MamResDb = files::Path(Db::MamRes);
    g.CashierDb = files::Path(Db::CashierLedger);
    g.BookDb = files::Path(Db::Book);
    g.LabInvDb = files::Path(Db::LabInv);
    g.RadInvDb = files::Path(Db::RadInv);
    g.Temp3Db = files::Path(Db::Temp3);
    g.BasketDb = files::Path(Db::Basket);
}

QString MenuProgramPath()
{
    return G().ParentDir + QLatin1String(kMenuProgram);
}

Result<> StartMenuProgram(const std::function<bool(const QString& program)>& start)
{
    const QString menu = MenuProgramPath();
    const QFileInfo fi(menu);
    QString why;
    // The checks run in order and the first failing one gives the reason; start is called only
    // when the file exists and is an executable file.
    if (!fi.exists())
        why = QStringLiteral("It is not there.");
    else if (!fi.isFile() || !fi.isExecutable())
        why = QStringLiteral("It is not a program that can be run.");
    else if (!start(menu))
        why = QStringLiteral("It could not be started.");
    if (why.isEmpty())
        return Ok();
    qCWarning(lcFiles) << "menu program not started:" << menu << why;
    return Fail(QStringLiteral("The menu program could not be started:\n%1\n%2\n\nThe menu does not come back by "
                               "itself: start Quayside from the workstation folder. An administrator puts the menu "
                               "program back with tarnsetup upgrade.")
                    .arg(QDir::toNativeSeparators(menu), why));
}

QString ResultDbPath(int kind)
{
    // Takes a client-copy number: 0 or an unknown one gives None and so an empty path.
    return exams::ResultDbPath(exams::OfClientCopyKind(kind));
}

QStringList ResultDbsInSearchOrder()
{
    QStringList out;
    for (exams::Exam e : exams::kResultOrder)
        out << exams::ResultDbPath(e);
    return out;
}

QString files::Path(Db id)
{
    const File& f = Of(id);
    // ServerPath is read at each call, so a path follows any change to it; scratch files go to the
    // Dummy folder instead.
    return f.place == Place::Dummy ? os::DummyDir() + f.rel : G().ServerPath + f.rel;
}

QString exams::ResultDbPath(Exam e)
{
    // The path globals, not the catalogue: they are what the program (and a test) set.
    const Globals& g = G();
    switch (e) {
    case Exam::Laboratory: return g.LabResDb;
    case Exam::Xray: return g.XrayResDb;
    case Exam::Ultrasound: return g.UltResDb;
    case Exam::Echo: return g.EchoResDb;
    case Exam::CtEcg: return g.CtResDb;
    case Exam::Mammogram:
    case Exam::OtherRadiology: return g.MamResDb;
    case Exam::None: return {};
    }
    return {};
}

}  // namespace tarn
