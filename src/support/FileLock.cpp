// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileLock.h"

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

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The holder's description as its lock file holds it: "process N (program)".
QString readHolder(int fd)
{
    char buffer[512];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return {};
    return QString::fromUtf8(buffer, n).trimmed();
}

void writeHolder(int fd)
{
    const QByteArray text
        = QStringLiteral("process %1 (%2)\n").arg(::getpid()).arg(QFileInfo(programPath()).fileName()).toUtf8();
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) < 0) {
        // Only the description is missing then; the lock holds all the same.
    }
}

} // namespace

FileLock::~FileLock()
{
    unlock();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
    , m_holder(std::move(other.m_holder))
{
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_holder = std::move(other.m_holder);
        other.m_fd = -1;
    }
    return *this;
}

FileLock::Result FileLock::lock(const QString& path, int waitMs, bool create)
{
    unlock();
    m_holder.clear();
    const QByteArray native = QFile::encodeName(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0644);
        if (fd < 0) {
            m_holder = QString::fromLocal8Bit(std::strerror(errno));
            return Result::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The previous holder removes the file as it lets go: a lock on a file that is no
            // longer at Path guards nothing, so the name is opened again.
            struct stat held;
            struct stat named;
            if (::fstat(fd, &held) == 0 && ::lstat(native.constData(), &named) == 0 && sameInode(held, named)) {
                m_fd = fd;
                m_path = path;
                writeHolder(fd);
                return Result::Locked;
            }
            ::close(fd);
            if (!create && !QFileInfo::exists(path)) {
                m_holder = QString::fromLocal8Bit(std::strerror(ENOENT));
                return Result::Unavailable;
            }
            continue;
        }
        const int code = errno;
        m_holder = code == EWOULDBLOCK ? readHolder(fd) : QString::fromLocal8Bit(std::strerror(code));
        ::close(fd);
        if (code != EWOULDBLOCK)
            return Result::Unavailable;
        if (std::chrono::steady_clock::now() >= deadline)
            return Result::Busy;
        QThread::msleep(PollMs);
    }
}

bool FileLock::claimName(const QString& newPath)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    const QByteArray old = QFile::encodeName(m_path);
    const QByteArray newName = QFile::encodeName(newPath);
    // A second link fails when the name exists, and so does a rename told not to replace
    // anything, for file systems without links.
    if (::link(old.constData(), newName.constData()) == 0) {
        ::unlink(old.constData());
    } else if (errno == EEXIST
        || ::renameat2(AT_FDCWD, old.constData(), AT_FDCWD, newName.constData(), RENAME_NOREPLACE) != 0) {
        return false;
    }
    m_path = newPath;
    return true;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that nobody takes a lock on a file about to vanish; and
    // only when the name still means this file.
    const QByteArray native = QFile::encodeName(m_path);
    struct stat held;
    struct stat named;
    if (::fstat(m_fd, &held) == 0 && ::lstat(native.constData(), &named) == 0 && sameInode(held, named))
        ::unlink(native.constData());
    release();
}

void FileLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
