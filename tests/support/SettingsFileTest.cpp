// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"
#include "CommandLineArgs.h"
#include "Error.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A settings file "Tumbalo.ini" in a fresh folder and its store; the previous command line
// comes back afterwards.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with a command line of just "/prog/Tumbalo". The previous command line
        // is kept here and handed back in TearDown, so tests that replace it do not affect later
        // tests.
        m_savedParams = replaceCommandLineArgs(std::make_unique<CommandLineArgs>(QStringList { "/prog/Tumbalo" }));
    }
    // TearDown also runs after a failed test, so the command line is restored either way.
    void TearDown() override { replaceCommandLineArgs(std::move(m_savedParams)); }

    void writeFile(const QByteArray& bytes)
    {
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile file(m_file);
        // A missing file reads as empty bytes, which the tests compare directly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Member order matters: m_dir must exist before m_file reads its path, and m_file before
    // m_store is built from it.
    QTemporaryDir m_dir;
    const QString m_file = m_dir.path() + "/Tumbalo.ini";
    SettingsFile m_store { m_file };
    std::unique_ptr<CommandLineArgs> m_savedParams;
};

TEST_F(SettingsFileTest, FileNameAndSectionAreResolvedInOrder)
{
    struct Case
    {
        QString global;
        QStringList commandLine;
        QString file;
        QString section;
    };
    // A non-empty global name wins. Otherwise an IniFileName argument, matched without regard to
    // case and with or without the leading "/", gives the file, and an empty value falls back to
    // the program path with ".ini" as its extension. The section is the file's name without
    // extension: "C:\\cfg\\my.ini" gives "my" and "/w/a.b.ini" gives "a.b".
    const Case cases[] = {
        { "/w/Temp1/Tumbalo.ini", { "/prog/Tumbalo", "/IniFileName=/cfg/my.ini" }, "/w/Temp1/Tumbalo.ini", "Tumbalo" },
        { "", { "/prog/Tumbalo", "/IniFileName=C:\\cfg\\my.ini" }, "C:\\cfg\\my.ini", "my" },
        { "", { "/prog/Tumbalo", "iniFILEname=relative/set.ini" }, "relative/set.ini", "set" },
        { "", { "/prog/Tumbalo", "/IniFileName=" }, "/prog/Tumbalo.ini", "Tumbalo" },
        { "", { "/prog/Tumbalo" }, "/prog/Tumbalo.ini", "Tumbalo" },
        { "", { "C:\\prog\\Tumbalo.exe" }, "C:\\prog\\Tumbalo.ini", "Tumbalo" },
        { "", { "/opt/x.y/tumbalo" }, "/opt/x.y/tumbalo.ini", "tumbalo" },
        { "/w/a.b.ini", {}, "/w/a.b.ini", "a.b" },
    };
    for (const Case& c : cases) {
        // The row's arguments are put in place before its store is built.
        replaceCommandLineArgs(std::make_unique<CommandLineArgs>(c.commandLine));
        const SettingsFile store(c.global);
        EXPECT_EQ(store.fileName(), c.file) << c.file.toStdString();
        EXPECT_EQ(store.sectionName(), c.section) << c.file.toStdString();
    }
}

TEST_F(SettingsFileTest, MissingFileReadsEmptyAndIsNotCreated)
{
    // A missing file reads as an empty string, not an error, and reading must not create it.
    EXPECT_EQ(m_store.readString("FontSize"), QString());
    EXPECT_FALSE(QFileInfo::exists(m_file));
}

TEST_F(SettingsFileTest, WrittenValuesReadBackAndRewritingAKeyKeepsOneLine)
{
    m_store.writeString("FirstWord", "cat");
    m_store.writeString("FontSize", "160");
    // Keys match without regard to case: "firstword" replaces the "FirstWord" line in place and
    // takes the new spelling. The expected bytes show one line per key, CRLF line ends and UTF-8
    // text.
    m_store.writeString("firstword", "海海");

    EXPECT_EQ(m_store.readString("FIRSTWORD"), QStringLiteral("海海"));
    EXPECT_EQ(m_store.readString("FontSize"), QStringLiteral("160"));
    EXPECT_EQ(m_store.readString("IsFullShow"), QString());
    EXPECT_EQ(fileBytes(), QStringLiteral("[Tumbalo]\r\nfirstword=海海\r\nFontSize=160\r\n").toUtf8());
}

TEST_F(SettingsFileTest, ValuesAreTrimmedAndCutOnReading)
{
    const QString longText(3000, QLatin1Char('x'));
    // A character of two UTF-16 units straddling the limit is dropped whole.
    const QString straddling = QString(SettingsFile::MaxValueLength - 1, QLatin1Char('y')) + QStringLiteral("😀");
    // Spaces around keys and values are trimmed, and an empty or blank value reads as empty.
    writeFile("[Tumbalo]\r\n  FontSize =  160  \r\nEmpty=\r\nBlank=   \r\nLong=" + longText.toUtf8()
        + "\r\nStraddling=" + straddling.toUtf8() + "\r\n");

    EXPECT_EQ(m_store.readString("FontSize"), QStringLiteral("160"));
    EXPECT_EQ(m_store.readString("Empty"), QString());
    EXPECT_EQ(m_store.readString("Blank"), QString());
    // A long value is cut to MaxValueLength characters.
    EXPECT_EQ(m_store.readString("Long"), longText.left(SettingsFile::MaxValueLength));
    EXPECT_EQ(m_store.readString("Straddling"), straddling.left(SettingsFile::MaxValueLength - 1));
}

TEST_F(SettingsFileTest, OtherSectionsAreReadPastAndKept)
{
    // Section names match without regard to case ("[tumbalo]"). Keys in other sections are not
    // seen, and comments, blank lines and other sections survive a write byte for byte.
    const QByteArray before = "; settings\r\n[Other]\r\nFontSize=1\r\n\r\n[tumbalo]\r\nA=1\r\n\r\n[Third]\r\nx=y\r\n";
    writeFile(before);

    EXPECT_EQ(m_store.readString("FontSize"), QString());
    EXPECT_EQ(m_store.readString("x"), QString());
    EXPECT_EQ(m_store.readString("A"), QStringLiteral("1"));

    m_store.writeString("FontSize", "2");
    m_store.writeString("A", "3");
    // A new key goes at the end of its own section, before the blank line that precedes the next
    // section.
    EXPECT_EQ(fileBytes(),
        QByteArray(
            "; settings\r\n[Other]\r\nFontSize=1\r\n\r\n[tumbalo]\r\nA=3\r\nFontSize=2\r\n\r\n[Third]\r\nx=y\r\n"));
}

TEST_F(SettingsFileTest, MissingSectionIsAppended)
{
    // The input uses LF only. A write turns every line into CRLF and appends the missing section
    // at the end.
    writeFile("[Other]\nx=y\n");
    m_store.writeString("IsFullShow", "False");
    EXPECT_EQ(fileBytes(), QByteArray("[Other]\r\nx=y\r\n[Tumbalo]\r\nIsFullShow=False\r\n"));
}

TEST_F(SettingsFileTest, OlderFilesInTheChineseCodePageAreRead)
{
    // The file is written in GB18030 instead of UTF-8, and reading must still return the original
    // characters.
    QStringEncoder encoder("GB18030");
    writeFile(encoder.encode(QStringLiteral("[Tumbalo]\r\nFirstWord=海海\r\nVoiceName=声音\r\n")));

    EXPECT_EQ(m_store.readString("FirstWord"), QStringLiteral("海海"));

    // A write turns the whole file into UTF-8 and keeps the other values.
    m_store.writeString("FontSize", "100");
    EXPECT_EQ(
        fileBytes(), QStringLiteral("[Tumbalo]\r\nFirstWord=海海\r\nVoiceName=声音\r\nFontSize=100\r\n").toUtf8());
}

TEST_F(SettingsFileTest, ALineBreakInAValueCannotMakeANewKey)
{
    // Line breaks in a value become spaces, with "\r\n" counting as one break, so the stored value
    // is "cat FontSize=1 x" and no FontSize key appears.
    m_store.writeString("FirstWord", "cat\r\nFontSize=1\nx");
    EXPECT_EQ(m_store.readString("FontSize"), QString());
    EXPECT_EQ(m_store.readString("FirstWord"), QStringLiteral("cat FontSize=1 x"));
}

TEST_F(SettingsFileTest, UnwritableFileFailsWithItsName)
{
    // A regular file where the settings file's folder should be (permission bits do not stop
    // root), and a folder where the settings file should be.
    QFile blocker(m_dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Two cases: a regular file where the settings file's folder should be, and an existing folder
    // used as the settings file name.
    const QString names[] = { m_dir.path() + "/blocker/Tumbalo.ini", m_dir.path() };
    for (const QString& name : names) {
        // Reassigning m_store points it at the unwritable name for this iteration.
        m_store = SettingsFile(name);
        try {
            m_store.writeString("FontSize", "1");
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const Error& failure) {
            // The error names the exact file that could not be written.
            EXPECT_EQ(failure.text(), "Unable to write to " + name);
        }
        // The failed write leaves no value behind to be read.
        EXPECT_EQ(m_store.readString("FontSize"), QString());
    }
}

TEST_F(SettingsFileTest, KeysThatCannotBeStoredAreProgrammingErrors)
{
    // An empty or blank key, one holding "=", or one holding a line break cannot be stored as one
    // key=value line, so both writing and reading throw AssertionError.
    for (const QString& key : { QString(), QStringLiteral(" "), QStringLiteral("a=b"), QStringLiteral("a\nb") }) {
        EXPECT_THROW(m_store.writeString(key, "1"), AssertionError);
        EXPECT_THROW(m_store.readString(key), AssertionError);
    }
    // None of the refused writes may create the file.
    EXPECT_FALSE(QFileInfo::exists(m_file));
}

} // namespace
