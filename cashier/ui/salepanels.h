#pragma once
// The panels that open over the sale screen's basket, one at a time: the item search, the
// quantity or price entry, the discount entry and the payment's pick list here, the payment
// with its card and check panels and the after-sale panel in paypanels.h. Each panel owns its controls: it fills them from what
// the sale screen gives it, hands back what the cashier typed through typed getters, moves
// the focus among them with its own keys and tells the sale screen what the cashier asked for
// by a signal; the sale screen decides what it means for the sale. The panel keys that act
// wherever the focus is on the screen (F2, F3, F4, Ctrl+F5, F5, F8) come through panelKey().

#include "cashier/core/pricing.h"
#include "cashier/ui/salemodels.h"
#include "platform/money.h"

#include <QDate>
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

namespace tarn::ui {
class ClickLabel;
}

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

// The controls the panels are made of, placed in twips in the old screen's places.
namespace panelparts {
QLabel* label(QWidget* parent, const QString& text, long l, long t, long w, long h, double pt = 10, bool bold = true);
QLineEdit* field(QWidget* parent, const char* name, int index, int maxLen, long l, long t, long w, long h = 400);
// Enter on the focused button presses it (the panel's key handling).
QPushButton* button(QWidget* parent, const char* name, int index, const QString& text, long l, long t, long w,
                    long h = 600);
ui::ClickLabel* clickLabel(QWidget* parent, const QString& text, long l, long t, long w, long h, double pt);
void highlight(QWidget* w);
QString f2(double v);  // two decimals, no separators
// The field's text as it goes to the books: cleaned and upper case.
void clean(QLineEdit* e);
}  // namespace panelparts

// The item search (PopPanel).
class ItemSearchPanel : public SalePanel {
    Q_OBJECT
public:
    explicit ItemSearchPanel(QWidget* parent);

    // Opens on the library's items: the search empty, the quantity 1.00, the type column's
    // caption as given.
    void open(std::vector<ItemHit> items, const QString& typeCaption);
    void setTitle(const QString& title);
    // The items found for the typed text; problem: the library could not be read.
    void showFound(std::vector<ItemHit> items, const QString& problem);
    // The rate of the current item, or why it could not be read.
    void showRate(money::Cents rate, const QString& problem);
    // A quantity to type for a library item: 1.00 again.
    void resetQty();
    const ItemHit* currentItem() const;
    QString qtyText() const;
    void focusQty(bool highlight);
    // F8 adds the current item.
    bool panelKey(int key);

signals:
    void addRequested();
    void finishRequested();
    void searchEdited(const QString& text);
    void currentItemChanged(const ItemHit& item);

protected:
    bool fieldKey(QWidget* w, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentRow() const;
    void setCurrentRow(int row);
    void stepQty(Qt::MouseButton button, Qt::KeyboardModifiers mods);

    QLabel* title_ = nullptr;       // Label2(0)
    QLineEdit* search_ = nullptr;   // PopText
    QLineEdit* qty_ = nullptr;      // PopText2
    QLabel* qtyLabel_ = nullptr;    // Label2(2)
    QTableView* grid_ = nullptr;    // PGrid
    QLabel* price_ = nullptr;       // PriceLab
    QPushButton* add_ = nullptr;    // PopButt(0)
    QPushButton* finish_ = nullptr; // PopButt(1)
    ItemHitModel model_;
};

// Quantity or price of the current line (QTYPanel).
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

    QLabel* info_ = nullptr;        // QTYLab
    QLabel* clickLabel_ = nullptr;  // Label2(1)
    QLabel* mode_ = nullptr;        // Label4: "QTY" or "PRICE"
    QLineEdit* entry_ = nullptr;    // QTYText
    QLabel* roomLabel_ = nullptr;   // Label5
    QComboBox* rooms_ = nullptr;    // RoomCombo
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool priceMode_ = false;
    QString lineCode_;  // of the line open
};

// Item or gross discount (QTYPanel2).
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
    QComboBox* chooser_ = nullptr;  // SeniorCombo
    QLabel* info_ = nullptr;        // QTYLab2
    QLabel* amountCaption_ = nullptr;  // Label6(1)
    QLineEdit* percent_ = nullptr;  // QTYText2(0)
    QLineEdit* amount_ = nullptr;   // QTYText2(1)
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool gross_ = false;
};

// The payment panel's pick list (PopPanel2) with its type-ahead.
class PickListPanel : public SalePanel {
    Q_OBJECT
public:
    explicit PickListPanel(QWidget* parent);
    void open(const QString& caption, const QStringList& values);
    QString currentValue() const;
signals:
    void chosen(const QString& value);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* caption_ = nullptr;
    QListView* list_ = nullptr;
    QStringListModel model_;
    QString searchText_;
};

}  // namespace tarn::cashier
