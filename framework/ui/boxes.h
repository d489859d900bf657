#pragma once
// The platform's standard boxes, the input box and the colour and font choosers. Each asks
// through the seam of platform/boxes.h first, so a test's script answers it.

#include "platform/boxes.h"

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <optional>

class QWidget;

namespace tarn::boxes {

void Warning(const QString& text, QWidget* parent = nullptr);
void Information(const QString& text, QWidget* parent = nullptr);
void Critical(const QString& text, QWidget* parent = nullptr);
// The platform's question box. Every question names the answer Enter gives, so that a
// hurried Enter never deletes where the question's safe answer is No; a question whose Yes
// destroys data may show the warning sign.
enum class Default { Yes = 1, No = 2 };
enum class Sign { Question, Warning };
bool Question(const QString& text, Default enterAnswers, QWidget* parent = nullptr,
              Sign sign = Sign::Question);  // Yes / No
// Yes, No and Cancel: 1, 2 or 3 (Esc and closing the box answer 3).
int QuestionWithCancel(const QString& text, Default enterAnswers, QWidget* parent = nullptr);
// The platform's message box with its text shown as it stands: a message that quotes a stored
// name or a file's reason is never read as rich text. The button pressed.
QMessageBox::StandardButton ShowPlainBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                         QWidget* parent);
// Returns false when cancelled.
bool InputBox(const QString& prompt, QString& text, QWidget* parent = nullptr, const QString& title = {});

// An engine's question asked again: the warning (why the last answer was refused), when
// there is one, then the input box preset to preset. nullopt when cancelled.
std::optional<QString> AskAgain(const QString& prompt, const QString& preset, const QString& warning,
                                QWidget* parent = nullptr);

// The colour chooser, opened at the given screen point and preset to colour. False when
// cancelled; colour then keeps the preset.
bool ChooseColor(QColor& colour, QWidget* parent = nullptr, QPoint at = {});
// The font chooser: sizes 8 to 28 only. False when cancelled; font is then unchanged.
bool ChooseFont(QFont& font, QWidget* parent = nullptr, QPoint at = {});

}  // namespace tarn::boxes
