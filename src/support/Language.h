// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The language of the program's texts, one at a time: "zh" shows the texts as they are written
// (Chinese), "en" shows their English translation. Every other language gets English, which
// more adults read than Chinese.
//
// The choice, in this order: the environment variable TUMBALO_LANG; the adult's choice in the
// editor, kept in the user's own settings (not in a word list, so every list shows the same
// language); the desktop's locale.

// "zh" or "en" for a language or locale name ("zh_CN.UTF-8", "zh-Hant", "en_GB", "de"); the
// empty text for an empty name or "auto", which leave the choice to the next source.
QString languageOfName(const QString& name);

// The desktop's language: the first of the locale's interface languages.
QString desktopLanguage();

// The adult's stored choice: "zh", "en", or the empty text for "follow the desktop".
QString storedLanguage();
// Stores code ("zh", "en", or empty for the desktop's language) for the next start.
void storeLanguage(const QString& code);

// The language the texts show in at this start: "zh" or "en".
QString chosenLanguage();

// Installs the program's translation and Qt's own (dialog buttons, file dialogs) for the
// chosen language into the running application, in place of those it installed before;
// returns that language. Needs the application object. Windows made afterwards show the
// language. A missing Qt translation leaves Qt's texts in English; the program's own
// translations are built in.
QString installTranslations();
// Takes away what installTranslations installed: the texts show as they are written.
void removeTranslations();
