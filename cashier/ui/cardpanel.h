#pragma once
// The card payment: the card's type, name and number.

#include "cashier/ui/salepanel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarn::cashier {

// What a card payment says.
struct CardData {
    QString type;
    QString name;
    QString number;
};

class CardPanel : public SalePanel {
    Q_OBJECT
public:
    explicit CardPanel(QWidget* parent);

    // Opens on these card types, the focus on the first.
    void open(const QStringList& types);
    void setNames(const QStringList& names);
    CardData card() const;
    void clearNumber();
    void cleanNumber();
    void focusType();
    void focusNumber();
    // F2 confirms.
    bool panelKey(int key);

signals:
    void typeChosen(const QString& type);
    void confirmRequested();
    void cancelRequested();

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* type_ = nullptr;
    QComboBox* name_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tarn::cashier
