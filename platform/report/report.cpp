/*
 * Keeps one presenter per destination, split between a registry of presenters that take a finished
 * Document and one of presenters that take pages as they are laid out. Run sends a PDF job, or any
 * destination with a live presenter, through a LiveReport that lays pages out as it goes. Text,
 * and preview or printing through a plain presenter, get a whole Document from build first. Errors
 * thrown while loading or laying out become an Outcome of TemplateMissing or Failed, and every
 * outcome that is not Done is logged with its template path.
 */
#include "platform/report/report.h"

#include "platform/report/layout.h"
#include "platform/report/pages.h"

#include "platform/log.h"

#include <QFile>
#include <QSaveFile>
#include <map>

namespace tarn::report {

namespace {

// A function-local static, so the registry exists on first use whatever order the program's static
// objects are built in.
std::map<Destination, Presenter>& presenters()
{
    static std::map<Destination, Presenter> p;
    return p;
}

std::map<Destination, LivePresenter>& livePresenters()
{
    static std::map<Destination, LivePresenter> p;
    return p;
}

}  // namespace

// Erasing the live entry matters: Run looks in the live registry first, so a live presenter left
// behind would still win over this one.
void SetPresenter(Destination destination, Presenter presenter)
{
    livePresenters().erase(destination);
    presenters()[destination] = std::move(presenter);
}

void SetLivePresenter(Destination destination, LivePresenter presenter)
{
    presenters().erase(destination);
    livePresenters()[destination] = std::move(presenter);
}

void ClearPresenter(Destination destination)
{
    presenters().erase(destination);
    livePresenters().erase(destination);
}

namespace {

// Throws TemplateMissing or ReportError; Run tells the two apart.
Document build(const Job& job)
{
    const Template t = ReadTemplate(job.templatePath);
    return LayOut(t, job.dataPath, ParseFormula(job.formula), job.title);
}

}  // namespace

Result<Document> Build(const Job& job)
{
    try {
        return build(job);
    } catch (const ReportError& e) {
        return Fail(e.text);
    }
}

// For example, name co and value O'Neil give co='O''Neil'. The copy is needed because replace
// changes the string it is called on.
QString TextFormula(const QString& name, const QString& value)
{
    return name + QStringLiteral("='") + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// For example, "Disk full " gives "Disk full.", while "Disk full." stays as it is.
QString Outcome::warningText() const
{
    QString text = error.trimmed();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString Outcome::toldText() const
{
    return status == Done ? notice : warningText();
}

Outcome Run(const Job& job)
{
    Outcome out;
    try {
        const auto live = livePresenters().find(job.destination);
        if (job.destination == Destination::Pdf || live != livePresenters().end()) {
            // Laid out page by page on its own thread, the pages kept in a scratch file: a
            // year's listing never sits in memory whole.
            auto pages = std::make_shared<LiveReport>(job);
            if (pages->templateMissing()) {
                out.status = Outcome::TemplateMissing;
                out.error = pages->error();
            } else if (job.destination == Destination::Pdf) {
                if (const Result<> written = WritePdf(*pages, job.outputPath); !written) {
                    out.status = Outcome::Failed;
                    out.error = written.error();
                }
                out.pages = pages->available();
            } else {
                // Waits for the first page before the live presenter gets the layout. No page at
                // all together with an error means the layout failed before one was ready.
                pages->waitFor(0);
                if (pages->available() == 0 && !pages->error().isEmpty()) {
                    out.status = Outcome::Failed;
                    out.error = pages->error();
                } else {
                    // live is a found entry here: a destination other than Pdf only reaches this
                    // branch through the live registry.
                    const Outcome shown = live->second(pages, job);
                    out.status = shown.status;
                    out.error = shown.error;
                    out.notice = shown.notice;
                    out.pages = pages->available();
                }
            }
        } else {
            const Document doc = build(job);
            out.pages = int(doc.pages.size());
            switch (job.destination) {
            // Pdf never gets here, since the first branch takes every PDF job.
            case Destination::Pdf:
                break;
            case Destination::Text: {
                // QSaveFile writes beside the target and replaces it only on commit, so a failed
                // write leaves any earlier file as it was.
                QSaveFile f(job.outputPath);
                if (!f.open(QIODevice::WriteOnly) || f.write(ToPlainText(doc).toUtf8()) < 0 || !f.commit()) {
                    out.status = Outcome::Failed;
                    out.error = QStringLiteral("The file %1 cannot be written: %2").arg(job.outputPath, f.errorString());
                }
                break;
            }
            case Destination::Preview:
            case Destination::Printer: {
                const auto it = presenters().find(job.destination);
                if (it == presenters().end()) {
                    out.status = Outcome::Failed;
                    out.error = job.destination == Destination::Preview ? QStringLiteral("No report preview is available")
                                                                        : QStringLiteral("No printer is available");
                    break;
                }
                const Outcome shown = it->second(doc, job);
                out.status = shown.status;
                out.error = shown.error;
                out.notice = shown.notice;
                break;
            }
            }
        }
    } catch (const TemplateMissing& e) {
        out.status = Outcome::TemplateMissing;
        out.error = e.text;
    } catch (const ReportError& e) {
        out.status = Outcome::Failed;
        out.error = e.text;
    }
    // Logs both TemplateMissing and Failed; a Done with a notice is not logged.
    if (!out)
        qCWarning(lcReport) << job.templatePath << out.error;
    return out;
}

}  // namespace tarn::report
