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
    TestHome home;
    // programFolder returns exactly home.path(), so that path already ends in "/"; the next test
    // relies on this when it appends "a/b" directly.
    EXPECT_EQ(programFolder(), home.path());
}

TEST(ProgramFolderTest, MissingHomeFolderIsCreated)
{
    TestHome home;
    // Appending to home.path() gives a nested folder that does not exist yet.
    const QString nested = home.path() + QStringLiteral("a/b");
    qputenv("TUMBALO_HOME", nested.toUtf8());
    // The result gains the trailing "/" that the variable's value lacks, and the missing folders
    // are created.
    EXPECT_EQ(programFolder(), nested + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(nested).isDir());
}

TEST(ProgramFolderTest, WithoutHomeVariableTheExecutablesWritableFolderIsUsed)
{
    TestHome home;
    // With the variable removed, the fallback is the executable's own folder, because it is
    // writable.
    qunsetenv("TUMBALO_HOME");
    // The test program's own folder is the build folder, which is writable.
    EXPECT_EQ(programFolder(), QFileInfo(programPath()).absolutePath() + QLatin1Char('/'));
}

// A program in <prefix>/bin beside an installation's data folder, as the package lays it out.
class InstalledLayout
{
public:
    explicit InstalledLayout(const QString& prefix)
        : m_prefix(prefix)
    {
        // Only bin is created up front; the program file itself is never written, since the layout
        // is judged from folders and data files.
        QDir().mkpath(prefix + "/bin");
    }
    void add(const QString& file)
    {
        // Each missing parent folder is created before the file is opened, so entries deep under
        // share/ can be added in one call.
        QDir().mkpath(QFileInfo(m_prefix + "/" + file).absolutePath());
        QFile touch(m_prefix + "/" + file);
        // ASSERT_TRUE inside this void member only returns from add.
        ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    }
    QString program() const { return m_prefix + "/bin/tumbalo"; }
    // The data folder is reached from bin through a compile-time relative path. absolutePath gives
    // it without "." or ".." parts, so it compares equal to installedDataFolder's result.
    QString data() const { return QDir(m_prefix + "/bin/" TUMBALO_DATA_FROM_BIN).absolutePath() + "/"; }

private:
    QString m_prefix;
};

TEST(ProgramFolderTest, AnInstalledProgramKeepsItsFilesInTheUsersDataFolder)
{
    TestHome home;
    qunsetenv("TUMBALO_HOME");
    InstalledLayout build(home.path() + "build");
    // A prefix holding only bin is not an installation: the result is empty, and the program
    // folder is bin itself.
    EXPECT_EQ(installedDataFolder(build.program()), QString());
    EXPECT_EQ(programFolderFor(build.program()), home.path() + "build/bin/");

    // Its bin folder is writable here, as /usr/bin is for root: still no place for lists.
    InstalledLayout installed(home.path() + "usr");
    installed.add("share/applications/" TUMBALO_APP_ID ".desktop");
    // Both share files are required; the desktop entry alone still gives an empty result.
    EXPECT_EQ(installedDataFolder(installed.program()), QString()) << "a desktop entry alone is no installation";
    installed.add("share/mime/packages/" TUMBALO_APP_ID ".xml");
    EXPECT_EQ(installedDataFolder(installed.program()), installed.data());
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An installed program uses the per-user application data location instead of its bin folder,
    // cleaned and with a trailing "/", and that folder is created.
    EXPECT_EQ(programFolderFor(installed.program()), QDir::cleanPath(userData) + "/");
    EXPECT_TRUE(QFileInfo(userData).isDir());
}

} // namespace
