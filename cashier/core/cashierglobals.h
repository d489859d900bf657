#pragma once
// The cashier's own hand-over values between its screens, beside the framework's globals.
// Screens set them before showing a modal screen and read them after it closes.

#include "platform/asshown.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace tarn::cashier {

struct CashierGlobals {
    // Sale screen
    int PosMode = 0;
    QString PosReference;
    QString CurrentClientNo;
    QString CurrentClientName;
    // The client CurrentClientNo names as the chooser showed him (his Patient row, number and
    // names): the sale and the client editor act on that row, whatever has the number by then.
    // None when the screen that chose him handed none over.
    std::optional<db::AsShown> CurrentClientShown;
    QString CurrentReferrer;
    bool CurrentSenior = false;
    bool HasClinicOrders = false;
    int PosNextAction = 0;
    // The client's clinic stay as the main screen's record panel knew it; the chooser empties it
    QString CurrentCaseNo;
    QString CurrentRoomCode;
    QString CurrentRoomDesc;
    bool CurrentDischarged = false;

    // Client and company chooser
    QString PosSearch;
    QString ChargeMode;    // empty: recorded clients; "1ORDERCHARGE1": companies
    QString ChargeToName;  // back: company code, "1ORDERCHARGE1" (charge the client) or "1CANCEL1"
    // The company ChargeMode names as the chooser showed it (its xChargeTo row): the charge
    // checks that it is still that company. None when no company was chosen.
    std::optional<db::AsShown> ChargeToShown;

    // Client record editor
    int AddMode = 0;  // -1 add, 0 edit
    QString SavedClientName;
    QString SavedClientNo;  // the number of the client saved last (the main screen shows it)
    bool FromMainScreen = false;

    // The document the search bar shows, handed to the record panel and the viewer
    QString ShownDocNo;
    QString ShownDocDate;
    QString ShownDocExplanation;
    QString ShownDocCaseNo;
    QString ReferralCode;
    QString ReferralName;

    // Login
    QString ReceivableAccount;  // empty blocks charging

    // Reports screen date range
    QDate ReportDateFrom;
    QDate ReportDateTo;

    // Main screen: set at start-up and read by the screens it opens
    QString VersionText;          // "v1.0", ".rev" only when not 0
    bool DirectORCI = true;       // Options\DirectORCI: slips are printed after a posting
    QDate TransactionDate;
    bool MatrixPicVisible = true; // the information area is shown
    // Per menu slot 0..10: 0 the icon stands in the top strip, -1 in the side menu.
    std::array<int, 11> MenuPlacement{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

CashierGlobals& CG();
void ResetCashierGlobals();

}  // namespace tarn::cashier
