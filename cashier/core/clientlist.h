#pragma once
// The lists of the client and company chooser: the recorded clients, copied to the
// workstation's pos.mdb with the clients that have clinic orders marked, and the companies
// and insurers a charge may be billed to.

#include "platform/result.h"

#include <QString>
#include <vector>

namespace tarn::cashier {

inline const QString kOrdersMarker = QStringLiteral("<Click Button>");

struct ClientRow {
    QString accno;
    QString nems;      // last, first middle [ - senior number]
    QString landline;  // requesting doctor or company
    QString nems2;     // last, first (middle): the display name
    QString caseno;    // the orders marker, or empty
};

struct CompanyRow {
    QString code;
    QString nems;  // description
};

// The local copy (PutClients): every client of the branch, orders marked. A failed rebuild
// leaves the old copy. The failures of these lists are logged and told (the file and the
// reason).
Result<> PutClients();
// The path of the local copy.
QString LocalClientsDb();

// Clients whose name, in either form, begins with the cleaned text; every client for an empty
// text. Ordered by nems.
Result<std::vector<ClientRow>> ClientRows(const QString& text);
// Companies and insurers not hidden whose name begins with the cleaned text.
Result<std::vector<CompanyRow>> CompanyRows(const QString& text);

// True when the client has clinic payment orders.
Result<bool> HasOrders(const QString& accountNo);

}  // namespace tarn::cashier
