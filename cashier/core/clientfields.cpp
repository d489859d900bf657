/*
 * Pure text and date rules for the client editor's fields: each function takes what was typed or
 * shown and returns the field's new value, with no shared state and no required order of calls.
 */
#include "clientfields.h"

#include "framework/helpers.h"
#include "platform/dates.h"

#include <QRegularExpression>

namespace tarn::cashier {

QString GetAge(const QDate& from, const QDate& to)
{
    return GetAgeText(from, to).toLower();
}

QDate ConvertToDate(const QString& text, const QDate& today)
{
    QString t = text.trimmed();
    // Dots become slashes before parsing, so "1.2.1990" is read like "1/2/1990"; an empty or
    // unparsable text falls back to today.
    t.replace(QLatin1Char('.'), QLatin1Char('/'));
    if (t.isEmpty())
        return today;
    const QDate d = dates::ParseAny(t);
    return d.isValid() ? d : today;
}

QString ConvertToFon(const QString& text)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    const QString t = text.trimmed();
    // Any non-digit, such as a space or dash, returns the text exactly as typed, untrimmed.
    if (!digitsOnly.match(t).hasMatch())
        return text;
    QString d = t;
    // Eleven digits lose the first and thirteen lose the third, leaving 10 or 12: "09171234567"
    // becomes "9171234567", then "(917) 123-4567".
    if (d.size() == 11)
        d.remove(0, 1);
    else if (d.size() == 13)
        d.remove(2, 1);
    switch (d.size()) {
    case 7: return d.left(3) + QLatin1Char('-') + d.mid(3);
    case 10: return QLatin1Char('(') + d.left(3) + QStringLiteral(") ") + d.mid(3, 3) + QLatin1Char('-') + d.mid(6);
    case 12:
        return QLatin1Char('+') + d.left(2) + QStringLiteral(" (") + d.mid(2, 3) + QStringLiteral(") ") + d.mid(5, 3) +
               QLatin1Char('-') + d.mid(8);
    default: return text;
    }
}

QString NextCivilStatus(const QString& current)
{
    static const QStringList cycle{QStringLiteral("SINGLE"),  QStringLiteral("MARRIED"), QStringLiteral("SEPARATED"),
                                   QStringLiteral("WIDOWER"), QStringLiteral("WIDOW"),   QStringLiteral("UNKNOWN")};
    const qsizetype i = cycle.indexOf(current);
    // A value not in the cycle stays as it is; UNKNOWN wraps round to SINGLE.
    return i < 0 ? current : cycle.at((i + 1) % cycle.size());
}

QString NextSex(const QString& current)
{
    if (current == QLatin1String("MALE"))
        return QStringLiteral("FEMALE");
    if (current == QLatin1String("FEMALE"))
        return QStringLiteral("MALE");
    return current;
}

QString ChoiceKey(int field, QChar key, const QString& current)
{
    const QChar k = key.toUpper();
    if (field == 4) {
        if (k == QLatin1Char('S'))
            return current == QLatin1String("SINGLE") ? QStringLiteral("SEPARATED") : QStringLiteral("SINGLE");
        if (k == QLatin1Char('M'))
            return QStringLiteral("MARRIED");
        if (k == QLatin1Char('W'))
            return current == QLatin1String("WIDOWER") ? QStringLiteral("WIDOW") : QStringLiteral("WIDOWER");
        if (k == QLatin1Char('U'))
            return QStringLiteral("UNKNOWN");
    } else if (field == 5) {
        if (k == QLatin1Char('M'))
            return QStringLiteral("MALE");
        if (k == QLatin1Char('F'))
            return QStringLiteral("FEMALE");
    } else if (field == 15 && k == QLatin1Char('T')) {
        return QStringLiteral("TEMPORARY ACCOUNT");
    }
    return {};
}

QString EditedAccountNumber(const QString& typed, const QString& stored, const QString& accountType)
{
    static const QRegularExpression six(QStringLiteral("^[0-9]+$"));
    // Only the last six characters are checked, so typed "15" passes, is padded to "0000015", and
    // becomes "H000015"; empty typed text falls back to stored.
    QString v = six.match(typed.right(6)).hasMatch() ? typed : stored;
    v = v.rightJustified(7, QLatin1Char('0'));
    const QChar letter = accountType == QLatin1String("TEMPORARY ACCOUNT") ? QLatin1Char('T') : QLatin1Char('H');
    return letter + v.right(6);
}

}  // namespace tarn::cashier
