// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFileLock.h"

#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a waiting lock looks again.
constexpr int PollMs = 20;

bool SameInode(const struct stat& A, const struct stat& B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// The holder's description as its lock file holds it: "process N (program)".
QString ReadHolder(int Fd)
{
    char Buffer[512];
    const ssize_t N = ::pread(Fd, Buffer, sizeof Buffer, 0);
    if (N <= 0)
        return {};
    return QString::fromUtf8(Buffer, N).trimmed();
}

void WriteHolder(int Fd)
{
    const QByteArray Text
        = QStringLiteral("process %1 (%2)\n").arg(::getpid()).arg(QFileInfo(ProgramPath()).fileName()).toUtf8();
    if (::ftruncate(Fd, 0) == 0 && ::pwrite(Fd, Text.constData(), size_t(Text.size()), 0) < 0) {
        // Only the description is missing then; the lock holds all the same.
    }
}

} // namespace

TFileLock::~TFileLock()
{
    Unlock();
}

TFileLock::TFileLock(TFileLock&& Other) noexcept
    : FFd(Other.FFd)
    , FPath(std::move(Other.FPath))
    , FHolder(std::move(Other.FHolder))
{
    Other.FFd = -1;
}

TFileLock& TFileLock::operator=(TFileLock&& Other) noexcept
{
    if (this != &Other) {
        Unlock();
        FFd = Other.FFd;
        FPath = std::move(Other.FPath);
        FHolder = std::move(Other.FHolder);
        Other.FFd = -1;
    }
    return *this;
}

TFileLock::TResult TFileLock::Lock(const QString& Path, int WaitMs, bool Create)
{
    Unlock();
    FHolder.clear();
    const QByteArray Native = QFile::encodeName(Path);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    for (;;) {
        const int Fd = ::open(Native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (Create ? O_CREAT : 0), 0644);
        if (Fd < 0) {
            FHolder = QString::fromLocal8Bit(std::strerror(errno));
            return TResult::Unavailable;
        }
        if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
            // The previous holder removes the file as it lets go: a lock on a file that is no
            // longer at Path guards nothing, so the name is opened again.
            struct stat Held;
            struct stat Named;
            if (::fstat(Fd, &Held) == 0 && ::lstat(Native.constData(), &Named) == 0 && SameInode(Held, Named)) {
                FFd = Fd;
                FPath = Path;
                WriteHolder(Fd);
                return TResult::Locked;
            }
            ::close(Fd);
            if (!Create && !QFileInfo::exists(Path)) {
                FHolder = QString::fromLocal8Bit(std::strerror(ENOENT));
                return TResult::Unavailable;
            }
            continue;
        }
        const int Code = errno;
        FHolder = Code == EWOULDBLOCK ? ReadHolder(Fd) : QString::fromLocal8Bit(std::strerror(Code));
        ::close(Fd);
        if (Code != EWOULDBLOCK)
            return TResult::Unavailable;
        if (std::chrono::steady_clock::now() >= Deadline)
            return TResult::Busy;
        QThread::msleep(PollMs);
    }
}

bool TFileLock::ClaimName(const QString& NewPath)
{
    if (FFd < 0) {
        errno = EBADF;
        return false;
    }
    const QByteArray Old = QFile::encodeName(FPath);
    const QByteArray New = QFile::encodeName(NewPath);
    // A second link fails when the name exists, and so does a rename told not to replace
    // anything, for file systems without links.
    if (::link(Old.constData(), New.constData()) == 0) {
        ::unlink(Old.constData());
    } else if (errno == EEXIST
        || ::renameat2(AT_FDCWD, Old.constData(), AT_FDCWD, New.constData(), RENAME_NOREPLACE) != 0) {
        return false;
    }
    FPath = NewPath;
    return true;
}

void TFileLock::Unlock()
{
    if (FFd < 0)
        return;
    // Removed while still held, so that nobody takes a lock on a file about to vanish; and
    // only when the name still means this file.
    const QByteArray Native = QFile::encodeName(FPath);
    struct stat Held;
    struct stat Named;
    if (::fstat(FFd, &Held) == 0 && ::lstat(Native.constData(), &Named) == 0 && SameInode(Held, Named))
        ::unlink(Native.constData());
    Release();
}

void TFileLock::Release()
{
    if (FFd < 0)
        return;
    ::close(FFd);
    FFd = -1;
    FPath.clear();
}
