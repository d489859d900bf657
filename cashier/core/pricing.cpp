/*
 * Reads what pricing a sale needs: the client's room, the room and discount chooser entries, and
 * the conversions between a discount percentage and an amount. Each reader opens its own
 * connection per call and logs any read error before turning it into a message. Chooser texts end
 * in the code or rate, so RoomChoiceOf and RoomCodeOfChoice work back from an entry's last three
 * characters.
 */
#include "pricing.h"

#include "cashier/core/saleerrors.h"
#include "framework/globals.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <cmath>

namespace tarn::cashier {

ClientRoom GetRoomTypes(const QString& accountNo, int posMode)
{
    ClientRoom r;
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        auto row = c.first(QStringLiteral("SELECT ClinicRooms.RoomCode, ClinicRooms.RoomDesc FROM ClinicRecords "
                                          "LEFT JOIN ClinicRooms ON ClinicRecords.CaseNo = ClinicRooms.CaseNo "
                                          "WHERE ClinicRooms.RoomCode IS NOT NULL AND coalesce(ClinicRecords.Discharged, 0) = 0 "
                                          "AND ClinicRooms.\"Current\" <> 0 AND ClinicRecords.AccNo = ? "
                                          "ORDER BY ClinicRecords.rowid, ClinicRooms.rowid LIMIT 1"),
                           {accountNo});
        // LIMIT 1 with the rowid order makes the earliest matching stay win. A found room returns
        // at once and skips the fallback below.
        if (row) {
            r.room = row->text(QStringLiteral("RoomCode"));
            r.suffix = QStringLiteral(" - ") + row->text(QStringLiteral("RoomDesc"));
            return r;
        }
    } catch (const db::DbError& e) {
        LogAbsorbed("client room", e);
        // The fallback room is still filled in. The problem text lets the caller tell a failed
        // read from a client with no stay.
        r.problem = db::CannotReadText(e);
    }
    // Reached both when no stay row exists and after a read failure.
    r.room = QStringLiteral("200");
    r.suffix = posMode == 0 ? QStringLiteral(" - Cash") : QString();
    return r;
}

Result<std::vector<RoomChoice>> PutRoom()
{
    // The empty first entry has an empty code, which RoomCodeOfChoice turns into "00".
    std::vector<RoomChoice> out{{QString(), QString()}};
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        c.forEach(QStringLiteral("SELECT code, description FROM xRoomType WHERE code <> '99' ORDER BY description, code"), {},
                  [&](const db::Row& r) {
                      const QString code = r.text(QStringLiteral("code")).trimmed();
                      bool ok = false;
                      const int n = code.toInt(&ok);
                      // A numeric code is zero-padded to three digits, so "5" shows as "... -
                      // 005". A non-numeric code is shown as stored. The trimmed stored code is
                      // kept either way.
                      out.push_back({r.text(QStringLiteral("description")) + QStringLiteral(" - ") +
                                         (ok ? QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) : code),
                                     code});
                      return true;
                  });
    } catch (const db::DbError& e) {
        LogAbsorbed("room types", e);
        return Fail(db::CannotReadText(e));
    }
    return out;
}

int RoomChoiceOf(const std::vector<RoomChoice>& rooms, const QString& priceRoom)
{
    bool ok = false;
    // A non-numeric price room matches nothing.
    const int want = priceRoom.trimmed().toInt(&ok);
    if (!ok)
        return -1;
    for (size_t i = 0; i < rooms.size(); ++i) {
        bool k = false;
        // Numbers are compared, not texts, so price room "5" matches an entry ending "005". The
        // empty first entry never parses and is skipped.
        const int n = rooms[i].text.right(3).trimmed().toInt(&k);
        if (k && n == want)
            return int(i);
    }
    return -1;
}

QString RoomCodeOfChoice(const QString& entryText)
{
    bool ok = false;
    const int n = entryText.right(3).trimmed().toInt(&ok);
    const int v = ok ? n : 0;
    // An unparseable tail gives 0. Values up to 99 get two digits, so 7 gives "07".
    return QStringLiteral("%1").arg(v, v > 99 ? 3 : 2, 10, QLatin1Char('0'));
}

DiscountChoice NoDiscountChoice()
{
    return {QStringLiteral("<NO DISCOUNT> -   0.00"), 0, false};
}

Result<std::vector<DiscountChoice>> PutSeniorDisc()
{
    std::vector<DiscountChoice> out{NoDiscountChoice()};
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        c.forEach(QStringLiteral("SELECT description, discount FROM xDiscount WHERE upper(substr(description, 1, 8)) = "
                                 "'DISCOUNT' OR upper(substr(description, 1, 3)) = 'ADD' ORDER BY code, rowid"),
                  {}, [&](const db::Row& r) {
                      DiscountChoice d;
                      const QString desc = r.text(QStringLiteral("description"));
                      // The stored value is rounded to cents and made positive. Whether it adds or
                      // subtracts is carried by surcharge, not by the sign.
                      d.rate = std::fabs(money::Round2(r.real(QStringLiteral("discount"))));
                      d.surcharge = desc.trimmed().toUpper().startsWith(QLatin1String("ADD"));
                      // Two extra spaces precede the rate, so rate 5 shows as "... -   5.00",
                      // aligned with the no-discount entry.
                      d.text = desc + QStringLiteral(" - ") + QStringLiteral("  ") + QString::number(d.rate, 'f', 2);
                      out.push_back(d);
                      return true;
                  });
    } catch (const db::DbError& e) {
        LogAbsorbed("discount list", e);
        return Fail(db::CannotReadText(e));
    }
    return out;
}

money::Cents DiscountAmount(money::Cents base, double percent, bool surcharge)
{
    // Works through doubles: 1000 cents at 12.5 percent is 1.25 in money, and FromDouble turns it
    // back into cents. A surcharge is then negated.
    const money::Cents a = money::FromDouble(money::ToDouble(base) * percent / 100.0);
    return surcharge ? -a : a;
}

double DiscountPercent(money::Cents base, money::Cents amount, double previous)
{
    // A zero base would divide by zero, so the caller's previous percentage is kept.
    if (base == 0)
        return previous;
    // For example, 150 of a 1000 base gives 15.00; the units cancel, so cents serve directly.
    return money::Round2(double(amount) / double(base) * 100.0);
}

}  // namespace tarn::cashier
