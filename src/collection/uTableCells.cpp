// SPDX-License-Identifier: GPL-3.0-or-later
#include "uTableCells.h"

#include <algorithm>

namespace {

// Tab, line feed, carriage return and every unit from 0x20 up except 0xFFFE and 0xFFFF; surrogate
// halves never reach a decision here alone, FitText pairs them first.
bool IsXmlChar(char16_t C)
{
    return C >= 0x20 ? (C != 0xFFFE && C != 0xFFFF) : (C == u'\t' || C == u'\n' || C == u'\r');
}

} // namespace

namespace TableCells {

QString FitText(const QString& Text, int Size)
{
    const char16_t* Units = reinterpret_cast<const char16_t*>(Text.utf16());
    const qsizetype Length = Text.size();
    QString Fitted;
    bool Copying = false;
    qsizetype I = 0;
    int Points = 0;
    // Points counts kept code points, and nothing is copied until the first dropped unit. With
    // "a", U+0001, "bc" and Size 2, the control unit starts the copy from "a" and "b" fills the
    // second point, giving "ab".
    while (I < Length && Points < Size) {
        const char16_t C = Units[I];
        qsizetype Width = 1;
        bool Keep;
        if (QChar::isHighSurrogate(C)) {
            // A high surrogate without its low half is dropped as a single unit.
            Keep = I + 1 < Length && QChar::isLowSurrogate(Units[I + 1]);
            Width = Keep ? 2 : 1;
        } else {
            Keep = !QChar::isLowSurrogate(C) && IsXmlChar(C);
        }
        if (!Keep && !Copying) {
            Fitted = Text.left(I);
            Copying = true;
        } else if (Keep && Copying) {
            Fitted.append(reinterpret_cast<const QChar*>(Units + I), Width);
        }
        I += Width;
        if (Keep)
            ++Points;
    }
    if (Copying)
        return Fitted;
    return I == Length ? Text : Text.left(I);
}

bool IsXmlName(const QString& Name)
{
    if (Name.isEmpty() || !(Name[0].isLetter() || Name[0] == u'_'))
        return false;
    return std::all_of(
        Name.begin(), Name.end(), [](QChar C) { return C.isLetterOrNumber() || C == u'_' || C == u'-' || C == u'.'; });
}

} // namespace TableCells
