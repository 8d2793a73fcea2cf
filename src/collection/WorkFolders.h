// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The working folders beside the program and the names of new untitled lists. A collection
// lives on a working folder of its own, "Temp" + N under the working root, made fresh before
// the collection is created. None of this needs a collection.
//
// Claims: a working folder is claimed by its owner file beside it ("Temp" + N + ".owner" in the
// working root), which the owning process keeps locked for as long as it runs. The owner file
// is locked before it appears under its name, and it appears only when no file has that name
// yet, so of two copies of the program (or of the command-line tool) started together only one
// gets a number; the other goes on to the next. The folder is made after its owner file and
// removed before it, so no working folder of the program is ever without one. The program
// deletes only folders so marked, and those of other processes only once that lock is gone,
// that is once their process has ended (normally or killed). Anything else in the working
// root, such as a user's own "Temp" folder beside a self-built program, is never touched.

// The program's folder + "Temp/": the parent of every working folder.
QString workRoot();
// The working root + "Temp" + N + "/", N the smallest from 1 whose folder does not exist now.
QString newWorkDirName();
// Claims and marks the first free working folder, empty (with the working root when it is
// missing); created tells whether that worked.
QString createWorkDir(bool* created = nullptr);
// Removes the folder dir with everything in it; links inside are removed, never followed.
// A working folder this process claimed loses its owner file too. True when the folder is gone
// or was never there (also for an empty name).
bool deleteDirectory(const QString& dir);
// Empties the folder dir, which stays (and so stays claimed); made when missing. True when it
// exists afterwards.
bool recreateDirectory(const QString& dir);
// Removes the working folders whose owner process has ended (left behind by runs that were
// killed or crashed), and the working root when nothing else is left in it and the program
// made it. Folders of running copies and anything the program did not make stay. Safe to run
// at any time; the program runs it when it starts and when it ends.
void cleanWorkRoot();

// The program's folder + "Untitle" + N + ".tlo", N the smallest from 1 whose file is missing.
QString newUntitledName();
