#pragma once
// The records a posted document leaves in the books: the receipt or invoice header, the
// accounting journal, the item ledgers and the examination records of the result databases.
// Each writer inserts one row inside a write that already holds the file (by its alias).

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tarn::cashier {

// Account codes the posting uses by their fixed meaning.
namespace acct {
inline const QString Cash = QStringLiteral("1101");
inline const QString CardOrDatedCheck = QStringLiteral("1102");
inline const QString PostDatedCheck = QStringLiteral("1103");
inline const QString RegularDiscount = QStringLiteral("4102");
inline const QString SeniorDiscount = QStringLiteral("4103");
inline const QString LabIncome = QStringLiteral("5101");
inline const QString RadIncome = QStringLiteral("5103");
inline const QString OtherIncome = QStringLiteral("5000");
}  // namespace acct

inline const QString kUnknownAccountTitle = QStringLiteral("UNKNOWN ACCOUNT TITLE");
// The charge to the client himself, as the company chooser hands it back.
inline const QString kChargeToClient = QStringLiteral("1ORDERCHARGE1");

// officialreceipt (book.mdb): one row per official receipt.
struct OfficialReceipt {
    QString orno;          // DocNo::stored()
    QDateTime ordate;      // sale date and posting time
    QString payor;         // customer name, " - ", account number
    QString explanation;   // CASH PAYMENT, CREDIT CARD PAYMENT or CHECK PAYMENT
    QString encoder;
    QString creditno;      // card payments
    QString creditcard;    // card type " - " card name
    QString checkno;       // check payments
    QString checkdate;     // the check date as shown, "mmmm d, yyyy" (a correction writes "mm/dd/yyyy")
    QString checkbank;
};
void InsertOfficialReceipt(db::WriteTx& tx, const QString& bookAlias, const OfficialReceipt& r);

// arvoucher (book.mdb): one row per charge invoice.
struct ArVoucher {
    QString arno;          // DocNo::stored()
    QDateTime ardate;
    QString caseno = QStringLiteral("WALK-IN");
    QString source = QStringLiteral("0000001");
    QString explanation;   // "CLINICAL CHARGES of " name " - " account number
    QString encoder;
};
void InsertArVoucher(db::WriteTx& tx, const QString& bookAlias, const ArVoucher& v);

// One line of the accounting journal (ledger of book.mdb): a debit or a credit, never both.
struct LedgerEntry {
    QString refno;         // DocNo::stored()
    QDate dates;
    QString idcode;        // subsidiary id, empty on receipt lines
    QString fscode;
    QString description;   // account title and the poster's suffix
    money::Cents amount = 0;
    bool debit = true;
    bool posted = true;
};
void InsertLedgerEntry(db::WriteTx& tx, const QString& bookAlias, const LedgerEntry& e);

// One row of an item ledger (ledger of Cashier.mdb, labinv.mdb or radinv.mdb).
struct ItemLedgerLine {
    QString ref;           // DocNo::ref()
    QString refno;         // DocNo::digits()
    QString dates;         // ISO date, or date and time on Cashier.mdb rows
    QString itemcode;
    QString itemdesc;
    double qty = 1;
    QString units;
    money::Cents price = 0;
    money::Cents discount = 0;
    money::Cents amount = 0;
    QString remarks;
    bool posted = true;
    QString encoder;       // user " - " account number
    QString times;         // "hh:mm:ss AM/PM"
    bool withOverdisc = false;  // Cashier.mdb rows carry the whole-sale discount
    money::Cents overdisc = 0;
    int transno = 1;
};
void InsertItemLedgerLine(db::WriteTx& tx, const QString& alias, const ItemLedgerLine& l);

// One examination unit in a result database (xRecords).
struct ExamRecord {
    qint64 fileno = 0;
    qint64 seqno = 0;
    QString caseno;        // DocNo::stored()
    QDate datetaken;
    QString timetaken;
    QString medlabcode;    // six digits
    QString medlabdesc;
    money::Cents chargeamount = 0;
    QString referredby;
    QString orno;
    QString csno;
    QString diagnosis;
};
void InsertExamRecord(db::WriteTx& tx, const QString& alias, const ExamRecord& r);

}  // namespace tarn::cashier
