// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of text-to-speech for a one-word entry: from the speak request to the first
// synthesised sample, in English and in Chinese (goal: under 20 ms). The request includes
// choosing and, where the voice changes, loading the voice; playing is not measured.
#include "BenchSupport.h"
#include "EspeakSpeechEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

bool AnyRequestMade = false;

// Times one request; the iteration time is the time to the first sample.
double SecondsToFirstSample(EspeakSpeechEngine& Engine, const QString& Text)
{
    const Steady::time_point Start = Steady::now();
    Steady::time_point First = Start;
    bool Seen = false;
    Engine.Synthesize(Text, [&] {
        First = Steady::now();
        Seen = true;
    });
    AnyRequestMade = true;
    return Seen ? std::chrono::duration<double>(First - Start).count() : -1;
}

void Report(benchmark::State& State, double Seconds)
{
    if (Seconds < 0)
        State.SkipWithError("no samples");
    else
        State.SetIterationTime(Seconds);
}

// The very first request of the program: starts espeak and loads the Mandarin voice and
// its dictionary. Only meaningful as the first benchmark of the run.
void BM_FirstRequestOfTheProgram(benchmark::State& State)
{
    if (AnyRequestMade) {
        State.SkipWithError("run this one first (no filter)");
        return;
    }
    for (auto _ : State) {
        EspeakSpeechEngine Engine;
        Report(State, SecondsToFirstSample(Engine, QStringLiteral("海海")));
    }
}
BENCHMARK(BM_FirstRequestOfTheProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Entry after entry in the same language: the voice stays loaded.
void BM_FirstSample(benchmark::State& State, const char* Word)
{
    EspeakSpeechEngine Engine;
    const QString Text = QString::fromUtf8(Word);
    Engine.Synthesize(Text);
    for (auto _ : State)
        Report(State, SecondsToFirstSample(Engine, Text));
}
BENCHMARK_CAPTURE(BM_FirstSample, English, "cat")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstSample, Chinese, "海海")->UseManualTime()->Unit(benchmark::kMillisecond);

// A list that mixes languages: every request switches the voice.
void BM_FirstSampleSwitchingLanguage(benchmark::State& State, const char* Word, const char* Before)
{
    EspeakSpeechEngine Engine;
    const QString Text = QString::fromUtf8(Word);
    const QString Other = QString::fromUtf8(Before);
    Engine.Synthesize(Text);
    for (auto _ : State) {
        State.PauseTiming();
        Engine.Synthesize(Other);
        State.ResumeTiming();
        Report(State, SecondsToFirstSample(Engine, Text));
    }
}
BENCHMARK_CAPTURE(BM_FirstSampleSwitchingLanguage, English, "cat", "海海")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstSampleSwitchingLanguage, Chinese, "海海", "cat")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The whole word, for comparison: what a speak request costs before playing starts.
void BM_WholeWord(benchmark::State& State, const char* Word)
{
    EspeakSpeechEngine Engine;
    const QString Text = QString::fromUtf8(Word);
    Engine.Synthesize(Text);
    for (auto _ : State)
        benchmark::DoNotOptimize(Engine.Synthesize(Text));
}
BENCHMARK_CAPTURE(BM_WholeWord, English, "cat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeWord, Chinese, "海海")->Unit(benchmark::kMillisecond);

} // namespace
