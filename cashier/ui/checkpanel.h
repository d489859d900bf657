#pragma once
// The check payment: the bank, the check's number and date.

#include "cashier/ui/salepanel.h"

#include <QDate>

class QLineEdit;
class QPushButton;

namespace tarn::cashier {

// What a check payment says; the date as the panel shows it.
struct CheckData {
    QString bank;
    QString number;
    QString date;
};

class CheckPanel : public SalePanel {
    Q_OBJECT
public:
    explicit CheckPanel(QWidget* parent);

    // Empty, dated the sale's date.
    void reset(const QDate& saleDate);
    // Opens with the focus on the bank.
    void open();
    CheckData check() const;
    void setDate(const QString& text);
    void cleanFields();
    void focusBank();
    void focusNumber();
    // F2 confirms.
    bool panelKey(int key);

signals:
    void confirmRequested();
    void cancelRequested();

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* bank_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* date_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QDate saleDate_;
};

}  // namespace tarn::cashier
