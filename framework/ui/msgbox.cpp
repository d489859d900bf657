/*
 * Shows the program's message box and returns the index of the button the user pressed.
 * ShowMessage and ShowShortMessage fill the message globals in G(): text, layout, default button,
 * captions, width and flags. RunMsgBox then hands the box to the boxes' seam or runs a MsgBoxForm
 * modally, and the answer comes back through G().MsgBoxAnswer. Layout 1 uses button index 0,
 * layout 2 uses indexes 1 and 2, and layout 3 uses indexes 1 to 3. PutButtonsPlan places the
 * buttons in twips from the shared style and the globals, and MsgBoxForm applies that plan, moving
 * the row and the window down when the message would reach the buttons.
 */
#include "msgbox.h"

#include <algorithm>
#include <climits>

#include "framework/globals.h"
#include "framework/ui/widgets.h"
#include "look.h"
#include "framework/ui/boxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tarn::ui {

namespace {
// The designed captions by button index: 0 OK, 1 yes, 2 no, 3 cancel. They are used when the style
// ignores the caller's captions, and eventFilter compares against them when a letter key needs its
// caption.
const std::array<QString, 4> kDesignCaptions = {QStringLiteral("&OK"), QStringLiteral("&YES"), QStringLiteral("&NO"),
                                                 QStringLiteral("&CANCEL")};
constexpr long kFormWidth = 7725;

// Any layout other than 1, 2 or 3 is shown as layout 1, a single OK button: 0 or 7 both give 1.
int effectiveLayout(int layout)
{
    return layout >= 1 && layout <= 3 ? layout : 1;
}

// index must lie in 0..3; both caption arrays hold four entries.
QString captionOf(int index, const MsgBoxStyle& style)
{
    return style.callerCaptions ? G().MsgBoxCaptions[size_t(index)] : kDesignCaptions[size_t(index)];
}
}  // namespace

MsgBoxStyle MsgBoxStyle::Cashier()
{
    return {};
}

// Designed captions, letter keys that work whatever the caption says, its own colour key, the
// colour animated from the top, no font chooser, and short messages run without a ModalScope.
MsgBoxStyle MsgBoxStyle::Results()
{
    MsgBoxStyle s;
    s.callerCaptions = false;
    s.lettersNeedCaption = false;
    s.colorKey = QStringLiteral("aMsgMenu");
    s.defaultColor = 0x0F23B0;
    s.colorOnTop = true;
    s.fontChooser = false;
    s.shortMessageHoldsModal = false;
    return s;
}

// Starts from Results, then changes the default colour, hides the build version, sets its own
// height and shows its own maker text.
MsgBoxStyle MsgBoxStyle::Control()
{
    MsgBoxStyle s = Results();
    s.defaultColor = 992176;
    s.showVersion = false;
    s.height = 5565;
    s.maker = QStringLiteral("Vantoro Corp.");
    return s;
}

// One style shared by every box in the process. RunMsgBox reads it on each call, so a program sets
// it before its first message.
MsgBoxStyle& MsgBoxLook()
{
    static MsgBoxStyle style;
    return style;
}

// ---- filling the globals -----------------------------------------------------------------

int ShowMessage(const MessageRequest& request)
{
    const QString& message = request.text;
    const int layout = request.layout;
    // The buttons' captions as the caller gives them, left to right.
    const QString& firstCaption = request.captions[0];
    const QString& secondCaption = request.captions[1];
    const QString& thirdCaption = request.captions[2];
    Globals& g = G();
    const int buttonWidth = request.buttonWidth;
    const bool wideIfNoMessage = request.wideIfNoMessage;
    const bool keepPictures = request.keepPictures;
    // All four caption slots are cleared first, so a slot this layout leaves unset shows nothing
    // left over from an earlier message.
    g.MsgBoxCaptions = {};
    g.MsgBoxButtonWidth = buttonWidth;
    // A box is wide only when the message is blank; with any text, wideIfNoMessage is ignored.
    g.MsgBoxWide = message.trimmed().isEmpty() ? wideIfNoMessage : false;
    g.MsgBoxKeepPictures = keepPictures;
    switch (layout) {
    case 1:
        // In layout 1, a "&YES" or empty caption is shown as "&OK"; any other caption is shown as
        // given.
        g.MsgBoxCaptions[0] = (firstCaption == QLatin1String("&YES") || firstCaption.isEmpty()) ? QStringLiteral("&OK") : firstCaption;
        break;
    case 2:
        g.MsgBoxCaptions[1] = firstCaption;
        g.MsgBoxCaptions[2] = secondCaption;
        break;
    case 3:
        g.MsgBoxCaptions[1] = firstCaption;
        g.MsgBoxCaptions[2] = secondCaption;
        g.MsgBoxCaptions[3] = thirdCaption;
        break;
    default: break;
    }
    g.MsgBoxText = message;
    g.MsgBoxLayout = layout;
    g.MsgBoxDefault = request.defaultButton;
    // Held until RunMsgBox returns, so it covers the whole run of the box up to the read of the
    // answer.
    ModalScope modal;
    RunMsgBox();
    // 0 to 3 is the pressed button's index; 3 means Escape or a closed window. When the seam
    // intercepts, the seam's answer is returned instead.
    return g.MsgBoxAnswer;
}

// Unlike ShowMessage, it leaves the captions, button width, wide flag and pictures of the previous
// call as they are.
int ShowShortMessage(const QString& message, int layout, int defaultButton)
{
    Globals& g = G();
    g.MsgBoxText = message;
    g.MsgBoxLayout = layout;
    g.MsgBoxDefault = defaultButton;
    if (MsgBoxLook().shortMessageHoldsModal) {
        ModalScope modal;
        RunMsgBox();
    } else {
        RunMsgBox();
    }
    return g.MsgBoxAnswer;
}

// The visible captions from left to right, as the seam receives them; layout 3 gives indexes 1, 2
// and 3.
QStringList ShownCaptions(int layout, const MsgBoxStyle& style)
{
    switch (effectiveLayout(layout)) {
    case 2: return {captionOf(1, style), captionOf(2, style)};
    case 3: return {captionOf(1, style), captionOf(2, style), captionOf(3, style)};
    default: return {captionOf(0, style)};
    }
}

// A 1-based position among the shown buttons; an out-of-range default falls back to 1. Layout 2
// with default 3 gives 1; layout 3 with default 3 gives 3.
int FocusedPosition(int layout, int defaultButton)
{
    switch (effectiveLayout(layout)) {
    case 2: return defaultButton == 1 || defaultButton == 2 ? defaultButton : 1;
    case 3: return defaultButton >= 1 && defaultButton <= 3 ? defaultButton : 1;
    default: return 1;
    }
}

void RunMsgBox()
{
    Globals& g = G();
    const MsgBoxStyle& style = MsgBoxLook();
    boxes::Request r;
    r.kind = boxes::Request::Message;
    r.title = boxes::BoxTitle();
    r.text = g.MsgBoxText;
    r.buttons = ShownCaptions(g.MsgBoxLayout, style);
    r.defaultButton = FocusedPosition(g.MsgBoxLayout, g.MsgBoxDefault);
    boxes::Reply reply;
    // When the seam answers, no window is shown and its answer stands.
    if (boxes::Intercept(r, reply)) {
        g.MsgBoxAnswer = reply.answer;
        return;
    }
    const ActivationBack back;
    MsgBoxForm box(style);
    box.exec();
}

// ---- layout ------------------------------------------------------------------------------

std::array<MsgButtonPlan, 4> PutButtonsPlan(int layout, const MsgBoxStyle& style, long W, long H)
{
    const Globals& g = G();
    std::array<MsgButtonPlan, 4> b;
    layout = effectiveLayout(layout);

    // With the designed captions every button is 1965 wide at top 4320. With W 7725, layout 1 puts
    // the button at left (7725-1965)/2 = 2880. Layout 2 leaves 100 between its two buttons around
    // W/2, and layout 3 spaces its buttons 90 apart.
    if (!style.callerCaptions) {
        // One row of the designed buttons at 4320.
        for (int i = 0; i < 4; ++i) {
            b[size_t(i)].caption = kDesignCaptions[size_t(i)];
            b[size_t(i)].width = 1965;
            b[size_t(i)].top = 4320;
        }
        const long w = 1965;
        if (layout == 1) {
            b[0].visible = true;
            b[0].left = (W - w) / 2;
        } else if (layout == 2) {
            b[1].visible = b[2].visible = true;
            b[1].left = W / 2 - (w + 50);
            b[2].left = W / 2 + 50;
        } else {
            b[1].visible = b[2].visible = b[3].visible = true;
            const long a = (W - w) / 2;
            b[1].left = a - (w + 90);
            b[2].left = a;
            b[3].left = a + w + 90;
        }
        return b;
    }

    // The caller's width is clipped: to W-200 when the box is wide or the layout is 1, to
    // (W-500)/2 for layout 2, and to 2320 for layout 3. With W 7725 and layout 2, a width of 4000
    // becomes 3612.
    long w = g.MsgBoxButtonWidth;
    if (g.MsgBoxWide || layout == 1)
        w = std::min(w, W - 200);
    else if (layout == 2)
        w = std::min(w, (W - 500) / 2);
    else
        w = std::min<long>(w, 2320);
    for (int i = 0; i < 4; ++i) {
        b[size_t(i)].caption = g.MsgBoxCaptions[size_t(i)];
        b[size_t(i)].width = w;
    }
    const bool empty = g.MsgBoxText.trimmed().isEmpty();
    // With a blank message, the button row sits higher, at 2950 instead of 4560.
    const long row = empty ? 2950 : 4560;
    for (auto& x : b)
        x.top = row;
    const long h = b[0].height;
    // Stacked means one column centred across the box, each button at its own top around H/2. This
    // happens only for a wide box with a blank message; layout 1 stays a single button.
    const bool stacked = g.MsgBoxWide && empty;
    if (layout == 1) {
        b[0].visible = true;
        b[0].left = (W - w) / 2;
    } else if (layout == 2) {
        b[1].visible = b[2].visible = true;
        if (!stacked) {
            // Two buttons 240 apart, mirrored about the middle of the box.
            b[1].left = W / 2 - (w + 120);
            b[2].left = W / 2 + 120;
        } else {
            const long c = H / 2 + 720;
            b[1].left = b[2].left = (W - w) / 2;
            b[1].top = c - (h + 300);
            b[2].top = c + 300;
        }
    } else {
        b[1].visible = b[2].visible = b[3].visible = true;
        const long mid = (W - w) / 2;
        if (!stacked) {
            // The middle button is centred, and the outer two sit w+180 to either side, leaving
            // 180 between neighbours.
            b[2].left = mid;
            b[1].left = mid - (w + 180);
            b[3].left = mid + (w + 180);
        } else {
            const long c = H / 2 + 250;
            b[1].left = b[2].left = b[3].left = mid;
            b[1].top = c - (h + 300);
            b[2].top = c;
            b[3].top = c + h + 300;
        }
    }
    return b;
}

// ---- the window --------------------------------------------------------------------------

MsgBoxForm::MsgBoxForm(const MsgBoxStyle& style, QWidget* parent)
    : PopupForm(QStringLiteral("MsgBoxForm"), parent), style_(style)
{
    const Globals& g = G();
    // Sizes and places here are in twips; placeTwips and Px convert them to pixels.
    setSizeTwips(kFormWidth, style.height);
    setColorKey(style.colorKey, style.defaultColor);
    setResetOnActivate(false);
    setDimWhenInactive(false);
    setWindowTitle(boxes::BoxTitle());

    auto* title = new ui::PlainLabel(QStringLiteral("Message Box "), this);
    SetName(title, "Label1", 0);
    SetColors(title, Bgr(0x80FF), Bgr(0x800000));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetFont(title, 18, true);
    placeTwips(title, 180, 180, 3765, 915);

    auto* sub = new ui::PlainLabel(QStringLiteral("Please read the message carefully. "), this);
    SetName(sub, "Label1", 1);
    SetColors(sub, Bgr(0x80), Qt::white);
    sub->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sub->setFrameShape(QFrame::Box);
    placeTwips(sub, 810, 840, 3870, 405);

    flashFrame_ = new Shape(this, Bgr(0xFFC0C0));
    flashFrame_->setObjectName(QStringLiteral("Shape1_1"));
    placeTwips(flashFrame_, 780, 810, 3930, 465);

    auto* hint = new ui::PlainLabel(QStringLiteral("...and click the correct button of your choice."), this);
    SetName(hint, "Label5");
    SetColors(hint, QColor(), Bgr(0xC0FFFF));
    SetFont(hint, hint->font().pointSizeF(), false, true);
    hint->setAlignment(Qt::AlignCenter);
    hint->adjustSize();
    placeTwips(hint, 2085, 1320);

    mesLab_ = new ui::PlainLabel(this);
    SetName(mesLab_, "MesLab");
    mesLab_->setTextFormat(Qt::PlainText);
    mesLab_->setWordWrap(true);
    mesLab_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetColors(mesLab_, QColor(), Qt::white);
    SetFont(mesLab_, 15.75);

    auto* makerFrame = new Shape(this, Bgr(0xFF8080), true);
    makerFrame->setObjectName(QStringLiteral("Shape1_0"));
    placeTwips(makerFrame, 4770, 300, 2775, 735);
    auto* maker = new ui::PlainLabel(style.maker.isEmpty() ? boxes::BoxTitle() : style.maker, this);
    SetName(maker, "Label2");
    SetColors(maker, QColor(), Bgr(0x80FFFF));
    maker->setAlignment(Qt::AlignCenter);
    placeTwips(maker, 4770, 390, 2775, 270);
    auto* version = new ui::PlainLabel(this);
    SetName(version, "Label4");
    SetColors(version, QColor(), Bgr(0x80FFFF));
    version->setAlignment(Qt::AlignCenter);
    placeTwips(version, 4770, 690, 2775, 270);
    version->setVisible(style.showVersion);

    auto* picture = new ui::PlainLabel(this);
    SetName(picture, "ResImage", 2);
    picture->setFrameShape(QFrame::Box);
    picture->setAlignment(Qt::AlignCenter);
    placeTwips(picture, 3930, 180, 675, 675);
    picture->setPixmap(ThemePixmap(QStringLiteral("dialog-information"), Px(675) - 6));

    addSwatch("Label3", 240, 240);

    const std::array<const char*, 4> pictures = {"emblem-default", "emblem-default", "process-stop", "window-close"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(this);
        SetName(b, "MButt", i);
        b->setAutoDefault(false);
        b->setIcon(ThemeIcon(QString::fromLatin1(pictures[size_t(i)])));
        b->setIconSize(QSize(24, 24));
        SetFont(b, 10, true);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { press(i); });
        buttons_[size_t(i)] = b;
    }

    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(sub), static_cast<QWidget*>(hint),
                       static_cast<QWidget*>(mesLab_), static_cast<QWidget*>(maker), static_cast<QWidget*>(version),
                       static_cast<QWidget*>(picture)})
        addDragHandle(w);
    if (style.fontChooser) {
        for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(sub), static_cast<QWidget*>(maker),
                           static_cast<QWidget*>(version), static_cast<QWidget*>(hint),
                           static_cast<QWidget*>(mesLab_)})
            allowFontChoice(w);
        for (QPushButton* b : buttons_)
            allowFontChoice(b);
    }

    // Load
    loadFormLook();
    // The version is shown as exactly three dot-separated parts. "2.4" becomes 2.4.0, extra parts
    // are dropped, and an empty version shows 1.0.0.
    QString v = QCoreApplication::applicationVersion();
    if (v.isEmpty())
        v = QStringLiteral("1.0.0");
    QStringList parts = v.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    version->setText(QStringLiteral("Build Version: ") + parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') +
                     parts[2]);
    mesLab_->setText(g.MsgBoxText);
    const int mesTop = 1740, mesWidth = 6465;
    // The label's height comes from heightForWidth at its fixed width, at least 1 pixel. The text
    // must be set first, and this must run before PutButtons, which reads the label's bottom.
    mesLab_->setGeometry(Px(615), Px(mesTop), Px(mesWidth), qMax(1, mesLab_->heightForWidth(Px(mesWidth))));
    layout_ = effectiveLayout(g.MsgBoxLayout);
    PutButtons(layout_);
    if (style.colorOnTop)
        startFormAnimation(formColor(), Qt::black);
    else
        startFormAnimation(Qt::black, formColor());

    flashTimer_.setInterval(100);
    connect(&flashTimer_, &QTimer::timeout, this, [this] { flashFrame_->setVisible(!flashFrame_->isVisible()); });
    flashTimer_.start();
}

void MsgBoxForm::PutButtons(int layout)
{
    // The plan uses the form's current width converted to twips and the style's height.
    plan_ = PutButtonsPlan(layout, style_, Tw(width()), style_.height);
    // A long message would run under the buttons: the row and the window move down by what
    // the text needs, so every word stays readable.
    long overlap = 0;
    if (!G().MsgBoxText.trimmed().isEmpty()) {
        long rowTop = LONG_MAX;
        for (const MsgButtonPlan& p : plan_)
            if (p.visible)
                rowTop = std::min(rowTop, p.top);
        if (rowTop != LONG_MAX)
            overlap = std::max(0L, Tw(mesLab_->geometry().bottom()) + 120 - rowTop);
    }
    for (MsgButtonPlan& p : plan_)
        p.top += overlap;
    setSizeTwips(kFormWidth, style_.height + overlap);
    // The designed-caption style always keeps its pictures. With caller captions and keepPictures
    // false, buttons 0 to 2 lose their icons, while cancel keeps its own.
    const bool keep = style_.callerCaptions ? G().MsgBoxKeepPictures : true;
    for (int i = 0; i < 4; ++i) {
        const MsgButtonPlan& p = plan_[size_t(i)];
        QPushButton* b = buttons_[size_t(i)];
        b->setText(p.caption);
        placeTwips(b, p.left, p.top, p.width, p.height);
        if (!keep && i < 3)
            b->setIcon(QIcon());
        b->setVisible(p.visible);
    }
}

void MsgBoxForm::focusDefault()
{
    const int pos = FocusedPosition(layout_, G().MsgBoxDefault);
    // Layout 1 shows only index 0; in layouts 2 and 3 the position equals the index, because their
    // buttons start at index 1.
    const int index = layout_ == 1 ? 0 : pos;
    buttons_[size_t(index)]->setFocus();
}

// Focus is set both when the box is shown and when it is first activated.
void MsgBoxForm::showEvent(QShowEvent* event)
{
    PopupForm::showEvent(event);
    focusDefault();
}

void MsgBoxForm::firstActivated()
{
    focusDefault();
}

void MsgBoxForm::press(int index)
{
    // answered_ is set before close(), so that closeRequested does not overwrite this answer with
    // 3.
    G().MsgBoxAnswer = index;
    answered_ = true;
    close();
}

// A box closed without a button press answers 3, the same as cancel.
void MsgBoxForm::closeRequested()
{
    if (!answered_) {
        G().MsgBoxAnswer = 3;
        answered_ = true;
    }
}

void MsgBoxForm::finalClose()
{
    // Stops the 100 ms timer that toggles the flashing frame's visibility.
    flashTimer_.stop();
    // The window below finds the shared slide state ready for itself.
    G().SlideOpening = true;
    G().SlideDone = false;
}

void MsgBoxForm::swatchClicked()
{
    if (style_.colorOnTop)
        chooseFormColor(false, true);
    else
        chooseFormColor(true);
}

bool MsgBoxForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QPushButton*>(watched);
    // Only key presses on the four buttons are handled here; everything else goes to PopupForm.
    if (b && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        switch (ke->key()) {
        case Qt::Key_Escape:
            G().MsgBoxAnswer = 3;
            answered_ = true;
            close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            b->click();
            return true;
        default: break;
        }
        // C, N, O and Y press cancel, no, OK and yes when that button is shown and, if
        // lettersNeedCaption is set, still carries its designed caption. The key is swallowed even
        // when nothing is pressed.
        static const std::array<std::pair<int, int>, 4> letters = {
            {{Qt::Key_C, 3}, {Qt::Key_N, 2}, {Qt::Key_O, 0}, {Qt::Key_Y, 1}}};
        for (const auto& [key, index] : letters) {
            if (ke->key() != key)
                continue;
            QPushButton* target = buttons_[size_t(index)];
            const bool captionOk = !style_.lettersNeedCaption || target->text() == kDesignCaptions[size_t(index)];
            if (target->isVisible() && captionOk)
                target->click();
            return true;
        }
        // Any other key falls through to the button itself.
        return false;
    }
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::ui
