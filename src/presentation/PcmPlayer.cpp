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
    Worker(PcmPlayer* Owner, QObject* Receiver)
        : FOwner(Owner)
        , FReceiver(Receiver)
        , FFeed(new QTimer(this))
    {
        FFeed->setInterval(FeedIntervalMs);
        connect(FFeed, &QTimer::timeout, this, &Worker::Feed);
    }

    void Play(std::uint64_t Serial, const Prepare& Make)
    {
        Cut();
        FSerial = Serial;
        try {
            Sound Made = Make();
            if (!Made.Read) {
                Report(Serial, {});
                return;
            }
            FOutput.Start(Made.Format, std::move(Made.Read));
        } catch (const std::exception& Failure) {
            Report(Serial, ErrorText(Failure));
            return;
        }
        FPlaying = true;
        Feed();
        if (FPlaying)
            FFeed->start();
    }

    void Cut()
    {
        FFeed->stop();
        FOutput.Stop();
        FPlaying = false;
    }

private:
    void Feed()
    {
        if (!FPlaying)
            return;
        try {
            if (FOutput.Pump())
                return;
            Cut();
            Report(FSerial, {});
        } catch (const std::exception& Failure) {
            Cut();
            Report(FSerial, ErrorText(Failure));
        }
    }

    void Report(std::uint64_t Serial, const QString& Failure)
    {
        PcmPlayer* Owner = FOwner;
        QMetaObject::invokeMethod(
            FReceiver, [Owner, Serial, Failure] { Owner->Report(Serial, Failure); }, Qt::QueuedConnection);
    }

    PcmPlayer* FOwner;
    QObject* FReceiver;
    QTimer* FFeed; // Qt child
    PcmOutput FOutput;
    std::uint64_t FSerial = 0;
    bool FPlaying = false;
};

PcmPlayer::PcmPlayer(Ended OnEnded)
    : FOnEnded(std::move(OnEnded))
    , FReceiver(std::make_unique<QObject>())
{
    FWorker = new Worker(this, FReceiver.get());
    FWorker->moveToThread(&FThread);
    FThread.setObjectName(QStringLiteral("PcmPlayer"));
    FThread.start();
}

PcmPlayer::~PcmPlayer()
{
    // The worker goes on its own thread, where its output lives; the output's sink is deleted
    // from that thread's event loop as the thread finishes.
    Worker* Gone = FWorker;
    QMetaObject::invokeMethod(
        Gone, [Gone] { delete Gone; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    // Reports still on their way go with the receiver.
    FReceiver.reset();
}

void PcmPlayer::Play(Prepare Make)
{
    const std::uint64_t Serial = ++FSerial;
    FActive = true;
    Worker* Target = FWorker;
    QMetaObject::invokeMethod(
        Target, [Target, Serial, Make = std::move(Make)] { Target->Play(Serial, Make); }, Qt::QueuedConnection);
}

void PcmPlayer::Stop()
{
    ++FSerial; // whatever the worker still reports is old
    FActive = false;
    Worker* Target = FWorker;
    QMetaObject::invokeMethod(
        Target, [Target] { Target->Cut(); }, Qt::QueuedConnection);
}

void PcmPlayer::Run(std::function<void()> Task, std::function<void()> Then)
{
    QObject* Receiver = FReceiver.get();
    QMetaObject::invokeMethod(
        FWorker,
        [Receiver, Task = std::move(Task), Then = std::move(Then)] {
            Task();
            if (Then)
                QMetaObject::invokeMethod(Receiver, Then, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void PcmPlayer::Report(std::uint64_t Serial, const QString& Failure)
{
    if (Serial != FSerial || !FActive)
        return;
    FActive = false;
    if (FOnEnded)
        FOnEnded(Failure);
}
