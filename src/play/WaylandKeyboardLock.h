// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowKeyboardLock.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// The keyboard lock on a Wayland desktop, where no client can grab the keyboard: the play
// window asks the compositor to inhibit its own shortcuts (Super, Alt+Tab, workspace keys)
// while the window has the keyboard focus, through the standard keyboard-shortcuts-inhibit
// protocol. GNOME asks the user once whether to allow it; KDE Plasma and the wlroots
// compositors (sway and others) grant it. The inhibitor belongs to the window's surface, so it
// is made again whenever the window is shown, and let go while another copy of the program
// holds the keyboard. Each cover of another monitor is a surface of its own and gets an
// inhibitor of its own: the compositor's shortcuts stay off whichever of them has the focus.
//
// Where the compositor lacks the protocol, or the inhibitor never becomes active while the
// window is in front, the program plays on without the lock, and Unlocked is called once with
// a text for the adult. Without Wayland support built in, the lock only reports that.
class WaylandKeyboardLock final : public WindowKeyboardLock
{
    Q_OBJECT

public:
    using UnlockedHandler = std::function<void(const QString& text)>;

    explicit WaylandKeyboardLock(UnlockedHandler unlocked = {});
    ~WaylandKeyboardLock() override;

    // True while the compositor reports the inhibitor active (the window has the focus and
    // the compositor's shortcuts are off).
    bool isInhibiting() const;

    // How long the window may be in front without the compositor granting the inhibitor
    // before the adult is told that the keys are not locked.
    static constexpr int GrantTimeoutMs = 5000;

    // The text for the adult when the desktop keys cannot be locked.
    static QString unlockedText();

private:
    class Manager;
    class Inhibitor;

    // One surface's inhibitor and the surface it was made for.
    struct SurfaceInhibitor
    {
        QWidget* window = nullptr;
        void* surface = nullptr;
        std::unique_ptr<Inhibitor> inhibitor;
    };

    void take() override;
    void letGo() override;
    void hidden() override { letGoOf(playWindow()); }
    void takeFor(QWidget* cover) override;
    void letGoOf(QWidget* cover) override;
    // Asks the compositor to inhibit its shortcuts while window's surface has the focus;
    // gives whether a new inhibitor was made.
    bool inhibit(QWidget* window);
    void reportUnlocked();

    UnlockedHandler m_unlocked;
    std::unique_ptr<Manager> m_manager;
    std::vector<SurfaceInhibitor> m_inhibitors; // the play window's and the covers'
    QTimer m_grantWait;
    bool m_reported = false;
};
