#pragma once
// The main screen's search bar: the list of search kinds, the search text with its
// suggestions under it (an item model), the not-found notice, and at the right the search
// button, the record's add button and the cash at the vault. Its keys are its own: the arrows
// and pages move in the suggestions, Enter and Insert search, Ctrl marks the open button. It
// knows nothing of records: a pick asks the frame to open one (recordChosen), and a pick made
// through the marked open button ("R") asks for the record's follow-up action as well
// (followUpRequested); arrows with no suggestions open go to the frame for the viewer
// (scrollKey).

#include "cashier/core/search.h"

#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tarn::cashier {

class SuggestionModel;
class SuggestionView;

class SearchBar : public QWidget {
    Q_OBJECT
public:
    // The suggestion list, its open button and the not-found notice lie over the frame.
    explicit SearchBar(QWidget* frame);

    // The bar from the frame's left margin to its right edge at top; the text ends at the divider.
    void place(int top, int divider, int frameWidth);
    void setColor(const QColor& c);

    // The controls, for tests that type and click as a person does; the frame uses the calls
    // below.
    QLineEdit* field() const { return field_; }
    QComboBox* modeCombo() const { return modeCombo_; }
    QString text() const;
    void setText(const QString& text);  // as set, not as typed: no suggestions
    void focusText();
    void selectText();
    // The text takes the focus when it shows and has not got it (the mouse over the frame).
    void claimFocus();
    int modeCount() const;
    QToolButton* addButton() const { return addButton_; }
    // The add button (rates): shown and enabled, and its hint.
    bool addUsable() const;
    void setAddHint(const QString& hint);
    QWidget* hintAnchor() const { return rightPart_; }  // hints show under the bar's right part
    int textBottom() const;  // in the frame's coordinates

    // The kinds offered (the client search alone while locked), the first one chosen.
    void loadModes(bool loggedIn);
    int mode() const;
    // The bar's part of choosing a kind: text and suggestions emptied, the add button for rates.
    void setMode(int mode);
    // Shown after a login, hidden while locked.
    void showBar(bool show);
    // Emptied after its record went away.
    void reset();
    // While a record is open and no suggestions are, Delete is the record's key.
    void setRecordOpen(bool open) { recordOpen_ = open; }

    void type(const QString& text);  // the text as typed: the suggestions
    void enter();                    // Enter, Insert, the search button
    void pick(int row);              // a suggestion: recordChosen with its key
    // Ctrl+Enter: the highlighted suggestion opened, and its follow-up asked for when the open
    // button shows "R". False when no suggestion is highlighted.
    bool ctrlEnter();
    QString openGlyph() const;       // the open button's caption: "\u00A3", "R" or "P"
    bool openButtonShown() const;
    void closeSuggestions();
    bool suggestionsShown() const;
    QStringList suggestionTexts() const;
    int currentSuggestion() const;

    void showFound(const QString& text);  // the not-found notice, hidden after a moment
    QString foundText() const;
    bool foundShown() const;

    void showVault(const QString& amount, const QString& why = {});  // why: the balance could not be read
    void hideVault();
    QString vaultText() const;
    bool vaultShown() const;

    void resetHover();  // the open button's glyph at rest

signals:
    void modeChosen(int mode);
    void recordChosen(const QString& key);
    void scrollKey(int key);
    void addClicked();
    void vaultClicked();
    void hintRequested(const QString& text);  // over the add button
    void hintEnded();
    // After a pick through the marked open button: the record's fifth button is pressed too.
    void followUpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Field;
    class ModeCombo;
    bool fieldKey(QKeyEvent* e);
    void moveSuggestion(int key);
    void showSuggestions(const SuggestionList& list);
    void toggleOpenGlyph();
    void setOpenGlyph(const QString& glyph);
    void pickWithFollowUp(bool followUp);
    void placeVault();
    int modeWidth(int h) const;

    QComboBox* modeCombo_ = nullptr;
    QLineEdit* field_ = nullptr;
    SuggestionModel* suggestions_ = nullptr;
    SuggestionView* list_ = nullptr;
    QLabel* openButton_ = nullptr;
    QToolButton* moreButton_ = nullptr;
    QWidget* rightPart_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QLabel* vaultCaption_ = nullptr;
    QLabel* vaultAmount_ = nullptr;
    QLabel* notice_ = nullptr;
    QTimer noticeTimer_;
    QTimer retryTimer_;  // a search the server was too busy for, tried again
    bool recordOpen_ = false;
};

}  // namespace tarn::cashier
