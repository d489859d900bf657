/*
 * Shows a list of strings in a pop-up panel and reports the row the cashier takes through chosen,
 * whether by double-click, Enter or the row's own button; losing the focus hides the panel and
 * reports dismissed. Typed letters build an upper-case search text that replaces the caption while
 * it is not empty, and PickListMatch moves the current row to the row it finds. open must run
 * before each use: it loads the values, clears the search and selects the first row.
 */
#include "picklistpanel.h"

#include "cashier/core/payment.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

PickListPanel::PickListPanel(QWidget* parent) : SalePanel("PopPanel2", parent)
{
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    caption_ = label(this, QString(), 120, 60, 7560, 400, 11);
    list_ = new QListView(this);
    ui::SetName(list_, "PopGrid");
    list_->setModel(&model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PopupForm::placeTwips(list_, 120, 520, 7560, 4760);
    list_->installEventFilter(this);
    connect(list_, &QListView::doubleClicked, this, [this] { emit chosen(currentValue()); });
    // Each row's button chooses it as well; a click beside it only picks the row.
    auto* buttons =
        new ui::CellButtonDelegate(list_, [](const QModelIndex&) { return ui::CellButtonDelegate::Button::Push; });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this](const QModelIndex& i) { emit chosen(i.data().toString()); });
}

void PickListPanel::open(const QString& cap, const QStringList& values)
{
    model_.setStringList(values);
    searchText_.clear();
    listCaption_ = cap;
    caption_->setText(cap);
    // On an empty list this index is invalid, so currentValue gives an empty string until rows are
    // loaded.
    list_->setCurrentIndex(model_.index(0, 0));
    raiseOpen();
    list_->setFocus();
}

QString PickListPanel::caption() const
{
    return caption_->text();
}

QString PickListPanel::currentValue() const
{
    const QModelIndex i = list_->currentIndex();
    return i.isValid() ? i.data().toString() : QString();
}

bool PickListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The isVisible test means that a focus loss caused by hiding the panel itself cannot emit
    // dismissed a second time.
    if (watched == list_ && event->type() == QEvent::FocusOut && isVisible()) {
        hide();
        emit dismissed();
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit chosen(currentValue());
            return true;
        }
        bool typed = false;
        if (key == Qt::Key_Backspace) {
            searchText_.chop(1);
            typed = true;
        } else if (key == Qt::Key_Delete) {
            searchText_.clear();
            typed = true;
        } else if (k->text().size() == 1 && k->text()[0].isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
            searchText_ += k->text().toUpper();
            typed = true;
        }
        if (typed) {
            caption_->setText(searchText_.isEmpty() ? listCaption_ : searchText_);
            // A negative index leaves the current row where it was, while the caption still shows
            // what was typed.
            const int at = PickListMatch(model_.stringList(), searchText_);
            if (at >= 0)
                list_->setCurrentIndex(model_.index(at, 0));
            // The typing keys are consumed here, so the list view's own keyboard search never
            // moves the row as well.
            return true;
        }
    }
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
