// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Picks, and creates when missing, the folder where the program keeps its working files, and finds
// the data folder of an installed copy. programFolder passes the running program's path from
// programPath to programFolderFor. That function tries TUMBALO_HOME first, then the executable's
// folder when it is writable and not installed, then the user's application data folder.
// installedDataFolder counts a copy as installed when both its desktop entry and its MIME package
// lie in the share folder found relative to the executable. Every folder returned passes through
// withSlash, so it comes back absolute, cleaned and ending with "/".
QString withSlash(const QString& folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool isWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

QString installedDataFolder(const QString& programPath)
{
    if (programPath.isEmpty())
        return {};
    const QString exeFolder = QFileInfo(programPath).absolutePath();
    const QString data = withSlash(exeFolder + QStringLiteral("/" TUMBALO_DATA_FROM_BIN));
    const QString id = QStringLiteral(TUMBALO_APP_ID);
    // Both files must be present: either one alone counts as not installed, and the program folder
    // may then be beside the executable.
    const bool installed = QFileInfo(data + QStringLiteral("applications/") + id + QStringLiteral(".desktop")).isFile()
        && QFileInfo(data + QStringLiteral("mime/packages/") + id + QStringLiteral(".xml")).isFile();
    return installed ? data : QString();
}

QString programFolder()
{
    return programFolderFor(programPath());
}

QString programFolderFor(const QString& program)
{
    const QString home = qEnvironmentVariable("TUMBALO_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return withSlash(home);
    }
    // An installed program keeps its files with the user even where it could write beside
    // itself (root, or a prefix in the user's home): bin is no place for lists and logs.
    const QString exeFolder = QFileInfo(program).absolutePath();
    if (!exeFolder.isEmpty() && isWritableFolder(exeFolder) && installedDataFolder(program).isEmpty())
        return withSlash(exeFolder);
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/tumbalo");
    QDir().mkpath(data);
    return withSlash(data);
}

QString programPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object, the link /proc/self/exe is resolved to its target file. The
    // result is empty when that target cannot be resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
