#pragma once
// Saving a client from the client editor: drawing a new temporary account number, the
// duplicate-name checks, storing a new client, storing an edited one and, when an edit changes
// the account number, carrying the new number into every file that names the client. Every
// save is one write over the files it touches, all or nothing; nothing here asks a question:
// a save that needs the cashier's word comes back as NeedsConfirmation and is run again with
// the confirmation given.

#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/result.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarn::cashier {

// The editor's sixteen fields after the save has cleaned and upper-cased them.
struct ClientRecord {
    QString lastname;
    QString firstname;   // "." when none
    QString middlename;  // "." when none
    QDate birthdate;
    QString civilstatus;
    QString sex;
    QString streetno;
    QString barangay;
    QString muncity;
    QString province;
    QString zipno;
    QString cellno;
    QString landline;  // requesting doctor or company
    QString opdindex;  // seven characters
    QString accno;     // "AUTO" when adding; the number after the save when editing
    QString accountType;

    // last, ", ", first, " (", middle, ")"
    QString displayName() const;
};

// The files a client save touches, taken when the store is made.
struct ClientSaveFiles {
    QString mainData;
    QString mainAcct;
    QString book;
    QString cashierLedger;
    QString labInv;
    QString radInv;
    QString clinicOrders;
    QStringList results;  // the six result databases, laboratory first
    QString pictures;     // the ID picture folder, ending in a separator
    static ClientSaveFiles FromGlobals();
};

// How a save ended. Anything but Saved leaves every file as it was.
struct ClientSaveOutcome {
    enum Status {
        Saved,
        EmptyLastName,      // nothing saved, focus the last name
        Duplicate,          // the full name is recorded: refused
        NeedsConfirmation,  // last and first name recorded with another middle name: ask
        LimitReached,       // no temporary number is left
        NumberTaken,        // the renumber target exists
        Failed,             // a file could not be read or written
        Stale,              // the client is no longer as the editor loaded him: nothing saved
    };
    Status status = Failed;
    db::AsShown::State stale = db::AsShown::State::Same;  // Stale: changed or gone
    QString accno;        // the client's number after the save
    QString displayName;  // what the caller shows as the saved client
    QString message;      // the text the screen shows for anything but Saved
};

// Draws the next temporary account number inside a write that holds the client file under
// alias: one past the highest, T000000 in an empty file, the lowest free one from T000001 on
// once the highest number there is (limit) is taken, empty when every number is taken. One
// query each way.
QString DrawTemporaryNumber(db::WriteTx& tx, const QString& alias, int limit = 999999);

class ClientSaver {
public:
    explicit ClientSaver(ClientSaveFiles files = ClientSaveFiles::FromGlobals());

    // The number a new client would get now (read only; the save draws it again in its write).
    QString GetAccNo() const;
    // True when the number is recorded, and also when the lookup fails.
    bool CheckExistAccNo(const QString& number) const;
    // 2: the full name is recorded; 1: last and first name with another middle name; 0: new.
    // A failed lookup counts as 2.
    int CheckPHICNo(const QString& last, const QString& first, const QString& middle) const;
    // True when the client has a discharged clinic case (its names are locked); also on failure.
    bool LockEdits(const QString& accno) const;

    // picture: the photo to store, or none (a cleared picture or a silhouette).
    ClientSaveOutcome SaveNewPatient(const ClientRecord& rec, const QString& user, bool confirmed,
                                     const std::optional<QImage>& picture) const;
    // storedNumber: the client being edited; currentName: its name as the caller shows it.
    ClientSaveOutcome UpdateOldPatient(const QString& storedNumber, const QString& currentName, const ClientRecord& rec,
                                       const QString& user, bool confirmed, const std::optional<QImage>& picture) const;
    // The same for the client the editor loaded (his row as it showed him): another workstation
    // may have changed or deleted him since, or given his number to another client. Checked
    // inside the write; not as loaded, nothing is saved (Stale).
    ClientSaveOutcome UpdateOldPatient(const db::AsShown& loaded, const ClientRecord& rec, const QString& user,
                                       bool confirmed, const std::optional<QImage>& picture) const;

    // Moves the ID picture from the old number to the new one and replaces it by the given
    // picture (none: removes it). The new file is written beside the old one and renamed over
    // it, so a failed write keeps the picture there was.
    Result<> StorePicture(const QString& oldNumber, const QString& newNumber, const std::optional<QImage>& picture) const;
    QString picturePath(const QString& accno) const;

private:
    ClientSaveOutcome update(const QString& storedNumber, const db::AsShown* loaded, const QString& currentName,
                             const ClientRecord& rec, const QString& user, bool confirmed,
                             const std::optional<QImage>& picture) const;
    ClientSaveOutcome writeUpdate(const QString& oldNo, const QString& newNo, bool locked, const ClientRecord& rec,
                                  const QString& user, const db::AsShown* loaded) const;
    ClientSaveFiles files_;
};

// The client's recorded row for the editor; nothing when not recorded. A file that cannot be
// read is logged and told: never an empty form over a client that exists.
Result<std::optional<db::Row>> ReadClientRow(const QString& accno);
// The client's row as the editor shows it (every column it shows, with the row's identity):
// the row a chooser showed (none, with `stale`, when it is no longer as the chooser showed it)
// or, without one, the row the number names; none when not recorded.
struct EditorClient {
    std::optional<db::AsShown> row;
    db::AsShown::State stale = db::AsShown::State::Same;
};
Result<EditorClient> ReadClientForEditor(const QString& accno, const std::optional<db::AsShown>& chosen);
// The client the editor loaded, as he is now (after a save was refused): none when he is gone
// since the editor's read, whatever client took his row.
Result<std::optional<db::AsShown>> ReadClientAsNow(const db::AsShown& loaded);
// "last, first (middle)" of the client as the editor loaded him.
QString LoadedClientName(const db::AsShown& loaded);
// The first recorded value of a client column (lastname, barangay...) that begins with the
// typed prefix, for the editor's completion; empty when none.
Result<QString> CompleteClientField(const QString& column, const QString& prefix);

}  // namespace tarn::cashier
