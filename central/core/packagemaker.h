#pragma once
// The package maker's data: a service package's components as lines of a scratch list of
// its own (the table items of the local temp3.mdb, which the cashier's basket never uses),
// the procedure search, and the save that replaces the package's components, its account
// code and its two prices in one write over the library and the packages file.

#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/money.h"
#include "platform/result.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarn::central::library {

struct PackLine {
    qint64 id = 0;  // the scratch row
    QString code;   // L, R or O + six digits
    QString description;
    QString type;
    double price = 0;
    double discount = 0;
};

struct PackTotals {
    qint64 count = 0;
    double qty = 0;
    money::Cents gross = 0;
    money::Cents discount = 0;
    money::Cents net() const { return gross - discount; }
};

struct PackSearchRow {
    QString codes;        // letter + code
    QString description;  // desc1
    QString type;         // desc2
    bool phic = false;
};

// The line description of a component from a package: "D -name" when that fits in 50
// characters, else "D -PACKAGE" when that does, else D.
QString PackLineDescription(const QString& description, const QString& packageName);
// A typed price: a number from 0.00 to 999,999.00; nullopt otherwise.
std::optional<double> ParsePackPrice(const QString& text);

class PackageMaker {
public:
    // scratchDb: temp3.mdb; the library and packages files are the globals'. package: the
    // package's row of xOtherCode as the library's list showed it.
    PackageMaker(QString scratchDb, QString packCode, QString packName, db::AsShown package);

    const QString& packCode() const { return code_; }
    const QString& packName() const { return name_; }

    // Empties the scratch list and loads the package's stored components (held as shown).
    Result<void> Open();
    // Appends the stored components of a package; shown, when given, holds them as read.
    Result<void> PutPackage(const QString& code, const QString& name, db::AsShown* shown = nullptr);

    // The lines in the list's order (description, type, price, quantity).
    Result<std::vector<PackLine>> Lines() const;
    Result<PackTotals> Totals() const;

    // The active procedures with an account code whose name or type holds the text, by name.
    Result<std::vector<PackSearchRow>> Search(const QString& text) const;
    // The CASH rate of a search row, to the cent; a failure when the rates cannot be read.
    static Result<double> CashRate(const QString& codes);
    // Adds a search row: a package adds its components, anything else one line at its CASH
    // rate. The id of the line to make current (0 when none).
    Result<qint64> Add(const PackSearchRow& row);

    Result<void> Remove(qint64 id);
    Result<void> VoidAll();
    Result<void> SetPrice(qint64 id, double price);

    // The components, the account code ("5100" with components, "" without) and the CASH and
    // OPD prices at the net amount, in one write. Lines whose library row is gone are dropped.
    // Nothing is saved when the package or its stored components are no longer as opened.
    Result<void> Save();
    // Whether the package or its stored components changed or went since they were opened
    // (a refused save asks, and the save's question asks first): the package's state when it
    // is not Same, else its components'. A file that cannot be read is logged and answers Same.
    db::AsShown::State StaleState() const;
    bool Stale() const;

    // What a save refused because the package or its components changed at another
    // workstation leaves on the screen.
    struct Kept {
        bool gone = false;  // the package is no longer in the library: the list is left as it is
        // The lines the keeper added or priced anew since he opened the package (scratch ids),
        // each with the line stored now for the same procedure, when the package has one.
        struct Line {
            qint64 id = 0;
            std::optional<PackLine> storedNow;
        };
        std::vector<Line> lines;
    };
    // The list becomes the package's components as they are now with the keeper's changes
    // over them: the lines he added or priced anew kept, the ones he removed taken away from
    // what is stored now (another keeper's lines stay). What the next save checks becomes the
    // package as it is now, so that it stores the list.
    Result<Kept> KeepOverStored();

private:
    QString scratch_;
    QString code_;
    QString name_;
    db::AsShown package_;
    db::AsShown components_;  // as opened (or as kept over): the base of the keeper's changes
};

}  // namespace tarn::central::library
