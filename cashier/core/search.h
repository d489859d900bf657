#pragma once
// The main screen's search bar without its window: the search kinds, the type-ahead
// suggestions of each kind and the look-up of the one record a pick opens.

#include "cashier/core/pricing.h"
#include "framework/docno.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace tarn::cashier {

enum SearchMode { SearchClients = 0, SearchReceipts = 1, SearchInvoices = 2, SearchRates = 3 };

// The entries of the search-kind list (LoadSearchCombo): the client search always, the
// other three after a login unless the user is the maker's account.
QStringList SearchModeEntries(bool loggedIn, const QString& currentUser);

// How typed text is read: dates first, then numbers, else text.
enum class KeyKind { Date, Number, Text };
KeyKind ClassifyKey(const QString& text, QDate* date = nullptr, double* number = nullptr);

struct Suggestion {
    QString text;  // what the list shows
    QString key;   // what a pick opens: the account number (clients), the 7 digits (documents)
};

struct SuggestionList {
    QString header;                   // empty when nothing matched
    std::vector<Suggestion> entries;  // sorted as the list keeps them
    // Why nothing is listed when it is not for want of a match: the file was locked longer
    // than the typing wait (busy), or the search failed (problem says how).
    bool busy = false;
    QString problem;
    bool empty() const { return entries.empty(); }
};

// How long a search run while the user types waits for another workstation's lock (a
// backup, a compact, a long write) before it gives up and says the server is busy.
inline constexpr int kTypingWaitMs = 300;

// Suggestions for the cleaned, trimmed text, at most 30.
SuggestionList LoadSearch(int mode, const QString& text);
QString SuggestionHeader(int count, const QString& text);

// The name part of a receipt's payor (without its " - " and client number) and of an
// invoice's explanation (without its prefix and its client number).
QString PayorName(const QString& payor);
QString InvoiceClientName(const QString& explanation);
// The receipt or invoice of the whole number read from the text; none when the text is not a
// whole number from 0 to 9999999.
std::optional<DocNo> DocumentNumber(DocKind kind, const QString& text);

struct FoundRecord {
    bool found = false;
    int mode = SearchClients;
    QString accno;           // clients
    QString docNo;           // documents: the seven digits
    QString docDate;         // as stored
    QString title;           // " " + name + "   - " + number
    QString gridCaption;     // "Date: ... (Encoded by: ...)"
    QString kindTag;         // "\r\n- CASH -" / "\r\n- CHARGE -"
    QString referralCaption; // the referral / company panel
    QString explanation;
    QString caseNo;
    QString problem;  // the record could not be read (the file and why); found is false then
};

// Looks up the record a pick opens (clients by account number, documents by their seven
// digits) and hands a document to the record panel and the viewer (ShownDoc..., Referral...).
// A file that cannot be read is a problem, never "not found".
FoundRecord ExecSearch(int mode, const QString& key);
// The not-found panel's text.
QString NotFoundText(const QString& key);

}  // namespace tarn::cashier
