// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFontFallback.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

const QString ChineseFallbackFamily = QStringLiteral("Noto Sans CJK SC");

QFont WithChineseFallback(const QFont& Font)
{
    QStringList Families = Font.families();
    if (Families.isEmpty())
        Families.append(Font.family());
    if (Families.contains(ChineseFallbackFamily, Qt::CaseInsensitive))
        return Font;
    // A name the font database does not hold itself ("Sans Serif", a face that is not
    // installed) is matched by the system; that face goes before the fallback, or the fallback
    // would become the face of all the text, with its taller lines.
    if (!QFontDatabase::hasFamily(Families.constFirst())) {
        const QString Matched = QFontInfo(Font).family();
        if (!Matched.isEmpty() && !Families.contains(Matched, Qt::CaseInsensitive))
            Families.insert(1, Matched);
    }
    Families.append(ChineseFallbackFamily);
    QFont Result = Font;
    Result.setFamilies(Families);
    return Result;
}
