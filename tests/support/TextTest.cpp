// SPDX-License-Identifier: GPL-3.0-or-later
#include "uText.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

QByteArray Utf16(const QString& Text, bool LittleEndian)
{
    QStringEncoder Encoder(LittleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return Encoder.encode(Text);
}

QByteArray Gb18030(const QString& Text)
{
    QStringEncoder Encoder("GB18030");
    return Encoder.encode(Text);
}

TEST(TextTest, Utf8IsKeptAndEverythingElseIsReadAsGb18030)
{
    const QString Chinese = QStringLiteral("FirstWord=海海 猫");
    struct Case
    {
        const char* What;
        QByteArray Bytes;
        QString Expected;
    };
    const Case Cases[] = {
        { "empty", QByteArray(), QString() },
        { "ascii", QByteArray("abc\r\n"), QStringLiteral("abc\r\n") },
        { "utf-8", Chinese.toUtf8(), Chinese },
        { "utf-8 with byte order mark", QByteArray("\xEF\xBB\xBF") + Chinese.toUtf8(), Chinese },
        { "gb18030", Gb18030(Chinese), Chinese },
        // A character outside the old two-byte range, which only GB18030 has.
        { "gb18030 four-byte", Gb18030(QStringLiteral("x😀")), QStringLiteral("x😀") },
        // Sequences cut off at the end of the file become replacement characters; the bytes
        // of one that read as characters of their own are kept.
        { "cut lead byte", QByteArray("\x91"), QStringLiteral("\uFFFD") },
        { "cut after a word", Gb18030(QStringLiteral("海")) + "\x91", QStringLiteral("海\uFFFD") },
        { "cut four-byte sequence", QByteArray("A\x81\x30"), QStringLiteral("A\uFFFD0") },
        { "cut before the line end", QByteArray("\x81\x30\r\n"), QStringLiteral("\uFFFD0\r\n") },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(DecodeText(C.Bytes), C.Expected) << C.What;
}

// A word list the adult brings may be UTF-16 behind its mark, as Notepad saves "Unicode"; the
// program's own settings files are not read that way, so their lines stay byte for byte.
TEST(TextTest, TextFilesMayBeUtf16BehindTheirMark)
{
    const QString Chinese = QStringLiteral("海海 cat");
    EXPECT_EQ(DecodeTextFile(QByteArray("\xFF\xFE") + Utf16(Chinese, true)), Chinese);
    EXPECT_EQ(DecodeTextFile(QByteArray("\xFE\xFF") + Utf16(Chinese, false)), Chinese);
    EXPECT_EQ(DecodeTextFile(Chinese.toUtf8()), Chinese);
    EXPECT_NE(DecodeText(QByteArray("\xFF\xFE") + Utf16(Chinese, true)), Chinese);
}

TEST(TextTest, Utf8CutOffInsideACharacterIsNotUtf8)
{
    const QByteArray Whole = QStringLiteral("ab海").toUtf8();
    EXPECT_TRUE(IsValidUtf8(Whole));
    EXPECT_FALSE(IsValidUtf8(Whole.left(Whole.size() - 1)));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xC0\xAF")));
}

TEST(TextTest, TextTellsItselfFromPrograms)
{
    QByteArray Random(4096, Qt::Uninitialized);
    quint32 State = 7;
    for (char& B : Random) {
        State = State * 1103515245u + 12345u;
        B = char(State >> 24);
    }
    QByteArray RandomWithoutNul = Random;
    RandomWithoutNul.replace('\0', '\1');
    const QByteArray Program = QByteArray("\x7F"
                                          "ELF\x02\x01\x01",
                                   7)
        + QByteArray(64, '\0') + "main";
    struct Case
    {
        const char* What;
        QByteArray Bytes;
        bool Text;
    };
    const Case Cases[] = {
        { "empty", QByteArray(), true },
        { "lines", QByteArray("cat\r\ndog\r\n"), true },
        { "Chinese in GB18030", Gb18030(QStringLiteral("海海\r\n猫\r\n")), true },
        { "tabs, form feed, the old end-of-file mark", QByteArray("a\tb\fc\r\n\x1A"), true },
        { "one control character in ten", QByteArray("abcdefghi\x01"), true },
        { "a program", Program, false },
        { "one NUL among text", QByteArray("cat\0dog", 7), false },
        { "random bytes", Random, false },
        { "random bytes without NUL", RandomWithoutNul, false },
        { "mostly control characters", QByteArray("a\x01\x02\x03b\x04"), false },
        { "two control characters in ten", QByteArray("abcdefgh\x01\x02"), false },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(IsPlainText(DecodeText(C.Bytes)), C.Text) << C.What;
}

} // namespace
