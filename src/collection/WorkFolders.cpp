// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkFolders.h"

#include "FileLock.h"
#include "ProgramFolder.h"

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

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString withoutSeparator(const QString& dir)
{
    QString path = dir;
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// The owner files this process holds, by the folder they mark (without a trailing separator).
// The locks live as long as the folders: the kernel releases them when the process ends.
class Claims
{
public:
    // Folders still claimed when the process ends keep their owner files, unlocked from now on,
    // so that the next start removes them as those of an ended run.
    ~Claims()
    {
        for (auto& [folder, owner] : m_owners)
            owner.release();
    }
    void add(const QString& folder, FileLock owner)
    {
        const std::lock_guard guard(m_mutex);
        m_owners[folder] = std::move(owner);
    }
    // Hands folder's owner file over to the caller; an empty lock when this process holds none.
    FileLock take(const QString& folder)
    {
        const std::lock_guard guard(m_mutex);
        const auto found = m_owners.find(folder);
        if (found == m_owners.end())
            return {};
        FileLock owner = std::move(found->second);
        m_owners.erase(found);
        return owner;
    }

private:
    std::mutex m_mutex;
    std::map<QString, FileLock> m_owners;
};

Claims& claims()
{
    static Claims instance;
    return instance;
}

// Removes everything inside folder, which stays; links are removed, never followed.
bool emptyFolder(const QString& folder)
{
    std::error_code failure;
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(fsPath(folder), failure)) {
        std::error_code removeFailure;
        std::filesystem::remove_all(entry.path(), removeFailure);
        ok = ok && !removeFailure;
    }
    return ok && !failure;
}

bool isRealFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void markWorkRoot(const QString& root)
{
    QFile marker(root + RootMarker);
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}

// A name of this process's own in the program's folder, for a working root being made or
// removed: ".Temp-PID-RANDOM". The program's folder holds nothing else of that form.
QString newStagingName()
{
    return programFolder()
        + QStringLiteral(".Temp-%1-%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

void removeTree(const QString& path)
{
    std::error_code failure;
    std::filesystem::remove_all(fsPath(path), failure);
}

// Makes the working root when it is missing, marked as the program's. It is made with its
// marker under a private name and then put in place in one step, so that no root of the
// program's is ever without its marker; a root that appeared meanwhile is taken as it is.
bool ensureWorkRoot(const QString& root)
{
    const QString path = withoutSeparator(root);
    if (QFileInfo(path).isDir()) {
        // A root an earlier version made open to others is closed now; a user's own "Temp"
        // beside a self-built program stays as it is (the working folders in it are private).
        if (QFileInfo::exists(root + RootMarker))
            ::chmod(QFile::encodeName(path).constData(), PrivateFolderMode);
        return true;
    }
    const QString staging = newStagingName();
    if (::mkdir(QFile::encodeName(staging).constData(), PrivateFolderMode) != 0)
        return false;
    markWorkRoot(staging + QLatin1Char('/'));
    if (::renameat2(AT_FDCWD, QFile::encodeName(staging).constData(), AT_FDCWD, QFile::encodeName(path).constData(),
            RENAME_NOREPLACE)
        != 0) {
        const int code = errno;
        removeTree(staging);
        // A file system that cannot rename this way gets the root made in place.
        if (code == EINVAL && ::mkdir(QFile::encodeName(path).constData(), PrivateFolderMode) == 0)
            markWorkRoot(root);
    }
    return QFileInfo(path).isDir();
}

// Removes the working root when it holds nothing but its marker: it is moved away to a private
// name first, so that it is never seen without its marker. A claim that a copy made in it
// meanwhile goes with it; that copy finds its claim gone and starts again.
void removeWorkRootIfEmpty(const QString& root)
{
    const QStringList left
        = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left != QStringList { RootMarker })
        return;
    const QString staging = newStagingName();
    if (::rename(QFile::encodeName(withoutSeparator(root)).constData(), QFile::encodeName(staging).constData()) == 0)
        removeTree(staging);
}

// Removes the private roots of processes that ended while they made or removed a root.
void removeStagingLeftovers()
{
    static const QRegularExpression StagingName(QStringLiteral("^\\.Temp-([0-9]+)-[0-9a-f]{8}$"));
    const QDir folder(programFolder());
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = StagingName.match(name);
        if (match.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + match.captured(1)))
            removeTree(folder.filePath(name));
    }
}

// A name of this process's own in the working root, under which an owner file is locked before
// it claims a folder's number.
QString newClaimName(const QString& root)
{
    return root
        + QStringLiteral(".claim-%1-%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Removes a working folder: first its content, then the empty folder, and only then its owner
// file (owner, held), so that the number stays taken until the folder is gone. On failure the
// owner file stays held.
bool removeWorkFolder(const QString& folder, FileLock& owner)
{
    bool removed = true;
    if (isRealFolder(folder))
        removed = emptyFolder(folder) && ::rmdir(QFile::encodeName(folder).constData()) == 0;
    if (removed)
        owner.unlock();
    return removed;
}

} // namespace

QString workRoot()
{
    return programFolder() + QStringLiteral("Temp/");
}

QString newWorkDirName()
{
    const QString root = workRoot();
    for (int n = 1;; ++n) {
        const QString dir = root + QStringLiteral("Temp") + QString::number(n);
        if (!QFileInfo::exists(dir))
            return dir + QLatin1Char('/');
    }
}

QString createWorkDir(bool* created)
{
    const QString root = workRoot();
    QString dir = newWorkDirName();
    bool ok = false;
    // A root that another copy removed meanwhile (taking this claim with it) is made again.
    for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
        FileLock owner;
        if (!ensureWorkRoot(root) || owner.lock(newClaimName(root), 0) != FileLock::Result::Locked)
            continue;
        for (int n = 1;; ++n) {
            const QString folder = root + QStringLiteral("Temp") + QString::number(n);
            dir = folder + QLatin1Char('/');
            // A number whose owner file exists is somebody else's; a folder of that name
            // without one is not the program's. Either way the next number is tried.
            if (!owner.claimName(folder + OwnerSuffix)) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            if (::mkdir(QFile::encodeName(folder).constData(), PrivateFolderMode) == 0) {
                claims().add(folder, std::move(owner));
                ok = true;
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    if (created)
        *created = ok;
    return dir;
}

bool deleteDirectory(const QString& dir)
{
    if (dir.isEmpty())
        return true;
    const QString path = withoutSeparator(dir);
    if (FileLock owner = claims().take(path); owner.isLocked()) {
        if (removeWorkFolder(path, owner))
            return true;
        claims().add(path, std::move(owner));
        return false;
    }
    if (!QFileInfo(path).isDir())
        return true;
    // remove_all deletes links themselves and never follows them out of the folder.
    std::error_code failure;
    std::filesystem::remove_all(fsPath(path), failure);
    return !failure && !QFileInfo::exists(path);
}

bool recreateDirectory(const QString& dir)
{
    const QString path = withoutSeparator(dir);
    if (isRealFolder(path)) {
        emptyFolder(dir);
        ::chmod(QFile::encodeName(path).constData(), PrivateFolderMode);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::mkdir(QFile::encodeName(path).constData(), PrivateFolderMode);
    }
    return QFileInfo(dir).isDir();
}

void cleanWorkRoot()
{
    const QString root = workRoot();
    const QDir rootDir(root);
    if (!rootDir.exists()) {
        removeStagingLeftovers();
        return;
    }
    // Owner files, and owner files not yet at their name (a claim that was cut short).
    static const QRegularExpression OwnerName(QStringLiteral("^(Temp[0-9]+)\\.owner$|^\\.claim-[0-9]+-[0-9a-f]{8}$"));
    for (const QString& name : rootDir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = OwnerName.match(name);
        if (!match.hasMatch())
            continue;
        // The lock is free only when its process has ended; a running owner keeps it.
        FileLock owner;
        if (owner.lock(root + name, 0, false) != FileLock::Result::Locked)
            continue;
        // A folder that cannot be removed keeps its owner file, for a later try.
        if (match.capturedLength(1) > 0 && !removeWorkFolder(root + match.captured(1), owner))
            owner.release();
    }
    removeWorkRootIfEmpty(root);
    removeStagingLeftovers();
}

QString newUntitledName()
{
    const QString folder = programFolder();
    for (int n = 1;; ++n) {
        const QString name = folder + QStringLiteral("Untitle") + QString::number(n) + QStringLiteral(".tlo");
        if (!QFileInfo::exists(name))
            return name;
    }
}
