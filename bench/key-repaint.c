// SPDX-License-Identifier: GPL-3.0-or-later
/* key-repaint: how long a program's window takes from a key to its first repaint, seen from
 * outside the program, on the X server that shows it.
 *
 *   key-repaint [--keys N] [--interval SECONDS] [--timeout SECONDS] [--pid PID] WINDOW
 *
 * WINDOW is the program's top-level window (its X id, decimal or 0x hex), which must have the
 * keyboard focus. N times (40 unless given), one every SECONDS (0.2 unless given), a key (the
 * letters a to z in turn) is pressed and released through the XTEST extension; the time from the press to the first
 * change of the screen inside WINDOW that the X server's damage extension reports is that key's
 * time. A key without any change within the timeout (1 s unless given) counts as missed. With
 * --pid, the processor time the program's main thread used in that time (and the time it waited
 * for a core) is read from /proc/PID/schedstat: what the key cost the program, without the
 * stalls of a busy machine.
 *
 * Prints one line per key (key=K ms=T [cpu=C wait=W]) and a summary, times in milliseconds:
 *   keys=N missed=M median=T p90=T p99=T max=T [cpu_median=C cpu_p90=C cpu_p99=C]
 * Exit status 0 when every key was answered, 1 when a key was missed, 2 for a wrong command
 * line or an X server without the damage or XTEST extension.
 */
#define _POSIX_C_SOURCE 200809L

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The keys pressed in turn: space and the letters a to z, each acting the same in the window
 * (a key repeated alone every 0.2 s makes the X server's keyboard hold it back after a few). */
enum { LetterA = 0x61, Letters = 26 };

static double NowMs(void)
{
    struct timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return Now.tv_sec * 1e3 + Now.tv_nsec / 1e6;
}

static void SleepMs(double Ms)
{
    if (Ms <= 0)
        return;
    struct timespec Wait = { (time_t)(Ms / 1e3), (long)((Ms - (time_t)(Ms / 1e3) * 1e3) * 1e6) };
    nanosleep(&Wait, NULL);
}

static int Usage(void)
{
    fprintf(stderr, "usage: key-repaint [--keys N] [--interval SECONDS] [--timeout SECONDS] [--pid PID] WINDOW\n");
    return 2;
}

/* The main thread's time on a core and its time waiting for one, in milliseconds, from
 * /proc/PID/schedstat; 0 when there is no PID or the file cannot be read. */
static int ReadSchedstat(long Pid, double* Run, double* Wait)
{
    *Run = *Wait = 0;
    if (Pid <= 0)
        return 0;
    char Name[64];
    snprintf(Name, sizeof Name, "/proc/%ld/schedstat", Pid);
    FILE* File = fopen(Name, "r");
    if (!File)
        return 0;
    unsigned long long RunNs = 0, WaitNs = 0;
    const int Read = fscanf(File, "%llu %llu", &RunNs, &WaitNs);
    fclose(File);
    if (Read != 2)
        return 0;
    *Run = RunNs / 1e6;
    *Wait = WaitNs / 1e6;
    return 1;
}

/* The key code that gives Keysym, or 0. */
static xcb_keycode_t KeycodeOf(xcb_connection_t* Connection, xcb_keysym_t Keysym)
{
    const xcb_setup_t* Setup = xcb_get_setup(Connection);
    const int Count = Setup->max_keycode - Setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* Map = xcb_get_keyboard_mapping_reply(
        Connection, xcb_get_keyboard_mapping(Connection, Setup->min_keycode, (uint8_t)Count), NULL);
    if (!Map)
        return 0;
    const xcb_keysym_t* Syms = xcb_get_keyboard_mapping_keysyms(Map);
    xcb_keycode_t Code = 0;
    for (int I = 0; I < Count * Map->keysyms_per_keycode && !Code; ++I) {
        if (Syms[I] == Keysym)
            Code = (xcb_keycode_t)(Setup->min_keycode + I / Map->keysyms_per_keycode);
    }
    free(Map);
    return Code;
}

static int Compare(const void* A, const void* B)
{
    const double X = *(const double*)A, Y = *(const double*)B;
    return X < Y ? -1 : X > Y;
}

/* The value below which Fraction of the sorted Values lie. */
static double Percentile(const double* Values, int Count, double Fraction)
{
    int At = (int)(Fraction * Count);
    if (At >= Count)
        At = Count - 1;
    return Values[At];
}

int main(int argc, char** argv)
{
    int Keys = 40;
    double IntervalMs = 200, TimeoutMs = 1000;
    long Pid = 0;
    unsigned long WindowId = 0;
    for (int I = 1; I < argc; ++I) {
        if (strcmp(argv[I], "--keys") == 0 && I + 1 < argc)
            Keys = atoi(argv[++I]);
        else if (strcmp(argv[I], "--interval") == 0 && I + 1 < argc)
            IntervalMs = atof(argv[++I]) * 1e3;
        else if (strcmp(argv[I], "--timeout") == 0 && I + 1 < argc)
            TimeoutMs = atof(argv[++I]) * 1e3;
        else if (strcmp(argv[I], "--pid") == 0 && I + 1 < argc)
            Pid = atol(argv[++I]);
        else if (argv[I][0] != '-' && WindowId == 0)
            WindowId = strtoul(argv[I], NULL, 0);
        else
            return Usage();
    }
    if (Keys <= 0 || IntervalMs <= 0 || TimeoutMs <= 0 || WindowId == 0)
        return Usage();

    int ScreenNumber = 0;
    xcb_connection_t* Connection = xcb_connect(NULL, &ScreenNumber);
    if (xcb_connection_has_error(Connection)) {
        fprintf(stderr, "key-repaint: cannot reach the X server (DISPLAY=%s)\n", getenv("DISPLAY"));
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
    const xcb_query_extension_reply_t* Test = xcb_get_extension_data(Connection, &xcb_test_id);
    if (!Version || !Test || !Test->present) {
        fprintf(stderr, "key-repaint: the X server lacks the damage or the XTEST extension\n");
        return 2;
    }
    free(Version);
    xcb_keycode_t Codes[Letters];
    int Known = 1;
    for (int I = 0; I < Letters; ++I)
        Known = Known && (Codes[I] = KeycodeOf(Connection, (xcb_keysym_t)(LetterA + I))) != 0;
    xcb_translate_coordinates_reply_t* Place = xcb_translate_coordinates_reply(
        Connection, xcb_translate_coordinates(Connection, (xcb_window_t)WindowId, Screen->root, 0, 0), NULL);
    xcb_get_geometry_reply_t* Geometry
        = xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, (xcb_window_t)WindowId), NULL);
    if (!Known || !Place || !Geometry) {
        fprintf(stderr, "key-repaint: no window 0x%lx or no letter keys\n", WindowId);
        return 2;
    }
    const int Left = Place->dst_x, Top = Place->dst_y, Width = Geometry->width, Height = Geometry->height;
    free(Place);
    free(Geometry);
    /* Every change of the screen; only those inside the window count. */
    const xcb_damage_damage_t Watch = xcb_generate_id(Connection);
    xcb_damage_create(Connection, Watch, Screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), NULL)); /* all of it done */
    const int Fd = xcb_get_file_descriptor(Connection);

    double* Ms = calloc((size_t)Keys, sizeof *Ms);
    double* Cpu = calloc((size_t)Keys, sizeof *Cpu);
    int Answered = 0, Measured = 0, Missed = 0;
    double Next = NowMs();
    for (int Key = 0; Key < Keys; ++Key) {
        SleepMs(Next - NowMs());
        Next += IntervalMs;
        /* What came before the key (the former key's later changes) does not count. */
        xcb_generic_event_t* Event;
        while ((Event = xcb_poll_for_event(Connection)) != NULL)
            free(Event);
        double RunBefore, WaitBefore;
        const int HasSched = ReadSchedstat(Pid, &RunBefore, &WaitBefore);
        const xcb_keycode_t Code = Codes[Key % Letters];
        const double Start = NowMs();
        /* A short tap: a key held until the repaint would repeat after the server's delay. */
        xcb_test_fake_input(Connection, XCB_KEY_PRESS, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(Connection, XCB_KEY_RELEASE, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(Connection);
        double Seen = -1;
        while (Seen < 0 && NowMs() - Start < TimeoutMs) {
            struct pollfd Ready = { Fd, POLLIN, 0 };
            poll(&Ready, 1, 5);
            while ((Event = xcb_poll_for_event(Connection)) != NULL) {
                if (Seen < 0 && (Event->response_type & 0x7F) == Damage->first_event + XCB_DAMAGE_NOTIFY) {
                    const xcb_rectangle_t Area = ((const xcb_damage_notify_event_t*)Event)->area;
                    if (Area.x < Left + Width && Left < Area.x + Area.width && Area.y < Top + Height
                        && Top < Area.y + Area.height)
                        Seen = NowMs() - Start;
                }
                free(Event);
            }
            if (xcb_connection_has_error(Connection)) {
                fprintf(stderr, "key-repaint: the X server closed the connection\n");
                return 2;
            }
        }
        double RunAfter, WaitAfter;
        const int HasSchedAfter = HasSched && ReadSchedstat(Pid, &RunAfter, &WaitAfter);
        /* After a slow key the next still comes no sooner than the window's guard against
         * hammering allows (100 ms of quiet); else it would be dropped. */
        if (Next < NowMs() + 150)
            Next = NowMs() + 150;
        if (Seen < 0) {
            ++Missed;
            printf("key=%d ms=-\n", Key + 1);
            continue;
        }
        Ms[Answered++] = Seen;
        printf("key=%d ms=%.2f", Key + 1, Seen);
        if (HasSchedAfter) {
            Cpu[Measured++] = RunAfter - RunBefore;
            printf(" cpu=%.2f wait=%.2f", RunAfter - RunBefore, WaitAfter - WaitBefore);
        }
        printf("\n");
    }
    qsort(Ms, (size_t)Answered, sizeof *Ms, Compare);
    qsort(Cpu, (size_t)Measured, sizeof *Cpu, Compare);
    printf("keys=%d missed=%d", Keys, Missed);
    if (Answered > 0)
        printf(" median=%.2f p90=%.2f p99=%.2f max=%.2f", Percentile(Ms, Answered, 0.5), Percentile(Ms, Answered, 0.9),
            Percentile(Ms, Answered, 0.99), Ms[Answered - 1]);
    if (Measured > 0)
        printf(" cpu_median=%.2f cpu_p90=%.2f cpu_p99=%.2f", Percentile(Cpu, Measured, 0.5),
            Percentile(Cpu, Measured, 0.9), Percentile(Cpu, Measured, 0.99));
    printf("\n");
    free(Ms);
    free(Cpu);
    xcb_disconnect(Connection);
    return Missed == 0 ? 0 : 1;
}
