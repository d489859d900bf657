/*
 * Builds, once and on first use, the catalogue of every database file the system uses: its place,
 * relative path, schema, alias and the tables a live server file must have. The helpers server,
 * online and dummy each fill one File, looking up the required tables by schema name. All keeps
 * the list, and Of, Rel, Alias and PathIn index it by Db value. The list's order therefore carries
 * meaning: entry k must be the file whose Db value is k.
 */
#include "files.h"

#include <QHash>

namespace tarn::files {

namespace {

// The tables each kind of server file has had since the first version. A table a later version
// adds is not listed: an older file without it is only old, and the upgrade makes it.
QStringList tablesOf(const char* schema)
{
    // A static table built on the first call; a schema not listed here gets an empty list from
    // value().
    static const QHash<QString, QStringList> tables{
        {"tarnholt", {"xPhilhealth", "xPersonnel", "xCorp", "xMenu"}},
        {"chatter", {"chatz", "onlinez"}},
        {"tutorial", {"topicz", "contentz"}},
        {"printdef", {"resultdef"}},
        {"maindata", {"Patient", "ClinicRecords", "ClinicRooms", "ClinicDischarge", "patientphic", "patientadd",
                      "clinicdoctors", "cliniccharge"}},
        {"mainacct", {"fscodes", "idcodes"}},
        {"tarnfile", {"xLabCode", "xRadioCode", "xOtherCode", "xLabRate", "xRadioRate", "xOtherRate", "xRoomType",
                      "xDiscount", "xCards", "xChargeTo", "xChargeToType", "xDoctorType", "xDoctors", "xSuppliers",
                      "xDepartments", "xItemCode"}},
        {"tarnpack", {"packages"}},
        {"tarncharge", {"items"}},
        {"result", {"xControls", "xRecords", "xDetails", "yTemplate"}},
        {"tarnlabo", {"laboratory"}},
        {"tarnxray", {"xray"}},
        {"tarnmisc", {"miscellaneous"}},
        {"tarnmedi", {"medicine"}},
        {"book", {"officialreceipt", "arvoucher", "ledger", "cashinvoice", "cminvoice", "amvoucher", "cdvoucher",
                  "apvoucher", "glvoucher"}},
        {"itemledger", {"ledger"}},
        {"invent", {"ledger", "dr", "rts"}},
        {"poreq", {"podetails"}},
        {"orders", {"labs", "rads", "items"}},
        {"logger", {"logbook"}},
    };
    return tables.value(QLatin1String(schema));
}

// The path is the folder constant joined to the file name: Db::Book gives
// "DataServOff/BRANCH/Books/book.mdb".
File server(Db id, const char* dir, const char* name, const char* schema, const char* alias)
{
    return {id,
            Place::Server,
            QLatin1String(dir) + QLatin1String(name),
            QLatin1String(schema),
            QLatin1String(alias),
            tablesOf(schema)};
}

// Online files sit under kOnlineDir and share the result schema; their aliases ores1 to ores6 keep
// the numbering of res1 to res6, so the two sets never share an alias.
File online(Db id, const char* name, const char* schema, const char* alias)
{
    return {id,
            Place::Online,
            QLatin1String(kOnlineDir) + QLatin1String(name),
            QLatin1String(schema),
            QLatin1String(alias),
            tablesOf(schema)};
}

// A scratch file keeps only its file name as rel, takes its schema name as its alias and has no
// required tables; LocalTutorial is written out in full because its alias differs from its schema.
File dummy(Db id, const char* name, const char* schema)
{
    return {id, Place::Dummy, QLatin1String(name), QLatin1String(schema), QLatin1String(schema), {}};
}

std::vector<File> catalogue()
{
    // Entries are written in Db order, which Of relies on: a file added here must sit at the same
    // place as its value in the enum, or every later lookup shifts.
    const char* sys = kSystemDir;
    const char* br = kBranchDir;
    const char* bk = kBooksDir;
    // The result databases' aliases follow the posting's examination numbering (res1 the
    // laboratory … res6 the mammogram), so a posting attaches each under the name it uses.
    return {
        server(Db::System, sys, "tarnholt.mdb", "tarnholt", "sys"),
        server(Db::Chat, sys, "chatter.mdb", "chatter", "chat"),
        server(Db::Tutorial, sys, "tutorial.mdb", "tutorial", "tut"),
        server(Db::PrintDef, sys, "printdef.mdb", "printdef", "printdef"),
        server(Db::MainData, br, "maindata.mdb", "maindata", "main"),
        server(Db::MainAcct, br, "mainacct.mdb", "mainacct", "acct"),
        server(Db::Library, br, "tarnfile.mdb", "tarnfile", "lib"),
        server(Db::Packages, br, "tarnpack.mdb", "tarnpack", "pack"),
        server(Db::ClinicOrders, br, "tarncharge.mdb", "tarncharge", "charge"),
        server(Db::LabRes, br, "tarnlabres.mdb", "result", "res1"),
        server(Db::XrayRes, br, "tarnxrayres.mdb", "result", "res2"),
        server(Db::UltRes, br, "tarnultres.mdb", "result", "res3"),
        server(Db::EchoRes, br, "tarn2dres.mdb", "result", "res4"),
        server(Db::CtRes, br, "tarnctres.mdb", "result", "res5"),
        server(Db::MamRes, br, "tarnmamres.mdb", "result", "res6"),
        server(Db::Labo, br, "tarnlabo.mdb", "tarnlabo", "labo"),
        server(Db::Xray, br, "tarnxray.mdb", "tarnxray", "xray"),
        server(Db::Misc, br, "tarnmisc.mdb", "tarnmisc", "misc"),
        server(Db::Medi, br, "tarnmedi.mdb", "tarnmedi", "medi"),
        server(Db::Book, bk, "book.mdb", "book", "book"),
        server(Db::CashierLedger, bk, "Cashier.mdb", "itemledger", "cash"),
        server(Db::LabInv, bk, "labinv.mdb", "itemledger", "labinv"),
        server(Db::RadInv, bk, "radinv.mdb", "itemledger", "radinv"),
        server(Db::Invent, bk, "invent.mdb", "invent", "invent"),
        server(Db::PoReq, bk, "poreq.mdb", "poreq", "poreq"),
        server(Db::Orders, bk, "orders.mdb", "orders", "orders"),
        server(Db::Logger, bk, "logger.mdb", "logger", "logger"),
        online(Db::OnlineLibrary, "tarnfile.mdb", "tarnfile", "olib"),
        online(Db::OnlineLabRes, "tarnlabres.mdb", "result", "ores1"),
        online(Db::OnlineXrayRes, "tarnxrayres.mdb", "result", "ores2"),
        online(Db::OnlineUltRes, "tarnultres.mdb", "result", "ores3"),
        online(Db::OnlineEchoRes, "tarn2dres.mdb", "result", "ores4"),
        online(Db::OnlineCtRes, "tarnctres.mdb", "result", "ores5"),
        online(Db::OnlineMamRes, "tarnmamres.mdb", "result", "ores6"),
        dummy(Db::Temp1, "temp1.mdb", "temp1"),
        dummy(Db::Temp2, "temp2.mdb", "temp2"),
        dummy(Db::Temp3, "temp3.mdb", "temp3"),
        dummy(Db::Temp6, "temp6.mdb", "temp6"),
        dummy(Db::Temp7, "temp7.mdb", "temp7"),
        dummy(Db::Rep, "rep.mdb", "rep"),
        dummy(Db::Pos, "pos.mdb", "pos"),
        dummy(Db::Pos3, "pos3.mdb", "pos3"),
        dummy(Db::Pos5, "pos5.mdb", "pos5"),
        {Db::LocalTutorial, Place::Dummy, QStringLiteral("tutorial.mdb"), QStringLiteral("tutorial"),
         QStringLiteral("ltut"), {}},
        dummy(Db::Basket, "basket.mdb", "basket"),
    };
}

}  // namespace

const std::vector<File>& All()
{
    // A function-local static: the catalogue is built on the first call, and the same vector is
    // returned afterwards.
    static const std::vector<File> all = catalogue();
    return all;
}

const File& Of(Db id)
{
    // Indexes by the enum's value, so it relies on the catalogue holding an entry for every Db, in
    // enum order.
    return All()[static_cast<size_t>(id)];
}

QString Rel(Db id)
{
    return Of(id).rel;
}

QString Alias(Db id)
{
    return Of(id).alias;
}

QString PathIn(const QString& serverDir, Db id)
{
    // serverDir must end with '/': PathIn("/srv/", Db::System) gives "/srv/Tarnholt/tarnholt.mdb".
    return serverDir + Rel(id);
}

}  // namespace tarn::files
