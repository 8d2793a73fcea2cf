// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "uTableCells.h"

#include <QString>

#include <algorithm>
#include <vector>

// The orderings of the in-memory table (TDataTable): how two values compare, sorting the
// records by key fields, and finding a place or a value in records that are in order by
// bisection. Values compare null first, then integers by value, then text by Unicode code
// point with letter case counting; records with equal keys keep the table's own order (their
// Seq). Fields are given as positions in the records' cells.
namespace TableOrdering {

// Text by code point (not by UTF-16 unit): -1, 0 or 1.
int CompareText(const QString& A, const QString& B);
// -1, 0 or 1.
int CompareCells(const TableCells::TCell& A, const TableCells::TCell& B);
// A comes before B when ordered by Fields.
bool IndexLess(const std::vector<int>& Fields, const TableCells::TRecord& A, const TableCells::TRecord& B);

// Sorts Rows by the fields IndexFields.
void SortRecords(std::vector<TableCells::TRecordPtr>& Rows, const std::vector<int>& IndexFields);
// The row that Rows[Row] belongs at when every other record is in order by Fields, counted
// as if it were taken out first.
int SortedPlace(const std::vector<TableCells::TRecordPtr>& Rows, int Row, const std::vector<int>& Fields);
// The first row whose cell Field equals Key, in Rows ordered by Field first; -1 when none.
// Inline: a search by the ordering's first field is a handful of comparisons, and a call
// more would be a good part of its cost.
inline int FindInOrder(const std::vector<TableCells::TRecordPtr>& Rows, int Field, const TableCells::TCell& Key)
{
    const std::size_t F = static_cast<std::size_t>(Field);
    const auto It = std::lower_bound(Rows.begin(), Rows.end(), Key,
        [F](const TableCells::TRecordPtr& R, const TableCells::TCell& K) { return CompareCells(R->Cells[F], K) < 0; });
    if (It != Rows.end() && CompareCells((*It)->Cells[F], Key) == 0)
        return static_cast<int>(It - Rows.begin());
    return -1;
}

} // namespace TableOrdering
