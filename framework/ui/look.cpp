#include "look.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QRandomGenerator>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace tarn::ui {

namespace {
// The colour of a tick or an option's dot on a box filled with fill: whichever of black and
// white stands further from the fill (the dot is drawn partly transparent, hence the full
// colours); a disabled mark a step softer, still far from the fill.
QColor MarkColor(const QColor& fill, bool enabled)
{
    const auto luminance = [](const QColor& c) {
        const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double l = luminance(fill);
    const bool blackReads = (l + 0.05) / 0.05 >= 1.05 / (l + 0.05);
    if (blackReads)
        return enabled ? QColor(Qt::black) : QColor(0x30, 0x30, 0x30);
    return enabled ? QColor(Qt::white) : QColor(0xD0, 0xD0, 0xD0);
}

// The programs' style. A drop-down changes only when the user picks an entry: a wheel turned
// over one, to scroll or with the pointer resting there by chance, changes nothing, and a box
// applies each change at once (a discount to the current line, a filter to the next report).
// Nor does the wheel take the focus to the box, where the next arrow key would change it.
class AppStyle : public QProxyStyle {
public:
    using QProxyStyle::polish;
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returned) const override
    {
        if (hint == SH_ComboBox_AllowWheelScrolling)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        if (qobject_cast<QComboBox*>(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }

    // A tick or an option's dot is drawn in the text colour, and the screens colour the text of
    // their boxes to read on the panel behind (white on a dark form): on the box's own white it
    // faded to a faint grey. The mark takes the colour that reads on the box's fill instead,
    // disabled too, so that a right shown read-only still reads as granted. Item views' ticks
    // and the grids' tick buttons come here through the check box.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (!option || (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const auto draw = [&](QStyleOption& marked) {
            marked.palette.setColor(QPalette::Text, MarkColor(marked.palette.color(QPalette::Base),
                                                              marked.state & State_Enabled));
            QProxyStyle::drawPrimitive(element, &marked, painter, widget);
            // Fusion draws an option's dot partly transparent: on a dark form's fill it came out
            // a small grey speck. It is drawn over in the full mark colour.
            if (element == PE_IndicatorRadioButton && (marked.state & State_On)) {
                const QRectF r = QRectF(marked.rect).adjusted(0.5, 0.5, -0.5, -0.5);
                const qreal d = std::min(r.width(), r.height()) * 0.45;
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(marked.palette.color(QPalette::Text));
                painter->drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
                painter->restore();
            }
        };
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton marked(*button);
            draw(marked);
        } else if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            QStyleOptionViewItem marked(*item);
            draw(marked);
        } else {
            QStyleOption marked(*option);
            draw(marked);
        }
    }
};
}  // namespace

void ApplyAppLook(QApplication& app)
{
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new AppStyle(s));
    // Without a desktop session (offscreen, a bare X server) Qt looks for icon themes only in
    // its resources; the desktop's theme folders are added here.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Window, QColor(0xEE, 0xEF, 0xF2));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF5, 0xF9));
    pal.setColor(QPalette::Button, QColor(0xF4, 0xF5, 0xF7));
    pal.setColor(QPalette::Highlight, QColor(0x1F, 0x5F, 0xA8));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    app.setPalette(pal);

    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(9);
    app.setFont(f);
}

namespace {
// A plain drawn picture for a theme name the theme does not have: a rounded tile with the
// name's first letter, so a missing picture still looks intended.
QPixmap drawnStandIn(const QString& name, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const uint h = qHash(name);
    const QColor base = QColor::fromHsv(int(h % 360), 140, 190);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(1, base.darker(130));
    p.setBrush(g);
    p.setPen(QPen(base.darker(170), qMax(1, size / 24)));
    p.drawRoundedRect(QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88), size * 0.18, size * 0.18);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qMax(6, size / 2));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name.left(1).toUpper());
    return pm;
}
}  // namespace

QIcon ThemeIcon(const QString& name)
{
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) {
        icon = QIcon();
        for (int s : {16, 24, 32, 48, 64})
            icon.addPixmap(drawnStandIn(name, s));
    }
    return icon;
}

QPixmap ThemePixmap(const QString& name, int size)
{
    QPixmap pm = ThemeIcon(name).pixmap(size, size);
    if (!pm.isNull() && pm.width() < size)
        pm = pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pm;
}

QPixmap LoginPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // A badge with a person's silhouette and a small padlock.
    QRadialGradient bg(s * 0.4, s * 0.35, s * 0.7);
    bg.setColorAt(0, QColor(0xF5, 0xF7, 0xFA));
    bg.setColorAt(1, QColor(0xB9, 0xC6, 0xD8));
    p.setPen(QPen(QColor(0x3A, 0x4E, 0x6B), s / 40));
    p.setBrush(bg);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.save();
    QPainterPath clip;
    clip.addEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.setClipPath(clip);
    QLinearGradient person(0, s * 0.2, 0, s);
    person.setColorAt(0, QColor(0x4A, 0x63, 0x88));
    person.setColorAt(1, QColor(0x24, 0x35, 0x4F));
    p.setPen(Qt::NoPen);
    p.setBrush(person);
    p.drawEllipse(QRectF(s * 0.33, s * 0.18, s * 0.34, s * 0.36));
    p.drawRoundedRect(QRectF(s * 0.16, s * 0.58, s * 0.68, s * 0.6), s * 0.3, s * 0.3);
    p.restore();
    // Padlock.
    const QRectF body(s * 0.60, s * 0.62, s * 0.30, s * 0.24);
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x00), s / 28));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.65, s * 0.48, s * 0.20, s * 0.26), 0, 180 * 16);
    QLinearGradient gold(0, body.top(), 0, body.bottom());
    gold.setColorAt(0, QColor(0xFF, 0xD7, 0x4A));
    gold.setColorAt(1, QColor(0xD9, 0x9A, 0x00));
    p.setBrush(gold);
    p.drawRoundedRect(body, s * 0.04, s * 0.04);
    p.setBrush(QColor(0x5A, 0x3A, 0x00));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(body.center().x(), body.center().y() - s * 0.01), s * 0.03, s * 0.03);
    return pm;
}

QPixmap PaintPictureGradient(QSize size, const QColor& top, const QColor& bottom)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
    return pm;
}

QPixmap PaintRandomGradient(QSize size, const QColor& colour)
{
    const int r = int(QRandomGenerator::global()->bounded(1, 101));
    return r <= 50 ? PaintPictureGradient(size, Qt::black, colour) : PaintPictureGradient(size, colour, Qt::black);
}

namespace {
QColor rowColour(const QColor& top, const QColor& bottom, double row, double height)
{
    const double t = height > 0 ? qBound(0.0, row / height, 1.0) : 0.0;
    return QColor(qRound(top.red() + (bottom.red() - top.red()) * t), qRound(top.green() + (bottom.green() - top.green()) * t),
                  qRound(top.blue() + (bottom.blue() - top.blue()) * t));
}
}  // namespace

QPixmap PaintFramedGradient(QSize box, int boxTop, int mainHeight, const QColor& top, const QColor& bottom)
{
    QPixmap pm(box.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    const int w = pm.width(), h = pm.height();
    constexpr int edge = 2;  // 30 twips
    for (int n = 0; n < h; ++n) {
        p.setPen(rowColour(top, bottom, boxTop + n, mainHeight));
        p.drawLine(0, n, w - 1, n);
        p.setPen(rowColour(top, bottom, n, mainHeight));
        p.drawLine(w - edge, n, w - 1, n);
        p.drawPoint(0, n);
    }
    p.setPen(rowColour(top, bottom, h - edge, mainHeight));
    for (int n = qMax(0, h - edge); n < h; ++n)
        p.drawLine(0, n, w - 1, n);
    return pm;
}

Shape::Shape(QWidget* parent, const QColor& border, bool rounded, const QColor& fill)
    : QWidget(parent), border_(border), fill_(fill), rounded_(rounded)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setBorder(const QColor& c)
{
    border_ = c;
    update();
}

void Shape::setFill(const QColor& c)
{
    fill_ = c;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(border_, 2));
    p.setBrush(fill_.isValid() ? QBrush(fill_) : Qt::NoBrush);
    if (rounded_)
        p.drawRoundedRect(r, 10, 10);
    else
        p.drawRect(r);
}

}  // namespace tarn::ui
