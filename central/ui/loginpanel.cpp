/*
 * Builds the lock screen's login panel: a picture half on the left, and a security half on the
 * right with username and password fields, a close label and a login picture button. The panel
 * emits loginRequested from the button or from Enter in the password field, closeRequested from
 * the close label, and hoverReset when the mouse moves over the panel, its fields or the security
 * half. Mouse tracking is set on these widgets so that moves arrive with no button held, and
 * eventFilter handles them. Focus highlighting uses the color last given to setColor.
 */
#include "loginpanel.h"

#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>

namespace tarn::central {

namespace {
// Makes a bold 9-point white label at a fixed spot. The callers give it an "&" mnemonic and a
// buddy, so Alt with that letter focuses the field.
QLabel* caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new ui::PlainLabel(text, parent);
    ui::SetFont(l, 9, true);
    ui::SetColors(l, {}, Qt::white);
    l->move(x, y);
    return l;
}
}  // namespace

LoginPanel::LoginPanel(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Sizes are converted by ui::Px. The panel is fixed at both halves side by side: the picture
    // half is pw wide at x = 0, and the security half is sw wide at x = pw.
    const int pw = ui::Px(3825);
    const int sw = ui::Px(5355);
    const int h = ui::Px(3315);
    setFixedSize(pw + sw, h);

    picturePanel_ = new ui::GradientPanel(this);
    picturePanel_->setGeometry(0, 0, pw, h);
    picturePanel_->setRadius(6);
    auto* pic = new ui::PlainLabel(picturePanel_);
    pic->setPixmap(ui::ThemePixmap(QStringLiteral("system-lock-screen"), ui::Px(2200)));
    pic->setAlignment(Qt::AlignCenter);
    pic->setGeometry(0, 0, pw, h);

    secu_ = new ui::GradientPanel(this);
    secu_->setGeometry(pw, 0, sw, h);
    secu_->setRadius(6);
    secu_->setMouseTracking(true);
    // The filter sees mouse moves over the empty part of the security half. These moves put the
    // login button back at rest and hide the hint.
    secu_->installEventFilter(this);
    auto* heading = new ui::PlainLabel(QStringLiteral("System is Locked  "), secu_);
    ui::SetFont(heading, 14, true);
    ui::SetColors(heading, {}, ui::Bgr(0xFFFF));
    heading->setGeometry(ui::Px(120), ui::Px(90), sw - ui::Px(600), ui::Px(450));
    closeLabel_ = new ui::ClickLabel(QStringLiteral("X"), secu_);
    closeLabel_->setAlignment(Qt::AlignCenter);
    ui::SetFont(closeLabel_, 11, true);
    ui::SetColors(closeLabel_, ui::Bgr(0xC0), Qt::white);
    closeLabel_->setGeometry(sw - ui::Px(450), ui::Px(60), ui::Px(390), ui::Px(390));
    closeLabel_->setCursor(Qt::PointingHandCursor);
    closeLabel_->setMouseTracking(true);
    // Enter and Leave on the close label reach eventFilter, which swaps between its hover and
    // resting background colors.
    closeLabel_->installEventFilter(this);
    connect(closeLabel_, &ui::ClickLabel::clicked, this, &LoginPanel::closeRequested);

    QLabel* userCaption = caption(secu_, QStringLiteral("&Username"), ui::Px(240), ui::Px(720));
    user_ = new QLineEdit(secu_);
    userCaption->setBuddy(user_);
    user_->setMaxLength(15);
    user_->setGeometry(ui::Px(240), ui::Px(990), ui::Px(3150), ui::Px(420));
    QLabel* passCaption = caption(secu_, QStringLiteral("&Password"), ui::Px(240), ui::Px(1530));
    pass_ = new QLineEdit(secu_);
    passCaption->setBuddy(pass_);
    pass_->setMaxLength(20);
    pass_->setEchoMode(QLineEdit::Password);
    pass_->setGeometry(ui::Px(240), ui::Px(1800), ui::Px(3150), ui::Px(420));
    for (QLineEdit* f : {user_, pass_}) {
        ui::SetFont(f, 11, true);
        f->installEventFilter(this);
        f->setMouseTracking(true);
    }
    logPic_ = new ui::IconButton(QIcon(ui::LoginPicture(ui::Px(1200))), secu_);
    logPic_->setGeometry(ui::Px(3690), ui::Px(930), ui::Px(1290), ui::Px(1290));
    logPic_->setToolTip(QStringLiteral("Click to Login..."));
    connect(logPic_, &ui::IconButton::released, this, &LoginPanel::loginRequested);
    // The hint stays shown after the hover until the mouse moves over the security half.
    // loginHint_ is created just below, before any hover can fire.
    connect(logPic_, &ui::IconButton::hovered, this, [this] {
        loginHint_->show();
        loginHint_->raise();
    });
    loginHint_ = new ui::PlainLabel(QStringLiteral("Click to Login..."), secu_);
    ui::SetFont(loginHint_, 9, true, true);
    ui::SetColors(loginHint_, {}, ui::Bgr(0xFFFF));
    loginHint_->setGeometry(ui::Px(3500), ui::Px(2300), ui::Px(1700), ui::Px(300));
    loginHint_->setAlignment(Qt::AlignCenter);
    loginHint_->hide();
    version_ = new ui::PlainLabel(secu_);
    ui::SetFont(version_, 8);
    ui::SetColors(version_, {}, ui::Bgr(0xC0C0C0));
    version_->setGeometry(ui::Px(240), h - ui::Px(420), sw - ui::Px(480), ui::Px(300));
}

void LoginPanel::setColor(const QColor& c)
{
    color_ = c;
    // Black at the top or at the bottom, at random, as the panel is painted each start.
    const bool blackTop = QRandomGenerator::global()->bounded(1, 101) <= 50;
    secu_->setGradient(blackTop ? QColor(Qt::black) : c, blackTop ? c : QColor(Qt::black));
    picturePanel_->setGradient(c.darker(160), Qt::black);
    // A focused field keeps its focus highlight and is not repainted here. It takes the new color_
    // when it loses focus.
    for (QLineEdit* f : {user_, pass_})
        if (!f->hasFocus())
            ui::SetColors(f, c, Qt::white);
}

void LoginPanel::setVersion(const QString& text)
{
    version_->setText(text);
}

void LoginPanel::focusUser()
{
    user_->setFocus();
    user_->selectAll();
}

bool LoginPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == user_ || watched == pass_) {
        auto* f = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn) {
            ui::HighlightField(f, true, color_, Qt::white);
        } else if (event->type() == QEvent::FocusOut) {
            ui::HighlightField(f, false, color_, Qt::white);
        } else if (event->type() == QEvent::MouseMove) {
            emit hoverReset();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // In the username field, Enter moves on to the password field. In the password field,
            // Enter requests login. Returning true keeps the key from the line edit.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (f == user_)
                    pass_->setFocus();
                else
                    emit loginRequested();
                return true;
            }
            // With only two fields, Up and Down both switch to the other one.
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                (f == user_ ? pass_ : user_)->setFocus();
                return true;
            }
        }
    } else if (watched == closeLabel_) {
        if (event->type() == QEvent::Enter)
            ui::SetColors(closeLabel_, ui::Bgr(0xFF), Qt::white);
        else if (event->type() == QEvent::Leave)
            ui::SetColors(closeLabel_, ui::Bgr(0xC0), Qt::white);
    } else if (watched == secu_ && event->type() == QEvent::MouseMove) {
        logPic_->rest();
        loginHint_->hide();
        emit hoverReset();
    }
    // Everything not swallowed above goes on to the base filter. So the fields still get their
    // focus, mouse and other key events.
    return QWidget::eventFilter(watched, event);
}

// These are moves over the panel's own background, outside its child widgets.
void LoginPanel::mouseMoveEvent(QMouseEvent*)
{
    emit hoverReset();
}

}  // namespace tarn::central
