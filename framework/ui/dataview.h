#pragma once
// Item views over data the user edits or acts on. Qt's views take a typed key that opens no
// editor as a search: the cursor jumps to the next row whose text starts with it, and the
// keys after it (a value, Enter, a function key) then land on that row. In these views typed
// text never moves the cursor:
//
//     grid_ = new ui::DataView<QTableView>(this);
//
// A cell's editor closed (Enter, Tab, Esc, a move to another cell) gives the keyboard back to
// the view. Qt does so only when the application has its focus in the editor; a window the
// window manager has not made active yet takes its keys all the same, through its own focus,
// which then went with the editor: every key after it reached nothing until the view was
// clicked. The view takes the window's focus back wherever it was in the closed editor.
//
// An editor the view has let go is no longer the view's: what its delegate still asks of the
// view for it (commit, close) is not the view's to do. The view lets an editor go when a
// commit shows the rows anew (a refused change reads them again), when the rows it edits are
// removed, and when it closes the editor itself: a move to another cell commits and closes
// the open one, also the move a grid makes on Enter, while Enter's own commit and close of the
// same editor come from its delegate a turn of the event loop later.

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tarn::ui {

template <class View> class DataView : public View {
public:
    using View::View;
    void keyboardSearch(const QString&) override {}
    void reset() override
    {
        std::erase_if(letGo_, [](const QPointer<QWidget>& w) { return !w; });
        for (QWidget* w : this->viewport()->template findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            letGo_.emplace_back(w);
        View::reset();
    }

protected:
    void commitData(QWidget* editor) override
    {
        if (!letGo(editor))
            View::commitData(editor);
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const QPointer<QWidget> closed = editor;
        const QWidget* had = this->window()->focusWidget();
        const bool inEditor = editor && had && (had == editor || editor->isAncestorOf(had));
        if (!letGo(editor)) {
            View::closeEditor(editor, hint);
            // Released, it is hidden on its way out (an editor kept open stays shown).
            if (closed && closed->isHidden())
                letGoOf(closed);
        }
        // The hint may have opened the next cell's editor, which has the focus then.
        const QWidget* now = this->window()->focusWidget();
        const bool lost = !now || !now->isVisible() || (closed && (now == closed || closed->isAncestorOf(now)));
        if (inEditor && lost && this->isVisible() && this->focusPolicy() != Qt::NoFocus)
            this->setFocus(Qt::OtherFocusReason);
    }

    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        // The editors of the rows going are released (hidden) with them.
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* w : this->viewport()->template findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden())
                shown.emplace_back(w);
        View::rowsAboutToBeRemoved(parent, start, end);
        for (const QPointer<QWidget>& w : shown)
            if (w && w->isHidden())
                letGoOf(w);
    }

private:
    void letGoOf(QWidget* editor)
    {
        std::erase_if(letGo_, [](const QPointer<QWidget>& w) { return !w; });
        letGo_.emplace_back(editor);
    }
    bool letGo(const QWidget* editor) const
    {
        return std::any_of(letGo_.begin(), letGo_.end(), [editor](const QPointer<QWidget>& w) { return w == editor; });
    }
    std::vector<QPointer<QWidget>> letGo_;  // editors the view let go, until they are deleted
};

}  // namespace tarn::ui
