/*
 * A rounded gradient panel that shows one of two things: a client's record or a document. The
 * record is a column of captions and values beside an ID picture, or a drawn silhouette when there
 * is none; the document is shown through a DocumentViewer. Above either sits a row of tool buttons
 * at the top right, with a checker label beside them. showClient and showDocument switch between
 * the two views and choose which buttons show, and relayout places everything again after each
 * resize. Clicks, keys passed to recordKey, hovers and picture presses come out as signals
 * carrying button indices; the owner acts on them. EnlargedPicture is a separate overlay that
 * shows a picture large over its frame widget.
 */
#include "recordpanel.h"

#include "cashier/ui/documentviewer.h"
#include "cashier/ui/widgets.h"
#include "framework/ui/iconmenu.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <QPainterPath>
#include <QToolButton>

namespace tarn::cashier {

namespace {

using ui::Bgr;

// Hand-drawn pictures for a client without an ID picture.
QPixmap silhouette(bool male, int size)
{
    // The background tint and figure colour depend on the male flag. Both pictures share a head
    // ellipse and a rounded body; the other picture adds two tall ellipses either side of the
    // head.
    QPixmap pm(size, size);
    pm.fill(male ? QColor(0xDD, 0xE6, 0xF2) : QColor(0xF4, 0xE1, 0xEA));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = male ? QColor(0x5A, 0x76, 0x9E) : QColor(0xA8, 0x5C, 0x7E);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(size * 0.33, size * 0.14, size * 0.34, size * 0.36));
    QPainterPath body;
    body.addRoundedRect(QRectF(size * 0.18, size * 0.56, size * 0.64, size * 0.5), size * 0.25, size * 0.25);
    p.drawPath(body);
    if (!male) {
        p.drawEllipse(QRectF(size * 0.28, size * 0.16, size * 0.12, size * 0.4));
        p.drawEllipse(QRectF(size * 0.60, size * 0.16, size * 0.12, size * 0.4));
    }
    return pm;
}

// The buttons this panel creates and shows or hides as a set, by index; close hides exactly these.
constexpr int kOwnButtons[] = {0, 1, 2, 4};
// The client's name: its own size, and the smallest it is drawn at to show whole on one line.
constexpr double kNamePoints = 13;
constexpr double kNameSmallestPoints = 10;

}  // namespace

RecordPanel::RecordPanel(QWidget* parent) : ui::GradientPanel(parent)
{
    setObjectName(QStringLiteral("PicPanel2"));
    setRadius(4);
    // Icon names are indexed by button number, so the loop picks each button's own icon.
    const char* icons[kButtons] = {"document-edit", "edit-delete", "window-close", "list-add", "document-print"};
    for (int i : kOwnButtons) {
        QToolButton* b = PanelButton(this, "OptButt", i, QString::fromLatin1(icons[i]), QString());
        buttons_[size_t(i)] = b;
        b->setIconSize(QSize(20, 20));
        // A click emits the button's index, the same numbers that recordKey and press use.
        connect(b, &QToolButton::clicked, this, [this, i] { emit buttonClicked(i); });
        b->installEventFilter(this);
        b->setAttribute(Qt::WA_Hover);
        b->hide();
    }
    auto* checker = new ClickLabel(this);
    checker_ = checker;
    checker->setObjectName(QStringLiteral("Checker"));
    checker->setAlignment(Qt::AlignCenter);
    ui::SetFont(checker, 12, true);
    ui::SetColors(checker, Bgr(0x404040), Bgr(0x80FFFF));
    checker->setCursor(Qt::PointingHandCursor);
    checker->hide();
    connect(checker, &ClickLabel::clicked, this, &RecordPanel::checkerClicked);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    // Nineteen field slots. Slot 4 gets neither caption nor value label, which is why showClient
    // and shownField check for null. Slot 5 is the client's name, drawn in its own size; slots 5
    // and 0 are bold.
    for (int i = 0; i < 19; ++i) {
        if (i == 4)
            continue;
        fieldTitles_[size_t(i)] = new ui::PlainLabel(ClientFieldTitle(i), clientArea_);
        ui::SetColors(fieldTitles_[size_t(i)], {}, QColor(0xC8, 0xD8, 0xF0));
        ui::SetFont(fieldTitles_[size_t(i)], 9);
        QLabel* value = new ElidedLabel(clientArea_);
        fieldValues_[size_t(i)] = value;
        ui::SetName(value, "PLab", i);
        ui::SetColors(value, {}, Qt::white);
        ui::SetFont(value, i == 5 ? kNamePoints : 10, i == 5 || i == 0);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    pictureLabel_ = new ClickLabel(clientArea_);
    pictureLabel_->setObjectName(QStringLiteral("PPic"));
    pictureLabel_->setFrameShape(QFrame::Box);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setToolTip(
        QStringLiteral("Left-Click = Enlarge and Maintain Aspect Ratio\nRight-Click = Enlarge 80% of the Screen"));
    pictureLabel_->installEventFilter(this);

    viewer_ = new DocumentViewer(this);
    viewer_->hide();
}

void RecordPanel::setColor(const QColor& c)
{
    setGradient(Qt::black, c, true);
    viewer_->setColor(c);
}

void RecordPanel::resizeEvent(QResizeEvent* e)
{
    ui::GradientPanel::resizeEvent(e);
    relayout();
}

void RecordPanel::relayout()
{
    const int w = width();
    // Buttons are placed from the right edge in the order 2, 1, 4, 0, 30 px apart, and hidden ones
    // take no room. The checker goes 34 px left of the last one placed. Example with width 400 and
    // all four shown: x runs 364, 334, 304, 274, and the checker sits at 240.
    int x = w - 6;
    for (int i : {2, 1, 4, 0}) {
        if (buttons_[size_t(i)]->isHidden())
            continue;
        x -= 30;
        buttons_[size_t(i)]->setGeometry(x, 6, 28, 28);
    }
    checker_->setGeometry(x - 34, 6, 28, 28);
    const int top = 40;
    clientArea_->setGeometry(8, top, w - 16, height() - top - 8);
    viewer_->setGeometry(8, top, w - 16, height() - top - 8);
    viewer_->relayout();

    // Client fields: a column of captions and values, the picture at the right. A value longer
    // than its room goes on over the lines of its row, which grows to hold it.
    const int cw = clientArea_->width();
    // The picture is at most 123 px and at most a quarter of the width. Example for cw 600: pic
    // 123, fullW = 600 − 118 − 16 = 466, nextToPic = 600 − 123 − 118 − 20 = 339.
    const int pic = qMin(123, cw / 4);
    const int capW = 118;
    const int fullW = cw - capW - 16;
    const int nextToPic = cw - pic - capW - 20;
    // The client's name in its own size beside the picture where it fits there; else smaller,
    // across the area above the picture, on as many lines as it takes.
    QLabel* name = fieldValues_[5];
    QFont nameFont = name->font();
    // Shrinks the font, no lower than the smallest size, to suit the width, and reports whether
    // the name then fits on one line. The wider try's answer is ignored, because row() wraps
    // whatever still does not fit.
    const auto fitting = [&](int width) {
        nameFont.setPointSizeF(ui::FittingPointSize(nameFont, {name->text()}, QSize(width, INT_MAX), kNamePoints,
                                                    kNameSmallestPoints));
        return QFontMetrics(nameFont).horizontalAdvance(name->text()) <= width;
    };
    const bool besidePicture = fitting(nextToPic);
    if (!besidePicture)
        fitting(fullW);
    name->setFont(nameFont);
    int y = 4;
    // A value wider than its room wraps, and its row grows to heightForWidth but never below h. y
    // then moves down by that height plus 2, so later rows follow a grown row.
    auto row = [&](int i, int valueW, int h = 22) {
        QLabel* value = fieldValues_[size_t(i)];
        const bool wrap = value->fontMetrics().horizontalAdvance(value->text()) > valueW;
        value->setWordWrap(wrap);
        const int need = wrap ? std::max(h, value->heightForWidth(valueW)) : h;
        fieldTitles_[size_t(i)]->setGeometry(4, y, capW, h);
        value->setGeometry(capW + 8, y, valueW, need);
        y += need + 2;
    };
    row(5, besidePicture ? nextToPic : fullW, 28);
    // Beside the picture, the name shares the picture's top; otherwise the picture starts below
    // the name row.
    const int picTop = besidePicture ? 4 : y;
    pictureLabel_->setGeometry(cw - pic - 4, picTop, pic, pic);
    // A row that starts above the picture's bottom plus 8 px stays narrow; rows below it use the
    // full width.
    const auto besideThePicture = [&] { return y < picTop + pic + 8 ? nextToPic : fullW; };
    for (int i : {0, 1, 2, 3})
        row(i, besideThePicture());
    for (int i : {6, 7, 8, 9})
        row(i, besideThePicture());
    for (int i : {10, 11, 12, 13})
        row(i, besideThePicture());
    y += 10;
    for (int i : {14, 15, 16, 17, 18})
        row(i, fullW);
}

// picture_ keeps only a picture that loaded from the path. So a silhouette, which is drawn only
// for display, never counts as a picture in eventFilter and cannot be enlarged.
void RecordPanel::showClient(const ClientView& client)
{
    client_ = client;
    viewer_->hide();
    clientArea_->show();
    for (int i = 0; i < 19; ++i)
        if (fieldValues_[size_t(i)])
            fieldValues_[size_t(i)]->setText(client_.field[size_t(i)]);
    QPixmap pm;
    if (!client_.picturePath.isEmpty())
        pm.load(client_.picturePath);
    picture_ = pm;
    if (pm.isNull())
        pm = silhouette(client_.malePicture, pictureLabel_->width());
    pictureLabel_->setPixmap(pm.scaled(pictureLabel_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Resets the remove button to its delete icon for the new record.
    setRemoveUndoes(false);
    // The fifth button sells to this client; over a document it reprints.
    buttons_[4]->setIcon(ui::ThemeIcon(ui::CashierMenuIconName(0)));
    for (int i : {0, 1, 2, 4})
        buttons_[size_t(i)]->show();
    checker_->hide();
    show();
    // Relayout is needed because the set of shown buttons decides where the checker and the
    // buttons go.
    relayout();
}

void RecordPanel::showDocument(bool receipt)
{
    // The checker shows only over a document that is not a receipt. Raising it keeps it above the
    // viewer.
    checker_->setVisible(!receipt);
    checker_->raise();
    clientArea_->hide();
    viewer_->show();
    buttons_[0]->show();  // the administration list on this document
    buttons_[1]->show();
    buttons_[2]->show();
    buttons_[4]->setIcon(ui::ThemeIcon(QStringLiteral("document-print")));
    buttons_[4]->show();  // reprint
    show();
}

void RecordPanel::close()
{
    for (int i : kOwnButtons)
        buttons_[size_t(i)]->hide();
    hide();
    viewer_->closeChooser();
    checker_->hide();
}

bool RecordPanel::documentShown() const
{
    return isOpen() && !viewer_->isHidden();
}

QString RecordPanel::shownField(int i) const
{
    const QLabel* l = fieldValues_[size_t(i)];
    return l ? l->text() : QString();
}

bool RecordPanel::buttonShown(int i) const
{
    return buttons_[size_t(i)] && !buttons_[size_t(i)]->isHidden();
}

bool RecordPanel::buttonUsable(int i) const
{
    return buttonShown(i) && buttons_[size_t(i)]->isEnabled();
}

void RecordPanel::setButtonEnabled(int i, bool enabled)
{
    if (buttons_[size_t(i)])
        buttons_[size_t(i)]->setEnabled(enabled);
}

void RecordPanel::setButtonHint(int i, const QString& hint)
{
    if (buttons_[size_t(i)])
        buttons_[size_t(i)]->setToolTip(hint);
}

void RecordPanel::setRemoveUndoes(bool undo)
{
    buttons_[1]->setIcon(ui::ThemeIcon(undo ? QStringLiteral("edit-undo") : QStringLiteral("edit-delete")));
}

void RecordPanel::press(int i)
{
    if (buttons_[size_t(i)])
        buttons_[size_t(i)]->click();
}

void RecordPanel::setCheckerGlyph(const QString& glyph)
{
    checker_->setText(glyph);
}

QString RecordPanel::checkerGlyph() const
{
    return checker_->text();
}

// Only Shift, Control and Alt count; other modifier bits are masked off. Escape closes the
// viewer's chooser before asking to close the panel. Delete acts only when button 1 is usable. A
// recognised Shift key is consumed even when its button is unusable. Every other key answers
// false, so the caller can handle it.
bool RecordPanel::recordKey(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Escape:
            if (viewer_->chooserOpen()) {
                viewer_->closeChooser();
                return true;
            }
            if (buttonShown(2)) {
                emit closeRequested();
                return true;
            }
            return false;
        case Qt::Key_Delete:
            if (buttonUsable(1)) {
                emit buttonClicked(1);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    if (mods == Qt::ShiftModifier) {
        int button = -1;
        switch (e->key()) {
        case Qt::Key_F3: button = 0; break;
        case Qt::Key_F4: button = 4; break;
        case Qt::Key_F5: button = 1; break;
        default: return false;
        }
        if (buttonUsable(button))
            emit buttonClicked(button);
        return true;
    }
    return false;
}

bool RecordPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pictureLabel_ && event->type() == QEvent::MouseButtonPress) {
        // A press on the picture is always consumed. It emits only for a loaded picture, with true
        // for the right button.
        if (!picture_.isNull())
            emit pictureClicked(static_cast<QMouseEvent*>(event)->button() == Qt::RightButton);
        return true;
    }
    for (QToolButton* b : buttons_) {
        if (!b || watched != b)
            continue;
        // Hovering over a button closes the viewer's chooser, then sends the button's tooltip as
        // the hint and the button's index in buttons_.
        if (event->type() == QEvent::HoverEnter) {
            viewer_->closeChooser();
            emit hintRequested(b->toolTip());
            emit buttonHovered(int(std::find(buttons_.begin(), buttons_.end(), b) - buttons_.begin()));
        } else if (event->type() == QEvent::HoverLeave) {
            emit hintEnded();
        }
    }
    // Button events still go on to the base filter, so hovering changes nothing the buttons do.
    return ui::GradientPanel::eventFilter(watched, event);
}

// ---- the enlarged picture ---------------------------------------------------------------------

EnlargedPicture::EnlargedPicture(QWidget* frame) : QWidget(frame)
{
    // The overlay stays hidden until showPicture. Print sends the pixmap at the label's current
    // size, as it is shown on screen.
    setObjectName(QStringLiteral("EnlargePan"));
    ui::SetColors(this, QColor(0x20, 0x20, 0x28));
    picture_ = new ui::PlainLabel(this);
    picture_->setObjectName(QStringLiteral("EnlargePic"));
    picture_->setScaledContents(true);
    closeButton_ = PanelButton(this, "CloseButt", -1, QStringLiteral("window-close"), QStringLiteral(" Click to close window... "));
    printButton_ = PanelButton(this, "PrintButt", -1, QStringLiteral("document-print"), QStringLiteral(" Click to print image... "));
    closeButton_->setObjectName(QStringLiteral("CloseButt"));
    printButton_->setObjectName(QStringLiteral("PrintButt"));
    connect(closeButton_, &QToolButton::clicked, this, &QWidget::hide);
    connect(printButton_, &QToolButton::clicked, this,
            [this] { emit printRequested(picture_->pixmap().scaled(picture_->size())); });
    hide();
}

void EnlargedPicture::showPicture(const QPixmap& pm, bool fill, int top)
{
    // A null picture leaves the overlay as it was.
    if (pm.isNull())
        return;
    const int W = parentWidget()->width(), H = parentWidget()->height();
    // qMax keeps a zero-height picture from dividing by zero. fitted is the largest size with the
    // picture's aspect that fits inside the parent.
    const double a = double(pm.width()) / qMax(1, pm.height());
    QSize fitted = (a > double(W) / H) ? QSize(W, int(W / a)) : QSize(int(H * a), H);
    QSize panel;
    QRect pic;
    // Fill mode takes 80% of the parent's width and the height from top down, centred across, with
    // the picture stretched over all of it. Otherwise a picture wider than fitted is shrunk to
    // fitted and centred. Example: parent 1000×800 with a 2000×1000 picture gives a = 2 > 1.25, so
    // fitted is 1000×500, placed at (0, 150).
    if (fill) {
        panel = QSize(int(W * 0.8), H - top);
        pic = QRect(QPoint(0, 0), panel);
        setGeometry((W - panel.width()) / 2, top, panel.width(), panel.height());
    } else {
        if (pm.width() > fitted.width()) {
            panel = fitted;
            pic = QRect(QPoint(0, 0), fitted);
        } else {
            // A picture that is not wider than fitted keeps its own size. The panel adds Px(2000)
            // on each side unless the picture is wider than Px(2500), and the picture is centred
            // in the panel.
            const bool big = pm.width() > ui::Px(2500);
            panel = big ? pm.size() : pm.size() + QSize(ui::Px(2000), ui::Px(2000));
            pic = QRect(QPoint((panel.width() - pm.width()) / 2, (panel.height() - pm.height()) / 2), pm.size());
        }
        setGeometry((W - panel.width()) / 2, (H - panel.height()) / 2, panel.width(), panel.height());
    }
    picture_->setPixmap(pm);
    picture_->setGeometry(pic);
    // The buttons sit at the panel's top right and are raised so the picture never covers them.
    closeButton_->setGeometry(panel.width() - 32, 4, 28, 28);
    printButton_->setGeometry(panel.width() - 62, 4, 28, 28);
    closeButton_->raise();
    printButton_->raise();
    show();
    raise();
}

}  // namespace tarn::cashier
