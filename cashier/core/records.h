#pragma once
// The client record panel and the record buttons without their window: the client's
// fields and picture, the last check-up, and the questions and notices of the record
// buttons. The writes themselves are the engine's (cashier/core: ClientStore, DocumentStore).

#include "cashier/core/clients.h"
#include "cashier/core/documents.h"
#include "framework/docno.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace tarn::cashier {

// Field captions of the record panel, index as the panel's labels.
QString ClientFieldTitle(int i);

struct ClientView {
    bool found = false;
    std::array<QString, 19> field;  // PLab(0..18)
    QString sex;
    QString picturePath;  // the client's ID picture when the file exists, else empty
    bool malePicture = true;  // the built-in picture to show without one
    QString problem;  // the record could not be read (the file and why): nothing of it is shown
    // The client's Patient row with his number and names as shown (ClientShownColumns): what
    // the record buttons act on and hand over, whatever client has the number by then.
    std::optional<db::AsShown> row;
    // Read again from a row shown before: whether it was still as shown then.
    db::AsShown::State stale = db::AsShown::State::Same;
};

// Fills the client fields, the picture and the last check-up for one client. A file that
// cannot be read is a problem, never an unknown client or an empty history.
ClientView ShowRecords(const QString& accno);
// The client a panel showed, read again by his row: `stale` says whether he is still as shown,
// and the view shows him as he is now (not found when his row is gone).
ClientView ShowRecords(const db::AsShown& shown);
// Fields 14..18 from the client's latest clinic stay; problem when it cannot be read.
void GetRoomData(const QString& accno, ClientView& v);

// "5 Days old", "1 Month old", "34 years old" from GetAgeText.
QString AgeWords(const QString& ageText);
// Street, barangay, town and province joined with ", ", without a comma at the end.
QString AddressText(const QString& street, const QString& barangay, const QString& town, const QString& province);


// ---- Client delete (record button 1 on a client) ----
QString DeleteClientQuestion(const QString& name);
QString DeleteSecretaryMessage(const QString& name);
QString DeleteInUseMessage(const QString& name);

// Questions and notices of record button 1 on documents.
QString ReceiptNotAuthorizedMessage(const DocNo& number);
QString InvoiceNotAuthorizedMessage(const DocNo& number);
QString CancelPostedReceiptQuestion(const DocNo& number, const QString& date, const QString& title);
QString ActivateReceiptQuestion(const DocNo& number, const QString& date, const QString& title);
QString CancelReceiptQuestion(const DocNo& number, const QString& date, const QString& title);
QString CancelInvoiceQuestion(const DocNo& number, const QString& date, const QString& title);
QString ActivateInvoiceQuestion(const DocNo& number, const QString& title);
// The payor part of a document title (" NAME   - OR0000012").
QString PayorOfTitle(const QString& title);

// Hint of record button i (0..4) in search mode; n the shown document's seven digits.
QString RecordButtonHint(int button, int mode, const QString& n, bool cancelled);

QString NoAccessWarning();
QString NoRateAddWarning(const QString& user);

}  // namespace tarn::cashier
