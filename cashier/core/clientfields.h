#pragma once
// The client editor's field rules that need no window: the age text, the birthdate read from
// what was typed, the phone number layout and the cycles of the choice fields.

#include <QDate>
#include <QString>

namespace tarn::cashier {

// "34" (years), "5 m" (months), "12 d" (days).
QString GetAge(const QDate& from, const QDate& to);
// The typed date ("." read as "/"), or today when it is empty or no date.
QDate ConvertToDate(const QString& text, const QDate& today);
// Digits only: 7 as ddd-dddd, 10 as (ddd) ddd-dddd, 11 without the first, 12 as
// +dd (ddd) ddd-dddd, 13 without the third; anything else unchanged.
QString ConvertToFon(const QString& text);

// The next value of a choice field on Space or a double-click; other texts stay.
QString NextCivilStatus(const QString& current);
QString NextSex(const QString& current);
// The letter keys of the choice fields: field 4 civil status, 5 sex, 15 account type. Empty
// when the key does nothing there.
QString ChoiceKey(int field, QChar key, const QString& current);

// The account number after an edit: the six digits of the typed value (the stored number's
// when they are no number), zero-padded, behind T for a temporary account and H otherwise.
QString EditedAccountNumber(const QString& typed, const QString& stored, const QString& accountType);

}  // namespace tarn::cashier
