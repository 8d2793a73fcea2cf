// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// One picture file that is to become an entry: the file, the entry's word taken from its
// name, and the sound file of the same name beside it (empty when there is none).
struct PictureEntry
{
    QString picture;
    QString word;
    QString clip;
};

// What a set of files and folders (dropped on the editor, or named to the command-line tool)
// brings to a word list, sorted out before anything is read beyond the files' first bytes.
struct ListSources
{
    QList<PictureEntry> pictures; // the pictures, also those of folders, in the order of their names
    QStringList lists; // word archives (".tlo")
    QStringList listFolders; // folders holding an unpacked list
    QStringList textFiles; // one entry per line
    bool isEmpty() const
    {
        return pictures.isEmpty() && lists.isEmpty() && listFolders.isEmpty() && textFiles.isEmpty();
    }
};

// The family's own picture files as entries' pictures. A stored picture is a JPEG, upright:
// a picture turned by its EXIF orientation is turned before it is stored, whatever format it
// came in. A JPEG that needs no turning is kept byte for byte (a phone's photo stays exactly
// as taken); every other picture (PNG, WebP, GIF, BMP, TIFF, and whatever else Qt's image
// plugins read here) is decoded and written as JPEG. Pictures are never scaled down.
//
// Files are outside input: only regular files are read, a file above MaxPictureFileSize or
// MaxClipFileSize is refused before it is read, and a file that does not decode as a picture
// is refused with an Error naming it.
class PictureFiles
{
public:
    // No phone or camera photo comes near this; a larger file is the wrong file (a film).
    static constexpr qint64 MaxPictureFileSize = qint64(256) << 20;
    static constexpr qint64 MaxClipFileSize = qint64(256) << 20;

    // Whether fileName's extension (any letter case) is one of a picture format this program
    // reads: Qt's image formats here, WebP among them when the plugins are installed.
    static bool isPictureName(const QString& fileName);
    // The file-name patterns of those formats ("*.jpg", "*.png", ...), sorted, for a dialog.
    static QStringList picturePatterns();
    // Whether fileName's extension is that of a clip this program plays (WAV, MP3).
    static bool isSoundName(const QString& fileName);
    // The word a picture's file name gives: the name without folder and last extension, "_"
    // and "-" as blanks, runs of blanks as one, trimmed ("奶奶.jpg" gives 奶奶, "red_ball.png"
    // "red ball").
    static QString wordOfFileName(const QString& fileName);

    // Whether fileName looks like a picture from its first bytes (or, for formats without a
    // mark, its extension), without decoding it.
    static bool looksLikePicture(const QString& fileName);
    // The picture in fileName as it is to be stored: JPEG bytes, upright. Error naming the
    // file when it is no regular file, too large, or no picture.
    static QByteArray readUpright(const QString& fileName);
    // picture as JPEG (quality 90); transparency is flattened on white. Empty when it cannot
    // be encoded, with the encoder's reason in reason when given.
    static QByteArray encodeJpeg(const QImage& picture, QString* reason = nullptr);
    // Picture data in memory (a pasted image's bytes) decoded upright; a null image when the
    // bytes are no picture.
    static QImage decodeUpright(const QByteArray& bytes, const QByteArray& format = {});

    // Sorts sources out: picture files, folders of pictures (their pictures, not their
    // subfolders), word archives, unpacked lists and text files. A sound file of the same name
    // beside a picture becomes that picture's clip, whether it is among sources or not. With
    // picturesOnly only pictures and folders of pictures are taken. Anything else (a missing
    // name, a pipe or device, a folder without pictures, a file that is neither picture nor
    // text) raises Error naming it, and nothing is taken.
    static ListSources sort(const QStringList& sources, bool picturesOnly = false);
};
