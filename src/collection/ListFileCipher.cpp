// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListFileCipher.h"

#include "FileIO.h"

#include "Error.h"
#include "TextCipher.h"

#include <QFile>

#include <string_view>

namespace {

// Borrows the bytes without copying them, so the view is valid only while bytes lives unchanged,
// here for the single cipher call.
std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The list file's combination: mode 1, chaining 0, key size code 2. The cipher writes straight
// into the result's own storage, so a large list is not copied once more.
QByteArray runListCipher(const QByteArray& text, bool encrypt)
{
    QByteArray result;
    // The cipher asks for room through output: the lambda replaces result with uninitialised
    // storage of that size and hands back its pointer, so the cipher writes straight into the
    // returned array.
    const OutputBuffer output = [&result](std::size_t size) {
        result = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
        return result.data();
    };
    try {
        TextCipher cipher;
        const std::size_t length = encrypt
            ? cipher.encryptString(view(text), TextCipher::Blowfish, TextCipher::EBC, TextCipher::Key128, output)
            : cipher.decryptString(view(text), TextCipher::Blowfish, TextCipher::EBC, TextCipher::Key128, output);
        // The cipher reports how many bytes it actually wrote; truncating to that drops any
        // unwritten tail of the storage it asked for.
        result.truncate(static_cast<qsizetype>(length));
        return result;
    } catch (const CipherError& e) {
        // A cipher failure is rethrown as Error with the cipher's own message, so callers of this
        // class handle a single exception type.
        throw Error(QString::fromUtf8(e.what()));
    }
}

} // namespace

QByteArray ListFileCipher::loadFileAsText(const QString& fileName, qint64 maxSize)
{
    return readWholeFile(fileName, maxSize);
}

void ListFileCipher::saveTextToFile(const QByteArray& text, const QString& fileName)
{
    writeWholeFile(fileName, text);
}

QByteArray ListFileCipher::encryptText(const QByteArray& text)
{
    return runListCipher(text, true);
}

QByteArray ListFileCipher::decryptText(const QByteArray& text)
{
    return runListCipher(text, false);
}
