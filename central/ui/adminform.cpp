#include "central/ui/adminform.h"

#include "central/core/accounts.h"
#include "central/ui/griddelegates.h"
#include "central/ui/textgridmodel.h"
#include "central/core/adminlib.h"
#include "central/core/centralglobals.h"
#include "central/core/dbbrowser.h"
#include "central/core/menu.h"
#include "framework/background.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/dataview.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"
#include "platform/money.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace tarn::central {

namespace {

const char* kIcons[4] = {"list-add", "document-edit", "edit-delete", "process-stop"};

}  // namespace

void RegisterAdminLibrary()
{
    Screens().add(17, [] {
        AdminForm f;
        ui::ShowModal(f);
    });
}

std::function<QString(QWidget*)>& AdminForm::FilePicker()
{
    static std::function<QString(QWidget*)> pick = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Database Opener ") + CG().VersionText, QString(),
                                            QStringLiteral("Database Files (*.mdb)"));
    };
    return pick;
}

AdminForm::AdminForm(QWidget* parent) : PopupForm(QStringLiteral("AdminForm"), parent)
{
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    setColorKey(QStringLiteral("AdminLibMenu"), 0x800000);
    setSizeTwips(13950, 9225);
    addTitleBar(QStringLiteral("Administrator's Library  "));

    auto* listLab = new ui::PlainLabel(QStringLiteral("&List of Tables Available"), this);
    ui::SetFont(listLab, 9, true);
    ui::SetColors(listLab, {}, Qt::white);
    placeTwips(listLab, 240, 600, 4000, 300);
    list_ = new QComboBox(this);
    ui::SetFont(list_, 10, true);
    placeTwips(list_, 240, 900, 5200, 400);
    listLab->setBuddy(list_);
    auto* warn = new ui::PlainLabel(QStringLiteral("Warning!!! Careful when editing tables."), this);
    ui::SetFont(warn, 9, true);
    ui::SetColors(warn, {}, ui::Bgr(0xFFFF));
    placeTwips(warn, 5600, 960, 4090, 300);  // up to the first icon, so the warning reads whole
    for (int i = 0; i < 4; ++i) {
        auto* b = new ui::IconButton(ui::ThemeIcon(QString::fromLatin1(kIcons[i])), this);
        placeTwips(b, 9700 + i * 1000, 600, 585, 585);
        connect(b, &ui::IconButton::released, this, [this, i] { command(i); });
        buttons_[size_t(i)] = b;
        auto* k = new ui::PlainLabel(QStringLiteral("F%1").arg(i + 1), this);
        ui::SetFont(k, 9, true);
        ui::SetColors(k, {}, Qt::white);
        k->setAlignment(Qt::AlignCenter);
        placeTwips(k, 9700 + i * 1000, 1200, 585, 255);
        keys_[size_t(i)] = k;
    }
    databaseCaption_ = new ui::PlainLabel(this);
    ui::SetFont(databaseCaption_, 9, true);
    ui::SetColors(databaseCaption_, {}, Qt::white);
    placeTwips(databaseCaption_, 240, 1400, 2600, 330);
    databaseChooser_ = new QComboBox(this);
    placeTwips(databaseChooser_, 2900, 1380, 3000, 360);
    connect(databaseChooser_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The corrections held are those of the database shown until now.
        {
            const QSignalBlocker quiet(databaseChooser_);
            databaseChooser_->setCurrentIndex(saleIndex_);
        }
        if (!settleCorrections())
            return;
        {
            const QSignalBlocker quiet(databaseChooser_);
            databaseChooser_->setCurrentIndex(index);
        }
        loadSaleView();
    });
    propertiesButton_ = new QPushButton(QStringLiteral("&Properties"), this);
    placeTwips(propertiesButton_, 6100, 1380, 1500, 360);
    connect(propertiesButton_, &QPushButton::clicked, this, &AdminForm::showProperties);

    grid_ = new AdminGrid(this);
    model_ = new TextGridModel(this);
    grid_->setModel(model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the window's next control (the table list among them), as it
    // leaves every other control; the arrows and Enter move between the cells.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setDefaultSectionSize(ui::Px(300));
    grid_->horizontalHeader()->setStretchLastSection(true);
    placeTwips(grid_, 240, 1800, 13470, 6900);
    gridCaption_ = new ui::PlainLabel(this);
    ui::SetFont(gridCaption_, 9, true);
    ui::SetColors(gridCaption_, ui::Bgr(0xC0C0C0), Qt::black);
    gridCaption_->setAutoFillBackground(true);
    gridCaption_->setAlignment(Qt::AlignCenter);
    gridCaption_->setFrameShape(QFrame::Box);
    placeTwips(gridCaption_, 240, 1800, 13470, 300);
    gridCaption_->hide();
    connect(model_, &TextGridModel::edited, this, &AdminForm::cellEdited);
    // Pages the grid could not read at once are waited for once the user stays on them a
    // moment (not for each page a dragged scroll bar passes).
    pageWait_ = new QTimer(this);
    pageWait_->setSingleShot(true);
    pageWait_->setInterval(250);
    connect(pageWait_, &QTimer::timeout, this, &AdminForm::readWaitingPages);
    connect(model_, &TextGridModel::pagesWaiting, pageWait_, qOverload<>(&QTimer::start));
    // Rows another workstation kept from being read are read again as the user goes to them.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, model_, &TextGridModel::readUnreadAgain);
    numberCells_ = new NumberCellDelegate(grid_);
    // The chart's Yes/No cells carry their buttons (Insert presses the current one too).
    auto* buttons = new ui::CellButtonDelegate(grid_, [this](const QModelIndex& i) {
        const bool flag = AdminEntryKind(entry_) == EntryKind::Accounts && (i.column() == 2 || i.column() == 7);
        return flag ? ui::CellButtonDelegate::Button::Toggle : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this] { toggleFlag(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                model_->readUnreadAgain();
                const int row = current.isValid() ? current.row() : -1, before = previous.isValid() ? previous.row() : -1;
                if (mode_ != Mode::Add || before != newRow_ || row == before)
                    return;
                if (newRowUntouched()) {
                    // Dropped once the click or key that left it is done with: the grid moves to
                    // fill its place, and a click under way must still choose the row it was on.
                    QTimer::singleShot(0, this, [this] {
                        if (mode_ == Mode::Add && newRow_ >= 0 && currentRow() != newRow_ && newRowUntouched())
                            storeNewRow();
                    });
                } else if (!storeNewRow()) {
                    // A refused row keeps the cursor until it is corrected or dropped.
                    QTimer::singleShot(0, this, [this, column = previous.column()] {
                        if (newRow_ >= 0)
                            setCurrentCell(newRow_, column);
                    });
                }
            });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (mode_ != Mode::View)
            return;
        const EntryKind k = AdminEntryKind(entry_);
        if (k == EntryKind::Simple) {
            const std::optional<SimpleTable> t = SimpleTableOf(entry_);
            if (t && column < int(t->columns.size()))
                putDatas(t->columns[size_t(column)].field);
        } else if (k == EntryKind::Accounts) {
            putDatas(AccountFields().value(column));
        } else if (k == EntryKind::Browse && column < browseFields_.size()) {
            openBrowser(false, browseColumns_[size_t(column)].name);
        }
    });
    modeLabel_ = new ui::PlainLabel(this);
    ui::SetFont(modeLabel_, 14, true);
    ui::SetColors(modeLabel_, {}, ui::Bgr(0xFFFF));
    modeLabel_->setAlignment(Qt::AlignRight);
    placeTwips(modeLabel_, 8000, 8760, 5700, 400);
    hoverCaption_ = new ui::PlainLabel(this);
    hoverCaption_->hide();
    propertiesText_ = new QPlainTextEdit(this);
    propertiesText_->setReadOnly(true);
    placeTwips(propertiesText_, 1200, 1800, 11500, 6900);
    propertiesText_->hide();
    propertiesText_->installEventFilter(this);
    checkLabel_ = new ui::PlainLabel(this);
    ui::SetFont(checkLabel_, 11, true);
    ui::SetColors(checkLabel_, ui::Bgr(0xC0FFFF), Qt::black);
    checkLabel_->setAutoFillBackground(true);
    checkLabel_->setAlignment(Qt::AlignCenter);
    checkLabel_->setFrameShape(QFrame::Box);
    checkLabel_->setWordWrap(true);  // a wait for another workstation names the file and what waits
    checkLabel_->setMargin(ui::Px(60));
    placeTwips(checkLabel_, 2400, 4050, 9000, 900);
    checkLabel_->hide();
    keeping_ = new QTimer(this);
    keeping_->setInterval(250);
    connect(keeping_, &QTimer::timeout, this, &AdminForm::growBrowsed);

    loadFormLook();
    list_->addItems(AdminEntries(superUser()));
    databaseChooser_->addItems(SaleDatabases());
    propertiesButton_->setVisible(superUser());
    connect(list_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
        chooseEntry(list_->currentText());
        // A user's choice that changed the entry is followed at once by its activation, which
        // then needs no second load; the mark lasts until the events are served again.
        entryChanged_ = true;
        QTimer::singleShot(0, this, [this] { entryChanged_ = false; });
    });
    // Choosing the shown entry again loads it again (a browser whose file was refused or not
    // chosen asks for one again).
    connect(list_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!std::exchange(entryChanged_, false))
            chooseEntry(list_->currentText());
    });
    chooseEntry(list_->currentText());
    startFormAnimation(formColor(), Qt::black);
}

AdminForm::~AdminForm()
{
    // An editor still open commits as it loses the focus while the window goes: nothing is
    // stored then.
    disconnect(model_, &TextGridModel::edited, this, nullptr);
}

bool AdminForm::superUser() const
{
    return CG().UserRights[16];
}

QString AdminForm::modeText() const
{
    return modeLabel_->isVisible() ? modeLabel_->text() : QString();
}

bool AdminForm::buttonShown(int i) const
{
    return !buttons_[size_t(i)]->isHidden();
}

void AdminForm::assignAccess(int set)
{
    const std::array<bool, 4> shownBy[6] = {{false, false, false, true}, {true, false, false, false}, {false, false, false, false},
                                            {true, true, true, false},   {false, true, false, false}, {false, false, false, false}};
    for (int i = 0; i < 4; ++i) {
        buttons_[size_t(i)]->setVisible(shownBy[set][size_t(i)]);
        keys_[size_t(i)]->setVisible(shownBy[set][size_t(i)]);
    }
}

void AdminForm::setMode(Mode m)
{
    mode_ = m;
    modeLabel_->setText(m == Mode::Add ? QStringLiteral("Add Mode...") : QStringLiteral("Update Mode..."));
    modeLabel_->setVisible(m != Mode::View);
    applyLocks();
}

void AdminForm::chooseEntry(const QString& entry)
{
    dropKeptEditor();
    if (!settleNewRow() || !settleCorrections()) {
        const QSignalBlocker quiet(list_);
        list_->setCurrentIndex(list_->findText(entry_));
        return;
    }
    entry_ = entry;
    document_.clear();
    browsePath_.clear();
    putDatas();
    // Another entry's rows start at their first, not where the last entry's were scrolled to.
    grid_->scrollToTop();
    grid_->horizontalScrollBar()->setValue(0);
}

std::vector<AdminColumn> AdminForm::columnsOfEntry(int count) const
{
    const EntryKind k = AdminEntryKind(entry_);
    std::vector<AdminColumn> out(size_t(std::max(count, 0)));
    switch (k) {
    case EntryKind::Simple: {
        const std::optional<SimpleTable> t = SimpleTableOf(entry_);
        for (size_t c = 0; c < out.size() && c < t->columns.size(); ++c) {
            out[c].shows = t->columns[c].number ? AdminColumn::Shows::Amount : AdminColumn::Shows::AsStored;
            out[c].width = t->columns[c].width;
        }
        break;
    }
    case EntryKind::Accounts:
        for (size_t c = 0; c < out.size() && c < 8; ++c)
            out[c] = AccountColumn(int(c), GroupOfEntry(entry_) != nullptr);
        break;
    case EntryKind::CashSale:
    case EntryKind::ChargeSale: {
        const std::vector<SaleColumn> cols = SaleColumns(SaleDatabaseKind(databaseChooser_->currentIndex()));
        for (size_t c = 0; c < out.size() && c < cols.size(); ++c) {
            out[c].shows = cols[c].flag ? AdminColumn::Shows::YesNo : cols[c].number ? AdminColumn::Shows::Amount : AdminColumn::Shows::AsStored;
            out[c].width = cols[c].width;
        }
        break;
    }
    case EntryKind::Browse:
        for (size_t c = 0; c < out.size() && c < browseColumns_.size(); ++c)
            out[c] = BrowsedColumn(browseColumns_[c].kind);
        break;
    }
    return out;
}

void AdminForm::fill(const QStringList& captions, const std::vector<std::vector<QVariant>>& rows, const std::vector<qint64>& ids)
{
    ids_ = ids;
    listed_ = rows;
    listedAt_.assign(rows.size(), db::ReadMark{});
    const int columns = int(captions.size());
    columns_ = columnsOfEntry(columns);
    std::vector<bool> amounts(size_t(columns), false);
    for (int c = 0; c < columns; ++c)
        amounts[size_t(c)] = AdminRightAligned(columns_[size_t(c)]);
    std::vector<QStringList> texts;
    std::vector<QVariant> keys;
    texts.reserve(rows.size());
    keys.reserve(rows.size());
    for (const std::vector<QVariant>& row : rows) {
        QStringList t;
        for (int c = 0; c < columns; ++c)
            t << AdminShownText(columns_[size_t(c)], row[size_t(c)]);
        texts.push_back(t);
        keys.push_back(row.empty() ? QVariant() : row[0]);  // the key as stored
    }
    model_->fill(captions, std::move(texts), amounts, keys);
    finishFill();
}

void AdminForm::finishFill()
{
    const EntryKind k = AdminEntryKind(entry_);
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c)
        if (columns_[size_t(c)].width.centred)
            model_->setColumnAlignment(c, Qt::AlignCenter);
    // Only digits, the comma and the point are typed into a number (the database browser's
    // cells take anything, and its store says what a field cannot hold).
    for (int c = 0; c < std::max(columns, delegatedColumns_); ++c) {
        const bool number = c < columns && k != EntryKind::Browse &&
                            (columns_[size_t(c)].shows == AdminColumn::Shows::Amount || (k == EntryKind::Accounts && c == 6));
        grid_->setItemDelegateForColumn(c, number ? numberCells_ : nullptr);
    }
    delegatedColumns_ = columns;
    // The grid's head keeps the columns a view hid (a group of the chart of accounts hides its
    // code and two more) across a new fill: every view shows its own.
    for (int c = 0; c < model_->columnCount(); ++c)
        grid_->setColumnHidden(c, columns_[size_t(c)].hidden);
    layColumns();
}

qint64 AdminForm::rowId(int row) const
{
    if (model_->paged())
        return model_->key(row).toList().value(0).toLongLong();
    return row >= 0 && row < int(ids_.size()) ? ids_[size_t(row)] : 0;
}

void AdminForm::layColumns()
{
    QHeaderView* head = grid_->horizontalHeader();
    head->setStretchLastSection(false);
    // The grid's width less its frame, the row heads and the scroll bar: what the layout
    // tables share out (their W - 900).
    const int rowHeads = grid_->verticalHeader()->isHidden() ? 0 : grid_->verticalHeader()->sizeHint().width();
    const int available = grid_->width() - 2 * grid_->frameWidth() - rowHeads - grid_->verticalScrollBar()->sizeHint().width();
    int fixed = 0;
    for (int c = 0; c < int(columns_.size()); ++c)
        if (!columns_[size_t(c)].hidden)
            fixed += ui::Px(columns_[size_t(c)].width.twips);
    const int rest = std::max(0, available - fixed);
    for (int c = 0; c < int(columns_.size()); ++c) {
        const ColumnWidth& w = columns_[size_t(c)].width;
        if (columns_[size_t(c)].hidden)
            continue;
        int width = w.twips > 0 ? ui::Px(w.twips) : int(rest * w.share);
        // Texts and amounts show whole; an amount column the largest amount, whatever rows it
        // holds now (a row stored later is not laid out again).
        const QAbstractItemView* view = grid_;  // the table view keeps its own hint protected
        width = std::max(width, std::max(view->sizeHintForColumn(c), head->sectionSizeHint(c)));
        if (columns_[size_t(c)].shows == AdminColumn::Shows::Amount)
            width = std::max(width, largestAmountWidth());
        head->resizeSection(c, width);
    }
}

int AdminForm::largestAmountWidth() const
{
    const QString largest = money::Format(double(money::kMaxAmount) / 100.0);
    // The item's text margins, as the style draws them, and the grid line.
    const int margin = 2 * (grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1) + 1;
    return grid_->fontMetrics().horizontalAdvance(largest) + margin + 4;
}

void AdminForm::showStored(int row, const std::vector<QVariant>& values)
{
    if (row >= 0 && row < int(listed_.size()))
        listed_[size_t(row)] = values;
    for (int c = 0; c < model_->columnCount() && c < int(values.size()); ++c)
        model_->setText(row, c, AdminShownText(columns_[size_t(c)], values[size_t(c)]));
}

QString AdminForm::notice() const
{
    return checkLabel_->isVisible() ? checkLabel_->text() : QString();
}

QString AdminForm::gridCaption() const
{
    return gridCaption_->isVisible() ? gridCaption_->text() : QString();
}

int AdminForm::currentRow() const
{
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

int AdminForm::currentColumn() const
{
    return grid_->currentIndex().isValid() ? grid_->currentIndex().column() : -1;
}

void AdminForm::setCurrentCell(int row, int column)
{
    grid_->setCurrentIndex(model_->index(row, column));
}

void AdminForm::setGridCaption(const QString& text)
{
    // The caption takes the top of the grid's place.
    gridCaption_->setText(text);
    gridCaption_->setToolTip(text.isEmpty() ? QString() : ui::PlainTip(text));
    gridCaption_->setVisible(!text.isEmpty());
    placeTwips(grid_, 240, text.isEmpty() ? 1800 : 2100, 13470, text.isEmpty() ? 6900 : 6600);
}

void AdminForm::putDatas(const QString& sortField)
{
    // A browsed statement run again keeps its caption over the grid while it runs: the rows
    // shown are still its own, and stay so when the run is stopped.
    const bool runAgain = AdminEntryKind(entry_) == EntryKind::Browse && !browsePath_.isEmpty();
    if (!runAgain)
        setGridCaption({});
    mode_ = Mode::View;
    modeLabel_->hide();
    newRow_ = -1;
    pending_.clear();
    const EntryKind k = AdminEntryKind(entry_);
    databaseChooser_->setVisible(k == EntryKind::CashSale || k == EntryKind::ChargeSale ? !document_.isEmpty() && superUser() : false);
    databaseCaption_->setVisible(databaseChooser_->isVisible());
    switch (k) {
    case EntryKind::Simple: {
        const std::optional<SimpleTable> t = SimpleTableOf(entry_);
        const Result<SimpleRows> rows = LoadSimpleRows(entry_, superUser(), sortField);
        QStringList captions;
        for (const SimpleColumn& c : t->columns)
            captions << c.caption;
        fill(captions, rows ? rows->values : std::vector<std::vector<QVariant>>{}, rows ? rows->rowids : std::vector<qint64>{});
        if (rows)
            listedAt_.assign(listed_.size(), rows->read);
        if (!rows)
            boxes::Warning(rows.error(), this);
        assignAccess(model_->rowCount() == 0 ? 1 : 3);
        break;
    }
    case EntryKind::Accounts: {
        const Result<std::vector<Account>> rows = ListAccounts(CG().AcctDb, entry_, sortField);
        std::vector<std::vector<QVariant>> values;
        std::vector<qint64> ids;
        if (rows)
            for (const Account& a : rows.value()) {
                values.push_back(AccountValues(a));
                ids.push_back(0);
            }
        fill(AccountCaptions(), values, ids);
        accounts_ = rows ? rows.value() : std::vector<Account>{};
        assignAccess(model_->rowCount() == 0 ? 1 : 3);
        break;
    }
    case EntryKind::CashSale:
    case EntryKind::ChargeSale:
        if (document_.isEmpty()) {
            fill({}, {}, {});
            assignAccess(5);
            if (!askDocument())
                return;
        }
        loadSaleView();
        break;
    case EntryKind::Browse:
        if (browsePath_.isEmpty()) {
            listing_.reset();
            fill({}, {}, {});
            assignAccess(5);
            const QString path = FilePicker()(this);
            if (path.isEmpty() || !QFileInfo::exists(path))
                return;
            browsePath_ = path;
            openBrowser(true, {});
        } else {
            // The statement runs again (the rows others wrote meanwhile); stopped, the rows it
            // gave last are shown again.
            const Result<void> ran = runBrowsed(sql_);
            if (!ran && !ran.error().isEmpty())
                boxes::Warning(ran.error(), this);
            if (!listing_) {
                setGridCaption({});
                fill({}, {}, {});
                assignAccess(5);
                return;
            }
            showBrowsed();
            return;
        }
        break;
    }
    applyLocks();
}

void AdminForm::showFirstEntry()
{
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentIndex(0);
    }
    chooseEntry(list_->currentText());
}

void AdminForm::applyLocks()
{
    const EntryKind k = AdminEntryKind(entry_);
    const bool typing = mode_ != Mode::View;
    const AccountGroup* group = GroupOfEntry(entry_);
    std::vector<SaleColumn> saleCols;
    if (k == EntryKind::CashSale || k == EntryKind::ChargeSale)
        saleCols = SaleColumns(SaleDatabaseKind(databaseChooser_->currentIndex()));
    const std::optional<SimpleTable> simple = SimpleTableOf(entry_);
    if (k == EntryKind::Browse) {
        // Browsed rows are read as they are shown: the columns open for every row at once, each
        // that is a field the table stores (not a computed one, nor the row's own number).
        for (int c = 0; c < model_->columnCount(); ++c)
            model_->setOpen(0, c,
                            typing && !browseFields_.value(c).isEmpty() && !browseTable_.isEmpty() &&
                                c < int(browseColumns_.size()) && browseColumns_[size_t(c)].stored);
        return;
    }
    for (int r = 0; r < model_->rowCount(); ++r) {
        const bool isNew = r == newRow_;
        const QString code = model_->text(r, 0);
        for (int c = 0; c < model_->columnCount(); ++c) {
            bool open = typing;
            switch (k) {
            case EntryKind::Simple:
                if (simple->codeLocked && c == 0)
                    open = open && (mode_ == Mode::Add && isNew);
                break;
            case EntryKind::Accounts:
                if (c == 2 || c == 7) {
                    open = false;  // their buttons (Insert) change them
                } else if (IsReservedCode(code) && !isNew) {
                    open = open && superUser();
                } else if (group) {
                    const bool freeGroup2 = group->group2.isEmpty();
                    open = open && (c == 1 || c == 5 || c == 6 || (c == 4 && freeGroup2));
                }
                // The full view types every other column of a row that is not reserved, its
                // code too, in Add mode as in Update mode.
                break;
            case EntryKind::CashSale:
            case EntryKind::ChargeSale:
                open = open && saleCols[size_t(c)].editable;
                break;
            case EntryKind::Browse:
                break;
            }
            model_->setOpen(r, c, open);
        }
    }
}

void AdminForm::command(int i)
{
    // A button clicked while long work runs does nothing: Esc ends the work first.
    if (!buttonShown(i) || checkStop_)
        return;
    const EntryKind k = AdminEntryKind(entry_);
    switch (i) {
    case 0:  // add
        assignAccess(0);
        newRow_ = model_->rowCount();
        model_->insertEmptyRow(newRow_);
        ids_.push_back(0);
        listed_.emplace_back();
        listedAt_.emplace_back();
        accounts_.emplace_back();
        setMode(Mode::Add);
        setCurrentCell(newRow_, k == EntryKind::Accounts && GroupOfEntry(entry_) ? 1 : 0);
        grid_->setFocus();
        // The grid's scroll range takes the new row in once it is laid out: shown whole then.
        QTimer::singleShot(0, this, [this] {
            if (mode_ == Mode::Add && grid_->currentIndex().isValid())
                grid_->scrollTo(grid_->currentIndex());
        });
        return;
    case 1:  // edit
        assignAccess(0);
        setMode(Mode::Update);
        if (k == EntryKind::CashSale || k == EntryKind::ChargeSale) {
            setCurrentCell(std::max(0, currentRow()), SaleFirstEditColumn(SaleDatabaseKind(databaseChooser_->currentIndex())));
        } else if (k == EntryKind::Browse) {
            // The first column the user may type: a statement may begin with one that takes no
            // typing (the row's own number, a computed value).
            int column = 0;
            for (int c = model_->columnCount() - 1; c >= 0; --c)
                if (model_->flags(model_->index(std::max(0, currentRow()), c)) & Qt::ItemIsEditable)
                    column = c;
            setCurrentCell(std::max(0, currentRow()), column);
        } else
            setCurrentCell(std::max(0, currentRow()), k == EntryKind::Simple && SimpleTableOf(entry_)->codeLocked ? 1
                                                                    : k == EntryKind::Accounts ? 1 : 0);
        grid_->setFocus();
        return;
    case 2:
        deleteRow();
        return;
    case 3:  // stop
        dropKeptEditor();           // what a refusal kept is stored only when confirmed
        ui::CommitOpenCell(grid_);  // what is typed in the open cell counts
        if (mode_ == Mode::Add)
            storeNewRow();
        if (k == EntryKind::CashSale || k == EntryKind::ChargeSale) {
            // Refused, the corrections stay on the screen, the mode going on.
            if (storeCorrections())
                loadSaleView();
            return;
        }
        putDatas();
        return;
    default:
        return;
    }
}

void AdminForm::closeEvent(QCloseEvent* event)
{
    dropKeptEditor();
    if (checkStop_) {
        // The check ends first (the screen then stays on its first entry).
        *checkStop_ = true;
        event->ignore();
        return;
    }
    const bool held = !pending_.empty();
    if (!settleNewRow() || !settleCorrections()) {
        event->ignore();
        return;
    }
    // The box just asked slid in and out with the shared slide state: this window takes it
    // back to slide out from where it stands.
    if (held)
        resetFormAnimation();
    PopupForm::closeEvent(event);
}

void AdminForm::showProperties()
{
    QString path;
    switch (AdminEntryKind(entry_)) {
    case EntryKind::Simple: path = SimpleTableOf(entry_)->path; break;
    case EntryKind::Accounts: path = CG().AcctDb; break;
    case EntryKind::CashSale:
    case EntryKind::ChargeSale: path = SaleDatabasePath(databaseChooser_->currentIndex()); break;
    case EntryKind::Browse: path = browsePath_; break;
    }
    if (checkStop_)
        return;
    // A moment's read, unless another workstation holds the file: then it waits with the
    // screen alive, and Esc leaves it.
    std::optional<Result<QString>> text;
    runWhileAlive(waitingNotice(QStringLiteral("its properties are read"), path),
                  [&](const std::atomic<bool>& stop, const std::function<void(QString)>&) { text = DatabaseProperties(path, &stop); });
    // The properties of a file that cannot be read are not shown; nothing else happens.
    if (!text || !*text) {
        if (text)
            qCInfo(lcDb) << "properties not shown:" << text->error();
        return;
    }
    propertiesText_->setPlainText(text->value());
    propertiesText_->show();
    propertiesText_->raise();
    propertiesText_->setFocus();
}

void AdminForm::keyPressEvent(QKeyEvent* event)
{
    // A key the window itself takes (no control has the focus) while long work runs: Esc stops
    // the work, whatever the window's slide is doing; nothing else acts.
    if (checkStop_) {
        if (event->key() == Qt::Key_Escape)
            *checkStop_ = true;
        event->accept();
        return;
    }
    PopupForm::keyPressEvent(event);
}

bool AdminForm::previewKey(QKeyEvent* event)
{
    const int key = event->key();
    if (checkStop_) {
        // While a file is checked only Esc counts: it stops the check.
        if (key == Qt::Key_Escape)
            *checkStop_ = true;
        return true;
    }
    if (key == Qt::Key_Escape && propertiesText_->isVisible()) {
        propertiesText_->hide();
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        command(key - Qt::Key_F1);
        return true;
    }
    // Where the window's keys go: its own focus, which takes them whether or not the window
    // manager has made the window active yet (the application's focus is then nowhere).
    const QWidget* focused = focusWidget();
    const bool inGrid = focused && (focused == grid_ || grid_->isAncestorOf(focused));
    if (key == Qt::Key_End && event->modifiers() == Qt::ControlModifier && focused == grid_ && listing_ &&
        (!listing_->complete() || model_->rowCount() < listing_->count()) && AdminEntryKind(entry_) == EntryKind::Browse) {
        browsedToTheEnd();
        return true;
    }
    if (key == Qt::Key_Insert && focused == grid_) {
        toggleFlag();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focused == list_) {
        grid_->setFocus();
        return true;
    }
    // Down from the new row, which is the grid's last, leaves it as a move to another row does:
    // the row is stored (there is no row below for the grid to move to).
    if (key == Qt::Key_Down && mode_ == Mode::Add && newRow_ >= 0 && currentRow() == newRow_ && inGrid) {
        settleNewRow();
        return true;
    }
    // Enter in the grid, in its open cell too: the cell is stored and the next column current.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && inGrid) {
        const int row = std::max(0, currentRow());
        int column = currentColumn() + 1;
        while (column < model_->columnCount() && grid_->isColumnHidden(column))
            ++column;
        if (column >= model_->columnCount()) {
            column = 0;
            while (column < model_->columnCount() - 1 && grid_->isColumnHidden(column))
                ++column;
        }
        // In a grid of one column the next cell is the same one: the cell is stored and closed
        // there, as moving on would.
        if (column == currentColumn() && row == currentRow()) {
            if (QWidget* editor = ui::CommitOpenCell(grid_))
                emit grid_->itemDelegateForIndex(grid_->currentIndex())->closeEditor(editor);
            return true;
        }
        setCurrentCell(row, column);
        return true;
    }
    return false;
}

}  // namespace tarn::central
