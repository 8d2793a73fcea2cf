// SPDX-License-Identifier: GPL-3.0-or-later
// The play window's speed, offscreen:
//
// - key to repainted window: from a key event to the window painted with the next entry, each
//   entry with a 2-megapixel JPEG picture, over 1,000 keys (goal: 99th percentile under 8 ms;
//   a frame at 60 Hz lasts 16.7 ms). Between two keys the next picture is decoded ahead, as
//   it is while a child's keys are at least 100 ms apart; the "cold" variant forgets every
//   decoded picture first, so each key decodes its picture.
// - the same at 3840 x 2160 with 12-megapixel JPEG photos (4000 x 3000, every other one turned
//   by its EXIF orientation), decoded ahead at the size shown: key to repainted window, 99th
//   percentile under 8 ms over 1,000 keys, and the peak resident memory while playing (goal:
//   under 80 MB, whatever the number and size of the photos);
// - start-up to the first painted frame: from making the play window to the first frame that
//   shows the first entry of a 5,000-entry list opened as the start file (goal: under 0.5 s).
//
// Speech and sound are silent stand-ins, and the key guard's clock moves 150 ms per key.
#include "BenchPhotos.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "ListWindows.h"
#include "PictureBox.h"
#include "PlayWindow.h"
#include "SoundDevice.h"
#include "SpeechEngine.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

class SilentSpeech final : public SpeechEngine
{
public:
    void speak(const QString&) override { }
    bool speaking() const override { return false; }
    void stop() override { }
    QList<SpeechVoice> voices() override { return {}; }
    QString currentVoice() const override { return {}; }
    void selectVoice(const QString&) override { }
};

class SilentSound final : public SoundDevice
{
public:
    QString fileName() const override { return m_name; }
    void setFileName(const QString& name) override { m_name = name; }
    void open() override { }
    void play() override { }
    void startRecording() override { }
    void stop() override { }
    void save(const QString&) override { }
    void close() override { }

private:
    QString m_name;
};

class SteppedClock final : public Clock
{
public:
    std::uint32_t tickCount() const override { return now; }
    std::uint32_t now = 1000000;
};

std::unique_ptr<ListWindows> makeWindows(SteppedClock& clock)
{
    PlayServices services;
    services.tickClock = &clock;
    services.speech = std::make_unique<SilentSpeech>();
    services.sound = std::make_unique<SilentSound>();
    return std::make_unique<ListWindows>(std::move(services));
}

// A 2-megapixel picture (1632 x 1224) with gradients and shapes, so that it compresses like a
// photograph rather than like a flat colour.
QImage photo(int seed)
{
    QImage image(1632, 1224, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 1632, 1224);
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((seed * 37 + 150) % 360, 200, 120));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv((seed * 11 + i * 23) % 360, 180, 200, 160));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(QPoint((i * 97 + seed * 13) % 1632, (i * 61 + seed * 7) % 1224), 40 + i % 90, 30 + i % 70);
    }
    for (int y = 0; y < image.height(); y += 3) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = (y * 7) % 5; x < image.width(); x += 5)
            line[x] ^= 0x00101010u * std::uint32_t((x * y + seed) % 7);
    }
    return image;
}

// Peak resident memory of this process since the last reset, in MB.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Starts the peak resident memory anew from what is resident now, after the heap has given
// back what the fixtures freed.
void resetPeakResident()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// Appends entry i: "word i" on one of eight background colours.
void appendEntry(DataTable& table, int i)
{
    table.append();
    table.fieldByName("Word").setAsString(QStringLiteral("word %1").arg(i));
    table.fieldByName("BackColor").setAsInteger(0x00102030 * (i % 8));
    table.post();
}

void addEntries(PlayWindow& window, int count, bool pictures)
{
    WordList& data = window.presenter().wordList();
    DataTable& table = data.dataSet();
    for (int i = 0; i < count; ++i) {
        appendEntry(table, i);
        if (pictures)
            data.storePhoto(photo(i));
    }
    table.first();
}

void percentiles(benchmark::State& state, std::vector<double> ms, const std::string& prefix = {})
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double fraction) { return ms[std::min(ms.size() - 1, std::size_t(fraction * ms.size()))]; };
    state.counters[prefix + "median_ms"] = at(0.5);
    state.counters[prefix + "p99_ms"] = at(0.99);
    state.counters[prefix + "max_ms"] = ms.back();
}

// The processor time this thread has used, in milliseconds: the work itself, without the
// time the thread waited for a core (the machine may be busy with other work).
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Entries whose pictures are the 12-megapixel photos given, one each, in turn.
void addPhoneEntries(PlayWindow& window, int count, const QList<QByteArray>& photos)
{
    WordList& data = window.presenter().wordList();
    DataTable& table = data.dataSet();
    for (int i = 0; i < count; ++i) {
        appendEntry(table, i);
        QFile file(data.photoFileName());
        if (file.open(QIODevice::WriteOnly))
            file.write(photos.at(i % photos.size()));
        file.close();
        data.noteMediaFile(data.currentRowId(), true);
    }
    table.first();
}

// 1,000 keys over 20 entries with 2-megapixel pictures in a window of 1280 x 800, or with
// 12-megapixel photos in a window of 3840 x 2160.
void keyToRepaint(benchmark::State& state, bool ahead, bool phone = false)
{
    SteppedClock clock;
    auto windows = makeWindows(clock);
    PlayWindow* window = &windows->playWindow();
    if (phone) {
        // The photos' bytes go before memory is measured.
        QList<QByteArray> photos;
        for (int i = 0; i < 8; ++i)
            photos.append(phoneJpeg(i, i % 2 == 1));
        window->resize(3840, 2160);
        window->show();
        addPhoneEntries(*window, 40, photos);
    } else {
        window->resize(1280, 800);
        window->show();
        addEntries(*window, 20, true);
    }
    QCoreApplication::processEvents();
    resetPeakResident();
    window->showCurrentEntry();
    std::vector<double> ms;
    std::vector<double> cpuMs;
    int misses = 0;
    for (auto _ : state) {
        for (int key = 0; key < 1000; ++key) {
            clock.now += 150;
            if (ahead) {
                // The child's next key comes no sooner than the guard allows; meanwhile the
                // next picture is decoded.
                QElapsedTimer waited;
                waited.start();
                while (window->pictureCache()->isBusy() && waited.elapsed() < 2000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QCoreApplication::processEvents();
            } else {
                while (window->pictureCache()->isBusy())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QCoreApplication::processEvents();
                window->pictureCache()->clear();
            }
            {
                // Whether the entry the key will show has its picture ready.
                WordView* view = window->wordView();
                const qint32 next = view->rowIdAt((view->focusedRow() + 1) % view->rowCount());
                QImage original;
                QImage scaled;
                if (!window->pictureCache()->find(window->presenter().wordList().photoFileNameOf(next),
                        window->picture()->size(), original, scaled))
                    ++misses;
            }
            const double cpuStart = threadCpuMs();
            const auto start = Steady::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(window, &press); // showCurrentEntry repaints before it returns
            const auto end = Steady::now();
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            cpuMs.push_back(threadCpuMs() - cpuStart);
        }
        state.SetIterationTime(0.001 * std::accumulate(ms.end() - 1000, ms.end(), 0.0) / 1000);
    }
    percentiles(state, ms);
    percentiles(state, cpuMs, "cpu_");
    state.counters["not_ready"] = misses;
    state.counters["peak_MB"] = peakResidentMb();
    state.counters["window"] = window->width();
}

void BM_KeyToRepaint_4K_12MegapixelPhotos(benchmark::State& state)
{
    keyToRepaint(state, true, true);
}
BENCHMARK(BM_KeyToRepaint_4K_12MegapixelPhotos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeyToRepaint_PictureDecodedAhead(benchmark::State& state)
{
    keyToRepaint(state, true);
}
BENCHMARK(BM_KeyToRepaint_PictureDecodedAhead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeyToRepaint_Cold(benchmark::State& state)
{
    keyToRepaint(state, false);
}
BENCHMARK(BM_KeyToRepaint_Cold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The start file: 5,000 entries, the first with a 2-megapixel picture.
QString startList()
{
    static const QString Name = [] {
        const QString file = benchHome() + QStringLiteral("Start5000.tlo");
        SteppedClock clock;
        auto windows = makeWindows(clock);
        PlayWindow* window = &windows->playWindow();
        addEntries(*window, 1, true);
        addEntries(*window, 4999, false);
        window->presenter().wordList().saveToFile(file);
        return file;
    }();
    return Name;
}

// A paint of the window's label that shows Text: the first frame of the list.
struct FirstFrame : QObject
{
    QLabel* label = nullptr;
    QString text;
    Steady::time_point at {};
    bool seen = false;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!seen && event->type() == QEvent::Paint && label->text() == text) {
            at = Steady::now();
            seen = true;
        }
        return false;
    }
};

void BM_StartUpToFirstFrame_5000Entries(benchmark::State& state)
{
    const QString list = startList();
    std::vector<double> ms;
    for (auto _ : state) {
        SteppedClock clock;
        FirstFrame frame;
        frame.text = QStringLiteral("word 0");
        const auto start = Steady::now();
        auto windows = makeWindows(clock);
        PlayWindow* window = &windows->playWindow();
        frame.label = window->label();
        window->label()->installEventFilter(&frame);
        window->resize(1280, 800);
        window->show();
        window->loadStartFile(list);
        while (!frame.seen)
            QCoreApplication::processEvents();
        const double seconds = std::chrono::duration<double>(frame.at - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        window->label()->removeEventFilter(&frame);
        windows.reset();
    }
    percentiles(state, ms);
}
BENCHMARK(BM_StartUpToFirstFrame_5000Entries)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
