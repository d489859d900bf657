#include "documentviewer.h"

#include "cashier/ui/models.h"
#include "cashier/ui/widgets.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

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
    // A word longer than its column goes on to the next line rather than losing its end.
    grid_->setTextElideMode(Qt::ElideNone);
    grid_->horizontalHeader()->setMinimumHeight(36);
    // The description takes what the other columns leave (fitColumns); captions wrap.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionResizeMode(DocumentLinesModel::Description, QHeaderView::Stretch);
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
    // A word longer than its column goes on within itself rather than past the column's edge.
    for (const int column : {DocumentLinesModel::Description, DocumentLinesModel::Type})
        grid_->setItemDelegateForColumn(column, new WholeTextDelegate(grid_));
    // The description takes the room left when the scroll bar comes or goes, which measuring
    // the rows may bring: they are measured again at its new width once the grid settles.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != DocumentLinesModel::Description || rowsPending_)
            return;
        rowsPending_ = true;
        QTimer::singleShot(0, this, [this] {
            rowsPending_ = false;
            grid_->resizeRowsToContents();
        });
    });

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

namespace {
// The widest word of a column's caption and, with rows, of its rows' texts, each in its own
// font, with the cell's margins: what the column needs to show each of them whole on lines
// broken at its spaces.
int WidestWord(const QTableView* view, int column, bool rows)
{
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    static const QRegularExpression kFirstWord(QStringLiteral("^\\s*\\S+"));
    const auto widest = [](const QFontMetrics& fm, const QString& text) {
        // The first word with the blanks before it: a line never starts by breaking after them.
        int w = fm.horizontalAdvance(kFirstWord.match(text).captured());
        for (const QString& word : text.split(kSpaces, Qt::SkipEmptyParts))
            w = std::max(w, fm.horizontalAdvance(word));
        return w;
    };
    const QAbstractItemModel* m = view->model();
    // The heading's own margins: what its size on one line takes beyond its letters.
    const QHeaderView* header = view->horizontalHeader();
    const QString heading = m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margins = std::max(12, header->sectionSizeHint(column) - header->fontMetrics().horizontalAdvance(heading));
    int w = widest(header->fontMetrics(), heading) + margins;
    // A cell's text keeps the style's margin on each side, and the grid line.
    const int cellMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
    for (int r = 0; rows && r < m->rowCount(); ++r)
        w = std::max(w, widest(view->fontMetrics(), m->index(r, column).data().toString()) + cellMargin);
    return w;
}
}  // namespace

// Every column inside the grid, whatever room the panel gives it (a small screen, the chat
// beside it, a scroll bar that comes with more lines): at full width the columns take their
// set widths and the description the rest; in a narrower grid the figures keep the room their
// longest text needs, and the type and the description share what is left, each at least as
// wide as its longest word; where that is more than the grid holds, the grid's letters are
// drawn smaller, down to 7 points. A description or type longer than its column goes on
// further lines of its row, which grows to hold them.
void DocumentViewer::fitColumns()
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
    // A figure's column: its longest text, at most its set width.
    const auto figureWidth = [this](const Set& f) {
        return std::min(f.width, std::max(static_cast<QAbstractItemView*>(grid_)->sizeHintForColumn(f.column),
                                          WidestWord(grid_, f.column, false)));
    };
    const int room = grid_->viewport()->width();
    int full = kType.width + kDescription;
    for (const Set& f : kFigures)
        full += f.width;
    int figures = 0, type = 0, description = 0;
    for (double size = ownPointSize_;; size -= 0.5) {
        font.setPointSizeF(size);
        if (grid_->font() != font)
            grid_->setFont(font);
        fittedPointSize_ = size;
        if (room >= full)
            break;
        figures = 0;
        for (const Set& f : kFigures)
            figures += figureWidth(f);
        type = WidestWord(grid_, kType.column, true);
        description = WidestWord(grid_, M::Description, true);
        if (figures + type + description <= room || size - 0.5 < kSmallest)
            break;
    }
    if (room >= full) {
        grid_->setColumnWidth(kType.column, kType.width);
        for (const Set& f : kFigures)
            grid_->setColumnWidth(f.column, f.width);
    } else {
        for (const Set& f : kFigures)
            grid_->setColumnWidth(f.column, figureWidth(f));
        // The type takes a third of what is left, within its longest word and its set width,
        // and leaves the description its own longest word; where there is not room for both,
        // the description keeps its caption's longest word and the type takes the rest.
        const int left = room - figures;
        const int third = std::clamp(left / 3, type, std::max(type, kType.width));
        const int typeWidth = left >= type + description
                                  ? std::max(type, std::min(third, left - description))
                                  : std::max(WidestWord(grid_, kType.column, false),
                                             std::min(type, left - WidestWord(grid_, M::Description, false)));
        grid_->setColumnWidth(kType.column, typeWidth);
    }
    grid_->resizeRowsToContents();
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
