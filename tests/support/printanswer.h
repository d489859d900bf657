// A printer's answer as the print queue gives it, for the screens' tests of what they tell.
#pragma once

#include "platform/report/report.h"

#include <QString>

namespace tarn::test {

// Every print to the printer is answered as queue "Office" would: refused (the print failed)
// or taken into a paused queue (done, with a notice). Returns the words that answer carries;
// the test clears the presenter when done.
inline QString AnswerPrintsAs(bool refused)
{
    const QString text = refused ? QStringLiteral("The printer Office refused the job: nothing was printed.")
                                 : QStringLiteral("The printer Office is paused: the job waits in its queue.");
    report::SetPresenter(report::Destination::Printer, [refused, text](const report::Document&, const report::Job&) {
        report::Outcome o;
        if (refused) {
            o.status = report::Outcome::Failed;
            o.error = text;
        } else {
            o.notice = text;
        }
        return o;
    });
    return text;
}

}  // namespace tarn::test
