#pragma once
// Every question and notice of the system passes through here: the custom message box,
// the platform's standard boxes and the input box. A test installs a script that answers
// them, so that no test ever waits on a modal window.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tarn::boxes {

struct Request {
    enum Kind { Message, Warning, Question, Information, Critical, Input };
    Kind kind = Message;
    QString title;
    QString text;
    QStringList buttons;    // captions of the custom box
    int defaultButton = 0;  // 1-based for the custom box
    QString input;          // default text of the input box
};

struct Reply {
    int answer = 0;       // custom box: MsgBoxAnswer; Question: 1 yes, 2 no
    QString text;         // input box
    bool accepted = true; // input box: false when cancelled
};

using Script = std::function<Reply(const Request&)>;
void SetScript(Script script);
void ClearScript();
bool Scripted();
// The scripted reply, when a script is installed.
bool Intercept(const Request& request, Reply& reply);

// The one fixed title line of every box.
QString BoxTitle();

void Warning(const QString& text, QWidget* parent = nullptr);
void Information(const QString& text, QWidget* parent = nullptr);
void Critical(const QString& text, QWidget* parent = nullptr);
bool Question(const QString& text, QWidget* parent = nullptr);  // Yes / No
// Returns false when cancelled.
bool InputBox(const QString& prompt, QString& text, QWidget* parent = nullptr, const QString& title = {});

}  // namespace tarn::boxes
