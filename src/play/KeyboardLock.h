// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Keeps the desktop's own keys (window switching, the Super key, workspace keys) from taking
// the child out of the play window. beginHook switches the lock on for the play window while
// that window is being made, endHook switches it off when the play window goes; neither reports failure,
// since the program plays on with or without the lock. The program passes the X11 lock;
// tests pass a fake that records the calls.
class KeyboardLock
{
public:
    virtual ~KeyboardLock() = default;

    virtual void beginHook(QWidget* playWindow) = 0;
    virtual void endHook() = 0;

    // Only one play window can hold the keyboard: another copy's window that comes to the
    // front asks this one to let it go (yield()) until it is in front again (resume()). Between
    // beginHook and endHook only; a lock that locks nothing ignores both.
    virtual void yield() { }
    virtual void resume() { }
    // Whether this lock means to hold the keyboard now: switched on and not yielded.
    virtual bool holds() const { return false; }

    // The program's other surfaces (the covers of the other monitors) hold the keyboard as the
    // play window does whenever one of them has the focus: each is handed over while it exists
    // (addCover before it is first shown, removeCover before it goes). A lock whose hold does
    // not depend on the focus (the X grab) ignores both.
    virtual void addCover(QWidget* cover) { (void)cover; }
    virtual void removeCover(QWidget* cover) { (void)cover; }
};
