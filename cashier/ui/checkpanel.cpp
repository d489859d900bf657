/*
 * Lays out the check payment popup with its bank, number and date fields and its confirm and
 * cancel buttons, and hands their text back through check() as a CheckData. reset() should come
 * before open(): it fills the date field from the sale date and keeps saleDate_ for later parsing.
 * panelKey handles F2, and fieldKey handles Enter and the arrows. The date field's own filter
 * shows a short form of the date while it has focus and a long form otherwise.
 */
#include "checkpanel.h"

#include "cashier/core/payment.h"
#include "framework/ui/popupform.h"
#include "platform/dates.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

CheckPanel::CheckPanel(QWidget* parent) : SalePanel("CheckPanel", parent)
{
    PopupForm::placeTwips(this, 0, 0, 7800, 3600);
    label(this, QStringLiteral("&Bank Name"), 240, 240, 2400, 400)->setBuddy(
        bank_ = field(this, "CheckText", 0, 50, 2760, 200, 4800, 440));
    label(this, QStringLiteral("&Check Number"), 240, 800, 2400, 400)->setBuddy(
        number_ = field(this, "CheckText", 1, 20, 2760, 760, 4800, 440));
    label(this, QStringLiteral("Check &Date"), 240, 1360, 2400, 400)->setBuddy(
        date_ = field(this, "CheckText", 2, 20, 2760, 1320, 4800, 440));
    confirm_ = button(this, "CheckButt", 0, QStringLiteral("CONFIRM = F2"), 240, 2640, 3600);
    cancel_ = button(this, "CheckButt", 1, QStringLiteral("CANCEL = ESC"), 3960, 2640, 3600);
    confirm_->setFocusPolicy(Qt::StrongFocus);
    watch(bank_);
    watch(number_);
    // Filtered by this panel so that eventFilter sees the date field's focus changes.
    date_->installEventFilter(this);
    connect(confirm_, &QPushButton::clicked, this, &CheckPanel::confirmRequested);
    connect(cancel_, &QPushButton::clicked, this, &CheckPanel::cancelRequested);
}

void CheckPanel::reset(const QDate& saleDate)
{
    saleDate_ = saleDate;
    bank_->clear();
    number_->clear();
    // Shown in the long form; eventFilter switches it to the short form when the field takes
    // focus.
    date_->setText(dates::LongDate(saleDate));
}

void CheckPanel::open()
{
    raiseOpen();
    bank_->setFocus();
}

CheckData CheckPanel::check() const
{
    return CheckData{bank_->text(), number_->text(), date_->text()};
}

void CheckPanel::setDate(const QString& text)
{
    date_->setText(text);
}

void CheckPanel::cleanFields()
{
    clean(bank_);
    clean(number_);
}

void CheckPanel::focusBank()
{
    bank_->setFocus();
}

void CheckPanel::focusNumber()
{
    number_->setFocus();
}

bool CheckPanel::panelKey(int key)
{
    if (key != Qt::Key_F2)
        return false;
    emit confirmRequested();
    return true;
}

bool CheckPanel::fieldKey(QWidget* w, int key)
{
    // The focus order for Enter and the arrows; any other widget makes this return false,
    // reporting the key as not handled.
    QWidget* order[] = {bank_, number_, date_};
    int at = -1;
    for (int i = 0; i < 3; ++i)
        if (order[i] == w)
            at = i;
    if (at < 0)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        (at == 2 ? static_cast<QWidget*>(confirm_) : order[at + 1])->setFocus();
        return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        // Down adds 1 and Up adds 2 modulo 3, so Up steps back one place with wrap-around: Up on
        // the bank (0) gives 2, the date, and Down on the date gives 0.
        order[(at + (key == Qt::Key_Down ? 1 : 2)) % 3]->setFocus();
        return true;
    }
    return false;
}

bool CheckPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == date_ && event->type() == QEvent::FocusIn) {
        // Parsed against the sale date; text that gives no valid date is left as typed.
        const QDate d = CheckDateOf(date_->text(), saleDate_);
        if (d.isValid())
            date_->setText(dates::ShortDate(d));
        ui::HighlightField(date_, true, Qt::white, Qt::black);
    } else if (watched == date_ && event->type() == QEvent::FocusOut) {
        ui::HighlightField(date_, false, Qt::white, Qt::black);
        const QDate d = CheckDateOf(date_->text(), saleDate_);
        if (d.isValid())
            date_->setText(dates::LongDate(d));
    }
    // The event is never consumed here, so the field still gets its normal focus handling.
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
