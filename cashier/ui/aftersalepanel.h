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
    // A new date typed for the document and not stored (the write failed): shown on the date
    // line over the date it shows, marked, until it is stored or given up; F4 offers it again.
    void keepDate(const QString& typed);
    QString keptDate() const { return keptDate_; }
    void dropKeptDate();
    // The reprint hint again, with the number the document has now.
    void setHint(const QString& text);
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
    QLabel* kind_ = nullptr;  // "CASH PAYMENT", "CHARGE ITEMS"...
    QLabel* customer_ = nullptr;
    QLabel* net_ = nullptr;
    QLabel* paidCaption_ = nullptr;
    QLabel* paid_ = nullptr;
    QLabel* changeCaption_ = nullptr;
    QLabel* change_ = nullptr;
    QLabel* date_ = nullptr;  // the sale date
    ui::ClickLabel* datePicture_ = nullptr;  // a click asks for a new date
    QLabel* hint_ = nullptr;
    ui::ClickLabel* checker_ = nullptr;  // the rate toggle
    QPushButton* next_ = nullptr;  // the next customer
    QString keptDate_;
    QString storedDate_;  // the date line's own text while a typed date is kept over it
};

}  // namespace tarn::cashier
