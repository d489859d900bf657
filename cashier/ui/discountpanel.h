#pragma once
// The item or gross discount (QTYPanel2): a discount chosen from the list, or a percent or an
// amount typed.

#include "cashier/ui/salepanel.h"
#include "cashier/core/pricing.h"
#include "platform/money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarn::cashier {

class DiscountPanel : public SalePanel {
    Q_OBJECT
public:
    explicit DiscountPanel(QWidget* parent);

    void setChoices(const std::vector<DiscountChoice>& choices);
    // Opens on the item discount of a line or the sale's gross discount, with what it
    // concerns in info.
    void open(bool gross, const QString& info);
    bool grossMode() const { return gross_; }
    int choice() const;
    void setChoice(int position);
    void setPercent(double percent);
    void setAmount(money::Cents amount);
    QString amountText() const;
    void focusAmount();

signals:
    void applyRequested();
    void cancelRequested();
    void chosen(int position);

protected:
    bool fieldKey(QWidget* w, int key) override;

private:
    QComboBox* chooser_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* amountCaption_ = nullptr;  // item or gross discount
    QLineEdit* percent_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool gross_ = false;
};

}  // namespace tarn::cashier
