// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIO.h"

#include "Error.h"
#include "FileFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;

namespace {

QString messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Error& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

// Whatever a name stands for, only a regular file is read: a pipe without a writer would
// wait forever, a device gives data without end, and neither may be waited on or read into
// memory. The refusal names the file.
TEST(FileIOTest, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    struct Case
    {
        const char* title;
        QString name;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "a pipe", root + "pipe", [] {} },
        { "a link to an endless device", root + "zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", root + "zero")); } },
        { "a folder", root + "folder", [&] { ASSERT_TRUE(QDir().mkpath(root + "folder")); } },
    };
    PipeFile pipe(root + "pipe");
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        testCase.make();
        EXPECT_EQ(messageOf([&] { readWholeFile(testCase.name, qint64(1) << 20); }),
            QString("Cannot open the file \"%1\": it is not a regular file").arg(testCase.name));
        EXPECT_EQ(messageOf([&] { readWholeFile(testCase.name); }),
            QString("Cannot open the file \"%1\": it is not a regular file").arg(testCase.name));
    }
}

TEST(FileIOTest, SizeLimitHoldsExactlyAndTakesNoMemoryForALargeFile)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/list";
    writeFile(name, QByteArray(100, 'x'));
    EXPECT_EQ(readWholeFile(name, 100), QByteArray(100, 'x'));
    EXPECT_EQ(messageOf([&] { readWholeFile(name, 99); }),
        QString("The file \"%1\" is too large (more than 0 MB).").arg(name));

    // 3 GB that take no room on the disk: refused by its size, before anything is read.
    QFile sparse(dir.path() + "/sparse");
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(3) << 30));
    sparse.close();
    EXPECT_EQ(messageOf([&] { readWholeFile(sparse.fileName(), qint64(512) << 20); }),
        QString("The file \"%1\" is too large (more than 512 MB).").arg(sparse.fileName()));

    EXPECT_TRUE(messageOf([&] {
        readWholeFile(dir.path() + "/missing");
    }).startsWith(QString("Cannot open the file \"%1/missing\": ").arg(dir.path())));
    writeFile(name, QByteArray());
    EXPECT_EQ(readWholeFile(name), QByteArray());
}

} // namespace
