// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading and writing whole files in tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fixtures {

inline void WriteFile(const QString& Path, const QByteArray& Data)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
    ASSERT_EQ(File.write(Data), Data.size());
}

inline QByteArray ReadFile(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return File.readAll();
}

// A named pipe at Path for the life of the object, with no writer. Should code under test
// block on opening or reading it (the fault such tests look for), a writer comes after a few
// seconds and goes again at once, so that the test fails instead of hanging.
class TPipeFile
{
public:
    explicit TPipeFile(const QString& Path)
        : FPath(QFile::encodeName(Path))
    {
        FMade = ::mkfifo(FPath.constData(), 0600) == 0;
        EXPECT_TRUE(FMade) << Path.toStdString();
        FReleaser = std::thread([this] { Release(); });
    }
    ~TPipeFile()
    {
        {
            std::lock_guard<std::mutex> Lock(FMutex);
            FDone = true;
        }
        FWake.notify_all();
        FReleaser.join();
        if (FMade)
            ::unlink(FPath.constData());
    }
    TPipeFile(const TPipeFile&) = delete;
    TPipeFile& operator=(const TPipeFile&) = delete;

private:
    void Release()
    {
        std::unique_lock<std::mutex> Lock(FMutex);
        if (FWake.wait_for(Lock, std::chrono::seconds(3), [this] { return FDone; }))
            return;
        ADD_FAILURE() << "the pipe " << FPath.constData() << " was waited on";
        // Opening for writing without blocking succeeds only while a reader waits.
        while (!FWake.wait_for(Lock, std::chrono::milliseconds(50), [this] { return FDone; })) {
            const int Fd = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (Fd >= 0)
                ::close(Fd);
        }
    }

    QByteArray FPath;
    bool FMade = false;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FReleaser;
};

} // namespace fixtures
