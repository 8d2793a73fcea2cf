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
    LetGo();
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
    if (!Holds() || !FWindow || !FWindow->isVisible() || FWindow->isMinimized())
        return; // the next Show, Expose or state change tries again
    Take();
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
    }
    return QObject::eventFilter(Watched, Event);
}
