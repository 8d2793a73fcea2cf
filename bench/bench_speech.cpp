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
double secondsToFirstSample(EspeakSpeechEngine& engine, const QString& text)
{
    const Steady::time_point start = Steady::now();
    Steady::time_point first = start;
    bool seen = false;
    engine.synthesize(text, [&] {
        first = Steady::now();
        seen = true;
    });
    AnyRequestMade = true;
    return seen ? std::chrono::duration<double>(first - start).count() : -1;
}

void report(benchmark::State& state, double seconds)
{
    if (seconds < 0)
        state.SkipWithError("no samples");
    else
        state.SetIterationTime(seconds);
}

// The very first request of the program: starts espeak and loads the Mandarin voice and
// its dictionary. Only meaningful as the first benchmark of the run.
void BM_FirstRequestOfTheProgram(benchmark::State& state)
{
    if (AnyRequestMade) {
        state.SkipWithError("run this one first (no filter)");
        return;
    }
    for (auto _ : state) {
        EspeakSpeechEngine engine;
        report(state, secondsToFirstSample(engine, QStringLiteral("海海")));
    }
}
BENCHMARK(BM_FirstRequestOfTheProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Entry after entry in the same language: the voice stays loaded.
void BM_FirstSample(benchmark::State& state, const char* word)
{
    EspeakSpeechEngine engine;
    const QString text = QString::fromUtf8(word);
    engine.synthesize(text);
    for (auto _ : state)
        report(state, secondsToFirstSample(engine, text));
}
BENCHMARK_CAPTURE(BM_FirstSample, English, "cat")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstSample, Chinese, "海海")->UseManualTime()->Unit(benchmark::kMillisecond);

// A list that mixes languages: every request switches the voice.
void BM_FirstSampleSwitchingLanguage(benchmark::State& state, const char* word, const char* before)
{
    EspeakSpeechEngine engine;
    const QString text = QString::fromUtf8(word);
    const QString other = QString::fromUtf8(before);
    engine.synthesize(text);
    for (auto _ : state) {
        state.PauseTiming();
        engine.synthesize(other);
        state.ResumeTiming();
        report(state, secondsToFirstSample(engine, text));
    }
}
BENCHMARK_CAPTURE(BM_FirstSampleSwitchingLanguage, English, "cat", "海海")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstSampleSwitchingLanguage, Chinese, "海海", "cat")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The whole word, for comparison: what a speak request costs before playing starts.
void BM_WholeWord(benchmark::State& state, const char* word)
{
    EspeakSpeechEngine engine;
    const QString text = QString::fromUtf8(word);
    engine.synthesize(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.synthesize(text));
}
BENCHMARK_CAPTURE(BM_WholeWord, English, "cat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeWord, Chinese, "海海")->Unit(benchmark::kMillisecond);

} // namespace
