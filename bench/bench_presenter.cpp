// SPDX-License-Identifier: GPL-3.0-or-later
// The presenter's two costs a person notices:
// - from the play window's speakCurrent to the first synthesised sample of a one-word entry,
//   English and Chinese (goal: under 20 ms), with the real espeak engine; the samples are not
//   played, so only the presenter's own path and the synthesis are measured;
// - filtering a 50,000-entry word view by a new word criterion with the picture filter on, as
//   the editor does on every key typed into the word filter box (goal: under 30 ms).
#include "BenchSupport.h"
#include "Clock.h"
#include "EspeakSpeechEngine.h"
#include "QtSoundDevice.h"
#include "TableModel.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "WorkFolders.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// A clock that moves one second at every reading, so the speech guard never drops a request.
class SteppingClock final : public Clock
{
public:
    std::uint32_t tickCount() const override { return m_now += 1000; }

private:
    mutable std::uint32_t m_now = 1000000;
};

// The real espeak engine with the hook on the first sample in place of playing: speak()
// synthesises the whole word, as the engine does before it plays, and notes when the first
// samples came out.
class FirstSampleSpeech final : public SpeechEngine
{
public:
    void speak(const QString& text) override
    {
        seen = false;
        engine.synthesize(text, [this] {
            firstSample = Steady::now();
            seen = true;
        });
        notifyFinished({});
    }
    bool speaking() const override { return false; }
    void stop() override { }
    QList<SpeechVoice> voices() override { return engine.voices(); }
    QString currentVoice() const override { return engine.currentVoice(); }
    void selectVoice(const QString& name) override { engine.selectVoice(name); }

    EspeakSpeechEngine engine;
    Steady::time_point firstSample;
    bool seen = false;
};

// A presenter on its own view, with the given entries, each spoken once so that its voice is
// loaded.
struct Presenter
{
    explicit Presenter(const QStringList& words)
    {
        auto speechEngine = std::make_unique<FirstSampleSpeech>();
        speech = speechEngine.get();
        word = std::make_unique<WordPresenter>(
            list, &view, std::move(speechEngine), std::make_unique<QtSoundDevice>(), ticks);
        DataTable& table = word->wordList().dataSet();
        for (const QString& text : words) {
            table.append();
            table.fieldByName(QStringLiteral("Word")).setAsString(text);
            table.post();
        }
        view.setFocusedRow(0);
        for (int i = 0; i < words.size(); ++i) {
            word->speakCurrent();
            word->next();
        }
    }

    // Times one speakCurrent up to the first sample; negative when nothing was synthesised.
    double secondsToFirstSample()
    {
        const Steady::time_point start = Steady::now();
        word->speakCurrent();
        return speech->seen ? std::chrono::duration<double>(speech->firstSample - start).count() : -1;
    }

    SteppingClock ticks;
    WordList list { createWorkDir() };
    WordView view;
    FirstSampleSpeech* speech = nullptr;
    std::unique_ptr<WordPresenter> word;
};

void report(benchmark::State& state, double seconds)
{
    if (seconds < 0)
        state.SkipWithError("no samples");
    else
        state.SetIterationTime(seconds);
}

// Entry after entry in the same language.
void BM_SpeakCurrentToFirstSample(benchmark::State& state, const char* text)
{
    Presenter p({ QString::fromUtf8(text) });
    for (auto _ : state)
        report(state, p.secondsToFirstSample());
}
BENCHMARK_CAPTURE(BM_SpeakCurrentToFirstSample, English, "cat")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpeakCurrentToFirstSample, Chinese, "海海")->UseManualTime()->Unit(benchmark::kMillisecond);

// A list that mixes the languages: every entry switches the voice.
void BM_SpeakCurrentToFirstSampleMixedList(benchmark::State& state)
{
    Presenter p({ QStringLiteral("cat"), QString::fromUtf8("海海") });
    for (auto _ : state) {
        state.PauseTiming();
        p.word->next();
        state.ResumeTiming();
        report(state, p.secondsToFirstSample());
    }
}
BENCHMARK(BM_SpeakCurrentToFirstSampleMixedList)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int LargeList = 50000;

// A word list like a large real one: English-like and Chinese words, a picture for every
// third entry (its file written directly, the collection told of it).
struct LargeView
{
    LargeView()
    {
        bool created = false;
        data = std::make_unique<WordList>(createWorkDir(&created));
        DataTable& table = data->dataSet();
        {
            ControlsDisabled quiet(table);
            std::uint32_t seed = 12345;
            for (int i = 0; i < LargeList; ++i) {
                const QString text = largeListWord(seed, i);
                table.append();
                table.fieldByName(QStringLiteral("Word")).setAsString(text);
                table.post();
                if (i % 3 == 0) {
                    QFile picture(data->photoFileName());
                    if (picture.open(QIODevice::WriteOnly))
                        picture.write("picture");
                    picture.close();
                    data->noteMediaFile(data->currentRowId(), true);
                }
            }
        }
        view.setWordList(data.get());
        view.setPhotoFilter(1);
    }
    ~LargeView() { view.setWordList(nullptr); }

    std::unique_ptr<WordList> data;
    WordView view;
};

// Criteria as typed letter by letter, then cleared, and one that matches nothing.
const QStringList Typed = { QStringLiteral("b"), QStringLiteral("ba"), QStringLiteral("ban"), QStringLiteral("bane"),
    QString(), QString::fromUtf8("海"), QStringLiteral("xyz"), QString() };

void filterByTypedCriteria(benchmark::State& state, LargeView& large)
{
    int next = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        large.view.setWordFilter(Typed.at(next));
        next = (next + 1) % Typed.size();
        shown += large.view.rowCount();
    }
    state.counters["rows shown"] = benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
}

void BM_FilterLargeViewByWordWithPictureFilter(benchmark::State& state)
{
    LargeView large;
    filterByTypedCriteria(state, large);
}
BENCHMARK(BM_FilterLargeViewByWordWithPictureFilter)->Unit(benchmark::kMillisecond);

// The same with the grid sorted by Word, as the editor often is.
void BM_FilterLargeSortedViewByWordWithPictureFilter(benchmark::State& state)
{
    LargeView large;
    large.view.sort(large.view.tableModel()->fieldColumn(QStringLiteral("Word")), Qt::AscendingOrder);
    filterByTypedCriteria(state, large);
}
BENCHMARK(BM_FilterLargeSortedViewByWordWithPictureFilter)->Unit(benchmark::kMillisecond);

// The picture filter refreshed (chosen again): the working folder is read afresh, for pictures
// put there or removed outside the program (a third of the 50,000 entries have a picture
// file), and every row is filtered again. Goal: under 0.1 s, as a click's answer.
void BM_RefreshPictureFilterRereadsTheFolder(benchmark::State& state)
{
    LargeView large;
    for (auto _ : state) {
        large.view.refreshFilter();
        benchmark::DoNotOptimize(large.view.rowCount());
    }
    if (large.view.rowCount() != (LargeList + 2) / 3)
        state.SkipWithError("wrong rows shown");
}
BENCHMARK(BM_RefreshPictureFilterRereadsTheFolder)->Unit(benchmark::kMillisecond);

} // namespace
