// SPDX-License-Identifier: GPL-3.0-or-later
// The learning record: a mark given in play (the entry's status set and one line appended to
// the record; goal: under 1 ms, far below a save of the list, which a mark never causes), a
// save of the same list for comparison, and reading a record of 100,000 marks, some years of
// play, as every opening of the list does (goal: under 100 ms), with the chart's figures over
// it.
#include "BenchSupport.h"
#include "LearningRecord.h"
#include "WordList.h"
#include "WorkFolders.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A list of count entries.
std::unique_ptr<WordList> newList(int count)
{
    auto data = std::make_unique<WordList>(createWorkDir());
    DataTable& table = data->dataSet();
    ControlsDisabled quiet(table);
    for (int i = 0; i < count; ++i) {
        table.append();
        table.fieldByName(QStringLiteral("Word")).setAsString(QStringLiteral("word %1").arg(i));
        table.post();
    }
    table.first();
    return data;
}

void BM_MarkInPlay(benchmark::State& state)
{
    auto data = newList(5000);
    bool read = false;
    for (auto _ : state) {
        if ((read = !read))
            data->markWordRead();
        else
            data->markPicFailed();
    }
    if (data->record().marks().size() != size_t(state.iterations()) || data->record().hasPending())
        state.SkipWithError("marks missing from the record");
}
BENCHMARK(BM_MarkInPlay)->Unit(benchmark::kMicrosecond);

void BM_SaveList(benchmark::State& state)
{
    auto data = newList(5000);
    const QString name = benchHome() + QStringLiteral("Marks.tlo");
    for (auto _ : state) {
        data->markWordRead();
        data->saveToFile(name);
    }
}
BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond);

// A record of count marks over 5,000 entries and two years.
QString writeRecord(int count)
{
    const QString dir = createWorkDir();
    QByteArray text;
    const QDateTime start(QDate(2025, 1, 1), QTime(17, 0), Qt::OffsetFromUTC, 3600);
    for (int i = 0; i < count; ++i) {
        text += LearningRecord::formatLine({ start.addSecs(qint64(i) * 630), 2 + (i * 7919) % 5000, MarkCode(i % 4) });
    }
    QFile file(dir + LearningRecord::FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return dir;
}

void BM_LoadRecord(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString dir = writeRecord(count);
    for (auto _ : state) {
        LearningRecord record(dir);
        record.load();
        if (record.marks().size() != size_t(count))
            state.SkipWithError("marks missing");
    }
}
BENCHMARK(BM_LoadRecord)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MarksPerDay(benchmark::State& state)
{
    const int count = int(state.range(0));
    LearningRecord record(writeRecord(count));
    record.load();
    const QDate last(2026, 12, 31);
    for (auto _ : state) {
        const auto days = LearningRecord::marksPerDay(
            record.marks(), last.addDays(-27), last, [](qint32 rowId) { return rowId % 2 == 0; });
        benchmark::DoNotOptimize(days.data());
    }
}
BENCHMARK(BM_MarksPerDay)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
