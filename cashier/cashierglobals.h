#pragma once
// The cashier's own hand-over values between its screens, beside the framework's globals.
// Screens set them before showing a modal screen and read them after it closes.

#include <QDate>
#include <QString>

namespace tarn::cashier {

struct CashierGlobals {
    // Sale screen
    int PosMode = 0;
    QString PosReference;
    QString CurrentClientNo;
    QString CurrentClientName;
    QString CurrentReferrer;
    bool CurrentSenior = false;
    bool HasClinicOrders = false;
    int PosNextAction = 0;

    // Client and company chooser
    QString PosSearch;
    QString ChargeMode;    // empty: recorded clients; "1ORDERCHARGE1": companies
    QString ChargeToName;  // back: company code, "1ORDERCHARGE1" (charge the client) or "1CANCEL1"

    // Client record editor
    int AddMode = 0;  // -1 add, 0 edit
    QString SavedClientName;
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
};

CashierGlobals& CG();
void ResetCashierGlobals();

}  // namespace tarn::cashier
