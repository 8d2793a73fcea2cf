// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsFile.h"

#include <QSize>
#include <QString>

// The settings a word list carries: "Tumbalo.ini" in its working folder, packed into every
// archive of the list and back out with it. One getter and one setter per key; the key names
// and the texts stored under them live here and nowhere else. Every call reads or writes the
// file at once (see SettingsFile), and a setter writes only its own key, so a list holds just
// the keys something gave it.
class ListSettings
{
public:
    // The settings file's name in the working folder.
    static inline const QString FileName = QStringLiteral("Tumbalo.ini");

    // The settings of a working folder (folder ends in a separator).
    explicit ListSettings(const QString& folder);

    // The store under them, for reading and writing a key's text as it stands.
    const SettingsFile& file() const { return m_file; }

    // "IsFullShow": full screen unless the text is "False" (any letter case); written as
    // "True" or "False".
    bool isFullShow() const;
    void setFullShow(bool value);

    // "FontName": the word's font face, the empty text for none.
    QString fontName() const;
    void setFontName(const QString& value);

    // "FontSize": the word's font size, fallback when it is missing or no number.
    int fontSize(int fallback) const;
    void setFontSize(int value);

    // "AdultKeysNeedCtrl": only "True" (any letter case) switches it on; written as "True" or
    // "False".
    bool adultKeysNeedCtrl() const;
    void setAdultKeysNeedCtrl(bool value);

    // "AutoRunInterval": the automatic run's step in milliseconds, fallback when it is missing
    // or no number.
    int autoRunInterval(int fallback) const;
    void setAutoRunInterval(int value);

    // "MainFormWidth" and "MainFormHeight": the play window's size out of full screen, each
    // side fallback's when it is missing or no number. Written width first.
    QSize windowedSize(QSize fallback) const;
    void setWindowedSize(QSize value);

    // "FirstWord": the word shown first when the list is opened; the empty text for none.
    QString firstWord() const;
    void setFirstWord(const QString& value);

    // "VoiceName": the voice chosen in the editor; the empty text while the voice follows the
    // text.
    QString voiceName() const;
    void setVoiceName(const QString& value);

    // "PracticeFilter": the editor shows only the words still practised; on only for "1",
    // written as "1" or "0".
    bool practiceFilter() const;
    void setPracticeFilter(bool value);

    // "PhotoFilter" and "AutoFilter": the index of the editor's picture and clip filter lists,
    // 0, 1 or 2; anything else stored reads as 0.
    int pictureFilter() const;
    void setPictureFilter(int index);
    int clipFilter() const;
    void setClipFilter(int index);

private:
    SettingsFile m_file;
};
