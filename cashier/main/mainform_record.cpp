// The main screen's side menu, client record panel and receipt / invoice viewer, and the frame's side of the search bar.
#include "mainform.h"

#include "cashier/cashierglobals.h"
#include "cashier/main/documentviewer.h"
#include "cashier/main/searchbar.h"
#include "cashier/main/widgets.h"
#include "cashier/reports/slips.h"
#include "cashier/sale/addform.h"
#include "cashier/sale/posform.h"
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

namespace {

using ui::Bgr;

// Hand-drawn pictures for the record panel's built-in client pictures.
QPixmap silhouette(bool male, int size)
{
    // Draws a filled background, a head ellipse and a rounded body. The body runs from 0.56 to
    // 1.06 of size, so its bottom is clipped off the square: at size 100, the head spans x 33..67
    // and y 14..50, and the body spans x 18..82 and y 56..100.
    QPixmap pm(size, size);
    pm.fill(male ? QColor(0xDD, 0xE6, 0xF2) : QColor(0xF4, 0xE1, 0xEA));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = male ? QColor(0x5A, 0x76, 0x9E) : QColor(0xA8, 0x5C, 0x7E);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(size * 0.33, size * 0.14, size * 0.34, size * 0.36));
    QPainterPath body;
    body.addRoundedRect(QRectF(size * 0.18, size * 0.56, size * 0.64, size * 0.5), size * 0.25, size * 0.25);
    p.drawPath(body);
    if (!male) {
        // Two narrow upright ellipses flank the head only on the female picture.
        p.drawEllipse(QRectF(size * 0.28, size * 0.16, size * 0.12, size * 0.4));
        p.drawEllipse(QRectF(size * 0.60, size * 0.16, size * 0.12, size * 0.4));
    }
    return pm;
}

}  // namespace

// ---- building ---------------------------------------------------------------------------------

void MainForm::buildSideMenu()
{
    picPanel1_ = new GradientPanel(this);
    picPanel1_->setObjectName(QStringLiteral("PicPanel1"));
    // Eleven entries, each an icon and two labels that all call sideMenuChosen(i), so clicking the
    // text or the icon picks the same entry. Everything stays hidden here.
    for (int i = 0; i < 11; ++i) {
        menPics2_[i] = new IconButton(QIcon(), picPanel1_);
        ui::SetName(menPics2_[i], "MenPics2", i);
        // Fires on release, not on press.
        connect(menPics2_[i], &IconButton::released, this, [this, i] { sideMenuChosen(i); });
        funcLab2_[i] = new ClickLabel(picPanel1_);
        ui::SetName(funcLab2_[i], "FuncLab2", i);
        funcLab2_[i]->setAlignment(Qt::AlignCenter);
        ui::SetFont(funcLab2_[i], 7.5, true);
        funcLab3_[i] = new ClickLabel(picPanel1_);
        ui::SetName(funcLab3_[i], "FuncLab3", i);
        funcLab3_[i]->setWordWrap(true);
        ui::SetFont(funcLab3_[i], 9, true);
        ui::SetColors(funcLab3_[i], {}, Qt::white);
        funcLab3_[i]->setCursor(Qt::PointingHandCursor);
        connect(static_cast<ClickLabel*>(funcLab2_[i]), &ClickLabel::clicked, this, [this, i] { sideMenuChosen(i); });
        connect(static_cast<ClickLabel*>(funcLab3_[i]), &ClickLabel::clicked, this, [this, i] { sideMenuChosen(i); });
        menPics2_[i]->hide();
        funcLab2_[i]->hide();
        funcLab3_[i]->hide();
    }
    picPanel1_->hide();
}

void MainForm::buildRecordPanel()
{
    picPanel2_ = new GradientPanel(this);
    picPanel2_->setObjectName(QStringLiteral("PicPanel2"));
    picPanel2_->setRadius(4);
    // Indexed by button. The icon at index 3 is never used, because slot 3 is taken from the
    // search bar.
    const char* icons[5] = {"document-edit", "edit-delete", "window-close", "list-add", "document-print"};
    for (int i = 0; i < 5; ++i) {
        if (i == 3) {
            // Slot 3 gets none of the setup below, and hideRecord and setSearchMode only touch 0,
            // 1, 2 and 4, so this file never hides it.
            optButt_[i] = searchBar_->addButton();  // the add button lives in the search bar
            continue;
        }
        optButt_[i] = PanelButton(picPanel2_, "OptButt", i, QString::fromLatin1(icons[i]), QString());
        optButt_[i]->setIconSize(QSize(20, 20));
        connect(optButt_[i], &QToolButton::clicked, this, [this, i] { optButtClick(i); });
        optButt_[i]->installEventFilter(this);
        // WA_Hover makes the button receive hover enter and leave events, which reach the event
        // filter installed above.
        optButt_[i]->setAttribute(Qt::WA_Hover);
        optButt_[i]->hide();
    }
    // Shows the rate toggle's glyph. showDocument makes it visible for invoices only, and a click
    // runs toggleChecker.
    checker_ = new ClickLabel(picPanel2_);
    checker_->setObjectName(QStringLiteral("Checker"));
    checker_->setAlignment(Qt::AlignCenter);
    ui::SetFont(checker_, 12, true);
    ui::SetColors(checker_, Bgr(0x404040), Bgr(0x80FFFF));
    checker_->setCursor(Qt::PointingHandCursor);
    checker_->hide();
    connect(static_cast<ClickLabel*>(checker_), &ClickLabel::clicked, this, &MainForm::toggleChecker);

    clientArea_ = new QWidget(picPanel2_);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    // Index 4 is skipped, so pTitle_[4] and pLab_[4] stay null; showClient and recordField check
    // for that.
    for (int i = 0; i < 19; ++i) {
        if (i == 4)
            continue;
        pTitle_[i] = new QLabel(ClientFieldTitle(i), clientArea_);
        ui::SetColors(pTitle_[i], {}, QColor(0xC8, 0xD8, 0xF0));
        ui::SetFont(pTitle_[i], 9);
        pLab_[i] = new QLabel(clientArea_);
        ui::SetName(pLab_[i], "PLab", i);
        ui::SetColors(pLab_[i], {}, Qt::white);
        // Field 5, which editClient and clientButton1 use as the client's name, gets the larger
        // font, and fields 5 and 0 get the extra font flag.
        ui::SetFont(pLab_[i], i == 5 ? 13 : 10, i == 5 || i == 0);
        pLab_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    pPic_ = new ClickLabel(clientArea_);
    pPic_->setObjectName(QStringLiteral("PPic"));
    pPic_->setFrameShape(QFrame::Box);
    pPic_->setAlignment(Qt::AlignCenter);
    pPic_->setToolTip(QStringLiteral("Left-Click = Enlarge and Maintain Aspect Ratio\nRight-Click = Enlarge 80% of the Screen"));
    // The event filter handles the clicks the tooltip describes. The right-click case matches
    // enlargePicture's fill branch, which uses 80% of the form's width.
    pPic_->installEventFilter(this);

    enlargePan_ = new QWidget(this);
    enlargePan_->setObjectName(QStringLiteral("EnlargePan"));
    ui::SetColors(enlargePan_, QColor(0x20, 0x20, 0x28));
    enlargePic_ = new QLabel(enlargePan_);
    enlargePic_->setObjectName(QStringLiteral("EnlargePic"));
    enlargePic_->setScaledContents(true);
    auto* closeButt = PanelButton(enlargePan_, "CloseButt", -1, QStringLiteral("window-close"), QStringLiteral(" Click to close window... "));
    auto* printButt = PanelButton(enlargePan_, "PrintButt", -1, QStringLiteral("document-print"), QStringLiteral(" Click to print image... "));
    // The names are set again because enlargePicture finds these buttons with findChild by these
    // exact names.
    closeButt->setObjectName(QStringLiteral("CloseButt"));
    printButt->setObjectName(QStringLiteral("PrintButt"));
    connect(closeButt, &QToolButton::clicked, enlargePan_, &QWidget::hide);
    connect(printButt, &QToolButton::clicked, this, [this] {
        // Prints the picture at the size it is shown, not at the source's size. When
        // hooks_.printPicture is set, it takes over completely.
        const QPixmap pm = enlargePic_->pixmap().scaled(enlargePic_->size());
        if (hooks_.printPicture) {
            hooks_.printPicture(pm);
            return;
        }
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        // After these two calls, only PrintShowPageSize stays enabled.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.move(pos() + QPoint(ui::Px(3450), ui::Px(600)));
        ui::ModalScope scope;
        if (dialog.exec() != QDialog::Accepted)
            return;
        QPainter p(&printer);
        // Drawn at the page origin at pixel size, with no scaling to the page.
        p.drawPixmap(0, 0, pm);
    });
    enlargePan_->hide();
}

// ---- search bar (the frame's side) ------------------------------------------------------------

int MainForm::searchMode() const
{
    return searchBar_->mode();
}

void MainForm::setSearchMode(int mode)
{
    // An out-of-range mode is ignored and nothing is reset.
    if (mode < 0 || mode >= searchBar_->modeCombo()->count())
        return;
    for (int i : {0, 1, 2, 4})
        optButt_[i]->hide();
    viewer_->closeChooser();
    checker_->setVisible(false);
    optButt_[0]->setEnabled(true);
    searchBar_->setMode(mode);
    hideRecord();
    searchBar_->field()->setFocus();
}

// Arrows and pages in the search text with no suggestions open move the viewer's lines.
void MainForm::scrollViewer(int key)
{
    if (!viewerShown())
        return;
    viewer_->scroll(key);
    // Selecting the text lets the next keystroke replace the search text.
    searchBar_->field()->selectAll();
}

void MainForm::execSearch(const QString& key)
{
    const int mode = searchMode();
    // Rates mode runs no search from here.
    if (mode == SearchRates)
        return;
    searchBar_->closeSuggestions();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const FoundRecord f = ExecSearch(mode, key);
    QApplication::restoreOverrideCursor();
    if (!f.found) {
        searchBar_->showFound(NotFoundText(key));
        hideRecord();
    } else if (mode == SearchClients) {
        shown_ = f;
        showClient(f.accno);
    } else {
        shown_ = f;
        showDocument(f);
    }
    searchBar_->field()->setFocus();
}

// ---- record panel -------------------------------------------------------------------------------

void MainForm::layoutRecordButtons()
{
    const int w = picPanel2_->width();
    int x = w - 6;
    // Packs the visible buttons from the right in the order close, delete, print, edit. With w=400
    // and all four showing: close at 364, delete 334, print 304, edit 274 and checker 240. With
    // print hidden, edit moves to 304 and the checker to 270.
    for (int i : {2, 1, 4, 0}) {
        if (optButt_[i]->isHidden())
            continue;
        x -= 30;
        optButt_[i]->setGeometry(x, 6, 28, 28);
    }
    checker_->setGeometry(x - 34, 6, 28, 28);
    const int top = 40;
    clientArea_->setGeometry(8, top, w - 16, picPanel2_->height() - top - 8);
    // The client fields and the viewer share one rectangle; showClient and showDocument keep only
    // one of them shown.
    viewer_->setGeometry(8, top, w - 16, picPanel2_->height() - top - 8);
    viewer_->relayout();

    // Client fields: a column of captions and values, the picture at the right.
    const int cw = clientArea_->width();
    // A square of at most 123 pixels, or a quarter of the width.
    const int pic = qMin(123, cw / 4);
    pPic_->setGeometry(cw - pic - 4, 4, pic, pic);
    int y = 4;
    const int capW = 118;
    // Places a caption and its value at y, then moves y down by h+2.
    auto row = [&](int i, int valueW, int h = 22) {
        pTitle_[i]->setGeometry(4, y, capW, h);
        pLab_[i]->setGeometry(capW + 8, y, valueW, h);
        y += h + 2;
    };
    const int fullW = cw - capW - 16;
    const int nextToPic = cw - pic - capW - 20;
    row(5, nextToPic, 28);
    for (int i : {0, 1, 2, 3})
        row(i, nextToPic);
    // Fields stay beside the picture until y passes pic+8. With pic=123: after field 5, y=34;
    // after fields 0..3, y=130; field 6 (130<131) stays beside it, y becomes 154, and field 7
    // takes the full width.
    for (int i : {6, 7, 8, 9})
        row(i, y < pic + 8 ? nextToPic : fullW);
    for (int i : {10, 11, 12, 13})
        row(i, fullW);
    // A 10-pixel gap sets apart fields 14..18, which come from the client's latest clinic stay.
    y += 10;
    for (int i : {14, 15, 16, 17, 18})
        row(i, fullW);

}

void MainForm::hideRecord()
{
    // Slot 3, the search bar's add button, is left alone.
    for (int i : {0, 1, 2, 4})
        optButt_[i]->hide();
    picPanel2_->hide();
    enlargePan_->hide();
    viewer_->closeChooser();
    checker_->hide();
    searchBar_->setRecordOpen(false);
}

bool MainForm::recordShown() const
{
    return !picPanel2_->isHidden();
}

bool MainForm::viewerShown() const
{
    return recordShown() && !viewer_->isHidden();
}

bool MainForm::recordButtonVisible(int i) const
{
    return !optButt_[size_t(i)]->isHidden();
}

QString MainForm::recordField(int i) const
{
    // Index 4 has no label and gives an empty string.
    return pLab_[size_t(i)] ? pLab_[size_t(i)]->text() : QString();
}

void MainForm::updateRecordHints()
{
    const bool cancelled = viewer_->banner() == DocBanner::Cancelled;
    for (int i = 0; i < 5; ++i)
        optButt_[i]->setToolTip(RecordButtonHint(i, searchMode(), CG().ShownDocNo, cancelled));
}

void MainForm::showClient(const QString& accno)
{
    // client_ is kept because editClient and clientButton1 read fields 0 and 5 from it.
    client_ = ShowRecords(accno);
    viewer_->hide();
    clientArea_->show();
    for (int i = 0; i < 19; ++i)
        if (pLab_[i])
            pLab_[i]->setText(client_.field[size_t(i)]);
    QPixmap pm;
    if (!client_.picturePath.isEmpty())
        pm.load(client_.picturePath);
    // Only a picture loaded from file can be enlarged. The silhouette is never stored here, so
    // enlargePicture does nothing without a file.
    enlargeSource_ = pm;
    if (pm.isNull())
        pm = silhouette(client_.malePicture, pPic_->width());
    pPic_->setPixmap(pm.scaled(pPic_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Reset to the delete icon because fillViewer may have switched it to undo.
    optButt_[1]->setIcon(ui::ThemeIcon(QStringLiteral("edit-delete")));
    optButt_[0]->show();
    optButt_[1]->show();
    optButt_[2]->show();
    checker_->hide();
    picPanel2_->show();
    searchBar_->setRecordOpen(true);
    layoutRecordButtons();
    updateRecordHints();
    // Re-centred because the record panel's width moves the info area's left edge.
    centerVision(infoShown());
}

void MainForm::showDocument(const FoundRecord& f)
{
    const bool receipt = searchMode() == SearchReceipts;
    viewer_->setHeading(f.title, f.gridCaption, f.kindTag, f.referralCaption);
    // The rate toggle applies to invoices only.
    checker_->setVisible(!receipt);
    checker_->raise();
    clientArea_->hide();
    viewer_->show();
    optButt_[0]->show();  // the administration list on this document
    optButt_[1]->show();
    optButt_[2]->show();
    optButt_[4]->show();  // reprint
    picPanel2_->show();
    searchBar_->setRecordOpen(true);
    fillViewer();
    layoutRecordButtons();
    centerVision(infoShown());
}

void MainForm::fillViewer()
{
    const bool receipt = searchMode() == SearchReceipts;
    // "OR" selects receipts and "CH" invoices, the same prefixes the failure notice in
    // documentButton1 uses.
    details_ = PutLedgerDetails(receipt ? QStringLiteral("OR") : QStringLiteral("CH"), CG().ShownDocNo);
    totals_ = PutTotalPanel(details_);
    std::vector<DocumentLine> lines = details_.lines;
    // The grid gets a sorted copy, so details_.lines keeps its stored order.
    SortForGrid(lines);
    viewer_->setDocument(std::move(lines), receipt, G().UserRights.PowerUser, details_.banner, totals_);
    // On a cancelled document, button 1 activates and shows undo; otherwise it cancels and shows
    // delete.
    optButt_[1]->setIcon(ui::ThemeIcon(details_.banner == DocBanner::Cancelled ? QStringLiteral("edit-undo")
                                                                               : QStringLiteral("edit-delete")));
    updateRecordHints();
}

QString MainForm::checkerGlyph() const
{
    return checker_->text();
}

void MainForm::toggleChecker()
{
    // The rate toggle's state is the setting; the glyph only shows it.
    checker_->setText(ToggleChecker(CheckerGlyph()));
}

// ---- record buttons ---------------------------------------------------------------------------

void MainForm::optButtClick(int index)
{
    // Maker accounts get a warning for every record button and nothing else runs.
    if (IsMakerAccount(G().CurrentUser)) {
        boxes::Warning(NoAccessWarning(), this);
        return;
    }
    searchBar_->closeSuggestions();
    const int mode = searchMode();
    switch (index) {
    // On a receipt, button 0 opens the POS list in mode 1; on an invoice, in mode 2.
    case 0:
        if (mode == SearchClients)
            editClient(false);
        else if (mode == SearchReceipts || mode == SearchInvoices)
            openDocumentList(mode == SearchReceipts ? 1 : 2);
        break;
    case 1:
        if (mode == SearchClients)
            clientButton1();
        else if (mode == SearchReceipts || mode == SearchInvoices)
            documentButton1();
        break;
    case 2:
        hideRecord();
        centerVision(CG().MatrixPicVisible);
        break;
    // The add button warns in rates mode, adds a client in clients mode, and does nothing in the
    // other modes.
    case 3:
        if (mode == SearchRates)
            boxes::Warning(NoRateAddWarning(G().CurrentUser), this);
        else if (mode == SearchClients)
            editClient(true);
        break;
    case 4:
        // The reprint: always to the preview, never held back by the printing switch; a
        // receipt always shows its rates, a charge slip as the rate toggle says.
        if (mode == SearchReceipts)
            PrintReceiptSlip(CG().ShownDocNo, 0, false);
        else if (mode == SearchInvoices)
            PrintChargeSlip(CG().ShownDocNo, CG().ShownDocExplanation, CG().ShownDocCaseNo, 0,
                            CheckerGlyph() != QLatin1String("7"), ChargeSlipCopy::MainScreen);
        break;
    default:
        break;
    }
    searchBar_->field()->setFocus();
}

void MainForm::editClient(bool add)
{
    CashierGlobals& cg = CG();
    if (!add) {
        cg.CurrentClientNo = client_.field[0];
        cg.CurrentClientName = client_.field[5];
    }
    // AddMode is -1 to add and 0 to edit. Editing keeps the current name in SavedClientName, while
    // adding starts it empty.
    cg.AddMode = add ? -1 : 0;
    cg.SavedClientName = add ? QString() : cg.CurrentClientName;
    cg.PosMode = 200;
    cg.FromMainScreen = true;
    {
        AddForm form(this);
        ui::ShowModal(form);
    }
    // After the form, SavedClientName decides: an empty name, or an edit that left the name
    // unchanged, ends here. Otherwise the panel is reloaded by searching for that name.
    if (cg.SavedClientName.isEmpty() || (!add && cg.SavedClientName == cg.CurrentClientName))
        return;
    // The typed text is read before setSearchMode and written back after it, while the search
    // itself runs on the saved name.
    const QString typed = searchBar_->field()->text();
    setSearchMode(SearchClients);
    searchBar_->field()->setText(typed);
    execSearch(cg.SavedClientName.trimmed());
}

void MainForm::openDocumentList(int posMode)
{
    CashierGlobals& cg = CG();
    cg.PosNextAction = 0;
    cg.PosMode = posMode;
    // The POS form gets the shown document's number as its reference.
    cg.PosReference = cg.ShownDocNo;
    // The wait cursor covers only building the form and is restored before the modal runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    POSForm sale(this);
    QApplication::restoreOverrideCursor();
    ui::ShowModal(sale);
}

void MainForm::clientButton1()
{
    const QString no = client_.field[0];
    const QString name = client_.field[5];
    // Only 1, the "Yes, Delete it." button, goes on; the default, button 2, cancels.
    if (ui::ShowMessage({.text = DeleteClientQuestion(name),
                         .layout = 2,
                         .defaultButton = 2,
                         .captions = {QStringLiteral("Yes, Delete it."), QStringLiteral("ESC = Cancel")},
                         .buttonWidth = 2800}) != 1)
        return;
    // Every failure shows a notice and leaves the record open. Only Deleted hides the record and
    // resets the search bar.
    switch (ClientStore().remove(no)) {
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

void MainForm::documentButton1()
{
    const CashierGlobals& cg = CG();
    const QString no = cg.ShownDocNo;
    const QString date = dates::LongDate(dates::ParseAnyDateTime(cg.ShownDocDate).date());
    const QString title = shown_.title;
    const bool accessG = G().UserRights.AccessG;
    const DocumentStore store;
    Result<> done;
    // For a receipt: not found returns silently. A posted receipt needs AccessG and is cancelled
    // with unposting first. A cancelled one is activated. Any other is cancelled without
    // unposting.
    if (searchMode() == SearchReceipts) {
        const ReceiptState s = store.receiptState(no);
        if (!s.found)
            return;
        if (s.posted && !accessG) {
            ui::ShowMessage(ReceiptNotAuthorizedMessage(no), 1, 1);
            return;
        }
        if (s.posted) {
            if (ui::ShowMessage(CancelPostedReceiptQuestion(no, date, title), 2, 2) != 1)
                return;
            done = store.cancelReceipt(no, true);
        } else if (s.cancelled) {
            if (ui::ShowMessage(ActivateReceiptQuestion(no, date, title), 2, 2) != 1)
                return;
            done = store.activateReceipt(no);
        } else {
            if (ui::ShowMessage(CancelReceiptQuestion(no, date, title), 2, 2) != 1)
                return;
            done = store.cancelReceipt(no, false);
        }
    } else {
        // For an invoice, the state comes from the viewer's banner. Cancelling needs AccessG,
        // while anyone may activate a cancelled one.
        const bool cancelled = details_.banner == DocBanner::Cancelled;
        if (!cancelled && !accessG) {
            ui::ShowMessage(InvoiceNotAuthorizedMessage(no), 1, 1);
            return;
        }
        if (!cancelled) {
            if (ui::ShowMessage(CancelInvoiceQuestion(no, date, title), 2, 2) != 1)
                return;
            done = store.setInvoiceState(no, cg.ShownDocDate, false);
        } else {
            if (ui::ShowMessage(ActivateInvoiceQuestion(no, title), 2, 2) != 1)
                return;
            done = store.setInvoiceState(no, cg.ShownDocDate, true);
        }
    }
    // A failed change shows the error and leaves the viewer as it was.
    if (!done) {
        ui::ShowMessage(kCrLf + (searchMode() == SearchReceipts ? QStringLiteral("OR# ") : QStringLiteral("CH# ")) + no +
                            QStringLiteral(" was not changed.") + kCrLf + done.error(),
                        1, 1);
        return;
    }
    // Searching the same number again reloads the viewer, banner and button icon with the new
    // state.
    execSearch(no);
}

// ---- enlarged picture ---------------------------------------------------------------------------

void MainForm::enlargePicture(bool fill)
{
    if (enlargeSource_.isNull())
        return;
    searchBar_->closeSuggestions();
    const QPixmap& pm = enlargeSource_;
    const int W = width(), H = height();
    // The height is kept at least 1, so a zero-height pixmap cannot divide by zero.
    const double a = double(pm.width()) / qMax(1, pm.height());
    // Fits the picture in the form: with W=1600, H=900 and a 3000x1500 picture, a=2 exceeds 1.78,
    // giving 1600x800.
    QSize fitted = (a > double(W) / H) ? QSize(W, int(W / a)) : QSize(int(H * a), H);
    QSize panel;
    QRect pic;
    // Fill mode uses 80% of the width and the height below the search text. The label's scaled
    // contents stretch the picture to that panel, ignoring its aspect ratio.
    if (fill) {
        const int top = searchBar_->textBottom();
        panel = QSize(int(W * 0.8), H - top);
        pic = QRect(QPoint(0, 0), panel);
        enlargePan_->setGeometry((W - panel.width()) / 2, top, panel.width(), panel.height());
    } else {
        // A picture wider than the fitted size is shown at the fitted size, such as 1600x800 in
        // the example above.
        if (pm.width() > fitted.width()) {
            panel = fitted;
            pic = QRect(QPoint(0, 0), fitted);
        } else {
            // Smaller pictures keep their size and are centred. Those not wider than Px(2500) get
            // a panel Px(2000) larger in each direction, leaving a Px(1000) margin on each side.
            const bool big = pm.width() > ui::Px(2500);
            panel = big ? pm.size() : pm.size() + QSize(ui::Px(2000), ui::Px(2000));
            pic = QRect(QPoint((panel.width() - pm.width()) / 2, (panel.height() - pm.height()) / 2), pm.size());
        }
        enlargePan_->setGeometry((W - panel.width()) / 2, (H - panel.height()) / 2, panel.width(), panel.height());
    }
    enlargePic_->setPixmap(pm);
    enlargePic_->setGeometry(pic);
    auto* closeButt = enlargePan_->findChild<QToolButton*>(QStringLiteral("CloseButt"));
    auto* printButt = enlargePan_->findChild<QToolButton*>(QStringLiteral("PrintButt"));
    // Both buttons sit at the panel's top right, close outermost, and are raised above the
    // picture.
    closeButt->setGeometry(panel.width() - 32, 4, 28, 28);
    printButt->setGeometry(panel.width() - 62, 4, 28, 28);
    closeButt->raise();
    printButt->raise();
    enlargePan_->show();
    enlargePan_->raise();
}

}  // namespace tarn::cashier
