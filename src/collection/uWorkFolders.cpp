// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <cstdio>
#include <fcntl.h>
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
// The working folders hold a child's photos, clips and learning record: their owner's alone,
// whatever the umask (mkdir only ever takes bits away from this).
constexpr mode_t PrivateFolderMode = 0700;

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
    // Folders still claimed when the process ends keep their owner files, unlocked from now on,
    // so that the next start removes them as those of an ended run.
    ~TClaims()
    {
        for (auto& [Folder, Owner] : FOwners)
            Owner.Release();
    }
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

// A name of this process's own in the program's folder, for a working root being made or
// removed: ".Temp-PID-RANDOM". The program's folder holds nothing else of that form.
QString NewStagingName()
{
    return ProgramFolder()
        + QStringLiteral(".Temp-%1-%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

void RemoveTree(const QString& Path)
{
    std::error_code Failure;
    std::filesystem::remove_all(FsPath(Path), Failure);
}

// Makes the working root when it is missing, marked as the program's. It is made with its
// marker under a private name and then put in place in one step, so that no root of the
// program's is ever without its marker; a root that appeared meanwhile is taken as it is.
bool EnsureWorkRoot(const QString& Root)
{
    const QString Path = WithoutSeparator(Root);
    if (QFileInfo(Path).isDir()) {
        // A root an earlier version made open to others is closed now; a user's own "Temp"
        // beside a self-built program stays as it is (the working folders in it are private).
        if (QFileInfo::exists(Root + RootMarker))
            ::chmod(QFile::encodeName(Path).constData(), PrivateFolderMode);
        return true;
    }
    const QString Staging = NewStagingName();
    if (::mkdir(QFile::encodeName(Staging).constData(), PrivateFolderMode) != 0)
        return false;
    MarkWorkRoot(Staging + QLatin1Char('/'));
    if (::renameat2(AT_FDCWD, QFile::encodeName(Staging).constData(), AT_FDCWD, QFile::encodeName(Path).constData(),
            RENAME_NOREPLACE)
        != 0) {
        const int Code = errno;
        RemoveTree(Staging);
        // A file system that cannot rename this way gets the root made in place.
        if (Code == EINVAL && ::mkdir(QFile::encodeName(Path).constData(), PrivateFolderMode) == 0)
            MarkWorkRoot(Root);
    }
    return QFileInfo(Path).isDir();
}

// Removes the working root when it holds nothing but its marker: it is moved away to a private
// name first, so that it is never seen without its marker. A claim that a copy made in it
// meanwhile goes with it; that copy finds its claim gone and starts again.
void RemoveWorkRootIfEmpty(const QString& Root)
{
    const QStringList Left
        = QDir(Root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (Left != QStringList { RootMarker })
        return;
    const QString Staging = NewStagingName();
    if (::rename(QFile::encodeName(WithoutSeparator(Root)).constData(), QFile::encodeName(Staging).constData()) == 0)
        RemoveTree(Staging);
}

// Removes the private roots of processes that ended while they made or removed a root.
void RemoveStagingLeftovers()
{
    static const QRegularExpression StagingName(QStringLiteral("^\\.Temp-([0-9]+)-[0-9a-f]{8}$"));
    const QDir Folder(ProgramFolder());
    for (const QString& Name : Folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch Match = StagingName.match(Name);
        if (Match.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + Match.captured(1)))
            RemoveTree(Folder.filePath(Name));
    }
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
    bool Ok = false;
    // A root that another copy removed meanwhile (taking this claim with it) is made again.
    for (int Try = 0; Try < 10 && !Ok; ++Try) {
        TFileLock Owner;
        if (!EnsureWorkRoot(Root) || Owner.Lock(NewClaimName(Root), 0) != TFileLock::TResult::Locked)
            continue;
        for (int N = 1;; ++N) {
            const QString Folder = Root + QStringLiteral("Temp") + QString::number(N);
            Dir = Folder + QLatin1Char('/');
            // A number whose owner file exists is somebody else's; a folder of that name
            // without one is not the program's. Either way the next number is tried.
            if (!Owner.ClaimName(Folder + OwnerSuffix)) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            if (::mkdir(QFile::encodeName(Folder).constData(), PrivateFolderMode) == 0) {
                Claims().Add(Folder, std::move(Owner));
                Ok = true;
                break;
            }
            if (errno != EEXIST)
                break;
        }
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
    const QString Path = WithoutSeparator(Dir);
    if (IsRealFolder(Path)) {
        EmptyFolder(Dir);
        ::chmod(QFile::encodeName(Path).constData(), PrivateFolderMode);
    } else {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        ::mkdir(QFile::encodeName(Path).constData(), PrivateFolderMode);
    }
    return QFileInfo(Dir).isDir();
}

void CleanWorkRoot()
{
    const QString Root = WorkRoot();
    const QDir RootDir(Root);
    if (!RootDir.exists()) {
        RemoveStagingLeftovers();
        return;
    }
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
    RemoveWorkRootIfEmpty(Root);
    RemoveStagingLeftovers();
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
