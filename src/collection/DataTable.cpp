// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataTable.h"

#include "DataPacket.h"
#include "Error.h"
#include "TableOrdering.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>

using TableCells::findField;
using TableCells::fitText;
using TableCells::isXmlName;
using TableCells::parseInteger;

namespace {

// Gap between the order numbers of neighbouring records: room for 32 insertions at one
// place before the numbers are handed out afresh.
constexpr qint64 SeqStep = qint64(1) << 32;

} // namespace

// Field

Field::Field(DataTable* table, int index)
    : m_table(table)
    , m_index(index)
{ }

const FieldDef& Field::def() const
{
    // A Field holds only the table and a column number, so each read and write goes through the
    // table's current record at the time of the call.
    return m_table->fields().at(static_cast<std::size_t>(m_index));
}

QVariant Field::value() const
{
    return m_table->fieldValue(m_index);
}

bool Field::isNull() const
{
    // An invalid QVariant stands for a null cell, and also for the case where the table has no
    // current record.
    return !value().isValid();
}

QString Field::asString() const
{
    const QVariant v = value();
    // A null cell reads as an empty QString, so here null and an empty text look the same.
    return v.isValid() ? v.toString() : QString();
}

// A null value reads as 0. An Int is returned as it is, and any other value, such as a Kept
// field's text, must parse as an integer or this throws.
qint32 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::Int)
        return v.toInt();
    qint32 result = 0;
    if (!parseInteger(v.toString(), &result))
        throw Error(QCoreApplication::translate("DataTable", "\"%1\" is not a valid integer value.").arg(v.toString()));
    return result;
}

void Field::setValue(const QVariant& value)
{
    m_table->setFieldValue(m_index, value);
}

// DataTable

template <typename Emit> void DataTable::announce(Emit emitSignal)
{
    // While controls are disabled no signal is sent. The flag makes enableControls send one reset
    // in place of all of them.
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    // The guard lowers m_notifyDepth when the scope ends, even if a connected slot throws, so the
    // depth counts only the emits in progress.
    struct Depth
    {
        int& depth;
        ~Depth() { --depth; }
    } guard { ++m_notifyDepth };
    emitSignal();
}

DataTable::DataTable(QObject* parent)
    : QObject(parent)
{ }

DataTable::~DataTable()
{
    // Item models over the table see it go empty before it is gone.
    if (m_disableCount == 0 && (m_active || !m_fields.empty()))
        replaceContent({}, {}, false, false);
}

void DataTable::checkActive(const char* operation) const
{
    TUMBALO_ASSERT(m_active, QStringLiteral("%1: the table is not open.").arg(QLatin1String(operation)));
}

void DataTable::checkField(int field) const
{
    TUMBALO_ASSERT(field >= 0 && field < fieldCount(), QStringLiteral("Field index %1 out of range.").arg(field));
}

void DataTable::createDataSet(const std::vector<FieldDef>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        TUMBALO_ASSERT(isXmlName(f.name), QStringLiteral("The field name \"%1\" cannot be used.").arg(f.name));
        // findField finds the first field with a name, so it equals i only when no earlier field
        // has the same name. With fields Word, Word the check fails at i = 1.
        TUMBALO_ASSERT(findField(fields, f.name) == static_cast<int>(i),
            QStringLiteral("The field name \"%1\" is used twice.").arg(f.name));
        TUMBALO_ASSERT(f.type != FieldType::String || f.size > 0,
            QStringLiteral("The text field \"%1\" needs a width.").arg(f.name));
        TUMBALO_ASSERT(f.type != FieldType::Kept || !f.packetType.isEmpty(),
            QStringLiteral("The field \"%1\" needs its packet type.").arg(f.name));
    }
    dropPending();
    std::vector<FieldDef> defs = fields;
    // Only text fields use a width. Any other field has its size set to 0, so a stray value has no
    // effect.
    for (FieldDef& f : defs) {
        if (f.type != FieldType::String)
            f.size = 0;
    }
    replaceContent(std::move(defs), {}, true, false);
}

void DataTable::close()
{
    // The fields stay, but the rows and the index order go, and the state becomes Inactive.
    if (!m_active)
        return;
    dropPending();
    replaceContent(m_fields, {}, false, false);
}

void DataTable::emptyDataSet()
{
    checkActive("EmptyDataSet");
    dropPending();
    // Unlike close, the table stays open and keepIndex keeps the index fields.
    replaceContent(m_fields, {}, true, true);
}

int DataTable::fieldIndex(const QString& name) const
{
    return findField(m_fields, name);
}

Field DataTable::fieldByName(const QString& name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QCoreApplication::translate("DataTable", "Field '%1' not found.").arg(name));
    return Field(this, index);
}

Field DataTable::field(int index)
{
    checkField(index);
    return Field(this, index);
}

DataTable::Cell DataTable::toCell(int field, const QVariant& value) const
{
    const FieldDef& def = m_fields[static_cast<std::size_t>(field)];
    // A null or invalid value gives a null cell for every field type.
    if (!value.isValid() || value.isNull())
        return std::monostate {};
    if (def.type == FieldType::String)
        return fitText(value.toString(), def.size);
    if (def.type == FieldType::Kept)
        return fitText(value.toString(), std::numeric_limits<int>::max());

    auto invalid = [&] {
        return Error(
            QCoreApplication::translate("DataTable", "\"%1\" is not a valid integer value for the field \"%2\".")
                .arg(value.toString(), def.name));
    };
    // Integers from -2^31 to 2^32-1 are accepted, and values above 2^31-1 wrap through the
    // unsigned cast. For example, 4294967295 becomes -1, while 4294967296 or -2147483649 throws.
    const int type = value.typeId();
    if (type == QMetaType::Int)
        return value.toInt();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString text = value.toString();
        // Blank text gives a null cell instead of an error.
        if (text.trimmed().isEmpty())
            return std::monostate {};
        qint32 result = 0;
        if (!parseInteger(text, &result))
            throw invalid();
        return result;
    }
    // A floating value is accepted only when it is whole. 7.0 goes on as 7, while 7.5 throws.
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        if (d != static_cast<double>(static_cast<qlonglong>(d)))
            throw invalid();
    }
    bool ok = false;
    // An unsigned value above the signed maximum is clamped to it, which then fails the range test
    // below.
    const qlonglong number = type == QMetaType::ULongLong
        ? static_cast<qlonglong>(std::min<qulonglong>(value.toULongLong(&ok), std::numeric_limits<qlonglong>::max()))
        : value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<quint32>::max())
        throw invalid();
    return static_cast<qint32>(static_cast<quint32>(number));
}

QVariant DataTable::toVariant(const Cell& cell)
{
    if (const qint32* i = std::get_if<qint32>(&cell))
        return QVariant(*i);
    if (const QString* s = std::get_if<QString>(&cell))
        return QVariant(*s);
    return QVariant();
}

QVariant DataTable::value(int row, int field) const
{
    TUMBALO_ASSERT(row >= 0 && row < recordCount(), QStringLiteral("Row %1 out of range.").arg(row));
    checkField(field);
    return toVariant(m_rows[static_cast<std::size_t>(row)]->cells[static_cast<std::size_t>(field)]);
}

const QString* DataTable::textAt(int row, int field) const
{
    TUMBALO_ASSERT(row >= 0 && row < recordCount(), QStringLiteral("Row %1 out of range.").arg(row));
    checkField(field);
    // Points into the stored cell, or is null when the cell is not text (null or an integer). The
    // pointer stays valid only until that cell or the row vector changes.
    return std::get_if<QString>(&m_rows[static_cast<std::size_t>(row)]->cells[static_cast<std::size_t>(field)]);
}

QVariant DataTable::fieldValue(int field) const
{
    checkActive("FieldValue");
    checkField(field);
    // An open table with no rows has m_recNo -1 and reads as null.
    if (m_recNo < 0)
        return QVariant();
    return toVariant(m_rows[static_cast<std::size_t>(m_recNo)]->cells[static_cast<std::size_t>(field)]);
}

void DataTable::setFieldValue(int field, const QVariant& value)
{
    checkActive("SetFieldValue");
    TUMBALO_ASSERT(m_state == TableState::Edit || m_state == TableState::Insert,
        QStringLiteral("The table is not in edit or insert mode."));
    checkField(field);
    // The value is converted before it is stored, so a value that toCell rejects throws and leaves
    // the cell and the modified flag as they were.
    Cell cell = toCell(field, value);
    m_rows[static_cast<std::size_t>(m_recNo)]->cells[static_cast<std::size_t>(field)] = std::move(cell);
    m_recordModified = true;
    announce([&] { emit rowChanged(m_recNo); });
}

void DataTable::setRecNo(int row)
{
    checkActive("SetRecNo");
    TUMBALO_ASSERT(row >= 0 && row < recordCount(), QStringLiteral("Row %1 out of range.").arg(row));
    // Settling the pending record may remove or move rows: follow the record the caller meant.
    const Record* target = m_rows[static_cast<std::size_t>(row)].get();
    // checkBrowseMode posts a changed record, which may move it to its sorted place, or cancels an
    // untouched one, which removes a new record.
    checkBrowseMode();
    if (row >= recordCount() || m_rows[static_cast<std::size_t>(row)].get() != target) {
        const auto it
            = std::find_if(m_rows.begin(), m_rows.end(), [&](const RecordPtr& r) { return r.get() == target; });
        if (it == m_rows.end())
            return; // it was the untouched new record, now cancelled
        row = static_cast<int>(it - m_rows.begin());
    }
    m_recNo = row;
    m_eof = m_bof = false;
    announceCurrent();
}

void DataTable::first()
{
    checkActive("First");
    checkBrowseMode();
    m_recNo = m_rows.empty() ? -1 : 0;
    // bof is set even when the table has rows. eof is set only when it is empty.
    m_bof = true;
    m_eof = m_rows.empty();
    announceCurrent();
}

void DataTable::last()
{
    checkActive("Last");
    checkBrowseMode();
    m_recNo = recordCount() - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    announceCurrent();
}

void DataTable::next()
{
    checkActive("Next");
    checkBrowseMode();
    // At the last record, next stays where it is and only sets eof. bof is true afterwards only
    // for an empty table.
    if (m_recNo + 1 < recordCount()) {
        ++m_recNo;
        m_eof = false;
    } else {
        m_eof = true;
    }
    m_bof = m_rows.empty();
    announceCurrent();
}

void DataTable::prior()
{
    checkActive("Prior");
    checkBrowseMode();
    // At the first record, prior stays where it is and only sets bof. eof is true afterwards only
    // for an empty table.
    if (m_recNo > 0) {
        --m_recNo;
        m_bof = false;
    } else {
        m_bof = true;
    }
    m_eof = m_rows.empty();
    announceCurrent();
}

DataTable::RecordPtr DataTable::newRecord()
{
    auto record = std::make_unique<Record>();
    record->cells.resize(m_fields.size());
    // m_lastId is never reset, not even by replaceContent, so ids stay distinct across reloads.
    // announceCurrent tells records apart by them.
    record->id = ++m_lastId;
    return record;
}

void DataTable::startRecord(int row, qint64 seq)
{
    RecordPtr record = newRecord();
    record->seq = seq;
    m_maxSeq = std::max(m_maxSeq, seq);
    announce([&] { emit rowsAboutToBeInserted(row, row); });
    m_rows.insert(m_rows.begin() + row, std::move(record));
    m_recNo = row;
    m_state = TableState::Insert;
    // An unmodified new record is cancelled by checkBrowseMode, not posted.
    m_recordModified = false;
    m_eof = m_bof = false;
    announce([&] { emit rowsInserted(row, row); });
    announceCurrent();
    fireEvent(afterInsert);
}

void DataTable::append()
{
    checkActive("Append");
    checkBrowseMode();
    // The new record goes after every row and every order number. With an index set, post later
    // moves it to its sorted place.
    startRecord(recordCount(), m_maxSeq + SeqStep);
}

void DataTable::insert()
{
    checkActive("Insert");
    checkBrowseMode();
    // An empty table has no current record to go before, so the record starts row 0.
    if (m_rows.empty())
        startRecord(0, m_maxSeq + SeqStep);
    else
        startRecord(m_recNo, seqForInsertBefore(m_recNo));
}

// Gives an order number strictly between the target row's number and the next smaller one, so the
// saved order puts the new record just before the current one.
qint64 DataTable::seqForInsertBefore(int row)
{
    const qint64 target = m_rows[static_cast<std::size_t>(row)]->seq;
    bool hasBefore = false;
    qint64 before = 0;
    // Without index fields the rows are in order-number order, so the previous row holds the next
    // smaller number.
    if (m_indexFields.empty()) {
        // The current order is the table's own order.
        if (row > 0) {
            before = m_rows[static_cast<std::size_t>(row - 1)]->seq;
            hasBefore = true;
        }
    } else {
        // With an index, row order is sort order, so every row is scanned for the largest number
        // below the target.
        for (const RecordPtr& r : m_rows) {
            if (r->seq < target && (!hasBefore || r->seq > before)) {
                before = r->seq;
                hasBefore = true;
            }
        }
    }
    // When nothing comes before, a neighbour two steps below is assumed. A target of 2^32 gives
    // before = -2^32 and a new number of 0.
    if (!hasBefore)
        before = target - 2 * SeqStep;
    // Numbers 4 and 12 give 8. Neighbours 4 and 5 leave no integer between them, so all numbers
    // are handed out afresh and the search runs again, this time finding a gap of SeqStep.
    if (target - before >= 2)
        return before + (target - before) / 2;
    renumberSeqs();
    return seqForInsertBefore(row);
}

void DataTable::renumberSeqs()
{
    std::vector<Record*> byOrder;
    byOrder.reserve(m_rows.size());
    for (const RecordPtr& r : m_rows)
        byOrder.push_back(r.get());
    if (!m_indexFields.empty())
        std::sort(byOrder.begin(), byOrder.end(), [](const Record* a, const Record* b) { return a->seq < b->seq; });
    qint64 seq = 0;
    // Renumbering follows the old order numbers, SeqStep apart starting at SeqStep, so the
    // relative saved order is kept.
    for (Record* r : byOrder)
        r->seq = (seq += SeqStep);
    m_maxSeq = seq;
}

void DataTable::edit()
{
    checkActive("Edit");
    // When already editing or inserting, the earlier snapshot of the cells must not be
    // overwritten.
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return;
    TUMBALO_ASSERT(!m_rows.empty(), QStringLiteral("Edit: the table has no record."));
    // The copy lets cancel restore the cells. m_recNo must name a record here.
    m_savedCells = m_rows[static_cast<std::size_t>(m_recNo)]->cells;
    m_state = TableState::Edit;
    m_recordModified = false;
}

void DataTable::post()
{
    checkActive("Post");
    if (m_state == TableState::Browse)
        return;
    m_state = TableState::Browse;
    m_recordModified = false;
    m_savedCells.clear();
    if (!m_indexFields.empty()) {
        const int from = m_recNo;
        // Under an index, the posted record may no longer fit its row, and sortedPlace gives the
        // row where it belongs. Its order number is unchanged, so the saved order stays the same.
        const int to = TableOrdering::sortedPlace(m_rows, from, m_indexFields);
        if (to != from) {
            announce([&] { emit rowAboutToBeMoved(from, to); });
            // std::rotate moves one element. From 5 to 2, rows 2..5 rotate so the record at 5
            // lands at 2 and rows 2..4 shift down by one. The other branch does the same upward.
            if (to < from)
                std::rotate(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
            else
                std::rotate(m_rows.begin() + from, m_rows.begin() + from + 1, m_rows.begin() + to + 1);
            m_recNo = to;
            announce([&] { emit rowMoved(from, to); });
        }
    }
    announceCurrent();
    // afterPost runs after the move and the current-record signal, so its handler sees the record
    // at its new row.
    fireEvent(afterPost);
}

void DataTable::cancel()
{
    if (!m_active || m_state == TableState::Browse)
        return;
    const int row = m_recNo;
    if (m_state == TableState::Edit) {
        m_rows[static_cast<std::size_t>(row)]->cells = std::move(m_savedCells);
        m_savedCells.clear();
        m_state = TableState::Browse;
        m_recordModified = false;
        announce([&] { emit rowChanged(row); });
        return;
    }
    // An insert removes its new record. The cursor goes to the row that took its place, or to the
    // new last row, or to -1 when the table is empty.
    m_state = TableState::Browse;
    m_recordModified = false;
    announce([&] { emit rowsAboutToBeRemoved(row, row); });
    m_rows.erase(m_rows.begin() + row);
    m_recNo = std::min(row, recordCount() - 1);
    m_eof = m_bof = m_rows.empty();
    announce([&] { emit rowsRemoved(row, row); });
    announceCurrent();
}

void DataTable::deleteRecord()
{
    checkActive("Delete");
    // A record that was never posted is just discarded, and beforeDelete and afterDelete are not
    // fired for it.
    if (m_state == TableState::Insert) {
        cancel();
        return;
    }
    TUMBALO_ASSERT(!m_rows.empty(), QStringLiteral("Delete: the table has no record."));
    cancel(); // an edit's pending values go with the record
    fireEvent(beforeDelete);
    // This is checked after the beforeDelete handler has run, so browse state and a current record
    // must still hold at that point.
    TUMBALO_ASSERT(m_state == TableState::Browse && m_recNo >= 0, QStringLiteral("Delete: no record to delete."));
    const int row = m_recNo;
    announce([&] { emit rowsAboutToBeRemoved(row, row); });
    // The removed cells are kept so an afterDelete handler can read them through deletedValue.
    m_deletedCells = std::move(m_rows[static_cast<std::size_t>(row)]->cells);
    m_rows.erase(m_rows.begin() + row);
    m_recNo = std::min(row, recordCount() - 1);
    m_eof = m_bof = m_rows.empty();
    announce([&] { emit rowsRemoved(row, row); });
    announceCurrent();
    fireEvent(afterDelete);
}

int DataTable::deleteRecords(const std::vector<int>& rows, const std::function<bool(int done)>& mayContinue)
{
    checkActive("DeleteRecords");
    TUMBALO_ASSERT(m_state == TableState::Browse, QStringLiteral("DeleteRecords: a change is pending."));
    // The first pass only checks that each row is in range and named once. The flags are then
    // cleared and reused to mark rows as they are deleted.
    std::vector<char> gone(m_rows.size(), 0);
    for (const int row : rows) {
        TUMBALO_ASSERT(row >= 0 && row < recordCount(), QStringLiteral("Row %1 out of range.").arg(row));
        TUMBALO_ASSERT(!gone[static_cast<std::size_t>(row)], QStringLiteral("Row %1 named twice.").arg(row));
        gone[static_cast<std::size_t>(row)] = 1;
    }
    std::fill(gone.begin(), gone.end(), 0);
    const int wasCurrent = m_recNo;
    const bool wasEof = m_eof;
    const bool wasBof = m_bof;
    int done = 0;

    // Takes the deleted records out in one pass and finds the record to make current.
    const auto compact = [&] {
        // The cursor is put back where it was first, since the loop moved it to each deleted row.
        m_recNo = wasCurrent;
        m_eof = wasEof;
        m_bof = wasBof;
        if (done == 0)
            return;
        // One reset replaces per-row remove signals, since the removed rows can be any set.
        announce([&] { emit aboutToBeReset(); });
        int current = -1;
        std::size_t kept = 0;
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            if (gone[row])
                continue;
            // The new current record is the first kept row at or after the old current one. With
            // rows 0 to 4, current row 2, and rows 1 and 2 deleted, old row 3 becomes current at
            // row 1. When no row after it is kept, the last row becomes current.
            if (current < 0 && static_cast<int>(row) >= wasCurrent)
                current = static_cast<int>(kept);
            m_rows[kept++] = std::move(m_rows[row]);
        }
        m_rows.resize(kept);
        m_recNo = current >= 0 ? current : recordCount() - 1;
        m_eof = m_bof = m_rows.empty();
        announce([&] { emit wasReset(); });
        m_announcedId = 0;
        m_announcedRecNo = -2; // announce the current record afresh
        announceCurrent();
    };

    try {
        for (const int row : rows) {
            // mayContinue gets the count deleted so far before each row. Returning false stops the
            // loop, but rows already marked are still removed.
            if (mayContinue && !mayContinue(done))
                break;
            // Each row becomes current while its handlers run. Rows stay in place until compact,
            // so the given indices keep naming the same records.
            m_recNo = row;
            m_eof = m_bof = false;
            fireEvent(beforeDelete);
            // The cells are copied, not moved, because the record stays in m_rows until compact.
            m_deletedCells = m_rows[static_cast<std::size_t>(row)]->cells;
            gone[static_cast<std::size_t>(row)] = 1;
            ++done;
            fireEvent(afterDelete);
        }
    } catch (...) {
        // When a handler throws, the rows marked so far are still removed and the cursor is
        // settled before the exception goes on.
        compact();
        throw;
    }
    compact();
    return done;
}

void DataTable::checkBrowseMode()
{
    if (!m_active || m_state == TableState::Browse)
        return;
    if (m_recordModified)
        post();
    else
        cancel();
}

QVariant DataTable::deletedValue(const QString& fieldName) const
{
    const int index = fieldIndex(fieldName);
    // Null when the name is unknown or when no record has been deleted since the content was last
    // replaced.
    if (index < 0 || static_cast<std::size_t>(index) >= m_deletedCells.size())
        return QVariant();
    return toVariant(m_deletedCells[static_cast<std::size_t>(index)]);
}

bool DataTable::locate(const QString& fieldName, const QVariant& value, Qt::CaseSensitivity sensitivity)
{
    checkActive("Locate");
    const int field = fieldIndex(fieldName);
    if (field < 0)
        throw Error(QCoreApplication::translate("DataTable", "Field '%1' not found.").arg(fieldName));
    checkBrowseMode();
    const std::size_t f = static_cast<std::size_t>(field);
    const FieldDef& def = m_fields[f];

    Cell key;
    if (!value.isValid() || value.isNull()) {
        key = std::monostate {};
    } else if (def.type == FieldType::String) {
        key = value.toString(); // whole and unchanged: a text the field cannot hold finds nothing
    } else {
        try {
            key = toCell(field, value);
        } catch (const Error&) {
            return false; // not a number: no record holds it
        }
    }
    // Case is ignored only for String fields. Integer and Kept fields are always compared exactly.
    const bool ignoreCase = sensitivity == Qt::CaseInsensitive && def.type == FieldType::String;

    int found = -1;
    // When the searched field leads the index and the match is exact, the sorted rows allow
    // findInOrder. Otherwise rows are scanned from the top and the first match wins.
    if (!ignoreCase && !m_indexFields.empty() && m_indexFields.front() == field) {
        found = TableOrdering::findInOrder(m_rows, field, key);
    } else {
        const QString* keyText = std::get_if<QString>(&key);
        for (int row = 0; row < recordCount() && found < 0; ++row) {
            const Cell& cell = m_rows[static_cast<std::size_t>(row)]->cells[f];
            if (ignoreCase && keyText) {
                const QString* text = std::get_if<QString>(&cell);
                if (text && text->compare(*keyText, Qt::CaseInsensitive) == 0)
                    found = row;
            } else if (cell == key) {
                found = row;
            }
        }
    }
    if (found < 0)
        return false;
    m_recNo = found;
    m_eof = m_bof = false;
    announceCurrent();
    return true;
}

std::vector<int> DataTable::parseIndexFields(const QString& names, QString* canonical) const
{
    std::vector<int> fields;
    QStringList parts;
    // "Word ; RowID;" gives the columns of Word and RowID and the canonical text "Word;RowID".
    // Empty parts are skipped.
    for (const QString& part : names.split(u';')) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const int index = fieldIndex(name);
        if (index < 0)
            throw Error(QCoreApplication::translate("DataTable", "Field '%1' not found.").arg(name));
        fields.push_back(index);
        parts.append(m_fields[static_cast<std::size_t>(index)].name);
    }
    *canonical = parts.join(u';');
    return fields;
}

void DataTable::setIndexFieldNames(const QString& names)
{
    checkActive("SetIndexFieldNames");
    QString canonical;
    // Parsing comes before checkBrowseMode, so an unknown name throws and leaves a pending change
    // as it was.
    std::vector<int> fields = parseIndexFields(names, &canonical);
    checkBrowseMode();

    announce([&] { emit aboutToBeReordered(); });
    for (int row = 0; row < recordCount(); ++row)
        m_rows[static_cast<std::size_t>(row)]->mark = row;
    m_indexFields = std::move(fields);
    m_indexFieldNames = canonical;
    TableOrdering::sortRecords(m_rows, m_indexFields);
    QList<int> newRows(recordCount());
    for (int row = 0; row < recordCount(); ++row)
        newRows[m_rows[static_cast<std::size_t>(row)]->mark] = row;
    if (m_recNo >= 0)
        m_recNo = newRows[m_recNo];
    announce([&] { emit reordered(newRows); });
    announceCurrent();
}

QByteArray DataTable::saveToXml()
{
    checkActive("SaveToXml");
    // A pending record is settled first, so a changed record is posted before it is written.
    checkBrowseMode();

    std::vector<const Record*> records;
    records.reserve(m_rows.size());
    for (const RecordPtr& r : m_rows)
        records.push_back(r.get());
    // With an index the rows are in sort order, so they are put back in order-number order for the
    // file. Without one, m_rows is already in that order.
    if (!m_indexFields.empty())
        std::sort(records.begin(), records.end(), [](const Record* a, const Record* b) { return a->seq < b->seq; });

    return DataPacket::write(m_fields, records);
}

void DataTable::loadFromXml(const QByteArray& packet)
{
    std::vector<FieldDef> fields;
    std::vector<RecordPtr> rows;
    dropPending();
    try {
        // The packet is read into locals, so a failing packet never leaves part of its content in
        // the table.
        DataPacket::read(packet, fields, rows);
    } catch (const Error&) {
        // On failure the table ends closed and without fields, and the error goes on to the
        // caller.
        replaceContent({}, {}, false, false);
        throw;
    }
    replaceContent(std::move(fields), std::move(rows), true, false);
}

// Throws away a pending edit or insert without posting or signalling. The callers follow it with
// replaceContent, whose reset covers the change.
void DataTable::dropPending()
{
    if (m_state == TableState::Edit) {
        m_rows[static_cast<std::size_t>(m_recNo)]->cells = std::move(m_savedCells);
    } else if (m_state == TableState::Insert) {
        m_rows.erase(m_rows.begin() + m_recNo);
        m_recNo = std::min(m_recNo, recordCount() - 1);
    }
    m_savedCells.clear();
    m_recordModified = false;
    // A closed table keeps its Inactive state.
    if (m_active)
        m_state = TableState::Browse;
}

void DataTable::replaceContent(std::vector<FieldDef> fields, std::vector<RecordPtr> rows, bool active, bool keepIndex)
{
    announce([&] { emit aboutToBeReset(); });
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_active = active;
    m_state = active ? TableState::Browse : TableState::Inactive;
    if (!keepIndex) {
        m_indexFields.clear();
        m_indexFieldNames.clear();
    }
    m_maxSeq = 0;
    // Order numbers are handed out afresh in the given row order, SeqStep apart, so three rows get
    // 2^32, 2·2^32 and 3·2^32.
    for (RecordPtr& r : m_rows) {
        r->seq = (m_maxSeq += SeqStep);
        r->id = ++m_lastId;
    }
    m_recNo = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_recordModified = false;
    m_savedCells.clear();
    m_deletedCells.clear();
    announce([&] { emit wasReset(); });
    m_announcedId = 0;
    m_announcedRecNo = -2; // announce the current record afresh
    announceCurrent();
}

void DataTable::disableControls()
{
    // Calls nest, and only the last matching enableControls lets signals through again.
    ++m_disableCount;
}

void DataTable::enableControls()
{
    TUMBALO_ASSERT(m_disableCount > 0, QStringLiteral("EnableControls without DisableControls."));
    if (--m_disableCount > 0)
        return;
    // Changes made while disabled are not tracked one by one, so views get a single reset.
    if (m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        announce([&] { emit aboutToBeReset(); });
        announce([&] { emit wasReset(); });
        m_announcedId = 0;
        m_announcedRecNo = -2;
    }
    announceCurrent();
}

void DataTable::announceCurrent()
{
    if (m_disableCount > 0)
        return;
    // An id of 0 stands for no current record.
    const quint64 id = m_recNo >= 0 ? m_rows[static_cast<std::size_t>(m_recNo)]->id : 0;
    // Emits only when the current record or its row has changed. The -2 set after a reset never
    // equals a row (at least -1), which forces the next emit.
    if (id == m_announcedId && m_recNo == m_announcedRecNo)
        return;
    m_announcedId = id;
    m_announcedRecNo = m_recNo;
    announce([&] { emit currentChanged(m_recNo); });
}

void DataTable::fireEvent(const Event& event)
{
    // An empty handler is skipped. A handler that throws passes its exception to whichever table
    // method fired it.
    if (event)
        event(*this);
}
