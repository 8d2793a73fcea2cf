// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11KeyboardLock.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef TUMBALO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// A refused grab (window not yet viewable, another client's grab) is retried this often.
constexpr int RetryMilliseconds = 200;

} // namespace

X11KeyboardLock::X11KeyboardLock()
{
    FRetry.setInterval(RetryMilliseconds);
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, &X11KeyboardLock::TakeWhenShown);
}

X11KeyboardLock::~X11KeyboardLock()
{
    EndHook();
}

void X11KeyboardLock::Take()
{
    QWindow* Handle = PlayWindow()->windowHandle();
    if (!Handle)
        return;
    FGrabbed = Handle->setKeyboardGrabEnabled(true);
    // Refused while another client (another copy that is letting go) still holds a grab.
    if (!FGrabbed && QGuiApplication::platformName() == QLatin1String("xcb"))
        FRetry.start();
}

void X11KeyboardLock::Hidden()
{
    // The X server dropped the grab with the window's mapping.
    FGrabbed = false;
    FRetry.stop();
}

void X11KeyboardLock::LetGo()
{
    FRetry.stop();
    FGrabbed = false;
    QWidget* Window = PlayWindow();
    if (Window && Window->windowHandle())
        Window->windowHandle()->setKeyboardGrabEnabled(false);
#ifdef TUMBALO_HAVE_XCB
    // The release waits in the connection's buffer until the next turn of the event loop;
    // the desktop gets its keys back now, not after whatever this thread does next.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (X11 && X11->connection())
            xcb_flush(X11->connection());
    }
#endif
}
