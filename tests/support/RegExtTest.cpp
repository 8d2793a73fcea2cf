// SPDX-License-Identifier: GPL-3.0-or-later
#include "Error.h"
#include "uRegExt.h"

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
    // Stores the old value and whether the variable was set at all, so that on restore an unset
    // variable is unset again and not left set to an empty value.
    ScopedEnv(const char* Name, const QByteArray& Value)
        : FName(Name)
        , FOld(qgetenv(Name))
        , FHadOld(qEnvironmentVariableIsSet(Name))
    {
        qputenv(Name, Value);
    }
    // In RegExtTest members are destroyed in reverse order, so FDirsEnv is restored before
    // FHomeEnv.
    ~ScopedEnv()
    {
        if (FHadOld)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept; every caller passes a string literal, which outlives the object.
    const char* FName;
    QByteArray FOld;
    bool FHadOld;
};

// Missing parent folders are created first, so deep mime and applications paths can be written
// directly. ASSERT_TRUE only leaves this function.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

QByteArray ReadAll(const QString& Name)
{
    QFile File(Name);
    // A missing or unreadable file reads as empty bytes, so the contains() checks below simply
    // fail.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

QStringList FilesUnder(const QString& Folder)
{
    QStringList Files;
    // Hidden files are listed too, so any dot-file a registration writes would show up in the
    // comparison.
    QDirIterator It(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files.append(It.next().mid(Folder.size()));
    Files.sort();
    return Files;
}

// A user data folder and two system data folders, all empty and temporary.
class RegExtTest : public ::testing::Test
{
protected:
    // Members initialize in declaration order: FRoot first, so its path is ready for the three
    // folder strings, then the environment is pointed at them. Only the user folder is created;
    // the system folders stay absent until a test writes into them.
    RegExtTest()
        : FUser(FRoot.path() + "/user")
        , FSystem1(FRoot.path() + "/sys1")
        , FSystem2(FRoot.path() + "/sys2")
        , FHomeEnv("XDG_DATA_HOME", FUser.toUtf8())
        , FDirsEnv("XDG_DATA_DIRS", (FSystem1 + ":" + FSystem2).toUtf8())
    {
        QDir().mkpath(FUser);
    }

    QTemporaryDir FRoot;
    QString FUser;
    QString FSystem1;
    QString FSystem2;
    ScopedEnv FHomeEnv;
    ScopedEnv FDirsEnv;
};

TEST_F(RegExtTest, AnExistingMappingIsLeftAlone)
{
    struct Case
    {
        const char* What;
        QString File;
        QByteArray Content;
    };
    // Each row is one source of an existing "*.tlo" mapping: a system globs2 rule differing only
    // in case and without the "cs" flag, an old-format globs line, a user rule, or a user package
    // XML not yet compiled into globs files.
    const Case Cases[] = {
        { "system globs2", "/sys2/mime/globs2", "# comment\n50:text/plain:*.txt\n50:application/x-other:*.TLO\n" },
        { "system globs", "/sys1/mime/globs", "application/x-other:*.tlo\n" },
        { "user globs2", "/user/mime/globs2", "60:application/x-mine:*.tlo:cs\n" },
        { "user package not compiled yet", "/user/mime/packages/mine.xml",
            "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
            "<mime-type type=\"application/x-mine\"><glob pattern=\"*.tlo\"/></mime-type></mime-info>\n" },
    };
    for (const Case& C : Cases) {
        // Each row starts from an empty tree so no earlier row's file can satisfy it.
        // removeRecursively also removes FRoot's own folder, which the mkpath of FUser recreates.
        QDir(FRoot.path()).removeRecursively();
        QDir().mkpath(FUser);
        WriteFile(FRoot.path() + C.File, C.Content);
        // A snapshot of every file, so the registration below can be shown to write nothing.
        const QStringList Before = FilesUnder(FRoot.path());

        EXPECT_TRUE(TRegExt::IsExtensionMapped(".tlo")) << C.What;
        TRegExt::RegisterExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
        EXPECT_EQ(FilesUnder(FRoot.path()), Before) << C.What;
    }
}

TEST_F(RegExtTest, SimilarPatternsDoNotCount)
{
    // None of these match ".tlo": "*.tlox" and "tlo" are different patterns, and the "cs" flag
    // makes "*.TLO" case-sensitive, so it does not cover lower-case names.
    WriteFile(
        FSystem1 + "/mime/globs2", "50:application/x-a:*.tlox\n50:application/x-b:tlo\n50:application/x-c:*.TLO:cs\n");
    // The old-format "*.tl" line is another near-miss that must not count.
    WriteFile(FSystem2 + "/mime/globs", "application/x-d:*.tl\n");
    EXPECT_FALSE(TRegExt::IsExtensionMapped(".tlo"));
}

TEST_F(RegExtTest, FreshRegistrationWritesMimePackageAndDesktopEntry)
{
    // A program with an icon file beside it.
    const QString Program = FRoot.path() + "/My Apps/Tumbalo";
    // The space in "My Apps" tests quoting in the Exec line.
    WriteFile(Program, "#!/bin/sh\n");
    WriteFile(Program + ".png", "png");

    TRegExt::RegisterExtension(".tlo", Program, "tlo_auto_file");

    // Files are named after the type name with "_" turned into "-": "tlo_auto_file" gives
    // "tlo-auto-file.xml" and the MIME type "application/x-tlo-auto-file".
    const QByteArray Package = ReadAll(FUser + "/mime/packages/tlo-auto-file.xml");
    EXPECT_TRUE(Package.contains("<mime-type type=\"application/x-tlo-auto-file\">")) << Package.constData();
    EXPECT_TRUE(Package.contains("<glob pattern=\"*.tlo\"/>")) << Package.constData();

    // Splitting on '\n' means each entry line must match exactly, with nothing trailing.
    const QStringList Entry = QString::fromUtf8(ReadAll(FUser + "/applications/tlo-auto-file.desktop")).split('\n');
    EXPECT_EQ(Entry.value(0), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(Entry.contains("Type=Application"));
    EXPECT_TRUE(Entry.contains("Exec=\"" + Program + "\" %f")) << Entry.join('\n').toStdString();
    // An existing "<program>.png" becomes the icon, given by its full path.
    EXPECT_TRUE(Entry.contains("Icon=" + Program + ".png"));
    EXPECT_TRUE(Entry.contains("MimeType=application/x-tlo-auto-file;"));

    // The mapping now exists, compiled or not, so a second start changes nothing.
    EXPECT_TRUE(TRegExt::IsExtensionMapped(".tlo"));
    // globs2 only appears when the MIME database tool is installed, so that check depends on it.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(ReadAll(FUser + "/mime/globs2").contains(":application/x-tlo-auto-file:*.tlo"));
    }
    // The desktop entry is removed to show that a second registration writes nothing: the mapping
    // already counts as present, so the entry does not come back.
    QFile::remove(FUser + "/applications/tlo-auto-file.desktop");
    TRegExt::RegisterExtension(".tlo", Program, "tlo_auto_file");
    EXPECT_FALSE(QFileInfo::exists(FUser + "/applications/tlo-auto-file.desktop"));
}

TEST_F(RegExtTest, AnInstalledProgramUsesItsOwnDesktopEntryAndMimePackage)
{
    // The installation's share folder lies outside the data folders the desktop reads here, so
    // only the program's own layout can tell that it is installed.
    const QString Prefix = FRoot.path() + "/prefix";
    const QString Program = Prefix + "/bin/tumbalo";
    WriteFile(Program, "#!/bin/sh\n");
    // The installation's data folder is found relative to the program's bin folder.
    const QString Data = QDir(Prefix + "/bin/" TUMBALO_DATA_FROM_BIN).absolutePath();
    WriteFile(Data + "/applications/" TUMBALO_APP_ID ".desktop", "[Desktop Entry]\n");
    WriteFile(Data + "/mime/packages/" TUMBALO_APP_ID ".xml", "<mime-info/>\n");

    TRegExt::RegisterExtension(".tlo", Program, "tlo_auto_file");
    // With both the desktop entry and the MIME package present in the installation, nothing at all
    // is written under the user's data folder.
    EXPECT_EQ(FilesUnder(FUser), QStringList());

    // Without its MIME package it is no complete installation, and the user's copies are made.
    QFile::remove(Data + "/mime/packages/" TUMBALO_APP_ID ".xml");
    // One missing package file makes the installation incomplete, so the user's desktop entry is
    // written again.
    TRegExt::RegisterExtension(".tlo", Program, "tlo_auto_file");
    EXPECT_TRUE(QFileInfo::exists(FUser + "/applications/tlo-auto-file.desktop"));
}

TEST_F(RegExtTest, WithoutAnIconFileTheProgramNameIsTheIcon)
{
    // No icon file exists beside this path, so the program's base name serves as both the Icon and
    // the Name.
    TRegExt::RegisterExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
    const QStringList Entry = QString::fromUtf8(ReadAll(FUser + "/applications/tlo-auto-file.desktop")).split('\n');
    EXPECT_TRUE(Entry.contains("Icon=Tumbalo"));
    EXPECT_TRUE(Entry.contains("Name=Tumbalo"));
}

TEST_F(RegExtTest, ExecLineQuotesTheProgramPath)
{
    struct Case
    {
        QString Path;
        QString Exec;
    };
    // Worked case: for the path /a"b, quoting gives /a\"b and doubling that backslash gives
    // /a\\"b, so the line reads "/a\\"b" %f. "%" becomes "%%" so it is not taken as a field code
    // like %f.
    const Case Cases[] = {
        { "/opt/tumbalo/Tumbalo", "\"/opt/tumbalo/Tumbalo\" %f" },
        { "/opt/My Apps/Tumbalo", "\"/opt/My Apps/Tumbalo\" %f" },
        // Inside quotes ", `, $ and \ take a backslash, and every backslash is then doubled
        // for the string value; % is doubled.
        { "/a\"b", "\"/a\\\\\"b\" %f" },
        { "/a$b`c", "\"/a\\\\$b\\\\`c\" %f" },
        { "/a\\b", "\"/a\\\\\\\\b\" %f" },
        { "/100%/T", "\"/100%%/T\" %f" },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TRegExt::ExecLine(C.Path), C.Exec) << C.Path.toStdString();
}

TEST_F(RegExtTest, FailureNamesTheFileAndStopsThere)
{
    // Regular files where folders must be created (permission bits do not stop root).
    WriteFile(FUser + "/mime", "not a folder");
    try {
        TRegExt::RegisterExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
        ADD_FAILURE() << "no error";
    } catch (const Error& Failure) {
        EXPECT_EQ(Failure.Text(), "Fail to open " + FUser + "/mime/packages/tlo-auto-file.xml");
    }
    // The applications folder was not created, so registration stopped at the first failure.
    EXPECT_FALSE(QFileInfo::exists(FUser + "/applications"));

    // Failing at the desktop entry: the package stays, the databases are not refreshed.
    QFile::remove(FUser + "/mime");
    // The package can now be written, but the desktop entry cannot.
    WriteFile(FUser + "/applications", "not a folder");
    try {
        TRegExt::RegisterExtension(".tlo", "/opt/tumbalo/Tumbalo", "tlo_auto_file");
        ADD_FAILURE() << "no error";
    } catch (const Error& Failure) {
        EXPECT_EQ(Failure.Text(), "Fail to open " + FUser + "/applications/tlo-auto-file.desktop");
    }
    EXPECT_TRUE(QFileInfo::exists(FUser + "/mime/packages/tlo-auto-file.xml"));
    // No globs2 shows that the MIME database update did not run after the failure.
    EXPECT_FALSE(QFileInfo::exists(FUser + "/mime/globs2"));
}

TEST(RegExtFoldersTest, DataFoldersFollowTheEnvironment)
{
    {
        // An absolute home value is used as given.
        ScopedEnv Home("XDG_DATA_HOME", "/data/home");
        // Absolute entries are kept as written, including the trailing "/" of "/d2/", and the
        // relative entry is dropped.
        ScopedEnv Dirs("XDG_DATA_DIRS", "/d1:relative:/d2/");
        EXPECT_EQ(TRegExt::UserDataFolder(), QStringLiteral("/data/home"));
        EXPECT_EQ(TRegExt::SystemDataFolders(), (QStringList { "/d1", "/d2/" }));
    }
    {
        // Empty or relative values are not usable; the defaults apply.
        ScopedEnv Home("XDG_DATA_HOME", "relative/share");
        // With an empty list and a relative home, both fall back to the defaults the expectations
        // spell out.
        ScopedEnv Dirs("XDG_DATA_DIRS", "");
        EXPECT_EQ(TRegExt::UserDataFolder(), QDir::homePath() + "/.local/share");
        EXPECT_EQ(TRegExt::SystemDataFolders(), (QStringList { "/usr/local/share", "/usr/share" }));
    }
    // The type name gets the "application/x-" prefix, with underscores changed to hyphens.
    EXPECT_EQ(TRegExt::MimeTypeName("tlo_auto_file"), QStringLiteral("application/x-tlo-auto-file"));
}

} // namespace
