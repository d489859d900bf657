/*
 * Describes the administrator's grid columns: how each shows its stored value, its width and
 * whether it is hidden, plus the chart of accounts' eight fields in one fixed order.
 * AccountCaptions, AccountFields, AccountColumn's index and the positions used by AccountOfTexts
 * and AccountValues all share that order, so reordering one breaks the others. AdminShownText and
 * AdminRightAligned then render each value.
 */
#include "central/ui/admincolumns.h"

#include "framework/helpers.h"
#include "platform/money.h"

namespace tarn::central {

const QStringList& AccountCaptions()
{
    static const QStringList captions = {QStringLiteral("code"),     QStringLiteral(" Description"), QStringLiteral("Real Account"),
                                         QStringLiteral(" Group 1"), QStringLiteral(" Group 2"),     QStringLiteral(" Group 3"),
                                         QStringLiteral("Order "),   QStringLiteral("Nature")};
    return captions;
}

const QStringList& AccountFields()
{
    static const QStringList fields = {QStringLiteral("code"),   QStringLiteral("description"), QStringLiteral("realaccount"),
                                       QStringLiteral("group1"), QStringLiteral("group2"),      QStringLiteral("group3"),
                                       QStringLiteral("sortorder"), QStringLiteral("nature")};
    return fields;
}

// Index c must be 0 to 7, and nothing checks it. In a group view columns 0, 2 and 3 are hidden and
// get default widths. Columns 2 and 7 hold the real account and nature flags, shown as Yes/No.
AdminColumn AccountColumn(int c, bool group)
{
    const ColumnWidth whole[8] = {{700, 0, true}, {4500}, {1000, 0, true}, {1200}, {1500}, {0, 1}, {1000}, {1000, 0, true}};
    const ColumnWidth ofGroup[8] = {{}, {4500}, {}, {}, {4000}, {4000}, {1000}, {1000, 0, true}};
    AdminColumn g;
    g.shows = c == 2 || c == 7 ? AdminColumn::Shows::YesNo : AdminColumn::Shows::AsStored;
    g.width = (group ? ofGroup : whole)[c];
    g.hidden = group && (c == 0 || c == 2 || c == 3);
    return g;
}

AdminColumn BrowsedColumn(FieldKind kind)
{
    AdminColumn g;
    g.shows = AdminColumn::Shows::Field;
    g.field = kind;
    // Any kind not listed keeps the default width.
    if (kind == FieldKind::YesNo)
        g.width = {1200, 0, true};
    else if (IsNumberKind(kind) || kind == FieldKind::Binary)
        g.width = {1500};
    else if (kind == FieldKind::Date)
        g.width = {2500, 0, true};
    else if (kind == FieldKind::Ole)
        g.width = {0, 0, true};
    return g;
}

Account AccountOfTexts(const QStringList& t)
{
    Account a;
    a.code = t.value(0);
    a.description = t.value(1);
    // A flag is set only by the exact text "Yes". A missing text reads as empty through value(),
    // and an unparsable order becomes 0.
    a.realaccount = t.value(2) == QLatin1String("Yes");
    a.group1 = t.value(3);
    a.group2 = t.value(4);
    a.group3 = t.value(5);
    a.sortorder = t.value(6).toLongLong();
    a.nature = t.value(7) == QLatin1String("Yes");
    return a;
}

std::vector<QVariant> AccountValues(const Account& a)
{
    // Flags go out as 1 or 0, which the YesNo columns turn back into "Yes" or "No", so a row
    // survives a pass through AccountOfTexts.
    return {a.code, a.description, a.realaccount ? 1 : 0, a.group1, a.group2, a.group3, a.sortorder, a.nature ? 1 : 0};
}

QString AdminShownText(const AdminColumn& c, const QVariant& v)
{
    switch (c.shows) {
    // A null amount shows blank rather than a formatted zero.
    case AdminColumn::Shows::Amount: return v.isNull() ? QString() : money::Format(v.toDouble());
    case AdminColumn::Shows::YesNo: return v.toInt() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    // A foreign file's cell, without the controls that would reorder its drawing.
    case AdminColumn::Shows::Field: return WithoutReorderControls(BrowserShownValue(c.field, v));
    case AdminColumn::Shows::AsStored: break;
    }
    return v.toString();
}

bool AdminRightAligned(const AdminColumn& c)
{
    return c.shows == AdminColumn::Shows::Amount || (c.shows == AdminColumn::Shows::Field && IsNumberKind(c.field));
}

}  // namespace tarn::central
