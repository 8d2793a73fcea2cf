// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Result = FileLock::Result;

class FileLockTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_folder.path() + "/" + name; }
    QTemporaryDir m_folder;
};

TEST_F(FileLockTest, OneHolderAtATimeAndTheFileGoesWithTheLock)
{
    FileLock first;
    ASSERT_EQ(first.lock(path("list.lock"), 0), Result::Locked);
    EXPECT_TRUE(first.isLocked());

    // A second holder, even in the same process, waits and gives up, and learns who holds it.
    FileLock second;
    EXPECT_EQ(second.lock(path("list.lock"), 60), Result::Busy);
    EXPECT_FALSE(second.isLocked());
    EXPECT_EQ(second.holder(),
        QStringLiteral("process %1 (%2)")
            .arg(QCoreApplication::applicationPid())
            .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    // Handing the lock over keeps it held; letting go removes the file.
    FileLock moved = std::move(first);
    EXPECT_EQ(second.lock(path("list.lock"), 0), Result::Busy);
    moved.unlock();
    EXPECT_FALSE(QFileInfo::exists(path("list.lock")));
    EXPECT_EQ(second.lock(path("list.lock"), 0), Result::Locked);
}

TEST_F(FileLockTest, AFileLeftByAnEndedHolderBlocksNobody)
{
    // What a killed holder leaves: the file without the lock.
    QFile left(path("list.lock"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("process 1 (tumbalo)\n");
    left.close();
    FileLock lock;
    EXPECT_EQ(lock.lock(path("list.lock"), 0, false), Result::Locked);
    lock.unlock();
    EXPECT_FALSE(QFileInfo::exists(path("list.lock")));

    // Without the file there is nothing to take when it must not be made, and nowhere to make
    // it in a missing folder.
    EXPECT_EQ(lock.lock(path("list.lock"), 0, false), Result::Unavailable);
    EXPECT_EQ(lock.lock(path("missing/list.lock"), 0), Result::Unavailable);
    EXPECT_FALSE(lock.failure().isEmpty());
}

// A lock claims a name only when nothing has it, and stays held under its new name.
TEST_F(FileLockTest, AClaimedNameIsHeldAlreadyAndOnlyOnce)
{
    FileLock owner;
    ASSERT_EQ(owner.lock(path(".claim-1"), 0), Result::Locked);
    ASSERT_TRUE(owner.claimName(path("Temp1.owner")));
    EXPECT_EQ(owner.path(), path("Temp1.owner"));
    EXPECT_FALSE(QFileInfo::exists(path(".claim-1")));
    FileLock other;
    EXPECT_EQ(other.lock(path("Temp1.owner"), 0, false), Result::Busy);

    ASSERT_EQ(other.lock(path(".claim-2"), 0), Result::Locked);
    EXPECT_FALSE(other.claimName(path("Temp1.owner")));
    EXPECT_EQ(other.path(), path(".claim-2"));
    EXPECT_TRUE(other.claimName(path("Temp2.owner")));

    // Let go without removing: the next holder finds the file and takes it.
    owner.release();
    EXPECT_EQ(other.lock(path("Temp1.owner"), 0, false), Result::Locked);
}

} // namespace
