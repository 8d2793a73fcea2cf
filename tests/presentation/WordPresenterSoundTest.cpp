// SPDX-License-Identifier: GPL-3.0-or-later
// The presenter on the real speech engine and sound device, heard through the sound server's
// monitor: a clip recorded through the presenter becomes the entry's clip and plays back, and
// an entry without a clip is spoken. Skipped without a sound server.
#include "AudioProbe.h"
#include "Clock.h"
#include "EspeakSpeechEngine.h"
#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "QtSoundDevice.h"
#include "TestHome.h"
#include "WordFixtures.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "WorkFolders.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace AudioProbe;
using namespace wordfixtures;

template <typename Predicate> bool waitFor(Predicate condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

class WordPresenterSound : public ::testing::Test
{
protected:
    TestHome m_home;
};

TEST_F(WordPresenterSound, RecordsAClipPlaysItBackAndSpeaksEntriesWithoutOne)
{
    SKIP_WITHOUT_SOUND_SERVER();
    WordView view;
    FakeMessageBoxes boxes;
    auto device = std::make_unique<QtSoundDevice>();
    QtSoundDevice* player = device.get();
    WordList list(createWorkDir());
    WordPresenter word(list, &view, std::make_unique<EspeakSpeechEngine>(), std::move(device), SystemClock::instance(),
        PresenterServices { &boxes });
    addEntry(word.wordList(), { "cat" });
    addEntry(word.wordList(), { "dog" });

    // Another player sounds a tone into the output, which the microphone hears.
    ASSERT_TRUE(word.startRecording());
    const QString tone = m_home.path() + "tone.wav";
    writeTone(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000, 1.0);
    QProcess source;
    source.start(QStringLiteral("paplay"), { tone });
    ASSERT_TRUE(source.waitForStarted());
    ASSERT_TRUE(waitFor([&source] { return source.state() == QProcess::NotRunning; }, 10000));
    QTest::qWait(200);
    word.stopRecording();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].type, FakeMessageBoxes::Kind::Information);
    ASSERT_TRUE(word.hasClip());

    std::vector<std::int16_t> heard;
    {
        MonitorCapture capture;
        word.playClip();
        EXPECT_TRUE(player->isPlaying());
        EXPECT_TRUE(waitFor([player] { return !player->isPlaying(); }, 10000));
        heard = loudPart(capture.finish(), CaptureRate);
    }
    EXPECT_GT(seconds(heard, CaptureRate), 0.7) << "the recorded tone plays back";
    EXPECT_GT(toneShare(heard, CaptureRate, 1000), 0.5);
    word.stopClip();
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "temp.wav"));

    word.prior(); // cat, without a clip
    {
        MonitorCapture capture;
        word.speakCurrent(); // returns at once; the word is heard meanwhile
        QTest::qWait(1500);
        heard = loudPart(capture.finish(), CaptureRate);
    }
    EXPECT_GT(seconds(heard, CaptureRate), 0.15) << "the word was spoken";
    EXPECT_LT(toneShare(heard, CaptureRate, 1000), 0.3) << "and it is speech, not the clip";
}

} // namespace
