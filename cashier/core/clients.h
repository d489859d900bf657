#pragma once
// Client records: the account number rule, the ID picture's place, a client as a screen
// showed him, and deleting a client.

#include "platform/asshown.h"
#include "platform/result.h"

#include <QString>
#include <optional>

namespace tarn::cashier {

// A client account number as the system makes them: one letter and six digits.
bool ValidAccountNumber(const QString& accno);
// ServerPath + IDPics + accno + ".jpg"; empty for anything that is not an account number.
QString IdPicturePath(const QString& accno);

// What tells a client as a screen showed him: his number and names. With his Patient row's id
// they are what an action on him checks: another workstation may have deleted him and given his
// number to a new client, or renamed or renumbered him.
const QStringList& ClientShownColumns();

// A client a list showed (his number and names, maybe from the workstation's copy) read again
// from the server.
struct ClientNow {
    std::optional<db::AsShown> row;  // his Patient row, still as the list showed him
    // Changed: his row holds other names or another number now; Gone: his row is no longer
    // there, whatever client took its row id or his number since.
    db::AsShown::State state = db::AsShown::State::Same;
    QString problem;  // the server could not be read (the file and why)
};
// His Patient row as the list read it (`rowid`, with the mark of the read `read`; no row id: the
// row the number names now) compared with the number and names it showed.
ClientNow ReadClientAsShown(qint64 rowid, const db::ReadMark& read, const QStringList& shown);
// The client the number names now, as he is now; nothing when none does.
Result<std::optional<db::AsShown>> ReadClientAsShown(const QString& accno);
// The same on a connection the caller holds on the client file (a read throws DbError).
std::optional<db::AsShown> ReadClientAsShown(db::Connection& c, const QString& accno);
// What the user reads when an action on a client he was shown is refused; `name` as shown.
QString ClientNotAsShownText(db::AsShown::State state, const QString& name);

enum class DeleteOutcome { NotTemporary, InUse, Deleted, Failed };

// The files a client change touches, taken when the store is made.
struct ClientFiles {
    QString mainData;  // the patient rows
    QString mainAcct;  // the client's subsidiary id
    QString book{};    // the books that name clients (read by the delete's in-use check)
    static ClientFiles FromGlobals();
};

class ClientStore {
public:
    explicit ClientStore(ClientFiles files = ClientFiles::FromGlobals());
    // Removes a temporary ("T") client that nothing uses: the client's row and subsidiary id
    // in one write, then the ID picture. Whether anything uses him is read inside that write,
    // which holds the books too: a sale another workstation records while the delete waits
    // for a lock is seen, and none is recorded for him once the write has begun.
    DeleteOutcome remove(const QString& accno) const;
    // The same for the client a screen showed: inside the write his row must still be as
    // shown, or nothing is removed and `stale` says why.
    struct ShownDelete {
        DeleteOutcome outcome = DeleteOutcome::Failed;
        db::AsShown::State stale = db::AsShown::State::Same;
    };
    ShownDelete removeShown(const db::AsShown& client) const;

private:
    ShownDelete removeRow(const QString& accno, const db::AsShown* shown) const;
    ClientFiles files_;
};

}  // namespace tarn::cashier
