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
    return std::any_of(FInhibitors.begin(), FInhibitors.end(),
        [](const TSurfaceInhibitor& Entry) { return Entry.Inhibitor && Entry.Inhibitor->Active; });
}

void WaylandKeyboardLock::Take()
{
    // Until the compositor grants the play window's inhibitor, the adult may need telling.
    if (Inhibit(PlayWindow()))
        FGrantWait.start();
}

void WaylandKeyboardLock::TakeFor(QWidget* Cover)
{
    Inhibit(Cover);
}

bool WaylandKeyboardLock::Inhibit(QWidget* Window)
{
#ifdef TUMBALO_HAVE_WAYLAND
    if (!Window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    if (!FManager->isActive()) {
        ReportUnlocked(); // the compositor does not offer the protocol
        return false;
    }
    QWindow* Handle = Window->windowHandle();
    QPlatformNativeInterface* Native = QGuiApplication::platformNativeInterface();
    if (!Handle || !Native)
        return false;
    auto* Surface = static_cast<::wl_surface*>(Native->nativeResourceForWindow("surface", Handle));
    auto* Seat = static_cast<::wl_seat*>(Native->nativeResourceForIntegration("wl_seat"));
    if (!Surface || !Seat)
        return false; // not yet on screen: Expose tries again
    const auto Found = std::find_if(FInhibitors.begin(), FInhibitors.end(),
        [Window](const TSurfaceInhibitor& Entry) { return Entry.Window == Window; });
    if (Found != FInhibitors.end() && Found->Surface == Surface)
        return false;
    LetGoOf(Window);
    auto Inhibitor = std::make_unique<TInhibitor>(FManager->inhibit_shortcuts(Surface, Seat), [this](bool Active) {
        if (Active)
            FGrantWait.stop();
    });
    FInhibitors.push_back({ Window, Surface, std::move(Inhibitor) });
    return true;
#else
    (void)Window;
    ReportUnlocked();
    return false;
#endif
}

void WaylandKeyboardLock::LetGo()
{
    FGrantWait.stop();
    FInhibitors.clear();
}

void WaylandKeyboardLock::LetGoOf(QWidget* Window)
{
    if (Window == PlayWindow())
        FGrantWait.stop();
    FInhibitors.erase(std::remove_if(FInhibitors.begin(), FInhibitors.end(),
                          [Window](const TSurfaceInhibitor& Entry) { return Entry.Window == Window; }),
        FInhibitors.end());
}

void WaylandKeyboardLock::ReportUnlocked()
{
    if (FReported)
        return;
    FReported = true;
    if (FUnlocked)
        QTimer::singleShot(0, this, [this] { FUnlocked(UnlockedText()); });
}
