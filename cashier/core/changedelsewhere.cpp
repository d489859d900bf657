#include "changedelsewhere.h"

namespace tarn::cashier {

QString JoinedChanges(const QStringList& changes)
{
    if (changes.isEmpty())
        return QStringLiteral("changed");
    if (changes.size() == 1)
        return changes.front();
    return changes.mid(0, changes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + changes.back();
}

QString ChangedElsewhereText(const QString& what, const QStringList& changes)
{
    return QStringLiteral("Sorry, %1 was %2 at another workstation while it was shown here.\n"
                          "Nothing was done: it is shown again as it is now.")
        .arg(what, JoinedChanges(changes));
}

}  // namespace tarn::cashier
