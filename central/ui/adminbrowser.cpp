#include "central/ui/adminform.h"

#include "central/core/adminlib.h"
#include "central/ui/textgridmodel.h"
#include "framework/background.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QThread>
#include <QTimer>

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
    // many there are, so that Ctrl+End reads only the last page.
    model_->fillPaged(
        captions, amounts,
        [listing = listing_, cols = columns_](qint64 first, int count) {
            std::optional<std::vector<TextGridModel::PagedRow>> out;
            const Result<std::vector<BrowserRow>> rows = listing->rows(first, count);
            if (!rows) {
                qCWarning(lcDb) << "browsed rows not read:" << rows.error();
                return out;
            }
            out.emplace();
            out->reserve(rows->size());
            for (const BrowserRow& r : rows.value()) {
                TextGridModel::PagedRow p;
                for (size_t c = 0; c < cols.size() && c < r.values.size(); ++c)
                    p.texts << AdminShownText(cols[c], r.values[c]);
                p.key = listing->shown().editable() ? browsedKey(r.rowid, r.generation, r.removed, r.values) : QVariant();
                out->push_back(std::move(p));
            }
            return out;
        },
        kBrowsedPageRows, listing_->count());
    finishFill();
}

BrowserAsShown AdminForm::browsedAsShown(int row) const
{
    BrowserAsShown shown;
    shown.fields = browseFields_;
    const QVariantList key = model_->key(row).toList();
    for (int i = 3; i < int(key.size()); ++i)
        shown.values.push_back(key[i]);
    shown.generation = key.value(1).toLongLong();
    shown.removed = key.value(2, -1).toLongLong();
    return shown;
}

bool AdminForm::showBrowsedRow(int row, qint64 rowid)
{
    if (!listing_)
        return false;
    const Result<std::optional<BrowserRow>> stored = listing_->row(rowid);
    if (!stored) {
        // Not read: the row keeps no values, so that an edit of it is checked against nothing
        // shown and refused.
        qCWarning(lcDb) << "browsed row not read again:" << stored.error();
        model_->setKey(row, browsedKey(rowid, 0, -1, {}));
        return true;
    }
    if (!stored.value()) {
        // Gone: shown empty in its place, as a page shows a row removed since.
        showStored(row, std::vector<QVariant>(size_t(model_->columnCount())));
        model_->setKey(row, browsedKey(rowid, 0, -1, {}));
        return false;
    }
    showStored(row, stored.value()->values);
    model_->setKey(row, browsedKey(rowid, stored.value()->generation, stored.value()->removed, stored.value()->values));  // as shown now
    return true;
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
    const bool stopped = runWhileAlive(
        QStringLiteral("Running the statement ...  (Esc stops)"),
        [&, path = browsePath_](const std::atomic<bool>& stop, const std::function<void(QString)>& say) {
            const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0, &stop);
            if (!shown) {
                outcome = Fail(shown.error());
                return;
            }
            listing = std::make_shared<BrowserListing>(path, shown.value());
            outcome = listing->start(&stop, [&say](qint64 rows) {
                if (rows > 0)
                    say(QStringLiteral("Running the statement: %1 rows read ...  (Esc stops)")
                            .arg(QLocale(QLocale::English).toString(rows)));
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
    const bool stopped = runWhileAlive(
        QStringLiteral("Reading the rest of the rows ...  (Esc stops)"),
        [listing](const std::atomic<bool>& stop, const std::function<void(QString)>& say) {
            qint64 said = -1;
            while (!listing->complete() && listing->restFailure().isEmpty() && !stop) {
                if (const qint64 rows = listing->count(); rows != said) {
                    say(QStringLiteral("Reading the rest of the rows: %1 ...  (Esc stops)")
                            .arg(QLocale(QLocale::English).toString(rows)));
                    said = rows;
                }
                QThread::msleep(20);
            }
        });
    growBrowsed();
    grid_->setFocus();
    if (stopped || model_->rowCount() == 0)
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


bool AdminForm::runWhileAlive(const QString& saying,
                              const std::function<void(const std::atomic<bool>&, const std::function<void(QString)>&)>& work)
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
    QPointer<QWidget> focused = QApplication::focusWidget();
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
    framework::RunWhileLoopGoesOn([&] { work(stop, say); });
    showLater.stop();
    checkStop_ = nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{list_, grid_})
        w->setEnabled(true);
    setFocusPolicy(policy);
    if (focused && focused->isEnabled() && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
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
        QStringLiteral("Checking %1 ...  (Esc stops)").arg(file),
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
