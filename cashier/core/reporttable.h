#pragma once
// The cashier's reports by number: which template and which scratch data file in the program's
// Dummy folder each one reads. The report runner and the set-up both read it.

#include <QString>
#include <optional>
#include <vector>

namespace tarn::cashier {

// Report number -> template file and data file, both in the program's Dummy folder.
struct ReportEntry {
    int number = 0;
    QString templateFile;  // "ordum.rpt"
    QString dataFile;      // "temp3.mdb"
};
std::optional<ReportEntry> ReportFor(int reportNumber);
// Every report of the table, for set-up and tests.
const std::vector<ReportEntry>& ReportTable();

}  // namespace tarn::cashier
