#include "listpanels.h"

#include "framework/globals.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"
#include "results/core/lists.h"
#include "results/core/search.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/typeahead.h"

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QPointer>

namespace tarn::results {

namespace {

QString resultDb()
{
    return tarn::ResultDbPath(RS().ResultKind);
}

int workYear()
{
    return RS().WorkDate.year();
}

void styleHeading(QLabel* l)
{
    l->setAutoFillBackground(true);
    ui::SetColors(l, ui::Bgr(0x800000), Qt::white);
    ui::SetFont(l, 9, true);
}

}  // namespace

// ---- the sequence lists ------------------------------------------------------------------

SeqPanel::SeqPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("SeqPanel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    seqHeading_ = new ui::PlainLabel(RS().PowerUser ? QStringLiteral("Click to Edit...") : QStringLiteral("Sequence No."), this);
    seqHeading_->setObjectName(QStringLiteral("Label4"));
    procedureHeading_ = new ui::PlainLabel(QStringLiteral("Procedure Done (ESC = Hide this Window, ENTER = Select Procedure)..."), this);
    procedureHeading_->setObjectName(QStringLiteral("Label2"));
    styleHeading(seqHeading_);
    styleHeading(procedureHeading_);
    seqList_ = new QListWidget(this);
    seqList_->setObjectName(QStringLiteral("SeqList"));
    procedureList_ = new QListWidget(this);
    procedureList_->setObjectName(QStringLiteral("SeqList2"));
    for (QListWidget* l : {seqList_, procedureList_}) {
        ui::SetFont(l, 11, true);
        l->setUniformItemSizes(true);
        l->installEventFilter(this);
    }
    seqHeading_->installEventFilter(this);
    procedureHeading_->installEventFilter(this);
    // A line chosen in either list (click or arrow keys) is chosen in both and fills the box.
    for (QListWidget* l : {seqList_, procedureList_})
        connect(l, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!syncing_)
                selectLine(row, true);
        });
    connect(procedureList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { procedureList_->setToolTip(ui::PlainTip(it->text())); });
    connect(seqList_, &QListWidget::itemDoubleClicked, this, [this] { pick(); });
    connect(procedureList_, &QListWidget::itemDoubleClicked, this, [this] { pick(); });
    connect(seqList_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(seqList_, procedureList_); });
    connect(procedureList_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(procedureList_, seqList_); });
    hide();
}

void SeqPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int w = width(), h = height();
    const int left = 150;
    seqHeading_->setGeometry(2, 2, left - 2, 24);
    procedureHeading_->setGeometry(left + 2, 2, w - left - 4, 24);
    seqList_->setGeometry(2, 28, left - 2, h - 30);
    procedureList_->setGeometry(left + 2, 28, w - left - 4, h - 30);
}

bool SeqPanel::open(const QString& fileText, const QString& seqText)
{
    return fill(fileText, seqText, nullptr, nullptr);
}

bool SeqPanel::fill(const QString& fileText, const QString& seqText, const SeqLine* shown, bool* shownGone)
{
    const qint64 fileNo = SearchNumber(fileText).value_or(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<SeqLinesNow> read = ReadSeqLinesAfter(resultDb(), workYear(), fileNo, shown);
    QApplication::restoreOverrideCursor();
    if (!read) {
        boxes::Warning(ReadFailedText(ServerWord(RS().ServerInUse), read.error()), parentWidget());
        return false;
    }
    if (shownGone)
        *shownGone = read.value().shownGone;
    const std::vector<SeqLine>& lines = read.value().lines;
    lines_ = lines;
    fileText_ = fileText;
    seqList_->clear();
    procedureList_->clear();
    if (lines.empty()) {
        boxes::Information(NoSequenceText(workYear(), fileText), parentWidget());
        return false;
    }
    int chosen = -1;
    syncing_ = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString n = QString::number(lines[i].seqNo);
        seqList_->addItem(n);
        procedureList_->addItem(lines[i].text);
        if (chosen < 0 && n == seqText)
            chosen = int(i);
    }
    syncing_ = false;
    show();
    raise();
    const int rowHeight = std::max(1, seqList_->sizeHintForRow(0));
    pageRows_ = std::max(0, seqList_->viewport()->height() / rowHeight - 1);
    selectLine(std::max(chosen, 0), true);
    emit openChanged(true);
    seqList_->setFocus();
    return true;
}

void SeqPanel::close()
{
    emit openChanged(false);
    hide();
}

void SeqPanel::selectLine(int row, bool fillBox)
{
    if (row < 0 || row >= seqList_->count())
        return;
    syncing_ = true;
    seqList_->setCurrentRow(row);
    procedureList_->setCurrentRow(row);
    syncing_ = false;
    if (fillBox)
        emit sequenceHighlighted(seqList_->item(row)->text());
}

void SeqPanel::pick()
{
    const int row = seqList_->currentRow();
    if (row < 0)
        return;
    emit sequencePicked(seqList_->item(row)->text());
}

void SeqPanel::followScroll(QListWidget* scrolled, QListWidget* other)
{
    if (syncing_)
        return;
    syncing_ = true;
    other->verticalScrollBar()->setValue(scrolled->verticalScrollBar()->value());
    syncing_ = false;
    // The scrolled list's selection stays among its visible lines.
    const int top = scrolled->indexAt(QPoint(2, 2)).row();
    const int row = scrolled->currentRow();
    if (top < 0 || row < 0)
        return;
    if (row < top)
        selectLine(top, true);
    else if (row > top + pageRows_)
        selectLine(row - 1, true);
}

void SeqPanel::renumber()
{
    if (!RS().PowerUser || !isVisible())
        return;
    // The number typed, kept over a renumbering refused because the line changed at another
    // workstation meanwhile: asked again, preset, for the line as it is now.
    QString answer;
    for (;;) {
        const int row = seqList_->currentRow();
        if (row < 0 || row >= int(lines_.size()))
            return;
        const SeqLine line = lines_[size_t(row)];
        const qint64 oldSeq = line.seqNo;
        // The line is read again before the question, so the question names the sequence as it
        // is now; the lists show what is now when it is no longer as they show it.
        // A line whose row id no longer names its examination (removed, whatever took its row
        // since) is not there to show: the lists show what is now, and what was typed is offered
        // for copying, never asked again over another examination. The lines are read again
        // with that check, under the mark the line was read with, in their own read. AsNow: the
        // state that read found the line in (Gone when it was removed meanwhile); selected: the
        // line is shown, selected, as it is now.
        struct AsNow {
            db::AsShown::State state;
            bool selected = false;
        };
        auto showAsNow = [this, line](db::AsShown::State state) -> AsNow {
            if (beforeLinesAsNow_)
                beforeLinesAsNow_();
            const bool named = db::AsShown::StillNamed(state);
            bool gone = false;
            if (!fill(fileText_, named ? QString::number(line.seqNo) : QString(), named ? &line : nullptr, &gone)) {
                close();
                return {gone ? db::AsShown::State::Gone : state};
            }
            if (gone)
                return {db::AsShown::State::Gone};
            for (int i = 0; named && i < int(lines_.size()); ++i)
                if (lines_[size_t(i)].rowid == line.rowid) {
                    selectLine(i, true);
                    return {state, true};
                }
            return {state};
        };
        auto why = [line](db::AsShown::State state) { return SeqLineNow{state, {}}.refusal(line); };
        const Result<SeqLineNow> now = ReadSeqLineNow(resultDb(), workYear(), line);
        if (!now) {
            boxes::Warning(ReadFailedText(ServerWord(RS().ServerInUse), now.error()), parentWidget());
            return;
        }
        if (now->state != db::AsShown::State::Same) {
            const AsNow shown = showAsNow(now->state);
            if (shown.selected && !answer.isEmpty()) {
                boxes::Warning(why(shown.state), parentWidget());
                continue;
            }
            if (answer.isEmpty())
                boxes::Warning(why(shown.state), parentWidget());
            else
                ui::OfferKeptText(why(shown.state), answer, parentWidget());
            return;
        }
        for (;;) {
            if (!boxes::InputBox(RenumberPrompt(oldSeq), answer, parentWidget()) || answer.isEmpty())
                return;
            const SeqRenumberOutcome o = RenumberSequence(resultDb(), workYear(), oldSeq, answer, now->shown);
            if (o.askAgain()) {
                boxes::Warning(o.message, parentWidget());
                answer.clear();
                continue;
            }
            if (o.status == SeqRenumberOutcome::Failed) {
                boxes::Warning(o.message, parentWidget());
                return;
            }
            if (o.status == SeqRenumberOutcome::Stale) {
                const AsNow shown = showAsNow(o.stale);
                if (shown.selected) {
                    boxes::Warning(o.message, parentWidget());
                    break;  // the question again, for the line as it is now
                }
                ui::OfferKeptText(shown.state == o.stale ? o.message : why(shown.state), answer, parentWidget());
                return;
            }
            boxes::Information(o.message, parentWidget());
            close();
            emit renumbered(o.newSeq);
            return;
        }
    }
}

bool SeqPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == seqHeading_ || watched == procedureHeading_)) {
        renumber();
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == seqList_ || watched == procedureList_)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            pick();
            return true;
        }
        if (k->key() == Qt::Key_F5 && watched == seqList_) {
            renumber();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- the client list ---------------------------------------------------------------------

ClientListPanel::ClientListPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PatPanel"));
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);  // holds the focus while the list is being prepared
    setAutoFillBackground(true);
    caption_ = new ui::PlainLabel(this);
    caption_->setObjectName(QStringLiteral("PatGridCaption"));
    styleHeading(caption_);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("PatGrid"));
    model_ = new NameListModel(this);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // every cell edit is cancelled
    grid_->verticalHeader()->setDefaultSectionSize(24);
    // The name cell's button edits the client's fields; a double click elsewhere picks the row.
    auto* buttons = new ui::CellButtonDelegate(grid_, [](const QModelIndex& i) {
        return i.column() == 0 ? ui::CellButtonDelegate::Button::Push : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this] { editField(); });
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);  // a cut name shows whole on hover
    grid_->horizontalHeader()->setSectionsClickable(true);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &ClientListPanel::orderBy);
    connect(grid_, &QTableView::doubleClicked, this, [this] { pick(); });
    hide();
    if (RS().ResultKind != KindNone)
        advance_ = std::make_unique<NamesInAdvance>(resultDb());
}

ClientListPanel::~ClientListPanel() = default;

void ClientListPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    caption_->setGeometry(2, 2, width() - 4, 24);
    grid_->setGeometry(2, 28, width() - 4, height() - 30);
    fitColumns();
}

void ClientListPanel::fitColumns()
{
    // The account and the file number as wide as their headings and their longest figures;
    // the name takes the rest (a longer name shows whole on hover).
    const QFontMetrics fm(grid_->font());
    const QHeaderView* head = grid_->horizontalHeader();
    const int account = std::max(head->sectionSizeHint(1), fm.horizontalAdvance(QStringLiteral("W0000000")) + 16);
    const int file = std::max(head->sectionSizeHint(2), fm.horizontalAdvance(QStringLiteral("0000000000")) + 16);
    // The grid's own width (its viewport's follows only once it is shown), less its frame, the
    // row heads and the scroll bar a long list shows.
    const int w = grid_->width() - 2 * grid_->frameWidth() - grid_->verticalHeader()->sizeHint().width() -
                  grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_) - 2;
    grid_->setColumnWidth(1, account);
    grid_->setColumnWidth(2, file);
    grid_->setColumnWidth(0, std::max(200, w - account - file));
}

bool ClientListPanel::requery()
{
    if (const Result<> loaded = model_->load(order_); !loaded) {
        boxes::Warning(ReadFailedText(ServerWord(RS().ServerInUse), loaded.error()), parentWidget());
        return false;
    }
    model_->setHeaderData(0, Qt::Horizontal, QStringLiteral(" Client Name (Click Button to EDIT)"));
    model_->setHeaderData(1, Qt::Horizontal, QStringLiteral("Clinic No."));
    model_->setHeaderData(2, Qt::Horizontal, QStringLiteral("File No."));
    for (int c = 3; c < model_->columnCount(); ++c)
        grid_->setColumnHidden(c, true);
    fitColumns();
    return true;
}

void ClientListPanel::goToRow(std::optional<int> row)
{
    if (model_->rowCount() == 0)
        return;
    const int column = std::max(0, grid_->currentIndex().column());
    const QModelIndex i = model_->index(std::min(row.value_or(0), model_->rowCount() - 1), column);
    grid_->setCurrentIndex(i);
    grid_->scrollTo(i, QAbstractItemView::PositionAtTop);
}

bool ClientListPanel::waitFor(const NamesInAdvance& work)
{
    if (work.done(std::chrono::milliseconds(100)))
        return true;
    if (!preparingShown_) {
        preparingShown_ = true;
        grid_->hide();
        caption_->setText(kPreparingText);
        show();
        raise();
        setFocus();
        emit openChanged(true);
    }
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (work.done())
            loop.exit(0);
    });
    poll.start(20);
    waiting_ = &loop;
    QPointer<ClientListPanel> self(this);
    const int code = loop.exec();
    if (!self)
        return false;
    waiting_ = nullptr;
    return code == 0;
}

bool ClientListPanel::prepare()
{
    if (preparing_)
        return false;
    const QString db = resultDb();
    if (advance_ && advance_->resultDb() != db)
        advance_.reset();  // another server's or department's copy: stopped
    preparing_ = true;
    preparingShown_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<ClientListPanel> self(this);
    // One copy at a time: the one started earlier (when the editor opened, or an opening left
    // with Esc) is waited for, then brought to the server as it is now.
    bool waited = !advance_ || waitFor(*advance_);
    if (waited) {
        advance_ = std::make_unique<NamesInAdvance>(db);
        waited = waitFor(*advance_);
    }
    QApplication::restoreOverrideCursor();
    if (!self)
        return false;
    preparing_ = false;
    if (preparingShown_) {
        caption_->clear();
        grid_->show();
    }
    if (!waited)
        return false;  // left while it was being prepared: the copy goes on
    const Result<bool> loaded = advance_->outcome();
    advance_.reset();
    if (!loaded) {
        if (preparingShown_)
            close();
        boxes::Warning(ReadFailedText(ServerWord(RS().ServerInUse), loaded.error()), parentWidget());
        return false;
    }
    return true;
}

void ClientListPanel::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    // Leaving the panel while the list is being prepared is leaving the list.
    if (preparing_ && !grid_->hasFocus() && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        close();
}

bool ClientListPanel::open(const QString& fileText)
{
    if (preparing_)
        return false;
    // Each opening shows the list by last, first and middle name; a click on the name column's
    // head orders it by the name as shown.
    order_ = kOpeningOrder;
    if (!prepare())
        return false;
    // The list shown while it was prepared stays closed when there is nothing to show.
    auto stayClosed = [this] {
        if (!isHidden()) {
            hide();
            emit openChanged(false);
        }
        return false;
    };
    if (!requery())
        return stayClosed();
    const std::optional<qint64> fileNumber = SearchNumber(fileText);
    if (!fileNumber)
        emit fileNumberUnreadable();
    if (model_->rowCount() == 0) {
        stayClosed();
        boxes::Information(NoClientText(workYear()), parentWidget());
        return false;
    }
    const qint64 fileNo = fileNumber.value_or(0);
    // A position that cannot be read (logged) leaves the list at its top.
    const std::optional<int> row = FindNameRowByFile(order_, fileNo).valueOr(std::nullopt);
    typed_.clear();
    caption_->clear();
    show();
    raise();
    grid_->setCurrentIndex(model_->index(0, 0));
    goToRow(row);
    grid_->setCurrentIndex(model_->index(grid_->currentIndex().row(), 0));
    emit openChanged(true);
    grid_->setFocus();
    return true;
}

void ClientListPanel::close()
{
    if (waiting_)
        waiting_->exit(1);
    if (isHidden())
        return;
    emit openChanged(false);
    hide();
    if (clientEdited_)
        emit searchRequested();
}

QString ClientListPanel::cell(int column) const
{
    const QModelIndex cur = grid_->currentIndex();
    if (!cur.isValid())
        return {};
    return model_->data(model_->index(cur.row(), column)).toString();
}

void ClientListPanel::pick()
{
    if (!grid_->currentIndex().isValid())
        return;
    const QString fileText = cell(2);
    const bool edited = clientEdited_;
    clientEdited_ = false;  // the pick searches by itself
    hide();
    emit openChanged(false);
    clientEdited_ = edited;
    emit clientPicked(fileText);
}

void ClientListPanel::orderBy(int column)
{
    if (column < 0 || column > 2)
        return;
    order_ = column;
    if (requery())
        goToRow(0);
}

void ClientListPanel::typeAhead()
{
    caption_->setText(typed_);
    if (model_->rowCount() == 0)
        return;
    if (typed_.isEmpty()) {
        goToRow(0);
        return;
    }
    const int column = std::max(0, grid_->currentIndex().column());
    // A search that cannot be read (logged) leaves the cursor where it is.
    if (const std::optional<int> row = FindNameRow(order_, column, typed_).valueOr(std::nullopt))
        goToRow(row);
}

void ClientListPanel::editField()
{
    if (!grid_->currentIndex().isValid())
        return;
    editing_ = true;
    clientEdited_ = false;
    auto shownClient = [this] {
        ListedClient client;
        client.lastname = cell(3);
        client.firstname = cell(4);
        client.middlename = cell(5);
        client.accno = cell(1);
        client.fileno = cell(2).toLongLong();
        return client;
    };
    ListedClient client = shownClient();
    auto done = [this] { editing_ = false; };
    std::optional<int> field;
    while (!field) {
        QString answer;
        if (!boxes::InputBox(FieldNumberPrompt(), answer, parentWidget()) || answer.isEmpty())
            return done();
        field = FieldNumber(answer);
        if (!field)
            boxes::Warning(kInvalidFieldNumber, parentWidget());
    }
    // The list read again (the panel may go meanwhile: self) and standing on the client's row;
    // false when the client is not listed.
    QPointer<ClientListPanel> self(this);
    auto showAsNow = [this, self, &client] {
        const bool prepared = prepare();
        if (!self || (!prepared && isHidden()))
            return false;  // left while it was being prepared
        bool listed = false;
        if (requery()) {
            const std::optional<int> row = FindNameRowByAccount(order_, client.accno).valueOr(std::nullopt);
            grid_->setCurrentIndex(model_->index(0, 0));
            goToRow(row);
            listed = row.has_value();
        }
        grid_->setCurrentIndex(model_->index(grid_->currentIndex().row(), 0));
        grid_->setFocus();
        return listed;
    };
    QString answer;
    for (;;) {
        if (!boxes::InputBox(NewValuePrompt(*field), answer, parentWidget()) || answer.isEmpty())
            return done();
        if (const Result<QString> value = ClientFieldValue(*field, answer); !value) {
            boxes::Warning(value.error(), parentWidget());
            answer.clear();
            continue;
        }
        if (const Result<> edited = EditClientField(resultDb(), client, *field, answer); !edited) {
            const db::AsShown::State state = ListedClientNow(resultDb(), client, *field);
            if (state == db::AsShown::State::Same) {
                boxes::Warning(edited.error(), parentWidget());
                return done();
            }
            // Changed at another workstation: the list shows the client as it is now and the
            // value typed is asked again, preset, for it; gone, it is offered for copying.
            const bool listed = state != db::AsShown::State::Gone && showAsNow();
            if (!self)
                return;
            if (listed && cell(1) == client.accno) {
                boxes::Warning(edited.error(), parentWidget());
                client = shownClient();
                continue;
            }
            ui::OfferKeptText(edited.error(), answer, parentWidget());
            if (state == db::AsShown::State::Gone && !isHidden())
                showAsNow();
            if (self)
                done();
            return;
        }
        clientEdited_ = true;
        break;
    }
    // The list not refilled (its warning shown) shows what it held: the edit itself is stored.
    showAsNow();
    if (self)
        done();
}

bool ClientListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex i = grid_->indexAt(help->pos());
        const QString text = i.data().toString();
        const QRect cell = grid_->visualRect(i);
        if (i.isValid() && grid_->sizeHintForIndex(i).width() > cell.width())
            QToolTip::showText(help->globalPos(), ui::PlainTip(text), grid_->viewport(), cell);
        else
            QToolTip::hideText();
        return true;
    }
    if (watched != grid_)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box asked during the field edit takes the focus for a moment; the list stays.
        if (!editing_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            close();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const int column = std::max(0, grid_->currentIndex().column());
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: pick(); return true;
    case Qt::Key_Insert:
        if (column == 0 && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            editField();
        return true;
    default: break;
    }
    if (MovesInList(k->key()))
        return false;
    if (column == 2)
        return true;  // the file number column takes no typing
    if (TypeAheadKey(k, typed_))
        typeAhead();
    return true;
}

QList<QWidget*> SeqPanel::hoverAreas() const
{
    return {const_cast<SeqPanel*>(this), seqList_, procedureList_, seqHeading_};
}

QList<QWidget*> ClientListPanel::hoverAreas() const
{
    return {const_cast<ClientListPanel*>(this), grid_};
}

}  // namespace tarn::results
