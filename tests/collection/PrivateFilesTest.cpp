// SPDX-License-Identifier: GPL-3.0-or-later
// What tells about a child (the unpacked photos and clips, the learning record, the log) is
// readable by its owner alone, whatever umask the program was started with: working folders
// 0700, the files in them and the log 0600. Lists and backups are the adult's own documents and
// keep the umask's mode.
#include "uWordData.h"

#include "ProgramFolder.h"
#include "TestHome.h"
#include "uLogHandler.h"
#include "uWordArchive.h"
#include "uWorkFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& Path)
{
    struct stat St;
    if (::lstat(QFile::encodeName(Path).constData(), &St) != 0)
        return 07777;
    return St.st_mode & 07777;
}

class PrivateFilesTest : public ::testing::TestWithParam<mode_t>
{
protected:
    void SetUp() override { FOldMask = ::umask(GetParam()); }
    void TearDown() override { ::umask(FOldMask); }

    TestHome Home;

private:
    mode_t FOldMask = 022;
};

TEST_P(PrivateFilesTest, WorkingFoldersRecordAndLogAreTheOwnersAlone)
{
    const QString List = Home.Path() + "Words.tlo";
    {
        bool Created = false;
        const QString Dir = CreateWorkDir(&Created);
        ASSERT_TRUE(Created);
        TWordData Data(Dir);
        Data.OpenFile(List);
        TDataTable& Table = Data.DataSet();
        Table.Append();
        Table.FieldByName("Word").SetAsString("cat");
        Table.Post();
        QImage Photo(8, 8, QImage::Format_RGB32);
        Photo.fill(Qt::red);
        Data.StorePhoto(Photo);
        Data.MarkWordRead();
        ASSERT_TRUE(Data.SaveIfModified(false));
        EXPECT_EQ(ModeOf(WorkRoot()), 0700u);
        EXPECT_EQ(ModeOf(Dir), 0700u);
        EXPECT_EQ(ModeOf(Dir + "Learning.log"), 0600u);
    }
    // Opened again: everything unpacked from the archive.
    bool Created = false;
    const QString Dir = CreateWorkDir(&Created);
    ASSERT_TRUE(Created);
    TWordData Data(Dir);
    Data.OpenFile(List);
    Data.FinishUnpacking();
    const QStringList Files = QDir(Dir).entryList(QDir::Files | QDir::Hidden);
    EXPECT_GE(Files.size(), 3) << Files.join(' ').toStdString();
    for (const QString& File : Files)
        EXPECT_EQ(ModeOf(Dir + File), 0600u) << File.toStdString();
    EXPECT_EQ(ModeOf(Dir), 0700u);

    // The log, new and one an earlier version left open to everybody.
    TLogHandler Log;
    Log.SetFileName(ProgramFolder() + "Log.log");
    Log.WriteLine("cat");
    EXPECT_EQ(ModeOf(ProgramFolder() + "Log.log"), 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(ProgramFolder() + "Log.log").constData(), 0666), 0);
    Log.WriteLine("dog");
    EXPECT_EQ(ModeOf(ProgramFolder() + "Log.log"), 0600u);
}

// A working root an earlier version made open to others is closed when a folder is claimed.
TEST_P(PrivateFilesTest, AnOpenWorkingRootIsClosed)
{
    DeleteDirectory(CreateWorkDir());
    ASSERT_TRUE(QFileInfo(WorkRoot()).isDir());
    ASSERT_EQ(::chmod(QFile::encodeName(WorkRoot()).constData(), 0755), 0);
    bool Created = false;
    const QString Dir = CreateWorkDir(&Created);
    ASSERT_TRUE(Created);
    EXPECT_EQ(ModeOf(WorkRoot()), 0700u);
    EXPECT_EQ(ModeOf(Dir), 0700u);
    DeleteDirectory(Dir);
}

INSTANTIATE_TEST_SUITE_P(Umasks, PrivateFilesTest, ::testing::Values(mode_t(022), mode_t(000)),
    [](const ::testing::TestParamInfo<mode_t>& Info) { return "Umask" + std::to_string(Info.param); });

} // namespace
