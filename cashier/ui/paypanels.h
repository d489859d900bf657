#pragma once
// The sale screen's payment panels: the payment with its card and check panels, and the panel
// after the sale. They have the shape of the other sale panels (salepanels.h).

#include "cashier/ui/salepanels.h"

class QTimer;

namespace tarn::cashier {

// Who pays and who referred, as the payment panel holds them.
struct Payer {
    QString customer;
    QString doctor;  // requesting doctor or company
    QString agent;   // referrer or agent
};

// The payment (PayPanel).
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
    QLineEdit* customer_ = nullptr;  // PayText(1)
    QLineEdit* doctor_ = nullptr;    // PayText(2)
    QLineEdit* agent_ = nullptr;     // PayText(3)
    QLineEdit* tendered_ = nullptr;  // PayText(0)
    QLabel* net_ = nullptr;          // NetLab2
    QLabel* change_ = nullptr;       // ChangeLab
    QLabel* tenderedCaption_ = nullptr;  // PayLab(6)
    QLabel* changeCaption_ = nullptr;    // PayLab(5)
    QTimer* flash_ = nullptr;        // Timer3
    QCheckBox* manual_ = nullptr;    // ManCheck
    QCheckBox* twice_ = nullptr;     // PrintCheckz
    QCheckBox* hideRate_ = nullptr;  // RateCheck
    QRadioButton* regular_ = nullptr;  // DiscOption(0)
    QRadioButton* senior_ = nullptr;   // DiscOption(1)
    ui::ClickLabel* checker_ = nullptr;  // Checker2
    QLabel* pickArrow_[2] = {nullptr, nullptr};  // ClikLab(0), (1)
    QPushButton* pay_[5] = {};       // cash, card, check, charge, cancel
};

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
    QComboBox* type_ = nullptr;   // CardCombo(0)
    QComboBox* name_ = nullptr;   // CardCombo(1)
    QLineEdit* number_ = nullptr; // CardText(0)
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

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
    QLineEdit* bank_ = nullptr;    // CheckText(0)
    QLineEdit* number_ = nullptr;  // CheckText(1)
    QLineEdit* date_ = nullptr;    // CheckText(2)
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QDate saleDate_;
};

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
