#pragma once
// The posting engine: a paid or charged basket becomes a receipt or an invoice with its
// journal lines, item-ledger rows, client copies and examination records, and a posted
// document can be un-posted or re-dated.
//
// Every document is one write over the files it touches: the numbers are drawn under the
// write's lock and every row is written before one COMMIT. A failure anywhere leaves no row
// of the document in any file and consumes no number; the result then says why.

#include "cashier/core/basket.h"
#include "cashier/core/books.h"
#include "framework/docno.h"
#include "framework/examkinds.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/money.h"
#include "platform/result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

namespace tarn::cashier {

// The manual receipt number: the engine asks the screen through SaleContext::AskManualNumber
// with the automatic number to offer and, after a refused answer, why it was refused (the
// screen shows that first, then asks again). No answer (nullopt or empty) cancels the sale.
inline const QString kManualNumberPrompt = QStringLiteral("Enter New Manual O.R. Number:");
struct ManualNumberPrompt {
    QString offered;  // the next automatic number, seven digits
    QString warning;  // why the last answer was refused; empty the first time
};
using ManualNumberAsker = std::function<std::optional<QString>(const ManualNumberPrompt&)>;

// How a receipt is paid (the kind argument of PostSales).
enum PayKind { PayCash = 0, PayCard = 1, PayCheck = 2 };

// What the sale screen and its payment panel have set when they call a posting.
struct SaleContext {
    QString CurrentClientNo;
    QString CurrentClientName;
    // The client as the sale was begun for him: his Patient row with his number and names as
    // chosen (ClientShownColumns). Inside its write the posting checks that the row is still
    // there and still as chosen: the number may name another client by then. Without it the
    // number must still name a client.
    std::optional<db::AsShown> Client;
    QString CurrentUser;
    // Payment panel fields, as the panel holds them.
    QString CustomerName;
    QString RequestingDoctor;  // requesting doctor or company
    QString Referrer;          // referrer or agent
    QDate SaleDate;
    QString PaymentAccount;    // "1101" cash, "1102" card or dated check, "1103" post-dated check
    bool SeniorDiscount = false;  // discounts go to 4103 instead of 4102
    // Card payment.
    QString CardNo;
    QString CardType;
    QString CardName;
    // Check payment; the date is the text shown on the panel ("mmmm d, yyyy").
    QString CheckBank;
    QString CheckNo;
    QString CheckDate;
    // "&Manually Input O.R.#": the cashier types the receipt number, asked through
    // AskManualNumber (a sale without one is cancelled).
    bool ManualSeries = false;
    ManualNumberAsker AskManualNumber;
    // Charge: the company code or kChargeToClient, the company's name, the branch's receivable.
    QString ChargeMode;
    QString ChargeToName;
    // The company as chosen (its xChargeTo row): a charge to it checks that its code still
    // names that company.
    std::optional<db::AsShown> ChargeTo;
    QString ReceivableAccount;
    // Clinic payment orders copied into the basket (their tarncharge.mdb ids): the posting
    // removes those of them whose lines it posts, so that an order the clinic adds meanwhile,
    // or one whose line the cashier took out of the basket, stays for the next visit.
    bool OrdersLoaded = false;
    std::vector<qint64> LoadedOrderIds;
    // The basket file; empty means the workstation's temp3.mdb.
    QString BasketDb;
};

struct PostResult {
    bool SalePosted = false;
    QString PostedDocNo;  // the seven digits of the receipt or invoice
    QString Error;        // why nothing was posted; empty when the cashier cancelled
    QStringList Warnings; // notices for the screen to show, posted or not
    // Nothing was posted because the client is no longer as chosen: he must be chosen again.
    bool ClientStale = false;
    // The document's header row as posted (PostedColumns): what the after-sale panel acts on.
    std::optional<db::AsShown> Posted;
};

// The sale's client read again before the cashier is asked anything about the sale (the
// charge question, a manual number): still as chosen, or the words that say why the sale
// cannot go on as it is, for the screen to say before it asks (the posting checks him again
// inside its write). `what` names the sale in the words ("The sale", "The charge").
struct ChosenClientNow {
    bool stale = false;  // he must be chosen again
    QString refusal;     // why, when stale
    QString problem;     // the client file could not be read
};
ChosenClientNow ReadChosenClient(const SaleContext& ctx, const QString& what);

// PostSales(kind): a cash, card or check sale becomes an official receipt.
PostResult PostSales(int kind, const SaleContext& ctx);
// PostCharge: the sale is charged to a company or to the client and becomes a charge invoice.
PostResult PostCharge(const SaleContext& ctx);

// Document changes of the administration and the after-sale panel. Each is one write over
// every file that holds the document: all or nothing. Failures throw db::DbError.
void UnpostReceipt(const DocNo& receipt);
// The same inside a write that holds book.mdb as "book" and Cashier.mdb as "cash", so that a
// caller can un-post and change the document all or nothing.
void UnpostReceipt(db::WriteTx& tx, const DocNo& receipt);
void RedateReceipt(const QDate& date, const QTime& time, const DocNo& receipt);
// post: true posts, false cancels, none keeps the invoice's state.
void RedateCharge(const QDate& date, const QTime& time, const DocNo& invoice, std::optional<bool> post);
// The same inside a write that holds the files of RedateFiles under their aliases, so that a
// caller can first check, in that write, that the document is still the one it showed.
db::WriteTx::Files RedateFiles(DocKind kind);
void RedateReceipt(db::WriteTx& tx, const QDate& date, const QTime& time, const DocNo& receipt);
void RedateCharge(db::WriteTx& tx, const QDate& date, const QTime& time, const DocNo& invoice, std::optional<bool> post);
// The sale screen's new date of the document it has just posted (a charge stays posted); a
// failure is the database's reason.
Result<> RedatePosted(bool charge, const QDate& date, const QTime& time, const QString& number);

// The document the after-sale panel shows, by its header row as posted. Another workstation
// may renumber it meanwhile (it is still the same document, under its new number) or give its
// old number to another document; a change of its state (cancelled) refuses the reprint and the
// re-date. A client's save rewriting whom it is made out to (the same client) refuses nothing.
struct PostedNow {
    std::optional<DocNo> number;  // the number it has now; none when refused
    db::AsShown::State stale = db::AsShown::State::Same;
    QString error;  // a file could not be read or written (its reason)
};
// The header columns held: whom the document is for and its state.
QStringList PostedColumns(bool charge);
// The document's number now, when it is still as posted (an invoice not cancelled since: its
// state is on its ledger lines, not on its header).
PostedNow PostedDocumentNow(const db::AsShown& posted);
// The re-date of the posted document under the number it has now, checked inside its write (a
// charge cancelled since is not made posted again).
PostedNow RedatePosted(const db::AsShown& posted, const QDate& date, const QTime& time);

// ---------------------------------------------------------------------------------------
// Helpers of the postings. The ones that take a write run inside it and use its aliases:
// "book" (book.mdb) and "res1".."res6" (result databases by examination kind).

// The result database and write alias of an examination kind (none for other charges; the
// other radiology types share the mammogram file).
QString ProcDbPath(exams::Exam kind);
QString ProcAlias(exams::Exam kind);

// The next document number: official receipts (only numbers up to 99,999 count) or charge
// invoices (all count).
DocNo GetNewDocNo(DocKind kind);
DocNo GetNewDocNo(db::WriteTx& tx, DocKind kind);
// True when a receipt with this number is recorded.
bool CheckORExist(const DocNo& receiptNo);
bool CheckORExist(db::WriteTx& tx, const DocNo& receiptNo);

qint64 GetOldFileNo(db::WriteTx& tx, const QString& accountNo, exams::Exam kind);
qint64 GetNewFileNo(db::WriteTx& tx, exams::Exam kind);
qint64 GetNewSeqNo(db::WriteTx& tx, exams::Exam kind);

// The values of one examination record that the posting chooses.
struct ProcInput {
    DocNo documentNo = DocNo::Receipt(0);
    QString itemCode;      // six digits
    QString description;
    money::Cents amount = 0;
    exams::Exam kind = exams::Exam::None;
    qint64 seqNo = 0;      // CurrentSeqNo
    QString accountNo;     // CurrentClientNo
    QDate saleDate;
    QString time;          // "hh:mm:ss AM/PM"
    QString requestingDoctor;
    QString referrer;
};
// Writes one examination record; the client's file number is taken (or given) here.
void PutProc(db::WriteTx& tx, const ProcInput& in);

// Account titles by code, read before the write opens.
using AccountTitles = std::function<QString(const QString& code)>;
AccountTitles ReadAccountTitles(const QStringList& codes);
// One journal line: side 1 a debit, any other a credit.
void PutIntoAccount(db::WriteTx& tx, const AccountTitles& titles, const DocNo& refNo, const QDate& date,
                    money::Cents amount, const QString& accountCode, const QString& idCode, const QString& suffix,
                    int side);

// Income account of an item by its letter and six digits (L, R, O): empty when the item is
// not in the library, the default of its kind (5101, 5103, 5000) when its row has none.
// Throws db::DbError when the library cannot be read.
QString ItemIncomeAccount(const QString& code7, const QString& libraryDb = {});
// The same by kind for a six-digit code.
QString GetAccCodesL(const QString& code);
QString GetAccCodesX(const QString& code);
QString GetAccCodes(const QString& code);

// The amounts of a document's journal as the posting books them from its basket lines (in
// the order it reads them) and the sale's gross discount (negative: a surcharge).
struct JournalAmounts {
    std::vector<money::Cents> income;  // each line's credit; 0 for a line of no known kind on an invoice
    money::Cents discountDebit = 0;  // to the sale's discount account (4102, or 4103 for a senior citizen)
    money::Cents discountCredit = 0;  // a gross surcharge, credited to that account
    money::Cents settlement = 0;  // the payment debit of a receipt, the receivable debit of an invoice
};
// A receipt credits each line whole (a surcharge included) and books the item discounts and
// the gross discount apart.
JournalAmounts ReceiptJournal(const std::vector<BasketLine>& lines, money::Cents grossDiscount);
// An invoice credits each line net of its item discount; the gross discount is booked apart
// and taken off the receivable.
JournalAmounts ChargeJournal(const std::vector<BasketLine>& lines, money::Cents grossDiscount);
// A line's discount spread over its whole units to the cent (the first units take the odd
// cents): the unit rows add up to the line's net.
std::vector<money::Cents> UnitShares(money::Cents discount, int units);

// Benchmarks watch the connections a posting opens; the programs never set this.
struct PostingObserver {
    std::function<void(db::Connection&)> readOpened;
    std::function<void(db::WriteTx&, const db::WriteTx::Files&)> writeOpened;
};
void SetPostingObserver(std::optional<PostingObserver> observer);

}  // namespace tarn::cashier
