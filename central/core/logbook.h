#pragma once
// The branch's log book (Books/logger.mdb, written by the clinic's other modules, only read
// here): the console listing from a cut-off date for one encoder or one kind of action, and
// the copy into the local temp1.mdb that the two log book reports print.

#include "platform/result.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tarn::central {

// A cut-off answer: "m/d/yyyy" or "m/d/yy" (00-29 this century, 30-99 the last), or an ISO
// date. Nothing when it is not a real date.
std::optional<QDate> ParseCutOffDate(const QString& answer);

// The console text of the view: the heading, one line per entry from the cut-off date on (in
// entry order) whose encoder contains the answer, or whose action begins with the key when
// the answer begins with "*", or "Found nothing...", then the prompt. The answer is cleaned
// first (CleanText). A log book that cannot be read says so, naming the file.
QString LogBookView(const QString& loggerDb, const QDate& cutOff, const QString& answer);

// Empties the local log book of temp1Db and copies every entry of the branch's into it, in
// one write. Fails (nothing changed) when either file cannot be used.
Result<int> CopyLogBookForPrint(const QString& loggerDb, const QString& temp1Db);

// The report window title of the print: per encoder (report 15) or the whole list (16).
QString LogBookReportTitle(bool perEncoder, const QString& versionText);

}  // namespace tarn::central
