#include "accountpanel.h"

#include "panellook.h"

#include "framework/helpers.h"
#include "framework/ui/dataview.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace tarn::central::library {

namespace {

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
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& typed) { fill(typed); });
    grid_ = table(this, {QStringLiteral(" Account Title"), QStringLiteral("Account Code")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setColumnWidth(0, ui::Px(5000));
    ui::PopupForm::placeTwips(grid_, 120, 1020, 6960, 4560);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    hide();
}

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
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 1)->text() == current)
            at = r;
    grid_->selectRow(at);
    show();
    raise();
    text_->setFocus();
    return true;
}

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
    emit chosen(code_);
}

bool AccountPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == text_ || watched == grid_) && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int n = grid_->rowCount();
        int r = grid_->currentRow();
        const int page = qMax(1, grid_->viewport()->height() / qMax(1, grid_->rowHeight(0)));
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (n > 0)
                choose();
            return true;
        case Qt::Key_Down: r = qMin(n - 1, r + 1); break;
        case Qt::Key_Up: r = qMax(0, r - 1); break;
        case Qt::Key_PageDown: r = (e->modifiers() & Qt::ControlModifier) ? n - 1 : qMin(n - 1, r + page); break;
        case Qt::Key_PageUp: r = (e->modifiers() & Qt::ControlModifier) ? 0 : qMax(0, r - page); break;
        default: return QFrame::eventFilter(watched, event);
        }
        if (n > 0)
            grid_->selectRow(r);
        text_->setFocus();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::central::library
