#pragma once
// Window, shell and picture services. Other programs' windows are out of reach here, so the
// window services work on this program's own top-level windows and otherwise give their
// neutral result.

#include <QString>

class QWidget;
class QComboBox;

namespace tarn {

QWidget* FindWindowByTitle(const QString& title);
QWidget* FindWindowByClass(const QString& title, const QString& className = {});
// Looks the window up when handle is null and returns it there; shows and raises it.
bool ActivateApp(const QString& title, QWidget*& handle, int showCmd);
// Closes every top-level window whose title contains the fragment (case-sensitive).
// An empty fragment closes nothing: every title would contain it.
void CloseWindowsByTitle(const QString& fragment);
bool SetTopmostWindow(QWidget* window, bool onTop);
bool SetTopmost(QWidget* form, bool onTop);
// Opens a document with the desktop's program for it. Only ever opens; never runs a file.
bool ShellOpen(const QString& operation, const QString& file, const QString& parameters,
               const QString& directory, int showCmd);

// percent <= 0 or >= 100 hides the bar; above 74 it is orange, else green.
void ShowProgress(long percent, QWidget* bar, QWidget* form);
// Lets the drop-down list reach down to 5 pixels above the form's bottom.
void FitComboList(QWidget* form, QComboBox* combo);


}  // namespace tarn
