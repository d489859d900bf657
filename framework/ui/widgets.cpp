/*
 * Implements the screens' shared widgets and helpers. IconButton tracks hot (mouse over) and down
 * (pressed) flags that decide its look, and emits released() only for a press that ends inside it.
 * GradientPanel paints its own or a screen-high gradient slice. The font-fitting functions share
 * FittingPointSize, which steps down in half points. The label variants remember the label's own
 * size in the dynamic properties "ownPointSize" and "fittedPointSize", so that repeated calls can
 * grow the text back. The table helpers set up row picking, follow the current row and commit an
 * open editor.
 */
#include "widgets.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace tarn::ui {

// ---- IconButton ---------------------------------------------------------------------------

IconButton::IconButton(const QIcon& icon, QWidget* parent) : QWidget(parent), icon_(icon)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void IconButton::setIcon(const QIcon& icon)
{
    icon_ = icon;
    update();
}

void IconButton::rest()
{
    // Repaints only when a flag actually changes.
    if (hot_ || down_) {
        hot_ = down_ = false;
        update();
    }
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1.5-pixel inset keeps the 2-pixel hot border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (down_) {
        g.setColorAt(0, QColor(0, 0, 0, 90));
        g.setColorAt(1, QColor(255, 255, 255, 30));
    } else {
        g.setColorAt(0, QColor(255, 255, 255, hot_ ? 120 : 70));
        g.setColorAt(1, QColor(255, 255, 255, hot_ ? 40 : 12));
    }
    p.setBrush(g);
    p.setPen(QPen(hot_ ? QColor(255, 210, 90) : QColor(255, 255, 255, 90), hot_ ? 2.0 : 1.0));
    p.drawRoundedRect(r, 8, 8);
    // Icon margin is a seventh of the width: 42 wide gives 6 at rest; pressed, it is 7 at left and
    // top and 6 at right and bottom, shifting the icon one pixel down and right.
    const int m = width() / 7 + (down_ ? 1 : 0);
    icon_.paint(&p, rect().adjusted(m, m, -m + (down_ ? 1 : 0), -m + (down_ ? 1 : 0)));
}

void IconButton::enterEvent(QEnterEvent*)
{
    hot_ = true;
    update();
    emit hovered();
}

void IconButton::leaveEvent(QEvent*)
{
    hot_ = false;
    // Clearing down_ here means a press dragged out and released elsewhere emits nothing.
    down_ = false;
    update();
}

void IconButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        down_ = true;
        update();
    }
}

void IconButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool was = down_;
    down_ = false;
    update();
    // The click counts only if it started here and ends inside the widget.
    if (was && rect().contains(e->position().toPoint()))
        emit released();
}

// ---- GradientPanel ------------------------------------------------------------------------

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void GradientPanel::setGradient(const QColor& top, const QColor& bottom, bool framed)
{
    top_ = top;
    bottom_ = bottom;
    framed_ = framed;
    update();
}

void GradientPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g;
    if (framed_ && window()) {
        // The colours the screen-high gradient has where the panel stands.
        const int screenH = qMax(1, window()->height());
        const int y0 = mapTo(window(), QPoint(0, 0)).y();
        auto at = [&](int y) {
            // Fraction of the way down the window, clamped to 0..1. On an 800-high window, a panel
            // at y 200 and 400 high runs from the colour at 0.25 to the colour at 0.75.
            const double t = qBound(0.0, double(y) / screenH, 1.0);
            return QColor::fromRgbF(top_.redF() + (bottom_.redF() - top_.redF()) * t,
                                    top_.greenF() + (bottom_.greenF() - top_.greenF()) * t,
                                    top_.blueF() + (bottom_.blueF() - top_.blueF()) * t);
        };
        g = QLinearGradient(0, 0, 0, height());
        g.setColorAt(0, at(y0));
        g.setColorAt(1, at(y0 + height()));
    } else {
        g = QLinearGradient(0, 0, 0, height());
        g.setColorAt(0, top_);
        g.setColorAt(1, bottom_);
    }
    // The half-pixel inset puts the 1-pixel frame on pixel centres, keeping it sharp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(g);
    p.setPen(framed_ ? QPen(QColor(255, 255, 255, 70), 1) : Qt::NoPen);
    if (radius_ > 0)
        p.drawRoundedRect(r, radius_, radius_);
    else
        p.drawRect(r);
}

// ---- PlainLabel ---------------------------------------------------------------------------

PlainLabel::PlainLabel(QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f)
{
    setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString& text, QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString PlainTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // WhiteSpacePre keeps the text's spaces and line breaks while escaping any markup.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

// ---- ClickLabel ---------------------------------------------------------------------------

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A release outside the label, after dragging off, is ignored.
    if (!rect().contains(e->position().toPoint()))
        return;
    if (e->button() == Qt::RightButton)
        emit rightClicked();
    else if (e->button() == Qt::LeftButton)
        emit clicked();
}

// ---- fitting a caption --------------------------------------------------------------------

double FittingPointSize(QFont font, const QStringList& lines, const QSize& room, double largest, double smallest)
{
    // The loop ends only through its return. With largest 12 and smallest 8 it tries 12, 11.5 … 8,
    // and returns 8 there since 7.5 < 8. A largest below smallest returns largest at once.
    for (double size = largest;; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics fm(font);
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        if (size - 0.5 < smallest || (widest <= room.width() && fm.lineSpacing() * lines.size() <= room.height()))
            return size;
    }
}

void FitLabelFont(QLabel* label, double largest, double smallest)
{
    QFont font = label->font();
    // Each newline-separated line is measured on its own against the contents rectangle.
    font.setPointSizeF(FittingPointSize(font, label->text().split(QLatin1Char('\n')), label->contentsRect().size(),
                                        largest, smallest));
    label->setFont(font);
}

void FitLabelLine(QLabel* label, double smallest)
{
    QFont font = label->font();
    const QVariant fitted = label->property("fittedPointSize");
    // When the font still equals the last fitted size, the label holds our fitted font and its own
    // size is the stored one. Otherwise the font was changed (by the user) and becomes the own
    // size. Own 10 fitted to 8: font still 8 gives own 10 back.
    const double own = fitted.isValid() && fitted.toDouble() == font.pointSizeF() ? label->property("ownPointSize").toDouble()
                                                                                  : font.pointSizeF();
    // The margin is removed from both sides; the unlimited height makes only the width count.
    const int room = label->contentsRect().width() - 2 * label->margin();
    // std::min keeps the floor from exceeding the own size, so the search never starts below its
    // end.
    font.setPointSizeF(FittingPointSize(font, {label->text()}, QSize(room, INT_MAX), own, std::min(own, smallest)));
    label->setFont(font);
    label->setProperty("ownPointSize", own);
    label->setProperty("fittedPointSize", font.pointSizeF());
}

void FitLabelLines(QLabel* label, double oneLine, double smallest)
{
    QFont font = label->font();
    const QVariant fitted = label->property("fittedPointSize");
    const double own = fitted.isValid() && fitted.toDouble() == font.pointSizeF() ? label->property("ownPointSize").toDouble()
                                                                                  : font.pointSizeF();
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    const QString text = label->text();
    // One-line pass: the largest size from own down to oneLine at which the text fits the width.
    font.setPointSizeF(FittingPointSize(font, {text}, QSize(room.width(), INT_MAX), own, std::min(own, oneLine)));
    // Still too wide at the smallest one-line size, so the text goes onto several lines.
    const bool wrap = QFontMetrics(font).horizontalAdvance(text) > room.width();
    if (wrap) {
        static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
        const QStringList words = text.split(kSpaces, Qt::SkipEmptyParts);
        for (double size = std::min(own, oneLine);; size -= 0.5) {
            font.setPointSizeF(size);
            const QFontMetrics fm(font);
            // The near-unlimited height lets only the width decide the wrapping; the word check is
            // needed because wrapping breaks only at spaces.
            bool fits = fm.boundingRect(QRect(0, 0, room.width(), 100000), int(Qt::TextWordWrap), text).height() <=
                        room.height();
            for (const QString& word : words)
                fits = fits && fm.horizontalAdvance(word) <= room.width();
            if (fits || size - 0.5 < smallest)
                break;
        }
    }
    // Word wrap follows the choice, so a text that fits on one line is not wrapped by the label.
    label->setWordWrap(wrap);
    label->setFont(font);
    label->setProperty("ownPointSize", own);
    // Recording the applied size lets the next call tell our font from one given meanwhile.
    label->setProperty("fittedPointSize", font.pointSizeF());
}

void MakeRowPicker(QTableView* view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
}

void OnCurrentRowChanged(QAbstractItemView* view, QObject* context, std::function<void()> moved)
{
    // The connection is to the current selection model and ends with `context`; the row indices
    // are dropped.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, context,
                     [moved = std::move(moved)](const QModelIndex&, const QModelIndex&) { moved(); });
}

QWidget* CommitOpenCell(QAbstractItemView* view)
{
    const QModelIndex at = view->currentIndex();
    // QPointer because committing may close and delete the editor, leaving data() null.
    QPointer<QWidget> editor = view->indexWidget(at);
    if (editor)
        emit view->itemDelegateForIndex(at)->commitData(editor);
    return editor.data();
}

}  // namespace tarn::ui
