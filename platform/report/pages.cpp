/*
 * Keeps a report's laid-out pages in a scratch file and serves them to readers while the layout is
 * still running. LiveReport loads the template, then runs LayOutPages on a pooled thread. Each
 * finished page goes through PageSpool::append into the file, and available_ grows under the
 * mutex. Readers call waitFor and page; page reads the bytes back through PageSpool::read and
 * fills in the page count, or a pending mark until done_ is set. Collect and WritePdf work on any
 * PageSource.
 */
#include "platform/report/pages.h"

#include "platform/log.h"
#include "platform/report/layout.h"
#include "platform/report/pdfwriter.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QThreadPool>
#include <cstring>
#include <limits>
#include <pthread.h>

namespace tarn::report {

namespace {

// The threads that lay reports out. They stay for the program's life: a thread keeps its
// fonts, and loading them again for each report was most of a small report's time.
QThreadPool& layoutThreads()
{
    // The pool is built on first use and never deleted. At most 8 layouts run at once; later ones
    // queue until a thread is free.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        // A negative expiry timeout keeps idle threads alive instead of retiring them.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Stands for the page count on a page shown before the layout has counted them all.
const QString kCountPending = QStringLiteral("\u2026");

}  // namespace

PageSpool::PageSpool()
    : file_(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tarn-pages-XXXXXX"))), reader_(std::make_unique<QFile>())
{
    // A failed open is only logged here; every later append then fails on its isOpen check.
    if (!file_->open())
        qCWarning(lcReport) << "no scratch file for report pages:" << file_->errorString();
}

PageSpool::~PageSpool() = default;

namespace {

// A page's bytes in the scratch file: plain copies of the numbers and of each text's UTF-16,
// read back only by this program on this machine.
template <class T>
bool take(const char*& at, const char* end, T& v)
{
    // Short input leaves `at` and `v` untouched and returns false, so a truncated page stops
    // reading rather than running past the buffer.
    if (end - at < qint64(sizeof v))
        return false;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

Result<> PageSpool::append(const Page& page)
{
    // Each item's fixed part, then its text: sized first and copied in place, a page being a
    // few hundred items.
    constexpr qsizetype fixed = 4 * sizeof(quint8) + 2 * sizeof(qint32) + 4 * sizeof(qreal) + sizeof(Item::pen) + sizeof(qint32);
    // The leading quint32 is the item count; one text item of 5 characters then takes 4 + fixed +
    // 10 bytes.
    qsizetype size = sizeof(quint32);
    for (const Item& it : page.items)
        size += fixed + it.text.size() * qsizetype(sizeof(char16_t));
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    auto put = [&out](const auto& v) {
        std::memcpy(out, &v, sizeof v);
        out += sizeof v;
    };
    {
        // The lock guards the font and picture tables, which read() indexes from other threads;
        // only indices into them go to the file.
        std::lock_guard lock(mutex_);
        put(quint32(page.items.size()));
        for (const Item& it : page.items) {
            qint32 font = -1, image = -1;
            if (it.kind == Item::Text) {
                // Fonts match field by field, so items sharing one font store it once and write
                // the same index; non-text items keep -1.
                for (size_t f = 0; f < fonts_.size() && font < 0; ++f) {
                    const ReportFont& s = fonts_[f];
                    if (s.size == it.font.size && s.bold == it.font.bold && s.italic == it.font.italic && s.underline == it.font.underline
                        && s.family == it.font.family)
                        font = qint32(f);
                }
                if (font < 0) {
                    font = qint32(fonts_.size());
                    fonts_.push_back(it.font);
                }
            }
            if (it.kind == Item::Picture) {
                // Pictures match by QImage cache key, so shared copies of one image are kept once.
                for (size_t m = 0; m < images_.size() && image < 0; ++m)
                    if (images_[m].cacheKey() == it.image.cacheKey())
                        image = qint32(m);
                if (image < 0) {
                    image = qint32(images_.size());
                    images_.push_back(it.image);
                }
            }
            put(quint8(it.kind));
            put(quint8(it.align));
            put(quint8(it.fill));
            put(quint8(it.severalPages));
            put(font);
            put(image);
            put(it.rect.x());
            put(it.rect.y());
            put(it.rect.width());
            put(it.rect.height());
            put(it.pen);
            put(qint32(it.text.size()));
            const qsizetype chars = it.text.size() * qsizetype(sizeof(char16_t));
            if (chars > 0)
                std::memcpy(out, it.text.utf16(), size_t(chars));
            out += chars;
        }
    }
    Q_ASSERT(out == bytes.constData() + bytes.size());  // sized as written
    // The span is recorded only after the write and flush succeed, so count() and read() never see
    // a half-written page.
    const qint64 at = file_->size();
    if (!file_->isOpen() || !file_->seek(at) || file_->write(bytes) != bytes.size() || !file_->flush())
        return Fail(QStringLiteral("The report's pages cannot be kept in %1: %2").arg(QDir::tempPath(), file_->errorString()));
    std::lock_guard lock(mutex_);
    spans_.emplace_back(at, bytes.size());
    return Ok();
}

int PageSpool::count() const
{
    std::lock_guard lock(mutex_);
    return int(spans_.size());
}

Page PageSpool::read(int i) const
{
    std::lock_guard lock(mutex_);
    Page page;
    // An index out of range gives an empty page, not an error.
    if (i < 0 || i >= int(spans_.size()))
        return page;
    // A second handle onto the scratch file is opened on the first read and kept, apart from the
    // one append writes through.
    if (!reader_->isOpen()) {
        reader_->setFileName(file_->fileName());
        if (!reader_->open(QIODevice::ReadOnly)) {
            qCWarning(lcReport) << "report pages not read back:" << reader_->errorString();
            return page;
        }
    }
    const auto [offset, length] = spans_[size_t(i)];
    if (!reader_->seek(offset)) {
        qCWarning(lcReport) << "report pages not read back:" << reader_->errorString();
        return page;
    }
    const QByteArray bytes = reader_->read(length);
    const char* at = bytes.constData();
    const char* end = at + bytes.size();
    quint32 n = 0;
    bool ok = take(at, end, n);
    page.items.resize(ok ? n : 0);
    for (Item& it : page.items) {
        quint8 kind = 0, align = 0, fill = 0, severalPages = 0;
        qint32 font = -1, image = -1, chars = 0;
        double x = 0, y = 0, w = 0, h = 0;
        // Fields come back in the order append wrote them; the text needs chars * 2 bytes left,
        // being raw UTF-16.
        ok = ok && take(at, end, kind) && take(at, end, align) && take(at, end, fill) && take(at, end, severalPages) &&
             take(at, end, font) && take(at, end, image) && take(at, end, x) && take(at, end, y) && take(at, end, w) &&
             take(at, end, h) && take(at, end, it.pen) && take(at, end, chars) && chars >= 0 && end - at >= qint64(chars) * 2;
        if (!ok)
            break;
        it.text = QString(reinterpret_cast<const QChar*>(at), chars);
        at += qint64(chars) * 2;
        it.kind = Item::Kind(kind);
        it.align = Align(align);
        it.fill = fill != 0;
        it.severalPages = severalPages != 0;
        it.rect = QRectF(x, y, w, h);
        if (font >= 0 && font < qint32(fonts_.size()))
            it.font = fonts_[size_t(font)];
        if (image >= 0 && image < qint32(images_.size()))
            it.image = images_[size_t(image)];
    }
    if (!ok)
        qCWarning(lcReport) << "report page" << i + 1 << "read back short";
    return page;
}

LiveReport::LiveReport(const Job& job)
{
    std::shared_ptr<const Template> t;
    FormulaValues formulas;
    try {
        t = std::make_shared<const Template>(ReadTemplate(job.templatePath));
        // The formula is read here, so a bad one fails the run before any window opens.
        formulas = ParseFormula(job.formula);
    } catch (const ReportError& e) {
        // A failed load sets done_ and starts no thread, so the destructor's wait and any waitFor
        // return at once.
        title_ = job.title;
        templateMissing_ = dynamic_cast<const TemplateMissing*>(&e) != nullptr;
        error_ = e.text;
        done_ = true;
        return;
    }
    title_ = job.title.isEmpty() ? t->name : job.title;
    pageSize_ = t->pageSize;
    // The template is shared and the path and formulas copied into the task; run still uses this
    // object's spool and state until it sets done_.
    layoutThreads().start([this, t, data = job.dataPath, formulas] { run(t, data, formulas); });
}

LiveReport::~LiveReport()
{
    // cancel_ asks LayOutPages to stop; the wait then holds destruction until run() has set done_,
    // its last touch of this object.
    cancel_ = true;
    // run() touches nothing of this object once it has said it is done, under the lock.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
}

void LiveReport::run(std::shared_ptr<const Template> t, QString dataPath, FormulaValues formulas)
{
    pthread_setname_np(pthread_self(), "tarn-layout");
    QString error;
    try {
        LayOutPages(*t, dataPath, formulas,
                    [&](Page&& p) {
                        // After a spool failure later pages are dropped, and cancel_ asks the
                        // layout to stop.
                        if (!error.isEmpty())
                            return;
                        if (const Result<> kept = spool_.append(p); !kept) {
                            error = kept.error();
                            cancel_ = true;
                            return;
                        }
                        std::lock_guard lock(mutex_);
                        // waiting_ is sorted, so begin() is the lowest page waited for. With waits
                        // on pages 3 and 9, the fourth page wakes both; the wait for 9 rechecks
                        // and sleeps again.
                        ++available_;
                        // Only a wait for this page is woken: a wait for the last one would
                        // otherwise wake for every page.
                        if (!waiting_.empty() && *waiting_.begin() < available_)
                            changed_.notify_all();
                    },
                    &cancel_);
    } catch (const ReportError& e) {
        error = e.text;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty())
        qCWarning(lcReport) << t->path << error;
    // done_ and error_ are set together and every waiter is woken, so waitFor also returns for
    // pages that will never come.
    std::lock_guard lock(mutex_);
    done_ = true;
    error_ = error;
    changed_.notify_all();
}

int LiveReport::available() const
{
    std::lock_guard lock(mutex_);
    return available_;
}

bool LiveReport::done() const
{
    std::lock_guard lock(mutex_);
    return done_;
}

QString LiveReport::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

Page LiveReport::page(int i) const
{
    // The spool has its own mutex, so the read happens before this lock is taken.
    Page p = spool_.read(i);
    std::lock_guard lock(mutex_);
    // Until the last page is laid, a report of one page so far may stay one page.
    FillPageCount(p, done_ ? QString::number(available_) : kCountPending, available_ > 1);
    return p;
}

bool LiveReport::waitFor(int i, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    auto ready = [&] { return available_ > i || done_; };
    // Registering i lets run() wake this thread only once page i exists. Erasing by iterator
    // removes just this wait when several threads wait for the same page.
    const auto wait = waiting_.insert(i);
    if (timeoutMs < 0)
        changed_.wait(lock, ready);
    else
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    waiting_.erase(wait);
    // A timeout, or a finished layout without page i, both give false.
    return available_ > i;
}


Document Collect(const PageSource& pages)
{
    Document doc;
    doc.title = pages.title();
    doc.pageSize = pages.pageSize();
    // The loop ends at the first page waitFor reports absent, which, once the layout is done, is
    // the page count.
    for (int i = 0; pages.waitFor(i); ++i)
        doc.pages.push_back(pages.page(i));
    return doc;
}

namespace {

// The PDF drawn by Qt's painter: for a page whose font the writer of our own cannot embed.
Result<> paintPdf(const PageSource& pages, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setTitle(pages.title());
    pdf.setCreator(QStringLiteral("Tarnholt"));
    pdf.setResolution(300);
    pdf.setPageLayout(PageLayoutOf(pages.pageSize()));
    QPainter painter;
    if (!painter.begin(&pdf))
        return Fail(QStringLiteral("The file %1 cannot be written").arg(path));
    // Dots per millimetre at the writer's resolution: 300 / 25.4 gives about 11.81.
    const double k = pdf.resolution() / 25.4;
    for (int i = 0; i < pages.available(); ++i) {
        if (i > 0)
            pdf.newPage();
        PaintPage(pages.page(i), painter, k);
    }
    if (!painter.end())
        return Fail(QStringLiteral("The file %1 cannot be written").arg(path));
    return Ok();
}

}  // namespace

Result<> WritePdf(const PageSource& pages, const QString& path)
{
    // No page has the index INT_MAX, so this returns only when done_ is set and the count is
    // final.
    pages.waitFor(std::numeric_limits<int>::max());
    if (!pages.error().isEmpty())
        return Fail(pages.error());
    pdf::Writer writer;
    if (const Result<> opened = writer.open(path, pages.title(), pages.pageSize()); !opened)
        return opened;
    for (int i = 0; i < pages.available(); ++i) {
        switch (writer.page(pages.page(i))) {
        case pdf::Writer::Ok:
            break;
        case pdf::Writer::Failed:
            writer.abandon();
            return Fail(QStringLiteral("The file %1 cannot be written").arg(path));
        // The partly written file is abandoned, and every page is written again by paintPdf to the
        // same path.
        case pdf::Writer::Unsupported:
            writer.abandon();
            qCInfo(lcReport) << "a font of" << pages.title() << "is not embedded by the PDF writer: the page painter writes" << path;
            return paintPdf(pages, path);
        }
    }
    return writer.close();
}

}  // namespace tarn::report
