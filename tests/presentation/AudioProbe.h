// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the sound tests: whether a sound server runs, a capture of everything played
// on the default output (its monitor, through parec), and the measures the tests judge
// sound by (loudness, how much of it is one tone).

#include <QAudioDevice>
#include <QByteArray>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace AudioProbe {

constexpr int CaptureRate = 22050;

// A server with an output and a microphone, with parec to listen to the output and paplay
// to play into it independently of the code under test.
inline bool SoundServerRuns()
{
    return !QMediaDevices::defaultAudioOutput().isNull() && !QMediaDevices::defaultAudioInput().isNull()
        && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty();
}

#define SKIP_WITHOUT_SOUND_SERVER()                                                                                    \
    do {                                                                                                               \
        if (!AudioProbe::SoundServerRuns())                                                                            \
            GTEST_SKIP() << "no sound server (run scripts/sound-server and export its XDG_RUNTIME_DIR)";               \
    } while (false)

// Records the default output's monitor as 22050 Hz mono from construction to finish().
class MonitorCapture
{
public:
    MonitorCapture()
    {
        m_process.start(QStringLiteral("parec"),
            { QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(CaptureRate),
                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                QStringLiteral("--device=@DEFAULT_MONITOR@") });
        m_process.waitForStarted();
        QTest::qWait(400); // until parec has connected
    }
    ~MonitorCapture()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Stops listening and returns what was heard.
    std::vector<std::int16_t> finish()
    {
        QTest::qWait(300); // the monitor lags the output a little
        m_process.terminate();
        m_process.waitForFinished(3000);
        const QByteArray raw = m_process.readAllStandardOutput();
        std::vector<std::int16_t> samples(std::size_t(raw.size()) / 2);
        memcpy(samples.data(), raw.constData(), samples.size() * 2);
        return samples;
    }

private:
    QProcess m_process;
};

inline double rms(const std::int16_t* samples, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

inline double rms(const std::vector<std::int16_t>& samples)
{
    return rms(samples.data(), samples.size());
}

// The loud stretch of a recording: from the first to the last 10 ms window whose loudness
// exceeds threshold. Empty when nothing is loud.
inline std::vector<std::int16_t> loudPart(const std::vector<std::int16_t>& samples, int rate, double threshold = 500)
{
    const std::size_t window = std::size_t(rate / 100);
    std::size_t first = samples.size(), last = 0;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        if (rms(samples.data() + at, window) > threshold) {
            first = std::min(first, at);
            last = at + window;
        }
    }
    if (first >= last)
        return {};
    return std::vector<std::int16_t>(samples.begin() + long(first), samples.begin() + long(last));
}

inline double seconds(const std::vector<std::int16_t>& samples, int rate)
{
    return double(samples.size()) / rate;
}

// How much of the sound's energy lies at frequency (Goertzel): near 1 for a pure tone of
// that frequency, near 0 for another tone or for speech.
inline double toneShare(const std::vector<std::int16_t>& samples, int rate, double frequency)
{
    if (samples.empty())
        return 0;
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double previous = 0, beforePrevious = 0, energy = 0;
    for (const std::int16_t sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        energy += double(sample) * sample;
    }
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return energy > 0 ? 2.0 * power / (double(samples.size()) * energy) : 0;
}

// Writes a sine tone into a sound file of the given libsndfile format.
inline void writeTone(const QString& fileName, int format, int rate, int channels, double frequency, double seconds,
    double amplitude = 12000)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(fileName).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const std::size_t frames = std::size_t(seconds * rate);
    std::vector<short> samples(frames * std::size_t(channels));
    for (std::size_t frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            samples[frame * std::size_t(channels) + std::size_t(channel)]
                = short(amplitude * std::sin(2 * M_PI * frequency * double(frame) / rate));
    sf_writef_short(file, samples.data(), sf_count_t(frames));
    sf_close(file);
}

// The first channel of a sound file, with its rate.
struct Decoded
{
    std::vector<std::int16_t> samples;
    int rate = 0;
    int channels = 0;
    int format = 0;
};

inline Decoded readFirstChannel(const QString& fileName)
{
    Decoded result;
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(fileName).constData(), SFM_READ, &info);
    if (!file)
        return result;
    result.rate = info.samplerate;
    result.channels = info.channels;
    result.format = info.format;
    std::vector<short> frame(std::size_t(info.channels) * 1024);
    sf_count_t got;
    while ((got = sf_readf_short(file, frame.data(), 1024)) > 0)
        for (sf_count_t i = 0; i < got; ++i)
            result.samples.push_back(frame[std::size_t(i * info.channels)]);
    sf_close(file);
    return result;
}

} // namespace AudioProbe
