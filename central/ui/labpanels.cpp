/*
 * Builds the two panels a procedure library opens over its list: one edits an item's rate per room
 * type, the other picks the item's account code from a searchable list. Both start hidden. Each
 * open() keeps the ProcedureEditor pointer and the row's code, fills its grid from the editor,
 * then shows and raises itself. Keys reach the panels through eventFilter, on the grid and on the
 * search field. Once the editor stores the change, save() or choose() hides the panel and calls
 * the form's panelClosed().
 */
#include "labpanels.h"

#include "framework/ui/widgets.h"
#include "libraryform.h"

#include "framework/helpers.h"
#include "framework/ui/dataview.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "platform/money.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

namespace tarn::central::library {

namespace {

// Heading label, white bold 11-point; the rate panel's caption reuses it at 10 points.
QLabel* title(QWidget* parent, const QString& text)
{
    auto* l = new ui::PlainLabel(text, parent);
    ui::SetFont(l, 11, true);
    ui::SetColors(l, {}, Qt::white);
    return l;
}

// A raised border and a filled background make the panel read as a box over the list behind it.
void frame(QFrame* f)
{
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    ui::SetColors(f, ui::Bgr(0x404000), Qt::white);
}

// One column per heading, no row numbers and one selectable cell at a time; the last column takes
// whatever width is left.
QTableWidget* table(QWidget* parent, const QStringList& heads)
{
    auto* g = new ui::DataView<QTableWidget>(parent);
    g->setColumnCount(int(heads.size()));
    g->setHorizontalHeaderLabels(heads);
    g->verticalHeader()->hide();
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    ui::SetFont(g, 10, false);
    return g;
}

// The rate cell's editor takes digits, the comma and the point only, as the grid's own keys.
class RateCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The validator is parented to the line edit, so it goes when the cell's editor is destroyed.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
        return w;
    }
};

}  // namespace

// ---- rates ---------------------------------------------------------------------------------------

RatePanel::RatePanel(LibraryForm* form) : QFrame(form), form_(form)
{
    // Positions and sizes are in twips, converted by placeTwips.
    frame(this);
    ui::PopupForm::placeTwips(this, 0, 0, 6600, 5400);
    auto* t = title(this, QStringLiteral("Rate Based on Room Editor  "));
    ui::PopupForm::placeTwips(t, 120, 60, 5000, 400);
    caption_ = title(this, QString());
    ui::SetFont(caption_, 10, true);
    ui::PopupForm::placeTwips(caption_, 120, 480, 6300, 360);
    grid_ = table(this, {QStringLiteral("Room Type "), QStringLiteral("Rate ")});
    ui::PopupForm::placeTwips(grid_, 120, 900, 5520, 4320);
    grid_->setColumnWidth(0, ui::Px(3000));
    // Key presses reach eventFilter before the grid sees them; that is where Enter moves between
    // cells and characters are filtered.
    grid_->installEventFilter(this);
    // Only the Rate column gets the digit-only editor; the room column is never made editable.
    grid_->setItemDelegateForColumn(1, new RateCellDelegate(grid_));
    auto* save = new QToolButton(this);
    save->setIcon(ui::ThemeIcon(QStringLiteral("document-save")));
    save->setToolTip(QStringLiteral("Update Rates..."));
    // With no focus of its own, the button leaves the keyboard in the grid.
    save->setFocusPolicy(Qt::NoFocus);
    ui::PopupForm::placeTwips(save, 5820, 900, 600, 600);
    connect(save, &QToolButton::clicked, this, &RatePanel::save);
    hide();
}

// Reads the item's rate lines through the editor and puts one row per room type into the grid,
// with the rate formatted as money. A failed read and an empty list each show a message and return
// false before the panel is shown, so the caller's list stays as it was.
bool RatePanel::open(ProcedureEditor& editor, const db::Row& item, bool readOnly)
{
    // These are kept for save(): the editor to store through, the item's code and whether typing
    // is allowed.
    editor_ = &editor;
    code_ = item.text(QStringLiteral("code"));
    readOnly_ = readOnly;
    auto lines = editor.PutRateDatas(code_);
    if (!lines) {
        ui::ShowShortMessage(lines.error(), 1, 1);
        return false;
    }
    if (lines->empty()) {
        ui::ShowShortMessage(kCrLf + QStringLiteral("Room Type should be set up first before Rates can be updated."), 1, 1);
        return false;
    }
    // lines_ keeps the rows in grid order; save() reads grid row r back against lines_[r].
    lines_ = lines.value();
    caption_->setText(item.text(QStringLiteral("description")));
    grid_->setRowCount(int(lines_.size()));
    for (int r = 0; r < int(lines_.size()); ++r) {
        auto* room = new QTableWidgetItem(lines_[size_t(r)].roomDesc);
        room->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid_->setItem(r, 0, room);
        auto* rate = new QTableWidgetItem(money::Format(lines_[size_t(r)].rate));
        rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // When readOnly is set, a rate can be selected but not typed into.
        rate->setFlags(readOnly ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        grid_->setItem(r, 1, rate);
    }
    show();
    raise();
    // At least one line exists here, so row 0 is there to start on.
    grid_->setCurrentCell(0, 1);
    grid_->setFocus();
    return true;
}

void RatePanel::save()
{
    // Does nothing while the panel is hidden, or before open() has supplied an editor.
    if (isHidden() || !editor_)
        return;
    if (readOnly_) {  // package prices come from the package maker
        hide();
        form_->panelClosed();
        return;
    }
    grid_->setCurrentItem(nullptr);  // commits a pending cell edit
    // A row whose rate cell has no item contributes an empty text, which keeps typed aligned with
    // lines_.
    QStringList typed;
    for (int r = 0; r < int(lines_.size()); ++r)
        typed << (grid_->item(r, 1) ? grid_->item(r, 1)->text() : QString());
    // A text that is no amount stops the save: it never counts as 0, which would take the
    // room type's rate away.
    const Result<std::vector<RateLine>> rates = ReadTypedRates(lines_, typed);
    if (!rates) {
        ui::ShowShortMessage(kCrLf + rates.error(), 1, 1);
        grid_->setFocus();
        return;
    }
    // lines_ takes the parsed amounts before SaveRates runs; if the store fails, the panel stays
    // open with the grid as typed.
    lines_ = rates.value();
    if (auto done = editor_->SaveRates(code_, lines_); !done) {
        ui::ShowShortMessage(done.error(), 1, 1);
        return;
    }
    hide();
    form_->panelClosed();
}

// Enter in the room column moves to that row's rate. In the rate column it moves to the next row's
// rate and wraps after the last: with 3 rows, Enter on row 2 goes to row 0.
bool RatePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int row = grid_->currentRow();
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (grid_->currentColumn() == 0)
                grid_->setCurrentCell(row, 1);
            else
                grid_->setCurrentCell(row + 1 < grid_->rowCount() ? row + 1 : 0, 1);
            // The key is consumed, so the grid's own Enter handling never runs.
            return true;
        }
        // Only digits, the comma, the point and Backspace go into a rate.
        const QString t = e->text();
        // This catches only keys that reach the grid itself; an open cell editor is a separate
        // widget, checked by the validator. Any other printable character is swallowed before it
        // can start an edit. Backspace and the arrow keys carry no printable text and pass on.
        if (grid_->currentColumn() == 1 && !t.isEmpty() && t.at(0).isPrint() &&
            !(t.at(0).isDigit() || t.at(0) == QLatin1Char('.') || t.at(0) == QLatin1Char(',')))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ---- account code ------------------------------------------------------------------------------------

AccountPanel::AccountPanel(LibraryForm* form) : QFrame(form), form_(form)
{
    frame(this);
    ui::PopupForm::placeTwips(this, 0, 0, 7200, 5700);
    auto* t = title(this, QStringLiteral("Update FS Code  "));
    ui::PopupForm::placeTwips(t, 120, 60, 5000, 400);
    text_ = new QLineEdit(this);
    ui::SetFont(text_, 10, true);
    ui::PopupForm::placeTwips(text_, 120, 540, 6960, 380);
    // The search field's keys also go through eventFilter, so arrows and paging move the grid's
    // highlight while the caret stays in the text.
    text_->installEventFilter(this);
    // textEdited fires only on what the user types, so the clear() in open() does not trigger a
    // second fill.
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& typed) { fill(typed); });
    grid_ = table(this, {QStringLiteral(" Account Title"), QStringLiteral("Account Code")});
    // The grid is for choosing only: cells are never edited, and whole rows are selected.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setColumnWidth(0, ui::Px(5000));
    ui::PopupForm::placeTwips(grid_, 120, 1020, 6960, 4560);
    grid_->installEventFilter(this);
    // A double-click chooses the current row, as Enter does.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    hide();
}

// Lists the accounts the editor returns for the typed text. A failed read leaves the grid empty
// and shows no message. Row 0 is selected whenever there are matches, so Enter has a target.
void AccountPanel::fill(const QString& typed)
{
    if (!editor_)
        return;
    auto accounts = editor_->Accounts(typed);
    grid_->setRowCount(0);
    if (!accounts)
        return;
    grid_->setRowCount(int(accounts->size()));
    for (int r = 0; r < int(accounts->size()); ++r) {
        grid_->setItem(r, 0, new QTableWidgetItem(accounts.value()[size_t(r)].description));
        grid_->setItem(r, 1, new QTableWidgetItem(accounts.value()[size_t(r)].code));
    }
    if (grid_->rowCount() > 0)
        grid_->selectRow(0);
}

// Lists every account with an empty search, then highlights the one the item already has; when
// none matches, row 0 stays highlighted. A failed read also leaves the grid empty, so it too ends
// in the empty-library message and false.
bool AccountPanel::open(ProcedureEditor& editor, const db::Row& item)
{
    editor_ = &editor;
    code_ = item.text(QStringLiteral("code"));
    text_->clear();
    fill(QString());
    if (grid_->rowCount() == 0) {
        ui::ShowShortMessage(kCrLf + kCrLf + QStringLiteral("FS Code Library is empty. Please check Library."), 1, 1);
        return false;
    }
    const QString current = item.text(QStringLiteral("fscode"));
    int at = 0;
    // If a code appears twice, the last row with it is highlighted.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 1)->text() == current)
            at = r;
    grid_->selectRow(at);
    show();
    raise();
    text_->setFocus();
    return true;
}

// Stores the highlighted row's code as the item's account. On success the panel hides, and the
// form reloads its list and returns to the item by its code; on failure the panel stays open with
// the message.
void AccountPanel::choose()
{
    const int r = grid_->currentRow();
    if (r < 0 || !editor_)
        return;
    if (auto done = editor_->SetAccount(code_, grid_->item(r, 1)->text()); !done) {
        ui::ShowShortMessage(done.error(), 1, 1);
        return;
    }
    hide();
    const QString code = code_;
    form_->panelClosed();
    form_->ShowRecords();
    form_->moveToCode(code);
}

bool AccountPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == text_ || watched == grid_) && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int n = grid_->rowCount();
        int r = grid_->currentRow();
        // Rows per page is the viewport height over the height of row 0: for example 300 px / 20
        // px gives 15. Both qMax guards keep the page at least 1 when the row height is 0.
        const int page = qMax(1, grid_->viewport()->height() / qMax(1, grid_->rowHeight(0)));
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no rows, Enter is swallowed without choosing.
            if (n > 0)
                choose();
            return true;
        case Qt::Key_Down: r = qMin(n - 1, r + 1); break;
        case Qt::Key_Up: r = qMax(0, r - 1); break;
        // Ctrl+PageDown and Ctrl+PageUp jump to the last and first rows.
        case Qt::Key_PageDown: r = (e->modifiers() & Qt::ControlModifier) ? n - 1 : qMin(n - 1, r + page); break;
        case Qt::Key_PageUp: r = (e->modifiers() & Qt::ControlModifier) ? 0 : qMax(0, r - page); break;
        // Any other key goes on unchanged; in the search field that is how it gets typed.
        default: return QFrame::eventFilter(watched, event);
        }
        if (n > 0)
            grid_->selectRow(r);
        // Focus goes back to the search field even when the key came to the grid, so the next
        // character continues the search.
        text_->setFocus();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::central::library
