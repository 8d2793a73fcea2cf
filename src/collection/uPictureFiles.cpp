// SPDX-License-Identifier: GPL-3.0-or-later
#include "uPictureFiles.h"

#include "Error.h"
#include "uFileIO.h"
#include "uText.h"
#include "uWordArchive.h"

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
const QSet<QString>& PictureSuffixes()
{
    static const QSet<QString> Suffixes = [] {
        QSet<QString> Result;
        for (const QByteArray& Format : QImageReader::supportedImageFormats())
            Result.insert(QString::fromLatin1(Format).toLower());
        // Vector drawings and the formats of icons and cursors are no photos of the family.
        for (const char* Other : { "svg", "svgz", "ico", "cur", "icns", "xpm", "xbm", "pbm", "pgm", "ppm" })
            Result.remove(QString::fromLatin1(Other));
        return Result;
    }();
    return Suffixes;
}

// Formats that start with a mark of their own, so that a file without a picture extension
// (a phone's "IMG_0001" copied without its ending) is still known by its first bytes, while
// a text file is never taken for a picture of a format without a mark.
bool HasMarkedFormat(const QByteArray& Format)
{
    static const QSet<QByteArray> Marked { "jpeg", "jpg", "png", "gif", "webp", "bmp", "tif", "tiff", "heic", "heif",
        "avif", "jp2" };
    return Marked.contains(Format.toLower());
}

QByteArray FormatHint(const QString& FileName)
{
    const QString Suffix = QFileInfo(FileName).suffix().toLower();
    return PictureSuffixes().contains(Suffix) ? Suffix.toLatin1() : QByteArray();
}

[[noreturn]] void NotAPicture(const QString& FileName, const QString& Reason = {})
{
    if (Reason.isEmpty())
        throw Error(QCoreApplication::translate("TPictureFiles", "\"%1\" is not a picture.").arg(FileName));
    throw Error(QCoreApplication::translate("TPictureFiles", "\"%1\" is not a picture: %2").arg(FileName, Reason));
}

// Compares names as people read them: letter case ignored, runs of digits by their value
// ("IMG_2" before "IMG_10"), everything else by character. The same on every system,
// whatever its locale, so the editor and the command-line tool give one order.
int CompareNames(const QString& A, const QString& B)
{
    qsizetype I = 0, J = 0;
    while (I < A.size() && J < B.size()) {
        if (A.at(I).isDigit() && B.at(J).isDigit()) {
            qsizetype EndA = I, EndB = J;
            while (EndA < A.size() && A.at(EndA).isDigit())
                ++EndA;
            while (EndB < B.size() && B.at(EndB).isDigit())
                ++EndB;
            qsizetype StartA = I, StartB = J;
            while (StartA + 1 < EndA && A.at(StartA) == u'0')
                ++StartA;
            while (StartB + 1 < EndB && B.at(StartB) == u'0')
                ++StartB;
            if (EndA - StartA != EndB - StartB)
                return EndA - StartA < EndB - StartB ? -1 : 1;
            const int Digits
                = QStringView(A).sliced(StartA, EndA - StartA).compare(QStringView(B).sliced(StartB, EndB - StartB));
            if (Digits != 0)
                return Digits;
            I = EndA;
            J = EndB;
            continue;
        }
        const char32_t X = A.at(I).toCaseFolded().unicode();
        const char32_t Y = B.at(J).toCaseFolded().unicode();
        if (X != Y)
            return X < Y ? -1 : 1;
        ++I;
        ++J;
    }
    if (I < A.size() || J < B.size())
        return I < A.size() ? 1 : -1;
    return 0;
}

void SortByName(QList<TPictureEntry>& Pictures)
{
    std::stable_sort(Pictures.begin(), Pictures.end(), [](const TPictureEntry& A, const TPictureEntry& B) {
        const int Order = CompareNames(QFileInfo(A.Picture).fileName(), QFileInfo(B.Picture).fileName());
        return Order != 0 ? Order < 0 : A.Picture < B.Picture;
    });
}

// The sound files of Folder by the name they have without extension.
QHash<QString, QString> SoundsIn(const QString& Folder)
{
    QHash<QString, QString> Sounds;
    const QDir Dir(Folder);
    for (const QFileInfo& Info : Dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (TPictureFiles::IsSoundName(Info.fileName()) && !Sounds.contains(Info.completeBaseName()))
            Sounds.insert(Info.completeBaseName(), Info.filePath());
    }
    return Sounds;
}

bool IsListFolder(const QString& Folder)
{
    return QFileInfo(QDir(Folder).filePath(QString::fromLatin1(ListFileEntryName))).isFile();
}

bool IsTextFile(const QString& FileName)
{
    return IsPlainText(DecodeTextFile(ReadWholeFile(FileName, MaxTextFileSize)));
}

} // namespace

bool TPictureFiles::IsPictureName(const QString& FileName)
{
    return PictureSuffixes().contains(QFileInfo(FileName).suffix().toLower());
}

QStringList TPictureFiles::PicturePatterns()
{
    QStringList Patterns;
    for (const QString& Suffix : PictureSuffixes())
        Patterns.append(QStringLiteral("*.") + Suffix);
    Patterns.sort();
    return Patterns;
}

bool TPictureFiles::IsSoundName(const QString& FileName)
{
    const QString Suffix = QFileInfo(FileName).suffix().toLower();
    return Suffix == QLatin1String("wav") || Suffix == QLatin1String("mp3");
}

QString TPictureFiles::WordOfFileName(const QString& FileName)
{
    QString Word = QFileInfo(FileName).completeBaseName().normalized(QString::NormalizationForm_C);
    Word.replace(QLatin1Char('_'), QLatin1Char(' '));
    Word.replace(QLatin1Char('-'), QLatin1Char(' '));
    return Word.simplified();
}

bool TPictureFiles::LooksLikePicture(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    QImageReader Reader(FileName, FormatHint(FileName));
    if (!Reader.canRead())
        return false;
    return IsPictureName(FileName) || HasMarkedFormat(Reader.format());
}

QByteArray TPictureFiles::ReadUpright(const QString& FileName)
{
    const QByteArray Bytes = ReadWholeFile(FileName, MaxPictureFileSize);
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, FormatHint(FileName));
    if (!Reader.canRead())
        NotAPicture(FileName);
    if (!IsPictureName(FileName) && !HasMarkedFormat(Reader.format()))
        NotAPicture(FileName);
    const QByteArray Format = Reader.format().toLower();
    if ((Format == "jpeg" || Format == "jpg") && Reader.transformation() == QImageIOHandler::TransformationNone) {
        // Kept as it is. Decoding it at an eighth of its size (which JPEG does cheaply) tells
        // that the whole file is a picture, without the time of a full decoding.
        const QSize Size = Reader.size();
        if (Size.isValid())
            Reader.setScaledSize(QSize(std::max(1, Size.width() / 8), std::max(1, Size.height() / 8)));
        if (Reader.read().isNull())
            NotAPicture(FileName, Reader.errorString());
        return Bytes;
    }
    Reader.setAutoTransform(true);
    const QImage Picture = Reader.read();
    if (Picture.isNull())
        NotAPicture(FileName, Reader.errorString());
    QString Reason;
    QByteArray Jpeg = EncodeJpeg(Picture, &Reason);
    if (Jpeg.isEmpty())
        throw Error(QCoreApplication::translate("TPictureFiles", "Cannot convert the picture \"%1\": %2")
                        .arg(FileName, Reason));
    return Jpeg;
}

QByteArray TPictureFiles::EncodeJpeg(const QImage& Picture, QString* Reason)
{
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
    if (!Writer.write(Flat)) {
        if (Reason)
            *Reason = Writer.errorString();
        return {};
    }
    return Jpeg;
}

QImage TPictureFiles::DecodeUpright(const QByteArray& Bytes, const QByteArray& Format)
{
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, Format);
    Reader.setAutoTransform(true);
    return Reader.read();
}

TListSources TPictureFiles::Sort(const QStringList& Sources, bool PicturesOnly)
{
    TListSources Sorted;
    QStringList Sounds; // sound files named among the sources: each must go with a picture
    QHash<QString, QHash<QString, QString>> SoundsOf; // by folder, read once
    QSet<QString> Taken; // a picture named twice (itself and its folder) gives one entry
    const auto AddPicture = [&](const QFileInfo& Info) {
        if (Taken.contains(Info.absoluteFilePath()))
            return;
        Taken.insert(Info.absoluteFilePath());
        const QString Folder = Info.absolutePath();
        if (!SoundsOf.contains(Folder))
            SoundsOf.insert(Folder, SoundsIn(Folder));
        Sorted.Pictures.append(
            { Info.filePath(), WordOfFileName(Info.fileName()), SoundsOf[Folder].value(Info.completeBaseName()) });
    };
    for (const QString& Source : Sources) {
        const QFileInfo Info(Source);
        if (Info.isDir()) {
            if (!PicturesOnly && IsListFolder(Source)) {
                Sorted.ListFolders.append(Source);
                continue;
            }
            const qsizetype Before = Sorted.Pictures.size();
            for (const QFileInfo& Entry : QDir(Source).entryInfoList(QDir::Files, QDir::Name)) {
                if (IsPictureName(Entry.fileName()) && Entry.isFile())
                    AddPicture(Entry);
            }
            if (Sorted.Pictures.size() == Before)
                throw Error(
                    QCoreApplication::translate("TPictureFiles", "The folder \"%1\" holds no pictures.").arg(Source));
        } else if (Info.isFile()) {
            if (IsSoundName(Source))
                Sounds.append(Info.absoluteFilePath());
            else if (IsPictureName(Source) || LooksLikePicture(Source)) {
                if (!LooksLikePicture(Source))
                    NotAPicture(Source);
                AddPicture(Info);
            } else if (PicturesOnly)
                NotAPicture(Source);
            else if (Info.suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) == 0)
                Sorted.Lists.append(Source);
            else if (IsTextFile(Source))
                Sorted.TextFiles.append(Source);
            else
                throw Error(QCoreApplication::translate(
                    "TPictureFiles", "\"%1\" is neither a picture, nor a word list, nor a text file.")
                                .arg(Source));
        } else if (Info.exists()) {
            throw Error(
                QCoreApplication::translate("TPictureFiles", "\"%1\" is neither a file nor a folder.").arg(Source));
        } else {
            throw Error(QCoreApplication::translate("TPictureFiles", "There is no file or folder \"%1\".").arg(Source));
        }
    }
    for (const QString& Sound : Sounds) {
        const bool Taken = std::any_of(Sorted.Pictures.cbegin(), Sorted.Pictures.cend(),
            [&](const TPictureEntry& Entry) { return QFileInfo(Entry.Clip).absoluteFilePath() == Sound; });
        if (!Taken)
            throw Error(QCoreApplication::translate(
                "TPictureFiles", "\"%1\" is a sound without a picture of the same name beside it.")
                            .arg(Sound));
    }
    SortByName(Sorted.Pictures);
    return Sorted;
}
