// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordArchive.h"

#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Packing reports its progress in this many steps.
constexpr int PackSteps = 1000;

// Unpacking reads each entry in pieces of this size: a picture or a clip in one go.
constexpr qsizetype UnpackBufferSize = 1 << 20;

// An archive without entries: only the end-of-central-directory record. libzip writes no file
// at all for an empty archive (and removes an existing one), so that case is written here.
constexpr char EmptyArchive[22] = { 'P', 'K', 5, 6 };

[[noreturn]] void failPack(const QString& folder, const QString& zipFile, const QString& reason)
{
    throw Error(QCoreApplication::translate("WordArchive", "Fail to zip %1 to %2: %3").arg(folder, zipFile, reason));
}

[[noreturn]] void failUnpack(const QString& zipFile, const QString& folder, const QString& reason)
{
    throw Error(QCoreApplication::translate("WordArchive", "Fail to unzip %1 to %2: %3").arg(zipFile, folder, reason));
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

QString quoted(const QString& entryName)
{
    return QLatin1Char('"') + entryName + QLatin1Char('"');
}

// A libzip error record, released when it goes out of scope.
struct ZipError
{
    ZipError() { zip_error_init(&e); }
    ~ZipError() { zip_error_fini(&e); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    QString text() { return QString::fromUtf8(zip_error_strerror(&e)); }
    zip_error_t e;
};

struct ZipDiscard
{
    void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZipFileClose
{
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// A file descriptor closed when it goes out of scope (unless closed and checked before).
class Fd
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now and gives the errno of a failed close (write-back errors show here), else 0.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Removes a file on scope exit unless released: the temporary archive of a failed save.
class RemoveGuard
{
public:
    explicit RemoveGuard(QString path)
        : m_path(std::move(path))
    { }
    ~RemoveGuard()
    {
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
    }
    RemoveGuard(const RemoveGuard&) = delete;
    RemoveGuard& operator=(const RemoveGuard&) = delete;
    void release() { m_path.clear(); }

private:
    QString m_path;
};

// Writes all of size bytes, or gives the errno that stopped it (a full disk among others).
int writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// A file the user marked read-only keeps its content, even for a user (root) whom the file
// system would let write it anyway.
bool isReadOnlyFile(const QString& path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0;
}

// A name beside target that nothing uses yet, for the archive being built.
QString newTempName(const QString& target)
{
    for (;;) {
        const QString name
            = target + QStringLiteral(".tmp%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Flushes a file's data to the disk, so that renaming it over the old archive never leaves a
// file whose content is still missing after a power cut. Gives the errno of a failure, else 0.
int syncFile(const QString& path, int openFlags)
{
    Fd fd(::open(QFile::encodeName(path).constData(), openFlags | O_CLOEXEC));
    if (!fd.isOpen())
        return errno;
    if (::fsync(fd.get()) != 0)
        return errno;
    return fd.close();
}

// The entry's name as text. Names flagged or valid as UTF-8 are UTF-8; others come from
// archives made on systems with a Chinese code page, so they are read as GB18030, and only
// when that fails too libzip's own guess (code page 437) is taken.
class NameDecoder
{
public:
    QString decode(zip_t* za, zip_uint64_t index, const char* raw)
    {
        const QByteArray bytes(raw);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = utf8(bytes);
        if (!utf8.hasError())
            return name;
        if (!m_gb18030)
            m_gb18030.emplace("GB18030", QStringDecoder::Flag::Stateless);
        if (m_gb18030->isValid()) {
            name = (*m_gb18030)(bytes);
            if (!m_gb18030->hasError())
                return name;
            m_gb18030.reset();
        }
        return QString::fromUtf8(zip_get_name(za, index, ZIP_FL_ENC_GUESS));
    }

private:
    std::optional<QStringDecoder> m_gb18030;
};

// A plain file name: unpacking it into a folder can only make a file directly in that folder
// on any system the archive may travel to, so no separator of either kind, no drive, and no
// "." or "..". Nor a control character: other systems refuse those in file names, and the
// archive library will not write such a name into an archive again, so a list holding one
// could be opened but never saved.
bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString sizeText(quint64 bytes)
{
    constexpr quint64 GiB = quint64(1) << 30;
    constexpr quint64 MiB = quint64(1) << 20;
    if (bytes >= GiB && bytes % GiB == 0)
        return QCoreApplication::translate("WordArchive", "%1 GiB").arg(bytes / GiB);
    if (bytes >= MiB && bytes % MiB == 0)
        return QCoreApplication::translate("WordArchive", "%1 MiB").arg(bytes / MiB);
    return QCoreApplication::translate("WordArchive", "%1 bytes").arg(bytes);
}

// The bytes an unprivileged writer may still use on the file system that holds folder, or
// that would hold it: a folder not made yet is looked up by its nearest existing parent.
// Empty when the system cannot tell.
std::optional<quint64> freeSpaceFor(const QString& folder)
{
    QString existing = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return std::nullopt;
        existing = parent;
    }
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(existing).constData(), &fs) != 0)
        return std::nullopt;
    return quint64(fs.f_bavail) * quint64(fs.f_frsize);
}

// The names of an archive's entries as they are met, to find the same name twice and the list
// file under any letter case.
class EntryNames
{
public:
    // False when name was met before.
    bool add(const QString& name)
    {
        if (name.compare(QLatin1String(ListFileEntryName), Qt::CaseInsensitive) == 0)
            m_listFiles.append(name);
        return m_seen.insert(name).second;
    }

    // Why the list files met make the archive unusable, or the empty text.
    QString listFileFault() const
    {
        QStringList quoted;
        for (const QString& name : m_listFiles)
            quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
        if (m_listFiles.size() > 1) {
            return QCoreApplication::translate("WordArchive", "the archive holds more than one list file (%1)")
                .arg(quoted.join(QStringLiteral(", ")));
        }
        if (m_listFiles.size() == 1 && m_listFiles.front() != QLatin1String(ListFileEntryName)) {
            return QCoreApplication::translate("WordArchive", "the list file is named %1 instead of \"%2\"")
                .arg(quoted.front(), QLatin1String(ListFileEntryName));
        }
        return {};
    }

private:
    std::set<QString> m_seen;
    QStringList m_listFiles;
};

// One entry that passed the checks, ready to be unpacked, and how it stands to the folder.
struct Entry
{
    enum class State { Packed, Unpacked, Damaged, Released };
    zip_uint64_t index;
    QString name;
    quint64 size;
    quint64 packedSize;
    State state = State::Packed;
    FileStamp stamp; // the file as unpacked, for State Unpacked
};

// Whether an entry above CompressionCheckedFrom claims to unpack to more than
// MaxCompressionRatio times its packed size (a packed size of 0 claims an infinite ratio).
// Packed < ceil(Size / Ratio) is Packed * Ratio < Size, without the overflow.
bool packsTooTightly(const Entry& entry)
{
    const quint64 least = entry.size / MaxCompressionRatio + (entry.size % MaxCompressionRatio != 0 ? 1 : 0);
    return entry.size > CompressionCheckedFrom && entry.packedSize < least;
}

FileStamp stampOf(const struct stat& st)
{
    return { quint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino) };
}

// An entry's data as stored, neither inflated nor checked.
std::optional<QByteArray> readStored(zip_t* za, zip_uint64_t index, const zip_stat_t& st)
{
    ZipFilePtr zf(zip_fopen_index(za, index, ZIP_FL_COMPRESSED));
    if (!zf || !(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size > quint64(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray raw(qsizetype(st.comp_size), Qt::Uninitialized);
    if (zip_fread(zf.get(), raw.data(), st.comp_size) != zip_int64_t(st.comp_size))
        return std::nullopt;
    return raw;
}

} // namespace

struct ArchiveReader::State
{
    QString zipFile;
    QString folder;
    ZipPtr za;
    std::vector<Entry> entries;
    std::map<QString, int> byName;
    // The archive's file as it was opened, to make sure a save links the very same file.
    struct stat opened = {};
    std::unique_ptr<Fd> folderFd;
    std::unique_ptr<char[]> buffer;
};

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampOf(st);
}

bool WordArchive::isStoredFileName(const QString& fileName)
{
    return (fileName.startsWith(QLatin1String("Photo"), Qt::CaseInsensitive)
               || fileName.startsWith(QLatin1String("Audio"), Qt::CaseInsensitive))
        && fileName.endsWith(QLatin1String(".ADO"), Qt::CaseInsensitive);
}

FolderStamps WordArchive::packFolder(
    const QString& folder, const QString& zipFile, const Progress& progress, ArchiveReader* source)
{
    if (!QFileInfo(folder).isDir())
        failPack(folder, zipFile, QCoreApplication::translate("WordArchive", "the folder does not exist"));
    if (zipFile.trimmed().isEmpty())
        failPack(folder, zipFile, QCoreApplication::translate("WordArchive", "no archive name was given"));
    const QFileInfo target(zipFile);
    if (target.isDir())
        failPack(folder, zipFile, QCoreApplication::translate("WordArchive", "a folder has the archive's name"));
    if (target.exists() && isReadOnlyFile(zipFile))
        failPack(folder, zipFile, QCoreApplication::translate("WordArchive", "the archive is read-only"));
    const QString targetFolder = target.absolutePath();
    if (!QFileInfo(targetFolder).isDir())
        failPack(folder, zipFile, QCoreApplication::translate("WordArchive", "the archive's folder does not exist"));
    if (::access(QFile::encodeName(targetFolder).constData(), W_OK) != 0)
        failPack(folder, zipFile,
            QCoreApplication::translate("WordArchive", "the archive's folder cannot be written: %1")
                .arg(systemErrorText(errno)));

    const QString targetPath = target.absoluteFilePath();
    std::map<QString, QFileInfo> files;
    for (const QFileInfo& file :
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name)) {
        if (file.isFile() && file.absoluteFilePath() != targetPath)
            files.emplace(file.fileName(), file);
    }

    // What becomes of each entry of Source: copied as stored, replaced by the folder's file,
    // or dropped with its file.
    enum class Plan { Keep, FromFolder, Drop };
    std::vector<Plan> plans;
    std::vector<std::pair<zip_uint64_t, QFileInfo>> replaced; // Source's entry, the file
    FolderStamps stamps;
    int kept = 0;
    if (source) {
        for (const Entry& entry : source->m_f->entries) {
            const auto file = files.find(entry.name);
            const std::optional<FileStamp> now
                = file != files.end() ? FileStamp::of(file->second.absoluteFilePath()) : std::nullopt;
            Plan plan = Plan::Keep;
            switch (entry.state) {
            case Entry::State::Packed:
                // Never unpacked: a file of its name came from elsewhere; the entry is the
                // list's, as the screen shows it.
                break;
            case Entry::State::Damaged:
                plan = now ? Plan::FromFolder : Plan::Keep;
                break;
            case Entry::State::Unpacked:
                plan = !now ? Plan::Drop : *now == entry.stamp ? Plan::Keep : Plan::FromFolder;
                if (plan == Plan::Keep)
                    stamps[entry.name] = entry.stamp;
                break;
            case Entry::State::Released:
                plan = now ? Plan::FromFolder : Plan::Drop;
                break;
            }
            if (plan == Plan::FromFolder) {
                replaced.emplace_back(entry.index, file->second);
                stamps[entry.name] = *now;
            }
            if (plan == Plan::Keep)
                ++kept;
            if (file != files.end())
                files.erase(file);
            plans.push_back(plan);
        }
    }
    for (const auto& [name, info] : files) {
        if (const std::optional<FileStamp> now = FileStamp::of(info.absoluteFilePath()))
            stamps[name] = *now;
    }
    const bool changes = int(plans.size()) != kept || !files.empty();
    struct stat targetNow;
    if (source && !changes && ::stat(QFile::encodeName(targetPath).constData(), &targetNow) == 0
        && targetNow.st_dev == source->m_f->opened.st_dev && targetNow.st_ino == source->m_f->opened.st_ino) {
        return stamps; // the archive is already what the folder holds
    }

    const QString tempPath = newTempName(targetPath);
    const QByteArray nativeTemp = QFile::encodeName(tempPath);
    RemoveGuard removeTemp(tempPath);
    // A new archive that starts as the source's file lets the archive library copy the kept
    // entries as they are, headers and all. Only with a change to make: an unchanged link
    // renamed over another name would leave two names for one file.
    bool linked = false;
    if (source && kept > 0 && changes
        && ::link(QFile::encodeName(source->m_f->zipFile).constData(), nativeTemp.constData()) == 0) {
        struct stat link;
        linked = ::stat(nativeTemp.constData(), &link) == 0 && link.st_dev == source->m_f->opened.st_dev
            && link.st_ino == source->m_f->opened.st_ino;
        if (!linked)
            ::unlink(nativeTemp.constData());
    }

    if (kept + replaced.size() + files.size() == 0) {
        Fd fd(::open(nativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.isOpen())
            failPack(folder, zipFile, systemErrorText(errno));
        int code = writeAll(fd.get(), EmptyArchive, sizeof EmptyArchive);
        if (code == 0)
            code = fd.close();
        if (code != 0)
            failPack(folder, zipFile, systemErrorText(code));
    } else {
        std::list<QByteArray> held; // data the archive reads from memory, until it is written
        int code = 0;
        ZipPtr archive(zip_open(nativeTemp.constData(), linked ? 0 : ZIP_CREATE | ZIP_EXCL, &code));
        if (!archive)
            failPack(folder, zipFile, zipErrorText(code));
        const auto fileSource = [&](const QFileInfo& file) {
            zip_source_t* data
                = zip_source_file_create(QFile::encodeName(file.absoluteFilePath()).constData(), 0, -1, nullptr);
            if (!data)
                failPack(folder, zipFile,
                    QCoreApplication::translate("WordArchive", "cannot read %1").arg(quoted(file.fileName())));
            return data;
        };
        const auto setMethod = [&](zip_int64_t index, zip_int32_t method) {
            if (zip_set_file_compression(archive.get(), zip_uint64_t(index), method, 0) != 0)
                failPack(folder, zipFile, QString::fromUtf8(zip_strerror(archive.get())));
        };
        const auto add = [&](const QString& name, zip_source_t* data) {
            const zip_int64_t index = zip_file_add(archive.get(), name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(data);
                failPack(folder, zipFile,
                    QCoreApplication::translate("WordArchive", "cannot add %1: %2")
                        .arg(quoted(name), QString::fromUtf8(zip_strerror(archive.get()))));
            }
            return index;
        };
        const auto storedMethod
            = [](const QString& name) { return isStoredFileName(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE; };

        if (linked) {
            if (zip_get_num_entries(archive.get(), 0) != zip_int64_t(plans.size()))
                failPack(folder, zipFile, QCoreApplication::translate("WordArchive", "the archive changed meanwhile"));
            for (size_t entry = 0; entry < plans.size(); ++entry) {
                if (plans[entry] == Plan::Drop && zip_delete(archive.get(), source->m_f->entries[entry].index) != 0)
                    failPack(folder, zipFile, QString::fromUtf8(zip_strerror(archive.get())));
            }
            for (const auto& [index, info] : replaced) {
                zip_source_t* data = fileSource(info);
                if (zip_file_replace(archive.get(), index, data, 0) != 0) {
                    zip_source_free(data);
                    failPack(folder, zipFile,
                        QCoreApplication::translate("WordArchive", "cannot add %1: %2")
                            .arg(quoted(info.fileName()), QString::fromUtf8(zip_strerror(archive.get()))));
                }
                setMethod(zip_int64_t(index), storedMethod(info.fileName()));
            }
        } else {
            size_t next = 0;
            for (size_t entry = 0; entry < plans.size(); ++entry) {
                const Entry& from = source->m_f->entries[entry];
                if (plans[entry] == Plan::FromFolder) {
                    const QFileInfo& file = replaced[next++].second;
                    setMethod(add(from.name, fileSource(file)), storedMethod(from.name));
                }
                if (plans[entry] != Plan::Keep)
                    continue;
                // Start 0 and length -1: the entry's data as stored, neither inflated nor
                // packed again.
                zip_stat_t st;
                zip_source_t* data = nullptr;
                if (zip_stat_index(source->m_f->za.get(), from.index, 0, &st) != 0) {
                    // Left null: reported below.
                } else if (from.state == Entry::State::Damaged && st.comp_method == ZIP_CM_STORE) {
                    // The archive library checks the CRC of stored data it copies from another
                    // archive, so a damaged stored entry is read as it is and written from
                    // memory (damage is rare, and this path only serves disks without links).
                    if (const std::optional<QByteArray> raw = readStored(source->m_f->za.get(), from.index, st)) {
                        held.push_back(*raw);
                        data = zip_source_buffer(
                            archive.get(), held.back().constData(), zip_uint64_t(held.back().size()), 0);
                    }
                } else {
                    data = zip_source_zip(archive.get(), source->m_f->za.get(), from.index, 0, 0, -1);
                }
                if (!data)
                    failPack(folder, zipFile,
                        QCoreApplication::translate("WordArchive", "cannot read %1").arg(quoted(from.name)));
                setMethod(add(from.name, data), st.comp_method);
            }
        }
        for (const auto& [name, info] : files)
            setMethod(add(name, fileSource(info)), storedMethod(name));
        if (progress) {
            // Reported from within zip_close, at every thousandth written.
            zip_register_progress_callback_with_state(
                archive.get(), 0.001,
                [](zip_t*, double done, void* report) {
                    (*static_cast<const Progress*>(report))(int(done * PackSteps), PackSteps);
                },
                nullptr, const_cast<Progress*>(&progress));
        }
        // libzip writes into a file of its own beside TempPath and renames it to TempPath only
        // when complete; on failure it removes that file, and the archive stays open to discard.
        if (zip_close(archive.get()) != 0)
            failPack(folder, zipFile, QString::fromUtf8(zip_strerror(archive.get())));
        (void)archive.release();
    }

    // A replaced archive keeps the permissions its owner gave it.
    if (struct stat old; ::stat(QFile::encodeName(targetPath).constData(), &old) == 0)
        ::chmod(QFile::encodeName(tempPath).constData(), old.st_mode & 07777);
    if (const int code = syncFile(tempPath, O_RDONLY); code != 0)
        failPack(folder, zipFile, systemErrorText(code));
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(targetPath).constData()) != 0)
        failPack(folder, zipFile, systemErrorText(errno));
    removeTemp.release();
    // Makes the rename itself durable; the archive is complete either way, so a failure here
    // is not reported.
    syncFile(targetFolder, O_RDONLY | O_DIRECTORY);
    return stamps;
}

bool WordArchive::backUpArchive(const QString& zipFile, const QString& backup)
{
    const QByteArray source = QFile::encodeName(zipFile);
    const QString tempPath = newTempName(backup);
    const QByteArray temp = QFile::encodeName(tempPath);
    RemoveGuard removeTemp(tempPath);
    // A second link costs nothing and is complete at once: the save renames a new archive
    // over zipFile, and the old content lives on under the backup's name.
    if (::link(source.constData(), temp.constData()) != 0) {
        std::error_code failure;
        std::filesystem::copy_file(std::filesystem::path(source.toStdString()),
            std::filesystem::path(temp.toStdString()), std::filesystem::copy_options::none, failure);
        if (failure || syncFile(tempPath, O_RDONLY) != 0)
            return false;
    }
    if (::rename(temp.constData(), QFile::encodeName(backup).constData()) != 0)
        return false;
    removeTemp.release();
    return true;
}

void WordArchive::removeLeftovers(const QString& zipFile)
{
    const QFileInfo target(zipFile);
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.tmp[0-9a-f]{8}(\\.[A-Za-z0-9]{6})?$").arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (leftover.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

ArchiveReader::ArchiveReader(const QString& zipFile, const QString& folder, const ArchiveLimits& limits)
    : m_f(std::make_unique<State>())
{
    m_f->zipFile = zipFile;
    m_f->folder = folder;
    const QFileInfo source(zipFile);
    if (!source.exists())
        failUnpack(zipFile, folder, QCoreApplication::translate("WordArchive", "the archive does not exist"));
    if (!source.isFile())
        failUnpack(zipFile, folder, QCoreApplication::translate("WordArchive", "the archive is not a file"));

    // Opened through a source so that a failure keeps the system's reason (no access, ...).
    ZipError openError;
    zip_source_t* archive = zip_source_file_create(QFile::encodeName(zipFile).constData(), 0, -1, &openError.e);
    ZipPtr& za = m_f->za;
    za.reset(archive ? zip_open_from_source(archive, ZIP_RDONLY, &openError.e) : nullptr);
    if (!za) {
        if (archive)
            zip_source_free(archive);
        const int code = zip_error_code_zip(&openError.e);
        if (code == ZIP_ER_NOZIP)
            failUnpack(zipFile, folder,
                QCoreApplication::translate("WordArchive", "the file is not a ZIP archive, or it is truncated"));
        if (code == ZIP_ER_INCONS)
            failUnpack(zipFile, folder,
                QCoreApplication::translate("WordArchive", "the archive is damaged (%1)").arg(openError.text()));
        failUnpack(zipFile, folder, openError.text());
    }

    ::stat(QFile::encodeName(zipFile).constData(), &m_f->opened);

    // Check everything before the first byte is written.
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count > limits.maxEntries) {
        failUnpack(zipFile, folder,
            QCoreApplication::translate("WordArchive", "the archive holds %1 entries, more than %2")
                .arg(count)
                .arg(limits.maxEntries));
    }
    std::vector<Entry>& entries = m_f->entries;
    entries.reserve(size_t(count));
    NameDecoder decoder;
    EntryNames names;
    quint64 total = 0;
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
        if (!raw)
            failUnpack(zipFile, folder, QString::fromUtf8(zip_strerror(za.get())));
        const QString name = decoder.decode(za.get(), index, raw);
        if (!isPlainFileName(name))
            failUnpack(zipFile, folder,
                QCoreApplication::translate("WordArchive", "entry %1 is not a plain file name").arg(quoted(name)));

        // Archives made on Unix keep the file type in the high 16 bits of the attributes.
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za.get(), index, 0, &system, &attributes) != 0)
            failUnpack(zipFile, folder, QString::fromUtf8(zip_strerror(za.get())));
        if (system == ZIP_OPSYS_UNIX) {
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                failUnpack(zipFile, folder,
                    QCoreApplication::translate("WordArchive", "entry %1 is a link").arg(quoted(name)));
            if (type != 0 && type != S_IFREG)
                failUnpack(zipFile, folder,
                    QCoreApplication::translate("WordArchive", "entry %1 is not a plain file").arg(quoted(name)));
        }

        zip_stat_t st;
        if (zip_stat_index(za.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            failUnpack(
                zipFile, folder, QCoreApplication::translate("WordArchive", "entry %1 has no size").arg(quoted(name)));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            failUnpack(
                zipFile, folder, QCoreApplication::translate("WordArchive", "entry %1 is encrypted").arg(quoted(name)));
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
            failUnpack(zipFile, folder,
                QCoreApplication::translate("WordArchive", "entry %1 is packed with a method this program cannot read")
                    .arg(quoted(name)));
        }
        if (!names.add(name))
            failUnpack(zipFile, folder,
                QCoreApplication::translate("WordArchive", "entry %1 is in the archive twice").arg(quoted(name)));
        if (name.compare(QLatin1String(ListFileEntryName), Qt::CaseInsensitive) == 0
            && st.size > limits.maxListFileSize) {
            failUnpack(zipFile, folder,
                QCoreApplication::translate(
                    "WordArchive", "the list file %1 would unpack to %2, more than the %3 any list needs")
                    .arg(quoted(name), sizeText(st.size), sizeText(limits.maxListFileSize)));
        }
        if (st.size > limits.maxTotalSize - total) {
            failUnpack(zipFile, folder,
                QCoreApplication::translate("WordArchive", "the entries would unpack to more than %1")
                    .arg(sizeText(limits.maxTotalSize)));
        }
        total += st.size;
        m_f->byName.emplace(name, int(entries.size()));
        entries.push_back({ index, name, st.size, (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size, {}, {} });
    }
    if (const QString fault = names.listFileFault(); !fault.isEmpty())
        failUnpack(zipFile, folder, fault);
    for (const Entry& entry : entries) {
        if (packsTooTightly(entry)) {
            failUnpack(zipFile, folder,
                QCoreApplication::translate(
                    "WordArchive", "entry %1 would unpack to %2 from %3: no picture, clip or list packs that tightly")
                    .arg(quoted(entry.name), sizeText(entry.size), sizeText(entry.packedSize)));
        }
    }
    if (const std::optional<quint64> free = freeSpaceFor(folder); free && limits.checkFreeSpace) {
        const quint64 usable = *free > limits.keepFree ? *free - limits.keepFree : 0;
        if (total > usable) {
            failUnpack(zipFile, folder,
                QCoreApplication::translate(
                    "WordArchive", "the entries would unpack to %1, more than the %2 free on the folder's disk")
                    .arg(sizeText(total), sizeText(usable)));
        }
    }

    if (!QDir().mkpath(folder))
        failUnpack(zipFile, folder, QCoreApplication::translate("WordArchive", "the folder cannot be made"));
    // Files are made relative to the folder's descriptor, and entry names hold no separator,
    // so every file lands directly in this folder.
    m_f->folderFd
        = std::make_unique<Fd>(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_f->folderFd->isOpen())
        failUnpack(zipFile, folder,
            QCoreApplication::translate("WordArchive", "the folder cannot be opened: %1").arg(systemErrorText(errno)));
    if (::faccessat(m_f->folderFd->get(), ".", W_OK, 0) != 0)
        failUnpack(zipFile, folder,
            QCoreApplication::translate("WordArchive", "the folder cannot be written: %1").arg(systemErrorText(errno)));
    m_f->buffer = std::make_unique<char[]>(UnpackBufferSize);
}

ArchiveReader::~ArchiveReader() = default;

int ArchiveReader::count() const
{
    return int(m_f->entries.size());
}

QString ArchiveReader::name(int entry) const
{
    return m_f->entries.at(size_t(entry)).name;
}

void ArchiveReader::unpackAll()
{
    for (int entry = 0; entry < count(); ++entry)
        unpack(entry);
}

void ArchiveReader::unpack(int index)
{
    Entry& entry = m_f->entries.at(size_t(index));
    const QString& zipFile = m_f->zipFile;
    const QString& folder = m_f->folder;
    zip_t* za = m_f->za.get();
    char* buffer = m_f->buffer.get();
    const int folderFd = m_f->folderFd->get();
    const QByteArray nativeName = QFile::encodeName(entry.name);
    ZipFilePtr zf(zip_fopen_index(za, entry.index, 0));
    if (!zf) {
        entry.state = Entry::State::Damaged;
        failUnpack(zipFile, folder,
            QCoreApplication::translate("WordArchive", "entry %1 cannot be read: %2")
                .arg(quoted(entry.name), QString::fromUtf8(zip_strerror(za))));
    }
    // O_NOFOLLOW: a link already lying in the folder under this name is not followed. A child's
    // photos and clips are readable by their owner alone.
    Fd fd(::openat(folderFd, nativeName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen()) {
        failUnpack(zipFile, folder,
            QCoreApplication::translate("WordArchive", "%1 cannot be written: %2")
                .arg(quoted(entry.name), systemErrorText(errno)));
    }

    // From here on a failure removes the file, so that no short or damaged file is left.
    QString failure;
    bool damaged = false; // the archive's data is at fault, not the folder
    quint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), buffer, UnpackBufferSize);
        if (n < 0) {
            const zip_error_t* e = zip_file_get_error(zf.get());
            if (zip_error_code_zip(e) == ZIP_ER_CRC)
                failure
                    = QCoreApplication::translate("WordArchive", "entry %1 is damaged: its data fails the CRC check")
                          .arg(quoted(entry.name));
            else
                failure = QCoreApplication::translate("WordArchive", "entry %1 cannot be read: %2")
                              .arg(quoted(entry.name), QString::fromUtf8(zip_file_strerror(zf.get())));
            damaged = true;
            break;
        }
        if (n == 0)
            break;
        if (quint64(n) > entry.size - written) {
            failure = QCoreApplication::translate("WordArchive", "entry %1 holds more data than it declares")
                          .arg(quoted(entry.name));
            damaged = true;
            break;
        }
        if (const int code = writeAll(fd.get(), buffer, size_t(n)); code != 0) {
            failure = QCoreApplication::translate("WordArchive", "%1 cannot be written: %2")
                          .arg(quoted(entry.name), systemErrorText(code));
            break;
        }
        written += quint64(n);
    }
    if (failure.isEmpty() && written != entry.size) {
        failure = QCoreApplication::translate("WordArchive", "entry %1 holds less data than it declares")
                      .arg(quoted(entry.name));
        damaged = true;
    }
    struct stat st;
    if (failure.isEmpty() && ::fstat(fd.get(), &st) != 0)
        failure = QCoreApplication::translate("WordArchive", "%1 cannot be written: %2")
                      .arg(quoted(entry.name), systemErrorText(errno));
    if (failure.isEmpty()) {
        if (const int code = fd.close(); code != 0)
            failure = QCoreApplication::translate("WordArchive", "%1 cannot be written: %2")
                          .arg(quoted(entry.name), systemErrorText(code));
    }
    if (!failure.isEmpty()) {
        if (fd.isOpen())
            fd.close();
        ::unlinkat(folderFd, nativeName.constData(), 0);
        if (damaged)
            entry.state = Entry::State::Damaged;
        failUnpack(zipFile, folder, failure);
    }
    entry.state = Entry::State::Unpacked;
    entry.stamp = stampOf(st);
}

int ArchiveReader::find(const QString& name) const
{
    const auto found = m_f->byName.find(name);
    return found == m_f->byName.end() ? -1 : found->second;
}

const QString& ArchiveReader::zipFile() const
{
    return m_f->zipFile;
}

bool ArchiveReader::isPacked(int entry) const
{
    return m_f->entries.at(size_t(entry)).state == Entry::State::Packed;
}

bool ArchiveReader::isDamaged(int entry) const
{
    return m_f->entries.at(size_t(entry)).state == Entry::State::Damaged;
}

void ArchiveReader::release(const QString& name)
{
    if (const int entry = find(name); entry >= 0)
        m_f->entries[size_t(entry)].state = Entry::State::Released;
}

void ArchiveReader::reopen(const QString& zipFile, const FolderStamps& packed)
{
    ArchiveLimits limits;
    limits.checkFreeSpace = false;
    ArchiveReader next(zipFile, m_f->folder, limits);
    for (Entry& entry : next.m_f->entries) {
        if (const auto taken = packed.find(entry.name); taken != packed.end()) {
            entry.state = Entry::State::Unpacked;
            entry.stamp = taken->second;
        } else if (const int old = find(entry.name); old >= 0 && isDamaged(old)) {
            entry.state = Entry::State::Damaged;
        }
    }
    std::swap(m_f, next.m_f);
}

void WordArchive::unpackArchive(const QString& zipFile, const QString& folder, const ArchiveLimits& limits)
{
    ArchiveReader(zipFile, folder, limits).unpackAll();
}
