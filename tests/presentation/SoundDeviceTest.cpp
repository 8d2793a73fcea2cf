// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"
#include "Error.h"
#include "QtSoundDevice.h"
#include "TestHome.h"
#include "WaveFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace AudioProbe;

// Runs the event loop until condition holds or a few seconds have passed.
template <typename Predicate> bool waitFor(Predicate condition, int milliseconds = 5000)
{
    // The condition is checked once more after the loop, so a condition that became true during
    // the last wait still counts even when the deadline has passed.
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

class QtSoundDeviceTest : public ::testing::Test
{
protected:
    // The name is appended straight to m_home.path() with no separator added, so each test file
    // lands in the test's own home folder.
    QString file(const char* name) const { return m_home.path() + QString::fromLatin1(name); }

    // m_home is declared before m_device, so it is constructed first and destroyed last; the
    // device is gone before the home folder is.
    TestHome m_home;
    QtSoundDevice m_device;
};

TEST_F(QtSoundDeviceTest, OpeningNeedsANamedReadableSoundFile)
{
    // No file name has been set yet, so open has nothing to open.
    EXPECT_THROW(m_device.open(), Error) << "no file name";

    m_device.setFileName(file("missing.wav"));
    EXPECT_THROW(m_device.open(), Error);

    // A file with a sound extension but text content: open must look at the content, not the name.
    QFile junk(file("junk.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a sound");
    junk.close();
    m_device.setFileName(junk.fileName());
    EXPECT_THROW(m_device.open(), Error);
    // stop raises on a closed device, so its throwing here shows the failed open did not leave a
    // half-open file behind.
    EXPECT_THROW(m_device.stop(), Error) << "a failed open leaves the device closed";
}

TEST_F(QtSoundDeviceTest, StopAndSaveWithoutAnOpenFileRaise)
{
    EXPECT_THROW(m_device.stop(), Error);
    EXPECT_THROW(m_device.save(file("Temp.wav")), Error);
    EXPECT_THROW(m_device.play(), Error);
    // close on a device that never opened is allowed and raises nothing, unlike stop, save and
    // play.
    EXPECT_NO_THROW(m_device.close());

    // The arguments after the format are the rate in Hz, the channel count, the tone frequency in
    // Hz and the length in seconds, as the cases of the playing test pass them.
    writeTone(file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 440, 0.2);
    m_device.setFileName(file("tone.wav"));
    m_device.open();
    EXPECT_NO_THROW(m_device.stop()) << "stopping an open, idle file is fine";
    // save needs a recording; opening a file and stopping it is not one.
    EXPECT_THROW(m_device.save(file("copy.wav")), Error) << "nothing was recorded";
    m_device.close();
    EXPECT_THROW(m_device.stop(), Error) << "closed again";
    EXPECT_EQ(m_device.fileName(), file("tone.wav")) << "closing keeps the name; the caller clears it";
}

TEST_F(QtSoundDeviceTest, RecordsOnlyIntoASixteenBitWaveFile)
{
    // A stereo MP3: both the format and the sample layout differ from the 16-bit wave that
    // recording accepts.
    writeTone(file("tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 2, 440, 0.2);
    m_device.setFileName(file("tone.mp3"));
    m_device.open();
    EXPECT_THROW(m_device.startRecording(), Error);
    EXPECT_FALSE(m_device.isRecording());
}

TEST_F(QtSoundDeviceTest, PlaysWaveAndMp3ClipsInTheBackgroundAtTheirOwnRate)
{
    SKIP_WITHOUT_SOUND_SERVER();
    struct Case
    {
        const char* name;
        int format;
        int rate;
        int channels;
        double frequency;
    };
    // A clip played at the wrong rate would be heard at a shifted pitch.
    const Case cases[] = {
        { "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1000 },
        { "tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1, 660 },
        { "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 8000 Hz case gets 0.15 s and the others 0.6 s, so one case ends before the output's
        // buffer has filled.
        const double clipSeconds = c.rate == 8000 ? 0.15 : 0.6; // one shorter than the output's buffer
        writeTone(file(c.name), c.format, c.rate, c.channels, c.frequency, clipSeconds);

        // The capture starts before play, so the clip's first samples fall inside it.
        MonitorCapture capture;
        m_device.setFileName(file(c.name));
        m_device.open();
        m_device.play();
        EXPECT_TRUE(m_device.isPlaying()) << "Play returns while the clip plays";
        // play returns at once, so the clip's end is awaited by running the event loop for up to 5
        // s.
        EXPECT_TRUE(waitFor([this] { return !m_device.isPlaying(); })) << "the clip ends by itself";
        // The capture runs longer than the clip, so only the loudPart of it is measured.
        const std::vector<std::int16_t> heard = loudPart(capture.finish(), CaptureRate);
        m_device.close();

        // With 0.15 s of tolerance, a 0.6 s clip heard twice (1.2 s) or cut in half (0.3 s) fails.
        EXPECT_NEAR(seconds(heard, CaptureRate), clipSeconds, 0.15) << "heard the whole clip once";
        // What else was heard, should it not be this clip: another case's tone, or none of them.
        std::string others;
        // The share of every case's pitch is collected only for the failure message, to tell a
        // wrong clip from silence.
        for (const Case& other : cases)
            others += std::string(" ") + other.name + ": "
                + std::to_string(toneShare(heard, CaptureRate, other.frequency));
        EXPECT_GT(toneShare(heard, CaptureRate, c.frequency), 0.5) << "shares of the cases' pitches:" << others;
        // A clip played at half its rate sounds an octave low: 44100 Hz data played as 22050 Hz
        // turns 1000 Hz into 500 Hz, which this check catches.
        EXPECT_LT(toneShare(heard, CaptureRate, c.frequency / 2), 0.1);
    }
}

TEST_F(QtSoundDeviceTest, StopCutsAPlayingClipOff)
{
    SKIP_WITHOUT_SOUND_SERVER();
    // A 4 s tone lasts far beyond the 300 ms before stop, so anything near its full length means
    // stop did not cut it.
    writeTone(file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 800, 4.0);
    MonitorCapture capture;
    m_device.setFileName(file("long.wav"));
    m_device.open();
    m_device.play();
    QTest::qWait(300);
    m_device.stop();
    EXPECT_FALSE(m_device.isPlaying());
    // The capture keeps running for 500 ms after stop, so any sound that plays on would be heard.
    QTest::qWait(500);
    const std::vector<std::int16_t> heard = loudPart(capture.finish(), CaptureRate);
    EXPECT_GT(seconds(heard, CaptureRate), 0.05) << "it did start";
    EXPECT_LT(seconds(heard, CaptureRate), 2.0) << "and did not play on after Stop";

    // The same open file plays again from its beginning.
    m_device.play();
    // After stop the same open file can be played again without reopening.
    EXPECT_TRUE(m_device.isPlaying());
    m_device.close();
    // close also ends a playback in progress.
    EXPECT_FALSE(m_device.isPlaying());
}

TEST_F(QtSoundDeviceTest, WithoutSoundServerPlayingEndsAndRecordingRaises)
{
    // The test needs a machine with neither an output nor an input device; either one present
    // skips it.
    if (!QMediaDevices::defaultAudioOutput().isNull() || !QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "a sound server runs";
    // The argument order is channels, bits, file name and rate; the file is only a header with no
    // sound after it.
    writeWaveHeader(2, 16, file("Temp.wav"), 22050);
    m_device.setFileName(file("Temp.wav"));
    m_device.open();
    // Playing goes on in the background: without an output the clip just ends, at once.
    EXPECT_NO_THROW(m_device.play());
    // With no output, play returns normally and the playback ends on its own instead of raising.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_device.isPlaying(); }, 5000));
    EXPECT_THROW(m_device.startRecording(), Error);
    EXPECT_FALSE(m_device.isRecording());
    m_device.close();
    QFile wave(file("Temp.wav"));
    // A file that was only played and closed keeps its bare header: closing appends nothing.
    EXPECT_EQ(wave.size(), WaveHeaderSize) << "the header stays";
}

// Records through the device while a separate paplay process plays a tone into the sound server.
class QtSoundRecordingTest : public QtSoundDeviceTest
{
protected:
    // Plays a tone into the output with an independent player while the device records.
    void playTone(double frequency, double seconds)
    {
        // The source is written at 44100 Hz mono, which differs from the 22050 Hz stereo format
        // recorded into.
        writeTone(file("source.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, frequency, seconds);
        QProcess player;
        player.start(QStringLiteral("paplay"), { file("source.wav") });
        ASSERT_TRUE(player.waitForStarted());
        // paplay must finish within 10 s; its exit means the whole tone was handed to the server.
        ASSERT_TRUE(waitFor([&player] { return player.state() == QProcess::NotRunning; }, 10000));
        // The extra 200 ms lets the tone's tail reach the recording before the test stops it.
        QTest::qWait(200);
    }

    // EXPECT, not ASSERT: gtest's ASSERT macros can only be used in functions that return void.
    QByteArray header()
    {
        QFile wave(m_temp);
        EXPECT_TRUE(wave.open(QIODevice::ReadOnly));
        return wave.read(WaveHeaderSize);
    }

    // Base class members are constructed before this one, so m_home already exists when file() is
    // called here.
    QString m_temp = file("Temp.wav");
};

TEST_F(QtSoundRecordingTest, RecordsTheMicrophoneIntoTheHeadersFormatAndFixesTheSizes)
{
    SKIP_WITHOUT_SOUND_SERVER();
    writeWaveHeader(2, 16, m_temp, 22050);
    const QByteArray written = header();

    m_device.setFileName(m_temp);
    m_device.open();
    m_device.startRecording();
    EXPECT_TRUE(m_device.isRecording());
    playTone(1000, 1.0);
    m_device.stop();
    // Saving under the device's own file name finishes the recording in place.
    m_device.save(m_device.fileName());
    m_device.close();

    QFile wave(m_temp);
    const qint64 length = wave.size();
    const QByteArray saved = header();
    // Bytes 8 to 39 lie between the RIFF size and the data size; recording must leave every one of
    // them as the header gave them.
    EXPECT_EQ(saved.mid(8, 32), written.mid(8, 32)) << "format fields as written before recording";
    // The RIFF size counts everything after its own eight bytes, so it equals the file length
    // minus 8.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(saved.constData() + 4), std::uint32_t(length - 8));
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(saved.constData() + 40), std::uint32_t(length - WaveHeaderSize));
    // Two channels of 16 bits make 4 bytes a frame, so the data must be a multiple of 4.
    EXPECT_EQ((length - WaveHeaderSize) % 4, 0) << "whole frames";

    const Decoded recorded = readFirstChannel(m_temp);
    EXPECT_EQ(recorded.rate, 22050);
    EXPECT_EQ(recorded.channels, 2);
    EXPECT_EQ(recorded.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::vector<std::int16_t> tone = loudPart(recorded.samples, recorded.rate);
    // The tone lasted 1.0 s, so more than 0.7 s of loud sound shows it was captured, not just a
    // click.
    EXPECT_GT(seconds(tone, recorded.rate), 0.7) << "the tone was recorded";
    EXPECT_GT(toneShare(tone, recorded.rate, 1000), 0.5);
}

TEST_F(QtSoundRecordingTest, SavingUnderAnotherNameCopiesTheFinishedRecording)
{
    SKIP_WITHOUT_SOUND_SERVER();
    writeWaveHeader(2, 16, m_temp, 22050);
    m_device.setFileName(m_temp);
    m_device.open();
    m_device.startRecording();
    playTone(700, 0.4);
    // save is called while still recording; no stop comes before it.
    m_device.save(file("copy.wav")); // stops the recording first
    EXPECT_FALSE(m_device.isRecording());
    m_device.close();

    QFile original(m_temp), copy(file("copy.wav"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_GT(copy.size(), WaveHeaderSize);
    // The copy matches the file under the device's own name byte for byte, header sizes included.
    EXPECT_EQ(copy.readAll(), original.readAll());
}

TEST_F(QtSoundRecordingTest, ClosingAnUnsavedRecordingLeavesTheBareHeader)
{
    SKIP_WITHOUT_SOUND_SERVER();
    writeWaveHeader(2, 16, m_temp, 22050);
    const QByteArray written = header();
    m_device.setFileName(m_temp);
    m_device.open();
    m_device.startRecording();
    playTone(700, 0.3);
    m_device.stop();
    m_device.close();

    QFile wave(m_temp);
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
    // Without a save, closing leaves exactly the header that was written before recording, with
    // the recorded sound dropped.
    EXPECT_EQ(wave.readAll(), written);
}

} // namespace
