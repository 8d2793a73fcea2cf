// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TResult = TFileLock::TResult;

class FileLockTest : public ::testing::Test
{
protected:
    QString Path(const char* Name) const { return Folder.path() + "/" + Name; }
    QTemporaryDir Folder;
};

TEST_F(FileLockTest, OneHolderAtATimeAndTheFileGoesWithTheLock)
{
    TFileLock First;
    ASSERT_EQ(First.Lock(Path("list.lock"), 0), TResult::Locked);
    EXPECT_TRUE(First.IsLocked());

    // A second holder, even in the same process, waits and gives up, and learns who holds it.
    TFileLock Second;
    EXPECT_EQ(Second.Lock(Path("list.lock"), 60), TResult::Busy);
    EXPECT_FALSE(Second.IsLocked());
    EXPECT_EQ(Second.Holder(),
        QStringLiteral("process %1 (%2)")
            .arg(QCoreApplication::applicationPid())
            .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    // Handing the lock over keeps it held; letting go removes the file.
    TFileLock Moved = std::move(First);
    EXPECT_EQ(Second.Lock(Path("list.lock"), 0), TResult::Busy);
    Moved.Unlock();
    EXPECT_FALSE(QFileInfo::exists(Path("list.lock")));
    EXPECT_EQ(Second.Lock(Path("list.lock"), 0), TResult::Locked);
}

TEST_F(FileLockTest, AFileLeftByAnEndedHolderBlocksNobody)
{
    // What a killed holder leaves: the file without the lock.
    QFile Left(Path("list.lock"));
    ASSERT_TRUE(Left.open(QIODevice::WriteOnly));
    Left.write("process 1 (tumbalo)\n");
    Left.close();
    TFileLock Lock;
    EXPECT_EQ(Lock.Lock(Path("list.lock"), 0, false), TResult::Locked);
    Lock.Unlock();
    EXPECT_FALSE(QFileInfo::exists(Path("list.lock")));

    // Without the file there is nothing to take when it must not be made, and nowhere to make
    // it in a missing folder.
    EXPECT_EQ(Lock.Lock(Path("list.lock"), 0, false), TResult::Unavailable);
    EXPECT_EQ(Lock.Lock(Path("missing/list.lock"), 0), TResult::Unavailable);
    EXPECT_FALSE(Lock.Failure().isEmpty());
}

// A lock claims a name only when nothing has it, and stays held under its new name.
TEST_F(FileLockTest, AClaimedNameIsHeldAlreadyAndOnlyOnce)
{
    TFileLock Owner;
    ASSERT_EQ(Owner.Lock(Path(".claim-1"), 0), TResult::Locked);
    ASSERT_TRUE(Owner.ClaimName(Path("Temp1.owner")));
    EXPECT_EQ(Owner.Path(), Path("Temp1.owner"));
    EXPECT_FALSE(QFileInfo::exists(Path(".claim-1")));
    TFileLock Other;
    EXPECT_EQ(Other.Lock(Path("Temp1.owner"), 0, false), TResult::Busy);

    ASSERT_EQ(Other.Lock(Path(".claim-2"), 0), TResult::Locked);
    EXPECT_FALSE(Other.ClaimName(Path("Temp1.owner")));
    EXPECT_EQ(Other.Path(), Path(".claim-2"));
    EXPECT_TRUE(Other.ClaimName(Path("Temp2.owner")));

    // Let go without removing: the next holder finds the file and takes it.
    Owner.Release();
    EXPECT_EQ(Other.Lock(Path("Temp1.owner"), 0, false), TResult::Locked);
}

} // namespace
