/*
 * Shows one item's rates, one row per room type, in a grid beside a caption holding the item's
 * description. `open` asks the `ProcedureEditor` for the rate lines, which also fills
 * `storedRates_` with the rate rows as read, and fills the grid. `save` reads the rate column,
 * parses it with `ReadTypedRates` and passes the parsed rates to `SaveRates` together with
 * `storedRates_`. When that save is refused and `RatesStale` says the stored data moved,
 * `keepRates` reads everything again and lays only the user's changed rates over it. `save` does
 * nothing until `open` has set `editor_` and shown the panel.
 */
#include "ratepanel.h"

#include "griddelegates.h"
#include "panellook.h"
#include "textgridmodel.h"

#include "framework/helpers.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "platform/money.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <map>

namespace tarn::central::library {

namespace {

// Column order used by `showLines`: the room description goes in column 0, the formatted rate in
// column 1.
const QStringList kRateCaptions = {QStringLiteral("Room Type "), QStringLiteral("Rate ")};

}  // namespace

RatePanel::RatePanel(QWidget* parent) : QFrame(parent)
{
    RaisePanel(this);
    ui::PopupForm::placeTwips(this, 0, 0, 6600, 5400);
    auto* t = PanelTitle(this, QStringLiteral("Rate Based on Room Editor  "));
    ui::PopupForm::placeTwips(t, 120, 60, 5000, 400);
    caption_ = PanelTitle(this, QString());
    ui::SetFont(caption_, 10, true);
    // The item's name whole: the longest a library takes goes on to a second line.
    caption_->setWordWrap(true);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::PopupForm::placeTwips(caption_, 120, 440, 6300, 560);
    model_ = new TextGridModel(this);
    // An empty fill gives the grid its two columns before any item is opened, so the column width
    // and delegate below have a column to act on.
    model_->fill(kRateCaptions, {}, {}, {});
    grid_ = PanelGrid(this, model_);
    ui::PopupForm::placeTwips(grid_, 120, 1020, 5520, 4200);
    grid_->setColumnWidth(0, ui::Px(3000));
    // Key presses on the grid reach `eventFilter` first, which moves Enter along the rate column
    // and drops characters that cannot be part of an amount.
    grid_->installEventFilter(this);
    grid_->setItemDelegateForColumn(1, new NumberCellDelegate(grid_));
    auto* save = new QToolButton(this);
    save->setIcon(ui::ThemeIcon(QStringLiteral("document-save")));
    save->setToolTip(QStringLiteral("Update Rates..."));
    save->setFocusPolicy(Qt::NoFocus);
    ui::PopupForm::placeTwips(save, 5820, 1020, 600, 600);
    connect(save, &QToolButton::clicked, this, &RatePanel::save);
    // The panel stays hidden until `open` shows it, and `save` returns at once while it is hidden.
    hide();
}

bool RatePanel::open(ProcedureEditor& editor, const db::Row& item, const db::AsShown& shown, bool readOnly)
{
    editor_ = &editor;
    code_ = item.text(QStringLiteral("code"));
    item_ = item;
    shown_ = shown;
    readOnly_ = readOnly;
    // Besides the lines, this call fills `storedRates_` with the rate rows as read; `save` and
    // `keepRates` later hand that snapshot back to the editor.
    auto lines = editor.PutRateDatas(code_, &storedRates_);
    if (!lines) {
        ui::ShowShortMessage(lines.error(), 1, 1);
        return false;
    }
    // No lines means no room types: the panel stays hidden and the caller gets false.
    if (lines->empty()) {
        ui::ShowShortMessage(kCrLf + QStringLiteral("Room Type should be set up first before Rates can be updated."), 1, 1);
        return false;
    }
    // From here, grid row r always stands for `lines_[r]`; `save` and `keepRates` rely on that
    // order.
    lines_ = lines.value();
    caption_->setText(item.text(QStringLiteral("description")));
    QStringList texts;
    for (const RateLine& l : lines_)
        texts << money::Format(l.rate);
    showLines(texts);
    show();
    raise();
    // The lines are not empty here, so row 0 exists and focus starts on its rate.
    grid_->setCurrentIndex(model_->index(0, 1));
    grid_->setFocus();
    return true;
}

void RatePanel::save()
{
    // Guards against a save before `open` or after the panel closed.
    if (isHidden() || !editor_)
        return;
    if (readOnly_) {  // package prices come from the package maker
        hide();
        emit closed();
        return;
    }
    grid_->setCurrentIndex(QModelIndex());  // commits a pending cell edit
    QStringList typed;
    // One text per line, in `lines_` order, so `typed[r]` belongs to `lines_[r]`.
    for (int r = 0; r < int(lines_.size()); ++r)
        typed << model_->text(r, 1);
    // A text that is no amount stops the save: it never counts as 0, which would take the
    // room type's rate away.
    const Result<std::vector<RateLine>> rates = ReadTypedRates(lines_, typed);
    if (!rates) {
        ui::ShowShortMessage(kCrLf + rates.error(), 1, 1);
        grid_->setFocus();
        return;
    }
    // On refusal, if `RatesStale` finds the item or its rates changed since they were read, the
    // typed rates are kept over what is stored now. Any other error is only shown, and the panel
    // stays open with the grid as typed.
    if (auto done = editor_->SaveRates(item_, shown_, storedRates_, rates.value()); !done) {
        if (editor_->RatesStale(item_, shown_.mark(), storedRates_))
            keepRates(typed, done.error());
        else
            ui::ShowShortMessage(done.error(), 1, 1);
        return;
    }
    // The panel's lines now hold the rates just stored.
    lines_ = rates.value();
    hide();
    emit saved(code_);
}

void RatePanel::showLines(const QStringList& texts)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < int(lines_.size()); ++r)
        rows.push_back({lines_[size_t(r)].roomDesc, texts.value(r)});
    // `{false, true}` right-aligns only the rate column; no row keys are given. A missing text
    // leaves the rate cell empty.
    model_->fill(kRateCaptions, std::move(rows), {false, true}, {});
    // The room is shown, the rate typed (unless the panel only shows the rates).
    for (int r = 0; r < model_->rowCount(); ++r) {
        model_->setOpen(r, 0, false);
        model_->setOpen(r, 1, !readOnly_);
    }
}

void RatePanel::keepRates(const QStringList& typed, const QString& refusal)
{
    // The rates as the panel opened with them, by room type: a rate the user did not change
    // takes what is stored now.
    std::map<QString, QString> opened, keep;
    // Keyed by room code, so a rate still matches its room type after the list is read again in
    // another order. For example, a row opened with a rate text and sent back with the same text
    // stays out of `keep` and takes the stored value now.
    for (int r = 0; r < int(lines_.size()); ++r) {
        opened[lines_[size_t(r)].roomCode] = money::Format(lines_[size_t(r)].rate);
        if (typed.value(r) != opened[lines_[size_t(r)].roomCode])
            keep[lines_[size_t(r)].roomCode] = typed.value(r);
    }
    // A successful read with no row means the item no longer exists.
    const Result<std::optional<db::Row>> now = editor_->rowNow(shown_);
    if (now && !now.value()) {
        // The item is gone: its rates have nothing to stand on.
        QStringList text;
        // Each line pairs the room description with what the user typed, so the rates can be
        // copied out before the panel closes.
        for (int r = 0; r < int(lines_.size()); ++r)
            text << lines_[size_t(r)].roomDesc.trimmed() + QStringLiteral(": ") + typed.value(r);
        hide();
        emit itemStale(code_);
        ui::OfferKeptText(refusal, text.join(QLatin1Char('\n')), parentWidget());
        return;
    }
    Result<std::vector<RateLine>> lines = editor_->PutRateDatas(code_, &storedRates_);
    // If either read failed, the refusal is shown with that read's error (the lines' error when
    // the row read succeeded) and the panel stays as it was.
    if (!now || !lines) {
        ui::ShowShortMessage(refusal + QStringLiteral("\n") + (now ? lines.error() : now.error()), 1, 1);
        return;
    }
    item_ = *now.value();
    // On a failed reread, `shown_` falls back to a default `AsShown`.
    const Result<RowNow> again = editor_->readAgain(item_, shown_.mark(), shown_.columns());
    shown_ = again ? again->shown : db::AsShown();
    caption_->setText(item_.text(QStringLiteral("description")));
    lines_ = lines.value();
    QStringList texts;
    for (const RateLine& l : lines_)
        texts << money::Format(l.rate);
    showLines(texts);
    int first = -1;
    // Keep entries whose room code is not among the new lines are dropped without a word.
    for (int r = 0; r < int(lines_.size()); ++r)
        if (const auto k = keep.find(lines_[size_t(r)].roomCode); k != keep.end()) {
            // The cell shows the typed text while the model holds the stored text beside it; it is
            // marked as kept only while the two differ.
            model_->keep(r, 1, k->second, texts[r]);
            if (first < 0)
                first = r;
        }
    // `max(first, 0)` puts focus on row 0 when no rate was kept.
    grid_->setCurrentIndex(model_->index(std::max(first, 0), 1));
    grid_->setFocus();
    // The sentence about kept input is added only when at least one rate was kept.
    ui::ShowShortMessage(refusal + (first >= 0 ? QStringLiteral("\n") + ui::KeptInputSentence() : QString()), 1, 1);
}

bool RatePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const QModelIndex at = grid_->currentIndex();
        const int row = at.row();
        // Enter in column 0 moves to that row's rate. In column 1 it moves to the next row's rate,
        // wrapping after the last: with three rows, Enter on row 2 goes to row 0.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (at.column() == 0)
                grid_->setCurrentIndex(model_->index(row, 1));
            else
                grid_->setCurrentIndex(model_->index(row + 1 < model_->rowCount() ? row + 1 : 0, 1));
            // Returning true consumes the key so the view does not act on it too.
            return true;
        }
        // Only digits, the comma, the point and Backspace go into a rate.
        const QString t = e->text();
        // Only printable characters in the rate column are filtered. Keys with empty or
        // non-printable text, such as arrows, Tab or Backspace, pass on, and column 0 is not
        // filtered.
        if (at.column() == 1 && !t.isEmpty() && t.at(0).isPrint() &&
            !(t.at(0).isDigit() || t.at(0) == QLatin1Char('.') || t.at(0) == QLatin1Char(',')))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::central::library
