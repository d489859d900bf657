#include "ratepanel.h"

#include "panellook.h"

#include "framework/helpers.h"
#include "framework/ui/dataview.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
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
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
        return w;
    }
};

}  // namespace

RatePanel::RatePanel(QWidget* parent) : QFrame(parent)
{
    RaisePanel(this);
    ui::PopupForm::placeTwips(this, 0, 0, 6600, 5400);
    auto* t = PanelTitle(this, QStringLiteral("Rate Based on Room Editor  "));
    ui::PopupForm::placeTwips(t, 120, 60, 5000, 400);
    caption_ = PanelTitle(this, QString());
    ui::SetFont(caption_, 10, true);
    ui::PopupForm::placeTwips(caption_, 120, 480, 6300, 360);
    grid_ = table(this, {QStringLiteral("Room Type "), QStringLiteral("Rate ")});
    ui::PopupForm::placeTwips(grid_, 120, 900, 5520, 4320);
    grid_->setColumnWidth(0, ui::Px(3000));
    grid_->installEventFilter(this);
    grid_->setItemDelegateForColumn(1, new RateCellDelegate(grid_));
    auto* save = new QToolButton(this);
    save->setIcon(ui::ThemeIcon(QStringLiteral("document-save")));
    save->setToolTip(QStringLiteral("Update Rates..."));
    save->setFocusPolicy(Qt::NoFocus);
    ui::PopupForm::placeTwips(save, 5820, 900, 600, 600);
    connect(save, &QToolButton::clicked, this, &RatePanel::save);
    hide();
}

bool RatePanel::open(ProcedureEditor& editor, const db::Row& item, bool readOnly)
{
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
    lines_ = lines.value();
    caption_->setText(item.text(QStringLiteral("description")));
    grid_->setRowCount(int(lines_.size()));
    for (int r = 0; r < int(lines_.size()); ++r) {
        auto* room = new QTableWidgetItem(lines_[size_t(r)].roomDesc);
        room->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid_->setItem(r, 0, room);
        auto* rate = new QTableWidgetItem(money::Format(lines_[size_t(r)].rate));
        rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rate->setFlags(readOnly ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        grid_->setItem(r, 1, rate);
    }
    show();
    raise();
    grid_->setCurrentCell(0, 1);
    grid_->setFocus();
    return true;
}

void RatePanel::save()
{
    if (isHidden() || !editor_)
        return;
    if (readOnly_) {  // package prices come from the package maker
        hide();
        emit closed();
        return;
    }
    grid_->setCurrentItem(nullptr);  // commits a pending cell edit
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
    lines_ = rates.value();
    if (auto done = editor_->SaveRates(code_, lines_); !done) {
        ui::ShowShortMessage(done.error(), 1, 1);
        return;
    }
    hide();
    emit closed();
}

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
            return true;
        }
        // Only digits, the comma, the point and Backspace go into a rate.
        const QString t = e->text();
        if (grid_->currentColumn() == 1 && !t.isEmpty() && t.at(0).isPrint() &&
            !(t.at(0).isDigit() || t.at(0) == QLatin1Char('.') || t.at(0) == QLatin1Char(',')))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::central::library
