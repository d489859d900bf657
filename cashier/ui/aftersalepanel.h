#pragma once
// The panel after a sale is posted: what was paid and the change, the sale date to change
// (F4), the reprint (F5) and the next customer.

#include "cashier/ui/salepanel.h"

class QLabel;
class QPushButton;

namespace tarn::cashier {

// What the after-sale panel shows of the sale just posted.
struct AfterSaleView {
    QString kind;  // "CASH PAYMENT", "CHARGE ITEMS"...
    QString customer;
    QString net;
    QString paidCaption;
    QString paid;
    QString changeCaption;
    QString change;
    QString date;
    QString hint;
    QString button;  // the next-customer button's caption
    double buttonPoints = 28;
};

class AfterSalePanel : public SalePanel {
    Q_OBJECT
public:
    explicit AfterSalePanel(QWidget* parent);

    // Opens with the focus on the next-customer button.
    void open(const AfterSaleView& view);
    void setDate(const QString& text);
    void setRateGlyph(const QString& glyph, const QString& tip);
    // F4 a new date, F5 the reprint, Enter on the button the next customer.
    bool panelKey(int key);

    QString kindText() const;
    QString paidText() const;
    QString changeText() const;
    QString hintText() const;
    QString dateText() const;
    // The focus is on the next-customer button (Enter goes on to the next customer).
    bool nextFocused() const;

signals:
    void nextRequested();
    void redateRequested();
    void reprintRequested();
    void rateToggleRequested();

private:
    QLabel* kind_ = nullptr;        // PayLab(8)
    QLabel* customer_ = nullptr;    // WaitLab(0)
    QLabel* net_ = nullptr;         // WaitLab(1)
    QLabel* paidCaption_ = nullptr;
    QLabel* paid_ = nullptr;        // WaitLab(2)
    QLabel* changeCaption_ = nullptr;
    QLabel* change_ = nullptr;      // WaitLab(3)
    QLabel* date_ = nullptr;        // Label8
    ui::ClickLabel* datePicture_ = nullptr; // DatePics(1)
    QLabel* hint_ = nullptr;        // PayLab(9)
    ui::ClickLabel* checker_ = nullptr;     // Checker3
    QPushButton* wait_ = nullptr;   // WaitButt
};

}  // namespace tarn::cashier
