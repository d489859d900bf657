/*
 * Puts this program's own top-level windows, found by exact title (and class name when one is
 * given), to work for activating, closing and keeping on top. It also opens existing documents
 * through the desktop, sizes and colours a progress bar, and fits a drop-down list to its form.
 */
#include "platformhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace tarn {

QWidget* FindWindowByTitle(const QString& title)
{
    // An empty class name lets a window of any class match.
    return FindWindowByClass(title);
}

QWidget* FindWindowByClass(const QString& title, const QString& className)
{
    if (!qApp)
        return nullptr;
    // The first top-level window whose title equals the given one wins; a duplicate title hides
    // the later windows.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() != title)
            continue;
        if (!className.isEmpty() && className != QLatin1String(w->metaObject()->className()))
            continue;
        return w;
    }
    return nullptr;
}

bool ActivateApp(const QString& title, QWidget*& handle, int showCmd)
{
    // A handle that is already set is used as it is and never looked up again.
    if (!handle)
        handle = FindWindowByClass(title);
    if (!handle)
        return false;
    // Only showCmd 1 restores the window from minimised or maximised; any other value just shows
    // it.
    if (showCmd == 1)
        handle->showNormal();
    else
        handle->show();
    handle->raise();
    handle->activateWindow();
    return true;
}

void CloseWindowsByTitle(const QString& fragment)
{
    if (fragment.isEmpty() || !qApp)
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle().contains(fragment, Qt::CaseSensitive))
            w->close();
    }
}

bool SetTopmostWindow(QWidget* window, bool onTop)
{
    if (!window)
        return false;
    // Changing a window flag hides a visible widget in Qt, so it has to be shown again.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();
    if (onTop)
        window->raise();
    return true;
}

bool SetTopmost(QWidget* form, bool onTop)
{
    return SetTopmostWindow(form, onTop);
}

bool ShellOpen(const QString& operation, const QString& file, const QString&, const QString& directory, int)
{
    // Only the "Open" operation is done, in any letter case; every other operation returns false.
    if (operation.compare(QLatin1String("Open"), Qt::CaseInsensitive) != 0 || file.isEmpty())
        return false;
    QFileInfo fi(file);
    if (fi.isRelative() && !directory.isEmpty())
        fi = QFileInfo(directory + QLatin1Char('/') + file);
    if (!fi.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

void ShowProgress(long percent, QWidget* bar, QWidget* form)
{
    if (!bar || !form)
        return;
    // The width is set even when the bar is hidden next: 50 on a 400-pixel form gives 200 pixels.
    bar->resize(int(percent * form->width() / 100), bar->height());
    if (percent <= 0 || percent >= 100) {
        bar->hide();
        return;
    }
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, percent > 74 ? QColor(0xFF, 0x80, 0x00) : QColor(0x00, 0xFF, 0x00));
    bar->setPalette(pal);
    bar->show();
}

void FitComboList(QWidget* form, QComboBox* combo)
{
    if (!form || !combo)
        return;
    const int top = combo->mapTo(form, QPoint(0, 0)).y() + combo->height();
    const int room = form->height() - top - 5;
    // For example, 200 pixels of room with 20-pixel rows gives 10 visible items; at least one is
    // always shown.
    const int row = qMax(1, combo->fontMetrics().height() + 4);
    combo->setMaxVisibleItems(qMax(1, room / row));
}

}  // namespace tarn
