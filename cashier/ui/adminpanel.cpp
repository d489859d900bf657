#include "adminpanel.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/changedelsewhere.h"
#include "cashier/core/printdata.h"
#include "cashier/ui/runreport.h"
#include "cashier/ui/slips.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/dataview.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/savewait.h"
#include "framework/ui/widgets.h"
#include "platform/clock.h"
#include "platform/dates.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace tarn::cashier {

namespace {

const QString kCancelledBanner = QStringLiteral("C A N C E L L E D");
// What a read that waits for another workstation is doing, in the words of its notice.
const QString kDocumentsRead = QStringLiteral("the documents are read");
const QString kDocumentRead = QStringLiteral("the document is read");
// A document or note the list could not read now, where it would stand.
const QString kCannotBeRead = QStringLiteral("(cannot be read)");
const QString kBillPayment = QStringLiteral("BILL PAYMENT");
// What a change that waits for another workstation is doing, in the words of its notice.
const QString kCancelled = QStringLiteral("the document is cancelled");
const QString kActivated = QStringLiteral("the document is activated");

QString mmddyyyy(const QDateTime& t)
{
    return t.isValid() ? dates::ShortDate(t.date()) : QString();
}

// A stored date shown as "mm/dd/yyyy" when it reads as a date, else as stored.
QString shownDate(const QString& stored)
{
    const QDate d = dates::ParseAny(stored);
    return d.isValid() ? dates::ShortDate(d) : stored;
}

int ask(const QString& text, int layout, int defaultButton = 1)
{
    return ui::ShowMessage(ui::MessageRequest{.text = text, .layout = layout, .defaultButton = defaultButton});
}

void tell(const QString& text)
{
    ui::ShowMessage(ui::MessageRequest{.text = text});
}

// The input box; nullopt when cancelled or answered empty.
std::optional<QString> input(const QString& prompt, const QString& preset, QWidget* parent)
{
    QString t = preset;
    if (!boxes::InputBox(prompt, t, parent) || t.isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QDate> askDate(const QString& prompt, const QString& preset, QWidget* parent)
{
    QString shown = preset;
    for (;;) {
        const auto a = input(prompt, shown, parent);
        if (!a)
            return std::nullopt;
        const QDate d = dates::ParseAny(*a);
        if (d.isValid())
            return d;
        shown = *a;
    }
}

// Asked until something is typed; nullopt when the box is cancelled.
std::optional<QString> askNonEmpty(const QString& prompt, const QString& preset, const QString& warning, QWidget* parent)
{
    for (;;) {
        QString t = preset;
        if (!boxes::InputBox(prompt, t, parent))
            return std::nullopt;
        if (!CleanText(t).isEmpty())
            return t;
        boxes::Warning(warning, parent);
    }
}

bool isClear(const QString& text)
{
    return text.trimmed().compare(QLatin1String("CLEAR"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString AdminTitle(DocKind kind)
{
    return kind == DocKind::Receipt ? QStringLiteral("Cash Receipts Administration  ") : QStringLiteral("Charge Sales Administration  ");
}

// ---- models ----

void AdminListModel::setList(AdminList list)
{
    beginResetModel();
    receipts_ = list.kind() == DocKind::Receipt;
    list_ = std::move(list);
    shown_ = list_.count();
    // Put in while it was read, before the grid heard of any row: they are among its rows.
    list_.takePlacedLate();
    endResetModel();
    if (!more_) {
        more_ = new QTimer(this);
        more_->setInterval(0);
        connect(more_, &QTimer::timeout, this, [this] { readOn(); });
    }
    if (list_.complete())
        more_->stop();
    else
        more_->start();
}

void AdminListModel::readOn()
{
    // A step in passing: it gives up at once on a book another workstation holds and is tried
    // again a moment later, the screen live meanwhile.
    {
        const db::SaveWaits passing({}, AdminList::kPassingWaitMs);
        list_.extend(AdminList::kStepRows);
    }
    more_->setInterval(list_.stepFailed() ? kRetryMs : 0);
    showPlacedLate();
    // Each time the grid hears of more rows it works over all of them: it hears of them when
    // they have doubled, and at the end.
    if (list_.complete() || list_.count() >= 2 * shown_)
        showRead();
    if (list_.complete() && more_)
        more_->stop();
}

void AdminListModel::showPlacedLate()
{
    for (const int at : list_.takePlacedLate()) {
        if (at > shown_)
            continue;  // among the rows the grid has not heard of yet
        beginInsertRows({}, at, at);
        ++shown_;
        endInsertRows();
    }
}

void AdminListModel::readAll()
{
    {
        const db::SaveWaits glance({}, AdminList::kGlanceWaitMs);
        list_.readAll();
    }
    showPlacedLate();
    showRead();
    if (list_.complete() && more_)
        more_->stop();
}

Result<std::optional<AdminRow>> AdminListModel::rereadRow(int row, int atMostMs)
{
    Result<std::optional<AdminRow>> r = list_.reread(row, atMostMs);
    if (row >= 0 && row < shown_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
    return r;
}

int AdminListModel::rowOfDocument(qint64 rowid)
{
    const int at = [&] {
        const db::SaveWaits glance({}, AdminList::kGlanceWaitMs);
        return list_.indexOf(rowid);
    }();
    showPlacedLate();
    showRead();
    return at;
}

void AdminListModel::showRead()
{
    if (list_.count() <= shown_)
        return;
    beginInsertRows({}, shown_, list_.count() - 1);
    shown_ = list_.count();
    endInsertRows();
}

void AdminListModel::clear()
{
    beginResetModel();
    list_ = AdminList();
    shown_ = 0;
    endResetModel();
    if (more_)
        more_->stop();
}

std::optional<AdminRow> AdminListModel::rowAt(int row) const
{
    // Asked cell by cell as the grid paints: a page the book cannot give now is drawn empty
    // and drawn again a moment later, when it is read again.
    const db::SaveWaits passing({}, AdminList::kPassingWaitMs);
    std::optional<AdminRow> r = list_.row(row);
    if (!r && list_.pageUnreadable()) {
        if (!redraw_) {
            auto* self = const_cast<AdminListModel*>(this);
            redraw_ = new QTimer(self);
            redraw_->setSingleShot(true);
            redraw_->setInterval(kRetryMs);
            connect(redraw_, &QTimer::timeout, self, [self] {
                if (self->shown_ > 0)
                    emit self->dataChanged(self->index(0, 0), self->index(self->shown_ - 1, self->columnCount() - 1));
            });
        }
        if (!redraw_->isActive())
            redraw_->start();
    }
    return r;
}

int AdminListModel::rowOfNumber(const QString& digits)
{
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    const int at = ok ? rowOfValue(n) : -1;
    const std::optional<AdminRow> r = list_.row(at);
    return r && r->nums == digits ? at : -1;
}

int AdminListModel::rowOfValue(qint64 number)
{
    const int at = [&] {
        const db::SaveWaits glance({}, AdminList::kGlanceWaitMs);
        return list_.find(number);
    }();
    showPlacedLate();
    showRead();
    return at;
}

bool AdminListModel::hasAction(int column) const
{
    return column >= 0 && column <= 3 ? true : receipts_ && (column == 4 || column == 7);
}

int AdminListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int AdminListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 10;
}

void AdminListModel::setKept(KeptCells kept)
{
    const bool none = kept_.rowid == 0 && kept.rowid == 0;
    kept_ = std::move(kept);
    // The grid draws the rows in sight again, wherever the kept row is.
    if (!none && shown_ > 0)
        emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
}

QString AdminListModel::text(const AdminRow& r, int column) const
{
    switch (column) {
    case 0:
        return r.nums;
    case 1:
        return mmddyyyy(r.date);
    case 2:
        return r.explanation;
    case 3:
        return receipts_ ? r.payor : r.explanation;
    case 4:
        return receipts_ ? r.checkno : r.caseno;
    case 5:
        return shownDate(r.checkdate);
    case 6:
        return r.checkbank;
    case 7:
        return r.creditno;
    case 8:
        return r.creditcard;
    case 9:
        return r.encoder;
    default:
        return {};
    }
}

QVariant AdminListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignCenter);
    const bool marked = role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::BackgroundRole ||
                        role == Qt::DecorationRole || role == Qt::ForegroundRole;
    const std::optional<AdminRow> r = marked ? rowAt(index.row()) : std::nullopt;
    if (r && r->rowid == kept_.rowid)
        if (const auto cell = kept_.cells.find(index.column()); cell != kept_.cells.end()) {
            switch (role) {
            case Qt::DisplayRole:
                return cell->second.text.isEmpty() ? text(*r, index.column()) : cell->second.text;
            case Qt::ToolTipRole:
                return cell->second.tip;
            case Qt::ForegroundRole:
                return QColor(Qt::black);
            // The swatch beside the text stays in sight on the highlighted row.
            default:
                return ui::KeptColour();
            }
        }
    if (role == Qt::ToolTipRole && hasAction(index.column()))
        return QStringLiteral("Insert or the button: ") +
               headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
    if (role != Qt::DisplayRole || !r)
        return {};
    return text(*r, index.column());
}

QVariant AdminListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return receipts_ ? QStringLiteral("OR# /   Edit = F5") : QStringLiteral("AR# /   Edit = F5");
    case 1: return QStringLiteral("Date /  Print = F6");
    case 2: return QStringLiteral(" Explanation (Edit O.R.)");
    case 3: return receipts_ ? QStringLiteral(" Payor (Edit Requesting Doctor/Company/Agent)")
                             : QStringLiteral(" Particulars (Edit Requesting Doctor/Company/Agent)");
    case 4: return receipts_ ? QStringLiteral(" Check No.") : QStringLiteral(" Type");
    case 5: return QStringLiteral("Check Date");
    case 6: return QStringLiteral(" Check Bank");
    case 7: return QStringLiteral(" Credit Card No.");
    case 8: return QStringLiteral(" Credit Card");
    case 9: return QStringLiteral(" Encoder");
    default: return {};
    }
}

// ---- panel ----

AdminPanel::Printer& AdminPanel::Print()
{
    static Printer printer;
    return printer;
}

AdminPanel::AdminPanel(QWidget* parent) : QFrame(parent)
{
    ui::SetName(this, "CSIPanel");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    ui::SetColors(this, ui::Bgr(0x404000), Qt::white);
    const auto place = [](QWidget* w, long l, long t, long wd, long h) { ui::PopupForm::placeTwips(w, l, t, wd, h); };
    const auto label = [this, &place](const char* name, int index, long l, long t, long w, long h, double pt) {
        auto* lab = new ui::PlainLabel(this);
        ui::SetName(lab, name, index);
        place(lab, l, t, w, h);
        ui::SetFont(lab, pt, true);
        ui::SetColors(lab, QColor(), Qt::white);
        return lab;
    };
    title = label("Label1", 4, 120, 80, 7000, 400, 12);
    label("Label2", 9, 8200, 80, 1700, 400, 10)->setText(QStringLiteral("Search Here:"));
    search = new QLineEdit(this);
    ui::SetName(search, "SerText");
    search->setMaxLength(15);
    ui::SetFont(search, 11, true);
    place(search, 9900, 60, 3600, 420);
    search->installEventFilter(this);
    exitLabel = label("ExitLab", -1, 14380, 40, 380, 420, 14);
    exitLabel->setText(QStringLiteral("X"));
    exitLabel->setAlignment(Qt::AlignCenter);
    exitLabel->setCursor(Qt::PointingHandCursor);
    exitLabel->setToolTip(QStringLiteral("Close (Esc)"));
    exitLabel->installEventFilter(this);

    list = new ui::DataView<QTableView>(this);
    ui::SetName(list, "CSIGrid");
    list->setModel(&model);
    ui::MakeRowPicker(list);
    list->horizontalHeader()->setMinimumHeight(ui::Px(420));
    ui::SetFont(list, 9);
    place(list, 120, 560, 14640, 2900);
    list->installEventFilter(this);
    // Whatever moves the row (a click, the keys, a search, a return after an action), the
    // lines, banner and totals below are that row's document.
    ui::OnCurrentRowChanged(list, this, [this] { showCurrent(); });
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitColumns(false); });
    // The columns with an action carry its button; a click beside it only moves the row.
    auto* buttons = new ui::CellButtonDelegate(list, [this](const QModelIndex& i) {
        return model.hasAction(i.column()) ? ui::CellButtonDelegate::Button::Push : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this](const QModelIndex& i) { runColumn(i.column()); });

    auto* caption = label("CSICaption", -1, 120, 3520, 9000, 330, 9);
    caption->setText(QStringLiteral("Click Button or Press Suggested Key for Actions..."));
    ui::SetColors(caption, QColor(), Qt::yellow);
    allCheck = new QCheckBox(QStringLiteral("Diisplay All"), this);
    ui::SetName(allCheck, "AllCheck");
    ui::SetFont(allCheck, 9, true);
    ui::SetColors(allCheck, QColor(), Qt::white);
    place(allCheck, 12500, 3500, 2200, 360);
    allCheck->setFocusPolicy(Qt::NoFocus);
    connect(allCheck, &QCheckBox::clicked, this, [this] { allClicked(); });
    // Over the upper half of the sale screen; its basket grid shows the lines below.
    ui::PopupForm::placeTwips(this, 240, 1040, 14900, 3900);
    hide();
}

bool AdminPanel::allRecords() const
{
    return allCheck->isChecked();
}

void AdminPanel::setAllRecords(bool all, bool fixed)
{
    allCheck->setChecked(all);
    allCheck->setVisible(!fixed);
}

bool AdminPanel::open(DocKind kind, const QString& reference)
{
    kind_ = kind;
    kept_.reset();
    model.setKept({});
    title->setText(AdminTitle(kind));
    ListRead read = readListWaiting(0, reference);
    readFailed_ = !read.list;
    if (!read.list)
        boxes::Warning(read.list.error(), this);
    if (!read.list || read.list.value().count() == 0) {
        hide();
        return false;
    }
    model.setList(std::move(read.list.value()));
    const bool receipts = kind == DocKind::Receipt;
    for (int i = 0; i < 10; ++i)
        list->setColumnHidden(i, !receipts && i >= 5 && i <= 8);
    show();
    raise();
    fitColumns(true);
    search->setText(reference);
    standOn(model.index(std::max(read.at, 0), 0));
    search->setFocus();
    return true;
}

// A column is never narrower than its caption, which names what its button edits (the header
// measures in the font its style gives it once polished), nor than the text of the rows in view
// (a long payor on one line, whole): it widens as rows come into view and starts anew at
// opening.
void AdminPanel::fitColumns(bool anew)
{
    static const long kWidths[] = {1900, 1900, 2600, 4700, 1400, 1300, 1400, 1700, 1500, 1100};
    list->horizontalHeader()->ensurePolished();
    bool changed = false;
    for (int i = 0; i < 10; ++i) {
        const int least = std::max(ui::Px(kWidths[i]), list->horizontalHeader()->sectionSizeHint(i));
        const int rows = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(i);
        const int width = std::max({least, rows, anew ? 0 : list->columnWidth(i)});
        changed = changed || width != list->columnWidth(i);
        list->setColumnWidth(i, width);
    }
    // The scroll bars know the new widths at once, so that a cell scrolled to comes into view.
    if (changed)
        list->doItemsLayout();
}

AdminPanel::ListQuery AdminPanel::query() const
{
    return {kind_, allCheck->isChecked(), CG().CurrentClientNo};
}

AdminPanel::ListRead AdminPanel::readList(const ListQuery& q, qint64 rowid, const QString& digits) const
{
    ListRead read{admin_.list(q.kind, q.all, q.clientNo)};
    if (!read.list)
        return read;
    AdminList& l = read.list.value();
    if (rowid > 0) {
        read.at = l.indexOf(rowid);
    } else if (!digits.isEmpty()) {
        bool number = false;
        const qint64 n = digits.toLongLong(&number);
        read.at = number ? l.find(n) : -1;
        if (const std::optional<AdminRow> r = l.row(read.at); !r || r->nums != digits)
            read.at = -1;
    }
    // The pages the grid shows first are held by the list.
    l.row(0);
    l.row(read.at);
    l.letGo();
    return read;
}

AdminPanel::ListRead AdminPanel::readListWaiting(qint64 rowid, const QString& digits)
{
    const ListQuery q = query();
    return ui::WhileSaving<ListRead>(this, kDocumentsRead, [&] { return readList(q, rowid, digits); });
}

void AdminPanel::showRead(ListRead read, int column, const QString& before)
{
    if (!read.list) {
        // The rows shown stay, with the document under them as last shown.
        boxes::Warning(before.isEmpty() ? read.list.error() : before + kCrLf + kCrLf + read.list.error(), this);
        showKept();
        return;
    }
    if (read.list.value().count() == 0) {
        model.clear();
        showCurrent();
    } else {
        model.setList(std::move(read.list.value()));
        standOn(model.index(std::max(read.at, 0), column));
        showKept();
        list->setFocus();
    }
    if (!before.isEmpty())
        boxes::Warning(before, this);
}

QString AdminPanel::StateText(State s)
{
    return s == State::Posted ? QStringLiteral("P O S T E D") : s == State::Cancelled ? kCancelledBanner : QStringLiteral("U N P O S T E D");
}

AdminPanel::State AdminPanel::StateOf(const DocumentLines& d)
{
    return d.anyPosted ? State::Posted : d.anyCancelled ? State::Cancelled : State::Unposted;
}

std::optional<AdminPanel::State> AdminPanel::stateOf(const AdminRow& r)
{
    const Result<DocNo> doc = DocNo::FromDigits(kind_, r.nums);
    if (!doc) {
        boxes::Warning(doc.error(), this);
        return std::nullopt;
    }
    const DocumentLines d =
        ui::WhileSaving<DocumentLines>(this, kDocumentRead, [&] { return store_.lines(doc.value()); });
    if (!d.problem.isEmpty()) {
        boxes::Warning(d.problem, this);
        return std::nullopt;
    }
    return StateOf(d);
}

void AdminPanel::showCurrent(int atMostMs)
{
    if (showAgain_)
        showAgain_->stop();
    // Read as the row moves, on the screen's thread: a book another workstation holds is waited
    // for a moment only, and the document is then shown as one that cannot be read.
    const db::SaveWaits glance({}, atMostMs);
    const QModelIndex i = list->currentIndex();
    // Read again as it becomes current: another workstation may have changed it since its page
    // was read. A row whose document is gone is named as the grid showed it.
    const std::optional<AdminRow> listed = i.isValid() ? model.rowAt(i.row()) : std::nullopt;
    const Result<std::optional<AdminRow>> read =
        i.isValid() ? model.rereadRow(i.row(), atMostMs) : std::optional<AdminRow>();
    const std::optional<AdminRow> r = read ? read.value() : std::nullopt;
    const bool receipt = kind_ == DocKind::Receipt;
    const auto what = [this, receipt](const AdminRow& row) {
        const Result<DocNo> no = DocNo::FromDigits(kind_, row.nums);
        return (no ? no->shown() : row.number) + QStringLiteral(" of ") + (receipt ? row.payor : row.explanation);
    };
    if (!r) {
        shownState_ = State::Unposted;
        shownDoc_.reset();
        shownWhat_ = listed ? what(*listed) : QStringLiteral("the document");
        // Not read again (another workstation holds the book): nothing of it is shown as if it
        // had no lines or a state (its banner would tell one it may not have); it is read again
        // in a moment, and the next action reads it again and says why it cannot.
        DocumentLines none;
        if (!read) {
            none.problem = kCannotBeRead;
            showAgainLater();
        }
        emit documentShown(none, QString(), QString());
        return;
    }
    // The document as the screen shows it, which the questions compare with the document as it
    // is when they come. Read before the lines: a change landing in between then shows in the
    // banner and is told once more, rather than shown nowhere and asked about.
    const Result<std::optional<DocumentAsShown>> asShown = store_.shown(kind_, r->rowid, model.mark());
    shownDoc_ = asShown ? asShown.value() : std::nullopt;
    const Result<DocNo> shown = DocNo::FromDigits(kind_, r->nums);
    const DocumentLines d = shown ? store_.lines(shown.value()) : DocumentLines{};
    shownState_ = StateOf(d);
    shownWhat_ = what(*r);
    const Result<QString> referred = admin_.ReferredBy(r->number);
    if (!asShown || !d.problem.isEmpty() || !referred)
        showAgainLater();
    emit documentShown(d, receipt ? r->payor : r->explanation, referred.valueOr(kCannotBeRead));
    showKept();
    if (isVisible() && !search->hasFocus())
        list->setFocus();
}

void AdminPanel::showAgainLater()
{
    if (!showAgain_) {
        showAgain_ = new QTimer(this);
        showAgain_->setSingleShot(true);
        showAgain_->setInterval(AdminListModel::kRetryMs);
        connect(showAgain_, &QTimer::timeout, this, [this] {
            // Never from inside a box or a wait opened since (an action under way reads the
            // document itself): tried again once the screen is back where it was, or further out.
            if (QThread::currentThread()->loopLevel() > showAgainLoop_) {
                showAgain_->start();
                return;
            }
            // In passing, as the grid's pages are: the screen is never held for it.
            if (isVisible())
                showCurrent(AdminList::kPassingWaitMs);
        });
    }
    showAgainLoop_ = QThread::currentThread()->loopLevel();
    showAgain_->start();
}

std::optional<AdminPanel::Current> AdminPanel::currentNow(const std::optional<DocumentRelies>& beforeQuestion)
{
    const QModelIndex i = list->currentIndex();
    if (!i.isValid())
        return std::nullopt;
    const QString before = shownWhat_;
    // Read on the screen's thread, as the row is: a book another workstation holds is waited for
    // a moment only, and the action then says why it cannot go on.
    const db::SaveWaits glance({}, AdminList::kGlanceWaitMs);
    // The row and its document are read one after the other: read again when another
    // workstation wrote between the two.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Result<std::optional<AdminRow>> read = model.rereadRow(i.row());
        if (!read) {
            boxes::Warning(read.error(), this);
            return std::nullopt;
        }
        const std::optional<AdminRow>& r = read.value();
        const Result<std::optional<DocumentAsShown>> d =
            r ? store_.shown(kind_, r->rowid, model.mark()) : std::optional<DocumentAsShown>();
        if (!d) {
            boxes::Warning(d.error(), this);
            return std::nullopt;
        }
        if (!r || !d.value()) {
            tell(db::AsShown::Text(db::AsShown::State::Gone, before));
            returnTo(0, i.column());
            list->setCurrentIndex(model.index(std::min(i.row(), model.rowCount() - 1), i.column()));
            return std::nullopt;
        }
        const DocumentAsShown& doc = *d.value();
        if (doc.header.text(kind_ == DocKind::Receipt ? QStringLiteral("orno") : QStringLiteral("arno")) != r->number ||
            doc.header.text(QStringLiteral("explanation")) != r->explanation ||
            (kind_ == DocKind::Receipt && doc.header.text(QStringLiteral("payor")) != r->payor))
            continue;
        const std::optional<DocumentAsShown> seen = shownDoc_;
        // The banner and lines below are those of the document as it is now.
        showCurrent();
        if (beforeQuestion && seen && seen->header.rowid() == doc.header.rowid())
            if (const QStringList changes = DocumentChanges(*seen, doc, *beforeQuestion); !changes.isEmpty()) {
                tell(ChangedElsewhereText(seen->what, changes));
                return std::nullopt;
            }
        return Current{*r, doc};
    }
    boxes::Warning(QStringLiteral("The document is being changed at another workstation: try again in a moment."), this);
    return std::nullopt;
}

void AdminPanel::standOn(const QModelIndex& at)
{
    // The row it stands on already is read again all the same: a search finds a document by the
    // number it has now, which another workstation may have given it since the row was read.
    const bool already = at.isValid() && list->currentIndex().row() == at.row();
    list->setCurrentIndex(at);
    if (already)
        showCurrent();
    // Rows the grid heard of just now are laid out first, so that it scrolls to the row among
    // them rather than to the end of the rows it knew.
    list->doItemsLayout();
    list->scrollTo(at, QAbstractItemView::PositionAtCenter);
}

void AdminPanel::returnTo(qint64 rowid, int column)
{
    showRead(readListWaiting(rowid), column);
}

void AdminPanel::searchNumber()
{
    bool ok = false;
    const qlonglong n = search->text().trimmed().toDouble(&ok);
    const int at = ok ? model.rowOfValue(n) : -1;
    if (at < 0)
        returnTo(0);
    else
        standOn(model.index(at, 0));
    search->setFocus();
}

void AdminPanel::allClicked()
{
    if (CG().PosMode == 0)
        keys::ShowAllDocuments.set(allCheck->isChecked());
    if (!isVisible())
        return;
    const bool receipts = kind_ == DocKind::Receipt;
    ListRead read = readListWaiting(0);
    if (!read.list) {
        // The list shown stays, and so does the option it was read by.
        boxes::Warning(read.list.error(), this);
        allCheck->setChecked(!allCheck->isChecked());
        if (CG().PosMode == 0)
            keys::ShowAllDocuments.set(allCheck->isChecked());
        return;
    }
    if (read.list.value().count() > 0) {
        model.setList(std::move(read.list.value()));
        list->setCurrentIndex(model.index(0, 0));
        // Another list: its columns fit its rows in view, as on opening.
        fitColumns(true);
        search->clear();
        search->setFocus();
        return;
    }
    const QString what = receipts ? QStringLiteral("There's no Official") : QStringLiteral("There's no Charge");
    const QString docs = receipts ? QStringLiteral("Receipts") : QStringLiteral("Invoices");
    if (allCheck->isChecked()) {
        tell(kCrLf + what + kCrLf + docs + QStringLiteral(" recorded yet."));
        emit closeRequested();
        return;
    }
    tell(kCrLf + what + kCrLf + docs + QStringLiteral(" Issued to") + kCrLf + kCrLf + CG().CurrentClientName + QStringLiteral("."));
    allCheck->setChecked(true);
    allClicked();
}

bool AdminPanel::panelKey(int key)
{
    switch (key) {
    case Qt::Key_F5: runColumn(0); return true;
    case Qt::Key_F6: runColumn(1); return true;
    case Qt::Key_Escape: emit closeRequested(); return true;
    default: return false;
    }
}

bool AdminPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == exitLabel && event->type() == QEvent::MouseButtonRelease) {
        emit closeRequested();
        return true;
    }
    if (watched == exitLabel && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        ui::SetColors(exitLabel, QColor(), event->type() == QEvent::Enter ? Qt::red : Qt::white);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (watched == search) {
        const QString t = k->text();
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (!search->text().isEmpty())
                searchNumber();
            return true;
        }
        if (k->key() == Qt::Key_Backspace || (t.size() == 1 && (t.at(0).isDigit() || t == QLatin1String("."))))
            return false;
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Down) {
            list->setFocus();
            return true;
        }
        return k->key() != Qt::Key_Escape && k->key() != Qt::Key_F5 && k->key() != Qt::Key_F6;
    }
    // The list's real last row, not the last one read so far.
    if (watched == list && k->key() == Qt::Key_End && (k->modifiers() & Qt::ControlModifier))
        model.readAll();
    if (watched == list && k->key() == Qt::Key_Insert) {
        const QModelIndex i = list->currentIndex();
        if (i.isValid() && model.hasAction(i.column()))
            runColumn(i.column());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void AdminPanel::runColumn(int column)
{
    if (!model.hasAction(column))
        return;
    // Before every action and its questions: the row as it is now, and its document as shown,
    // compared in what the action relies on. A print asks nothing: it prints the document as it
    // is now.
    std::optional<DocumentRelies> relies;
    switch (column) {
    case 0:
        relies = DocumentRelies::Cancel(kind_);
        break;
    case 2:
        relies = DocumentRelies::Renumber() | DocumentRelies::Redate(kind_);
        break;
    case 3:
        relies = DocumentRelies::Note();
        break;
    case 4:
    case 7:
        relies = DocumentRelies::Payment();
        break;
    default:
        break;
    }
    const std::optional<Current> c = currentNow(relies);
    if (!c)
        return;
    switch (column) {
    case 0:
        cancelOrActivate(*c);
        break;
    case 1:
        print(c->row);
        break;
    case 2:
        renumberOrRedate(*c);
        break;
    case 3:
        editNote(*c);
        break;
    case 4:
        correctPayment(*c, false);
        break;
    case 7:
        correctPayment(*c, true);
        break;
    default: break;
    }
    // The boxes took the focus; the keys of the list go on working.
    if (isVisible() && !search->hasFocus())
        list->setFocus();
}

void AdminPanel::cancelOrActivate(const Current& c)
{
    const AdminRow& r = c.row;
    const std::optional<DocNo> doc = c.doc.no;
    const QString D = r.date.isValid() ? dates::LongDate(r.date.date()) : QString();
    Result<> done;
    bool asked = false;
    // Refused, the list is read again in the change's own wait and shown after the refusal.
    const ListQuery q = query();
    std::optional<ListRead> again;
    const auto save = [&](const QString& what, const std::function<Result<>()>& change) {
        return ui::WhileSaving<Result<>>(this, what, [&] {
            Result<> d = change();
            if (!d)
                again.emplace(readList(q, r.rowid));
            return d;
        });
    };
    if (kind_ == DocKind::Receipt) {
        const QString& E = r.explanation;
        const QString& P = r.payor;
        if (const Result<> unlocked = ui::WhileSaving<Result<>>(this, QStringLiteral("the case is read"),
                                                                [&] { return admin_.CheckBillingLock(r); });
            !unlocked) {
            tell(unlocked.error());
            return;
        }
        // The state of its first cashier-ledger line, as read with the document.
        const std::vector<QVariantList>& lines = c.doc.lines.front().second.rows();
        if (lines.empty())
            return;
        struct {
            bool posted, cancelled;
        } st{lines.front().value(1).toInt() != 0, lines.front().value(2).toInt() != 0};
        const QString of = doc->shown() + QStringLiteral(" dated ") + D + QStringLiteral(" of ") + P;
        if (st.posted) {
            if (!G().UserRights.AccessG) {
                tell(kCrLf + doc->shown() + QStringLiteral(" was already Posted by the Accounting Department.") + kCrLf +
                     QStringLiteral("You are not authorize to Un-Post this."));
                return;
            }
            asked = true;
            if (ask(kCrLf + of + kCrLf + QStringLiteral("...was already Posted. Do you really want to Cancel it?"), 2, 2) == 1)
                done = save(kCancelled, [&] { return store_.cancelReceipt(c.doc, true); });
        } else if (st.cancelled) {
            if (E.right(12) == kBillPayment) {
                tell(QStringLiteral("Notice!!! Action Failed.") + kCrLf + kCrLf +
                     QStringLiteral("Cancelled Bill Payments must be Activated using Cashier's Consultation Payment Screen."));
                return;
            }
            asked = true;
            if (ask(kCrLf + of + kCrLf + QStringLiteral("...was Cancelled. Do you want to Activate it?"), 2, 2) == 1)
                done = save(kActivated, [&] { return store_.activateReceipt(c.doc); });
        } else {
            asked = true;
            if (ask(kCrLf + QStringLiteral("Do you really want to Cancel ") + of + QStringLiteral("?"), 2, 2) == 1)
                done = save(kCancelled, [&] { return store_.cancelReceipt(c.doc, false); });
        }
    } else {
        const QString& P = r.explanation;
        const std::optional<State> st = stateOf(r);
        if (!st)
            return;
        if (*st != State::Cancelled) {
            if (!G().UserRights.AccessG) {
                tell(kCrLf + doc->shown() + QStringLiteral(" was already Posted by the Accounting Department.") + kCrLf +
                     QStringLiteral("You are not authorize to Un-Post this."));
                return;
            }
            asked = true;
            if (ask(kCrLf + QStringLiteral("Do you really want to Cancel ") + doc->shown() + QStringLiteral(" dated ") + D +
                        QStringLiteral(" of ") + P + QStringLiteral("?"),
                    2, 2) == 1)
                done = save(kCancelled, [&] { return store_.setInvoiceState(c.doc, false); });
        } else {
            asked = true;
            if (ask(kCrLf + doc->shown() + QStringLiteral(" of ") + P + kCrLf +
                        QStringLiteral("...was Cancelled. Do you want to Activate it?"),
                    2, 2) == 1)
                done = save(kActivated, [&] { return store_.setInvoiceState(c.doc, true); });
        }
    }
    if (!done && again)
        showRead(std::move(*again), 0, done.error());
    else if (!done)
        boxes::Warning(done.error(), this);
    else if (asked)
        returnTo(r.rowid);
}

void AdminPanel::print(const AdminRow& r)
{
    if (!CG().DirectORCI) {
        tell(PrintingTurnedOffText());
        return;
    }
    const bool charge = kind_ == DocKind::Invoice;
    int slip = 1;
    if (charge) {
        slip = r.explanation.startsWith(QLatin1String("LABORATORY CHARGES of ")) ? 2
               : r.explanation.startsWith(QLatin1String("RADIOLOGY CHARGES of ")) ? 3
                                                                                  : 0;
        CG().CurrentCaseNo = slip ? r.caseno : QString();
    }
    // As the toggle stands now: it may have been clicked since the list opened.
    const bool hideRates = ratesHidden_ && ratesHidden_();
    if (Print()) {
        Print()(charge, r.nums, slip, hideRates);
        return;
    }
    if (charge)
        PrintChargeSlip(this, r.nums, r.explanation, r.caseno, 0, hideRates, ChargeSlipCopy::SaleScreen, r.date.date());
    else
        PrintReceiptSlip(this, r.nums, 0, hideRates);
}

void AdminPanel::renumberOrRedate(const Current& c)
{
    const std::optional<State> st = stateOf(c.row);
    if (!st)
        return;
    if (*st == State::Cancelled) {
        boxes::Warning(QStringLiteral("Sorry, Document is already Cancelled."), this);
        return;
    }
    const QString doc = kind_ == DocKind::Receipt ? QStringLiteral("O.R.") : QStringLiteral("A.R.");
    const int a = ask(kCrLf + QStringLiteral("Select Option:") + kCrLf + kCrLf + QStringLiteral("Yes = Edit ") + doc +
                          QStringLiteral(" Number") + kCrLf + QStringLiteral("No = Edit ") + doc + QStringLiteral(" Date/Time"),
                      3);
    if (a == 1)
        renumber(c);
    else if (a == 2)
        redate(c);
}

void AdminPanel::renumber(const Current& c)
{
    const AdminRow& r = c.row;
    const bool receipt = kind_ == DocKind::Receipt;
    const QString prompt = receipt ? QStringLiteral("Enter New O.R. Number [0 to 9999999]: ")
                                   : QStringLiteral("Enter New A.R. Number [0 to 9999999]: ");
    QString t = keptOr(r, Action::Renumber, 0, QString());
    for (;; t.clear()) {
        if (!boxes::InputBox(prompt, t, this) || t.isEmpty()) {
            dropKept(r, Action::Renumber);
            return;
        }
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            continue;
        const double n = std::round(v);
        if (n < 0 || n > DocNo::kLargest)
            continue;
        const QString M = DocNo(kind_, qint64(n)).digits();
        const ListQuery q = query();
        AfterRefusal after;
        const DocRenumberOutcome o =
            ui::WhileSaving<DocRenumberOutcome>(this, QStringLiteral("the document is renumbered"), [&] {
                DocRenumberOutcome done = admin_.Renumber(c.doc, DocNo(kind_, qint64(n)));
                if (done.status == DocRenumberOutcome::Failed)
                    after = readAfterRefusal(c, Action::Renumber, q);
                return done;
            });
        if (o.status == DocRenumberOutcome::Taken) {
            tell(o.message);
            continue;
        }
        if (o.status == DocRenumberOutcome::Failed) {
            refused({r.rowid, Action::Renumber, {t}, {}}, o.message, 0, std::move(after));
            return;
        }
        dropKept(r, Action::Renumber);
        emit renumbered(r.nums, M);
        returnTo(r.rowid);
        return;
    }
}

void AdminPanel::redate(const Current& c)
{
    const AdminRow& r = c.row;
    const auto d = askDate(QStringLiteral("Enter New Date: "), keptOr(r, Action::Redate, 0, mmddyyyy(r.date)), this);
    if (!d) {
        dropKept(r, Action::Redate);
        return;
    }
    const bool receipt = kind_ == DocKind::Receipt;
    const QTime own = receipt && r.date.isValid() ? r.date.time() : clock::Now().time();
    const auto t = input(QStringLiteral("Enter New Time: "),
                         keptOr(r, Action::Redate, 1, QLocale::c().toString(own, QStringLiteral("hh:mm"))), this);
    if (!t) {
        dropKept(r, Action::Redate);
        return;
    }
    QTime time = QTime::fromString(t->trimmed(), QStringLiteral("h:mm"));
    for (const char* f : {"h:mm:ss", "h:mm AP", "h:mm:ss AP", "h:mmAP"})
        if (!time.isValid())
            time = QLocale::c().toTime(t->trimmed().toUpper(), QString::fromLatin1(f));
    if (!time.isValid())
        time = clock::Now().time();
    time = QTime(time.hour(), time.minute(), time.second());
    const ListQuery q = query();
    AfterRefusal after;
    if (const Result<> done = ui::WhileSaving<Result<>>(this, QStringLiteral("the date is changed"),
                                                        [&] {
                                                            Result<> saved = admin_.Redate(c.doc, *d, time);
                                                            if (!saved)
                                                                after = readAfterRefusal(c, Action::Redate, q);
                                                            return saved;
                                                        });
        !done) {
        refused({r.rowid, Action::Redate, {dates::ShortDate(*d), *t}, {}}, done.error(), 1, std::move(after));
        return;
    }
    dropKept(r, Action::Redate);
    returnTo(r.rowid);
}

void AdminPanel::editNote(const Current& c)
{
    const AdminRow& r = c.row;
    const Result<CaseNotes> notes = ui::WhileSaving<Result<CaseNotes>>(this, QStringLiteral("the examination records are read"),
                                                                       [&] { return admin_.Notes(r.number); });
    if (!notes) {
        boxes::Warning(notes.error(), this);
        return;
    }
    const bool yes =
        boxes::Question(QStringLiteral("Please Select an Option:") + kCrLf + kCrLf +
                            QStringLiteral("Yes = Requesting Doctor/Company") + kCrLf + QStringLiteral("No = Referrer/Agent"),
                        boxes::Default::Yes, this);
    const Action action = yes ? Action::Doctor : Action::Referrer;
    const auto a = input((yes ? QStringLiteral("Enter Requesting Doctor/Company") : QStringLiteral("Enter Referrer/Agent")) +
                             kCrLf + QStringLiteral("(Type clear or CLEAR for NONE):"),
                         keptOr(r, action, 0, yes ? notes->doctor : notes->referrer), this);
    if (!a) {
        dropKept(r, action);
        return;
    }
    const ListQuery q = query();
    AfterRefusal after;
    if (const Result<> put = ui::WhileSaving<Result<>>(this, QStringLiteral("the examination records are changed"),
                                                       [&] {
                                                           Result<> saved = admin_.PutNote(c.doc, isClear(*a) ? QString() : *a, !yes);
                                                           if (!saved)
                                                               after = readAfterRefusal(c, action, q);
                                                           return saved;
                                                       });
        !put) {
        refused({r.rowid, action, {*a}, {}}, put.error(), 3, std::move(after));
        return;
    }
    dropKept(r, action);
    returnTo(r.rowid, 3);
}

void AdminPanel::correctPayment(const Current& cur, bool card)
{
    const AdminRow& r = cur.row;
    const std::optional<State> st = stateOf(r);
    if (!st)
        return;
    if (*st == State::Cancelled) {
        boxes::Warning(QStringLiteral("Sorry, Document is already Cancelled."), this);
        return;
    }
    const Action action = card ? Action::Card : Action::Check;
    const int column = card ? 7 : 4;
    const auto number = input(card ? QStringLiteral("Enter Credit Card Number (Type clear or CLEAR to Cancel): ")
                                   : QStringLiteral("Enter Check Number (Type clear or CLEAR to Cancel): "),
                              keptOr(r, action, 0, card ? r.creditno : r.checkno), this);
    if (!number) {
        dropKept(r, action);
        return;
    }
    PaymentCorrection c;
    QStringList typed{*number};
    if (isClear(*number)) {
        c.kind = PaymentCorrection::Cash;
        c.date = saleDate_ ? saleDate_() : clock::Today();
    } else {
        c.kind = card ? PaymentCorrection::Card : PaymentCorrection::Check;
        c.number = CleanText(*number);
        const auto d = askDate(card ? QStringLiteral("Enter Swipe Date: ") : QStringLiteral("Enter Date of Check: "),
                               keptOr(r, action, 1, shownDate(r.checkdate)), this);
        if (!d) {
            dropKept(r, action);
            return;
        }
        c.date = *d;
        const auto name = askNonEmpty(card ? QStringLiteral("Enter Credit Card: ") : QStringLiteral("Enter Bank: "),
                                      keptOr(r, action, 2, card ? r.creditcard : r.checkbank),
                                      card ? QStringLiteral("Credit Card Name should not be blank.")
                                           : QStringLiteral("Bank Name should not be blank."),
                                      this);
        if (!name) {
            dropKept(r, action);
            return;
        }
        c.bankOrCard = CleanText(*name);
        typed << dates::ShortDate(*d) << *name;
    }
    const ListQuery q = query();
    AfterRefusal after;
    if (const Result<> done = ui::WhileSaving<Result<>>(this, QStringLiteral("the payment is corrected"),
                                                        [&] {
                                                            Result<> saved = admin_.CorrectPayment(cur.doc, c);
                                                            if (!saved)
                                                                after = readAfterRefusal(cur, action, q);
                                                            return saved;
                                                        });
        !done) {
        refused({r.rowid, action, typed, {}}, done.error(), column, std::move(after));
        return;
    }
    dropKept(r, action);
    returnTo(r.rowid, column);
    if (c.kind == PaymentCorrection::Cash)
        boxes::Information(QStringLiteral("Check No. posting cleared."), this);
}

// ---- input kept after a refusal ----

QString AdminPanel::keptOr(const AdminRow& r, Action action, int at, const QString& preset) const
{
    if (kept_ && kept_->rowid == r.rowid && kept_->action == action && at < kept_->typed.size())
        return kept_->typed.at(at);
    return preset;
}

void AdminPanel::dropKept(const AdminRow& r, Action action)
{
    if (!kept_ || kept_->rowid != r.rowid || kept_->action != action)
        return;
    kept_.reset();
    showKept();
}

AdminPanel::AfterRefusal AdminPanel::readAfterRefusal(const Current& c, Action action, const ListQuery& q) const
{
    AfterRefusal after;
    after.now = store_.shown(kind_, c.row.rowid, c.doc.header.mark());
    const bool gone = after.now && !after.now.value();
    if (!gone && (action == Action::Doctor || action == Action::Referrer))
        after.notes = admin_.Notes(after.now && after.now.value() ? after.now.value()->no.stored() : c.row.number);
    after.list.emplace(readList(q, gone ? 0 : c.row.rowid));
    return after;
}

void AdminPanel::refused(KeptInput input, const QString& error, int column, AfterRefusal after)
{
    const Result<std::optional<DocumentAsShown>>& now = after.now;
    if (now && !now.value()) {
        // Nothing left to show it over: offered before it goes.
        kept_.reset();
        ui::OfferKeptText(error, input.typed.join(QLatin1Char('\n')), this);
        const int row = list->currentIndex().row();
        const bool read = after.list && after.list->list;
        if (after.list)
            showRead(std::move(*after.list), column);
        if (read)
            list->setCurrentIndex(model.index(std::min(row, model.rowCount() - 1), column));
        return;
    }
    if (after.notes)
        input.storedNote = !*after.notes                 ? QString()
                           : input.action == Action::Doctor ? after.notes->value().doctor
                                                            : after.notes->value().referrer;
    // The refusal says what differs now in what the change relies on, or why else it failed.
    kept_ = std::move(input);
    const QString said = error + kCrLf + kCrLf + ui::KeptInputSentence();
    if (after.list)
        showRead(std::move(*after.list), column, said);
    else
        boxes::Warning(said, this);
}

void AdminPanel::showKept()
{
    AdminListModel::KeptCells k;
    if (!kept_) {
        model.setKept(k);
        return;
    }
    // Measured against its document as the current row read it; another row leaves the marks
    // as they were last measured (the list is never searched for it).
    const QModelIndex i = list->currentIndex();
    const std::optional<AdminRow> r = i.isValid() ? model.rowAt(i.row()) : std::nullopt;
    if (!r || r->rowid != kept_->rowid)
        return;
    k.rowid = r->rowid;
    const QStringList& t = kept_->typed;
    // A cell marked where the typed text differs from what it holds now.
    const auto cell = [&k](int column, const QString& typed, const QString& now) {
        if (typed != now)
            k.cells[column] = {typed, ui::KeptTip(now)};
    };
    const QString time = r->date.isValid() ? QLocale::c().toString(r->date.time(), QStringLiteral("hh:mm")) : QString();
    switch (kept_->action) {
    case Action::Renumber: {
        // The number as the list shows numbers (the typed text was taken as one).
        bool number = false;
        const double v = t.value(0).trimmed().toDouble(&number);
        cell(0, number ? DocNo(kind_, qint64(std::round(v))).digits() : t.value(0), r->nums);
        break;
    }
    case Action::Redate:
        if (t.value(0) != mmddyyyy(r->date) || t.value(1) != time)
            k.cells[1] = {t.value(0) + QLatin1Char(' ') + t.value(1), ui::KeptTip(mmddyyyy(r->date) + QLatin1Char(' ') + time)};
        break;
    case Action::Doctor:
    case Action::Referrer: {
        const QString typed = isClear(t.value(0)) ? QString() : CleanText(t.value(0));
        // The examinations' note has no cell: the action's cell is marked, its tip tells both.
        const auto none = [](const QString& v) { return v.isEmpty() ? QStringLiteral("nothing") : v; };
        if (typed != kept_->storedNote)
            k.cells[3] = {QString(), ui::PlainTip((kept_->action == Action::Doctor ? QStringLiteral("Requesting Doctor/Company")
                                                                                   : QStringLiteral("Referrer/Agent")) +
                                                  QStringLiteral(" typed here, not saved: ") + none(typed) +
                                                  QStringLiteral("\nStored now: ") + none(kept_->storedNote))};
        break;
    }
    case Action::Check:
    case Action::Card: {
        const bool card = kept_->action == Action::Card;
        cell(card ? 7 : 4, t.value(0), card ? r->creditno : r->checkno);
        if (t.size() > 1) {
            cell(5, t.value(1), shownDate(r->checkdate));
            cell(card ? 8 : 6, t.value(2), card ? r->creditcard : r->checkbank);
        }
        break;
    }
    }
    model.setKept(k);
    // Its columns widen for what was typed.
    fitColumns(false);
}

}  // namespace tarn::cashier
