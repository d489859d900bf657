#pragma once
// What the tests of the result editor's screens share.

#include "results/ui/resultform.h"

#include <QLineEdit>
#include <QTest>

namespace tarn::test {

// Shows the editor and finds the record of the sequence number as a user types it.
inline void ShowAndFind(results::ResultForm& f, const QString& seq)
{
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        qFatal("no window");
    f.seqBox()->setText(seq);
    f.seqBox()->setFocus();
    QTest::keyClick(f.seqBox(), Qt::Key_Return);
}

}  // namespace tarn::test
