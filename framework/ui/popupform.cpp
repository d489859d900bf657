#include "popupform.h"

#include <algorithm>
#include <climits>

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/widgets.h"
#include "framework/settingkeys.h"
#include "platform/settings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>

namespace tarn::ui {

// ---- colours and names -------------------------------------------------------------------

QColor Bgr(qint64 bgr)
{
    return settings::ColorFromBgr(bgr);
}

void SetColors(QWidget* w, const QColor& back, const QColor& fore)
{
    if (!w)
        return;
    QPalette pal = w->palette();
    if (back.isValid()) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, back);
        w->setAutoFillBackground(true);
    } else {
        w->setAutoFillBackground(false);
    }
    if (fore.isValid()) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(role, fore);
    }
    w->setPalette(pal);
    w->setProperty("backColor", back);
    w->setProperty("foreColor", fore);
}

QColor BackColor(const QWidget* w)
{
    return w ? w->property("backColor").value<QColor>() : QColor();
}

QColor ForeColor(const QWidget* w)
{
    return w ? w->property("foreColor").value<QColor>() : QColor();
}

void SetFont(QWidget* w, double pointSize, bool bold, bool italic, const QString& family)
{
    QFont f = w->font();
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    w->setFont(f);
}

void SetName(QWidget* w, const char* name, int index)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setProperty("ctlIndex", index);
}

QString ControlKey(const QWidget* w)
{
    const QVariant idx = w->property("ctlIndex");
    const int i = idx.isValid() ? idx.toInt() : -1;
    return i < 0 ? w->objectName() : w->objectName() + QString::number(i);
}

// ---- program look ------------------------------------------------------------------------

ProgramLook& Look()
{
    static ProgramLook look;
    return look;
}

namespace {
QScreen* screenOf(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    if (!s && qApp)
        s = QGuiApplication::primaryScreen();
    return s;
}
}  // namespace

QSize ScreenTwips(const QWidget* w)
{
    const QScreen* s = screenOf(w);
    const QSize px = s ? s->geometry().size() : QSize(1024, 768);
    return {int(Tw(px.width())), int(Tw(px.height()))};
}

// ---- modal screens -----------------------------------------------------------------------

ModalScope::ModalScope()
{
    ++G().ModalOpen.depth;
}

ModalScope::~ModalScope()
{
    if (G().ModalOpen.depth > 0)
        --G().ModalOpen.depth;
}

ActivationBack::ActivationBack(QWidget* parent)
    : window_(QApplication::activeWindow() ? QApplication::activeWindow() : parent ? parent->window() : nullptr)
{
}

ActivationBack::~ActivationBack()
{
    QWidget* now = QApplication::activeWindow();
    if (window_ && window_->isVisible() && now != window_ && (!now || !now->isVisible()))
        window_->activateWindow();
}

int ShowModal(QDialog& form)
{
    ModalScope scope;
    const ActivationBack back(form.parentWidget());
    return form.exec();
}

// ---- field highlighting ------------------------------------------------------------------

namespace {
// The whole text selected with the caret at its start, so that a value longer than its field
// shows its beginning, not its end (typing still replaces all of it).
void selectAllFromStart(QLineEdit* e)
{
    const int n = int(e->text().size());
    e->setSelection(n, -n);
}

// The field the keys reach: the one with the focus, or the one that gets it back with its window.
bool focusField(const QLineEdit* e)
{
    const QWidget* w = e;
    while (w->focusProxy())  // an editable drop-down's text box: the drop-down takes the focus
        w = w->focusProxy();
    return e->window()->focusWidget() == w;
}

void selectAllLater(QLineEdit* e)
{
    selectAllFromStart(e);
    // A click that gave the focus would otherwise place the caret over the selection, and a
    // screen's own handling of the focus may put its value in again. (The box is still the one
    // the keys reach, whether or not its window is active yet.)
    QPointer<QLineEdit> p(e);
    QTimer::singleShot(0, e, [p] {
        if (p && focusField(p))
            selectAllFromStart(p);
    });
}

QLineEdit* editOf(QWidget* control)
{
    if (auto* e = qobject_cast<QLineEdit*>(control))
        return e;
    if (auto* c = qobject_cast<QComboBox*>(control))
        return c->lineEdit();
    return nullptr;
}

// A text box left for another window keeps its caret and selection: Qt's line edit keeps them
// when it is told that its window lost the activation. A window that takes the focus before it
// is active (a chooser putting the focus into its own field as it opens) makes Qt tell the box
// it lost the focus for another reason, and the line edit drops the selection: the keys that
// reach the box again before its window is active would go in front of its value. Such a
// leaving is told again as what it is. (A box left for another control of its own window is no
// longer its window's focus.)
bool retellLeavingForAnotherWindow(QObject* watched, const QFocusEvent* event)
{
    const Qt::FocusReason r = event->reason();
    if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!editOf(w) || w->window()->focusWidget() != w)
        return false;
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(w, &out);
    return true;
}

// The focus left the field, its text cleaned to `cleaned`. Left for another field, a long value
// shows its beginning. Left for another window (a message, a list, another program), the caret
// and the selection stay as they were, as a text box keeps them: the keys may reach the field
// again before its window takes the focus back, and a value selected for typing over must still
// be replaced by them.
void leaveField(QLineEdit* e, const QString& cleaned)
{
    if (cleaned != e->text()) {
        e->setText(cleaned);
        ShowFromStart(e);
    } else if (!focusField(e)) {
        e->setCursorPosition(0);
    }
}
}  // namespace

void ShowFromStart(QLineEdit* e)
{
    if (!e)
        return;
    if (focusField(e))
        selectAllFromStart(e);
    else
        e->setCursorPosition(0);
}

namespace {
// The control a marked caption (its "&" letter) stands for: the button itself, or a label's buddy.
QWidget* captionTarget(QWidget* owner)
{
    if (auto* l = qobject_cast<QLabel*>(owner))
        return l->buddy();
    return owner;
}

// Alt and the marked letter of a caption of the window: what Qt's shortcut does for it. Qt matches
// a window's shortcuts only while that window is the application's active one, so that under a
// window manager whose focus follows the pointer the key went on to the focused box as typing.
// The window's visible and enabled buttons and labels with a buddy are matched here as Qt matches
// them: one match acts (a button is clicked, a label's buddy takes the focus, a buddy that is a
// button is clicked); several share the key, and each press takes the focus to the next of them.
bool pressCaptionKey(QWidget* window, const QKeyEvent* e)
{
    const QKeyCombination pressed(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key()));
    std::vector<QWidget*> owners;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled())
            continue;
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            caption = l->text();
        else
            continue;
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty() && key[0] == pressed)
            owners.push_back(w);
    }
    if (owners.empty())
        return false;
    QWidget* owner = owners.front();
    if (owners.size() > 1) {
        const QWidget* focused = window->focusWidget();
        for (size_t i = 0; i < owners.size(); ++i)
            if (captionTarget(owners[i]) == focused)
                owner = owners[(i + 1) % owners.size()];
    }
    QWidget* target = captionTarget(owner);
    if (!target || !target->isEnabled())
        return true;
    if (owners.size() > 1 || owner != target || !qobject_cast<QAbstractButton*>(target))
        if (target->focusPolicy() != Qt::NoFocus)
            target->setFocus(Qt::ShortcutFocusReason);
    if (auto* b = qobject_cast<QAbstractButton*>(target); b && owners.size() == 1)
        b->animateClick();
    return true;
}

// A control hidden while it held its window's focus takes no keys: Qt moves the focus on from it
// only when it is the application's focus, so in a window that is not active (and where nothing
// else could take it) the box of a closed look-up kept taking what was typed. The focus goes to
// the next control that takes Tab, as Qt moves it, or to the window itself.
void leaveHiddenControl(QWidget* window)
{
    QWidget* f = window->focusWidget();
    if (!f || f->isVisible())
        return;
    for (QWidget* w = f->nextInFocusChain(); w && w != f; w = w->nextInFocusChain())
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    f->clearFocus();
}

class InactiveFocus : public QObject {
public:
    explicit InactiveFocus(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == window_) {
            // The window's handle is made as it is first shown, and made again when its flags
            // change.
            if (type == QEvent::Show)
                follow();
            return false;
        }
        if (watched != handle_)
            return false;
        if (type == QEvent::WindowBlocked)
            blocked();
        else if (type == QEvent::WindowUnblocked)
            QTimer::singleShot(0, this, &InactiveFocus::unblocked);
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        // Every key of the window passes here before it reaches the control it goes to.
        leaveHiddenControl(window_);
        if (type != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier);
        if (!alt)
            return false;
        if (!window_->isActiveWindow() && pressCaptionKey(window_, key))
            return true;
        // Alt and a letter no caption has is a command key: it types nothing. Its handlers see
        // it without its text.
        if (key->text().isEmpty())
            return false;
        QKeyEvent bare(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), QString(), key->isAutoRepeat(), key->count(), key->device());
        QCoreApplication::sendEvent(handle_, &bare);
        key->setAccepted(bare.isAccepted());
        return true;
    }

private:
    void follow()
    {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == handle_)
            return;
        if (handle_) {
            disconnect(handle_, nullptr, this, nullptr);
            handle_->removeEventFilter(this);
        }
        handle_ = handle;
        seen_ = window_->focusWidget();
        connect(handle, &QWindow::focusObjectChanged, this, &InactiveFocus::moved);
        handle->installEventFilter(this);
    }

    void moved(QObject* now)
    {
        const QPointer<QWidget> before = seen_;
        const QPointer<QWidget> after = qobject_cast<QWidget*>(now);
        seen_ = after;
        // An active window tells its controls itself.
        if (before == after || window_->isActiveWindow() || !window_->isVisible())
            return;
        if (before && before->window() == window_) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(before, &out);
        }
        // What the leaving did may have moved the focus on again; that move is told by itself.
        if (after && window_->focusWidget() == after) {
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(after, &in);
        }
    }

    // A modal window came over this one: an active window loses the activation to it, and its
    // focused control hears that it lost the focus for another window. One that was not active
    // is told the same.
    void blocked()
    {
        if (window_->isActiveWindow() || !window_->isVisible())
            return;
        if (QWidget* f = window_->focusWidget()) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(f, &out);
        }
    }

    // The modal window went. The window it goes back to takes the activation, and its focused
    // control hears that it has the focus again (a filled box is selected for typing over): when
    // the window manager gives the activation to no window, the keys reach this one all the same,
    // and its control is told as the activation would tell it.
    void unblocked()
    {
        if (window_->isActiveWindow() || !window_->isVisible())
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_)
            return;  // another one came over it meanwhile
        if (QWidget* f = window_->focusWidget()) {
            QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(f, &in);
        }
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    QPointer<QWidget> seen_;
};
}  // namespace

void TellFocusWhileInactive(QWidget* window)
{
    if (!window || window->property("focusTold").toBool())
        return;
    window->setProperty("focusTold", true);
    new InactiveFocus(window);
}

void HighlightField(QWidget* control, bool focused, const QColor& back, const QColor& fore)
{
    if (!control)
        return;
    if (focused) {
        SetColors(control, Bgr(0x80C0FF), Bgr(0x800000));
        if (auto* e = qobject_cast<QLineEdit*>(control))
            selectAllLater(e);
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        QString t = e->text();
        leaveField(e, CleanText(t));
    }
    SetColors(control, back, fore);
    // Input kept after a refused change stays marked once the focus has left it.
    ShowKeptLook(control);
}

void HighlightFieldUpper(QWidget* control, bool focused)
{
    if (!control)
        return;
    QLineEdit* e = editOf(control);
    if (focused) {
        SetColors(control, Bgr(0x80C0FF), Bgr(0x800000));
        if (e)
            selectAllLater(e);
        return;
    }
    SetColors(control, Qt::white, Qt::black);
    if (e) {
        QString t = e->text();
        leaveField(e, CleanText(t).trimmed().toUpper());
    }
}

// ---- colour and fonts --------------------------------------------------------------------

QString ColorKeyFor(const QString& formName)
{
    return formName.toUpper() == QLatin1String("MAINFORM") ? QString::fromLatin1(keys::kMainScreenColorKey) : formName;
}

qint64 DefaultColorFor(const QString& formName)
{
    return formName.toUpper() == QLatin1String("MAINFORM") ? keys::kMainScreenColor : keys::kWindowColor;
}

void PaintSwatch(QLabel* swatch, const QColor& colour)
{
    if (!swatch)
        return;
    SetColors(swatch, colour, colour == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white));
}

QColor LoadFormLook(QWidget* form, const QString& formName, QLabel* swatch)
{
    const QColor c = keys::Colors.get(ColorKeyFor(formName), DefaultColorFor(formName));
    PaintSwatch(swatch, c);
    LoadUserFonts(form, formName);
    return c;
}

bool ChooseFormColor(QWidget* form, const QString& formName, QLabel* swatch, QColor& colour)
{
    QColor c = colour;
    const QPoint at = form ? form->pos() + QPoint(Px(120), Px(650)) : QPoint();
    if (!boxes::ChooseColor(c, form, at) || c == colour)
        return false;
    colour = c;
    PaintSwatch(swatch, c);
    keys::Colors.set(ColorKeyFor(formName), c);
    return true;
}

int PutOpacity(QWidget* form, bool inactive)
{
    if (!form || !Look().translucency)
        return 255;
    const int alpha = G().GlassyForm ? (inactive ? 210 : 240) : 255;
    // Platforms without window opacity (offscreen, minimal) only report the value.
    static const bool canFade = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                                QGuiApplication::platformName() != QLatin1String("minimal");
    if (canFade)
        form->setWindowOpacity(alpha / 255.0);
    return alpha;
}

namespace {
QString fontSection(const char* what)
{
    return keys::FontSection(what, G().CurrentUser);
}

bool namedControl(const QWidget* w)
{
    const QString n = w->objectName();
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_"));
}
}  // namespace

void LoadUserFonts(QWidget* form, const QString& formName)
{
    if (!form)
        return;
    const QString nameSec = fontSection("FontName");
    const QString sizeSec = fontSection("FontSize");
    const QString boldSec = fontSection("FontBold");
    const QString italicSec = fontSection("FontItalic");
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!namedControl(w))
            continue;
        const QString key = formName + ControlKey(w);
        QFont f = w->font();
        const QString family = settings::GetSetting(nameSec, key, f.family());
        bool ok = false;
        const double size = settings::GetSetting(sizeSec, key, QString::number(f.pointSizeF())).toDouble(&ok);
        const bool bold = settings::GetBool(boldSec, key, f.bold());
        const bool italic = settings::GetBool(italicSec, key, f.italic());
        if (!family.isEmpty())
            f.setFamily(family);
        if (ok && size > 0)
            f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        if (f != w->font())
            w->setFont(f);
    }
}

bool ChooseControlFont(QWidget* form, const QString& formName, QWidget* control)
{
    if (!form || !control)
        return false;
    QFont f = control->font();
    const QPoint at = form->pos() + QPoint(Px(120), Px(-600));
    if (!boxes::ChooseFont(f, form, at))
        return false;
    control->setFont(f);
    const QFont applied = control->font();
    const QString key = formName + ControlKey(control);
    settings::SaveSetting(fontSection("FontName"), key, applied.family());
    settings::SaveSetting(fontSection("FontSize"), key, QString::number(applied.pointSizeF()));
    settings::SaveSetting(fontSection("FontBold"), key, settings::BoolText(applied.bold()));
    settings::SaveSetting(fontSection("FontItalic"), key, settings::BoolText(applied.italic()));
    return true;
}

// ---- placement ---------------------------------------------------------------------------

long GetCenterLeft(const QWidget* form)
{
    if (!form)
        return 0;
    const QSize scr = ScreenTwips(form);
    return std::lround((scr.width() - Tw(form->width())) / 2.0);
}

long GetCenterTop(const QWidget* form)
{
    if (!form)
        return 0;
    const QSize scr = ScreenTwips(form);
    const long fh = Tw(form->height());
    if (Look().centreBelowHeader) {
        const long top = G().WorkAreaTop;
        return std::lround(top + (scr.height() - top - fh) / 2.0 - 300);
    }
    return std::lround((scr.height() - fh) / 2.0 - 150);
}

namespace {
QPoint screenOrigin(const QWidget* w)
{
    const QScreen* s = screenOf(w);
    return s ? s->geometry().topLeft() : QPoint();
}
}  // namespace

void CenterForm(QWidget* form)
{
    if (!form)
        return;
    const QSize scr = ScreenTwips(form);
    const double left = (scr.width() - Tw(form->width())) / 2.0;
    const double top = (scr.height() - Tw(form->height())) / 2.0 - 150;
    form->move(screenOrigin(form) + QPoint(Px(left), Px(top)));
}

void CenterControl(QWidget* form, QWidget* control)
{
    if (!form || !control)
        return;
    const long left = (Tw(form->width()) - Tw(control->width())) / 2;
    const long top = (Tw(form->height()) - Tw(control->height())) / 2;
    control->move(Px(left), Px(top));
}

// ---- the pop-up --------------------------------------------------------------------------

namespace {

// True when w is, or lies in, the editor a grid opened on its current cell.
bool InOpenCellEditor(const QWidget* w)
{
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* view = qobject_cast<const QAbstractItemView*>(p->parentWidget()); view && p == view->viewport()) {
            const QWidget* editor = view->indexWidget(view->currentIndex());
            return editor && (editor == w || editor->isAncestorOf(w));
        }
    return false;
}

}  // namespace

// The window's own watch over its widgets: one filter on the window and on each of its
// widgets, those made later too (a child added to a watched widget is watched). It stands first
// among a widget's filters, so the window sees a key before the widget and the widget's own
// handlers (its key preview), and every release of a mouse button, wherever the press went:
// the widget pressed keeps the release, and a drag ends with it.
class PopupForm::WidgetWatch : public QObject {
public:
    explicit WidgetWatch(PopupForm* form) : QObject(form), form_(form) {}

    void watch(QWidget* w)
    {
        // Installing again moves the filter to the front of the widget's filters.
        w->installEventFilter(this);
        for (QWidget* child : w->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                watch(static_cast<QWidget*>(child));
            return false;
        case QEvent::Polish:
            // A widget made after the first showing is polished when it is shown: a filter the
            // screen gave it after it was made would otherwise come first. (Not while its
            // filters are being called.)
            if (form_->previewing_)
                QTimer::singleShot(0, this, [this, w = QPointer<QObject>(watched)] {
                    if (w)
                        w->installEventFilter(this);
                });
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return form_->filterKey(watched, event);
        case QEvent::FocusOut: return retellLeavingForAnotherWindow(watched, static_cast<QFocusEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == form_->dragButton_)
                form_->endDrag();
            return false;
        default: return false;
        }
    }

private:
    PopupForm* form_;
};

PopupForm::PopupForm(const QString& formName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      formName_(formName),
      colorKey_(ColorKeyFor(formName)),
      defaultColor_(DefaultColorFor(formName))
{
    setObjectName(formName);
    setWindowTitle(formName);
    color_ = Bgr(defaultColor_);
    bottom_ = color_;
    slideTimer_.setInterval(10);
    connect(&slideTimer_, &QTimer::timeout, this, &PopupForm::tick);
    widgetWatch_ = new WidgetWatch(this);
    widgetWatch_->watch(this);
    TellFocusWhileInactive(this);
}

PopupForm::~PopupForm()
{
    // The widgets go after this body; their last events must not reach a window that is gone.
    delete widgetWatch_;
}

void PopupForm::setSizeTwips(long width, long height)
{
    setFixedSize(Px(width), Px(height));
    if (title_)
        fitTitleBar();
}

QSize PopupForm::sizeTwips() const
{
    return {int(Tw(width())), int(Tw(height()))};
}

void PopupForm::placeTwips(QWidget* w, long left, long top, long width, long height)
{
    if (!w)
        return;
    const int pw = width >= 0 ? Px(width) : w->width();
    const int ph = height >= 0 ? Px(height) : w->height();
    w->setGeometry(Px(left), Px(top), pw, ph);
}

namespace {
// The title strip's caption, right-aligned beside the colour swatch: a caption longer than its
// strip is drawn smaller rather than under the swatch, whenever its text is set.
class TitleLabel : public PlainLabel {
public:
    using PlainLabel::PlainLabel;
    void setLeftReserve(int px)
    {
        reserve_ = px;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        const QRect room = contentsRect().adjusted(reserve_, 0, -2, 0);
        // Only the width counts: the strip's height is the design's, whatever the size.
        QFont f = font();
        f.setPointSizeF(FittingPointSize(f, {text()}, QSize(room.width(), INT_MAX), f.pointSizeF(), 9));
        if (f == font()) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(room, int(alignment()) | Qt::TextSingleLine, text());
    }

private:
    int reserve_ = 0;
};
}  // namespace

void PopupForm::addTitleBar(const QString& title, const QColor& back, const QColor& fore, const QString& exitTip,
                            const char* swatchName)
{
    title_ = new TitleLabel(title, this);
    SetName(title_, "Label1", 0);
    title_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetColors(title_, back, fore);
    SetFont(title_, 18, true);
    title_->setCursor(Qt::SizeAllCursor);
    title_->setFrameShape(QFrame::NoFrame);
    addDragHandle(title_);

    exit_ = new ui::PlainLabel(QStringLiteral("X"), this);
    SetName(exit_, "ExitLab2");
    exit_->setAlignment(Qt::AlignCenter);
    SetColors(exit_, Bgr(0xC0), Qt::white);
    SetFont(exit_, 14, true);
    exit_->setToolTip(exitTip);
    exit_->setCursor(Qt::PointingHandCursor);
    exit_->installEventFilter(this);

    addSwatch(swatchName, 120, 120);
    fitTitleBar();
}

QLabel* PopupForm::addSwatch(const char* name, long left, long top)
{
    swatch_ = new ui::PlainLabel(this);
    SetName(swatch_, name);
    swatch_->setToolTip(QStringLiteral(" Click to change background color... "));
    swatch_->setCursor(Qt::PointingHandCursor);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->installEventFilter(this);
    placeTwips(swatch_, left, top, 315, 315);
    PaintSwatch(swatch_, color_);
    return swatch_;
}

void PopupForm::fitTitleBar()
{
    if (!title_)
        return;
    const long w = Tw(width());
    placeTwips(exit_, w - (390 + 60), 60, 390, 435);
    placeTwips(title_, 60, 60, w - (390 + 130), 435);
    if (auto* t = dynamic_cast<TitleLabel*>(title_)) {
        const bool besideTitle = swatch_ && swatch_->geometry().intersects(title_->geometry());
        t->setLeftReserve(besideTitle ? std::max(0, swatch_->geometry().right() + 6 - title_->x()) : 0);
    }
    swatch_->raise();
    exit_->raise();
}

void PopupForm::addDragHandle(QWidget* w)
{
    if (w)
        w->installEventFilter(this);
    if (w)
        w->setProperty("dragHandle", true);
}

void PopupForm::allowFontChoice(QWidget* w)
{
    if (!w)
        return;
    w->setProperty("fontChoice", true);
    w->installEventFilter(this);
}

void PopupForm::watchField(QLineEdit* field, const QColor& back, const QColor& fore)
{
    if (!field)
        return;
    field->setProperty("fieldBack", back);
    field->setProperty("fieldFore", fore);
    field->setProperty("fieldKind", 1);
    SetColors(field, back, fore);
    field->installEventFilter(this);
}

void PopupForm::watchFieldUpper(QWidget* field)
{
    if (!field)
        return;
    field->setProperty("fieldKind", 2);
    SetColors(field, Qt::white, Qt::black);
    field->installEventFilter(this);
}

void PopupForm::setColorKey(const QString& key, qint64 defaultBgr)
{
    colorKey_ = key;
    defaultColor_ = defaultBgr;
    setFormColor(Bgr(defaultBgr));
}

void PopupForm::setFormColor(const QColor& c)
{
    color_ = c;
    PaintSwatch(swatch_, c);
}

void PopupForm::setGradient(const QColor& top, const QColor& bottom)
{
    top_ = top;
    bottom_ = bottom;
    update();
}

void PopupForm::loadFormLook()
{
    setFormColor(keys::Colors.get(colorKey_, defaultColor_));
    LoadUserFonts(this, formName_);
}

void PopupForm::chooseFormColor(bool keepTopBlack, bool storeOnCancel)
{
    QColor c = color_;
    const QPoint at = pos() + QPoint(Px(120), Px(650));
    const bool chosen = boxes::ChooseColor(c, this, at);
    if (!chosen)
        c = color_;
    if (!storeOnCancel && c == color_)
        return;
    if (keepTopBlack)
        setGradient(Qt::black, c);
    else
        setGradient(c, Qt::black);
    setFormColor(c);
    keys::Colors.set(colorKey_, c);
    formColorChanged(c);
}

void PopupForm::chooseControlFont(QWidget* control)
{
    ChooseControlFont(this, formName_, control);
}

void PopupForm::putOpacity(bool inactive)
{
    if (!layered_)
        return;
    alpha_ = ui::PutOpacity(this, inactive);
}

void PopupForm::moveTwips(long left, long top)
{
    move(screenOrigin(this) + QPoint(Px(left), Px(top)));
}

void PopupForm::startFormAnimation(const QColor& top, const QColor& bottom)
{
    Globals& g = G();
    if (Look().showTitleButtons)
        Look().showTitleButtons(false);
    const int r = int(QRandomGenerator::global()->bounded(1, 101));
    g.SlideFromLeft = r > 50;
    g.SlideTargetLeft = GetCenterLeft(this);
    g.SlideTop = GetCenterTop(this);
    g.SlideLeft = g.SlideFromLeft ? -Tw(width()) : ScreenTwips(this).width() + Tw(width());
    moveTwips(g.SlideLeft, g.SlideTop);
    if (Look().swapGradientFromRight && !g.SlideFromLeft)
        setGradient(bottom, top);
    else
        setGradient(top, bottom);
    layered_ = true;
    putOpacity(false);
    g.SlideOpening = true;
    g.SlideDone = false;
    started_ = true;
}

void PopupForm::resetFormAnimation()
{
    Globals& g = G();
    g.SlideTargetLeft = GetCenterLeft(this);
    g.SlideTop = GetCenterTop(this);
    g.SlideLeft = g.SlideTargetLeft;
    g.SlideOpening = true;
    g.SlideDone = false;
}

void PopupForm::tick()
{
    Globals& g = G();
    const long screenW = ScreenTwips(this).width();
    const long fw = Tw(width());
    if (!g.FormAnimation) {
        if (g.SlideOpening) {
            g.SlideLeft = g.SlideTargetLeft;
            slideTimer_.stop();
            moveTwips(g.SlideTargetLeft, g.SlideTop);
        } else {
            g.SlideLeft = g.SlideFromLeft ? 20000 : -20000;
            g.SlideDone = true;
        }
    } else if (g.SlideFromLeft) {
        g.SlideLeft += g.SlideStep;
        moveTwips(g.SlideLeft, g.SlideTop);
        if (g.SlideOpening) {
            if (g.SlideLeft > g.SlideTargetLeft) {
                slideTimer_.stop();
                moveTwips(g.SlideTargetLeft, g.SlideTop);
            }
        } else if (g.SlideLeft > screenW + fw || g.SlideLeft > 20000) {
            g.SlideDone = true;
        }
    } else {
        g.SlideLeft -= g.SlideStep;
        moveTwips(g.SlideLeft, g.SlideTop);
        if (g.SlideOpening) {
            if (g.SlideLeft < g.SlideTargetLeft) {
                slideTimer_.stop();
                moveTwips(g.SlideTargetLeft, g.SlideTop);
            }
        } else if (g.SlideLeft < -fw || g.SlideLeft <= -20000) {
            g.SlideDone = true;
        }
    }
    if (g.SlideDone && isVisible())
        done(pendingResult_);
}

void PopupForm::done(int r)
{
    Globals& g = G();
    if (g.SlideDone || !isVisible()) {
        slideTimer_.stop();
        finalClose();
        QDialog::done(r);
        return;
    }
    if (!g.SlideOpening && slideTimer_.isActive())
        return;  // already sliding out
    pendingResult_ = r;
    closeRequested();
    g.SlideOpening = false;
    if (!g.FormAnimation) {
        tick();
        return;
    }
    slideTimer_.start();
}

// ---- events ------------------------------------------------------------------------------

void PopupForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!started_)
        startFormAnimation(Qt::black, color_);
    if (!previewing_) {
        previewing_ = true;
        widgetWatch_->watch(this);  // first among the filters the screen gave its widgets
    }
    if (G().SlideOpening && !G().SlideDone) {
        if (G().FormAnimation)
            slideTimer_.start();
        else
            tick();
    }
}

void PopupForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        putOpacity(false);
        if (firstActivation_) {
            firstActivation_ = false;
            firstActivated();
        } else if (resetOnActivate_ && !(sliding() && !G().SlideOpening)) {
            // A window sliding out stays on its way: it is activated again as a box it asked
            // on the way goes.
            resetFormAnimation();
        }
    } else if (dimWhenInactive_ && isVisible()) {
        putOpacity(true);
    }
}

void PopupForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!(ignoreKeysWhileSliding_ && sliding()))
            close();
        event->accept();
        return;
    }
    // Not QDialog's: Enter must not press whichever button happens to be the default.
    QWidget::keyPressEvent(event);
}

void PopupForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient grad(0, 0, 0, height());
    grad.setColorAt(0, top_);
    grad.setColorAt(1, bottom_);
    p.fillRect(rect(), grad);
    p.setPen(QColor(0, 0, 0, 140));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A press on a part that acts when clicked (a button, a click label, the close label, the
// swatch, whatever shows the pointing hand) is its own: it moves no window.
bool PopupForm::actsOnClick(const QWidget* w) const
{
    for (const QWidget* p = w; p && p != this; p = p->parentWidget()) {
        if (p == exit_ || p == swatch_ || qobject_cast<const QAbstractButton*>(p) || qobject_cast<const ClickLabel*>(p))
            return true;
        if (p->testAttribute(Qt::WA_SetCursor) && p->cursor().shape() == Qt::PointingHandCursor)
            return true;
    }
    return false;
}

void PopupForm::startDrag(const QMouseEvent* press)
{
    if (press->button() == Qt::RightButton && (press->modifiers() & Qt::ControlModifier))
        return;  // the font chooser's click
    // A press on a drag handle reaches the window as well; the drag it started goes on.
    if (dragButton_ != Qt::NoButton && press->timestamp() == dragPressTime_ && press->button() == dragButton_)
        return;
    Globals& g = G();
    g.Dragging = true;
    g.DragX = press->position().x() * kTwipsPerPixel;
    g.DragY = press->position().y() * kTwipsPerPixel;
    dragButton_ = press->button();
    dragPressTime_ = press->timestamp();
    dragPressAt_ = press->globalPosition();
    dragFormAt_ = pos();
}

// The window follows the pointer from where both were at the press, so that a move seen by a
// handle and again by the window moves it once.
void PopupForm::dragForm(const QMouseEvent* move)
{
    if (!G().Dragging || dragButton_ == Qt::NoButton)
        return;
    if (!(move->buttons() & dragButton_)) {
        endDrag();  // its release went past this window
        return;
    }
    const QPoint origin = screenOrigin(this);
    const QPointF by = move->globalPosition() - dragPressAt_;
    long left = Tw(x() - origin.x());
    long top = Tw(y() - origin.y());
    const double newTop = Tw(dragFormAt_.y() - origin.y()) + by.y() * kTwipsPerPixel;
    if (newTop > 50)
        top = std::lround(newTop);
    const double newLeft = Tw(dragFormAt_.x() - origin.x()) + by.x() * kTwipsPerPixel;
    if (newLeft > 5)
        left = std::lround(newLeft);
    moveTwips(left, top);
}

void PopupForm::endDrag()
{
    G().Dragging = false;
    dragButton_ = Qt::NoButton;
}

void PopupForm::mousePressEvent(QMouseEvent* event)
{
    // A press no child took: on the window itself, or passed up from the widget under it.
    if (!actsOnClick(childAt(event->position().toPoint())))
        startDrag(event);
    QDialog::mousePressEvent(event);
}

void PopupForm::mouseMoveEvent(QMouseEvent* event)
{
    dragForm(event);
    QDialog::mouseMoveEvent(event);
}

void PopupForm::mouseReleaseEvent(QMouseEvent* event)
{
    endDrag();
    QDialog::mouseReleaseEvent(event);
}

bool PopupForm::filterKey(QObject* watched, QEvent* event)
{
    // Keys of every control of this window pass here first. One key press travels up from
    // the focused control to the window as the same event; it is handled once. Its release
    // may never come here: a box the key opened takes it. So a press the window took, which
    // goes no further, is not kept, and a press is known by its time too: the next press of
    // the same key is a new event, even where Qt made it at the same address.
    if (event->type() == QEvent::KeyRelease) {
        lastKey_ = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !previewing_)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    auto* ke = static_cast<QKeyEvent*>(event);
    if (w->window() != this || (event == lastKey_ && ke->key() == lastKeyCode_ && ke->timestamp() == lastKeyTime_))
        return false;
    lastKey_ = event;
    lastKeyCode_ = ke->key();
    lastKeyTime_ = ke->timestamp();
    // Esc in a cell's open editor cancels that edit and nothing more: the grid's delegate takes
    // it, and neither the panel holding the grid nor the window hears it.
    if (ke->key() == Qt::Key_Escape && InOpenCellEditor(w))
        return false;
    if (keyPreview_ && previewKey(ke)) {
        lastKey_ = nullptr;
        return true;
    }
    if (ke->key() == Qt::Key_Escape && ke->modifiers() == Qt::NoModifier) {
        lastKey_ = nullptr;
        if (!(ignoreKeysWhileSliding_ && sliding()))
            close();
        return true;
    }
    return false;
}

bool PopupForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != this)
        return QDialog::eventFilter(watched, event);

    if (type == QEvent::MouseButtonPress && w->property("fontChoice").toBool()) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton && (me->modifiers() & Qt::ControlModifier)) {
            chooseControlFont(w);
            return true;
        }
    }

    if (w == exit_) {
        if (type == QEvent::Enter)
            SetColors(exit_, Bgr(0xFF), Qt::white);
        else if (type == QEvent::Leave)
            SetColors(exit_, Bgr(0xC0), Qt::white);
        else if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && exit_->rect().contains(me->position().toPoint()))
                close();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (w == swatch_) {
        if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton)
                swatchClicked();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }

    const int fieldKind = w->property("fieldKind").toInt();
    if (fieldKind && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        const bool in = type == QEvent::FocusIn;
        if (fieldKind == 1)
            HighlightField(w, in, w->property("fieldBack").value<QColor>(), w->property("fieldFore").value<QColor>());
        else
            HighlightFieldUpper(w, in);
    }

    if (w->property("dragHandle").toBool()) {
        if (type == QEvent::MouseButtonPress)
            startDrag(static_cast<QMouseEvent*>(event));
        else if (type == QEvent::MouseMove)
            dragForm(static_cast<QMouseEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarn::ui
