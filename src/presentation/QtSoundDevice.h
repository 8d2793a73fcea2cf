// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PcmPlayer.h"
#include "SoundDevice.h"

#include <QFile>
#include <QObject>

#include <cstdint>
#include <memory>

class QAudioSource;
struct sf_private_tag;

// The real player and recorder. Clips (WAV, MP3 and whatever else libsndfile reads) are
// decoded a little at a time while they play, on a player thread of their own (PcmPlayer), so
// that neither opening the sound output nor feeding it holds up the window. Recording takes the default microphone in
// the format of the open wave file's header and appends the samples behind that header; Save then fixes the header's
// sizes. Closing without saving cuts the file back to its header, so an abandoned recording
// leaves a valid, empty wave file.
class QtSoundDevice final : public QObject, public SoundDevice
{
    Q_OBJECT

public:
    explicit QtSoundDevice(QObject* parent = nullptr);
    ~QtSoundDevice() override;

    QString fileName() const override;
    void setFileName(const QString& fileName) override;
    void open() override;
    void play() override;
    void startRecording() override;
    void stop() override;
    void save(const QString& fileName) override;
    void close() override;

    // True while a clip started by Play still has sound to be heard.
    bool isPlaying() const;
    // True between startRecording and Stop.
    bool isRecording() const;

private:
    enum class Mode { Closed, Ready, Playing, Recording, Recorded };
    struct LaterDeleter
    {
        void operator()(QObject* object) const;
    };

    void requireOpen() const;
    void openReader();
    void closeReader();
    void stopPlaying();
    void stopRecordingInput();

    QString m_fileName;
    QString m_openName;
    Mode m_mode = Mode::Closed;

    sf_private_tag* m_reader = nullptr;
    int m_channels = 0; // of the open file
    int m_sampleRate = 0;
    int m_format = 0; // libsndfile's format code of the open file
    PcmPlayer m_player;

    QFile m_recording;
    std::int64_t m_dataOffset = 0;
    bool m_saved = false;
    std::unique_ptr<QAudioSource, LaterDeleter> m_input;
};
