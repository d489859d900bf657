/*
 * Embeds the fonts of report text in the PDF and turns each line of text into glyph numbers for
 * it. A face is one font file at one pixel size. shape tries each face's Latin fast path first,
 * then the face's cache of earlier complex lines, then Qt's full text layout. Every glyph a line
 * uses passes through use, which gives it a cid in its file, records the characters it stands for
 * and records the face's width for it. Cids are shared by all faces of one file, while widths are
 * kept per face. finish must come after the last line is shaped: it writes each file as a TrueType
 * subset of exactly the registered glyphs, with a ToUnicode map, then each face's font
 * dictionaries into object numbers reserved when the face was made.
 */
#include "platform/report/pdffont.h"

#include "platform/log.h"
#include "platform/report/document.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarn::report::pdf {

namespace {

// Big-endian reads from font tables. A read that would run past the table's end gives 0, so a
// truncated or absent table reads as zeros instead of failing.
quint16 u16(const QByteArray& t, int at)
{
    return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}
qint16 i16(const QByteArray& t, int at)
{
    return qint16(u16(t, at));
}
quint32 u32(const QByteArray& t, int at)
{
    return at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}
// Writes in place with no bounds check; every caller here writes only at offsets it has already
// checked the table reaches.
void put16(QByteArray& t, int at, quint16 v)
{
    qToBigEndian(v, t.data() + at);
}
void put32(QByteArray& t, int at, quint32 v)
{
    qToBigEndian(v, t.data() + at);
}
void append16(QByteArray& t, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    t.append(b, 2);
}
void append32(QByteArray& t, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    t.append(b, 4);
}

// The TrueType table checksum: the sum of big-endian 32-bit words, wrapping modulo 2^32, with a
// short last word padded with zero bytes. For the three bytes 00 00 01 the one word is 0x00000100,
// so the sum is 256.
quint32 checksum(const QByteArray& t)
{
    quint32 sum = 0;
    for (int i = 0; i < t.size(); i += 4) {
        char b[4] = {0, 0, 0, 0};
        std::memcpy(b, t.constData() + i, size_t(std::min(4, int(t.size()) - i)));
        sum += qFromBigEndian<quint32>(b);
    }
    return sum;
}

// The font's PostScript name from its name table, or its family and style.
QByteArray postScriptName(const QRawFont& raw)
{
    // The name table holds its record count at 2 and the start of its strings at 4. Each 12-byte
    // record from offset 6 gives platform, name ID, length and an offset relative to that start.
    // The loop stops at the first usable record with name ID 6, the PostScript name.
    const QByteArray t = raw.fontTable("name");
    const int count = u16(t, 2), strings = u16(t, 4);
    QString name;
    for (int i = 0; i < count && name.isEmpty(); ++i) {
        const int r = 6 + i * 12;
        const int platform = u16(t, r), nameId = u16(t, r + 6), length = u16(t, r + 8), offset = strings + u16(t, r + 10);
        if (nameId != 6 || offset + length > t.size())
            continue;
        // Unicode and Windows records are read as UTF-16 big-endian, two bytes per unit; a
        // Macintosh record is taken byte for byte as Latin-1.
        if (platform == 3 || platform == 0) {
            for (int k = 0; k + 1 < length; k += 2)
                name += QChar(u16(t, offset + k));
        } else if (platform == 1) {
            name = QString::fromLatin1(t.constData() + offset, length);
        }
    }
    if (name.isEmpty())
        name = raw.familyName() + QLatin1Char('-') + raw.styleName();
    // Only ASCII letters, digits and hyphens are kept, so the result goes into a PDF name
    // unescaped. A family "My Font" with style "Bold" and no name record becomes "MyFont-Bold". If
    // nothing is left, the name is "Font".
    QByteArray out;
    for (QChar c : name)
        if (c.unicode() < 0x7f && (c.isLetterOrNumber() || c == QLatin1Char('-')))
            out += char(c.unicode());
    return out.isEmpty() ? QByteArray("Font") : out;
}

// Numbers for font dictionaries: three decimals, with trailing zeros and a bare point dropped.
// 12.500 gives "12.5"; 100.000 stops at "100" because the loop ends once the point is gone;
// -0.0004 prints "-0.000", trims to "-0" and is returned as "0".
QByteArray number(double v)
{
    QByteArray s = QByteArray::number(v, 'f', 3);
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.')))
        s.chop(1);
    return s == "-0" ? QByteArray("0") : s;
}

// Four capital hex digits, for a cid or a UTF-16 unit in the ToUnicode map: 0x3a gives "003A".
QByteArray hex16(quint32 v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

QByteArray utf16Hex(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out += hex16(c.unicode());
    return out;
}

}  // namespace

// One embedded font file, shared by every face drawn with it. The glyph list and the text of each
// glyph live here, so a glyph is embedded once whatever the size it is drawn at.
struct Fonts::File {
    QRawFont raw;
    QByteArray key;
    QByteArray name;  // subset tag + PostScript name
    // Indexed by the font's own glyph number and sized to its glyph count from maxp; 0 means the
    // glyph has no cid yet.
    std::vector<quint16> cidOfGid;
    std::vector<quint16> gids{0};        // by cid; cid 0 is the missing glyph
    std::vector<QString> texts{QString()};  // by cid: the characters a glyph stands for
    // Object numbers, set only when writeFile writes the file.
    int descriptor = 0, fontFile = 0, toUnicode = 0;
};

// One file at one rounded pixel size: what a shaped glyph names, and what a content stream's Tf
// selects.
struct Fonts::Face {
    FaceInfo info;
    QFont font;
    // A face first met as a fallback run in Qt's layout has only its raw font. It gets a QFont,
    // and with it the Latin fast path, when a report font later asks for the same file and size.
    bool hasFont = false;
    QRawFont raw;
    std::unique_ptr<LatinShaper> latin;  // once the face has its font
    // Indexed by a UTF-16 unit below LatinShaper::kEnd: the cid of that character's glyph once
    // shapeSimple has used it, so later lines skip use.
    std::vector<quint16> cidOfChar = std::vector<quint16>(LatinShaper::kEnd);  // 0: not used yet
    std::vector<qint32> widths;                   // by cid: 1/64 dot, -1 when not used here
    void setFont(const QFont& wanted, QPaintDevice* device)
    {
        font = wanted;
        hasFont = true;
        latin = std::make_unique<LatinShaper>(font, device, raw);
    }
    // Complex lines already shaped in this face, keyed by their text; shape empties the cache when
    // it reaches 4096 entries.
    std::unordered_map<QString, Shaped> shapedBefore;  // texts of the full layout
    // Reserved when the face is made, so that resources can name them before finish writes them.
    int type0 = 0, cidFont = 0;
};

// A 1x1 image serves as the paint device, at round(300 / 25.4 * 1000) = 11811 dots per metre, so
// fonts and layouts measured on it use the page's 300 dots an inch.
Fonts::Fonts(Objects& objects) : objects_(objects), device_(1, 1, QImage::Format_RGB32)
{
    device_.setDotsPerMeterX(qRound(kDotsPerMm * 1000));
    device_.setDotsPerMeterY(qRound(kDotsPerMm * 1000));
}

Fonts::~Fonts() = default;

const FaceInfo& Fonts::info(int face) const
{
    return faces_[size_t(face)]->info;
}

// Two raw fonts are the same file when family, style name, weight, style and the first 54 bytes of
// the head table agree. A font lacking glyf, loca, hmtx or a full head, maxp or hhea table cannot
// be subset. It gives -1 without being added, so the check is made again on the next call.
int Fonts::fileOf(const QRawFont& raw)
{
    const QByteArray head = raw.fontTable("head");
    const QByteArray key = (raw.familyName() + QLatin1Char('|') + raw.styleName()).toUtf8() + '|' + QByteArray::number(raw.weight()) + '|'
                           + QByteArray::number(int(raw.style())) + '|' + head.left(54).toHex();
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i]->key == key)
            return int(i);
    if (head.size() < 54 || raw.fontTable("glyf").isEmpty() || raw.fontTable("loca").isEmpty() || raw.fontTable("maxp").size() < 6
        || raw.fontTable("hhea").size() < 36 || raw.fontTable("hmtx").isEmpty())
        return -1;
    auto f = std::make_unique<File>();
    f->raw = raw;
    f->key = key;
    f->cidOfGid.assign(u16(raw.fontTable("maxp"), 4), 0);
    // A subset's name starts with six capitals of its own.
    QByteArray tag;
    // Six letters are taken base 26 from the low end of the hash: a value of 27 gives "BBAAAA".
    for (quint32 h = qHash(key) ^ quint32(files_.size() * 7919); tag.size() < 6; h /= 26)
        tag += char('A' + h % 26);
    f->name = tag + '+' + postScriptName(raw);
    files_.push_back(std::move(f));
    return int(files_.size()) - 1;
}

// Finds or adds the face of a raw font at its rounded pixel size. When a QFont is given, line
// metrics come from QFontMetricsF on the 300-dpi device; without one (a fallback run) they come
// from the raw font. Each new face gets the resource name /F followed by its index, and two object
// numbers at once.
int Fonts::faceOf(const QRawFont& raw, const QFont* font)
{
    const int file = fileOf(raw);
    if (file < 0)
        return -1;
    const int px = qRound(raw.pixelSize());
    for (size_t i = 0; i < faces_.size(); ++i) {
        Face& f = *faces_[i];
        if (f.info.file == file && f.info.pixelSize == px) {
            if (font && !f.hasFont)
                f.setFont(*font, &device_);
            return int(i);
        }
    }
    auto f = std::make_unique<Face>();
    f->info.file = file;
    f->info.pixelSize = px;
    f->raw = raw;
    if (font) {
        f->setFont(*font, &device_);
        const QFontMetricsF m(*font, &device_);
        f->info.ascent = m.ascent();
        f->info.height = m.height();
    } else {
        f->info.ascent = raw.ascent();
        f->info.height = raw.ascent() + raw.descent();
    }
    f->info.underlinePos = raw.underlinePosition();
    f->info.lineThickness = raw.lineThickness();
    f->info.resource = "/F" + QByteArray::number(qulonglong(faces_.size()));
    f->type0 = objects_.reserve();
    f->cidFont = objects_.reserve();
    faces_.push_back(std::move(f));
    return int(faces_.size()) - 1;
}

int Fonts::face(const ReportFont& wanted)
{
    // Report fonts are matched on size, boldness, italics and family only. A result of -1 is
    // cached too, so a font that cannot be embedded is not tried again.
    for (const auto& [s, i] : faceOf_)
        if (s.size == wanted.size && s.bold == wanted.bold && s.italic == wanted.italic && s.family == wanted.family)
            return i;
    QFont font = MakeFont(wanted);
    // The writer draws underlines as rectangles; the face is looked up with underlining off.
    font.setUnderline(false);
    // The font the painter would draw with on the page: the same engine at the same size.
    const int i = faceOf(LatinShaper::RawFontOf(font, &device_), &font);
    faceOf_.emplace_back(wanted, i);
    return i;
}

// Gives a face's glyph its cid in the file. The next free cid is assigned on first use, together
// with the characters the glyph stands for; a cid without text takes the first non-empty text
// offered later. Glyph 0 is cid 0. Returns 0 for a glyph number beyond the font's count, or once
// 65535 cids are taken. The face's width for the cid is measured once, in 1/64 dot with design
// metrics: an advance of 20.5 dots is stored as 1312.
quint16 Fonts::use(Face& f, quint16 gid, const QString& text)
{
    File& file = *files_[size_t(f.info.file)];
    if (gid >= file.cidOfGid.size())
        return 0;
    quint16 cid = gid == 0 ? 0 : file.cidOfGid[gid];
    if (cid == 0 && gid != 0) {
        if (file.gids.size() >= 0xffff)
            return 0;
        cid = quint16(file.gids.size());
        file.cidOfGid[gid] = cid;
        file.gids.push_back(gid);
        file.texts.push_back(text);
    } else if (cid != 0 && file.texts[cid].isEmpty() && !text.isEmpty()) {
        file.texts[cid] = text;
    }
    if (f.widths.size() <= cid)
        f.widths.resize(size_t(cid) + 1, -1);
    if (f.widths[cid] < 0)
        f.widths[cid] = qRound(f.raw.advancesForGlyphIndexes(QList<quint32>{gid}, QRawFont::UseDesignMetrics).value(0).x() * 64);
    return cid;
}

qint32 Fonts::advance(int face, quint16 cid) const
{
    const Face& f = *faces_[size_t(face)];
    // A cid this face never used counts as 0 wide.
    return cid < f.widths.size() ? std::max(0, f.widths[cid]) : 0;
}

// The Latin fast path: one glyph per UTF-16 unit, placed by the LatinShaper's steps. It fails, so
// that shape falls back, on a face without a QFont, a character the shaper lacks, a pair with no
// step, or a glyph that gets no cid. out may be partly filled when it fails.
bool Fonts::shapeSimple(Face& f, int face, const QString& text, Shaped& out)
{
    if (!f.hasFont)
        return false;
    out.glyphs.clear();
    out.oneToOne = true;
    out.ascent = f.info.ascent;
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qint32 x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        const LatinShaper::Char* ch = f.latin->character(c);
        if (!ch)
            return false;
        // Here 0 doubles as "not looked up yet", which is why a character whose glyph could only
        // get cid 0 fails the path.
        quint16& cid = f.cidOfChar[c];
        if (cid == 0) {
            const QChar one(c);
            cid = use(f, quint16(ch->glyph), QString(&one, 1));
            if (cid == 0)
                return false;
        }
        if (i > 0) {
            const qint32 step = f.latin->step(s[i - 1], c);
            if (step == LatinShaper::kNoStep)
                return false;
            x += step;
        }
        out.glyphs.push_back({face, cid, x, 0});
    }
    // The last glyph as wide as the embedded font has it (trailing spaces included).
    if (n > 0)
        x += f.widths[f.cidOfChar[s[n - 1]]];
    // For "AV", with a step of 1000 and an embedded V width of 900, the glyphs stand at 0 and 1000
    // and the line is 1900 wide.
    out.width = x;
    return true;
}

// Lays the text out as one line with Qt on the 300-dpi device in the face's font, so glyphs,
// ligatures, fallback fonts and positions are Qt's. Each glyph run may come from another font and
// gets its own face; the line fails if that font cannot be embedded. Positions become 1/64 dot,
// rounded half up, with y measured from the baseline.
bool Fonts::shapeComplex(int face, const QString& text, Shaped& out)
{
    Face& primary = *faces_[size_t(face)];
    out.glyphs.clear();
    QTextLayout layout(text, primary.hasFont ? primary.font : QFont(), &device_);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    out.ascent = line.isValid() ? line.ascent() : primary.info.ascent;
    out.width = line.isValid() ? qint32(std::floor(line.horizontalAdvance() * 64 + 0.5)) : 0;
    // The glyphs in order, each with the character its font maps to it, if any.
    struct Found {
        int face;
        quint32 gid;
        qint32 x, y;
        QString direct;
    };
    std::vector<Found> found;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const int fi = faceOf(raw, nullptr);
        if (fi < 0)
            return false;
        // Maps each of the run's glyphs back to a character by asking the run's font which glyph
        // each character maps to, keeping surrogate pairs together. The first character found
        // keeps the glyph; a ligature glyph maps to no character.
        std::unordered_map<quint32, QString> chars;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString c = text.mid(i, len);
            for (quint32 g : raw.glyphIndexesForString(c))
                chars.emplace(g, c);
            i += len - 1;
        }
        const QList<quint32> g = run.glyphIndexes();
        const QList<QPointF> p = run.positions();
        for (qsizetype i = 0; i < g.size() && i < p.size(); ++i) {
            const auto c = chars.find(g[i]);
            found.push_back({fi, g[i], qint32(std::floor(p[i].x() * 64 + 0.5)), qint32(std::floor((p[i].y() - out.ascent) * 64 + 0.5)),
                             c == chars.end() ? QString() : c->second});
        }
    }
    // What each glyph stands for, read along the text: its own character, or for a ligature
    // the characters up to the next glyph's. Where that does not add up (another order, a
    // glyph for nothing), the line carries its text besides.
    qsizetype at = 0;
    bool mapped = true;
    // A control character (a carriage return, a tab) or a soft hyphen has no glyph: nothing
    // to read back, as the painter's PDFs had it.
    auto skipUnseen = [&] {
        while (at < text.size() && (text[at].category() == QChar::Other_Control || text[at].category() == QChar::Other_Format))
            ++at;
    };
    // Take "office" drawn as o, an ffi ligature, c and e. o matches its own character. The
    // ligature has none, so it covers the text from 1 up to 4, where the next glyph's character
    // "c" is found: "ffi". Then c and e match, every glyph has text, and oneToOne holds.
    for (size_t i = 0; i < found.size(); ++i) {
        const Found& g = found[i];
        skipUnseen();
        QString covers;
        if (!g.direct.isEmpty() && QStringView(text).mid(at, g.direct.size()) == g.direct) {
            covers = g.direct;
        } else {
            // With no later glyph that has its own character, the glyph covers the rest of the
            // text. When that character is not found from at onward, indexOf gives -1 and the
            // glyph covers nothing.
            qsizetype end = text.size();
            for (size_t j = i + 1; j < found.size(); ++j)
                if (!found[j].direct.isEmpty()) {
                    end = text.indexOf(found[j].direct, at);
                    break;
                }
            if (end > at)
                covers = text.mid(at, end - at);
        }
        at += covers.size();
        Face& f = *faces_[size_t(g.face)];
        // A glyph number that does not fit in 16 bits becomes cid 0. The map counts as broken when
        // a glyph covers nothing, or when its cid already stands for other text from an earlier
        // line, because a cid has a single entry in the ToUnicode map.
        const quint16 cid = g.gid < 0xffff ? use(f, quint16(g.gid), covers) : 0;
        if (covers.isEmpty() || files_[size_t(f.info.file)]->texts[cid] != covers)
            mapped = false;
        out.glyphs.push_back({g.face, cid, g.x, g.y});
    }
    skipUnseen();
    // Text left over after the last glyph also breaks the one-to-one map; the writer then adds the
    // line's text as ActualText.
    out.oneToOne = mapped && at == text.size();
    return true;
}

bool Fonts::shape(int face, const QString& text, Shaped& out)
{
    Face& f = *faces_[size_t(face)];
    // A line of data that ended in CR LF keeps its CR: it has no glyph and no width, nothing
    // comes after it to kern with, so the rest is shaped alone.
    qsizetype n = text.size();
    // "Total\r" is shaped as "Total" when the fast path takes it. An all-CR text, or one the fast
    // path refuses, is tried whole.
    while (n > 0 && text[n - 1] == QLatin1Char('\r'))
        --n;
    if (n < text.size() && n > 0 && shapeSimple(f, face, text.left(n), out))
        return true;
    if (shapeSimple(f, face, text, out))
        return true;
    // A text the full layout shapes comes again often (a name, a caption on every page).
    const auto known = f.shapedBefore.find(text);
    if (known != f.shapedBefore.end()) {
        out = known->second;
        return true;
    }
    if (!shapeComplex(face, text, out))
        return false;
    // The cache is emptied all at once when it reaches 4096 texts, not trimmed.
    if (f.shapedBefore.size() >= 4096)
        f.shapedBefore.clear();
    f.shapedBefore.emplace(text, out);
    return true;
}

// Writes one file's three objects: the subset as a FontFile2 stream, its font descriptor and its
// ToUnicode CMap. Descriptor values are in 1000ths of the em, scaled by the head table's units per
// em (at least 16): with 2048 units, an ascent of 1638 is written as 799.805.
void Fonts::writeFile(File& file)
{
    // The subset's own glyph numbers are the cids; the text streams name glyphs by cid.
    const QByteArray subset = SubsetTrueType(file.raw, file.gids);
    const QByteArray head = file.raw.fontTable("head"), hhea = file.raw.fontTable("hhea"), post = file.raw.fontTable("post"),
                     os2 = file.raw.fontTable("OS/2");
    const double upem = std::max<quint16>(16, u16(head, 18));
    auto scaled = [&](int v) { return number(v * 1000.0 / upem); };
    // The post table's italic angle is 16.16 fixed point at offset 4: 0xFFF40000 reads as -12.
    const double italic = qint32(u32(post, 4)) / 65536.0;
    const int ascent = i16(hhea, 4), descent = i16(hhea, 6);
    // The cap height is at offset 88 of OS/2 only from table version 2 on; an older or short table
    // falls back to the ascent.
    const int capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? i16(os2, 88) : ascent;
    file.fontFile = objects_.reserve();
    objects_.stream(file.fontFile, "/Length1 " + QByteArray::number(subset.size()), subset, true);
    file.descriptor = objects_.reserve();
    // The flags are 4 (symbolic), or 68 with the italic flag added when the post table gives an
    // angle other than 0.
    objects_.object(file.descriptor, "<< /Type /FontDescriptor /FontName /" + file.name + " /Flags " + QByteArray(italic != 0 ? "68" : "4")
                                          + " /FontBBox [" + scaled(i16(head, 36)) + ' ' + scaled(i16(head, 38)) + ' ' + scaled(i16(head, 40))
                                          + ' ' + scaled(i16(head, 42)) + "] /ItalicAngle " + number(italic) + " /Ascent " + scaled(ascent)
                                          + " /Descent " + scaled(descent) + " /CapHeight " + scaled(capHeight)
                                          + " /StemV 80 /FontFile2 " + QByteArray::number(file.fontFile) + " 0 R >>");
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Each cid from 1 up that has text gets one bfchar entry, mapping its two-byte code to that
    // text in UTF-16; a ligature maps to all of its characters. Entries go in blocks of at most
    // 100, the most one bfchar block may hold: 250 entries make blocks of 100, 100 and 50.
    std::vector<quint16> mapped;
    for (size_t cid = 1; cid < file.texts.size(); ++cid)
        if (!file.texts[cid].isEmpty())
            mapped.push_back(quint16(cid));
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t n = std::min<size_t>(100, mapped.size() - i);
        cmap += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k)
            cmap += '<' + hex16(mapped[k]) + "> <" + utf16Hex(file.texts[mapped[k]]) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    file.toUnicode = objects_.reserve();
    objects_.stream(file.toUnicode, QByteArray(), cmap, true);
}

// Files are written first, so each face can point at its file's descriptor and ToUnicode objects.
// A face's /W array lists each run of consecutive used cids as a start cid followed by their
// widths. Cids the face never used are left out and take /DW 0. Widths are 1000ths of the pixel
// size: 1280 / 64 = 20 dots at 40 pixels gives 500.
void Fonts::finish()
{
    for (auto& file : files_)
        writeFile(*file);
    for (const auto& face : faces_) {
        const File& file = *files_[size_t(face->info.file)];
        QByteArray w = "[";
        for (size_t cid = 0; cid < face->widths.size();) {
            if (face->widths[cid] < 0) {
                ++cid;
                continue;
            }
            w += QByteArray::number(qulonglong(cid)) + " [";
            for (; cid < face->widths.size() && face->widths[cid] >= 0; ++cid)
                w += number(face->widths[cid] / 64.0 / face->info.pixelSize * 1000) + ' ';
            w += "] ";
        }
        w += ']';
        objects_.object(face->cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + file.name
                                           + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                                           + QByteArray::number(file.descriptor) + " 0 R /CIDToGIDMap /Identity /DW 0 /W " + w + " >>");
        // With Identity-H and an Identity CID-to-GID map, the two-byte codes in the content
        // streams are cids. Since the subset numbers its glyphs by cid, those codes are also its
        // glyph numbers.
        objects_.object(face->type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + file.name + " /Encoding /Identity-H /DescendantFonts ["
                                         + QByteArray::number(face->cidFont) + " 0 R] /ToUnicode " + QByteArray::number(file.toUnicode)
                                         + " 0 R >>");
    }
}

std::vector<std::pair<QByteArray, int>> Fonts::resources() const
{
    std::vector<std::pair<QByteArray, int>> out;
    for (const auto& face : faces_)
        out.emplace_back(face->info.resource, face->type0);
    return out;
}

QByteArray SubsetTrueType(const QRawFont& raw, const std::vector<quint16>& wanted)
{
    QByteArray head = raw.fontTable("head"), maxp = raw.fontTable("maxp"), hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx"), loca = raw.fontTable("loca"), glyf = raw.fontTable("glyf");
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || hmtx.isEmpty() || loca.isEmpty() || glyf.isEmpty())
        return {};
    // numGlyphs comes from maxp and numberOfHMetrics from hhea (at least 1). indexToLocFormat 1
    // means loca holds 32-bit offsets; otherwise it holds 16-bit offsets stored halved, hence the
    // doubling.
    const int count = u16(maxp, 4), metrics = std::max<int>(1, u16(hhea, 34));
    const bool longLoca = i16(head, 50) == 1;
    auto offset = [&](int gid) -> quint32 { return longLoca ? u32(loca, gid * 4) : quint32(u16(loca, gid * 2)) * 2; };
    // The glyphs wanted and every glyph a composite one is built of, numbered in that order.
    std::vector<quint16> gids = wanted;
    std::unordered_map<quint16, quint16> newId;
    for (size_t i = 0; i < gids.size(); ++i)
        newId.emplace(gids[i], quint16(i));
    QByteArray outGlyf, outLoca, outHmtx;
    // gids grows inside the loop as composite glyphs add their parts, so the parts, and their own
    // parts, are copied too. A glyph number beyond the font's count is replaced by glyph 0.
    for (size_t i = 0; i < gids.size(); ++i) {
        const int gid = gids[i] < count ? gids[i] : 0;
        const quint32 from = offset(gid), to = offset(gid + 1);
        append32(outLoca, quint32(outGlyf.size()));
        // An empty, reversed or out-of-range offset pair gives an empty glyph, which draws
        // nothing.
        QByteArray g = to > from && to <= quint32(glyf.size()) ? glyf.mid(from, to - from) : QByteArray();
        // The hinting programs stay behind (as in the PDFs drawn so far): a glyph's own
        // instructions are dropped with them.
        if (g.size() >= 10 && i16(g, 0) >= 0) {
            // In a simple glyph the instruction length follows the 10-byte header and one end
            // point per contour: with 3 contours it sits at 16. The instructions are cut out and
            // the length is set to 0.
            const int at = 10 + 2 * i16(g, 0);
            const int length = u16(g, at);
            if (at + 2 + length <= g.size() && length > 0)
                g.remove(at + 2, length), put16(g, at, 0);
        }
        if (g.size() >= 10 && i16(g, 0) < 0) {
            // A composite glyph: its parts get numbers of the subset too.
            int at = 10;
            for (;;) {
                if (at + 4 > g.size())
                    break;
                const int at0 = at;
                // Each component holds flags and a glyph number. The number is rewritten to the
                // part's number in the subset, adding the part at the end if it is new, or 0 once
                // 65535 glyphs are taken.
                const quint16 flags = u16(g, at), part = u16(g, at + 2);
                auto found = newId.find(part);
                if (found == newId.end() && gids.size() < 0xffff) {
                    found = newId.emplace(part, quint16(gids.size())).first;
                    gids.push_back(part);
                }
                put16(g, at + 2, found == newId.end() ? 0 : found->second);
                // Skips the two arguments (words when 0x0001 is set, else bytes) and then the
                // transform: one scale (0x0008), separate x and y scales (0x0040), or a 2x2 matrix
                // (0x0080).
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                if (flags & 0x0008)
                    at += 2;
                else if (flags & 0x0040)
                    at += 4;
                else if (flags & 0x0080)
                    at += 8;
                // Without 0x0020 (more components) this was the last component: its 0x0100
                // instructions flag is cleared, and the composite's instructions after it are cut
                // off.
                if (!(flags & 0x0020)) {
                    put16(g, at0, flags & ~0x0100);
                    g.truncate(std::min(at, int(g.size())));
                    break;
                }
            }
        }
        // Each glyph starts on a 4-byte boundary; loca is written long, so any offset fits.
        outGlyf += g;
        while (outGlyf.size() % 4)
            outGlyf += '\0';
        // Every glyph gets a full advance and left side bearing. Past numberOfHMetrics, the
        // advance is the last listed one and the bearing comes from the list that follows the
        // metrics; hhea's count is then set to the glyph count.
        const int m = std::min(gid, metrics - 1);
        append16(outHmtx, u16(hmtx, m * 4));
        append16(outHmtx, gid < metrics ? u16(hmtx, gid * 4 + 2) : u16(hmtx, metrics * 4 + (gid - metrics) * 2));
    }
    append32(outLoca, quint32(outGlyf.size()));
    // checkSumAdjustment is zeroed before any checksum is taken; indexToLocFormat becomes 1 for
    // the long loca built above.
    put32(head, 8, 0);
    put16(head, 50, 1);
    put16(maxp, 4, quint16(gids.size()));
    put16(hhea, 34, quint16(gids.size()));
    // Tags are listed in ascending byte order, as the table directory must be sorted. An empty
    // table, such as a font without OS/2, is left out.
    std::vector<std::pair<QByteArray, QByteArray>> tables = {
        {"OS/2", raw.fontTable("OS/2")}, {"glyf", outGlyf},
        {"head", head}, {"hhea", hhea}, {"hmtx", outHmtx}, {"loca", outLoca}, {"maxp", maxp}};
    tables.erase(std::remove_if(tables.begin(), tables.end(), [](const auto& t) { return t.second.isEmpty(); }), tables.end());
    const int n = int(tables.size());
    // searchRange, entrySelector and rangeShift of the table directory: for 7 tables the largest
    // power of two is 4, which gives 64, 2 and 48.
    int power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, quint16(n));
    append16(out, quint16(power * 16));
    append16(out, quint16(log));
    append16(out, quint16(n * 16 - power * 16));
    // Table data starts after the 12-byte header and 16 bytes per directory entry, at 124 for 7
    // tables; each table's start is rounded up to 4 bytes.
    quint32 at = 12 + 16 * n;
    int headAt = 0;
    for (const auto& [tag, data] : tables) {
        out += tag;
        append32(out, checksum(data));
        append32(out, at);
        append32(out, quint32(data.size()));
        if (tag == "head")
            headAt = int(at);
        at += (quint32(data.size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : tables) {
        out += data;
        while (out.size() % 4)
            out += '\0';
    }
    // The head table's checkSumAdjustment is set so that the whole file sums to the fixed value
    // the TrueType format requires.
    put32(out, headAt + 8, 0xB1B0AFBA - checksum(out));
    return out;
}

}  // namespace tarn::report::pdf
