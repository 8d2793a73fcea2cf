// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSoundDevice.h"

#include "Error.h"
#include "uPathUtils.h"
#include "uWaveFile.h"

#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Up to MaxBytes of the clip Reader as 16-bit samples of at most two channels (of more, the
// first two); 0 at its end.
qint64 ReadSound(SNDFILE* Reader, int Channels, char* Buffer, qint64 MaxBytes)
{
    auto* Out = reinterpret_cast<short*>(Buffer);
    const int OutChannels = std::min(Channels, 2);
    const sf_count_t Frames = MaxBytes / (2 * OutChannels);
    if (Channels <= 2)
        return qint64(std::max<sf_count_t>(0, sf_readf_short(Reader, Out, Frames))) * 2 * OutChannels;
    std::vector<short> All(std::size_t(Frames) * Channels);
    const sf_count_t Got = std::max<sf_count_t>(0, sf_readf_short(Reader, All.data(), Frames));
    for (sf_count_t Frame = 0; Frame < Got; ++Frame) {
        Out[2 * Frame] = All[std::size_t(Frame * Channels)];
        Out[2 * Frame + 1] = All[std::size_t(Frame * Channels + 1)];
    }
    return qint64(Got) * 4;
}

// On the player thread: the clip FileName opened anew, as a sound to play. Its reader is
// closed when the player lets go of the sound.
PcmPlayer::Sound OpenClip(const QString& FileName)
{
    SF_INFO Info {};
    SNDFILE* Opened = sf_open(QFile::encodeName(FileName).constData(), SFM_READ, &Info);
    if (!Opened)
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be opened: %2")
                        .arg(FileName, QString::fromUtf8(sf_strerror(nullptr))));
    const std::shared_ptr<SNDFILE> Reader(Opened, sf_close);
    if (Info.channels < 1 || Info.samplerate < 1)
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" has no sound channels.").arg(FileName));
    QAudioFormat Format;
    Format.setSampleRate(Info.samplerate);
    Format.setChannelCount(std::min(Info.channels, 2));
    Format.setSampleFormat(QAudioFormat::Int16);
    const int Channels = Info.channels;
    return { Format, [Reader, Channels](char* Buffer, qint64 MaxBytes) {
                return ReadSound(Reader.get(), Channels, Buffer, MaxBytes);
            } };
}

} // namespace

void QtSoundDevice::LaterDeleter::operator()(QObject* Object) const
{
    Object->deleteLater();
}

QtSoundDevice::QtSoundDevice(QObject* Parent)
    : QObject(Parent)
    , FPlayer([this](const QString&) {
        // Heard to its end, or the output failed: nobody waits on a clip in the background.
        if (FMode == Mode::Playing)
            FMode = Mode::Ready;
    })
{ }

QtSoundDevice::~QtSoundDevice()
{
    Close();
}

QString QtSoundDevice::FileName() const
{
    return FFileName;
}

void QtSoundDevice::SetFileName(const QString& FileName)
{
    FFileName = FileName;
}

bool QtSoundDevice::IsPlaying() const
{
    return FMode == Mode::Playing && FPlayer.Active();
}

bool QtSoundDevice::IsRecording() const
{
    return FMode == Mode::Recording;
}

void QtSoundDevice::RequireOpen() const
{
    if (FMode == Mode::Closed)
        throw Error(QCoreApplication::translate("QtSoundDevice", "No sound file is open."));
}

void QtSoundDevice::Open()
{
    Close();
    if (FFileName.isEmpty())
        throw Error(QCoreApplication::translate("QtSoundDevice", "No sound file is named."));
    FOpenName = FFileName;
    OpenReader();
    FMode = Mode::Ready;
}

void QtSoundDevice::OpenReader()
{
    SF_INFO Info {};
    const QByteArray Path = QFile::encodeName(FOpenName);
    SNDFILE* Reader = sf_open(Path.constData(), SFM_READ, &Info);
    if (!Reader)
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be opened: %2")
                        .arg(FOpenName, QString::fromUtf8(sf_strerror(nullptr))));
    if (Info.channels < 1 || Info.samplerate < 1) {
        sf_close(Reader);
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" has no sound channels.")
                        .arg(FOpenName));
    }
    FReader = Reader;
    FChannels = Info.channels;
    FSampleRate = Info.samplerate;
    FFormat = Info.format;
}

void QtSoundDevice::CloseReader()
{
    if (FReader) {
        sf_close(FReader);
        FReader = nullptr;
    }
}

void QtSoundDevice::Play()
{
    RequireOpen();
    if (FMode == Mode::Recording)
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound device is recording."));
    StopPlaying();
    // A file that is no sound file is refused here, by the reader this device keeps open; the
    // player thread reads the clip through a reader of its own.
    if (!FReader)
        OpenReader();
    const QString Name = FOpenName;
    FPlayer.Play([Name] { return OpenClip(Name); });
    FMode = Mode::Playing;
}

void QtSoundDevice::StopPlaying()
{
    if (FPlayer.Active())
        FPlayer.Stop();
    if (FMode == Mode::Playing)
        FMode = Mode::Ready;
}

void QtSoundDevice::StartRecording()
{
    RequireOpen();
    if (FMode == Mode::Recording)
        return;
    StopPlaying();
    StopRecordingInput();
    if ((FFormat & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || (FFormat & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
        throw Error(QCoreApplication::translate(
            "QtSoundDevice", "Recording needs a 16-bit PCM wave file, and \"%1\" is not one.")
                        .arg(FOpenName));
    const std::int64_t DataOffset = WaveDataOffset(FOpenName);
    CloseReader();

    const QAudioDevice Microphone = QMediaDevices::defaultAudioInput();
    if (Microphone.isNull())
        throw Error(QCoreApplication::translate("QtSoundDevice", "No microphone is available."));
    if (FRecording.isOpen())
        FRecording.close();
    FRecording.setFileName(FOpenName);
    if (!FRecording.open(QIODevice::ReadWrite) || !FRecording.resize(DataOffset) || !FRecording.seek(DataOffset))
        throw Error(QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be written: %2")
                        .arg(FOpenName, FRecording.errorString()));
    FDataOffset = DataOffset;

    QAudioFormat Format;
    Format.setSampleRate(FSampleRate);
    Format.setChannelCount(FChannels);
    Format.setSampleFormat(QAudioFormat::Int16);
    FInput.reset(new QAudioSource(Microphone, Format));
    FInput->start(&FRecording);
    // An open failure emits no signal: it only shows in error() right after start().
    if (FInput->error() != QAudio::NoError || FInput->state() == QAudio::StoppedState) {
        StopRecordingInput();
        FRecording.close();
        throw Error(QCoreApplication::translate("QtSoundDevice", "The microphone \"%1\" cannot be opened.")
                        .arg(Microphone.description()));
    }
    FSaved = false;
    FMode = Mode::Recording;
}

void QtSoundDevice::StopRecordingInput()
{
    if (FInput) {
        FInput->stop();
        FInput.reset();
    }
}

void QtSoundDevice::Stop()
{
    RequireOpen();
    if (FMode == Mode::Playing) {
        StopPlaying();
    } else if (FMode == Mode::Recording) {
        StopRecordingInput();
        FRecording.flush();
        FMode = Mode::Recorded;
    }
}

void QtSoundDevice::Save(const QString& FileName)
{
    RequireOpen();
    if (FMode == Mode::Recording)
        Stop();
    if (FMode != Mode::Recorded)
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "Nothing has been recorded into \"%1\".").arg(FOpenName));
    if (FRecording.isOpen())
        FRecording.close();
    FinishWaveFile(FOpenName);
    FSaved = true;
    if (FileName.isEmpty() || SameFile(FileName, FOpenName))
        return;
    if (QFile::exists(FileName) && !QFile::remove(FileName))
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be replaced.").arg(FileName));
    if (!QFile::copy(FOpenName, FileName))
        throw Error(
            QCoreApplication::translate("QtSoundDevice", "The sound file \"%1\" cannot be written.").arg(FileName));
}

void QtSoundDevice::Close()
{
    StopPlaying();
    const bool Recorded = FMode == Mode::Recording || FMode == Mode::Recorded;
    StopRecordingInput();
    if (Recorded && !FSaved) {
        // An unsaved recording is dropped: the file goes back to its bare header.
        if (!FRecording.isOpen())
            FRecording.open(QIODevice::ReadWrite);
        if (FRecording.isOpen())
            FRecording.resize(FDataOffset);
    }
    if (FRecording.isOpen())
        FRecording.close();
    CloseReader();
    FOpenName.clear();
    FMode = Mode::Closed;
}
