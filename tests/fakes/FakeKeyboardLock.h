// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyboardLock.h"

#include <QList>
#include <QStringList>

// A keyboard lock that locks nothing and records "BeginHook", "EndHook", "Yield" and "Resume"
// in the order they came. calls may point at a list that outlives the lock, so a test can
// check endHook after the window that owns the lock is gone.
class FakeKeyboardLock final : public KeyboardLock
{
public:
    explicit FakeKeyboardLock(QStringList* calls = nullptr)
        : m_calls(calls ? calls : &m_ownCalls)
    { }

    void beginHook(QWidget* playWindow) override
    {
        m_calls->append(QStringLiteral("BeginHook"));
        window = playWindow;
    }
    void endHook() override
    {
        m_calls->append(QStringLiteral("EndHook"));
        window = nullptr;
    }
    void yield() override
    {
        m_calls->append(QStringLiteral("Yield"));
        yielded = true;
    }
    void resume() override
    {
        m_calls->append(QStringLiteral("Resume"));
        yielded = false;
    }
    bool holds() const override { return window && !yielded; }
    // The covers are kept apart from the calls, which list the play window's lock alone.
    void addCover(QWidget* cover) override { covers.append(cover); }
    void removeCover(QWidget* cover) override { covers.removeAll(cover); }

    const QStringList& calls() const { return *m_calls; }

    QWidget* window = nullptr; // the window beginHook was given, until endHook
    QList<QWidget*> covers; // the covers handed over and not yet taken back
    bool yielded = false;

private:
    QStringList m_ownCalls;
    QStringList* m_calls;
};
