// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString WithSlash(const QString& Folder)
{
    QString Path = QDir::cleanPath(QDir(Folder).absolutePath());
    if (!Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
    return Path;
}

bool IsWritableFolder(const QString& Folder)
{
    const QFileInfo Info(Folder);
    return Info.isDir() && Info.isWritable();
}

} // namespace

QString InstalledDataFolder(const QString& ProgramPath)
{
    if (ProgramPath.isEmpty())
        return {};
    const QString ExeFolder = QFileInfo(ProgramPath).absolutePath();
    const QString Data = WithSlash(ExeFolder + QStringLiteral("/" TUMBALO_DATA_FROM_BIN));
    const QString Id = QStringLiteral(TUMBALO_APP_ID);
    const bool Installed = QFileInfo(Data + QStringLiteral("applications/") + Id + QStringLiteral(".desktop")).isFile()
        && QFileInfo(Data + QStringLiteral("mime/packages/") + Id + QStringLiteral(".xml")).isFile();
    return Installed ? Data : QString();
}

QString ProgramFolder()
{
    return ProgramFolderFor(ProgramPath());
}

QString ProgramFolderFor(const QString& Program)
{
    const QString Home = qEnvironmentVariable("TUMBALO_HOME");
    if (!Home.isEmpty()) {
        QDir().mkpath(Home);
        return WithSlash(Home);
    }
    // An installed program keeps its files with the user even where it could write beside
    // itself (root, or a prefix in the user's home): bin is no place for lists and logs.
    const QString ExeFolder = QFileInfo(Program).absolutePath();
    if (!ExeFolder.isEmpty() && IsWritableFolder(ExeFolder) && InstalledDataFolder(Program).isEmpty())
        return WithSlash(ExeFolder);
    QString Data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (Data.isEmpty())
        Data = QDir::homePath() + QStringLiteral("/.local/share/tumbalo");
    QDir().mkpath(Data);
    return WithSlash(Data);
}

QString ProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
