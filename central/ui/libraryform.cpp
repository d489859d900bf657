/*
 * Runs a library window: one library's records in a grid with search, ordering, filter, print and
 * per-row buttons, plus panels over it for an entry, the filter and, for procedure libraries,
 * rates and account codes. The owned LibraryEditor supplies what differs between libraries:
 * columns, fields, queries, refusals and storing. LibraryModel only holds what ShowRecords read.
 * Before a row is edited, toggled, removed or opened in a panel, it is read again against
 * listedAt_; a changed row stops the action and the list reloads. An open panel disables the list
 * until the panel closes.
 */
#include "libraryform.h"

#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/widgets.h"
#include "framework/ui/wrappedtext.h"
#include "accountpanel.h"
#include "panellook.h"
#include "packageform.h"
#include "ratepanel.h"
#include "central/core/procedurelib.h"

#include "central/core/centralglobals.h"
#include "central/ui/reports.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/dataview.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace tarn::central::library {

namespace {

// The text of every Remove and Rates cell; putColumns widens those columns so it shows in full
// beside the cell's button.
const QString kClickButton = QStringLiteral("<Click Button>");

// Every role except Text and Flag draws a button in its cell; the delegate and gridKey use this to
// tell button columns apart.
bool hasButton(ColumnRole r)
{
    return r != ColumnRole::Text && r != ColumnRole::Flag;
}

// Defaults to 9-point bold white, the form's usual caption style.
QLabel* makeLabel(QWidget* parent, const QString& text, double size = 9, bool bold = true)
{
    auto* l = new ui::PlainLabel(text, parent);
    ui::SetFont(l, size, bold);
    ui::SetColors(l, {}, Qt::white);
    return l;
}

void say(const QString& text)
{
    ui::ShowShortMessage(text, 1, 1);
}

// An option whose caption reads white on the window: the dot inside its white circle is drawn
// in the text colour, kept dark so that the chosen option shows.
void whiteOption(QRadioButton* o)
{
    ui::SetColors(o, {}, Qt::white);
    QPalette pal = o->palette();
    pal.setColor(QPalette::Text, Qt::black);
    o->setPalette(pal);
}

}  // namespace

// ---- the model ---------------------------------------------------------------------------------

void LibraryModel::reset(std::vector<Column> columns, std::vector<db::Row> rows)
{
    // The reset brackets tell the view to drop its indexes and read everything again. The current
    // cell is lost with them, which is why ShowRecords sets it afresh.
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    endResetModel();
}

// Cells out of range give an empty text, so a search loop can ask any cell. Flag and Toggle
// columns show Yes or No from the row's flag, the two button columns show kClickButton, and every
// other column shows the field's text.
QString LibraryModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const Column& c = columns_[size_t(column)];
    const db::Row& r = rows_[size_t(row)];
    switch (c.role) {
    case ColumnRole::Flag:
    case ColumnRole::Toggle: return r.flag(c.field) ? QStringLiteral("Yes") : QStringLiteral("No");
    case ColumnRole::Remove:
    case ColumnRole::Rates: return kClickButton;
    default: return r.text(c.field);
    }
}

// Matches the code column ignoring case and returns the first hit, or -1 when there is none;
// moveToCode ignores -1.
int LibraryModel::find(const QString& code) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].text(QStringLiteral("code")).compare(code, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The display and tooltip roles share one text. Yes/No and button columns are centred, and the
// Remove and Rates columns are drawn dark blue so they stand apart from data.
QVariant LibraryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Column& c = columns_[size_t(index.column())];
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::ToolTipRole)
        return ui::PlainTip(text(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole && (c.role == ColumnRole::Toggle || c.role == ColumnRole::Flag || c.role == ColumnRole::Remove ||
                                          c.role == ColumnRole::Rates))
        return int(Qt::AlignCenter);
    if (role == Qt::ForegroundRole && (c.role == ColumnRole::Remove || c.role == ColumnRole::Rates))
        return QColor(Qt::darkBlue);
    return {};
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return columns_[size_t(section)].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- the frame -----------------------------------------------------------------------------------

LibraryForm::LibraryForm(std::unique_ptr<LibraryEditor> editor, QWidget* parent)
    : PopupForm(editor->formKey() + QStringLiteral("Form"), parent), editor_(std::move(editor))
{
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    setColorKey(editor_->formKey() + QStringLiteral("Form"), editor_->defaultColor());
    setSizeTwips(14370, 10170);
    addTitleBar(editor_->windowTitle(), ui::Bgr(0xFFFF), ui::Bgr(editor_->titleColor()));
    // The entry and filter panels take their colour from a key of their own, falling back to the
    // form's default colour.
    panelColor_ = keys::Colors.get(editor_->formKey() + QStringLiteral("FormAddMenu"), editor_->defaultColor());
    buildList();
    buildEntryPanel();
    buildFilterPanel();
    // The rate and account panels are created only for a procedure editor; openRates, openAccount
    // and previewKey each check the pointers before using them.
    if (dynamic_cast<ProcedureEditor*>(editor_.get())) {
        ratePanel_ = new RatePanel(this);
        accountPanel_ = new AccountPanel(this);
        ui::CenterControl(this, ratePanel_);
        ui::CenterControl(this, accountPanel_);
        // A save may have gone over another workstation's change of what it does not rely on:
        // the list shows the item as it is now.
        const auto savedOn = [this](const QString& code) {
            panelClosed();
            ShowRecords();
            moveToCode(code);
        };
        connect(ratePanel_, &RatePanel::closed, this, &LibraryForm::panelClosed);
        connect(ratePanel_, &RatePanel::saved, this, savedOn);
        connect(ratePanel_, &RatePanel::itemStale, this, &LibraryForm::showStale);
        connect(accountPanel_, &AccountPanel::itemStale, this, &LibraryForm::showStale);
        connect(accountPanel_, &AccountPanel::chosen, this, savedOn);
    }
    loadFormLook();
    startFormAnimation(Qt::black, formColor());
}

LibraryForm::~LibraryForm() = default;

void LibraryForm::buildList()
{
    const QStringList kinds = editor_->kindCaptions();
    // One option per kind, placed 2700 twips apart; a click switches the editor's kind and reloads
    // the list.
    for (int i = 0; i < kinds.size(); ++i) {
        auto* o = new QRadioButton(kinds[i], this);
        ui::SetFont(o, 10, true);
        whiteOption(o);
        placeTwips(o, 240 + i * 2700, 900, 2600, 360);
        o->setChecked(i == editor_->kind());
        connect(o, &QRadioButton::clicked, this, [this, i] { chooseKind(i); });
        kindOptions_.push_back(o);
    }
    // editor_->kind() must be a valid index into the options here.
    if (!kindOptions_.empty())
        kindOptions_[size_t(editor_->kind())]->setChecked(true);
    caption_ = makeLabel(this, FilterCaption(filter_), 10);
    // The filter caption follows the kind options, or takes their place at the left when there are
    // none.
    placeTwips(caption_, kinds.isEmpty() ? 240 : 5800, 900, 5000, 360);
    grid_ = new ui::DataView<QTableView>(this);
    grid_->setModel(&model_);
    // Single cells are selected, not rows, because search, ordering and buttons all work per
    // column.
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setAlternatingRowColors(true);
    // A name longer than its column shows whole on more lines: the user reads it to choose.
    ui::WrapLongTexts(grid_);
    grid_->verticalHeader()->setDefaultSectionSize(ui::Px(300));
    ui::SetFont(grid_, 9, false);
    placeTwips(grid_, 240, 1320, 13890, 7200);
    grid_->installEventFilter(this);
    // The button columns show their buttons; a click presses one only on the button itself.
    auto* buttons = new ui::CellButtonDelegate(grid_, [this](const QModelIndex& i) {
        const auto cols = editor_->columns();
        if (!i.isValid() || i.column() >= int(cols.size()) || !hasButton(cols[size_t(i.column())].role))
            return ui::CellButtonDelegate::Button::None;
        return cols[size_t(i.column())].role == ColumnRole::Toggle ? ui::CellButtonDelegate::Button::Toggle
                                                                   : ui::CellButtonDelegate::Button::Push;
    });
    // pressButton acts on the pressed column but reads the row from the grid's current index.
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this](const QModelIndex& i) { pressButton(i.column()); });
    // Only a column with an orderBy reorders the list. The list reloads sorted by that column, and
    // the first row of the column becomes current.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const auto cols = editor_->columns();
        if (section < int(cols.size()) && !cols[size_t(section)].orderBy.isEmpty()) {
            orderColumn_ = section;
            ShowRecords();
            setCurrentCell(0, section);
        }
    });

    auto* sCaption = makeLabel(this, QStringLiteral("Search Key:"));
    placeTwips(sCaption, 240, 8600, 1300, 330);
    searchLab_ = makeLabel(this, QString(), 10);
    ui::SetColors(searchLab_, {}, ui::Bgr(0xFFFF));
    placeTwips(searchLab_, 1560, 8600, 4000, 330);
    countCaption_ = makeLabel(this, editor_->countCaption());
    placeTwips(countCaption_, 9600, 8600, 2400, 330);
    countLabel_ = makeLabel(this, QStringLiteral("0"), 10);
    countLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(countLabel_, 12000, 8600, 2100, 330);

    // The three buttons are labelled F5, F6 and F7 beneath them, matching the keys previewKey
    // routes to newEntry, showFilter and printPreview.
    const char* icons[3] = {"list-add", "view-filter", "document-print-preview"};
    const char* tips[3] = {"Add New Item...", "Change Display Filter...", "Print Preview..."};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(this);
        b->setIcon(ui::ThemeIcon(QString::fromLatin1(icons[i])));
        b->setIconSize(QSize(ui::Px(480), ui::Px(480)));
        b->setToolTip(QString::fromLatin1(tips[i]));
        b->setFocusPolicy(Qt::NoFocus);
        placeTwips(b, 240 + i * 960, 9000, 720, 720);
        auto* k = makeLabel(this, QStringLiteral("F%1").arg(5 + i));
        k->setAlignment(Qt::AlignCenter);
        placeTwips(k, 240 + i * 960, 9720, 720, 300);
        buttons_[i] = b;
    }
    connect(buttons_[0], &QToolButton::clicked, this, &LibraryForm::newEntry);
    connect(buttons_[1], &QToolButton::clicked, this, &LibraryForm::showFilter);
    connect(buttons_[2], &QToolButton::clicked, this, &LibraryForm::printPreview);
    // The F8 view switch exists only when the editor asks for one; every later use checks
    // viewSwitch_ for null.
    if (editor_->viewSwitchByKey()) {
        viewSwitch_ = new QPushButton(this);
        ui::SetFont(viewSwitch_, 10, true);
        viewSwitch_->setFocusPolicy(Qt::NoFocus);
        placeTwips(viewSwitch_, 8400, 9100, 5700, 500);
        connect(viewSwitch_, &QPushButton::clicked, this, &LibraryForm::switchView);
        putViewSwitch();
    }
}

// Builds the entry panel's fixed parts. Its fields, size and position are set on each opening by
// fillEntryFields.
void LibraryForm::buildEntryPanel()
{
    entryPanel_ = new QFrame(this);
    entryPanel_->setFrameShape(QFrame::Panel);
    entryPanel_->setFrameShadow(QFrame::Raised);
    entryPanel_->setAutoFillBackground(true);
    ui::SetColors(entryPanel_, panelColor_, Qt::white);
    entryTitle_ = makeLabel(entryPanel_, QString(), 11);
    placeTwips(entryTitle_, 120, 60, 7000, 400);
    // The X is a label; a mouse release on it closes the entry through eventFilter.
    entryClose_ = makeLabel(entryPanel_, QStringLiteral("X"), 11);
    entryClose_->setCursor(Qt::PointingHandCursor);
    entryClose_->installEventFilter(this);
    entryWarning_ = makeLabel(entryPanel_, QString(), 8, false);
    entryWarning_->setWordWrap(true);
    ui::SetColors(entryWarning_, {}, ui::Bgr(0xFFFF));
    saveButton_ = new QToolButton(entryPanel_);
    saveButton_->setIcon(ui::ThemeIcon(QStringLiteral("document-save")));
    saveButton_->setIconSize(QSize(ui::Px(420), ui::Px(420)));
    saveButton_->setFocusPolicy(Qt::NoFocus);
    connect(saveButton_, &QToolButton::clicked, this, &LibraryForm::saveEntry);
    pickList_ = new QListWidget(entryPanel_);
    pickList_->hide();
    pickList_->installEventFilter(this);
    // Activating a choice writes it in upper case into the field the list was opened for, hides
    // the list and moves focus to the next field when there is one.
    connect(pickList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (pickField_ >= 0 && item) {
            fields_[size_t(pickField_)]->setText(item->text().toUpper());
            pickList_->hide();
            if (QLineEdit* next = field(pickField_ + 1))
                next->setFocus();
        }
    });
    entryPanel_->hide();
}

void LibraryForm::buildFilterPanel()
{
    filterPanel_ = new QFrame(this);
    filterPanel_->setFrameShape(QFrame::Panel);
    filterPanel_->setFrameShadow(QFrame::Raised);
    filterPanel_->setAutoFillBackground(true);
    ui::SetColors(filterPanel_, panelColor_, Qt::white);
    placeTwips(filterPanel_, 0, 0, 4800, 2400);
    auto* t = makeLabel(filterPanel_, QStringLiteral("Display Filter  "), 11);
    placeTwips(t, 120, 60, 4000, 400);
    // applyFilter reads these options as All, Active and Inactive. showFilter reaches them as
    // int(filter_) - 1, which relies on the same order counting from 1.
    const char* captions[3] = {"&All Records", "A&ctive Records Only", "&Non-Active Records Only"};
    for (int i = 0; i < 3; ++i) {
        filterOptions_[i] = new QRadioButton(QString::fromLatin1(captions[i]), filterPanel_);
        ui::SetFont(filterOptions_[i], 10, true);
        whiteOption(filterOptions_[i]);
        placeTwips(filterOptions_[i], 360, 540 + i * 420, 3400, 380);
    }
    filterOptions_[0]->setChecked(true);
    auto* apply = new QToolButton(filterPanel_);
    apply->setIcon(ui::ThemeIcon(QStringLiteral("dialog-ok-apply")));
    apply->setToolTip(QStringLiteral("Apply New Filter..."));
    apply->setFocusPolicy(Qt::NoFocus);
    placeTwips(apply, 3960, 1200, 600, 600);
    connect(apply, &QToolButton::clicked, this, &LibraryForm::applyFilter);
    ui::CenterControl(this, filterPanel_);
    filterPanel_->hide();
}

// On first showing, the list opens on all records in the first column's order, with the keyboard
// in the grid.
void LibraryForm::firstActivated()
{
    filter_ = Filter::All;
    orderColumn_ = 0;
    ShowRecords();
    grid_->setFocus();
}

void LibraryForm::putColumns()
{
    const auto cols = editor_->columns();
    // "<Click Button>" shows whole beside its cell's button: the column is at least as wide
    // as both.
    const int clickWidth = ui::CellButtonDelegate::WidthBeside(grid_, kClickButton);
    // Each column is as wide as the editor says. The Remove and Rates columns are made at least
    // clickWidth: if the editor's width converts to 80 px and the button plus its text need 110,
    // the column is 110 px.
    for (int i = 0; i < int(cols.size()); ++i) {
        const ColumnRole role = cols[size_t(i)].role;
        const bool click = role == ColumnRole::Remove || role == ColumnRole::Rates;
        grid_->setColumnWidth(i, std::max(ui::Px(cols[size_t(i)].widthTwips), click ? clickWidth : 0));
    }
}

// Reads the list for the current order column and filter, marking listedAt_ as it reads. Every
// later readAgain checks rows against that mark, so any reload moves it forward.
void LibraryForm::ShowRecords()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<std::vector<db::Row>> rows = ReadList(G().TarnFileDb, editor_->listQuery(orderColumn_), filter_, &listedAt_);
    // The wait cursor is lifted while the error shows, then set again so the restore at the end
    // stays paired with it.
    if (!rows) {
        QApplication::restoreOverrideCursor();
        say(rows.error());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // On a failed read the model is emptied rather than keeping the previous rows.
    model_.reset(editor_->columns(), rows ? std::move(rows).value() : std::vector<db::Row>());
    putColumns();
    GrowRowsForLongText(grid_);
    putTotals();
    caption_->setText(FilterCaption(filter_));
    // Each reload drops the typed search key and its label.
    searchKey_.clear();
    searchLab_->clear();
    if (model_.rowCount() > 0)
        setCurrentCell(0, 0);
    QApplication::restoreOverrideCursor();
}

void LibraryForm::putTotals()
{
    // A count that cannot be read is logged where it failed; the list has said why already.
    const qint64 n = CountList(G().TarnFileDb, editor_->listQuery(orderColumn_), filter_).valueOr(0);
    // The English locale adds group separators: 12345 shows as 12,345.
    countLabel_->setText(QLocale(QLocale::English).toString(n));
}

// A row out of range is ignored. The column is clamped, so column 9 in a 5-column list becomes 4.
void LibraryForm::setCurrentCell(int row, int column)
{
    if (row >= 0 && row < model_.rowCount())
        grid_->setCurrentIndex(model_.index(row, qBound(0, column, model_.columnCount() - 1)));
}

int LibraryForm::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString LibraryForm::countText() const
{
    return countLabel_->text();
}

QString LibraryForm::searchKey() const
{
    return searchKey_;
}

bool LibraryForm::entryOpen() const
{
    return !entryPanel_->isHidden();
}

bool LibraryForm::filterOpen() const
{
    return !filterPanel_->isHidden();
}

void LibraryForm::moveToCode(const QString& code)
{
    const int r = model_.find(code);
    if (r >= 0)
        setCurrentCell(r, 0);
}

// While a panel is open, the grid, the three buttons and the kind options are disabled and the
// view switch is hidden. newEntry, showFilter and printPreview check their button, and switchView
// checks the switch, so F5 to F8 do nothing then.
void LibraryForm::setListEnabled(bool on)
{
    grid_->setEnabled(on);
    for (QToolButton* b : buttons_)
        b->setEnabled(on);
    for (QRadioButton* o : kindOptions_)
        o->setEnabled(on);
    if (viewSwitch_)
        viewSwitch_->setVisible(on);
}

// Enables the list again; focus goes to the grid only when it has rows.
void LibraryForm::panelClosed()
{
    setListEnabled(true);
    if (model_.rowCount() > 0)
        grid_->setFocus();
}

// ---- the entry panel -------------------------------------------------------------------------------

void LibraryForm::fillEntryFields(const QStringList& texts)
{
    for (QLabel* l : fieldCaptions_)
        l->deleteLater();
    for (QLineEdit* f : fields_)
        f->deleteLater();
    fieldCaptions_.clear();
    fields_.clear();
    const auto defs = editor_->fields();
    const long top = 540;
    const long rowH = 440;
    // Text is black on a white panel and white on any other colour.
    const QColor fore = panelColor_ == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    for (int i = 0; i < int(defs.size()); ++i) {
        const Field& d = defs[size_t(i)];
        auto* cap = makeLabel(entryPanel_, d.caption);
        placeTwips(cap, 240, top + i * rowH + 40, 2000, 330);
        auto* f = new QLineEdit(entryPanel_);
        f->setMaxLength(d.maxLength);
        ui::SetFont(f, 10, true);
        // Yes/No fields are 1400 twips wide; every other field is 7000.
        placeTwips(f, 2280, top + i * rowH, d.kind == FieldKind::YesNo ? 1400 : 7000, 380);
        f->setText(texts.value(i));
        ui::ShowFromStart(f);
        // Yes/No, Cycle, Locked and PickList fields never take typed text; fieldKey sets their
        // values. Other fields lock when the editor says so for this field and row, and a new
        // entry passes no row.
        const bool locked = d.kind == FieldKind::YesNo || d.kind == FieldKind::Cycle || d.kind == FieldKind::Locked ||
                            d.kind == FieldKind::PickList || editor_->fieldLocked(i, newEntry_ ? std::nullopt : editedRow_);
        f->setReadOnly(locked);
        if (d.kind == FieldKind::YesNo)
            f->setAlignment(Qt::AlignCenter);
        watchField(f, panelColor_, fore);
        // The form sees each field's keys and double-clicks in eventFilter.
        f->installEventFilter(this);
        cap->setBuddy(f);
        cap->show();
        f->show();
        fieldCaptions_.push_back(cap);
        fields_.push_back(f);
    }
    // The panel's height follows the field count. With 4 fields, bottom is 540 + 4 × 440 = 2300
    // twips, and the panel is 2500 high, or 3160 with a warning.
    const long bottom = top + long(defs.size()) * rowH;
    // The editor's warning applies only when an existing entry is being changed.
    const QString warning = newEntry_ ? QString() : editor_->editWarning();
    entryWarning_->setText(warning);
    entryWarning_->setVisible(!warning.isEmpty());
    placeTwips(entryWarning_, 240, bottom + 60, 9000, 700);
    placeTwips(saveButton_, 9480, top, 600, 600);
    placeTwips(entryClose_, 9840, 60, 300, 360);
    placeTwips(entryPanel_, 0, 0, 10260, bottom + (warning.isEmpty() ? 200 : 860));
    ui::CenterControl(this, entryPanel_);
}

// Refused while the list is disabled, that is with another panel open, or while an entry is
// already open. The editor fills the fields from lastEntry_, the fields of the last entry saved
// here. The editor must define at least one field for the front() focus.
void LibraryForm::newEntry()
{
    if (!buttons_[0]->isEnabled() || entryOpen())
        return;
    newEntry_ = true;
    editedRow_.reset();
    filterPanel_->hide();
    setListEnabled(false);
    entryTitle_->setText(editor_->editorName() + QStringLiteral(" New Entry  "));
    saveButton_->setToolTip(QStringLiteral("Save New Entry..."));
    fillEntryFields(editor_->newEntry(lastEntry_));
    entryPanel_->show();
    entryPanel_->raise();
    fields_.front()->setFocus();
}

// A current row is read again first; if it changed, the panel does not open. editedShown_ keeps
// the row as read, which saveEntry hands to the editor so the store can check it against the
// database.
void LibraryForm::editEntry()
{
    const int r = currentRow();
    editedRow_.reset();
    editedShown_ = {};
    if (r >= 0) {
        std::optional<db::AsShown> shown = currentAsShown(RowAction::Edit);
        if (!shown)
            return;
        editedRow_ = model_.rowAt(r);
        editedShown_ = std::move(*shown);
    }
    newEntry_ = false;
    filterPanel_->hide();
    setListEnabled(false);
    entryTitle_->setText(editor_->editorName() + QStringLiteral(" Update "));
    saveButton_->setToolTip(QStringLiteral("Update Entry..."));
    // Without a row the fields start empty.
    fillEntryFields(editedRow_ ? editor_->entryOf(*editedRow_) : QStringList());
    entryPanel_->show();
    entryPanel_->raise();
    fields_.front()->setFocus();
}

void LibraryForm::closeEntry()
{
    pickList_->hide();
    entryPanel_->hide();
    panelClosed();
}

// Sends the fields, the row and its shown state to the editor, which checks, may ask questions,
// and stores. On success it returns the code to move to; on failure it sets focusField, and stale
// when the row changed since it was shown.
void LibraryForm::saveEntry()
{
    if (!entryOpen())
        return;
    SaveRequest r;
    r.isNew = newEntry_;
    r.row = editedRow_;
    r.shown = editedShown_;
    for (QLineEdit* f : fields_)
        r.fields << f->text();
    // The editor asks its yes/no questions through this callback; any reply but 2 counts as
    // agreeing.
    r.confirm = [](const QString& q) { return ui::ShowShortMessage(q, 2, 2) != 2; };
    // The typed texts are copied now, because save may rewrite r.fields.
    const QStringList typed = r.fields;
    Result<QString> saved = editor_->save(r);
    if (!saved && r.stale) {
        // What the panel holds was typed over a row that is no longer as shown.
        keepEntry(typed, saved.error());
        return;
    }
    // Whatever save left in r.fields is shown, whether or not the save succeeded.
    for (int i = 0; i < int(fields_.size()) && i < r.fields.size(); ++i)
        fields_[size_t(i)]->setText(r.fields[i]);
    if (!saved) {
        // An empty error text refuses without a message.
        if (!saved.error().isEmpty())
            say(saved.error());
        // Focus goes to the field the editor named, or to the first field.
        if (QLineEdit* f = field(r.focusField >= 0 ? r.focusField : 0))
            f->setFocus();
        return;
    }
    ui::UnmarkKeptUnder(entryPanel_);
    lastEntry_ = r.fields;
    entryPanel_->hide();
    setListEnabled(true);
    // After a save the list resets to all records in the first column's order, so the saved code
    // is listed even if the old filter hid it. The list then moves to that code.
    filter_ = Filter::All;
    filterOptions_[0]->setChecked(true);
    orderColumn_ = 0;
    ShowRecords();
    moveToCode(saved.value());
    grid_->setFocus();
}

// Handles a save that found the row changed since it was shown. What the user typed is kept in the
// panel rather than lost, and the rest is brought up to date.
void LibraryForm::keepEntry(const QStringList& typed, const QString& refusal)
{
    pickList_->hide();
    // The fields as they were first shown, used below to tell which ones the user changed.
    const QStringList asShown = editedRow_ ? editor_->entryOf(*editedRow_) : QStringList();
    const Result<std::optional<db::Row>> now =
        editedRow_ ? editor_->rowNow(editedShown_) : Result<std::optional<db::Row>>(std::nullopt);
    ShowRecords();  // the list behind the panel as it is now
    // If the row cannot be read, the panel stays as it was and both reasons are shown.
    if (!now) {
        say(refusal + QStringLiteral("\n") + now.error());
        return;
    }
    if (!now.value()) {
        // Nothing is left to show the input over: it stays in the panel as a new entry, which
        // F2 saves under a new code and Esc drops.
        newEntry_ = true;
        editedRow_.reset();
        editedShown_ = {};
        entryTitle_->setText(editor_->editorName() + QStringLiteral(" New Entry  "));
        saveButton_->setToolTip(QStringLiteral("Save New Entry..."));
        for (int i = 0; i < int(fields_.size()); ++i)
            ui::KeepTyped(fields_[size_t(i)], typed.value(i), QString());
        fields_.front()->setFocus();
        say(refusal + QStringLiteral("\n") +
            QStringLiteral("What you typed is kept here as a new entry: F2 saves it as one, Esc drops it."));
        return;
    }
    // The row as it is now, with what the user changed on it kept over it.
    const Result<RowNow> again = editor_->readAgain(*now.value(), editedShown_.mark(), editedShown_.columns());
    editedRow_ = *now.value();
    editedShown_ = again ? again->shown : db::AsShown();
    const QStringList stored = editor_->entryOf(*now.value());
    int first = -1;
    for (int i = 0; i < int(fields_.size()); ++i) {
        QLineEdit* f = fields_[size_t(i)];
        // A field the user changed keeps the typed text over the stored one; an untouched field
        // takes the stored value. For example, a rate shown as 100, typed as 120 and stored since
        // as 110 keeps 120. A name shown as X, left alone and now Y shows Y.
        if (typed.value(i) != asShown.value(i)) {
            ui::KeepTyped(f, typed.value(i), stored.value(i));
            if (first < 0)
                first = i;
        } else {
            f->setText(stored.value(i));
            ui::ShowFromStart(f);
        }
    }
    moveToCode(editedRow_->text(QStringLiteral("code")));
    // Focus goes to the first changed field, or to field 0 when none changed.
    fields_[size_t(std::max(first, 0))]->setFocus();
    say(refusal + (first >= 0 ? QStringLiteral("\n") + ui::KeptInputSentence() : QString()));
}

// Handles a key in entry field i and returns true when it is consumed. Enter and Down go to the
// next field and Up to the previous, wrapping: with 5 fields, Up on field 0 goes to field 4.
bool LibraryForm::fieldKey(int i, QKeyEvent* e)
{
    const auto defs = editor_->fields();
    const Field& d = defs[size_t(i)];
    const int n = int(fields_.size());
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        fields_[size_t((i + 1) % n)]->setFocus();
        return true;
    case Qt::Key_Up:
        fields_[size_t((i + n - 1) % n)]->setFocus();
        return true;
    default: break;
    }
    QLineEdit* f = fields_[size_t(i)];
    // Y and N set a Yes/No field, and Space or Insert flips it. Any other key returns false; the
    // field is read-only, so the key changes nothing.
    if (d.kind == FieldKind::YesNo) {
        if (e->key() == Qt::Key_Y)
            f->setText(QStringLiteral("YES"));
        else if (e->key() == Qt::Key_N)
            f->setText(QStringLiteral("NO"));
        else if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Insert)
            f->setText(IsYes(f->text()) ? QStringLiteral("NO") : QStringLiteral("YES"));
        else
            return false;
        f->selectAll();
        return true;
    }
    // Space and PageDown step a cycle field forward, PageUp steps it back.
    if (d.kind == FieldKind::Cycle) {
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_PageDown)
            stepCycle(i, 1);
        else if (e->key() == Qt::Key_PageUp)
            stepCycle(i, -1);
        else
            return false;
        return true;
    }
    // Space or Insert opens the choices for a pick-list field.
    if (d.kind == FieldKind::PickList && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Insert)) {
        openPickList(i);
        return true;
    }
    // A field with a type-ahead source completes printable keys other than Space from the table.
    // Whether the key is consumed depends on whether typeAhead accepted it.
    if (!d.typeAhead.isEmpty() && !e->text().isEmpty() && e->text().at(0).isPrint() && e->key() != Qt::Key_Space) {
        typeAhead(i, e);
        return e->isAccepted();
    }
    return false;
}

void LibraryForm::typeAhead(int i, QKeyEvent* e)
{
    QLineEdit* f = fields_[size_t(i)];
    // The lookup text is what stands before the caret, or before the selection, plus the new key.
    // With "ABC" and "BC" selected from an earlier completion, typing D looks up "AD".
    const int caret = f->hasSelectedText() ? f->selectionStart() : f->cursorPosition();
    const QString typed = f->text().left(caret) + e->text();
    const ListQuery query = editor_->listQuery(0);
    const QString found = TypeAheadValue(G().TarnFileDb, query.table, editor_->fields()[size_t(i)].typeAhead, typed, query.condition,
                                         query.conditionValues);
    // With no match, a read-only chooser swallows the key. An editable field ignores the event, so
    // fieldKey returns false and the key is typed as usual.
    if (found.isEmpty()) {
        if (f->isReadOnly()) {
            e->accept();  // a chooser field takes only what the table knows
            return;
        }
        e->ignore();
        return;
    }
    // The found text completes what was typed: the caret goes after the typed text as the
    // lookup read it (as stored: outer blanks dropped, runs of blanks as one, apostrophes as
    // backticks, upper case), the rest of the found text selected.
    const qsizetype typedLength = CleanUpper(typed).size();
    f->setText(found);
    // The selection runs backwards from the end. Typed "ab" finding "ABBEY" selects from 5 back by
    // 3, so "BEY" is selected and the caret sits after "AB".
    f->setSelection(int(found.size()), -int(found.size() - typedLength));
    e->accept();
}

// Steps field i forward (step 1) or back (step -1) through the editor's choices, wrapping around.
// A text not in the list goes to the first choice forwards and the last backwards: with choices A,
// B, C, an unknown text steps back to C.
void LibraryForm::stepCycle(int i, int step)
{
    const QStringList list = editor_->choices(i);
    if (list.isEmpty())
        return;
    QLineEdit* f = fields_[size_t(i)];
    int at = list.indexOf(f->text());
    if (at < 0)
        at = step > 0 ? -1 : 0;
    at = (at + step + list.size()) % list.size();
    f->setText(list[at]);
    f->selectAll();
}

// Opens the list under field i on the choice that matches the field's text, ignoring case and
// outer blanks, or on the first choice. Its height is what fits below the field in the panel,
// capped at 2400 twips. If that leaves less than 900 twips, the list is given 2400 anyway.
void LibraryForm::openPickList(int i)
{
    const QStringList list = editor_->choices(i);
    if (list.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pickField_ = i;
    pickList_->clear();
    pickList_->addItems(list);
    QLineEdit* f = fields_[size_t(i)];
    int at = 0;
    for (int k = 0; k < list.size(); ++k)
        if (list[k].compare(f->text().trimmed(), Qt::CaseInsensitive) == 0)
            at = k;
    pickList_->setCurrentRow(at);
    pickList_->setGeometry(f->x(), f->y() + f->height(), f->width(), qMin(ui::Px(2400), entryPanel_->height() - f->y() - f->height()));
    if (pickList_->height() < ui::Px(900))
        pickList_->resize(f->width(), ui::Px(2400));
    pickList_->show();
    pickList_->raise();
    pickList_->setFocus();
    QApplication::restoreOverrideCursor();
}

// ---- grid buttons -----------------------------------------------------------------------------------

void LibraryForm::pressButton(int column)
{
    // Dispatches a column's button by its role. Only Toggle is carried out here; the other roles
    // open their own action.
    const auto cols = editor_->columns();
    if (column < 0 || column >= int(cols.size()))
        return;
    const Column& c = cols[size_t(column)];
    const int r = currentRow();
    switch (c.role) {
    case ColumnRole::Edit: editEntry(); return;
    case ColumnRole::Remove: removeCurrent(); return;
    case ColumnRole::Rates: openRates(); return;
    case ColumnRole::Account: openAccount(); return;
    case ColumnRole::Package: openPackage(); return;
    // The editor may refuse first, before any read. Otherwise the row must be unchanged in the
    // toggled column before it is toggled. The list then reloads and returns to the same row and
    // column, whether or not the toggle succeeded.
    case ColumnRole::Toggle: {
        if (r < 0)
            return;
        const db::Row row = model_.rowAt(r);
        if (Refusal refused = editor_->toggleRefusal(row, c.field)) {
            say(refused.text);
            return;
        }
        const std::optional<db::AsShown> shown = currentAsShown(RowAction::Toggle, c.field);
        if (!shown)
            return;
        if (auto done = editor_->toggle(row, *shown, c.field); !done)
            say(done.error());
        const QString code = row.text(QStringLiteral("code"));
        ShowRecords();
        moveToCode(code);
        setCurrentCell(currentRow(), column);
        return;
    }
    default: return;
    }
}

void LibraryForm::removeCurrent()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const db::Row row = model_.rowAt(r);
    // Some refusals show in a warning box, the rest as a plain message.
    auto refuse = [](const Refusal& refused) {
        if (refused.warningBox)
            boxes::Warning(refused.text);
        else
            say(refused.text);
    };
    // The question names the entry as it is now.
    const std::optional<db::AsShown> shown = currentAsShown(RowAction::Remove);
    if (!shown)
        return;
    // The row is read again before the editor's refusal and the question, so the question
    // describes the entry as it is now.
    if (Refusal refused = editor_->removeRefusal(row)) {
        refuse(refused);
        return;
    }
    // The question defaults to No, so a stray Enter keeps the entry.
    if (!boxes::Question(editor_->removeQuestion(row), boxes::Default::No, this, boxes::Sign::Warning))
        return;
    if (auto done = editor_->remove(row, *shown); !done) {
        refuse({done.error(), false});
        // The list reloads on the row only when the row has changed since it was listed.
        if (ItemStale(*editor_, row, listedAt_, shown->columns()))
            showStale(row.text(QStringLiteral("code")));
        return;
    }
    ShowRecords();
    if (model_.rowCount() > 0)
        grid_->setFocus();
    else
        countLabel_->setText(QStringLiteral("0.00"));
}

void LibraryForm::openRates()
{
    const int r = currentRow();
    if (r < 0 || !ratePanel_)
        return;
    // ratePanel_ exists only when the editor is a ProcedureEditor, which this cast relies on.
    auto* proc = static_cast<ProcedureEditor*>(editor_.get());
    const std::optional<db::AsShown> shown = currentAsShown(RowAction::Rates);
    if (!shown)
        return;
    // In the packages view the rates open read-only. The list is disabled only when the panel
    // actually opened.
    if (ratePanel_->open(*proc, model_.rowAt(r), *shown, proc->packagesView())) {
        filterPanel_->hide();
        setListEnabled(false);
    }
}

void LibraryForm::openAccount()
{
    const int r = currentRow();
    if (r < 0 || !accountPanel_)
        return;
    auto* proc = static_cast<ProcedureEditor*>(editor_.get());
    // In the packages view, changing a code needs the user right checked here.
    if (proc->packagesView() && !CG().UserRights[16]) {
        boxes::Warning(QStringLiteral("You cannot EDIT Service Packages Code."));
        return;
    }
    const std::optional<db::AsShown> shown = currentAsShown(RowAction::Account);
    if (!shown)
        return;
    if (accountPanel_->open(*proc, model_.rowAt(r), *shown)) {
        filterPanel_->hide();
        setListEnabled(false);
    }
}

void LibraryForm::openPackage()
{
    const int r = currentRow();
    if (r < 0)
        return;
    std::optional<db::AsShown> shown = currentAsShown(RowAction::Package);
    if (!shown)
        return;
    const db::Row row = model_.rowAt(r);
    const QString code = row.text(QStringLiteral("code"));
    {
        // The maker is scoped so it is destroyed before the list reloads to show what it stored.
        PackageForm maker(code, row.text(QStringLiteral("description")), std::move(*shown), this);
        ui::ShowModal(maker);
    }
    ShowRecords();
    moveToCode(code);
}

// Reads the current row again against listedAt_, checking only the columns the editor says this
// action relies on. It returns the row as read, or nothing once the user has been told why. A row
// changed or gone in those columns reloads the list and returns to it, so the action is not taken
// on an outdated row.
std::optional<db::AsShown> LibraryForm::currentAsShown(RowAction action, const QString& flag)
{
    const int r = currentRow();
    if (r < 0)
        return std::nullopt;
    const db::Row row = model_.rowAt(r);
    Result<RowNow> now = editor_->readAgain(row, listedAt_, editor_->relies(action, flag));
    if (!now) {
        say(now.error());
        return std::nullopt;
    }
    if (now->state != db::AsShown::State::Same) {
        say(db::AsShown::Text(now->state, editor_->entryName(row)));
        showStale(row.text(QStringLiteral("code")));
        return std::nullopt;
    }
    return std::move(now.value().shown);
}

// Enables the list, reloads it and, given a code, returns to that item.
void LibraryForm::showStale(const QString& code)
{
    panelClosed();
    ShowRecords();
    if (!code.isEmpty())
        moveToCode(code);
}

// ---- filter, print, kinds -----------------------------------------------------------------------------

void LibraryForm::showFilter()
{
    if (!buttons_[1]->isEnabled())
        return;
    // A library that has no filter says why instead of opening the panel.
    if (!editor_->noFilterMessage().isEmpty()) {
        say(editor_->noFilterMessage());
        return;
    }
    setListEnabled(false);
    filterPanel_->show();
    filterPanel_->raise();
    // Focus starts on the option for the filter now in force.
    filterOptions_[int(filter_) - 1]->setFocus();
}

void LibraryForm::applyFilter()
{
    filterPanel_->hide();
    setListEnabled(true);
    filter_ = filterOptions_[1]->isChecked() ? Filter::Active : filterOptions_[2]->isChecked() ? Filter::Inactive : Filter::All;
    orderColumn_ = 0;
    ShowRecords();
    grid_->setFocus();
}

void LibraryForm::printPreview()
{
    if (!buttons_[2]->isEnabled())
        return;
    // Reloads first, so the empty check and the export both use the list as it is now.
    ShowRecords();
    if (model_.rowCount() == 0) {
        say(kCrLf + QStringLiteral("There's nothing to print using this Filter."));
        return;
    }
    filterPanel_->hide();
    const ListQuery query = editor_->listQuery(orderColumn_);
    // The list is exported to the report database, then the report runs with the editor's report
    // number and formula.
    if (auto done = ExportForPrint(G().TarnFileDb, CG().Temp2Db, query, filter_); !done) {
        say(done.error());
        return;
    }
    ReportWindowTitle() = QStringLiteral(" ") + editor_->editorName() + QStringLiteral("     ") + CG().VersionText +
                          QStringLiteral("         Alt-F4 to Exit window...");
    RunReport(editor_->reportNumber(), 0, editor_->reportFormula());
}

void LibraryForm::putViewSwitch()
{
    if (!viewSwitch_)
        return;
    // Kind 1 is the packages view; the button names the other view and F8.
    const bool packages = editor_->kind() == 1;
    viewSwitch_->setText(packages ? QStringLiteral("Click to Display Miscellaneous Charges = F8")
                                : QStringLiteral("Click to Display Service Packages = F8"));
    viewSwitch_->setStyleSheet(packages ? QStringLiteral("color: #0000FF") : QStringLiteral("color: #FF0000"));
    if (titleLabel())
        titleLabel()->setText(editor_->windowTitle());
}

void LibraryForm::switchView()
{
    // F8 reaches here even with no switch, or with a panel open (the switch is hidden then); both
    // do nothing.
    if (!viewSwitch_ || viewSwitch_->isHidden())
        return;
    // The current column is kept across the switch; the row goes back to the first.
    const int column = grid_->currentIndex().column();
    editor_->setKind(editor_->kind() == 1 ? 0 : 1);
    putViewSwitch();
    orderColumn_ = 0;
    ShowRecords();
    setCurrentCell(0, column);
}

void LibraryForm::chooseKind(int kind)
{
    editor_->setKind(kind);
    for (int i = 0; i < int(kindOptions_.size()); ++i)
        kindOptions_[size_t(i)]->setChecked(i == kind);
    orderColumn_ = 0;
    ShowRecords();
}

// ---- keys ----------------------------------------------------------------------------------------------

void LibraryForm::keyPressEvent(QKeyEvent* e)
{
    if (!previewKey(e))
        PopupForm::keyPressEvent(e);
}

bool LibraryForm::previewKey(QKeyEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    // Esc closes the innermost thing open, in this order: the pick list, the entry panel, the
    // filter, the account panel and the rate panel. Only with none of them open does it close the
    // window.
    switch (e->key()) {
    case Qt::Key_Escape:
        if (!pickList_->isHidden()) {
            pickList_->hide();
            if (QLineEdit* f = field(pickField_))
                f->setFocus();
        } else if (entryOpen()) {
            closeEntry();
        } else if (filterOpen()) {
            filterPanel_->hide();
            panelClosed();
        } else if (accountPanel_ && !accountPanel_->isHidden()) {
            accountPanel_->hide();
            panelClosed();
        } else if (ratePanel_ && !ratePanel_->isHidden()) {
            ratePanel_->hide();
            panelClosed();
        } else {
            close();
        }
        return true;
    // F2 saves or applies whichever of the entry, filter or rate panels is open. With none open,
    // it is still swallowed.
    case Qt::Key_F2:
        if (entryOpen())
            saveEntry();
        else if (filterOpen())
            applyFilter();
        else if (ratePanel_ && !ratePanel_->isHidden())
            ratePanel_->save();
        return true;
    case Qt::Key_F5: newEntry(); return true;
    case Qt::Key_F6: showFilter(); return true;
    case Qt::Key_F7: printPreview(); return true;
    case Qt::Key_F8: switchView(); return true;
    default: return false;
    }
}

// Handles a key in the grid and returns true when it is consumed.
bool LibraryForm::gridKey(QKeyEvent* e)
{
    const auto cols = editor_->columns();
    const QModelIndex at = grid_->currentIndex();
    const int column = at.isValid() ? at.column() : 0;
    const int row = at.isValid() ? at.row() : 0;
    // Index of the last Remove column, or 0 when there is none.
    int lastButton = 0;
    for (int i = 0; i < int(cols.size()); ++i)
        if (cols[size_t(i)].role == ColumnRole::Remove)
            lastButton = i;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (model_.rowCount() == 0)
            return true;
        // Enter walks right up to the last Remove column, then jumps to column 0 of the next row,
        // wrapping to row 0. With Remove in column 4, Enter on row 2, column 4 goes to row 3,
        // column 0. Without a Remove column, Enter always moves down a row.
        if (column >= lastButton)
            setCurrentCell(row + 1 < model_.rowCount() ? row + 1 : 0, 0);
        else
            setCurrentCell(row, column + 1);
        return true;
    case Qt::Key_Insert:
        pressButton(column);
        return true;
    case Qt::Key_Space:
        // Space presses the cell's button except in the DOC and HMO libraries. In a search column
        // it then goes on into the search key; in any other column it stops here.
        if (!cols[size_t(column)].search || hasButton(cols[size_t(column)].role)) {
            if (editor_->formKey() != QStringLiteral("DOC") && editor_->formKey() != QStringLiteral("HMO"))
                pressButton(column);
            if (!cols[size_t(column)].search)
                return true;
        }
        break;
    case Qt::Key_Delete: {
        // Delete in a search column clears the key and returns to the first row. It removes the
        // current row from any column, except in DOC, HMO and SUP, where only the Remove column
        // removes.
        const bool anywhere = editor_->formKey() != QStringLiteral("DOC") && editor_->formKey() != QStringLiteral("HMO") &&
                              editor_->formKey() != QStringLiteral("SUP");
        if (cols[size_t(column)].search) {
            searchKey_.clear();
            searchLab_->clear();
            if (model_.rowCount() > 0)
                setCurrentCell(0, column);
        }
        if (anywhere || cols[size_t(column)].role == ColumnRole::Remove)
            removeCurrent();
        return true;
    }
    default: break;
    }
    // Only search columns take typed characters.
    if (column >= int(cols.size()) || !cols[size_t(column)].search)
        return false;
    if (e->key() == Qt::Key_Backspace) {
        searchKey_.chop(1);
    } else {
        const QString t = e->text();
        // Letters, digits and the listed punctuation are accepted, and the key is kept in upper
        // case.
        if (t.size() != 1 || !(t.at(0).isLetterOrNumber() || QStringLiteral(" *+-./;=,[\\]'`").contains(t.at(0))))
            return false;
        searchKey_ += t.toUpper();
    }
    searchLab_->setText(searchKey_);
    if (model_.rowCount() == 0)
        return true;
    if (searchKey_.isEmpty()) {
        setCurrentCell(0, column);
        return true;
    }
    // The first row whose text starts with the key becomes current; with no match the cell stays.
    // A key of SM moves to the first row beginning SM.
    for (int r = 0; r < model_.rowCount(); ++r)
        if (search::NameFits(model_.text(r, column), searchKey_, search::Fit::StartsWith)) {
            setCurrentCell(r, column);
            break;
        }
    return true;
}

bool LibraryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // Esc and the function keys are left for previewKey. Grid keys that gridKey does not
        // consume go on to the grid.
        if (watched == grid_ && e->key() != Qt::Key_Escape && !(e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12))
            return gridKey(e) || PopupForm::eventFilter(watched, event);
        if (watched == pickList_ && e->key() == Qt::Key_Escape) {
            pickList_->hide();
            if (QLineEdit* f = field(pickField_))
                f->setFocus();
            return true;
        }
        // The key is accepted first so that typeAhead can ignore it. It is consumed only when
        // fieldKey handled it and it stayed accepted.
        for (int i = 0; i < int(fields_.size()); ++i)
            if (watched == fields_[size_t(i)] && e->key() != Qt::Key_Escape && !(e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12)) {
                e->accept();
                if (fieldKey(i, e) && e->isAccepted())
                    return true;
                break;
            }
    }
    // A double-click opens a pick list or steps a cycle field. On any entry field the double-click
    // is consumed, so it does not select text.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < int(fields_.size()); ++i)
            if (watched == fields_[size_t(i)]) {
                const auto kind = editor_->fields()[size_t(i)].kind;
                if (kind == FieldKind::PickList)
                    openPickList(i);
                else if (kind == FieldKind::Cycle)
                    stepCycle(i, 1);
                return true;
            }
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == entryClose_) {
        closeEntry();
        return true;
    }
    // The pick list hides when focus leaves it; the focus event still goes on.
    if (event->type() == QEvent::FocusOut && watched == pickList_)
        pickList_->hide();
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::central::library
