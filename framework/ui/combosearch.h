#pragma once
// ComboClass turns a sorted combo box into an incremental-search box: characters typed in
// quick succession select the first entry that begins with them (any case) and highlight the
// rest of its text; Backspace takes the last one back; Enter accepts the match; a pause longer
// than TimeLimit starts a new search. Attached with setClient(); it then handles the box's
// keys itself.
//
// Something that is not a combo box, or a combo box that does not keep its entries sorted
// (property "Sorted" true, as SortedCombo does), is refused.

#include "platform/result.h"

#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <optional>

namespace tarn::ui {

// Why a client is refused: the error number and source the search box has always given, and
// the text.
struct ComboError {
    qint32 number = 0;
    QString source;
    QString description;
};

// A combo box that keeps its entries in alphabetical order (case ignored), as the sorted
// list boxes of the screens do.
class SortedCombo : public QComboBox {
    Q_OBJECT
public:
    explicit SortedCombo(QWidget* parent = nullptr);
    // Adds an entry in its sorted place; returns its index.
    int addSorted(const QString& text, const QVariant& data = {});
};

class ComboClass : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 kNotACombo = qint32(0x80040001);
    static constexpr qint32 kNotSorted = qint32(0x80040002);

    explicit ComboClass(QObject* parent = nullptr);
    ~ComboClass() override;

    QComboBox* client() const { return list_; }
    // The refusal a client meets; none when it can be attached.
    static std::optional<ComboError> Refusal(QObject* client);
    // Fails with the refusal's description; the former client then stays.
    Result<> setClient(QObject* client);

    long timeLimit() const { return timeLimit_; }
    void setTimeLimit(long ms) { timeLimit_ = ms <= 0 ? 0 : ms; }
    bool audibleError() const { return audibleError_; }
    void setAudibleError(bool on) { audibleError_ = on; }
    bool autoDropdown() const { return autoDropdown_; }
    void setAutoDropdown(bool on) { autoDropdown_ = on; }

    // One typed character (its code; 8 Backspace, 13 Enter). Returns the character to pass
    // on to the box, 0 when swallowed.
    int KeyPress(int key);

    QString searchText() const { return searchText_; }
    int beeps() const { return beeps_; }

signals:
    // Enter accepted the match (the box's index is already set).
    void entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void detach();
    int findFrom(int start, const QString& text) const;

    QPointer<QComboBox> list_;
    long timeLimit_ = 20000;
    bool audibleError_ = true;
    bool autoDropdown_ = true;
    QString searchText_;
    bool searchActive_ = false;
    bool typing_ = false;
    int lastIndex_ = -1;
    QDateTime lastKeyTime_;
    int beeps_ = 0;
    const QEvent* lastKey_ = nullptr;
    int lastKeyCode_ = 0;
    QMetaObject::Connection activated_;
};

}  // namespace tarn::ui
