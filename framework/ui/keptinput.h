#pragma once
// What the user typed or chose, kept on the screen after a refused change. A change is
// refused when the record it acts on was changed or removed at another workstation since the
// screen showed it; the screen then shows the record as it is now, but puts back what the
// user typed over it as unsaved input, marked (an amber back and a tooltip with what is stored
// now) wherever it differs from the stored value. Nothing is saved until the user saves again;
// a field edited back to the stored value loses its mark by itself.
//
// Where the record is gone and there is nothing left to show the input over, the input is
// offered for copying before it is dropped (OfferKeptText).

#include <QColor>
#include <QString>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace tarn::ui {

// The sentence a refusal's message ends with when the screen kept the user's input.
QString KeptInputSentence();

// The back of a kept field or grid cell, and the tooltip of one: what is stored now.
QColor KeptColour();
QString KeptTip(const QString& storedNow);

// Marks a field as holding unsaved input; the mark holds the field's own look (its colours,
// and whether it fills its back at all) and tooltip, which UnmarkKept puts back.
void MarkKept(QWidget* field, const QString& storedNow);
void UnmarkKept(QWidget* field);
// Every marked field under root (root included), no longer watched: after a save, or when the
// record is shown afresh.
void UnmarkKeptUnder(QWidget* root);
bool IsKept(const QWidget* field);
// A kept field's amber back again after the screen painted the field in its own colours with
// SetColors (a field that lost the focus, a new window colour); those colours are what the
// mark's end puts back. Nothing for a field that holds no kept input.
void ShowKeptLook(QWidget* field);

// Puts the user's text back into a field that now shows the stored value: marked where the
// two differ, and watched, so that typing the stored value again takes the mark away.
void KeepTyped(QLineEdit* field, const QString& typed, const QString& storedNow);
void KeepTyped(QPlainTextEdit* field, const QString& typed, const QString& storedNow);
void KeepTyped(QTextEdit* field, const QString& typed, const QString& storedNow);
// The same for a check box or an option the user set: it shows his choice, marked while it
// differs from what is stored now.
void KeepChecked(QAbstractButton* box, bool chosen, bool storedNow);
// The same for an entry chosen in a list: storedText names the entry stored now.
void KeepChosen(QComboBox* box, int chosen, int storedNow, const QString& storedText);

// A refusal whose record is gone: the message, then the user's text in a box it can be
// selected and copied from ("&Copy" puts it on the clipboard), before the screen drops it.
// Asked through the boxes' seam (kind Information, the text in `input`).
void OfferKeptText(const QString& message, const QString& text, QWidget* parent = nullptr);

}  // namespace tarn::ui
