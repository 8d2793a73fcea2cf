// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowKeyboardLock.h"

#include <QEvent>
#include <QTimer>

void WindowKeyboardLock::beginHook(QWidget* window)
{
    if (m_active || !window)
        return;
    m_window = window;
    m_active = true;
    m_yielded = false;
    m_window->installEventFilter(this);
    takeWhenShown();
}

void WindowKeyboardLock::endHook()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_window)
        m_window->removeEventFilter(this);
    for (const QPointer<QWidget>& cover : std::as_const(m_covers))
        if (cover)
            cover->removeEventFilter(this);
    m_covers.clear();
    letGo();
}

void WindowKeyboardLock::addCover(QWidget* cover)
{
    if (!m_active || !cover || m_covers.contains(cover))
        return;
    m_covers.append(cover);
    cover->installEventFilter(this);
    takeWhenShown();
}

void WindowKeyboardLock::removeCover(QWidget* cover)
{
    if (!cover || !m_covers.removeAll(cover))
        return;
    cover->removeEventFilter(this);
    letGoOf(cover);
}

void WindowKeyboardLock::yield()
{
    if (!m_active || m_yielded)
        return;
    m_yielded = true;
    letGo();
}

void WindowKeyboardLock::resume()
{
    if (!m_active || !m_yielded)
        return;
    m_yielded = false;
    takeWhenShown();
}

void WindowKeyboardLock::takeWhenShown()
{
    if (!holds())
        return;
    // What is not on screen yet is tried again at its next Show, Expose or state change.
    if (m_window && m_window->isVisible() && !m_window->isMinimized())
        take();
    m_covers.removeAll(nullptr);
    for (const QPointer<QWidget>& cover : std::as_const(m_covers))
        if (cover->isVisible())
            takeFor(cover);
}

bool WindowKeyboardLock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
            // The lock may have been lost while the window was hidden or minimised, or the
            // window may have a new surface; taking it again while it holds changes nothing.
            // After the event, when the window's state is settled.
            QTimer::singleShot(0, this, &WindowKeyboardLock::takeWhenShown);
            break;
        case QEvent::Hide:
            hidden();
            break;
        default:
            break;
        }
    } else if (auto* cover = qobject_cast<QWidget*>(watched); cover && m_covers.contains(cover)) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            QTimer::singleShot(0, this, &WindowKeyboardLock::takeWhenShown);
            break;
        case QEvent::Hide:
            letGoOf(cover);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
