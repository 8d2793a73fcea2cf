// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchPhotos.h"

#include "DataTable.h"
#include "WordList.h"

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

QByteArray phoneJpeg(int seed, bool turned, int quality)
{
    // Each pixel takes one xorshift step of the 32-bit noise state, whose low four bits (0 to 15)
    // are added to all three channels so that neighbouring pixels differ slightly.
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::uint32_t noise = 2463534242u + std::uint32_t(seed);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int n = int(noise & 15);
            // Each channel wraps with & 255; for example, x = 32, seed 1 and n = 3 give red (2 +
            // 40 + 3) & 255 = 45.
            line[x] = qRgb((x / 16 + seed * 40 + n) & 255, (y / 12 + n) & 255, ((x + y) / 28 + seed * 17 + n) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    if (turned) {
        // APP1 "Exif", a big-endian TIFF header and one IFD entry: Orientation (0x0112),
        // SHORT, 1 value, 6.
        static const char Exif[] = "\xFF\xE1\x00\x22"
                                   "Exif\x00\x00"
                                   "MM\x00\x2A\x00\x00\x00\x08"
                                   "\x00\x01"
                                   "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                                   "\x00\x00\x00\x00";
        bytes.insert(2, QByteArray(Exif, sizeof(Exif) - 1)); // right after the start of image
    }
    return bytes;
}

namespace {

// Different pictures among the photos; the rest of their bytes is random.
constexpr int DistinctJpegs = 4;
// The quality that makes phoneJpeg 3.2 to 3.5 MB, near a phone's photo, so that most of each
// photo file is picture.
constexpr int PhotoQuality = 90;

void writeFile(const QString& path, const QByteArray& head, const QByteArray& tail)
{
    QFile file(path);
    // A failed open, a short write of either part or a failed flush ends the program with exit
    // code 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || file.write(tail) != tail.size()
        || !file.flush()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        std::exit(1);
    }
}

} // namespace

void makePhotoList(WordList& list, const PhotoListShape& shape)
{
    // A fixed seed makes the colours, photo sizes and tail bytes the same in every run.
    QRandomGenerator generator(20261212);
    QList<QByteArray> jpegs;
    for (int i = 0; i < DistinctJpegs; ++i)
        jpegs.append(phoneJpeg(i, false, PhotoQuality));
    // The step between photo entries: 5000 entries and 1000 photos give 5, so entries 0, 5, 10 and
    // so on get photos; max keeps it at least 1 when photos is 0 or exceeds entries.
    const int step = std::max(1, shape.entries / std::max(1, shape.photos));
    DataTable& table = list.dataSet();
    ControlsDisabled quiet(table);
    QByteArray tail;
    int photos = 0;
    for (int i = 0; i < shape.entries; ++i) {
        table.append();
        table.fieldByName("Word").setAsString(QStringLiteral("photo %1 照片").arg(i));
        table.fieldByName("BackColor")
            .setAsInteger(i == 0 ? qint32(PhotoListFirstColor) : qint32(generator.bounded(0x1000000)));
        table.fieldByName("Category").setAsString(QStringLiteral("album %1").arg(i % 12));
        table.post();
        // Once shape.photos files are written, the remaining entries get none, even where i is a
        // multiple of step.
        if (i % step != 0 || photos == shape.photos)
            continue;
        const QByteArray& jpeg = jpegs.at(photos % jpegs.size());
        // The size stays within 1 % of photoSize: 3,900,000 gives 3,861,000 plus 0 to 78,000
        // bytes.
        const qint64 size = shape.photoSize - shape.photoSize / 100 + generator.bounded(shape.photoSize / 50 + 1);
        // At least 64 random bytes follow the picture, rounded down to whole 32-bit words because
        // fillRange writes quint32 values; 600,003 becomes 600,000.
        tail.resize(std::max<qint64>(64, size - jpeg.size()) / 4 * 4);
        generator.fillRange(reinterpret_cast<quint32*>(tail.data()), tail.size() / 4);
        writeFile(list.photoFileName(), jpeg, tail);
        list.noteMediaFile(list.currentRowId(), true);
        ++photos;
    }
}

qint64 folderSize(const QString& folder)
{
    qint64 total = 0;
    // Only plain files directly in the folder count; subfolders are neither entered nor added.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        total += info.size();
    return total;
}
