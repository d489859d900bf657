/*
 * Finds the price of a library item for a room type. KindOfCode turns the first letter of an item
 * code into a library kind. GetRoomRates picks that kind's rate table in the TarnFileDb file and
 * reads the rate stored for the code and room type.
 */
#include "framework/roomrates.h"

#include "framework/globals.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

namespace tarn {

int KindOfCode(const QString& codes)
{
    // For example, " l1" becomes "L" and gives 1. An empty text gives 0.
    const QString c = codes.trimmed().left(1).toUpper();
    if (c == QLatin1String("L"))
        return 1;
    if (c == QLatin1String("R"))
        return 2;
    if (c == QLatin1String("O"))
        return 3;
    return 0;
}

Result<double> GetRoomRates(const QString& code, int kind, const QString& roomCode)
{
    QString table;
    switch (kind) {
    case 1: table = QStringLiteral("xLabRate"); break;
    case 2: table = QStringLiteral("xRadioRate"); break;
    case 3: table = QStringLiteral("xOtherRate"); break;
    // Any other kind gives 0 without opening the file.
    default: return 0.0;
    }
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        const QVariant v = c.value(QStringLiteral("SELECT rates FROM %1 WHERE code = ? AND roomcode = ? LIMIT 1").arg(table),
                                   {code, roomCode});
        // When no row matches, v is invalid and the rate is 0.
        return v.isValid() ? v.toDouble() : 0.0;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "room rate of" << code << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

}  // namespace tarn
