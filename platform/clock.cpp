/*
 * Answers the date and time from the fixed moment while one is set; an invalid moment means the
 * system clock.
 */
#include "clock.h"

namespace tarn::clock {
namespace {
QDateTime g_fixed;
}
QDateTime Now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}
QDate Today()
{
    return Now().date();
}
QTime TimeNow()
{
    return Now().time();
}
void SetFixed(const QDateTime& at)
{
    g_fixed = at;
}
void ClearFixed()
{
    g_fixed = QDateTime();
}
}  // namespace tarn::clock
