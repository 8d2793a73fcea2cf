// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TableCells.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// What the table is doing with its current record.
enum class TableState {
    Inactive, // closed: no fields usable, no records
    Browse, // open, no pending change
    Edit, // the current record is being changed; post() keeps, cancel() restores
    Insert, // the current record is new; post() keeps it, cancel() removes it
};

class DataTable;

// A handle on one field of the table's current record, for code that reads like
// fieldByName("Word").asString(). It holds the table and the field's position, so it stays
// valid until the table gets other fields (createDataSet, loadFromXml).
class Field
{
public:
    Field(DataTable* table, int index);

    int index() const { return m_index; }
    const FieldDef& def() const;
    const QString& name() const { return def().name; }

    QVariant value() const;
    bool isNull() const;
    // Null gives "", an integer its decimal text.
    QString asString() const;
    // Null gives 0; text is read as a decimal number (an Error when it is none).
    qint32 asInteger() const;

    // Only while the table is in Edit or Insert state; see DataTable::setFieldValue.
    void setValue(const QVariant& value);
    void setAsString(const QString& value) { setValue(value); }
    void setAsInteger(qint32 value) { setValue(value); }
    void clear() { setValue(QVariant()); }

private:
    DataTable* m_table;
    int m_index;
};

// The in-memory table that holds a word list while the program runs: named, typed fields,
// records with null values, a cursor with a current record, an editing cycle with events,
// search, a temporary ordering and the XML data packet the list file stores.
//
// Records and order. The table keeps its records in the table's own order (the order they
// were appended and inserted in). setIndexFieldNames("Word;Category") sets a temporary
// ordering: the cursor, value() and the item model then walk the records sorted by those
// fields (ascending, nulls first, text by Unicode code point with letter case counting);
// records with equal keys keep the table's order. setIndexFieldNames("") restores the
// table's order. While an ordering is set a posted record moves to its sorted place and the
// cursor moves with it. The data packet is always written in the table's order.
//
// Row numbers. recNo(), setRecNo() and value() count from 0 in the current ordering; recNo()
// is -1 when the table has no records.
//
// Editing cycle:
// - append() starts a new record at the end, insert() one before the current record (at the
//   end of an empty table). The new record is current, all its fields null, the state Insert,
//   and afterInsert fires before anything is filled in, so the owner can number it there.
// - edit() saves the current record's values and enters Edit state; it does nothing while
//   already editing or inserting. Editing an empty table is a programming error.
// - post() keeps the pending change, returns to Browse and fires afterPost (also when no
//   field changed). cancel() restores an edited record, removes an inserted one, and fires
//   nothing.
// - Moving the cursor (first(), next(), setRecNo(), locate(), ...), append(), insert(), a new
//   ordering, and writing the packet first settle a pending change with checkBrowseMode: a
//   record with a changed field is posted (afterPost fires), an untouched one is cancelled
//   (an untouched new record disappears).
// - deleteRecord() removes the current record: beforeDelete fires while it is still current
//   (an exception there keeps the record), then the record goes, the record after it becomes
//   current (the last one when it was the last), and afterDelete fires; deletedValue()
//   gives the removed record's values until the next deletion. Deleting during Insert is
//   cancel(); during Edit the pending changes are dropped with the record.
// Setting a field outside Edit and Insert, or any change to a closed table, is a programming
// error (AssertionError).
//
// Values. A value is a QVariant; an invalid (or null) QVariant is a null value. An integer
// field takes numbers and decimal text from -2^31 to 2^32-1: values from 2^31 up are stored
// by their 32-bit pattern, so a colour like 0xFF00000F fits; empty text gives null; other
// text or a number out of range raises Error. A text field takes the text of any value; the
// characters an XML file cannot carry (control characters other than tab, line feed and
// carriage return, unpaired surrogates, U+FFFE, U+FFFF) are dropped, and text longer than
// the field's width is cut to that many code points, never inside a character. A Kept field
// (another type of the packet) takes the text of any value in the same way, without a width.
//
// Observers. Item models learn every change through the Qt signals below, each structural
// one announced before and after, with the table consistent at every emission.
// disableControls/enableControls suspend the signals for bulk work; the last enableControls
// then announces one reset (when anything changed) and the current record. The events
// (afterInsert, ...) are for the table's owner and fire also while controls are disabled.
// A slot on these signals must not change the table.
//
// The data packet (its form in uDataPacket.h). saveToXml writes the records in the table's
// own order. A packet loadFromXml cannot read raises Error naming the fault and leaves the
// table closed, without fields; the owner then builds a fresh table with createDataSet.
//
// The table's parts: the cells and the value rules in uTableCells.h, the orderings (code-point
// compare, sort, bisection) in uTableOrdering.h, the data packet in uDataPacket.h.
class DataTable : public QObject
{
    Q_OBJECT

public:
    using Event = std::function<void(DataTable&)>;

    explicit DataTable(QObject* parent = nullptr);
    ~DataTable() override;

    // Replaces the fields and opens the table empty, in the table's own order. Field names
    // must be unique (letter case ignored) and usable as XML attribute names; text fields
    // need a width above 0.
    void createDataSet(const std::vector<FieldDef>& fields);
    // Drops any pending change and all records; the fields stay but cannot be used until
    // the table is created or loaded again.
    void close();
    bool active() const { return m_active; }
    // Removes every record without delete events; fields and ordering stay.
    void emptyDataSet();

    const std::vector<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    // The position of the field named name, letter case ignored, or -1.
    int fieldIndex(const QString& name) const;
    // The field named name (letter case ignored) of the current record; Error when the table
    // has no such field.
    Field fieldByName(const QString& name);
    Field field(int index);

    int recordCount() const { return static_cast<int>(m_rows.size()); }
    // True when the table is closed or holds no record.
    bool isEmpty() const { return m_rows.empty(); }
    TableState state() const { return m_state; }
    // A field of the current record was set since edit(), append() or insert().
    bool recordModified() const { return m_recordModified; }

    // The value of the field at column field in record row of the current ordering, without moving the
    // cursor; pending changes included.
    QVariant value(int row, int field) const;
    // The text of the field at column field of record row when it holds text, else nullptr; no copy made,
    // for passes over every record (a filter). Valid until the table changes.
    const QString* textAt(int row, int field) const;
    // The value of a field of the current record; null when there is no current record.
    QVariant fieldValue(int field) const;
    void setFieldValue(int field, const QVariant& value);

    int recNo() const { return m_recNo; }
    void setRecNo(int row);
    void first();
    void last();
    // At the last record next() stays and sets eof(); at the first prior() stays and sets bof().
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Deletes many records at the cost of one pass over the table instead of one per record.
    // rows are rows of the current ordering, each named once; the records go one after the
    // other in the given order, each as deleteRecord() would take it: beforeDelete fires with the
    // record current (an exception there keeps it), then the record is deleted and afterDelete
    // fires, deletedValue giving its values. Before each record mayContinue, when set, is asked
    // with the number deleted so far; false stops there and keeps that record and the rest.
    // The deleted records leave the table's rows together at the end, also when an exception
    // stops the run, and item models hear of it as one reset; until then they keep their rows,
    // so the events and mayContinue must not move the cursor or change the table. Afterwards the
    // record that was current stays current when it is still there, else the first remaining
    // record after it, else the last record. Gives the number deleted. Needs Browse state.
    int deleteRecords(const std::vector<int>& rows, const std::function<bool(int done)>& mayContinue = {});
    // Posts a changed pending record, cancels an untouched one; nothing in Browse state.
    void checkBrowseMode();

    // Makes the first record (in the current ordering) whose field fieldName equals value
    // current and gives true; gives false and keeps the cursor when there is none. Text is
    // compared whole, with letter case counting unless sensitivity says otherwise; a null value
    // finds a null field. Searches the ordering's first field by bisection, others in one
    // pass over the records. Settles a pending change first.
    bool locate(const QString& fieldName, const QVariant& value, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

    // The fields of the current ordering as set, separated by ";"; empty for the table's own
    // order.
    QString indexFieldNames() const { return m_indexFieldNames; }
    // Orders the records by the named fields (letter case of names ignored, empty parts
    // skipped); "" restores the table's order. The current record stays current. Error for
    // an unknown field name. Settles a pending change first.
    void setIndexFieldNames(const QString& names);

    // The table as a data packet; settles a pending change first.
    QByteArray saveToXml();
    // Replaces fields and records with those of packet (a pending change is
    // dropped); the table's own order, the first record current. Error on a bad packet.
    void loadFromXml(const QByteArray& packet);

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // A value of the record the last deletion removed (null when there is none).
    QVariant deletedValue(const QString& fieldName) const;

    // Events for the table's owner; see the editing cycle above.
    Event afterInsert;
    Event afterPost;
    Event beforeDelete;
    Event afterDelete;

    // True while a signal below is being emitted (an item model then refuses to change the
    // table from a view's reaction).
    bool notifying() const { return m_notifyDepth > 0; }

signals:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    // A posted record moves from row from to row to (to counted after the move).
    void rowAboutToBeMoved(int from, int to);
    void rowMoved(int from, int to);
    // A value of record row changed (set, restored by cancel()).
    void rowChanged(int row);
    // A new ordering; newRows[old row] is the record's row afterwards.
    void aboutToBeReordered();
    void reordered(const QList<int>& newRows);
    // Fields or records were replaced wholesale (create, load, close, empty, bulk work).
    void aboutToBeReset();
    void wasReset();
    // The current record changed (another record, or the same one at another row); -1 when
    // there is none.
    void currentChanged(int row);

private:
    using Cell = TableCells::Cell;
    using Record = TableCells::Record;
    using RecordPtr = TableCells::RecordPtr;

    // Emits one observer signal (Notifying() is true meanwhile), or only notes the change
    // while controls are disabled.
    template <typename Emit> void announce(Emit emitSignal);

    void checkActive(const char* operation) const;
    void checkField(int field) const;
    Cell toCell(int field, const QVariant& value) const;
    static QVariant toVariant(const Cell& cell);
    std::vector<int> parseIndexFields(const QString& names, QString* canonical) const;

    qint64 seqForInsertBefore(int row);
    void renumberSeqs();

    RecordPtr newRecord();
    void startRecord(int row, qint64 seq);
    void dropPending();
    void replaceContent(std::vector<FieldDef> fields, std::vector<RecordPtr> rows, bool active, bool keepIndex);

    bool announcing() const { return m_disableCount == 0; }
    void announceCurrent();
    void fireEvent(const Event& event);

    std::vector<FieldDef> m_fields;
    std::vector<RecordPtr> m_rows; // in the current ordering
    std::vector<int> m_indexFields; // empty: the table's own order
    QString m_indexFieldNames;
    bool m_active = false;
    TableState m_state = TableState::Inactive;
    int m_recNo = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_recordModified = false;
    std::vector<Cell> m_savedCells; // the edited record's values before Edit
    std::vector<Cell> m_deletedCells;
    qint64 m_maxSeq = 0;
    quint64 m_lastId = 0;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    int m_notifyDepth = 0;
    quint64 m_announcedId = 0;
    int m_announcedRecNo = -1;
};

// Keeps a table's controls disabled for the lifetime of the object (also when an exception
// leaves the bulk work early).
class ControlsDisabled
{
public:
    explicit ControlsDisabled(DataTable& table)
        : m_table(table)
    {
        m_table.disableControls();
    }
    ~ControlsDisabled() { m_table.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataTable& m_table;
};
