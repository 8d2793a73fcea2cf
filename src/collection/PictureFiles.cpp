// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFiles.h"

#include "Error.h"
#include "FileIO.h"
#include "Text.h"
#include "WordArchive.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

// A text file to append is a word list of some megabytes at most (as the text import has it).
constexpr qint64 MaxTextFileSize = qint64(256) << 20;

// The extensions of the picture formats Qt reads here, lower case, fixed at the first call.
const QSet<QString>& pictureSuffixes()
{
    static const QSet<QString> Suffixes = [] {
        QSet<QString> result;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            result.insert(QString::fromLatin1(format).toLower());
        // Vector drawings and the formats of icons and cursors are no photos of the family.
        for (const char* other : { "svg", "svgz", "ico", "cur", "icns", "xpm", "xbm", "pbm", "pgm", "ppm" })
            result.remove(QString::fromLatin1(other));
        return result;
    }();
    return Suffixes;
}

// Formats that start with a mark of their own, so that a file without a picture extension
// (a phone's "IMG_0001" copied without its ending) is still known by its first bytes, while
// a text file is never taken for a picture of a format without a mark.
bool hasMarkedFormat(const QByteArray& format)
{
    static const QSet<QByteArray> Marked { "jpeg", "jpg", "png", "gif", "webp", "bmp", "tif", "tiff", "heic", "heif",
        "avif", "jp2" };
    return Marked.contains(format.toLower());
}

QByteArray formatHint(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return pictureSuffixes().contains(suffix) ? suffix.toLatin1() : QByteArray();
}

[[noreturn]] void notAPicture(const QString& fileName, const QString& reason = {})
{
    if (reason.isEmpty())
        throw Error(QCoreApplication::translate("PictureFiles", "\"%1\" is not a picture.").arg(fileName));
    throw Error(QCoreApplication::translate("PictureFiles", "\"%1\" is not a picture: %2").arg(fileName, reason));
}

// Compares names as people read them: letter case ignored, runs of digits by their value
// ("IMG_2" before "IMG_10"), everything else by character. The same on every system,
// whatever its locale, so the editor and the command-line tool give one order.
int compareNames(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            qsizetype startA = i, startB = j;
            while (startA + 1 < endA && a.at(startA) == u'0')
                ++startA;
            while (startB + 1 < endB && b.at(startB) == u'0')
                ++startB;
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            const int digits
                = QStringView(a).sliced(startA, endA - startA).compare(QStringView(b).sliced(startB, endB - startB));
            if (digits != 0)
                return digits;
            i = endA;
            j = endB;
            continue;
        }
        const char32_t x = a.at(i).toCaseFolded().unicode();
        const char32_t y = b.at(j).toCaseFolded().unicode();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

void sortByName(QList<PictureEntry>& pictures)
{
    std::stable_sort(pictures.begin(), pictures.end(), [](const PictureEntry& a, const PictureEntry& b) {
        const int order = compareNames(QFileInfo(a.picture).fileName(), QFileInfo(b.picture).fileName());
        return order != 0 ? order < 0 : a.picture < b.picture;
    });
}

// The sound files of folder by the name they have without extension.
QHash<QString, QString> soundsIn(const QString& folder)
{
    QHash<QString, QString> sounds;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (PictureFiles::isSoundName(info.fileName()) && !sounds.contains(info.completeBaseName()))
            sounds.insert(info.completeBaseName(), info.filePath());
    }
    return sounds;
}

bool isListFolder(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(ListFileEntryName))).isFile();
}

bool isTextFile(const QString& fileName)
{
    return isPlainText(decodeTextFile(readWholeFile(fileName, MaxTextFileSize)));
}

} // namespace

bool PictureFiles::isPictureName(const QString& fileName)
{
    return pictureSuffixes().contains(QFileInfo(fileName).suffix().toLower());
}

QStringList PictureFiles::picturePatterns()
{
    QStringList patterns;
    for (const QString& suffix : pictureSuffixes())
        patterns.append(QStringLiteral("*.") + suffix);
    patterns.sort();
    return patterns;
}

bool PictureFiles::isSoundName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("wav") || suffix == QLatin1String("mp3");
}

QString PictureFiles::wordOfFileName(const QString& fileName)
{
    QString word = QFileInfo(fileName).completeBaseName().normalized(QString::NormalizationForm_C);
    word.replace(QLatin1Char('_'), QLatin1Char(' '));
    word.replace(QLatin1Char('-'), QLatin1Char(' '));
    return word.simplified();
}

bool PictureFiles::looksLikePicture(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QImageReader reader(fileName, formatHint(fileName));
    if (!reader.canRead())
        return false;
    return isPictureName(fileName) || hasMarkedFormat(reader.format());
}

QByteArray PictureFiles::readUpright(const QString& fileName)
{
    const QByteArray bytes = readWholeFile(fileName, MaxPictureFileSize);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatHint(fileName));
    if (!reader.canRead())
        notAPicture(fileName);
    if (!isPictureName(fileName) && !hasMarkedFormat(reader.format()))
        notAPicture(fileName);
    const QByteArray format = reader.format().toLower();
    if ((format == "jpeg" || format == "jpg") && reader.transformation() == QImageIOHandler::TransformationNone) {
        // Kept as it is. Decoding it at an eighth of its size (which JPEG does cheaply) tells
        // that the whole file is a picture, without the time of a full decoding.
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(QSize(std::max(1, size.width() / 8), std::max(1, size.height() / 8)));
        if (reader.read().isNull())
            notAPicture(fileName, reader.errorString());
        return bytes;
    }
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        notAPicture(fileName, reader.errorString());
    QString reason;
    QByteArray jpeg = encodeJpeg(picture, &reason);
    if (jpeg.isEmpty())
        throw Error(
            QCoreApplication::translate("PictureFiles", "Cannot convert the picture \"%1\": %2").arg(fileName, reason));
    return jpeg;
}

QByteArray PictureFiles::encodeJpeg(const QImage& picture, QString* reason)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(90);
    // JPEG has no transparency: flatten on white rather than on black.
    QImage flat = picture;
    if (picture.hasAlphaChannel()) {
        flat = QImage(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        flat.setDevicePixelRatio(picture.devicePixelRatio());
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    if (!writer.write(flat)) {
        if (reason)
            *reason = writer.errorString();
        return {};
    }
    return jpeg;
}

QImage PictureFiles::decodeUpright(const QByteArray& bytes, const QByteArray& format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    return reader.read();
}

ListSources PictureFiles::sort(const QStringList& sources, bool picturesOnly)
{
    ListSources sorted;
    QStringList sounds; // sound files named among the sources: each must go with a picture
    QHash<QString, QHash<QString, QString>> soundsOf; // by folder, read once
    QSet<QString> taken; // a picture named twice (itself and its folder) gives one entry
    const auto addPicture = [&](const QFileInfo& info) {
        if (taken.contains(info.absoluteFilePath()))
            return;
        taken.insert(info.absoluteFilePath());
        const QString folder = info.absolutePath();
        if (!soundsOf.contains(folder))
            soundsOf.insert(folder, soundsIn(folder));
        sorted.pictures.append(
            { info.filePath(), wordOfFileName(info.fileName()), soundsOf[folder].value(info.completeBaseName()) });
    };
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (info.isDir()) {
            if (!picturesOnly && isListFolder(source)) {
                sorted.listFolders.append(source);
                continue;
            }
            const qsizetype before = sorted.pictures.size();
            for (const QFileInfo& entry : QDir(source).entryInfoList(QDir::Files, QDir::Name)) {
                if (isPictureName(entry.fileName()) && entry.isFile())
                    addPicture(entry);
            }
            if (sorted.pictures.size() == before)
                throw Error(
                    QCoreApplication::translate("PictureFiles", "The folder \"%1\" holds no pictures.").arg(source));
        } else if (info.isFile()) {
            if (isSoundName(source))
                sounds.append(info.absoluteFilePath());
            else if (isPictureName(source) || looksLikePicture(source)) {
                if (!looksLikePicture(source))
                    notAPicture(source);
                addPicture(info);
            } else if (picturesOnly)
                notAPicture(source);
            else if (info.suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) == 0)
                sorted.lists.append(source);
            else if (isTextFile(source))
                sorted.textFiles.append(source);
            else
                throw Error(QCoreApplication::translate(
                    "PictureFiles", "\"%1\" is neither a picture, nor a word list, nor a text file.")
                                .arg(source));
        } else if (info.exists()) {
            throw Error(
                QCoreApplication::translate("PictureFiles", "\"%1\" is neither a file nor a folder.").arg(source));
        } else {
            throw Error(QCoreApplication::translate("PictureFiles", "There is no file or folder \"%1\".").arg(source));
        }
    }
    for (const QString& sound : sounds) {
        const bool taken = std::any_of(sorted.pictures.cbegin(), sorted.pictures.cend(),
            [&](const PictureEntry& entry) { return QFileInfo(entry.clip).absoluteFilePath() == sound; });
        if (!taken)
            throw Error(QCoreApplication::translate(
                "PictureFiles", "\"%1\" is a sound without a picture of the same name beside it.")
                            .arg(sound));
    }
    sortByName(sorted.pictures);
    return sorted;
}
