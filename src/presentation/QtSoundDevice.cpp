// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSoundDevice.h"

#include "Error.h"
#include "PathUtils.h"
#include "WaveFile.h"

#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Up to maxBytes of the clip reader as 16-bit samples of at most two channels (of more, the
// first two); 0 at its end.
qint64 readSound(SNDFILE* reader, int channels, char* buffer, qint64 maxBytes)
{
    // The caller's buffer is filled as 16-bit samples; maxBytes is expected to cover whole output
    // frames, since any remainder is dropped by the division below.
    auto* out = reinterpret_cast<short*>(buffer);
    const int outChannels = std::min(channels, 2);
    // For example, 16384 bytes for a stereo or wider file give 16384 / 4 = 4096 frames, and for a
    // mono file 8192 frames.
    const sf_count_t frames = maxBytes / (2 * outChannels);
    // With one or two channels libsndfile reads straight into the caller's buffer; a negative
    // count is clamped to 0, which the output takes as the end of the sound.
    if (channels <= 2)
        return qint64(std::max<sf_count_t>(0, sf_readf_short(reader, out, frames))) * 2 * outChannels;
    // With more channels, whole frames go into a scratch vector and only the first two samples of
    // each are kept: 6 channels and 4096 frames read 24576 samples and keep 8192.
    std::vector<short> all(std::size_t(frames) * channels);
    const sf_count_t got = std::max<sf_count_t>(0, sf_readf_short(reader, all.data(), frames));
    for (sf_count_t frame = 0; frame < got; ++frame) {
        out[2 * frame] = all[std::size_t(frame * channels)];
        out[2 * frame + 1] = all[std::size_t(frame * channels + 1)];
    }
    // Four bytes per kept frame: two channels of two bytes each.
    return qint64(got) * 4;
}

// On the player thread: the clip fileName opened anew, as a sound to play. Its reader is
// closed when the player lets go of the sound.
PcmPlayer::Sound openClip(const QString& fileName)
{
    SF_INFO info {};
    // Each sound gets a reader of its own, opened on the player thread, apart from the device's
    // m_reader.
    SNDFILE* opened = sf_open(QFile::encodeName(fileName).constData(), SFM_READ, &info);
    if (!opened)
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be opened: %2")
                        .arg(fileName, QString::fromUtf8(sf_strerror(nullptr))));
    // The shared pointer closes the reader with sf_close when the last copy of the read function
    // goes, or at once if the check below throws.
    const std::shared_ptr<SNDFILE> reader(opened, sf_close);
    if (info.channels < 1 || info.samplerate < 1)
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" has no sound channels.").arg(fileName));
    QAudioFormat format;
    format.setSampleRate(info.samplerate);
    // The channel count is capped at two to match what readSound delivers.
    format.setChannelCount(std::min(info.channels, 2));
    format.setSampleFormat(QAudioFormat::Int16);
    const int channels = info.channels;
    // The file's real channel count is captured, not the capped one, because readSound needs it as
    // the frame stride.
    return { format, [reader, channels](char* buffer, qint64 maxBytes) {
                return readSound(reader.get(), channels, buffer, maxBytes);
            } };
}

} // namespace

void QtSoundDevice::LaterDeleter::operator()(QObject* object) const
{
    object->deleteLater();
}

// The handler runs on this object's thread through PcmPlayer's receiver; the failure text is not
// used.
QtSoundDevice::QtSoundDevice(QObject* parent)
    : QObject(parent)
    , m_player([this](const QString&) {
        // Heard to its end, or the output failed: nobody waits on a clip in the background.
        if (m_mode == Mode::Playing)
            m_mode = Mode::Ready;
    })
{ }

QtSoundDevice::~QtSoundDevice()
{
    close();
}

QString QtSoundDevice::fileName() const
{
    return m_fileName;
}

void QtSoundDevice::setFileName(const QString& fileName)
{
    m_fileName = fileName;
}

bool QtSoundDevice::isPlaying() const
{
    // Both are needed: m_mode only returns to Ready when the end report arrives, while the
    // player's active() can already be false.
    return m_mode == Mode::Playing && m_player.active();
}

bool QtSoundDevice::isRecording() const
{
    return m_mode == Mode::Recording;
}

void QtSoundDevice::requireOpen() const
{
    if (m_mode == Mode::Closed)
        throw Error(QCoreApplication::translate("QtSoundDevice", "No sound file is open."));
}

void QtSoundDevice::open()
{
    // Closing first means a failed open leaves the device Closed with no open name.
    close();
    if (m_fileName.isEmpty())
        throw Error(QCoreApplication::translate("QtSoundDevice", "No sound file is named."));
    // The name is fixed here; a later setFileName does not affect the open file until the next
    // open.
    m_openName = m_fileName;
    // This throws on a bad file, so m_mode is only set to Ready for a file libsndfile can read.
    openReader();
    m_mode = Mode::Ready;
}

void QtSoundDevice::openReader()
{
    SF_INFO info {};
    const QByteArray path = QFile::encodeName(m_openName);
    SNDFILE* reader = sf_open(path.constData(), SFM_READ, &info);
    if (!reader)
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be opened: %2")
                        .arg(m_openName, QString::fromUtf8(sf_strerror(nullptr))));
    if (info.channels < 1 || info.samplerate < 1) {
        // The reader is closed here because it has not yet been stored in m_reader for closeReader
        // to release.
        sf_close(reader);
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" has no sound channels.")
                        .arg(m_openName));
    }
    m_reader = reader;
    m_channels = info.channels;
    m_sampleRate = info.samplerate;
    // The format code is kept so that startRecording can check for 16-bit PCM wave.
    m_format = info.format;
}

void QtSoundDevice::closeReader()
{
    if (m_reader) {
        sf_close(m_reader);
        m_reader = nullptr;
    }
}

void QtSoundDevice::play()
{
    requireOpen();
    if (m_mode == Mode::Recording)
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound device is recording."));
    // Sets m_mode back to Ready and stops a clip that still plays, so its end report is ignored.
    stopPlaying();
    // A file that is no sound file is refused here, by the reader this device keeps open; the
    // player thread reads the clip through a reader of its own.
    if (!m_reader)
        openReader();
    // The name is copied so that the preparation on the player thread never touches this object.
    const QString name = m_openName;
    // openClip runs on the player thread, and its errors reach the end handler, not the caller.
    m_player.play([name] { return openClip(name); });
    m_mode = Mode::Playing;
}

void QtSoundDevice::stopPlaying()
{
    if (m_player.active())
        m_player.stop();
    if (m_mode == Mode::Playing)
        m_mode = Mode::Ready;
}

void QtSoundDevice::startRecording()
{
    requireOpen();
    if (m_mode == Mode::Recording)
        return;
    stopPlaying();
    stopRecordingInput();
    // Only 16-bit PCM wave is accepted, because the microphone's Int16 samples are appended raw
    // behind the header.
    if ((m_format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || (m_format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
        throw Error(QCoreApplication::translate(
            "QtSoundDevice", "Recording needs a 16-bit PCM wave file, and \"%1\" is not one.")
                        .arg(m_openName));
    const std::int64_t dataOffset = waveDataOffset(m_openName);
    // The reader is released before the file is rewritten; play reopens it through openReader when
    // m_reader is null.
    closeReader();

    const QAudioDevice microphone = QMediaDevices::defaultAudioInput();
    if (microphone.isNull())
        throw Error(QCoreApplication::translate("QtSoundDevice", "No microphone is available."));
    // The file may still be open from an earlier recording in the Recorded mode.
    if (m_recording.isOpen())
        m_recording.close();
    m_recording.setFileName(m_openName);
    // Resizing to the data offset drops the samples of any earlier recording, and the seek makes
    // new samples start right behind the header.
    if (!m_recording.open(QIODevice::ReadWrite) || !m_recording.resize(dataOffset) || !m_recording.seek(dataOffset))
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be written: %2")
                        .arg(m_openName, m_recording.errorString()));
    // Kept so that close can cut an unsaved recording back to the header.
    m_dataOffset = dataOffset;

    QAudioFormat format;
    format.setSampleRate(m_sampleRate);
    // Unlike playback, the file's channel count is used as it stands.
    format.setChannelCount(m_channels);
    format.setSampleFormat(QAudioFormat::Int16);
    m_input.reset(new QAudioSource(microphone, format));
    m_input->start(&m_recording);
    // An open failure emits no signal: it only shows in error() right after start().
    if (m_input->error() != QAudio::NoError || m_input->state() == QAudio::StoppedState) {
        // The mode stays what it was, so the device is still open and usable.
        stopRecordingInput();
        m_recording.close();
        throw Error(QCoreApplication::translate("QtSoundDevice", "The microphone \"%1\" cannot be opened.")
                        .arg(microphone.description()));
    }
    // A fresh recording is unsaved until save, so close would cut it off.
    m_saved = false;
    m_mode = Mode::Recording;
}

void QtSoundDevice::stopRecordingInput()
{
    if (m_input) {
        // The source is stopped before it is released; LaterDeleter leaves the deletion to the
        // event loop.
        m_input->stop();
        m_input.reset();
    }
}

void QtSoundDevice::stop()
{
    requireOpen();
    if (m_mode == Mode::Playing) {
        stopPlaying();
    } else if (m_mode == Mode::Recording) {
        stopRecordingInput();
        // The file stays open; flush only pushes buffered samples to disk before save or close.
        m_recording.flush();
        m_mode = Mode::Recorded;
    }
}

void QtSoundDevice::save(const QString& fileName)
{
    requireOpen();
    // Saving during a recording stops it first, moving to Recorded.
    if (m_mode == Mode::Recording)
        stop();
    if (m_mode != Mode::Recorded)
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "Nothing has been recorded into \"%1\".").arg(m_openName));
    // The file is closed so that finishWaveFile's own handle sees every byte written.
    if (m_recording.isOpen())
        m_recording.close();
    finishWaveFile(m_openName);
    // Marked saved before any copy, so a failed copy still leaves the finished recording in the
    // open file when the device closes.
    m_saved = true;
    if (fileName.isEmpty() || sameFile(fileName, m_openName))
        return;
    // An existing target is removed first, because QFile::copy does not overwrite a file.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be replaced.").arg(fileName));
    if (!QFile::copy(m_openName, fileName))
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be written.").arg(fileName));
}

void QtSoundDevice::close()
{
    stopPlaying();
    // Decided before the mode is reset below.
    const bool recorded = m_mode == Mode::Recording || m_mode == Mode::Recorded;
    stopRecordingInput();
    if (recorded && !m_saved) {
        // An unsaved recording is dropped: the file goes back to its bare header.
        if (!m_recording.isOpen())
            m_recording.open(QIODevice::ReadWrite);
        // Cuts the file back to m_dataOffset, leaving only the header.
        if (m_recording.isOpen())
            m_recording.resize(m_dataOffset);
    }
    if (m_recording.isOpen())
        m_recording.close();
    closeReader();
    m_openName.clear();
    // From here on requireOpen refuses stop, save, play and startRecording.
    m_mode = Mode::Closed;
}
