// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's two costs an adult notices with a large list (50,000 entries, a small picture
// on every tenth):
// - typing one character into the word filter box until the grid has repainted (goal: under
//   30 ms), as a sequence of keys typed and erased again, with the grid in the table's order
//   and sorted by the word;
// - saving the list from the editor's save action with the progress dialog on screen.
// The editor runs offscreen with the real presenter, speech engine and sound device.
#include "BenchSupport.h"
#include "Clock.h"
#include "EditorControls.h"
#include "EditorGrid.h"
#include "EditorWindow.h"
#include "EspeakSpeechEngine.h"
#include "QtProgressRunner.h"
#include "QtSoundDevice.h"
#include "TableModel.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "WorkFolders.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int LargeList = 50000;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The median, 95th percentile and maximum of ms as counters named prefix + "p50_ms" etc.
void percentiles(benchmark::State& state, std::vector<double> ms, const std::string& prefix)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "p50_ms"] = ms[ms.size() / 2];
    state.counters[prefix + "p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters[prefix + "max_ms"] = ms.back();
}

QByteArray smallJpeg()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

// The editor as the play window makes it, shown, on a large list under a file name.
struct LargeEditor
{
    LargeEditor()
        : progress(nullptr, 0)
    {
        editor = std::make_unique<EditorWindow>(EditorServices { nullptr, nullptr, nullptr, nullptr, &progress });
        progress.setParent(editor.get());
        list = std::make_unique<WordList>(createWorkDir());
        word = std::make_unique<WordPresenter>(
            *list, std::make_unique<EspeakSpeechEngine>(), std::make_unique<QtSoundDevice>(), SystemClock::instance());
        editor->setWordPresenter(word.get());
        fileName = benchHome() + QStringLiteral("large.tlo");
        QFile::remove(fileName);
        editor->openWordFile(fileName);

        const QString categories[] = { QStringLiteral("animal"), QStringLiteral("fruit"), QStringLiteral("toy") };
        const QByteArray picture = smallJpeg();
        WordList& data = word->wordList();
        DataTable& table = data.dataSet();
        {
            ControlsDisabled quiet(table);
            std::uint32_t seed = 12345;
            for (int i = 0; i < LargeList; ++i) {
                const QString text = largeListWord(seed, i);
                table.append();
                table.fieldByName(QStringLiteral("Word")).setAsString(text);
                table.fieldByName(QStringLiteral("Category")).setAsString(categories[i % 3]);
                table.post();
                if (i % 10 == 0) {
                    QFile file(data.photoFileName());
                    if (file.open(QIODevice::WriteOnly))
                        file.write(picture);
                    file.close();
                    data.noteMediaFile(data.currentRowId(), true);
                }
            }
        }
        editor->resize(900, 700);
        editor->show();
        QCoreApplication::processEvents();
        box = editor->findChild<QLineEdit*>(QStringLiteral("wordFilterEdit"));
        grid = editor->findChild<EditorGrid*>(QStringLiteral("entryGrid"));
        save = editor->findChild<QPushButton*>(QStringLiteral("saveButton"));
    }

    ~LargeEditor()
    {
        word.reset();
        editor.reset();
    }

    // One key as the keyboard delivers it to the focused filter box, then everything the
    // window does about it, up to the repainted grid. Gives the wall time; cpuMs gets the
    // processor time of this thread, which other work on a busy machine does not inflate.
    double typeKey(int key, const QString& text, double& cpuMs)
    {
        const double cpuStart = threadCpuMs();
        const Steady::time_point start = Steady::now();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &release);
        QCoreApplication::processEvents(); // the queued repaints of the grid and the labels
        cpuMs = threadCpuMs() - cpuStart;
        return secondsSince(start);
    }

    QtProgressRunner progress;
    std::unique_ptr<EditorWindow> editor;
    std::unique_ptr<WordList> list;
    std::unique_ptr<WordPresenter> word;
    QString fileName;
    QLineEdit* box = nullptr;
    EditorGrid* grid = nullptr;
    QPushButton* save = nullptr;
};

// Made by the first benchmark that needs it, freed before the application object goes.
std::unique_ptr<LargeEditor> TheLargeEditor;

LargeEditor& large()
{
    if (!TheLargeEditor)
        TheLargeEditor = std::make_unique<LargeEditor>();
    return *TheLargeEditor;
}

// The keys typed and erased: "b", "a", "n", "e" and four backspaces, then a Chinese word.
struct Key
{
    int key;
    const char* text;
};
const Key Keys[] = { { Qt::Key_B, "b" }, { Qt::Key_A, "a" }, { Qt::Key_N, "n" }, { Qt::Key_E, "e" },
    { Qt::Key_Backspace, "" }, { Qt::Key_Backspace, "" }, { Qt::Key_Backspace, "" }, { Qt::Key_Backspace, "" },
    { Qt::Key_unknown, "海" }, { Qt::Key_Backspace, "" } };

void typeIntoTheFilter(benchmark::State& state, bool sorted)
{
    LargeEditor& e = large();
    const int wordColumn = e.word->view()->tableModel()->fieldColumn(QStringLiteral("Word"));
    e.grid->sortByColumn(sorted ? wordColumn : -1, Qt::AscendingOrder);
    e.box->setFocus();
    e.box->clear();
    QCoreApplication::processEvents();
    std::vector<double> ms;
    std::vector<double> cpuMs;
    qint64 shown = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const Key& key = Keys[next];
        next = (next + 1) % std::size(Keys);
        double cpu = 0;
        const double seconds = e.typeKey(key.key, QString::fromUtf8(key.text), cpu);
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        cpuMs.push_back(cpu);
        shown += e.word->view()->rowCount();
    }
    percentiles(state, ms, {});
    percentiles(state, cpuMs, "cpu_");
    state.counters["rows shown"] = benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
    e.box->clear();
    e.grid->sortByColumn(-1, Qt::AscendingOrder);
    QCoreApplication::processEvents();
}

void BM_TypeOneCharacterIntoTheWordFilter(benchmark::State& state)
{
    typeIntoTheFilter(state, false);
}
BENCHMARK(BM_TypeOneCharacterIntoTheWordFilter)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TypeOneCharacterIntoTheWordFilterSorted(benchmark::State& state)
{
    typeIntoTheFilter(state, true);
}
BENCHMARK(BM_TypeOneCharacterIntoTheWordFilterSorted)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The save action on a changed list: the state files, the list file, the archive with its
// backup copy, under the busy progress dialog.
void BM_SaveFromTheEditorWithProgress(benchmark::State& state)
{
    LargeEditor& e = large();
    WordList& data = e.word->wordList();
    for (auto _ : state) {
        data.setModified(true);
        // The save button comes on with the editor's next look at the list, as the adult sees.
        while (!e.save->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const Steady::time_point start = Steady::now();
        e.save->click();
        state.SetIterationTime(secondsSince(start));
        if (data.modified())
            state.SkipWithError("the list was not saved");
    }
    state.counters["archive_MB"] = static_cast<double>(QFileInfo(e.fileName).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveFromTheEditorWithProgress)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor's windows go before the application object does.
const BenchSteps Steps({}, {}, [] { TheLargeEditor.reset(); });

} // namespace
