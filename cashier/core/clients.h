#pragma once
// Client records: the account number rule, the ID picture's place and deleting a client.

#include <QString>

namespace tarn::cashier {

// A client account number as the system makes them: one letter and six digits.
bool ValidAccountNumber(const QString& accno);
// ServerPath + IDPics + accno + ".jpg"; empty for anything that is not an account number.
QString IdPicturePath(const QString& accno);

enum class DeleteOutcome { NotTemporary, InUse, Deleted, Failed };

// The files a client change touches, taken when the store is made.
struct ClientFiles {
    QString mainData;  // the patient rows
    QString mainAcct;  // the client's subsidiary id
    static ClientFiles FromGlobals();
};

class ClientStore {
public:
    explicit ClientStore(ClientFiles files = ClientFiles::FromGlobals());
    // Removes a temporary ("T") client that nothing uses: the client's row and subsidiary id
    // in one write, then the ID picture.
    DeleteOutcome remove(const QString& accno) const;

private:
    ClientFiles files_;
};

}  // namespace tarn::cashier
