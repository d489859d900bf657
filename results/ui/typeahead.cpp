#include "typeahead.h"

#include <QKeyEvent>

namespace tarn::results {

bool TypeAheadKey(const QKeyEvent* event, QString& text)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace: text.chop(1); return true;
    case Qt::Key_Delete: text.clear(); return true;
    default: break;
    }
    const QString typed = event->text();
    if (typed.size() != 1)
        return false;
    const QChar c = typed[0];
    static const QString kMarks = QStringLiteral("*+-./;=,`[\\]' ");
    // Any letter, accented ones too, and a combining accent typed after its letter: the lists
    // find names whatever their case and spelling.
    if (c.isLetter() || c.isMark() || (c.isDigit() && c.unicode() < 128) || kMarks.contains(c)) {
        text += c.toUpper();
        return true;
    }
    return false;
}

bool MovesInList(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

}  // namespace tarn::results
