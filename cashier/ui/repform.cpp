/*
 * The reports screen. The constructor lays out a range panel, a button panel and a hidden progress
 * bar in twips, and connects the panels' signals to runReport. runReport checks the dates, stores
 * them in the cashier globals, fills a ReportRequest, asks the button's question and builds
 * through ui::WhileSaving with both panels locked, then previews the plan or says nothing was
 * found. The builder calls back through cancelPoint and buildProgress, which read runCancelled_
 * and pass percents to showProgress. closeRequested sets runCancelled_, and running_ keeps a
 * second press from starting while a run goes on.
 */
#include "cashier/ui/repform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/booklookups.h"
#include "cashier/ui/reportpanels.h"
#include "cashier/ui/runreport.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/savewait.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace tarn::cashier {

namespace {

// Sizes are in twips; the width is shared by the range panel and the form.
constexpr long kWidth = 7920;
constexpr long kButtonsTop = 2220;
// Below the buttons: a margin, then the progress bar along the bottom edge.
constexpr long kBelowButtons = 370;
// The bar's top is the form's height minus this, so it sits on the bottom edge.
constexpr long kBarHeight = 285;

void notice(const QString& text)
{
    ui::ShowMessage(ui::MessageRequest{.text = text, .layout = 1, .defaultButton = 1, .buttonWidth = 2000});
}

}  // namespace

// Returns a reference to a function-local static, so whatever is assigned to it answers every
// later question in runReport. By default it is a three-way question with Yes as the default
// button.
std::function<int(const QString&, QWidget*)>& RepForm::AskYesNoCancel()
{
    static std::function<int(const QString&, QWidget*)> ask = [](const QString& text, QWidget* parent) {
        return boxes::QuestionWithCancel(text, boxes::Default::Yes, parent);
    };
    return ask;
}

RepForm::RepForm(QWidget* parent) : PopupForm(QStringLiteral("RepForm"), parent)
{
    const long buttonsHeight = ReportButtonPanel::HeightTwips();
    // The form grows with the button table: 2220 above the buttons, their stacked height, then 370
    // below.
    const long height = kButtonsTop + buttonsHeight + kBelowButtons;
    setSizeTwips(kWidth, height);
    addTitleBar(QStringLiteral("Cashier's Reports  "));
    setKeyPreview(true);

    range_ = new ReportRangePanel(this);
    placeTwips(range_, 0, 600, kWidth, 1560);
    buttons_ = new ReportButtonPanel(this);
    placeTwips(buttons_, 390, kButtonsTop, 7155, buttonsHeight);
    qorBar_ = new QFrame(this);
    ui::SetName(qorBar_, "QorBar");
    qorBar_->setAutoFillBackground(true);
    // The bar starts with width 0; showProgress widens it as a share of the form's width.
    placeTwips(qorBar_, 0, height - kBarHeight, 0, kBarHeight);
    qorBar_->hide();

    const CashierGlobals& cg = CG();
    // These are the globals that runReport writes, so the screen reopens on the last range that
    // passed the checks.
    range_->setRange(cg.ReportDateFrom, cg.ReportDateTo);
    loadFormLook();
    // Passing true makes the panel snapshot every caption, including this vault text; showEncoder
    // rebuilds captions from that snapshot.
    buttons_->setVaultCaption(VaultCashText(), true);
    // When the names can't be read, the combo keeps only its all-encoders entry.
    if (Result<QStringList> names = reports::EncoderNames())
        range_->setEncoders(names.value());

    connect(range_, &ReportRangePanel::encoderChosen, this, [this](int, const QString& name) { buttons_->showEncoder(name); });
    connect(buttons_, &ReportButtonPanel::optionClicked, this, [this] { range_->focusStart(); });
    connect(buttons_, &ReportButtonPanel::reportPressed, this, [this](int b) { runReport(b); });
    startFormAnimation(Qt::black, formColor());
}

void RepForm::firstActivated()
{
    range_->focusStart();
}

void RepForm::closeRequested()
{
    runCancelled_ = true;
}

void RepForm::showProgress(int percent)
{
    // Computed in 64 bits before dividing, e.g. 50 percent of a 528-pixel form gives 264. The
    // resize happens before the hide check, so 0 leaves an empty bar.
    const int width = int(qint64(percent) * this->width() / 100);
    qorBar_->resize(std::max(0, width), qorBar_->height());
    if (percent <= 0 || percent >= 100) {
        qorBar_->hide();
        return;
    }
    QPalette p = qorBar_->palette();
    // Past 74 percent the bar changes from green to the other colour.
    p.setColor(QPalette::Window, percent > 74 ? ui::Bgr(0x80FF) : QColor(Qt::green));
    qorBar_->setPalette(p);
    qorBar_->show();
}

bool RepForm::validRange(QDate& from, QDate& to)
{
    // The trimmed texts are parsed. The first failing check shows its notice, puts the focus in
    // the field at fault and stops. Equal dates pass.
    from = dates::ParseAny(range_->startText().trimmed());
    to = dates::ParseAny(range_->endText().trimmed());
    if (!from.isValid()) {
        notice(kCrLf + QStringLiteral("Invalid Starting Date."));
        range_->focusStart();
        return false;
    }
    if (!to.isValid()) {
        notice(kCrLf + QStringLiteral("Invalid Ending Date."));
        range_->focusEnd();
        return false;
    }
    if (from > to) {
        notice(kCrLf + QStringLiteral("Starting Date should not be") + kCrLf + QStringLiteral("greater than Ending Date."));
        range_->focusStart();
        return false;
    }
    return true;
}

void RepForm::setLocked(bool locked)
{
    // The date fields become read-only while the buttons and check boxes are disabled.
    range_->setLocked(locked);
    buttons_->setLocked(locked);
    if (locked)
        range_->focusStart();
    // Override cursors stack, so each lock must be matched by exactly one unlock.
    if (locked)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool RepForm::cancelPoint()
{
    // On the build's thread the screen's own goes on and hears Esc; a build on the screen's
    // thread lets its event queue run now and then for it.
    if (QThread::currentThread() == thread()) {
        // A single static timer for every RepForm, so the event queue is pumped at most about
        // every 30 ms. The first call pumps at once.
        static QElapsedTimer last;
        if (!last.isValid() || last.elapsed() > 30) {
            QCoreApplication::processEvents();
            last.restart();
        }
    }
    return runCancelled_.load();
}

void RepForm::buildProgress(int percent)
{
    // exchange returns the previous figure, so a percent repeated by the builder posts nothing.
    if (shownPercent_.exchange(percent) == percent)
        return;
    if (QThread::currentThread() == thread()) {
        showProgress(percent);
        return;
    }
    // Drawn by the screen's thread, as the latest figure stands when it comes to it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Runs later and draws whatever percent is newest by then, so a burst of figures draws
            // only the last. It is skipped once running_ is false, so a late call can't bring the
            // bar back after runReport hid it.
            if (running_)
                showProgress(shownPercent_.load());
        },
        Qt::QueuedConnection);
}

void RepForm::runReport(int button)
{
    using reports::ReportButton;
    // Ignores presses during a run, negative indexes and buttons with no row in the table.
    if (running_ || button < 0 || !reports::ButtonRow(ReportButton(button)))
        return;
    // Reset before anything else, so an Esc from an earlier run doesn't end this one.
    runCancelled_ = false;
    QDate from, to;
    if (!validRange(from, to))
        return;
    CashierGlobals& cg = CG();
    // Saved before the build, so a failed or cancelled run still keeps this range.
    cg.ReportDateFrom = from;
    cg.ReportDateTo = to;

    reports::ReportRequest q;
    q.button = ReportButton(button);
    q.ctx.start = from;
    q.ctx.end = to;
    q.ctx.encoder = range_->encoder();
    q.ctx.useAgents = buttons_->usesAgents();
    q.ctx.cancelCheck = [this] { return cancelPoint(); };
    q.ctx.progressFn = [this](int p) { buildProgress(p); };
    q.referralPerPage = buttons_->referralGroupsPerPage();
    q.hmoPerPage = buttons_->hmoGroupsPerPage();
    q.companyName = G().CompanyHeader[1];
    q.versionText = cg.VersionText;

    // Every path from here reaches the unlock and running_ = false below.
    running_ = true;
    setLocked(true);
    bool build = true;
    switch (q.button) {
    case ReportButton::ChargeByCompany: {
        const int a = AskYesNoCancel()(QStringLiteral("Please Select a Report Format:") + kCrLf + kCrLf +
                                           QStringLiteral("   Yes = Standard Report Format") + kCrLf +
                                           QStringLiteral("   No = Referral Report Format"),
                                       this);
        // Cancel skips the build and marks the run cancelled, so the checks after the unlock
        // return quietly. Yes picks the standard format; No picks the referral format.
        if (a == 3) {
            runCancelled_ = true;
            build = false;
        }
        q.standardFormat = a == 1;
        break;
    }
    case ReportButton::ByReferral:
    case ReportButton::PerTestHmo: {
        // Three captions and no text: 1 is cash, 2 is charge, any other answer is both.
        const int a = ui::ShowMessage(ui::MessageRequest{.text = QString(), .layout = 3, .defaultButton = 1,
                                                         .captions = {QStringLiteral("Cash Sales Report Only"),
                                                                      QStringLiteral("Charge Sales Report Only"),
                                                                      QStringLiteral("Cash and Charge Sales Report")},
                                                         .buttonWidth = 5500, .wideIfNoMessage = true, .keepPictures = false});
        q.kind = a == 1 ? reports::SaleKind::Cash : a == 2 ? reports::SaleKind::Charge : reports::SaleKind::Both;
        break;
    }
    case ReportButton::PerTest: {
        const int a = AskYesNoCancel()(QStringLiteral("Select an Option:") + kCrLf + kCrLf + QStringLiteral("Yes = Cash Sales Only") +
                                           kCrLf + QStringLiteral("No = Charge Sales Only") + kCrLf +
                                           QStringLiteral("Cancel = Cash and Charge Sales"),
                                       this);
        // Here Cancel means both kinds of sale, not a stop.
        q.kind = a == 1 ? reports::SaleKind::Cash : a == 2 ? reports::SaleKind::Charge : reports::SaleKind::Both;
        break;
    }
    case ReportButton::CashOnHand:
        // Passing false leaves the caption snapshot as it was taken at construction.
        buttons_->setVaultCaption(VaultCashText(), false);
        break;
    default:
        break;
    }

    std::optional<reports::ReportPlan> plan;
    if (build) {
        // With -1 stored, even a first figure of 0 differs and gets drawn.
        shownPercent_ = -1;
        Result<reports::ReportPlan> r = ui::WhileSaving<Result<reports::ReportPlan>>(
            this, QStringLiteral("the report is made"), [&q] { return reports::BuildReport(q); }, &runCancelled_);
        // Hides the bar whatever the build's outcome.
        showProgress(0);
        if (r) {
            plan = r.value();
        } else if (!runCancelled_) {
            // A build the user stopped says nothing of the wait it ended.
            QApplication::restoreOverrideCursor();
            boxes::Warning(r.error(), this);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    setLocked(false);
    running_ = false;
    // No plan, a cancel by the user, or a cancel reported by the builder all end without a
    // message.
    if (!plan || runCancelled_ || plan->outcome.cancelled)
        return;
    if (!plan->outcome.recordsFound) {
        // The start date is selected before the notice and focused again after it.
        range_->focusStart(true);
        if (!plan->outcome.message.isEmpty())
            notice(plan->outcome.message);
        else
            boxes::Warning(reports::NoRecordMessage(), this);
        range_->focusStart();
        return;
    }
    range_->focusStart();
    // The preview window takes the plan's title before RunReport shows the report.
    QorReport().WindowTitle = plan->title;
    RunReport(plan->number, 0, plan->formula);
}

}  // namespace tarn::cashier
