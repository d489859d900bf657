#pragma once
// The receipt and invoice viewer without its window: the document's lines (copied into the
// local items table the grid shows), its state banner and totals, the power user's price
// edit, the referral and company change, and the two shared look-ups of account and
// company names.

#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace tarn::cashier {

// Which item ledger a line was read from.
enum class LedgerSource { Cashier, LabInv, RadInv };

struct ViewerLine {
    QString code;         // as the grid shows it ("L"/"R" put in front of labinv/radinv codes)
    QString ledgerCode;   // as stored in its ledger
    LedgerSource source = LedgerSource::Cashier;
    QString storedDesc;   // itemdesc as stored
    QString description;
    QString genericdesc;
    double qty = 0;
    money::Cents price = 0;      // unit price
    money::Cents discount = 0;   // the line's whole item discount
    money::Cents overdisc = 0;   // the document's gross discount as stored on the line
    money::Cents amount() const;
};

enum class DocBanner { Posted, Cancelled, Unposted };
QString BannerCaption(DocBanner b);

struct LedgerDetails {
    std::vector<ViewerLine> lines;  // in the order the grid shows them
    DocBanner banner = DocBanner::Unposted;
};

// ref "OR" or "CH", number the seven digits. Replaces the rows of the local items table.
LedgerDetails PutLedgerDetails(const QString& ref, const QString& number);
// The grid's order: description, type, price, quantity.
void SortForGrid(std::vector<ViewerLine>& lines);

struct Totals {
    int count = 0;
    double totalQty = 0;
    money::Cents itemDiscount = 0;
    money::Cents gross = 0;          // sum of (qty x price - discount)
    money::Cents grossDiscount = 0;  // overdisc of the first line
    money::Cents net() const { return gross - grossDiscount; }
    QString totLabText() const;
};
Totals PutTotalPanel(const LedgerDetails& d);

// The price edit's answer check: a number from 0 to 99999999.
bool ParsePriceAnswer(const QString& answer, money::Cents& value);
QString PricePrompt(money::Cents price);
QString PriceRangeWarning();

struct EditResult {
    bool ok = false;
    QString message;  // why it was refused
};
// Sets the unit price of every ledger row of the line and keeps the document's books in step
// in the same transaction: the line's item discount keeps its share of the price, a receipt's
// gross discount keeps its share of the gross, and the accounting lines (income, discount,
// payment or receivable) change by the same amounts, so debits still equal credits. Refused,
// with nothing changed, when the accounting lines cannot be matched.
EditResult EditORARValues(bool receipt, const QString& number, const ViewerLine& line, money::Cents newPrice,
                          const LedgerDetails& shown);

// ---- Referral and company change ----
// True when the user may not change a document of that date (90-day rule, power users exempt).
bool NinetyDayLocked(const QString& storedDocDate, bool powerUser);
QString NinetyDayMessage(bool receipt, const QString& number);

// Entries of the chooser: the requesting doctors and companies for a receipt (first entry
// empty), "company - Cnnnnnn" for an invoice. selected is the index to preselect.
QStringList PutHMOs(bool receipt, int& selected);

// Writes the referral into the receipt's examination records. False when a result
// database could not be written (nothing changed then).
bool ChangeReferral(const QString& number, const QString& value);
QString ReferralCaption(const QString& value);
QString ReferralChangedMessage(const QString& oldName, const QString& value);

struct CompanyChange {
    enum Status { Changed, NoReceivableLine, Failed };
    Status status = Failed;
    QString code;
    QString name;
};
// Moves the invoice's receivable line from ReferralCode to the chosen company entry.
CompanyChange ChangeCompany(const QString& number, const QString& entry);

// "account title - id name", either alone, or empty.
QString GetAccountText(const QString& accountCode, const QString& idCode);
// The company an invoice ("AR" + 7 digits) is billed to, or "UKNOWN COMPANY"; sets
// ReferralCode and ReferralName.
QString GetChargeCompany(const QString& reference);

// The rates toggle: "$" rates hidden on printed charge slips, "7" shown.
QString CheckerGlyph();
QString ToggleChecker(const QString& current);

}  // namespace tarn::cashier
