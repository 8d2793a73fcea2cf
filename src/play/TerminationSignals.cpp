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

extern "C" void writeSignalNumber(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: should the socket ever be full, the signal is dropped rather than the
    // handler blocking; one waiting number is enough to end the program.
    [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &number, 1);
    errno = saved;
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // slow system calls elsewhere go on instead of failing
    sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    TUMBALO_ASSERT(SignalSockets[0] < 0, QStringLiteral("Only one TerminationSignals may exist"));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) {
        SignalSockets[0] = SignalSockets[1] = -1;
        return; // the program runs on with the default handlers
    }
    ::fcntl(SignalSockets[0], F_SETFL, ::fcntl(SignalSockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(SignalSockets[1], F_SETFL, ::fcntl(SignalSockets[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    for (const int signal : Handled)
        setHandler(signal, writeSignalNumber);
}

TerminationSignals::~TerminationSignals()
{
    if (SignalSockets[0] < 0)
        return;
    for (const int signal : Handled)
        setHandler(signal, SIG_DFL);
    delete m_notifier;
    ::close(SignalSockets[0]);
    ::close(SignalSockets[1]);
    SignalSockets[0] = SignalSockets[1] = -1;
}

void TerminationSignals::readSignals()
{
    unsigned char number = 0;
    while (::read(SignalSockets[1], &number, 1) == 1)
        emit received(number);
}
