// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaStore.h"

#include "Error.h"
#include "FileIO.h"
#include "PictureFiles.h"
#include "ProgramFolder.h"
#include "WordArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

const QString PhotoKind = QStringLiteral("Photo");
const QString AudioKind = QStringLiteral("Audio");
const QString MediaExt = QStringLiteral(".ADO");
const QByteArray TrailerMark = QByteArrayLiteral("EXT=");
constexpr int TrailerSize = 10;

// The RowID of a media file name "<Kind><RowID>.ADO" exactly as mediaFileName makes it, or
// nothing for any other name.
std::optional<qint32> mediaRowId(const QString& fileName, const QString& kind)
{
    if (!fileName.startsWith(kind) || !fileName.endsWith(MediaExt))
        return std::nullopt;
    const QString number = fileName.mid(kind.size(), fileName.size() - kind.size() - MediaExt.size());
    bool ok = false;
    const qint32 rowId = number.toInt(&ok);
    if (!ok || QString::number(rowId) != number)
        return std::nullopt;
    return rowId;
}

// Trailer bytes of a clip made from sourceFile: "EXT=" and the file's extension with its
// dot, cut or padded with zero bytes to ten bytes.
QByteArray clipTrailer(const QString& sourceFile)
{
    const QString suffix = QFileInfo(sourceFile).suffix();
    QByteArray trailer = TrailerMark;
    if (!suffix.isEmpty())
        trailer += '.' + suffix.toUtf8();
    trailer = trailer.left(TrailerSize);
    trailer.append(TrailerSize - trailer.size(), '\0');
    return trailer;
}

} // namespace

// Reads the pictures and clips of an archive from start to end, only to find those whose data
// cannot be read, on a thread of its own with an archive handle of its own, at low priority for
// the processor and the disk. Stops between two pieces when asked to, so a list closed at once
// waits for no more than one piece.
class MediaStore::DamageCheck
{
public:
    DamageCheck(const QString& zipFile, QStringList names)
        : m_zipFile(QFile::encodeName(zipFile))
        , m_names(std::move(names))
    {
        m_thread = std::thread([this] { run(); });
    }

    ~DamageCheck()
    {
        m_stop = true;
        m_thread.join();
    }

    // The names found damaged so far.
    QStringList found()
    {
        const std::lock_guard locker(m_lock);
        return m_found;
    }

private:
    void run()
    {
        ::setpriority(PRIO_PROCESS, ::gettid(), 19);
        // The idle class of the disk scheduler: the check reads only when nothing else does.
        constexpr int IoprioWhoProcess = 1;
        constexpr int IoprioClassIdle = 3;
        ::syscall(SYS_ioprio_set, IoprioWhoProcess, ::gettid(), IoprioClassIdle << 13);
        int code = 0;
        zip_t* za = zip_open(m_zipFile.constData(), ZIP_RDONLY, &code);
        if (!za)
            return;
        std::vector<char> buffer(1 << 20);
        for (const QString& name : m_names) {
            if (m_stop)
                break;
            zip_file_t* zf = zip_fopen(za, name.toUtf8().constData(), 0);
            bool damaged = !zf;
            while (zf && !m_stop) {
                const zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
                if (n == 0)
                    break;
                if (n < 0) {
                    damaged = true;
                    break;
                }
            }
            if (zf)
                zip_fclose(zf);
            if (damaged && !m_stop) {
                const std::lock_guard locker(m_lock);
                m_found.append(name);
            }
        }
        zip_discard(za);
    }

    const QByteArray m_zipFile;
    const QStringList m_names;
    std::mutex m_lock;
    QStringList m_found;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

MediaStore::MediaStore(const QString& dir)
    : m_dir(dir)
{ }

MediaStore::~MediaStore() = default;

bool MediaStore::isMediaFileName(const QString& fileName)
{
    return mediaRowId(fileName, PhotoKind) || mediaRowId(fileName, AudioKind);
}

QString MediaStore::mediaFileName(const QString& kind, const QString& ext, qint32 rowId) const
{
    return m_dir + kind + QString::number(rowId) + ext;
}

QString MediaStore::photoFileName(qint32 rowId) const
{
    return ready(mediaFileName(PhotoKind, MediaExt, rowId));
}

QString MediaStore::audioFileName(qint32 rowId) const
{
    return ready(mediaFileName(AudioKind, MediaExt, rowId));
}

QString MediaStore::ready(const QString& fileName) const
{
    if (m_reader) {
        const int entry = m_reader->find(fileName.mid(m_dir.size()));
        if (entry >= 0 && m_reader->isPacked(entry)) {
            // A failure leaves the file missing: a damaged picture is not shown, a damaged
            // clip is spoken by text-to-speech, and the archive keeps the entry as it was.
            try {
                m_reader->unpack(entry);
            } catch (const std::exception&) {
                if (m_reader->isDamaged(entry))
                    m_damaged.insert(m_reader->name(entry));
            }
        }
    }
    return fileName;
}

void MediaStore::claim(const QString& fileName)
{
    if (m_reader)
        m_reader->release(fileName.mid(m_dir.size()));
}

void MediaStore::unpackLater(std::unique_ptr<ArchiveReader> reader, const QList<int>&)
{
    stopUnpacking();
    m_reader = std::move(reader);
}

void MediaStore::finishUnpacking()
{
    if (!m_reader)
        return;
    std::optional<Error> first;
    for (int entry = 0; entry < m_reader->count(); ++entry) {
        if (!m_reader->isPacked(entry))
            continue;
        try {
            m_reader->unpack(entry);
        } catch (const Error& failure) {
            if (m_reader->isDamaged(entry))
                m_damaged.insert(m_reader->name(entry));
            if (!first)
                first = failure;
        }
    }
    if (first)
        throw *first;
}

void MediaStore::stopUnpacking()
{
    m_check.reset();
    m_reader.reset();
    m_damaged.clear();
    m_reported.clear();
}

std::vector<std::pair<qint32, bool>> MediaStore::damagedRowIds()
{
    if (m_reader && !m_check) {
        QStringList names;
        for (int entry = 0; entry < m_reader->count(); ++entry) {
            if (isMediaFileName(m_reader->name(entry)) && m_reader->isPacked(entry))
                names.append(m_reader->name(entry));
        }
        m_check = std::make_unique<DamageCheck>(m_reader->zipFile(), names);
    }
    if (m_check) {
        for (const QString& name : m_check->found()) {
            // Still the archive's entry: not replaced or removed since.
            if (const int entry = m_reader->find(name); entry >= 0 && m_reader->isPacked(entry))
                m_damaged.insert(name);
        }
    }
    std::vector<std::pair<qint32, bool>> rowIds;
    for (const QString& name : std::as_const(m_damaged)) {
        if (m_reported.contains(name))
            continue;
        m_reported.insert(name);
        if (const auto rowId = mediaRowId(name, PhotoKind))
            rowIds.emplace_back(*rowId, true);
        else if (const auto clipId = mediaRowId(name, AudioKind))
            rowIds.emplace_back(*clipId, false);
    }
    std::sort(rowIds.begin(), rowIds.end());
    return rowIds;
}

void MediaStore::scan()
{
    m_photoIds.clear();
    m_audioIds.clear();
    // Unsorted: the order does not matter, and sorting a large folder by name costs more than
    // reading it.
    QStringList names = QDir(m_dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    if (m_reader) {
        for (int entry = 0; entry < m_reader->count(); ++entry) {
            if (m_reader->isPacked(entry))
                names.append(m_reader->name(entry));
        }
    }
    for (const QString& name : names) {
        if (const auto rowId = mediaRowId(name, PhotoKind))
            m_photoIds.insert(*rowId);
        else if (const auto clipId = mediaRowId(name, AudioKind))
            m_audioIds.insert(*clipId);
    }
}

bool MediaStore::note(qint32 rowId, bool photo)
{
    auto& ids = photo ? m_photoIds : m_audioIds;
    const bool present = QFileInfo(photo ? photoFileName(rowId) : audioFileName(rowId)).isFile();
    if (present)
        ids.insert(rowId);
    else
        ids.erase(rowId);
    return present;
}

void MediaStore::storePhoto(qint32 rowId, const QImage& picture)
{
    // Encoded in memory first, so the file is written whole or not at all.
    QString reason;
    const QByteArray jpeg = PictureFiles::encodeJpeg(picture, &reason);
    if (jpeg.isEmpty())
        throw Error(QCoreApplication::translate("MediaStore", "Cannot write the picture \"%1\": %2")
                        .arg(mediaFileName(PhotoKind, MediaExt, rowId), reason));
    storePhotoJpeg(rowId, jpeg);
}

void MediaStore::storePhotoJpeg(qint32 rowId, const QByteArray& jpeg)
{
    // A picture still in the archive is unpacked first, so it cannot come over the new one,
    // and stays should the new one fail.
    const QString fileName = photoFileName(rowId);
    QString reason;
    if (!tryWriteWholeFile(fileName, jpeg, {}, &reason))
        throw Error(
            QCoreApplication::translate("MediaStore", "Cannot write the picture \"%1\": %2").arg(fileName, reason));
    m_photoIds.insert(rowId);
}

QImage MediaStore::loadPhoto(qint32 rowId) const
{
    QImageReader reader(photoFileName(rowId));
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        throw Error(QCoreApplication::translate("MediaStore", "Cannot read the picture \"%1\": %2")
                        .arg(photoFileName(rowId), reader.errorString()));
    return picture;
}

void MediaStore::clearPhoto(qint32 rowId)
{
    const QString fileName = mediaFileName(PhotoKind, MediaExt, rowId);
    claim(fileName);
    QFile::remove(fileName);
    m_photoIds.erase(rowId);
}

void MediaStore::storeAudio(qint32 rowId, const QString& sourceFile)
{
    const QByteArray sound = readWholeFile(sourceFile);
    writeWholeFile(audioFileName(rowId), sound, clipTrailer(sourceFile));
    m_audioIds.insert(rowId);
}

void MediaStore::clearAudio(qint32 rowId)
{
    const QString fileName = mediaFileName(AudioKind, MediaExt, rowId);
    claim(fileName);
    QFile::remove(fileName);
    m_audioIds.erase(rowId);
}

void MediaStore::clearMedia(qint32 rowId)
{
    clearPhoto(rowId);
    clearAudio(rowId);
}

QString MediaStore::extractClip(const QString& clipFile)
{
    if (!QFileInfo(clipFile).isFile())
        return {};
    const QByteArray clip = readWholeFile(clipFile);
    if (clip.size() < TrailerSize)
        return {};
    const QByteArray trailer = clip.right(TrailerSize);
    if (!trailer.startsWith(TrailerMark))
        return {};
    QByteArray ext = trailer.mid(TrailerMark.size());
    while (!ext.isEmpty() && static_cast<unsigned char>(ext.back()) <= 0x20)
        ext.chop(1);
    // A clip from an archive is outside input: an extension that would lead the file out of
    // the program's folder is no extension at all.
    if (ext.contains('/') || ext.contains('\\') || ext.contains('\0'))
        return {};
    const QString tempFile = programFolder() + QStringLiteral("temp") + QString::fromUtf8(ext);
    writeWholeFile(tempFile, clip.left(clip.size() - TrailerSize));
    return tempFile;
}
