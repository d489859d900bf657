/*
 * Wires the result editor's list panels, information panel and detail panel onto one ResultForm
 * through its signals, key handlers and hover looks. AttachEditorPanels builds the sequence and
 * client lists and a filter that opens them from the two search boxes. It then builds the
 * narrative panel with its imaging print, calls AttachDetailPanel, and last adds an Escape handler
 * for the lists. One printFormat lambda reads the narrative panel's format list at each print, so
 * the narrative print and the detail panel's prints both see the current choice. Opening and
 * closing the detail panel switch the form's search controls and edit-panel state off and back on.
 */
#include "editorpanels.h"

#include "results/ui/detailpanel.h"
#include "results/ui/hoverlooks.h"
#include "results/ui/listpanels.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/resultform.h"
#include "results/ui/resultprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace tarn::results {

namespace {

// The search boxes open their list on a double-click or Insert; they, the record text and
// the option strip hide the sequence lists when they get the focus.
class SearchBoxHooks : public QObject {
public:
    SearchBoxHooks(ResultForm* form, SeqPanel* seq, ClientListPanel* clients)
        : QObject(form), form_(form), seq_(seq), clients_(clients)
    {
        // Every widget here gets the filter, but only the file and sequence boxes open lists; the
        // others only close the sequence lists when they take the focus.
        for (QWidget* w : std::initializer_list<QWidget*>{form->fileBox(), form->seqBox(), form->recordTextBox(), form->yearList(),
                                                          form->serverBox(), form->refreshButton()})
            w->installEventFilter(this);
        // A list asked for by the form passes the same search-button gate as a double-click or
        // Insert.
        connect(form, &ResultForm::listRequested, this, [this](bool fileBox) { openList(fileBox); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool fileBox = watched == form_->fileBox();
        // For any other watched widget the event always goes on (false), so its clicks and keys
        // are untouched.
        if (!fileBox && watched != form_->seqBox()) {
            if (event->type() == QEvent::FocusIn && seq_->isVisible())
                seq_->close();
            return false;
        }
        switch (event->type()) {
        // Returning true keeps the double-click from reaching the box itself.
        case QEvent::MouseButtonDblClick: openList(fileBox); return true;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            // Only a bare Insert opens the list; with Shift, Ctrl or Alt held the key goes on to
            // the box.
            if (k->key() == Qt::Key_Insert && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                openList(fileBox);
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            if (seq_->isVisible())
                seq_->close();
            break;
        default: break;
        }
        return false;
    }

private:
    void openList(bool fileBox)
    {
        // Lists open only while the search button is enabled, the same test the preview toggle is
        // given.
        if (!form_->searchButton()->isEnabled())
            return;
        if (fileBox)
            clients_->open();
        else
            seq_->open();
    }
    ResultForm* form_;
    SeqPanel* seq_;
    ClientListPanel* clients_;
};

// The structured result and every print of the editor's trays. printFormat: the ultrasound's
// chosen print format, empty for the default one.
void AttachDetailPanel(ResultForm* form, const std::function<QString()>& printFormat)
{
    // The preview grid is found by object name; without it, or with a model that is not a
    // QStandardItemModel, the panel gets a null preview.
    auto* previewGrid = form->findChild<QTableView*>(QStringLiteral("WithGrid2"));
    auto* preview = previewGrid ? qobject_cast<QStandardItemModel*>(previewGrid->model()) : nullptr;
    // reload runs the editor's search first and returns the record the form then holds.
    auto* detail = new DetailPanel(form, preview, [form] {
        form->search(true);
        return form->record();
    });
    detail->setPrintFormat(printFormat);
    detail->attachPreviewToggle(previewGrid, [form] { return form->searchButton()->isEnabled(); });
    detail->watchHovers(form->hoverLooks());
    // Only print buttons 1 and 2 are switched; 0 and 3 keep their state.
    auto lockPrints = [form, detail](bool locked) {
        form->printButton(1)->setEnabled(!locked);
        form->printButton(2)->setEnabled(!locked);
    };
    QObject::connect(form, &ResultForm::recordDisplayed, detail, [detail, lockPrints](const RecordView& r) {
        detail->recordDisplayed(r);
        // While the panel's countdown runs, each displayed record locks print buttons 1 and 2
        // again.
        if (detail->countdownRunning())
            lockPrints(true);
    });
    QObject::connect(form, &ResultForm::detailPanelRequested, detail, [form, detail](const RecordView& r) {
        // A second request while the panel is shown does nothing, so open runs once per showing.
        if (detail->isVisible())
            return;
        form->setSearchControlsEnabled(false);
        form->setEditPanelOpen(true);
        detail->open(r);
    });
    // Undoes what the open request set, searches again when asked to, and returns the focus to the
    // record text.
    QObject::connect(detail, &DetailPanel::closed, form, [form, detail, lockPrints](bool redisplay) {
        form->setSearchControlsEnabled(true);
        form->setEditPanelOpen(false);
        if (detail->countdownRunning())
            lockPrints(true);
        if (redisplay)
            form->search(true);
        form->recordTextBox()->setFocus();
    });
    QObject::connect(form, &ResultForm::printRequested, detail, &DetailPanel::printRequest);
    QObject::connect(detail, &DetailPanel::printButtonsLocked, form, lockPrints);
    // While the panel is open its keys come first; the editor's other function keys rest.
    form->addKeyHandler([detail](QKeyEvent* k) {
        // Ctrl and Alt combinations, and every key while the panel is hidden, go on to the other
        // handlers.
        if (!detail->isVisible() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // Any of F1 to F12 is taken while the panel is shown, even one its table does not use: F5,
        // say, returns true here and so never reaches the editor.
        return detail->handleKey(k->key()) || (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12);
    });
}

}  // namespace

void AttachEditorPanels(ResultForm* form)
{
    auto* seq = new SeqPanel(form);
    auto* clients = new ClientListPanel(form);
    new SearchBoxHooks(form, seq, clients);
    form->addListPanel(seq);
    form->addListPanel(clients);
    // Moves over the lists, their heading and the client grid put every hover look back to rest.
    for (QWidget* w : std::initializer_list<QWidget*>{seq, seq->seqList(), seq->procedureList(), seq->heading(), clients, clients->grid()})
        form->hoverLooks()->addResetArea(w);
    auto* narrative = new NarrativePanel(form);
    QObject::connect(form, &ResultForm::informationPanelRequested, narrative, &NarrativePanel::open);
    // A radiology save prints the record as the search shows it after the save, through the
    // one print road (the paid rule, the unpaid warning and the ID picture are its own).
    // Every ultrasound print, from either tray or after a save, uses the format chosen in the
    // information panel's list.
    auto printFormat = [narrative] {
        const QComboBox* formats = narrative->printFormats();
        // Index 0 stands for the default format: it gives an empty string, as does an empty list
        // (index -1); index 2 gives that entry's text.
        return formats->currentIndex() > 0 ? formats->currentText() : QString();
    };
    narrative->setImagingPrint([form, printFormat](int destination, int ultrasoundReport) {
        ImagingPrintOptions options;
        options.printFormat = printFormat();
        // Only ultrasoundReport 20 turns on the detailed ultrasound report.
        options.detailedUltrasound = ultrasoundReport == 20;
        // Destination 1 goes to the printer; any other value goes to the screen.
        PrintImagingResult(form->record(), destination == 1 ? PrintTo::Printer : PrintTo::Screen, options);
    });
    form->addKeyHandler([narrative](QKeyEvent* k) { return narrative->handleKey(k); });
    AttachDetailPanel(form, printFormat);
    form->addKeyHandler([form, seq, clients](QKeyEvent* k) {
        // Escape closes the sequence lists before the client list and returns the focus to the box
        // that opened them; with neither shown it goes on.
        if (k->key() != Qt::Key_Escape)
            return false;
        if (seq->isVisible()) {
            seq->close();
            form->seqBox()->setFocus();
            return true;
        }
        if (clients->isVisible()) {
            clients->close();
            form->fileBox()->setFocus();
            return true;
        }
        return false;
    });
}

}  // namespace tarn::results
