// SPDX-License-Identifier: GPL-3.0-or-later
// What tells about a child (the unpacked photos and clips, the learning record, the log) is
// readable by its owner alone, whatever umask the program was started with: working folders
// 0700, the files in them and the log 0600. Lists and backups are the adult's own documents and
// keep the umask's mode.
#include "WordList.h"

#include "LogHandler.h"
#include "ProgramFolder.h"
#include "TestHome.h"
#include "WordArchive.h"
#include "WorkFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

class PrivateFilesTest : public ::testing::TestWithParam<mode_t>
{
protected:
    void SetUp() override { m_oldMask = ::umask(GetParam()); }
    void TearDown() override { ::umask(m_oldMask); }

    TestHome m_home;

private:
    mode_t m_oldMask = 022;
};

TEST_P(PrivateFilesTest, WorkingFoldersRecordAndLogAreTheOwnersAlone)
{
    const QString list = m_home.path() + "Words.tlo";
    {
        bool created = false;
        const QString dir = createWorkDir(&created);
        ASSERT_TRUE(created);
        WordList data(dir);
        data.openFile(list);
        DataTable& table = data.dataSet();
        table.append();
        table.fieldByName("Word").setAsString("cat");
        table.post();
        QImage photo(8, 8, QImage::Format_RGB32);
        photo.fill(Qt::red);
        data.storePhoto(photo);
        data.markWordRead();
        ASSERT_TRUE(data.saveChanges());
        EXPECT_EQ(modeOf(workRoot()), 0700u);
        EXPECT_EQ(modeOf(dir), 0700u);
        EXPECT_EQ(modeOf(dir + "Learning.log"), 0600u);
    }
    // Opened again: everything unpacked from the archive.
    bool created = false;
    const QString dir = createWorkDir(&created);
    ASSERT_TRUE(created);
    WordList data(dir);
    data.openFile(list);
    data.finishUnpacking();
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    EXPECT_GE(files.size(), 3) << files.join(' ').toStdString();
    for (const QString& file : files)
        EXPECT_EQ(modeOf(dir + file), 0600u) << file.toStdString();
    EXPECT_EQ(modeOf(dir), 0700u);

    // The log, new and one an earlier version left open to everybody.
    LogHandler log;
    log.setFileName(programFolder() + "Log.log");
    log.writeLine("cat");
    EXPECT_EQ(modeOf(programFolder() + "Log.log"), 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(programFolder() + "Log.log").constData(), 0666), 0);
    log.writeLine("dog");
    EXPECT_EQ(modeOf(programFolder() + "Log.log"), 0600u);
}

// A working root an earlier version made open to others is closed when a folder is claimed.
TEST_P(PrivateFilesTest, AnOpenWorkingRootIsClosed)
{
    deleteDirectory(createWorkDir());
    ASSERT_TRUE(QFileInfo(workRoot()).isDir());
    ASSERT_EQ(::chmod(QFile::encodeName(workRoot()).constData(), 0755), 0);
    bool created = false;
    const QString dir = createWorkDir(&created);
    ASSERT_TRUE(created);
    EXPECT_EQ(modeOf(workRoot()), 0700u);
    EXPECT_EQ(modeOf(dir), 0700u);
    deleteDirectory(dir);
}

INSTANTIATE_TEST_SUITE_P(Umasks, PrivateFilesTest, ::testing::Values(mode_t(022), mode_t(000)),
    [](const ::testing::TestParamInfo<mode_t>& info) { return "Umask" + std::to_string(info.param); });

} // namespace
