#include "savewait.h"

#include "framework/background.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace tarn::ui {

namespace {

bool g_saving = false;

// Drops the user's input to the windows that were open when the save began; a window the save
// opens (its question) takes it.
class InputHeld : public QObject {
public:
    InputHeld()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            windows_.insert(w);
        qApp->installEventFilter(this);
    }
    ~InputHeld() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        return w && windows_.contains(w->window());
    }

private:
    QSet<QWidget*> windows_;
};

constexpr int kMomentMs = 300;

}  // namespace

QString WaitingNotice(const QString& file, const QString& what, const QString& tail)
{
    return QStringLiteral("Waiting for another workstation, which is using %1: %2 as soon as it lets the file go ...  %3")
        .arg(file.isEmpty() ? QStringLiteral("one of the files") : QFileInfo(file).fileName(), what, tail);
}

QString SaveWaitNotice(const QString& file, const QString& what, int seconds, int atMost)
{
    return WaitingNotice(file, what, QStringLiteral("(%1 of at most %2 seconds)").arg(seconds).arg(atMost));
}

void WhileSaving(QWidget* screen, const QString& what, const std::function<void()>& save)
{
    if (g_saving || QThread::currentThread() != qApp->thread()) {
        save();
        return;
    }
    g_saving = true;
    const InputHeld held;
    const int atMost = (db::busyTimeoutMs() + 999) / 1000;
    QPointer<QWidget> window = screen ? screen->window() : nullptr;
    QPointer<PlainLabel> notice;
    if (window) {
        notice = new PlainLabel(window);
        notice->setObjectName(QStringLiteral("SaveWaitNotice"));
        SetFont(notice, 11, true);
        SetColors(notice, Bgr(0xC0FFFF), Qt::black);
        notice->setAutoFillBackground(true);
        notice->setAlignment(Qt::AlignCenter);
        notice->setFrameShape(QFrame::Box);
        notice->setWordWrap(true);
        notice->setMargin(Px(60));
        notice->hide();
    }
    // The file waited for, handed over from the save's thread as each wait begins.
    QString file;
    bool waiting = false;
    QElapsedTimer running, waited;
    running.start();
    bool busyPointer = false;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!busyPointer && running.elapsed() >= kMomentMs) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            busyPointer = true;
        }
        if (!waiting || !notice || !window || waited.elapsed() < kMomentMs)
            return;
        notice->setText(SaveWaitNotice(file, what, int(waited.elapsed() / 1000), atMost));
        const int width = std::min(window->width() - Px(600), Px(9000));
        const int height = notice->heightForWidth(width);
        notice->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
        notice->raise();
        notice->show();
    });
    tick.start();
    QObject guard;
    const auto told = [&guard, &file, &waiting, &waited](const QString& f) {
        QMetaObject::invokeMethod(
            &guard,
            [&file, &waiting, &waited, f] {
                file = f;
                if (!waiting)
                    waited.start();
                waiting = true;
            },
            Qt::QueuedConnection);
    };
    framework::RunWhileLoopGoesOn([&] {
        db::SaveWaits waits(told);
        save();
    });
    tick.stop();
    delete notice.data();
    if (busyPointer)
        QApplication::restoreOverrideCursor();
    g_saving = false;
}

}  // namespace tarn::ui
