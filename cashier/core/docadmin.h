#pragma once
// The administration of issued receipts and charge invoices: the list, the billing lock, and
// the changes made from it after the sale (a new number, a new date and time, a corrected
// check or card payment). Cancel and activate are the document store's. Each change is one
// write over every file that holds the document, all or nothing, and is refused, not done
// twice, when the document changed meanwhile. Nothing here asks or shows anything.

#include "cashier/core/documents.h"
#include "framework/docno.h"
#include "platform/db.h"
#include "platform/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarn::cashier {

// One row of the list: a receipt header or an invoice header.
struct AdminRow {
    qint64 rowid = 0;  // the header's row: the document, whatever its number
    QString number;  // as stored (DocNo::stored())
    QString nums;    // its digits; empty when the stored text is no document number
    QDateTime date;
    QString explanation;
    QString payor;  // receipts
    QString checkno;
    QString checkdate;  // as stored: the check's date, or a card's swipe date
    QString checkbank;
    QString creditno;
    QString creditcard;
    QString encoder;
    QString caseno;  // invoices: the kind of charge
};

// The files the administration touches, taken when it is made.
struct AdminFiles {
    QString book;
    QString cashierLedger;
    QString labInv;
    QString radInv;
    QString mainData;
    QString mainAcct;
    QStringList results;  // the six result databases, laboratory first
    static AdminFiles FromGlobals();
};

// A corrected payment of a receipt: cash (the check or card cleared), a check, or a card.
struct PaymentCorrection {
    enum Kind { Cash, Check, Card };
    Kind kind = Cash;
    QString number;      // check or card number
    QDate date;          // check date or swipe date; cash: the sale date
    QString bankOrCard;  // bank, or card name
};

// What the examinations of a document note: the requesting doctor or company, and the
// referrer or agent.
struct CaseNotes {
    QString doctor;
    QString referrer;
};

struct DocRenumberOutcome {
    enum Status { Renumbered, Taken, Failed };
    Status status = Failed;
    QString message;  // the text the screen shows when not renumbered
};

// A set of row ids held as bits, in blocks of 1024 ids kept only where ids lie: a book's row ids
// run without gaps, so the ids of a million and a half documents take a few hundred kilobytes
// (a set of their values would take more than a hundred megabytes).
class RowIdSet {
public:
    // False when the id was held already.
    bool insert(qint64 id);
    bool contains(qint64 id) const;

private:
    static constexpr int kBlockShift = 10;
    static constexpr int kBlockBits = 1 << kBlockShift;
    std::unordered_map<qint64, std::array<quint64, kBlockBits / 64>> blocks_;
};

// The list of one kind, all documents or only those of the client, highest number first, as
// it stood when it was opened: it holds the row ids of its documents in its order, so that
// documents issued since stay out of it and a document issued or renumbered inside it moves no
// row (a renumbered one shows its new number in its old place). A document removed since is no
// longer in the book for it, whatever document took its row id (the mark of the opening's read
// tells them apart). A clinic's books hold millions
// of receipts: the opening reads the ids of the first rows only and the screen reads the rest
// in short steps (extend) while it stays live; the rows themselves are read a page at a time
// when they are looked at, and only a few pages are held.
class AdminList {
public:
    static constexpr int kPageRows = 128;
    static constexpr size_t kHeldPages = 24;
    // The ids the opening reads, and those of one step after it.
    static constexpr int kFirstRows = 16 * kPageRows;
    static constexpr int kStepRows = 8192;
    // How long the reads the screen makes on its own thread wait at most for another
    // workstation's hold of the book: a row read again as it becomes current, and (in passing)
    // a page as it comes into view or a step of reading on. Such a read gives up rather than
    // hold the screen; a page or a step is tried again later.
    static constexpr int kGlanceWaitMs = 1000;
    static constexpr int kPassingWaitMs = 100;

    // The first documents of the list; a failure when the book cannot be read.
    static Result<AdminList> Open(const QString& book, DocKind kind, bool all, const QString& clientNo);
    AdminList() = default;

    DocKind kind() const { return kind_; }
    // The documents read so far; all of the list once it is complete.
    int count() const { return int(keys_.size()); }
    bool complete() const { return complete_; }
    // Reads up to `rows` more of the list. How many came; none once complete, or when the read
    // failed (logged).
    int extend(int rows);
    // The row; nothing outside the list, when its page cannot be read (it is logged), or when
    // its document is no longer in the book (removed since the list was opened, whatever holds
    // its row id now).
    std::optional<AdminRow> row(int index);
    // The row read again from the book now (the held page takes it too); nothing as row(). A
    // book another workstation holds is waited for a moment only (the row is read again as it
    // becomes current and before each action; atMostMs, shorter for a read tried again in
    // passing), and a read that fails says so: it is never taken for a document removed.
    Result<std::optional<AdminRow>> reread(int index, int atMostMs = kGlanceWaitMs);
    // Where the document with the header's row id stands, reading on as far as it lies; -1 when
    // the list does not hold it (or it is no longer in the book).
    int indexOf(qint64 rowid);
    // Reads the rest of the list at once.
    void readAll();
    // Lets go of the list's connection, on the thread that opened it: a list read on a thread of
    // its own goes on without it on the screen's, which opens one of its own at its next read.
    void letGo();
    // Whether the last step of reading on failed (it is tried again by the next).
    bool stepFailed() const { return stepFailed_; }
    // Whether the last page read failed: its rows are nothing until it is read (it is not tried
    // again for a moment).
    bool pageUnreadable() const { return pagesUnreadableUntilMs_ > 0; }
    // The places of documents put into the list after it was read past them (another
    // workstation renumbered them up while it was read), each as it was put in, in order.
    std::vector<int> takePlacedLate();
    // The first row whose number reads as the number, reading on as far as it lies; -1 when
    // the list holds none.
    int find(qint64 number);
    // How many rows are read and held now.
    size_t heldRows() const;
    // The mark of the opening's read, which tells a listed document from one added since under
    // its row id (DocumentStore::shown).
    const db::ReadMark& mark() const { return mark_; }

private:
    struct Page {
        std::vector<std::optional<AdminRow>> rows;
    };
    const Page* page(int index);
    // The first of the documents (row ids) in the list's order, reading on; -1 when none.
    int firstOf(const std::vector<qint64>& candidates);
    // extend(), its failures thrown.
    int readOn(int rows);
    // The documents the steps missed, put into their places.
    void placeMissed();
    // The list's own read connection, opened again after a read failed.
    db::Connection& connection();
    // The row ids of the ids that name documents added since the list was opened.
    std::vector<qint64> addedSince(const std::vector<qint64>& ids);

    QString book_;
    DocKind kind_ = DocKind::Receipt;
    QString filter_;  // the list's condition, with its value
    QVariantList filterValues_;
    qint64 lastId_ = 0;  // the highest row id when opened: later ones were issued since
    db::ReadMark mark_;  // of the opening's read: a row id removed since names a document issued since
    QString frontier_;  // the number of the last document read
    bool started_ = false;  // a document with a number was read
    bool inNulls_ = false;  // documents without a number are read, after the others
    qint64 nullFrontier_ = 0;  // the row id of the last of them read
    bool complete_ = true;
    std::vector<qint64> keys_;  // the documents' row ids, in the list's order
    RowIdSet listed_;  // the same, to keep each document once
    std::optional<qint64> dataVersion_;  // the book's, as the list's connection read it after its last read
    bool writtenMeanwhile_ = false;  // another connection wrote the book while the list was read
    std::vector<int> placedLate_;
    // Opening the book costs several times a page's read; between reads it holds no lock.
    std::optional<db::Connection> conn_;
    std::map<int, Page> pages_;
    std::list<int> recent_;  // held pages, the one used last first
    bool stepFailed_ = false;
    // A page that could not be read is not read again before this (a grid asks for its rows
    // cell by cell).
    qint64 pagesUnreadableUntilMs_ = 0;
};

class DocAdmin {
public:
    explicit DocAdmin(AdminFiles files = AdminFiles::FromGlobals());

    // All documents, or only those of the client, highest number first.
    Result<AdminList> list(DocKind kind, bool all, const QString& clientNo) const;

    // True when the clinic case is discharged (billed); false for a case not on file. A file
    // that cannot be read throws db::DbError (the lock cannot be ruled out).
    bool HasDischarged(const QString& caseNo) const;
    // True when the document number is recorded, and also when the lookup fails.
    bool Recorded(const DocNo& doc) const;
    // Whether the receipt may be cancelled or activated: refused when it belongs to a
    // discharged clinic case and is no bill payment, or when its case cannot be read.
    Result<> CheckBillingLock(const AdminRow& receipt) const;

    // Gives the document the new number (of the same kind) in every file.
    DocRenumberOutcome Renumber(const DocNo& from, const DocNo& to) const;
    // The changes below on the document as the list showed it: each refused, with nothing
    // changed, when another workstation changed or removed it meanwhile.
    DocRenumberOutcome Renumber(const DocumentAsShown& from, const DocNo& to) const;
    Result<> Redate(const DocumentAsShown& doc, const QDate& date, const QTime& time) const;
    Result<> PutNote(const DocumentAsShown& doc, QString text, bool referrer) const;
    Result<> CorrectPayment(const DocumentAsShown& receipt, const PaymentCorrection& c) const;
    // New date and time of an invoice; its state stays as it is.
    Result<> RedateInvoice(const QString& digits, const QDate& date, const QTime& time) const;
    // New date and time of a receipt.
    Result<> RedateReceipt(const QString& digits, const QDate& date, const QTime& time) const;
    // The requesting doctor the document's examinations record (empty when none).
    Result<QString> ReferredBy(const QString& number) const;
    // The notes of the document's examinations, and one of them changed in every result file
    // (empty text: none).
    Result<CaseNotes> Notes(const QString& number) const;
    Result<> PutNote(const QString& number, QString text, bool referrer) const;
    // New payment data of a receipt. The payment line of the books moves to the account of
    // the new kind of payment in the same write, so the books still match the header. The
    // date goes into the check-date column "mm/dd/yyyy" (the posting writes "mmmm d, yyyy";
    // every reader of the column takes either).
    Result<> CorrectPayment(const DocNo& receipt, const PaymentCorrection& c) const;

private:
    DocRenumberOutcome renumber(const DocNo& from, const DocNo& to, const DocumentAsShown* shown) const;
    Result<> correctPayment(const DocNo& receipt, const PaymentCorrection& c, const DocumentAsShown* shown) const;
    AdminFiles files_;
};

// The account a payment kind is booked to on the receipt's date.
QString PaymentAccountOf(const PaymentCorrection& c, const QDate& receiptDate);

}  // namespace tarn::cashier
