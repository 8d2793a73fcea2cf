// SPDX-License-Identifier: GPL-3.0-or-later
#include "PcmPlayer.h"

#include "Error.h"

#include <QObject>
#include <QTimer>

namespace {

// How often the output is fed while a sound plays; well inside the output's buffer.
constexpr int FeedIntervalMs = 10;

} // namespace

// The player's side on its own thread: makes the sound, starts the output and feeds it from
// a timer until the sound has been heard.
class PcmPlayer::Worker final : public QObject
{
public:
    Worker(PcmPlayer* owner, QObject* receiver)
        : m_owner(owner)
        , m_receiver(receiver)
        , m_feed(new QTimer(this))
    {
        m_feed->setInterval(FeedIntervalMs);
        connect(m_feed, &QTimer::timeout, this, &Worker::feed);
    }

    void play(std::uint64_t serial, const Prepare& make)
    {
        cut();
        m_serial = serial;
        try {
            Sound made = make();
            if (!made.read) {
                report(serial, {});
                return;
            }
            m_output.start(made.format, std::move(made.read));
        } catch (const std::exception& failure) {
            report(serial, errorText(failure));
            return;
        }
        m_playing = true;
        feed();
        if (m_playing)
            m_feed->start();
    }

    void cut()
    {
        m_feed->stop();
        m_output.stop();
        m_playing = false;
    }

private:
    void feed()
    {
        if (!m_playing)
            return;
        try {
            if (m_output.pump())
                return;
            cut();
            report(m_serial, {});
        } catch (const std::exception& failure) {
            cut();
            report(m_serial, errorText(failure));
        }
    }

    void report(std::uint64_t serial, const QString& failure)
    {
        PcmPlayer* owner = m_owner;
        QMetaObject::invokeMethod(
            m_receiver, [owner, serial, failure] { owner->report(serial, failure); }, Qt::QueuedConnection);
    }

    PcmPlayer* m_owner;
    QObject* m_receiver;
    QTimer* m_feed; // Qt child
    PcmOutput m_output;
    std::uint64_t m_serial = 0;
    bool m_playing = false;
};

PcmPlayer::PcmPlayer(Ended onEnded)
    : m_onEnded(std::move(onEnded))
    , m_receiver(std::make_unique<QObject>())
{
    m_worker = new Worker(this, m_receiver.get());
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("PcmPlayer"));
    m_thread.start();
}

PcmPlayer::~PcmPlayer()
{
    // The worker goes on its own thread, where its output lives; the output's sink is deleted
    // from that thread's event loop as the thread finishes.
    Worker* gone = m_worker;
    QMetaObject::invokeMethod(
        gone, [gone] { delete gone; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Reports still on their way go with the receiver.
    m_receiver.reset();
}

void PcmPlayer::play(Prepare make)
{
    const std::uint64_t serial = ++m_serial;
    m_active = true;
    Worker* target = m_worker;
    QMetaObject::invokeMethod(
        target, [target, serial, make = std::move(make)] { target->play(serial, make); }, Qt::QueuedConnection);
}

void PcmPlayer::stop()
{
    ++m_serial; // whatever the worker still reports is old
    m_active = false;
    Worker* target = m_worker;
    QMetaObject::invokeMethod(
        target, [target] { target->cut(); }, Qt::QueuedConnection);
}

void PcmPlayer::run(std::function<void()> task, std::function<void()> then)
{
    QObject* receiver = m_receiver.get();
    QMetaObject::invokeMethod(
        m_worker,
        [receiver, task = std::move(task), then = std::move(then)] {
            task();
            if (then)
                QMetaObject::invokeMethod(receiver, then, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void PcmPlayer::report(std::uint64_t serial, const QString& failure)
{
    if (serial != m_serial || !m_active)
        return;
    m_active = false;
    if (m_onEnded)
        m_onEnded(failure);
}
