// The frame's side of the search bar, the record panel and its buttons.
#include "mainform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/searchbar.h"
#include "cashier/ui/sidemenu.h"
#include "cashier/ui/widgets.h"
#include "cashier/ui/slips.h"
#include "cashier/ui/addform.h"
#include "cashier/ui/posform.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/boxes.h"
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

// ---- building ---------------------------------------------------------------------------------

void MainForm::buildRecordPanel()
{
    recordPanel_ = new RecordPanel(this);
    viewer_ = recordPanel_->viewer();
    connect(recordPanel_, &RecordPanel::buttonClicked, this, &MainForm::optButtClick);
    connect(recordPanel_, &RecordPanel::closeRequested, this, [this] {
        hideRecord();
        centerVision(CG().MatrixPicVisible);
    });
    connect(recordPanel_, &RecordPanel::checkerClicked, this, &MainForm::toggleChecker);
    connect(recordPanel_, &RecordPanel::pictureClicked, this, &MainForm::enlargePicture);
    connect(recordPanel_, &RecordPanel::hintRequested, this,
            [this](const QString& text) { showCapPanel(text, searchBar_->hintAnchor()); });
    // Off the button is over the record area, where the hover looks rest.
    connect(recordPanel_, &RecordPanel::hintEnded, this, [this] {
        capPanel_->hide();
        sideMenu_->hideFrame();
    });
    // Button 4 of a client is the client's sale: it points at the side menu's sale entry.
    connect(recordPanel_, &RecordPanel::buttonHovered, this, [this](int i) {
        if (i == 4 && !recordPanel_->documentShown())
            sideMenu_->frameEntry(0);
        else
            sideMenu_->hideFrame();
    });

    enlarged_ = new EnlargedPicture(this);
    connect(enlarged_, &EnlargedPicture::printRequested, this, [this](const QPixmap& pm) {
        if (hooks_.printPicture) {
            hooks_.printPicture(pm);
            return;
        }
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.move(pos() + QPoint(ui::Px(3450), ui::Px(600)));
        ui::ModalScope scope;
        if (dialog.exec() != QDialog::Accepted)
            return;
        QPainter p(&printer);
        p.drawPixmap(0, 0, pm);
    });
}

// ---- search bar (the frame's side) ------------------------------------------------------------

int MainForm::searchMode() const
{
    return searchBar_->mode();
}

void MainForm::setSearchMode(int mode)
{
    if (mode < 0 || mode >= searchBar_->modeCount())
        return;
    recordPanel_->close();
    recordPanel_->setButtonEnabled(0, true);
    searchBar_->setMode(mode);
    hideRecord();
    searchBar_->focusText();
}

// Arrows and pages in the search text with no suggestions open move the viewer's lines.
void MainForm::scrollViewer(int key)
{
    if (!recordPanel_->documentShown())
        return;
    viewer_->scroll(key);
    searchBar_->selectText();
}

void MainForm::execSearch(const QString& key)
{
    const int mode = searchMode();
    if (mode == SearchRates)
        return;
    searchBar_->closeSuggestions();
    // Read with the screen alive: another workstation may hold the file for a while.
    ClientView client;
    const FoundRecord f = ui::WhileSaving<FoundRecord>(this, kRecordShown, [&] {
        FoundRecord found = ExecSearch(mode, key);
        if (found.problem.isEmpty() && found.found && mode == SearchClients)
            client = ShowRecords(found.accno);
        return found;
    });
    if (!f.problem.isEmpty()) {
        hideRecord();
        boxes::Warning(f.problem, this);
    } else if (!f.found) {
        searchBar_->showFound(NotFoundText(key));
        hideRecord();
    } else if (mode == SearchClients) {
        shown_ = f;
        showClient(client);
    } else {
        shown_ = f;
        showDocument(f);
    }
    searchBar_->focusText();
}

// ---- record panel (the frame's side) -----------------------------------------------------------

void MainForm::hideRecord()
{
    recordPanel_->close();
    enlarged_->hide();
    searchBar_->setRecordOpen(false);
}

void MainForm::updateRecordHints()
{
    const bool cancelled = viewer_->banner() == DocBanner::Cancelled;
    for (int i = 0; i < RecordPanel::kButtons; ++i) {
        const QString hint = RecordButtonHint(i, searchMode(), CG().ShownDocNo, cancelled);
        if (i == 3)
            searchBar_->setAddHint(hint);
        else
            recordPanel_->setButtonHint(i, hint);
    }
}

void MainForm::showClient(const ClientView& client)
{
    if (!client.problem.isEmpty()) {
        hideRecord();
        boxes::Warning(client.problem, this);
        return;
    }
    recordPanel_->showClient(client);
    searchBar_->setRecordOpen(true);
    updateRecordHints();
    centerVision(infoShown());
}

bool MainForm::clientStillShown(bool tell)
{
    if (!recordPanel_->isOpen() || recordPanel_->documentShown())
        return false;
    const ClientView& shown = recordPanel_->client();
    ClientView now;
    if (shown.row)
        now = ui::WhileSaving<ClientView>(this, kClientReadAgain, [&] { return ShowRecords(*shown.row); });
    else
        now.stale = db::AsShown::State::Gone;
    if (!now.problem.isEmpty()) {
        boxes::Warning(now.problem, this);
        return false;
    }
    if (now.stale == db::AsShown::State::Same)
        return true;
    if (tell)
        ui::ShowMessage(kCrLf + ClientNotAsShownText(now.stale, shown.field[5]), 1, 1);
    if (now.found) {
        showClient(now);
    } else {
        hideRecord();
        centerVision(CG().MatrixPicVisible);
    }
    return false;
}

void MainForm::showDocument(const FoundRecord& f)
{
    const bool receipt = searchMode() == SearchReceipts;
    viewer_->setHeading(f.title, f.gridCaption, f.kindTag, f.referralCaption);
    recordPanel_->showDocument(receipt);
    searchBar_->setRecordOpen(true);
    fillViewer();
    if (!recordPanel_->isOpen())
        return;  // the lines could not be read: said, nothing shown
    recordPanel_->relayout();
    centerVision(infoShown());
}

void MainForm::fillViewer()
{
    const bool receipt = searchMode() == SearchReceipts;
    const std::optional<DocNo> shown = ShownDocument(receipt);
    // The lines and the document as read, with the screen alive while another workstation holds
    // one of their files.
    std::optional<Result<std::optional<DocumentAsShown>>> read;
    details_ = ui::WhileSaving<LedgerDetails>(this, kRecordShown, [&] {
        LedgerDetails d = shown ? PutLedgerDetails(*shown) : LedgerDetails{};
        if (d.problem.isEmpty() && shown)
            read.emplace(DocumentStore().shown(*shown));
        return d;
    });
    if (!details_.problem.isEmpty()) {
        hideRecord();
        boxes::Warning(details_.problem, this);
        return;
    }
    shownDoc_.reset();
    if (shown) {
        const Result<std::optional<DocumentAsShown>>& doc = *read;
        if (!doc) {
            hideRecord();
            boxes::Warning(doc.error(), this);
            return;
        }
        shownDoc_ = doc.value();
    }
    totals_ = PutTotalPanel(details_);
    std::vector<DocumentLine> lines = details_.lines;
    SortForGrid(lines);
    viewer_->setDocument(std::move(lines), receipt, G().UserRights.PowerUser, details_.banner, totals_);
    recordPanel_->setRemoveUndoes(details_.banner == DocBanner::Cancelled);
    updateRecordHints();
}

void MainForm::toggleChecker()
{
    // The rate toggle's state is the setting; the glyph only shows it.
    recordPanel_->setCheckerGlyph(ToggleChecker(CheckerGlyph()));
}

// ---- record buttons ---------------------------------------------------------------------------

void MainForm::optButtClick(int index)
{
    if (IsMakerAccount(G().CurrentUser)) {
        boxes::Warning(NoAccessWarning(), this);
        return;
    }
    searchBar_->closeSuggestions();
    const int mode = searchMode();
    switch (index) {
    case 0:
        if (mode == SearchClients)
            editClient(false);
        else if (mode == SearchReceipts || mode == SearchInvoices)
            openDocumentList(mode == SearchReceipts ? 1 : 2);
        break;
    case 1:
        if (mode == SearchClients)
            deleteShownClient();
        else if (mode == SearchReceipts || mode == SearchInvoices)
            toggleShownDocument();
        break;
    case 2:
        hideRecord();
        centerVision(CG().MatrixPicVisible);
        break;
    case 3:
        if (mode == SearchRates)
            boxes::Warning(NoRateAddWarning(G().CurrentUser), this);
        else if (mode == SearchClients)
            editClient(true);
        else if (saleEntryInSideMenu())
            sideMenuChosen(0);  // a new sale: the chooser, then the sale screen
        break;
    case 4:
        // The reprint: always to the preview, never held back by the printing switch; a
        // receipt always shows its rates, a charge slip as the rate toggle says.
        if (mode == SearchClients)
            saleForShownClient();
        else if (!documentAsItIsNow(DocumentRelies::Note()))
            break;  // printed as it is now, never a document gone meanwhile
        else if (mode == SearchReceipts)
            PrintReceiptSlip(this, CG().ShownDocNo, 0, false);
        else if (mode == SearchInvoices)
            PrintChargeSlip(this, CG().ShownDocNo, CG().ShownDocExplanation, CG().ShownDocCaseNo, 0,
                            CheckerGlyph() != QLatin1String("7"), ChargeSlipCopy::MainScreen);
        break;
    default:
        break;
    }
    searchBar_->focusText();
}

void MainForm::editClient(bool add)
{
    CashierGlobals& cg = CG();
    if (!add) {
        if (!clientStillShown(true))
            return;
        cg.CurrentClientNo = recordPanel_->client().field[0];
        cg.CurrentClientName = recordPanel_->client().field[5];
        cg.CurrentClientShown = recordPanel_->client().row;
    }
    cg.AddMode = add ? -1 : 0;
    cg.SavedClientName = add ? QString() : cg.CurrentClientName;
    cg.SavedClientNo.clear();
    cg.PosMode = 200;
    cg.FromMainScreen = true;
    {
        AddForm form(this);
        ui::ShowModal(form);
    }
    cg.CurrentClientShown.reset();
    // Shown again when saved under another name, or under another number (a renumbered client
    // must not stay on the panel under a number that is gone).
    const bool renumbered = !add && !cg.SavedClientNo.isEmpty() && cg.SavedClientNo != cg.CurrentClientNo;
    if (cg.SavedClientName.isEmpty() || (!add && cg.SavedClientName == cg.CurrentClientName && !renumbered)) {
        // Not saved because another workstation changed him meanwhile (the editor said so).
        if (!add)
            clientStillShown(false);
        return;
    }
    const QString typed = searchBar_->text();
    setSearchMode(SearchClients);
    searchBar_->setText(typed);
    // The search opens a client by its number.
    execSearch(cg.SavedClientNo.isEmpty() ? cg.SavedClientName.trimmed() : cg.SavedClientNo);
    // An added client goes on to its sale, as the side menu's sale entry would.
    if (add && saleEntryInSideMenu())
        sideMenuChosen(0);
}

bool MainForm::saleEntryInSideMenu() const
{
    return sideMenu_->entryShown(0);
}

void MainForm::saleForShownClient()
{
    if (!clientStillShown(true))
        return;
    CashierGlobals& cg = CG();
    cg.HasClinicOrders = false;
    cg.CurrentClientNo = recordPanel_->client().field[0];
    // The sale goes to this client's row, whatever client has his number when it is posted.
    cg.CurrentClientShown = recordPanel_->client().row;
    cg.CurrentCaseNo.clear();
    cg.CurrentRoomCode.clear();
    cg.CurrentRoomDesc.clear();
    cg.CurrentClientName = recordPanel_->client().field[5];
    cg.CurrentDischarged = false;
    cg.CurrentSenior = ui::WhileSaving<bool>(this, kClientReadAgain, [&] { return IsSenior(cg.CurrentClientNo); });
    cg.CurrentReferrer = recordPanel_->client().field[13];
    cg.PosNextAction = 0;
    cg.PosMode = 200;
    cg.PosReference.clear();
    {
        POSForm sale(this);
        ui::ShowModal(sale);
    }
    // A sale refused because he changed meanwhile (the sale said so) leaves him shown as he is now.
    clientStillShown(false);
}

void MainForm::openDocumentList(int posMode)
{
    // Opened on the document as it is now (its number may have moved).
    if (!documentAsItIsNow(DocumentRelies::Note()))
        return;
    CashierGlobals& cg = CG();
    cg.PosNextAction = 0;
    cg.PosMode = posMode;
    cg.PosReference = cg.ShownDocNo;
    const QString shown = cg.ShownDocNo;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    POSForm sale(this);
    QApplication::restoreOverrideCursor();
    ui::ShowModal(sale);
    // The list may have renumbered, re-dated, cancelled or activated the document: the panel
    // shows it as it now is, or its buttons would act on a number that is gone.
    if (recordPanel_->documentShown())
        execSearch(sale.numberNow(posMode == 1 ? DocKind::Receipt : DocKind::Invoice, shown));
}

void MainForm::deleteShownClient()
{
    if (!clientStillShown(true))
        return;
    const QString name = recordPanel_->client().field[5];
    if (ui::ShowMessage({.text = DeleteClientQuestion(name),
                         .layout = 2,
                         .defaultButton = 2,
                         .captions = {QStringLiteral("Yes, Delete it."), QStringLiteral("ESC = Cancel")},
                         .buttonWidth = 2800}) != 1)
        return;
    // Only the row shown goes: his number may name another client by now.
    const db::AsShown row = *recordPanel_->client().row;
    const ClientStore::ShownDelete removed =
        ui::WhileSaving<ClientStore::ShownDelete>(this, kClientDeleted, [&] { return ClientStore().removeShown(row); });
    if (removed.stale != db::AsShown::State::Same) {
        ui::ShowMessage(kCrLf + ClientNotAsShownText(removed.stale, name), 1, 1);
        clientStillShown(false);
        return;
    }
    switch (removed.outcome) {
    case DeleteOutcome::NotTemporary:
        ui::ShowMessage(DeleteSecretaryMessage(name), 1, 1);
        return;
    case DeleteOutcome::InUse:
        ui::ShowMessage(DeleteInUseMessage(name), 1, 1);
        return;
    case DeleteOutcome::Failed:
        ui::ShowMessage(kCrLf + QStringLiteral("Delete action failed.") + kCrLf + kCrLf + name + kCrLf +
                            QStringLiteral("could not be removed from the server."),
                        1, 1);
        return;
    case DeleteOutcome::Deleted:
        break;
    }
    hideRecord();
    centerVision(CG().MatrixPicVisible);
    searchBar_->reset();
}

void MainForm::toggleShownDocument()
{
    const DocumentRelies relies = DocumentRelies::Cancel(searchMode() == SearchReceipts ? DocKind::Receipt : DocKind::Invoice);
    if (!documentAsItIsNow(relies))
        return;
    const CashierGlobals& cg = CG();
    const QString no = cg.ShownDocNo;
    const std::optional<DocNo> doc = ShownDocument(searchMode() == SearchReceipts);
    if (!doc)
        return;
    const QString date = dates::LongDate(dates::ParseAnyDateTime(cg.ShownDocDate).date());
    const QString title = shown_.title;
    const bool accessG = G().UserRights.AccessG;
    const DocumentStore store;
    Result<> done;
    if (searchMode() == SearchReceipts) {
        const ReceiptState s = ui::WhileSaving<ReceiptState>(this, kDocumentReadAgain, [&] { return store.receiptState(*doc); });
        if (!s.problem.isEmpty())
            boxes::Warning(s.problem, this);
        if (!s.found)
            return;
        if (s.posted && !accessG) {
            ui::ShowMessage(ReceiptNotAuthorizedMessage(*doc), 1, 1);
            return;
        }
        if (s.posted) {
            if (ui::ShowMessage(CancelPostedReceiptQuestion(*doc, date, title), 2, 2) != 1)
                return;
            done = ui::WhileSaving<Result<>>(this, kDocumentCancelled, [&] { return store.cancelReceipt(*shownDoc_, true); });
        } else if (s.cancelled) {
            if (ui::ShowMessage(ActivateReceiptQuestion(*doc, date, title), 2, 2) != 1)
                return;
            done = ui::WhileSaving<Result<>>(this, kDocumentActivated, [&] { return store.activateReceipt(*shownDoc_); });
        } else {
            if (ui::ShowMessage(CancelReceiptQuestion(*doc, date, title), 2, 2) != 1)
                return;
            done = ui::WhileSaving<Result<>>(this, kDocumentCancelled, [&] { return store.cancelReceipt(*shownDoc_, false); });
        }
    } else {
        const bool cancelled = details_.banner == DocBanner::Cancelled;
        if (!cancelled && !accessG) {
            ui::ShowMessage(InvoiceNotAuthorizedMessage(*doc), 1, 1);
            return;
        }
        if (!cancelled) {
            if (ui::ShowMessage(CancelInvoiceQuestion(*doc, date, title), 2, 2) != 1)
                return;
            done = ui::WhileSaving<Result<>>(this, kDocumentCancelled, [&] { return store.setInvoiceState(*shownDoc_, false); });
        } else {
            if (ui::ShowMessage(ActivateInvoiceQuestion(*doc, title), 2, 2) != 1)
                return;
            done = ui::WhileSaving<Result<>>(this, kDocumentActivated, [&] { return store.setInvoiceState(*shownDoc_, true); });
        }
    }
    if (!done) {
        ui::ShowMessage(kCrLf + doc->shown() +
                            QStringLiteral(" was not changed.") + kCrLf + done.error(),
                        1, 1);
        QString told;  // the refusal said it
        documentNow(told, relies);
        return;
    }
    execSearch(no);
}

// ---- enlarged picture ---------------------------------------------------------------------------

void MainForm::enlargePicture(bool fill)
{
    searchBar_->closeSuggestions();
    enlarged_->showPicture(recordPanel_->picture(), fill, searchBar_->textBottom());
}

}  // namespace tarn::cashier
