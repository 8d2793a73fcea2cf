// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataTable.h"
#include "FileLock.h"
#include "LearningRecord.h"
#include "ListSettings.h"
#include "MediaStore.h"
#include "PictureFiles.h"
#include "Progress.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class Clipboard;

// One word list while the program runs: the table of entries and, beside it, a working folder
// that holds the entries' pictures and clips (named after their RowID), the encrypted list
// file and the windows' state files. Everything in the working folder travels in the word
// archive.
//
// The list asks the user nothing: whoever offers a choice (unsaved changes, a name for an
// untitled list, a failed save) asks before or after calling it, and the list's errors are
// raised as Error. The windows keep their own state files in the working folder; they write
// them when the list is about to be saved (aboutToSave) and read them again whenever a list
// was opened (opened).
//
// Ownership: the collection owns its table, its media store and its working folder, which it deletes when it is
// destroyed (unless it was made only to read somebody else's folder, see OwnsDataDir). The main collection belongs to
// the presenter; import and export make short-lived ones. The working folder comes from createWorkDir (uWorkFolders.h).
//
// Media presence: whether an entry has a picture or a clip is whether its file exists; the
// media store (MediaStore) keeps that knowledge in memory, rebuilt from the folder after every
// load, so the editor's picture and clip filters cost no file-system call per row.
//
// The operations are defined by concern: the table and the current entry in WordList.cpp,
// opening and saving word files in WordListFiles.cpp, import and export in WordListImport.cpp,
// the duplicate clean-up in WordListDuplicates.cpp.
//
// Writers: every write of a list file (a save, a write-back, an export, the command-line tool)
// holds the list's lock (a lock file beside it, see FileLock) from before it reads the list
// until it has written it back, so that two writers never lose each other's changes. A
// collection that opens a list for writing holds its lock for as long as the list stays open;
// another writer waits a short while (ListLockWaitMs) and then fails with a message that
// names the holder, leaving everything as it was.
class WordList : public QObject
{
    Q_OBJECT

public:
    // The colour that stands for an entry without colour: the system's button face.
    static constexpr std::uint32_t ClBtnFace = 0xFF00000F;

    // Builds the collection on the existing folder dir and loads its list file, or starts an
    // empty table when there is none. Raises AssertionError "<Dir> is not a valid path." when
    // dir is not a folder. With ownsDataDir false the folder is only read and is left in place
    // when the collection goes.
    explicit WordList(const QString& dir, Clipboard* clipboard = nullptr, bool ownsDataDir = true);
    ~WordList() override;
    WordList(const WordList&) = delete;
    WordList& operator=(const WordList&) = delete;

    // --- The table ---------------------------------------------------------------------------

    // The five fields of a word list, in their order: RowID, Word, backColor, Category, Status.
    static std::vector<FieldDef> wordFields();

    DataTable& dataSet() { return *m_dataSet; }
    const DataTable& dataSet() const { return *m_dataSet; }
    bool isActive() const;
    bool isEmpty() const;

    qint32 currentRowId() const;
    // The largest RowID there is. Numbers are never given twice, so once the list has handed
    // it out no entry can be added any more: starting one raises Error and leaves the table as
    // it was.
    static constexpr qint32 MaxRowIDValue = std::numeric_limits<qint32>::max();
    // Raises that Error when no RowID is left for a new entry; for callers that would rather
    // report it than start the entry.
    void checkRowIdLeft() const;
    // The current entry's Word without blanks and control characters at both ends.
    QString currentWord() const;
    // The current entry's backColor, or clBtnFace when it has none.
    std::uint32_t currentBackColor() const;
    // Makes the first entry whose word is exactly word current (in the table's current order).
    bool locateWord(const QString& word);

    // The read marks: each stores its status word in the current entry and appends the mark
    // to the learning record (see LearningRecord; a mark the record cannot write now goes out
    // with the next one or with the next save). Nothing happens without a current entry.
    void markWordRead();
    void markWordFailed();
    void markPicRead();
    void markPicFailed();
    // Every mark given to this list, kept in its working folder.
    const LearningRecord& record() const { return *m_record; }

    // --- Media files (kept by the media store) -----------------------------------------------

    QString photoFileName() const { return photoFileNameOf(currentRowId()); }
    QString audioFileName() const { return audioFileNameOf(currentRowId()); }
    QString photoFileNameOf(qint32 rowId) const { return m_media->photoFileName(rowId); }
    QString audioFileNameOf(qint32 rowId) const { return m_media->audioFileName(rowId); }
    // Whether the current entry's picture or clip file is there now: the entry shown and
    // spoken asks the disk (one check), since its files may have gone or come outside the
    // program, and the presence kept in memory follows the answer.
    bool hasPhoto() { return m_media->note(currentRowId(), true); }
    bool hasAudio() { return m_media->note(currentRowId(), false); }
    bool hasMedia() { return hasPhoto() || hasAudio(); }
    // The presence kept in memory, for questions about many rows (the filters, the clean-up).
    bool hasPhotoOf(qint32 rowId) const { return m_media->hasPhoto(rowId); }
    bool hasAudioOf(qint32 rowId) const { return m_media->hasAudio(rowId); }
    // Reads the working folder afresh for the presence of every entry's picture and clip.
    void rescanMedia() { m_media->scan(); }
    // Unpacks now the pictures and clips of the opened list that are still packed (see
    // MediaStore::finishUnpacking).
    void finishUnpacking() { m_media->finishUnpacking(); }
    // The words of the entries whose picture or clip is damaged in the list's archive (its data
    // cannot be read), each entry once: those found since the last call. The first call starts
    // reading the archive's pictures and clips in the background to find them all; a save
    // keeps them in the archive as they were (see MediaStore).
    QStringList takeDamagedMediaWords();

    // The clipboard's picture becomes the current entry's picture, stored as JPEG; gives the
    // picture (null when the clipboard held none, and then no file is written). A file copied
    // in a file manager (the first file the clipboard names) is taken as storePhotoFile takes
    // it: a file that is no picture raises Error and changes nothing.
    QImage pastePhoto();
    // Stores picture as the current entry's picture (JPEG); a null image writes nothing.
    void storePhoto(const QImage& picture);
    // The picture file fileName becomes the current entry's picture, upright, as JPEG (see
    // PictureFiles::readUpright). Error when there is no entry or the file is no picture;
    // the old picture then stays.
    void storePhotoFile(const QString& fileName);
    void clearPhoto();
    // The current entry's picture, decoded; Error when the file cannot be read or decoded.
    QImage loadPhoto() const;
    void clearAudio();
    // The sound file sourceFile, followed by the clip trailer, becomes the current entry's
    // clip. sourceFile is not changed.
    void storeAudio(const QString& sourceFile);
    // A playable copy of a clip; see MediaStore::extractClip.
    static QString extractClip(const QString& clipFile) { return MediaStore::extractClip(clipFile); }
    // Brings the media presence of RowID up to date after a media file was written or removed
    // by other code than the collection's own (a copy during an import).
    void noteMediaFile(qint32 rowId, bool photo) { m_media->note(rowId, photo); }

    // --- Word files (WordListFiles.cpp) -----------------------------------------------------

    // How a list is opened: to be written back (the list's lock is held from now on), or only
    // to be read (no lock; a later write takes it for itself).
    enum class ListAccess { Write, Read };
    // How long a writer waits for another writer of the same list before it gives up.
    static constexpr int ListLockWaitMs = 3000;

    // Makes the archive name this collection's list, or starts a new, empty list under that
    // name when no such file exists. Unsaved changes are dropped: the caller settles them first.
    // A list that another writer holds raises Error before anything changes.
    // When name cannot be read, the list that was open stays open, read again from its own
    // file as last saved, and the error goes to the caller.
    void openFile(const QString& name, ListAccess access = ListAccess::Write);
    // The ".~lo" backup beside the list name.
    static QString backupNameOf(const QString& name);
    // Whether the archive name opens as a word list, tried on a working folder of its own;
    // nothing is written, name's lock is not taken.
    static bool listOpens(const QString& name);
    // Saves unsaved changes into fileName, with its ".~lo" backup (none when the list's own
    // name is its backup's name). True when there was nothing to save or it was written;
    // false, and nothing written, when the list needs a name first (see needsName). A failed
    // write raises Error and the unsaved work stays.
    bool saveChanges(const Progress& progress = {});
    // Writes the list into fileName as it is named now, asking nothing (an untitled name is
    // kept): an existing archive is first copied to its ".~lo" backup. False for a blank name;
    // a failed write raises Error and the changes stay unsaved. For callers that must not
    // wait for an answer, or that offer their own way out of a failure.
    bool writeBack(const Progress& progress = {});
    // Writes the working folder as an archive to name: aboutToSave() lets the windows write
    // their files, the list file is brought up to date, then the folder is packed, with the pictures
    // and clips that did not change copied from the opened list's archive as they are stored
    // there (damaged ones too; see WordArchive::packFolder). False for a blank name; a
    // failure raises Error and leaves an existing archive of that name intact.
    bool saveToFile(const QString& name, const Progress& progress = {});
    // Writes the whole list as a word archive fileName without saving it: the changes stay
    // unsaved for the list's own file. The open list's own file is refused (Error).
    bool exportListTo(const QString& fileName);
    // Raises Error when fileName is the open list's own file, by whatever name: an export there
    // would replace the list without its backup (as text, or with the shown entries only).
    void checkExportTarget(const QString& fileName) const;
    // How long this collection waits for another writer (tests shorten it).
    void setListLockWait(int milliseconds) { m_listLockWaitMs = milliseconds; }
    bool isUntitled() const;
    // The list's file name names a file this collection neither opened nor wrote: another copy
    // of the program saved under the same name since (two copies started untitled both get
    // "Untitle1.tlo"). Writing there would destroy that list.
    bool fileNameTakenByOther() const;
    // Whether the list must be given a name (setFileName) before it can be saved: it is
    // untitled. A name taken by another copy meanwhile is given up for a new untitled one
    // first, so it needs one too.
    bool needsName();
    // Names the list, for its next save; nothing is written now.
    void setFileName(const QString& name) { m_fileName = name; }
    QString listFileName() const;
    void writeListFile();

    // --- State -------------------------------------------------------------------------------

    const QString& dataDir() const { return m_dataDir; }
    // The settings in the working folder, which travel with the list.
    ListSettings settings() const { return ListSettings(m_dataDir); }
    qint32 lastRowId() const { return m_lastRowId; }
    bool modified() const { return m_modified; }
    void setModified(bool value) { m_modified = value; }
    const QString& fileName() const { return m_fileName; }
    QStringList& deleteList() { return m_deleteList; }
    Clipboard* clipboard() const { return m_clipboard; }

    // For the slots of opened() and aboutToSave(): runs work, and an exception it raises
    // stops the opening or the save that sent the signal as if raised there, once every
    // other slot has run (exceptions must not pass through the signal itself).
    template <typename Work> void runListener(Work&& work) noexcept
    {
        try {
            work();
        } catch (...) {
            if (!m_listenerFailure)
                m_listenerFailure = std::current_exception();
        }
    }

signals:
    // A list was opened, or read again after another failed to open: its state files are
    // there to read.
    void opened();
    // The list is about to be written: the windows' state files go into the working folder now.
    void aboutToSave();

public:
    // text without blanks and control characters at both ends (everything up to U+0020).
    static QString trimBlanks(const QString& text);
    // Lines of text ended by CR, LF or CR LF; a line break at the very end adds no empty line.
    static QStringList splitLines(const QString& text);

    // --- Import and export (WordListImport.cpp), clean-up (WordListDuplicates.cpp) -------------
    //
    // Import and clean-up work on the whole table, whatever the editor's filter hides. Text read
    // from files and the clipboard is UTF-8, or GB18030 when it is not valid UTF-8; the Word
    // field keeps at most 50 characters of a longer line. The long operations take a Progress:
    // cancelled between entries, they leave what was done in place and give its count. Entries
    // appended before an error stay in the table; errors are raised as Error.

    // Appends the entries of a word archive (extension ".tlo", letter case ignored) or of a
    // text file (any other name). A blank name or a name that is no file does nothing.
    int appendFromFile(const QString& fileName, const Progress& progress = {});
    // Unpacks the archive into a fresh working folder, appends its entries with their pictures
    // and clips, and removes that folder again, also after an error.
    int importFromTumbaloFile(const QString& fileName, const Progress& progress = {});
    // One entry per line: the line exactly as read (blanks kept, an empty line gives an empty
    // Word), without colour, category, status or media. A file that cannot be read, one of
    // more than 256 MB (no word list is that large), and one that is no text (NUL characters,
    // or mostly control characters: a program, a picture) raise Error and append nothing.
    int appendFromTextFile(const QString& fileName, const Progress& progress = {});
    // Appends every entry of the unpacked list in folder with its picture and clip. The folder
    // is only read, never changed or removed; one without a list file appends nothing. A blank
    // name or this collection's own working folder does nothing; a missing folder is an Error.
    int appendFromPath(const QString& folder, const Progress& progress = {});
    // Appends every entry of source, in source's order, after all existing entries, each as
    // a copy under a new RowID: the Word trimmed, a missing colour made clBtnFace, category and
    // status as text, and copies of its picture and clip. A media file that exists but cannot
    // be copied raises Error; that entry is not appended, the ones before it stay.
    int appendAll(const WordList& source, const Progress& progress = {});
    // Appends what sources holds (see PictureFiles::sort): the word archives, unpacked lists
    // and text files in their order, as appendFromFile and appendFromPath take them, then the
    // pictures (see appendPictures).
    int appendSources(const ListSources& sources, const Progress& progress = {}, QStringList* skipped = nullptr);
    // One entry per picture, in the order given: the entry's word from the file's name, the
    // picture stored upright (PictureFiles::readUpright), the sound file beside it as its
    // clip. With skipped, a picture that does not read in full is left out and its error added
    // there, and the others go on (a folder of 200 photos is not given up for one damaged
    // photo); without, the error is raised. Entries appended before an error stay.
    int appendPictures(
        const QList<PictureEntry>& pictures, const Progress& progress = {}, QStringList* skipped = nullptr);
    // Inserts the clipboard's lines before the current entry (see insertLines).
    int pasteLines(const Progress& progress = {});
    // Inserts one entry per line that is not blank, the Word being the line unchanged, so that
    // the new entries stand in the lines' order in front of the entry that was current; the
    // entry of the first of them is current afterwards.
    int insertLines(const QStringList& lines, const Progress& progress = {});
    // The clipboard's plain text, or the empty text (also without a clipboard service).
    QString getClipboardText() const;

    // Writes the entries rowIds, in that order, as a word archive fileName: copies under new
    // rowIds (numbered from 2) with their pictures and clips, without settings or grid files;
    // also when rowIds is empty. A RowID that no entry has is skipped. The collection itself
    // stays as it was. False, and nothing written, for a blank name or when cancelled.
    bool exportRowsTo(const QString& fileName, const QList<qint32>& rowIds, const Progress& progress = {});
    // Writes words as a UTF-8 text file, each followed by CR LF, replacing fileName as a whole
    // (an error leaves an existing file as it was). False, and nothing written, for a blank
    // name or when cancelled.
    bool exportTextTo(const QString& fileName, const QStringList& words, const Progress& progress = {});

    // Deletes duplicate entries: among entries next to each other in the order of Word and
    // Category whose duplicate keys are equal, those with a picture or clip always stay, and
    // of those without, all but the last go when none of the group has media. Each deletion is
    // logged as "Delete record: <RowID>;<tab><key>" before it happens; a log that cannot be
    // written stops the run there. Modified is set only when something is to be deleted. The
    // table's ordering is restored, and the current entry stays current when it stays.
    // Gives the number deleted; deleteList keeps the rowIds chosen.
    int deleteDuplicates(const Progress& progress = {});

private:
    // --- The table ---------------------------------------------------------------------------

    // Loads the list file or makes an empty table, numbers from the largest RowID on, hooks
    // the table's events and rebuilds the media presence. After a list file that cannot be
    // read the table is open and empty and the error is raised. Also run after an archive
    // was unpacked.
    void initData();
    void loadOrCreateTable();
    void createEmptyTable();
    // A loaded list must have the five fields of a word list with their types (more fields
    // are kept); an Error naming the field and the list file otherwise.
    void checkWordFields() const;
    // The largest RowID of the table, at least 1; the first record is current afterwards.
    qint32 maxRowId();
    // Stores status in the current entry's status field and posts it.
    void setStatus(const QString& status);
    void mark(MarkCode code);
    void dataSetAfterInsert(DataTable& table);
    void dataSetAfterPost(DataTable& table);
    void dataSetAfterDelete(DataTable& table);
    void hookTableEvents();
    // The position of table's field name; an Error naming the field when the table has none.
    static int fieldOf(const DataTable& table, const QString& name);

    // --- Word files --------------------------------------------------------------------------

    // Sends signal, then raises the first failure one of its slots reported (runListener).
    void announce(void (WordList::*signal)());
    // Empties the table and the working folder.
    void clearData();
    // The lock of the list file name for a write, waiting for another writer as long as this
    // collection does: Error when that writer keeps it. Already held by this collection: an
    // empty lock object. Where no lock file can be made nobody can write the list either, and
    // the write goes on without one.
    FileLock lockForWrite(const QString& name) const;
    bool holdsListLock(const QString& name) const;
    // Unpacks the archive zipFile into dir; raises Error "Fail to unzip ..." when it cannot.
    bool unzipTo(const QString& dir, const QString& zipFile);
    // Unpacks the archive zipFile into the working folder: its pictures and clips in the
    // background (see MediaStore::unpackLater), the rest now.
    bool unzipListTo(const QString& zipFile);
    // After a failed opening: the list this collection had open (its own file) read again.
    void reloadOwnFile();
    void loadListFile();
    QByteArray saveToXmlText();

    // --- Import and export -------------------------------------------------------------------

    // Appends a copy of source's entry at row (see appendAll).
    void appendRecordAt(const WordList& source, int row);
    void copyMediaFile(const WordList& source, const QVariant& sourceRowId, qint32 rowId, bool photo);

    // --- Clean-up ------------------------------------------------------------------------------

    // Runs operation with the table ordered by fieldNames and its controls disabled, then
    // restores the previous ordering and the controls, also after an error.
    void runWithIndex(const QString& fieldNames, const std::function<void()>& operation);
    // One entry of a group of equal duplicate keys: its row in the walk, RowID and media.
    struct Duplicate
    {
        int row;
        qint32 rowId;
        bool hasMedia;
    };
    // Walks the table in its current ordering and fills deleteList, and beside it rows and
    // keys with the rows and duplicate keys of the entries to delete, group by group.
    void markDuplicates(std::vector<int>& rows, QStringList& keys);
    void markGroup(std::vector<Duplicate>& group, const QString& key, std::vector<int>& rows, QStringList& keys);
    int deleteMarked(const std::vector<int>& rows, const QStringList& keys, const Progress& progress);

    QStringList m_deleteList;
    std::unique_ptr<DataTable> m_dataSet;
    QString m_dataDir;
    qint32 m_lastRowId = 0;
    bool m_modified = false;
    QString m_fileName;
    bool m_ownsFileName = false; // m_fileName's file was opened or written by this collection
    Clipboard* m_clipboard = nullptr;
    std::exception_ptr m_listenerFailure; // the first failure of a slot, see runListener
    bool m_ownsDataDir = true;
    std::unique_ptr<MediaStore> m_media;
    std::unique_ptr<LearningRecord> m_record;
    FileLock m_listLock; // held while the list is open for writing
    int m_listLockWaitMs = ListLockWaitMs;
};
