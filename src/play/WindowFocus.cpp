// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFocus.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef TUMBALO_HAVE_XCB
#include <xcb/xcb.h>
#endif

void bringToFront(QWidget* window)
{
    // Null or hidden windows are left as they are.
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
#ifdef TUMBALO_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // XCB_INPUT_FOCUS_PARENT makes the focus revert to the parent if this window later becomes
    // unviewable.
    xcb_set_input_focus(
        x11->connection(), XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
    // Flushed so the request leaves now, not at the next turn of the event loop.
    xcb_flush(x11->connection());
#endif
}
