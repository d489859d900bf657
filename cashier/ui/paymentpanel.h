#pragma once
// The payment (PayPanel): who pays and who referred, the tender and the change, the options of
// the slip, and the four ways to pay (cash F2, card F3, check F4, charge Ctrl+F5).

#include "cashier/ui/salepanel.h"
#include "platform/money.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tarn::cashier {

// Who pays and who referred, as the payment panel holds them.
struct Payer {
    QString customer;
    QString doctor;  // requesting doctor or company
    QString agent;   // referrer or agent
};

class PaymentPanel : public SalePanel {
    Q_OBJECT
public:
    explicit PaymentPanel(QWidget* parent);

    enum Button { Cash, Card, Check, Charge, Cancel };

    // The net due, tendered in full, no change.
    void setNet(money::Cents net);
    void setPayer(const Payer& payer);
    void setCustomer(const QString& name);
    void setDoctor(const QString& doctor);
    void setAgent(const QString& agent);
    // Opens with the focus on the requesting doctor.
    void open();
    // The tender's captions as a new payment shows them: plain, the tendered one without
    // its key letter.
    void resetCaptions();

    Payer payer() const;
    QString tenderedText() const;
    QString netText() const;
    QString changeText() const;
    // The tender as read: its amount and the change, the change flashing while there is one.
    void showTender(money::Cents tendered, money::Cents change, bool flash);
    // No change, the tender back to the net (card and check sales tender exactly the net).
    void resetTender();
    // No change shown (a tender that is not an amount).
    void clearChange();
    void stopFlash();
    void focusTendered(bool highlight);
    void focusField(int field);  // 2 the doctor, 3 the agent
    // The payer's fields as they go to the books: cleaned and upper case.
    void cleanFields();

    bool seniorDiscount() const;
    void setSeniorDiscount(bool senior);
    bool manualSeries() const;
    bool printTwice() const;
    // "Print 2x" ticked or cleared as the cashier's click does it: the choice is told
    // (printTwiceToggled) and kept for the sales after.
    void choosePrintTwice(bool twice);
    bool hideRate() const;
    void setOptions(bool hideRate, bool manualSeries, bool printTwice);
    void setRateGlyph(const QString& glyph, const QString& tip);

    // F2 cash, F3 card, F4 check, Ctrl+F5 charge.
    bool panelKey(int key, Qt::KeyboardModifiers mods);

signals:
    void payRequested(int button);
    void pickRequested(int field);  // 2 the doctor, 3 the agent
    void tenderLeft();
    void rateToggleRequested();
    void hideRateToggled(bool on);
    void manualSeriesToggled(bool on);
    void printTwiceToggled(bool on);

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* customer_ = nullptr;
    QLineEdit* doctor_ = nullptr;
    QLineEdit* agent_ = nullptr;
    QLineEdit* tendered_ = nullptr;
    QLabel* net_ = nullptr;
    QLabel* change_ = nullptr;
    QLabel* tenderedCaption_ = nullptr;
    QLabel* changeCaption_ = nullptr;
    QTimer* flash_ = nullptr;  // flashes the change while there is one
    QCheckBox* manual_ = nullptr;  // manual receipt series
    QCheckBox* twice_ = nullptr;  // print the slip twice
    QCheckBox* hideRate_ = nullptr;
    QRadioButton* regular_ = nullptr;  // regular rate
    QRadioButton* senior_ = nullptr;  // senior discount
    ui::ClickLabel* checker_ = nullptr;  // the rate toggle
    QLabel* pickArrow_[2] = {nullptr, nullptr};  // open the pick list of the doctor, the agent
    QPushButton* pay_[5] = {};       // cash, card, check, charge, cancel
};

}  // namespace tarn::cashier
