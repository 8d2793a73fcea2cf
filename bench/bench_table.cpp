// SPDX-License-Identifier: GPL-3.0-or-later
// The data packet of a large word list: writing and reading 100,000 entries (goal: each under
// 0.3 s), and the table operations the collection runs over a whole list.
#include "BenchSupport.h"
#include "DataTable.h"
#include "WordList.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Rows = 100000;

// A list like a real one: mixed Latin and Chinese words, a few categories, some colours and
// marks left null.
std::unique_ptr<DataTable> largeTable()
{
    auto table = std::make_unique<DataTable>();
    table->createDataSet(WordList::wordFields());
    const QString chinese = QString::fromUtf8("苹果香蕉葡萄西瓜");
    const QString categories[]
        = { QStringLiteral("animal"), QString::fromUtf8("水果"), QStringLiteral("colour & shape") };
    ControlsDisabled disabled(*table);
    for (int i = 0; i < Rows; ++i) {
        table->append();
        table->field(0).setValue(i + 2);
        table->field(1).setValue(i % 3 == 0 ? chinese.left(2 + i % 6) : QStringLiteral("word %1").arg(i * 7919 % Rows));
        if (i % 2 == 0)
            table->field(2).setValue(0x00FF8000 + i);
        table->field(3).setValue(categories[i % 3]);
        if (i % 4 == 0)
            table->field(4).setValue(QStringLiteral("AbleToReadWord"));
        table->post();
    }
    return table;
}

void BM_WritePacket(benchmark::State& state)
{
    auto table = largeTable();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray packet = table->saveToXml();
        bytes = packet.size();
        benchmark::DoNotOptimize(packet.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WritePacket)->Unit(benchmark::kMillisecond);

void BM_ReadPacket(benchmark::State& state)
{
    const QByteArray packet = largeTable()->saveToXml();
    DataTable table;
    for (auto _ : state) {
        table.loadFromXml(packet);
        benchmark::DoNotOptimize(table.recordCount());
    }
    if (table.recordCount() != Rows)
        state.SkipWithError("rows lost");
}
BENCHMARK(BM_ReadPacket)->Unit(benchmark::kMillisecond);

// The ordering the duplicate clean-up sets and then restores.
void BM_OrderByWordAndCategoryAndBack(benchmark::State& state)
{
    auto table = largeTable();
    for (auto _ : state) {
        table->setIndexFieldNames(QStringLiteral("Word;Category"));
        table->setIndexFieldNames(QString());
    }
}
BENCHMARK(BM_OrderByWordAndCategoryAndBack)->Unit(benchmark::kMillisecond);

// A search that finds nothing walks every record.
void BM_LocateMissingWord(benchmark::State& state)
{
    auto table = largeTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(table->locate(QStringLiteral("Word"), QStringLiteral("no such word")));
}
BENCHMARK(BM_LocateMissingWord)->Unit(benchmark::kMicrosecond);

void BM_LocateMissingWordIgnoringCase(benchmark::State& state)
{
    auto table = largeTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            table->locate(QStringLiteral("Word"), QStringLiteral("NO SUCH WORD"), Qt::CaseInsensitive));
}
BENCHMARK(BM_LocateMissingWordIgnoringCase)->Unit(benchmark::kMicrosecond);

// Locating by RowID while ordered by it, as the clean-up deletes marked entries.
void BM_LocateRowIDOrdered(benchmark::State& state)
{
    auto table = largeTable();
    table->setIndexFieldNames(QStringLiteral("RowID"));
    int rowId = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->locate(QStringLiteral("RowID"), rowId));
        rowId = rowId % Rows + 2;
    }
}
BENCHMARK(BM_LocateRowIDOrdered)->Unit(benchmark::kMicrosecond);

} // namespace
