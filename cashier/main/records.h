#pragma once
// The client record panel and the record buttons without their window: the client's
// fields and picture, the last check-up, deleting a client, and cancelling or activating
// the receipt or invoice the viewer shows.

#include <QDate>
#include <QString>
#include <array>

namespace tarn::cashier {

// Field captions of the record panel, index as the panel's labels.
QString ClientFieldTitle(int i);

struct ClientView {
    bool found = false;
    std::array<QString, 19> field;  // PLab(0..18)
    QString sex;
    QString picturePath;  // the client's ID picture when the file exists, else empty
    bool malePicture = true;  // the built-in picture to show without one
};

// Fills the client fields, the picture and the last check-up for one client.
ClientView ShowRecords(const QString& accno);
// Fields 14..18 from the client's latest clinic stay.
void GetRoomData(const QString& accno, ClientView& v);

// "5 Days old", "1 Month old", "34 years old" from GetAgeText.
QString AgeWords(const QString& ageText);
// Street, barangay, town and province joined with ", ", without a comma at the end.
QString AddressText(const QString& street, const QString& barangay, const QString& town, const QString& province);

// A client account number as the system makes them: one letter and six digits.
bool ValidAccountNumber(const QString& accno);
// ServerPath + IDPics + accno + ".jpg"; empty for anything that is not an account number.
QString IdPicturePath(const QString& accno);

// ---- Client delete (record button 1 on a client) ----
QString DeleteClientQuestion(const QString& name);
QString DeleteSecretaryMessage(const QString& name);
QString DeleteInUseMessage(const QString& name);
enum class DeleteOutcome { NotTemporary, InUse, Deleted, Failed };
// Removes the client's row, subsidiary id and picture, all or nothing for the two rows.
DeleteOutcome DeleteClient(const QString& accno);

// ---- Receipt cancel / activate (record button 1 on a receipt) ----
struct ReceiptState {
    bool found = false;
    bool posted = false;
    bool cancelled = false;
};
ReceiptState ReadReceiptState(const QString& number);
// Cancels the receipt: unposts it first when asked, marks its lines cancelled and puts
// "CANCELLED - " in front of its explanation once. One transaction; false when it failed.
bool CancelReceipt(const QString& number, bool unpostFirst, QString* error = nullptr);
// Activates a cancelled receipt: posted again, not cancelled, the "CANCELLED - " prefix
// removed when it is there. One transaction.
bool ActivateReceipt(const QString& number, QString* error = nullptr);

// ---- Invoice cancel / activate ----
// The invoice keeps its own date and time; post false cancels, true activates.
bool SetInvoiceState(const QString& number, const QString& storedDate, bool post, QString* error = nullptr);

// Questions and notices of record button 1 on documents.
QString ReceiptNotAuthorizedMessage(const QString& number);
QString InvoiceNotAuthorizedMessage(const QString& number);
QString CancelPostedReceiptQuestion(const QString& number, const QString& date, const QString& title);
QString ActivateReceiptQuestion(const QString& number, const QString& date, const QString& title);
QString CancelReceiptQuestion(const QString& number, const QString& date, const QString& title);
QString CancelInvoiceQuestion(const QString& number, const QString& date, const QString& title);
QString ActivateInvoiceQuestion(const QString& number, const QString& title);
// The payor part of a document title (" NAME   - OR0000012").
QString PayorOfTitle(const QString& title);

// Hint of record button i (0..4) in search mode; n the shown document's seven digits.
QString RecordButtonHint(int button, int mode, const QString& n, bool cancelled);

QString NoAccessWarning();
QString NoRateAddWarning(const QString& user);

}  // namespace tarn::cashier
