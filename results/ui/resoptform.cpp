/*
 * Lets the user pick one result kind from a column of radio buttons, one per chooser option, and
 * writes the outcome into the shared state's ResultKind before the form closes. A click on an
 * option saves it at once through SaveChooserOption. The Select button, Enter, any character typed
 * on a focused option, or a left double-click confirms, storing KindOfOption of the checked
 * option. Escape, or any close not preceded by a confirmation, stores 0 instead. The option from
 * ChooserOptionAtLoad starts checked and focused, and the focused option is painted yellow.
 */
#include "resoptform.h"

#include "results/core/chooser.h"
#include "results/core/state.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace tarn::results {

ResOptForm::ResOptForm(QWidget* parent) : PopupForm(QStringLiteral("ResOptForm"), parent)
{
    setColorKey(QStringLiteral("ResOptMenu"), 0x800000);
    setSizeTwips(8595, 4905);
    addTitleBar(QStringLiteral("Radiology Department (Results Editor)  "));
    setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    // Read once, so the same index decides which button starts checked and, at the end of the
    // constructor, which one takes the first focus.
    const int selectedAtLoad = ChooserOptionAtLoad();
    for (int i = 0; i < kChooserOptions; ++i) {
        auto* o = new QRadioButton(ChooserCaption(i), this);
        ui::SetName(o, "ResOpt", i);
        ui::SetFont(o, 16, true, false, QStringLiteral("Arial"));
        placeTwips(o, 1950, 840 + 450 * i, 4785, 465);
        o->setChecked(i == selectedAtLoad);
        connect(o, &QRadioButton::clicked, this, [i] { SaveChooserOption(i); });
        o->installEventFilter(this);  // a double-click picks and confirms
        options_[size_t(i)] = o;
    }
    go_ = new QPushButton(QStringLiteral("Select = ENTER"), this);
    ui::SetName(go_, "GOButt");
    placeTwips(go_, 1950, 3420, 4785, 1185);
    connect(go_, &QPushButton::clicked, this, &ResOptForm::confirm);
    setKeyPreview(true);
    loadFormLook();
    formColorChanged(formColor());
    startFormAnimation(formColor(), Qt::black);
    // The focus starts on the checked option, so a first Enter or typed character confirms the
    // option shown as chosen.
    options_[size_t(selectedAtLoad)]->setFocus();
}

int ResOptForm::selected() const
{
    for (int i = 0; i < kChooserOptions; ++i)
        if (options_[size_t(i)]->isChecked())
            return i;
    // With no option checked, the first option counts as the selection.
    return 0;
}

void ResOptForm::confirm()
{
    RS().ResultKind = cancelled_ ? 0 : KindOfOption(selected());
    // Set before close() so that closeRequested, if this close reaches it, keeps the chosen kind
    // instead of overwriting it with 0.
    confirmed_ = true;
    close();
}

void ResOptForm::cancel()
{
    cancelled_ = true;
    RS().ResultKind = 0;
    close();
}

void ResOptForm::closeRequested()
{
    // Any close that did not come through confirm counts as a cancel.
    if (confirmed_)
        return;
    cancelled_ = true;
    RS().ResultKind = 0;
}

bool ResOptForm::previewKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    // Any character typed on an option confirms it, Enter and Space included; Tab moves on.
    const bool onOption = std::find(options_.begin(), options_.end(), focusWidget()) != options_.end();
    // Tab and Backtab are excluded so they keep moving the focus between options rather than
    // confirming the focused one.
    if (onOption && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || !event->text().isEmpty()) &&
        event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        confirm();
        return true;
    }
    return false;
}

bool ResOptForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The focused option shows in yellow, so a keyboard user sees which one a key confirms.
        for (int i = 0; i < kChooserOptions; ++i)
            if (watched == options_[size_t(i)]) {
                focused_ = i;
                paintOptions();
            }
    }
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < kChooserOptions; ++i) {
            if (watched != options_[size_t(i)])
                continue;
            options_[size_t(i)]->setChecked(true);
            // Saved as a click would be, because setChecked sets the state programmatically and
            // emits no clicked signal.
            SaveChooserOption(i);
            confirm();
            return true;
        }
    }
    return PopupForm::eventFilter(watched, event);
}

void ResOptForm::formColorChanged(const QColor&)
{
    paintOptions();
}

void ResOptForm::paintOptions()
{
    for (int i = 0; i < kChooserOptions; ++i)
        if (QRadioButton* o = options_[size_t(i)])
            ui::SetColors(o, formColor(), i == focused_ ? QColor(Qt::yellow) : QColor(Qt::white));
}

}  // namespace tarn::results
