// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Progress.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

// The name of the list file inside a word archive and its working folder.
inline constexpr char ListFileEntryName[] = "Tumbalo.lox";

// What an archive may claim before any of it is unpacked. The defaults keep a hostile or
// broken archive from filling the disk, the folder or the memory; tests pass smaller figures.
struct ArchiveLimits
{
    // Sum of the entries' declared sizes, in bytes: a list of some thousands of phone photos
    // holds tens of gigabytes, and the free space decides below that.
    quint64 maxTotalSize = quint64(256) << 30;
    qint64 maxEntries = 100000;
    // The list file is read into memory whole when the list opens, so it gets a limit of its
    // own, far above any real list (a list of a million entries takes about 100 MB).
    quint64 maxListFileSize = quint64(512) << 20;
    // Bytes that must stay free on the folder's file system after unpacking, so that the
    // list file and the system still have room.
    quint64 keepFree = quint64(64) << 20;
    // Whether the free space is checked at all: not for an archive a save just wrote from
    // the folder, whose files are mostly there already.
    bool checkFreeSpace = true;
};

// The largest compression ratio an entry above 1 MiB may show. Pictures and clips are
// already compressed and stored as they are, and the list file is cipher text; only data
// made to fill a disk (long runs of one byte) packs tighter than this.
inline constexpr quint64 MaxCompressionRatio = 200;
inline constexpr quint64 CompressionCheckedFrom = quint64(1) << 20;

class ArchiveReader;

// What a file of the working folder was when it was unpacked or packed: a save compares it
// with the file as it is now to tell whether the file changed since (in the program or
// outside it).
struct FileStamp
{
    quint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
    // The stamp of path now; empty when it is no regular file.
    static std::optional<FileStamp> of(const QString& path);
};
using FolderStamps = std::map<QString, FileStamp>;

// Packs a working folder into a word archive (".tlo", a ZIP archive) and unpacks one into a
// folder. Never instantiated. Every failure raises Error with a message that names the
// archive, the folder and, where one is to blame, the entry.
//
// An archive holds each file of the folder under its plain name. Pictures and clips
// ("Photo*.ADO", "Audio*.ADO") are already compressed and are stored as they are; every other
// file is deflated.
class WordArchive
{
public:
    WordArchive() = delete;

    // Writes every regular file of folder into the archive zipFile, replacing an existing
    // archive as a whole: the result holds exactly the folder's files. Subfolders, links and
    // special files are skipped (a working folder has none), as is zipFile itself should it lie
    // in folder. The archive is built in a temporary file beside zipFile, flushed to disk and
    // renamed over zipFile only when complete; on any failure zipFile is left as it was and the
    // temporary file is removed. A read-only zipFile is not replaced. progress hears how far
    // the writing is, in thousandths (it cannot stop it).
    //
    // With source, the archive the folder was unpacked from (opened on it), the files that did
    // not change since they were unpacked and the entries never unpacked are copied from source
    // as they are stored there, compressed bytes and all, without reading them again: a save
    // costs what changed. An entry whose data cannot be read (see ArchiveReader::isDamaged) is
    // carried over in the same way, byte for byte, unless a file of its name was put into the
    // folder since. Where the file system allows, the new archive starts as a second link to
    // source's file and the archive library copies the unchanged entries with their headers;
    // elsewhere each is copied into a new archive (a stored entry's CRC is then computed anew).
    // Gives the files taken from the folder with their stamps as they were when read, for
    // ArchiveReader::reopen().
    static FolderStamps packFolder(
        const QString& folder, const QString& zipFile, const Progress& progress = {}, ArchiveReader* source = nullptr);

    // Unpacks every entry of zipFile into folder (made when missing). The whole archive is
    // checked first, and nothing is written when it holds:
    // - an entry that is not a plain file name, a link or other special entry, an encrypted
    //   entry or one packed with a method this program cannot read;
    // - a name twice, or the list file more than once under any letter case, or only under
    //   another letter case than its own (which of them is the list would be a guess, and the
    //   next save would drop the others);
    // - more entries than limits allows, declared sizes that add up to more than limits allows,
    //   or a list file above limits.MaxListFileSize;
    // - an entry above 1 MiB that claims to unpack to more than MaxCompressionRatio times its
    //   packed size;
    // - entries that together need more than the free space of the folder's file system, less
    //   limits.KeepFree.
    // While unpacking, no file gets more bytes than its entry declares and a CRC mismatch is an
    // error. A failure halfway leaves the files unpacked so far in folder (the caller empties
    // it) and removes the file that was being written, so no short or damaged file is left
    // looking complete; nothing is ever written outside folder.
    static void unpackArchive(
        const QString& zipFile, const QString& folder, const ArchiveLimits& limits = ArchiveLimits());

    // Makes backup a copy of zipFile as it is now, replacing an older backup in one step: the
    // copy is made under a temporary name beside backup (a second link to zipFile where the
    // file system allows, else a copy flushed to disk) and renamed over backup, so that at every
    // moment one complete backup exists, the old or the new. False when no copy could be made;
    // the old backup is then left as it was.
    static bool backUpArchive(const QString& zipFile, const QString& backup);

    // Removes what saves to zipFile that never finished left beside it: the temporary archives
    // zipFile + ".tmp" + 8 hexadecimal digits (and the archive library's own ones named after
    // them). Only for callers that know no save to zipFile is running now.
    static void removeLeftovers(const QString& zipFile);

    // Whether a file of this name is stored without compression: pictures and clips.
    static bool isStoredFileName(const QString& fileName);
};

// A word archive opened for unpacking into a folder, entry by entry: all of it is checked when
// it is opened (see WordArchive::unpackArchive), so an entry unpacked later cannot fail a
// check the others passed. Not for use from two threads at once.
class ArchiveReader
{
public:
    // Opens zipFile and checks all of it for unpacking into folder (made when missing); raises
    // Error "Fail to unzip ..." when it fails a check, before anything is written.
    ArchiveReader(const QString& zipFile, const QString& folder, const ArchiveLimits& limits = ArchiveLimits());
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The entries, in the archive's order, and their file names.
    int count() const;
    QString name(int entry) const;

    // The entry of that name, or -1.
    int find(const QString& name) const;
    const QString& zipFile() const;

    // Writes the entry into the folder, replacing a file of its name; on failure nothing of
    // it is left there and Error names the entry. An entry whose data cannot be read (a CRC
    // mismatch, data shorter or longer than declared, a stream that does not inflate) counts
    // as damaged from then on; a failure to write the file does not.
    void unpack(int entry);
    void unpackAll();

    // Whether the entry was never unpacked (nor given up), and whether its data proved unreadable.
    bool isPacked(int entry) const;
    bool isDamaged(int entry) const;
    // The folder's file of that name is written or removed anew: the entry is never copied
    // into a later archive for it (see WordArchive::packFolder). Unknown names are ignored.
    void release(const QString& name);

    // Follows the archive zipFile that a save just wrote from this one and the folder:
    // packed (from WordArchive::packFolder) names the folder's files it took; every other
    // entry keeps its standing (never unpacked, damaged). Raises Error when zipFile cannot be
    // opened; this reader then stays on its archive.
    void reopen(const QString& zipFile, const FolderStamps& packed);

private:
    friend class WordArchive;
    struct State;
    std::unique_ptr<State> m_f;
};
