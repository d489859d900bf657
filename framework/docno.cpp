/*
 * Builds document numbers from text and writes them back in the stored, digits, shown and joined
 * forms. Each parser takes the kind from the prefix or from the caller, then checks the rest in
 * sevenDigits or, in FromTyped, in its own test. Every failure quotes the text and says why it is
 * no document number.
 */
#include "docno.h"

#include <algorithm>

namespace tarn {

namespace {

const QString kShownMark = QStringLiteral("# ");
const QChar kJoinedMark = QLatin1Char('#');

bool allDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

Result<DocNo> sevenDigits(DocKind kind, QStringView digits, const QString& text)
{
    // Length is checked before content, so empty text fails as not seven digits; seven ASCII
    // digits can never exceed kLargest.
    if (digits.size() != DocNo::kDigits)
        return Fail(quoted(text) + QStringLiteral(" is no document number: it needs seven digits."));
    if (!allDigits(digits))
        return Fail(quoted(text) + QStringLiteral(" is no document number: only digits may follow its prefix."));
    return DocNo(kind, digits.toLongLong());
}

}  // namespace

// Clamping keeps digits() at seven characters: -5 becomes 0 and 12345678 becomes 9999999.
DocNo::DocNo(DocKind kind, qint64 number) : kind_(kind), number_(std::clamp<qint64>(number, 0, kLargest)) {}

QString DocNo::PrefixOf(DocKind kind)
{
    return kind == DocKind::Receipt ? QStringLiteral("OR") : QStringLiteral("AR");
}

QString DocNo::RefOf(DocKind kind)
{
    return kind == DocKind::Receipt ? QStringLiteral("OR") : QStringLiteral("CH");
}

QString DocNo::StoredSql(DocKind kind, const QString& digitsSql)
{
    return QLatin1Char('\'') + PrefixOf(kind) + QStringLiteral("' || ") + digitsSql;
}

QString DocNo::digits() const
{
    // Zero-padded to seven places: 123 gives "0000123".
    return QStringLiteral("%1").arg(number_, kDigits, 10, QLatin1Char('0'));
}

QString DocNo::stored() const
{
    return PrefixOf(kind_) + digits();
}

QString DocNo::shown() const
{
    return ref() + kShownMark + digits();
}

QString DocNo::shownJoined() const
{
    return ref() + kJoinedMark + digits();
}

Result<DocNo> DocNo::FromStored(const QString& text)
{
    for (DocKind kind : {DocKind::Receipt, DocKind::Invoice}) {
        const QString prefix = PrefixOf(kind);
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return sevenDigits(kind, QStringView(text).mid(prefix.size()), text);
    }
    return Fail(quoted(text) + QStringLiteral(" is no document number: it begins with neither OR nor AR."));
}

Result<DocNo> DocNo::FromShown(const QString& text)
{
    for (DocKind kind : {DocKind::Receipt, DocKind::Invoice}) {
        // The mark includes the blank, so the joined form "OR#0000123" matches neither prefix and
        // fails.
        const QString prefix = RefOf(kind) + kShownMark;
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return sevenDigits(kind, QStringView(text).mid(prefix.size()), text);
    }
    return Fail(quoted(text) + QStringLiteral(" is no document number: it begins with neither OR# nor CH#."));
}

Result<DocNo> DocNo::FromDigits(DocKind kind, const QString& text)
{
    return sevenDigits(kind, text, text);
}

Result<DocNo> DocNo::FromTyped(DocKind kind, const QString& text)
{
    // Trimming admits "  652 " as 0000652; signs, inner blanks and eight or more digits fail, and
    // the message quotes the untrimmed text.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > kDigits || !allDigits(t))
        return Fail(quoted(text) + QStringLiteral(" is no document number: type one to seven digits."));
    return DocNo(kind, t.toLongLong());
}

}  // namespace tarn
