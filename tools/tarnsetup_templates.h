#pragma once
// The result program's installation data: the standard result templates (the withadd tables
// of a workstation's pos.mdb for radiology and pos5.mdb for the laboratory) and the report
// definitions of printdef.mdb that name the form printing each laboratory template.

#include <QString>

namespace tarn::setup {

// Fills every empty withadd table of the workstation's Dummy folder with its standard rows;
// a table that has rows (a clinic's own edits) is left alone.
void InstallResultTemplates(const QString& dummyDir);

// Brings a workstation made by an earlier version up to this one: its Dummy files get the
// tables and columns added since, the report forms it lacks (forms it has are kept), the
// standard result templates its template tables lack (InstallResultTemplates), the launcher in
// its place beside branch.txt (PlaceLauncher, from programsFrom when it has none) and the menu
// program when it has none (InstallMenuProgram). Refuses a folder that is no workstation.
// Returns what is still missing for a person to put right (no launcher); empty when nothing is.
QString UpgradeWorkstation(const QString& wsDir, const QString& programsFrom = {});

// Adds the report definitions of the standard laboratory templates (static and dynamic entry)
// that the server's printdef.mdb does not have yet.
void AddResultDefinitions(const QString& serverDir);

}  // namespace tarn::setup
