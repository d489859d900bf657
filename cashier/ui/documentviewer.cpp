#include "documentviewer.h"

#include "cashier/ui/models.h"
#include "cashier/ui/widgets.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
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
    gridCaption_ = new ui::PlainLabel(this);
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
    title_->setGeometry(0, 0, pw, 30);
    gridCaption_->setGeometry(30, 34, pw - 160, 20);
    kindTag_->setGeometry(pw - 124, 34, 120, 20);
    referral_->setGeometry(30, 58, pw - 34, 24);
    chooser_->setGeometry(30, 58, pw - 70, 24);
    applyButton_->setGeometry(pw - 36, 57, 28, 26);
    const int totalsH = 3 * 28 + 26;
    grid_->setGeometry(30, 86, pw - 34, ph - 86 - totalsH - 6);
    bannerLabel_->setGeometry(4, 86, 22, ph - 86 - totalsH - 6);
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
// beside it, a scroll bar that comes with more lines): at full width the columns take their
// set widths and the description the rest; in a narrower grid the figures keep the room their
// longest text needs, and the type and the description share what is left.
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
    const int room = grid_->viewport()->width();
    int full = kType.width + kDescription;
    for (const Set& f : kFigures)
        full += f.width;
    if (room >= full) {
        grid_->setColumnWidth(kType.column, kType.width);
        for (const Set& f : kFigures)
            grid_->setColumnWidth(f.column, f.width);
        return;
    }
    // A caption may wrap at its spaces: its longest word is what it needs.
    const QFontMetrics caption(grid_->horizontalHeader()->font());
    int figures = 0;
    for (const Set& f : kFigures) {
        int words = 0;
        const QString text = lines_->headerData(f.column, Qt::Horizontal, Qt::DisplayRole).toString();
        for (const QString& w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            words = std::max(words, caption.horizontalAdvance(w));
        const int need = std::max(static_cast<QAbstractItemView*>(grid_)->sizeHintForColumn(f.column), words + 12);
        const int width = std::min(f.width, need);
        grid_->setColumnWidth(f.column, width);
        figures += width;
    }
    const int left = room - figures;
    grid_->setColumnWidth(kType.column, std::clamp(left / 3, 40, kType.width));
}

void DocumentViewer::setHeading(const QString& title, const QString& gridCaption, const QString& kindTag, const QString& referral)
{
    referral_->setText(referral);
    title_->setText(title);
    gridCaption_->setText(gridCaption);
    kindTag_->setText(kindTag.trimmed());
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
    chooser_->clear();
    chooser_->addItems(entries);
    chooser_->setCurrentIndex(current);
    chooser_->show();
    applyButton_->show();
    chooser_->raise();
    applyButton_->raise();
    chooser_->setFocus();
}

void DocumentViewer::closeChooser()
{
    chooser_->hide();
    applyButton_->hide();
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
