#pragma once
// The lists of the client and company chooser: the recorded clients, copied to the
// workstation's pos.mdb with the clients that have clinic orders marked, and the companies
// and insurers a charge may be billed to.

#include "framework/background.h"
#include "platform/asshown.h"
#include "platform/result.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tarn::cashier {

inline const QString kOrdersMarker = QStringLiteral("<Click Button>");

struct ClientRow {
    QString accno;
    QString nems;      // last, first middle [ - senior number]
    QString landline;  // requesting doctor or company
    QString nems2;     // last, first (middle): the display name
    QString caseno;    // the orders marker, or empty
    // The names as the row shows them (an action on the row checks them against the server's).
    QString lastname;
    QString firstname;
    QString middlename;
    // The client's Patient row on the server, and the mark of the server's read the copy is as
    // of: a row added since under that row id is another client (0: the copy does not know it).
    qint64 serverRow = 0;
    db::ReadMark read;
};

struct CompanyRow {
    QString code;
    QString nems;  // description
    qint64 rowid = 0;  // its xChargeTo row
    db::ReadMark read;  // of the list's read: a row added since under its row id is another party
};

// The local copy (PutClients): every client of the branch, orders marked, as the server holds
// them now. The copy catches up by the clients the server's log names since its last update
// (search::kClientLogKept); it is made whole again when the log cannot tell (no log, another
// server, pruned past the copy) or names very many, and its markers again when the orders'
// change stamp moved. A failed rebuild leaves the old copy. The failures of these lists are logged
// and told (the file and the reason).
Result<> PutClients();
// The copy brought up to date on a thread of its own after the cashier logged in, so that the
// chooser's first opening finds it ready (made whole, it takes seconds with years of clients).
// PutClients waits for it. Ended early (the program closing), its work stops and is rolled back.
class ClientsInAdvance : public framework::BackgroundWork {
public:
    ClientsInAdvance();
};
// The copy brought up to date on a thread of its own while the chooser stays on the screen (it
// waits there for the copy made in advance, if that is still at work). Ended early (the chooser
// closed), it stops, leaving the copy as it was. Its outcome says why the copy could not be
// brought up to date; empty when it was.
class ClientsCopy : public framework::BackgroundOutcome<QString> {
public:
    ClientsCopy();
};
// The path of the local copy.
QString LocalClientsDb();

// The clients of the local copy that a search found, in the list's order (nems): the list
// keeps their positions and reads the rows a page at a time, so a search of the whole copy
// holds a few bytes per client found and no row it does not show.
class ClientMatches {
public:
    ClientMatches() = default;
    int size() const { return all_ ? total_ : int(ids_.size()); }
    // The rows at positions from .. from + n - 1 (fewer at the end).
    Result<std::vector<ClientRow>> read(int from, int n) const;
    // The position of the first row whose nems2 begins with the text (the name rule); -1 when
    // none does.
    int position(const QString& nems2Start) const;

private:
    friend Result<ClientMatches> FindClients(const QString& text);
    std::shared_ptr<db::Connection> copy_;
    std::vector<qint64> ids_;  // the copy's rowids, in order (not kept when all_)
    bool all_ = false;         // every client: read in rowid order
    // When all_: the rowids of the rows at positions read so far, so that the next page is
    // read from the row before it rather than counted from the first.
    std::shared_ptr<std::map<int, qint64>> anchors_;
    int total_ = 0;
};

// Clients whose name, in either form, begins with the cleaned text under the name rule
// (namefilter.h); every client for an empty text. Ordered by nems.
Result<ClientMatches> FindClients(const QString& text);
// The same, every row read.
Result<std::vector<ClientRow>> ClientRows(const QString& text);
// Companies and insurers not hidden whose name begins with the cleaned text.
Result<std::vector<CompanyRow>> CompanyRows(const QString& text);
// The company of a row the list showed, read again before it is chosen: its xChargeTo row with
// its code, name, kind and hidden mark, still as the row showed it and still offered. Another
// workstation may have removed it and given its code to another party (Gone, whatever row took
// its row id since the list was read), renamed or hidden it (Changed).
struct CompanyNow {
    std::optional<db::AsShown> row;  // as shown; none when not
    db::AsShown::State state = db::AsShown::State::Same;
    QString problem;  // the file could not be read (the file and why)
};
CompanyNow ReadCompanyAsShown(const CompanyRow& shown);

// True when the client has clinic payment orders.
Result<bool> HasOrders(const QString& accountNo);

}  // namespace tarn::cashier
