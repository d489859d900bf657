#pragma once
// A report's pages as they come. A long listing (a year of lines, thousands of pages) is laid
// out on its own thread while the first page is already on the screen; each finished page is
// kept in a scratch file and read back when it is shown, printed or written, so memory stays
// the size of a few pages however long the report is.

#include "platform/report/document.h"
#include "platform/report/job.h"
#include "platform/report/layout.h"
#include "platform/result.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

class QFile;
class QTemporaryFile;

namespace tarn::report {

class PageSource {
public:
    virtual ~PageSource() = default;
    virtual QString title() const = 0;
    virtual QSizeF pageSize() const = 0;
    // The pages laid out so far.
    virtual int available() const = 0;
    // The last page is laid out, or the layout stopped on a failure.
    virtual bool done() const = 0;
    // Why the layout stopped early; empty when it did not.
    virtual QString error() const = 0;
    // Page i (below available()); its page count is filled in once the layout is done.
    virtual Page page(int i) const = 0;
    // Waits until page i is laid out or the layout is done; true when page i is there.
    virtual bool waitFor(int i, int timeoutMs = -1) const = 0;
};

// A document laid out already.
class DocumentPages : public PageSource {
public:
    explicit DocumentPages(Document doc) : doc_(std::move(doc)) {}
    QString title() const override { return doc_.title; }
    QSizeF pageSize() const override { return doc_.pageSize; }
    int available() const override { return int(doc_.pages.size()); }
    bool done() const override { return true; }
    QString error() const override { return {}; }
    Page page(int i) const override { return doc_.pages.at(size_t(i)); }
    bool waitFor(int i, int) const override { return i < available(); }

private:
    Document doc_;
};

// Finished pages in a scratch file, written by one thread and read by any. The fonts and the
// pictures of the pages stay in memory, each once.
class PageSpool {
public:
    PageSpool();
    ~PageSpool();
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;
    // Fails with the message when the scratch file cannot be written.
    Result<> append(const Page& page);
    int count() const;
    Page read(int i) const;

private:
    std::unique_ptr<QTemporaryFile> file_;
    std::unique_ptr<QFile> reader_;
    mutable std::mutex mutex_;
    std::vector<std::pair<qint64, qint64>> spans_;  // offset, length
    std::vector<ReportFont> fonts_;
    std::vector<QImage> images_;
};

// The layout of a job on a thread of its own (one of a few kept for it), its pages in a spool.
class LiveReport : public PageSource {
public:
    // Loads the template on the caller's thread and starts the layout. A template that is
    // missing or wrong, or a formula it does not take, ends it at once: done, no page, and
    // error() says why (templateMissing() when there is no template file).
    explicit LiveReport(const Job& job);
    ~LiveReport() override;  // stops the layout and waits for its thread

    QString title() const override { return title_; }
    QSizeF pageSize() const override { return pageSize_; }
    int available() const override;
    bool done() const override;
    QString error() const override;
    Page page(int i) const override;
    bool waitFor(int i, int timeoutMs = -1) const override;
    bool templateMissing() const { return templateMissing_; }

private:
    void run(std::shared_ptr<const Template> t, QString dataPath, FormulaValues formulas);

    QString title_;
    QSizeF pageSize_;
    PageSpool spool_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int available_ = 0;
    mutable std::multiset<int> waiting_;  // the page each waiting thread waits for
    bool done_ = false;
    QString error_;
    bool templateMissing_ = false;
    std::atomic<bool> cancel_{false};
};

// Every page of a source as one document (waits for the layout).
Document Collect(const PageSource& pages);

// Writes every page as a PDF (once the layout is done: the pages carry their count); fails
// with the message when the layout failed or the file cannot be written.
Result<> WritePdf(const PageSource& pages, const QString& path);

}  // namespace tarn::report
