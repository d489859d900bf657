#pragma once
// The common shape of the panels that open over the sale screen's basket, one at a time (the
// item search, the line, discount, payment, card, check and after-sale panels and the pick
// list, each in its own file). Each panel owns its controls: it fills them from what the sale
// screen gives it, hands back what the cashier typed through typed getters, moves the focus
// among them with its own keys and tells the sale screen what the cashier asked for by a
// signal; the sale screen decides what it means for the sale. The panel keys that act wherever
// the focus is on the screen (F2, F3, F4, Ctrl+F5, F5, F8) come through the panels' panelKey().

#include <QFrame>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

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

}  // namespace tarn::cashier
