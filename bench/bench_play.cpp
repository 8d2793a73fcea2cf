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
#include "SoundDevice.h"
#include "SpeechEngine.h"
#include "uFrmTumbalo.h"
#include "uMWord.h"
#include "uPictureBox.h"
#include "uWordData.h"
#include "uWordView.h"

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
    void Speak(const QString&) override { }
    bool Speaking() const override { return false; }
    void Stop() override { }
    QList<SpeechVoice> Voices() override { return {}; }
    QString CurrentVoice() const override { return {}; }
    void SelectVoice(const QString&) override { }
};

class SilentSound final : public SoundDevice
{
public:
    QString FileName() const override { return FName; }
    void SetFileName(const QString& Name) override { FName = Name; }
    void Open() override { }
    void Play() override { }
    void StartRecording() override { }
    void Stop() override { }
    void Save(const QString&) override { }
    void Close() override { }

private:
    QString FName;
};

class SteppedClock final : public Clock
{
public:
    std::uint32_t TickCount() const override { return Now; }
    std::uint32_t Now = 1000000;
};

std::unique_ptr<TFrmTumbalo> MakeWindow(SteppedClock& Clock)
{
    TPlayServices Services;
    Services.TickClock = &Clock;
    Services.Speech = std::make_unique<SilentSpeech>();
    Services.Sound = std::make_unique<SilentSound>();
    return std::make_unique<TFrmTumbalo>(std::move(Services));
}

// A 2-megapixel picture (1632 x 1224) with gradients and shapes, so that it compresses like a
// photograph rather than like a flat colour.
QImage Photo(int Seed)
{
    QImage Image(1632, 1224, QImage::Format_RGB32);
    QPainter Painter(&Image);
    QLinearGradient Sky(0, 0, 1632, 1224);
    Sky.setColorAt(0, QColor::fromHsv((Seed * 37) % 360, 120, 250));
    Sky.setColorAt(1, QColor::fromHsv((Seed * 37 + 150) % 360, 200, 120));
    Painter.fillRect(Image.rect(), Sky);
    Painter.setRenderHint(QPainter::Antialiasing);
    for (int I = 0; I < 60; ++I) {
        Painter.setBrush(QColor::fromHsv((Seed * 11 + I * 23) % 360, 180, 200, 160));
        Painter.setPen(QPen(Qt::black, 3));
        Painter.drawEllipse(QPoint((I * 97 + Seed * 13) % 1632, (I * 61 + Seed * 7) % 1224), 40 + I % 90, 30 + I % 70);
    }
    for (int Y = 0; Y < Image.height(); Y += 3) {
        QRgb* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = (Y * 7) % 5; X < Image.width(); X += 5)
            Line[X] ^= 0x00101010u * std::uint32_t((X * Y + Seed) % 7);
    }
    return Image;
}

// Peak resident memory of this process since the last reset, in MB.
double PeakResidentMB()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& Line : Status.readAll().split('\n')) {
        if (Line.startsWith("VmHWM:"))
            return Line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Starts the peak resident memory anew from what is resident now, after the heap has given
// back what the fixtures freed.
void ResetPeakResident()
{
    malloc_trim(0);
    QFile ClearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (ClearRefs.open(QIODevice::WriteOnly))
        ClearRefs.write("5");
}

void AddEntries(TFrmTumbalo& Window, int Count, bool Pictures)
{
    TWordData& Data = Window.Word().WordData();
    TDataTable& Table = Data.DataSet();
    for (int I = 0; I < Count; ++I) {
        Table.Append();
        Table.FieldByName("Word").SetAsString(QStringLiteral("word %1").arg(I));
        Table.FieldByName("BackColor").SetAsInteger(0x00102030 * (I % 8));
        Table.Post();
        if (Pictures)
            Data.StorePhoto(Photo(I));
    }
    Table.First();
}

void Percentiles(benchmark::State& State, std::vector<double> Ms, const std::string& Prefix = {})
{
    if (Ms.empty())
        return;
    std::sort(Ms.begin(), Ms.end());
    const auto At = [&](double Fraction) { return Ms[std::min(Ms.size() - 1, std::size_t(Fraction * Ms.size()))]; };
    State.counters[Prefix + "median_ms"] = At(0.5);
    State.counters[Prefix + "p99_ms"] = At(0.99);
    State.counters[Prefix + "max_ms"] = Ms.back();
}

// The processor time this thread has used, in milliseconds: the work itself, without the
// time the thread waited for a core (the machine may be busy with other work).
double ThreadCpuMs()
{
    timespec Now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return Now.tv_sec * 1e3 + Now.tv_nsec / 1e6;
}

// Entries whose pictures are the 12-megapixel photos Photos, one each, in turn.
void AddPhoneEntries(TFrmTumbalo& Window, int Count, const QList<QByteArray>& Photos)
{
    TWordData& Data = Window.Word().WordData();
    TDataTable& Table = Data.DataSet();
    for (int I = 0; I < Count; ++I) {
        Table.Append();
        Table.FieldByName("Word").SetAsString(QStringLiteral("word %1").arg(I));
        Table.FieldByName("BackColor").SetAsInteger(0x00102030 * (I % 8));
        Table.Post();
        QFile File(Data.PhotoFileName());
        if (File.open(QIODevice::WriteOnly))
            File.write(Photos.at(I % Photos.size()));
        File.close();
        Data.NoteMediaFile(Data.CurrentRowID(), true);
    }
    Table.First();
}

// 1,000 keys over 20 entries with 2-megapixel pictures in a window of 1280 x 800, or with
// 12-megapixel photos in a window of 3840 x 2160.
void KeyToRepaint(benchmark::State& State, bool Ahead, bool Phone = false)
{
    SteppedClock Clock;
    auto Window = MakeWindow(Clock);
    if (Phone) {
        // The photos' bytes go before memory is measured.
        QList<QByteArray> Photos;
        for (int I = 0; I < 8; ++I)
            Photos.append(PhoneJpeg(I, I % 2 == 1));
        Window->resize(3840, 2160);
        Window->show();
        AddPhoneEntries(*Window, 40, Photos);
    } else {
        Window->resize(1280, 800);
        Window->show();
        AddEntries(*Window, 20, true);
    }
    QCoreApplication::processEvents();
    ResetPeakResident();
    Window->ShowWord();
    std::vector<double> Ms;
    std::vector<double> CpuMs;
    int Misses = 0;
    for (auto _ : State) {
        for (int Key = 0; Key < 1000; ++Key) {
            Clock.Now += 150;
            if (Ahead) {
                // The child's next key comes no sooner than the guard allows; meanwhile the
                // next picture is decoded.
                QElapsedTimer Waited;
                Waited.start();
                while (Window->PictureCache()->IsBusy() && Waited.elapsed() < 2000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QCoreApplication::processEvents();
            } else {
                while (Window->PictureCache()->IsBusy())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QCoreApplication::processEvents();
                Window->PictureCache()->Clear();
            }
            {
                // Whether the entry the key will show has its picture ready.
                TWordView* View = Window->WordView();
                const qint32 Next = View->RowIDAt((View->FocusedRow() + 1) % View->rowCount());
                QImage Original;
                QImage Scaled;
                if (!Window->PictureCache()->Find(
                        Window->Word().WordData().PhotoFileNameOf(Next), Window->Picture()->size(), Original, Scaled))
                    ++Misses;
            }
            const double CpuStart = ThreadCpuMs();
            const auto Start = Steady::now();
            QKeyEvent Press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(Window.get(), &Press); // ShowWord repaints before it returns
            const auto End = Steady::now();
            Ms.push_back(std::chrono::duration<double, std::milli>(End - Start).count());
            CpuMs.push_back(ThreadCpuMs() - CpuStart);
        }
        State.SetIterationTime(0.001 * std::accumulate(Ms.end() - 1000, Ms.end(), 0.0) / 1000);
    }
    Percentiles(State, Ms);
    Percentiles(State, CpuMs, "cpu_");
    State.counters["not_ready"] = Misses;
    State.counters["peak_MB"] = PeakResidentMB();
    State.counters["window"] = Window->width();
}

void BM_KeyToRepaint_4K_12MegapixelPhotos(benchmark::State& State)
{
    KeyToRepaint(State, true, true);
}
BENCHMARK(BM_KeyToRepaint_4K_12MegapixelPhotos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeyToRepaint_PictureDecodedAhead(benchmark::State& State)
{
    KeyToRepaint(State, true);
}
BENCHMARK(BM_KeyToRepaint_PictureDecodedAhead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeyToRepaint_Cold(benchmark::State& State)
{
    KeyToRepaint(State, false);
}
BENCHMARK(BM_KeyToRepaint_Cold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The start file: 5,000 entries, the first with a 2-megapixel picture.
QString StartList()
{
    static const QString Name = [] {
        const QString File = BenchHome() + QStringLiteral("Start5000.tlo");
        SteppedClock Clock;
        auto Window = MakeWindow(Clock);
        AddEntries(*Window, 1, true);
        AddEntries(*Window, 4999, false);
        Window->Word().WordData().SaveToFile(File);
        return File;
    }();
    return Name;
}

// A paint of the window's label that shows Text: the first frame of the list.
struct TFirstFrame : QObject
{
    QLabel* Label = nullptr;
    QString Text;
    Steady::time_point At {};
    bool Seen = false;

    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (!Seen && Event->type() == QEvent::Paint && Label->text() == Text) {
            At = Steady::now();
            Seen = true;
        }
        return false;
    }
};

void BM_StartUpToFirstFrame_5000Entries(benchmark::State& State)
{
    const QString List = StartList();
    std::vector<double> Ms;
    for (auto _ : State) {
        SteppedClock Clock;
        TFirstFrame Frame;
        Frame.Text = QStringLiteral("word 0");
        const auto Start = Steady::now();
        auto Window = MakeWindow(Clock);
        Frame.Label = Window->Label();
        Window->Label()->installEventFilter(&Frame);
        Window->resize(1280, 800);
        Window->show();
        Window->LoadStartFile(List);
        while (!Frame.Seen)
            QCoreApplication::processEvents();
        const double Seconds = std::chrono::duration<double>(Frame.At - Start).count();
        State.SetIterationTime(Seconds);
        Ms.push_back(Seconds * 1000);
        Window->Label()->removeEventFilter(&Frame);
        Window.reset();
    }
    Percentiles(State, Ms);
}
BENCHMARK(BM_StartUpToFirstFrame_5000Entries)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
