// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// An advisory lock held through a lock file (flock). The kernel lets go of the lock when the
// process that holds it ends, however it ends, so a lock left by a killed process never blocks
// anybody: its file may stay behind, the lock does not, and the next holder removes the file
// when it lets go. While held, the file names the holder (process id and program), so that a
// second writer can say who is in its way.
//
// Several holders within one process exclude each other as well: each lock opens the file on
// its own. Moving a lock object hands the lock over; destroying one lets go (see unlock()).
class FileLock
{
public:
    enum class Result {
        Locked, // held now
        Busy, // somebody else held it the whole time; Holder() says who
        Unavailable, // no lock file can be made or opened here (Failure() says why)
    };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of the file path, made when missing and create is true (with create false
    // a missing file is Unavailable). Waits up to waitMs milliseconds for another holder to let
    // go. A lock object that holds a lock lets go of it first.
    Result lock(const QString& path, int waitMs, bool create = true);
    bool isLocked() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // After Busy: the holder as "process N (program)", or the empty text when the file named
    // nobody yet. After Unavailable: the system's reason.
    const QString& holder() const { return m_holder; }
    const QString& failure() const { return m_holder; }

    // Gives the held lock file the name newPath instead of its own, in one step and only when
    // nothing has that name yet: a lock made under a private name appears at newPath already
    // held, and of two claims of one name only one succeeds. False when the name is taken
    // (errno EEXIST) or cannot be made (errno tells why); the lock keeps its old name then.
    bool claimName(const QString& newPath);

    // Removes the lock file and lets go. Nothing happens when no lock is held.
    void unlock();
    // Lets go and leaves the file where it is, for whoever takes the lock next.
    void release();

private:
    int m_fd = -1;
    QString m_path;
    QString m_holder;
};
