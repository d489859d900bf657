#pragma once
// Greedy word wrap shared by the report layout and the screens that break a caption.

#include <QString>
#include <QStringList>

namespace tarn {

// One paragraph broken at its spaces: words join a line while fits(line) holds; a word that
// does not fit even alone stands on a line of its own. Always at least one line (an empty
// paragraph gives one empty line).
template <class Fits>
QStringList WrapWords(const QString& paragraph, Fits fits)
{
    QStringList out;
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && !fits(candidate)) {
            out << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    out << line;
    return out;
}

// A word too wide for its line, in pieces that each fit (at least a character a piece, however
// narrow the line), broken where the line ends.
template <class Fits>
QStringList BreakWord(QString word, Fits fits)
{
    QStringList out;
    while (word.size() > 1 && !fits(word)) {
        qsizetype n = 1;
        while (n < word.size() && fits(word.left(n + 1)))
            ++n;
        out << word.left(n);
        word = word.mid(n);
    }
    out << word;
    return out;
}

}  // namespace tarn
