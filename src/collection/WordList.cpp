// SPDX-License-Identifier: GPL-3.0-or-later
// The word collection itself: its creation on a working folder, the table and its events,
// the current entry (text, colour, read marks) and the current entry's picture and clip, kept
// by the media store.

#include "WordList.h"

#include "Clipboard.h"
#include "DataPacket.h"
#include "Error.h"
#include "WorkFolders.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace {

QString withSeparator(const QString& dir)
{
    if (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    return dir + QLatin1Char('/');
}

} // namespace

// --- Creation and the table ----------------------------------------------------------------

WordList::WordList(const QString& dir, Clipboard* clipboard, bool ownsDataDir)
    : m_clipboard(clipboard)
    , m_ownsDataDir(ownsDataDir)
{
    m_dataDir = withSeparator(dir);
    TUMBALO_ASSERT(QFileInfo(m_dataDir).isDir(), m_dataDir + QStringLiteral(" is not a valid path."));
    m_dataSet = std::make_unique<DataTable>();
    m_media = std::make_unique<MediaStore>(m_dataDir);
    m_record = std::make_unique<LearningRecord>(m_dataDir);
    initData();
}

// Background unpacking is stopped first, before the table is released and, for an owned folder,
// the working folder is deleted.
WordList::~WordList()
{
    m_media->stopUnpacking();
    m_deleteList.clear();
    m_dataSet.reset();
    // A folder borrowed with ownsDataDir false is left on disk.
    if (m_ownsDataDir)
        deleteDirectory(m_dataDir);
}

void WordList::initData()
{
    // A list file that cannot be read still leaves an open, empty table behind, so the
    // collection stays usable; the error then goes to the caller.
    std::exception_ptr loadError;
    try {
        loadOrCreateTable();
    } catch (...) {
        loadError = std::current_exception();
        // createEmptyTable closes whatever the failed load left open before building the
        // five-field table, so initData always carries on with an active table.
        createEmptyTable();
    }
    // New entries are numbered past every RowID the learning record names as well, so that an
    // entry deleted from the list never hands its marks to a new one.
    m_record->load();
    // For example, a table whose largest RowID is 40 and a record that names 55 give 55, and the
    // next insert gets 56. With an empty table maxRowId still gives 1, so the first new entry is
    // numbered at least 2.
    m_lastRowId = std::max(maxRowId(), m_record->maxRowId());
    TUMBALO_ASSERT(isActive(), QStringLiteral("Fail to initialize the data or load data."));
    // The insert hook numbers new entries from m_lastRowId, so it is attached only once that count
    // is settled.
    hookTableEvents();
    m_media->scan();
    // The load error is raised only after the empty table, numbering, hooks and media scan are all
    // in place, so the caller gets an error and a working collection.
    if (loadError)
        std::rethrow_exception(loadError);
}

void WordList::loadOrCreateTable()
{
    if (QFileInfo::exists(listFileName())) {
        loadListFile();
        // Checked only after a file was loaded; a freshly created table has these fields by
        // construction.
        checkWordFields();
    } else {
        createEmptyTable();
    }
    // Either branch can leave the table inactive; this Error is caught by initData like any load
    // failure.
    if (!m_dataSet->active())
        throw Error(QCoreApplication::translate("WordList", "Fail to initial data."));
}

void WordList::checkWordFields() const
{
    if (!m_dataSet->active())
        return;
    for (const FieldDef& needed : wordFields()) {
        // Fields are looked up by name, so a list whose fields stand in another order, or that has
        // extra fields, still passes.
        const int field = m_dataSet->fieldIndex(needed.name);
        if (field < 0)
            throw Error(QCoreApplication::translate("WordList",
                "The list file \"%1\" has no field \"%2\"; every word list has the fields "
                "RowID, Word, BackColor, Category and Status.")
                            .arg(listFileName(), needed.name));
        const FieldDef& found = m_dataSet->fields()[static_cast<std::size_t>(field)];
        if (found.type != needed.type)
            throw Error(QCoreApplication::translate(
                "WordList", "The field \"%1\" of the list file \"%2\" has the type \"%3\", not \"%4\".")
                            .arg(needed.name, listFileName(), DataPacket::fieldTypeName(found),
                                DataPacket::fieldTypeName(needed)));
    }
}

void WordList::createEmptyTable()
{
    // Closing first lets createDataSet start from a closed table whether or not a load left one
    // open.
    m_dataSet->close();
    m_dataSet->createDataSet(wordFields());
}

std::vector<FieldDef> WordList::wordFields()
{
    // Word and Category take at most 50 characters and Status 20; the integer fields take no size.
    return {
        { QStringLiteral("RowID"), FieldType::Integer, 0 },
        { QStringLiteral("Word"), FieldType::String, 50 },
        { QStringLiteral("BackColor"), FieldType::Integer, 0 },
        { QStringLiteral("Category"), FieldType::String, 50 },
        { QStringLiteral("Status"), FieldType::String, 20 },
    };
}

void WordList::hookTableEvents()
{
    m_dataSet->afterInsert = [this](DataTable& table) { dataSetAfterInsert(table); };
    m_dataSet->afterPost = [this](DataTable& table) { dataSetAfterPost(table); };
    m_dataSet->afterDelete = [this](DataTable& table) { dataSetAfterDelete(table); };
}

// For RowIDs 3, null and 12 this gives 12. Null values are skipped, and an empty or inactive table
// gives 1.
qint32 WordList::maxRowId()
{
    if (!m_dataSet->active())
        return 1;
    qint32 result = 1;
    const int field = m_dataSet->fieldIndex(QStringLiteral("RowID"));
    if (field >= 0) {
        for (int row = 0; row < m_dataSet->recordCount(); ++row) {
            const QVariant value = m_dataSet->value(row, field);
            if (!value.isNull())
                result = std::max(result, value.toInt());
        }
    }
    // The scan ends with the first record current, which is where initData leaves the table.
    m_dataSet->first();
    return result;
}

bool WordList::isActive() const
{
    return m_dataSet && m_dataSet->active();
}

bool WordList::isEmpty() const
{
    // An inactive table counts as empty, so the marks and clearPhoto or clearAudio quietly do
    // nothing on it.
    return !isActive() || m_dataSet->isEmpty();
}

void WordList::checkRowIdLeft() const
{
    // Once m_lastRowId equals the largest qint32, no later insert can be numbered.
    if (m_lastRowId >= MaxRowIDValue)
        throw Error(
            QCoreApplication::translate("WordList", "No entry can be added: every RowID up to %1 has been given out.")
                .arg(MaxRowIDValue));
}

void WordList::dataSetAfterInsert(DataTable& table)
{
    try {
        checkRowIdLeft();
    } catch (...) {
        // The new record would have no number of its own: it goes again at once.
        table.cancel();
        throw;
    }
    // The counter is raised before it is written, so it always names the last RowID handed out.
    ++m_lastRowId;
    table.fieldByName(QStringLiteral("RowID")).setAsInteger(m_lastRowId);
}

void WordList::dataSetAfterPost(DataTable&)
{
    // Every post counts as a change, including the status posts made by the read marks.
    m_modified = true;
}

void WordList::dataSetAfterDelete(DataTable& table)
{
    m_modified = true;
    const QVariant deleted = table.deletedValue(QStringLiteral("RowID"));
    // A deleted record without a RowID has no media files to drop.
    if (deleted.isNull())
        return;
    m_media->clearMedia(deleted.toInt());
}

qint32 WordList::currentRowId() const
{
    const int field = m_dataSet->fieldIndex(QStringLiteral("RowID"));
    // A table without a RowID field reads as RowID 0.
    return field < 0 ? 0 : m_dataSet->fieldValue(field).toInt();
}

QString WordList::currentWord() const
{
    const int field = m_dataSet->fieldIndex(QStringLiteral("Word"));
    return field < 0 ? QString() : trimBlanks(m_dataSet->fieldValue(field).toString());
}

std::uint32_t WordList::currentBackColor() const
{
    const int field = m_dataSet->fieldIndex(QStringLiteral("BackColor"));
    const QVariant value = field < 0 ? QVariant() : m_dataSet->fieldValue(field);
    // A stored -1 becomes 0xFFFFFFFF here; only a null value maps to ClBtnFace.
    return value.isNull() ? ClBtnFace : static_cast<std::uint32_t>(value.toInt());
}

bool WordList::locateWord(const QString& word)
{
    return m_dataSet->locate(QStringLiteral("Word"), word);
}

void WordList::setStatus(const QString& status)
{
    if (isEmpty())
        return;
    const TableState state = m_dataSet->state();
    // edit() is skipped while a record is already being edited or inserted, so an unposted insert
    // is posted together with the status.
    if (state != TableState::Edit && state != TableState::Insert)
        m_dataSet->edit();
    m_dataSet->fieldByName(QStringLiteral("Status")).setAsString(status);
    // The post fires afterPost, which sets m_modified.
    m_dataSet->post();
}

void WordList::mark(MarkCode code)
{
    if (isEmpty())
        return;
    // The status goes into the table before the mark is appended to the learning record.
    setStatus(LearningRecord::codeText(code));
    // A line that cannot be written now stays with the record and goes out with the next mark
    // or the next save, which fails when it cannot; play goes on meanwhile.
    m_record->append(currentRowId(), code);
}

void WordList::markWordRead()
{
    mark(MarkCode::WordRead);
}

void WordList::markWordFailed()
{
    mark(MarkCode::WordFailed);
}

void WordList::markPicRead()
{
    mark(MarkCode::PicRead);
}

void WordList::markPicFailed()
{
    mark(MarkCode::PicFailed);
}

int WordList::fieldOf(const DataTable& table, const QString& name)
{
    const int field = table.fieldIndex(name);
    if (field < 0)
        throw Error(QCoreApplication::translate("WordList", "Field '%1' not found.").arg(name));
    return field;
}

QString WordList::trimBlanks(const QString& text)
{
    // Every character up to U+0020 counts as blank. For example, "\t cat \n" gives "cat", and a
    // text made only of blanks gives the empty text.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

// --- Media files ---------------------------------------------------------------------------

QImage WordList::pastePhoto()
{
    // A copied file takes precedence over a copied image.
    const QStringList files = m_clipboard ? m_clipboard->fileNames() : QStringList();
    if (!files.isEmpty()) {
        storePhotoFile(files.first());
        // Gives the picture read back from the store, upright and as stored, rather than the
        // clipboard's data.
        return m_media->loadPhoto(currentRowId());
    }
    const QImage picture = m_clipboard ? m_clipboard->image() : QImage();
    if (!picture.isNull())
        storePhoto(picture);
    // The list counts as modified even when the clipboard held neither a file nor a picture.
    m_modified = true;
    return picture;
}

void WordList::storePhoto(const QImage& picture)
{
    // Unlike storePhotoFile, a missing entry or a null image is ignored without an Error.
    if (picture.isNull() || isEmpty())
        return;
    m_media->storePhoto(currentRowId(), picture);
    m_modified = true;
}

void WordList::storePhotoFile(const QString& fileName)
{
    if (isEmpty())
        throw Error(QCoreApplication::translate("WordList", "There is no entry to keep the picture with."));
    m_media->storePhotoJpeg(currentRowId(), PictureFiles::readUpright(fileName));
    m_modified = true;
}

void WordList::clearPhoto()
{
    if (!isEmpty())
        m_media->clearPhoto(currentRowId());
    // The list counts as modified even when there was no entry to clear.
    m_modified = true;
}

QImage WordList::loadPhoto() const
{
    // This has no empty check: with no entry the store is asked for the photo of RowID 0, or of
    // whatever RowID the current record holds.
    return m_media->loadPhoto(currentRowId());
}

void WordList::clearAudio()
{
    if (!isEmpty())
        m_media->clearAudio(currentRowId());
    // As in clearPhoto, the list counts as modified even without a current entry.
    m_modified = true;
}

void WordList::storeAudio(const QString& sourceFile)
{
    // Raising here keeps a clip from being filed under a RowID that no entry has.
    if (isEmpty())
        throw Error(QCoreApplication::translate("WordList", "There is no entry to keep the clip with."));
    m_media->storeAudio(currentRowId(), sourceFile);
    m_modified = true;
}
