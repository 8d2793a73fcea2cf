// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolder.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolderTest, HomeVariableWinsAndEndsWithSlash)
{
    TestHome Home;
    EXPECT_EQ(ProgramFolder(), Home.Path());
}

TEST(ProgramFolderTest, MissingHomeFolderIsCreated)
{
    TestHome Home;
    const QString Nested = Home.Path() + QStringLiteral("a/b");
    qputenv("TUMBALO_HOME", Nested.toUtf8());
    EXPECT_EQ(ProgramFolder(), Nested + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(Nested).isDir());
}

TEST(ProgramFolderTest, WithoutHomeVariableTheExecutablesWritableFolderIsUsed)
{
    TestHome Home;
    qunsetenv("TUMBALO_HOME");
    // The test program's own folder is the build folder, which is writable.
    EXPECT_EQ(ProgramFolder(), QFileInfo(ProgramPath()).absolutePath() + QLatin1Char('/'));
}

// A program in <prefix>/bin beside an installation's data folder, as the package lays it out.
class InstalledLayout
{
public:
    explicit InstalledLayout(const QString& Prefix)
        : FPrefix(Prefix)
    {
        QDir().mkpath(Prefix + "/bin");
    }
    void Add(const QString& File)
    {
        QDir().mkpath(QFileInfo(FPrefix + "/" + File).absolutePath());
        QFile Touch(FPrefix + "/" + File);
        ASSERT_TRUE(Touch.open(QIODevice::WriteOnly));
    }
    QString Program() const { return FPrefix + "/bin/tumbalo"; }
    QString Data() const { return QDir(FPrefix + "/bin/" TUMBALO_DATA_FROM_BIN).absolutePath() + "/"; }

private:
    QString FPrefix;
};

TEST(ProgramFolderTest, AnInstalledProgramKeepsItsFilesInTheUsersDataFolder)
{
    TestHome Home;
    qunsetenv("TUMBALO_HOME");
    InstalledLayout Build(Home.Path() + "build");
    EXPECT_EQ(InstalledDataFolder(Build.Program()), QString());
    EXPECT_EQ(ProgramFolderFor(Build.Program()), Home.Path() + "build/bin/");

    // Its bin folder is writable here, as /usr/bin is for root: still no place for lists.
    InstalledLayout Installed(Home.Path() + "usr");
    Installed.Add("share/applications/" TUMBALO_APP_ID ".desktop");
    EXPECT_EQ(InstalledDataFolder(Installed.Program()), QString()) << "a desktop entry alone is no installation";
    Installed.Add("share/mime/packages/" TUMBALO_APP_ID ".xml");
    EXPECT_EQ(InstalledDataFolder(Installed.Program()), Installed.Data());
    const QString UserData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(ProgramFolderFor(Installed.Program()), QDir::cleanPath(UserData) + "/");
    EXPECT_TRUE(QFileInfo(UserData).isDir());
}

} // namespace
