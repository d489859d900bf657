// The viewer's edits on the main screen: the power user's price edit and the referral or
// company change. The writes are DocumentStore's; this asks and shows.
#include "mainform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/widgets.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/boxes.h"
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

// ---- viewer edits -------------------------------------------------------------------------------

void MainForm::editPrice(int row)
{
    if (!G().UserRights.PowerUser || row < 0 || row >= int(viewer_->lines().size()))
        return;
    const DocumentLine line = viewer_->lines()[size_t(row)];
    // The line is asked about as the document is now; one that changed meanwhile is shown anew.
    if (!documentAsItIsNow())
        return;
    const std::vector<DocumentLine>& shown = viewer_->lines();
    if (row >= int(shown.size()) || shown[size_t(row)].ledgerCode != line.ledgerCode ||
        shown[size_t(row)].source != line.source || shown[size_t(row)].price != line.price)
        return;
    QString answer = QStringLiteral("0.00");
    if (!boxes::InputBox(PricePrompt(line.price), answer, this))
        return;
    if (answer.trimmed().isEmpty())
        return;
    money::Cents v = 0;
    if (!ParsePriceAnswer(answer, v)) {
        boxes::Warning(PriceRangeWarning(), this);
        return;
    }
    const std::optional<DocNo> doc = ShownDocument(searchMode() == SearchReceipts);
    if (!doc)
        return;
    const Result<> r = DocumentStore().editPrice(*shownDoc_, line, v, CG().ReceivableAccount);
    if (!r) {
        ui::ShowMessage(kCrLf + QStringLiteral("The price was not changed.") + kCrLf + kCrLf + r.error(), 1, 1);
        documentAsItIsNow();
        return;
    }
    fillViewer();
}

void MainForm::openReferralChooser()
{
    // Chosen for the document as it is now.
    if (!documentAsItIsNow())
        return;
    const bool receipt = searchMode() == SearchReceipts;
    int sel = 0;
    const Result<QStringList> entries = PutHMOs(receipt, sel);
    if (!entries) {
        boxes::Warning(entries.error(), this);
        return;
    }
    hmoEntries_ = entries.value();
    if (!receipt && hmoEntries_.isEmpty()) {
        boxes::Warning(QStringLiteral("There's no Active Company/Insurance") + kCrLf +
                           QStringLiteral("recorded in the Library as of the moment."),
                       this);
        return;
    }
    viewer_->openChooser(hmoEntries_, sel);
}

void MainForm::applyReferral(int entry)
{
    CashierGlobals& cg = CG();
    const bool receipt = searchMode() == SearchReceipts;
    const QString v = hmoEntries_.value(entry);
    auto done = [this] { viewer_->closeChooser(); };
    if (!receipt && cg.ReceivableAccount.isEmpty()) {
        boxes::Warning(QStringLiteral("Clinic Receivable Account is not yet initialized.") + kCrLf +
                           QStringLiteral("Please check Chart of Accounts."),
                       this);
        done();
        return;
    }
    const std::optional<DocNo> doc = ShownDocument(receipt);
    if (!doc || !shownDoc_ || (receipt && v == cg.ReferralCode) || (!receipt && v.right(7) == cg.ReferralCode)) {
        done();
        return;
    }
    if (NinetyDayLocked(cg.ShownDocDate, G().UserRights.PowerUser)) {
        ui::ShowMessage(NinetyDayMessage(*doc), 1, 1);
        done();
        return;
    }
    const QString oldName = cg.ReferralName;
    if (receipt) {
        const Result<QString> written = DocumentStore().changeReferral(*shownDoc_, v);
        if (!written) {
            ui::ShowMessage(kCrLf + QStringLiteral("The referral of ") + doc->stored() + QStringLiteral(" was not changed:") +
                                kCrLf + written.error(),
                            1, 1);
            done();
            documentAsItIsNow();
            return;
        }
        cg.ReferralCode = written.value();
        cg.ReferralName = written.value();
        viewer_->setReferralCaption(ReferralCaption(written.value()));
        boxes::Information(ReferralChangedMessage(oldName, written.value()), this);
    } else {
        const CompanyChange c = DocumentStore().changeCompany(
            *shownDoc_, {.entry = v, .receivableAccount = cg.ReceivableAccount, .currentCode = cg.ReferralCode,
                            .currentName = cg.ReferralName, .user = G().CurrentUser});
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
            ui::ShowMessage(kCrLf + QStringLiteral("The charge of ") + doc->stored() + QStringLiteral(" was not changed:") +
                                kCrLf + c.error,
                            1, 1);
            done();
            documentAsItIsNow();
            return;
        }
    }
    done();
}

}  // namespace tarn::cashier
