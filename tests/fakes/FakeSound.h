// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Error.h"
#include "SoundDevice.h"

#include <QFile>
#include <QStringList>

#include <optional>

// A player and recorder that makes no sound. It records every call in calls ("Open",
// "Play", "Save /path", ...), keeps the states the presenter relies on (Stop and Save
// without an open file raise, as the real device does; Open needs a named, existing file),
// and can be told to fail at one step. Save writes nothing: the recording file keeps
// whatever the caller wrote into it.
class FakeSound final : public SoundDevice
{
public:
    enum class Step { Open, Play, StartRecording, Stop, Save, Close };

    QString fileName() const override { return m_fileName; }
    void setFileName(const QString& fileName) override { m_fileName = fileName; }

    void open() override
    {
        record(QStringLiteral("Open"), Step::Open);
        isOpen = playing = recording = false;
        if (m_fileName.isEmpty())
            throw Error(QStringLiteral("No sound file is named."));
        if (!QFile::exists(m_fileName))
            throw Error(QStringLiteral("The sound file \"%1\" cannot be opened.").arg(m_fileName));
        isOpen = true;
    }

    void play() override
    {
        record(QStringLiteral("Play"), Step::Play);
        requireOpen();
        playing = true;
    }

    void startRecording() override
    {
        record(QStringLiteral("StartRecording"), Step::StartRecording);
        requireOpen();
        playing = false;
        recording = true;
    }

    void stop() override
    {
        record(QStringLiteral("Stop"), Step::Stop);
        requireOpen();
        playing = recording = false;
    }

    void save(const QString& fileName) override
    {
        record(QStringLiteral("Save ") + fileName, Step::Save);
        requireOpen();
        recording = false;
        savedTo = fileName;
    }

    void close() override
    {
        record(QStringLiteral("Close"), Step::Close);
        isOpen = playing = recording = false;
    }

    QStringList calls;
    std::optional<Step> failAt;
    bool isOpen = false;
    bool playing = false;
    bool recording = false;
    QString savedTo;

private:
    void record(const QString& call, Step at)
    {
        calls.append(call);
        if (failAt == at)
            throw Error(QStringLiteral("The sound device failed at %1.").arg(call));
    }

    void requireOpen() const
    {
        if (!isOpen)
            throw Error(QStringLiteral("No sound file is open."));
    }

    QString m_fileName;
};
