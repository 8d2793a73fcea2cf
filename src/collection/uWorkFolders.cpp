#include "uWorkFolders.h"

#include "ProgramFolder.h"
#include "uFileLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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
    // Hands Folder's owner file over to the caller; an empty lock when this process holds none.
    TFileLock Take(const QString& Folder)
    {
        const std::lock_guard Guard(FMutex);
        const auto Found = FOwners.find(Folder);
        if (Found == FOwners.end())
            return {};
        TFileLock Owner = std::move(Found->second);
        FOwners.erase(Found);
        return Owner;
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

void MarkWorkRoot(const QString& Root)
{
    QFile Marker(Root + RootMarker);
    if (Marker.open(QIODevice::WriteOnly))
        Marker.close();
}

// Makes the working root when it is missing, marked as the program's.
bool EnsureWorkRoot(const QString& Root)
{
    const QString Path = WithoutSeparator(Root);
    if (::mkdir(QFile::encodeName(Path).constData(), 0777) == 0) {
        MarkWorkRoot(Root);
        return true;
    }
    return errno == EEXIST && QFileInfo(Path).isDir();
}

// A name of this process's own in the working root, under which an owner file is locked before
// it claims a folder's number.
QString NewClaimName(const QString& Root)
{
    return Root
        + QStringLiteral(".claim-%1-%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Removes a working folder: first its content, then the empty folder, and only then its owner
// file (Owner, held), so that the number stays taken until the folder is gone. On failure the
// owner file stays held.
bool RemoveWorkFolder(const QString& Folder, TFileLock& Owner)
{
    bool Removed = true;
    if (IsRealFolder(Folder))
        Removed = EmptyFolder(Folder) && ::rmdir(QFile::encodeName(Folder).constData()) == 0;
    if (Removed)
        Owner.Unlock();
    return Removed;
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
    QString Dir = NewWorkDirName();
    // Another copy that finds the root empty removes it; once the claim's file is in it, it
    // stays. A root removed in between is made again.
    TFileLock Owner;
    bool Ok = false;
    for (int Try = 0; Try < 10 && !Ok; ++Try)
        Ok = EnsureWorkRoot(Root) && Owner.Lock(NewClaimName(Root), 0) == TFileLock::TResult::Locked;
    for (int N = 1; Ok; ++N) {
        const QString Folder = Root + QStringLiteral("Temp") + QString::number(N);
        Dir = Folder + QLatin1Char('/');
        // A number whose owner file exists is somebody else's; a folder of that name without
        // one is not the program's. Either way the next number is tried.
        if (!Owner.ClaimName(Folder + OwnerSuffix)) {
            Ok = errno == EEXIST;
            continue;
        }
        if (::mkdir(QFile::encodeName(Folder).constData(), 0777) == 0) {
            Claims().Add(Folder, std::move(Owner));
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
    if (TFileLock Owner = Claims().Take(Path); Owner.IsLocked()) {
        if (RemoveWorkFolder(Path, Owner))
            return true;
        Claims().Add(Path, std::move(Owner));
        return false;
    }
    if (!QFileInfo(Path).isDir())
        return true;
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
    // Owner files, and owner files not yet at their name (a claim that was cut short).
    static const QRegularExpression OwnerName(QStringLiteral("^(Temp[0-9]+)\\.owner$|^\\.claim-[0-9]+-[0-9a-f]{8}$"));
    for (const QString& Name : RootDir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch Match = OwnerName.match(Name);
        if (!Match.hasMatch())
            continue;
        // The lock is free only when its process has ended; a running owner keeps it.
        TFileLock Owner;
        if (Owner.Lock(Root + Name, 0, false) != TFileLock::TResult::Locked)
            continue;
        // A folder that cannot be removed keeps its owner file, for a later try.
        if (Match.capturedLength(1) > 0 && !RemoveWorkFolder(Root + Match.captured(1), Owner))
            Owner.Release();
    }
    const QStringList Left = RootDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (Left == QStringList { RootMarker }) {
        QFile::remove(Root + RootMarker);
        // A copy that made its folder meanwhile keeps the root; it stays the program's.
        if (::rmdir(QFile::encodeName(WithoutSeparator(Root)).constData()) != 0)
            MarkWorkRoot(Root);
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
