#pragma once
// Latin text set as Qt's text layout sets it, without running the layout for every text. Each
// character's glyph and advance, and the step from one character's glyph to the next one's
// (its advance with the kerning of the pair), are learnt from the layout the first time they
// occur, in one font on one device; after that a line costs a few table reads. Anything else
// (another script, a ligature, a character that another font draws, a control character) is
// left to the caller's full layout.

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringView>
#include <limits>
#include <unordered_map>
#include <vector>

class QPaintDevice;

namespace tarn::report {

class LatinShaper {
public:
    // The first characters past the ones looked up one by one: Latin letters, digits and signs.
    static constexpr char16_t kEnd = 0x250;
    // A pair that does not stay two glyphs of the font (a ligature, a glyph of another font).
    static constexpr qint32 kNoStep = std::numeric_limits<qint32>::min();

    // The font as the layout sets it on the device (which must outlive the shaper); raw is
    // the font file at the pixel size the layout picks for it (RawFontOf).
    LatinShaper(const QFont& font, QPaintDevice* device, const QRawFont& raw);

    // The font file and pixel size the layout draws the font with on the device.
    static QRawFont RawFontOf(const QFont& font, QPaintDevice* device);

    struct Char {
        quint32 glyph = 0;
        qint32 advance = 0;  // 1/64 device pixel, the character set alone
    };
    // The character as the layout sets it on its own; nullptr when only the full layout can
    // set it.
    const Char* character(char16_t c);
    // From a's glyph origin to b's where the two meet, in 1/64 device pixel; kNoStep when
    // they do not stay the two glyphs of their own (both must have a character()).
    qint32 step(char16_t a, char16_t b);
    // The text's advance in 1/64 device pixel, exactly as QFontMetricsF::horizontalAdvance
    // gives it on the device; -1 when the text needs the full layout.
    qint64 advance(QStringView text);

private:
    struct Known : Char {
        quint8 state = 0;  // 0 not looked at, 1 set alone, 2 full layout only
    };
    bool sameFont(const QRawFont& other) const;

    QFont font_;
    QPaintDevice* device_;
    QRawFont raw_;
    QFontMetricsF metrics_;
    std::vector<Known> chars_ = std::vector<Known>(kEnd);
    static constexpr qint32 kNotLookedAt = kNoStep + 1;
    std::vector<qint32> asciiSteps_ = std::vector<qint32>(128 * 128, kNotLookedAt);
    std::unordered_map<quint32, qint32> steps_;  // a << 16 | b, beyond ASCII
};

}  // namespace tarn::report
