#include "uWorkFolders.h"

#include "ProgramFolder.h"
#include "uProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path FsPath(const QString& Path)
{
    return std::filesystem::path(QFile::encodeName(Path).toStdString());
}

} // namespace

QString WorkRoot()
{
    return ProgramFolder() + QStringLiteral("Temp/");
}

QString NewWorkDirName()
{
    const QString Root = WorkRoot();
    for (int N = 1;; ++N) {
        const QString Dir = Root + QStringLiteral("Temp") + QString::number(N);
        if (!QFileInfo::exists(Dir))
            return Dir + QLatin1Char('/');
    }
}

QString CreateWorkDir(bool* Created)
{
    const QString Dir = NewWorkDirName();
    const bool Ok = RecreateDirectory(Dir);
    if (Created)
        *Created = Ok;
    return Dir;
}

bool DeleteDirectory(const QString& Dir)
{
    if (Dir.isEmpty() || !QFileInfo(Dir).isDir())
        return true;
    QString Path = Dir;
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))))
        Path.chop(1);
    // remove_all deletes links themselves and never follows them out of the folder.
    std::error_code Failure;
    std::filesystem::remove_all(FsPath(Path), Failure);
    return !Failure && !QFileInfo::exists(Path);
}

bool RecreateDirectory(const QString& Dir)
{
    if (QFileInfo::exists(Dir))
        DeleteDirectory(Dir);
    QDir().mkpath(Dir);
    return QFileInfo(Dir).isDir();
}

void CleanWorkRoot()
{
    if (TProcessHandler::IsOnlyInstance())
        DeleteDirectory(WorkRoot());
}

QString NewUntitledName()
{
    const QString Folder = ProgramFolder();
    for (int N = 1;; ++N) {
        const QString Name = Folder + QStringLiteral("Untitle") + QString::number(N) + QStringLiteral(".tlo");
        if (!QFileInfo::exists(Name))
            return Name;
    }
}
