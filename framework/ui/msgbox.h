#pragma once
// The custom message box: every question and notice of the system. The caller asks through
// ShowMessage or ShowShortMessage, which fill the MsgBox* globals; the answer is returned and
// left in MsgBoxAnswer
// (0 the single button, 1..3 the buttons of a two- or three-button box, 3 for Esc). The
// question goes through boxes::Intercept first (kind Message), so a test answers it without a
// window; see platform/boxes.h for how buttons and answers map.
//
// The programs differ in small ways (MsgBoxStyle): the cashier lets callers caption and size
// the buttons; the result program and the control module keep the designed captions in one
// fixed row, take their colour from Colors\aMsgMenu and paint it at the top.

#include "popupform.h"

#include <array>

class QLabel;
class QPushButton;

namespace tarn::ui {

class Shape;

struct MsgBoxStyle {
    // Captions and widths as the caller gives them; false: the designed "&OK", "&YES", "&NO",
    // "&CANCEL" and widths in one fixed row at 4560 - 240 = 4320 (gaps 100 and 90).
    bool callerCaptions = true;
    // The letter keys C, N, O, Y press their button only when it carries exactly "&CANCEL",
    // "&NO", "&OK" or "&YES"; false: whenever that button is shown.
    bool lettersNeedCaption = true;
    QString colorKey = QStringLiteral("MsgBoxForm");
    qint64 defaultColor = 0x800000;
    bool colorOnTop = false;       // gradient: the colour above and black below
    bool showVersion = true;       // "Build Version: " line
    bool fontChooser = true;       // Ctrl + right click on the texts and buttons
    long height = 5760;
    QString maker;                 // the notice line; empty: the boxes' title line
    bool shortMessageHoldsModal = true;  // ShowShortMessage holds ModalOpen

    static MsgBoxStyle Cashier();
    static MsgBoxStyle Results();
    static MsgBoxStyle Control();
};
// The style of this program's box; each program sets it once at start (the cashier's is the
// default).
MsgBoxStyle& MsgBoxLook();

// One question or notice: ui::ShowMessage({.text = t, .layout = 2, .defaultButton = 2,
// .captions = {"Yes, Delete it.", "ESC = Cancel"}, .buttonWidth = 2800}).
struct MessageRequest {
    QString text;
    int layout = 1;         // 1 one button, 2 two, 3 three
    int defaultButton = 1;  // 1-based, focused first
    // The buttons' captions in their order; a one-button box shows "&OK" for "&YES" or "".
    std::array<QString, 3> captions{QStringLiteral("&YES"), QStringLiteral("&NO"), QStringLiteral("&CANCEL")};
    int buttonWidth = 2000;        // twips
    bool wideIfNoMessage = false;  // a box without text is drawn wide
    bool keepPictures = true;
};

// Fills the globals and shows the box modally with ModalOpen held. Returns the answer (0 the
// single button, 1..3 the buttons of a two- or three-button box, 3 for Esc), which is also
// left in MsgBoxAnswer.
int ShowMessage(const MessageRequest& request);
// The plain form: the designed captions and width.
inline int ShowMessage(const QString& text, int layout = 1, int defaultButton = 1)
{
    return ShowMessage(MessageRequest{.text = text, .layout = layout, .defaultButton = defaultButton});
}
// Only the text, layout and default button; captions, width and flags stay as the last
// ShowMessage left them. Returns the answer as ShowMessage does.
int ShowShortMessage(const QString& message, int layout, int defaultButton);
// Shows the box for the globals as they stand (no ModalOpen of its own).
void RunMsgBox();

// Where the box puts each of its four buttons, in twips.
struct MsgButtonPlan {
    bool visible = false;
    QString caption;
    long left = 0;
    long top = 0;
    long width = 0;
    long height = 975;
};
std::array<MsgButtonPlan, 4> PutButtonsPlan(int layout, const MsgBoxStyle& style, long formWidth, long formHeight);
// The buttons the box shows for its layout, in their order (the captions of the question),
// and the 1-based position of the one focused first.
QStringList ShownCaptions(int layout, const MsgBoxStyle& style);
int FocusedPosition(int layout, int defaultButton);

class MsgBoxForm : public PopupForm {
    Q_OBJECT
public:
    explicit MsgBoxForm(const MsgBoxStyle& style = MsgBoxLook(), QWidget* parent = nullptr);

    QPushButton* button(int index) const { return buttons_[index]; }
    QLabel* messageLabel() const { return mesLab_; }
    const std::array<MsgButtonPlan, 4>& plan() const { return plan_; }
    // The window's layout procedure.
    void PutButtons(int layout);

protected:
    void firstActivated() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void swatchClicked() override;
    void closeRequested() override;
    void finalClose() override;

private:
    void press(int index);
    void focusDefault();

    MsgBoxStyle style_;
    int layout_ = 1;
    bool answered_ = false;
    std::array<QPushButton*, 4> buttons_{};
    std::array<MsgButtonPlan, 4> plan_{};
    QLabel* mesLab_ = nullptr;
    Shape* flashFrame_ = nullptr;
    QTimer flashTimer_;
};

}  // namespace tarn::ui
