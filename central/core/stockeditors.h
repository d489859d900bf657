#pragma once
// The suppliers and departments (one editor with two kinds) and the office supplies.

#include "editor.h"

namespace tarn::central::library {

// True when a supplier is named on a delivery receipt or a return, or has ledger lines. A
// file that cannot be read counts as "in use".
bool SupplierUsed(const QString& code);
// Department codes 1 to 24 are the system's: their name stays and they are never removed;
// below 5 their Active flag stays too.
bool ReservedDepartment(const QString& code, int below = 25);

class SupplierEditor : public LibraryEditor {
public:
    bool departments() const { return kind_ == 1; }

    QString formKey() const override { return QStringLiteral("SUP"); }
    QString editorName() const override { return departments() ? QStringLiteral("Department") : QStringLiteral("Supplier"); }
    QString windowTitle() const override { return QStringLiteral("Suppliers, Departments, Etc. Editor  "); }
    int reportNumber() const override { return departments() ? 10 : 9; }
    QStringList kindCaptions() const override { return {QStringLiteral("&Suppliers, Etc."), QStringLiteral("&Departments")}; }
    int kind() const override { return kind_; }
    void setKind(int k) override
    {
        kind_ = k == 1 ? 1 : 0;
        kindChosen_ = true;
    }

    std::vector<Column> columns() const override;
    std::vector<Field> fields() const override;
    ListQuery listQuery(int orderColumn) const override;
    QStringList entryOf(const db::Row& row) const override;
    QStringList newEntry(const QStringList& previous) const override;
    bool fieldLocked(int field, const std::optional<db::Row>& row) const override;
    Result<QString> save(SaveRequest& request) override;
    Refusal removeRefusal(const db::Row& row) const override;
    QString removeQuestion(const db::Row& row) const override;
    bool keepsSubsidiaryId() const override { return true; }
    Refusal toggleRefusal(const db::Row& row, const QString& field) const override;
    QStringList relies(RowAction action, const QString& flag = {}) const override;

private:
    int kind_ = 0;
    // The suppliers' name reads " Supplier" and "&Supplier:" until a kind has been chosen,
    // then " Supplier/Etc." and "&Supplier/Etc.".
    bool kindChosen_ = false;
};

class OfficeSupplyEditor : public LibraryEditor {
public:
    QString formKey() const override { return QStringLiteral("MER2"); }
    QString editorName() const override { return QStringLiteral("Office Supplies and Other Items"); }
    QString windowTitle() const override { return QStringLiteral("Office Supplies and Other Items Editor  "); }
    QString countCaption() const override { return QStringLiteral("Total Item Count:"); }
    int reportNumber() const override { return 8; }

    std::vector<Column> columns() const override;
    std::vector<Field> fields() const override;
    ListQuery listQuery(int orderColumn) const override;
    QStringList entryOf(const db::Row& row) const override;
    QStringList newEntry(const QStringList& previous) const override;
    Result<QString> save(SaveRequest& request) override;
    Refusal removeRefusal(const db::Row& row) const override;
    QString removeQuestion(const db::Row& row) const override;
    QStringList relies(RowAction action, const QString& flag = {}) const override;
};

}  // namespace tarn::central::library
