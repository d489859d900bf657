// The result editor's panels over its record: built once with the editor, given the search
// keys and the record when they open, and answered here when they signal.

#include "resultform.h"

#include "framework/globals.h"
#include "framework/ui/boxes.h"
#include "results/core/search.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/detailpanel.h"
#include "results/ui/hoverlooks.h"
#include "results/ui/listpanels.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/resultprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace tarn::results {

void ResultForm::buildPanels()
{
    seqPanel_ = new SeqPanel(this);
    clientList_ = new ClientListPanel(this);
    connect(this, &ResultForm::listRequested, this, &ResultForm::openList);
    for (QWidget* w : seqPanel_->hoverAreas() + clientList_->hoverAreas())
        hover_->addResetArea(w);
    connect(seqPanel_, &SeqPanel::openChanged, this, &ResultForm::setEditPanelOpen);
    connect(seqPanel_, &SeqPanel::sequenceHighlighted, seqBox_, &QLineEdit::setText);
    connect(seqPanel_, &SeqPanel::sequencePicked, this, [this](const QString& seq) {
        seqBox_->setText(seq);
        seqPanel_->close();
        search();
    });
    connect(seqPanel_, &SeqPanel::renumbered, this, [this](qint64 newSeq) {
        seqBox_->setText(QString::number(newSeq));
        seqBox_->setFocus();
    });
    connect(clientList_, &ClientListPanel::openChanged, this, &ResultForm::setEditPanelOpen);
    connect(clientList_, &ClientListPanel::fileNumberUnreadable, this, [this] { fileBox_->setText(QStringLiteral("0")); });
    connect(clientList_, &ClientListPanel::clientPicked, this, &ResultForm::clientPicked);
    connect(clientList_, &ClientListPanel::searchRequested, this, [this] { search(); });

    narrative_ = new NarrativePanel(this);
    narrative_->watchHovers(hover_);
    connect(this, &ResultForm::informationPanelRequested, narrative_, [this](const RecordView& r) {
        if (narrative_->isVisible())
            return;
        narrative_->setGeometry(panelArea());
        narrative_->open(r, SearchNumber(fileBox_->text()).value_or(0), SearchNumber(seqBox_->text()).value_or(0));
    });
    connect(narrative_, &NarrativePanel::opened, this, [this] {
        setSearchControlsEnabled(false);
        setEditPanelOpen(true);
    });
    connect(narrative_, &NarrativePanel::closed, this, [this](bool focusRecord) {
        setEditPanelOpen(false);
        setSearchControlsEnabled(true);
        if (focusRecord)
            (recordShown_ ? static_cast<QWidget*>(resText_) : seqBox_)->setFocus();
    });
    connect(narrative_, &NarrativePanel::titleNoteChanged, this, [this](const QString& note) {
        if (!note.isEmpty())
            titleBeforeNote_ = windowTitle();
        setWindowTitle(titleBeforeNote_ + note);
    });
    narrative_->setShowAsNow([this] { return recordAsNow(); });
    connect(narrative_, &NarrativePanel::detailWanted, this, [this] {
        if (detailButton_->isEnabled())
            detailButton_->click();
    });
    // An information save shows the record again through the record search itself, as the
    // search button does (the detail panel's closing re-display is the other road).
    narrative_->setRedisplay([this] {
        search(false);
        return record_;
    });
    // A radiology save prints the record as the search shows it after the save, through the
    // one print road (the paid rule, the unpaid warning and the ID picture are its own).
    // Every ultrasound print, from either tray or after a save, uses the format chosen in the
    // information panel's list.
    narrative_->setImagingPrint([this](int destination, int ultrasoundReport) {
        ImagingPrintOptions options;
        options.printFormat = narrative_->printFormat();
        options.detailedUltrasound = ultrasoundReport == 20;
        PrintImagingResult(record_, destination == 1 ? PrintTo::Printer : PrintTo::Screen, options);
    });
    buildDetailPanel();
}

// The structured result and every print of the editor's trays.
void ResultForm::buildDetailPanel()
{
    // An imaging print first finds the record again as the search button does, so the record
    // text it leaves reads as a search shows it (the visit type, not the server's name).
    detail_ = new DetailPanel(this, qobject_cast<QStandardItemModel*>(preview_->model()), [this] {
        search(false);
        return record_;
    });
    detail_->setPrintFormat([this] { return narrative_->printFormat(); });
    detail_->attachPreviewToggle(preview_, [this] { return searchButton_->isEnabled(); });
    detail_->watchHovers(hover_);
    connect(this, &ResultForm::recordDisplayed, detail_, [this](const RecordView& r) {
        detail_->recordDisplayed(r);
        if (detail_->countdownRunning())
            lockDetailPrints(true);
    });
    connect(this, &ResultForm::detailPanelRequested, detail_, [this](const RecordView& r) {
        if (detail_->isVisible())
            return;
        setSearchControlsEnabled(false);
        setEditPanelOpen(true);
        detail_->open(r);
    });
    connect(detail_, &DetailPanel::closed, this, [this](bool redisplay) {
        setSearchControlsEnabled(true);
        setEditPanelOpen(false);
        if (detail_->countdownRunning())
            lockDetailPrints(true);
        if (redisplay)
            search(true);
        (recordShown_ ? static_cast<QWidget*>(resText_) : seqBox_)->setFocus();
    });
    connect(this, &ResultForm::printRequested, detail_, &DetailPanel::printRequest);
    // The panel's own writes change the record shown: the editor's next change (the
    // information panel's save) is checked against the record as they left it.
    connect(detail_, &DetailPanel::recordRenewed, this, [this](const ShownRecord& shown) {
        if (shown.record.rowid() != record_.Shown.record.rowid())
            return;
        record_.Shown.record = shown.record;
        record_.Shown.client = shown.client;
    });
    detail_->setShowAsNow([this] { return recordAsNow(); });
    connect(detail_, &DetailPanel::printButtonsLocked, this, &ResultForm::lockDetailPrints);
    connect(detail_, &DetailPanel::storedValuesKnown, this, &ResultForm::offerDetailPrints);
}

RecordNow ResultForm::recordAsNow()
{
    const ResultState& s = RS();
    if (beforeRecordAsNow_)
        beforeRecordAsNow_();
    // The record is shown again from the read that checks it, never found again by its number
    // in a read of its own: by then the number may name another workstation's record.
    Result<RecordNow> now = FindShownRecord(tarn::ResultDbPath(s.ResultKind), record_.Shown, s.WorkDate.year(),
                                            searchContext(true));
    if (!now) {
        boxes::Warning(ReadFailedText(ServerWord(s.ServerInUse), now.error()), this);
        return RecordNow{db::AsShown::State::Same, recordShown_ ? std::optional<RecordView>(record_) : std::nullopt};
    }
    if (now.value().record) {
        filling_ = true;
        seqBox_->setText(QString::number(now.value().record->SeqNo));
        filling_ = false;
        showRecord(*now.value().record);
    } else {
        showNoRecord();
        hideRecordPrints();
        focusBox(seqBox_);
    }
    // A panel that stays open over the record keeps the search at rest.
    if (narrative_->isVisible() || detail_->isVisible())
        setSearchControlsEnabled(false);
    return now.value();
}

void ResultForm::lockDetailPrints(bool locked)
{
    printButtons_[1]->setEnabled(!locked);
    printButtons_[2]->setEnabled(!locked);
}

void ResultForm::openList(bool fileBox)
{
    if (!searchButton_->isEnabled())
        return;
    if (fileBox) {
        clientList_->setGeometry(panelArea());
        clientList_->open(fileBox_->text());
    } else {
        seqPanel_->setGeometry(panelArea());
        seqPanel_->open(fileBox_->text(), seqBox_->text());
    }
}

void ResultForm::clientPicked(const QString& fileText)
{
    fileBox_->setText(fileText);
    const qint64 fileNo = fileText.toLongLong();
    if (fileNo == 0)
        return;
    const ResultState& s = RS();
    const Result<std::optional<qint64>> seq = PutSeqIfAny(tarn::ResultDbPath(s.ResultKind), s.WorkDate.year(), fileNo);
    if (!seq) {
        boxes::Warning(ReadFailedText(ServerWord(s.ServerInUse), seq.error()), this);
        return;
    }
    if (seq.value()) {
        seqBox_->setText(QString::number(*seq.value()));
        if (searchButton_->isEnabled())
            search();
    } else {
        seqBox_->setText(QStringLiteral("0"));
        seqBox_->setFocus();
    }
}

bool ResultForm::listEvent(QObject* watched, QEvent* event)
{
    if (!seqPanel_)
        return false;
    const bool fileBox = watched == fileBox_;
    if (!fileBox && watched != seqBox_) {
        if (event->type() == QEvent::FocusIn && seqPanel_->isVisible() &&
            (watched == resText_ || watched == yearCombo_ || watched == insertCheck_ || watched == refButt_))
            seqPanel_->close();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: openList(fileBox); return true;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Insert && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            openList(fileBox);
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (seqPanel_->isVisible())
            seqPanel_->close();
        break;
    default: break;
    }
    return false;
}

bool ResultForm::panelKey(QKeyEvent* k)
{
    if (!narrative_)
        return false;
    if (narrative_->handleKey(k))
        return true;
    // While the detail panel is open its keys come first; the editor's other function keys rest.
    if (detail_->isVisible() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        (detail_->handleKey(k->key()) || (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12)))
        return true;
    if (k->key() != Qt::Key_Escape)
        return false;
    if (seqPanel_->isVisible()) {
        seqPanel_->close();
        seqBox_->setFocus();
        return true;
    }
    if (clientList_->isVisible()) {
        clientList_->close();
        fileBox_->setFocus();
        return true;
    }
    return false;
}

}  // namespace tarn::results
