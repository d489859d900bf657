#pragma once
// Changes to posted receipts and charge invoices after the sale: cancel and activate, the
// power user's price edit, the referral of a receipt and the company of an invoice. Each is
// one write over every file that holds the document, all or nothing, and reports a failure in
// its result instead of raising a box.

#include "cashier/core/totals.h"
#include "framework/docno.h"
#include "platform/asshown.h"
#include "platform/money.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarn::cashier {

// The mark a cancelled receipt's explanation starts with; activating takes it off again.
inline const QString kCancelledMark = QStringLiteral("CANCELLED - ");

// Which item ledger a document line was read from.
enum class LedgerSource { Cashier, LabInv, RadInv };

// One line of a posted document as the viewer shows it and the price edit changes it.
struct DocumentLine {
    QString code;         // as the viewer shows it ("L"/"R" put in front of labinv/radinv codes)
    QString ledgerCode;   // as stored in its ledger
    LedgerSource source = LedgerSource::Cashier;
    QString storedDesc;   // itemdesc as stored
    QString description;
    QString genericdesc;
    QString units;               // as stored in its ledger
    double qty = 0;
    money::Cents price = 0;      // unit price
    money::Cents discount = 0;   // the line's whole item discount
    money::Cents overdisc = 0;   // the document's whole-sale discount: a receipt's as stored on the line, an
                                 // invoice's as its books hold it (InvoiceWholeDiscount)
    money::Cents amount() const;
};

// The lines of a posted document, grouped as the grids show them, and the state flags seen
// on them (a missing flag counts as set).
struct DocumentLines {
    std::vector<DocumentLine> lines;
    bool anyPosted = false;
    bool anyCancelled = false;
    QString problem;  // a ledger could not be read (the file and why): no lines are given then
};

struct ReceiptState {
    bool found = false;
    bool posted = false;
    bool cancelled = false;
    QString problem;  // the ledger could not be read (the file and why); found is false then
};

// A document as a screen showed it, which a change made from that screen acts on: its header
// row (the row id is the document; its number, date, party, explanation and payment are what
// was shown) and the state flags of its item-ledger lines (what its questions name).
struct DocumentAsShown {
    DocNo no = DocNo::Receipt(0);
    db::AsShown header;
    std::vector<std::pair<LedgerSource, db::AsShown>> lines;  // an item ledger, the document's lines in it
    QString what;  // the document as the user read it: "OR# 0000005 of DELA CRUZ, JUAN"
};

// What a change of a shown document relies on besides the document itself (its header row and
// its number, which every change relies on): the header columns it writes or whose values decide
// what it writes, its state (the posted and cancelled flags of its lines) and its lines as a
// whole (items, quantities, prices). Another workstation's change of anything else refuses
// nothing: a client's save rewrites the payor of every receipt of the client, a check's data
// has nothing to do with a re-date.
struct DocumentRelies {
    QStringList header;
    bool state = false;
    bool lines = false;

    // Cancel and activate: a receipt's explanation (its cancelled mark; the billing lock and
    // the bill payments go by it), an invoice's date (written again as it stands), the state.
    static DocumentRelies Cancel(DocKind kind);
    // A new number: the state (a cancelled document keeps its number).
    static DocumentRelies Renumber();
    // A new date and time: the date and the state.
    static DocumentRelies Redate(DocKind kind);
    // The notes of its examinations: the document alone.
    static DocumentRelies Note();
    // The referral or company the viewer changes: the date (the 90-day lock goes by it).
    static DocumentRelies Referral(DocKind kind);
    // A corrected payment: the date (it decides the account), the explanation and the check
    // and card data it replaces, the state.
    static DocumentRelies Payment();
    // A price: the lines and the state.
    static DocumentRelies Price();
    // What either of two changes relies on (an action that asks which it is).
    DocumentRelies operator|(const DocumentRelies& other) const;
};

// What another workstation changed of a document since a screen showed it (both read by
// DocumentStore::shown), in what a change relies on, in the words ChangedElsewhereText joins:
// its number, state, date, party, payment and the rest of its header named, and its items,
// quantities and prices. Empty when none of that changed.
QStringList DocumentChanges(const DocumentAsShown& shown, const DocumentAsShown& now, const DocumentRelies& relies);

// The alias an item ledger has in a write; empty when the write does not hold it.
using LedgerAliases = std::function<QString(LedgerSource)>;
// "cash", "labinv", "radinv": the aliases of the document changes and RedateFiles.
QString StandardLedgerAlias(LedgerSource s);

// Inside a write that holds book.mdb as "book": nothing when the document is still there and,
// in what the change relies on, as shown; else what the user reads (what differs now, in the
// words of ChangedElsewhereText). The lines are compared in those of their ledgers the write
// holds (a change of the header alone holds none).
std::optional<QString> ChangedSinceShown(db::WriteTx& tx, const DocumentAsShown& shown, const DocumentRelies& relies,
                                         const LedgerAliases& aliases = StandardLedgerAlias);

// Writes the note (cleaned; the requesting doctor, or the referrer when diagnosis) into the
// document's examination records in every result file, refused when the document is not as
// shown in what the change relies on. Returns the value written.
Result<QString> PutCaseNoteAsShown(const QString& book, const QStringList& resultFiles, const DocumentAsShown& doc, QString text,
                                   bool diagnosis, const DocumentRelies& relies = DocumentRelies::Note());

// The files a document change touches, taken when the store is made.
struct DocumentFiles {
    QString book;
    QString cashierLedger;
    QString labInv;
    QString radInv;
    QString library;   // tarnfile.mdb: income accounts of items
    QString mainAcct;  // account and subsidiary titles
    static DocumentFiles FromGlobals();
    QString ledgerOf(LedgerSource s) const;
};

// What a company change needs to know of the sale it changes.
struct CompanyChangeRequest {
    QString entry;              // the chooser's "company - Cnnnnnn"
    QString receivableAccount;  // the branch's receivable
    QString currentCode;        // the company the invoice is billed to now
    QString currentName;
    QString user;
};
struct CompanyChange {
    enum Status { Changed, NoReceivableLine, Failed };
    Status status = Failed;
    QString code;
    QString name;
    QString error;  // Failed: the file and what went wrong
};

class DocumentStore {
public:
    explicit DocumentStore(DocumentFiles files = DocumentFiles::FromGlobals());

    // The document whose header a read of mark `read` found under the row id (a list's, or
    // that of a document as shown, DocumentAsShown::header.mark()), read now; nothing when it is
    // no longer in the book, whatever document took its row id since that read (or its number is
    // no document number). A failure when it cannot be read.
    Result<std::optional<DocumentAsShown>> shown(DocKind kind, qint64 headerRowId, const db::ReadMark& read) const;
    // The document with the number now.
    Result<std::optional<DocumentAsShown>> shown(const DocNo& doc) const;

    // State of the receipt's first cashier-ledger line; problem says why when unreadable.
    ReceiptState receiptState(const DocNo& receipt) const;
    // Cancels the receipt: un-posts it first when asked, marks its lines cancelled and puts
    // "CANCELLED - " in front of its explanation once.
    Result<> cancelReceipt(const DocNo& receipt, bool unpostFirst) const;
    // Posted again, not cancelled, the "CANCELLED - " prefix removed when it is there.
    Result<> activateReceipt(const DocNo& receipt) const;
    // The invoice keeps its own date and time; post false cancels, true activates.
    Result<> setInvoiceState(const DocNo& invoice, const QString& storedDate, bool post) const;
    // The same on the document as it was shown: refused, with nothing changed, when another
    // workstation removed it or changed what the change relies on (DocumentRelies::Cancel).
    Result<> cancelReceipt(const DocumentAsShown& receipt, bool unpostFirst) const;
    Result<> activateReceipt(const DocumentAsShown& receipt) const;
    Result<> setInvoiceState(const DocumentAsShown& invoice, bool post) const;
    // The viewer's edits on the document as it was shown, refused likewise (DocumentRelies::Price,
    // Referral).
    Result<> editPrice(const DocumentAsShown& doc, const DocumentLine& line, money::Cents newPrice,
                       const QString& receivableAccount) const;
    Result<QString> changeReferral(const DocumentAsShown& receipt, const QString& value) const;
    CompanyChange changeCompany(const DocumentAsShown& invoice, const CompanyChangeRequest& request) const;

    // Sets the unit price of every ledger row of the line and keeps the document's books in
    // step in the same write: the line's item discount keeps its share of the price, a
    // receipt's gross discount keeps its share of the gross, and the accounting lines
    // (income, discount, payment or receivable) change by the same amounts, so debits still
    // equal credits. Refused, with nothing changed, when the accounting lines cannot be
    // matched. receivableAccount is the branch's (invoices).
    Result<> editPrice(const DocNo& doc, const DocumentLine& line, money::Cents newPrice, const QString& receivableAccount) const;

    // Writes the referral (cleaned) into the receipt's examination records in every result
    // database; returns the value written.
    Result<QString> changeReferral(const DocNo& receipt, const QString& value) const;
    // Moves the invoice's receivable line from the current company to the chosen one.
    CompanyChange changeCompany(const DocNo& invoice, const CompanyChangeRequest& request) const;

    // "account title - id name", either alone, or empty. Throws db::DbError when the chart
    // cannot be read.
    QString accountText(const QString& accountCode, const QString& idCode) const;

    // A ledger that cannot be read gives no lines and says so in problem (never an empty
    // document).
    DocumentLines lines(const DocNo& doc) const;

private:
    Result<> editPrice(const DocNo& doc, const DocumentLine& line, money::Cents newPrice, const QString& receivableAccount,
                       const DocumentAsShown* shown) const;
    CompanyChange changeCompany(const DocNo& invoice, const CompanyChangeRequest& request, const DocumentAsShown* shown) const;
    DocumentFiles files_;
};


}  // namespace tarn::cashier
