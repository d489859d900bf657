#pragma once
// The procedure libraries' rate panel on the editor frame: the rates of one item, one per
// room type. F2 (save) stores them; the panel closes only when they are stored, or at once
// when it only shows them (package prices come from the package maker), and then says so.

#include "central/core/procedurelib.h"

#include <QFrame>

class QLabel;
class QTableView;

namespace tarn::central {
class TextGridModel;
}

namespace tarn::central::library {

class RatePanel : public QFrame {
    Q_OBJECT
public:
    explicit RatePanel(QWidget* parent);
    // Opens on the item's rates; false (after telling why) when there is nothing to edit.
    bool open(ProcedureEditor& editor, const db::Row& item, const db::AsShown& shown, bool readOnly);
    // F2: stores the rates; the panel closes only when they are stored.
    void save();
    QTableView* grid() const { return grid_; }

signals:
    void closed();  // after a look: the list is the list again
    void saved(const QString& itemCode);  // the rates are stored: the list is read again, the item as it is now
    void itemStale(const QString& itemCode);  // the item went at another workstation: the panel has closed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines(const QStringList& texts);
    // A save refused because the item or its rates changed at another workstation: the
    // rates as they are now, the ones the user changed kept over them; a gone item's rates
    // offered to copy as the panel closes.
    void keepRates(const QStringList& typed, const QString& refusal);

    ProcedureEditor* editor_ = nullptr;
    QString code_;
    db::Row item_;
    db::AsShown shown_;
    db::AsShown storedRates_;  // the item's rate rows as the panel read them
    bool readOnly_ = false;
    std::vector<RateLine> lines_;
    QLabel* caption_ = nullptr;
    TextGridModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

}  // namespace tarn::central::library
