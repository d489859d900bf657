#include "platform/report/ui/printqueue.h"

#include "platform/log.h"

#include <QPrinter>
#include <cups/cups.h>

namespace tarn::report::ui {

namespace {

QueueCheck& check()
{
    static QueueCheck c;
    return c;
}

// Qt's CUPS engine sends the job with cupsPrintFile() on the thread that ends the painter and
// drops its result; libcups keeps the status of that thread's last request, which every
// request of the call sets (a refusal included), so it is read right after the painter ended.
QueueAnswer askCups(const QPrinter& printer)
{
    QueueAnswer a;
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty() ||
        printer.printerName().isEmpty())
        return a;
    // The queue without an instance ("Office/duplex" prints on queue Office).
    a.queue = printer.printerName().section(QLatin1Char('/'), 0, 0);
    if (cupsLastError() >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        a.state = QueueAnswer::Refused;
        a.detail = QString::fromUtf8(cupsLastErrorString());
        qCWarning(lcReport) << "print queue" << a.queue << "refused the job:" << a.detail;
        return a;
    }
    const QByteArray name = a.queue.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) {
        qCWarning(lcReport) << "print queue" << a.queue << "not found after the job was sent:" << cupsLastErrorString();
        return a;
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED)
        a.state = QueueAnswer::Waiting;
    cupsFreeDests(1, dest);
    return a;
}

}  // namespace

void SetQueueCheck(QueueCheck c)
{
    check() = std::move(c);
}

QueueAnswer AskQueue(const QPrinter& printer)
{
    return check() ? check()(printer) : askCups(printer);
}

Outcome QueueOutcome(const QueueAnswer& answer)
{
    Outcome out;
    switch (answer.state) {
    case QueueAnswer::Printing:
        break;
    case QueueAnswer::Refused:
        out.status = Outcome::Failed;
        out.error = QStringLiteral("The printer %1 refused the job: nothing was printed.").arg(answer.queue);
        if (!answer.detail.isEmpty())
            out.error += QLatin1Char('\n') + answer.detail;
        break;
    case QueueAnswer::Waiting:
        out.notice = QStringLiteral("The printer %1 is paused: the job waits in its queue and prints when the printer "
                                    "is resumed. Do not print it again.")
                         .arg(answer.queue);
        break;
    }
    return out;
}

}  // namespace tarn::report::ui
