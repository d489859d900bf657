#pragma once
// RepForm: the cashier's reports screen. The cashier picks a range, optionally an encoder,
// the display options, and presses a report button; the screen asks the button's question,
// runs its builder (cashier/core) with a progress bar and cancel, and previews the report or
// says that nothing was found. The build runs on a thread of its own with the screen alive
// (ui::WhileSaving): a file another workstation holds is waited for with a notice, and Esc
// ends the build, its wait included. A thin frame of two panels and the progress bar.

#include "cashier/core/dispatch.h"
#include "framework/ui/popupform.h"

#include <atomic>
#include <functional>

class QFrame;

namespace tarn::cashier {

class ReportRangePanel;
class ReportButtonPanel;

class RepForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit RepForm(QWidget* parent = nullptr);

    // The run of one report button, as a click runs it.
    void runReport(int button);
    bool runCancelled() const { return runCancelled_.load(); }
    bool running() const { return running_; }

    ReportRangePanel* rangePanel() const { return range_; }
    ReportButtonPanel* buttonPanel() const { return buttons_; }
    QFrame* progressBar() const { return qorBar_; }
    // The progress bar as a percent of the window's width: hidden at 0 or less and at 100 or more.
    void showProgress(int percent);

    // Tests and the bench replace the three-way standard question (Yes 1, No 2, Cancel 3).
    static std::function<int(const QString& text, QWidget* parent)>& AskYesNoCancel();

protected:
    void firstActivated() override;
    void closeRequested() override;

private:
    bool validRange(QDate& from, QDate& to);
    void setLocked(bool locked);
    bool cancelPoint();
    void buildProgress(int percent);

    ReportRangePanel* range_ = nullptr;
    ReportButtonPanel* buttons_ = nullptr;
    QFrame* qorBar_ = nullptr;
    // Set on the screen's thread (Esc, the window closed) and read by the build on its own.
    std::atomic<bool> runCancelled_{false};
    bool running_ = false;
    // The build's last percent, handed to the screen's thread once for each new one.
    std::atomic<int> shownPercent_{-1};
};

}  // namespace tarn::cashier
