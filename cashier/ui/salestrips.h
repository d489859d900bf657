#pragma once
// The sale screen's two strips under the basket grid: the totals with the discount chooser,
// the rate toggle and the clinic orders' icon (TotalsStrip), and the command bar of ten
// buttons (CommandBar). Each shows what the sale screen gives it and tells the screen by a
// signal what the cashier clicked; their controls sit where the old screen had them.

#include "cashier/core/pricing.h"
#include "cashier/core/totals.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace tarn::ui {
class ClickLabel;
}

namespace tarn::cashier {

class TotalsStrip : public QWidget {
    Q_OBJECT
public:
    TotalsStrip(QWidget* parent, const std::vector<DiscountChoice>& discounts);

    // The basket's totals; a basket that could not be read shows why and no amounts.
    void showTotals(const Totals& t, const QString& problem);
    int discountChoice() const;
    void setDiscountChoice(int position);
    void setChooserEnabled(bool on);
    bool chooserHasFocus() const;
    void setRateGlyph(const QString& glyph, const QString& tip);
    void showOrdersIcon(bool shown);
    bool ordersIconShown() const;
    // What the strip shows: the line of counts (or why the basket could not be read) and
    // the three amounts.
    QString lineText() const;
    QString grossText() const;
    QString discountText() const;
    QString netText() const;

signals:
    void discountPicked(int position);
    void rateToggleRequested();
    void ordersRequested();

private:
    QLabel* line_ = nullptr;  // item count, quantity, item discounts
    QLabel* gross_ = nullptr;
    QLabel* discount_ = nullptr;
    QLabel* net_ = nullptr;
    QComboBox* chooser_ = nullptr;  // the discount of every line added
    ui::ClickLabel* rateToggle_ = nullptr;
    ui::ClickLabel* ordersIcon_ = nullptr;  // the clinic orders (F10)
};

class CommandBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtons = 10;
    explicit CommandBar(QWidget* parent);

    // 1 every button off, 2 every button on, 3 only quit, item lookup and the documents.
    void setState(int state);
    bool usable(int index) const;  // the button is enabled
    // A caption, its key on a line of its own ("REMOVE ITEM = F2").
    void setCaption(int index, const QString& caption);

signals:
    void pressed(int index);

private:
    std::array<QPushButton*, kButtons> buttons_{};
};

}  // namespace tarn::cashier
