// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TableCells.h"

#include <QString>

#include <algorithm>
#include <vector>

// The orderings of the in-memory table (DataTable): how two values compare, sorting the
// records by key fields, and finding a place or a value in records that are in order by
// bisection. Values compare null first, then integers by value, then text by Unicode code
// point with letter case counting; records with equal keys keep the table's own order (their
// Seq). Fields are given as positions in the records' cells.
namespace TableOrdering {

// Text by code point (not by UTF-16 unit): -1, 0 or 1.
int compareText(const QString& a, const QString& b);
// -1, 0 or 1.
int compareCells(const TableCells::Cell& a, const TableCells::Cell& b);
// a comes before b when ordered by fields.
bool indexLess(const std::vector<int>& fields, const TableCells::Record& a, const TableCells::Record& b);

// Sorts rows by the fields indexFields.
void sortRecords(std::vector<TableCells::RecordPtr>& rows, const std::vector<int>& indexFields);
// The row that rows[row] belongs at when every other record is in order by fields, counted
// as if it were taken out first.
int sortedPlace(const std::vector<TableCells::RecordPtr>& rows, int row, const std::vector<int>& fields);
// The first row whose cell field equals key, in rows ordered by field first; -1 when none.
// Inline: a search by the ordering's first field is a handful of comparisons, and a call
// more would be a good part of its cost.
inline int findInOrder(const std::vector<TableCells::RecordPtr>& rows, int field, const TableCells::Cell& key)
{
    const std::size_t f = static_cast<std::size_t>(field);
    const auto it = std::lower_bound(rows.begin(), rows.end(), key,
        [f](const TableCells::RecordPtr& r, const TableCells::Cell& k) { return compareCells(r->cells[f], k) < 0; });
    if (it != rows.end() && compareCells((*it)->cells[f], key) == 0)
        return static_cast<int>(it - rows.begin());
    return -1;
}

} // namespace TableOrdering
