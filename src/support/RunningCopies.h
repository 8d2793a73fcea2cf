// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Counts running copies of a program by the file name of their executable, read from /proc.
// The working root is removed at shutdown only when this copy is the last one, so a count
// that cannot be taken gives 0 and keeps the folders.
class RunningCopies
{
public:
    RunningCopies() = delete;

    // Running processes whose executable's file name (without folder) equals exeName without
    // regard to letter case; 0 when /proc cannot be read.
    static int countProcesses(const QString& exeName);

    // True when exactly one running process has this program's executable file name.
    static bool isOnlyInstance();

    // countProcesses over the process folder procFolder instead of /proc.
    static int countProcessesIn(const QString& procFolder, const QString& exeName);
};
