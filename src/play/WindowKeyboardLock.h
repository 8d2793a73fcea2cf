// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyboardLock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// What the keyboard locks of the play window share: switched on with the window (BeginHook)
// and off when it goes (EndHook), let go while another copy of the program holds the keyboard
// (Yield, Resume), and taken again whenever the window may have lost it: shown, exposed,
// activated or restored. A subclass takes and lets go of its platform's lock; Take is called
// only while the lock should hold and the window is on screen. The covers of the other
// monitors are watched the same way; a platform whose lock belongs to one surface (Wayland)
// takes it for each of them as well (TakeFor, LetGoOf).
class WindowKeyboardLock : public QObject, public KeyboardLock
{
    Q_OBJECT

public:
    // PlayWindow is watched, not owned; a window destroyed while locked simply ends the lock.
    void BeginHook(QWidget* PlayWindow) override;
    void EndHook() override;
    void Yield() override;
    void Resume() override;
    bool Holds() const override { return FActive && !FYielded; }
    void AddCover(QWidget* Cover) override;
    void RemoveCover(QWidget* Cover) override;

protected:
    WindowKeyboardLock() = default;

    QWidget* PlayWindow() const { return FWindow; }

    // Takes the platform's lock for the play window, as far as it can now.
    virtual void Take() = 0;
    // Lets the platform's lock go: the lock is switched off or yields.
    virtual void LetGo() = 0;
    // The window was hidden; what the platform drops with it is not to be released again.
    virtual void Hidden() = 0;
    // The same for one cover: taken while it is on screen, let go when it is hidden or goes.
    // LetGo lets go of the covers too.
    virtual void TakeFor(QWidget* Cover) { (void)Cover; }
    virtual void LetGoOf(QWidget* Cover) { (void)Cover; }

    // Take, when the lock should hold and the window is on screen (not minimised); the same
    // for each cover.
    void TakeWhenShown();

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QPointer<QWidget> FWindow;
    QList<QPointer<QWidget>> FCovers;
    bool FActive = false;
    bool FYielded = false;
};
