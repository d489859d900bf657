#pragma once
// Item views over data the user edits or acts on. Qt's views take a typed key that opens no
// editor as a search: the cursor jumps to the next row whose text starts with it, and the
// keys after it (a value, Enter, a function key) then land on that row. In these views typed
// text never moves the cursor:
//
//     grid_ = new ui::DataView<QTableView>(this);

#include <QString>

namespace tarn::ui {

template <class View> class DataView : public View {
public:
    using View::View;
    void keyboardSearch(const QString&) override {}
};

}  // namespace tarn::ui
