// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchPhotos.h"

#include "uDataTable.h"
#include "uWordData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

QByteArray PhoneJpeg(int Seed, bool Turned, int Quality)
{
    QImage Image(4000, 3000, QImage::Format_RGB32);
    std::uint32_t Noise = 2463534242u + std::uint32_t(Seed);
    for (int Y = 0; Y < Image.height(); ++Y) {
        QRgb* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < Image.width(); ++X) {
            Noise ^= Noise << 13;
            Noise ^= Noise >> 17;
            Noise ^= Noise << 5;
            const int N = int(Noise & 15);
            Line[X] = qRgb((X / 16 + Seed * 40 + N) & 255, (Y / 12 + N) & 255, ((X + Y) / 28 + Seed * 17 + N) & 255);
        }
    }
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "JPG", Quality);
    if (Turned) {
        // APP1 "Exif", a big-endian TIFF header and one IFD entry: Orientation (0x0112),
        // SHORT, 1 value, 6.
        static const char Exif[] = "\xFF\xE1\x00\x22"
                                   "Exif\x00\x00"
                                   "MM\x00\x2A\x00\x00\x00\x08"
                                   "\x00\x01"
                                   "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                                   "\x00\x00\x00\x00";
        Bytes.insert(2, QByteArray(Exif, sizeof(Exif) - 1)); // right after the start of image
    }
    return Bytes;
}

namespace {

// Different pictures among the photos; the rest of their bytes is random.
constexpr int DistinctJpegs = 4;
// The quality that makes PhoneJpeg 3.2 to 3.5 MB, near a phone's photo, so that most of each
// photo file is picture.
constexpr int PhotoQuality = 90;

void WriteFile(const QString& Path, const QByteArray& Head, const QByteArray& Tail)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Head) != Head.size() || File.write(Tail) != Tail.size()
        || !File.flush()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(Path), qPrintable(File.errorString()));
        std::exit(1);
    }
}

} // namespace

void MakePhotoList(TWordData& List, const TPhotoListShape& Shape)
{
    QRandomGenerator Generator(20261212);
    QList<QByteArray> Jpegs;
    for (int I = 0; I < DistinctJpegs; ++I)
        Jpegs.append(PhoneJpeg(I, false, PhotoQuality));
    const int Step = std::max(1, Shape.Entries / std::max(1, Shape.Photos));
    TDataTable& Table = List.DataSet();
    TControlsDisabled Quiet(Table);
    QByteArray Tail;
    int Photos = 0;
    for (int I = 0; I < Shape.Entries; ++I) {
        Table.Append();
        Table.FieldByName("Word").SetAsString(QStringLiteral("photo %1 照片").arg(I));
        Table.FieldByName("BackColor")
            .SetAsInteger(I == 0 ? qint32(PhotoListFirstColor) : qint32(Generator.bounded(0x1000000)));
        Table.FieldByName("Category").SetAsString(QStringLiteral("album %1").arg(I % 12));
        Table.Post();
        if (I % Step != 0 || Photos == Shape.Photos)
            continue;
        const QByteArray& Jpeg = Jpegs.at(Photos % Jpegs.size());
        const qint64 Size = Shape.PhotoSize - Shape.PhotoSize / 100 + Generator.bounded(Shape.PhotoSize / 50 + 1);
        Tail.resize(std::max<qint64>(64, Size - Jpeg.size()) / 4 * 4);
        Generator.fillRange(reinterpret_cast<quint32*>(Tail.data()), Tail.size() / 4);
        WriteFile(List.PhotoFileName(), Jpeg, Tail);
        List.NoteMediaFile(List.CurrentRowID(), true);
        ++Photos;
    }
}

qint64 FolderSize(const QString& Folder)
{
    qint64 Total = 0;
    for (const QFileInfo& Info : QDir(Folder).entryInfoList(QDir::Files))
        Total += Info.size();
    return Total;
}
