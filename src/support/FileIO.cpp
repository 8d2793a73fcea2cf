// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIO.h"

#include "Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void failOpen(const QString& fileName, const QString& reason)
{
    throw Error(QCoreApplication::translate("FileIO", "Cannot open the file \"%1\": %2").arg(fileName, reason));
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

QByteArray readWholeFile(const QString& fileName, qint64 maxSize)
{
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer. Whatever the
    // name turns out to be, only a regular file is read; a pipe, a device (a link to
    // /dev/zero) or a folder is refused before a byte is taken from it.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        failOpen(fileName, systemErrorText(errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failOpen(fileName, file.errorString());
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        failOpen(fileName, systemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        failOpen(fileName, QCoreApplication::translate("FileIO", "it is not a regular file"));
    if (maxSize >= 0 && st.st_size > maxSize)
        throw Error(QCoreApplication::translate("FileIO", "The file \"%1\" is too large (more than %2 MB).")
                        .arg(fileName)
                        .arg(maxSize >> 20));

    // The size known at opening is read in one piece: a file that grows meanwhile gives no
    // more than that (so never more than MaxSize), one that shrinks gives less.
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 n = file.read(data.data() + done, data.size() - done);
        if (n < 0)
            throw Error(QCoreApplication::translate("FileIO", "Cannot read the file \"%1\": %2")
                            .arg(fileName, file.errorString()));
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(done);
    return data;
}

bool tryWriteWholeFile(const QString& fileName, const QByteArray& head, const QByteArray& tail, QString* reason)
{
    QSaveFile file(fileName);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(head) == head.size()
        && file.write(tail) == tail.size() && file.commit();
    if (!written && reason)
        *reason = file.errorString();
    return written;
}

void writeWholeFile(const QString& fileName, const QByteArray& head, const QByteArray& tail)
{
    QString reason;
    if (!tryWriteWholeFile(fileName, head, tail, &reason))
        throw Error(QCoreApplication::translate("FileIO", "Cannot write the file \"%1\": %2").arg(fileName, reason));
}
