// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Turns bytes read from outside the program (settings files, imported text files, pasted
// text) into text. Files written by this program are UTF-8; older word lists were written in
// the Chinese code page, so bytes that are not valid UTF-8 are read as GB18030, its superset.
// A UTF-8 byte order mark at the start is dropped. Never fails: bytes that fit neither
// encoding come back as replacement characters.
QString decodeText(const QByteArray& bytes);

// The same for a text file the adult brings (a word list to import), which may also be UTF-16
// behind its byte order mark, as Notepad saves "Unicode". Not for the program's own settings
// files, whose lines are kept byte for byte.
QString decodeTextFile(const QByteArray& bytes);

// Whether decoded text reads as text at all: it holds no NUL character, and control
// characters (other than tab, line breaks, form feed and the end-of-file mark Ctrl+Z) and
// undecodable bytes make up at most a tenth of it. A program, a picture or random bytes
// fail this; any real word list passes.
bool isPlainText(const QString& text);

// True when bytes are valid UTF-8 as a whole (an empty array is).
bool isValidUtf8(const QByteArray& bytes);

// Text equality without regard to the case of ASCII letters; other characters must match.
bool sameTextAscii(const QByteArray& a, const QByteArray& b);

// One line of text for a line-based file: a backslash becomes \\, line feed, carriage return
// and tab become \n, \r and \t, other control characters \xNN.
QString escapeText(const QString& value);
