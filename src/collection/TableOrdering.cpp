// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableOrdering.h"

#include <algorithm>

using TableCells::Cell;
using TableCells::Record;
using TableCells::RecordPtr;

namespace {

// Orders UTF-16 text by code point: only where surrogates meet units from U+E000 up does
// that differ from comparing the units.
inline char32_t codePointRank(char16_t c)
{
    if (c < 0xD800)
        return c;
    return c >= 0xE000 ? c - 0x800 : c + 0x2000;
}

int compareUnits(const char16_t* pa, qsizetype sizeA, const char16_t* pb, qsizetype sizeB)
{
    const qsizetype n = std::min(sizeA, sizeB);
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return codePointRank(pa[i]) < codePointRank(pb[i]) ? -1 : 1;
    }
    return sizeA < sizeB ? -1 : (sizeA > sizeB ? 1 : 0);
}

// One value of a sort key, copied out of its record for the length of a sort: null first,
// then numbers, then text, as the table orders its cells.
struct SortValue
{
    int kind = 0; // 0 null, 1 number, 2 text
    qint32 number = 0;
    const char16_t* text = nullptr;
    qsizetype size = 0;
};

int compareSortValues(const SortValue& a, const SortValue& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == 2)
        return compareUnits(a.text, a.size, b.text, b.size);
    return 0;
}

} // namespace

namespace TableOrdering {

int compareText(const QString& a, const QString& b)
{
    return compareUnits(reinterpret_cast<const char16_t*>(a.constData()), a.size(),
        reinterpret_cast<const char16_t*>(b.constData()), b.size());
}

int compareCells(const Cell& a, const Cell& b)
{
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1; // null first
    if (const qint32* ia = std::get_if<qint32>(&a)) {
        const qint32 ib = std::get<qint32>(b);
        return *ia < ib ? -1 : (*ia > ib ? 1 : 0);
    }
    if (const QString* sa = std::get_if<QString>(&a))
        return compareText(*sa, std::get<QString>(b));
    return 0;
}

bool indexLess(const std::vector<int>& fields, const Record& a, const Record& b)
{
    for (int f : fields) {
        const int c = compareCells(a.cells[static_cast<std::size_t>(f)], b.cells[static_cast<std::size_t>(f)]);
        if (c != 0)
            return c < 0;
    }
    return a.seq < b.seq;
}

void sortRecords(std::vector<RecordPtr>& rows, const std::vector<int>& indexFields)
{
    // The sort works on an array of its own that holds the first two key values of every
    // record (texts by their characters' address): comparing two records then reads that
    // array and the characters, instead of chasing record, cell array and text for each, which
    // on a large list is what the time goes on. Further key fields are read from the records.
    constexpr std::size_t Copied = 2;
    struct Entry
    {
        SortValue key[Copied];
        qint64 seq;
        std::size_t row;
    };
    const std::size_t fields = indexFields.size();
    const std::size_t direct = std::min(fields, Copied);
    std::vector<Entry> entries(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const Record& record = *rows[row];
        Entry& entry = entries[row];
        entry.seq = record.seq;
        entry.row = row;
        for (std::size_t f = 0; f < direct; ++f) {
            const Cell& cell = record.cells[static_cast<std::size_t>(indexFields[f])];
            SortValue& value = entry.key[f];
            if (const qint32* number = std::get_if<qint32>(&cell)) {
                value.kind = 1;
                value.number = *number;
            } else if (const QString* text = std::get_if<QString>(&cell)) {
                value.kind = 2;
                value.text = reinterpret_cast<const char16_t*>(text->constData());
                value.size = text->size();
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        for (std::size_t f = 0; f < direct; ++f) {
            const int c = compareSortValues(a.key[f], b.key[f]);
            if (c != 0)
                return c < 0;
        }
        for (std::size_t f = direct; f < fields; ++f) {
            const std::size_t field = static_cast<std::size_t>(indexFields[f]);
            const int c = compareCells(rows[a.row]->cells[field], rows[b.row]->cells[field]);
            if (c != 0)
                return c < 0;
        }
        return a.seq < b.seq;
    });
    std::vector<RecordPtr> sorted;
    sorted.reserve(rows.size());
    for (const Entry& entry : entries)
        sorted.push_back(std::move(rows[entry.row]));
    rows = std::move(sorted);
}

int sortedPlace(const std::vector<RecordPtr>& rows, int row, const std::vector<int>& fields)
{
    // Bisection over the other records, which are in order.
    const Record& record = *rows[static_cast<std::size_t>(row)];
    int low = 0;
    int high = static_cast<int>(rows.size()) - 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int actual = mid < row ? mid : mid + 1;
        if (indexLess(fields, *rows[static_cast<std::size_t>(actual)], record))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace TableOrdering
