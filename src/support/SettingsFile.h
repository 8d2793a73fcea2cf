// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The settings store: text values under keys in one section of an INI file, the section being
// named after the file ("Tumbalo" for "Tumbalo.ini"). Every call reads or writes the file and
// lets it go, so nothing is cached and a value written is read back at once, also through
// another store on the same file. Keys are compared without regard to letter case; values come
// back trimmed and at most 2047 characters long. Lines of other sections are kept as they are.
//
// Files are UTF-8 text with CR LF line ends; a file that is not valid UTF-8 is read as
// GB18030 (settings written by older copies). A write replaces the whole file at once, through
// a temporary file beside it, so an interrupted write leaves the old file intact.
class SettingsFile
{
public:
    // The longest value readString gives back.
    static constexpr int MaxValueLength = 2047;

    // The store in the file fileName; without a name, in defaultFileName().
    explicit SettingsFile(const QString& fileName = QString());

    // The file a store without a name of its own uses: the command line's named value
    // "IniFileName", unchanged; else the program's path with its extension replaced by ".ini".
    static QString defaultFileName();

    const QString& fileName() const { return m_fileName; }

    // The settings file's name without folder and extension.
    QString sectionName() const;

    // The value under key; the empty text when the file, the section or the key is missing.
    QString readString(const QString& key) const;

    // The value under key read as a whole number, or fallback when it is missing or is no
    // number (blanks around it aside).
    int readInteger(const QString& key, int fallback) const;

    // Stores value under key, creating the file, the section and the key's line as needed.
    // Line breaks in value become blanks, since a value is one line. Fails with an Error
    // "Unable to write to <file>" when the file cannot be written.
    void writeString(const QString& key, const QString& value) const;

private:
    QString m_fileName;
};
