#pragma once
// The receipt and invoice viewer without its window: the document's lines (copied into the
// local items table the grid shows), its state banner and totals, the texts of the price
// edit and the referral and company change (the writes are DocumentStore's), and the
// company an invoice is billed to.

#include "cashier/core/booklookups.h"
#include "cashier/core/documents.h"
#include "cashier/core/totals.h"
#include "framework/docno.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace tarn::cashier {

enum class DocBanner { Posted, Cancelled, Unposted };
QString BannerCaption(DocBanner b);

struct LedgerDetails {
    std::vector<DocumentLine> lines;  // in the order the grid shows them
    DocBanner banner = DocBanner::Unposted;
    QString problem;  // the lines could not be read (the file and why): nothing is shown then
};

// The document's lines; replaces the rows of the local items table.
LedgerDetails PutLedgerDetails(const DocNo& doc);
// The grid's order: description, type, price, quantity.
void SortForGrid(std::vector<DocumentLine>& lines);

Totals PutTotalPanel(const LedgerDetails& d);

// The price edit's answer check: a number from 0 to 99999999.
bool ParsePriceAnswer(const QString& answer, money::Cents& value);
QString PricePrompt(money::Cents price);
QString PriceRangeWarning();

// ---- Referral and company change ----
// True when the user may not change a document of that date (90-day rule, power users exempt).
bool NinetyDayLocked(const QString& storedDocDate, bool powerUser);
QString NinetyDayMessage(const DocNo& number);
// The document the viewer shows (CashierGlobals::ShownDocNo) as a receipt or an invoice; none
// when no document is shown.
std::optional<DocNo> ShownDocument(bool receipt);

// Entries of the chooser: the requesting doctors and companies for a receipt (first entry
// empty), "company - Cnnnnnn" for an invoice. selected is the index to preselect. A failure
// when the list cannot be read (never a list that looks empty).
Result<QStringList> PutHMOs(bool receipt, int& selected);

QString ReferralCaption(const QString& value);
QString ReferralChangedMessage(const QString& oldName, const QString& value);

// The rates toggle: "$" rates hidden on printed charge slips, "7" shown.
QString CheckerGlyph();
QString ToggleChecker(const QString& current);

}  // namespace tarn::cashier
