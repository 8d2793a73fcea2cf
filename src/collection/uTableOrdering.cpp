// SPDX-License-Identifier: GPL-3.0-or-later
#include "uTableOrdering.h"

#include <algorithm>

using TableCells::TCell;
using TableCells::TRecord;
using TableCells::TRecordPtr;

namespace {

// Orders UTF-16 text by code point: only where surrogates meet units from U+E000 up does
// that differ from comparing the units.
inline char32_t CodePointRank(char16_t C)
{
    if (C < 0xD800)
        return C;
    return C >= 0xE000 ? C - 0x800 : C + 0x2000;
}

int CompareUnits(const char16_t* PA, qsizetype SizeA, const char16_t* PB, qsizetype SizeB)
{
    const qsizetype N = std::min(SizeA, SizeB);
    for (qsizetype I = 0; I < N; ++I) {
        if (PA[I] != PB[I])
            return CodePointRank(PA[I]) < CodePointRank(PB[I]) ? -1 : 1;
    }
    return SizeA < SizeB ? -1 : (SizeA > SizeB ? 1 : 0);
}

// One value of a sort key, copied out of its record for the length of a sort: null first,
// then numbers, then text, as the table orders its cells.
struct TSortValue
{
    int Kind = 0; // 0 null, 1 number, 2 text
    qint32 Number = 0;
    const char16_t* Text = nullptr;
    qsizetype Size = 0;
};

int CompareSortValues(const TSortValue& A, const TSortValue& B)
{
    if (A.Kind != B.Kind)
        return A.Kind < B.Kind ? -1 : 1;
    if (A.Kind == 1)
        return A.Number < B.Number ? -1 : (A.Number > B.Number ? 1 : 0);
    if (A.Kind == 2)
        return CompareUnits(A.Text, A.Size, B.Text, B.Size);
    return 0;
}

} // namespace

namespace TableOrdering {

int CompareText(const QString& A, const QString& B)
{
    return CompareUnits(reinterpret_cast<const char16_t*>(A.constData()), A.size(),
        reinterpret_cast<const char16_t*>(B.constData()), B.size());
}

int CompareCells(const TCell& A, const TCell& B)
{
    if (A.index() != B.index())
        return A.index() < B.index() ? -1 : 1; // null first
    if (const qint32* IA = std::get_if<qint32>(&A)) {
        const qint32 IB = std::get<qint32>(B);
        return *IA < IB ? -1 : (*IA > IB ? 1 : 0);
    }
    if (const QString* SA = std::get_if<QString>(&A))
        return CompareText(*SA, std::get<QString>(B));
    return 0;
}

bool IndexLess(const std::vector<int>& Fields, const TRecord& A, const TRecord& B)
{
    for (int F : Fields) {
        const int C = CompareCells(A.Cells[static_cast<std::size_t>(F)], B.Cells[static_cast<std::size_t>(F)]);
        if (C != 0)
            return C < 0;
    }
    return A.Seq < B.Seq;
}

void SortRecords(std::vector<TRecordPtr>& Rows, const std::vector<int>& IndexFields)
{
    // The sort works on an array of its own that holds the first two key values of every
    // record (texts by their characters' address): comparing two records then reads that
    // array and the characters, instead of chasing record, cell array and text for each, which
    // on a large list is what the time goes on. Further key fields are read from the records.
    constexpr std::size_t Copied = 2;
    struct TEntry
    {
        TSortValue Key[Copied];
        qint64 Seq;
        std::size_t Row;
    };
    const std::size_t Fields = IndexFields.size();
    const std::size_t Direct = std::min(Fields, Copied);
    std::vector<TEntry> Entries(Rows.size());
    for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
        const TRecord& Record = *Rows[Row];
        TEntry& Entry = Entries[Row];
        Entry.Seq = Record.Seq;
        Entry.Row = Row;
        for (std::size_t F = 0; F < Direct; ++F) {
            const TCell& Cell = Record.Cells[static_cast<std::size_t>(IndexFields[F])];
            TSortValue& Value = Entry.Key[F];
            if (const qint32* Number = std::get_if<qint32>(&Cell)) {
                Value.Kind = 1;
                Value.Number = *Number;
            } else if (const QString* Text = std::get_if<QString>(&Cell)) {
                Value.Kind = 2;
                Value.Text = reinterpret_cast<const char16_t*>(Text->constData());
                Value.Size = Text->size();
            }
        }
    }
    std::sort(Entries.begin(), Entries.end(), [&](const TEntry& A, const TEntry& B) {
        for (std::size_t F = 0; F < Direct; ++F) {
            const int C = CompareSortValues(A.Key[F], B.Key[F]);
            if (C != 0)
                return C < 0;
        }
        for (std::size_t F = Direct; F < Fields; ++F) {
            const std::size_t Field = static_cast<std::size_t>(IndexFields[F]);
            const int C = CompareCells(Rows[A.Row]->Cells[Field], Rows[B.Row]->Cells[Field]);
            if (C != 0)
                return C < 0;
        }
        return A.Seq < B.Seq;
    });
    std::vector<TRecordPtr> Sorted;
    Sorted.reserve(Rows.size());
    for (const TEntry& Entry : Entries)
        Sorted.push_back(std::move(Rows[Entry.Row]));
    Rows = std::move(Sorted);
}

int SortedPlace(const std::vector<TRecordPtr>& Rows, int Row, const std::vector<int>& Fields)
{
    // Bisection over the other records, which are in order.
    const TRecord& Record = *Rows[static_cast<std::size_t>(Row)];
    int Low = 0;
    int High = static_cast<int>(Rows.size()) - 1;
    while (Low < High) {
        const int Mid = Low + (High - Low) / 2;
        const int Actual = Mid < Row ? Mid : Mid + 1;
        if (IndexLess(Fields, *Rows[static_cast<std::size_t>(Actual)], Record))
            Low = Mid + 1;
        else
            High = Mid;
    }
    return Low;
}

} // namespace TableOrdering
