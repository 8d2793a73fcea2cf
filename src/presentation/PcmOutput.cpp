// SPDX-License-Identifier: GPL-3.0-or-later
#include "PcmOutput.h"

#include "Error.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>

namespace {

// The most handed to the output in one write; keeps reads from a decoder small.
constexpr qint64 ChunkBytes = 16384;

} // namespace

void PcmOutput::LaterDeleter::operator()(QObject* object) const
{
    object->deleteLater();
}

PcmOutput::PcmOutput() = default;

PcmOutput::~PcmOutput()
{
    stop();
}

void PcmOutput::start(const QAudioFormat& format, Source read)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        throw Error(QCoreApplication::translate("PcmOutput", "No sound output is available."));
    if (!m_sink || m_device != device || m_sink->format() != format) {
        m_sink.reset(new QAudioSink(device, format));
        m_device = device;
    }
    // The output remembers the buffer the server granted its last stream and asks for that
    // much again on the next start; the server grants a little less each time, until after a
    // dozen sounds the buffer is too small to play from and every sound comes out stretched.
    // Asking for the same buffer every time keeps the thousandth sound like the first.
    m_sink->setBufferSize(format.bytesForDuration(BufferUSecs));
    m_input = m_sink->start();
    if (!m_input || m_sink->error() != QAudio::NoError) {
        m_input = nullptr;
        m_sink->stop();
        throw Error(QCoreApplication::translate("PcmOutput", "The sound output \"%1\" cannot be opened.")
                        .arg(device.description()));
    }
    m_read = std::move(read);
    m_pending.clear();
    m_contentBytes = 0;
    m_paddingLeft = 0;
    m_lastProcessed = 0;
    m_ended = false;
    m_active = true;
    m_sinceProgress.start();
}

bool PcmOutput::pump()
{
    if (!m_active)
        return false;
    const QAudio::Error state = m_sink->error();
    if (state == QAudio::OpenError || state == QAudio::IOError || state == QAudio::FatalError
        || m_sink->state() == QAudio::StoppedState)
        fail(QCoreApplication::translate("PcmOutput", "The sound output failed while playing."));

    const QAudioFormat format = m_sink->format();
    const int frameBytes = std::max(1, format.bytesPerFrame());
    qint64 free = m_sink->bytesFree();
    while (free >= frameBytes) {
        if (m_pending.isEmpty()) {
            const qint64 want = std::min(free, ChunkBytes) / frameBytes * frameBytes;
            if (!m_ended) {
                m_pending.resize(want);
                const qint64 got = m_read(m_pending.data(), want);
                m_pending.resize(std::max<qint64>(0, got));
                if (got <= 0) {
                    m_ended = true;
                    m_paddingLeft = std::max<qint64>(m_sink->bufferSize(), format.bytesForDuration(2 * TailUSecs));
                    m_paddingLeft -= m_paddingLeft % frameBytes;
                    continue;
                }
                m_contentBytes += got;
            } else if (m_paddingLeft > 0) {
                m_pending = QByteArray(std::min(want, m_paddingLeft), '\0');
                m_paddingLeft -= m_pending.size();
            } else {
                break;
            }
        }
        const qint64 written = m_input->write(m_pending.constData(), m_pending.size());
        if (written <= 0)
            break;
        m_pending.remove(0, written);
        free -= written;
        m_sinceProgress.restart();
    }

    const qint64 processed = m_sink->processedUSecs();
    if (processed > m_lastProcessed) {
        m_lastProcessed = processed;
        m_sinceProgress.restart();
    }
    if (m_ended && m_pending.isEmpty() && processed >= format.durationForBytes(m_contentBytes) + TailUSecs) {
        stop();
        return false;
    }
    if (m_ended && m_contentBytes == 0) {
        stop();
        return false;
    }
    if (m_sinceProgress.elapsed() > StallLimitMs)
        fail(QCoreApplication::translate("PcmOutput", "The sound output stopped playing."));
    return true;
}

void PcmOutput::stop()
{
    if (m_sink && m_active)
        m_sink->stop();
    m_input = nullptr;
    m_active = false;
    m_read = nullptr;
    m_pending.clear();
}

void PcmOutput::fail(const QString& text)
{
    stop();
    throw Error(text);
}
