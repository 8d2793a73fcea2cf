// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminationSignals.h"

#include "Error.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int Handled[] = { SIGTERM, SIGHUP, SIGINT };

// [0] is written by the handler, [1] read by the notifier.
int SignalSockets[2] = { -1, -1 };

extern "C" void WriteSignalNumber(int Signal)
{
    const int Saved = errno;
    const unsigned char Number = static_cast<unsigned char>(Signal);
    // Non-blocking: should the socket ever be full, the signal is dropped rather than the
    // handler blocking; one waiting number is enough to end the program.
    [[maybe_unused]] const ssize_t Written = ::write(SignalSockets[0], &Number, 1);
    errno = Saved;
}

void SetHandler(int Signal, void (*Handler)(int))
{
    struct sigaction Action = {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART; // slow system calls elsewhere go on instead of failing
    sigaction(Signal, &Action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* Parent)
    : QObject(Parent)
{
    TUMBALO_ASSERT(SignalSockets[0] < 0, QStringLiteral("Only one TerminationSignals may exist"));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) {
        SignalSockets[0] = SignalSockets[1] = -1;
        return; // the program runs on with the default handlers
    }
    ::fcntl(SignalSockets[0], F_SETFL, ::fcntl(SignalSockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(SignalSockets[1], F_SETFL, ::fcntl(SignalSockets[1], F_GETFL) | O_NONBLOCK);
    FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignals);
    for (const int Signal : Handled)
        SetHandler(Signal, WriteSignalNumber);
}

TerminationSignals::~TerminationSignals()
{
    if (SignalSockets[0] < 0)
        return;
    for (const int Signal : Handled)
        SetHandler(Signal, SIG_DFL);
    delete FNotifier;
    ::close(SignalSockets[0]);
    ::close(SignalSockets[1]);
    SignalSockets[0] = SignalSockets[1] = -1;
}

void TerminationSignals::ReadSignals()
{
    unsigned char Number = 0;
    while (::read(SignalSockets[1], &Number, 1) == 1)
        emit Received(Number);
}
