// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListFileCipher.h"
#include "CipherTestUtil.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <functional>

namespace {

QByteArray toBytes(const std::string& s)
{
    // Passing the size keeps zero bytes inside s, which a C-string constructor would cut at the
    // first zero.
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString messageOf(const std::function<void()>& action)
{
    // Only Error is caught, and its text lets tests look for a file name or the cipher's message.
    try {
        action();
    } catch (const Error& e) {
        return e.text();
    }
    return {};
}

TEST(ListFileCipherTest, RoundTripsAnyByteString)
{
    const QByteArray texts[] = {
        QByteArray(),
        QByteArray("a"),
        QByteArray("12345678"),
        QStringLiteral("<DATAPACKET Version=\"2.0\">苹果 apple</DATAPACKET>\r\n").toUtf8(),
        toBytes(randomBytes(1, 1)),
        toBytes(randomBytes(4099, 2)),
        QByteArray(64, '\0'),
        QByteArray(65, '\xFF'),
    };
    // The texts are: empty, one byte, exactly one block, UTF-8 with CR LF, 4099 random bytes, and
    // runs of 64 zero and 65 0xFF bytes.
    for (const QByteArray& text : texts) {
        const QByteArray cipher = ListFileCipher::encryptText(text);
        // Base64 on one line: the list file holds nothing else.
        for (const char c : cipher)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=');
        // Each text gets one block more than its whole blocks. For 4099 bytes that is 513 blocks,
        // 4104 bytes, and (4104 + 2) / 3 * 4 = 5472 characters; 64 zero bytes become 72.
        const qsizetype streamBytes = (text.size() / 8 + 1) * 8;
        EXPECT_EQ(cipher.size(), (streamBytes + 2) / 3 * 4);
        EXPECT_EQ(ListFileCipher::decryptText(cipher), text);
    }
}

TEST(ListFileCipherTest, BrokenCipherTextRaisesTheCipherMessage)
{
    struct Case
    {
        QByteArray text;
        const char* message;
    };
    // Broken inputs: no bytes, three bytes, a line break, '-' from outside the standard alphabet,
    // and 11 characters.
    const Case cases[] = {
        { "", "Invalid file format" },
        { "QUJD", "Invalid file format" },
        { "AAAAAAAAAAA=\r\n", "Invalid Base64 Character" },
        { "AAAAAAAA-AA=", "Invalid Base64 Character" },
        { "AAAAAAAAAAA", "Invalid Base64 Character" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf([&] { ListFileCipher::decryptText(c.text); }), QString::fromUtf8(c.message)) << c.message;

    // A final block counting more bytes than a block holds. The list file's transform xors
    // each block with a mask, so flipping cipher bits flips the same plain bits: 7 becomes 8.
    QByteArray stream = QByteArray::fromBase64(ListFileCipher::encryptText("abcdefg"));
    ASSERT_EQ(stream.size(), 8);
    // The last byte of the one block for "abcdefg" holds the count 7. Xoring with 7 ^ 8 makes it
    // 8, more than the final block can hold.
    stream[7] = char(stream[7] ^ (7 ^ 8));
    EXPECT_EQ(
        messageOf([&] { ListFileCipher::decryptText(stream.toBase64()); }), QStringLiteral("Invalid file format"));
    // A count of 6 is accepted and keeps six bytes, so the count alone decides how much of the
    // final block is text.
    stream[7] = char(stream[7] ^ (8 ^ 6));
    EXPECT_EQ(ListFileCipher::decryptText(stream.toBase64()), QByteArray("abcdef"));
}

TEST(ListFileTest, SavesAndLoadsExactBytesAndReplacesTheFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Tumbalo.lox"));
    // The trailing CR and LF bytes show the file is written and read raw, with no line-ending
    // translation.
    const QByteArray first = toBytes(randomBytes(3000, 5)) + "\r\n\n\r";
    ListFileCipher::saveTextToFile(first, name);
    EXPECT_EQ(ListFileCipher::loadFileAsText(name), first);

    // A shorter text, then an empty one, must leave no tail of the longer earlier bytes.
    ListFileCipher::saveTextToFile("short", name);
    EXPECT_EQ(ListFileCipher::loadFileAsText(name), QByteArray("short"));
    ListFileCipher::saveTextToFile(QByteArray(), name);
    EXPECT_EQ(ListFileCipher::loadFileAsText(name), QByteArray());
    // Nothing left behind from the replacing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("Tumbalo.lox") });
}

TEST(ListFileTest, FailuresNameTheFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.lox"));
    EXPECT_TRUE(messageOf([&] { ListFileCipher::loadFileAsText(missing); }).contains(missing));

    const QString inNoFolder = dir.filePath(QStringLiteral("no-folder/Tumbalo.lox"));
    EXPECT_TRUE(messageOf([&] { ListFileCipher::saveTextToFile("x", inNoFolder); }).contains(inNoFolder));

    // A folder in the file's place stays as it was.
    const QString folder = dir.filePath(QStringLiteral("Tumbalo.lox"));
    // A folder under the file's name makes saving and loading fail, and the folder must survive
    // the failed save.
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(messageOf([&] { ListFileCipher::saveTextToFile("x", folder); }).contains(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(messageOf([&] { ListFileCipher::loadFileAsText(folder); }).contains(folder));
}

TEST(ListFileTest, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Tumbalo.lox"));
    const QByteArray old = ListFileCipher::encryptText("the list as it was");
    ListFileCipher::saveTextToFile(old, name);

    // Files of this process may not grow past 64 KiB for a moment: the new text cannot be
    // written in full. The write then fails with EFBIG instead of a signal.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG rather than ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 1 MiB is sixteen times the 64 KiB limit, so the save cannot finish.
    const QString message = messageOf([&] { ListFileCipher::saveTextToFile(QByteArray(1024 * 1024, 'x'), name); });
    // The limit and signal handler are restored before any check, so the reads below and later
    // tests run without the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(message.contains(name)) << message.toStdString();
    // The old text loads unchanged and only one file remains, so the failed save neither replaced
    // nor left anything.
    EXPECT_EQ(ListFileCipher::loadFileAsText(name), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("Tumbalo.lox") });
}

} // namespace
