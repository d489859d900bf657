/*
 * Builds the message shown when an item was changed at another workstation while shown here,
 * joining the list of changes into one phrase.
 */
#include "changedelsewhere.h"

namespace tarn::cashier {

namespace {

// "a, b and c".
QString joinedChanges(const QStringList& changes)
{
    // An empty list still reads as a sentence: "was changed".
    if (changes.isEmpty())
        return QStringLiteral("changed");
    if (changes.size() == 1)
        return changes.front();
    // For example {"renamed", "moved", "deleted"} gives "renamed, moved and deleted".
    return changes.mid(0, changes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + changes.back();
}

}  // namespace

QString ChangedElsewhereText(const QString& what, const QStringList& changes)
{
    return QStringLiteral("Sorry, %1 was %2 at another workstation while it was shown here.\n"
                          "Nothing was done: it is shown again as it is now.")
        .arg(what, joinedChanges(changes));
}

}  // namespace tarn::cashier
