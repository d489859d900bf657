#pragma once
// The type-ahead text of the editor's lists: the grid's caption line holds what was typed and
// the list moves to the first row that starts with it.

#include <QString>

class QKeyEvent;

namespace tarn::results {

// Applies one key to the typed text: letters (as upper case, accented ones and a combining
// accent too), digits, the space, the number
// pad's "*+-./" and the keys ";=,-./`[\]'" add their character; Backspace removes the last
// one; Delete empties the text. False for every other key (the text is then unchanged).
bool TypeAheadKey(const QKeyEvent* event, QString& text);
// The keys that move the current row or column of a list (left to the list itself).
bool MovesInList(int key);

}  // namespace tarn::results
