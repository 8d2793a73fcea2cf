// SPDX-License-Identifier: GPL-3.0-or-later
// The word collection's list files: opening a word archive into the working folder, saving
// the folder as an archive (with the list file brought up to date and a backup of the old
// archive), the list's lock for writers, and the list's file name: untitled or taken by another
// copy.

#include "WordList.h"

#include "Error.h"
#include "ListFileCipher.h"
#include "PathUtils.h"
#include "WordArchive.h"
#include "WorkFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <map>
#include <memory>
#include <utility>

namespace {

QString backupName(const QString& name)
{
    return removeExt(name) + QStringLiteral(".~lo");
}

// The lock file of the list name: hidden beside it, in the folder as the system names it, so
// that every way of writing the folder's name meets the same lock.
QString listLockName(const QString& name)
{
    const QFileInfo info(name);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = info.absolutePath();
    return folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

} // namespace

FileLock WordList::lockForWrite(const QString& name) const
{
    FileLock lock;
    if (holdsListLock(name))
        return lock;
    switch (lock.lock(listLockName(name), m_listLockWaitMs)) {
    case FileLock::Result::Locked:
        // No other writer is saving this list now: what a save left behind is a leftover of
        // one that was killed.
        WordArchive::removeLeftovers(name);
        WordArchive::removeLeftovers(backupName(name));
        break;
    case FileLock::Result::Busy:
        throw Error(QCoreApplication::translate("WordList",
            "The word list \"%1\" is being changed by another program%2; it was left as it is. "
            "Try again once that program has closed the list.")
                        .arg(name, lock.holder().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(lock.holder())));
    case FileLock::Result::Unavailable:
        break;
    }
    return lock;
}

bool WordList::holdsListLock(const QString& name) const
{
    return m_listLock.isLocked() && m_listLock.path() == listLockName(name);
}

void WordList::announce(void (WordList::*signal)())
{
    m_listenerFailure = nullptr;
    emit(this->*signal)();
    if (m_listenerFailure)
        std::rethrow_exception(std::exchange(m_listenerFailure, nullptr));
}

void WordList::openFile(const QString& name, ListAccess access)
{
    // Taken before anything changes: a list that another writer holds leaves this one open.
    FileLock lock;
    if (access == ListAccess::Write && QFileInfo(name).isFile())
        lock = lockForWrite(name);
    clearData();
    if (QFileInfo(name).isFile()) {
        try {
            if (unzipListTo(name)) {
                initData();
                announce(&WordList::opened);
            }
        } catch (...) {
            // Whatever the broken archive left in the working folder goes, so that it cannot
            // end up in the archive of the list that stays open.
            clearData();
            reloadOwnFile();
            throw;
        }
    }
    m_fileName = name;
    m_ownsFileName = QFileInfo(name).isFile();
    m_modified = false;
    if (lock.isLocked())
        m_listLock = std::move(lock);
    else if (access == ListAccess::Read || !holdsListLock(name))
        m_listLock.unlock();
}

void WordList::reloadOwnFile()
{
    if (!m_ownsFileName || !QFileInfo(m_fileName).isFile())
        return;
    try {
        if (unzipListTo(m_fileName)) {
            initData();
            announce(&WordList::opened);
        }
    } catch (...) {
        clearData();
    }
    m_modified = false;
}

QString WordList::backupNameOf(const QString& name)
{
    return backupName(name);
}

bool WordList::listOpens(const QString& name)
{
    if (!QFileInfo(name).isFile())
        return false;
    bool created = false;
    const QString dir = createWorkDir(&created);
    if (!created)
        return false;
    try {
        WordList probe(dir);
        probe.openFile(name, ListAccess::Read);
        return true;
    } catch (...) {
        deleteDirectory(dir); // when the probe itself could not be made
        return false;
    }
}

bool WordList::saveChanges(const Progress& progress)
{
    if (!m_modified)
        return true;
    if (needsName())
        return false;
    return writeBack(progress);
}

bool WordList::writeBack(const Progress& progress)
{
    if (m_fileName.trimmed().isEmpty())
        return false;
    // From its first write on, the list stays this collection's until it is closed.
    if (FileLock lock = lockForWrite(m_fileName); lock.isLocked())
        m_listLock = std::move(lock);
    // A list whose own name is its backup's name ("Words.~lo") gets no backup: making one
    // would remove the list before it is written.
    if (const QString backup = backupName(m_fileName); QFileInfo(m_fileName).isFile() && !sameFile(backup, m_fileName))
        WordArchive::backUpArchive(m_fileName, backup);
    return saveToFile(m_fileName, progress);
}

bool WordList::saveToFile(const QString& name, const Progress& progress)
{
    if (name.trimmed().isEmpty())
        return false;
    const FileLock lock = lockForWrite(name);
    const bool wasModified = m_modified;
    try {
        announce(&WordList::aboutToSave);
        writeListFile();
        // Marks the learning record could not write when they were given go in now.
        if (!m_record->flush())
            throw Error(m_record->lastError());
        const FolderStamps packed = WordArchive::packFolder(m_dataDir, name, progress, m_media->archive());
        // The list lives in the new archive from now on: what is still packed is copied from
        // there by the next save, and the old archive (the backup now) is let go.
        if (sameFile(name, m_fileName) && m_media->archive()) {
            try {
                m_media->archive()->reopen(name, packed);
            } catch (const std::exception&) {
                // The old archive stays open and serves as well; it is only kept longer.
            }
        }
    } catch (...) {
        // The archive was not written: the changes are still unsaved.
        m_modified = m_modified || wasModified;
        throw;
    }
    if (sameFile(name, m_fileName))
        m_ownsFileName = true;
    return true;
}

bool WordList::exportListTo(const QString& fileName)
{
    if (trimBlanks(fileName).isEmpty())
        return false;
    checkExportTarget(fileName);
    // Writing the archive brings the list file up to date and clears the flag, but the list's
    // own archive still lacks the changes: they must still be saved (or asked about).
    const bool wasModified = m_modified;
    const bool written = saveToFile(fileName);
    m_modified = wasModified;
    return written;
}

void WordList::checkExportTarget(const QString& fileName) const
{
    if (!m_fileName.isEmpty() && sameFile(fileName, m_fileName))
        throw Error(QCoreApplication::translate("WordList",
            "The list cannot be exported into its own file \"%1\": that would replace the "
            "list. Choose another file name.")
                        .arg(fileName));
}

void WordList::clearData()
{
    if (m_dataSet->active())
        m_dataSet->emptyDataSet();
    else
        createEmptyTable();
    m_media->stopUnpacking();
    recreateDirectory(m_dataDir);
    m_media->scan();
    m_record->clear();
}

bool WordList::unzipTo(const QString& dir, const QString& zipFile)
{
    WordArchive::unpackArchive(zipFile, dir);
    return true;
}

bool WordList::unzipListTo(const QString& zipFile)
{
    // The list file and the settings now, the pictures and clips behind the first screen.
    auto reader = std::make_unique<ArchiveReader>(zipFile, m_dataDir);
    QList<int> later;
    for (int entry = 0; entry < reader->count(); ++entry) {
        if (MediaStore::isMediaFileName(reader->name(entry)))
            later.append(entry);
        else
            reader->unpack(entry);
    }
    m_media->unpackLater(std::move(reader), later);
    return true;
}

QStringList WordList::takeDamagedMediaWords()
{
    QStringList words;
    const auto damaged = m_media->damagedRowIds();
    if (damaged.empty() || !m_dataSet->active())
        return words;
    const DataTable& table = *m_dataSet;
    const int rowIdField = table.fieldIndex(QStringLiteral("RowID"));
    const int wordField = table.fieldIndex(QStringLiteral("Word"));
    if (rowIdField < 0 || wordField < 0)
        return words;
    std::map<qint32, int> rows;
    for (int row = 0; row < table.recordCount(); ++row)
        rows.emplace(table.value(row, rowIdField).toInt(), row);
    for (const auto& [rowId, photo] : damaged) {
        // An entry deleted since takes its picture and clip with it: nothing to tell.
        if (const auto found = rows.find(rowId); found != rows.end()) {
            const QString word = trimBlanks(table.value(found->second, wordField).toString());
            if (!words.contains(word))
                words.append(word);
        }
    }
    return words;
}

bool WordList::isUntitled() const
{
    if (m_fileName.isEmpty() || QFileInfo(m_fileName).isFile())
        return false;
    const QString name = m_fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    return name.startsWith(QStringLiteral("Untitle"));
}

bool WordList::fileNameTakenByOther() const
{
    return !m_ownsFileName && !m_fileName.isEmpty() && QFileInfo(m_fileName).isFile();
}

bool WordList::needsName()
{
    if (fileNameTakenByOther())
        m_fileName = newUntitledName();
    return isUntitled();
}

QString WordList::listFileName() const
{
    return m_dataDir + QLatin1String(ListFileEntryName);
}

void WordList::loadListFile()
{
    // The same limit as in an archive: an unpacked list folder chosen for an import may hold
    // anything under the list file's name.
    const QByteArray text = ListFileCipher::loadFileAsText(listFileName(), qint64(ArchiveLimits().maxListFileSize));
    const QByteArray plain = ListFileCipher::decryptText(text);
    ControlsDisabled quiet(*m_dataSet);
    m_dataSet->loadFromXml(plain);
}

void WordList::writeListFile()
{
    if (!m_modified)
        return;
    const QByteArray cipher = ListFileCipher::encryptText(saveToXmlText());
    ListFileCipher::saveTextToFile(cipher, listFileName());
    m_modified = false;
}

QByteArray WordList::saveToXmlText()
{
    return m_dataSet->saveToXml();
}
