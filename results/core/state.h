#pragma once
// The result program's own state beside the shared globals (framework/globals.h): the area it
// was started for, the result kind the editor works on, which copy of the branch data it
// reads, the working date and the signatories printed under a result.

#include <QDate>
#include <QString>
#include <array>

namespace tarn::results {

// ResultKind: the editor's result area.
enum Kind { KindNone = 0, KindXray = 1, KindUltrasound = 2, KindEcho = 3, KindLab = 4, KindCtEcg = 5, KindMammogram = 6 };

// DataLocation: which copies of the branch data answer.
enum Location { LocNone = 0, LocOffline = 1, LocLocal = 2, LocBoth = 3 };
// ServerInUse: the copy the editor works on.
enum Server { ServerNone = 0, ServerOffline = 1, ServerLocal = 2 };

struct ResultState {
    int StartArg = 0;  // 2 laboratory, 3 radiology
    int ResultKind = KindNone;
    int DataLocation = LocNone;
    int ServerInUse = ServerNone;
    int ResOptMode = 0;
    QDate WorkDate;
    bool PowerUser = false;
    std::array<bool, 12> UserRights{};  // one per menu place; only 7, 8 and 9 are ever set
    QString VersionText;

    // Signatories
    QString PathologistName = QStringLiteral(" ");
    QString PathologistTitle;
    QString PathologistLicNo;
    QString MedtechName = QStringLiteral(" ");
    QString MedtechTitle;
    QString MedtechLicNo;
    QString MedtechHivCertNo;
    QString MedtechHivCertExp;  // "mm/dd/yyyy"

    bool laboratory() const { return StartArg == 2; }
};

ResultState& RS();
void ResetResultState();

}  // namespace tarn::results
