// SPDX-License-Identifier: GPL-3.0-or-later
#include "uEncrypt.h"

#include "uFileIO.h"

#include "Error.h"
#include "uKorEncryptLibBO.h"

#include <QFile>

#include <string_view>

namespace {

// Wraps the array's bytes without copying them, so the view is valid only while Bytes lives
// unchanged.
std::string_view View(const QByteArray& Bytes)
{
    return std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}

// The list file's combination: mode 1, chaining 0, key size code 2. The cipher writes straight
// into the result's own storage, so a large list is not copied once more.
QByteArray RunListCipher(const QByteArray& Text, bool Encrypt)
{
    QByteArray Result;
    // The cipher calls Output with the size it needs and writes into the pointer it gets back;
    // each call replaces Result with fresh storage of that size.
    const TOutputBuffer Output = [&Result](std::size_t Size) {
        Result = QByteArray(static_cast<qsizetype>(Size), Qt::Uninitialized);
        return Result.data();
    };
    try {
        TKorEncryptLibBO Cipher;
        const std::size_t Length = Encrypt ? Cipher.EncryptString(View(Text), TKorEncryptLibBO::Blowfish,
                                       TKorEncryptLibBO::EBC, TKorEncryptLibBO::Key128, Output)
                                           : Cipher.DecryptString(View(Text), TKorEncryptLibBO::Blowfish,
                                               TKorEncryptLibBO::EBC, TKorEncryptLibBO::Key128, Output);
        // Keeps only the Length bytes that the cipher reports as its result.
        Result.truncate(static_cast<qsizetype>(Length));
        return Result;
    } catch (const ECipherException& E) {
        // Cipher failures reach callers as the program's Error, carrying the cipher's message read
        // as UTF-8.
        throw Error(QString::fromUtf8(E.what()));
    }
}

} // namespace

QByteArray TFrmEncrypt::LoadFileAsText(const QString& FileName, qint64 MaxSize)
{
    return ReadWholeFile(FileName, MaxSize);
}

void TFrmEncrypt::SaveTextToFile(const QByteArray& Text, const QString& FileName)
{
    WriteWholeFile(FileName, Text);
}

// EncryptText and DecryptText run the same cipher call and differ only in its direction.
QByteArray TFrmEncrypt::EncryptText(const QByteArray& Text)
{
    return RunListCipher(Text, true);
}

QByteArray TFrmEncrypt::DecryptText(const QByteArray& Text)
{
    return RunListCipher(Text, false);
}
