// The viewer's edits on the main screen: the power user's price edit and the referral or
// company change, and the shown document read again before them and before the record panel's
// actions. The writes are DocumentStore's; this asks and shows.
#include "mainform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/changedelsewhere.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/searchbar.h"
#include "cashier/ui/widgets.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/savewait.h"
#include "platform/dates.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

namespace tarn::cashier {

using ui::Bgr;

// ---- the shown document read again -------------------------------------------------------------

MainForm::DocumentNow MainForm::documentNow(QString& told, const DocumentRelies& relies)
{
    // Left empty unless the document is found gone or changed, so a caller has something to show
    // only then.
    told.clear();
    // With no document shown there is nothing to compare: the result is Unread and nothing is
    // said.
    if (!shownDoc_)
        return DocumentNow::Unread;
    // Its own row, as it was read: another document that took its row id since is not it.
    const Result<std::optional<DocumentAsShown>> now = ui::WhileSaving<Result<std::optional<DocumentAsShown>>>(
        this, kDocumentReadAgain,
        [&] { return DocumentStore().shown(shownDoc_->no.kind(), shownDoc_->header.rowid(), shownDoc_->header.mark()); });
    // A failed read is warned about here; told stays empty, so the caller adds nothing to it.
    if (!now) {
        boxes::Warning(now.error(), this);
        return DocumentNow::Unread;
    }
    // No row matches the same kind, row id and mark, so the record panel and the search bar are
    // cleared along with the message.
    if (!now.value()) {
        told = db::AsShown::Text(db::AsShown::State::Gone, shownDoc_->what);
        hideRecord();
        searchBar_->reset();
        return DocumentNow::Gone;
    }
    // Rows are compared by their rows() alone: the header first, then the line count, then each
    // line's second member pairwise in order, stopping at the first difference.
    const auto same = [](const db::AsShown& a, const db::AsShown& b) { return a.rows() == b.rows(); };
    bool unchanged = same(now.value()->header, shownDoc_->header) && now.value()->lines.size() == shownDoc_->lines.size();
    for (size_t i = 0; unchanged && i < shownDoc_->lines.size(); ++i)
        unchanged = same(now.value()->lines[i].second, shownDoc_->lines[i].second);
    if (unchanged)
        return DocumentNow::Same;
    // Copied before the search, because execSearch replaces shownDoc_ with the document as read
    // now.
    const DocumentAsShown seen = *shownDoc_;
    // Only differences that the given relies names count; any other change still refreshes the
    // screen but lets the action go on.
    const QStringList changes = DocumentChanges(seen, *now.value(), relies);
    // Shown as it is now, under the number it has now.
    execSearch(now.value()->no.digits());
    // The search may fail to find the number or leave the record panel closed, and then the action
    // stops.
    if (!shownDoc_ || !recordPanel_->isOpen())
        return DocumentNow::Unread;  // said by the search
    if (changes.isEmpty())
        return DocumentNow::Same;  // nothing the action goes by
    // The old caption with the listed changes; the caller shows it, and the action stops.
    told = ChangedElsewhereText(seen.what, changes);
    return DocumentNow::Changed;
}

// Wraps documentNow for the actions that only need a yes: the result is true for Same alone, and
// whatever documentNow had to say is shown here.
bool MainForm::documentAsItIsNow(const DocumentRelies& relies)
{
    QString told;
    const DocumentNow now = documentNow(told, relies);
    if (!told.isEmpty())
        ui::ShowMessage(kCrLf + told, 1, 1);
    return now == DocumentNow::Same;
}

// ---- viewer edits -------------------------------------------------------------------------------

void MainForm::editPrice(int row)
{
    // Price edits are for power users only, on a row that the viewer holds.
    if (!G().UserRights.PowerUser || row < 0 || row >= int(viewer_->lines().size()))
        return;
    // A copy, because documentAsItIsNow may fill the viewer anew and invalidate any reference into
    // its lines.
    const DocumentLine line = viewer_->lines()[size_t(row)];
    // The line is asked about as the document is now; one that changed meanwhile is shown anew.
    if (!documentAsItIsNow(DocumentRelies::Price()))
        return;
    // After a possible refresh, the row must still hold the same line, matched by ledger code,
    // source and price; if it moved or its price changed, nothing is asked.
    const std::vector<DocumentLine>& shown = viewer_->lines();
    if (row >= int(shown.size()) || shown[size_t(row)].ledgerCode != line.ledgerCode ||
        shown[size_t(row)].source != line.source || shown[size_t(row)].price != line.price)
        return;
    // A price typed before and refused is offered again.
    const std::optional<money::Cents> kept = viewer_->keptPrice(line);
    // With nothing kept the box starts at 0.00; a kept price is shown with two decimals.
    QString answer = kept ? QString::number(money::ToDouble(*kept), 'f', 2) : QStringLiteral("0.00");
    // Cancelling, or leaving the answer blank, forgets the kept price.
    if (!boxes::InputBox(PricePrompt(line.price), answer, this) || answer.trimmed().isEmpty()) {
        viewer_->dropKeptPrice();
        return;
    }
    money::Cents v = 0;
    // A rejected answer keeps any earlier kept price and changes nothing.
    if (!ParsePriceAnswer(answer, v)) {
        boxes::Warning(PriceRangeWarning(), this);
        return;
    }
    const Result<> r = ui::WhileSaving<Result<>>(
        this, kDocumentChanged, [&] { return DocumentStore().editPrice(*shownDoc_, line, v, CG().ReceivableAccount); });
    // On a refusal the document is read again to choose what to say. Unread stops quietly, because
    // its reason was already shown; Same gives the store's own error, and Gone or Changed give
    // what was found.
    if (!r) {
        QString told;
        const DocumentNow now = documentNow(told, DocumentRelies::Price());
        if (now == DocumentNow::Unread)
            return;
        const QString why =
            now == DocumentNow::Same ? QStringLiteral("The price was not changed.") + kCrLf + kCrLf + r.error() : told;
        // Kept on its line as the document now holds it; offered when the line is gone.
        const std::vector<DocumentLine>& lines = viewer_->lines();
        // Matched by source and ledger code only, because the refreshed line may carry another
        // price.
        const auto at = std::find_if(lines.begin(), lines.end(), [&line](const DocumentLine& l) {
            return l.source == line.source && l.ledgerCode == line.ledgerCode;
        });
        // With no line to keep it on, the typed text is offered exactly as it was entered.
        if (now == DocumentNow::Gone || at == lines.end()) {
            ui::OfferKeptText(why, answer, this);
            return;
        }
        viewer_->keepPrice(*at, v);
        ui::ShowMessage(kCrLf + why + kCrLf + kCrLf + ui::KeptInputSentence(), 1, 1);
        return;
    }
    // On success the viewer is filled again from the shown document.
    fillViewer();
}

// The chooser opens only on a document found unchanged; receipts and invoices depend on different
// relies.
void MainForm::openReferralChooser()
{
    // Chosen for the document as it is now.
    if (!documentAsItIsNow(DocumentRelies::Referral(searchMode() == SearchReceipts ? DocKind::Receipt : DocKind::Invoice)))
        return;
    const bool receipt = searchMode() == SearchReceipts;
    // PutHMOs sets sel to the entry that is highlighted first.
    int sel = 0;
    const Result<QStringList> entries =
        ui::WhileSaving<Result<QStringList>>(this, kRecordShown, [&] { return PutHMOs(receipt, sel); });
    if (!entries) {
        boxes::Warning(entries.error(), this);
        return;
    }
    // Kept so that applyReferral can turn the chosen index back into its text.
    hmoEntries_ = entries.value();
    // An empty list stops only invoices; a receipt's chooser opens even when its list is empty.
    if (!receipt && hmoEntries_.isEmpty()) {
        boxes::Warning(QStringLiteral("There's no Active Company/Insurance") + kCrLf +
                           QStringLiteral("recorded in the Library as of the moment."),
                       this);
        return;
    }
    viewer_->openChooser(hmoEntries_, sel);
}

// Applies the entry picked in the chooser. Every path closes the chooser, and a refusal closes it
// before reading the document again.
void MainForm::applyReferral(int entry)
{
    CashierGlobals& cg = CG();
    const bool receipt = searchMode() == SearchReceipts;
    // QStringList::value gives an empty string for an index outside the list.
    const QString v = hmoEntries_.value(entry);
    auto done = [this] { viewer_->closeChooser(); };
    // An invoice charge needs the receivable account before anything is written.
    if (!receipt && cg.ReceivableAccount.isEmpty()) {
        boxes::Warning(QStringLiteral("Clinic Receivable Account is not yet initialized.") + kCrLf +
                           QStringLiteral("Please check Chart of Accounts."),
                       this);
        done();
        return;
    }
    const std::optional<DocNo> doc = ShownDocument(receipt);
    // There is nothing to do when no document is shown or the pick is the current referral: a
    // receipt entry is compared whole, and an invoice entry by its last seven characters.
    if (!doc || !shownDoc_ || (receipt && v == cg.ReferralCode) || (!receipt && v.right(7) == cg.ReferralCode)) {
        done();
        return;
    }
    // A document that NinetyDayLocked refuses, given the shown date and the power user right, gets
    // only a message.
    if (NinetyDayLocked(cg.ShownDocDate, G().UserRights.PowerUser)) {
        ui::ShowMessage(NinetyDayMessage(*doc), 1, 1);
        done();
        return;
    }
    // A refused change: the chooser open again over the document as it is now, the user's
    // choice in it; offered for copying when there is nothing to keep it over.
    const auto refused = [this, receipt, &v, &done](const QString& why) {
        done();
        QString told;
        const DocumentNow now = documentNow(told, DocumentRelies::Referral(receipt ? DocKind::Receipt : DocKind::Invoice));
        if (now == DocumentNow::Unread)
            return;
        const QString text = now == DocumentNow::Same ? why : told;
        int stored = 0;
        const Result<QStringList> entries = now == DocumentNow::Gone
                                                ? Result<QStringList>(QStringList())
                                                : ui::WhileSaving<Result<QStringList>>(
                                                      this, kRecordShown, [&] { return PutHMOs(receipt, stored); });
        const int chosen = entries ? int(entries.value().indexOf(v)) : -1;
        if (chosen < 0) {
            ui::OfferKeptText(text, v, this);
            return;
        }
        hmoEntries_ = entries.value();
        viewer_->keepChoice(hmoEntries_, chosen, stored);
        ui::ShowMessage(kCrLf + text + kCrLf + kCrLf + ui::KeptInputSentence(), 1, 1);
    };
    // Taken before the write, because both paths overwrite ReferralName and the message names the
    // old one.
    const QString oldName = cg.ReferralName;
    if (receipt) {
        const Result<QString> written =
            ui::WhileSaving<Result<QString>>(this, kDocumentChanged, [&] { return DocumentStore().changeReferral(*shownDoc_, v); });
        if (!written) {
            refused(QStringLiteral("The referral of ") + doc->stored() + QStringLiteral(" was not changed:") + kCrLf +
                    written.error());
            return;
        }
        // The receipt path stores the returned text as both the code and the name.
        cg.ReferralCode = written.value();
        cg.ReferralName = written.value();
        viewer_->setReferralCaption(ReferralCaption(written.value()));
        boxes::Information(ReferralChangedMessage(oldName, written.value()), this);
    } else {
        const CompanyChange c = ui::WhileSaving<CompanyChange>(this, kDocumentChanged, [&] {
            return DocumentStore().changeCompany(*shownDoc_, {.entry = v,
                                                              .receivableAccount = cg.ReceivableAccount,
                                                              .currentCode = cg.ReferralCode,
                                                              .currentName = cg.ReferralName,
                                                              .user = G().CurrentUser});
        });
        // Only Changed updates the globals and the caption; NoReceivableLine gets a message, and
        // any other status goes through refused.
        if (c.status == CompanyChange::Changed) {
            cg.ReferralCode = c.code;
            cg.ReferralName = c.name;
            viewer_->setReferralCaption(c.name + QStringLiteral("  <Click to Edit Charge>"));
            boxes::Information(oldName + QStringLiteral(" successfully changed to ") + c.name + QStringLiteral("."), this);
        } else if (c.status == CompanyChange::NoReceivableLine) {
            ui::ShowMessage(kCrLf + QStringLiteral("No receivable line of ") + doc->stored() + QStringLiteral(" is charged to") +
                                kCrLf + oldName + QStringLiteral(".") + kCrLf + QStringLiteral("Nothing was changed."),
                            1, 1);
        } else {
            refused(QStringLiteral("The charge of ") + doc->stored() + QStringLiteral(" was not changed:") + kCrLf + c.error);
            return;
        }
    }
    // Reached after a success or after NoReceivableLine; refusals return from inside.
    done();
}

}  // namespace tarn::cashier
