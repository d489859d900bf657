#pragma once
// The report preview window and the printer: the screen side of the report layer. Install()
// makes them the presenters of the Preview and Printer destinations.

#include "platform/report/pages.h"
#include "platform/report/report.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace tarn::report::ui {

// Registers the preview window and the default printer with the report layer. Programs call
// it once at start.
void Install();

// Prints every page on the printer, full page (once the layout is done). Failed with the
// message when it cannot, or when the print service refused the job; done with a notice when
// the job waits in a paused queue.
Outcome PrintPages(const PageSource& pages, QPrinter& printer);
Outcome PrintDocument(const Document& doc, QPrinter& printer);

// Prints on the system's default printer without asking (the slips after a sale).
Outcome PrintToDefault(const Document& doc);

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(Document doc, const QString& title, bool printButton, QWidget* parent = nullptr);
    // Pages still being laid out: the window shows the first and follows the count.
    PreviewWindow(std::shared_ptr<PageSource> pages, const QString& title, bool printButton, QWidget* parent = nullptr);

    int currentPage() const { return page_; }
    int pageCount() const { return count_; }  // the pages laid out so far
    bool complete() const { return done_; }   // every page laid out
    double zoom() const { return zoom_; }  // -1 the page's width, -2 the whole page
    bool printOffered() const;

    void showPage(int page);
    void setZoom(double zoom);  // 1.0 = the page at its real size on the screen

    // Who sets up the printer for the Print button (the print dialog unless a test says).
    void setPrinterChooser(std::function<bool(QPrinter&)> choose) { choosePrinter_ = std::move(choose); }

signals:
    void printRequested();
    // A print from the Print button failed; the warning box has told the user (a print held
    // in a paused queue is told too, but is no failure).
    void printFailed(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void render();
    void print();
    void follow();  // takes in the pages laid out since the last look
    void updateLabel();

    std::shared_ptr<PageSource> pages_;
    QSizeF pageSize_;
    Page shown_;
    int shownIndex_ = -1;
    int count_ = 0;
    bool done_ = false;
    std::function<bool(QPrinter&)> choosePrinter_;
    int page_ = 0;
    double zoom_ = 1.0;
    QScrollArea* scroll_ = nullptr;
    QLabel* canvas_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* prev_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
};

}  // namespace tarn::report::ui
