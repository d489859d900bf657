/*
 * Builds the control module's icon captions, turns function keys into icon numbers and icon
 * numbers back into key captions, and decides which icons a login mode and its rights offer. It
 * also keeps the strip's order as a text of 25 two-digit icon numbers in a setting. Screens() is
 * one table for the whole program, and AssignAccess consults it by default, so an icon's screen
 * must be added before access is assigned for that icon to be offered. Moving an icon to the front
 * goes ShownOrderText, ParseIconOrder, OrderWithFirst, then back into the setting.
 */
#include "menu.h"

#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "platform/settings.h"

#include <QtCore/qnamespace.h>

namespace tarn::central {

QStringList CentralMenuCaptions()
{
    // Slots 0, 6, 18 and 20 to 24 keep empty captions, and every filled caption is padded with a
    // space at each end.
    QStringList c(kIconCount);
    c[1] = QStringLiteral(" Purchase Order ");
    c[2] = QStringLiteral(" Receiving Receipt ");
    c[3] = QStringLiteral(" Return To Supplier ");
    c[4] = QStringLiteral(" Stock Transfer (To Department) ");
    c[5] = QStringLiteral(" Stock Return (From Department) ");
    c[7] = QStringLiteral(" Office Supplies and Other Items Editor ");
    c[8] = QStringLiteral(" Laboratory Procedures Editor ");
    c[9] = QStringLiteral(" Radiology Procedures (X-Ray, Ultrasound, Etc.) Editor ");
    c[10] = QStringLiteral(" Miscellaneous Charges/Service Packages Editor ");
    c[11] = QStringLiteral(" Suppliers, Departments, Etc. ");
    c[12] = QStringLiteral(" Inventory Reports ");
    c[13] = QStringLiteral(" User Administration ");
    c[14] = QStringLiteral(" Database Maintenance ");
    c[15] = QStringLiteral(" Physician, Surgeon, Anesthesiologist, Etc. Editor ");
    c[16] = QStringLiteral(" H.M.O. Editor ");
    c[17] = QStringLiteral(" Administrator's Library ");
    c[19] = QStringLiteral(" Password Editor ");
    return c;
}

void PutMenuCaptions()
{
    G().MenuCaptions = CentralMenuCaptions();
}

QString IconKeyCaption(int icon)
{
    // Icon 0 gives F3 and icon 9 gives F12, icon 10 gives Ctrl-F3 (10 - 7), and icon 22 gives
    // Shft-F5 (22 - 17); any other number gives an empty caption.
    if (icon >= 0 && icon <= 9)
        return QStringLiteral("F") + QString::number(icon + 3);
    if (icon >= 10 && icon <= 19)
        return QStringLiteral("Ctrl-F") + QString::number(icon - 7);
    if (icon >= 20 && icon <= 24)
        return QStringLiteral("Shft-F") + QString::number(icon - 17);
    return {};
}

bool IconOpensNothing(int icon)
{
    return (icon >= 1 && icon <= 5) || icon == 12;
}

int IconForKey(int key, bool shift, bool ctrl, bool alt)
{
    if (alt || (shift && ctrl))
        return -1;
    const int f = key - Qt::Key_F1 + 1;  // 1 for F1
    if (f < 1 || f > 12)
        return -1;
    // F1 and F2 choose nothing in any row. Shift+F5 gives 5 + 17 = 22, Ctrl+F12 gives 19 and plain
    // F3 gives 0, while Shift+F8 and above give -1.
    if (shift)
        return f >= 3 && f <= 7 ? f + 17 : -1;
    if (ctrl)
        return f >= 3 ? f + 7 : -1;
    return f >= 3 ? f - 3 : -1;
}

bool ScreenTable::open(int icon) const
{
    const auto it = openers_.find(icon);
    if (it == openers_.end())
        return false;
    it->second();
    return true;
}

ScreenTable& Screens()
{
    static ScreenTable table;
    return table;
}

IconFlags AssignAccess(int opts, int mode, const Rights& rights, const ScreenTable& screens)
{
    // Every icon starts off, so an opts value other than 1 or 2, or a mode other than 1 to 3,
    // offers nothing.
    IconFlags on{};
    if (opts == 1) {
        auto show = [&](std::initializer_list<int> icons) {
            for (int i : icons)
                on[size_t(i)] = true;
        };
        switch (mode) {
        case 1:
            show({1, 2, 3, 4, 5, 7, 12, 19});
            break;
        case 2:
            show({7, 8, 9, 10, 11, 15, 16, 19});
            on[17] = rights[15];
            break;
        case 3:
            on[13] = rights[13];
            // Icon 14 needs both right 14 and right 15.
            on[14] = rights[14] && rights[15];
            on[19] = true;
            break;
        default:
            break;
        }
    } else if (opts == 2) {
        on[19] = true;
    }
    // This last filter drops each shown icon whose screen has not been added, except the inventory
    // icons that open nothing.
    for (int i = 0; i < kIconCount; ++i)
        if (on[size_t(i)] && !IconOpensNothing(i) && !screens.has(i))
            on[size_t(i)] = false;
    return on;
}

QString IdentityOrderText()
{
    QString t;
    for (int i = 0; i < kIconCount; ++i)
        t += QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return t;
}

IconOrder ParseIconOrder(const QString& text)
{
    IconOrder o{};
    for (int k = 0; k < kIconCount; ++k) {
        // A short text gives short pairs: with "07x", slot 0 gets 7 and every later slot gets 0.
        const QString pair = text.mid(2 * k, 2);
        bool ok = pair.size() == 2 && pair[0].isDigit() && pair[1].isDigit();
        const int n = ok ? pair.toInt(&ok) : 0;
        o[size_t(k)] = ok ? n : 0;
    }
    return o;
}

QString IconOrderText(const IconOrder& order)
{
    QString t;
    for (int n : order)
        t += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return t;
}

QString OrderWithFirst(int icon, const IconOrder& order)
{
    // Every occurrence of the icon after the first is dropped, so moving icon 7 in the identity
    // order gives "07" followed by 00 to 06 and 08 to 24, still 25 pairs.
    QString t = QStringLiteral("%1").arg(icon, 2, 10, QLatin1Char('0'));
    for (int n : order)
        if (n != icon)
            t += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return t;
}

QString ShownOrderText()
{
    // While the most-used switch is on, the stored order is ignored, so PutIconFirst then
    // overwrites it with the identity order plus the one move.
    if (MenuMostUsed())
        return IdentityOrderText();
    const QString stored = keys::CentralOrder.get();
    return stored.isEmpty() ? IdentityOrderText() : stored;
}

void PutIconFirst(int icon)
{
    keys::CentralOrder.set(OrderWithFirst(icon, ParseIconOrder(ShownOrderText())));
}

bool MenuAutoPop()
{
    return keys::CentralMenuReopens.get();
}

bool MenuMostUsed()
{
    return keys::CentralMostUsed.get();
}

bool LoginAutoPop()
{
    return keys::MenuAutoPop.get();
}

}  // namespace tarn::central
