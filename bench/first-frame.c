// SPDX-License-Identifier: GPL-3.0-or-later
/* first-frame: how long a program takes from its start to the first frame of its window, seen
 * from outside the program, on the X server that shows it.
 *
 *   first-frame [--timeout SECONDS] [--probe X,Y,#RRGGBB] -- PROGRAM [ARGUMENT...]
 *
 * The clock starts just before PROGRAM is started (fork and exec). The X server's damage
 * extension reports every change of the screen's content, the content of child windows
 * included, and the first change inside a top-level window of PROGRAM after it was mapped is its
 * first frame. With --probe, the time until the pixel at X,Y of the screen shows the colour (give
 * or take 8 in each channel) is given as well: the moment a known content (say the first entry's
 * background) is on screen, whatever was drawn before it. PROGRAM is then killed (SIGKILL: so it
 * writes nothing back) and waited for.
 *
 * Prints one line, times in milliseconds:  map=M frame=F [probe=P]
 * Exit status 0 when everything asked for was seen, 1 when PROGRAM ended or the time ran out
 * first (what was seen is still printed, the rest as "-"), 2 for a wrong command line or no X
 * server with the damage extension.
 */
#define _POSIX_C_SOURCE 200809L

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void)
{
    struct timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return Now.tv_sec * 1e3 + Now.tv_nsec / 1e6;
}

static int Usage(void)
{
    fprintf(stderr, "usage: first-frame [--timeout SECONDS] [--probe X,Y,#RRGGBB] -- PROGRAM [ARGUMENT...]\n");
    return 2;
}

/* The process that owns Window by its _NET_WM_PID, or 0 when the window does not say. */
static long WindowPid(xcb_connection_t* Connection, xcb_window_t Window)
{
    static xcb_atom_t PidAtom = XCB_ATOM_NONE;
    if (PidAtom == XCB_ATOM_NONE) {
        xcb_intern_atom_reply_t* Atom
            = xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, 11, "_NET_WM_PID"), NULL);
        if (!Atom)
            return 0;
        PidAtom = Atom->atom;
        free(Atom);
    }
    xcb_get_property_reply_t* Property = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Window, PidAtom, XCB_ATOM_CARDINAL, 0, 1), NULL);
    long Pid = 0;
    if (Property && xcb_get_property_value_length(Property) == 4)
        Pid = *(const unsigned int*)xcb_get_property_value(Property);
    free(Property);
    return Pid;
}

/* The colour of the screen's pixel at X, Y as 0xRRGGBB, or -1 when it cannot be read. */
static long PixelAt(xcb_connection_t* Connection, const xcb_screen_t* Screen, int X, int Y)
{
    xcb_get_image_reply_t* Image = xcb_get_image_reply(Connection,
        xcb_get_image(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Screen->root, (int16_t)X, (int16_t)Y, 1, 1, ~0u), NULL);
    long Color = -1;
    if (Image && Image->depth == 24 && xcb_get_image_data_length(Image) >= 4) {
        /* Depth 24 in 32 bits, in the server's byte order. */
        const unsigned char* Data = xcb_get_image_data(Image);
        if (xcb_get_setup(Connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST)
            Color = ((long)Data[2] << 16) | ((long)Data[1] << 8) | Data[0];
        else
            Color = ((long)Data[1] << 16) | ((long)Data[2] << 8) | Data[3];
    }
    free(Image);
    return Color;
}

/* Whether two colours differ by at most 8 in each channel; never for an unread pixel (-1). */
static int Near(long A, long B)
{
    if (A < 0 || B < 0)
        return 0;
    for (int Shift = 0; Shift < 24; Shift += 8) {
        if (labs(((A >> Shift) & 0xFF) - ((B >> Shift) & 0xFF)) > 8)
            return 0;
    }
    return 1;
}

static void PrintTime(const char* Name, double Ms)
{
    if (Ms < 0)
        printf("%s=-", Name);
    else
        printf("%s=%.1f", Name, Ms);
}

int main(int argc, char** argv)
{
    double TimeoutMs = 60000;
    int ProbeX = -1, ProbeY = -1;
    long ProbeColor = -1;
    int First = 1;
    for (; First < argc && strcmp(argv[First], "--") != 0; ++First) {
        if (strcmp(argv[First], "--timeout") == 0 && First + 1 < argc) {
            TimeoutMs = atof(argv[++First]) * 1e3;
        } else if (strcmp(argv[First], "--probe") == 0 && First + 1 < argc) {
            unsigned Color = 0;
            if (sscanf(argv[++First], "%d,%d,#%6x", &ProbeX, &ProbeY, &Color) != 3 || ProbeX < 0 || ProbeY < 0)
                return Usage();
            ProbeColor = (long)Color;
        } else {
            return Usage();
        }
    }
    if (First + 1 >= argc || TimeoutMs <= 0)
        return Usage();
    char** Program = argv + First + 1;

    int ScreenNumber = 0;
    xcb_connection_t* Connection = xcb_connect(NULL, &ScreenNumber);
    if (xcb_connection_has_error(Connection)) {
        fprintf(stderr, "first-frame: cannot reach the X server (DISPLAY=%s)\n", getenv("DISPLAY"));
        return 2;
    }
    xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int I = 0; I < ScreenNumber; ++I)
        xcb_screen_next(&Screens);
    const xcb_screen_t* Screen = Screens.data;
    const xcb_query_extension_reply_t* Damage = xcb_get_extension_data(Connection, &xcb_damage_id);
    xcb_damage_query_version_reply_t* Version = Damage && Damage->present
        ? xcb_damage_query_version_reply(Connection, xcb_damage_query_version(Connection, 1, 1), NULL)
        : NULL;
    if (!Version) {
        fprintf(stderr, "first-frame: the X server has no damage extension\n");
        return 2;
    }
    free(Version);
    /* Top-level windows as they are mapped and moved, and every change of the screen. */
    const uint32_t Events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(Connection, Screen->root, XCB_CW_EVENT_MASK, &Events);
    const xcb_damage_damage_t Watch = xcb_generate_id(Connection);
    xcb_damage_create(Connection, Watch, Screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), NULL)); /* all of it done */
    const int Fd = xcb_get_file_descriptor(Connection);
    fcntl(Fd, F_SETFD, FD_CLOEXEC);

    const double Start = NowMs();
    const pid_t Child = fork();
    if (Child < 0) {
        perror("first-frame: fork");
        return 2;
    }
    if (Child == 0) {
        execvp(Program[0], Program);
        fprintf(stderr, "first-frame: cannot start %s: %s\n", Program[0], strerror(errno));
        _exit(127);
    }

    double MapMs = -1, FrameMs = -1, ProbeMs = -1;
    xcb_window_t Window = XCB_WINDOW_NONE;
    int WindowX = 0, WindowY = 0, WindowWidth = 0, WindowHeight = 0;
    int Ended = 0;
    while (!Ended && (FrameMs < 0 || (ProbeColor >= 0 && ProbeMs < 0))) {
        const double Left = TimeoutMs - (NowMs() - Start);
        if (Left <= 0)
            break;
        struct pollfd Wait = { Fd, POLLIN, 0 };
        poll(&Wait, 1, Left < 20 ? (int)Left + 1 : 20);
        int Status = 0;
        if (waitpid(Child, &Status, WNOHANG) == Child) {
            fprintf(stderr, "first-frame: %s ended first\n", Program[0]);
            Ended = 1;
        }
        xcb_generic_event_t* Event;
        while ((Event = xcb_poll_for_event(Connection)) != NULL) {
            const double At = NowMs() - Start;
            const int Type = Event->response_type & 0x7F;
            if (Type == XCB_MAP_NOTIFY && Window == XCB_WINDOW_NONE) {
                const xcb_map_notify_event_t* Map = (const xcb_map_notify_event_t*)Event;
                const long Pid = WindowPid(Connection, Map->window);
                if (!Map->override_redirect && (Pid == 0 || Pid == Child)) {
                    xcb_get_geometry_reply_t* Geometry
                        = xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Map->window), NULL);
                    if (Geometry) {
                        Window = Map->window;
                        MapMs = At;
                        WindowX = Geometry->x;
                        WindowY = Geometry->y;
                        WindowWidth = Geometry->width;
                        WindowHeight = Geometry->height;
                        free(Geometry);
                    }
                }
            } else if (Type == XCB_CONFIGURE_NOTIFY && Window != XCB_WINDOW_NONE) {
                const xcb_configure_notify_event_t* Configure = (const xcb_configure_notify_event_t*)Event;
                if (Configure->window == Window) {
                    WindowX = Configure->x;
                    WindowY = Configure->y;
                    WindowWidth = Configure->width;
                    WindowHeight = Configure->height;
                }
            } else if (Type == XCB_UNMAP_NOTIFY && Window != XCB_WINDOW_NONE) {
                if (((const xcb_unmap_notify_event_t*)Event)->window == Window && FrameMs < 0)
                    Window = XCB_WINDOW_NONE; /* mapped again later: that is the window then */
            } else if (Type == Damage->first_event + XCB_DAMAGE_NOTIFY && Window != XCB_WINDOW_NONE) {
                const xcb_damage_notify_event_t* Change = (const xcb_damage_notify_event_t*)Event;
                const xcb_rectangle_t Area = Change->area;
                if (Area.x < WindowX + WindowWidth && WindowX < Area.x + Area.width && Area.y < WindowY + WindowHeight
                    && WindowY < Area.y + Area.height) {
                    if (FrameMs < 0)
                        FrameMs = At;
                    if (ProbeColor >= 0 && ProbeMs < 0 && ProbeX >= Area.x && ProbeX < Area.x + Area.width
                        && ProbeY >= Area.y && ProbeY < Area.y + Area.height
                        && Near(PixelAt(Connection, Screen, ProbeX, ProbeY), ProbeColor))
                        ProbeMs = NowMs() - Start;
                }
            }
            free(Event);
        }
        if (xcb_connection_has_error(Connection)) {
            fprintf(stderr, "first-frame: the X server closed the connection\n");
            break;
        }
    }
    if (!Ended) {
        kill(Child, SIGKILL);
        waitpid(Child, NULL, 0);
    }
    PrintTime("map", MapMs);
    printf(" ");
    PrintTime("frame", FrameMs);
    if (ProbeColor >= 0) {
        printf(" ");
        PrintTime("probe", ProbeMs);
    }
    printf("\n");
    xcb_disconnect(Connection);
    return FrameMs >= 0 && (ProbeColor < 0 || ProbeMs >= 0) ? 0 : 1;
}
