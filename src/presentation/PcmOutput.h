// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>

#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;
class QObject;

// Plays 16-bit PCM on the system's default sound output. The owner moves it forward with
// pump(), from a timer on the thread the output lives on (PcmPlayer's): each pump() hands the
// output as much sound as it takes now, read from a source function.
//
// Two traits of the output are handled here. It only starts playing once its prebuffer is
// full, so the end of the sound is followed by a buffer of silence that pushes short sounds
// and the tail of long ones through. And its Idle state comes before its buffer has drained,
// so "played" is judged by the processed time reaching the sound's duration, plus a short
// tail for the latency the output's estimate may miss.
//
// Destroying a Qt audio sink runs the event loop; the sinks are therefore kept between sounds
// and released later from the event loop of their thread.
class PcmOutput
{
public:
    // Fills buffer with up to maxBytes of sound (whole frames); 0 at the end of the sound.
    using Source = std::function<qint64(char* buffer, qint64 maxBytes)>;

    PcmOutput();
    ~PcmOutput();
    PcmOutput(const PcmOutput&) = delete;
    PcmOutput& operator=(const PcmOutput&) = delete;

    // Starts playing the sound that read delivers in format (Int16 samples) on the default
    // output, stopping a sound that still plays. Raises Error when there is no sound output
    // (no sound server) or it refuses the stream; nothing plays then.
    void start(const QAudioFormat& format, Source read);

    // Feeds the output. True while sound remains to be heard; false once the whole sound
    // has been played (or nothing was started). Raises Error, after stopping, when the
    // output fails or makes no progress for StallLimitMs.
    bool pump();

    // Cuts the sound off at once.
    void stop();

    bool active() const { return m_active; }

    static constexpr int StallLimitMs = 2000;
    // The output's buffer. A whole sound is at hand when it starts, so the buffer adds nothing
    // to the time until it is heard, and a stopped sound stops at once whatever its size; it is
    // large enough that a machine busy with other work (seen: 150 ms ran dry once in 300 words
    // with two compilers running on two cores) does not leave a gap in a word.
    static constexpr qint64 BufferUSecs = 300000;
    static constexpr qint64 TailUSecs = 100000;

private:
    struct LaterDeleter
    {
        void operator()(QObject* object) const;
    };

    void fail(const QString& text);

    std::unique_ptr<QAudioSink, LaterDeleter> m_sink;
    QAudioDevice m_device;
    QIODevice* m_input = nullptr; // owned by m_sink
    Source m_read;
    QByteArray m_pending; // read from the source, not yet taken by the output
    qint64 m_contentBytes = 0;
    qint64 m_paddingLeft = 0;
    qint64 m_lastProcessed = 0;
    bool m_ended = false;
    bool m_active = false;
    QElapsedTimer m_sinceProgress;
};
