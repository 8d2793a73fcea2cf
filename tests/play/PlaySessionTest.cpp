// SPDX-License-Identifier: GPL-3.0-or-later
// A whole play session on the real speech engine and sound device, heard through the sound
// server's monitor: a word every two seconds for more than thirty words, with recorded clips
// in between, as a child plays. Every utterance must sound as the first one did: the same
// length, the same pitch, no clipping, nothing dropped or run together. Skipped without a
// sound server.
#include "AudioProbe.h"
#include "Clock.h"
#include "EspeakSpeechEngine.h"
#include "FakeServices.h"
#include "QtSoundDevice.h"
#include "TestHome.h"
#include "uDataTable.h"
#include "uFrmTumbalo.h"
#include "uINIFileForEXE.h"
#include "uMWord.h"
#include "uWordData.h"
#include "uWordView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace AudioProbe;

// One sound heard on the monitor: where it starts, how long it lasts, how high it is.
struct THeard
{
    double Start = 0; // seconds into the capture
    double Length = 0; // seconds
    double Crossings = 0; // zero crossings per second: rises and falls with the pitch
    int Clipped = 0; // samples at full scale
};

// Splits a capture into sounds separated by more than GapMs of quiet, judged in 10 ms windows.
std::vector<THeard> Sounds(const std::vector<std::int16_t>& Samples, int GapMs = 400, double Threshold = 300)
{
    const std::size_t Window = CaptureRate / 100;
    std::vector<THeard> Result;
    std::size_t First = 0, Last = 0;
    bool Open = false;
    auto Close = [&] {
        THeard Sound;
        Sound.Start = double(First) / CaptureRate;
        Sound.Length = double(Last - First) / CaptureRate;
        int Crossings = 0;
        for (std::size_t I = First + 1; I < Last; ++I) {
            if ((Samples[I - 1] < 0) != (Samples[I] < 0))
                ++Crossings;
            if (std::abs(int(Samples[I])) >= 32767)
                ++Sound.Clipped;
        }
        Sound.Crossings = Crossings / std::max(Sound.Length, 0.001);
        Result.push_back(Sound);
    };
    for (std::size_t At = 0; At + Window <= Samples.size(); At += Window) {
        if (Rms(Samples.data() + At, Window) <= Threshold)
            continue;
        if (Open && At - Last > std::size_t(GapMs) * CaptureRate / 1000) {
            Close();
            Open = false;
        }
        if (!Open) {
            First = At;
            Open = true;
        }
        Last = At + Window;
    }
    if (Open)
        Close();
    return Result;
}

class PlaySession : public ::testing::Test, protected TFakeServices
{
protected:
    void TearDown() override
    {
        Window.reset();
        GlobalIniFileName.clear();
    }

    void MakeWindow()
    {
        TPlayServices Services;
        Services.Speech = std::make_unique<EspeakSpeechEngine>();
        Services.Sound = std::make_unique<QtSoundDevice>();
        Services.Boxes = &Boxes;
        Services.Dialogs = &Dialogs;
        Services.Board = &Board;
        Window = std::make_unique<TFrmTumbalo>(std::move(Services));
        Window->resize(640, 480);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    void Add(const QString& Word, const QString& Clip = {})
    {
        TWordData& Data = Window->Word().WordData();
        TDataTable& Table = Data.DataSet();
        Table.Append();
        Table.FieldByName("Word").SetAsString(Word);
        Table.Post();
        if (!Clip.isEmpty())
            Data.StoreAudio(Clip);
    }

    TestHome Home;
    std::unique_ptr<TFrmTumbalo> Window;
};

TEST_F(PlaySession, ThirtyWordsTwoSecondsApartSoundAlike)
{
    SKIP_WITHOUT_SOUND_SERVER();
    MakeWindow();

    // One word spoken throughout, so every utterance can be set against the first; every
    // eighth entry plays a recorded clip of another format instead (stereo, 44.1 kHz).
    const QString Clip = Home.Path() + "clip.wav";
    WriteTone(Clip, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 440, 0.6);
    // TUMBALO_SESSION_WORDS plays a longer session by hand (300 words take ten minutes).
    const int Words = std::max(34, qEnvironmentVariableIntValue("TUMBALO_SESSION_WORDS"));
    for (int I = 0; I < Words; ++I)
        Add(QStringLiteral("elephant"), I % 8 == 4 ? Clip : QString());
    Window->Word().WordData().DataSet().Last(); // the first key wraps to the first entry
    QTest::qWait(600); // the speech guard of the set-up is over

    std::vector<std::int16_t> Capture;
    {
        MonitorCapture Monitor;
        for (int I = 0; I < Words; ++I) {
            QTest::keyClick(Window.get(), Qt::Key_Space);
            QTest::qWait(2000);
        }
        Capture = Monitor.Finish();
    }

    const std::vector<THeard> Heard = Sounds(Capture);
    std::string Report;
    for (const THeard& Sound : Heard)
        Report
            += QStringLiteral("%1 s: %2 ms\n").arg(Sound.Start, 0, 'f', 2).arg(int(Sound.Length * 1000)).toStdString();
    ASSERT_EQ(int(Heard.size()), Words) << "every key is heard once, none dropped or run together; heard:\n" << Report;
    std::vector<THeard> Spoken, Clips;
    for (int I = 0; I < Words; ++I)
        (I % 8 == 4 ? Clips : Spoken).push_back(Heard[std::size_t(I)]);

    // The first five words against the last five, each side by its median: a machine busy
    // with other work may stretch a single word by a gap, which is not the fault looked for
    // here (every word after the first dozen three to five times as long, and lower).
    const auto Median = [](std::vector<THeard> Sounds, double THeard::*Measure) {
        std::sort(Sounds.begin(), Sounds.end(),
            [Measure](const THeard& A, const THeard& B) { return A.*Measure < B.*Measure; });
        return Sounds[Sounds.size() / 2].*Measure;
    };
    const std::vector<THeard> Early(Spoken.begin(), Spoken.begin() + 5);
    const std::vector<THeard> Late(Spoken.end() - 5, Spoken.end());
    const double Length = Median(Early, &THeard::Length);
    const double Crossings = Median(Early, &THeard::Crossings);
    EXPECT_GT(Length, 0.3);
    EXPECT_NEAR(Median(Late, &THeard::Length), Length, 0.1 * Length) << "the last words as long as the first";
    EXPECT_NEAR(Median(Late, &THeard::Crossings), Crossings, 0.1 * Crossings) << "and as high";
    for (std::size_t I = 0; I < Spoken.size(); ++I) {
        SCOPED_TRACE(testing::Message() << "spoken word " << I + 1 << " at " << Spoken[I].Start << " s");
        EXPECT_LT(Spoken[I].Length, 1.5 * Length) << "no word stretched";
        EXPECT_GT(Spoken[I].Length, 0.8 * Length) << "no word cut short";
        EXPECT_EQ(Spoken[I].Clipped, 0);
    }
    for (std::size_t I = 0; I < Clips.size(); ++I) {
        SCOPED_TRACE(testing::Message() << "clip " << I + 1 << " at " << Clips[I].Start << " s");
        EXPECT_NEAR(Clips[I].Length, 0.6, 0.15);
        EXPECT_NEAR(Clips[I].Crossings, 880, 90) << "a 440 Hz tone crosses zero 880 times a second";
        EXPECT_EQ(Clips[I].Clipped, 0);
    }
    RecordProperty("FirstUtteranceMs", int(Spoken.front().Length * 1000));
    RecordProperty("LastUtteranceMs", int(Spoken.back().Length * 1000));
    for (const int Word : { 1, 30, 300 }) {
        if (Word <= Words)
            std::printf("word %d: %.0f ms, %.0f zero crossings a second\n", Word,
                Heard[std::size_t(Word - 1)].Length * 1000, Heard[std::size_t(Word - 1)].Crossings);
    }
}

} // namespace
