#pragma once
// The fonts of a report PDF written by our own writer (pdfwriter.h). A text is shaped as the
// painter shapes it on a 300 dots-an-inch page (the same glyphs, kerning and ligatures, the
// same pixel size), and each font file the pages use is embedded once as a TrueType subset of
// just those glyphs, with their widths and a map back to the characters so that the text can
// be searched and copied.
//
// Most report text is Latin: its glyphs and the steps between them are kept per font after the
// first time (latinshaper.h), so a line costs a few table reads. Anything else (another script,
// a ligature, a character the font lacks) goes through Qt's text layout.

#include "platform/report/latinshaper.h"
#include "platform/report/template.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarn::report::pdf {

// The page's device: 300 dots to the inch, as the PDF has always been drawn.
constexpr double kDotsPerInch = 300;
constexpr double kDotsPerMm = kDotsPerInch / 25.4;

// Where the objects of the file go: the writer numbers them and puts them in the file.
class Objects {
public:
    virtual ~Objects() = default;
    virtual int reserve() = 0;
    // "n 0 obj <dict> endobj", or with a stream: the dictionary gets /Length (and /Filter when
    // the data is compressed here).
    virtual void object(int n, const QByteArray& body) = 0;
    virtual void stream(int n, const QByteArray& dict, const QByteArray& data, bool compress) = 0;
};

// One glyph of a shaped line: the face it is drawn in, its number in that face's embedded
// font, and where its origin lies from the line's start on the baseline, in 1/64 dot.
struct Glyph {
    int face;
    quint16 cid;
    qint32 x;
    qint32 y;
};

struct Shaped {
    std::vector<Glyph> glyphs;
    qint32 width = 0;    // 1/64 dot, trailing spaces included (as the painter aligns)
    double ascent = 0;   // dots from the line's top to its baseline
    bool oneToOne = true;  // the embedded fonts' map back to the characters gives the text
};

// A font at one pixel size: what a text item names.
struct FaceInfo {
    int file = 0;
    int pixelSize = 0;
    double ascent = 0, height = 0;          // dots, as the painter spaces lines
    double underlinePos = 0, lineThickness = 0;
    QByteArray resource;                    // "/F3"
};

class Fonts {
public:
    explicit Fonts(Objects& objects);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The face of a report font; -1 when its font cannot be embedded (not TrueType outlines).
    int face(const ReportFont& wanted);
    const FaceInfo& info(int face) const;
    // Shapes one line of text in a face; false when a glyph comes from a font that cannot be
    // embedded.
    bool shape(int face, const QString& text, Shaped& out);
    // The advance of a glyph of a face, in 1/64 dot.
    qint32 advance(int face, quint16 cid) const;
    // Writes every font used (at the end: the subsets hold the glyphs used by then).
    void finish();
    // Each face's resource name and object.
    std::vector<std::pair<QByteArray, int>> resources() const;

private:
    struct File;
    struct Face;
    int fileOf(const QRawFont& raw);
    int faceOf(const QRawFont& raw, const QFont* font);
    quint16 use(Face& f, quint16 gid, const QString& text);
    bool shapeSimple(Face& f, int face, const QString& text, Shaped& out);
    bool shapeComplex(int face, const QString& text, Shaped& out);
    void writeFile(File& file);

    Objects& objects_;
    QImage device_;
    std::vector<std::pair<ReportFont, int>> faceOf_;
    std::vector<std::unique_ptr<File>> files_;
    std::vector<std::unique_ptr<Face>> faces_;
};

// The TrueType subset of a font's tables holding the given glyphs (by their glyph number,
// in cid order: cid i is gids[i]; gids[0] is the missing-glyph glyph). Empty when the font
// has no TrueType outlines.
QByteArray SubsetTrueType(const QRawFont& raw, const std::vector<quint16>& gids);

}  // namespace tarn::report::pdf
