// SPDX-License-Identifier: GPL-3.0-or-later
#include "uStatusWords.h"

#include <QCoreApplication>

#include <array>

namespace {

// Pairs a status code as stored with the source text of its shown word.
struct TStatus
{
    const char* Code;
    const char* Word; // the source text of the word; its translation is shown
};

// QT_TRANSLATE_NOOP only marks the words for translation under the TStatusWords context. Shown
// translates them at each call.
const std::array<TStatus, 4> Statuses { {
    { "AbleToReadWord", QT_TRANSLATE_NOOP("TStatusWords", "能读字") },
    { "FailToReadWord", QT_TRANSLATE_NOOP("TStatusWords", "读字失败") },
    { "AbleToReadPic", QT_TRANSLATE_NOOP("TStatusWords", "能读图") },
    { "FailToReadPic", QT_TRANSLATE_NOOP("TStatusWords", "读图失败") },
} };

QString Shown(const TStatus& Status)
{
    return QCoreApplication::translate("TStatusWords", Status.Word);
}

} // namespace

QString StatusWord(const QString& Stored)
{
    for (const TStatus& Status : Statuses) {
        // Codes match in any case; an unknown stored value comes back unchanged.
        if (Stored.compare(QLatin1String(Status.Code), Qt::CaseInsensitive) == 0)
            return Shown(Status);
    }
    return Stored;
}

QString StatusCode(const QString& Text)
{
    const QString Trimmed = Text.trimmed();
    for (const TStatus& Status : Statuses) {
        // The code in any case, the untranslated source word exactly, or the shown translation in
        // any case all match. Otherwise the untrimmed text comes back as it was.
        if (Trimmed.compare(QLatin1String(Status.Code), Qt::CaseInsensitive) == 0
            || Trimmed == QString::fromUtf8(Status.Word) || Trimmed.compare(Shown(Status), Qt::CaseInsensitive) == 0)
            return QLatin1String(Status.Code);
    }
    return Text;
}

QStringList StatusWords()
{
    QStringList Words;
    for (const TStatus& Status : Statuses)
        Words.append(Shown(Status));
    return Words;
}
