#include "uFontFallback.h"

#include <QStringList>

const QString ChineseFallbackFamily = QStringLiteral("Noto Sans CJK SC");

QFont WithChineseFallback(const QFont& Font)
{
    QStringList Families = Font.families();
    if (Families.isEmpty())
        Families.append(Font.family());
    if (Families.contains(ChineseFallbackFamily, Qt::CaseInsensitive))
        return Font;
    Families.append(ChineseFallbackFamily);
    QFont Result = Font;
    Result.setFamilies(Families);
    return Result;
}
