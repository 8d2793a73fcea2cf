// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every benchmark program shares: its program folder, timing, and its own steps around
// the shared main (BenchMain.cpp), which makes the Qt application object and runs Google
// Benchmark the same way in each program.

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

using Steady = std::chrono::steady_clock;

// Seconds from Start until now on the monotonic clock, for manually timed iterations.
inline double secondsSince(Steady::time_point start)
{
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// The words of a large list as the benchmarks make it, the same in every run: seed starts at
// 12345 and is stepped by each call; entry i is a Chinese word of two characters when i is a
// multiple of four, else two to four English-like syllables.
inline QString largeListWord(std::uint32_t& seed, int i)
{
    static const QString Syllables[] = { QStringLiteral("ba"), QStringLiteral("ne"), QStringLiteral("ran"),
        QStringLiteral("ko"), QStringLiteral("mi"), QStringLiteral("tus"), QStringLiteral("la"), QStringLiteral("do"),
        QStringLiteral("pe"), QStringLiteral("gri") };
    static const QString Chinese = QString::fromUtf8("苹果香蕉葡萄西瓜海豹熊猫");
    seed = seed * 1103515245u + 12345u;
    if (i % 4 == 0)
        return Chinese.mid(static_cast<int>(seed >> 8) % 10, 2);
    QString text;
    for (int s = 0; s < 2 + static_cast<int>(seed >> 28) % 3; ++s)
        text += Syllables[(seed >> (4 * s + 8)) % 10];
    return text;
}

// The program folder of this run ($TUMBALO_HOME, a fresh temporary folder removed at the end),
// ending with "/". The working folders, the log and the settings go there.
QString benchHome();

// A benchmark program's own steps, given once at namespace scope, e.g.
//     const BenchSteps Steps({}, MakeTheList, printTheSummary);
struct BenchSteps
{
    // Before anything else, with the whole command line: an exit code >= 0 ends the program
    // there (the program runs as a child process of itself); -1 goes on.
    std::function<int(int, char**)> early;
    // Once the application object exists, before the benchmarks run; false ends the program
    // with a failure.
    std::function<bool()> setUp;
    // After the run, while the application object still exists: summaries, and windows that
    // must go before it.
    std::function<void()> tearDown;

    BenchSteps(std::function<int(int, char**)> early = {}, std::function<bool()> setUp = {},
        std::function<void()> tearDown = {});
};
