#pragma once
// The procedure libraries' own panels on the editor frame: the rates of one item per room
// type, and the account code chooser.

#include "central/core/procedurelib.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace tarn::central::library {

class LibraryForm;

class RatePanel : public QFrame {
    Q_OBJECT
public:
    explicit RatePanel(LibraryForm* form);
    // Opens on the item's rates; false (after telling why) when there is nothing to edit.
    bool open(ProcedureEditor& editor, const db::Row& item, bool readOnly);
    // F2: stores the rates; the panel closes only when they are stored.
    void save();
    QTableWidget* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LibraryForm* form_;
    ProcedureEditor* editor_ = nullptr;
    QString code_;
    bool readOnly_ = false;
    std::vector<RateLine> lines_;
    QLabel* caption_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

class AccountPanel : public QFrame {
    Q_OBJECT
public:
    explicit AccountPanel(LibraryForm* form);
    bool open(ProcedureEditor& editor, const db::Row& item);
    void choose();  // Enter: the highlighted account
    QLineEdit* searchText() const { return text_; }
    QTableWidget* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const QString& typed);

    LibraryForm* form_;
    ProcedureEditor* editor_ = nullptr;
    QString code_;
    QLineEdit* text_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

}  // namespace tarn::central::library
