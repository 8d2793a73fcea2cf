// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PcmOutput.h"

#include <QAudioFormat>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

// Plays one sound at a time on a thread of its own, so that nothing about sound ever holds up
// the thread that asks for it: neither making the sound (a word's synthesis), nor the first
// connection to the sound server (a tenth of a second and more on a busy desktop), nor opening
// a stream, nor feeding the output while the sound is heard. The calls return at once; the
// owner hears of a sound's end through the handler given at construction, on the owner's
// thread, through its event loop.
//
// Ownership: the player owns its thread and what lives there (the sound output). Destroying
// the player cuts off what plays and ends the thread; no handler runs after that.
class PcmPlayer
{
public:
    // What Play's preparation gives: the sound's format and the function that reads it. A
    // missing Read means there is nothing to play.
    struct Sound
    {
        QAudioFormat format;
        PcmOutput::Source read;
    };
    // Runs on the player's thread and makes the sound; may raise Error.
    using Prepare = std::function<Sound()>;
    // Runs on the owner's thread when the sound last asked for has been heard to its end (an
    // empty failure) or could not be made or played (failure says why). A sound cut off by
    // Stop or by the next Play ends without it.
    using Ended = std::function<void(const QString& failure)>;

    explicit PcmPlayer(Ended onEnded);
    ~PcmPlayer();
    PcmPlayer(const PcmPlayer&) = delete;
    PcmPlayer& operator=(const PcmPlayer&) = delete;

    // Cuts off the sound that plays, then prepares and plays make's sound on the player's
    // thread.
    void play(Prepare make);
    // Cuts off the sound that plays; active() is false from here on.
    void stop();
    // True from play() until the sound's end was reported or it was stopped.
    bool active() const { return m_active; }
    // Runs task on the player's thread (say, starting an engine there), and after it the task
    // then on the owner's thread.
    void run(std::function<void()> task, std::function<void()> then = {});

private:
    class Worker;

    void report(std::uint64_t serial, const QString& failure);

    Ended m_onEnded;
    std::uint64_t m_serial = 0; // the sound asked for last; older reports are ignored
    bool m_active = false;
    std::unique_ptr<QObject> m_receiver; // on the owner's thread: takes the worker's reports
    QThread m_thread;
    Worker* m_worker = nullptr; // lives on m_thread, deleted there
};
