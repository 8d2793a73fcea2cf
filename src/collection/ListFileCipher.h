// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The list file's side of the text cipher: reading and writing the file's bytes, and the one
// cipher combination the list file uses (the mask transform, no chaining, 128-bit key), as
// Base64 text without line breaks. Only class operations; never instantiated.
// Failures are Error: the cipher's own message for broken cipher text, or a message naming
// the file when it cannot be read or written.
class ListFileCipher
{
public:
    ListFileCipher() = delete;

    // The file's bytes, unchanged. Only a regular file is read, and one above maxSize bytes
    // (when maxSize >= 0) is refused before it is read (see readWholeFile).
    static QByteArray loadFileAsText(const QString& fileName, qint64 maxSize = -1);
    // Creates or replaces the file with exactly text. The old file stays whole until the new
    // one is complete, so a failed write never leaves a broken list file.
    static void saveTextToFile(const QByteArray& text, const QString& fileName);

    static QByteArray encryptText(const QByteArray& text);
    static QByteArray decryptText(const QByteArray& text);
};
