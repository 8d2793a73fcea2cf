// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniLine.h"

// A line that both starts with "[" and ends with "]" counts as a section before any "=" is looked
// for, so "[a=b]" is the section "a=b".
IniLine parseIniLine(const QString& line)
{
    IniLine result;
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
        result.kind = IniLine::Kind::Blank;
    } else if (trimmed.startsWith(QLatin1Char(';'))) {
        result.kind = IniLine::Kind::Comment;
    } else if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        result.kind = IniLine::Kind::Section;
        result.name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    } else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals >= 0) {
        result.name = line.left(equals).trimmed();
        // An empty key, as in "=x", leaves the kind Other.
        if (!result.name.isEmpty()) {
            result.kind = IniLine::Kind::Entry;
            result.value = line.mid(equals + 1);
        }
    }
    return result;
}

QStringList splitIniLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b", "". The last empty part is dropped, and empty text gives an
    // empty list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}
