#pragma once
// What the tests of the result editor's screens share.

#include "results/ui/resultform.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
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

// A move with no button held, sent as the window system sends it (to a scroll area's
// viewport), so that it travels up the parents as a real one does.
inline void MoveOver(QWidget* w, QPoint at = QPoint(3, 3))
{
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w))
        w = scroll->viewport();
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace tarn::test
