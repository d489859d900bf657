/*
 * Runs the database maintenance screen: five icons, their F-key labels and the F1 to F5 keys start
 * backup, repair, file size check, compaction and restore through engine_, each on a worker
 * through runInBackground. Text the engine writes reaches the screen through appendConsole, queued
 * to the form's thread when it comes from the worker. A log book view replaces the console with a
 * list view over a ListingConsole, which grows as a background scan reports found lines. working_
 * together with engine_.CommandRunning() keeps a second command, the log book buttons and closing
 * out while one runs, and Esc sends stop requests instead.
 */
#include "central/ui/maintainform.h"

#include "central/core/centralglobals.h"
#include "central/core/logbook.h"
#include "central/core/menu.h"
#include "central/ui/reports.h"
#include "framework/background.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/ui/boxes.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/widgets.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QAbstractListModel>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace tarn::central {

namespace {

// Theme icon names for commands 0 to 4, in the same order as caption and runCommand.
const char* kIcons[5] = {"document-save", "tools-check-spelling", "drive-harddisk", "edit-clear", "document-revert"};
const QString kRest = QStringLiteral("Hover your mouse at any icon to see its function...");

QString caption(int icon)
{
    // The trimmed branch code goes into the backup and restore captions; index 4 and any value
    // above it give the restore caption.
    const QString b = G().BranchCode.trimmed();
    switch (icon) {
    case 0: return QStringLiteral("Backup ") + b + QStringLiteral(" Databases...");
    case 1: return QStringLiteral("Scan and Repair Databases...");
    case 2: return QStringLiteral("Check File Sizes Before Shrinking/Compacting...");
    case 3: return QStringLiteral("Scan and Shrink/Compact Databases...");
    default: return QStringLiteral("Restore ") + b + QStringLiteral(" Databases...");
    }
}

void colourText(QPushButton* b, qint64 bgr)
{
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, ui::Bgr(bgr));
    b->setPalette(p);
}

}  // namespace

// The console after a log book view: its heading, each line of the listing after an empty
// line, as the text console showed them, then whatever was written after it. The listing's
// lines are read from the log book as the view paints them.
class ListingConsole : public QAbstractListModel {
public:
    // Takes ownership of the listing; rowSize is returned as every row's size hint.
    ListingConsole(std::unique_ptr<LogBookListing> listing, QSize rowSize) : listing_(std::move(listing)), rowSize_(rowSize) {}

    LogBookListing& listing() { return *listing_; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Row 0 is the heading, then two rows per shown listing line, then the tail rows; tail_
        // always has at least one entry, so the count is at least 2, for example 1 + 6 + 1 = 8
        // with three lines and one tail row.
        return parent.isValid() ? 0 : 1 + 2 * shown_ + int(tail_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::SizeHintRole)
            return rowSize_;
        if (role != Qt::DisplayRole)
            return {};
        const int r = index.row();
        if (r == 0)
            return listing_->heading();
        if (r <= 2 * shown_)
            return r % 2 == 0 ? listing_->line(r / 2 - 1) : QString();
        // Rows after the listing index the tail: with three lines shown, row 7 gives tail_[0].
        return tail_.value(r - 1 - 2 * shown_);
    }

    // The lines found so far are shown.
    void grow(int count)
    {
        // Only grows; a count at or below the current one changes nothing.
        if (count <= shown_)
            return;
        const int at = 1 + 2 * shown_;
        // New rows go in after the last listing row and before the tail, so later text stays at
        // the end: from 3 to 5 lines, at is 7 and rows 7 to 10 are inserted.
        beginInsertRows({}, at, at + 2 * (count - shown_) - 1);
        shown_ = count;
        endInsertRows();
    }

    // Text written after the listing, continuing its last line.
    void append(const QString& piece)
    {
        const QStringList parts = piece.split(QLatin1Char('\n'));
        const int last = rowCount() - 1;
        // The first part continues the current last row and each newline starts a new row: "a\nb"
        // on a tail of one empty row gives "a" and "b", one changed row and one inserted.
        tail_.last() += parts.first();
        emit dataChanged(index(last), index(last));
        if (parts.size() > 1) {
            beginInsertRows({}, last + 1, last + int(parts.size()) - 1);
            tail_.append(parts.mid(1));
            endInsertRows();
        }
    }

    QString text() const
    {
        // The same text as the rows, with the empty separator rows written as the extra newlines
        // around each line.
        QString out = listing_->heading() + QLatin1Char('\n');
        for (int i = 0; i < shown_; ++i)
            out += QLatin1Char('\n') + listing_->line(i) + QLatin1Char('\n');
        return out + tail_.join(QLatin1Char('\n'));
    }

private:
    std::unique_ptr<LogBookListing> listing_;
    QSize rowSize_;
    // How many listing lines are exposed as rows; the listing may hold more until grow catches up.
    int shown_ = 0;
    // Starts with one empty row so that append always has a last row to continue.
    QStringList tail_{QString()};
};

void RegisterMaintainScreen()
{
    // Icon 14 opens this screen modally with the uploader mode reset first.
    Screens().add(14, [] {
        CG().UploaderMode = 0;
        MaintainForm f;
        ui::ShowModal(f);
    });
}

std::function<QString(QWidget*, const QString&, const QString&)>& MaintainForm::FolderPicker()
{
    // One static function returned by reference: assigning to it changes the folder chooser of
    // every later pick on any MaintainForm.
    static std::function<QString(QWidget*, const QString&, const QString&)> pick = [](QWidget* parent, const QString& title,
                                                                                      const QString& startDir) {
        return QFileDialog::getExistingDirectory(parent, title, startDir);
    };
    return pick;
}

MaintainForm::MaintainForm(QWidget* parent)
    : PopupForm(QStringLiteral("MaintainForm"), parent), engine_(CurrentMaintainPaths(), [this](const QString& piece) {
          // A command runs on a worker thread: its text is shown by the screen's thread.
          if (QThread::currentThread() == thread())
              appendConsole(piece);
          else
              QMetaObject::invokeMethod(
                  this, [this, piece] { appendConsole(piece); }, Qt::QueuedConnection);
      })
{
    // Key preview lets previewKey see F1 to F5 and Esc before the focused child does.
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    setColorKey(QStringLiteral("MaintainForm"), 0x8000);
    setSizeTwips(12870, 9015);
    addTitleBar(QStringLiteral("Database Maintenance   "));
    ui::SetFont(titleLabel(), 18, true, false, QStringLiteral("Trebuchet MS"));
    titleLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLabel()->installEventFilter(this);

    for (int i = 0; i < 5; ++i) {
        auto* b = new ui::IconButton(ui::ThemeIcon(QString::fromLatin1(kIcons[i])), this);
        // Icon i sits at x = 330 + 750·i twips, so icon 4 is at 3330; the F-label under it at y
        // 1350 runs the same command.
        placeTwips(b, 330 + i * 750, 750, 585, 585);
        connect(b, &ui::IconButton::released, this, [this, i] { runCommand(i); });
        // Hovering one icon rests the others and shows its caption in a different colour and font;
        // cleanMenus puts the resting text back.
        connect(b, &ui::IconButton::hovered, this, [this, i] {
            for (int j = 0; j < 5; ++j)
                if (j != i)
                    icons_[size_t(j)]->rest();
            hoverCaption_->setText(caption(i));
            ui::SetColors(hoverCaption_, {}, ui::Bgr(0xFFFF));
            ui::SetFont(hoverCaption_, 11.25, false, false, QStringLiteral("Arial"));
        });
        icons_[size_t(i)] = b;
        auto* key = new ui::ClickLabel(QStringLiteral("F%1").arg(i + 1), this);
        ui::SetFont(key, 9, true);
        ui::SetColors(key, {}, Qt::white);
        key->setAlignment(Qt::AlignCenter);
        placeTwips(key, 330 + i * 750, 1350, 585, 255);
        connect(key, &ui::ClickLabel::clicked, this, [this, i] { runCommand(i); });
    }
    hoverCaption_ = new ui::PlainLabel(kRest, this);
    placeTwips(hoverCaption_, 4170, 990, 5000, 330);
    logButt_ = new QPushButton(QStringLiteral("&Log Book kTul"), this);
    placeTwips(logButt_, 9360, 570, 2000, 480);
    logPrev_ = new QPushButton(QStringLiteral("Log Book &Preview"), this);
    placeTwips(logPrev_, 9360, 1110, 2000, 480);
    connect(logButt_, &QPushButton::clicked, this, &MaintainForm::showLogBook);
    connect(logPrev_, &QPushButton::clicked, this, &MaintainForm::printLogBook);
    // The filters give the two log book buttons their hover colours in eventFilter.
    logButt_->installEventFilter(this);
    logPrev_->installEventFilter(this);
    serverUp_ = new ui::PlainLabel(this);
    serverUp_->setPixmap(ui::ThemeIcon(QStringLiteral("network-wired")).pixmap(ui::Px(900)));
    placeTwips(serverUp_, 11520, 570, 960, 960);
    // Both pictures occupy the same square; exactly one is shown, chosen by the result of
    // engine_.Opening.
    serverDown_ = new ui::PlainLabel(this);
    serverDown_->setPixmap(ui::ThemeIcon(QStringLiteral("network-offline")).pixmap(ui::Px(900)));
    placeTwips(serverDown_, 11520, 570, 960, 960);

    console_ = new QPlainTextEdit(this);
    console_->setReadOnly(true);
    console_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::SetFont(console_, 14, false, false, QStringLiteral("Courier New"));
    ui::SetColors(console_, ui::Bgr(0x404000), Qt::white);
    placeTwips(console_, 240, 1740, 12375, 7005);
    console_->installEventFilter(this);
    console_->viewport()->installEventFilter(this);

    // The list view covers the console's rectangle and stays hidden until a log book view.
    listingView_ = new QListView(this);
    listingView_->setUniformItemSizes(true);
    listingView_->setSelectionMode(QAbstractItemView::NoSelection);
    listingView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listingView_->setFocusPolicy(Qt::StrongFocus);
    listingView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listingView_->setTextElideMode(Qt::ElideNone);
    ui::SetFont(listingView_, 14, false, false, QStringLiteral("Courier New"));
    ui::SetColors(listingView_, ui::Bgr(0x404000), Qt::white);
    placeTwips(listingView_, 240, 1740, 12375, 7005);
    listingView_->hide();
    listingView_->installEventFilter(this);
    listingView_->viewport()->installEventFilter(this);

    // The cut-off offered first is today; showLogBook keeps the last accepted date here.
    cutOff_ = dates::ShortDate(clock::Today());
    cleanMenus();
    const bool up = engine_.Opening(CG().VersionText);
    serverUp_->setVisible(up);
    serverDown_->setVisible(!up);
    loadFormLook();
    startFormAnimation(formColor(), Qt::black);
}

MaintainForm::~MaintainForm()
{
    // listing_ is destroyed with the members, before the base class deletes the child view, so the
    // view is detached first to leave it no model to reach.
    if (listingView_)
        listingView_->setModel(nullptr);
}

void MaintainForm::appendConsole(const QString& piece)
{
    // While a listing is up, text goes to its tail; the view follows to the bottom only once the
    // scan has ended, so it does not jump while lines are still being found.
    if (listing_) {
        listing_->append(piece);
        if (!listingRuns_)
            listingView_->scrollToBottom();
        return;
    }
    if (!console_)
        return;
    console_->moveCursor(QTextCursor::End);
    console_->insertPlainText(piece);
    // Plain console text is added at the end and scrolled into view.
    console_->verticalScrollBar()->setValue(console_->verticalScrollBar()->maximum());
}

void MaintainForm::runInBackground(const std::function<void()>& command)
{
    working_ = true;
    // working_ stays set for the whole command, which blocks other commands, the log book buttons
    // and closing.
    framework::RunWhileLoopGoesOn(command);
    // The last lines the worker sent are still queued.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    working_ = false;
}

QString MaintainForm::consoleText() const
{
    return listing_ ? listing_->text() : console_->toPlainText();
}

bool MaintainForm::showsListing() const
{
    return listing_ != nullptr;
}

void MaintainForm::cleanMenus()
{
    for (ui::IconButton* b : icons_)
        if (b)
            b->rest();
    hoverCaption_->setText(kRest);
    ui::SetColors(hoverCaption_, {}, Qt::white);
    ui::SetFont(hoverCaption_, 11.25, false, true, QStringLiteral("Arial"));
    colourText(logButt_, 0x800080);
    colourText(logPrev_, 0x800000);
}

QString MaintainForm::pickFolder(const QString& title, const QString& startDir)
{
    // On the form's thread the picker is called directly; a blocking queued call from that same
    // thread would never return.
    if (QThread::currentThread() == thread())
        return FolderPicker()(this, title, startDir);
    QString picked;
    // From the worker, the picker runs on the form's thread while the worker waits, which keeps
    // the captured references to picked, title and startDir valid.
    QMetaObject::invokeMethod(
        this, [&] { picked = FolderPicker()(this, title, startDir); }, Qt::BlockingQueuedConnection);
    return picked;
}

void MaintainForm::runCommand(int icon)
{
    // The hover state is cleared even when the command is then refused because another one runs.
    cleanMenus();
    if (working_ || engine_.CommandRunning())
        return;
    ui::SetFont(console_, 14, false, false, QStringLiteral("Courier New"));
    switch (icon) {
    case 0: {
        QString letter = QStringLiteral("D");
        // The drive letter starts as D; cancelling the box runs nothing, and the answer is trimmed
        // before it reaches the backup.
        if (!boxes::InputBox(QStringLiteral("Enter the Drive Letter of your Fixed or\nRemovable Disk (eg: C, D, F, G or H)."),
                             letter, this))
            return;
        runInBackground([this, letter] { engine_.Backup(letter.trimmed()); });
        return;
    }
    case 1:
    case 3: {
        const QString what = icon == 1 ? QStringLiteral("Scan and Repair Databases?") : QStringLiteral("Scan and Shrink/Compact Databases?");
        // Repair and compaction share the warning; only answer 1 goes on.
        if (ui::ShowShortMessage(QStringLiteral("Warning!!! Backup first\nbefore executing this command\n\nDo you really want to\n") + what,
                                 2, 1) != 1)
            return;
        runInBackground([this, icon] {
            if (icon == 1)
                engine_.ScanAndRepair();
            else
                engine_.Compact();
        });
        return;
    }
    case 2:
        runInBackground([this] { engine_.FileSizes(); });
        return;
    case 4:
        // Restore needs the super user right at index 16; other users get the refusal message.
        if (!CG().UserRights[16]) {
            ui::ShowShortMessage(QStringLiteral("\nSorry, only users with Super User access can use this option."), 1, 1);
            return;
        }
        if (ui::ShowShortMessage(QStringLiteral("Warning!!! Only use this command\nwhen Repair and Compact failed....\nsort of a last "
                                                "resort option.\n\nDo you really want to\nexecute Restore command?"),
                                 2, 1) != 1)
            return;
        // The picker opens where the drives of the backups are.
        {
            const QString root = engine_.paths().backupRoot;
            // The picker starts in the backup root when it exists as a folder, otherwise in the
            // home folder.
            const QString start = QFileInfo(root).isDir() ? root : QDir::homePath();
            runInBackground([this, start] {
                engine_.Restore([this, start] {
                    return pickFolder(QStringLiteral("Please select the Folder location of your Backup..."), start);
                });
            });
        }
        return;
    default:
        return;
    }
}

void MaintainForm::hiddenCompact()
{
    // The super user only, and never in the middle of another command.
    if (!CG().UserRights[16] || working_ || engine_.CommandRunning())
        return;
    // The chooser opens in the home folder.
    runInBackground([this] {
        engine_.CompactOtherDummy([this] {
            return pickFolder(QStringLiteral("Please select a Folder location for your Backup..."), QDir::homePath());
        });
    });
}

void MaintainForm::showLogBook()
{
    if (working_)
        return;
    QString answer = cutOff_;
    std::optional<QDate> cut;
    for (;;) {
        // Asks until the answer parses as a date; cancelling or an empty answer leaves without a
        // view.
        if (!boxes::InputBox(QStringLiteral("Enter Logbook Cut-Off Date:"), answer, this) || answer.trimmed().isEmpty())
            return;
        cut = ParseCutOffDate(answer);
        if (cut)
            break;
        boxes::Warning(QStringLiteral("Only date values are allowed here."), this);
    }
    // The accepted date is kept in short form as the default for the next view.
    cutOff_ = dates::ShortDate(*cut);
    QString who;
    if (!boxes::InputBox(QStringLiteral("Enter Encoder Name or Action Key\n(Example: *delete, *update, *change,\n*clear, *re-compute):"),
                         who, this) ||
        who.trimmed().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::SetFont(console_, 14, false, false, QStringLiteral("Courier New"));
    // The listing replaces the console; its lines show as they are found, the window stays
    // alive and Esc stops the search where it is.
    const QFontMetrics metrics(listingView_->font());
    // Each row is 160 widths of M wide and one line high, so long lines are neither cut nor
    // wrapped.
    auto model = std::make_unique<ListingConsole>(std::make_unique<LogBookListing>(CG().LoggerDb, *cut, who),
                                                  QSize(metrics.horizontalAdvance(QLatin1Char('M')) * 160, metrics.height()));
    ListingConsole* shown = model.get();
    listingView_->setModel(shown);
    // Once listing_ is set, appendConsole sends engine text to the listing's tail instead of the
    // console.
    listing_ = std::move(model);
    console_->clear();
    console_->hide();
    listingView_->show();
    listingView_->setFocus();
    engine_.clear();
    // The stop flag is cleared before the scan reads it; Esc in previewKey sets it.
    stopListing_ = false;
    listingRuns_ = true;
    Result<void> scanned = Ok();
    runInBackground([this, shown, &scanned] {
        // Each progress report is queued to the form's thread, where grow exposes the lines found
        // so far.
        scanned = shown->listing().scan(&stopListing_, [this, shown](int found) {
            QMetaObject::invokeMethod(
                this, [shown, found] { shown->grow(found); }, Qt::QueuedConnection);
        });
    });
    // The final count is applied here as well, in case the last progress report was not sent.
    shown->grow(shown->listing().count());
    listingRuns_ = false;
    // The closing line goes through the engine's output and therefore lands in the listing's tail,
    // with the scan's error when it failed.
    engine_.Echo(LogBookClosing(shown->listing().count(), scanned ? QString() : scanned.error()));
    QApplication::restoreOverrideCursor();
}

void MaintainForm::printLogBook()
{
    if (working_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The log book is copied into the temporary table the report reads.
    const Result<int> copied = CopyLogBookForPrint(CG().LoggerDb, files::Path(files::Db::Temp1));
    QApplication::restoreOverrideCursor();
    // The report shows what the local table holds; the failure is noted, not shown.
    if (!copied)
        qCWarning(lcDb) << copied.error();
    console_->setFocus();
    const bool perEncoder = boxes::Question(QStringLiteral("Select Option:\n\n    Yes = Per Encoder\n    No = View All\n\n"),
                                            boxes::Default::Yes, this);
    ReportWindowTitle() = LogBookReportTitle(perEncoder, CG().VersionText);
    // Report 15 lists per encoder and 16 lists all, both for the current branch code.
    RunReport(perEncoder ? 15 : 16, 0, report::TextFormula(QStringLiteral("aAqor"), G().BranchCode.trimmed()));
}

void MaintainForm::done(int r)
{
    // Esc and the close label do nothing while a command runs.
    if (working_ || engine_.CommandRunning())
        return;
    PopupForm::done(r);
}

bool MaintainForm::previewKey(QKeyEvent* event)
{
    const int k = event->key();
    // F1 to F5 without modifiers run commands 0 to 4: F3, for example, checks file sizes.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        runCommand(k - Qt::Key_F1);
        return true;
    }
    // Esc while a command runs stops it before its next file, or within the file under way
    // between two slices of its backup, its check or its compaction in steps.
    if (k == Qt::Key_Escape && (working_ || engine_.CommandRunning())) {
        engine_.RequestStop();
        stopListing_ = true;
        return true;
    }
    // Other keys, Esc included when nothing runs, go on to the usual handling.
    return false;
}

bool MaintainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // The hovered log book button turns one colour and the other goes back to its own; moving
        // over the console or the listing clears every hover.
        if (watched == logButt_) {
            colourText(logButt_, 0xFF);
            colourText(logPrev_, 0x800000);
        } else if (watched == logPrev_) {
            colourText(logPrev_, 0xFF);
            colourText(logButt_, 0x800080);
        } else if (watched == console_ || watched == console_->viewport() || watched == listingView_ ||
                   watched == listingView_->viewport()) {
            cleanMenus();
        }
    }
    // A click on the title (pressed and released without dragging the window) is the hidden
    // command.
    if (watched == titleLabel() && event->type() == QEvent::MouseButtonPress)
        titlePress_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // The release counts as a click when it is less than 4 pixels, measured as a Manhattan
    // distance, from the press: press at (100, 50) and release at (102, 51) gives 3 and runs the
    // command, while a drag of 10 does not.
    if (watched == titleLabel() && event->type() == QEvent::MouseButtonRelease &&
        (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - titlePress_).manhattanLength() < 4)
        hiddenCompact();
    // Every event still reaches the base class, which keeps handling the title for dragging.
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::central
