// SPDX-License-Identifier: GPL-3.0-or-later
// The learning record: a mark given in play (the entry's status set and one line appended to
// the record; goal: under 1 ms, far below a save of the list, which a mark never causes), a
// save of the same list for comparison, and reading a record of 100,000 marks, some years of
// play, as every opening of the list does (goal: under 100 ms), with the chart's figures over
// it.
#include "BenchSupport.h"
#include "uLearningRecord.h"
#include "uWordData.h"
#include "uWorkFolders.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A list of Count entries.
std::unique_ptr<TWordData> NewList(int Count)
{
    auto Data = std::make_unique<TWordData>(CreateWorkDir());
    TDataTable& Table = Data->DataSet();
    TControlsDisabled Quiet(Table);
    for (int I = 0; I < Count; ++I) {
        Table.Append();
        Table.FieldByName(QStringLiteral("Word")).SetAsString(QStringLiteral("word %1").arg(I));
        Table.Post();
    }
    Table.First();
    return Data;
}

void BM_MarkInPlay(benchmark::State& State)
{
    auto Data = NewList(5000);
    bool Read = false;
    for (auto _ : State) {
        if ((Read = !Read))
            Data->MarkWordRead();
        else
            Data->MarkPicFailed();
    }
    if (Data->Record().Marks().size() != size_t(State.iterations()) || Data->Record().HasPending())
        State.SkipWithError("marks missing from the record");
}
BENCHMARK(BM_MarkInPlay)->Unit(benchmark::kMicrosecond);

void BM_SaveList(benchmark::State& State)
{
    auto Data = NewList(5000);
    const QString Name = BenchHome() + QStringLiteral("Marks.tlo");
    for (auto _ : State) {
        Data->MarkWordRead();
        Data->SaveToFile(Name);
    }
}
BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond);

// A record of Count marks over 5,000 entries and two years.
QString WriteRecord(int Count)
{
    const QString Dir = CreateWorkDir();
    QByteArray Text;
    const QDateTime Start(QDate(2025, 1, 1), QTime(17, 0), Qt::OffsetFromUTC, 3600);
    for (int I = 0; I < Count; ++I) {
        Text
            += TLearningRecord::FormatLine({ Start.addSecs(qint64(I) * 630), 2 + (I * 7919) % 5000, TMarkCode(I % 4) });
    }
    QFile File(Dir + TLearningRecord::FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
        return {};
    return Dir;
}

void BM_LoadRecord(benchmark::State& State)
{
    const int Count = int(State.range(0));
    const QString Dir = WriteRecord(Count);
    for (auto _ : State) {
        TLearningRecord Record(Dir);
        Record.Load();
        if (Record.Marks().size() != size_t(Count))
            State.SkipWithError("marks missing");
    }
}
BENCHMARK(BM_LoadRecord)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MarksPerDay(benchmark::State& State)
{
    const int Count = int(State.range(0));
    TLearningRecord Record(WriteRecord(Count));
    Record.Load();
    const QDate Last(2026, 12, 31);
    for (auto _ : State) {
        const auto Days = TLearningRecord::MarksPerDay(
            Record.Marks(), Last.addDays(-27), Last, [](qint32 RowID) { return RowID % 2 == 0; });
        benchmark::DoNotOptimize(Days.data());
    }
}
BENCHMARK(BM_MarksPerDay)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
