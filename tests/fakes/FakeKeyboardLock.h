// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyboardLock.h"

#include <QList>
#include <QStringList>

// A keyboard lock that locks nothing and records "BeginHook", "EndHook", "Yield" and "Resume"
// in the order they came. Calls may point at a list that outlives the lock, so a test can check EndHook after
// the window that owns the lock is gone.
class FakeKeyboardLock final : public KeyboardLock
{
public:
    explicit FakeKeyboardLock(QStringList* Calls = nullptr)
        : FCalls(Calls ? Calls : &FOwnCalls)
    { }

    void BeginHook(QWidget* PlayWindow) override
    {
        FCalls->append(QStringLiteral("BeginHook"));
        Window = PlayWindow;
    }
    void EndHook() override
    {
        FCalls->append(QStringLiteral("EndHook"));
        Window = nullptr;
    }
    void Yield() override
    {
        FCalls->append(QStringLiteral("Yield"));
        Yielded = true;
    }
    void Resume() override
    {
        FCalls->append(QStringLiteral("Resume"));
        Yielded = false;
    }
    bool Holds() const override { return Window && !Yielded; }
    // The covers are kept apart from Calls, which lists the play window's lock alone.
    void AddCover(QWidget* Cover) override { Covers.append(Cover); }
    void RemoveCover(QWidget* Cover) override { Covers.removeAll(Cover); }

    const QStringList& Calls() const { return *FCalls; }

    QWidget* Window = nullptr; // the window BeginHook was given, until EndHook
    QList<QWidget*> Covers; // the covers handed over and not yet taken back
    bool Yielded = false;

private:
    QStringList FOwnCalls;
    QStringList* FCalls;
};
