/*
 * Writes a report PDF straight to a file, object by object, keeping each object's byte offset for
 * the cross-reference table. open writes the header and info, and reserves the catalog, the page
 * tree and one resource dictionary shared by every page. Each page call turns the page's lines,
 * boxes, pictures and texts into a content stream in dots, passes it to the background
 * compression, and writes the Page object at once. close writes the remaining streams, the fonts,
 * the shared resources, tree, catalog, xref and trailer, then commits the file. Impl is also the
 * Objects sink Fonts writes through, so object numbers may be reserved early and written in any
 * order.
 */
#include "platform/report/pdfwriter.h"

#include "platform/report/pdffont.h"

#include <QDateTime>
#include <QThreadPool>
#include <QPageLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace tarn::report::pdf {

namespace {

// Numbers of the content streams: at most three decimals, no trailing zeros.
void num(QByteArray& out, double v)
{
    // Rounds to thousandths first: 2.5 gives 2500, written "2" then ".5". -0.0004 rounds to 0 and
    // prints "0" with no sign.
    long long m = std::llround(v * 1000);
    if (m < 0) {
        out += '-';
        m = -m;
    }
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, m / 1000);
    out.append(buf, r.ptr - buf);
    int frac = int(m % 1000);
    if (frac) {
        // Three fraction digits with trailing zeros dropped: 40 thousandths become ".04".
        char f[4] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        int len = 4;
        while (f[len - 1] == '0')
            --len;
        out.append(f, len);
    }
}

// Several numbers, a space after each.
void nums(QByteArray& out, std::initializer_list<double> values)
{
    for (double v : values) {
        num(out, v);
        out += ' ';
    }
}

void hex4(QByteArray& out, quint16 v)
{
    static const char digits[] = "0123456789ABCDEF";
    const char b[4] = {digits[v >> 12], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    out.append(b, 4);
}

// A PDF text string as hex UTF-16 big-endian after the byte order mark, so a title in any script
// is kept.
QByteArray textString(const QString& s)
{
    QByteArray out = "<FEFF";
    for (QChar c : s)
        hex4(out, c.unicode());
    return out + '>';
}

QByteArray deflated(const QByteArray& data)
{
    // The fastest level: a page's stream shrinks about sixfold all the same. (qCompress puts
    // the length in front of the zlib stream.)
    return qCompress(data, 1).mid(4);
}

}  // namespace

struct Writer::Impl : Objects {
    QSaveFile file;
    QByteArray buffer;
    qint64 written = 0;
    bool ioFailed = false;
    // Entry 0 stands for the xref's free entry. Every other entry becomes the byte offset at which
    // its object was written.
    std::vector<qint64> offsets{0};  // by object number; 0: not written yet
    std::vector<int> pages;
    std::unordered_map<qint64, int> images;  // QImage::cacheKey -> XObject
    std::unique_ptr<Fonts> fonts;
    // Reserved by open as the first four numbers, in this order.
    int catalog = 0, tree = 0, info = 0, resources = 0;
    QByteArray mediaBox;
    double heightPt = 0;
    QByteArray content;
    // Reused for every line, so its glyph vector keeps its capacity.
    Shaped shaped;

    int reserve() override
    {
        offsets.push_back(0);
        return int(offsets.size()) - 1;
    }

    // Output collects in a buffer that is written out once it reaches 1 << 18 bytes.
    void put(const QByteArray& bytes)
    {
        buffer += bytes;
        if (buffer.size() >= (1 << 18))
            flush();
    }

    void flush()
    {
        // A short write only sets ioFailed. written advances anyway, so at() and the recorded
        // offsets follow the bytes meant for the file; page and close report the failure.
        if (!buffer.isEmpty() && file.write(buffer) != buffer.size())
            ioFailed = true;
        written += buffer.size();
        buffer.resize(0);
    }

    qint64 at() const { return written + buffer.size(); }

    void object(int n, const QByteArray& body) override
    {
        // The offset is taken before the bytes are buffered, because the xref needs where "n 0
        // obj" starts.
        offsets[size_t(n)] = at();
        put(QByteArray::number(n) + " 0 obj\n" + body + "\nendobj\n");
    }

    // Compresses on this thread; fonts and images come this way, page contents through queue.
    void stream(int n, const QByteArray& dict, const QByteArray& data, bool compress) override
    {
        putStream(n, dict, compress ? deflated(data) : data, compress);
    }

    void putStream(int n, const QByteArray& dict, const QByteArray& bytes, bool compress)
    {
        offsets[size_t(n)] = at();
        put(QByteArray::number(n) + " 0 obj\n<< /Length " + QByteArray::number(bytes.size()) + (compress ? " /Filter /FlateDecode" : "")
            + (dict.isEmpty() ? QByteArray() : ' ' + dict) + " >>\nstream\n");
        put(bytes);
        put("\nendstream\nendobj\n");
    }

    // The pages' streams are compressed on two helper threads a batch at a time while the
    // next batch is drawn, and go into the file in page order.
    struct Batch {
        std::vector<int> objects;
        std::vector<QByteArray> data;
    };
    Batch filling, compressing;
    QThreadPool helpers;
    bool busy = false;

    // Moves the finished content stream into the batch being filled, leaving content empty with 32
    // KiB reserved. The 32nd page of a batch starts compressing it.
    void queue(int n)
    {
        filling.objects.push_back(n);
        filling.data.push_back(std::exchange(content, QByteArray()));
        content.reserve(1 << 15);
        if (filling.objects.size() >= 32)
            cycle();
    }
    // First writes out the batch already compressing, once its helpers finish, then starts
    // compressing the filled batch in place, one task per stream. The references the tasks hold
    // stay valid because compressing is not touched again until drain has waited.
    void cycle()
    {
        drain();
        std::swap(filling, compressing);
        for (QByteArray& data : compressing.data)
            helpers.start([&data] { data = deflated(data); });
        busy = true;
    }
    // Streams go into the file in the order their pages were queued and after the earlier batch,
    // so pages keep their order whatever order the threads finish in.
    void drain()
    {
        if (!busy)
            return;
        helpers.waitForDone();
        for (size_t i = 0; i < compressing.objects.size(); ++i)
            putStream(compressing.objects[i], QByteArray(), compressing.data[i], true);
        compressing = Batch();
        busy = false;
    }

    int image(const QImage& img);
    bool text(const Item& it);

    // Texts follow one another in one text object; a line, box or picture closes it.
    bool inText = false;
    int textFace = -1;
    // A text object is opened once and kept open across consecutive texts; a line, box, picture,
    // clip, underline or marked-content operator closes it first.
    void beginText()
    {
        if (!inText)
            content += "BT\n";
        inText = true;
    }
    void endText()
    {
        if (inText)
            content += "ET\n";
        inText = false;
    }
};

// Writes an image once per QImage cache key, as 8-bit RGB with rows copied one by one, so scanline
// padding stays out. An alpha channel goes into a separate grey image named as its /SMask.
int Writer::Impl::image(const QImage& img)
{
    const auto found = images.find(img.cacheKey());
    if (found != images.end())
        return found->second;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(rgb.width() * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    int mask = 0;
    if (img.hasAlphaChannel()) {
        const QImage alpha = img.convertToFormat(QImage::Format_ARGB32);
        QByteArray a;
        a.reserve(alpha.width() * alpha.height());
        for (int y = 0; y < alpha.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
            for (int x = 0; x < alpha.width(); ++x)
                a += char(qAlpha(line[x]));
        }
        mask = reserve();
        stream(mask, "/Type /XObject /Subtype /Image /Width " + QByteArray::number(img.width()) + " /Height "
                         + QByteArray::number(img.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Interpolate true",
               a, true);
    }
    const int n = reserve();
    stream(n, "/Type /XObject /Subtype /Image /Width " + QByteArray::number(img.width()) + " /Height " + QByteArray::number(img.height())
                  + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true"
                  + (mask ? " /SMask " + QByteArray::number(mask) + " 0 R" : QByteArray()),
           pixels, true);
    images.emplace(img.cacheKey(), n);
    return n;
}

// One text item, line by line, where the painter puts it: aligned in its box by the width
// of its glyphs (trailing spaces too), the first baseline one ascent below the top, the
// next lines a paper font height apart, a line wider than its box drawn narrower into it, and cut
// to its box only where its glyphs reach below it.
bool Writer::Impl::text(const Item& it)
{
    const int face = fonts->face(it.font);
    if (face < 0)
        return false;
    const FaceInfo& fi = fonts->info(face);
    const double k = kDotsPerMm;
    // Item rectangles are in millimetres; r is in dots.
    const QRectF r(it.rect.left() * k, it.rect.top() * k, it.rect.width() * k, it.rect.height() * k);
    // Most texts are one line: no list of them is made.
    const QStringList lines = it.text.contains(QLatin1Char('\n')) ? it.text.split(QLatin1Char('\n')) : QStringList();
    const int count = lines.isEmpty() ? 1 : int(lines.size());
    // Lines stand as far apart as the layout measured them on paper, which placed what
    // follows the last one.
    const double pitch = count > 1 ? PaperMetrics(it.font).height() / kPaperPxPerMm * k : fi.height;
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.isEmpty() ? it.text : lines[i];
        if (line.isEmpty())
            continue;
        if (!fonts->shape(face, line, shaped))
            return false;
        // A single line's box is the item's own. Each of several lines gets a box one face height
        // tall, pitch below the previous one; an empty line keeps its place.
        const QRectF box(r.left(), r.top() + i * pitch, r.width(), count == 1 ? r.height() : fi.height);
        // A line wider than its box is drawn narrower to fill it, never cut.
        const double natural = shaped.width / 64.0;
        // squeeze is the ratio FigureWidth gives for a line too wide for its box. It scales the
        // text matrix horizontally and every glyph offset, so glyphs and their spacing shrink
        // together.
        const double squeeze = natural > box.width() ? FigureWidth(natural, box.width(), k) / natural : 1;
        const double w = natural * squeeze;
        const double x = it.align == Align::Right ? box.right() - w : it.align == Align::Center ? box.left() + (box.width() - w) / 2 : box.left();
        // The painter works in 1/64 dot and drops what is below.
        const double x0 = std::floor(x * 64) / 64, base = std::floor((box.top() + shaped.ascent) * 64) / 64;
        // Only a line wider than its box could be cut, and it is drawn narrower instead; a
        // glyph's descent below a tight box prints whole.
        const bool clip = x < box.left() - 0.5 || x + w > box.right() + 0.5;
        // q and BDC must stand outside a text object, so the open one is closed before them.
        if (clip || !shaped.oneToOne)
            endText();
        if (clip) {
            content += "q ";
            nums(content, {box.left(), box.top(), box.width(), box.height()});
            content += "re W n\n";
        }
        // The glyphs' map back to characters does not give this line, so the span carries the
        // line's text for copying and search.
        if (!shaped.oneToOne)
            content += "/Span <</ActualText " + textString(line) + ">> BDC\n";
        beginText();
        // Glyphs go out in runs that share a face and a baseline offset. Each run sets its font if
        // it changed, then a text matrix: horizontal scale squeeze, -1 to turn glyphs upright in
        // the page's downward y, and the origin of the run's first glyph.
        for (size_t g = 0; g < shaped.glyphs.size();) {
            const Glyph& first = shaped.glyphs[g];
            const FaceInfo& gf = fonts->info(first.face);
            if (first.face != textFace) {
                content += gf.resource;
                content += ' ';
                content += QByteArray::number(gf.pixelSize);
                content += " Tf\n";
                textFace = first.face;
            }
            num(content, squeeze);
            content += " 0 0 -1 ";
            nums(content, {x0 + first.x / 64.0 * squeeze, base + first.y / 64.0});
            content += "Tm [<";
            size_t e = g;
            for (; e < shaped.glyphs.size() && shaped.glyphs[e].face == first.face && shaped.glyphs[e].y == first.y; ++e) {
                const Glyph& cur = shaped.glyphs[e];
                if (e > g) {
                    // Kerning: the distance from the glyph before differs from its width.
                    const Glyph& prev = shaped.glyphs[e - 1];
                    // A TJ number moves the next glyph left by thousandths of the font size. At
                    // pixel size 40, a width of 1280 with glyphs 1216 apart gives (1280 - 1216) /
                    // 64 * 1000 / 40 = 25. Adjustments under 0.001 are not written.
                    const qint32 apart = cur.x - prev.x, wide = fonts->advance(first.face, prev.cid);
                    const double adjust = (wide - apart) / 64.0 * 1000 / gf.pixelSize;
                    if (apart != wide && std::abs(adjust) >= 0.001) {
                        content += "> ";
                        num(content, adjust);
                        content += " <";
                    }
                }
                // Each glyph is written as its cid in two bytes, which is how Identity-H reads
                // codes.
                hex4(content, cur.cid);
            }
            content += ">] TJ\n";
            g = e;
        }
        if (!shaped.oneToOne) {
            endText();
            content += "EMC\n";
        }
        if (it.font.underline) {
            endText();
            // The underline is a filled rectangle as long as the drawn line, centred on the face's
            // underline position below the baseline.
            nums(content, {x0, base + fi.underlinePos - fi.lineThickness / 2, w, fi.lineThickness});
            content += "re f\n";
        }
        if (clip) {
            endText();
            content += "Q\n";
            textFace = -1;  // the font went with the clip's graphics state
        }
    }
    return true;
}

Writer::Writer() : d_(std::make_unique<Impl>())
{
    // Two helper threads compress page streams while the next batch is drawn.
    d_->helpers.setMaxThreadCount(2);
}

Writer::~Writer()
{
    // The helpers may still be compressing into this writer's batch, so they finish before
    // anything is dropped. A writer that was not closed leaves no file behind.
    d_->helpers.waitForDone();
    if (d_->file.isOpen())
        d_->file.cancelWriting();
}

Result<> Writer::open(const QString& path, const QString& title, const QSizeF& pageSizeMm)
{
    Impl& d = *d_;
    d.file.setFileName(path);
    // The save file writes elsewhere until commit, so a report that fails or is abandoned does not
    // replace the file at path.
    if (!d.file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("The file %1 cannot be written").arg(path));
    d.fonts = std::make_unique<Fonts>(d);
    d.put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    d.catalog = d.reserve();
    d.tree = d.reserve();
    d.info = d.reserve();
    d.resources = d.reserve();
    // The page the printer and Qt's writer take for the template's size.
    const QRect pt = PageLayoutOf(pageSizeMm).fullRectPoints();
    d.heightPt = pt.height();
    d.mediaBox = "[0 0 " + QByteArray::number(pt.width()) + ' ' + QByteArray::number(pt.height()) + ']';
    d.object(d.info, "<< /Title " + textString(title) + " /Creator " + textString(QStringLiteral("Tarnholt")) + " /Producer "
                         + textString(QStringLiteral("Tarnholt")) + " /CreationDate (D:"
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() + "Z) >>");
    return tarn::Ok();
}

// Draws one page and writes its Page object. The content stream follows later, once compressed,
// under a number reserved here. Returns Unsupported, with no Page object written, when a text
// needs a font that cannot be embedded, and Failed once any write has failed.
Writer::Status Writer::page(const Page& page)
{
    Impl& d = *d_;
    const double k = kDotsPerMm;
    d.content.resize(0);
    // Dots from the top left, as the page model is drawn.
    d.content += "0.24 0 0 -0.24 0 ";
    num(d.content, d.heightPt);
    d.content += " cm\n0 g 0 G 2 J 2 j\n";
    bool grey = false;
    d.inText = false;
    d.textFace = -1;
    // The font set by Tf lasts across text objects, so textFace is reset only at the start of a
    // page and after a clip.
    for (const Item& it : page.items) {
        if (it.kind != Item::Text)
            d.endText();
        switch (it.kind) {
        case Item::Text:
            if (!it.text.isEmpty() && !d.text(it))
                return Unsupported;
            break;
        case Item::Line:
            // Pen widths are in millimetres, at least 0.1.
            nums(d.content, {std::max(0.1, it.pen) * k});
            d.content += "w ";
            nums(d.content, {it.rect.left() * k, it.rect.top() * k});
            d.content += "m ";
            nums(d.content, {it.rect.right() * k, it.rect.bottom() * k});
            d.content += "l S\n";
            break;
        case Item::Box:
            if (it.fill && !grey) {
                d.content += "0.882353 0.882353 0.882353 rg\n";
                grey = true;
            }
            nums(d.content, {std::max(0.1, it.pen) * k});
            d.content += "w ";
            nums(d.content, {it.rect.left() * k, it.rect.top() * k, it.rect.width() * k, it.rect.height() * k});
            d.content += it.fill ? "re B\n" : "re S\n";
            // The grey fill is set per filled box and black is restored right after, so every
            // other item fills black.
            if (grey) {
                d.content += "0 g\n";
                grey = false;
            }
            break;
        case Item::Picture: {
            if (it.image.isNull())
                break;
            // The picture keeps its aspect ratio, fits the box, is centred across it and sits at
            // its top. Its matrix has a negative height and is placed at the picture's bottom,
            // which turns the image upright under the page's flipped y.
            const QRectF r(it.rect.left() * k, it.rect.top() * k, it.rect.width() * k, it.rect.height() * k);
            QSizeF s = it.image.size();
            s.scale(r.size(), Qt::KeepAspectRatio);
            const int img = d.image(it.image);
            d.content += "q ";
            nums(d.content, {s.width(), 0, 0, -s.height(), r.left() + (r.width() - s.width()) / 2, r.top() + s.height()});
            d.content += "cm /Im" + QByteArray::number(img) + " Do Q\n";
            break;
        }
        }
    }
    d.endText();
    // The Page object names its contents by a number whose stream is written when its batch is
    // compressed.
    const int contents = d.reserve();
    d.queue(contents);
    const int n = d.reserve();
    d.object(n, "<< /Type /Page /Parent " + QByteArray::number(d.tree) + " 0 R /MediaBox " + d.mediaBox + " /Resources "
                    + QByteArray::number(d.resources) + " 0 R /Contents " + QByteArray::number(contents) + " 0 R >>");
    d.pages.push_back(n);
    return d.ioFailed ? Failed : Ok;
}

Result<> Writer::close()
{
    Impl& d = *d_;
    // cycle writes any batch still compressing and starts the last, partly filled one; drain then
    // writes that one. Fonts are written only now, because their subsets must hold every glyph of
    // every page.
    d.cycle();
    d.drain();
    d.fonts->finish();
    // One resource dictionary, naming every face and image, serves all pages.
    QByteArray res = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
    for (const auto& [name, obj] : d.fonts->resources())
        res += ' ' + name + ' ' + QByteArray::number(obj) + " 0 R";
    res += " >> /XObject <<";
    for (const auto& [key, obj] : d.images)
        res += " /Im" + QByteArray::number(obj) + ' ' + QByteArray::number(obj) + " 0 R";
    res += " >> >>";
    d.object(d.resources, res);
    QByteArray kids;
    kids.reserve(int(d.pages.size()) * 10);
    for (int p : d.pages)
        kids += QByteArray::number(p) + " 0 R ";
    d.object(d.tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qulonglong(d.pages.size())) + " >>");
    d.object(d.catalog, "<< /Type /Catalog /Pages " + QByteArray::number(d.tree) + " 0 R >>");
    const qint64 xref = d.at();
    // Each xref entry is 20 bytes with a ten-digit offset; entry 0 is the head of the free list,
    // with generation 65535.
    QByteArray table = "xref\n0 " + QByteArray::number(qulonglong(d.offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < d.offsets.size(); ++i)
        table += QByteArray::number(d.offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    d.put(table);
    d.put("trailer\n<< /Size " + QByteArray::number(qulonglong(d.offsets.size())) + " /Root " + QByteArray::number(d.catalog) + " 0 R /Info "
          + QByteArray::number(d.info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    d.flush();
    if (d.ioFailed || !d.file.commit())
        return Fail(QStringLiteral("The file %1 cannot be written: %2").arg(d.file.fileName(), d.file.errorString()));
    return tarn::Ok();
}

void Writer::abandon()
{
    // Drops the file being written, as the destructor does, leaving any earlier file at the path
    // in place.
    d_->helpers.waitForDone();
    if (d_->file.isOpen())
        d_->file.cancelWriting();
}

}  // namespace tarn::report::pdf
