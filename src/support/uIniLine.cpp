// SPDX-License-Identifier: GPL-3.0-or-later
#include "uIniLine.h"

// Lines are sorted in a fixed order: blank, then ";" comment, then a "[...]" section, then the
// first "=". A line that fits none, or whose name before "=" trims to nothing, keeps the Kind a
// default TIniLine has. For " Key = v " the Name is "Key" and the Value is " v " untrimmed.
// "[a]=b" does not end in "]", so it is an entry named "[a]".
TIniLine ParseIniLine(const QString& Line)
{
    TIniLine Result;
    const QString Trimmed = Line.trimmed();
    if (Trimmed.isEmpty()) {
        Result.Kind = TIniLine::TKind::Blank;
    } else if (Trimmed.startsWith(QLatin1Char(';'))) {
        Result.Kind = TIniLine::TKind::Comment;
    } else if (Trimmed.startsWith(QLatin1Char('[')) && Trimmed.endsWith(QLatin1Char(']'))) {
        Result.Kind = TIniLine::TKind::Section;
        Result.Name = Trimmed.mid(1, Trimmed.size() - 2).trimmed();
    } else if (const qsizetype Equals = Line.indexOf(QLatin1Char('=')); Equals >= 0) {
        Result.Name = Line.left(Equals).trimmed();
        if (!Result.Name.isEmpty()) {
            Result.Kind = TIniLine::TKind::Entry;
            Result.Value = Line.mid(Equals + 1);
        }
    }
    return Result;
}

// For "a\r\nb\r\n" the split gives "a\r", "b\r" and "", and the result is "a" and "b". An empty
// text yields an empty list, not one blank line.
QStringList SplitIniLines(const QString& Text)
{
    QStringList Lines = Text.split(QLatin1Char('\n'));
    // Only the piece after a final line end is dropped, so a file without one keeps its last line.
    if (!Lines.isEmpty() && Lines.back().isEmpty())
        Lines.removeLast();
    for (QString& Line : Lines)
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
    return Lines;
}
