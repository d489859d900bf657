#pragma once
// What an item costs this client: the room the client stays in decides the rate column of
// the library (the rates themselves: framework/roomrates.h), and the discount list turns a
// chosen percentage into an amount.

#include "framework/roomrates.h"
#include "platform/money.h"
#include "platform/result.h"

#include <QString>
#include <vector>

namespace tarn::cashier {

// The room a client is priced by: the current stay of a clinic case that is not discharged,
// else room "200" (cash). The suffix follows the client's name on the sale screen's title:
// " - " + the room's description, " - Cash" without a room in mode 0, else empty.
// A stay that cannot be read is a problem (the file and why), never the cash room.
struct ClientRoom {
    QString room;
    QString suffix;
    QString problem;
};
ClientRoom GetRoomTypes(const QString& accountNo, int posMode);

// The room chooser of the price panel: an empty first entry, then description + " - " + code
// as three digits, by description; room type "99" is left out.
struct RoomChoice {
    QString text;
    QString code;  // as stored in the library; empty for the first entry
};
// A failure when the room types cannot be read.
Result<std::vector<RoomChoice>> PutRoom();
// The entry whose code has the numeric value of the price room; -1 when none has it.
int RoomChoiceOf(const std::vector<RoomChoice>& rooms, const QString& priceRoom);
// The room code an entry stands for: its last three characters as a number, "000" above 99
// and "00" otherwise ("... - 098" gives "98", "... - 200" gives "200", the empty entry "00").
QString RoomCodeOfChoice(const QString& entryText);

// One entry of the discount choosers. Position 0 is "no discount"; position 1, the first
// discount row by code, is the senior citizen discount.
struct DiscountChoice {
    QString text;        // description + " - " + the rate as "  0.00"; "<NO DISCOUNT> -   0.00"
    double rate = 0;     // percent, never negative
    bool surcharge = false;  // the description starts with "ADD"
};
// A failure when the discount list cannot be read (never a list holding only "no discount").
Result<std::vector<DiscountChoice>> PutSeniorDisc();
// Position 0 of the discount choosers.
DiscountChoice NoDiscountChoice();
constexpr int kSeniorChoice = 1;

// The amount of a percentage of a base, to the cent, negative for a surcharge.
money::Cents DiscountAmount(money::Cents base, double percent, bool surcharge);
// The percentage an amount is of a base; the previous value when the base is 0.
double DiscountPercent(money::Cents base, money::Cents amount, double previous);

}  // namespace tarn::cashier
