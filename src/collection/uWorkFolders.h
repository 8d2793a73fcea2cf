#pragma once

#include <QString>

// The working folders beside the program and the names of new untitled lists. A collection
// lives on a working folder of its own, "Temp" + N under the working root, made fresh before
// the collection is created; two copies of the program running at the same time stay apart
// because each claims the first number whose folder is missing. None of this needs a
// collection.

// The program's folder + "Temp/": the parent of every working folder.
QString WorkRoot();
// The working root + "Temp" + N + "/", N the smallest from 1 whose folder does not exist now.
QString NewWorkDirName();
// Makes the first free working folder, empty (with the working root when it is missing);
// Created tells whether that worked.
QString CreateWorkDir(bool* Created = nullptr);
// Removes the folder Dir with everything in it; links inside are removed, never followed.
// True when the folder is gone or was never there (also for an empty name).
bool DeleteDirectory(const QString& Dir);
// Empties the folder Dir by removing and making it again; true when it exists afterwards.
bool RecreateDirectory(const QString& Dir);
// Removes the working root when this is the only running copy of the program: it then holds
// only folders left behind by runs that ended abnormally.
void CleanWorkRoot();

// The program's folder + "Untitle" + N + ".tlo", N the smallest from 1 whose file is missing.
QString NewUntitledName();
