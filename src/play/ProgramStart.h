// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// The program entry: decides whether this start is needed at all, and if so runs the play
// window until it closes. A start with a file that a running copy has open brings that copy
// to the front and ends; every other start opens its own play window. Several copies run side
// by side as long as they have different files open.

// Runs the program with main's arguments and gives its exit code.
int runProgram(int argc, char* argv[]);

// What a start asks for: the program itself, or only its usage or version printed. Only the
// first argument is looked at, so a start file keeps its place.
enum class CommandLineRequest { Start, Help, Version };
CommandLineRequest commandLineRequest(int argc, char* argv[]);

// True when a window can be shown: a display, a Wayland socket or a platform chosen by
// QT_QPA_PLATFORM or -platform.
bool hasDesktopSession(int argc, char* argv[]);

// The text "tumbalo --help" prints, in the language of the translations installed.
QString commandLineUsage();

// The first command-line argument when there is one, otherwise the empty text. Taken from the
// program-wide parameters' raw arguments, since a full path ("/home/u/a.tlo") would read as a
// switch to the parameter parser.
QString startFileArgument();

// True when a running copy has the start file open and was brought to the front, so this start
// must end. No copy is asked when the start file names no existing file.
bool handOffToRunningCopy(const QString& folder);

// Asks every play window of every running copy in folder whether it has fileName open (the
// names compared without regard to ASCII letter case) and stops at the first that has; this
// copy never counts itself. With restore, that copy is restored and brought to the front.
// Gives whether a copy had the file open.
bool findRunningCopy(bool restore, const QString& fileName, const QString& folder);

// Asks the copy with handle in folder to restore itself and bring its last active window (a
// modal help or editor window, else the play window) to the front. handle 0 does nothing.
void activateCopy(std::uint32_t handle, const QString& folder);
