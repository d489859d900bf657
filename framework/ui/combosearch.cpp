/*
 * Gives a sorted combo box type-ahead search. SortedCombo keeps items in case-insensitive order
 * and marks itself with the property that ComboClass::Refusal requires. ComboClass attaches to one
 * such box through setClient, filters key presses on the box, its text field and its list, and
 * turns them into KeyPress codes: 8 for backspace, 13 for return, or a character. Typed characters
 * build a prefix that makes the first fitting item current; the prefix restarts after a pause
 * longer than timeLimit_ or after a navigation key. lastIndex_ keeps the chosen index for Enter
 * and for leaving the box.
 */
#include "combosearch.h"

#include "framework/namefilter.h"
#include "platform/clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace tarn::ui {

SortedCombo::SortedCombo(QWidget* parent) : QComboBox(parent)
{
    setProperty("Sorted", true);
    setInsertPolicy(QComboBox::NoInsert);
}

// Goes past every item that compares less or equal, so an equal text lands after its matches: with
// "apple" and "Banana", "banana" goes to index 2.
int SortedCombo::addSorted(const QString& text, const QVariant& data)
{
    int at = 0;
    while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    insertItem(at, text, data);
    return at;
}

ComboClass::ComboClass(QObject* parent) : QObject(parent) {}

ComboClass::~ComboClass()
{
    detach();
}

void ComboClass::detach()
{
    // Nothing is attached before the first setClient.
    if (!list_)
        return;
    list_->removeEventFilter(this);
    if (list_->lineEdit())
        list_->lineEdit()->removeEventFilter(this);
    if (list_->view())
        list_->view()->removeEventFilter(this);
    disconnect(activated_);
}

std::optional<ComboError> ComboClass::Refusal(QObject* client)
{
    const QString source = QStringLiteral("CComboSearch.Client");
    auto* combo = qobject_cast<QComboBox*>(client);
    if (!combo)
        return ComboError{kNotACombo, source, QStringLiteral("Client property must be of type ComboBox.")};
    if (!combo->property("Sorted").toBool())
        return ComboError{kNotSorted, source, QStringLiteral("Client ComboBox must have Sorted = True.")};
    return std::nullopt;
}

Result<> ComboClass::setClient(QObject* client)
{
    // A refused client leaves any earlier client attached.
    if (const std::optional<ComboError> refused = Refusal(client))
        return Fail(refused->description);
    auto* combo = qobject_cast<QComboBox*>(client);
    detach();
    list_ = combo;
    combo->installEventFilter(this);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    if (combo->view())
        combo->view()->installEventFilter(this);
    // Only a real choice (index 0 or more) updates lastIndex_.
    activated_ = connect(combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            lastIndex_ = index;
    });
    lastKeyTime_ = clock::Now();
    return Ok();
}

int ComboClass::findFrom(int start, const QString& text) const
{
    const int n = list_->count();
    for (int k = 1; k <= n; ++k) {
        // A negative start scans from 0; otherwise the scan begins after start and wraps round.
        // With 5 items and start 3 it tries 4, 0, 1, 2, 3. An empty list returns -1.
        const int i = start < 0 ? k - 1 : (start + k) % n;
        if (search::NameFits(list_->itemText(i), text, search::Fit::StartsWith))
            return i;
    }
    return -1;
}

int ComboClass::KeyPress(int key)
{
    if (!list_)
        return key;
    const QDateTime now = clock::Now();
    // A pause longer than timeLimit_ milliseconds since the last search key ends the search.
    if (searchActive_ && lastKeyTime_.isValid() && lastKeyTime_.msecsTo(now) / 1000.0 > timeLimit_ / 1000.0)
        searchActive_ = false;

    int start = -1;
    if (!searchActive_ || !typing_) {
        searchText_.clear();
        searchActive_ = true;
        // Only a fresh search starts after the current item; a continued one keeps start at -1 and
        // scans from the top.
        start = list_->currentIndex();
    }

    bool searchKey = false;
    // Backspace on an empty prefix is no search key, so it passes on.
    if (key == 8) {
        if (!searchText_.isEmpty()) {
            searchText_.chop(1);
            searchKey = true;
        }
    } else if (key == 13) {
        list_->setCurrentIndex(lastIndex_);
        if (QLineEdit* e = list_->lineEdit()) {
            e->deselect();
            e->setCursorPosition(e->text().size());
        }
        list_->hidePopup();
        searchActive_ = false;
        typing_ = false;
    } else if (key >= 32) {
        searchText_ += QChar(key);
        searchKey = true;
    }
    typing_ = searchKey;

    int result = key;
    if (searchKey && !searchText_.isEmpty()) {
        if (autoDropdown_ && list_->view() && !list_->view()->isVisible())
            list_->showPopup();
        const int found = findFrom(start, searchText_);
        // No item fits: the last character is dropped again and the current item stays.
        if (found < 0) {
            searchText_.chop(1);
            if (audibleError_) {
                ++beeps_;
                QApplication::beep();
            }
        } else {
            list_->setCurrentIndex(found);
        }
        if (QLineEdit* e = list_->lineEdit()) {
            const int len = int(searchText_.size());
            if (len < e->text().size())
                e->setSelection(len, int(e->text().size()) - len);
        }
        lastKeyTime_ = now;
        // 0 tells the event filter the key was used up.
        result = 0;
    }
    lastIndex_ = list_->currentIndex();
    if (key == 13)
        emit entered();
    return result;
}

bool ComboClass::eventFilter(QObject* watched, QEvent* event)
{
    if (!list_)
        return false;
    switch (event->type()) {
    case QEvent::KeyRelease:
        lastKey_ = nullptr;
        return false;
    case QEvent::KeyPress: {
        // One press may reach the box and its text field in turn; it is handled once.
        auto* ke = static_cast<QKeyEvent*>(event);
        // The same event seen again on its next receiver is let through without a second search.
        if (event == lastKey_ && ke->key() == lastKeyCode_)
            return false;
        lastKey_ = event;
        lastKeyCode_ = ke->key();
        const int k = ke->key();
        if (k >= Qt::Key_Home && k <= Qt::Key_Down) {  // Home End Left Up Right Down
            typing_ = false;
            return false;
        }
        if (k == Qt::Key_End) {
            typing_ = false;
            return false;
        }
        int code = 0;
        if (k == Qt::Key_Backspace)
            code = 8;
        else if (k == Qt::Key_Return || k == Qt::Key_Enter)
            code = 13;
        else if (!ke->text().isEmpty() && ke->text().at(0).unicode() >= 32 &&
                 !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            code = ke->text().at(0).unicode();
        if (code == 0)
            return false;
        // True stops the key from reaching the box when KeyPress used it.
        return KeyPress(code) == 0;
    }
    case QEvent::FocusOut: {
        // Opening the drop-down list is no leaving of the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            return false;
        QWidget* now = list_->window()->focusWidget();
        if (now && (now == list_ || list_->isAncestorOf(now) || now == list_->view()))
            return false;
        // Leaving the box while typing puts back lastIndex_.
        if (typing_)
            list_->setCurrentIndex(lastIndex_);
        typing_ = false;
        return false;
    }
    default: return false;
    }
}

}  // namespace tarn::ui
