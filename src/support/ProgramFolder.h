// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's folder: where the working root "Temp", "Log.log", the untitled lists and the
// temporary sound files live. In this order: the folder named by TUMBALO_HOME when it is set;
// the executable's own folder when it is writable and the program is not installed (see
// installedDataFolder); the user's application data folder.
// The result is an absolute path that ends with "/". The folder is created when missing.
QString programFolder();

// The program's folder as it would be for a program at program.
QString programFolderFor(const QString& program);

// The program's own full path (argument 0 made absolute, as the system reports it).
QString programPath();

// The data folder ("<prefix>/share/", ending with "/") of the installation programPath belongs
// to, when the program runs installed: its desktop entry and MIME package lie where the
// installation puts them, relative to the program's folder. Empty for a program run from its
// build folder.
QString installedDataFolder(const QString& programPath);
