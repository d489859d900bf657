#pragma once
// Pieces the main screens share: icon tiles that act on release, panels painted with a
// vertical gradient, labels that show their text as plain text, labels that report clicks.

#include <QIcon>
#include <QLabel>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QTableView;

namespace tarn::ui {

// An icon that looks raised at rest, bordered under the mouse and flat while pressed; it acts
// on release (MouseUp).
class IconButton : public QWidget {
    Q_OBJECT
public:
    IconButton(const QIcon& icon, QWidget* parent);
    void setIcon(const QIcon& icon);
    QIcon icon() const { return icon_; }
    void rest();  // back to the rest look
    bool hot() const { return hot_; }

signals:
    void released();
    void hovered();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QIcon icon_;
    bool hot_ = false;
    bool down_ = false;
};

// A panel painted with a vertical gradient. framed: the colours follow the gradient of the
// whole screen height at the panel's place, with a light edge (the side and record panels).
class GradientPanel : public QWidget {
public:
    explicit GradientPanel(QWidget* parent);
    void setGradient(const QColor& top, const QColor& bottom, bool framed = false);
    void setRadius(int r) { radius_ = r; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor top_ = Qt::black;
    QColor bottom_ = Qt::black;
    bool framed_ = false;
    int radius_ = 0;
};

// The programs' label: its text is shown as it stands. QLabel on its own guesses rich text
// from the text, so a stored name such as "<img src=...>" would show a picture read from the
// disk, "<a href=...>" a link and "<b>" bold. Every label of the screens is one of these; a
// fixed caption that wants rich text sets its format itself and escapes any data it holds
// (QString::toHtmlEscaped).
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags f = {});
};

// A tooltip (or any text Qt reads as rich text when it looks like it) that shows `text` as it
// stands: unchanged when Qt would take it as plain text, else escaped into rich text. Tooltips
// have no plain-text setting of their own.
QString PlainTip(const QString& text);

// A label that reports clicks (the screen's clickable labels).
class ClickLabel : public PlainLabel {
    Q_OBJECT
public:
    using PlainLabel::PlainLabel;
signals:
    void clicked();
    void rightClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The largest point size, from `largest` down to `smallest` in half points, at which each of
// the lines fits room's width and all of them its height (smallest when none does).
double FittingPointSize(QFont font, const QStringList& lines, const QSize& room, double largest, double smallest);

// Makes a word-wrapped label's font smaller, from `largest` down to `smallest` points, until
// each of its text's own lines fits the label's width and all of them its height: a caption
// written in set lines keeps its lines at any font the user has.
void FitLabelFont(QLabel* label, double largest, double smallest);

// Makes a one-line label's font smaller, down to `smallest` points, while its text is wider
// than its room; a text that fits takes the label's own size again. A font given to the label
// meanwhile (the user's) becomes its own size.
void FitLabelLine(QLabel* label, double smallest);

// Makes a label's text fit its box, which the screen's design fixes: on one line at the
// largest size from the label's own down to `oneLine` points; where none is wide enough, on
// lines broken at its spaces at the largest size from `oneLine` down to `smallest` at which
// each word fits the width and all the lines the height. A text that fits takes the label's own
// size again; a font given to the label meanwhile (the user's) becomes its own size.
void FitLabelLines(QLabel* label, double oneLine, double smallest);

// A list the person picks one row from: whole rows selected, one at a time, no cell editing
// and no row numbers.
void MakeRowPicker(QTableView* view);

// Calls moved whenever the view's current row changes, however it moved: a click, a key, a
// row the program set. A screen that shows or acts on "the current row" follows it through
// this, not through the keys it handles itself, so that the mouse and the keys never leave a
// row highlighted beside another one shown. A model reset leaves no current row without a
// call; the screen sets the row it wants next, which calls. The view's model must be set
// first (a new model brings a new selection model, which needs this again).
void OnCurrentRowChanged(QAbstractItemView* view, QObject* context, std::function<void()> moved);

// Writes what is typed in the cell editor open on the view's current cell into the model, as
// leaving the cell would (through the cell's own delegate). Returns the editor, still open; null
// when none was open, or when the write closed it.
QWidget* CommitOpenCell(QAbstractItemView* view);

}  // namespace tarn::ui
