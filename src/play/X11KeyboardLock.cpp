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
    m_retry.setInterval(RetryMilliseconds);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &X11KeyboardLock::takeWhenShown);
}

X11KeyboardLock::~X11KeyboardLock()
{
    endHook();
}

void X11KeyboardLock::take()
{
    QWindow* handle = playWindow()->windowHandle();
    if (!handle)
        return;
    m_grabbed = handle->setKeyboardGrabEnabled(true);
    // Refused while another client (another copy that is letting go) still holds a grab.
    if (!m_grabbed && QGuiApplication::platformName() == QLatin1String("xcb"))
        m_retry.start();
}

void X11KeyboardLock::hidden()
{
    // The X server dropped the grab with the window's mapping.
    m_grabbed = false;
    m_retry.stop();
}

void X11KeyboardLock::letGo()
{
    m_retry.stop();
    m_grabbed = false;
    QWidget* window = playWindow();
    if (window && window->windowHandle())
        window->windowHandle()->setKeyboardGrabEnabled(false);
#ifdef TUMBALO_HAVE_XCB
    // The release waits in the connection's buffer until the next turn of the event loop;
    // the desktop gets its keys back now, not after whatever this thread does next.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection())
            xcb_flush(x11->connection());
    }
#endif
}
