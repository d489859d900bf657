/*
 * Shows laid-out report pages in a preview window and prints them, and registers both as the
 * report layer's presenters. The window holds a shared PageSource that may still be laying out. A
 * 150 ms timer calls follow(), which copies the source's page count and done flag into count_ and
 * done_ and refreshes the label and buttons. render() draws one page into an image scaled from
 * millimetres to screen pixels. It caches that page in shown_ so that changing the zoom does not
 * read the page again. Printing goes through PrintPages, which waits for the whole layout, paints
 * each page at the printer's resolution and then asks the print queue what became of the job.
 */
#include "platform/report/ui/preview.h"

#include "platform/boxes.h"
#include "platform/log.h"
#include "platform/report/ui/printqueue.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace tarn::report::ui {

namespace {

// The zoom list's "Page width" entry.
constexpr int kPageWidthEntry = 6;

// Makes a flat toolbar button that shows only its icon when text is empty, and the text beside the
// icon otherwise.
QToolButton* toolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

// The outcome starts as Failed, so each early return below reports a failure with its message.
Outcome PrintPages(const PageSource& pages, QPrinter& printer)
{
    Outcome out;
    out.status = Outcome::Failed;
    // Waits with the largest int, so every page is laid out before the error and the page count
    // are read.
    pages.waitFor(std::numeric_limits<int>::max());
    if (!pages.error().isEmpty()) {
        out.error = pages.error();
        return out;
    }
    // Full-page mode with the report's own page layout, so the painter's origin is the paper's
    // corner, as in the preview.
    printer.setFullPage(true);
    printer.setPageLayout(PageLayoutOf(pages.pageSize()));
    printer.setDocName(pages.title());
    QPainter painter;
    if (!painter.begin(&printer)) {
        out.error = QStringLiteral("The printer %1 cannot be opened").arg(printer.printerName());
        return out;
    }
    // Printer dots per millimetre, for example 1200 dpi / 25.4 ≈ 47.2, the same scale factor
    // render() uses for screen pixels.
    const double k = printer.resolution() / 25.4;
    for (int i = 0; i < pages.available(); ++i) {
        // The first page needs no newPage(); a failed break names the page in human count, i + 1.
        if (i > 0 && !printer.newPage()) {
            out.error = QStringLiteral("The printer %1 stopped at page %2").arg(printer.printerName()).arg(i + 1);
            return out;
        }
        PaintPage(pages.page(i), painter, k);
    }
    if (!painter.end()) {
        out.error = QStringLiteral("The printer %1 could not finish the document").arg(printer.printerName());
        return out;
    }
    // The pages went to the print service as the painter ended: its answer decides.
    out = QueueOutcome(AskQueue(printer));
    // The queue's answer replaces the whole outcome, so the page count is set after it.
    out.pages = pages.available();
    return out;
}

Outcome PrintDocument(const Document& doc, QPrinter& printer)
{
    return PrintPages(DocumentPages(doc), printer);
}

Outcome PrintToDefault(const Document& doc)
{
    // When there is no default printer, the first installed printer is used; with neither, the
    // print fails before a QPrinter is made.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && QPrinterInfo::availablePrinterNames().isEmpty())
        return Outcome{Outcome::Failed, QStringLiteral("No printer is installed")};
    QPrinter printer(info.isNull() ? QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().first()) : info,
                     QPrinter::HighResolution);
    return PrintDocument(doc, printer);
}

void Install()
{
    // The live presenter returns at once: the window owns itself through WA_DeleteOnClose and
    // follows the layout on its own.
    SetLivePresenter(Destination::Preview, [](std::shared_ptr<PageSource> pages, const Job& job) {
        // A window opened from a modal one (a program's editor runs modal) belongs to it;
        // otherwise the modal window blocks it and it can be neither scrolled nor closed.
        auto* w = new PreviewWindow(std::move(pages), job.title, job.printButton, QApplication::activeModalWidget());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->raise();
        w->activateWindow();
        return Outcome{};
    });
    SetPresenter(Destination::Printer, [](const Document& doc, const Job&) { return PrintToDefault(doc); });
}

// Wraps a finished Document in a DocumentPages source, so both constructors share one code path.
PreviewWindow::PreviewWindow(Document doc, const QString& title, bool printButton, QWidget* parent)
    : PreviewWindow(std::make_shared<DocumentPages>(std::move(doc)), title, printButton, parent)
{
}

PreviewWindow::PreviewWindow(std::shared_ptr<PageSource> pages, const QString& title, bool printButton, QWidget* parent)
    : QWidget(parent, Qt::Window), pages_(std::move(pages)), pageSize_(pages_->pageSize())
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title.isEmpty() ? pages_->title() : title);
    // The count and done flag are read before the first showPage, so the label starts with the
    // right total.
    count_ = pages_->available();
    done_ = pages_->done();
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    printButton_ = toolButton(this, QStyle::SP_DialogSaveButton, QStringLiteral("&Print"), QStringLiteral("Print (Ctrl+P)"));
    printButton_->setObjectName(QStringLiteral("print"));
    printButton_->setVisible(printButton);
    first_ = toolButton(this, QStyle::SP_MediaSkipBackward, {}, QStringLiteral("First page (Home)"));
    prev_ = toolButton(this, QStyle::SP_MediaSeekBackward, {}, QStringLiteral("Previous page (Page Up)"));
    next_ = toolButton(this, QStyle::SP_MediaSeekForward, {}, QStringLiteral("Next page (Page Down)"));
    last_ = toolButton(this, QStyle::SP_MediaSkipForward, {}, QStringLiteral("Last page (End)"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setMinimumWidth(110);
    pageLabel_->setAlignment(Qt::AlignCenter);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // kPageWidthEntry must equal the number of fixed percentages, six here, because the Plus key
    // and the wide-page default rely on that index.
    Q_ASSERT(zoomBox_->count() == kPageWidthEntry);
    // Negative data marks the fitted zooms, which render() and eventFilter recognise: -1 fits the
    // width, -2 fits the whole page.
    zoomBox_->addItem(QStringLiteral("Page width"), -1.0);
    zoomBox_->addItem(QStringLiteral("Whole page"), -2.0);
    auto* close = toolButton(this, QStyle::SP_DialogCloseButton, QStringLiteral("Close"), QStringLiteral("Close (Esc)"));
    bar->addWidget(printButton_);
    bar->addSpacing(12);
    bar->addWidget(first_);
    bar->addWidget(prev_);
    bar->addWidget(pageLabel_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    bar->addWidget(zoomBox_);
    bar->addStretch(1);
    bar->addWidget(close);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new QLabel;
    canvas_->setObjectName(QStringLiteral("canvas"));
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    // The filter catches viewport resizes, so the fitted zooms can be recomputed.
    scroll_->viewport()->installEventFilter(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addLayout(bar);
    v->addWidget(scroll_, 1);

    connect(first_, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prev_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    connect(printButton_, &QToolButton::clicked, this, &PreviewWindow::print);
    // Must be connected before setCurrentIndex below, so the initial choice reaches setZoom.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });

    // Without a screen, a 1280×800 area is assumed. The window is at most 1000 px wide, or 1300 px
    // for a landscape page, and at most 40 px narrower and 60 px shorter than that area.
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    const bool wide = pageSize_.width() > pageSize_.height();
    resize(std::min(avail.width() - 40, wide ? 1300 : 1000), avail.height() - 60);
    // A wide page (the census, the listings) opens showing its whole width: at the real size
    // its right-hand columns would start off the window.
    zoomBox_->setCurrentIndex(wide ? kPageWidthEntry : 2);
    showPage(0);
    if (!done_) {
        // The layout goes on behind the first page: the count and the buttons follow it, and
        // the page shown takes its count ("Page 1 of N") once the last page is laid out.
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("follow"));
        connect(timer, &QTimer::timeout, this, [this, timer] {
            follow();
            if (done_)
                timer->stop();
        });
        // Polls every 150 ms; the timer stops itself once follow() sees the layout done.
        timer->start(150);
    }
}

bool PreviewWindow::printOffered() const
{
    return !printButton_->isHidden();
}

void PreviewWindow::follow()
{
    // The previous values let follow() act once, on the change to done, and otherwise only when
    // the count moved.
    const bool wasDone = done_;
    const int before = count_;
    done_ = pages_->done();
    count_ = pages_->available();
    if (done_ && !wasDone) {
        const QString error = pages_->error();
        if (!error.isEmpty()) {
            qCWarning(lcReport) << "preview layout stopped:" << error;
            boxes::Request r;
            r.kind = boxes::Request::Warning;
            r.title = boxes::BoxTitle();
            r.text = Outcome{Outcome::Failed, error}.warningText();
            boxes::Reply reply;
            if (!boxes::Intercept(r, reply))
                QMessageBox::warning(this, r.title, r.text);
        }
        // Resetting the cache makes showPage read the current page again, now that the layout is
        // complete.
        shownIndex_ = -1;  // the page shown gets its count
        showPage(page_);
    } else if (count_ != before) {
        updateLabel();
    }
}

void PreviewWindow::updateLabel()
{
    // With no pages the label reads "Page 0 of 0". A trailing ellipsis shows while the layout is
    // still running.
    pageLabel_->setText(QStringLiteral("Page %1 of %2%3").arg(pageCount() ? page_ + 1 : 0).arg(pageCount()).arg(done_ ? QString() : QStringLiteral("\u2026")));
    first_->setEnabled(page_ > 0);
    prev_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount());
    last_->setEnabled(page_ + 1 < pageCount());
}

void PreviewWindow::showPage(int page)
{
    // The page is clamped into [0, count-1]; with no pages laid out yet it becomes 0.
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    updateLabel();
    render();
    // Each page change starts at the top of the page.
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(double zoom)
{
    zoom_ = zoom;
    render();
}

void PreviewWindow::render()
{
    // Falls back to 96 dpi; at zoom 1 that gives 96/25.4 ≈ 3.78 px/mm, so an A4 page is 793×1122
    // px.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    double k = dpi / 25.4 * zoom_;  // device pixels per mm
    const QSize view = scroll_->viewport()->size();
    // Fitted zooms leave 24 px of slack. For example, a 1000 px viewport and a 210 mm page give
    // (1000-24)/210 ≈ 4.65 px/mm.
    if (zoom_ == -1.0)
        k = (view.width() - 24) / pageSize_.width();
    else if (zoom_ == -2.0)
        k = std::min((view.width() - 24) / pageSize_.width(), (view.height() - 24) / pageSize_.height());
    // Scale is never below 0.5 px/mm, even in a tiny viewport.
    k = std::max(k, 0.5);
    const QSize size(int(pageSize_.width() * k), int(pageSize_.height() * k));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The image's resolution makes the fonts' point sizes come out at the page's scale.
    img.setDotsPerMeterX(int(k * 1000));
    img.setDotsPerMeterY(int(k * 1000));
    {
        QPainter p(&img);
        // One page read back from the layout's pages at a time; zooming redraws the same one.
        if (shownIndex_ != page_ && page_ < count_) {
            shown_ = pages_->page(page_);
            shownIndex_ = page_;
        }
        if (shownIndex_ == page_)
            PaintPage(shown_, p, k);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    }
    canvas_->setPixmap(QPixmap::fromImage(img));
    canvas_->resize(size);
}

void PreviewWindow::print()
{
    // Emitted before a printer is chosen, so it fires even if the choice is cancelled.
    emit printRequested();
    QPrinter printer(QPrinter::HighResolution);
    // A chooser set with setPrinterChooser replaces the print dialog; returning false cancels the
    // print.
    if (choosePrinter_) {
        if (!choosePrinter_(printer))
            return;
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(windowTitle());
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // Blocks under a wait cursor until the layout finishes, so PrintPages below finds every page
    // ready.
    if (!done_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        pages_->waitFor(std::numeric_limits<int>::max());
        QApplication::restoreOverrideCursor();
    }
    const Outcome o = PrintPages(*pages_, printer);
    // A clean print says nothing. A failure or a paused-queue notice is shown, and only a failure
    // emits printFailed.
    if (o && o.notice.isEmpty())
        return;
    if (!o)
        qCWarning(lcReport) << "print from the preview:" << o.error;
    // Told as the launcher tells its failures: the message, with its full stop, in the
    // platform's warning box under the notice line (through the box seam, as every box). A
    // print held in a paused queue is told the same way, though it did not fail.
    boxes::Request r;
    r.kind = boxes::Request::Warning;
    r.title = boxes::BoxTitle();
    r.text = o.toldText();
    boxes::Reply reply;
    if (!boxes::Intercept(r, reply))
        QMessageBox::warning(this, r.title, r.text);
    if (!o)
        emit printFailed(r.text);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* e)
{
    // The fitted zooms follow the space the page has.
    if (watched == scroll_->viewport() && e->type() == QEvent::Resize && zoom_ < 0)
        render();
    return QWidget::eventFilter(watched, e);
}

void PreviewWindow::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: showPage(page_ + 1); return;
    case Qt::Key_PageUp: showPage(page_ - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(pageCount() - 1); return;
    case Qt::Key_Escape: close(); return;
    // Plus steps through the fixed percentages only and stops at index 5 (200%). Minus steps down
    // one entry and stops at 50%.
    case Qt::Key_Plus: zoomBox_->setCurrentIndex(std::min(zoomBox_->currentIndex() + 1, 5)); return;
    case Qt::Key_Minus: zoomBox_->setCurrentIndex(std::max(zoomBox_->currentIndex() - 1, 0)); return;
    case Qt::Key_P:
        // Ctrl+P prints only when the Print button is offered; otherwise the key goes to the base
        // class.
        if (e->modifiers() & Qt::ControlModifier && printOffered()) {
            print();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace tarn::report::ui
