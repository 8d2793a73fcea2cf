// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that end a session from outside (SIGTERM at shutdown, SIGHUP when the
// terminal or the login goes away, SIGINT from Ctrl+C) into the Qt signal Received on the
// user-interface thread, so the program can write its list back and close the normal way.
// The handler itself only writes the signal's number into one end of a socket pair, which is
// all a signal handler may safely do; a socket notifier reads the other end in the event loop.
// Only one may exist at a time; its destructor puts the default handlers back.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr; // Qt child
};
