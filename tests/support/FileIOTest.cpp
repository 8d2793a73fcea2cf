// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFileIO.h"

#include "Error.h"
#include "FileFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;

namespace {

QString MessageOf(const std::function<void()>& Run)
{
    try {
        Run();
    } catch (const Error& E) {
        return E.Text();
    }
    return QStringLiteral("<no error>");
}

// Whatever a name stands for, only a regular file is read: a pipe without a writer would
// wait forever, a device gives data without end, and neither may be waited on or read into
// memory. The refusal names the file.
TEST(FileIOTest, OnlyRegularFilesAreRead)
{
    QTemporaryDir Dir;
    const QString Root = Dir.path() + "/";
    struct TCase
    {
        const char* Title;
        QString Name;
        std::function<void()> Make;
    };
    const TCase Cases[] = {
        { "a pipe", Root + "pipe", [] {} },
        { "a link to an endless device", Root + "zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", Root + "zero")); } },
        { "a folder", Root + "folder", [&] { ASSERT_TRUE(QDir().mkpath(Root + "folder")); } },
    };
    TPipeFile Pipe(Root + "pipe");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        Case.Make();
        EXPECT_EQ(MessageOf([&] { ReadWholeFile(Case.Name, qint64(1) << 20); }),
            QString("Cannot open the file \"%1\": it is not a regular file").arg(Case.Name));
        EXPECT_EQ(MessageOf([&] { ReadWholeFile(Case.Name); }),
            QString("Cannot open the file \"%1\": it is not a regular file").arg(Case.Name));
    }
}

TEST(FileIOTest, SizeLimitHoldsExactlyAndTakesNoMemoryForALargeFile)
{
    QTemporaryDir Dir;
    const QString Name = Dir.path() + "/list";
    WriteFile(Name, QByteArray(100, 'x'));
    EXPECT_EQ(ReadWholeFile(Name, 100), QByteArray(100, 'x'));
    EXPECT_EQ(MessageOf([&] { ReadWholeFile(Name, 99); }),
        QString("The file \"%1\" is too large (more than 0 MB).").arg(Name));

    // 3 GB that take no room on the disk: refused by its size, before anything is read.
    QFile Sparse(Dir.path() + "/sparse");
    ASSERT_TRUE(Sparse.open(QIODevice::WriteOnly) && Sparse.resize(qint64(3) << 30));
    Sparse.close();
    EXPECT_EQ(MessageOf([&] { ReadWholeFile(Sparse.fileName(), qint64(512) << 20); }),
        QString("The file \"%1\" is too large (more than 512 MB).").arg(Sparse.fileName()));

    EXPECT_TRUE(MessageOf([&] {
        ReadWholeFile(Dir.path() + "/missing");
    }).startsWith(QString("Cannot open the file \"%1/missing\": ").arg(Dir.path())));
    WriteFile(Name, QByteArray());
    EXPECT_EQ(ReadWholeFile(Name), QByteArray());
}

} // namespace
