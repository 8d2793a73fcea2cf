// SPDX-License-Identifier: GPL-3.0-or-later
#include "uDataTable.h"

#include "Error.h"
#include "uDataPacket.h"
#include "uTableOrdering.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>

using TableCells::FindField;
using TableCells::FitText;
using TableCells::IsXmlName;
using TableCells::ParseInteger;

namespace {

// Gap between the order numbers of neighbouring records: room for 32 insertions at one
// place before the numbers are handed out afresh.
constexpr qint64 SeqStep = qint64(1) << 32;

} // namespace

// TField

TField::TField(TDataTable* Table, int Index)
    : FTable(Table)
    , FIndex(Index)
{ }

// The definition is looked up on every call with at(), so a field index beyond the table's current
// fields throws std::out_of_range.
const TFieldDef& TField::Def() const
{
    return FTable->Fields().at(static_cast<std::size_t>(FIndex));
}

// TField holds no value of its own: it reads whichever record is current at the moment of the
// call.
QVariant TField::Value() const
{
    return FTable->FieldValue(FIndex);
}

bool TField::IsNull() const
{
    return !Value().isValid();
}

QString TField::AsString() const
{
    const QVariant V = Value();
    return V.isValid() ? V.toString() : QString();
}

// A null gives 0 and an Int is returned as it is. Any other value is parsed as text, so a text
// cell "12" gives 12 and "ab" throws.
qint32 TField::AsInteger() const
{
    const QVariant V = Value();
    if (!V.isValid())
        return 0;
    if (V.typeId() == QMetaType::Int)
        return V.toInt();
    qint32 Result = 0;
    if (!ParseInteger(V.toString(), &Result))
        throw Error(
            QCoreApplication::translate("TDataTable", "\"%1\" is not a valid integer value.").arg(V.toString()));
    return Result;
}

void TField::SetValue(const QVariant& Value)
{
    FTable->SetFieldValue(FIndex, Value);
}

// TDataTable

template <typename TEmit> void TDataTable::Announce(TEmit Emit)
{
    // While controls are disabled, signals are only remembered, and EnableControls later replaces
    // them with one reset. FNotifyDepth is raised around the emit, and TDepth's destructor lowers
    // it again even when a slot throws.
    if (FDisableCount > 0) {
        FChangedWhileDisabled = true;
        return;
    }
    struct TDepth
    {
        int& Depth;
        ~TDepth() { --Depth; }
    } Guard { ++FNotifyDepth };
    Emit();
}

TDataTable::TDataTable(QObject* Parent)
    : QObject(Parent)
{ }

// With controls disabled the reset signals would be dropped anyway, so nothing is done then.
TDataTable::~TDataTable()
{
    // Item models over the table see it go empty before it is gone.
    if (FDisableCount == 0 && (FActive || !FFields.empty()))
        ReplaceContent({}, {}, false, false);
}

void TDataTable::CheckActive(const char* Operation) const
{
    TUMBALO_ASSERT(FActive, QStringLiteral("%1: the table is not open.").arg(QLatin1String(Operation)));
}

void TDataTable::CheckField(int Field) const
{
    TUMBALO_ASSERT(Field >= 0 && Field < FieldCount(), QStringLiteral("Field index %1 out of range.").arg(Field));
}

void TDataTable::CreateDataSet(const std::vector<TFieldDef>& Fields)
{
    // All definitions are checked before anything changes, so a bad one leaves the table as it
    // was.
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        const TFieldDef& F = Fields[I];
        TUMBALO_ASSERT(IsXmlName(F.Name), QStringLiteral("The field name \"%1\" cannot be used.").arg(F.Name));
        // The name must look up to this very position, so a name already used by an earlier field
        // is refused.
        TUMBALO_ASSERT(FindField(Fields, F.Name) == static_cast<int>(I),
            QStringLiteral("The field name \"%1\" is used twice.").arg(F.Name));
        TUMBALO_ASSERT(F.Type != TFieldType::String || F.Size > 0,
            QStringLiteral("The text field \"%1\" needs a width.").arg(F.Name));
        TUMBALO_ASSERT(F.Type != TFieldType::Kept || !F.PacketType.isEmpty(),
            QStringLiteral("The field \"%1\" needs its packet type.").arg(F.Name));
    }
    DropPending();
    // Only text fields keep a width; Size is zeroed for every other type.
    std::vector<TFieldDef> Defs = Fields;
    for (TFieldDef& F : Defs) {
        if (F.Type != TFieldType::String)
            F.Size = 0;
    }
    ReplaceContent(std::move(Defs), {}, true, false);
}

void TDataTable::Close()
{
    if (!FActive)
        return;
    DropPending();
    // Closing keeps the field definitions but drops the rows and the index.
    ReplaceContent(FFields, {}, false, false);
}

void TDataTable::EmptyDataSet()
{
    CheckActive("EmptyDataSet");
    DropPending();
    // Emptying keeps the fields and the index and leaves the table open.
    ReplaceContent(FFields, {}, true, true);
}

int TDataTable::FieldIndex(const QString& Name) const
{
    return FindField(FFields, Name);
}

TField TDataTable::FieldByName(const QString& Name)
{
    const int Index = FieldIndex(Name);
    if (Index < 0)
        throw Error(QCoreApplication::translate("TDataTable", "Field '%1' not found.").arg(Name));
    return TField(this, Index);
}

TField TDataTable::Field(int Index)
{
    CheckField(Index);
    return TField(this, Index);
}

// A null or invalid value gives an empty cell whatever the type. Text is fitted to the field's
// width, and Kept text is fitted to int's maximum, so it is in effect unlimited.
TDataTable::TCell TDataTable::ToCell(int Field, const QVariant& Value) const
{
    const TFieldDef& Def = FFields[static_cast<std::size_t>(Field)];
    if (!Value.isValid() || Value.isNull())
        return std::monostate {};
    if (Def.Type == TFieldType::String)
        return FitText(Value.toString(), Def.Size);
    if (Def.Type == TFieldType::Kept)
        return FitText(Value.toString(), std::numeric_limits<int>::max());

    auto Invalid = [&] {
        return Error(
            QCoreApplication::translate("TDataTable", "\"%1\" is not a valid integer value for the field \"%2\".")
                .arg(Value.toString(), Def.Name));
    };
    const int Type = Value.typeId();
    if (Type == QMetaType::Int)
        return Value.toInt();
    if (Type == QMetaType::QString || Type == QMetaType::QByteArray) {
        const QString Text = Value.toString();
        if (Text.trimmed().isEmpty())
            return std::monostate {};
        qint32 Result = 0;
        if (!ParseInteger(Text, &Result))
            throw Invalid();
        return Result;
    }
    // A double must be whole: 2.0 passes, but 2.5 differs from its truncation 2 and is refused.
    if (Type == QMetaType::Double || Type == QMetaType::Float) {
        const double D = Value.toDouble();
        if (D != static_cast<double>(static_cast<qlonglong>(D)))
            throw Invalid();
    }
    bool Ok = false;
    // An unsigned value is clamped to qlonglong's maximum before the range check, so a huge one is
    // refused instead of wrapping to a negative number.
    const qlonglong Number = Type == QMetaType::ULongLong
        ? static_cast<qlonglong>(std::min<qulonglong>(Value.toULongLong(&Ok), std::numeric_limits<qlonglong>::max()))
        : Value.toLongLong(&Ok);
    // The range runs from -2^31 up to 2^32 - 1. Values above qint32's maximum are stored by their
    // 32-bit pattern: 4294967295 becomes -1 and 2147483648 becomes -2147483648.
    if (!Ok || Number < std::numeric_limits<qint32>::min() || Number > std::numeric_limits<quint32>::max())
        throw Invalid();
    return static_cast<qint32>(static_cast<quint32>(Number));
}

QVariant TDataTable::ToVariant(const TCell& Cell)
{
    if (const qint32* I = std::get_if<qint32>(&Cell))
        return QVariant(*I);
    if (const QString* S = std::get_if<QString>(&Cell))
        return QVariant(*S);
    return QVariant();
}

QVariant TDataTable::Value(int Row, int Field) const
{
    TUMBALO_ASSERT(Row >= 0 && Row < RecordCount(), QStringLiteral("Row %1 out of range.").arg(Row));
    CheckField(Field);
    return ToVariant(FRows[static_cast<std::size_t>(Row)]->Cells[static_cast<std::size_t>(Field)]);
}

// The pointer points into the record itself and lasts only while that cell and row stay as they
// are. It is null when the cell holds no text.
const QString* TDataTable::TextAt(int Row, int Field) const
{
    TUMBALO_ASSERT(Row >= 0 && Row < RecordCount(), QStringLiteral("Row %1 out of range.").arg(Row));
    CheckField(Field);
    return std::get_if<QString>(&FRows[static_cast<std::size_t>(Row)]->Cells[static_cast<std::size_t>(Field)]);
}

QVariant TDataTable::FieldValue(int Field) const
{
    CheckActive("FieldValue");
    CheckField(Field);
    // FRecNo is -1 only when the table has no rows.
    if (FRecNo < 0)
        return QVariant();
    return ToVariant(FRows[static_cast<std::size_t>(FRecNo)]->Cells[static_cast<std::size_t>(Field)]);
}

void TDataTable::SetFieldValue(int Field, const QVariant& Value)
{
    CheckActive("SetFieldValue");
    TUMBALO_ASSERT(FState == TTableState::Edit || FState == TTableState::Insert,
        QStringLiteral("The table is not in edit or insert mode."));
    CheckField(Field);
    // ToCell may throw, and it does so before the row is touched.
    TCell Cell = ToCell(Field, Value);
    // The row is written in place; Edit's snapshot in FSavedCells, or Insert's fresh row, is what
    // lets Cancel undo this.
    FRows[static_cast<std::size_t>(FRecNo)]->Cells[static_cast<std::size_t>(Field)] = std::move(Cell);
    FRecordModified = true;
    Announce([&] { emit RowChanged(FRecNo); });
}

void TDataTable::SetRecNo(int Row)
{
    CheckActive("SetRecNo");
    TUMBALO_ASSERT(Row >= 0 && Row < RecordCount(), QStringLiteral("Row %1 out of range.").arg(Row));
    // Settling the pending record may remove or move rows: follow the record the caller meant.
    const TRecord* Target = FRows[static_cast<std::size_t>(Row)].get();
    CheckBrowseMode();
    // For example, with an untouched new record at row 2, SetRecNo(5) cancels it first. The record
    // meant then sits at row 4, and the search finds it there.
    if (Row >= RecordCount() || FRows[static_cast<std::size_t>(Row)].get() != Target) {
        const auto It
            = std::find_if(FRows.begin(), FRows.end(), [&](const TRecordPtr& R) { return R.get() == Target; });
        if (It == FRows.end())
            return; // it was the untouched new record, now cancelled
        Row = static_cast<int>(It - FRows.begin());
    }
    FRecNo = Row;
    FEof = FBof = false;
    AnnounceCurrent();
}

void TDataTable::First()
{
    CheckActive("First");
    CheckBrowseMode();
    // Bof is set even though a record is current; Eof is set only on an empty table.
    FRecNo = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    AnnounceCurrent();
}

void TDataTable::Last()
{
    CheckActive("Last");
    CheckBrowseMode();
    FRecNo = RecordCount() - 1;
    FEof = true;
    FBof = FRows.empty();
    AnnounceCurrent();
}

void TDataTable::Next()
{
    CheckActive("Next");
    CheckBrowseMode();
    // At the last record, the current row stays where it is and only Eof is set. Bof is cleared
    // unless the table is empty.
    if (FRecNo + 1 < RecordCount()) {
        ++FRecNo;
        FEof = false;
    } else {
        FEof = true;
    }
    FBof = FRows.empty();
    AnnounceCurrent();
}

void TDataTable::Prior()
{
    CheckActive("Prior");
    CheckBrowseMode();
    if (FRecNo > 0) {
        --FRecNo;
        FBof = false;
    } else {
        FBof = true;
    }
    FEof = FRows.empty();
    AnnounceCurrent();
}

TDataTable::TRecordPtr TDataTable::NewRecord()
{
    auto Record = std::make_unique<TRecord>();
    Record->Cells.resize(FFields.size());
    // Ids only grow within the table's life, so AnnounceCurrent can tell a new record from an old
    // one at the same row.
    Record->Id = ++FLastId;
    return Record;
}

void TDataTable::StartRecord(int Row, qint64 Seq)
{
    TRecordPtr Record = NewRecord();
    Record->Seq = Seq;
    // FMaxSeq follows every Seq handed out, so a later Append always lands after all other
    // records.
    FMaxSeq = std::max(FMaxSeq, Seq);
    Announce([&] { emit RowsAboutToBeInserted(Row, Row); });
    FRows.insert(FRows.begin() + Row, std::move(Record));
    FRecNo = Row;
    FState = TTableState::Insert;
    FRecordModified = false;
    FEof = FBof = false;
    // The insert signals bracket the change so that item models see the row appear before it
    // becomes current.
    Announce([&] { emit RowsInserted(Row, Row); });
    AnnounceCurrent();
    FireEvent(AfterInsert);
}

void TDataTable::Append()
{
    CheckActive("Append");
    CheckBrowseMode();
    // The new record goes last, both in the rows and in the table's own order. With an index, Post
    // later moves it to its sorted place.
    StartRecord(RecordCount(), FMaxSeq + SeqStep);
}

void TDataTable::Insert()
{
    CheckActive("Insert");
    CheckBrowseMode();
    if (FRows.empty())
        StartRecord(0, FMaxSeq + SeqStep);
    else
        StartRecord(FRecNo, SeqForInsertBefore(FRecNo));
}

// Seq is a record's place in the table's own order, the order SaveToXml writes. The new record
// takes the midpoint between the target and its predecessor in that order. For predecessor SeqStep
// and target 2 * SeqStep, that gives 1.5 * SeqStep.
qint64 TDataTable::SeqForInsertBefore(int Row)
{
    const qint64 Target = FRows[static_cast<std::size_t>(Row)]->Seq;
    bool HasBefore = false;
    qint64 Before = 0;
    // Without an index the rows are in Seq order, so the previous row is the predecessor. With
    // one, the whole table is scanned for the largest Seq below the target.
    if (FIndexFields.empty()) {
        // The current order is the table's own order.
        if (Row > 0) {
            Before = FRows[static_cast<std::size_t>(Row - 1)]->Seq;
            HasBefore = true;
        }
    } else {
        for (const TRecordPtr& R : FRows) {
            if (R->Seq < Target && (!HasBefore || R->Seq > Before)) {
                Before = R->Seq;
                HasBefore = true;
            }
        }
    }
    if (!HasBefore)
        Before = Target - 2 * SeqStep;
    if (Target - Before >= 2)
        return Before + (Target - Before) / 2;
    // Neighbours closer than 2 apart leave no room between them. After renumbering, every gap is
    // SeqStep, so the recursion ends on its next call.
    RenumberSeqs();
    return SeqForInsertBefore(Row);
}

void TDataTable::RenumberSeqs()
{
    std::vector<TRecord*> ByOrder;
    ByOrder.reserve(FRows.size());
    for (const TRecordPtr& R : FRows)
        ByOrder.push_back(R.get());
    // Without an index the rows are already in Seq order. The old Seqs only give the order here;
    // they are replaced by SeqStep, 2 * SeqStep, and so on.
    if (!FIndexFields.empty())
        std::sort(ByOrder.begin(), ByOrder.end(), [](const TRecord* A, const TRecord* B) { return A->Seq < B->Seq; });
    qint64 Seq = 0;
    for (TRecord* R : ByOrder)
        R->Seq = (Seq += SeqStep);
    FMaxSeq = Seq;
}

void TDataTable::Edit()
{
    CheckActive("Edit");
    // A second Edit, or an Edit during Insert, returns early so that the snapshot of the original
    // cells is not overwritten.
    if (FState == TTableState::Edit || FState == TTableState::Insert)
        return;
    TUMBALO_ASSERT(!FRows.empty(), QStringLiteral("Edit: the table has no record."));
    FSavedCells = FRows[static_cast<std::size_t>(FRecNo)]->Cells;
    FState = TTableState::Edit;
    FRecordModified = false;
}

void TDataTable::Post()
{
    CheckActive("Post");
    if (FState == TTableState::Browse)
        return;
    FState = TTableState::Browse;
    FRecordModified = false;
    FSavedCells.clear();
    // With an index, the posted record moves to its sorted place, bracketed by move signals.
    if (!FIndexFields.empty()) {
        const int From = FRecNo;
        const int To = TableOrdering::SortedPlace(FRows, From, FIndexFields);
        if (To != From) {
            Announce([&] { emit RowAboutToBeMoved(From, To); });
            // Moving up, the record is rotated into place at To and the rows between shift down.
            // Moving down from 1 to 3, rows 2 and 3 shift up and the record lands at 3.
            if (To < From)
                std::rotate(FRows.begin() + To, FRows.begin() + From, FRows.begin() + From + 1);
            else
                std::rotate(FRows.begin() + From, FRows.begin() + From + 1, FRows.begin() + To + 1);
            FRecNo = To;
            Announce([&] { emit RowMoved(From, To); });
        }
    }
    AnnounceCurrent();
    // AfterPost runs once the table is browsing again and the record is at its final row.
    FireEvent(AfterPost);
}

void TDataTable::Cancel()
{
    if (!FActive || FState == TTableState::Browse)
        return;
    const int Row = FRecNo;
    // An edit restores the snapshot and the row stays; an insert removes the new row instead.
    if (FState == TTableState::Edit) {
        FRows[static_cast<std::size_t>(Row)]->Cells = std::move(FSavedCells);
        FSavedCells.clear();
        FState = TTableState::Browse;
        FRecordModified = false;
        Announce([&] { emit RowChanged(Row); });
        return;
    }
    FState = TTableState::Browse;
    FRecordModified = false;
    Announce([&] { emit RowsAboutToBeRemoved(Row, Row); });
    FRows.erase(FRows.begin() + Row);
    // The row that took the removed record's place becomes current, or the last row if there is
    // none: with 3 rows, cancelling an insert at row 2 leaves min(2, 1) = 1.
    FRecNo = std::min(Row, RecordCount() - 1);
    FEof = FBof = FRows.empty();
    Announce([&] { emit RowsRemoved(Row, Row); });
    AnnounceCurrent();
}

void TDataTable::Delete()
{
    CheckActive("Delete");
    // A record that was never posted just disappears, and no delete events fire for it.
    if (FState == TTableState::Insert) {
        Cancel();
        return;
    }
    TUMBALO_ASSERT(!FRows.empty(), QStringLiteral("Delete: the table has no record."));
    Cancel(); // an edit's pending values go with the record
    FireEvent(BeforeDelete);
    // BeforeDelete handlers run before this check, which requires that they left the table
    // browsing on a record.
    TUMBALO_ASSERT(FState == TTableState::Browse && FRecNo >= 0, QStringLiteral("Delete: no record to delete."));
    const int Row = FRecNo;
    Announce([&] { emit RowsAboutToBeRemoved(Row, Row); });
    // The cells are kept so that AfterDelete handlers can read them through DeletedValue.
    FDeletedCells = std::move(FRows[static_cast<std::size_t>(Row)]->Cells);
    FRows.erase(FRows.begin() + Row);
    FRecNo = std::min(Row, RecordCount() - 1);
    FEof = FBof = FRows.empty();
    Announce([&] { emit RowsRemoved(Row, Row); });
    AnnounceCurrent();
    FireEvent(AfterDelete);
}

// Every row is checked first, so a bad list changes nothing. The records then stay in place while
// their events fire, so the indexes in Rows keep their meaning; Compact takes them out at the end.
// Continue is asked before each record with the count done so far, and false stops the deleting.
int TDataTable::DeleteRecords(const std::vector<int>& Rows, const std::function<bool(int Done)>& Continue)
{
    CheckActive("DeleteRecords");
    TUMBALO_ASSERT(FState == TTableState::Browse, QStringLiteral("DeleteRecords: a change is pending."));
    std::vector<char> Gone(FRows.size(), 0);
    for (const int Row : Rows) {
        TUMBALO_ASSERT(Row >= 0 && Row < RecordCount(), QStringLiteral("Row %1 out of range.").arg(Row));
        TUMBALO_ASSERT(!Gone[static_cast<std::size_t>(Row)], QStringLiteral("Row %1 named twice.").arg(Row));
        Gone[static_cast<std::size_t>(Row)] = 1;
    }
    // Gone was used for the duplicate check and is now cleared to mark the deleted rows.
    std::fill(Gone.begin(), Gone.end(), 0);
    const int WasCurrent = FRecNo;
    const bool WasEof = FEof;
    const bool WasBof = FBof;
    int Done = 0;

    // Takes the deleted records out in one pass and finds the record to make current.
    const auto Compact = [&] {
        // The loop moved the current row to each deleted record, so the old position is restored
        // first. When nothing was deleted, no signal is emitted.
        FRecNo = WasCurrent;
        FEof = WasEof;
        FBof = WasBof;
        if (Done == 0)
            return;
        Announce([&] { emit AboutToBeReset(); });
        int Current = -1;
        std::size_t Kept = 0;
        for (std::size_t Row = 0; Row < FRows.size(); ++Row) {
            if (Gone[Row])
                continue;
            // The first kept row at or after the old current one becomes current. With rows 0 to
            // 4, current 2, and rows 2 and 3 deleted, old row 4 is kept at index 2 and becomes
            // current.
            if (Current < 0 && static_cast<int>(Row) >= WasCurrent)
                Current = static_cast<int>(Kept);
            FRows[Kept++] = std::move(FRows[Row]);
        }
        FRows.resize(Kept);
        FRecNo = Current >= 0 ? Current : RecordCount() - 1;
        FEof = FBof = FRows.empty();
        Announce([&] { emit WasReset(); });
        FAnnouncedId = 0;
        FAnnouncedRecNo = -2; // announce the current record afresh
        AnnounceCurrent();
    };

    try {
        for (const int Row : Rows) {
            if (Continue && !Continue(Done))
                break;
            FRecNo = Row;
            FEof = FBof = false;
            FireEvent(BeforeDelete);
            FDeletedCells = FRows[static_cast<std::size_t>(Row)]->Cells;
            Gone[static_cast<std::size_t>(Row)] = 1;
            ++Done;
            FireEvent(AfterDelete);
        }
    } catch (...) {
        // A throwing event handler still gets the rows already marked removed before the exception
        // goes on. The row whose event threw is not marked.
        Compact();
        throw;
    }
    Compact();
    return Done;
}

void TDataTable::CheckBrowseMode()
{
    if (!FActive || FState == TTableState::Browse)
        return;
    // A pending record is posted only when a value was set; an untouched new record is removed.
    if (FRecordModified)
        Post();
    else
        Cancel();
}

QVariant TDataTable::DeletedValue(const QString& FieldName) const
{
    const int Index = FieldIndex(FieldName);
    // This gives an invalid value when nothing has been deleted since the content was last
    // replaced.
    if (Index < 0 || static_cast<std::size_t>(Index) >= FDeletedCells.size())
        return QVariant();
    return ToVariant(FDeletedCells[static_cast<std::size_t>(Index)]);
}

// The search finds the first match and moves there. When nothing matches, the current record is
// unchanged, apart from any pending record that CheckBrowseMode settled.
bool TDataTable::Locate(const QString& FieldName, const QVariant& Value, Qt::CaseSensitivity Case)
{
    CheckActive("Locate");
    const int Field = FieldIndex(FieldName);
    if (Field < 0)
        throw Error(QCoreApplication::translate("TDataTable", "Field '%1' not found.").arg(FieldName));
    CheckBrowseMode();
    const std::size_t F = static_cast<std::size_t>(Field);
    const TFieldDef& Def = FFields[F];

    TCell Key;
    if (!Value.isValid() || Value.isNull()) {
        Key = std::monostate {};
    } else if (Def.Type == TFieldType::String) {
        Key = Value.toString(); // whole and unchanged: a text the field cannot hold finds nothing
    } else {
        try {
            Key = ToCell(Field, Value);
        } catch (const Error&) {
            return false; // not a number: no record holds it
        }
    }
    // Only text fields compare without case; Kept fields always compare exactly.
    const bool IgnoreCase = Case == Qt::CaseInsensitive && Def.Type == TFieldType::String;

    int Found = -1;
    // An ordered search is used only when the field leads the index and case counts. Otherwise
    // every row is scanned from the top.
    if (!IgnoreCase && !FIndexFields.empty() && FIndexFields.front() == Field) {
        Found = TableOrdering::FindInOrder(FRows, Field, Key);
    } else {
        const QString* KeyText = std::get_if<QString>(&Key);
        for (int Row = 0; Row < RecordCount() && Found < 0; ++Row) {
            const TCell& Cell = FRows[static_cast<std::size_t>(Row)]->Cells[F];
            if (IgnoreCase && KeyText) {
                const QString* Text = std::get_if<QString>(&Cell);
                if (Text && Text->compare(*KeyText, Qt::CaseInsensitive) == 0)
                    Found = Row;
            } else if (Cell == Key) {
                Found = Row;
            }
        }
    }
    if (Found < 0)
        return false;
    FRecNo = Found;
    FEof = FBof = false;
    AnnounceCurrent();
    return true;
}

// Names are separated by ';' and blanks are skipped, so " Name ; ;Age" gives Name and Age, and the
// canonical string joins the names as the fields define them. An unknown name throws before the
// caller changes anything.
std::vector<int> TDataTable::ParseIndexFields(const QString& Names, QString* Canonical) const
{
    std::vector<int> Fields;
    QStringList Parts;
    for (const QString& Part : Names.split(u';')) {
        const QString Name = Part.trimmed();
        if (Name.isEmpty())
            continue;
        const int Index = FieldIndex(Name);
        if (Index < 0)
            throw Error(QCoreApplication::translate("TDataTable", "Field '%1' not found.").arg(Name));
        Fields.push_back(Index);
        Parts.append(FFields[static_cast<std::size_t>(Index)].Name);
    }
    *Canonical = Parts.join(u';');
    return Fields;
}

void TDataTable::SetIndexFieldNames(const QString& Names)
{
    CheckActive("SetIndexFieldNames");
    QString Canonical;
    std::vector<int> Fields = ParseIndexFields(Names, &Canonical);
    CheckBrowseMode();

    Announce([&] { emit AboutToBeReordered(); });
    // Mark keeps each record's old row through the sort.
    for (int Row = 0; Row < RecordCount(); ++Row)
        FRows[static_cast<std::size_t>(Row)]->Mark = Row;
    FIndexFields = std::move(Fields);
    FIndexFieldNames = Canonical;
    TableOrdering::SortRecords(FRows, FIndexFields);
    QList<int> NewRows(RecordCount());
    for (int Row = 0; Row < RecordCount(); ++Row)
        NewRows[FRows[static_cast<std::size_t>(Row)]->Mark] = Row;
    if (FRecNo >= 0)
        FRecNo = NewRows[FRecNo];
    Announce([&] { emit Reordered(NewRows); });
    AnnounceCurrent();
}

QByteArray TDataTable::SaveToXml()
{
    CheckActive("SaveToXml");
    // A pending record is settled first, so it is saved only if it was posted.
    CheckBrowseMode();

    std::vector<const TRecord*> Records;
    Records.reserve(FRows.size());
    for (const TRecordPtr& R : FRows)
        Records.push_back(R.get());
    // With an index the rows are in sorted order, so the records are put back into the table's own
    // order, by Seq.
    if (!FIndexFields.empty())
        std::sort(Records.begin(), Records.end(), [](const TRecord* A, const TRecord* B) { return A->Seq < B->Seq; });

    return DataPacket::Write(FFields, Records);
}

void TDataTable::LoadFromXml(const QByteArray& Packet)
{
    std::vector<TFieldDef> Fields;
    std::vector<TRecordPtr> Rows;
    DropPending();
    try {
        // The packet is read into local vectors, so a failed read leaves nothing half-loaded. The
        // table is then cleared and closed, fields included, and the error goes on.
        DataPacket::Read(Packet, Fields, Rows);
    } catch (const Error&) {
        ReplaceContent({}, {}, false, false);
        throw;
    }
    ReplaceContent(std::move(Fields), std::move(Rows), true, false);
}

// The pending change is discarded without any signal; every caller follows with ReplaceContent,
// whose reset covers it.
void TDataTable::DropPending()
{
    if (FState == TTableState::Edit) {
        FRows[static_cast<std::size_t>(FRecNo)]->Cells = std::move(FSavedCells);
    } else if (FState == TTableState::Insert) {
        FRows.erase(FRows.begin() + FRecNo);
        FRecNo = std::min(FRecNo, RecordCount() - 1);
    }
    FSavedCells.clear();
    FRecordModified = false;
    if (FActive)
        FState = TTableState::Browse;
}

// The content is swapped inside one reset bracket. Every record gets a new Seq in its given order
// and a new Id.
void TDataTable::ReplaceContent(
    std::vector<TFieldDef> Fields, std::vector<TRecordPtr> Rows, bool Active, bool KeepIndex)
{
    Announce([&] { emit AboutToBeReset(); });
    FFields = std::move(Fields);
    FRows = std::move(Rows);
    FActive = Active;
    FState = Active ? TTableState::Browse : TTableState::Inactive;
    if (!KeepIndex) {
        FIndexFields.clear();
        FIndexFieldNames.clear();
    }
    FMaxSeq = 0;
    for (TRecordPtr& R : FRows) {
        R->Seq = (FMaxSeq += SeqStep);
        R->Id = ++FLastId;
    }
    FRecNo = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    FRecordModified = false;
    FSavedCells.clear();
    FDeletedCells.clear();
    Announce([&] { emit WasReset(); });
    FAnnouncedId = 0;
    // No row number equals -2, since FRecNo is at least -1, so AnnounceCurrent always emits here.
    FAnnouncedRecNo = -2; // announce the current record afresh
    AnnounceCurrent();
}

void TDataTable::DisableControls()
{
    ++FDisableCount;
}

void TDataTable::EnableControls()
{
    TUMBALO_ASSERT(FDisableCount > 0, QStringLiteral("EnableControls without DisableControls."));
    // Calls nest: only the call that brings the count back to zero announces anything.
    if (--FDisableCount > 0)
        return;
    // Whatever changed while disabled is announced as a single reset rather than as the individual
    // signals.
    if (FChangedWhileDisabled) {
        FChangedWhileDisabled = false;
        Announce([&] { emit AboutToBeReset(); });
        Announce([&] { emit WasReset(); });
        FAnnouncedId = 0;
        FAnnouncedRecNo = -2;
    }
    AnnounceCurrent();
}

void TDataTable::AnnounceCurrent()
{
    if (FDisableCount > 0)
        return;
    const quint64 Id = FRecNo >= 0 ? FRows[static_cast<std::size_t>(FRecNo)]->Id : 0;
    // Both the Id and the row are compared, so a record that moved to another row and a different
    // record at the same row are each announced.
    if (Id == FAnnouncedId && FRecNo == FAnnouncedRecNo)
        return;
    FAnnouncedId = Id;
    FAnnouncedRecNo = FRecNo;
    Announce([&] { emit CurrentChanged(FRecNo); });
}

void TDataTable::FireEvent(const TEvent& Event)
{
    // An unset event handler is ignored.
    if (Event)
        Event(*this);
}
