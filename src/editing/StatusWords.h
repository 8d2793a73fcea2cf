// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// An entry's Status field holds one of the codes "AbleToReadWord", "FailToReadWord",
// "AbleToReadPic", "FailToReadPic" (or any text the adult typed, or nothing). The editor shows
// a code as a word of the language the texts show in, and takes such a word back as its code,
// so the stored lists keep the codes whatever language the editor shows.

// The word for a status code (letter case of the code ignored); any other text as it is.
QString statusWord(const QString& stored);

// The code for text: a code, or a status word in Chinese or in the language shown (letter case
// and surrounding blanks ignored); any other text as it is.
QString statusCode(const QString& text);

// The four words, in the order of the codes above.
QStringList statusWords();
