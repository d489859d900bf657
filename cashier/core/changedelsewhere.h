#pragma once
// The words a screen says when a record it showed was changed at another workstation before
// the user's action on it was asked: what differs now, then that nothing was done, so that no
// question about the record as it is now is answered as though it were the record the user
// saw (a reflex Yes to "was Cancelled. Do you want to Activate it?" would undo the other
// workstation's cancel). For client records and documents alike.

#include <QString>
#include <QStringList>

namespace tarn::cashier {

// what: the record as the screen showed it ("OR# 0000005 of CRUZ, JUAN"). changes: what
// differs now, each as the words after "was": "cancelled", "renumbered to OR# 0000015"; they
// are joined ("was renumbered to OR# 0000015 and cancelled"). No changes: "changed".
QString ChangedElsewhereText(const QString& what, const QStringList& changes);

}  // namespace tarn::cashier
