#pragma once
// The procedure libraries: laboratory (mode 1), radiology (2) and other charges with the
// service packages (3), each with its rates per room type, its account code and the copies
// its service-package components keep of it.

#include "editor.h"

#include "platform/money.h"

#include <QChar>
#include <vector>

namespace tarn::central::library {

QString ProcedureTable(int mode);  // xLabCode, xRadioCode, xOtherCode
QString RateTable(int mode);       // xLabRate, xRadioRate, xOtherRate
QChar PackagePrefix(int mode);     // L, R, O
// X-RAY, ULTRASOUND, 2D ECHO, CT-SCAN, ECG, MAMMOGRAM.
QStringList RadiologyTypes();
// The titles of the laboratory result templates of the local template file, each once, in
// the order of the tables.
QStringList LabTemplateTitles(const QString& pos5Db);

// Keeps the component rows of every service package that holds the item in step: what 1 the
// description, PHIC flag and type, 2 the PHIC flag, 3 the active flag, 4 the account code.
// Runs inside the caller's write, which has the packages file attached as "pack".
struct PackChange {
    QString description;
    bool flag = false;
    QString type;
    QString account;
};
void ApplyChangesToPack(db::WriteTx& tx, int mode, const QString& code, int what, const PackChange& change);

// True when the item may go: no transaction source holds it and no service package has it
// as a component. A source that cannot be read counts as "in use".
bool ProcedureNotUsed(const QString& code, int mode);

struct RateLine {
    QString roomCode;
    QString roomDesc;
    double rate = 0;
};
// The rates as typed in the rate panel, one text per line: each must be an amount from 0.00
// to money::kMaxAmount (0.00 takes the room type's rate away). Any other text is refused with
// the room type named; nothing is read as 0, so no rate goes because its text did not parse.
Result<std::vector<RateLine>> ReadTypedRates(std::vector<RateLine> lines, const QStringList& typed);
// The refusal's text for a room type's rate: "WARD rate: ... No rate was saved."
QString RateRefusal(const RateLine& line, money::Typed::Problem problem);

struct AccountChoice {
    QString description;
    QString code;
};

class ProcedureEditor : public LibraryEditor {
public:
    explicit ProcedureEditor(int mode) : mode_(mode) {}
    int mode() const { return mode_; }
    bool packagesView() const { return mode_ == 3 && view_ == 1; }

    QString formKey() const override;
    QString editorName() const override;
    qint64 titleColor() const override;
    QString countCaption() const override { return QStringLiteral("Total Item Count:"); }
    int reportNumber() const override { return 11 + mode_; }
    QString reportFormula() const override;
    bool viewSwitchByKey() const override { return mode_ == 3; }
    int kind() const override { return view_; }
    void setKind(int k) override { view_ = mode_ == 3 ? k : 0; }

    std::vector<Column> columns() const override;
    std::vector<Field> fields() const override;
    ListQuery listQuery(int orderColumn) const override;
    QStringList choices(int field) const override;
    QStringList newEntry(const QStringList& previous) const override;
    QStringList entryOf(const db::Row& row) const override;
    Result<QString> save(SaveRequest& request) override;
    Refusal removeRefusal(const db::Row& row) const override;
    QString removeQuestion(const db::Row& row) const override;
    Result<void> remove(const db::Row& row, const db::AsShown& shown) override;
    Result<void> toggle(const db::Row& row, const db::AsShown& shown, const QString& field) override;
    QStringList relies(RowAction action, const QString& flag = {}) const override;

    // The rates of an item for every room type that takes rates (0 where none is stored);
    // empty when no room type qualifies. stored, when given, holds the item's rate rows as read.
    Result<std::vector<RateLine>> PutRateDatas(const QString& code, db::AsShown* stored = nullptr) const;
    // Replaces the item's rates in one write: only rates above 0 are stored, to the cent. A
    // rate below 0 or past money::kMaxAmount is refused, the room type named, and no rate
    // changes; nothing either when the item, or its rate rows (stored, as PutRateDatas read
    // them), are no longer as shown.
    Result<void> SaveRates(const db::Row& item, const db::AsShown& shown, const db::AsShown& stored,
                           const std::vector<RateLine>& lines);
    // Whether the item (listed in the read of mark `read`) or its rate rows changed or went
    // since shown (a refused save asks).
    bool RatesStale(const db::Row& item, const db::ReadMark& read, const db::AsShown& stored) const;

    // The chart's accounts whose title starts with the typed text, by title.
    Result<std::vector<AccountChoice>> Accounts(const QString& typed) const;
    // Sets the item's account code and its package components' in one write, when the item
    // is as shown.
    Result<void> SetAccount(const db::Row& item, const db::AsShown& shown, const QString& account);

private:
    int mode_;
    int view_ = 0;  // mode 3: 1 while the service packages are shown
};

}  // namespace tarn::central::library
