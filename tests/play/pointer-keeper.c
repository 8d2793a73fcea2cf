// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps one virtual pointer on a wlroots compositor's seat until it is ended, as the idle
// wtype keeps a keyboard: a headless compositor has no pointer device, so without one its
// clients get no pointer at all and the compositor's own cursor commands (sway's "seat seat0
// cursor set / press") reach nobody. Ends with 1 when the compositor offers no virtual pointers.
// Usage: pointer-keeper (with WAYLAND_DISPLAY set)

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

// The two requests of the virtual pointer protocol that this needs; nothing is ever sent on
// the pointer itself.
static const struct wl_interface VirtualPointer = { "zwlr_virtual_pointer_v1", 1, 0, NULL, 0, NULL };
static const struct wl_interface* CreateTypes[] = { &wl_seat_interface, &VirtualPointer };
static const struct wl_message ManagerRequests[] = {
    { "create_virtual_pointer", "?on", CreateTypes },
    { "destroy", "", NULL },
};
static const struct wl_interface PointerManager = { "zwlr_virtual_pointer_manager_v1", 1, 2, ManagerRequests, 0, NULL };

static struct wl_proxy* Manager;
static struct wl_seat* Seat;

static void Global(void* Data, struct wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version)
{
    (void)Data;
    (void)Version;
    if (strcmp(Interface, PointerManager.name) == 0)
        Manager = wl_registry_bind(Registry, Name, &PointerManager, 1);
    else if (strcmp(Interface, wl_seat_interface.name) == 0 && !Seat)
        Seat = wl_registry_bind(Registry, Name, &wl_seat_interface, 1);
}

static void GlobalRemove(void* Data, struct wl_registry* Registry, uint32_t Name)
{
    (void)Data;
    (void)Registry;
    (void)Name;
}

static const struct wl_registry_listener RegistryListener = { Global, GlobalRemove };

int main(void)
{
    struct wl_display* Display = wl_display_connect(NULL);
    if (!Display) {
        fprintf(stderr, "pointer-keeper: no Wayland display\n");
        return 1;
    }
    struct wl_registry* Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &RegistryListener, NULL);
    wl_display_roundtrip(Display);
    if (!Manager) {
        fprintf(stderr, "pointer-keeper: the compositor offers no virtual pointers\n");
        return 1;
    }
    struct wl_proxy* Pointer = wl_proxy_marshal_constructor(Manager, 0, &VirtualPointer, Seat, NULL);
    (void)Pointer;
    wl_display_roundtrip(Display);
    while (wl_display_dispatch(Display) != -1) { }
    return 0;
}
