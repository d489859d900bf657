#pragma once
// The library's rates by room: an item of the laboratory, radiology or other-charge library
// costs what its rate table holds for the room type the client is priced by. The cashier's
// sale prices its lines with it and the control module's package maker sums its items by it.

#include "platform/result.h"

#include <QString>

namespace tarn {

// Library kinds by the item code's letter: 1 laboratory ("L"), 2 radiology ("R"), 3 other
// charge ("O"); 0 for anything else.
int KindOfCode(const QString& codes);

// The rate of a library item (six-digit code) for a room type; 0 when there is none or the
// kind is not 1 to 3. A failure naming the library when it cannot be read (never a rate of 0).
Result<double> GetRoomRates(const QString& code, int kind, const QString& roomCode);

}  // namespace tarn
