/*
 * Runs the search line above the sale screen: a combo box picks the kind of search, a text field
 * whose keys reach the bar first, a drop-down list of matches with an open button on the current
 * match, a "more" arrow, a notice, and a vault-cash readout on the right. Typing calls type(),
 * which loads matches for the current mode and sizes the list under the field; Enter, Insert and
 * the arrows move through the list or pick a row, and a pick emits recordChosen with the row's
 * key. Row 0 of the list is never a match: rows from 1 are, and -1 means the focus belongs to the
 * text. The list, the open button and the notice are children of the frame, not the bar, so they
 * can reach below the bar's 29 pixels, and place() and showBar() handle them separately.
 */
#include "searchbar.h"

#include "cashier/ui/models.h"
#include "cashier/core/session.h"
#include "cashier/ui/widgets.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace tarn::cashier {

using ui::Bgr;

// The search text: its keys go to the bar first.
class SearchBar::Field : public QLineEdit {
public:
    explicit Field(SearchBar* bar) : QLineEdit(bar), bar_(bar) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // A key fieldKey consumed never reaches the line edit; one it ignored without consuming
        // goes on to the parent.
        if (bar_->fieldKey(e))
            return;
        QLineEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        // Read-only is set again on every focus-in, not only in showBar.
        if (IsMakerAccount(G().CurrentUser))
            setReadOnly(true);
        if (!bar_->suggestionsShown())
            QTimer::singleShot(0, this, [this] { selectAll(); });
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        // Text made only of blanks is emptied when the focus leaves.
        if (text().trimmed().isEmpty())
            clear();
    }

private:
    SearchBar* bar_;
};

// The list of search kinds: Enter goes on to the text, the function keys are the screen's.
class SearchBar::ModeCombo : public QComboBox {
public:
    explicit ModeCombo(SearchBar* bar) : QComboBox(bar), bar_(bar) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            bar_->field()->setFocus();
            return;
        }
        // Ignored so that an unmodified F4 goes on to the screen instead of being used by the
        // combo box itself.
        if (e->key() == Qt::Key_F4 && e->modifiers() == Qt::NoModifier) {
            e->ignore();
            return;
        }
        QComboBox::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        bar_->closeSuggestions();
        // Under AccessGOnly the combo box keeps no focus; it passes it straight on to the text.
        if (G().UserRights.AccessGOnly)
            bar_->field()->setFocus();
    }

private:
    SearchBar* bar_;
};

SearchBar::SearchBar(QWidget* frame) : QWidget(frame)
{
    setObjectName(QStringLiteral("SearchBar"));
    modeCombo_ = new ModeCombo(this);
    ui::SetName(modeCombo_, "SearchCombo");
    ui::SetFont(modeCombo_, 10, true);
    modeCombo_->setFocusPolicy(Qt::StrongFocus);
    connect(modeCombo_, &QComboBox::activated, this, &SearchBar::modeChosen);

    field_ = new Field(this);
    ui::SetName(field_, "SearchText");
    field_->setMaxLength(100);
    field_->setPlaceholderText(QStringLiteral("Search"));
    ui::SetFont(field_, 11, true);
    connect(field_, &QLineEdit::textEdited, this, &SearchBar::type);

    suggestions_ = new SuggestionModel(this);
    // The list's parent is the frame, so place() gives its position in frame coordinates.
    list_ = new SuggestionView(suggestions_, frame);
    list_->setObjectName(QStringLiteral("SCombos"));
    ui::SetFont(list_, 10);
    suggestions_->setHeaderFont(list_->font());
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMouseTracking(true);
    list_->hide();
    connect(list_, &SuggestionView::rowActivated, this, &SearchBar::pick);
    connect(list_, &SuggestionView::currentRowChanged, this, [this](int row) {
        // Row 0 is not a match: landing on it sends the current row back to -1 and selects the
        // text, and any row below 1 hides the open button.
        if (row < 1) {
            openButton_->hide();
            if (row == 0) {
                list_->setCurrentRow(-1);
                field_->selectAll();
            }
            return;
        }
        // The open button follows the current match to the place the view gives for that row.
        openButton_->setGeometry(list_->buttonPlace(row));
        openButton_->show();
        openButton_->raise();
    });

    auto* open = new ClickLabel(QStringLiteral("\u00A3"), frame);
    openButton_ = open;
    open->setObjectName(QStringLiteral("SCombosButt"));
    open->setAlignment(Qt::AlignCenter);
    ui::SetColors(open, Bgr(0x404040), Qt::white);
    open->setToolTip(QStringLiteral(" Click to open this record... "));
    open->setAttribute(Qt::WA_Hover);
    open->installEventFilter(this);
    open->hide();
    // Released on it: the match opens and the record's follow-up action runs.
    connect(open, &ClickLabel::clicked, this, [this] { pickWithFollowUp(true); });

    moreButton_ = new QToolButton(this);
    moreButton_->setObjectName(QStringLiteral("DwnChar"));
    moreButton_->setArrowType(Qt::DownArrow);
    moreButton_->setAutoRaise(true);
    moreButton_->setFocusPolicy(Qt::NoFocus);
    moreButton_->hide();
    connect(moreButton_, &QToolButton::clicked, this, [this] {
        // Nothing happens for empty text, because enter() would have nothing to search.
        if (!CleanText(field_->text()).isEmpty())
            enter();
    });

    rightPart_ = new QWidget(this);
    rightPart_->setObjectName(QStringLiteral("OptPanel"));
    searchButton_ = PanelButton(rightPart_, "Image1", -1, QStringLiteral("system-search"), QStringLiteral(" Search Records... "));
    connect(searchButton_, &QToolButton::clicked, this, &SearchBar::enter);
    addButton_ = PanelButton(rightPart_, "OptButt", 3, QStringLiteral("list-add"), QString());
    addButton_->setIconSize(QSize(20, 20));
    addButton_->setAttribute(Qt::WA_Hover);
    addButton_->installEventFilter(this);
    addButton_->hide();
    connect(addButton_, &QToolButton::clicked, this, &SearchBar::addClicked);
    vaultCaption_ = new ClickLabel(QStringLiteral("Actual Cash @Vault Today:"), rightPart_);
    ui::SetName(vaultCaption_, "VLab1", 0);
    auto* amount = new ClickLabel(rightPart_);
    vaultAmount_ = amount;
    ui::SetName(amount, "VLab1", 1);
    ui::SetFont(vaultCaption_, 9, true);
    ui::SetFont(amount, 11, true);
    ui::SetColors(vaultCaption_, {}, Qt::white);
    ui::SetColors(amount, {}, Bgr(0x80FFFF));
    amount->setCursor(Qt::PointingHandCursor);
    amount->setToolTip(QStringLiteral(" Click to compute the cash at the vault again... "));
    connect(amount, &ClickLabel::clicked, this, &SearchBar::vaultClicked);
    vaultCaption_->hide();
    amount->hide();

    notice_ = new ui::PlainLabel(frame);
    notice_->setObjectName(QStringLiteral("FoundPanel"));
    notice_->setAlignment(Qt::AlignCenter);
    ui::SetColors(notice_, Bgr(0xC0), Qt::white);
    ui::SetFont(notice_, 10, true);
    notice_->hide();
    noticeTimer_.setSingleShot(true);
    noticeTimer_.setInterval(1500);
    connect(&noticeTimer_, &QTimer::timeout, notice_, &QWidget::hide);
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(1000);
    // The retry searches whatever the field holds when it fires, not the text that found the
    // server busy.
    connect(&retryTimer_, &QTimer::timeout, this, [this] { type(field_->text()); });
}

void SearchBar::place(int top, int divider, int frameWidth)
{
    const int left = 8, h = 29;
    // Each following value is relative to the bar, except the list and the notice, which add left
    // and top because they belong to the frame.
    setGeometry(left, top, frameWidth - left - 4, h);
    // For example, with modeW 290 and a divider of 700 the text starts at 292 and is 398 wide, and
    // the list opens at x 300 directly below it.
    const int modeW = std::max(290, modeWidth(h));
    modeCombo_->setGeometry(0, 0, modeW, h);
    const int textX = modeW + 2, textW = divider - textX - 10;
    field_->setGeometry(textX, 0, textW, h);
    rightPart_->setGeometry(textX + textW + 4, 0, width() - (textX + textW + 4), h);
    searchButton_->setGeometry(2, 2, 25, 25);
    addButton_->setGeometry(30, 2, 25, 25);
    moreButton_->setGeometry(textX + textW - 24, 3, 21, 23);
    list_->setGeometry(left + textX, top + h, textW, list_->height());
    notice_->setGeometry(left + textX, top + h + 1, textW, 28);
    placeVault();
}

// The mode box is as wide as its longest entry, which the cashier who logs in is offered, so
// that the search the bar runs reads whole.
int SearchBar::modeWidth(int h) const
{
    // Polished first, so the widths are measured in the font the style will actually use.
    modeCombo_->ensurePolished();  // measured in the font its style gives it
    int text = 0;
    for (const QString& e : SearchModeEntries(true, QString()))
        text = std::max(text, modeCombo_->fontMetrics().horizontalAdvance(e));
    QStyleOptionComboBox opt;
    opt.initFrom(modeCombo_);
    opt.editable = false;
    // The style adds the arrow and frame widths to the widest text plus 4.
    return modeCombo_->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text + 4, h), modeCombo_).width();
}

// The vault line centred right of the add button, as wide as its amount. Where the caption
// and the amount do not both fit on one line, the caption takes two lines.
void SearchBar::placeVault()
{
    const int amountW = vaultAmount_->sizeHint().width() + 4;
    // The vault line starts 6 pixels right of the add button, whether or not that button is shown.
    const int r = addButton_->x() + addButton_->width() + 6;
    const int room = rightPart_->width() - r;
    const QFontMetrics fm(vaultCaption_->font());
    const QString caption = vaultCaption_->text();
    int captionW = fm.horizontalAdvance(caption) + 2;
    const bool twoLines = captionW + 7 + amountW > room;
    vaultCaption_->setWordWrap(twoLines);
    if (twoLines) {
        // As wide as the longer of the two lines it breaks into at its last space but one.
        const int cut = caption.lastIndexOf(QLatin1Char(' '), caption.lastIndexOf(QLatin1Char(' ')) - 1);
        captionW = std::max(fm.horizontalAdvance(caption.left(cut)), fm.horizontalAdvance(caption.mid(cut + 1))) + 2;
    }
    // Centred in the room left over; when the pair is wider than the room, it starts at r instead
    // of a negative offset.
    const int x = r + std::max(0, (room - (captionW + amountW + 7)) / 2);
    vaultCaption_->setGeometry(x, twoLines ? 0 : 4, captionW, twoLines ? height() : 21);
    vaultAmount_->setGeometry(x + captionW + 7, 2, amountW, 25);
}

void SearchBar::setColor(const QColor& c)
{
    // Only a white background gets black text; every other colour gets white.
    const QColor fore = c == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    ui::SetColors(rightPart_, c.darker(140), fore);
    ui::SetColors(modeCombo_, c, fore);
}

QString SearchBar::text() const
{
    return field_->text();
}

void SearchBar::setText(const QString& text)
{
    field_->setText(text);
}

void SearchBar::focusText()
{
    field_->setFocus();
}

void SearchBar::selectText()
{
    field_->selectAll();
}

void SearchBar::claimFocus()
{
    // Skipped when the text already has the focus, so focusInEvent's selection does not run again.
    if (field_->isVisible() && !field_->hasFocus())
        field_->setFocus();
}

bool SearchBar::addUsable() const
{
    return !addButton_->isHidden() && addButton_->isEnabled();
}

void SearchBar::setAddHint(const QString& hint)
{
    addButton_->setToolTip(hint);
}

int SearchBar::modeCount() const
{
    return modeCombo_->count();
}

int SearchBar::textBottom() const
{
    return y() + field_->y() + field_->height();
}

void SearchBar::loadModes(bool loggedIn)
{
    modeCombo_->clear();
    modeCombo_->addItems(SearchModeEntries(loggedIn, G().CurrentUser));
    modeCombo_->setCurrentIndex(0);
}

int SearchBar::mode() const
{
    // An empty combo box reports -1, which is read here as mode 0.
    return qMax(0, modeCombo_->currentIndex());
}

void SearchBar::setMode(int mode)
{
    modeCombo_->setCurrentIndex(mode);
    addButton_->setEnabled(true);
    addButton_->setVisible(true);
    reset();
    field_->setFocus();
}

void SearchBar::reset()
{
    // Stopped first, so a pending retry cannot fill the list again after it has been cleared.
    retryTimer_.stop();
    field_->clear();
    suggestions_->clear();
    closeSuggestions();
    moreButton_->hide();
}

void SearchBar::showBar(bool show)
{
    field_->clear();
    addButton_->setVisible(show);
    addButton_->setEnabled(true);
    modeCombo_->setEnabled(!G().UserRights.AccessGOnly);
    field_->setReadOnly(IsMakerAccount(G().CurrentUser));
    // Only these four are hidden; the bar stays, and the frame's list, open button, more arrow and
    // notice are dealt with below.
    for (QWidget* w : {static_cast<QWidget*>(searchButton_), static_cast<QWidget*>(modeCombo_), static_cast<QWidget*>(field_),
                       rightPart_})
        w->setVisible(show);
    if (!show) {
        closeSuggestions();
        suggestions_->clear();
        moreButton_->hide();
        notice_->hide();
    } else {
        field_->setFocus();
    }
}

void SearchBar::type(const QString& text)
{
    // Only the latest text is ever searched again.
    retryTimer_.stop();
    moreButton_->hide();
    if (text.trimmed().isEmpty()) {
        suggestions_->clear();
        list_->hide();
        openButton_->hide();
        return;
    }
    const SuggestionList found = LoadSearch(mode(), CleanText(text));
    // A busy server shows the notice and searches again in one second; whatever it found is still
    // shown below.
    if (found.busy) {
        showFound(QStringLiteral("The server is busy: searching again in a moment..."));
        retryTimer_.start();
    } else if (!found.problem.isEmpty()) {
        showFound(QStringLiteral("The search failed: ") + found.problem);
    }
    showSuggestions(found);
}

void SearchBar::showSuggestions(const SuggestionList& found)
{
    suggestions_->setList(found);
    openButton_->hide();
    if (found.empty()) {
        list_->hide();
        return;
    }
    const int rowH = qMax(18, list_->sizeHintForRow(0));
    // The list may grow down to 12 pixels above the frame's bottom.
    const int maxH = parentWidget()->height() - list_->y() - 12;
    // As wide as its widest row, the header included, reaching over the frame where the text
    // field is narrower, so that every match reads whole up to its number.
    int widest = 0;
    for (int row = 0; row < list_->count(); ++row)
        widest = std::max(widest, list_->sizeHintForIndex(suggestions_->index(row)).width());
    // Room beyond the text: both frame borders, the scroll bar, the open button's room and 8 more.
    const int frame = 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width() + SuggestionView::kButtonRoom + 8;
    const int maxW = parentWidget()->width() - list_->x() - 4;
    // At least as wide as the text field and at most up to 4 pixels before the frame's right edge.
    const int width = std::min(maxW, std::max(field_->width(), widest + frame));
    // Where it is narrower than a row, the row takes more lines: the height is the rows' own.
    list_->resize(width, maxH);
    // Laid out at the final width first, so rowRect returns the wrapped heights rather than
    // single-line ones.
    list_->doItemsLayout();
    // Starts with the frame borders and one extra row on top of the rows' own heights; the total
    // is capped at maxH.
    int rows = 2 * list_->frameWidth() + rowH;
    for (int row = 0; row < list_->count(); ++row)
        rows += list_->rowRect(row).height();
    list_->resize(width, qMin(maxH, rows));
    // No match is current after a new search, so Enter first moves to row 1 rather than picking a
    // row.
    list_->setCurrentRow(-1);
    list_->show();
    list_->raise();
    field_->setFocus();
}

bool SearchBar::suggestionsShown() const
{
    return !list_->isHidden();
}

QStringList SearchBar::suggestionTexts() const
{
    return suggestions_->texts();
}

int SearchBar::currentSuggestion() const
{
    return list_->currentRow();
}

void SearchBar::closeSuggestions()
{
    list_->hide();
    openButton_->hide();
    // Matches kept behind a closed list are offered again through the more arrow.
    if (list_->count() > 0 && !field_->isHidden()) {
        moreButton_->show();
        moreButton_->raise();
    }
}

void SearchBar::pickWithFollowUp(bool followUp)
{
    const int row = list_->currentRow();
    if (row < 1)
        return;
    pick(row);
    const int m = mode();
    // Only the client, receipt and invoice searches emit the follow-up, and only after the pick.
    if (followUp && (m == SearchClients || m == SearchReceipts || m == SearchInvoices))
        emit followUpRequested();
}

bool SearchBar::ctrlEnter()
{
    // False when the open button is not on a match, which lets the line edit treat Ctrl+Enter as
    // usual.
    if (!suggestionsShown() || openButton_->isHidden() || list_->currentRow() < 1)
        return false;
    pickWithFollowUp(openGlyph() == QLatin1String("R"));
    return true;
}

void SearchBar::enter()
{
    if (IsMakerAccount(G().CurrentUser))
        return;
    const QString k = CleanText(field_->text());
    if (k.isEmpty())
        return;
    // A count of 1 or less means no match below row 0, so the cashier gets the not-found notice.
    if (list_->count() <= 1) {
        showFound(NotFoundText(k));
        return;
    }
    moreButton_->hide();
    if (list_->currentRow() >= 1 && suggestionsShown()) {
        // The mouse resting on the open button, or Ctrl, marks it "R": the follow-up too.
        pickWithFollowUp(!openButton_->isHidden() && openGlyph() == QLatin1String("R"));
        return;
    }
    list_->show();
    list_->raise();
    // The first Enter only opens the list on the first match; a second Enter picks it.
    list_->setCurrentRow(1);
    field_->selectAll();
}

void SearchBar::pick(int row)
{
    // The rates search lists matches but never emits a choice.
    if (row < 1 || row >= list_->count() || mode() == SearchRates)
        return;
    emit recordChosen(suggestions_->keyAt(row));
}

void SearchBar::moveSuggestion(int key)
{
    const int n = list_->count();
    const int cur = list_->currentRow();
    switch (key) {
    case Qt::Key_Down:
        // Down from the text goes to the first match and from the last match back to the text;
        // with four rows it runs -1, 1, 2, 3, -1.
        if (cur < 1)
            list_->setCurrentRow(1);
        else if (cur >= n - 1)
            list_->setCurrentRow(-1);
        else
            list_->setCurrentRow(cur + 1);
        break;
    case Qt::Key_Up:
        // Up from the text wraps to the last row, and from the first match returns to the text.
        if (cur < 0)
            list_->setCurrentRow(n - 1);
        else if (cur <= 1)
            list_->setCurrentRow(-1);
        else
            list_->setCurrentRow(cur - 1);
        break;
    case Qt::Key_PageDown:
        list_->setCurrentRow(n - 1);
        break;
    case Qt::Key_PageUp:
        list_->setCurrentRow(n > 1 ? 1 : -1);
        break;
    default:
        break;
    }
    if (list_->currentRow() < 1) {
        openButton_->hide();
        field_->selectAll();
    } else {
        list_->scrollToCurrent();
        // On a match the cursor goes to the end of the text without a selection, so typing adds to
        // the text.
        field_->end(false);
    }
}

void SearchBar::setOpenGlyph(const QString& glyph)
{
    openButton_->setText(glyph);
    ui::SetColors(openButton_, Bgr(0x404040), glyph == QLatin1String("R") ? Bgr(0xFFFF) : QColor(Qt::white));
}

QString SearchBar::openGlyph() const
{
    return openButton_->text();
}

bool SearchBar::openButtonShown() const
{
    return !openButton_->isHidden();
}

void SearchBar::toggleOpenGlyph()
{
    setOpenGlyph(openGlyph() == QLatin1String("R") ? QStringLiteral("\u00A3") : QStringLiteral("R"));
}

void SearchBar::resetHover()
{
    setOpenGlyph(QStringLiteral("\u00A3"));
}

bool SearchBar::fieldKey(QKeyEvent* e)
{
    // Only Ctrl, Alt and Shift are kept, so the keypad flag on keypad Enter and arrows does not
    // count as a modifier.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool enterKey = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Every key-down with Ctrl held flips the mark (the Ctrl key's own and its repeats), except
    // Enter, which reads the mark the cashier sees.
    if (mods == Qt::ControlModifier && enterKey)
        return ctrlEnter();
    // The glyph flips and the key still goes on to the line edit, so Ctrl shortcuts such as Ctrl+A
    // keep working.
    if (mods == Qt::ControlModifier && suggestionsShown() && !openButton_->isHidden())
        toggleOpenGlyph();
    // Any other modified key is left to the line edit.
    if (mods != Qt::NoModifier)
        return false;
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (suggestionsShown())
            moveSuggestion(e->key());
        else
            emit scrollKey(e->key());
        // Consumed either way: without a list the screen gets scrollKey instead of the cursor
        // moving.
        return true;
    case Qt::Key_Insert:
        if (!CleanText(field_->text()).isEmpty())
            enter();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enter();
        return true;
    case Qt::Key_Delete:
        if (recordOpen_ && !suggestionsShown()) {
            // Returning true stops the line edit from deleting a character, and the ignore lets
            // the event go on to the frame.
            e->ignore();  // the open record's key: on to the frame
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SearchBar::showFound(const QString& text)
{
    notice_->setText(text);
    notice_->show();
    notice_->raise();
    // Restarted on each notice, so the newest one gets its full 1.5 seconds.
    noticeTimer_.start();
}

QString SearchBar::foundText() const
{
    return notice_->text();
}

bool SearchBar::foundShown() const
{
    return !notice_->isHidden();
}

void SearchBar::showVault(const QString& amount, const QString& why)
{
    vaultAmount_->setText(amount);
    vaultAmount_->setToolTip(ui::PlainTip(why));
    vaultCaption_->show();
    vaultAmount_->show();
    // Placed again because the new amount changes the amount's width and may change whether the
    // caption wraps.
    placeVault();
}

void SearchBar::hideVault()
{
    vaultCaption_->hide();
    vaultAmount_->hide();
}

QString SearchBar::vaultText() const
{
    return vaultAmount_->text();
}

bool SearchBar::vaultShown() const
{
    return !vaultAmount_->isHidden();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == openButton_) {
        switch (event->type()) {
        case QEvent::HoverEnter: setOpenGlyph(QStringLiteral("R")); break;
        case QEvent::HoverLeave: setOpenGlyph(QStringLiteral("\u00A3")); break;
        // The glyph shows R under the mouse, P while pressed and the pound sign otherwise; a
        // release on the button is a click, which picks with the follow-up.
        case QEvent::MouseButtonPress: setOpenGlyph(QStringLiteral("P")); break;
        default: break;
        }
    }
    if (watched == addButton_) {
        if (event->type() == QEvent::HoverEnter)
            emit hintRequested(addButton_->toolTip());
        else if (event->type() == QEvent::HoverLeave)
            emit hintEnded();
    }
    // No event is consumed here: the hover and press still reach the buttons.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarn::cashier
