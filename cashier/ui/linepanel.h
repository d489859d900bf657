#pragma once
// The quantity or the price of the basket's current line (QTYPanel), with the room chooser of
// the price entry.

#include "cashier/ui/salepanel.h"
#include "cashier/core/basket.h"
#include "cashier/core/pricing.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarn::cashier {

class LinePanel : public SalePanel {
    Q_OBJECT
public:
    explicit LinePanel(QWidget* parent);

    void setRooms(const std::vector<RoomChoice>& rooms, int current);
    // Opens on a basket line: its quantity or its price to change, what the line holds in
    // info. A laboratory or radiology line's quantity changes by clicks only; the price
    // entry offers the room chooser.
    void open(bool priceMode, const BasketLine& line, const QString& info);
    bool priceMode() const { return priceMode_; }
    bool roomsShown() const;
    QString roomCode() const;  // of the room chosen
    QString entryText() const;
    void setEntry(const QString& text);
    void focusEntry();

signals:
    void applyRequested();
    void cancelRequested();
    void roomChosen(const QString& roomCode);

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepEntry(Qt::MouseButton button, Qt::KeyboardModifiers mods);

    QLabel* info_ = nullptr;  // what the line holds
    QLabel* clickLabel_ = nullptr;  // the entry's caption: a click steps the entry
    QLabel* mode_ = nullptr;  // "QTY" or "PRICE"
    QLineEdit* entry_ = nullptr;
    QLabel* roomLabel_ = nullptr;
    QComboBox* rooms_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool priceMode_ = false;
    QString lineCode_;  // of the line open
};

}  // namespace tarn::cashier
