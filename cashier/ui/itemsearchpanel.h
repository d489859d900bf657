#pragma once
// The sale screen's item search (PopPanel): the library's items found for the typed text, the
// quantity to add and the rate of the current item; F8 or Enter adds it.

#include "cashier/ui/salepanel.h"
#include "cashier/ui/salemodels.h"
#include "platform/money.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarn::cashier {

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
    // The type column's button: the library editor, not offered offline.
    void editorRequested();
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

    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;  // the text searched for
    QLineEdit* qty_ = nullptr;
    QLabel* qtyLabel_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* price_ = nullptr;  // the rate of the current item
    QPushButton* add_ = nullptr;
    QPushButton* finish_ = nullptr;
    ItemHitModel model_;
};

}  // namespace tarn::cashier
