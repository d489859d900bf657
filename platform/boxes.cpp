#include "boxes.h"

#include <QInputDialog>
#include <QMessageBox>

namespace tarn::boxes {

namespace {
Script g_script;
}

void SetScript(Script script)
{
    g_script = std::move(script);
}
void ClearScript()
{
    g_script = nullptr;
}
bool Scripted()
{
    return static_cast<bool>(g_script);
}

bool Intercept(const Request& request, Reply& reply)
{
    if (!g_script)
        return false;
    reply = g_script(request);
    return true;
}

QString BoxTitle()
{
    return QStringLiteral("Tarnholt Clinic System");
}

namespace {
int standard(Request::Kind kind, const QString& text, QWidget* parent)
{
    Request r;
    r.kind = kind;
    r.title = BoxTitle();
    r.text = text;
    Reply reply;
    if (Intercept(r, reply))
        return reply.answer;
    switch (kind) {
    case Request::Warning: QMessageBox::warning(parent, r.title, text); return 0;
    case Request::Critical: QMessageBox::critical(parent, r.title, text); return 0;
    case Request::Question:
        return QMessageBox::question(parent, r.title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? 1 : 2;
    default: QMessageBox::information(parent, r.title, text); return 0;
    }
}
}  // namespace

void Warning(const QString& text, QWidget* parent)
{
    standard(Request::Warning, text, parent);
}
void Information(const QString& text, QWidget* parent)
{
    standard(Request::Information, text, parent);
}
void Critical(const QString& text, QWidget* parent)
{
    standard(Request::Critical, text, parent);
}
bool Question(const QString& text, QWidget* parent)
{
    return standard(Request::Question, text, parent) == 1;
}

bool InputBox(const QString& prompt, QString& text, QWidget* parent, const QString& title)
{
    Request r;
    r.kind = Request::Input;
    r.title = title.isEmpty() ? BoxTitle() : title;
    r.text = prompt;
    r.input = text;
    Reply reply;
    if (Intercept(r, reply)) {
        if (reply.accepted)
            text = reply.text;
        return reply.accepted;
    }
    bool ok = false;
    const QString v = QInputDialog::getText(parent, r.title, prompt, QLineEdit::Normal, text, &ok);
    if (ok)
        text = v;
    return ok;
}

}  // namespace tarn::boxes
