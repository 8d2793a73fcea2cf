#include "uMediaStore.h"

#include "Error.h"
#include "ProgramFolder.h"
#include "uFileIO.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <optional>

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

TMediaStore::TMediaStore(const QString& Dir)
    : FDir(Dir)
{ }

QString TMediaStore::MediaFileName(const QString& Kind, const QString& Ext, qint32 RowID) const
{
    return FDir + Kind + QString::number(RowID) + Ext;
}

QString TMediaStore::PhotoFileName(qint32 RowID) const
{
    return MediaFileName(PhotoKind, MediaExt, RowID);
}

QString TMediaStore::AudioFileName(qint32 RowID) const
{
    return MediaFileName(AudioKind, MediaExt, RowID);
}

void TMediaStore::Scan()
{
    FPhotoIds.clear();
    FAudioIds.clear();
    // Unsorted: the order does not matter, and sorting a large folder by name costs more than reading it.
    const QStringList Names = QDir(FDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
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
    const QString FileName = PhotoFileName(RowID);
    QByteArray Jpeg;
    QBuffer Buffer(&Jpeg);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "JPG");
    Writer.setQuality(90);
    // JPEG has no transparency: flatten on white rather than on black.
    QImage Flat = Picture;
    if (Picture.hasAlphaChannel()) {
        Flat = QImage(Picture.size(), QImage::Format_RGB32);
        Flat.fill(Qt::white);
        Flat.setDevicePixelRatio(Picture.devicePixelRatio());
        QPainter Painter(&Flat);
        Painter.drawImage(0, 0, Picture);
    }
    // Encoded in memory first, so the file is written whole or not at all.
    QString Reason;
    const bool Written
        = Writer.write(Flat) ? TryWriteWholeFile(FileName, Jpeg, {}, &Reason) : (Reason = Writer.errorString(), false);
    if (!Written)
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
    QFile::remove(PhotoFileName(RowID));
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
    QFile::remove(AudioFileName(RowID));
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
