// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>

class DataTable;

// The item model that the editor grid and the word view sit on: one row per record of a
// DataTable in the table's current ordering, one column per field, headed by the field name
// (or a caption set with setHeaderData). It does not own the table; when the table goes the
// model becomes empty.
//
// Every change of the table reaches views as the matching model signal: new, removed and
// moved rows, changed values, a new ordering as a layout change (persistent indexes follow
// their records), and a reset for new fields, loading, emptying and bulk work done with the
// table's controls disabled. The table's current record is the model's current row:
// currentRowChanged announces it, setCurrentRow moves the table's cursor.
//
// Writes go through the table's editing cycle, so its events fire: setData edits the record
// (or fills the pending new one) and posts it; a value equal to the stored one posts nothing.
// insertRows starts and posts one new record per row (so each is numbered by its owner);
// removeRows deletes the records. Each first settles a pending change of the table; when that
// shifts the rows the caller counted on, insertRows and removeRows do nothing and give false.
// A value the field refuses (text in an integer field) gives false and changes nothing.
// While the table is announcing a change, the model refuses every write.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableModel(DataTable* table, QObject* parent = nullptr);

    DataTable* table() const { return m_table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The same as the base class gives, without its two virtual calls: a sorted view asks for
    // two indexes at each of its hundreds of thousands of comparisons.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || static_cast<unsigned>(row) >= static_cast<unsigned>(m_rowCount)
            || static_cast<unsigned>(column) >= static_cast<unsigned>(m_columnCount))
            return QModelIndex();
        return createIndex(row, column);
    }
    // Display and edit roles give the value; null is an invalid QVariant.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A caption for a horizontal section, kept by field name so it survives reloading.
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The column of the field named fieldName (letter case ignored), or -1.
    int fieldColumn(const QString& fieldName) const;
    // The table's current record as a row, -1 when there is none.
    int currentRow() const;
    // Makes the record at row current (a pending change elsewhere is settled); false when
    // row is out of range or the table cannot move now.
    bool setCurrentRow(int row);

signals:
    void currentRowChanged(int row);

private:
    bool canWrite() const;
    // Settles the table's pending change; false when that changed the row count or moved rows.
    bool settleKeepingRows();

    void tableAboutToBeReset();
    void tableWasReset();
    void tableRowsAboutToBeInserted(int first, int last);
    void tableRowsInserted(int first, int last);
    void tableRowsAboutToBeRemoved(int first, int last);
    void tableRowsRemoved(int first, int last);
    void tableRowAboutToBeMoved(int from, int to);
    void tableRowMoved(int from, int to);
    void tableRowChanged(int row);
    void tableAboutToBeReordered();
    void tableReordered(const QList<int>& newRows);
    void tableDestroyed();

    DataTable* m_table;
    // The counts views were last told about; they change only between the begin and end
    // calls of an announcement, so views never see rows the model has not announced.
    int m_rowCount = 0;
    int m_columnCount = 0;
    QHash<QString, QString> m_captions; // field name -> caption
    QModelIndexList m_layoutIndexes;
};
