#include "globals.h"

#include "platform/os.h"
#include "platform/settings.h"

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
    g_globals = Globals();
}

void SetStartPaths()
{
    Globals& g = G();
    g.ServerPath = settings::GetSetting(QStringLiteral("ServerPath"), QStringLiteral("Value"), QString());
    g.ParentDir = os::ParentDirOf(os::ProgramDir());
    g.SystemDb = g.ServerPath + rel::SystemDb;
    g.ChatDb = g.ServerPath + rel::ChatDb;
    g.TutorialDb = g.ServerPath + rel::TutorialDb;
}

bool SetDataPaths()
{
    Globals& g = G();
    g.SystemDb = g.ServerPath + rel::SystemDb;
    if (!QFileInfo(g.SystemDb).isFile())
        return false;
    g.LabResDb = g.ServerPath + rel::Branch + QStringLiteral("tarnlabres.mdb");
    if (!QFileInfo(g.LabResDb).isFile())
        return false;
    const QString b = g.ServerPath + rel::Branch;
    const QString k = g.ServerPath + rel::Books;
    g.MainAcctDb = b + QStringLiteral("mainacct.mdb");
    g.TarnFileDb = b + QStringLiteral("tarnfile.mdb");
    g.MainDataDb = b + QStringLiteral("maindata.mdb");
    g.TarnChargeDb = b + QStringLiteral("tarncharge.mdb");
    g.TarnPackDb = b + QStringLiteral("tarnpack.mdb");
    g.XrayResDb = b + QStringLiteral("tarnxrayres.mdb");
    g.UltResDb = b + QStringLiteral("tarnultres.mdb");
    g.EchoResDb = b + QStringLiteral("tarn2dres.mdb");
    g.CtResDb = b + QStringLiteral("tarnctres.mdb");
    g.MamResDb = b + QStringLiteral("tarnmamres.mdb");
    g.CashierDb = k + QStringLiteral("Cashier.mdb");
    g.BookDb = k + QStringLiteral("book.mdb");
    g.LabInvDb = k + QStringLiteral("labinv.mdb");
    g.RadInvDb = k + QStringLiteral("radinv.mdb");
    g.Temp3Db = os::DummyDir() + QStringLiteral("temp3.mdb");
    return true;
}

QString ResultDbPath(int kind)
{
    const Globals& g = G();
    switch (kind) {
    case 1: return g.XrayResDb;
    case 2: return g.UltResDb;
    case 3: return g.EchoResDb;
    case 4: return g.LabResDb;
    case 5: return g.CtResDb;
    case 6: return g.MamResDb;
    default: return {};
    }
}

QStringList ResultDbsInSearchOrder()
{
    const Globals& g = G();
    return {g.LabResDb, g.XrayResDb, g.UltResDb, g.EchoResDb, g.CtResDb, g.MamResDb};
}

}  // namespace tarn
