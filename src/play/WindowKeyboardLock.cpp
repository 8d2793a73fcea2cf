// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowKeyboardLock.h"

#include <QEvent>
#include <QTimer>

void WindowKeyboardLock::BeginHook(QWidget* Window)
{
    if (FActive || !Window)
        return;
    FWindow = Window;
    FActive = true;
    FYielded = false;
    FWindow->installEventFilter(this);
    TakeWhenShown();
}

void WindowKeyboardLock::EndHook()
{
    if (!FActive)
        return;
    FActive = false;
    if (FWindow)
        FWindow->removeEventFilter(this);
    for (const QPointer<QWidget>& Cover : std::as_const(FCovers))
        if (Cover)
            Cover->removeEventFilter(this);
    FCovers.clear();
    LetGo();
}

void WindowKeyboardLock::AddCover(QWidget* Cover)
{
    if (!FActive || !Cover || FCovers.contains(Cover))
        return;
    FCovers.append(Cover);
    Cover->installEventFilter(this);
    TakeWhenShown();
}

void WindowKeyboardLock::RemoveCover(QWidget* Cover)
{
    if (!Cover || !FCovers.removeAll(Cover))
        return;
    Cover->removeEventFilter(this);
    LetGoOf(Cover);
}

void WindowKeyboardLock::Yield()
{
    if (!FActive || FYielded)
        return;
    FYielded = true;
    LetGo();
}

void WindowKeyboardLock::Resume()
{
    if (!FActive || !FYielded)
        return;
    FYielded = false;
    TakeWhenShown();
}

void WindowKeyboardLock::TakeWhenShown()
{
    if (!Holds())
        return;
    // What is not on screen yet is tried again at its next Show, Expose or state change.
    if (FWindow && FWindow->isVisible() && !FWindow->isMinimized())
        Take();
    FCovers.removeAll(nullptr);
    for (const QPointer<QWidget>& Cover : std::as_const(FCovers))
        if (Cover->isVisible())
            TakeFor(Cover);
}

bool WindowKeyboardLock::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FWindow) {
        switch (Event->type()) {
        case QEvent::Show:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
            // The lock may have been lost while the window was hidden or minimised, or the
            // window may have a new surface; taking it again while it holds changes nothing.
            // After the event, when the window's state is settled.
            QTimer::singleShot(0, this, &WindowKeyboardLock::TakeWhenShown);
            break;
        case QEvent::Hide:
            Hidden();
            break;
        default:
            break;
        }
    } else if (auto* Cover = qobject_cast<QWidget*>(Watched); Cover && FCovers.contains(Cover)) {
        switch (Event->type()) {
        case QEvent::Show:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            QTimer::singleShot(0, this, &WindowKeyboardLock::TakeWhenShown);
            break;
        case QEvent::Hide:
            LetGoOf(Cover);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}
