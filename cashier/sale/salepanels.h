#pragma once
// The panels that open over the sale screen's basket, one at a time: the item search, the
// quantity or price entry, the discount entry, the payment with its card and check panels and
// pick list, and the after-sale panel. Each panel owns its controls, moves the focus among
// them with its own keys and tells the sale screen what the cashier asked for by a signal;
// the sale screen decides what it means for the sale.

#include "cashier/sale/salemodels.h"

#include <QFrame>
#include <QStringListModel>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTableView;

namespace tarn::cashier {

// Common frame: a titled, raised panel.
class SalePanel : public QFrame {
    Q_OBJECT
public:
    SalePanel(const char* name, QWidget* parent);
    // Shown on top of its siblings.
    void raiseOpen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter / Up / Down moves among fields; returns true when the key was used.
    virtual bool fieldKey(QWidget*, int) { return false; }
    void watch(QWidget* w);
};

// Keys that may be typed into an amount or quantity box: digits, the point, Backspace.
bool AmountKey(const QKeyEvent* e);

// The item search (PopPanel).
class ItemSearchPanel : public SalePanel {
    Q_OBJECT
public:
    explicit ItemSearchPanel(QWidget* parent);
    QLabel* title = nullptr;       // Label2(0)
    QLineEdit* search = nullptr;   // PopText
    QLineEdit* qty = nullptr;      // PopText2
    QLabel* qtyLabel = nullptr;    // Label2(2)
    QTableView* grid = nullptr;    // PGrid
    QLabel* price = nullptr;       // PriceLab
    QPushButton* add = nullptr;    // PopButt(0)
    QPushButton* finish = nullptr; // PopButt(1)
    ItemHitModel model;
    int currentRow() const;
    void setCurrentRow(int row);
    bool searchTyped = false;      // SearchTyped
signals:
    void addRequested();
    void finishRequested();
    void searchEdited(const QString& text);
    void currentMoved();
    void qtyLabelPressed(Qt::MouseButton button, Qt::KeyboardModifiers mods);

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Quantity or price of the current line (QTYPanel).
class LinePanel : public SalePanel {
    Q_OBJECT
public:
    explicit LinePanel(QWidget* parent);
    QLabel* info = nullptr;        // QTYLab
    QLabel* clickLabel = nullptr;  // Label2(1)
    QLabel* mode = nullptr;        // Label4: "QTY" or "PRICE"
    QLineEdit* entry = nullptr;    // QTYText
    QLabel* roomLabel = nullptr;   // Label5
    QComboBox* rooms = nullptr;    // RoomCombo
    QPushButton* apply = nullptr;
    QPushButton* cancel = nullptr;
    bool priceMode() const;
signals:
    void applyRequested();
    void cancelRequested();
    void roomChosen();
    void clickLabelPressed(Qt::MouseButton button, Qt::KeyboardModifiers mods);

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Item or gross discount (QTYPanel2).
class DiscountPanel : public SalePanel {
    Q_OBJECT
public:
    explicit DiscountPanel(QWidget* parent);
    QComboBox* chooser = nullptr;  // SeniorCombo
    QLabel* info = nullptr;        // QTYLab2
    QLabel* amountCaption = nullptr;  // Label6(1)
    QLineEdit* percent = nullptr;  // QTYText2(0)
    QLineEdit* amount = nullptr;   // QTYText2(1)
    QPushButton* apply = nullptr;
    QPushButton* cancel = nullptr;
    bool grossMode() const;
signals:
    void applyRequested();
    void cancelRequested();
    void chosen();

protected:
    bool fieldKey(QWidget* w, int key) override;
};

// The payment (PayPanel).
class PaymentPanel : public SalePanel {
    Q_OBJECT
public:
    explicit PaymentPanel(QWidget* parent);
    QLineEdit* customer = nullptr;  // PayText(1)
    QLineEdit* doctor = nullptr;    // PayText(2)
    QLineEdit* agent = nullptr;     // PayText(3)
    QLineEdit* tendered = nullptr;  // PayText(0)
    QLabel* net = nullptr;          // NetLab2
    QLabel* change = nullptr;       // ChangeLab
    QLabel* changeCaption = nullptr;    // PayLab(5)
    QLabel* tenderedCaption = nullptr;  // PayLab(6)
    QCheckBox* manual = nullptr;    // ManCheck
    QCheckBox* twice = nullptr;     // PrintCheckz
    QCheckBox* hideRate = nullptr;  // RateCheck
    QRadioButton* regular = nullptr;  // DiscOption(0)
    QRadioButton* senior = nullptr;   // DiscOption(1)
    QLabel* checker = nullptr;      // Checker2
    QLabel* pickArrow[2] = {nullptr, nullptr};  // ClikLab(0), (1)
    QPushButton* pay[5] = {};       // cash, card, check, charge, cancel
signals:
    void payRequested(int index);
    void pickRequested(int field);
    void tenderLeft();

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CardPanel : public SalePanel {
    Q_OBJECT
public:
    explicit CardPanel(QWidget* parent);
    QComboBox* type = nullptr;   // CardCombo(0)
    QComboBox* name = nullptr;   // CardCombo(1)
    QLineEdit* number = nullptr; // CardText(0)
    QPushButton* confirm = nullptr;
    QPushButton* cancel = nullptr;

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CheckPanel : public SalePanel {
    Q_OBJECT
public:
    explicit CheckPanel(QWidget* parent);
    QLineEdit* bank = nullptr;    // CheckText(0)
    QLineEdit* number = nullptr;  // CheckText(1)
    QLineEdit* date = nullptr;    // CheckText(2)
    QPushButton* confirm = nullptr;
    QPushButton* cancel = nullptr;
    QDate saleDate;

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class AfterSalePanel : public SalePanel {
    Q_OBJECT
public:
    explicit AfterSalePanel(QWidget* parent);
    QLabel* kind = nullptr;        // PayLab(8)
    QLabel* customer = nullptr;    // WaitLab(0)
    QLabel* net = nullptr;         // WaitLab(1)
    QLabel* paidCaption = nullptr;
    QLabel* paid = nullptr;        // WaitLab(2)
    QLabel* changeCaption = nullptr;
    QLabel* change = nullptr;      // WaitLab(3)
    QLabel* date = nullptr;        // Label8
    QLabel* datePicture = nullptr; // DatePics(1)
    QLabel* hint = nullptr;        // PayLab(9)
    QLabel* checker = nullptr;     // Checker3
    QPushButton* wait = nullptr;   // WaitButt
signals:
    void redateRequested();
};

// The payment panel's pick list (PopPanel2) with its type-ahead.
class PickListPanel : public SalePanel {
    Q_OBJECT
public:
    explicit PickListPanel(QWidget* parent);
    QLabel* caption = nullptr;
    QListView* list = nullptr;
    QStringListModel model;
    QString searchText;
    void open(const QString& caption, const QStringList& values);
    QString currentValue() const;
signals:
    void chosen(const QString& value);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarn::cashier
