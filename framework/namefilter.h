#pragma once
// The rule of every list that filters names by what the user types: the typed text and the
// stored name are compared as search keys (FoldKey), so the case of any letter, and whether an
// accented letter was typed composed or as a letter and a combining mark, make no difference.
// An accent stays part of its letter, as in the main search bar: "nú", "NÚ" and "nu" + U+0301
// find "NÚÑEZ"; "nu" does not.
//
//     if (search::NameFits(name, typed, search::Fit::StartsWith)) ...
//
//     db::Connection c = db::Connection::open(path, true);
//     search::UseNameRule(c);
//     c.rows("SELECT ... WHERE " + search::NameFitsSql("description", search::Fit::Contains), {typed});

#include <QString>

namespace tarn::db {
class Connection;
}

namespace tarn::search {

enum class Fit { StartsWith, Contains, EndsWith };

// True when name begins with, holds or ends with typed under the rule; an empty typed text
// fits every name. A null name is an empty one.
bool NameFits(const QString& name, const QString& typed, Fit how);

// NameFits as an SQL condition over column (a column or any text expression), with one bound
// value: the typed text as it was typed. It calls a function of ours: the connection that runs
// it must have it (UseNameRule).
QString NameFitsSql(const QString& column, Fit how);

// Gives a connection the functions NameFitsSql needs: tarn_namefits(name, typed, how) and
// tarn_foldkey(text) (FoldKey; NULL stays NULL). Nothing the files keep calls them.
void UseNameRule(db::Connection& c);

}  // namespace tarn::search
