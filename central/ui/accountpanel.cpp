/*
 * A chooser for an item's account: a text box above a grid of accounts. Typing narrows the grid
 * through the editor's Accounts, and Enter or a double click stores the highlighted account
 * through SetAccount. open must run first, since it sets the editor, the item and its as-shown
 * mark that choose and keepChoice rely on. When a store is refused because the item changed at
 * another workstation, keepChoice stays on the item as it is now; when the item went, the panel
 * closes. The event filter takes the keys of both the box and the grid, so focus stays in the box.
 */
#include "accountpanel.h"

#include "panellook.h"
#include "textgridmodel.h"

#include "framework/helpers.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tarn::central::library {

namespace {

// Column 1 holds the account code: choose stores it, and open matches it against the item's
// fscode.
const QStringList kAccountCaptions = {QStringLiteral(" Account Title"), QStringLiteral("Account Code")};

}  // namespace

AccountPanel::AccountPanel(QWidget* parent) : QFrame(parent)
{
    RaisePanel(this);
    ui::PopupForm::placeTwips(this, 0, 0, 7200, 5700);
    auto* t = PanelTitle(this, QStringLiteral("Update FS Code  "));
    ui::PopupForm::placeTwips(t, 120, 60, 5000, 400);
    text_ = new QLineEdit(this);
    ui::SetFont(text_, 10, true);
    ui::PopupForm::placeTwips(text_, 120, 540, 6960, 380);
    text_->installEventFilter(this);
    // textEdited fires only on the user's typing, not on the clear() in open, so open calls fill
    // itself.
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& typed) { fill(typed); });
    model_ = new TextGridModel(this);
    model_->fill(kAccountCaptions, {}, {}, {});
    grid_ = PanelGrid(this, model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setColumnWidth(0, ui::Px(5000));
    ui::PopupForm::placeTwips(grid_, 120, 1020, 6960, 4560);
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] { choose(); });
    hide();
}

void AccountPanel::fill(const QString& typed)
{
    // Before the first open there is no editor, so the grid keeps its empty fill.
    if (!editor_)
        return;
    auto accounts = editor_->Accounts(typed);
    std::vector<QStringList> rows;
    // A failed read leaves the grid with captions only, with no message.
    if (accounts)
        for (const AccountChoice& a : accounts.value())
            rows.push_back({a.description, a.code});
    model_->fill(kAccountCaptions, std::move(rows), {}, {});
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
}

bool AccountPanel::open(ProcedureEditor& editor, const db::Row& item, const db::AsShown& shown)
{
    editor_ = &editor;
    code_ = item.text(QStringLiteral("code"));
    item_ = item;
    shown_ = shown;
    text_->clear();
    fill(QString());
    // Checked on the unnarrowed list, so an empty grid means the whole library is empty.
    if (model_->rowCount() == 0) {
        ui::ShowShortMessage(kCrLf + kCrLf + QStringLiteral("FS Code Library is empty. Please check Library."), 1, 1);
        return false;
    }
    const QString current = item.text(QStringLiteral("fscode"));
    // The last row whose code equals the current fscode wins. For example, fscode "B" over rows A,
    // B, C gives at = 1; with no match it stays 0.
    int at = 0;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->text(r, 1) == current)
            at = r;
    grid_->selectRow(at);
    show();
    raise();
    text_->setFocus();
    return true;
}

void AccountPanel::choose()
{
    const int r = grid_->currentIndex().row();
    // Nothing to store when no row is current or the panel was never opened.
    if (r < 0 || !editor_)
        return;
    const QString account = model_->text(r, 1);
    if (auto done = editor_->SetAccount(item_, shown_, account); !done) {
        // Only a refusal caused by a change elsewhere keeps the choice; any other failure is just
        // shown.
        if (ItemStale(*editor_, item_, shown_.mark(), shown_.columns()))
            keepChoice(r, done.error());
        else
            ui::ShowShortMessage(done.error(), 1, 1);
        return;
    }
    hide();
    emit chosen(code_);
}

void AccountPanel::keepChoice(int row, const QString& refusal)
{
    const QString chosen = model_->text(row, 0) + QStringLiteral(" - ") + model_->text(row, 1);
    const Result<std::optional<db::Row>> now = editor_->rowNow(shown_);
    if (!now) {
        ui::ShowShortMessage(refusal + QStringLiteral("\n") + now.error(), 1, 1);
        return;
    }
    if (!now.value()) {
        hide();
        emit itemStale(code_);
        ui::OfferKeptText(refusal, QStringLiteral("Account chosen: ") + chosen, parentWidget());
        return;
    }
    // The item as it is now; the account chosen stays highlighted, marked where the item's
    // account is now another, for Enter to store.
    item_ = *now.value();
    const Result<RowNow> again = editor_->readAgain(item_, shown_.mark(), shown_.columns());
    // If the read fails, shown_ becomes an empty AsShown.
    shown_ = again ? again->shown : db::AsShown();
    model_->keep(row, 1, model_->text(row, 1), item_.text(QStringLiteral("fscode")));
    grid_->selectRow(row);
    text_->setFocus();
    ui::ShowShortMessage(refusal + QStringLiteral("\n") + ui::KeptInputSentence(), 1, 1);
}

bool AccountPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == text_ || watched == grid_) && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int n = model_->rowCount();
        int r = grid_->currentIndex().row();
        // The number of rows the viewport shows, at least 1. For example, a 200 px viewport with
        // 20 px rows gives 10.
        const int page = qMax(1, grid_->viewport()->height() / qMax(1, grid_->rowHeight(0)));
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (n > 0)
                choose();
            // Enter is taken even on an empty grid, so it never reaches the frame.
            return true;
        // On an empty grid r becomes -1 here, but the n > 0 check below then skips the selection.
        case Qt::Key_Down: r = qMin(n - 1, r + 1); break;
        case Qt::Key_Up: r = qMax(0, r - 1); break;
        case Qt::Key_PageDown: r = (e->modifiers() & Qt::ControlModifier) ? n - 1 : qMin(n - 1, r + page); break;
        case Qt::Key_PageUp: r = (e->modifiers() & Qt::ControlModifier) ? 0 : qMax(0, r - page); break;
        default: return QFrame::eventFilter(watched, event);
        }
        if (n > 0)
            grid_->selectRow(r);
        // Focus goes back to the box, so typing keeps narrowing the list.
        text_->setFocus();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::central::library
