// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileAssociation.h"
#include "Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    // The old value and whether the variable existed are both taken before overwriting, since an
    // unset variable and an empty one both give an empty qgetenv.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_hadOld(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // An unset variable is unset again rather than left empty.
    ~ScopedEnv()
    {
        if (m_hadOld)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do here.
    const char* m_name;
    QByteArray m_old;
    bool m_hadOld;
};

void writeFile(const QString& name, const QByteArray& bytes)
{
    // Parent folders are created first, so a case can write anywhere under the root.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    // A failing ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readAll(const QString& name)
{
    QFile file(name);
    // An unreadable or missing file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Only files are listed, hidden ones included, so empty folders leave no trace.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(folder.size()));
    files.sort();
    return files;
}

// A user data folder and two system data folders, all empty and temporary.
class FileAssociationTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: the temporary root first, then the paths under it,
    // then the environment pointing XDG_DATA_HOME and XDG_DATA_DIRS at them; destruction restores
    // the environment before the root is deleted.
    FileAssociationTest()
        : m_user(m_root.path() + "/user")
        , m_system1(m_root.path() + "/sys1")
        , m_system2(m_root.path() + "/sys2")
        , m_homeEnv("XDG_DATA_HOME", m_user.toUtf8())
        , m_dirsEnv("XDG_DATA_DIRS", (m_system1 + ":" + m_system2).toUtf8())
    {
        // Only the user folder is made; a system folder exists only once a case writes into it.
        QDir().mkpath(m_user);
    }

    QTemporaryDir m_root;
    QString m_user;
    QString m_system1;
    QString m_system2;
    ScopedEnv m_homeEnv;
    ScopedEnv m_dirsEnv;
};

TEST_F(FileAssociationTest, AnExistingMappingIsLeftAlone)
{
    struct Case
    {
        const char* what;
        QString file;
        QByteArray content;
    };
    // "*.TLO" without the cs flag counts for ".tlo", and a package not yet compiled into globs
    // counts as well.
    const Case cases[] = {
        { "system globs2", "/sys2/mime/globs2", "# comment\n50:text/plain:*.txt\n50:application/x-other:*.TLO\n" },
        { "system globs", "/sys1/mime/globs", "application/x-other:*.tlo\n" },
        { "user globs2", "/user/mime/globs2", "60:application/x-mine:*.tlo:cs\n" },
        { "user package not compiled yet", "/user/mime/packages/mine.xml",
            "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
            "<mime-type type=\"application/x-mine\"><glob pattern=\"*.tlo\"/></mime-type></mime-info>\n" },
    };
    for (const Case& c : cases) {
        // The root is emptied and the user folder remade, so each case sees only its own file.
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_user);
        writeFile(m_root.path() + c.file, c.content);
        const QStringList before = filesUnder(m_root.path());

        EXPECT_TRUE(FileAssociation::isExtensionMapped(".tlo")) << c.what;
        FileAssociation::registerExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
        // Registering must not add, remove or rename any file when a mapping already exists.
        EXPECT_EQ(filesUnder(m_root.path()), before) << c.what;
    }
}

TEST_F(FileAssociationTest, SimilarPatternsDoNotCount)
{
    // None of these patterns covers ".tlo": an extra letter, no "*." prefix, an uppercase pattern
    // marked case-sensitive, and "*.tl" further on.
    writeFile(
        m_system1 + "/mime/globs2", "50:application/x-a:*.tlox\n50:application/x-b:tlo\n50:application/x-c:*.TLO:cs\n");
    writeFile(m_system2 + "/mime/globs", "application/x-d:*.tl\n");
    EXPECT_FALSE(FileAssociation::isExtensionMapped(".tlo"));
}

TEST_F(FileAssociationTest, FreshRegistrationWritesMimePackageAndDesktopEntry)
{
    // A program with an icon file beside it.
    const QString program = m_root.path() + "/My Apps/Tumbalo";
    // The program path holds a space, and an icon file named after the program lies beside it.
    writeFile(program, "#!/bin/sh\n");
    writeFile(program + ".png", "png");

    FileAssociation::registerExtension(".tlo", program, "tlo_auto_file");

    // "tlo_auto_file" gives the file name tlo-auto-file and the MIME type
    // application/x-tlo-auto-file.
    const QByteArray package = readAll(m_user + "/mime/packages/tlo-auto-file.xml");
    EXPECT_TRUE(package.contains("<mime-type type=\"application/x-tlo-auto-file\">")) << package.constData();
    EXPECT_TRUE(package.contains("<glob pattern=\"*.tlo\"/>")) << package.constData();

    const QStringList entry = QString::fromUtf8(readAll(m_user + "/applications/tlo-auto-file.desktop")).split('\n');
    EXPECT_EQ(entry.value(0), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(entry.contains("Type=Application"));
    EXPECT_TRUE(entry.contains("Exec=\"" + program + "\" %f")) << entry.join('\n').toStdString();
    EXPECT_TRUE(entry.contains("Icon=" + program + ".png"));
    EXPECT_TRUE(entry.contains("MimeType=application/x-tlo-auto-file;"));

    // The mapping now exists, compiled or not, so a second start changes nothing.
    EXPECT_TRUE(FileAssociation::isExtensionMapped(".tlo"));
    // The compiled globs2 is expected only where update-mime-database can be found.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(readAll(m_user + "/mime/globs2").contains(":application/x-tlo-auto-file:*.tlo"));
    }
    QFile::remove(m_user + "/applications/tlo-auto-file.desktop");
    FileAssociation::registerExtension(".tlo", program, "tlo_auto_file");
    // The mapping is found this time, so registration writes nothing and the removed entry stays
    // gone.
    EXPECT_FALSE(QFileInfo::exists(m_user + "/applications/tlo-auto-file.desktop"));
}

TEST_F(FileAssociationTest, AnInstalledProgramUsesItsOwnDesktopEntryAndMimePackage)
{
    // The installation's share folder lies outside the data folders the desktop reads here, so
    // only the program's own layout can tell that it is installed.
    const QString prefix = m_root.path() + "/prefix";
    const QString program = prefix + "/bin/tumbalo";
    writeFile(program, "#!/bin/sh\n");
    // The data folder is derived from the program's bin folder through TUMBALO_DATA_FROM_BIN.
    const QString data = QDir(prefix + "/bin/" TUMBALO_DATA_FROM_BIN).absolutePath();
    writeFile(data + "/applications/" TUMBALO_APP_ID ".desktop", "[Desktop Entry]\n");
    writeFile(data + "/mime/packages/" TUMBALO_APP_ID ".xml", "<mime-info/>\n");

    FileAssociation::registerExtension(".tlo", program, "tlo_auto_file");
    // With both the desktop entry and the MIME package found there, nothing is written to the user
    // folder.
    EXPECT_EQ(filesUnder(m_user), QStringList());

    // Without its MIME package it is no complete installation, and the user's copies are made.
    QFile::remove(data + "/mime/packages/" TUMBALO_APP_ID ".xml");
    FileAssociation::registerExtension(".tlo", program, "tlo_auto_file");
    // Once the package is gone, the user's copies are written.
    EXPECT_TRUE(QFileInfo::exists(m_user + "/applications/tlo-auto-file.desktop"));
}

TEST_F(FileAssociationTest, WithoutAnIconFileTheProgramNameIsTheIcon)
{
    FileAssociation::registerExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
    const QStringList entry = QString::fromUtf8(readAll(m_user + "/applications/tlo-auto-file.desktop")).split('\n');
    // The program's file name, without its folder, serves as both icon and name.
    EXPECT_TRUE(entry.contains("Icon=Tumbalo"));
    EXPECT_TRUE(entry.contains("Name=Tumbalo"));
}

TEST_F(FileAssociationTest, ExecLineQuotesTheProgramPath)
{
    struct Case
    {
        QString path;
        QString exec;
    };
    const Case cases[] = {
        { "/opt/tumbalo/Tumbalo", "\"/opt/tumbalo/Tumbalo\" %f" },
        { "/opt/My Apps/Tumbalo", "\"/opt/My Apps/Tumbalo\" %f" },
        // Inside quotes ", `, $ and \ take a backslash, and every backslash is then doubled
        // for the string value; % is doubled.
        { "/a\"b", "\"/a\\\\\"b\" %f" },
        { "/a$b`c", "\"/a\\\\$b\\\\`c\" %f" },
        { "/a\\b", "\"/a\\\\\\\\b\" %f" },
        { "/100%/T", "\"/100%%/T\" %f" },
    };
    // For "/a\b" the backslash gets a backslash inside the quotes, giving two, and each is doubled
    // for the string value, giving four.
    for (const Case& c : cases)
        EXPECT_EQ(FileAssociation::execLine(c.path), c.exec) << c.path.toStdString();
}

TEST_F(FileAssociationTest, FailureNamesTheFileAndStopsThere)
{
    // Regular files where folders must be created (permission bits do not stop root).
    writeFile(m_user + "/mime", "not a folder");
    try {
        FileAssociation::registerExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
        ADD_FAILURE() << "no error";
    } catch (const Error& failure) {
        // The error names the package file, the first file written.
        EXPECT_EQ(failure.text(), "Fail to open " + m_user + "/mime/packages/tlo-auto-file.xml");
    }
    // Registration stops at the failure, before any desktop entry is attempted.
    EXPECT_FALSE(QFileInfo::exists(m_user + "/applications"));

    // Failing at the desktop entry: the package stays, the databases are not refreshed.
    QFile::remove(m_user + "/mime");
    writeFile(m_user + "/applications", "not a folder");
    try {
        FileAssociation::registerExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
        ADD_FAILURE() << "no error";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.text(), "Fail to open " + m_user + "/applications/tlo-auto-file.desktop");
    }
    EXPECT_TRUE(QFileInfo::exists(m_user + "/mime/packages/tlo-auto-file.xml"));
    // No globs2 exists, so the database update did not run.
    EXPECT_FALSE(QFileInfo::exists(m_user + "/mime/globs2"));
}

TEST(FileAssociationFoldersTest, DataFoldersFollowTheEnvironment)
{
    {
        ScopedEnv home("XDG_DATA_HOME", "/data/home");
        // The relative entry is dropped and "/d2/" keeps its trailing slash.
        ScopedEnv dirs("XDG_DATA_DIRS", "/d1:relative:/d2/");
        EXPECT_EQ(FileAssociation::userDataFolder(), QStringLiteral("/data/home"));
        EXPECT_EQ(FileAssociation::systemDataFolders(), (QStringList { "/d1", "/d2/" }));
    }
    {
        // Empty or relative values are not usable; the defaults apply.
        ScopedEnv home("XDG_DATA_HOME", "relative/share");
        ScopedEnv dirs("XDG_DATA_DIRS", "");
        // The default user folder lies under the home folder, and the default system folders are
        // the two listed.
        EXPECT_EQ(FileAssociation::userDataFolder(), QDir::homePath() + "/.local/share");
        EXPECT_EQ(FileAssociation::systemDataFolders(), (QStringList { "/usr/local/share", "/usr/share" }));
    }
    // Underscores become hyphens and the name gets the application/x- prefix.
    EXPECT_EQ(FileAssociation::mimeTypeName("tlo_auto_file"), QStringLiteral("application/x-tlo-auto-file"));
}

} // namespace
