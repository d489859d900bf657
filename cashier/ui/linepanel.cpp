/*
 * Builds and drives the popup that edits one basket line's quantity or cash price. It holds an
 * entry with a clickable caption that steps its value, a mode label, the line's details and, in
 * price mode, a room chooser. open sets the mode and fills the entry from the line; the caller
 * reads priceMode, entryText and roomCode when applyRequested, cancelRequested or roomChosen
 * arrive. setRooms belongs before open, since open shows the chooser only when a room is already
 * current.
 */
#include "linepanel.h"

#include "cashier/core/saleentry.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

LinePanel::LinePanel(QWidget* parent) : SalePanel("QTYPanel", parent)
{
    PopupForm::placeTwips(this, 0, 0, 7800, 5400);
    info_ = label(this, QString(), 240, 120, 7320, 2640, 10, false);
    ui::SetName(info_, "QTYLab");
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clickLabel_ = label(this, QString(), 240, 2880, 4200, 400, 10);
    ui::SetName(clickLabel_, "Label2", 1);
    clickLabel_->setAutoFillBackground(true);
    clickLabel_->setCursor(Qt::PointingHandCursor);
    clickLabel_->installEventFilter(this);
    mode_ = label(this, QStringLiteral("QTY"), 4560, 2840, 3000, 480, 16);
    ui::SetName(mode_, "Label4");
    mode_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry_ = field(this, "QTYText", -1, 12, 240, 3360, 7320, 520);
    // The caption's & mnemonic (Alt+E) sends the focus to the entry through this buddy.
    clickLabel_->setBuddy(entry_);
    entry_->setAlignment(Qt::AlignRight);
    roomLabel_ = label(this, QStringLiteral("Select Room Type-->"), 240, 4000, 2600, 400, 9);
    ui::SetName(roomLabel_, "Label5");
    rooms_ = new QComboBox(this);
    ui::SetName(rooms_, "RoomCombo");
    PopupForm::placeTwips(rooms_, 2880, 3960, 4680, 400);
    apply_ = button(this, "QTYButt", 0, QStringLiteral("APPLY CHANGES = ENTER"), 240, 4560, 3600);
    cancel_ = button(this, "QTYButt", 1, QStringLiteral("CANCEL = ESC"), 3960, 4560, 3600);
    watch(entry_);
    connect(apply_, &QPushButton::clicked, this, &LinePanel::applyRequested);
    connect(cancel_, &QPushButton::clicked, this, &LinePanel::cancelRequested);
    // activated comes from a user's choice only, so the setCurrentIndex call in setRooms raises no
    // roomChosen.
    connect(rooms_, &QComboBox::activated, this, [this] { emit roomChosen(roomCode()); });
}

void LinePanel::setRooms(const std::vector<RoomChoice>& rooms, int current)
{
    for (const RoomChoice& r : rooms)
        rooms_->addItem(r.text);
    rooms_->setCurrentIndex(current);
}

void LinePanel::open(bool priceMode, const BasketLine& line, const QString& info)
{
    priceMode_ = priceMode;
    // Kept for stepEntry, which reads the line's kind from it.
    lineCode_ = line.code;
    ui::SetColors(clickLabel_, ui::Bgr(priceMode ? 0xC0 : 0x808000), Qt::white);
    clickLabel_->setText(priceMode ? QStringLiteral("&Enter New Cash Price Here (++)...")
                                   : QStringLiteral("&Enter New QTY Here (++)..."));
    mode_->setText(priceMode ? QStringLiteral("PRICE") : QStringLiteral("QTY"));
    entry_->setText(priceMode ? f2(money::ToDouble(line.price)) : f2(line.qty));
    // Laboratory and radiology lines are whole units: their quantity is changed by clicks only.
    entry_->setReadOnly(!priceMode && KindOfCode(line.code) != 3);
    info_->setText(info);
    // The chooser and its caption both show only for a price, and only when setRooms has left a
    // room current.
    const bool rooms = priceMode && rooms_->currentIndex() >= 0;
    rooms_->setVisible(rooms);
    roomLabel_->setVisible(rooms);
    raiseOpen();
}

bool LinePanel::roomsShown() const
{
    // isHidden reports the flag that open set even while the panel itself is closed, when
    // isVisible would be false.
    return !rooms_->isHidden();
}

QString LinePanel::roomCode() const
{
    return RoomCodeOfChoice(rooms_->currentText());
}

QString LinePanel::entryText() const
{
    return entry_->text();
}

void LinePanel::setEntry(const QString& text)
{
    entry_->setText(text);
}

void LinePanel::focusEntry()
{
    entry_->setFocus();
    highlight(entry_);
}

// The caption over the entry: a left click adds one, a right click ten, with Ctrl they take
// away; a radiology line's quantity stays.
void LinePanel::stepEntry(Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // An empty code means no line has been opened yet.
    if (lineCode_.isEmpty() || KindOfCode(lineCode_) == 2)
        return;
    const TypedAmount a = ParseTypedAmount(entry_->text());
    // Text that does not read as an amount is left unchanged.
    if (!a.value)
        return;
    double v = money::ToDouble(*a.value);
    const double step = button == Qt::LeftButton ? 1 : 10;
    // With Shift held the click changes nothing.
    if (mods & Qt::ShiftModifier)
        return;
    // Example: 2.50 becomes 3.50 on a left click and 1.50 with Ctrl; Ctrl with the right button
    // gives 0 rather than -7.50.
    v += (mods & Qt::ControlModifier) ? -step : step;
    entry_->setText(f2(std::max(0.0, v)));
    entry_->setFocus();
}

bool LinePanel::fieldKey(QWidget* w, int key)
{
    if (w == entry_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit applyRequested();
        return true;
    }
    return false;
}

bool LinePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == clickLabel_ && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        stepEntry(m->button(), m->modifiers());
        return true;
    }
    // Keys that AmountKey refuses are swallowed whether or not the entry is read-only.
    if (watched == entry_ && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
