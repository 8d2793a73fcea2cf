// SPDX-License-Identifier: GPL-3.0-or-later
#include "uWordArchive.h"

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

[[noreturn]] void FailPack(const QString& Folder, const QString& ZipFile, const QString& Reason)
{
    throw Error(QCoreApplication::translate("TWordArchive", "Fail to zip %1 to %2: %3").arg(Folder, ZipFile, Reason));
}

[[noreturn]] void FailUnpack(const QString& ZipFile, const QString& Folder, const QString& Reason)
{
    throw Error(QCoreApplication::translate("TWordArchive", "Fail to unzip %1 to %2: %3").arg(ZipFile, Folder, Reason));
}

QString SystemErrorText(int Code)
{
    return QString::fromLocal8Bit(std::strerror(Code));
}

QString ZipErrorText(int Code)
{
    zip_error_t E;
    zip_error_init_with_code(&E, Code);
    const QString Text = QString::fromUtf8(zip_error_strerror(&E));
    zip_error_fini(&E);
    return Text;
}

QString Quoted(const QString& EntryName)
{
    return QLatin1Char('"') + EntryName + QLatin1Char('"');
}

// A libzip error record, released when it goes out of scope.
struct TZipError
{
    TZipError() { zip_error_init(&E); }
    ~TZipError() { zip_error_fini(&E); }
    TZipError(const TZipError&) = delete;
    TZipError& operator=(const TZipError&) = delete;
    QString Text() { return QString::fromUtf8(zip_error_strerror(&E)); }
    zip_error_t E;
};

struct TZipDiscard
{
    void operator()(zip_t* Za) const { zip_discard(Za); }
};
struct TZipFileClose
{
    void operator()(zip_file_t* Zf) const { zip_fclose(Zf); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipDiscard>;
using TZipFilePtr = std::unique_ptr<zip_file_t, TZipFileClose>;

// A file descriptor closed when it goes out of scope (unless closed and checked before).
class TFd
{
public:
    explicit TFd(int Fd)
        : FFd(Fd)
    { }
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }
    // Closes now and gives the errno of a failed close (write-back errors show here), else 0.
    int Close()
    {
        const int Result = ::close(FFd);
        FFd = -1;
        return Result == 0 ? 0 : errno;
    }

private:
    int FFd;
};

// Removes a file on scope exit unless released: the temporary archive of a failed save.
class TRemoveGuard
{
public:
    explicit TRemoveGuard(QString Path)
        : FPath(std::move(Path))
    { }
    ~TRemoveGuard()
    {
        if (!FPath.isEmpty())
            ::unlink(QFile::encodeName(FPath).constData());
    }
    TRemoveGuard(const TRemoveGuard&) = delete;
    TRemoveGuard& operator=(const TRemoveGuard&) = delete;
    void Release() { FPath.clear(); }

private:
    QString FPath;
};

// Writes all of Size bytes, or gives the errno that stopped it (a full disk among others).
int WriteAll(int Fd, const char* Data, size_t Size)
{
    while (Size > 0) {
        const ssize_t N = ::write(Fd, Data, Size);
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        Data += N;
        Size -= size_t(N);
    }
    return 0;
}

// A file the user marked read-only keeps its content, even for a user (root) whom the file
// system would let write it anyway.
bool IsReadOnlyFile(const QString& Path)
{
    struct stat St;
    const QByteArray Native = QFile::encodeName(Path);
    if (::stat(Native.constData(), &St) != 0)
        return false;
    return (St.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(Native.constData(), W_OK) != 0;
}

// A name beside Target that nothing uses yet, for the archive being built.
QString NewTempName(const QString& Target)
{
    for (;;) {
        const QString Name
            = Target + QStringLiteral(".tmp%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(Name))
            return Name;
    }
}

// Flushes a file's data to the disk, so that renaming it over the old archive never leaves a
// file whose content is still missing after a power cut. Gives the errno of a failure, else 0.
int SyncFile(const QString& Path, int OpenFlags)
{
    TFd Fd(::open(QFile::encodeName(Path).constData(), OpenFlags | O_CLOEXEC));
    if (!Fd.IsOpen())
        return errno;
    if (::fsync(Fd.Get()) != 0)
        return errno;
    return Fd.Close();
}

// The entry's name as text. Names flagged or valid as UTF-8 are UTF-8; others come from
// archives made on systems with a Chinese code page, so they are read as GB18030, and only
// when that fails too libzip's own guess (code page 437) is taken.
class TNameDecoder
{
public:
    QString Decode(zip_t* Za, zip_uint64_t Index, const char* Raw)
    {
        const QByteArray Bytes(Raw);
        QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString Name = Utf8(Bytes);
        if (!Utf8.hasError())
            return Name;
        if (!FGb18030)
            FGb18030.emplace("GB18030", QStringDecoder::Flag::Stateless);
        if (FGb18030->isValid()) {
            Name = (*FGb18030)(Bytes);
            if (!FGb18030->hasError())
                return Name;
            FGb18030.reset();
        }
        return QString::fromUtf8(zip_get_name(Za, Index, ZIP_FL_ENC_GUESS));
    }

private:
    std::optional<QStringDecoder> FGb18030;
};

// A plain file name: unpacking it into a folder can only make a file directly in that folder
// on any system the archive may travel to, so no separator of either kind, no drive, and no
// "." or "..". Nor a control character: other systems refuse those in file names, and the
// archive library will not write such a name into an archive again, so a list holding one
// could be opened but never saved.
bool IsPlainFileName(const QString& Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar C : Name) {
        if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C == QLatin1Char(':') || C.unicode() < 0x20)
            return false;
    }
    return true;
}

QString SizeText(quint64 Bytes)
{
    constexpr quint64 GiB = quint64(1) << 30;
    constexpr quint64 MiB = quint64(1) << 20;
    if (Bytes >= GiB && Bytes % GiB == 0)
        return QCoreApplication::translate("TWordArchive", "%1 GiB").arg(Bytes / GiB);
    if (Bytes >= MiB && Bytes % MiB == 0)
        return QCoreApplication::translate("TWordArchive", "%1 MiB").arg(Bytes / MiB);
    return QCoreApplication::translate("TWordArchive", "%1 bytes").arg(Bytes);
}

// The bytes an unprivileged writer may still use on the file system that holds Folder, or
// that would hold it: a folder not made yet is looked up by its nearest existing parent.
// Empty when the system cannot tell.
std::optional<quint64> FreeSpaceFor(const QString& Folder)
{
    QString Existing = QFileInfo(Folder).absoluteFilePath();
    while (!QFileInfo(Existing).isDir()) {
        const QString Parent = QFileInfo(Existing).absolutePath();
        if (Parent == Existing)
            return std::nullopt;
        Existing = Parent;
    }
    struct statvfs Fs;
    if (::statvfs(QFile::encodeName(Existing).constData(), &Fs) != 0)
        return std::nullopt;
    return quint64(Fs.f_bavail) * quint64(Fs.f_frsize);
}

// The names of an archive's entries as they are met, to find the same name twice and the list
// file under any letter case.
class TEntryNames
{
public:
    // False when Name was met before.
    bool Add(const QString& Name)
    {
        if (Name.compare(QLatin1String(ListFileEntryName), Qt::CaseInsensitive) == 0)
            FListFiles.append(Name);
        return FSeen.insert(Name).second;
    }

    // Why the list files met make the archive unusable, or the empty text.
    QString ListFileFault() const
    {
        QStringList Quoted;
        for (const QString& Name : FListFiles)
            Quoted.append(QLatin1Char('"') + Name + QLatin1Char('"'));
        if (FListFiles.size() > 1) {
            return QCoreApplication::translate("TWordArchive", "the archive holds more than one list file (%1)")
                .arg(Quoted.join(QStringLiteral(", ")));
        }
        if (FListFiles.size() == 1 && FListFiles.front() != QLatin1String(ListFileEntryName)) {
            return QCoreApplication::translate("TWordArchive", "the list file is named %1 instead of \"%2\"")
                .arg(Quoted.front(), QLatin1String(ListFileEntryName));
        }
        return {};
    }

private:
    std::set<QString> FSeen;
    QStringList FListFiles;
};

// One entry that passed the checks, ready to be unpacked, and how it stands to the folder.
struct TEntry
{
    enum class TState { Packed, Unpacked, Damaged, Released };
    zip_uint64_t Index;
    QString Name;
    quint64 Size;
    quint64 PackedSize;
    TState State = TState::Packed;
    TFileStamp Stamp; // the file as unpacked, for State Unpacked
};

// Whether an entry above CompressionCheckedFrom claims to unpack to more than
// MaxCompressionRatio times its packed size (a packed size of 0 claims an infinite ratio).
// Packed < ceil(Size / Ratio) is Packed * Ratio < Size, without the overflow.
bool PacksTooTightly(const TEntry& Entry)
{
    const quint64 Least = Entry.Size / MaxCompressionRatio + (Entry.Size % MaxCompressionRatio != 0 ? 1 : 0);
    return Entry.Size > CompressionCheckedFrom && Entry.PackedSize < Least;
}

TFileStamp StampOf(const struct stat& St)
{
    return { quint64(St.st_size), qint64(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec, quint64(St.st_ino) };
}

// An entry's data as stored, neither inflated nor checked.
std::optional<QByteArray> ReadStored(zip_t* Za, zip_uint64_t Index, const zip_stat_t& St)
{
    TZipFilePtr Zf(zip_fopen_index(Za, Index, ZIP_FL_COMPRESSED));
    if (!Zf || !(St.valid & ZIP_STAT_COMP_SIZE) || St.comp_size > quint64(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray Raw(qsizetype(St.comp_size), Qt::Uninitialized);
    if (zip_fread(Zf.get(), Raw.data(), St.comp_size) != zip_int64_t(St.comp_size))
        return std::nullopt;
    return Raw;
}

} // namespace

struct TArchiveReader::TState
{
    QString ZipFile;
    QString Folder;
    TZipPtr Za;
    std::vector<TEntry> Entries;
    std::map<QString, int> ByName;
    // The archive's file as it was opened, to make sure a save links the very same file.
    struct stat Opened = {};
    std::unique_ptr<TFd> FolderFd;
    std::unique_ptr<char[]> Buffer;
};

std::optional<TFileStamp> TFileStamp::Of(const QString& Path)
{
    struct stat St;
    if (::lstat(QFile::encodeName(Path).constData(), &St) != 0 || !S_ISREG(St.st_mode))
        return std::nullopt;
    return StampOf(St);
}

bool TWordArchive::IsStoredFileName(const QString& FileName)
{
    return (FileName.startsWith(QLatin1String("Photo"), Qt::CaseInsensitive)
               || FileName.startsWith(QLatin1String("Audio"), Qt::CaseInsensitive))
        && FileName.endsWith(QLatin1String(".ADO"), Qt::CaseInsensitive);
}

TFolderStamps TWordArchive::PackFolder(
    const QString& Folder, const QString& ZipFile, const TProgress& Progress, TArchiveReader* Source)
{
    if (!QFileInfo(Folder).isDir())
        FailPack(Folder, ZipFile, QCoreApplication::translate("TWordArchive", "the folder does not exist"));
    if (ZipFile.trimmed().isEmpty())
        FailPack(Folder, ZipFile, QCoreApplication::translate("TWordArchive", "no archive name was given"));
    const QFileInfo Target(ZipFile);
    if (Target.isDir())
        FailPack(Folder, ZipFile, QCoreApplication::translate("TWordArchive", "a folder has the archive's name"));
    if (Target.exists() && IsReadOnlyFile(ZipFile))
        FailPack(Folder, ZipFile, QCoreApplication::translate("TWordArchive", "the archive is read-only"));
    const QString TargetFolder = Target.absolutePath();
    if (!QFileInfo(TargetFolder).isDir())
        FailPack(Folder, ZipFile, QCoreApplication::translate("TWordArchive", "the archive's folder does not exist"));
    if (::access(QFile::encodeName(TargetFolder).constData(), W_OK) != 0)
        FailPack(Folder, ZipFile,
            QCoreApplication::translate("TWordArchive", "the archive's folder cannot be written: %1")
                .arg(SystemErrorText(errno)));

    const QString TargetPath = Target.absoluteFilePath();
    std::map<QString, QFileInfo> Files;
    for (const QFileInfo& File :
        QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name)) {
        if (File.isFile() && File.absoluteFilePath() != TargetPath)
            Files.emplace(File.fileName(), File);
    }

    // What becomes of each entry of Source: copied as stored, replaced by the folder's file,
    // or dropped with its file.
    enum class TPlan { Keep, FromFolder, Drop };
    std::vector<TPlan> Plans;
    std::vector<std::pair<zip_uint64_t, QFileInfo>> Replaced; // Source's entry, the file
    TFolderStamps Stamps;
    int Kept = 0;
    if (Source) {
        for (const TEntry& Entry : Source->F->Entries) {
            const auto File = Files.find(Entry.Name);
            const std::optional<TFileStamp> Now
                = File != Files.end() ? TFileStamp::Of(File->second.absoluteFilePath()) : std::nullopt;
            TPlan Plan = TPlan::Keep;
            switch (Entry.State) {
            case TEntry::TState::Packed:
                // Never unpacked: a file of its name came from elsewhere; the entry is the
                // list's, as the screen shows it.
                break;
            case TEntry::TState::Damaged:
                Plan = Now ? TPlan::FromFolder : TPlan::Keep;
                break;
            case TEntry::TState::Unpacked:
                Plan = !Now ? TPlan::Drop : *Now == Entry.Stamp ? TPlan::Keep : TPlan::FromFolder;
                if (Plan == TPlan::Keep)
                    Stamps[Entry.Name] = Entry.Stamp;
                break;
            case TEntry::TState::Released:
                Plan = Now ? TPlan::FromFolder : TPlan::Drop;
                break;
            }
            if (Plan == TPlan::FromFolder) {
                Replaced.emplace_back(Entry.Index, File->second);
                Stamps[Entry.Name] = *Now;
            }
            if (Plan == TPlan::Keep)
                ++Kept;
            if (File != Files.end())
                Files.erase(File);
            Plans.push_back(Plan);
        }
    }
    for (const auto& [Name, File] : Files) {
        if (const std::optional<TFileStamp> Now = TFileStamp::Of(File.absoluteFilePath()))
            Stamps[Name] = *Now;
    }
    const bool Changes = int(Plans.size()) != Kept || !Files.empty();
    struct stat TargetNow;
    if (Source && !Changes && ::stat(QFile::encodeName(TargetPath).constData(), &TargetNow) == 0
        && TargetNow.st_dev == Source->F->Opened.st_dev && TargetNow.st_ino == Source->F->Opened.st_ino) {
        return Stamps; // the archive is already what the folder holds
    }

    const QString TempPath = NewTempName(TargetPath);
    const QByteArray NativeTemp = QFile::encodeName(TempPath);
    TRemoveGuard RemoveTemp(TempPath);
    // A new archive that starts as the source's file lets the archive library copy the kept
    // entries as they are, headers and all. Only with a change to make: an unchanged link
    // renamed over another name would leave two names for one file.
    bool Linked = false;
    if (Source && Kept > 0 && Changes
        && ::link(QFile::encodeName(Source->F->ZipFile).constData(), NativeTemp.constData()) == 0) {
        struct stat Link;
        Linked = ::stat(NativeTemp.constData(), &Link) == 0 && Link.st_dev == Source->F->Opened.st_dev
            && Link.st_ino == Source->F->Opened.st_ino;
        if (!Linked)
            ::unlink(NativeTemp.constData());
    }

    if (Kept + Replaced.size() + Files.size() == 0) {
        TFd Fd(::open(NativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!Fd.IsOpen())
            FailPack(Folder, ZipFile, SystemErrorText(errno));
        int Code = WriteAll(Fd.Get(), EmptyArchive, sizeof EmptyArchive);
        if (Code == 0)
            Code = Fd.Close();
        if (Code != 0)
            FailPack(Folder, ZipFile, SystemErrorText(Code));
    } else {
        std::list<QByteArray> Held; // data the archive reads from memory, until it is written
        int Code = 0;
        TZipPtr Za(zip_open(NativeTemp.constData(), Linked ? 0 : ZIP_CREATE | ZIP_EXCL, &Code));
        if (!Za)
            FailPack(Folder, ZipFile, ZipErrorText(Code));
        const auto FileSource = [&](const QFileInfo& File) {
            zip_source_t* Data
                = zip_source_file_create(QFile::encodeName(File.absoluteFilePath()).constData(), 0, -1, nullptr);
            if (!Data)
                FailPack(Folder, ZipFile,
                    QCoreApplication::translate("TWordArchive", "cannot read %1").arg(Quoted(File.fileName())));
            return Data;
        };
        const auto SetMethod = [&](zip_int64_t Index, zip_int32_t Method) {
            if (zip_set_file_compression(Za.get(), zip_uint64_t(Index), Method, 0) != 0)
                FailPack(Folder, ZipFile, QString::fromUtf8(zip_strerror(Za.get())));
        };
        const auto Add = [&](const QString& Name, zip_source_t* Data) {
            const zip_int64_t Index = zip_file_add(Za.get(), Name.toUtf8().constData(), Data, ZIP_FL_ENC_UTF_8);
            if (Index < 0) {
                zip_source_free(Data);
                FailPack(Folder, ZipFile,
                    QCoreApplication::translate("TWordArchive", "cannot add %1: %2")
                        .arg(Quoted(Name), QString::fromUtf8(zip_strerror(Za.get()))));
            }
            return Index;
        };
        const auto StoredMethod
            = [](const QString& Name) { return IsStoredFileName(Name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE; };

        if (Linked) {
            if (zip_get_num_entries(Za.get(), 0) != zip_int64_t(Plans.size()))
                FailPack(Folder, ZipFile, QCoreApplication::translate("TWordArchive", "the archive changed meanwhile"));
            for (size_t Entry = 0; Entry < Plans.size(); ++Entry) {
                if (Plans[Entry] == TPlan::Drop && zip_delete(Za.get(), Source->F->Entries[Entry].Index) != 0)
                    FailPack(Folder, ZipFile, QString::fromUtf8(zip_strerror(Za.get())));
            }
            for (const auto& [Index, File] : Replaced) {
                zip_source_t* Data = FileSource(File);
                if (zip_file_replace(Za.get(), Index, Data, 0) != 0) {
                    zip_source_free(Data);
                    FailPack(Folder, ZipFile,
                        QCoreApplication::translate("TWordArchive", "cannot add %1: %2")
                            .arg(Quoted(File.fileName()), QString::fromUtf8(zip_strerror(Za.get()))));
                }
                SetMethod(zip_int64_t(Index), StoredMethod(File.fileName()));
            }
        } else {
            size_t Next = 0;
            for (size_t Entry = 0; Entry < Plans.size(); ++Entry) {
                const TEntry& From = Source->F->Entries[Entry];
                if (Plans[Entry] == TPlan::FromFolder) {
                    const QFileInfo& File = Replaced[Next++].second;
                    SetMethod(Add(From.Name, FileSource(File)), StoredMethod(From.Name));
                }
                if (Plans[Entry] != TPlan::Keep)
                    continue;
                // Start 0 and length -1: the entry's data as stored, neither inflated nor
                // packed again.
                zip_stat_t St;
                zip_source_t* Data = nullptr;
                if (zip_stat_index(Source->F->Za.get(), From.Index, 0, &St) != 0) {
                    // Left null: reported below.
                } else if (From.State == TEntry::TState::Damaged && St.comp_method == ZIP_CM_STORE) {
                    // The archive library checks the CRC of stored data it copies from another
                    // archive, so a damaged stored entry is read as it is and written from
                    // memory (damage is rare, and this path only serves disks without links).
                    if (const std::optional<QByteArray> Raw = ReadStored(Source->F->Za.get(), From.Index, St)) {
                        Held.push_back(*Raw);
                        Data
                            = zip_source_buffer(Za.get(), Held.back().constData(), zip_uint64_t(Held.back().size()), 0);
                    }
                } else {
                    Data = zip_source_zip(Za.get(), Source->F->Za.get(), From.Index, 0, 0, -1);
                }
                if (!Data)
                    FailPack(Folder, ZipFile,
                        QCoreApplication::translate("TWordArchive", "cannot read %1").arg(Quoted(From.Name)));
                SetMethod(Add(From.Name, Data), St.comp_method);
            }
        }
        for (const auto& [Name, File] : Files)
            SetMethod(Add(Name, FileSource(File)), StoredMethod(Name));
        if (Progress) {
            // Reported from within zip_close, at every thousandth written.
            zip_register_progress_callback_with_state(
                Za.get(), 0.001,
                [](zip_t*, double Done, void* Report) {
                    (*static_cast<const TProgress*>(Report))(int(Done * PackSteps), PackSteps);
                },
                nullptr, const_cast<TProgress*>(&Progress));
        }
        // libzip writes into a file of its own beside TempPath and renames it to TempPath only
        // when complete; on failure it removes that file, and the archive stays open to discard.
        if (zip_close(Za.get()) != 0)
            FailPack(Folder, ZipFile, QString::fromUtf8(zip_strerror(Za.get())));
        (void)Za.release();
    }

    // A replaced archive keeps the permissions its owner gave it.
    if (struct stat Old; ::stat(QFile::encodeName(TargetPath).constData(), &Old) == 0)
        ::chmod(QFile::encodeName(TempPath).constData(), Old.st_mode & 07777);
    if (const int Code = SyncFile(TempPath, O_RDONLY); Code != 0)
        FailPack(Folder, ZipFile, SystemErrorText(Code));
    if (::rename(QFile::encodeName(TempPath).constData(), QFile::encodeName(TargetPath).constData()) != 0)
        FailPack(Folder, ZipFile, SystemErrorText(errno));
    RemoveTemp.Release();
    // Makes the rename itself durable; the archive is complete either way, so a failure here
    // is not reported.
    SyncFile(TargetFolder, O_RDONLY | O_DIRECTORY);
    return Stamps;
}

bool TWordArchive::BackUpArchive(const QString& ZipFile, const QString& Backup)
{
    const QByteArray Source = QFile::encodeName(ZipFile);
    const QString TempPath = NewTempName(Backup);
    const QByteArray Temp = QFile::encodeName(TempPath);
    TRemoveGuard RemoveTemp(TempPath);
    // A second link costs nothing and is complete at once: the save renames a new archive
    // over ZipFile, and the old content lives on under the backup's name.
    if (::link(Source.constData(), Temp.constData()) != 0) {
        std::error_code Failure;
        std::filesystem::copy_file(std::filesystem::path(Source.toStdString()),
            std::filesystem::path(Temp.toStdString()), std::filesystem::copy_options::none, Failure);
        if (Failure || SyncFile(TempPath, O_RDONLY) != 0)
            return false;
    }
    if (::rename(Temp.constData(), QFile::encodeName(Backup).constData()) != 0)
        return false;
    RemoveTemp.Release();
    return true;
}

void TWordArchive::RemoveLeftovers(const QString& ZipFile)
{
    const QFileInfo Target(ZipFile);
    const QRegularExpression Leftover(
        QStringLiteral("^%1\\.tmp[0-9a-f]{8}(\\.[A-Za-z0-9]{6})?$").arg(QRegularExpression::escape(Target.fileName())));
    const QDir Folder = Target.absoluteDir();
    for (const QString& Name : Folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (Leftover.match(Name).hasMatch())
            QFile::remove(Folder.filePath(Name));
    }
}

TArchiveReader::TArchiveReader(const QString& ZipFile, const QString& Folder, const TArchiveLimits& Limits)
    : F(std::make_unique<TState>())
{
    F->ZipFile = ZipFile;
    F->Folder = Folder;
    const QFileInfo Source(ZipFile);
    if (!Source.exists())
        FailUnpack(ZipFile, Folder, QCoreApplication::translate("TWordArchive", "the archive does not exist"));
    if (!Source.isFile())
        FailUnpack(ZipFile, Folder, QCoreApplication::translate("TWordArchive", "the archive is not a file"));

    // Opened through a source so that a failure keeps the system's reason (no access, ...).
    TZipError OpenError;
    zip_source_t* Archive = zip_source_file_create(QFile::encodeName(ZipFile).constData(), 0, -1, &OpenError.E);
    TZipPtr& Za = F->Za;
    Za.reset(Archive ? zip_open_from_source(Archive, ZIP_RDONLY, &OpenError.E) : nullptr);
    if (!Za) {
        if (Archive)
            zip_source_free(Archive);
        const int Code = zip_error_code_zip(&OpenError.E);
        if (Code == ZIP_ER_NOZIP)
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate("TWordArchive", "the file is not a ZIP archive, or it is truncated"));
        if (Code == ZIP_ER_INCONS)
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate("TWordArchive", "the archive is damaged (%1)").arg(OpenError.Text()));
        FailUnpack(ZipFile, Folder, OpenError.Text());
    }

    ::stat(QFile::encodeName(ZipFile).constData(), &F->Opened);

    // Check everything before the first byte is written.
    const zip_int64_t Count = zip_get_num_entries(Za.get(), 0);
    if (Count > Limits.MaxEntries) {
        FailUnpack(ZipFile, Folder,
            QCoreApplication::translate("TWordArchive", "the archive holds %1 entries, more than %2")
                .arg(Count)
                .arg(Limits.MaxEntries));
    }
    std::vector<TEntry>& Entries = F->Entries;
    Entries.reserve(size_t(Count));
    TNameDecoder Decoder;
    TEntryNames Names;
    quint64 Total = 0;
    for (zip_uint64_t Index = 0; Index < zip_uint64_t(Count); ++Index) {
        const char* Raw = zip_get_name(Za.get(), Index, ZIP_FL_ENC_RAW);
        if (!Raw)
            FailUnpack(ZipFile, Folder, QString::fromUtf8(zip_strerror(Za.get())));
        const QString Name = Decoder.Decode(Za.get(), Index, Raw);
        if (!IsPlainFileName(Name))
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate("TWordArchive", "entry %1 is not a plain file name").arg(Quoted(Name)));

        // Archives made on Unix keep the file type in the high 16 bits of the attributes.
        zip_uint8_t System = 0;
        zip_uint32_t Attributes = 0;
        if (zip_file_get_external_attributes(Za.get(), Index, 0, &System, &Attributes) != 0)
            FailUnpack(ZipFile, Folder, QString::fromUtf8(zip_strerror(Za.get())));
        if (System == ZIP_OPSYS_UNIX) {
            const mode_t Type = (Attributes >> 16) & S_IFMT;
            if (Type == S_IFLNK)
                FailUnpack(ZipFile, Folder,
                    QCoreApplication::translate("TWordArchive", "entry %1 is a link").arg(Quoted(Name)));
            if (Type != 0 && Type != S_IFREG)
                FailUnpack(ZipFile, Folder,
                    QCoreApplication::translate("TWordArchive", "entry %1 is not a plain file").arg(Quoted(Name)));
        }

        zip_stat_t St;
        if (zip_stat_index(Za.get(), Index, 0, &St) != 0 || !(St.valid & ZIP_STAT_SIZE))
            FailUnpack(
                ZipFile, Folder, QCoreApplication::translate("TWordArchive", "entry %1 has no size").arg(Quoted(Name)));
        if ((St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE)
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate("TWordArchive", "entry %1 is encrypted").arg(Quoted(Name)));
        if ((St.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(St.comp_method, 0)) {
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate("TWordArchive", "entry %1 is packed with a method this program cannot read")
                    .arg(Quoted(Name)));
        }
        if (!Names.Add(Name))
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate("TWordArchive", "entry %1 is in the archive twice").arg(Quoted(Name)));
        if (Name.compare(QLatin1String(ListFileEntryName), Qt::CaseInsensitive) == 0
            && St.size > Limits.MaxListFileSize) {
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate(
                    "TWordArchive", "the list file %1 would unpack to %2, more than the %3 any list needs")
                    .arg(Quoted(Name), SizeText(St.size), SizeText(Limits.MaxListFileSize)));
        }
        if (St.size > Limits.MaxTotalSize - Total) {
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate("TWordArchive", "the entries would unpack to more than %1")
                    .arg(SizeText(Limits.MaxTotalSize)));
        }
        Total += St.size;
        F->ByName.emplace(Name, int(Entries.size()));
        Entries.push_back({ Index, Name, St.size, (St.valid & ZIP_STAT_COMP_SIZE) ? St.comp_size : St.size, {}, {} });
    }
    if (const QString Fault = Names.ListFileFault(); !Fault.isEmpty())
        FailUnpack(ZipFile, Folder, Fault);
    for (const TEntry& Entry : Entries) {
        if (PacksTooTightly(Entry)) {
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate(
                    "TWordArchive", "entry %1 would unpack to %2 from %3: no picture, clip or list packs that tightly")
                    .arg(Quoted(Entry.Name), SizeText(Entry.Size), SizeText(Entry.PackedSize)));
        }
    }
    if (const std::optional<quint64> Free = FreeSpaceFor(Folder); Free && Limits.CheckFreeSpace) {
        const quint64 Usable = *Free > Limits.KeepFree ? *Free - Limits.KeepFree : 0;
        if (Total > Usable) {
            FailUnpack(ZipFile, Folder,
                QCoreApplication::translate(
                    "TWordArchive", "the entries would unpack to %1, more than the %2 free on the folder's disk")
                    .arg(SizeText(Total), SizeText(Usable)));
        }
    }

    if (!QDir().mkpath(Folder))
        FailUnpack(ZipFile, Folder, QCoreApplication::translate("TWordArchive", "the folder cannot be made"));
    // Files are made relative to the folder's descriptor, and entry names hold no separator,
    // so every file lands directly in this folder.
    F->FolderFd
        = std::make_unique<TFd>(::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!F->FolderFd->IsOpen())
        FailUnpack(ZipFile, Folder,
            QCoreApplication::translate("TWordArchive", "the folder cannot be opened: %1").arg(SystemErrorText(errno)));
    if (::faccessat(F->FolderFd->Get(), ".", W_OK, 0) != 0)
        FailUnpack(ZipFile, Folder,
            QCoreApplication::translate("TWordArchive", "the folder cannot be written: %1")
                .arg(SystemErrorText(errno)));
    F->Buffer = std::make_unique<char[]>(UnpackBufferSize);
}

TArchiveReader::~TArchiveReader() = default;

int TArchiveReader::Count() const
{
    return int(F->Entries.size());
}

QString TArchiveReader::Name(int Entry) const
{
    return F->Entries.at(size_t(Entry)).Name;
}

void TArchiveReader::UnpackAll()
{
    for (int Entry = 0; Entry < Count(); ++Entry)
        Unpack(Entry);
}

void TArchiveReader::Unpack(int Index)
{
    TEntry& Entry = F->Entries.at(size_t(Index));
    const QString& ZipFile = F->ZipFile;
    const QString& Folder = F->Folder;
    zip_t* Za = F->Za.get();
    char* Buffer = F->Buffer.get();
    const int FolderFd = F->FolderFd->Get();
    const QByteArray NativeName = QFile::encodeName(Entry.Name);
    TZipFilePtr Zf(zip_fopen_index(Za, Entry.Index, 0));
    if (!Zf) {
        Entry.State = TEntry::TState::Damaged;
        FailUnpack(ZipFile, Folder,
            QCoreApplication::translate("TWordArchive", "entry %1 cannot be read: %2")
                .arg(Quoted(Entry.Name), QString::fromUtf8(zip_strerror(Za))));
    }
    // O_NOFOLLOW: a link already lying in the folder under this name is not followed. A child's
    // photos and clips are readable by their owner alone.
    TFd Fd(::openat(FolderFd, NativeName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!Fd.IsOpen()) {
        FailUnpack(ZipFile, Folder,
            QCoreApplication::translate("TWordArchive", "%1 cannot be written: %2")
                .arg(Quoted(Entry.Name), SystemErrorText(errno)));
    }

    // From here on a failure removes the file, so that no short or damaged file is left.
    QString Failure;
    bool Damaged = false; // the archive's data is at fault, not the folder
    quint64 Written = 0;
    for (;;) {
        const zip_int64_t N = zip_fread(Zf.get(), Buffer, UnpackBufferSize);
        if (N < 0) {
            const zip_error_t* E = zip_file_get_error(Zf.get());
            if (zip_error_code_zip(E) == ZIP_ER_CRC)
                Failure
                    = QCoreApplication::translate("TWordArchive", "entry %1 is damaged: its data fails the CRC check")
                          .arg(Quoted(Entry.Name));
            else
                Failure = QCoreApplication::translate("TWordArchive", "entry %1 cannot be read: %2")
                              .arg(Quoted(Entry.Name), QString::fromUtf8(zip_file_strerror(Zf.get())));
            Damaged = true;
            break;
        }
        if (N == 0)
            break;
        if (quint64(N) > Entry.Size - Written) {
            Failure = QCoreApplication::translate("TWordArchive", "entry %1 holds more data than it declares")
                          .arg(Quoted(Entry.Name));
            Damaged = true;
            break;
        }
        if (const int Code = WriteAll(Fd.Get(), Buffer, size_t(N)); Code != 0) {
            Failure = QCoreApplication::translate("TWordArchive", "%1 cannot be written: %2")
                          .arg(Quoted(Entry.Name), SystemErrorText(Code));
            break;
        }
        Written += quint64(N);
    }
    if (Failure.isEmpty() && Written != Entry.Size) {
        Failure = QCoreApplication::translate("TWordArchive", "entry %1 holds less data than it declares")
                      .arg(Quoted(Entry.Name));
        Damaged = true;
    }
    struct stat St;
    if (Failure.isEmpty() && ::fstat(Fd.Get(), &St) != 0)
        Failure = QCoreApplication::translate("TWordArchive", "%1 cannot be written: %2")
                      .arg(Quoted(Entry.Name), SystemErrorText(errno));
    if (Failure.isEmpty()) {
        if (const int Code = Fd.Close(); Code != 0)
            Failure = QCoreApplication::translate("TWordArchive", "%1 cannot be written: %2")
                          .arg(Quoted(Entry.Name), SystemErrorText(Code));
    }
    if (!Failure.isEmpty()) {
        if (Fd.IsOpen())
            Fd.Close();
        ::unlinkat(FolderFd, NativeName.constData(), 0);
        if (Damaged)
            Entry.State = TEntry::TState::Damaged;
        FailUnpack(ZipFile, Folder, Failure);
    }
    Entry.State = TEntry::TState::Unpacked;
    Entry.Stamp = StampOf(St);
}

int TArchiveReader::Find(const QString& Name) const
{
    const auto Found = F->ByName.find(Name);
    return Found == F->ByName.end() ? -1 : Found->second;
}

const QString& TArchiveReader::ZipFile() const
{
    return F->ZipFile;
}

bool TArchiveReader::IsPacked(int Entry) const
{
    return F->Entries.at(size_t(Entry)).State == TEntry::TState::Packed;
}

bool TArchiveReader::IsDamaged(int Entry) const
{
    return F->Entries.at(size_t(Entry)).State == TEntry::TState::Damaged;
}

void TArchiveReader::Release(const QString& Name)
{
    if (const int Entry = Find(Name); Entry >= 0)
        F->Entries[size_t(Entry)].State = TEntry::TState::Released;
}

void TArchiveReader::Reopen(const QString& ZipFile, const TFolderStamps& Packed)
{
    TArchiveLimits Limits;
    Limits.CheckFreeSpace = false;
    TArchiveReader Next(ZipFile, F->Folder, Limits);
    for (TEntry& Entry : Next.F->Entries) {
        if (const auto Taken = Packed.find(Entry.Name); Taken != Packed.end()) {
            Entry.State = TEntry::TState::Unpacked;
            Entry.Stamp = Taken->second;
        } else if (const int Old = Find(Entry.Name); Old >= 0 && IsDamaged(Old)) {
            Entry.State = TEntry::TState::Damaged;
        }
    }
    std::swap(F, Next.F);
}

void TWordArchive::UnpackArchive(const QString& ZipFile, const QString& Folder, const TArchiveLimits& Limits)
{
    TArchiveReader(ZipFile, Folder, Limits).UnpackAll();
}
