// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableModel.h"

#include "DataTable.h"

#include <exception>

TableModel::TableModel(DataTable* table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    if (!m_table)
        return;
    // Row and column counts are cached and change only in the table's signal handlers, so views
    // are told exactly what was announced; a null table leaves an empty model with no connections.
    m_rowCount = m_table->recordCount();
    m_columnCount = m_table->active() ? m_table->fieldCount() : 0;
    connect(m_table, &DataTable::aboutToBeReset, this, &TableModel::tableAboutToBeReset);
    connect(m_table, &DataTable::wasReset, this, &TableModel::tableWasReset);
    connect(m_table, &DataTable::rowsAboutToBeInserted, this, &TableModel::tableRowsAboutToBeInserted);
    connect(m_table, &DataTable::rowsInserted, this, &TableModel::tableRowsInserted);
    connect(m_table, &DataTable::rowsAboutToBeRemoved, this, &TableModel::tableRowsAboutToBeRemoved);
    connect(m_table, &DataTable::rowsRemoved, this, &TableModel::tableRowsRemoved);
    connect(m_table, &DataTable::rowAboutToBeMoved, this, &TableModel::tableRowAboutToBeMoved);
    connect(m_table, &DataTable::rowMoved, this, &TableModel::tableRowMoved);
    connect(m_table, &DataTable::rowChanged, this, &TableModel::tableRowChanged);
    connect(m_table, &DataTable::aboutToBeReordered, this, &TableModel::tableAboutToBeReordered);
    connect(m_table, &DataTable::reordered, this, &TableModel::tableReordered);
    connect(m_table, &DataTable::currentChanged, this, &TableModel::currentRowChanged);
    // Clearing the pointer on destruction keeps every later call from touching a deleted table.
    connect(m_table, &QObject::destroyed, this, &TableModel::tableDestroyed);
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // Views may ask while the table's controls are disabled: the table may then hold fewer
    // rows than announced.
    if (!m_table || !m_table->active() || index.row() >= m_table->recordCount()
        || index.column() >= m_table->fieldCount())
        return QVariant();
    return m_table->value(index.row(), index.column());
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (!m_table || section < 0 || section >= m_columnCount || section >= m_table->fieldCount())
            return QVariant();
        const QString& name = m_table->fields()[static_cast<std::size_t>(section)].name;
        // Captions are keyed by field name rather than column, so a caption follows its field;
        // without one the field name is shown.
        return m_captions.value(name, name);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || !m_table || section < 0
        || section >= m_columnCount || section >= m_table->fieldCount())
        return false;
    m_captions.insert(m_table->fields()[static_cast<std::size_t>(section)].name, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Every valid cell is marked editable; whether a write is allowed is decided later by canWrite
    // in setData.
    if (index.isValid())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TableModel::canWrite() const
{
    return m_table && m_table->active() && !m_table->notifying() && !m_table->controlsDisabled();
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !canWrite() || !checkIndex(index, CheckIndexOption::IndexIsValid)
        || index.row() >= m_table->recordCount())
        return false;
    DataTable& table = *m_table;
    const int field = index.column();
    // A record already being edited or inserted at this row is written into directly. Otherwise
    // this call moves there and starts its own edit.
    const bool pending = table.state() != TableState::Browse && table.recNo() == index.row();
    try {
        if (!pending) {
            table.setRecNo(index.row());
            table.edit();
        }
        const QVariant old = table.fieldValue(field);
        table.setFieldValue(field, value);
        // An unchanged value cancels only an edit this call began; a pending record belonging to
        // someone else is still posted.
        if (!pending && table.fieldValue(field) == old) {
            table.cancel(); // nothing changed: no post, the owner sees no modification
            return true;
        }
        table.post();
        return true;
    } catch (const std::exception&) {
        // On failure only an edit this call started is cancelled. A record the caller left pending
        // is left as it was.
        if (!pending && table.state() == TableState::Edit)
            table.cancel();
        return false;
    }
}

// Ends any pending edit or insert through checkBrowseMode. It reports false when that changed the
// record count or current row, because the caller's row numbers were computed before and would no
// longer point at the same records.
bool TableModel::settleKeepingRows()
{
    DataTable& table = *m_table;
    if (table.state() == TableState::Browse)
        return true;
    const int count = table.recordCount();
    const int row = table.recNo();
    table.checkBrowseMode();
    return table.recordCount() == count && table.recNo() == row;
}

bool TableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || !canWrite() || row < 0 || row > m_table->recordCount())
        return false;
    DataTable& table = *m_table;
    try {
        if (!settleKeepingRows())
            return false;
        for (int i = 0; i < count; ++i) {
            // Each new record is posted before the next. Positions at or past the end append;
            // others insert at row+i, so with row equal to recordCount every record is appended.
            if (row + i >= table.recordCount()) {
                table.append();
            } else {
                table.setRecNo(row + i);
                table.insert();
            }
            table.post();
        }
        return true;
    } catch (const std::exception&) {
        // The unposted record is cancelled, but rows posted in earlier rounds remain.
        table.cancel();
        return false;
    }
}

bool TableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || !canWrite() || row < 0 || row + count > m_table->recordCount())
        return false;
    DataTable& table = *m_table;
    try {
        // Removing the pending record itself: Delete cancels a new one, drops an edit.
        if (!(count == 1 && table.state() != TableState::Browse && table.recNo() == row) && !settleKeepingRows())
            return false;
        for (int i = 0; i < count; ++i) {
            // After each delete the next record to remove has moved up to row, so the current
            // record is moved only if the delete left it elsewhere.
            if (table.recNo() != row)
                table.setRecNo(row);
            table.deleteRecord();
        }
        return true;
    } catch (const std::exception&) {
        // Rows deleted before the failure stay deleted.
        return false;
    }
}

int TableModel::fieldColumn(const QString& fieldName) const
{
    const int column = m_table ? m_table->fieldIndex(fieldName) : -1;
    // Fields beyond the columns announced to views are reported as -1, as is an unknown name.
    return column < m_columnCount ? column : -1;
}

int TableModel::currentRow() const
{
    return m_table ? m_table->recNo() : -1;
}

bool TableModel::setCurrentRow(int row)
{
    // canWrite also rejects a null table, which guards the dereference below.
    if (!canWrite() || row < 0 || row >= m_table->recordCount())
        return false;
    try {
        m_table->setRecNo(row);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TableModel::tableAboutToBeReset()
{
    beginResetModel();
}

void TableModel::tableWasReset()
{
    m_rowCount = m_table->recordCount();
    m_columnCount = m_table->active() ? m_table->fieldCount() : 0;
    endResetModel();
}

void TableModel::tableRowsAboutToBeInserted(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void TableModel::tableRowsInserted(int first, int last)
{
    // The cached count grows before endInsertRows, so views that query rowCount there see the new
    // rows.
    m_rowCount += last - first + 1;
    endInsertRows();
}

void TableModel::tableRowsAboutToBeRemoved(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void TableModel::tableRowsRemoved(int first, int last)
{
    m_rowCount -= last - first + 1;
    endRemoveRows();
}

void TableModel::tableRowAboutToBeMoved(int from, int to)
{
    // Qt counts the destination before the move: one past to when moving down.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
}

void TableModel::tableRowMoved(int, int)
{
    endMoveRows();
}

void TableModel::tableRowChanged(int row)
{
    // The whole row is reported; with no columns index(row, -1) would be invalid, so nothing is
    // emitted.
    if (m_columnCount > 0)
        emit dataChanged(index(row, 0), index(row, m_columnCount - 1), { Qt::DisplayRole, Qt::EditRole });
}

void TableModel::tableAboutToBeReordered()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are saved between the two reorder signals so tableReordered can remap
    // them.
    m_layoutIndexes = persistentIndexList();
}

void TableModel::tableReordered(const QList<int>& newRows)
{
    QModelIndexList moved;
    moved.reserve(m_layoutIndexes.size());
    for (const QModelIndex& old : std::as_const(m_layoutIndexes))
        moved.append(index(newRows.value(old.row(), old.row()), old.column()));
    changePersistentIndexList(m_layoutIndexes, moved);
    m_layoutIndexes.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TableModel::tableDestroyed()
{
    // The pointer is cleared before the reset so nothing called during it reaches the deleted
    // table; a model already empty sends no reset.
    m_table = nullptr;
    if (m_rowCount == 0 && m_columnCount == 0)
        return;
    beginResetModel();
    m_rowCount = 0;
    m_columnCount = 0;
    endResetModel();
}
