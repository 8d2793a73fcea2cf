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

// A settings file "Tumbalo.ini" in a fresh folder, named by GlobalIniFileName; the previous
// global name and command line come back afterwards.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedGlobal = GlobalIniFileName;
        m_savedParams = replaceCommandLineArgs(std::make_unique<CommandLineArgs>(QStringList { "/prog/Tumbalo" }));
        m_file = m_dir.path() + "/Tumbalo.ini";
        GlobalIniFileName = m_file;
    }
    void TearDown() override
    {
        GlobalIniFileName = m_savedGlobal;
        replaceCommandLineArgs(std::move(m_savedParams));
    }

    void writeFile(const QByteArray& bytes)
    {
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_file;
    QString m_savedGlobal;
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
        GlobalIniFileName = c.global;
        replaceCommandLineArgs(std::make_unique<CommandLineArgs>(c.commandLine));
        EXPECT_EQ(SettingsFile::getIniFileName(), c.file) << c.file.toStdString();
        EXPECT_EQ(SettingsFile::getSectionName(), c.section) << c.file.toStdString();
    }
}

TEST_F(SettingsFileTest, MissingFileReadsEmptyAndIsNotCreated)
{
    EXPECT_EQ(SettingsFile::readString("FontSize"), QString());
    EXPECT_FALSE(QFileInfo::exists(m_file));
}

TEST_F(SettingsFileTest, WrittenValuesReadBackAndRewritingAKeyKeepsOneLine)
{
    SettingsFile::writeString("FirstWord", "cat");
    SettingsFile::writeString("FontSize", "160");
    SettingsFile::writeString("firstword", "海海");

    EXPECT_EQ(SettingsFile::readString("FIRSTWORD"), QStringLiteral("海海"));
    EXPECT_EQ(SettingsFile::readString("FontSize"), QStringLiteral("160"));
    EXPECT_EQ(SettingsFile::readString("IsFullShow"), QString());
    EXPECT_EQ(fileBytes(), QStringLiteral("[Tumbalo]\r\nfirstword=海海\r\nFontSize=160\r\n").toUtf8());
}

TEST_F(SettingsFileTest, ValuesAreTrimmedAndCutOnReading)
{
    const QString Long(3000, QLatin1Char('x'));
    // A character of two UTF-16 units straddling the limit is dropped whole.
    const QString straddling = QString(SettingsFile::MaxValueLength - 1, QLatin1Char('y')) + QStringLiteral("😀");
    writeFile("[Tumbalo]\r\n  FontSize =  160  \r\nEmpty=\r\nBlank=   \r\nLong=" + Long.toUtf8()
        + "\r\nStraddling=" + straddling.toUtf8() + "\r\n");

    EXPECT_EQ(SettingsFile::readString("FontSize"), QStringLiteral("160"));
    EXPECT_EQ(SettingsFile::readString("Empty"), QString());
    EXPECT_EQ(SettingsFile::readString("Blank"), QString());
    EXPECT_EQ(SettingsFile::readString("Long"), Long.left(SettingsFile::MaxValueLength));
    EXPECT_EQ(SettingsFile::readString("Straddling"), straddling.left(SettingsFile::MaxValueLength - 1));
}

TEST_F(SettingsFileTest, OtherSectionsAreReadPastAndKept)
{
    const QByteArray before = "; settings\r\n[Other]\r\nFontSize=1\r\n\r\n[tumbalo]\r\nA=1\r\n\r\n[Third]\r\nx=y\r\n";
    writeFile(before);

    EXPECT_EQ(SettingsFile::readString("FontSize"), QString());
    EXPECT_EQ(SettingsFile::readString("x"), QString());
    EXPECT_EQ(SettingsFile::readString("A"), QStringLiteral("1"));

    SettingsFile::writeString("FontSize", "2");
    SettingsFile::writeString("A", "3");
    EXPECT_EQ(fileBytes(),
        QByteArray(
            "; settings\r\n[Other]\r\nFontSize=1\r\n\r\n[tumbalo]\r\nA=3\r\nFontSize=2\r\n\r\n[Third]\r\nx=y\r\n"));
}

TEST_F(SettingsFileTest, MissingSectionIsAppended)
{
    writeFile("[Other]\nx=y\n");
    SettingsFile::writeString("IsFullShow", "False");
    EXPECT_EQ(fileBytes(), QByteArray("[Other]\r\nx=y\r\n[Tumbalo]\r\nIsFullShow=False\r\n"));
}

TEST_F(SettingsFileTest, OlderFilesInTheChineseCodePageAreRead)
{
    QStringEncoder encoder("GB18030");
    writeFile(encoder.encode(QStringLiteral("[Tumbalo]\r\nFirstWord=海海\r\nVoiceName=声音\r\n")));

    EXPECT_EQ(SettingsFile::readString("FirstWord"), QStringLiteral("海海"));

    // A write turns the whole file into UTF-8 and keeps the other values.
    SettingsFile::writeString("FontSize", "100");
    EXPECT_EQ(
        fileBytes(), QStringLiteral("[Tumbalo]\r\nFirstWord=海海\r\nVoiceName=声音\r\nFontSize=100\r\n").toUtf8());
}

TEST_F(SettingsFileTest, ALineBreakInAValueCannotMakeANewKey)
{
    SettingsFile::writeString("FirstWord", "cat\r\nFontSize=1\nx");
    EXPECT_EQ(SettingsFile::readString("FontSize"), QString());
    EXPECT_EQ(SettingsFile::readString("FirstWord"), QStringLiteral("cat FontSize=1 x"));
}

TEST_F(SettingsFileTest, UnwritableFileFailsWithItsName)
{
    // A regular file where the settings file's folder should be (permission bits do not stop
    // root), and a folder where the settings file should be.
    QFile blocker(m_dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString names[] = { m_dir.path() + "/blocker/Tumbalo.ini", m_dir.path() };
    for (const QString& name : names) {
        GlobalIniFileName = name;
        try {
            SettingsFile::writeString("FontSize", "1");
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const Error& failure) {
            EXPECT_EQ(failure.text(), "Unable to write to " + name);
        }
        EXPECT_EQ(SettingsFile::readString("FontSize"), QString());
    }
}

TEST_F(SettingsFileTest, KeysThatCannotBeStoredAreProgrammingErrors)
{
    for (const QString& key : { QString(), QStringLiteral(" "), QStringLiteral("a=b"), QStringLiteral("a\nb") }) {
        EXPECT_THROW(SettingsFile::writeString(key, "1"), AssertionError);
        EXPECT_THROW(SettingsFile::readString(key), AssertionError);
    }
    EXPECT_FALSE(QFileInfo::exists(m_file));
}

} // namespace
