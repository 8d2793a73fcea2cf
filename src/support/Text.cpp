// SPDX-License-Identifier: GPL-3.0-or-later
#include "Text.h"

#include <QStringDecoder>

bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless, so a sequence cut off at the end counts as an error instead of being kept
    // back for a next chunk that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only converts when its result is turned into a QString.
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString decodeTextFile(const QByteArray& bytes)
{
    // Notepad's "Unicode": UTF-16 behind its byte order mark, which no UTF-8 or GB18030 text
    // starts with.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
            QStringDecoder::Flag::Stateless);
        return utf16.decode(bytes.mid(2));
    }
    return decodeText(bytes);
}

QString decodeText(const QByteArray& bytes)
{
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    QStringDecoder chinese("GB18030", QStringDecoder::Flag::Stateless);
    if (chinese.isValid()) {
        // The decoder silently drops a sequence cut off at the very end, and with it bytes
        // that read as characters of their own ("\x81" "0" loses the "0"). Behind a line feed,
        // which no sequence takes in, such an end is replaced like any other broken sequence.
        // Only an end byte that may belong to a sequence needs the line feed (and the copy).
        if (bytes.isEmpty() || static_cast<unsigned char>(bytes.back()) < 0x30)
            return chinese.decode(bytes);
        QString text = chinese.decode(bytes + '\n');
        text.chop(1);
        return text;
    }
    // A Qt built without the Chinese codec: keep what is readable.
    return QString::fromUtf8(bytes);
}

bool isPlainText(const QString& text)
{
    qsizetype strange = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == 0)
            return false;
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r' && c != 0x1A)
                ++strange;
        } else if (c == 0x7F || c == QChar::ReplacementCharacter) {
            ++strange;
        }
    }
    return strange * 10 <= text.size();
}

QString escapeText(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case '\\':
            result += QStringLiteral("\\\\");
            break;
        case '\n':
            result += QStringLiteral("\\n");
            break;
        case '\r':
            result += QStringLiteral("\\r");
            break;
        case '\t':
            result += QStringLiteral("\\t");
            break;
        default:
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
                result += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
            else
                result += ch;
            break;
        }
    }
    return result;
}

bool sameTextAscii(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a.at(i);
        char y = b.at(i);
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
