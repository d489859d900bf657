#pragma once
// The seam every question and notice of the system passes: the custom message box, the
// platform's standard boxes and the input box. A test installs a script that answers them,
// so that no test ever waits on a modal window. The boxes themselves are screens
// (framework/ui/boxes.h); engines ask nothing and return what the screen should show.

#include <QString>
#include <QStringList>
#include <functional>

namespace tarn::boxes {

// The custom message box (kind Message) asks with the captions of the buttons it shows, in
// their order on the box. Its answer is the MsgBoxAnswer the pressed button gives: 0 for the
// single button of a one-button box; with two or three buttons the button's 1-based
// position (1 YES, 2 NO, 3 CANCEL by the usual captions); Esc answers 3 in every box.
// defaultButton is the 1-based position of the button that has the focus when it opens.
//
// The platform's question box (kind Question) answers 1 Yes, 2 No or, when its buttons name
// Cancel, 3 Cancel; Esc answers Cancel, or No where there is none. Its defaultButton is the
// answer Enter gives, 1 Yes or 2 No, as the question names it.
//
// The colour and font choosers (kinds Color and Font) are asked with the preset in input
// (a colour as its decimal BGR number, a font as QFont::toString()) and answer with the
// chosen value in text; an empty text or accepted false is a cancel.
struct Request {
    enum Kind { Message, Warning, Question, Information, Critical, Input, Color, Font };
    Kind kind = Message;
    QString title;
    QString text;
    // The captions of the custom box; of a question, only when it offers Cancel.
    QStringList buttons;
    // 1-based: the custom box's focused button; the answer a question gives to Enter.
    int defaultButton = 0;
    bool warningSign = false;  // a question under the warning sign, not the question mark
    QString input;          // default text of the input box; preset of a chooser
};

struct Reply {
    int answer = 0;       // custom box: MsgBoxAnswer; Question: 1 yes, 2 no
    QString text;         // input box; chosen colour or font
    bool accepted = true; // input box and choosers: false when cancelled
};

using Script = std::function<Reply(const Request&)>;
void SetScript(Script script);
void ClearScript();
bool Scripted();
// The scripted reply, when a script is installed.
bool Intercept(const Request& request, Reply& reply);

// The one fixed title line of every box.
QString BoxTitle();

}  // namespace tarn::boxes
