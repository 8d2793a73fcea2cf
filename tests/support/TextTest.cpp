// SPDX-License-Identifier: GPL-3.0-or-later
#include "Text.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Returns the text as UTF-16 bytes in the chosen byte order; the callers put the byte order mark
// in front themselves, so each test decides whether a mark is there.
QByteArray utf16(const QString& text, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return encoder.encode(text);
}

// Returns the text as GB18030 bytes, the encoding decodeText falls back to for anything that is
// not UTF-8.
QByteArray gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

TEST(TextTest, Utf8IsKeptAndEverythingElseIsReadAsGb18030)
{
    // The ASCII part reads the same in UTF-8 and GB18030, so only the Chinese part tells a right
    // decoding from a wrong one.
    const QString chinese = QStringLiteral("FirstWord=海海 猫");
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString expected;
    };
    // The cases run from no bytes at all, through whole texts in each encoding, to sequences cut
    // off at the end; in the UTF-8 case with a byte order mark, the mark is dropped from the
    // result.
    const Case cases[] = {
        { "empty", QByteArray(), QString() },
        { "ascii", QByteArray("abc\r\n"), QStringLiteral("abc\r\n") },
        { "utf-8", chinese.toUtf8(), chinese },
        { "utf-8 with byte order mark", QByteArray("\xEF\xBB\xBF") + chinese.toUtf8(), chinese },
        { "gb18030", gb18030(chinese), chinese },
        // A character outside the old two-byte range, which only GB18030 has.
        { "gb18030 four-byte", gb18030(QStringLiteral("x😀")), QStringLiteral("x😀") },
        // Sequences cut off at the end of the file become replacement characters; the bytes
        // of one that read as characters of their own are kept.
        { "cut lead byte", QByteArray("\x91"), QStringLiteral("\uFFFD") },
        { "cut after a word", gb18030(QStringLiteral("海")) + "\x91", QStringLiteral("海\uFFFD") },
        { "cut four-byte sequence", QByteArray("A\x81\x30"), QStringLiteral("A\uFFFD0") },
        { "cut before the line end", QByteArray("\x81\x30\r\n"), QStringLiteral("\uFFFD0\r\n") },
    };
    // Each failure is labelled with its case's name, so one failing case does not hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(decodeText(c.bytes), c.expected) << c.what;
}

// A word list the adult brings may be UTF-16 behind its mark, as Notepad saves "Unicode"; the
// program's own settings files are not read that way, so their lines stay byte for byte.
TEST(TextTest, TextFilesMayBeUtf16BehindTheirMark)
{
    const QString chinese = QStringLiteral("海海 cat");
    // A mark in either byte order selects UTF-16, and the expected text comes back without the
    // mark.
    EXPECT_EQ(decodeTextFile(QByteArray("\xFF\xFE") + utf16(chinese, true)), chinese);
    EXPECT_EQ(decodeTextFile(QByteArray("\xFE\xFF") + utf16(chinese, false)), chinese);
    // UTF-8 without any mark still reads as before.
    EXPECT_EQ(decodeTextFile(chinese.toUtf8()), chinese);
    // decodeText gives UTF-16 no special treatment, so the same bytes decode to something else;
    // only decodeTextFile looks for the UTF-16 mark.
    EXPECT_NE(decodeText(QByteArray("\xFF\xFE") + utf16(chinese, true)), chinese);
}

TEST(TextTest, Utf8CutOffInsideACharacterIsNotUtf8)
{
    // In UTF-8, 海 takes more than one byte, so dropping the last byte cuts inside that character.
    const QByteArray whole = QStringLiteral("ab海").toUtf8();
    EXPECT_TRUE(isValidUtf8(whole));
    EXPECT_FALSE(isValidUtf8(whole.left(whole.size() - 1)));
    // A lead byte of C0 never starts valid UTF-8, so even two complete bytes are refused.
    EXPECT_FALSE(isValidUtf8(QByteArray("\xC0\xAF")));
}

TEST(TextTest, TextTellsItselfFromPrograms)
{
    // Pseudo-random bytes from a fixed seed of 7, so every run tests the same 4096 bytes.
    QByteArray random(4096, Qt::Uninitialized);
    quint32 state = 7;
    for (char& b : random) {
        state = state * 1103515245u + 12345u;
        // Keeping the top byte of the state avoids its low bits, which repeat quickly in this kind
        // of generator.
        b = char(state >> 24);
    }
    QByteArray randomWithoutNul = random;
    // With every NUL replaced, only the share of control characters can reject this case.
    randomWithoutNul.replace('\0', '\1');
    // An ELF header followed by zero bytes and a short ASCII word.
    const QByteArray program = QByteArray("\x7F"
                                          "ELF\x02\x01\x01",
                                   7)
        + QByteArray(64, '\0') + "main";
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool text;
    };
    // The cases set the limit from both sides: one control character in ten bytes still counts as
    // text, two in ten do not; tab, form feed and 0x1A never count against text, and a single NUL
    // always does.
    const Case cases[] = {
        { "empty", QByteArray(), true },
        { "lines", QByteArray("cat\r\ndog\r\n"), true },
        { "Chinese in GB18030", gb18030(QStringLiteral("海海\r\n猫\r\n")), true },
        { "tabs, form feed, the old end-of-file mark", QByteArray("a\tb\fc\r\n\x1A"), true },
        { "one control character in ten", QByteArray("abcdefghi\x01"), true },
        { "a program", program, false },
        { "one NUL among text", QByteArray("cat\0dog", 7), false },
        { "random bytes", random, false },
        { "random bytes without NUL", randomWithoutNul, false },
        { "mostly control characters", QByteArray("a\x01\x02\x03b\x04"), false },
        { "two control characters in ten", QByteArray("abcdefgh\x01\x02"), false },
    };
    // isPlainText judges the decoded text, so GB18030 Chinese is tested after decoding rather than
    // as raw high bytes.
    for (const Case& c : cases)
        EXPECT_EQ(isPlainText(decodeText(c.bytes)), c.text) << c.what;
}

} // namespace
