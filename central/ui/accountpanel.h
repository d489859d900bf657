#pragma once
// The procedure libraries' account panel on the editor frame: the chooser of an item's
// account code, narrowed by what is typed above the list. Enter stores the highlighted
// account and says which item changed (chosen).

#include "central/core/procedurelib.h"

#include <QFrame>

class QLineEdit;
class QTableView;

namespace tarn::central {
class TextGridModel;
}

namespace tarn::central::library {

class AccountPanel : public QFrame {
    Q_OBJECT
public:
    explicit AccountPanel(QWidget* parent);
    // Opens on the item's account; false (after telling why) when there is none to choose.
    bool open(ProcedureEditor& editor, const db::Row& item, const db::AsShown& shown);
    void choose();  // Enter: the highlighted account
    QTableView* grid() const { return grid_; }

signals:
    void chosen(const QString& itemCode);  // the account is stored and the panel closed
    void itemStale(const QString& itemCode);  // the item went at another workstation: the panel has closed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const QString& typed);
    // A choice refused because the item changed at another workstation: the panel stays on
    // the item as it is now with the account chosen kept; a gone item's choice is offered to
    // copy as the panel closes.
    void keepChoice(int row, const QString& refusal);

    ProcedureEditor* editor_ = nullptr;
    QString code_;
    db::Row item_;
    db::AsShown shown_;
    QLineEdit* text_ = nullptr;
    TextGridModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

}  // namespace tarn::central::library
