// SPDX-License-Identifier: GPL-3.0-or-later
#include "uMediaStore.h"

#include "Error.h"
#include "ProgramFolder.h"
#include "uFileIO.h"
#include "uPictureFiles.h"
#include "uWordArchive.h"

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

// The RowID of a media file name "<Kind><RowID>.ADO" exactly as MediaFileName makes it, or
// nothing for any other name.
std::optional<qint32> MediaRowID(const QString& FileName, const QString& Kind)
{
    if (!FileName.startsWith(Kind) || !FileName.endsWith(MediaExt))
        return std::nullopt;
    const QString Number = FileName.mid(Kind.size(), FileName.size() - Kind.size() - MediaExt.size());
    bool Ok = false;
    const qint32 RowID = Number.toInt(&Ok);
    if (!Ok || QString::number(RowID) != Number)
        return std::nullopt;
    return RowID;
}

// Trailer bytes of a clip made from SourceFile: "EXT=" and the file's extension with its
// dot, cut or padded with zero bytes to ten bytes.
QByteArray ClipTrailer(const QString& SourceFile)
{
    const QString Suffix = QFileInfo(SourceFile).suffix();
    QByteArray Trailer = TrailerMark;
    if (!Suffix.isEmpty())
        Trailer += '.' + Suffix.toUtf8();
    Trailer = Trailer.left(TrailerSize);
    Trailer.append(TrailerSize - Trailer.size(), '\0');
    return Trailer;
}

} // namespace

// Reads the pictures and clips of an archive from start to end, only to find those whose data
// cannot be read, on a thread of its own with an archive handle of its own, at low priority for
// the processor and the disk. Stops between two pieces when asked to, so a list closed at once
// waits for no more than one piece.
class TMediaStore::TDamageCheck
{
public:
    TDamageCheck(const QString& ZipFile, QStringList Names)
        : FZipFile(QFile::encodeName(ZipFile))
        , FNames(std::move(Names))
    {
        FThread = std::thread([this] { Run(); });
    }

    ~TDamageCheck()
    {
        FStop = true;
        FThread.join();
    }

    // The names found damaged so far.
    QStringList Found()
    {
        const std::lock_guard Locker(FLock);
        return FFound;
    }

private:
    void Run()
    {
        ::setpriority(PRIO_PROCESS, ::gettid(), 19);
        // The idle class of the disk scheduler: the check reads only when nothing else does.
        constexpr int IoprioWhoProcess = 1;
        constexpr int IoprioClassIdle = 3;
        ::syscall(SYS_ioprio_set, IoprioWhoProcess, ::gettid(), IoprioClassIdle << 13);
        int Code = 0;
        zip_t* Za = zip_open(FZipFile.constData(), ZIP_RDONLY, &Code);
        if (!Za)
            return;
        std::vector<char> Buffer(1 << 20);
        for (const QString& Name : FNames) {
            if (FStop)
                break;
            zip_file_t* Zf = zip_fopen(Za, Name.toUtf8().constData(), 0);
            bool Damaged = !Zf;
            while (Zf && !FStop) {
                const zip_int64_t N = zip_fread(Zf, Buffer.data(), Buffer.size());
                if (N == 0)
                    break;
                if (N < 0) {
                    Damaged = true;
                    break;
                }
            }
            if (Zf)
                zip_fclose(Zf);
            if (Damaged && !FStop) {
                const std::lock_guard Locker(FLock);
                FFound.append(Name);
            }
        }
        zip_discard(Za);
    }

    const QByteArray FZipFile;
    const QStringList FNames;
    std::mutex FLock;
    QStringList FFound;
    std::atomic<bool> FStop = false;
    std::thread FThread;
};

TMediaStore::TMediaStore(const QString& Dir)
    : FDir(Dir)
{ }

TMediaStore::~TMediaStore() = default;

bool TMediaStore::IsMediaFileName(const QString& FileName)
{
    return MediaRowID(FileName, PhotoKind) || MediaRowID(FileName, AudioKind);
}

QString TMediaStore::MediaFileName(const QString& Kind, const QString& Ext, qint32 RowID) const
{
    return FDir + Kind + QString::number(RowID) + Ext;
}

QString TMediaStore::PhotoFileName(qint32 RowID) const
{
    return Ready(MediaFileName(PhotoKind, MediaExt, RowID));
}

QString TMediaStore::AudioFileName(qint32 RowID) const
{
    return Ready(MediaFileName(AudioKind, MediaExt, RowID));
}

QString TMediaStore::Ready(const QString& FileName) const
{
    if (FReader) {
        const int Entry = FReader->Find(FileName.mid(FDir.size()));
        if (Entry >= 0 && FReader->IsPacked(Entry)) {
            // A failure leaves the file missing: a damaged picture is not shown, a damaged
            // clip is spoken by text-to-speech, and the archive keeps the entry as it was.
            try {
                FReader->Unpack(Entry);
            } catch (const std::exception&) {
                if (FReader->IsDamaged(Entry))
                    FDamaged.insert(FReader->Name(Entry));
            }
        }
    }
    return FileName;
}

void TMediaStore::Claim(const QString& FileName)
{
    if (FReader)
        FReader->Release(FileName.mid(FDir.size()));
}

void TMediaStore::UnpackLater(std::unique_ptr<TArchiveReader> Reader, const QList<int>&)
{
    StopUnpacking();
    FReader = std::move(Reader);
}

void TMediaStore::FinishUnpacking()
{
    if (!FReader)
        return;
    std::optional<Error> First;
    for (int Entry = 0; Entry < FReader->Count(); ++Entry) {
        if (!FReader->IsPacked(Entry))
            continue;
        try {
            FReader->Unpack(Entry);
        } catch (const Error& Failure) {
            if (FReader->IsDamaged(Entry))
                FDamaged.insert(FReader->Name(Entry));
            if (!First)
                First = Failure;
        }
    }
    if (First)
        throw *First;
}

void TMediaStore::StopUnpacking()
{
    FCheck.reset();
    FReader.reset();
    FDamaged.clear();
    FReported.clear();
}

std::vector<std::pair<qint32, bool>> TMediaStore::DamagedRowIDs()
{
    if (FReader && !FCheck) {
        QStringList Names;
        for (int Entry = 0; Entry < FReader->Count(); ++Entry) {
            if (IsMediaFileName(FReader->Name(Entry)) && FReader->IsPacked(Entry))
                Names.append(FReader->Name(Entry));
        }
        FCheck = std::make_unique<TDamageCheck>(FReader->ZipFile(), Names);
    }
    if (FCheck) {
        for (const QString& Name : FCheck->Found()) {
            // Still the archive's entry: not replaced or removed since.
            if (const int Entry = FReader->Find(Name); Entry >= 0 && FReader->IsPacked(Entry))
                FDamaged.insert(Name);
        }
    }
    std::vector<std::pair<qint32, bool>> RowIDs;
    for (const QString& Name : std::as_const(FDamaged)) {
        if (FReported.contains(Name))
            continue;
        FReported.insert(Name);
        if (const auto RowID = MediaRowID(Name, PhotoKind))
            RowIDs.emplace_back(*RowID, true);
        else if (const auto ClipID = MediaRowID(Name, AudioKind))
            RowIDs.emplace_back(*ClipID, false);
    }
    std::sort(RowIDs.begin(), RowIDs.end());
    return RowIDs;
}

void TMediaStore::Scan()
{
    FPhotoIds.clear();
    FAudioIds.clear();
    // Unsorted: the order does not matter, and sorting a large folder by name costs more than
    // reading it.
    QStringList Names = QDir(FDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    if (FReader) {
        for (int Entry = 0; Entry < FReader->Count(); ++Entry) {
            if (FReader->IsPacked(Entry))
                Names.append(FReader->Name(Entry));
        }
    }
    for (const QString& Name : Names) {
        if (const auto RowID = MediaRowID(Name, PhotoKind))
            FPhotoIds.insert(*RowID);
        else if (const auto ClipID = MediaRowID(Name, AudioKind))
            FAudioIds.insert(*ClipID);
    }
}

bool TMediaStore::Note(qint32 RowID, bool Photo)
{
    auto& Ids = Photo ? FPhotoIds : FAudioIds;
    const bool Present = QFileInfo(Photo ? PhotoFileName(RowID) : AudioFileName(RowID)).isFile();
    if (Present)
        Ids.insert(RowID);
    else
        Ids.erase(RowID);
    return Present;
}

void TMediaStore::StorePhoto(qint32 RowID, const QImage& Picture)
{
    // Encoded in memory first, so the file is written whole or not at all.
    QString Reason;
    const QByteArray Jpeg = TPictureFiles::EncodeJpeg(Picture, &Reason);
    if (Jpeg.isEmpty())
        throw Error(QCoreApplication::translate("TMediaStore", "Cannot write the picture \"%1\": %2")
                        .arg(MediaFileName(PhotoKind, MediaExt, RowID), Reason));
    StorePhotoJpeg(RowID, Jpeg);
}

void TMediaStore::StorePhotoJpeg(qint32 RowID, const QByteArray& Jpeg)
{
    // A picture still in the archive is unpacked first, so it cannot come over the new one,
    // and stays should the new one fail.
    const QString FileName = PhotoFileName(RowID);
    QString Reason;
    if (!TryWriteWholeFile(FileName, Jpeg, {}, &Reason))
        throw Error(
            QCoreApplication::translate("TMediaStore", "Cannot write the picture \"%1\": %2").arg(FileName, Reason));
    FPhotoIds.insert(RowID);
}

QImage TMediaStore::LoadPhoto(qint32 RowID) const
{
    QImageReader Reader(PhotoFileName(RowID));
    Reader.setAutoTransform(true);
    QImage Picture = Reader.read();
    if (Picture.isNull())
        throw Error(QCoreApplication::translate("TMediaStore", "Cannot read the picture \"%1\": %2")
                        .arg(PhotoFileName(RowID), Reader.errorString()));
    return Picture;
}

void TMediaStore::ClearPhoto(qint32 RowID)
{
    const QString FileName = MediaFileName(PhotoKind, MediaExt, RowID);
    Claim(FileName);
    QFile::remove(FileName);
    FPhotoIds.erase(RowID);
}

void TMediaStore::StoreAudio(qint32 RowID, const QString& SourceFile)
{
    const QByteArray Sound = ReadWholeFile(SourceFile);
    WriteWholeFile(AudioFileName(RowID), Sound, ClipTrailer(SourceFile));
    FAudioIds.insert(RowID);
}

void TMediaStore::ClearAudio(qint32 RowID)
{
    const QString FileName = MediaFileName(AudioKind, MediaExt, RowID);
    Claim(FileName);
    QFile::remove(FileName);
    FAudioIds.erase(RowID);
}

void TMediaStore::ClearMedia(qint32 RowID)
{
    ClearPhoto(RowID);
    ClearAudio(RowID);
}

QString TMediaStore::ExtractClip(const QString& ClipFile)
{
    if (!QFileInfo(ClipFile).isFile())
        return {};
    const QByteArray Clip = ReadWholeFile(ClipFile);
    if (Clip.size() < TrailerSize)
        return {};
    const QByteArray Trailer = Clip.right(TrailerSize);
    if (!Trailer.startsWith(TrailerMark))
        return {};
    QByteArray Ext = Trailer.mid(TrailerMark.size());
    while (!Ext.isEmpty() && static_cast<unsigned char>(Ext.back()) <= 0x20)
        Ext.chop(1);
    // A clip from an archive is outside input: an extension that would lead the file out of
    // the program's folder is no extension at all.
    if (Ext.contains('/') || Ext.contains('\\') || Ext.contains('\0'))
        return {};
    const QString TempFile = ProgramFolder() + QStringLiteral("temp") + QString::fromUtf8(Ext);
    WriteWholeFile(TempFile, Clip.left(Clip.size() - TrailerSize));
    return TempFile;
}
