#pragma once
// What the system's print service made of a job a printer was given. Qt hands the pages to the
// print service when the painter ends and keeps the service's answer to itself: without asking,
// a queue that refuses jobs, or one that is paused, would pass for a finished print.

#include "platform/report/report.h"

#include <QString>
#include <functional>

class QPrinter;

namespace tarn::report::ui {

struct QueueAnswer {
    enum State { Printing, Refused, Waiting };
    State state = Printing;
    QString queue;   // the print service's queue the job went to
    QString detail;  // the print service's own words for a refusal
};

// Asked once the painter has ended. Without one set, the system's print service (CUPS) is
// asked; a printer that writes a file is always Printing.
using QueueCheck = std::function<QueueAnswer(const QPrinter& printer)>;
void SetQueueCheck(QueueCheck check);
QueueAnswer AskQueue(const QPrinter& printer);

// How a print ends by the queue's answer: a refusal fails (nothing was printed); a job that
// waits is done, with the notice that says so.
Outcome QueueOutcome(const QueueAnswer& answer);

}  // namespace tarn::report::ui
