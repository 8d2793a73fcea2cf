// SPDX-License-Identifier: GPL-3.0-or-later
// The word collection itself: its creation on a working folder, the table and its events,
// the current entry (text, colour, read marks) and the current entry's picture and clip, kept
// by the media store.

#include "uWordData.h"

#include "Clipboard.h"
#include "Error.h"
#include "uDataPacket.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace {

// Returns Dir unchanged when it already ends in '/' or '\', otherwise appends '/', so "C:\work"
// becomes "C:\work/"; ListFileName can then append the entry name directly.
QString WithSeparator(const QString& Dir)
{
    if (Dir.endsWith(QLatin1Char('/')) || Dir.endsWith(QLatin1Char('\\')))
        return Dir;
    return Dir + QLatin1Char('/');
}

} // namespace

// --- Creation and the table ----------------------------------------------------------------

TWordData::TWordData(const QString& Dir, TWordDataServices Services, bool OwnsDataDir)
    : FServices(Services)
    , FOwnsDataDir(OwnsDataDir)
{
    FDataDir = WithSeparator(Dir);
    // The folder must already exist: the media store, the learning record and the list file all
    // live inside it.
    TUMBALO_ASSERT(QFileInfo(FDataDir).isDir(), FDataDir + QStringLiteral(" is not a valid path."));
    // The table, media store and record are created before InitData, which uses all three; each
    // notifier gets this collection through SetWordData.
    FDataSet = std::make_unique<TDataTable>();
    FMedia = std::make_unique<TMediaStore>(FDataDir);
    FRecord = std::make_unique<TLearningRecord>(FDataDir);
    FBeforeSaveNotifier = std::make_unique<TNotifier>();
    FBeforeSaveNotifier->SetWordData(this);
    FAfterOpenNotifier = std::make_unique<TNotifier>();
    FAfterOpenNotifier->SetWordData(this);
    InitData();
}

TWordData::~TWordData()
{
    // Unpacking stops first, before the folder it writes into may be deleted below.
    FMedia->StopUnpacking();
    FAfterOpenNotifier.reset();
    FBeforeSaveNotifier.reset();
    FDeleteList.clear();
    FDataSet.reset();
    // Only a folder handed over as owned is deleted; a shared working folder stays.
    if (FOwnsDataDir)
        DeleteDirectory(FDataDir);
}

void TWordData::InitData()
{
    // A list file that cannot be read still leaves an open, empty table behind, so the
    // collection stays usable; the error then goes to the caller.
    std::exception_ptr LoadError;
    try {
        LoadOrCreateTable();
    } catch (...) {
        LoadError = std::current_exception();
        CreateEmptyTable();
    }
    // New entries are numbered past every RowID the learning record names as well, so that an
    // entry deleted from the list never hands its marks to a new one.
    FRecord->Load();
    // With a list whose highest RowID is 12 and a record naming 40, FLastRowID becomes 40 and the
    // next insert gets 41.
    FLastRowID = std::max(MaxRowID(), FRecord->MaxRowID());
    // Both paths above leave a table created or loaded, so this only fails when the table could
    // not be made active at all.
    TUMBALO_ASSERT(IsActive(), QStringLiteral("Fail to initialize the data or load data."));
    HookTableEvents();
    FMedia->Scan();
    if (LoadError)
        std::rethrow_exception(LoadError);
}

void TWordData::LoadOrCreateTable()
{
    // A folder without a list file is a new collection and gets an empty table with the word
    // fields.
    if (QFileInfo::exists(ListFileName())) {
        LoadListFile();
        CheckWordFields();
    } else {
        CreateEmptyTable();
    }
    // LoadListFile can return without an active table; that counts as a failed load.
    if (!FDataSet->Active())
        throw Error(QCoreApplication::translate("TWordData", "Fail to initial data."));
}

void TWordData::CheckWordFields() const
{
    if (!FDataSet->Active())
        return;
    // Each required field must be present by name and have the right type, and the first mismatch
    // throws. Fields beyond these five are allowed.
    for (const TFieldDef& Needed : WordFields()) {
        const int Field = FDataSet->FieldIndex(Needed.Name);
        if (Field < 0)
            throw Error(QCoreApplication::translate("TWordData",
                "The list file \"%1\" has no field \"%2\"; every word list has the fields "
                "RowID, Word, BackColor, Category and Status.")
                            .arg(ListFileName(), Needed.Name));
        // Field is non-negative here, so the cast cannot wrap.
        const TFieldDef& Found = FDataSet->Fields()[static_cast<std::size_t>(Field)];
        if (Found.Type != Needed.Type)
            throw Error(QCoreApplication::translate(
                "TWordData", "The field \"%1\" of the list file \"%2\" has the type \"%3\", not \"%4\".")
                            .arg(Needed.Name, ListFileName(), DataPacket::FieldTypeName(Found),
                                DataPacket::FieldTypeName(Needed)));
    }
}

void TWordData::CreateEmptyTable()
{
    // The table is closed first so CreateDataSet starts from a closed table even after a partial
    // load.
    FDataSet->Close();
    FDataSet->CreateDataSet(WordFields());
}

std::vector<TFieldDef> TWordData::WordFields()
{
    return {
        { QStringLiteral("RowID"), TFieldType::Integer, 0 },
        { QStringLiteral("Word"), TFieldType::String, 50 },
        { QStringLiteral("BackColor"), TFieldType::Integer, 0 },
        { QStringLiteral("Category"), TFieldType::String, 50 },
        { QStringLiteral("Status"), TFieldType::String, 20 },
    };
}

void TWordData::HookTableEvents()
{
    // DeleteMarked replaces AfterDelete for a while and calls this again to put the ordinary
    // handler back.
    FDataSet->AfterInsert = [this](TDataTable& Table) { DataSetAfterInsert(Table); };
    FDataSet->AfterPost = [this](TDataTable& Table) { DataSetAfterPost(Table); };
    FDataSet->AfterDelete = [this](TDataTable& Table) { DataSetAfterDelete(Table); };
}

qint32 TWordData::MaxRowID()
{
    // The floor is 1, even for an empty table, so the first new entry of a fresh collection gets
    // RowID 2. Null RowIDs are skipped.
    if (!FDataSet->Active())
        return 1;
    qint32 Result = 1;
    const int Field = FDataSet->FieldIndex(QStringLiteral("RowID"));
    if (Field >= 0) {
        for (int Row = 0; Row < FDataSet->RecordCount(); ++Row) {
            const QVariant Value = FDataSet->Value(Row, Field);
            if (!Value.isNull())
                Result = std::max(Result, Value.toInt());
        }
    }
    // Leaves the current record on the first row.
    FDataSet->First();
    return Result;
}

bool TWordData::IsActive() const
{
    return FDataSet && FDataSet->Active();
}

bool TWordData::IsEmpty() const
{
    return !IsActive() || FDataSet->IsEmpty();
}

void TWordData::CheckRowIDLeft() const
{
    // Since the insert handler only increments after this check, FLastRowID never goes past
    // MaxRowIDValue.
    if (FLastRowID >= MaxRowIDValue)
        throw Error(
            QCoreApplication::translate("TWordData", "No entry can be added: every RowID up to %1 has been given out.")
                .arg(MaxRowIDValue));
}

void TWordData::DataSetAfterInsert(TDataTable& Table)
{
    try {
        CheckRowIDLeft();
    } catch (...) {
        // The new record would have no number of its own: it goes again at once.
        Table.Cancel();
        throw;
    }
    // The RowID is given at insert time, so the entry has its number before the user posts it.
    ++FLastRowID;
    Table.FieldByName(QStringLiteral("RowID")).SetAsInteger(FLastRowID);
}

void TWordData::DataSetAfterPost(TDataTable&)
{
    FModified = true;
}

void TWordData::DataSetAfterDelete(TDataTable& Table)
{
    FModified = true;
    // The RowID of the record just removed; without one there is no media to clear.
    const QVariant Deleted = Table.DeletedValue(QStringLiteral("RowID"));
    if (Deleted.isNull())
        return;
    FMedia->ClearMedia(Deleted.toInt());
}

qint32 TWordData::CurrentRowID() const
{
    const int Field = FDataSet->FieldIndex(QStringLiteral("RowID"));
    // Returns 0 when the table has no RowID field.
    return Field < 0 ? 0 : FDataSet->FieldValue(Field).toInt();
}

QString TWordData::CurrentWord() const
{
    const int Field = FDataSet->FieldIndex(QStringLiteral("Word"));
    return Field < 0 ? QString() : TrimBlanks(FDataSet->FieldValue(Field).toString());
}

std::uint32_t TWordData::CurrentBackColor() const
{
    const int Field = FDataSet->FieldIndex(QStringLiteral("BackColor"));
    const QVariant Value = Field < 0 ? QVariant() : FDataSet->FieldValue(Field);
    // A null colour gives clBtnFace. A stored negative int is reinterpreted as a large unsigned
    // value.
    return Value.isNull() ? clBtnFace : static_cast<std::uint32_t>(Value.toInt());
}

bool TWordData::LocateWord(const QString& Word)
{
    return FDataSet->Locate(QStringLiteral("Word"), Word);
}

void TWordData::SetStatus(const QString& Status)
{
    if (IsEmpty())
        return;
    // Edit is entered only when no edit or insert is pending; Post then fires AfterPost, which
    // sets FModified.
    const TTableState State = FDataSet->State();
    if (State != TTableState::Edit && State != TTableState::Insert)
        FDataSet->Edit();
    FDataSet->FieldByName(QStringLiteral("Status")).SetAsString(Status);
    FDataSet->Post();
}

void TWordData::Mark(TMarkCode Code)
{
    if (IsEmpty())
        return;
    // The status is posted first, so CurrentRowID below still reads the same entry for the record
    // line.
    SetStatus(TLearningRecord::CodeText(Code));
    // A line that cannot be written now stays with the record and goes out with the next mark
    // or the next save, which fails when it cannot; play goes on meanwhile.
    FRecord->Append(CurrentRowID(), Code);
}

void TWordData::MarkWordRead()
{
    Mark(TMarkCode::WordRead);
}

void TWordData::MarkWordFailed()
{
    Mark(TMarkCode::WordFailed);
}

void TWordData::MarkPicRead()
{
    Mark(TMarkCode::PicRead);
}

void TWordData::MarkPicFailed()
{
    Mark(TMarkCode::PicFailed);
}

// Unlike FieldIndex, which returns -1, a missing field throws here.
int TWordData::FieldOf(const TDataTable& Table, const QString& Name)
{
    const int Field = Table.FieldIndex(Name);
    if (Field < 0)
        throw Error(QCoreApplication::translate("TWordData", "Field '%1' not found.").arg(Name));
    return Field;
}

QString TWordData::TrimBlanks(const QString& Text)
{
    qsizetype First = 0;
    qsizetype Last = Text.size();
    // Any code point up to 0x20 (space, tab, line breaks and other controls) is trimmed, so "\t
    // cat \n" gives "cat"; a no-break space stays.
    while (First < Last && Text.at(First).unicode() <= 0x20)
        ++First;
    while (Last > First && Text.at(Last - 1).unicode() <= 0x20)
        --Last;
    return Text.mid(First, Last - First);
}

// --- Media files ---------------------------------------------------------------------------

QImage TWordData::PastePhoto()
{
    // Files on the clipboard win over an image, and only the first file is used.
    const QStringList Files = FServices.Board ? FServices.Board->FileNames() : QStringList();
    if (!Files.isEmpty()) {
        StorePhotoFile(Files.first());
        // The picture is read back from the store so the caller sees it as stored, upright.
        return FMedia->LoadPhoto(CurrentRowID());
    }
    const QImage Picture = FServices.Board ? FServices.Board->Image() : QImage();
    if (!Picture.isNull())
        StorePhoto(Picture);
    // The flag is set even when the clipboard held no picture.
    FModified = true;
    return Picture;
}

void TWordData::StorePhoto(const QImage& Picture)
{
    // A null picture or an empty table is ignored silently, whereas StorePhotoFile throws when
    // there is no entry.
    if (Picture.isNull() || IsEmpty())
        return;
    FMedia->StorePhoto(CurrentRowID(), Picture);
    FModified = true;
}

void TWordData::StorePhotoFile(const QString& FileName)
{
    if (IsEmpty())
        throw Error(QCoreApplication::translate("TWordData", "There is no entry to keep the picture with."));
    FMedia->StorePhotoJpeg(CurrentRowID(), TPictureFiles::ReadUpright(FileName));
    FModified = true;
}

void TWordData::ClearPhoto()
{
    // The flag is set even when there was no entry to clear.
    if (!IsEmpty())
        FMedia->ClearPhoto(CurrentRowID());
    FModified = true;
}

QImage TWordData::LoadPhoto() const
{
    return FMedia->LoadPhoto(CurrentRowID());
}

void TWordData::ClearAudio()
{
    if (!IsEmpty())
        FMedia->ClearAudio(CurrentRowID());
    FModified = true;
}

void TWordData::StoreAudio(const QString& SourceFile)
{
    // Unlike ClearAudio, storing a clip needs an entry and throws without one.
    if (IsEmpty())
        throw Error(QCoreApplication::translate("TWordData", "There is no entry to keep the clip with."));
    FMedia->StoreAudio(CurrentRowID(), SourceFile);
    FModified = true;
}
