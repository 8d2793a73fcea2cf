// SPDX-License-Identifier: GPL-3.0-or-later
// The fakes stand in for the real services in the presenter's tests, so they must fail
// where the real ones fail: the presenter's clean-up paths depend on it.
#include "Error.h"
#include "FakeSound.h"
#include "FakeSpeech.h"
#include "TestHome.h"
#include "WaveFile.h"

#include <gtest/gtest.h>

namespace {

// Every attempt lands in calls, failed ones included. That is why "Stop" and three "Open"s come
// first: a stop with no file, an open with no name, an open of a missing file, then the open that
// works.
TEST(FakeSound, FailsLikeTheRealDevice)
{
    TestHome home;
    FakeSound sound;
    EXPECT_THROW(sound.stop(), Error) << "no open file";
    EXPECT_THROW(sound.open(), Error) << "no name";
    sound.setFileName(home.path() + QStringLiteral("missing.wav"));
    EXPECT_THROW(sound.open(), Error);

    const QString temp = home.path() + QStringLiteral("Temp.wav");
    // The fake refuses a missing file just as the device does, so a real file with a wave header
    // has to exist before open can succeed.
    writeWaveHeader(2, 16, temp, 22050);
    sound.setFileName(temp);
    sound.open();
    sound.startRecording();
    sound.stop();
    sound.save(sound.fileName());
    sound.close();
    // Closing returns the fake to the state with no open file, so stop fails again even though a
    // recording was made.
    EXPECT_THROW(sound.stop(), Error) << "closed after a recording";
    EXPECT_EQ(sound.savedTo, temp);
    EXPECT_EQ(sound.calls,
        QStringList({ "Stop", "Open", "Open", "Open", "StartRecording", "Stop", "Save " + temp, "Close", "Stop" }));
}

TEST(FakeSound, FailsAtTheStepItIsToldTo)
{
    TestHome home;
    const QString temp = home.path() + QStringLiteral("Temp.wav");
    writeWaveHeader(2, 16, temp, 22050);
    FakeSound sound;
    // failAt names the one step that throws. The failed play must leave playing false, and stop
    // must still work because the file is open.
    sound.failAt = FakeSound::Step::Play;
    sound.setFileName(temp);
    sound.open();
    EXPECT_THROW(sound.play(), Error);
    EXPECT_FALSE(sound.playing);
    EXPECT_NO_THROW(sound.stop());
}

TEST(FakeSpeech, KeepsTheTextsAndVoicesAndFailsWhenTold)
{
    FakeSpeech speech;
    int calls = 0;
    // onSpeak lets a test react to each spoken text, for example to advance a fake clock. Here it
    // only counts the calls.
    speech.onSpeak = [&calls](const QString&) { ++calls; };
    speech.speak(QStringLiteral("海海"));
    speech.selectVoice(QStringLiteral("english (america)"));
    speech.speak(QStringLiteral("cat"));
    EXPECT_EQ(speech.spoken, QStringList({ "海海", "cat" }));
    // The first text was spoken before any voice was chosen, so its entry is empty. selectVoice
    // matched "english (america)" without regard to case and keeps the listed spelling.
    EXPECT_EQ(speech.spokenVoices, QStringList({ "", "English (America)" }));
    EXPECT_EQ(calls, 2);

    EXPECT_THROW(speech.selectVoice(QStringLiteral("Klingon")), Error);
    EXPECT_EQ(speech.currentVoice(), QStringLiteral("English (America)"));

    speech.failSpeak = true;
    // A failing speak records nothing, so spoken keeps its two texts.
    EXPECT_THROW(speech.speak(QStringLiteral("dog")), Error);
    EXPECT_EQ(speech.spoken.size(), 2);
}

} // namespace
