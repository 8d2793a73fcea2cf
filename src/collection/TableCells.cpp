// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableCells.h"

#include <algorithm>

namespace {

bool isXmlChar(char16_t c)
{
    // Code units from 0x20 up are allowed except the two noncharacters 0xFFFE and 0xFFFF; below
    // 0x20 only tab, line feed and carriage return are allowed. Surrogates are left to fitText.
    return c >= 0x20 ? (c != 0xFFFE && c != 0xFFFF) : (c == u'\t' || c == u'\n' || c == u'\r');
}

} // namespace

namespace TableCells {

QString fitText(const QString& text, int size)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype length = text.size();
    QString fitted;
    bool copying = false;
    qsizetype i = 0;
    int points = 0;
    // points counts kept code points and stops at size. Nothing is copied until the first dropped
    // unit, when fitted becomes the prefix before it. For example, "a\x01b" with size 5 gives
    // fitted "a" at i=1, then "ab".
    while (i < length && points < size) {
        const char16_t c = units[i];
        qsizetype width = 1;
        bool keep;
        if (QChar::isHighSurrogate(c)) {
            // A high surrogate is kept only with a following low surrogate, as one point of width
            // 2; a lone surrogate of either kind is dropped.
            keep = i + 1 < length && QChar::isLowSurrogate(units[i + 1]);
            width = keep ? 2 : 1;
        } else {
            keep = !QChar::isLowSurrogate(c) && isXmlChar(c);
        }
        if (!keep && !copying) {
            fitted = text.left(i);
            copying = true;
        } else if (keep && copying) {
            fitted.append(reinterpret_cast<const QChar*>(units + i), width);
        }
        i += width;
        if (keep)
            ++points;
    }
    if (copying)
        return fitted;
    // With nothing dropped, the result is text itself when it was read to the end, otherwise the
    // prefix of size points; size 0 gives an empty string for non-empty text.
    return i == length ? text : text.left(i);
}

bool isXmlName(const QString& name)
{
    // The first character must be a letter or underscore. isLetter is Unicode-wide, so non-ASCII
    // letters pass, while a colon or space anywhere fails.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    return std::all_of(
        name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; });
}

} // namespace TableCells
