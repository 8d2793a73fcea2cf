// SPDX-License-Identifier: GPL-3.0-or-later
#include "Error.h"
#include "uEXEParam.h"
#include "uINIFileForEXE.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A settings file "Tumbalo.ini" in a fresh folder, named by GlobalIniFileName; the previous
// global name and command line come back afterwards.
class INIFileForEXETest : public ::testing::Test
{
protected:
    // Each test starts from a fresh temporary folder, with GlobalIniFileName pointing at
    // Tumbalo.ini inside it and a command line of only "/prog/Tumbalo". Both settings are
    // program-wide, so the previous values are saved first and TearDown puts them back; without
    // that they would leak into later tests.
    void SetUp() override
    {
        FSavedGlobal = GlobalIniFileName;
        // ReplaceExeParams hands back the parameters it replaced, and they are kept in
        // FSavedParams until TearDown.
        FSavedParams = ReplaceExeParams(std::make_unique<TExeParams>(QStringList { "/prog/Tumbalo" }));
        FFile = FDir.path() + "/Tumbalo.ini";
        GlobalIniFileName = FFile;
    }
    void TearDown() override
    {
        GlobalIniFileName = FSavedGlobal;
        ReplaceExeParams(std::move(FSavedParams));
    }

    // A failed ASSERT_TRUE here only leaves this helper, not the calling test. The file is closed
    // when File goes out of scope, so the bytes are on disk before the helper returns.
    void WriteFile(const QByteArray& Bytes)
    {
        QFile File(FFile);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    // A file that cannot be opened reads as an empty array, so a missing file and an empty one
    // compare alike.
    QByteArray FileBytes() const
    {
        QFile File(FFile);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
    QString FFile;
    QString FSavedGlobal;
    std::unique_ptr<TExeParams> FSavedParams;
};

// A set GlobalIniFileName wins over an /IniFileName= argument, as the first case shows. Otherwise
// the argument is used, with or without its slash and in any letter case. An empty argument, or
// none, falls back to the program path with ".ini" added or put in place of its extension. The
// section is the file's base name up to its last dot: "/w/a.b.ini" gives "a.b", while the dot in
// the folder "/opt/x.y" does not count.
TEST_F(INIFileForEXETest, FileNameAndSectionAreResolvedInOrder)
{
    struct Case
    {
        QString Global;
        QStringList CommandLine;
        QString File;
        QString Section;
    };
    const Case Cases[] = {
        { "/w/Temp1/Tumbalo.ini", { "/prog/Tumbalo", "/IniFileName=/cfg/my.ini" }, "/w/Temp1/Tumbalo.ini", "Tumbalo" },
        { "", { "/prog/Tumbalo", "/IniFileName=C:\\cfg\\my.ini" }, "C:\\cfg\\my.ini", "my" },
        { "", { "/prog/Tumbalo", "iniFILEname=relative/set.ini" }, "relative/set.ini", "set" },
        { "", { "/prog/Tumbalo", "/IniFileName=" }, "/prog/Tumbalo.ini", "Tumbalo" },
        { "", { "/prog/Tumbalo" }, "/prog/Tumbalo.ini", "Tumbalo" },
        { "", { "C:\\prog\\Tumbalo.exe" }, "C:\\prog\\Tumbalo.ini", "Tumbalo" },
        { "", { "/opt/x.y/tumbalo" }, "/opt/x.y/tumbalo.ini", "tumbalo" },
        { "/w/a.b.ini", {}, "/w/a.b.ini", "a.b" },
    };
    // Both the global name and the command line are replaced for every case; TearDown restores
    // what SetUp saved.
    for (const Case& C : Cases) {
        GlobalIniFileName = C.Global;
        ReplaceExeParams(std::make_unique<TExeParams>(C.CommandLine));
        EXPECT_EQ(TIniFileForEXE::GetIniFileName(), C.File) << C.File.toStdString();
        EXPECT_EQ(TIniFileForEXE::GetSectionName(), C.Section) << C.File.toStdString();
    }
}

TEST_F(INIFileForEXETest, MissingFileReadsEmptyAndIsNotCreated)
{
    // Reading a missing file yields an empty value and must not create the file.
    EXPECT_EQ(TIniFileForEXE::ReadString("FontSize"), QString());
    EXPECT_FALSE(QFileInfo::exists(FFile));
}

TEST_F(INIFileForEXETest, WrittenValuesReadBackAndRewritingAKeyKeepsOneLine)
{
    // Keys match without regard to case. Writing "firstword" rewrites the "FirstWord" line where
    // it stands, under the newer spelling, so the file keeps one line per key in the order first
    // written, with CRLF line ends, in UTF-8.
    TIniFileForEXE::WriteString("FirstWord", "cat");
    TIniFileForEXE::WriteString("FontSize", "160");
    TIniFileForEXE::WriteString("firstword", "海海");

    EXPECT_EQ(TIniFileForEXE::ReadString("FIRSTWORD"), QStringLiteral("海海"));
    EXPECT_EQ(TIniFileForEXE::ReadString("FontSize"), QStringLiteral("160"));
    // A key never written reads as empty.
    EXPECT_EQ(TIniFileForEXE::ReadString("IsFullShow"), QString());
    EXPECT_EQ(FileBytes(), QStringLiteral("[Tumbalo]\r\nfirstword=海海\r\nFontSize=160\r\n").toUtf8());
}

// Spaces around keys and values are dropped, and a value is cut at MaxValueLength UTF-16 units.
TEST_F(INIFileForEXETest, ValuesAreTrimmedAndCutOnReading)
{
    const QString Long(3000, QLatin1Char('x'));
    // A character of two UTF-16 units straddling the limit is dropped whole.
    const QString Straddling = QString(TIniFileForEXE::MaxValueLength - 1, QLatin1Char('y')) + QStringLiteral("😀");
    WriteFile("[Tumbalo]\r\n  FontSize =  160  \r\nEmpty=\r\nBlank=   \r\nLong=" + Long.toUtf8()
        + "\r\nStraddling=" + Straddling.toUtf8() + "\r\n");

    EXPECT_EQ(TIniFileForEXE::ReadString("FontSize"), QStringLiteral("160"));
    EXPECT_EQ(TIniFileForEXE::ReadString("Empty"), QString());
    EXPECT_EQ(TIniFileForEXE::ReadString("Blank"), QString());
    EXPECT_EQ(TIniFileForEXE::ReadString("Long"), Long.left(TIniFileForEXE::MaxValueLength));
    // Straddling is MaxValueLength - 1 letters plus one emoji of two units, MaxValueLength + 1
    // units in all. A cut at MaxValueLength would split the emoji, so the expected value ends just
    // before it.
    EXPECT_EQ(TIniFileForEXE::ReadString("Straddling"), Straddling.left(TIniFileForEXE::MaxValueLength - 1));
}

// Only the section named like the file counts, and it is matched without regard to case, so
// "[tumbalo]" is the program's section and keys of [Other] and [Third] read as empty.
TEST_F(INIFileForEXETest, OtherSectionsAreReadPastAndKept)
{
    const QByteArray Before = "; settings\r\n[Other]\r\nFontSize=1\r\n\r\n[tumbalo]\r\nA=1\r\n\r\n[Third]\r\nx=y\r\n";
    WriteFile(Before);

    EXPECT_EQ(TIniFileForEXE::ReadString("FontSize"), QString());
    EXPECT_EQ(TIniFileForEXE::ReadString("x"), QString());
    EXPECT_EQ(TIniFileForEXE::ReadString("A"), QStringLiteral("1"));

    TIniFileForEXE::WriteString("FontSize", "2");
    TIniFileForEXE::WriteString("A", "3");
    // Writing keeps the comment, blank lines, other sections and the header's own spelling. A is
    // changed in place, and the new FontSize goes after the section's last entry, before the blank
    // line that separates it from [Third].
    EXPECT_EQ(FileBytes(),
        QByteArray(
            "; settings\r\n[Other]\r\nFontSize=1\r\n\r\n[tumbalo]\r\nA=3\r\nFontSize=2\r\n\r\n[Third]\r\nx=y\r\n"));
}

TEST_F(INIFileForEXETest, MissingSectionIsAppended)
{
    // A file without the program's section gets one appended at its end, and its LF line ends are
    // rewritten as CRLF.
    WriteFile("[Other]\nx=y\n");
    TIniFileForEXE::WriteString("IsFullShow", "False");
    EXPECT_EQ(FileBytes(), QByteArray("[Other]\r\nx=y\r\n[Tumbalo]\r\nIsFullShow=False\r\n"));
}

TEST_F(INIFileForEXETest, OlderFilesInTheChineseCodePageAreRead)
{
    // The settings are written in GB18030 rather than UTF-8, as older files were.
    QStringEncoder Encoder("GB18030");
    WriteFile(Encoder.encode(QStringLiteral("[Tumbalo]\r\nFirstWord=海海\r\nVoiceName=声音\r\n")));

    EXPECT_EQ(TIniFileForEXE::ReadString("FirstWord"), QStringLiteral("海海"));

    // A write turns the whole file into UTF-8 and keeps the other values.
    TIniFileForEXE::WriteString("FontSize", "100");
    EXPECT_EQ(
        FileBytes(), QStringLiteral("[Tumbalo]\r\nFirstWord=海海\r\nVoiceName=声音\r\nFontSize=100\r\n").toUtf8());
}

TEST_F(INIFileForEXETest, ALineBreakInAValueCannotMakeANewKey)
{
    // Each line end in a value, CRLF counting as one and a lone LF as another, becomes a single
    // space. As a result, "FontSize=1" stays part of FirstWord's value and no FontSize key
    // appears.
    TIniFileForEXE::WriteString("FirstWord", "cat\r\nFontSize=1\nx");
    EXPECT_EQ(TIniFileForEXE::ReadString("FontSize"), QString());
    EXPECT_EQ(TIniFileForEXE::ReadString("FirstWord"), QStringLiteral("cat FontSize=1 x"));
}

// Each failed write throws an Error whose text names the file, and reading afterwards still gives
// an empty value.
TEST_F(INIFileForEXETest, UnwritableFileFailsWithItsName)
{
    // A regular file where the settings file's folder should be (permission bits do not stop
    // root), and a folder where the settings file should be.
    QFile Blocker(FDir.path() + "/blocker");
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString Names[] = { FDir.path() + "/blocker/Tumbalo.ini", FDir.path() };
    for (const QString& Name : Names) {
        GlobalIniFileName = Name;
        try {
            TIniFileForEXE::WriteString("FontSize", "1");
            // ADD_FAILURE records the failure and goes on, so the second name is still tried.
            ADD_FAILURE() << "no error for " << Name.toStdString();
        } catch (const Error& Failure) {
            EXPECT_EQ(Failure.Text(), "Unable to write to " + Name);
        }
        EXPECT_EQ(TIniFileForEXE::ReadString("FontSize"), QString());
    }
}

// Keys that are empty, blank, or hold "=" or a line break make both reading and writing throw
// AssertionError. The last check shows that none of these calls created the file.
TEST_F(INIFileForEXETest, KeysThatCannotBeStoredAreProgrammingErrors)
{
    for (const QString& Key : { QString(), QStringLiteral(" "), QStringLiteral("a=b"), QStringLiteral("a\nb") }) {
        EXPECT_THROW(TIniFileForEXE::WriteString(Key, "1"), AssertionError);
        EXPECT_THROW(TIniFileForEXE::ReadString(Key), AssertionError);
    }
    EXPECT_FALSE(QFileInfo::exists(FFile));
}

} // namespace
