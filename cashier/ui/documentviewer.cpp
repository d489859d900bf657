#include "documentviewer.h"

#include "cashier/ui/models.h"
#include "cashier/ui/widgets.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "framework/ui/wrappedtext.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <vector>

namespace tarn::cashier {

using ui::Bgr;

DocumentViewer::DocumentViewer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("POSPanel"));
    title_ = new ui::PlainLabel(this);
    title_->setObjectName(QStringLiteral("PosPanelName"));
    ui::SetFont(title_, 13, true);
    title_->setContentsMargins(8, 0, 8, 0);
    title_->setWordWrap(true);
    gridCaption_ = new ui::PlainLabel(this);
    gridCaption_->setWordWrap(true);
    ui::SetColors(gridCaption_, {}, Qt::white);
    ui::SetFont(gridCaption_, 9);
    kindTag_ = new ui::PlainLabel(this);
    kindTag_->setAlignment(Qt::AlignCenter);
    ui::SetFont(kindTag_, 10, true);
    ui::SetColors(kindTag_, {}, Bgr(0x80FFFF));

    auto* referral = new ClickLabel(this);
    referral_ = referral;
    referral->setObjectName(QStringLiteral("HMOPanel"));
    referral->setContentsMargins(8, 0, 8, 0);
    referral->setWordWrap(true);
    ui::SetFont(referral, 10, true);
    ui::SetColors(referral, Bgr(0xC0C0C0), Bgr(0x800000));
    referral->setCursor(Qt::PointingHandCursor);
    referral->setAttribute(Qt::WA_Hover);
    referral->installEventFilter(this);
    connect(referral, &ClickLabel::clicked, this, &DocumentViewer::referralClicked);
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QStringLiteral("HMOCombo"));
    chooser_->hide();
    applyButton_ = PanelButton(this, "HMOButt", -1, QStringLiteral("dialog-ok-apply"), QStringLiteral(" Click to apply the change... "));
    applyButton_->hide();
    connect(applyButton_, &QToolButton::clicked, this, [this] { emit referralApplied(chooser_->currentIndex()); });

    lines_ = new DocumentLinesModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("CGrid"));
    grid_->setModel(lines_);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setAlternatingRowColors(true);
    grid_->horizontalHeader()->setMinimumHeight(36);
    // The description takes what the other columns leave (fitColumns); captions wrap.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    gridViewport_ = grid_->viewport();
    gridViewport_->installEventFilter(this);
    ui::SetFont(grid_, 10);
    connect(grid_, &QTableView::clicked, this, [this] { closeChooser(); });
    // The price column carries the price edit's button; a click beside it only picks the line.
    auto* buttons = new ui::CellButtonDelegate(grid_, [](const QModelIndex& i) {
        return i.column() == DocumentLinesModel::Price ? ui::CellButtonDelegate::Button::Push : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this](const QModelIndex& i) { emit priceClicked(i.row()); });
    // A description or type longer than its column goes on to further lines of its row.
    ui::WrapLongTexts(grid_);

    bannerLabel_ = new ui::PlainLabel(this);
    bannerLabel_->setObjectName(QStringLiteral("CansPanel"));
    bannerLabel_->setAlignment(Qt::AlignCenter);
    ui::SetFont(bannerLabel_, 11, true);

    totalsLine_ = new ui::PlainLabel(this);
    ui::SetColors(totalsLine_, {}, Qt::white);
    ui::SetFont(totalsLine_, 9, true);
    auto amount = [this](const QString& caption) {
        auto* cap = new ui::PlainLabel(caption, this);
        ui::SetColors(cap, {}, QColor(0xC8, 0xD8, 0xF0));
        ui::SetFont(cap, 10, true);
        cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* v = new ui::PlainLabel(this);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::SetColors(v, QColor(0x10, 0x14, 0x1C), Bgr(0x80FFFF));
        ui::SetFont(v, 12, true);
        v->setContentsMargins(0, 0, 8, 0);
        v->setProperty("captionLabel", QVariant::fromValue(static_cast<QObject*>(cap)));
        return v;
    };
    gross_ = amount(QStringLiteral("Gross Amount:"));
    discount_ = amount(QStringLiteral("Gross Discount:"));
    net_ = amount(QStringLiteral("Net Amount:"));
}

void DocumentViewer::resizeEvent(QResizeEvent*)
{
    relayout();
}

void DocumentViewer::relayout()
{
    const int pw = width(), ph = height();
    // The title in smaller letters where it is long, on a second line where it is longer still,
    // so that the document's number at its end is always read; what lies below moves down.
    title_->setGeometry(0, 0, pw, 30);
    ui::FitLabelLine(title_, 9);
    const int titleH = std::max(30, title_->heightForWidth(pw));
    title_->setGeometry(0, 0, pw, titleH);
    // The date and encoder line takes a second line where one is too narrow for it, and
    // what lies below moves down.
    const int captionW = pw - 160;
    const int captionY = titleH + 4;
    const int captionH = std::max(20, gridCaption_->heightForWidth(captionW));
    gridCaption_->setGeometry(30, captionY, captionW, captionH);
    kindTag_->setGeometry(pw - 124, captionY, 120, 20);
    const int referralY = captionY + captionH + 4;
    // A long referral goes on to further lines; its chooser stands on the first.
    const int referralH = std::max(24, referral_->heightForWidth(pw - 34));
    referral_->setGeometry(30, referralY, pw - 34, referralH);
    chooser_->setGeometry(30, referralY, pw - 70, 24);
    applyButton_->setGeometry(pw - 36, referralY - 1, 28, 26);
    const int totalsH = 3 * 28 + 26;
    const int gridY = referralY + referralH + 4;
    grid_->setGeometry(30, gridY, pw - 34, ph - gridY - totalsH - 6);
    bannerLabel_->setGeometry(4, gridY, 22, ph - gridY - totalsH - 6);
    int ty = ph - totalsH;
    totalsLine_->setGeometry(30, ty, pw - 34, 22);
    ty += 26;
    for (QLabel* v : {gross_, discount_, net_}) {
        auto* cap = qobject_cast<QLabel*>(v->property("captionLabel").value<QObject*>());
        cap->setGeometry(pw - 360, ty, 170, 26);
        v->setGeometry(pw - 186, ty, 182, 26);
        ty += 28;
    }
    fitColumns();
}

// Every column inside the grid, whatever room the panel gives it (a small screen, the chat
// beside it, a scroll bar that comes with more lines), laid out for the grid without a vertical
// scroll bar, and again beside one where the lines laid out so are taller than the grid: laid
// out for the room the scroll bar leaves, the lines never make it come and go.
void DocumentViewer::fitColumns()
{
    const int wide = grid_->maximumViewportSize().width();
    layOutColumns(wide);
    grid_->resizeRowsToContents();
    if (grid_->verticalHeader()->length() > grid_->maximumViewportSize().height()) {
        layOutColumns(wide - grid_->verticalScrollBar()->sizeHint().width());
        grid_->resizeRowsToContents();
    }
}

// At full width the columns take their set widths and the description the rest; in a narrower
// grid the figures keep the room their longest text needs, and the type and the description
// share what is left, each at least as wide as its longest word; where that is more than the
// grid holds, the grid's letters are drawn smaller, down to 7 points, and where it is more still,
// the type and the description share the room so that the lines take the fewest rows of text (a
// word wider than its column shows whole on hover). A description or type longer than its
// column goes on further lines of its row, which grows to hold them.
void DocumentViewer::layOutColumns(int room)
{
    using M = DocumentLinesModel;
    struct Set {
        int column;
        int width;
    };
    static constexpr Set kType{M::Type, 120};
    // The price's room holds its cell button too.
    static constexpr Set kFigures[] = {{M::Qty, 60}, {M::Unit, 50}, {M::Price, 130}, {M::ItemDiscount, 110}, {M::Amount, 110}};
    constexpr int kDescription = 120;
    constexpr double kSmallest = 7;
    // The grid's own size, or the one a font given to it since brings.
    QFont font = grid_->font();
    if (font.pointSizeF() != fittedPointSize_)
        ownPointSize_ = font.pointSizeF();
    int full = kType.width + kDescription;
    for (const Set& f : kFigures)
        full += f.width;
    const bool wide = room >= full;
    // A figure's column: its set width at full width, else its longest text, at most that.
    const auto figureWidth = [this, wide](const Set& f) {
        return wide ? f.width
                    : std::min(f.width, std::max(static_cast<QAbstractItemView*>(grid_)->sizeHintForColumn(f.column),
                                                 ui::WordRoom(grid_, f.column, false)));
    };
    int figures = 0, type = 0, description = 0;
    for (double size = ownPointSize_;; size -= 0.5) {
        font.setPointSizeF(size);
        if (grid_->font() != font)
            grid_->setFont(font);
        fittedPointSize_ = size;
        figures = 0;
        for (const Set& f : kFigures)
            figures += figureWidth(f);
        type = ui::WordRoom(grid_, kType.column, true);
        description = ui::WordRoom(grid_, M::Description, true);
        if (wide || figures + type + description <= room || size - 0.5 < kSmallest)
            break;
    }
    for (const Set& f : kFigures)
        grid_->setColumnWidth(f.column, figureWidth(f));
    // The type takes a third of what is left, within its longest word and its set width, and
    // leaves the description its own longest word.
    const int left = room - figures;
    int typeWidth = 0;
    if (left >= type + description) {
        const int third = std::clamp(left / 3, type, std::max(type, kType.width));
        typeWidth = std::max(type, std::min(third, left - description));
    } else {
        // Where the words do not all fit: the split that gives the lines the fewest rows of text
        // (the most lines in view), and of those the one that breaks the fewest words, each
        // column keeping its caption's longest word.
        const int typeLeast = ui::WordRoom(grid_, kType.column, false);
        const int descriptionLeast = ui::WordRoom(grid_, M::Description, false);
        typeWidth = std::max(typeLeast, left - descriptionLeast);
        struct Line {
            QModelIndex type, description;
            int typeWord, descriptionWord;  // the room of each one's longest word
        };
        std::vector<Line> shown;
        for (int r = 0; r < lines_->rowCount(); ++r) {
            const QModelIndex t = lines_->index(r, kType.column), d = lines_->index(r, M::Description);
            shown.push_back({t, d, ui::WordRoom(grid_, t), ui::WordRoom(grid_, d)});
        }
        // Some forty splits across the range, however long the document.
        const int step = std::max(1, (left - descriptionLeast - typeLeast) / 40);
        int fewestLines = INT_MAX, fewestBroken = INT_MAX;
        for (int t = typeLeast; t <= left - descriptionLeast; t += step) {
            int lines = 0, broken = 0;
            for (const Line& l : shown) {
                lines += std::max(ui::CellLines(grid_, l.type, t), ui::CellLines(grid_, l.description, left - t));
                broken += (l.typeWord > t) + (l.descriptionWord > left - t);
            }
            if (lines < fewestLines || (lines == fewestLines && broken < fewestBroken)) {
                fewestLines = lines;
                fewestBroken = broken;
                typeWidth = t;
            }
        }
    }
    grid_->setColumnWidth(kType.column, typeWidth);
    grid_->setColumnWidth(M::Description, std::max(1, left - typeWidth));
}

void DocumentViewer::setHeading(const QString& title, const QString& gridCaption, const QString& kindTag, const QString& referral)
{
    referral_->setText(referral);
    title_->setText(title);
    gridCaption_->setText(gridCaption);
    kindTag_->setText(kindTag.trimmed());
    relayout();
}

void DocumentViewer::setDocument(std::vector<DocumentLine> lines, bool receipt, bool powerUser, DocBanner banner,
                                 const Totals& totals)
{
    banner_ = banner;
    lines_->setLines(std::move(lines), receipt, powerUser);
    QString caption = BannerCaption(banner);
    bannerLabel_->setText(caption.remove(QLatin1Char(' ')).split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
    const qint64 colour = banner == DocBanner::Posted ? 0xFF0000 : banner == DocBanner::Cancelled ? 0xC0 : 0x8000;
    ui::SetColors(bannerLabel_, Bgr(colour), Qt::white);
    bannerLabel_->raise();
    fitColumns();
    totalsLine_->setText(TotalsLine(totals));
    gross_->setText(money::Format(totals.gross));
    discount_->setText(money::Format(totals.grossDiscount));
    net_->setText(money::Format(totals.net()));
}

void DocumentViewer::setReferralCaption(const QString& text)
{
    referral_->setText(text);
    relayout();
}

void DocumentViewer::setColor(const QColor& c)
{
    ui::SetColors(title_, c.darker(160), Qt::white);
}

const std::vector<DocumentLine>& DocumentViewer::lines() const
{
    return lines_->lines();
}

QString DocumentViewer::totalsText(int which) const
{
    switch (which) {
    case 0: return totalsLine_->text();
    case 1: return gross_->text();
    case 2: return discount_->text();
    default: return net_->text();
    }
}

QString DocumentViewer::referralCaption() const
{
    return referral_->text();
}

void DocumentViewer::openChooser(const QStringList& entries, int current)
{
    ui::UnmarkKeptUnder(chooser_);
    chooser_->clear();
    chooser_->addItems(entries);
    chooser_->setCurrentIndex(current);
    // In the referral line's place: a long referral's further lines would show under it.
    referral_->hide();
    chooser_->show();
    applyButton_->show();
    chooser_->raise();
    applyButton_->raise();
    chooser_->setFocus();
}

void DocumentViewer::closeChooser()
{
    ui::UnmarkKeptUnder(chooser_);
    chooser_->hide();
    applyButton_->hide();
    referral_->show();
}

void DocumentViewer::keepChoice(const QStringList& entries, int chosen, int stored)
{
    openChooser(entries, chosen);
    // A choice of another entry and back again marks and unmarks it as it goes, until the
    // chooser closes.
    ui::KeepChosen(chooser_, chosen, stored, entries.value(stored));
}

int DocumentViewer::chosenEntry() const
{
    return chooser_->currentIndex();
}

void DocumentViewer::keepPrice(const DocumentLine& line, money::Cents typed)
{
    lines_->keepPrice(line, typed);
}

void DocumentViewer::dropKeptPrice()
{
    lines_->dropKeptPrice();
}

std::optional<money::Cents> DocumentViewer::keptPrice(const DocumentLine& line) const
{
    return lines_->keptPrice(line);
}

bool DocumentViewer::chooserOpen() const
{
    return !chooser_->isHidden();
}

void DocumentViewer::scroll(int key)
{
    QScrollBar* bar = grid_->verticalScrollBar();
    const int step = (key == Qt::Key_PageUp || key == Qt::Key_PageDown) ? bar->pageStep() : bar->singleStep();
    bar->setValue(bar->value() + ((key == Qt::Key_Up || key == Qt::Key_PageUp) ? -step : step));
}

void DocumentViewer::resetHover()
{
    ui::SetColors(referral_, Bgr(0xC0C0C0), Bgr(0x800000));
}

bool DocumentViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == gridViewport_)
        fitColumns();
    if (watched == referral_) {
        if (event->type() == QEvent::HoverEnter)
            ui::SetColors(referral_, Bgr(0xFF), Qt::white);
        else if (event->type() == QEvent::HoverLeave)
            resetHover();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarn::cashier
