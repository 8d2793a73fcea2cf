// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// How the program reads INI-style text, line by line: the settings store and the editor's grid
// state files both go through here, so a line means the same to each of them.
//
// "[Name]" (blanks around and inside the brackets allowed) starts a section; "Key=Value" is an
// entry, split at the first "="; a line whose first non-blank character is ";" is a comment.
// A line with an empty key, or with neither "=" nor brackets, is none of these.
struct IniLine
{
    enum class Kind { Blank, Comment, Section, Entry, Other };

    Kind kind = Kind::Other;
    QString name; // a section's name or an entry's key, without blanks around it
    QString value; // an entry's text after the "=", exactly as written: the reader decides
                   // whether blanks around it count
};

IniLine parseIniLine(const QString& line);

// The lines of text without their line ends (LF or CR LF). The line end after the last line
// leaves no empty line behind.
QStringList splitIniLines(const QString& text);
