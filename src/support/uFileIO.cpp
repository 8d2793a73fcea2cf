// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFileIO.h"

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

[[noreturn]] void FailOpen(const QString& FileName, const QString& Reason)
{
    throw Error(QCoreApplication::translate("FileIO", "Cannot open the file \"%1\": %2").arg(FileName, Reason));
}

QString SystemErrorText(int Code)
{
    return QString::fromLocal8Bit(std::strerror(Code));
}

} // namespace

QByteArray ReadWholeFile(const QString& FileName, qint64 MaxSize)
{
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer. Whatever the
    // name turns out to be, only a regular file is read; a pipe, a device (a link to
    // /dev/zero) or a folder is refused before a byte is taken from it.
    const int Fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        FailOpen(FileName, SystemErrorText(errno));
    QFile File;
    if (!File.open(Fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(Fd);
        FailOpen(FileName, File.errorString());
    }
    struct stat St;
    if (::fstat(Fd, &St) != 0)
        FailOpen(FileName, SystemErrorText(errno));
    if (!S_ISREG(St.st_mode))
        FailOpen(FileName, QCoreApplication::translate("FileIO", "it is not a regular file"));
    if (MaxSize >= 0 && St.st_size > MaxSize)
        throw Error(QCoreApplication::translate("FileIO", "The file \"%1\" is too large (more than %2 MB).")
                        .arg(FileName)
                        .arg(MaxSize >> 20));

    // The size known at opening is read in one piece: a file that grows meanwhile gives no
    // more than that (so never more than MaxSize), one that shrinks gives less.
    QByteArray Data(qsizetype(St.st_size), Qt::Uninitialized);
    qsizetype Done = 0;
    while (Done < Data.size()) {
        const qint64 N = File.read(Data.data() + Done, Data.size() - Done);
        if (N < 0)
            throw Error(QCoreApplication::translate("FileIO", "Cannot read the file \"%1\": %2")
                            .arg(FileName, File.errorString()));
        if (N == 0)
            break;
        Done += N;
    }
    Data.truncate(Done);
    return Data;
}

bool TryWriteWholeFile(const QString& FileName, const QByteArray& Head, const QByteArray& Tail, QString* Reason)
{
    QSaveFile File(FileName);
    const bool Written = File.open(QIODevice::WriteOnly) && File.write(Head) == Head.size()
        && File.write(Tail) == Tail.size() && File.commit();
    if (!Written && Reason)
        *Reason = File.errorString();
    return Written;
}

void WriteWholeFile(const QString& FileName, const QByteArray& Head, const QByteArray& Tail)
{
    QString Reason;
    if (!TryWriteWholeFile(FileName, Head, Tail, &Reason))
        throw Error(QCoreApplication::translate("FileIO", "Cannot write the file \"%1\": %2").arg(FileName, Reason));
}
