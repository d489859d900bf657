#include "cashier/core/reporttable.h"

#include "framework/files.h"

namespace tarn::cashier {

const std::vector<ReportEntry>& ReportTable()
{
    static const std::vector<ReportEntry> table = {
        {1, QStringLiteral("ordum.rpt"), files::Rel(files::Db::Temp3)},
        {2, QStringLiteral("dcpr.rpt"), files::Rel(files::Db::Temp3)},
        {16, QStringLiteral("dailypharm.rpt"), files::Rel(files::Db::Temp6)},
        {160, QStringLiteral("dailypharm2.rpt"), files::Rel(files::Db::Temp6)},
        {20, QStringLiteral("cashledge.rpt"), files::Rel(files::Db::Temp1)},
        {22, QStringLiteral("census2.rpt"), files::Rel(files::Db::Rep)},
        {23, QStringLiteral("testrep.rpt"), files::Rel(files::Db::Temp1)},
        {24, QStringLiteral("census1.rpt"), files::Rel(files::Db::Rep)},
        {26, QStringLiteral("census3.rpt"), files::Rel(files::Db::Rep)},
        {27, QStringLiteral("census4.rpt"), files::Rel(files::Db::Rep)},
        {30, QStringLiteral("census33.rpt"), files::Rel(files::Db::Rep)},
        {31, QStringLiteral("census11.rpt"), files::Rel(files::Db::Rep)},
    };
    return table;
}

std::optional<ReportEntry> ReportFor(int reportNumber)
{
    for (const ReportEntry& e : ReportTable())
        if (e.number == reportNumber)
            return e;
    return std::nullopt;
}

}  // namespace tarn::cashier
