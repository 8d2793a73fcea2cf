#pragma once

#include <QImage>
#include <QString>

#include <unordered_set>

// The pictures and clips of one collection's entries: files in its working folder named after
// the entry's RowID, "Photo" + RowID + ".ADO" (a JPEG image) and "Audio" + RowID + ".ADO" (a
// sound file followed by the clip trailer, "EXT=" and the sound file's extension in ten
// bytes). An entry has a picture or a clip exactly when its file exists.
//
// The store keeps that knowledge in memory, rebuilt from the folder by Scan and updated by
// every operation of its own that writes or removes a media file, so asking costs no
// file-system call (the editor's picture and clip filters ask for every row). Code that writes
// or removes a media file by other means reports it with Note.
//
// Ownership: a collection owns its store; the store does not own the folder. Failures to
// write or read a file raise Error naming the file; removing a missing file is no failure.
class TMediaStore
{
public:
    // Dir is the working folder and ends with a separator.
    explicit TMediaStore(const QString& Dir);

    // Dir + Kind + RowID in decimal + Ext.
    QString MediaFileName(const QString& Kind, const QString& Ext, qint32 RowID) const;
    QString PhotoFileName(qint32 RowID) const;
    QString AudioFileName(qint32 RowID) const;
    bool HasPhoto(qint32 RowID) const { return FPhotoIds.contains(RowID); }
    bool HasAudio(qint32 RowID) const { return FAudioIds.contains(RowID); }

    // Forgets everything known and reads the folder afresh.
    void Scan();
    // Brings the presence of RowID's picture (Photo) or clip up to date with its file, and
    // gives it.
    bool Note(qint32 RowID, bool Photo);

    // Stores Picture as RowID's picture, as JPEG: transparency is flattened on white. The old
    // picture stays whole until the new one is complete.
    void StorePhoto(qint32 RowID, const QImage& Picture);
    // RowID's picture, decoded; Error when the file cannot be read or decoded.
    QImage LoadPhoto(qint32 RowID) const;
    void ClearPhoto(qint32 RowID);
    // The sound file SourceFile, followed by the clip trailer, becomes RowID's clip.
    // SourceFile is not changed.
    void StoreAudio(qint32 RowID, const QString& SourceFile);
    void ClearAudio(qint32 RowID);
    // Removes RowID's picture and clip.
    void ClearMedia(qint32 RowID);

    // Writes the clip ClipFile without its trailer to the program's folder as "temp" plus the
    // clip's extension and gives that name; the empty text when ClipFile is missing or carries
    // no trailer. The extension is outside input: one that would lead out of the program's
    // folder counts as no trailer.
    static QString ExtractClip(const QString& ClipFile);

private:
    QString FDir;
    std::unordered_set<qint32> FPhotoIds;
    std::unordered_set<qint32> FAudioIds;
};
