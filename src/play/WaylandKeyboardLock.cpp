// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandKeyboardLock.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

#ifdef TUMBALO_HAVE_WAYLAND
#include "qwayland-keyboard-shortcuts-inhibit-unstable-v1.h"

#include <QWaylandClientExtensionTemplate>
#include <qpa/qplatformnativeinterface.h>
#endif

#ifdef TUMBALO_HAVE_WAYLAND

// The compositor's inhibitor manager, bound from the registry when the compositor offers it.
class WaylandKeyboardLock::Manager final : public QWaylandClientExtensionTemplate<WaylandKeyboardLock::Manager>,
                                           public QtWayland::zwp_keyboard_shortcuts_inhibit_manager_v1
{
public:
    // Binds version 1 of the inhibit-manager global; initialize() does so only when the registry
    // offers it, which inhibit() later checks with isActive().
    Manager()
        : QWaylandClientExtensionTemplate<Manager>(1)
    {
        initialize();
    }
    ~Manager() override
    {
        if (isInitialized())
            destroy();
    }
};

// One window's inhibitor; the compositor says when it takes effect (the window has the focus
// and the user allowed it) and when it stops.
class WaylandKeyboardLock::Inhibitor final : public QtWayland::zwp_keyboard_shortcuts_inhibitor_v1
{
public:
    Inhibitor(::zwp_keyboard_shortcuts_inhibitor_v1* object, std::function<void(bool)> changed)
        : QtWayland::zwp_keyboard_shortcuts_inhibitor_v1(object)
        , m_changed(std::move(changed))
    { }
    // Destroying the proxy ends the inhibition, so erasing an entry from m_inhibitors hands the
    // compositor's shortcuts back.
    ~Inhibitor() override { destroy(); }

    bool active = false;

protected:
    // The compositor's grant: besides setting active, the callback lets the lock stop its grant
    // timer.
    void zwp_keyboard_shortcuts_inhibitor_v1_active() override
    {
        active = true;
        m_changed(true);
    }
    void zwp_keyboard_shortcuts_inhibitor_v1_inactive() override
    {
        active = false;
        m_changed(false);
    }

private:
    std::function<void(bool)> m_changed;
};

#else

// Empty types when Wayland support is not built in: the unique_ptr members still have complete
// types, and with active always false isInhibiting() gives false.
class WaylandKeyboardLock::Manager
{ };
class WaylandKeyboardLock::Inhibitor
{
public:
    bool active = false;
};

#endif

WaylandKeyboardLock::WaylandKeyboardLock(UnlockedHandler unlocked)
    : m_unlocked(std::move(unlocked))
{
#ifdef TUMBALO_HAVE_WAYLAND
    m_manager = std::make_unique<Manager>();
#endif
    m_grantWait.setSingleShot(true);
    m_grantWait.setInterval(GrantTimeoutMs);
    connect(&m_grantWait, &QTimer::timeout, this, [this] {
        // Reported only if the lock still holds, no inhibitor of the play window or a cover has
        // become active, and the play window is in front, so a window left in the background for
        // 5000 ms does not alarm the adult.
        if (holds() && !isInhibiting() && playWindow() && playWindow()->isActiveWindow())
            reportUnlocked();
    });
}

WaylandKeyboardLock::~WaylandKeyboardLock()
{
    // Called from this destructor, endHook reaches this class's letGo(), which stops the timer and
    // destroys the inhibitors.
    endHook();
}

QString WaylandKeyboardLock::unlockedText()
{
    return QObject::tr("这个桌面不让本程序锁住它自己的快捷键，宝宝按 Super 键或 Alt+Tab 等组合键可能会离开游戏。"
                       "请大人留在旁边。");
}

bool WaylandKeyboardLock::isInhibiting() const
{
    return std::any_of(m_inhibitors.begin(), m_inhibitors.end(),
        [](const SurfaceInhibitor& entry) { return entry.inhibitor && entry.inhibitor->active; });
}

void WaylandKeyboardLock::take()
{
    // Until the compositor grants the play window's inhibitor, the adult may need telling.
    if (inhibit(playWindow()))
        m_grantWait.start();
}

void WaylandKeyboardLock::takeFor(QWidget* cover)
{
    inhibit(cover);
}

bool WaylandKeyboardLock::inhibit(QWidget* window)
{
#ifdef TUMBALO_HAVE_WAYLAND
    // On any other platform (X11, offscreen) nothing is reported; the lock simply has no effect
    // here.
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    if (!m_manager->isActive()) {
        reportUnlocked(); // the compositor does not offer the protocol
        return false;
    }
    QWindow* handle = window->windowHandle();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!handle || !native)
        return false;
    auto* surface = static_cast<::wl_surface*>(native->nativeResourceForWindow("surface", handle));
    auto* seat = static_cast<::wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
    if (!surface || !seat)
        return false; // not yet on screen: Expose tries again
    const auto found = std::find_if(m_inhibitors.begin(), m_inhibitors.end(),
        [window](const SurfaceInhibitor& entry) { return entry.window == window; });
    if (found != m_inhibitors.end() && found->surface == surface)
        return false;
    // A window whose surface changed (hidden and shown again) drops its old inhibitor first; for
    // the play window this also stops the grant timer, which take() restarts as a new inhibitor is
    // made.
    letGoOf(window);
    // Any inhibitor's grant stops the wait, a cover's included.
    auto inhibitor = std::make_unique<Inhibitor>(m_manager->inhibit_shortcuts(surface, seat), [this](bool active) {
        if (active)
            m_grantWait.stop();
    });
    m_inhibitors.push_back({ window, surface, std::move(inhibitor) });
    return true;
#else
    (void)window;
    reportUnlocked();
    return false;
#endif
}

void WaylandKeyboardLock::letGo()
{
    m_grantWait.stop();
    m_inhibitors.clear();
}

void WaylandKeyboardLock::letGoOf(QWidget* window)
{
    if (window == playWindow())
        m_grantWait.stop();
    m_inhibitors.erase(std::remove_if(m_inhibitors.begin(), m_inhibitors.end(),
                           [window](const SurfaceInhibitor& entry) { return entry.window == window; }),
        m_inhibitors.end());
}

void WaylandKeyboardLock::reportUnlocked()
{
    // Reported at most once per lock object, as m_reported is never reset.
    if (m_reported)
        return;
    m_reported = true;
    if (m_unlocked)
        QTimer::singleShot(0, this, [this] { m_unlocked(unlockedText()); });
}
