#include "WaylandKeyboardLock.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef TUMBALO_HAVE_WAYLAND
#include "qwayland-keyboard-shortcuts-inhibit-unstable-v1.h"

#include <QWaylandClientExtensionTemplate>
#include <qpa/qplatformnativeinterface.h>
#endif

#ifdef TUMBALO_HAVE_WAYLAND

// The compositor's inhibitor manager, bound from the registry when the compositor offers it.
class WaylandKeyboardLock::TManager final : public QWaylandClientExtensionTemplate<WaylandKeyboardLock::TManager>,
                                            public QtWayland::zwp_keyboard_shortcuts_inhibit_manager_v1
{
public:
    TManager()
        : QWaylandClientExtensionTemplate<TManager>(1)
    {
        initialize();
    }
    ~TManager() override
    {
        if (isInitialized())
            destroy();
    }
};

// One window's inhibitor; the compositor says when it takes effect (the window has the focus
// and the user allowed it) and when it stops.
class WaylandKeyboardLock::TInhibitor final : public QtWayland::zwp_keyboard_shortcuts_inhibitor_v1
{
public:
    TInhibitor(::zwp_keyboard_shortcuts_inhibitor_v1* Object, std::function<void(bool)> Changed)
        : QtWayland::zwp_keyboard_shortcuts_inhibitor_v1(Object)
        , FChanged(std::move(Changed))
    { }
    ~TInhibitor() override { destroy(); }

    bool Active = false;

protected:
    void zwp_keyboard_shortcuts_inhibitor_v1_active() override
    {
        Active = true;
        FChanged(true);
    }
    void zwp_keyboard_shortcuts_inhibitor_v1_inactive() override
    {
        Active = false;
        FChanged(false);
    }

private:
    std::function<void(bool)> FChanged;
};

#else

class WaylandKeyboardLock::TManager
{ };
class WaylandKeyboardLock::TInhibitor
{
public:
    bool Active = false;
};

#endif

WaylandKeyboardLock::WaylandKeyboardLock(TUnlockedHandler Unlocked)
    : FUnlocked(std::move(Unlocked))
{
#ifdef TUMBALO_HAVE_WAYLAND
    FManager = std::make_unique<TManager>();
#endif
    FGrantWait.setSingleShot(true);
    FGrantWait.setInterval(GrantTimeoutMs);
    connect(&FGrantWait, &QTimer::timeout, this, [this] {
        if (Holds() && !IsInhibiting() && PlayWindow() && PlayWindow()->isActiveWindow())
            ReportUnlocked();
    });
}

WaylandKeyboardLock::~WaylandKeyboardLock()
{
    EndHook();
}

QString WaylandKeyboardLock::UnlockedText()
{
    return QObject::tr("这个桌面不让本程序锁住它自己的快捷键，宝宝按 Super 键或 Alt+Tab 等组合键可能会离开游戏。"
                       "请大人留在旁边。");
}

bool WaylandKeyboardLock::IsInhibiting() const
{
    return FInhibitor && FInhibitor->Active;
}

void WaylandKeyboardLock::Take()
{
#ifdef TUMBALO_HAVE_WAYLAND
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    if (!FManager->isActive()) {
        ReportUnlocked(); // the compositor does not offer the protocol
        return;
    }
    QWindow* Handle = PlayWindow()->windowHandle();
    QPlatformNativeInterface* Native = QGuiApplication::platformNativeInterface();
    if (!Handle || !Native)
        return;
    auto* Surface = static_cast<::wl_surface*>(Native->nativeResourceForWindow("surface", Handle));
    auto* Seat = static_cast<::wl_seat*>(Native->nativeResourceForIntegration("wl_seat"));
    if (!Surface || !Seat)
        return; // not yet on screen: Expose tries again
    if (FInhibitor && FInhibitorSurface == Surface)
        return;
    LetGo();
    FInhibitor = std::make_unique<TInhibitor>(FManager->inhibit_shortcuts(Surface, Seat), [this](bool Active) {
        if (Active)
            FGrantWait.stop();
    });
    FInhibitorSurface = Surface;
    FGrantWait.start();
#else
    ReportUnlocked();
#endif
}

void WaylandKeyboardLock::LetGo()
{
    FGrantWait.stop();
    FInhibitor.reset();
    FInhibitorSurface = nullptr;
}

void WaylandKeyboardLock::ReportUnlocked()
{
    if (FReported)
        return;
    FReported = true;
    if (FUnlocked)
        QTimer::singleShot(0, this, [this] { FUnlocked(UnlockedText()); });
}
