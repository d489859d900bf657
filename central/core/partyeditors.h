#pragma once
// The physicians and the HMOs and companies charged: each party also has its subsidiary id
// in the chart of accounts, written and removed in the same write as the party.

#include "editor.h"

namespace tarn::central::library {

// "description - code" split at its end: the two-character code and the description before
// " - ". nullopt when the text is too short to hold both.
struct TypeSplit {
    QString description;
    QString code;
};
std::optional<TypeSplit> SplitTypeText(const QString& text);

class DoctorEditor : public LibraryEditor {
public:
    DoctorEditor();
    QString formKey() const override { return QStringLiteral("DOC"); }
    QString editorName() const override { return QStringLiteral("Doctors"); }
    QString windowTitle() const override { return QStringLiteral("Physician, Surgeon, Anesthesiologist, Etc. Editor  "); }
    qint64 defaultColor() const override { return 0x800000; }
    int reportNumber() const override { return 17; }
    QString noFilterMessage() const override;
    QString editWarning() const override;

    std::vector<Column> columns() const override;
    std::vector<Field> fields() const override;
    ListQuery listQuery(int orderColumn) const override;
    QStringList choices(int field) const override;
    QStringList newEntry(const QStringList& previous) const override;
    QStringList entryOf(const db::Row& row) const override;
    QString entryName(const db::Row& row) const override;
    Result<QString> save(SaveRequest& request) override;
    Refusal removeRefusal(const db::Row& row) const override;
    QString removeQuestion(const db::Row& row) const override;
    bool keepsSubsidiaryId() const override { return true; }
    QStringList relies(RowAction action, const QString& flag = {}) const override;

private:
    QStringList types_;
};

class ChargeToEditor : public LibraryEditor {
public:
    // master: the master account sees every party and type.
    explicit ChargeToEditor(bool master);
    QString formKey() const override { return QStringLiteral("HMO"); }
    QString editorName() const override { return QStringLiteral("H.M.O."); }
    QString windowTitle() const override { return QStringLiteral("H.M.O. Editor  "); }
    qint64 defaultColor() const override { return 0x800000; }
    int reportNumber() const override { return 18; }
    QString noFilterMessage() const override;
    QString editWarning() const override;

    std::vector<Column> columns() const override;
    std::vector<Field> fields() const override;
    ListQuery listQuery(int orderColumn) const override;
    QStringList choices(int field) const override;
    QStringList newEntry(const QStringList& previous) const override;
    QStringList entryOf(const db::Row& row) const override;
    Result<QString> save(SaveRequest& request) override;
    Refusal removeRefusal(const db::Row& row) const override;
    QString removeQuestion(const db::Row& row) const override;
    bool keepsSubsidiaryId() const override { return true; }
    QStringList relies(RowAction action, const QString& flag = {}) const override;

private:
    bool master_;
    QStringList types_;
};

// The party's code is named by a clinic record or a ledger line (column of the clinic table
// given); a file that cannot be read counts as "in use".
bool PartyUsed(const QString& clinicTable, const QString& clinicColumn, const QString& code);

}  // namespace tarn::central::library
