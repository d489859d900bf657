#include "central/ui/adminform.h"

#include "central/core/adminlib.h"
#include "central/ui/textgridmodel.h"
#include "framework/background.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/savewait.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <map>
#include <set>

// The administrator's library's database browser: a file checked as it is opened, the statement
// asked for and run with the screen alive, and its rows read a page at a time.

namespace tarn::central {

namespace {

// A browsed row's key: its rowid, the file's row-id generation and removed rows' mark when it
// was read, then its values as shown (what an edit checks it against).
QVariant browsedKey(qint64 rowid, qint64 generation, qint64 removed, const std::vector<QVariant>& values)
{
    QVariantList key{rowid, generation, removed};
    for (const QVariant& v : values)
        key << v;
    return key;
}

// Browsed rows as the grid shows them; a removed row shows nothing.
std::vector<TextGridModel::PagedRow> pagedRows(const BrowserListing& listing, const std::vector<AdminColumn>& cols,
                                               const std::vector<BrowserRow>& rows)
{
    std::vector<TextGridModel::PagedRow> out;
    out.reserve(rows.size());
    for (const BrowserRow& r : rows) {
        TextGridModel::PagedRow p;
        for (size_t c = 0; c < cols.size() && c < r.values.size(); ++c)
            p.texts << (r.removed ? QString() : AdminShownText(cols[c], r.values[c]));
        p.key = listing.shown().editable() ? browsedKey(r.rowid, r.generation, r.removedMark, r.values) : QVariant();
        p.removed = r.removed;
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

void AdminForm::fillBrowsed()
{
    ids_.clear();
    const BrowserRows& shown = listing_->shown();
    QStringList captions;
    for (const BrowserColumn& c : shown.columns)
        captions << WithoutReorderControls(c.name);
    const int columns = int(captions.size());
    columns_ = columnsOfEntry(columns);
    std::vector<bool> amounts(size_t(columns), false);
    for (int c = 0; c < columns; ++c)
        amounts[size_t(c)] = AdminRightAligned(columns_[size_t(c)]);
    // The rows are read as the grid shows them, each key the row's rowid; the grid knows how
    // many there are, so that Ctrl+End reads only the last page. A page is read here only when
    // no other workstation holds the file: else it is waited for as other long work is
    // (readWaitingPages), with the screen alive.
    model_->fillPaged(
        captions, amounts,
        [listing = listing_, cols = columns_](qint64 first, int count) -> std::optional<std::vector<TextGridModel::PagedRow>> {
            const Result<std::optional<std::vector<BrowserRow>>> rows = listing->rowsAtOnce(first, count);
            if (!rows) {
                qCWarning(lcDb) << "browsed rows not read at once:" << rows.error();
                return std::nullopt;
            }
            if (!rows.value())
                return std::nullopt;
            return pagedRows(*listing, cols, *rows.value());
        },
        kBrowsedPageRows, listing_->count());
    filledFrom_ = listing_;
    finishFill();
}

QString AdminForm::waitingNotice(const QString& what, const QString& path) const
{
    return ui::WaitingNotice(path.isEmpty() ? browsePath_ : path, what, QStringLiteral("(Esc stops)"));
}

void AdminForm::readWaitingPages()
{
    if (model_->waitingPages().empty() || !listing_ || !model_->paged())
        return;
    if (checkStop_) {
        pagesPending_ = true;  // read once the work that runs is done
        return;
    }
    if (QApplication::mouseButtons() != Qt::NoButton) {
        pageWait_->start();  // the scroll bar still dragged
        return;
    }
    // Only the pages shown are waited for; the others (a grid's head sizes itself by rows it does
    // not show) are read when they are.
    const int per = model_->pageRows();
    const int top = std::max(0, grid_->rowAt(0));
    const int bottom = grid_->rowAt(grid_->viewport()->height() - 1) < 0 ? model_->rowCount() - 1
                                                                          : grid_->rowAt(grid_->viewport()->height() - 1);
    std::vector<int> pages;
    for (const int page : model_->waitingPages()) {
        if (page >= top / per && page <= bottom / per)
            pages.push_back(page);
        else
            model_->givePageUp(page);
    }
    if (pages.empty())
        return;
    const std::shared_ptr<BrowserListing> listing = listing_;
    const QLocale english(QLocale::English);
    const QString rows = QStringLiteral("rows %1 to %2 are read")
                             .arg(english.toString(qint64(pages.front()) * per + 1),
                                  english.toString(std::min<qint64>(qint64(pages.back() + 1) * per, model_->rowCount())));
    std::map<int, Result<std::vector<BrowserRow>>> read;
    const bool stopped = runWhileAlive(waitingNotice(rows), [&](const std::atomic<bool>& stop, const std::function<void(QString)>&) {
        for (const int page : pages)
            if (!stop)
                read.emplace(page, listing->rows(qint64(page) * per, per, &stop));
    });
    if (listing != listing_)
        return;
    QString failure;
    for (const int page : pages) {
        const auto it = read.find(page);
        if (it != read.end() && it->second) {
            model_->setPage(page, pagedRows(*listing, columns_, it->second.value()));
            continue;
        }
        model_->givePageUp(page);
        if (it != read.end() && failure.isEmpty())
            failure = it->second.error();
    }
    if (stopped) {
        // Esc leaves every page not read as it is, those asked for meanwhile too.
        for (const int page : model_->waitingPages())
            model_->givePageUp(page);
        return;
    }
    if (!failure.isEmpty())
        boxes::Warning(failure + QStringLiteral("\nScroll to them or click them to read them again."), this);
}

BrowserAsShown AdminForm::browsedAsShown(int row) const
{
    BrowserAsShown shown;
    shown.fields = browseFields_;
    const QVariantList key = model_->key(row).toList();
    for (int i = 3; i < int(key.size()); ++i)
        shown.values.push_back(key[i]);
    shown.generation = key.value(1).toLongLong();
    shown.removedMark = key.value(2, -1).toLongLong();
    return shown;
}

bool AdminForm::showBrowsedRow(int row, qint64 rowid, const std::optional<BrowserRow>& now)
{
    if (!now) {
        // Gone: shown empty in its place, marked removed; it takes no change any more.
        showStored(row, std::vector<QVariant>(size_t(model_->columnCount())));
        model_->setKey(row, browsedKey(rowid, 0, -1, {}));
        model_->setRemoved(row, true);
        return false;
    }
    showStored(row, now->values);
    model_->setKey(row, browsedKey(rowid, now->generation, now->removedMark, now->values));  // as shown now
    return true;
}

void AdminForm::browsedCellEdited(int row, int column, const QString& typed)
{
    const qint64 id = rowId(row);
    const QString was = model_->replacedText();
    if (model_->removed(row)) {
        // Whatever took its rowid since is another row, which the user never saw.
        model_->setText(row, column, was);
        ui::OfferKeptText(BrowserRowGone(browseTable_), typed, this);
        return;
    }
    // Stored only when the row is still as it was shown (another workstation may have changed
    // or removed it since); the row is then read again, all of it while the screen stays alive.
    const BrowserAsShown shown = browsedAsShown(row);
    const std::shared_ptr<BrowserListing> listing = listing_;
    Result<BrowserStored> stored = Fail(QString());
    bool gone = false;
    std::optional<Result<std::optional<BrowserRow>>> now;
    const bool stopped = runWhileAlive(
        waitingNotice(QStringLiteral("the change is stored")),
        [&, path = browsePath_, table = browseTable_, field = browseFields_.value(column)](const std::atomic<bool>& stop,
                                                                                             const std::function<void(QString)>&) {
            stored = BrowserUpdate(path, table, id, field, typed, &shown, &stop, &gone);
            if (stored && stored->rowid != id)
                listing->added(stored->rowid);  // the row under its new rowid is the user's own
            if (stored)
                now = listing->row(stored->rowid, &stop);
            else if (!stop && !gone) {
                // Read again only when the file is not held: a refusal for its being held says so.
                const Result<std::optional<std::optional<BrowserRow>>> atOnce = listing->rowAtOnce(id);
                if (!atOnce)
                    now = Fail(atOnce.error());
                else if (atOnce.value())
                    now = *atOnce.value();
            }
        });
    if (listing != listing_)
        return;
    if (stored) {
        // The row is found by the rowid it has now (a new one when the cell was its rowid), in
        // the grid as in the statement's rows.
        if (stored->rowid != id)
            if (const Result<void> moved = listing_->renumber(row, stored->rowid); !moved)
                qCWarning(lcDb) << "browsed row's new rowid not kept:" << moved.error();
        model_->setText(row, column, AdminShownText(columns_[size_t(column)], stored->value));
        if (now && now->ok())
            showBrowsedRow(row, stored->rowid, now->value());
        else
            model_->readAgain(row);  // read with its page
        return;
    }
    model_->setText(row, column, was);
    if (stopped) {
        // The user ended the wait: nothing was changed, what was typed stays in the cell's
        // editor, to be stored when confirmed again.
        keepTypedCell(row, column, typed);
        return;
    }
    if (gone) {
        listing_->removed(id);
        showBrowsedRow(row, id, std::nullopt);
    } else if (now && now->ok()) {
        if (!now->value())
            listing_->removed(id);
        showBrowsedRow(row, id, now->value());
    }
    keepRefusedCell(row, id, column, typed, stored.error());
}

QString AdminForm::storeBrowsedRow(int row, bool& stopped)
{
    const QStringList t = model_->rowTexts(row);
    QStringList fields, typed;
    for (int c = 0; c < int(t.size()); ++c)
        if (!t[c].isEmpty() && !browseFields_.value(c).isEmpty() && browseColumns_[size_t(c)].stored) {
            fields << browseFields_[c];
            typed << t[c];
        }
    const std::shared_ptr<BrowserListing> listing = listing_;
    Result<qint64> added = Fail(QString());
    std::optional<Result<std::optional<BrowserRow>>> now;
    stopped = runWhileAlive(waitingNotice(QStringLiteral("the new row is stored")),
                            [&, path = browsePath_, table = browseTable_](const std::atomic<bool>& stop,
                                                                          const std::function<void(QString)>&) {
                                added = BrowserInsert(path, table, fields, typed, &stop);
                                if (added && listing) {
                                    listing->added(added.value());
                                    now = listing->row(added.value(), &stop);
                                }
                            });
    if (!added)
        return stopped ? QString() : added.error();
    stopped = false;  // stored: the user's Esc came too late to stop it
    // As the file holds it: what was typed as stored, its rowid, the defaults of the fields left
    // empty. Not read again, it keeps what was typed, and only its being there is checked.
    if (now && now->ok())
        showBrowsedRow(row, added.value(), now->value());
    else
        model_->setKey(row, browsedKey(added.value(), 0, -1, {}));
    return {};
}

void AdminForm::deleteBrowsedRow(int row)
{
    const qint64 id = rowId(row);
    if (model_->removed(row)) {
        ui::ShowShortMessage(BrowserRowGone(browseTable_), 1, 1);
        return;
    }
    if (ui::ShowShortMessage(QStringLiteral("\nDo you really want to\nDelete Selected Record?"), 2, 2) != 1)
        return;
    const BrowserAsShown shown = browsedAsShown(row);
    const std::shared_ptr<BrowserListing> listing = listing_;
    Result<void> deleted = Fail(QString());
    bool gone = false;
    std::optional<std::optional<BrowserRow>> now;
    const bool stopped = runWhileAlive(waitingNotice(QStringLiteral("the row is deleted")),
                                       [&, path = browsePath_, table = browseTable_](const std::atomic<bool>& stop,
                                                                                     const std::function<void(QString)>&) {
                                           deleted = BrowserDelete(path, table, id, &shown, &stop, &gone);
                                           if (!deleted && !stop && !gone && listing)
                                               if (const auto atOnce = listing->rowAtOnce(id); atOnce && atOnce.value())
                                                   now = *atOnce.value();
                                       });
    if (listing != listing_)
        return;
    if (!deleted) {
        if (stopped)
            return;  // nothing was deleted
        // Changed or removed elsewhere since it was shown: nothing was deleted, and the row is
        // shown as it is now (so that a delete of it again is checked against that).
        ui::ShowShortMessage(deleted.error(), 1, 1);
        if (gone || (now && !*now)) {
            listing_->removed(id);
            showBrowsedRow(row, id, std::nullopt);
        } else if (now) {
            showBrowsedRow(row, id, *now);
        }
        return;
    }
    browsePath_.clear();  // a delete starts the browser over
    putDatas();
}

void AdminForm::showBrowsed()
{
    setGridCaption({});
    mode_ = Mode::View;
    modeLabel_->hide();
    newRow_ = -1;
    const BrowserRows& shown = listing_->shown();
    setGridCaption(QStringLiteral("SQL Command: ") + WithoutReorderControls(sql_));
    browseColumns_ = shown.columns;
    browseTable_ = shown.table;
    browseFields_.clear();
    for (const BrowserColumn& c : shown.columns)
        browseFields_ << c.field;
    // Filled again from the run it reads already, the grid would read every page shown anew,
    // and while another workstation holds the file show them not read and wait for them at once:
    // what the user saw stays instead.
    if (!model_->paged() || filledFrom_.lock() != listing_)
        fillBrowsed();
    assignAccess(model_->rowCount() == 0 ? 1 : (shown.editable() ? 3 : 1));
    if (!shown.editable())
        buttons_[0]->setVisible(false), keys_[0]->setVisible(false);
    applyLocks();
}

Result<void> AdminForm::runBrowsed(const QString& sql)
{
    std::shared_ptr<BrowserListing> listing;
    std::optional<Result<void>> outcome;
    const QString running = QStringLiteral("Running the statement ...  (Esc stops)");
    const bool stopped = runWhileAlive(
        running, waitingNotice(QStringLiteral("the statement runs")),
        [&, path = browsePath_](const std::atomic<bool>& stop, const std::function<void(QString)>& say) {
            const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0, &stop);
            if (!shown) {
                outcome = Fail(shown.error());
                return;
            }
            listing = std::make_shared<BrowserListing>(path, shown.value());
            outcome = listing->start(&stop, [&say, &running](qint64 rows) {
                say(rows > 0 ? QStringLiteral("Running the statement: %1 rows read ...  (Esc stops)")
                                   .arg(QLocale(QLocale::English).toString(rows))
                             : running);
            });
        });
    if (stopped)
        return Fail(QString());
    if (!*outcome)
        return std::move(*outcome);
    listing_ = std::move(listing);
    // A statement read straight from its table shows its first rows at once; the rest are kept
    // meanwhile, a short read at a time, and the grid grows with them.
    listing_->keepRestMeanwhile();
    if (listing_->complete())
        keeping_->stop();
    else
        keeping_->start();
    return Ok();
}

void AdminForm::browsedToTheEnd()
{
    // The last rows are the statement's, not the last kept so far: the rest are kept first,
    // with the screen alive and Esc, and the grid then stands on the real last row.
    const std::shared_ptr<BrowserListing> listing = listing_;
    const int column = std::max(0, currentColumn());
    // A pass that gave up while another workstation held the file tries again.
    listing->keepRestMeanwhile();
    keeping_->start();
    const bool stopped = runWhileAlive(
        QStringLiteral("Reading the rest of the rows ...  (Esc stops)"), waitingNotice(QStringLiteral("the rest of the rows are read")),
        [listing](const std::atomic<bool>& stop, const std::function<void(QString)>& say) {
            // A failure of the pass is told as the grid grows (growBrowsed); stopped, the pass
            // goes on as it did before Ctrl+End.
            const Result<void> kept = listing->awaitRest(&stop, [&say](qint64 rows) {
                say(QStringLiteral("Reading the rest of the rows: %1 ...  (Esc stops)").arg(QLocale(QLocale::English).toString(rows)));
            });
            Q_UNUSED(kept);
        });
    growBrowsed();
    grid_->setFocus();
    // Stopped, or given up (the pass says why), the grid stays where the user was: the last row
    // kept so far is not the statement's.
    if (stopped || !listing->complete() || model_->rowCount() == 0)
        return;
    const QModelIndex last = model_->index(model_->rowCount() - 1, column);
    grid_->setCurrentIndex(last);
    grid_->scrollTo(last);
}

void AdminForm::growBrowsed()
{
    if (!listing_ || !model_->paged() || AdminEntryKind(entry_) != EntryKind::Browse) {
        keeping_->stop();
        return;
    }
    model_->growPaged(listing_->count());
    const QString failure = listing_->restFailure();
    if (listing_->complete() || !failure.isEmpty())
        keeping_->stop();
    if (!failure.isEmpty())
        boxes::Warning(failure, this);
}


EditorsKept::EditorsKept(QWidget* viewport)
{
    for (QWidget* w : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->installEventFilter(this);
        editors_.emplace_back(w);
    }
}

EditorsKept::~EditorsKept()
{
    for (const QPointer<QWidget>& w : editors_)
        if (w) {
            w->removeEventFilter(this);
            if (asked_.count(w.data()))
                w->deleteLater();
        }
}

bool EditorsKept::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::DeferredDelete)
        return false;
    asked_.insert(watched);
    return true;
}

bool AdminForm::runWhileAlive(const QString& saying, const QString& waiting, const AliveWork& work)
{
    std::atomic<bool> stop{false};
    QPointer<QLabel> said = checkLabel_;
    checkLabel_->setText(saying);
    // Said only when it takes more than a moment.
    QTimer showLater;
    showLater.setSingleShot(true);
    connect(&showLater, &QTimer::timeout, checkLabel_, [this] {
        checkLabel_->raise();
        checkLabel_->show();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        busyCursor_ = true;
    });
    showLater.start(300);
    checkStop_ = &stop;
    QPointer<QWidget> focused = window()->focusWidget();
    const bool inGrid = focused && grid_->isAncestorOf(focused);
    const EditorsKept kept(grid_->viewport());
    for (QWidget* w : std::initializer_list<QWidget*>{list_, grid_})
        w->setEnabled(false);
    // The window itself takes the keys meanwhile: the file chooser or a question just closed may
    // have left the keyboard with no window, or with a control now disabled, and Esc must reach
    // the work wherever it was.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::StrongFocus);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    const std::function<void(QString)> say = [said](QString text) {
        QMetaObject::invokeMethod(
            said,
            [said, text = std::move(text)] {
                if (said)
                    said->setText(text);
            },
            Qt::QueuedConnection);
    };
    framework::RunWhileLoopGoesOn([&] {
        // Every wait of the work's for another workstation says so, whatever the work is.
        const BrowserWaitSaid held([&say, &waiting] { say(waiting); });
        work(stop, say);
    });
    showLater.stop();
    checkStop_ = nullptr;
    // Pages that waited for the file meanwhile are read now; after Esc they stay not read (until
    // the user goes to them), and no other wait follows the one the user ended.
    if (std::exchange(pagesPending_, false)) {
        if (stop)
            for (const int page : model_->waitingPages())
                model_->givePageUp(page);
        else
            pageWait_->start();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{list_, grid_})
        w->setEnabled(true);
    setFocusPolicy(policy);
    if (focused && focused->isEnabled() && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
    else if (inGrid)
        grid_->setFocus(Qt::OtherFocusReason);  // its cell's editor closed meanwhile
    checkLabel_->hide();
    if (std::exchange(busyCursor_, false))
        QApplication::restoreOverrideCursor();
    return stop;
}

Result<BrowserTables> AdminForm::checkBrowsedFile()
{
    // The check copies the whole file and reads the copy through (minutes for a ten-year book).
    std::optional<Result<BrowserTables>> outcome;
    const QString file = QFileInfo(browsePath_).fileName();
    const bool stopped = runWhileAlive(
        QStringLiteral("Checking %1 ...  (Esc stops)").arg(file), waitingNotice(QStringLiteral("%1 is checked").arg(file)),
        [&, path = browsePath_](const std::atomic<bool>& stop, const std::function<void(QString)>& say) {
            outcome = OpenBrowserFile(
                path, &stop,
                [&say, file](int done, int tables) {
                    say(QStringLiteral("Checking %1: table %2 of %3 ...  (Esc stops)").arg(file).arg(done + 1).arg(tables));
                },
                [&say, file](int percent, int pass) {
                    say(pass == 0 ? QStringLiteral("Checking %1: copying it, %2% ...  (Esc stops)").arg(file).arg(percent)
                                  : QStringLiteral("Checking %1: copying again, %2% ...  (Esc stops)").arg(file).arg(percent));
                });
        });
    if (stopped)
        return Fail(QString());  // the user stopped it: nothing to say
    return std::move(*outcome);
}

Result<BrowserTables> AdminForm::readTableNames()
{
    // A moment's read, unless another workstation holds the file: then it waits with the
    // screen alive.
    std::optional<Result<BrowserTables>> outcome;
    const bool stopped = runWhileAlive(QStringLiteral("Reading the tables ...  (Esc stops)"),
                                       waitingNotice(QStringLiteral("the tables are read")),
                                       [&, path = browsePath_](const std::atomic<bool>& stop, const std::function<void(QString)>&) {
                                           outcome = GetTableNames(path, &stop);
                                       });
    if (stopped)
        return Fail(QString());
    return std::move(*outcome);
}

bool AdminForm::openBrowser(bool first, const QString& sortField)
{
    const Result<BrowserTables> tables = first ? checkBrowsedFile() : readTableNames();
    if (!tables && tables.error().isEmpty()) {
        // Stopped: a file being opened is left, a shown statement stays.
        if (first) {
            browsePath_.clear();
            showFirstEntry();
        }
        return false;
    }
    if (!tables) {
        // A refused or damaged file: the list's first entry is shown instead of an empty grid.
        boxes::Warning(tables.error(), this);
        browsePath_.clear();
        showFirstEntry();
        return false;
    }
    QString preset = first ? QStringLiteral("select * from ") + tables->first
                           : baseSql_ + QStringLiteral(" order by [") + sortField + QStringLiteral("]");
    QString warning;
    for (;;) {
        const std::optional<QString> answer = boxes::AskAgain(
            QStringLiteral("Table(s):\n") + WithoutReorderControls(tables->listing) + QStringLiteral("\n\nEnter SQL Query:"), preset, warning, this);
        if (!answer || answer->trimmed().isEmpty())
            return false;
        // The old engine's [name] quoting reads as SQLite's. The statement is checked, then
        // run once to its end with the screen alive; stopped, the grid keeps what it showed.
        const Result<void> ran = runBrowsed(*answer);
        if (ran) {
            sql_ = *answer;
            if (first)
                baseSql_ = sql_;
            showBrowsed();
            return true;
        }
        if (ran.error().isEmpty())
            return false;
        warning = ran.error();
    }
}


}  // namespace tarn::central
