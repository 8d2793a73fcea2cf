// SPDX-License-Identifier: GPL-3.0-or-later
// A whole play session on the real speech engine and sound device, heard through the sound
// server's monitor: a word every two seconds for more than thirty words, with recorded clips
// in between, as a child plays. Every utterance must sound as the first one did: the same
// length, the same pitch, no clipping, nothing dropped or run together. Skipped without a
// sound server.
#include "AudioProbe.h"
#include "Clock.h"
#include "DataTable.h"
#include "EspeakSpeechEngine.h"
#include "FakeServices.h"
#include "ListWindows.h"
#include "PlayWindow.h"
#include "QtSoundDevice.h"
#include "TestHome.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace AudioProbe;

// One sound heard on the monitor: where it starts, how long it lasts, how high it is.
struct Heard
{
    double start = 0; // seconds into the capture
    double length = 0; // seconds
    double crossings = 0; // zero crossings per second: rises and falls with the pitch
    int clipped = 0; // samples at full scale
};

// Splits a capture into sounds separated by more than gapMs of quiet, judged in 10 ms windows.
std::vector<Heard> sounds(const std::vector<std::int16_t>& samples, int gapMs = 400, double threshold = 300)
{
    const std::size_t window = CaptureRate / 100;
    std::vector<Heard> result;
    std::size_t first = 0, last = 0;
    bool open = false;
    auto close = [&] {
        Heard sound;
        sound.start = double(first) / CaptureRate;
        sound.length = double(last - first) / CaptureRate;
        int crossings = 0;
        for (std::size_t i = first + 1; i < last; ++i) {
            if ((samples[i - 1] < 0) != (samples[i] < 0))
                ++crossings;
            if (std::abs(int(samples[i])) >= 32767)
                ++sound.clipped;
        }
        sound.crossings = crossings / std::max(sound.length, 0.001);
        result.push_back(sound);
    };
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        if (rms(samples.data() + at, window) <= threshold)
            continue;
        if (open && at - last > std::size_t(gapMs) * CaptureRate / 1000) {
            close();
            open = false;
        }
        if (!open) {
            first = at;
            open = true;
        }
        last = at + window;
    }
    if (open)
        close();
    return result;
}

class PlaySession : public ::testing::Test, protected FakeServices
{
protected:
    void TearDown() override
    {
        m_window = nullptr;
        m_windows.reset();
    }

    void makeWindow()
    {
        PlayServices services;
        services.speech = std::make_unique<EspeakSpeechEngine>();
        services.sound = std::make_unique<QtSoundDevice>();
        services.boxes = &boxes;
        services.dialogs = &dialogs;
        services.board = &board;
        m_windows = std::make_unique<ListWindows>(std::move(services));
        m_window = &m_windows->playWindow();
        m_window->resize(640, 480);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }

    void add(const QString& word, const QString& clip = {})
    {
        WordList& data = m_windows->wordList();
        DataTable& table = data.dataSet();
        table.append();
        table.fieldByName("Word").setAsString(word);
        table.post();
        if (!clip.isEmpty())
            data.storeAudio(clip);
    }

    TestHome m_home;
    std::unique_ptr<ListWindows> m_windows;
    PlayWindow* m_window = nullptr;
};

TEST_F(PlaySession, ThirtyWordsTwoSecondsApartSoundAlike)
{
    SKIP_WITHOUT_SOUND_SERVER();
    makeWindow();

    // One word spoken throughout, so every utterance can be set against the first; every
    // eighth entry plays a recorded clip of another format instead (stereo, 44.1 kHz).
    const QString clip = m_home.path() + "clip.wav";
    writeTone(clip, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 440, 0.6);
    // TUMBALO_SESSION_WORDS plays a longer session by hand (300 words take ten minutes).
    const int words = std::max(34, qEnvironmentVariableIntValue("TUMBALO_SESSION_WORDS"));
    for (int i = 0; i < words; ++i)
        add(QStringLiteral("elephant"), i % 8 == 4 ? clip : QString());
    m_window->presenter().wordList().dataSet().last(); // the first key wraps to the first entry
    QTest::qWait(600); // the speech guard of the set-up is over

    std::vector<std::int16_t> capture;
    {
        MonitorCapture monitor;
        for (int i = 0; i < words; ++i) {
            QTest::keyClick(m_window, Qt::Key_Space);
            QTest::qWait(2000);
        }
        capture = monitor.finish();
    }

    const std::vector<Heard> heard = sounds(capture);
    std::string report;
    for (const Heard& sound : heard)
        report
            += QStringLiteral("%1 s: %2 ms\n").arg(sound.start, 0, 'f', 2).arg(int(sound.length * 1000)).toStdString();
    ASSERT_EQ(int(heard.size()), words) << "every key is heard once, none dropped or run together; heard:\n" << report;
    std::vector<Heard> spoken, clips;
    for (int i = 0; i < words; ++i)
        (i % 8 == 4 ? clips : spoken).push_back(heard[std::size_t(i)]);

    // The first five words against the last five, each side by its median: a machine busy
    // with other work may stretch a single word by a gap, which is not the fault looked for
    // here (every word after the first dozen three to five times as long, and lower).
    const auto median = [](std::vector<Heard> sounds, double Heard::*measure) {
        std::sort(sounds.begin(), sounds.end(),
            [measure](const Heard& a, const Heard& b) { return a.*measure < b.*measure; });
        return sounds[sounds.size() / 2].*measure;
    };
    const std::vector<Heard> early(spoken.begin(), spoken.begin() + 5);
    const std::vector<Heard> late(spoken.end() - 5, spoken.end());
    const double length = median(early, &Heard::length);
    const double crossings = median(early, &Heard::crossings);
    EXPECT_GT(length, 0.3);
    EXPECT_NEAR(median(late, &Heard::length), length, 0.1 * length) << "the last words as long as the first";
    EXPECT_NEAR(median(late, &Heard::crossings), crossings, 0.1 * crossings) << "and as high";
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "spoken word " << i + 1 << " at " << spoken[i].start << " s");
        EXPECT_LT(spoken[i].length, 1.5 * length) << "no word stretched";
        EXPECT_GT(spoken[i].length, 0.8 * length) << "no word cut short";
        EXPECT_EQ(spoken[i].clipped, 0);
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "clip " << i + 1 << " at " << clips[i].start << " s");
        EXPECT_NEAR(clips[i].length, 0.6, 0.15);
        EXPECT_NEAR(clips[i].crossings, 880, 90) << "a 440 Hz tone crosses zero 880 times a second";
        EXPECT_EQ(clips[i].clipped, 0);
    }
    RecordProperty("FirstUtteranceMs", int(spoken.front().length * 1000));
    RecordProperty("LastUtteranceMs", int(spoken.back().length * 1000));
    for (const int word : { 1, 30, 300 }) {
        if (word <= words)
            std::printf("word %d: %.0f ms, %.0f zero crossings a second\n", word,
                heard[std::size_t(word - 1)].length * 1000, heard[std::size_t(word - 1)].crossings);
    }
}

} // namespace
