// SPDX-License-Identifier: GPL-3.0-or-later
// The word collection's import and export: appending the entries of archives, unpacked list
// folders, text files and pasted lines; exporting entries as an archive or a text file.

#include "WordList.h"

#include "Clipboard.h"
#include "Error.h"
#include "FileIO.h"
#include "LogHandler.h"
#include "PathUtils.h"
#include "Text.h"
#include "WorkFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// The value of a field of row, null when the table has no such field (a list written with
// other fields still gives what it has).
QVariant valueOf(const DataTable& table, int row, const QString& name)
{
    const int field = table.fieldIndex(name);
    return field < 0 ? QVariant() : table.value(row, field);
}

// A word list as text is a few megabytes at most; a larger file is the wrong file (a film, a
// disk image) and would only fill the memory.
constexpr qint64 MaxTextFileSize = qint64(256) << 20;

// Removes a folder when it goes out of scope, also when an error leaves early.
class FolderRemover
{
public:
    explicit FolderRemover(const QString& dir)
        : m_dir(dir)
    { }
    ~FolderRemover() { deleteDirectory(m_dir); }
    FolderRemover(const FolderRemover&) = delete;
    FolderRemover& operator=(const FolderRemover&) = delete;

private:
    QString m_dir;
};

// Calls visit(line) for each line of text ended by CR, LF or CR LF, until it gives false; a
// line break at the very end adds no empty line. Gives the number of lines visited. The lines
// are views into text: a caller keeps only what it copies.
template <typename Visit> qsizetype visitLines(const QString& text, Visit visit)
{
    qsizetype count = 0;
    qsizetype start = 0;
    const qsizetype size = text.size();
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = chars[i];
        if (c != u'\r' && c != u'\n')
            continue;
        ++count;
        if (!visit(QStringView(chars + start, i - start)))
            return count;
        if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size) {
        ++count;
        visit(QStringView(chars + start, size - start));
    }
    return count;
}

QString freshWorkDir()
{
    bool created = false;
    const QString dir = createWorkDir(&created);
    if (!created)
        throw Error(QCoreApplication::translate("WordList", "Cannot make the working folder \"%1\".").arg(dir));
    return dir;
}

} // namespace

// --- Appending -----------------------------------------------------------------------------

int WordList::appendFromFile(const QString& fileName, const Progress& progress)
{
    if (trimBlanks(fileName).isEmpty() || !QFileInfo(fileName).isFile())
        return 0;
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) == 0)
        return importFromTumbaloFile(fileName, progress);
    return appendFromTextFile(fileName, progress);
}

int WordList::importFromTumbaloFile(const QString& fileName, const Progress& progress)
{
    if (trimBlanks(fileName).isEmpty())
        return 0;
    const QString dir = freshWorkDir();
    FolderRemover remover(dir);
    int appended = 0;
    if (unzipTo(dir, fileName)) {
        logHandler().run(dir, QStringLiteral("AppendFromPath called by TWordData.ImportFromTumbaloFile"),
            [&](const QString& folder) { appended = appendFromPath(folder, progress); });
    }
    return appended;
}

int WordList::appendFromTextFile(const QString& fileName, const Progress& progress)
{
    // The whole file is read and checked before the first entry is made: a file that cannot
    // be read, or one that is no text (a program, a picture), leaves the table as it was.
    const QString text = decodeTextFile(readWholeFile(fileName, MaxTextFileSize));
    if (!isPlainText(text))
        throw Error(QCoreApplication::translate("WordList", "The file \"%1\" is not a text file.").arg(fileName));
    DataTable& table = *m_dataSet;
    const int wordField = fieldOf(table, QStringLiteral("Word"));
    ControlsDisabled quiet(table);
    // Each line becomes its entry's own text as it is met, so that beside the entries only the
    // file's text is held, not a second copy of every line.
    const qsizetype total = visitLines(text, [](QStringView) { return true; });
    ProgressCounter counter(progress, static_cast<int>(total));
    int done = 0;
    visitLines(text, [&](QStringView line) {
        if (!counter.mayContinue(done))
            return false;
        table.append();
        table.setFieldValue(wordField, line.toString());
        table.post();
        ++done;
        return true;
    });
    counter.finish(done);
    return done;
}

int WordList::appendFromPath(const QString& folder, const Progress& progress)
{
    if (trimBlanks(folder).isEmpty())
        return 0;
    const QFileInfo info(folder);
    if (!info.isDir())
        throw Error(QCoreApplication::translate("WordList", "The folder \"%1\" does not exist.").arg(folder));
    // Whatever way the folder is named (a link, without the trailing separator), the own
    // working folder is never read as a source.
    if (sameFile(folder, m_dataDir))
        return 0;
    const WordList source(folder, {}, false);
    return appendAll(source, progress);
}

int WordList::appendAll(const WordList& source, const Progress& progress)
{
    TUMBALO_ASSERT(&source != this, QStringLiteral("AppendAll: a collection cannot append itself."));
    const int total = source.dataSet().recordCount();
    ControlsDisabled quiet(*m_dataSet);
    ProgressCounter counter(progress, total);
    int done = 0;
    for (int row = 0; row < total; ++row) {
        if (!counter.mayContinue(done))
            break;
        appendRecordAt(source, row);
        ++done;
    }
    counter.finish(done);
    return done;
}

void WordList::appendRecordAt(const WordList& source, int row)
{
    const DataTable& from = source.dataSet();
    DataTable& to = *m_dataSet;
    const QVariant sourceRowId = valueOf(from, row, QStringLiteral("RowID"));
    const QVariant color = valueOf(from, row, QStringLiteral("BackColor"));

    to.append();
    const qint32 rowId = currentRowId();
    try {
        to.setFieldValue(
            fieldOf(to, QStringLiteral("Word")), trimBlanks(valueOf(from, row, QStringLiteral("Word")).toString()));
        to.setFieldValue(fieldOf(to, QStringLiteral("BackColor")),
            color.isNull() ? QVariant(static_cast<qint32>(ClBtnFace)) : color);
        to.setFieldValue(
            fieldOf(to, QStringLiteral("Category")), valueOf(from, row, QStringLiteral("Category")).toString());
        to.setFieldValue(
            fieldOf(to, QStringLiteral("Status")), valueOf(from, row, QStringLiteral("Status")).toString());
        copyMediaFile(source, sourceRowId, rowId, true);
        copyMediaFile(source, sourceRowId, rowId, false);
        to.post();
    } catch (...) {
        // The half-made entry goes, and with it whatever media it got.
        to.cancel();
        for (const bool photo : { true, false }) {
            QFile::remove(photo ? photoFileNameOf(rowId) : audioFileNameOf(rowId));
            noteMediaFile(rowId, photo);
        }
        throw;
    }
}

void WordList::copyMediaFile(const WordList& source, const QVariant& sourceRowId, qint32 rowId, bool photo)
{
    const QString target = photo ? photoFileNameOf(rowId) : audioFileNameOf(rowId);
    // A file left under the new number must not become this entry's media, nor stop the copy:
    // the disk is asked, since a file put there outside the program is unknown to the store.
    if (QFileInfo::exists(target) || (photo ? hasPhotoOf(rowId) : hasAudioOf(rowId))) {
        QFile::remove(target);
        noteMediaFile(rowId, photo);
    }
    if (sourceRowId.isNull())
        return;
    const qint32 from = sourceRowId.toInt();
    if (!(photo ? source.hasPhotoOf(from) : source.hasAudioOf(from)))
        return; // the entry has none: nothing to copy, nothing to report
    const QString sourceFile = photo ? source.photoFileNameOf(from) : source.audioFileNameOf(from);
    // In a folder the user picked, a pipe or a device under a media file's name is no picture
    // or clip, and copying it could hang or fill the disk.
    if (!QFileInfo(sourceFile).isFile())
        return;
    QFile file(sourceFile);
    if (!file.copy(target))
        throw Error(QCoreApplication::translate("WordList", "Cannot copy \"%1\" to \"%2\": %3")
                        .arg(sourceFile, target, file.errorString()));
    noteMediaFile(rowId, photo);
}

// --- Pictures ------------------------------------------------------------------------------

int WordList::appendSources(const ListSources& sources, const Progress& progress, QStringList* skipped)
{
    // A stop asked for in one part stops the parts after it too.
    bool stopped = false;
    const Progress watched = [&](int done, int total) {
        const bool go = !progress || progress(done, total);
        stopped = stopped || !go;
        return go;
    };
    int appended = 0;
    for (const QString& list : sources.lists) {
        if (!stopped)
            appended += importFromTumbaloFile(list, watched);
    }
    for (const QString& folder : sources.listFolders) {
        if (!stopped)
            appended += appendFromPath(folder, watched);
    }
    for (const QString& text : sources.textFiles) {
        if (!stopped)
            appended += appendFromTextFile(text, watched);
    }
    if (!stopped && !sources.pictures.isEmpty())
        appended += appendPictures(sources.pictures, watched, skipped);
    return appended;
}

int WordList::appendPictures(const QList<PictureEntry>& pictures, const Progress& progress, QStringList* skipped)
{
    DataTable& table = *m_dataSet;
    const int wordField = fieldOf(table, QStringLiteral("Word"));
    ControlsDisabled quiet(table);
    const int total = static_cast<int>(pictures.size());
    ProgressCounter counter(progress, total);
    int walked = 0;
    int appended = 0;
    for (; walked < total; ++walked) {
        if (!counter.mayContinue(walked))
            break;
        const PictureEntry& entry = pictures.at(walked);
        checkRowIdLeft();
        // Read and checked before the entry is made: a damaged photo leaves no entry behind.
        QByteArray jpeg;
        QString clip = entry.clip;
        try {
            jpeg = PictureFiles::readUpright(entry.picture);
            if (!clip.isEmpty() && QFileInfo(clip).size() > PictureFiles::MaxClipFileSize)
                throw Error(QCoreApplication::translate("WordList", "The sound \"%1\" is larger than %2 MB.")
                                .arg(clip)
                                .arg(PictureFiles::MaxClipFileSize >> 20));
        } catch (const std::exception& failure) {
            if (!skipped)
                throw;
            skipped->append(errorText(failure));
            continue;
        }
        table.append();
        const qint32 rowId = currentRowId();
        try {
            table.setFieldValue(wordField, entry.word);
            m_media->storePhotoJpeg(rowId, jpeg);
            // A file left under the new number by others is no clip of this entry.
            if (clip.isEmpty())
                m_media->clearAudio(rowId);
            else
                m_media->storeAudio(rowId, clip);
            table.post();
        } catch (...) {
            table.cancel();
            m_media->clearMedia(rowId);
            throw;
        }
        m_modified = true;
        ++appended;
    }
    counter.finish(walked);
    return appended;
}

// --- Pasting lines -------------------------------------------------------------------------

int WordList::pasteLines(const Progress& progress)
{
    return insertLines(splitLines(getClipboardText()), progress);
}

int WordList::insertLines(const QStringList& lines, const Progress& progress)
{
    DataTable& table = *m_dataSet;
    const int wordField = fieldOf(table, QStringLiteral("Word"));
    ControlsDisabled quiet(table);
    const int total = static_cast<int>(lines.size());
    ProgressCounter counter(progress, total);
    int walked = 0;
    int inserted = 0;
    // From the last line to the first, each before the one inserted just before it: the
    // entries end up in the lines' order, the first one current.
    for (; walked < total; ++walked) {
        if (!counter.mayContinue(walked))
            break;
        const QString& line = lines.at(total - 1 - walked);
        if (trimBlanks(line).isEmpty())
            continue;
        table.insert();
        table.setFieldValue(wordField, line);
        table.post();
        ++inserted;
    }
    counter.finish(walked);
    return inserted;
}

QString WordList::getClipboardText() const
{
    return m_clipboard ? m_clipboard->text() : QString();
}

QStringList WordList::splitLines(const QString& text)
{
    QStringList lines;
    visitLines(text, [&lines](QStringView line) {
        lines.append(line.toString());
        return true;
    });
    return lines;
}

// --- Exporting -----------------------------------------------------------------------------

bool WordList::exportRowsTo(const QString& fileName, const QList<qint32>& rowIds, const Progress& progress)
{
    if (trimBlanks(fileName).isEmpty())
        return false;
    checkExportTarget(fileName);
    // Where each entry is, found once, so the export costs one pass however many rows it takes.
    m_dataSet->checkBrowseMode();
    QHash<qint32, int> rowOf;
    const int rowIdField = fieldOf(*m_dataSet, QStringLiteral("RowID"));
    rowOf.reserve(m_dataSet->recordCount());
    for (int row = m_dataSet->recordCount() - 1; row >= 0; --row)
        rowOf.insert(m_dataSet->value(row, rowIdField).toInt(), row); // the first of equal rowIds wins

    // A collection of its own on a fresh working folder: it has no listeners, so its archive
    // gets no settings and no grid files; it removes the folder when it goes.
    WordList target(freshWorkDir());
    target.setListLockWait(m_listLockWaitMs);
    const int total = static_cast<int>(rowIds.size());
    ProgressCounter counter(progress, total);
    for (int done = 0; done < total; ++done) {
        if (!counter.mayContinue(done))
            return false;
        const auto found = rowOf.constFind(rowIds.at(done));
        if (found != rowOf.constEnd())
            target.appendRecordAt(*this, found.value());
    }
    counter.finish(total);
    target.setModified(true); // an empty export still holds a list file
    return target.saveToFile(fileName);
}

bool WordList::exportTextTo(const QString& fileName, const QStringList& words, const Progress& progress)
{
    if (trimBlanks(fileName).isEmpty())
        return false;
    checkExportTarget(fileName);
    // A list that another writer holds is not replaced by text under its feet.
    const FileLock lock = lockForWrite(fileName);
    const int total = static_cast<int>(words.size());
    ProgressCounter counter(progress, total);
    QByteArray text;
    for (int done = 0; done < total; ++done) {
        if (!counter.mayContinue(done))
            return false;
        text += words.at(done).toUtf8();
        text += "\r\n";
    }
    writeWholeFile(fileName, text);
    counter.finish(total);
    return true;
}
