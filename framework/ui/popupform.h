#pragma once
// PopupForm: the borderless pop-up window every screen of the four programs is built on,
// except the main screens (which use the free functions below for their own look).
//
// A subclass gets, without writing any of it:
//  - a frameless, draggable window (title label, body, and whatever addDragHandle() names);
//  - the slide: in from a random side on a 10 ms timer, out the other way on any close
//    request (Esc, ExitLab2, close(), accept()/reject()); the window really closes only when
//    the slide-out is done. With FormAnimation off it appears centred and vanishes at once;
//  - translucency while inactive (GlassyForm), the vertical gradient background, its colour
//    from Colors\<colour key> (default the form name), the user's fonts per control;
//  - field highlighting that cleans the text (CleanText) when a field is left;
//  - the colour chooser behind the swatch and the font chooser on Ctrl + right click.
//
// Building one:
//     class FooForm : public ui::PopupForm {
//     public:
//         FooForm() : PopupForm(QStringLiteral("FooForm")) {
//             setSizeTwips(6000, 4000);
//             addTitleBar(QStringLiteral("Foo  "));   // Label1(0), ExitLab2, swatch Label3
//             auto* f = new QLineEdit(this);
//             ui::SetName(f, "UText", 0);               // names the per-user font key
//             watchField(f);                            // highlight + CleanText on leaving
//             loadFormLook();                           // colour and the user's fonts
//             startFormAnimation(Qt::black, formColor());
//         }
//     };
//     FooForm f;
//     ui::ShowModal(f);                                 // ModalOpen held while it is up
//
// Hooks for subclasses: firstActivated(), previewKey() (with setKeyPreview), swatchClicked(),
// formColorChanged(), closeRequested(), finalClose(). Switches: setResetOnActivate(),
// setDimWhenInactive(), setIgnoreKeysWhileSliding(). Geometry is given in twips (15 to a
// pixel at 96 DPI), as the screens were designed: setSizeTwips(), placeTwips(), Px(), Tw().
// With FormAnimation off (always in tests) showing and closing happen at once, without the
// timer, so a test sees a closed window right after the key that closed it.
//
// Per program, once at start: ApplyAppLook(app) (look.h); Look() (ProgramLook: whether
// pop-ups centre below the main screen's header, whether the gradient swaps when sliding in
// from the right, whether windows may be translucent, the main screen's hook that hides its
// title buttons while a pop-up is up); MsgBoxLook() (msgbox.h); G().SlideStep.

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QLineEdit;

namespace tarn::ui {

// ---- twips -------------------------------------------------------------------------------

constexpr int kTwipsPerPixel = 15;
inline int Px(double twips)
{
    return int(twips >= 0 ? twips / kTwipsPerPixel + 0.5 : twips / kTwipsPerPixel - 0.5);
}
inline long Tw(int pixels)
{
    return long(pixels) * kTwipsPerPixel;
}

// ---- colours and names -------------------------------------------------------------------

// A colour as the system writes it: &HBBGGRR.
QColor Bgr(qint64 bgr);
// Background (invalid: transparent, shows the window's gradient) and text colour.
void SetColors(QWidget* w, const QColor& back, const QColor& fore = {});
QColor BackColor(const QWidget* w);
QColor ForeColor(const QWidget* w);
void SetFont(QWidget* w, double pointSize, bool bold = false, bool italic = false, const QString& family = {});
// A control's name and its index in a control array (-1: not a member of one). The pair is
// the key of the control's per-user font.
void SetName(QWidget* w, const char* name, int index = -1);
QString ControlKey(const QWidget* w);  // name followed by the index, if any

// ---- program look ------------------------------------------------------------------------

struct ProgramLook {
    // True (cashier): pop-ups centre in the area below the main screen's header (WorkAreaTop)
    // and 300 twips higher; false: on the whole screen, 150 twips higher.
    bool centreBelowHeader = true;
    // True (result program, control module): a window sliding in from the right gets its
    // gradient upside down.
    bool swapGradientFromRight = false;
    // False (control module): every window stays opaque.
    bool translucency = true;
    // The main screen's title buttons, hidden while a pop-up loads.
    std::function<void(bool visible)> showTitleButtons;
};
ProgramLook& Look();

// The screen the pop-ups are placed on, in twips.
QSize ScreenTwips(const QWidget* w = nullptr);

// ---- modal screens -----------------------------------------------------------------------

// Holds ModalOpen up while it lives.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// A modal window takes the activation while it is up. Some window managers give it to no window
// when it closes, and keys then reach nothing until a click: while this lives over a modal
// window's run, the window that was active before it (or the parent's window) takes the
// activation back when no other window took it.
class ActivationBack {
public:
    explicit ActivationBack(QWidget* parent = nullptr);
    ~ActivationBack();
    ActivationBack(const ActivationBack&) = delete;
    ActivationBack& operator=(const ActivationBack&) = delete;

private:
    QPointer<QWidget> window_;
};

// Shows a screen modally with ModalOpen held; returns when it has closed.
int ShowModal(QDialog& form);

// ---- field highlighting ------------------------------------------------------------------

// Focused: light orange with dark blue text, a text box's text all selected. Left: a text
// box's text is cleaned (CleanText), then back and fore are applied.
void HighlightField(QWidget* control, bool focused, const QColor& back, const QColor& fore);
// Focused as above; left: white with black text, the text cleaned, trimmed and upper-cased.
void HighlightFieldUpper(QWidget* control, bool focused);
// A value the program put in a field shows from its beginning, however long. The field the keys
// reach (it has the focus, or gets it back with its window) has its whole text selected from its
// beginning, so that what the user types first takes the value's place; any other field has its
// caret at the beginning.
void ShowFromStart(QLineEdit* e);
// The keys reach a window's focused control also while the window manager has not given that
// window the input focus (one whose focus follows the pointer gives it to no window by name, and
// Qt then takes no window for active). A focus the program moves in such a window is told to no
// control: the box it reaches is neither highlighted nor selected, and what the user types goes
// in front of its value. From this call on, a focus moved while the window is not active is told
// to the control it leaves and to the one it reaches as an active window tells them (FocusOut,
// FocusIn), so a filled box the program focuses is selected however the focus came. Every
// PopupForm does it; a main screen calls it once.
void TellFocusWhileInactive(QWidget* window);

// ---- colour and fonts of any window (pop-up or main screen) ------------------------------

// The colour key of a window: "aMainMenu" for the main screen, else the form name.
QString ColorKeyFor(const QString& formName);
qint64 DefaultColorFor(const QString& formName);
// Every named control of the form gets the font stored for the current user under form name,
// control name and index ("FontName" + user and so on); each value defaults to the
// control's current one.
void LoadUserFonts(QWidget* form, const QString& formName);
// The font chooser for one control; the choice is applied and stored for the current user.
bool ChooseControlFont(QWidget* form, const QString& formName, QWidget* control);
// Swatch colour and its text colour (black on white, else white).
void PaintSwatch(QLabel* swatch, const QColor& colour);
// For a window that is not a PopupForm (the main screens): its colour from the settings
// (ColorKeyFor), painted into the swatch, and the current user's fonts. Returns the colour.
QColor LoadFormLook(QWidget* form, const QString& formName, QLabel* swatch);
// The colour chooser behind such a window's swatch. True when a new colour was chosen: it is
// then painted into the swatch and stored; the window repaints its gradient itself.
bool ChooseFormColor(QWidget* form, const QString& formName, QLabel* swatch, QColor& colour);
// Translucency of any window: alpha 210 inactive, 240 active with GlassyForm, else 255.
// Returns the alpha applied (255 when the program keeps its windows opaque).
int PutOpacity(QWidget* form, bool inactive);

// ---- placement ---------------------------------------------------------------------------

long GetCenterLeft(const QWidget* form);
long GetCenterTop(const QWidget* form);
void CenterForm(QWidget* form);
void CenterControl(QWidget* form, QWidget* control);

// ---- the pop-up --------------------------------------------------------------------------

class PopupForm : public QDialog {
    Q_OBJECT
public:
    explicit PopupForm(const QString& formName, QWidget* parent = nullptr);
    ~PopupForm() override;

    QString formName() const { return formName_; }

    // Building ------------------------------------------------------------------------------
    void setSizeTwips(long width, long height);
    QSize sizeTwips() const;
    static void placeTwips(QWidget* w, long left, long top, long width = -1, long height = -1);
    // Title label Label1(0) across the top, ExitLab2 "X" at the right, the colour swatch at the
    // left inside the title (swatchName: "Label3", or "Label2" on the icon menu). The title's
    // colours: back and text.
    void addTitleBar(const QString& title, const QColor& back = Bgr(0xFFFF), const QColor& fore = Bgr(0x800000),
                     const QString& exitTip = QStringLiteral(" Click to close window... "),
                     const char* swatchName = "Label3");
    // Only the colour swatch (windows without the standard title bar).
    QLabel* addSwatch(const char* name, long left, long top);
    QLabel* titleLabel() const { return title_; }
    QLabel* exitLabel() const { return exit_; }
    QLabel* swatch() const { return swatch_; }
    // Lays the title bar out again after the window's width changed.
    void fitTitleBar();
    void addDragHandle(QWidget* w);
    // Ctrl + right click on the control opens the font chooser for it.
    void allowFontChoice(QWidget* w);
    // Highlight while focused; cleaned on leaving and given back / fore.
    void watchField(QLineEdit* field, const QColor& back = Qt::white, const QColor& fore = Qt::black);
    // The point of sale's variant: white / black and upper-cased on leaving.
    void watchFieldUpper(QWidget* field);

    // Look ----------------------------------------------------------------------------------
    // The settings key of the window's colour (section Colors) and its default.
    void setColorKey(const QString& key, qint64 defaultBgr);
    QString colorKey() const { return colorKey_; }
    QColor formColor() const { return color_; }
    void setFormColor(const QColor& c);  // the swatch and its text; nothing stored
    void setGradient(const QColor& top, const QColor& bottom);
    QColor gradientTop() const { return top_; }
    QColor gradientBottom() const { return bottom_; }
    // The window's colour from the settings and the current user's fonts.
    void loadFormLook();
    // The colour chooser behind the swatch: a chosen colour repaints the window (black at the
    // top when keepTopBlack, else at the bottom) and is stored. storeOnCancel: a cancelled
    // chooser gives back the preset, which is painted and stored again.
    void chooseFormColor(bool keepTopBlack, bool storeOnCancel = false);
    void chooseControlFont(QWidget* control);
    void putOpacity(bool inactive);
    int opacityAlpha() const { return alpha_; }  // 0..255 as last applied

    // Slide ---------------------------------------------------------------------------------
    // Prepares the slide-in and paints the gradient; call at the end of building. A window
    // shown without it slides with black at the top and its colour below.
    void startFormAnimation(const QColor& top, const QColor& bottom);
    void resetFormAnimation();
    // True while the slide timer runs (sliding in or out).
    bool sliding() const { return slideTimer_.isActive(); }

    // Behaviour switches ---------------------------------------------------------------------
    void setResetOnActivate(bool on) { resetOnActivate_ = on; }  // default on
    void setDimWhenInactive(bool on) { dimWhenInactive_ = on; }   // default on
    // Esc and the window's own key commands do nothing while the window slides.
    void setIgnoreKeysWhileSliding(bool on) { ignoreKeysWhileSliding_ = on; }  // default off
    // The window sees every key of its controls first (previewKey).
    void setKeyPreview(bool on) { keyPreview_ = on; }

    void done(int r) override;

protected:
    virtual void firstActivated() {}
    // A key of any control of the window, before the control; true swallows it.
    virtual bool previewKey(QKeyEvent*) { return false; }
    virtual void swatchClicked() { chooseFormColor(true); }
    virtual void formColorChanged(const QColor&) {}
    // Just before the window really closes.
    virtual void finalClose() {}
    // Any close request that did not name a result of its own (Esc, ExitLab2, window close).
    virtual void closeRequested() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tick();
    void moveTwips(long left, long top);
    bool actsOnClick(const QWidget* w) const;
    void startDrag(const QMouseEvent* press);
    void dragForm(const QMouseEvent* move);
    void endDrag();

    QString formName_;
    QString colorKey_;
    qint64 defaultColor_ = 0x800000;
    QColor color_;
    QColor top_ = Qt::black;
    QColor bottom_;
    QLabel* title_ = nullptr;
    QLabel* exit_ = nullptr;
    QLabel* swatch_ = nullptr;
    QTimer slideTimer_;
    bool started_ = false;
    bool layered_ = false;
    bool firstActivation_ = true;
    // The drag on: the button that began it (none while no drag is on), its press, and where
    // the pointer and the window were at that press.
    Qt::MouseButton dragButton_ = Qt::NoButton;
    quint64 dragPressTime_ = 0;
    QPointF dragPressAt_;
    QPoint dragFormAt_;
    bool resetOnActivate_ = true;
    bool dimWhenInactive_ = true;
    bool ignoreKeysWhileSliding_ = false;
    const QEvent* lastKey_ = nullptr;
    int lastKeyCode_ = 0;
    quint64 lastKeyTime_ = 0;
    bool keyPreview_ = false;
    class WidgetWatch;
    friend class WidgetWatch;
    bool filterKey(QObject* watched, QEvent* event);
    WidgetWatch* widgetWatch_ = nullptr;
    bool previewing_ = false;  // from the first showing on
    int pendingResult_ = 0;
    int alpha_ = 255;
};

}  // namespace tarn::ui
