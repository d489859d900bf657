/*
 * Builds the payment screen of a sale and wires it to its owner only through signals and setters.
 * The owner fills it with setNet, setPayer, showTender and the option setters. The user's actions
 * come back as payRequested, pickRequested, tenderLeft and the toggle signals; the panel itself
 * never takes a payment. Keys reach it twice over: panelKey handles the pay shortcuts, fieldKey
 * moves among the four fields, and eventFilter handles mouse picks and limits typing in the
 * tendered field. A 100 ms timer makes the change amount flash until clearChange or stopFlash ends
 * it.
 */
#include "paymentpanel.h"

#include "cashier/core/saleentry.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace tarn::cashier {

using namespace panelparts;
using ui::PopupForm;

namespace {

// The change label's resting foreground. The flash timer compares against it to choose the next
// colour, so any other foreground is followed by this one.
const QColor kChangeColour = ui::Bgr(0x80C0FF);

}  // namespace

PaymentPanel::PaymentPanel(QWidget* parent) : SalePanel("PayPanel", parent)
{
    // All positions are in twips. l is the left margin, cw the caption width, fl the left edge of
    // the fields and fw their width.
    PopupForm::placeTwips(this, 0, 0, 11400, 7800);
    const long l = 240, cw = 3300, fl = 3600, fw = 7560;
    QLabel* nameCaption = label(this, QStringLiteral("&Customer Name"), l, 240, cw, 400);
    customer_ = field(this, "PayText", 1, 100, fl, 200, fw);
    nameCaption->setBuddy(customer_);
    customer_->setReadOnly(true);
    // The doctor and agent fields are 420 twips narrower, which leaves room for the 400-twip pick
    // arrow at fl + fw - 400 with a 20-twip gap.
    label(this, QStringLiteral("R&equesting Doctor / Company"), l, 760, cw, 400, 9)->setBuddy(
        doctor_ = field(this, "PayText", 2, 100, fl, 720, fw - 420));
    label(this, QStringLiteral("Referrer / &Agent"), l, 1280, cw, 400)->setBuddy(
        agent_ = field(this, "PayText", 3, 100, fl, 1240, fw - 420));
    // Arrow 0 sits beside the doctor field (top 720) and arrow 1 beside the agent field (top
    // 1240). eventFilter turns a press on arrow i into pickRequested(i + 2), the same numbers the
    // doctor and agent fields carry.
    for (int i = 0; i < 2; ++i) {
        pickArrow_[i] = label(this, QStringLiteral("\u25BC"), fl + fw - 400, 720 + i * 520, 400, 400, 12);
        ui::SetName(pickArrow_[i], "ClikLab", i);
        pickArrow_[i]->setAlignment(Qt::AlignCenter);
        ui::SetColors(pickArrow_[i], ui::Bgr(0xC0), Qt::white);
        pickArrow_[i]->setCursor(Qt::PointingHandCursor);
        pickArrow_[i]->installEventFilter(this);
    }
    label(this, QStringLiteral("Net Amount Due"), l, 1900, cw, 500, 12);
    net_ = label(this, QString(), fl, 1860, fw, 560, 20);
    ui::SetName(net_, "NetLab2");
    net_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tenderedCaption_ = label(this, QStringLiteral("&Tendered Amount"), l, 2520, cw, 500, 12);
    tendered_ = field(this, "PayText", 0, 15, fl, 2480, fw, 560);
    tenderedCaption_->setBuddy(tendered_);
    tendered_->setAlignment(Qt::AlignRight);
    ui::SetFont(tendered_, 18, true);
    changeCaption_ = label(this, QStringLiteral("Change Due to Customer"), l, 3160, cw, 500, 11);
    change_ = label(this, QStringLiteral("0.00"), fl, 3120, fw, 560, 20);
    ui::SetName(change_, "ChangeLab");
    change_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::SetColors(change_, QColor(), kChangeColour);
    // While running, each tick swaps the change foreground between red and kChangeColour.
    // showTender starts it; stopFlash stops it and restores the resting colour.
    flash_ = new QTimer(this);
    flash_->setObjectName(QStringLiteral("Timer3"));
    flash_->setInterval(100);
    connect(flash_, &QTimer::timeout, this, [this] {
        const bool red = ui::ForeColor(change_) == kChangeColour;
        ui::SetColors(change_, QColor(), red ? QColor(Qt::red) : kChangeColour);
    });
    manual_ = new QCheckBox(QStringLiteral("&Manually Input O.R.#"), this);
    twice_ = new QCheckBox(QStringLiteral("Print &2x"), this);
    hideRate_ = new QCheckBox(QStringLiteral("&Hide Rate"), this);
    regular_ = new QRadioButton(QStringLiteral("&Regular Sales Discount"), this);
    senior_ = new QRadioButton(QStringLiteral("&Senior Citizen Discount"), this);
    ui::SetName(manual_, "ManCheck");
    ui::SetName(twice_, "PrintCheckz");
    ui::SetName(hideRate_, "RateCheck");
    ui::SetName(regular_, "DiscOption", 0);
    ui::SetName(senior_, "DiscOption", 1);
    PopupForm::placeTwips(manual_, l, 3900, 3400, 360);
    PopupForm::placeTwips(twice_, l + 3500, 3900, 2000, 360);
    PopupForm::placeTwips(hideRate_, l + 5600, 3900, 2000, 360);
    PopupForm::placeTwips(regular_, l, 4340, 3400, 360);
    PopupForm::placeTwips(senior_, l + 3500, 4340, 3600, 360);
    for (QWidget* w : std::initializer_list<QWidget*>{manual_, twice_, hideRate_, regular_, senior_}) {
        ui::SetColors(w, QColor(), Qt::white);
        // The caption reads white on the panel, but the mark inside the white box or circle
        // is drawn in the text colour: kept dark, the chosen discount account shows.
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, Qt::black);
        w->setPalette(pal);
        // None of the options ever takes keyboard focus, so Enter, Up and Down keep moving only
        // among the fields and buttons.
        w->setFocusPolicy(Qt::NoFocus);
    }
    checker_ = clickLabel(this, QString(), l + 7800, 3900, 600, 600, 16);
    ui::SetName(checker_, "Checker2");
    checker_->setAlignment(Qt::AlignCenter);
    // Both left and right clicks only ask the owner to toggle the rate. The glyph changes only
    // when the owner calls setRateGlyph.
    connect(checker_, &ui::ClickLabel::clicked, this, &PaymentPanel::rateToggleRequested);
    connect(checker_, &ui::ClickLabel::rightClicked, this, &PaymentPanel::rateToggleRequested);
    connect(hideRate_, &QCheckBox::clicked, this, &PaymentPanel::hideRateToggled);
    connect(manual_, &QCheckBox::clicked, this, &PaymentPanel::manualSeriesToggled);
    connect(twice_, &QCheckBox::clicked, this, &PaymentPanel::printTwiceToggled);
    const char* caps[] = {"CASH = F2", "CREDIT CARD = F3", "CHECK = F4", "CHARGE = CTRL-F5", "CANCEL = ESC"};
    // Each slot is (11400 - 480) / 5 = 2184 twips, and each button is 60 twips narrower than its
    // slot. From l = 240 the fifth button ends at 11100.
    const long bw = (11400 - 480) / 5;
    for (int i = 0; i < 5; ++i) {
        pay_[i] = button(this, "PayButt", i, QString::fromLatin1(caps[i]), l + i * bw, 6800, bw - 60, 720);
        // The emitted index is the button's place in caps. Only the cancel button (index 4) has no
        // key in panelKey.
        connect(pay_[i], &QPushButton::clicked, this, [this, i] { emit payRequested(i); });
    }
    for (QLineEdit* e : {customer_, doctor_, agent_, tendered_})
        watch(e);
}

// The net amount also fills in the tendered field, so an exact payment needs no typing. Any change
// shown from a previous tender is zeroed and its flashing stopped.
void PaymentPanel::setNet(money::Cents net)
{
    net_->setText(money::Format(net));
    tendered_->setText(money::Format(net));
    clearChange();
}

namespace {
// A name the program puts in a field opens at its beginning, however long.
void showFromStart(QLineEdit* e, const QString& text)
{
    e->setText(text);
    ui::ShowFromStart(e);
}
}  // namespace

void PaymentPanel::setPayer(const Payer& payer)
{
    showFromStart(customer_, payer.customer);
    showFromStart(doctor_, payer.doctor);
    showFromStart(agent_, payer.agent);
}

void PaymentPanel::setCustomer(const QString& name)
{
    showFromStart(customer_, name);
}

// After a doctor is picked, focus moves on to the agent field.
void PaymentPanel::setDoctor(const QString& doctor)
{
    showFromStart(doctor_, doctor);
    agent_->setFocus();
}

void PaymentPanel::setAgent(const QString& agent)
{
    // After an agent is picked, focus moves on to the tendered field.
    showFromStart(agent_, agent);
    tendered_->setFocus();
}

void PaymentPanel::open()
{
    // Focus starts on the doctor field, since the customer field is read-only.
    raiseOpen();
    doctor_->setFocus();
}

void PaymentPanel::resetCaptions()
{
    changeCaption_->setText(QStringLiteral("Change Due to Customer"));
    // The caption is reset with its key: without the "&" Alt+T no longer reached the field.
    tenderedCaption_->setText(QStringLiteral("&Tendered Amount"));
}

Payer PaymentPanel::payer() const
{
    return Payer{customer_->text(), doctor_->text(), agent_->text()};
}

QString PaymentPanel::tenderedText() const
{
    return tendered_->text();
}

QString PaymentPanel::netText() const
{
    return net_->text();
}

QString PaymentPanel::changeText() const
{
    return change_->text();
}

void PaymentPanel::showTender(money::Cents tendered, money::Cents change, bool flash)
{
    tendered_->setText(money::Format(tendered));
    change_->setText(money::Format(change));
    if (flash)
        flash_->start();
}

void PaymentPanel::resetTender()
{
    clearChange();
    // Restores the tendered field to the net text exactly as setNet left it.
    tendered_->setText(net_->text());
}

void PaymentPanel::clearChange()
{
    change_->setText(QStringLiteral("0.00"));
    stopFlash();
}

void PaymentPanel::stopFlash()
{
    flash_->stop();
    ui::SetColors(change_, QColor(), kChangeColour);
}

void PaymentPanel::focusTendered(bool highlightIt)
{
    tendered_->setFocus();
    if (highlightIt)
        highlight(tendered_);
}

void PaymentPanel::focusField(int field)
{
    (field == 2 ? doctor_ : agent_)->setFocus();
}

void PaymentPanel::cleanFields()
{
    for (QLineEdit* e : {customer_, doctor_, agent_})
        clean(e);
}

bool PaymentPanel::seniorDiscount() const
{
    return senior_->isChecked();
}

void PaymentPanel::setSeniorDiscount(bool senior)
{
    (senior ? senior_ : regular_)->setChecked(true);
}

bool PaymentPanel::manualSeries() const
{
    return manual_->isChecked();
}

bool PaymentPanel::printTwice() const
{
    return twice_->isChecked();
}

void PaymentPanel::choosePrintTwice(bool twice)
{
    // This uses click() rather than setChecked so that clicked fires and the owner hears
    // printTwiceToggled. setOptions uses setChecked, which emits no clicked, so there the owner is
    // not told.
    if (twice_->isChecked() != twice)
        twice_->click();
}

bool PaymentPanel::hideRate() const
{
    return hideRate_->isChecked();
}

void PaymentPanel::setOptions(bool hideRate, bool manualSeries, bool printTwice)
{
    hideRate_->setChecked(hideRate);
    manual_->setChecked(manualSeries);
    twice_->setChecked(printTwice);
}

void PaymentPanel::setRateGlyph(const QString& glyph, const QString& tip)
{
    checker_->setText(glyph);
    checker_->setToolTip(tip);
}

bool PaymentPanel::panelKey(int key, Qt::KeyboardModifiers mods)
{
    int button = -1;
    // The modifiers must match exactly, so Shift+F2 or Ctrl+F2 is not taken.
    if (mods == Qt::ControlModifier && key == Qt::Key_F5)
        button = Charge;
    else if (mods == Qt::NoModifier && key == Qt::Key_F2)
        button = Cash;
    else if (mods == Qt::NoModifier && key == Qt::Key_F3)
        button = Card;
    else if (mods == Qt::NoModifier && key == Qt::Key_F4)
        button = Check;
    if (button < 0)
        return false;
    // The key is consumed even when its button is disabled; it just does nothing then.
    if (pay_[button]->isEnabled())
        emit payRequested(button);
    return true;
}

bool PaymentPanel::fieldKey(QWidget* w, int key)
{
    // The tab order is fixed here: customer, doctor, agent, tendered. Any other widget is left to
    // the caller.
    QWidget* order[] = {customer_, doctor_, agent_, tendered_};
    int at = -1;
    for (int i = 0; i < 4; ++i)
        if (order[i] == w)
            at = i;
    if (at < 0)
        return false;
    // order[at + 1] stays in range because Enter on the last field, tendered, is handled first: it
    // reports the tender and then focuses the Cash button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (w == tendered_) {
            emit tenderLeft();
            pay_[Cash]->setFocus();
            return true;
        }
        order[at + 1]->setFocus();
        return true;
    }
    if (key == Qt::Key_Down) {
        // Down and Up wrap around. (at + 3) % 4 is one step back, so Up on the customer field (0)
        // goes to tendered (3).
        order[(at + 1) % 4]->setFocus();
        return true;
    }
    if (key == Qt::Key_Up) {
        order[(at + 3) % 4]->setFocus();
        return true;
    }
    // Insert opens the picker only from the doctor or agent field, as 2 or 3.
    if (key == Qt::Key_Insert && (w == doctor_ || w == agent_)) {
        emit pickRequested(w == doctor_ ? 2 : 3);
        return true;
    }
    return false;
}

bool PaymentPanel::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 2; ++i)
        if (watched == pickArrow_[i] && event->type() == QEvent::MouseButtonPress) {
            emit pickRequested(i + 2);
            return true;
        }
    // A key that AmountKey rejects is swallowed before it reaches the tendered field.
    if (watched == tendered_ && event->type() == QEvent::KeyPress && !AmountKey(static_cast<QKeyEvent*>(event)))
        return true;
    // The event is not consumed, so the field still gets the focus change itself.
    if (watched == tendered_ && event->type() == QEvent::FocusOut)
        emit tenderLeft();
    if (watched == tendered_ && event->type() == QEvent::FocusIn) {
        // Typed over as plain digits: the separators come back on leaving.
        const TypedAmount a = ParseTypedAmount(tendered_->text());
        // Only text that parses is rewritten, to two decimals with no separators; anything else is
        // left as typed.
        if (a.value)
            tendered_->setText(QString::number(money::ToDouble(*a.value), 'f', 2));
    }
    // Double-clicking the doctor or agent field opens the same picker as its arrow or the Insert
    // key.
    if ((watched == doctor_ || watched == agent_) && event->type() == QEvent::MouseButtonDblClick) {
        emit pickRequested(watched == doctor_ ? 2 : 3);
        return true;
    }
    // All other events, including key presses in the other fields, go on to SalePanel.
    return SalePanel::eventFilter(watched, event);
}

}  // namespace tarn::cashier
