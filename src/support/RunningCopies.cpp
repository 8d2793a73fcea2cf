// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningCopies.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The kernel keeps only this many characters of a process's name in "comm".
constexpr qsizetype CommLength = 15;

QString fileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The executable's file name of the process in folder, or the empty text. "exe" is exact but
// unreadable for other users' processes; the first word of "cmdline" is what the process was
// started as; "comm" is the last resort and may be cut short.
QString executableName(const QString& folder, bool& fromComm)
{
    fromComm = false;
    QString target = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        // A program file replaced while it runs shows as "<path> (deleted)".
        const QString deleted = QStringLiteral(" (deleted)");
        if (target.endsWith(deleted) && !QFileInfo::exists(target))
            target.chop(deleted.size());
        return fileNamePart(target);
    }

    QFile commandLine(folder + QStringLiteral("/cmdline"));
    if (commandLine.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = commandLine.readAll();
        const QByteArray first = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        if (!first.isEmpty())
            return fileNamePart(QString::fromLocal8Bit(first));
    }

    QFile comm(folder + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        fromComm = true;
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return QString();
}

} // namespace

int RunningCopies::countProcessesIn(const QString& procFolder, const QString& exeName)
{
    const QDir proc(procFolder);
    if (exeName.isEmpty() || !proc.exists())
        return 0;
    int count = 0;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        bool fromComm = false;
        const QString name = executableName(proc.filePath(entry), fromComm);
        if (name.isEmpty())
            continue;
        const QString wanted = fromComm ? exeName.left(CommLength) : exeName;
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

int RunningCopies::countProcesses(const QString& exeName)
{
    return countProcessesIn(QStringLiteral("/proc"), exeName);
}

bool RunningCopies::isOnlyInstance()
{
    return countProcesses(fileNamePart(programPath())) == 1;
}
