// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class ArchiveReader;

// The pictures and clips of one collection's entries: files in its working folder named after
// the entry's RowID, "Photo" + RowID + ".ADO" (a JPEG image) and "Audio" + RowID + ".ADO" (a
// sound file followed by the clip trailer, "EXT=" and the sound file's extension in ten
// bytes). An entry has a picture or a clip exactly when its file exists.
//
// The store keeps that knowledge in memory, rebuilt from the folder by scan() and updated by
// every operation of its own that writes or removes a media file, so asking costs no
// file-system call (the editor's picture and clip filters ask for every row). Code that writes
// or removes a media file by other means reports it with Note.
//
// A list's pictures and clips may be most of its archive (a thousand phone photos are some
// gigabytes), so opening a list does not unpack them: unpackLater takes over the archive with
// them still packed, and asking for a file's name unpacks that file then (the picture shown,
// the next one decoded ahead, a clip played, a picture exported or edited). Until then they
// count as present. A save copies the ones never unpacked from the archive as they are stored
// (see WordArchive::packFolder), so most of them are never written to the folder at all.
//
// A picture or clip whose data in the archive cannot be read is damaged: its file stays
// missing, so the screen shows no picture, and the save carries its entry over as it was.
// damagedRowIds gives such entries once each; a thread reads the archive's pictures and clips
// (only reads, at low priority) to find them before they are asked for.
//
// Ownership: a collection owns its store; the store does not own the folder. Failures to
// write or read a file raise Error naming the file; removing a missing file is no failure.
// The store is used from one thread; its checking thread only reads the archive's file.
class MediaStore
{
public:
    // dir is the working folder and ends with a separator.
    explicit MediaStore(const QString& dir);
    ~MediaStore();
    MediaStore(const MediaStore&) = delete;
    MediaStore& operator=(const MediaStore&) = delete;

    // Whether fileName is a picture's or a clip's name as mediaFileName makes it.
    static bool isMediaFileName(const QString& fileName);

    // Dir + kind + RowID in decimal + ext.
    QString mediaFileName(const QString& kind, const QString& ext, qint32 rowId) const;
    // The name of RowID's picture or clip, unpacked first when it is still in the archive.
    QString photoFileName(qint32 rowId) const;
    QString audioFileName(qint32 rowId) const;
    bool hasPhoto(qint32 rowId) const { return m_photoIds.contains(rowId); }
    bool hasAudio(qint32 rowId) const { return m_audioIds.contains(rowId); }

    // Forgets everything known and reads the folder afresh; files still waiting to be
    // unpacked count as present.
    void scan();

    // Takes over reader, opened on the folder; its entries listed in entries (pictures and
    // clips) are unpacked when asked for from now on.
    void unpackLater(std::unique_ptr<ArchiveReader> reader, const QList<int>& entries);
    // The archive the folder came from, for a save to copy from; null for none.
    ArchiveReader* archive() const { return m_reader.get(); }
    // Unpacks whatever still waits, now (for measurements and callers that need every file).
    // Error for the first entry that could not be unpacked; the others are unpacked.
    void finishUnpacking();
    // Forgets whatever still waits, unpacked or not, and lets the archive go: before the folder
    // is emptied.
    void stopUnpacking();
    // The rowIds whose picture (Photo) or clip is damaged in the archive and that were not
    // given before; the first call starts the thread that checks them all.
    std::vector<std::pair<qint32, bool>> damagedRowIds();
    // Brings the presence of RowID's picture (photo) or clip up to date with its file, and
    // gives it.
    bool note(qint32 rowId, bool photo);

    // Stores picture as RowID's picture, as JPEG: transparency is flattened on white. The old
    // picture stays whole until the new one is complete.
    void storePhoto(qint32 rowId, const QImage& picture);
    // Stores jpeg, the bytes of a JPEG file (see PictureFiles::readUpright), as RowID's
    // picture, as they are; the old picture stays whole until the new one is complete.
    void storePhotoJpeg(qint32 rowId, const QByteArray& jpeg);
    // RowID's picture, decoded; Error when the file cannot be read or decoded.
    QImage loadPhoto(qint32 rowId) const;
    void clearPhoto(qint32 rowId);
    // The sound file sourceFile, followed by the clip trailer, becomes RowID's clip.
    // sourceFile is not changed.
    void storeAudio(qint32 rowId, const QString& sourceFile);
    void clearAudio(qint32 rowId);
    // Removes RowID's picture and clip.
    void clearMedia(qint32 rowId);

    // Writes the clip clipFile without its trailer to the program's folder as "temp" plus the
    // clip's extension and gives that name; the empty text when clipFile is missing or carries
    // no trailer. The extension is outside input: one that would lead out of the program's
    // folder counts as no trailer.
    static QString extractClip(const QString& clipFile);

private:
    class DamageCheck;

    // fileName in the folder, unpacked first when it waits; Claim forgets it waits, for a
    // file about to be written or removed.
    QString ready(const QString& fileName) const;
    void claim(const QString& fileName);

    QString m_dir;
    std::unique_ptr<ArchiveReader> m_reader;
    std::unique_ptr<DamageCheck> m_check;
    mutable QSet<QString> m_damaged; // names found damaged, by either way
    QSet<QString> m_reported; // of those, the ones damagedRowIds gave
    std::unordered_set<qint32> m_photoIds;
    std::unordered_set<qint32> m_audioIds;
};
