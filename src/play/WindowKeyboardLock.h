// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyboardLock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// What the keyboard locks of the play window share: switched on with the window (beginHook)
// and off when it goes (endHook), let go while another copy of the program holds the keyboard
// (yield(), resume()), and taken again whenever the window may have lost it: shown, exposed,
// activated or restored. A subclass takes and lets go of its platform's lock; take() is called
// only while the lock should hold and the window is on screen. The covers of the other
// monitors are watched the same way; a platform whose lock belongs to one surface (Wayland)
// takes it for each of them as well (takeFor, letGoOf).
class WindowKeyboardLock : public QObject, public KeyboardLock
{
    Q_OBJECT

public:
    // playWindow is watched, not owned; a window destroyed while locked simply ends the lock.
    void beginHook(QWidget* playWindow) override;
    void endHook() override;
    void yield() override;
    void resume() override;
    bool holds() const override { return m_active && !m_yielded; }
    void addCover(QWidget* cover) override;
    void removeCover(QWidget* cover) override;

protected:
    WindowKeyboardLock() = default;

    QWidget* playWindow() const { return m_window; }

    // Takes the platform's lock for the play window, as far as it can now.
    virtual void take() = 0;
    // Lets the platform's lock go: the lock is switched off or yields.
    virtual void letGo() = 0;
    // The window was hidden; what the platform drops with it is not to be released again.
    virtual void hidden() = 0;
    // The same for one cover: taken while it is on screen, let go when it is hidden or goes.
    // letGo lets go of the covers too.
    virtual void takeFor(QWidget* cover) { (void)cover; }
    virtual void letGoOf(QWidget* cover) { (void)cover; }

    // take(), when the lock should hold and the window is on screen (not minimised); the same
    // for each cover.
    void takeWhenShown();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_covers;
    bool m_active = false;
    bool m_yielded = false;
};
