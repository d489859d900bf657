/*
 * Learns from Qt's text layout how one font sets Latin characters on one device, so that later
 * widths come from tables. character() lays each character out alone once, step() lays each pair
 * out once, and advance() adds up a text's pair steps plus its last character's advance. A lookup
 * that the layout does not confirm in the shaper's own raw font is remembered as failed, and
 * advance() then gives -1.
 */
#include "platform/report/latinshaper.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>

namespace tarn::report {

namespace {

bool latin(char16_t c)
{
    // The ASCII range 0x20 to 0x7e, and 0xa0 up to kEnd except 0xad; control characters are never
    // looked up.
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c < LatinShaper::kEnd && c != 0xad);
}

QList<QGlyphRun> runsOf(const QString& text, const QFont& font, QPaintDevice* device)
{
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

}  // namespace

LatinShaper::LatinShaper(const QFont& font, QPaintDevice* device, const QRawFont& raw)
    : font_(font), device_(device), raw_(raw), metrics_(font, device)
{
}

QRawFont LatinShaper::RawFontOf(const QFont& font, QPaintDevice* device)
{
    const QList<QGlyphRun> runs = runsOf(QStringLiteral("0"), font, device);
    // The raw font of the run that "0" lands in; when there is no run, the font's own raw font on
    // the device.
    return runs.isEmpty() ? QRawFont::fromFont(QFont(font, device)) : runs.front().rawFont();
}

bool LatinShaper::sameFont(const QRawFont& other) const
{
    // Pixel size, family and style must all match, so a run drawn by a fallback font is refused.
    return qRound(other.pixelSize()) == qRound(raw_.pixelSize()) && other.familyName() == raw_.familyName()
           && other.styleName() == raw_.styleName();
}

const LatinShaper::Char* LatinShaper::character(char16_t c)
{
    if (c >= kEnd)
        return nullptr;
    Known& k = chars_[c];
    if (k.state == 0) {
        // Marked as failed before the layout is asked, so a character that fails is remembered and
        // never laid out again.
        k.state = 2;
        if (latin(c)) {
            // The glyph as the layout picks it for the character on its own.
            const QChar one(c);
            const QString alone(&one, 1);
            const QList<QGlyphRun> runs = runsOf(alone, font_, device_);
            if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1 && sameFont(runs[0].rawFont())) {
                const quint32 gid = runs[0].glyphIndexes()[0];
                // Glyph 0 is a font's missing-glyph slot and is refused; the advance is kept in
                // 1/64 pixel, so 7.5 px is stored as 480.
                if (gid != 0 && gid < 0xffff) {
                    k.glyph = gid;
                    k.advance = qint32(std::llround(metrics_.horizontalAdvance(alone) * 64));
                    k.state = 1;
                }
            }
        }
    }
    return k.state == 1 ? &k : nullptr;
}

qint32 LatinShaper::step(char16_t a, char16_t b)
{
    const bool ascii = a < 0x80 && b < 0x80;
    qint32* known = nullptr;
    if (ascii) {
        // Index a * 128 + b: the pair 'A', 'V' (65, 86) uses slot 8406.
        known = &asciiSteps_[size_t(a) << 7 | b];
        if (*known != kNotLookedAt)
            return *known;
    } else {
        const auto found = steps_.find(quint32(a) << 16 | b);
        if (found != steps_.end())
            return found->second;
    }
    qint32 s = kNoStep;
    const Char* first = character(a);
    const Char* second = character(b);
    if (first && second) {
        const QChar pair[2] = {QChar(a), QChar(b)};
        const QList<QGlyphRun> runs = runsOf(QString(pair, 2), font_, device_);
        if (runs.size() == 1 && sameFont(runs[0].rawFont())) {
            const QList<quint32> g = runs[0].glyphIndexes();
            const QList<QPointF> p = runs[0].positions();
            // Accepted only when both glyphs stay each character's own and share a baseline; a
            // ligature or substitution leaves kNoStep, which is cached too.
            if (g.size() == 2 && p.size() == 2 && p[0].y() == p[1].y() && g[0] == first->glyph && g[1] == second->glyph)
                s = qRound((p[1].x() - p[0].x()) * 64);
        }
    }
    if (known)
        *known = s;
    else
        steps_.emplace(quint32(a) << 16 | b, s);
    return s;
}

qint64 LatinShaper::advance(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    const char16_t* s = text.utf16();
    qint64 x = 0;
    // "AV" gives step(A, V) plus V's own advance; any failed pair makes the whole text need the
    // full layout.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const qint32 st = step(s[i], s[i + 1]);
        if (st == kNoStep)
            return -1;
        x += st;
    }
    const Char* last = character(s[n - 1]);
    return last ? x + last->advance : -1;
}

}  // namespace tarn::report
