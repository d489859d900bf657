/*
 * Keeps one process-wide script; while it is set, Intercept answers every box's request from it,
 * so no modal window opens.
 */
#include "boxes.h"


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
    // No script installed: the caller shows the real box.
    if (!g_script)
        return false;
    reply = g_script(request);
    return true;
}

QString BoxTitle()
{
    return QStringLiteral("Tarnholt Clinic System");
}

}  // namespace tarn::boxes
