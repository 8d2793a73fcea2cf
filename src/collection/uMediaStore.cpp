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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

const QString PhotoKind = QStringLiteral("Photo");
const QString AudioKind = QStringLiteral("Audio");
const QString MediaExt = QStringLiteral(".ADO");
const QByteArray TrailerMark = QByteArrayLiteral("EXT=");
constexpr int TrailerSize = 10;
// How long after a list opens its pictures and clips start to be unpacked in the background.
constexpr std::chrono::milliseconds StartDelay(1000);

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

// The entries of an archive still to be unpacked into the working folder, and the thread that
// unpacks them. One lock guards the reader and the waiting names, and is held while an entry
// is unpacked, so a file is never written by the thread and by the store at once, and a name
// the store claims or asks for is never half-written.
class TMediaStore::TBackgroundUnpack
{
public:
    TBackgroundUnpack(std::unique_ptr<TArchiveReader> Reader, const QList<int>& Entries)
        : FReader(std::move(Reader))
    {
        for (const int Entry : Entries) {
            const QString Name = FReader->Name(Entry);
            FWaiting.emplace(Name, Entry);
            FOrder.push_back(Name);
        }
        FThread = std::thread([this] { Run(); });
    }

    ~TBackgroundUnpack() { StopThread(); }

    // Unpacks FileName's entry now when it still waits. A failure is kept for Finish; the file
    // is then missing, as a damaged picture would be. A name made ready once is known without
    // the lock, so that the picture on screen never waits for the thread's current entry.
    void Ready(const QString& FileName)
    {
        if (FSettled.contains(FileName))
            return;
        const auto Locker = Hold();
        if (const auto Waiting = FWaiting.find(FileName); Waiting != FWaiting.end())
            UnpackLocked(Waiting);
        FSettled.insert(FileName);
    }

    // FileName's entry is not to be unpacked any more: its file is written or removed anew.
    void Claim(const QString& FileName)
    {
        const auto Locker = Hold();
        FWaiting.erase(FileName);
        FFailures.erase(FileName);
        FSettled.insert(FileName);
    }

    // The names ReadFolder gives, read while nothing is unpacked, and those still waiting.
    template <typename TRead> QStringList WithWaiting(TRead ReadFolder)
    {
        const auto Locker = Hold();
        QStringList Names = ReadFolder();
        for (const auto& Waiting : FWaiting)
            Names.append(Waiting.first);
        return Names;
    }

    // Unpacks what still waits; Error for the first entry that failed, now or before.
    void Finish()
    {
        StopThread();
        const std::lock_guard Locker(FLock);
        while (!FWaiting.empty())
            UnpackLocked(FWaiting.begin());
        if (!FFailures.empty())
            throw Error(FFailures.begin()->second);
    }

    void StopThread()
    {
        {
            const std::lock_guard Locker(FLock);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

private:
    // The lock for the store's thread, which goes first: the unpacking thread does not take the
    // lock again while the store waits for it.
    std::unique_lock<std::mutex> Hold()
    {
        ++FWanted;
        std::unique_lock Locker(FLock);
        --FWanted;
        return Locker;
    }

    void Run()
    {
        // Behind the window: the child's next key comes first, and the list's first screen is
        // drawn before the disk gets busy.
        ::setpriority(PRIO_PROCESS, ::gettid(), 10);
        {
            std::unique_lock Locker(FLock);
            FWake.wait_for(Locker, StartDelay, [this] { return FStop.load(); });
        }
        while (!FStop) {
            while (FWanted > 0)
                std::this_thread::yield();
            const std::lock_guard Locker(FLock);
            if (FOrder.empty())
                return;
            const QString Name = FOrder.front();
            FOrder.pop_front();
            if (const auto Waiting = FWaiting.find(Name); Waiting != FWaiting.end())
                UnpackLocked(Waiting);
        }
    }

    void UnpackLocked(std::map<QString, int>::iterator Waiting)
    {
        const QString Name = Waiting->first;
        const int Entry = Waiting->second;
        FWaiting.erase(Waiting);
        try {
            FReader->Unpack(Entry);
        } catch (const std::exception& Failure) {
            FFailures.emplace(Name, ErrorText(Failure));
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::unique_ptr<TArchiveReader> FReader;
    std::map<QString, int> FWaiting;
    std::deque<QString> FOrder; // the thread's order: the archive's
    std::map<QString, QString> FFailures;
    QSet<QString> FSettled; // names that wait no more; the store's thread only
    std::atomic<bool> FStop = false;
    std::atomic<int> FWanted = 0; // the store's thread waits for the lock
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
    if (FUnpack)
        FUnpack->Ready(FileName.mid(FDir.size()));
    return FileName;
}

void TMediaStore::Claim(const QString& FileName)
{
    if (FUnpack)
        FUnpack->Claim(FileName.mid(FDir.size()));
}

void TMediaStore::UnpackLater(std::unique_ptr<TArchiveReader> Reader, const QList<int>& Entries)
{
    StopUnpacking();
    FUnpack = std::make_unique<TBackgroundUnpack>(std::move(Reader), Entries);
}

void TMediaStore::FinishUnpacking()
{
    if (!FUnpack)
        return;
    FUnpack->Finish();
    FUnpack.reset();
}

void TMediaStore::StopUnpacking()
{
    FUnpack.reset();
}

void TMediaStore::Scan()
{
    FPhotoIds.clear();
    FAudioIds.clear();
    // Unsorted: the order does not matter, and sorting a large folder by name costs more than
    // reading it.
    const auto ReadFolder
        = [this] { return QDir(FDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort); };
    const QStringList Names = FUnpack ? FUnpack->WithWaiting(ReadFolder) : ReadFolder();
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
