#pragma once
// RepForm: the cashier's reports screen. The cashier picks a range, optionally an encoder,
// the display options, and presses a report button; the screen asks the button's question,
// runs its builder (cashier/core) with a progress bar and cancel, and previews the
// report or says that nothing was found. A thin frame of two panels and the progress bar.

#include "cashier/core/dispatch.h"
#include "framework/ui/popupform.h"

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
    bool runCancelled() const { return runCancelled_; }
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

    ReportRangePanel* range_ = nullptr;
    ReportButtonPanel* buttons_ = nullptr;
    QFrame* qorBar_ = nullptr;
    bool runCancelled_ = false;
    bool running_ = false;
};

}  // namespace tarn::cashier
