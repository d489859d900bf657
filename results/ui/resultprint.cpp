#include "resultprint.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "platform/log.h"
#include "platform/os.h"
#include "results/core/state.h"

#include <QApplication>
#include <QCursor>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace tarn::results {

namespace {

report::Destination destinationOf(PrintTo to)
{
    return to == PrintTo::Printer ? report::Destination::Printer : report::Destination::Preview;
}

report::Outcome failed(const QString& text)
{
    report::Outcome o;
    o.status = report::Outcome::Failed;
    o.error = text;
    return o;
}

QSet<QWidget*> shownWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.insert(w);
    return shown;
}

// When a preview window closes (or hides), the keyboard goes back to the window the print was
// asked from, to the control that had it there: the window system may leave no window active
// once a window closes, and the editor would take no key until a click.
class KeyboardReturn : public QObject {
public:
    KeyboardReturn(QWidget* preview, QWidget* owner) : QObject(owner), owner_(owner)
    {
        preview->installEventFilter(this);
        connect(preview, &QObject::destroyed, this, &KeyboardReturn::giveBack);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            giveBack();
        return false;
    }

private:
    void giveBack()
    {
        if (done_)
            return;
        done_ = true;
        QTimer::singleShot(0, owner_, [owner = owner_] {
            // A box or another window of the program that has the keyboard keeps it.
            QWidget* modal = QApplication::activeModalWidget();
            QWidget* active = QApplication::activeWindow();
            if (!owner->isVisible() || (modal && modal != owner) || (active && active != owner) ||
                QApplication::activePopupWidget())
                return;
            owner->raise();
            owner->activateWindow();
            if (QWidget* f = owner->focusWidget(); f && f->isVisible() && f->isEnabled())
                f->setFocus(Qt::ActiveWindowFocusReason);
        });
        deleteLater();
    }

    QWidget* owner_;
    bool done_ = false;
};

// The windows a preview run opened: shown now, not shown before it.
void returnKeyboardAfter(const QSet<QWidget*>& before, QWidget* from)
{
    for (QWidget* preview : shownWindows()) {
        if (before.contains(preview))
            continue;
        QWidget* owner = preview->parentWidget() ? preview->parentWidget()->window() : from;
        if (owner && owner != preview)
            new KeyboardReturn(preview, owner);
    }
}

report::Outcome runJob(const QString& file, PrintTo to, const QString& formula, const QString& title, bool printButton)
{
    report::Job job;
    job.templatePath = os::DummyDir() + file;
    job.dataPath = files::Path(files::Db::Temp7);
    job.formula = formula;
    job.title = title;
    job.destination = destinationOf(to);
    job.printButton = printButton;
    QWidget* from = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    const QSet<QWidget*> before = shownWindows();
    report::Outcome o = report::Run(job);
    if (o && to == PrintTo::Screen)
        returnKeyboardAfter(before, from);
    return o;
}

// The hourglass while a print is prepared and laid out.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

bool stage(const RecordView& record, int templateNo, const QString& templateName, report::Outcome& out)
{
    const ResultState& s = RS();
    StagingContext ctx;
    ctx.resultKind = s.ResultKind;
    ctx.laboratory = s.laboratory();
    ctx.templateNo = templateNo;
    ctx.templateName = templateName;
    if (!s.laboratory()) {
        ctx.signatory = s.MedtechName;
        ctx.designation = s.PathologistName;
    }
    const Result<void> staged = PutPrintDatas(tarn::ResultDbPath(s.ResultKind), files::Path(files::Db::Temp7),
                                              record.CurrentFileNo, record.SeqNo, s.WorkDate.year(), record, ctx);
    if (!staged) {
        boxes::Warning(staged.error());
        out = failed(staged.error());
        return false;
    }
    return true;
}

// The ID picture before a print that shows it; any other print drops the last one so that no
// earlier client's picture can appear.
void idPicture(bool wanted, const RecordView& record)
{
    if (!wanted) {
        DropIdPicture(os::DummyDir());
        return;
    }
    const Result<void> r = PrepareIdPicture(os::DummyDir(), ClientPicturePath(G().ServerPath, record.ClientInfo[1]));
    if (!r)
        boxes::Warning(r.error());
}

}  // namespace

report::Outcome PrintResult(const QString& templateName, PrintTo to, const QString& formula, const QString& title,
                            bool printButton)
{
    const bool dynamic = !keys::StaticLabPreview.get();
    const Result<LabReportChoice> choice =
        ChooseLabReport(G().PrintDefDb, templateName, dynamic, keys::ResultPictures.get(), formula);
    if (!choice) {
        boxes::Warning(choice.error());
        return failed(choice.error());
    }
    report::Outcome o = runJob(choice->reportFile, to, choice->formula, title, printButton);
    if (o.status == report::Outcome::TemplateMissing && choice->fromDefinition) {
        // The named report file is not installed: NORESULT.rpt says which one.
        qCWarning(lcReport) << "result report missing, NORESULT shown:" << choice->reportFile;
        o = runJob(kNoResultReport, to, choice->fallbackFormula, title, printButton);
    }
    if (const QString told = o.toldText(); !told.isEmpty())
        boxes::Warning(told);
    return o;
}

report::Outcome RunResultReport(int reportNumber, PrintTo to, const QString& formula, const QString& title,
                                bool printButton)
{
    const QString file = ImagingReportFile(reportNumber);
    report::Outcome o = file.isEmpty() ? failed(QStringLiteral("There is no report number %1").arg(reportNumber))
                                       : runJob(file, to, formula, title, printButton);
    if (const QString told = o.toldText(); !told.isEmpty())
        boxes::Warning(told);
    return o;
}

report::Outcome PrintLabResult(const RecordView& record, const LabPrintOptions& options, PrintTo to)
{
    BusyPointer busy;
    report::Outcome out;
    if (!stage(record, options.templateNo, options.templateName, out))
        return out;
    // Unpaid: the preview loses its print button, but a print request still goes to the
    // printer (only imaging results are held on the screen until paid).
    const bool printButton = record.RecordPaid;
    if (!record.RecordPaid)
        boxes::Warning(UnpaidWarning());
    idPicture(keys::ResultPictures.get() && IdPictureSection(options.templateName), record);
    return PrintResult(options.templateName, to, LabFormula(options.templateName),
                       LabWindowTitle(options.templateName, RS().VersionText), printButton);
}

report::Outcome PrintImagingResult(const RecordView& record, PrintTo to, const ImagingPrintOptions& options)
{
    BusyPointer busy;
    report::Outcome out;
    const ResultState& s = RS();
    if (!stage(record, options.templateNo, options.templateName, out))
        return out;
    bool printButton = true;
    if (!record.RecordPaid) {
        boxes::Warning(UnpaidWarning());
        printButton = false;
        to = PrintTo::Screen;
    }
    ImagingRequest req;
    req.resultKind = s.ResultKind;
    req.printFormat = options.printFormat;
    req.detailedUltrasound = options.detailedUltrasound;
    req.printTray = options.printTray;
    req.examList = record.ExamList;
    if (s.ResultKind == KindEcho && options.printTray == 2)
        req.adultEcho = AdultEcho(tarn::ResultDbPath(KindEcho), record.CurrentFileNo, record.SeqNo, s.WorkDate.year());
    const ImagingChoice choice = ChooseImagingReport(req);
    if (choice.reportNumber == 0)
        return out;  // a detail print of a 2D echo without stored values: nothing to print
    idPicture(s.ResultKind == KindXray && options.allowIdPicture && keys::ResultPictures.get() && record.RecordPaid,
              record);
    return RunResultReport(choice.reportNumber, to, choice.formula, ImagingWindowTitle(s.ResultKind, s.VersionText),
                           printButton);
}

}  // namespace tarn::results
