// SPDX-License-Identifier: GPL-3.0-or-later
#include "uText.h"

#include <QStringDecoder>

bool IsValidUtf8(const QByteArray& Bytes)
{
    // Stateless, so a sequence cut off at the end counts as an error instead of being kept
    // back for a next chunk that never comes.
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only converts when its result is turned into a QString.
    const QString Text = Decoder.decode(Bytes);
    Q_UNUSED(Text);
    return !Decoder.hasError();
}

QString DecodeTextFile(const QByteArray& Bytes)
{
    // Notepad's "Unicode": UTF-16 behind its byte order mark, which no UTF-8 or GB18030 text
    // starts with.
    if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF")) {
        QStringDecoder Utf16(Bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
            QStringDecoder::Flag::Stateless);
        return Utf16.decode(Bytes.mid(2));
    }
    return DecodeText(Bytes);
}

QString DecodeText(const QByteArray& Bytes)
{
    {
        QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString Text = Utf8.decode(Bytes);
        if (!Utf8.hasError())
            return Text;
    }
    QStringDecoder Chinese("GB18030", QStringDecoder::Flag::Stateless);
    if (Chinese.isValid()) {
        // The decoder silently drops a sequence cut off at the very end, and with it bytes
        // that read as characters of their own ("\x81" "0" loses the "0"). Behind a line feed,
        // which no sequence takes in, such an end is replaced like any other broken sequence.
        // Only an end byte that may belong to a sequence needs the line feed (and the copy).
        if (Bytes.isEmpty() || static_cast<unsigned char>(Bytes.back()) < 0x30)
            return Chinese.decode(Bytes);
        QString Text = Chinese.decode(Bytes + '\n');
        Text.chop(1);
        return Text;
    }
    // A Qt built without the Chinese codec: keep what is readable.
    return QString::fromUtf8(Bytes);
}

bool IsPlainText(const QString& Text)
{
    qsizetype Strange = 0;
    for (const QChar Char : Text) {
        const char16_t C = Char.unicode();
        if (C == 0)
            return false;
        if (C < 0x20) {
            if (C != u'\t' && C != u'\n' && C != u'\v' && C != u'\f' && C != u'\r' && C != 0x1A)
                ++Strange;
        } else if (C == 0x7F || C == QChar::ReplacementCharacter) {
            ++Strange;
        }
    }
    return Strange * 10 <= Text.size();
}

QString EscapeText(const QString& Value)
{
    QString Result;
    Result.reserve(Value.size());
    for (const QChar Char : Value) {
        switch (Char.unicode()) {
        case '\\':
            Result += QStringLiteral("\\\\");
            break;
        case '\n':
            Result += QStringLiteral("\\n");
            break;
        case '\r':
            Result += QStringLiteral("\\r");
            break;
        case '\t':
            Result += QStringLiteral("\\t");
            break;
        default:
            if (Char.unicode() < 0x20 || Char.unicode() == 0x7F)
                Result += QStringLiteral("\\x%1").arg(Char.unicode(), 2, 16, QLatin1Char('0'));
            else
                Result += Char;
            break;
        }
    }
    return Result;
}
