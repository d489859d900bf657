/*
 * Builds the service panel's two command buttons, password boxes, interval list and account
 * controls at fixed positions, and wires each user action to a ServicePanel slot. Every changed
 * signal from the logic runs showState, the one place that writes ServicePanel::view() and the
 * logic's values into the widgets. It skips texts and an index that already match. The constructor
 * calls it once at the end, since no changed signal has come yet.
 */
#include "servicepanelwidget.h"

#include "framework/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarn::launcher {

namespace {
constexpr int kTwips = 15;
// Each coordinate is divided by 15 with integer truncation: tw(300, 1350, 1700, 300) gives (20,
// 90, 113, 20).
QRect tw(int l, int t, int w, int h)
{
    return {l / kTwips, t / kTwips, w / kTwips, h / kTwips};
}
}  // namespace

ServicePanelWidget::ServicePanelWidget(ServicePanel& logic, QWidget* parent) : QFrame(parent), logic_(logic)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    resize(7485 / kTwips, 3330 / kTwips);

    install_ = new QPushButton(this);
    start_ = new QPushButton(this);
    for (QPushButton* b : {install_, start_}) {
        QFont f = b->font();
        f.setPointSize(8);
        b->setFont(f);
    }
    adminLabel_ = new ui::PlainLabel(QStringLiteral("&Admin Password:"), this);
    admin_ = new QLineEdit(this);
    admin_->setEchoMode(QLineEdit::Password);
    // The buddy lets the label's &A mnemonic move the focus into the password box.
    adminLabel_->setBuddy(admin_);
    interval_ = new QComboBox(this);
    for (int m : IntervalMinutes())
        interval_->addItem(QString::number(m));
    system_ = new QCheckBox(QStringLiteral("Syst&em Account"), this);
    system_->setChecked(true);
    accountLabel_ = new ui::PlainLabel(this);
    account_ = new QLineEdit(this);
    accountLabel_->setBuddy(account_);
    passwordLabel_ = new ui::PlainLabel(QStringLiteral("Password:"), this);
    password_ = new QLineEdit(this);
    // The box starts disabled, and showState never enables it.
    password_->setEnabled(false);
    password_->setPlaceholderText(ServicePanel::PasswordNote());
    password_->setToolTip(ServicePanel::PasswordNote());
    mode_ = new ui::PlainLabel(QStringLiteral("You are a CLIENT."), this);

    adminLabel_->setGeometry(tw(300, 1350, 1700, 300));
    admin_->setGeometry(tw(2000, 1320, 5130, 330));
    interval_->setGeometry(tw(5400, 1320, 1730, 330));
    system_->setGeometry(tw(300, 1800, 2400, 300));
    accountLabel_->setGeometry(tw(300, 2180, 1700, 300));
    account_->setGeometry(tw(2000, 2150, 5130, 330));
    passwordLabel_->setGeometry(tw(300, 2580, 1700, 300));
    password_->setGeometry(tw(2000, 2550, 5130, 330));
    mode_->setGeometry(tw(300, 2950, 6800, 300));
    for (QLabel* l : {adminLabel_, accountLabel_, passwordLabel_, mode_})
        l->setStyleSheet(QStringLiteral("color: white;"));
    system_->setStyleSheet(QStringLiteral("color: white;"));

    connect(install_, &QPushButton::clicked, &logic_, &ServicePanel::clickInstall);
    connect(start_, &QPushButton::clicked, &logic_, &ServicePanel::clickStart);
    connect(admin_, &QLineEdit::textChanged, &logic_, &ServicePanel::setAdminText);
    // textEdited fires only for the user's typing, so showState's own setText of the account
    // doesn't feed back into setAccount.
    connect(account_, &QLineEdit::textEdited, &logic_, &ServicePanel::setAccount);
    connect(interval_, &QComboBox::currentIndexChanged, &logic_, &ServicePanel::setTimeIndex);
    // clicked, unlike toggled, is not raised by showState's setChecked, so only the user's choice
    // reaches the logic.
    connect(system_, &QCheckBox::clicked, &logic_, &ServicePanel::chooseSystemAccount);
    connect(&logic_, &ServicePanel::changed, this, &ServicePanelWidget::showState);
    // With admin_ as the context, the connection is dropped when the box is destroyed.
    connect(&logic_, &ServicePanel::focusAdmin, admin_, [this] { admin_->setFocus(); });
    connect(&logic_, &ServicePanel::focusAccount, account_, [this] { account_->setFocus(); });
    // Enter in the password acts as the panel's button (returnPressed, not an event filter).
    connect(admin_, &QLineEdit::returnPressed, &logic_, &ServicePanel::enterInAdmin);
    // If this changes the index, currentIndexChanged passes it straight back to setTimeIndex.
    interval_->setCurrentIndex(logic_.timeIndex());
    showState();
}

void ServicePanelWidget::setBackground(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
}

void ServicePanelWidget::showState()
{
    const auto& v = logic_.view();
    const QRect narrowInstall = tw(300, 300, 3345, 915);
    const QRect narrowStart = tw(3780, 300, 3345, 915);
    // The wide place spans both narrow ones: 6885/15 = 459 pixels from x = 20.
    const QRect wide = tw(300, 300, 6885, 915);
    install_->setGeometry(v.installWide ? wide : narrowInstall);
    start_->setGeometry(v.startWide ? wide : narrowStart);
    if (install_->text() != v.installCaption)
        install_->setText(v.installCaption);
    if (start_->text() != v.startCaption)
        start_->setText(v.startCaption);
    install_->setEnabled(v.installEnabled);
    start_->setEnabled(v.startEnabled);
    // The wide button covers the other one.
    start_->setVisible(!v.installWide || v.startOnTop);
    install_->setVisible(!v.startWide);
    // raise puts the chosen button above its sibling where both are visible.
    if (v.startOnTop)
        start_->raise();
    else if (v.installOnTop)
        install_->raise();
    interval_->setVisible(v.timeListVisible);
    if (interval_->currentIndex() != logic_.timeIndex())
        interval_->setCurrentIndex(logic_.timeIndex());
    system_->setChecked(v.systemChecked);
    system_->setEnabled(v.systemEnabled);
    account_->setEnabled(v.accountEnabled);
    // Compared first because setText on a line edit moves the cursor to the end, which would
    // disturb typing.
    if (account_->text() != logic_.account())
        account_->setText(logic_.account());
    accountLabel_->setText(v.accountLabel);
}

void ServicePanelWidget::focusAdmin()
{
    // A disabled box is left alone, so the focus stays where it is.
    if (admin_->isEnabled())
        admin_->setFocus();
}

}  // namespace tarn::launcher
