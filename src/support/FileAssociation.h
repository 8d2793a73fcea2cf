// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Makes the desktop open word archives with this program, through the freedesktop shared MIME
// database and a desktop entry in the user's data folder. An existing mapping of the extension,
// whatever program it names, is left alone, so the user's own choice is never overwritten.
class FileAssociation
{
public:
    FileAssociation() = delete;

    // Does nothing for an installed program (see installedDataFolder), whose own desktop entry
    // and MIME package do the work. Otherwise, when no MIME database (the user's or the
    // system's) maps "*<Extension>", writes a MIME package mapping it to the type derived from
    // fileType (see mimeTypeName) and a desktop entry that opens such files with programPath,
    // then refreshes both databases with update-mime-database and update-desktop-database
    // where those tools exist. Fails with an
    // Error "Fail to open <path>" naming the file that could not be written; files written
    // before it stay, and the databases are not refreshed.
    static void registerExtension(const QString& extension, const QString& programPath, const QString& fileType);

    // True when a MIME database in the user's or a system data folder maps "*<Extension>".
    static bool isExtensionMapped(const QString& extension);

    // The MIME type name for fileType: "tlo_auto_file" gives "application/x-tlo-auto-file".
    static QString mimeTypeName(const QString& fileType);

    // XDG_DATA_HOME, or ~/.local/share when it is unset or not an absolute path.
    static QString userDataFolder();

    // The folders of XDG_DATA_DIRS, or /usr/local/share and /usr/share when it is unset.
    static QStringList systemDataFolders();

    // The desktop entry's Exec value: the program path quoted (with the escapes desktop
    // entries need), a blank, and the field code of one file.
    static QString execLine(const QString& programPath);
};
