// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathUtils.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PathUtilsTest, RemoveExtAndNameWithoutExt)
{
    // Each row gives an input path, the path with its extension removed, and the bare name without
    // folders or extension; the rows mix "/" and "\" to show that only a dot after the last
    // separator of either kind starts an extension.
    struct Case
    {
        QString path;
        QString withoutExt;
        QString name;
    };
    // Worked case: for "/mixed/dir\\name.tar.gz" only the final ".gz" goes, giving
    // "/mixed/dir\\name.tar" and the name "name.tar". A dot inside a folder name such as "x.y" is
    // left alone, a trailing dot is removed with nothing after it, and a path ending in a
    // separator has an empty name.
    const Case cases[] = {
        { "a.b.ini", "a.b", "a.b" },
        { "C:\\x.y\\file", "C:\\x.y\\file", "file" },
        { "/x.y/file", "/x.y/file", "file" },
        { "C:\\Prog\\Tumbalo.ini", "C:\\Prog\\Tumbalo", "Tumbalo" },
        { "/prog/Tumbalo.ini", "/prog/Tumbalo", "Tumbalo" },
        { "/mixed/dir\\name.tar.gz", "/mixed/dir\\name.tar", "name.tar" },
        { "Tumbalo", "Tumbalo", "Tumbalo" },
        { "trailing.", "trailing", "trailing" },
        { "/folder/", "/folder/", "" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        // The input path is streamed into the failure message so that a failing row can be told
        // apart from the others in the loop.
        EXPECT_EQ(removeExt(c.path), c.withoutExt) << c.path.toStdString();
        EXPECT_EQ(nameWithoutExt(c.path), c.name) << c.path.toStdString();
    }
}

TEST(PathUtilsTest, ParentFolderAndExpandFileName)
{
    // Relative and empty inputs resolve against the process's current folder, so their
    // expectations are computed at run time instead of written out.
    const QString current = QDir::currentPath();
    // The empty-path row expects this parent with exactly one trailing slash, so "/" is added
    // below only when absolutePath does not already end with one, as it does at the root.
    const QString currentParent = QFileInfo(current).absolutePath();
    struct Case
    {
        QString path;
        QString parent;
        QString expanded;
    };
    // The rows show that parentFolder ends with "/", turns "\" into "/" and resolves "." and "..".
    // For "/a/./b/../c" the cleaned path is "/a/c", so the parent is "/a/". At the root ".." stays
    // at "/", so "/../x" expands to "/x" and the parent of "/" is "/" itself.
    const Case cases[] = {
        { "/a/b/c", "/a/b/", "/a/b/c" },
        { "/a/b/c/", "/a/b/", "/a/b/c/" },
        { "/a\\b\\c", "/a/b/", "/a/b/c" },
        { "/a/./b/../c", "/a/", "/a/c" },
        { "/a", "/", "/a" },
        { "/", "/", "/" },
        { "/../x", "/", "/x" },
        { "rel/sub", current + "/rel/", current + "/rel/sub" },
        { "", (currentParent.endsWith('/') ? currentParent : currentParent + "/"), current },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parentFolder(c.path), c.parent) << c.path.toStdString();
        EXPECT_EQ(expandFileName(c.path), c.expanded) << c.path.toStdString();
    }
}

TEST(PathUtilsTest, ForceFolderCreatesTheMissingFoldersOfAPath)
{
    // QTemporaryDir removes its folder and everything made under it when the test ends.
    QTemporaryDir root;
    const QString base = root.path();

    EXPECT_TRUE(forceFolder(base + "/x/y/z"));
    EXPECT_TRUE(QFileInfo(base + "/x/y/z").isDir());
    // A second call on a folder that now exists, written with a trailing separator, must still
    // report success.
    EXPECT_TRUE(forceFolder(base + "/x/y/z/"));

    // "\" separates folders like "/".
    EXPECT_TRUE(forceFolder(base + "\\p\\q"));
    // The request used "\", yet the folders must exist under the "/" form of the path.
    EXPECT_TRUE(QFileInfo(base + "/p/q").isDir());

    // Null and whitespace-only paths are refused instead of being taken as the current folder.
    EXPECT_FALSE(forceFolder(QString()));
    EXPECT_FALSE(forceFolder("   "));
}

TEST(PathUtilsTest, ForceFolderFailsWhereAFileStandsInTheWay)
{
    QTemporaryDir root;
    // An empty regular file is enough; its name is what blocks the folder.
    QFile blocker(root.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Both the path that names the file and a deeper path that would need the file as a folder
    // must fail.
    EXPECT_FALSE(forceFolder(root.path() + "/file"));
    EXPECT_FALSE(forceFolder(root.path() + "/file/sub/deeper"));
    // The failed calls must not have replaced or removed the file.
    EXPECT_TRUE(QFileInfo(root.path() + "/file").isFile());
}

TEST(PathUtilsTest, CheckFileNameReportsUnusableNames)
{
    QTemporaryDir root;
    QFile blocker(root.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Each row is a name that checkFileName must refuse, with the exact text of the Error it
    // throws.
    struct Case
    {
        QString name;
        QString message;
    };
    const QString blocked = root.path() + "/file/sub/Log.log";
    // A whitespace-only name gets the same message as the empty one. The blocked name fails
    // because its folder would have to be created beneath a regular file.
    const Case cases[] = {
        { "", "Empty string is not valid file name." },
        { " \t ", "Empty string is not valid file name." },
        { blocked, "The path of file \"" + blocked + "\" does not exist, and fail to create it." },
    };
    for (const Case& c : cases) {
        try {
            checkFileName(c.name);
            // Reached only when nothing is thrown, so a missing error is reported instead of
            // passing silently.
            ADD_FAILURE() << "no error for \"" << c.name.toStdString() << "\"";
        } catch (const Error& failure) {
            EXPECT_EQ(failure.text(), c.message);
        }
    }
}

TEST(PathUtilsTest, CheckFileNameCreatesTheFolderButNotTheFile)
{
    QTemporaryDir root;
    const QString name = root.path() + "/a/b/Log.log";
    // The name is only checked: the folders in its path are created, but the file itself is not.
    EXPECT_NO_THROW(checkFileName(name));
    EXPECT_TRUE(QFileInfo(root.path() + "/a/b").isDir());
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST(PathUtilsTest, SameFileFollowsLinksAndSeparatorsButNeverMatchesAnEmptyName)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Layout: root/sub/a.tlo exists and root/link is a symbolic link to root/sub, so the same file
    // is reachable by two paths.
    ASSERT_TRUE(QDir(root).mkpath("sub"));
    QFile file(root + "/sub/a.tlo");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(root + "/sub", root + "/link"));

    struct Case
    {
        QString a;
        QString b;
        bool same;
    };
    // Existing files are matched after links are followed, names not yet on disk by their full
    // cleaned path, and case counts ("a.tlo" differs from "A.tlo"). An empty name matches nothing,
    // not even another empty name.
    const Case cases[] = {
        { root + "/sub/a.tlo", root + "/sub/../sub/a.tlo", true },
        { root + "/sub/a.tlo", root + "/link/a.tlo", true }, // both exist: through the link
        { root + "/sub", root + "/sub/", true },
        { root + "/sub", root + "\\sub", true }, // either separator, as everywhere here
        { root + "/sub/new.tlo", root + "/sub/./new.tlo", true }, // not made yet: by its full path
        { root + "/sub/new.tlo", root + "/sub/a.tlo", false },
        { root + "/sub/a.tlo", root + "/sub/A.tlo", false },
        { "", "", false },
        { root + "/sub/a.tlo", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a.toStdString() << " | " << c.b.toStdString();
}

} // namespace
