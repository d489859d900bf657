/*
 * Builds the lock screen as a 632 by 224 pixel widget: a picture panel and, to its right, a
 * gradient login panel. The login panel holds the caption, the close mark, the user and password
 * fields, the login picture with its caption, and the version. The lock screen decides nothing
 * about logging in: the picture, its caption or Enter in the password emit loginRequested, and the
 * close mark emits closeRequested. The owner gives it the colour and the version and reads the
 * fields back. Its event filter watches both fields for Enter, the arrows and focus changes, and
 * recolours each field as it gains or loses focus.
 */
#include "lockpanel.h"

#include "cashier/ui/widgets.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>

namespace tarn::cashier {

using ui::Bgr;

LockPanel::LockPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LockPanel"));
    picturePanel_ = new ui::PlainLabel(this);
    picturePanel_->setObjectName(QStringLiteral("SSPanel1"));
    picturePanel_->setAlignment(Qt::AlignCenter);
    picturePanel_->setPixmap(ui::ThemePixmap(QStringLiteral("system-lock-screen"), 128));
    ui::SetColors(picturePanel_, QColor(0x20, 0x24, 0x30));
    picturePanel_->setGeometry(0, 0, 224, 224);

    loginPanel_ = new ui::GradientPanel(this);
    loginPanel_->setObjectName(QStringLiteral("SecuPanel"));
    loginPanel_->setGeometry(224, 0, 408, 224);
    loginPanel_->setRadius(6);

    // Ctrl with the right mouse button on a caption: its font, kept under the main screen's name.
    auto fontLabel = [this](ClickLabel* l) {
        connect(l, &ClickLabel::rightClicked, this, [this, l] {
            if (QApplication::keyboardModifiers() & Qt::ControlModifier)
                ui::ChooseControlFont(window(), window()->objectName(), l);
        });
    };

    auto* cap = new ClickLabel(QStringLiteral("System is Locked  "), loginPanel_);
    cap->setObjectName(QStringLiteral("Label1"));
    cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::SetFont(cap, 16, true);
    ui::SetColors(cap, Bgr(0xFFFF), Bgr(0x800000));
    cap->setGeometry(8, 8, 360, 34);
    fontLabel(cap);

    auto* close = new ClickLabel(QStringLiteral("X"), loginPanel_);
    // Kept so that resetHover can restore the colours given here.
    closeLabel_ = close;
    close->setObjectName(QStringLiteral("ExitLab4"));
    close->setAlignment(Qt::AlignCenter);
    ui::SetFont(close, 11, true);
    ui::SetColors(close, Bgr(0xC0), Qt::white);
    close->setGeometry(372, 8, 28, 34);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral(" Click to close the program... "));
    connect(close, &ClickLabel::clicked, this, &LockPanel::closeRequested);

    const char* captions[2] = {"Username:", "Password:"};
    for (int i = 0; i < 2; ++i) {
        auto* l = new ClickLabel(QString::fromLatin1(captions[i]), loginPanel_);
        ui::SetName(l, "Label2", i);
        ui::SetColors(l, {}, Qt::white);
        ui::SetFont(l, 10, true);
        // Rows sit 62 pixels apart: the user's caption and field at y 64 and 86, the password's at
        // 126 and 148.
        l->setGeometry(24, 64 + i * 62, 200, 20);
        fontLabel(l);
        fields_[i] = new QLineEdit(loginPanel_);
        ui::SetName(fields_[i], "AText", i);
        // The user name takes at most 15 characters, the password 20.
        fields_[i]->setMaxLength(i == 0 ? 15 : 20);
        ui::SetFont(fields_[i], 12, true);
        fields_[i]->setGeometry(24, 86 + i * 62, 230, 30);
        // Both fields pass through eventFilter for Enter, the arrows and their focus colours.
        fields_[i]->installEventFilter(this);
        l->setBuddy(fields_[i]);
    }
    fields_[1]->setEchoMode(QLineEdit::Password);

    auto* picture = new ClickLabel(loginPanel_);
    loginPicture_ = picture;
    picture->setObjectName(QStringLiteral("LogPic"));
    picture->setPixmap(ui::LoginPicture(64));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::Panel);
    picture->setFrameShadow(QFrame::Raised);
    picture->setGeometry(290, 70, 92, 92);
    picture->setCursor(Qt::PointingHandCursor);
    // The picture and its caption both emit loginRequested.
    connect(picture, &ClickLabel::clicked, this, &LockPanel::loginRequested);
    auto* caption = new ClickLabel(QStringLiteral("F5 = Login to System"), loginPanel_);
    loginCaption_ = caption;
    caption->setObjectName(QStringLiteral("CapPanel3"));
    caption->setAlignment(Qt::AlignCenter);
    ui::SetFont(caption, 9, true);
    ui::SetColors(caption, {}, Bgr(0x80FFFF));
    caption->setGeometry(258, 166, 142, 20);
    caption->setCursor(Qt::PointingHandCursor);
    connect(caption, &ClickLabel::clicked, this, &LockPanel::loginRequested);
    fontLabel(caption);
    auto* version = new ClickLabel(loginPanel_);
    version_ = version;
    version->setObjectName(QStringLiteral("Label4"));
    version->setAlignment(Qt::AlignRight);
    ui::SetColors(version, {}, QColor(255, 255, 255, 180));
    ui::SetFont(version, 8);
    version->setGeometry(262, 196, 138, 16);
    fontLabel(version);

    // The two panels side by side, 224 + 408 wide; the main form centres the lock panel on this
    // size.
    resize(224 + 408, 224);
}

void LockPanel::setColor(const QColor& c)
{
    color_ = c;
    // A white colour takes black text; any other colour takes white.
    const QColor fore = c == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    for (QLineEdit* t : fields_)
        if (!t->hasFocus())
            ui::SetColors(t, c, fore);
    // bounded(1, 101) draws 1 to 100, so each gradient direction comes up half the time.
    if (QRandomGenerator::global()->bounded(1, 101) <= 50)
        loginPanel_->setGradient(Qt::black, c);
    else
        loginPanel_->setGradient(c, Qt::black);
}

void LockPanel::setVersion(const QString& text)
{
    version_->setText(text);
}

void LockPanel::refocus()
{
    // The user name keeps the focus while it has it; otherwise the password takes it.
    (fields_[0]->hasFocus() ? fields_[0] : fields_[1])->setFocus();
}

QString LockPanel::userName() const
{
    return fields_[0]->text();
}

void LockPanel::setUserName(const QString& name)
{
    fields_[0]->setText(name);
}

QString LockPanel::password() const
{
    return fields_[1]->text();
}

void LockPanel::clearPassword()
{
    fields_[1]->clear();
}

bool LockPanel::loginShown() const
{
    // True only while the lock panel and its parents are shown, not just when the field's own flag
    // is set.
    return fields_[0]->isVisible();
}

void LockPanel::focusUser()
{
    fields_[0]->setFocus();
}

void LockPanel::focusPassword()
{
    fields_[1]->setFocus();
}

void LockPanel::resetHover()
{
    // The same colours the constructor gives it.
    ui::SetColors(closeLabel_, Bgr(0xC0), Qt::white);
}

bool LockPanel::eventFilter(QObject* watched, QEvent* event)
{
    // 0 for the user field and 1 for the password; any other object goes straight to QWidget.
    const int i = watched == fields_[0] ? 0 : watched == fields_[1] ? 1 : -1;
    if (i < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter is consumed so the line edit never sees it: from the user name it only moves
            // on, and from the password it asks for the login.
            if (i == 0)
                fields_[1]->setFocus();
            else
                emit loginRequested();
            return true;
        }
        if (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) {
            // 1 - i is the other field, so Up and Down both toggle between the two.
            fields_[size_t(1 - i)]->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        ui::HighlightField(fields_[size_t(i)], true, color_, Qt::white);
    } else if (event->type() == QEvent::FocusOut) {
        // On leaving, the field takes back the same foreground rule that setColor uses.
        ui::HighlightField(fields_[size_t(i)], false, color_, color_ == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white));
    }
    // Focus events are passed on after recolouring, so the field still handles them.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarn::cashier
