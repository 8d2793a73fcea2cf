// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusWords.h"

#include <QCoreApplication>

#include <array>

namespace {

struct Status
{
    const char* code;
    const char* word; // the source text of the word; its translation is shown
};

// The codes are what the stored lists keep. Each word is marked for translation in the StatusWords
// context, so shown() finds its translation at run time.
const std::array<Status, 4> Statuses { {
    { "AbleToReadWord", QT_TRANSLATE_NOOP("StatusWords", "能读字") },
    { "FailToReadWord", QT_TRANSLATE_NOOP("StatusWords", "读字失败") },
    { "AbleToReadPic", QT_TRANSLATE_NOOP("StatusWords", "能读图") },
    { "FailToReadPic", QT_TRANSLATE_NOOP("StatusWords", "读图失败") },
} };

QString shown(const Status& status)
{
    return QCoreApplication::translate("StatusWords", status.word);
}

} // namespace

QString statusWord(const QString& stored)
{
    for (const Status& status : Statuses) {
        if (stored.compare(QLatin1String(status.code), Qt::CaseInsensitive) == 0)
            return shown(status);
    }
    return stored;
}

QString statusCode(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const Status& status : Statuses) {
        // There are three ways to match: the code in any letter case, the untranslated source word
        // exactly, or the translated word in any case. For example, "abletoreadword" gives
        // "AbleToReadWord".
        if (trimmed.compare(QLatin1String(status.code), Qt::CaseInsensitive) == 0
            || trimmed == QString::fromUtf8(status.word) || trimmed.compare(shown(status), Qt::CaseInsensitive) == 0)
            return QLatin1String(status.code);
    }
    // Unmatched text comes back as typed, surrounding blanks included.
    return text;
}

QStringList statusWords()
{
    QStringList words;
    for (const Status& status : Statuses)
        words.append(shown(status));
    return words;
}
