// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontFallback.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

const QString ChineseFallbackFamily = QStringLiteral("Noto Sans CJK SC");

QFont withChineseFallback(const QFont& font)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families.append(font.family());
    if (families.contains(ChineseFallbackFamily, Qt::CaseInsensitive))
        return font;
    // A name the font database does not hold itself ("Sans Serif", a face that is not
    // installed) is matched by the system; that face goes before the fallback, or the fallback
    // would become the face of all the text, with its taller lines.
    if (!QFontDatabase::hasFamily(families.constFirst())) {
        const QString matched = QFontInfo(font).family();
        if (!matched.isEmpty() && !families.contains(matched, Qt::CaseInsensitive))
            families.insert(1, matched);
    }
    families.append(ChineseFallbackFamily);
    QFont result = font;
    result.setFamilies(families);
    return result;
}
