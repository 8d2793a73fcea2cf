#include "uWorkFolders.h"

#include "ProgramFolder.h"
#include "uFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Written into the working root when the program makes it, so that the root too is removed
// only when it is the program's (a user's own "Temp" folder stays, even an empty one).
const QString RootMarker = QStringLiteral(".tumbalo-root");
const QString OwnerSuffix = QStringLiteral(".owner");

std::filesystem::path FsPath(const QString& Path)
{
    return std::filesystem::path(QFile::encodeName(Path).toStdString());
}

QString WithoutSeparator(const QString& Dir)
{
    QString Path = Dir;
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))))
        Path.chop(1);
    return Path;
}

// The owner files this process holds, by the folder they mark (without a trailing separator).
// The locks live as long as the folders: the kernel releases them when the process ends.
class TClaims
{
public:
    void Add(const QString& Folder, TFileLock Owner)
    {
        const std::lock_guard Guard(FMutex);
        FOwners[Folder] = std::move(Owner);
    }
    // Lets go of Folder's owner file (which removes it); false when this process holds none.
    bool Release(const QString& Folder)
    {
        const std::lock_guard Guard(FMutex);
        const auto Found = FOwners.find(Folder);
        if (Found == FOwners.end())
            return false;
        FOwners.erase(Found);
        return true;
    }

private:
    std::mutex FMutex;
    std::map<QString, TFileLock> FOwners;
};

TClaims& Claims()
{
    static TClaims Instance;
    return Instance;
}

// Removes everything inside Folder, which stays; links are removed, never followed.
bool EmptyFolder(const QString& Folder)
{
    std::error_code Failure;
    bool Ok = true;
    for (const auto& Entry : std::filesystem::directory_iterator(FsPath(Folder), Failure)) {
        std::error_code RemoveFailure;
        std::filesystem::remove_all(Entry.path(), RemoveFailure);
        Ok = Ok && !RemoveFailure;
    }
    return Ok && !Failure;
}

bool IsRealFolder(const QString& Path)
{
    struct stat St;
    return ::lstat(QFile::encodeName(Path).constData(), &St) == 0 && S_ISDIR(St.st_mode);
}

// Makes the working root when it is missing, marked as the program's.
bool EnsureWorkRoot(const QString& Root)
{
    const QString Path = WithoutSeparator(Root);
    if (::mkdir(QFile::encodeName(Path).constData(), 0777) == 0) {
        QFile Marker(Root + RootMarker);
        if (Marker.open(QIODevice::WriteOnly))
            Marker.close();
        return true;
    }
    return errno == EEXIST && QFileInfo(Path).isDir();
}

// Marks the freshly claimed Folder with its owner file, locked for as long as this process
// runs. The file is locked under a name of its own first and then renamed into place, so that
// nobody ever sees an owner file that is not yet locked.
void MarkFolder(const QString& Folder)
{
    TFileLock Owner;
    if (Owner.Lock(Folder + OwnerSuffix + QStringLiteral(".new"), 0) != TFileLock::TResult::Locked)
        return; // the folder stays unmarked: its owner still removes it, nobody else ever will
    if (Owner.MoveTo(Folder + OwnerSuffix))
        Claims().Add(Folder, std::move(Owner));
}

// Removes a marked working folder: first its content, then its owner file, then the empty
// folder itself, so that the number stays taken until the folder is gone.
bool RemoveMarkedFolder(const QString& Folder, TFileLock& Owner)
{
    const bool Emptied = EmptyFolder(Folder);
    Owner.Unlock();
    return Emptied && ::rmdir(QFile::encodeName(Folder).constData()) == 0;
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
    const QString Root = WorkRoot();
    bool Ok = EnsureWorkRoot(Root);
    QString Dir = NewWorkDirName();
    for (int N = 1; Ok; ++N) {
        // mkdir fails when the folder exists: the number is somebody else's, never reused.
        const QString Folder = Root + QStringLiteral("Temp") + QString::number(N);
        Dir = Folder + QLatin1Char('/');
        if (::mkdir(QFile::encodeName(Folder).constData(), 0777) == 0) {
            MarkFolder(Folder);
            break;
        }
        Ok = errno == EEXIST;
    }
    if (Created)
        *Created = Ok;
    return Dir;
}

bool DeleteDirectory(const QString& Dir)
{
    if (Dir.isEmpty())
        return true;
    const QString Path = WithoutSeparator(Dir);
    if (!QFileInfo(Path).isDir()) {
        Claims().Release(Path);
        return true;
    }
    if (IsRealFolder(Path)) {
        const bool Emptied = EmptyFolder(Path);
        Claims().Release(Path);
        return Emptied && ::rmdir(QFile::encodeName(Path).constData()) == 0;
    }
    // remove_all deletes links themselves and never follows them out of the folder.
    std::error_code Failure;
    std::filesystem::remove_all(FsPath(Path), Failure);
    return !Failure && !QFileInfo::exists(Path);
}

bool RecreateDirectory(const QString& Dir)
{
    if (IsRealFolder(WithoutSeparator(Dir)))
        EmptyFolder(Dir);
    else
        QDir().mkpath(Dir);
    return QFileInfo(Dir).isDir();
}

void CleanWorkRoot()
{
    const QString Root = WorkRoot();
    const QDir RootDir(Root);
    if (!RootDir.exists())
        return;
    static const QRegularExpression OwnerName(QStringLiteral("^Temp[0-9]+\\.owner$"));
    for (const QString& Name : RootDir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!OwnerName.match(Name).hasMatch())
            continue;
        // The lock is free only when its process has ended; a running owner keeps it.
        TFileLock Owner;
        if (Owner.Lock(Root + Name, 0, false) != TFileLock::TResult::Locked)
            continue;
        const QString Folder = Root + Name.chopped(OwnerSuffix.size());
        if (IsRealFolder(Folder))
            RemoveMarkedFolder(Folder, Owner);
        else
            Owner.Unlock();
    }
    const QStringList Left = RootDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (Left == QStringList { RootMarker }) {
        QFile::remove(Root + RootMarker);
        // A copy that made its folder meanwhile keeps the root; it stays the program's.
        if (::rmdir(QFile::encodeName(WithoutSeparator(Root)).constData()) != 0) {
            QFile Marker(Root + RootMarker);
            if (Marker.open(QIODevice::WriteOnly))
                Marker.close();
        }
    }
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
