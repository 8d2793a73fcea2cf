// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListSettings.h"

namespace {

// The key texts as they stand in the file; several differ from the getters' names (MainFormWidth,
// PhotoFilter, AutoFilter), and changing any of them makes existing files lose that setting, since
// the old key is then never read.
const QString IsFullShowKey = QStringLiteral("IsFullShow");
const QString FontNameKey = QStringLiteral("FontName");
const QString FontSizeKey = QStringLiteral("FontSize");
const QString AdultKeysNeedCtrlKey = QStringLiteral("AdultKeysNeedCtrl");
const QString AutoRunIntervalKey = QStringLiteral("AutoRunInterval");
const QString WindowedWidthKey = QStringLiteral("MainFormWidth");
const QString WindowedHeightKey = QStringLiteral("MainFormHeight");
const QString FirstWordKey = QStringLiteral("FirstWord");
const QString VoiceNameKey = QStringLiteral("VoiceName");
const QString PracticeFilterKey = QStringLiteral("PracticeFilter");
const QString PictureFilterKey = QStringLiteral("PhotoFilter");
const QString ClipFilterKey = QStringLiteral("AutoFilter");

// Booleans are written as "True" or "False"; the readers compare without letter case, so a
// hand-edited "true" or "FALSE" reads the same.
QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool sameText(const QString& value, const QString& wanted)
{
    return value.compare(wanted, Qt::CaseInsensitive) == 0;
}

// A filter list's index as stored: 0, 1 or 2; anything else is 0 ("全部").
int filterIndex(int stored)
{
    // For example, a stored 3 or -1 both read as 0, as does a missing key or a text that is no
    // number, through the fallback 0.
    return stored >= 0 && stored <= 2 ? stored : 0;
}

} // namespace

ListSettings::ListSettings(const QString& folder)
    : m_file(folder + FileName)
{ }

bool ListSettings::isFullShow() const
{
    // Defaults to on: any text other than "False", such as "0" or "no", counts as full screen.
    return !sameText(m_file.readString(IsFullShowKey), QStringLiteral("False"));
}

void ListSettings::setFullShow(bool value)
{
    m_file.writeString(IsFullShowKey, trueFalse(value));
}

QString ListSettings::fontName() const
{
    return m_file.readString(FontNameKey);
}

void ListSettings::setFontName(const QString& value)
{
    m_file.writeString(FontNameKey, value);
}

int ListSettings::fontSize(int fallback) const
{
    return m_file.readInteger(FontSizeKey, fallback);
}

void ListSettings::setFontSize(int value)
{
    m_file.writeString(FontSizeKey, QString::number(value));
}

bool ListSettings::adultKeysNeedCtrl() const
{
    // The opposite default to isFullShow: only "True" switches it on, so any other text leaves it
    // off.
    return sameText(m_file.readString(AdultKeysNeedCtrlKey), QStringLiteral("True"));
}

void ListSettings::setAdultKeysNeedCtrl(bool value)
{
    m_file.writeString(AdultKeysNeedCtrlKey, trueFalse(value));
}

int ListSettings::autoRunInterval(int fallback) const
{
    return m_file.readInteger(AutoRunIntervalKey, fallback);
}

void ListSettings::setAutoRunInterval(int value)
{
    m_file.writeString(AutoRunIntervalKey, QString::number(value));
}

QSize ListSettings::windowedSize(QSize fallback) const
{
    // Each side falls back on its own: a file holding only MainFormWidth=800, read with a fallback
    // of 640x480, gives 800x480.
    return { m_file.readInteger(WindowedWidthKey, fallback.width()),
        m_file.readInteger(WindowedHeightKey, fallback.height()) };
}

void ListSettings::setWindowedSize(QSize value)
{
    m_file.writeString(WindowedWidthKey, QString::number(value.width()));
    m_file.writeString(WindowedHeightKey, QString::number(value.height()));
}

QString ListSettings::firstWord() const
{
    return m_file.readString(FirstWordKey);
}

void ListSettings::setFirstWord(const QString& value)
{
    m_file.writeString(FirstWordKey, value);
}

QString ListSettings::voiceName() const
{
    return m_file.readString(VoiceNameKey);
}

void ListSettings::setVoiceName(const QString& value)
{
    m_file.writeString(VoiceNameKey, value);
}

bool ListSettings::practiceFilter() const
{
    // Only the integer 1 is on: 2, 0, or a text that is no number (read as the fallback 0) are all
    // off.
    return m_file.readInteger(PracticeFilterKey, 0) == 1;
}

void ListSettings::setPracticeFilter(bool value)
{
    // Written as "1" or "0", unlike the other booleans' "True" and "False", because the getter
    // reads this key as an integer.
    m_file.writeString(PracticeFilterKey, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int ListSettings::pictureFilter() const
{
    return filterIndex(m_file.readInteger(PictureFilterKey, 0));
}

void ListSettings::setPictureFilter(int index)
{
    // The index is written as given, without a range check; an out-of-range value only becomes 0
    // when pictureFilter reads it back.
    m_file.writeString(PictureFilterKey, QString::number(index));
}

int ListSettings::clipFilter() const
{
    return filterIndex(m_file.readInteger(ClipFilterKey, 0));
}

void ListSettings::setClipFilter(int index)
{
    m_file.writeString(ClipFilterKey, QString::number(index));
}
