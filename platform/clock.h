#pragma once
// The one place the system reads the date and time, so that tests can fix the clock.
#include <QDateTime>

namespace tarn::clock {
QDateTime Now();
QDate Today();
QTime TimeNow();
void SetFixed(const QDateTime& at);  // tests: every later call answers this moment
void ClearFixed();
}  // namespace tarn::clock
