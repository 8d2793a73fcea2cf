// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardHandOver.h"

#include "InstanceChannel.h"
#include "KeyboardLock.h"

#include <utility>

using namespace InstanceChannel;

KeyboardHandOver::KeyboardHandOver(KeyboardLock& lock, QString folder)
    : m_lock(lock)
    , m_folder(std::move(folder))
{ }

void KeyboardHandOver::takeFromOthers()
{
    m_lock.resume();
    const QString own = windowName(m_folder, ownHandle());
    for (const QString& window : topLevelWindows(m_folder)) {
        if (window == own || !isPlayWindow(window))
            continue;
        // Whoever held it is the one to take it back; a copy that had yielded already says 0
        // and keeps the holder it knew.
        if (sendActivateApp(window, false, AnswerTimeoutMs) != 0)
            m_previousHolder = window;
    }
}

void KeyboardHandOver::giveBack()
{
    if (!m_lock.holds() || m_previousHolder.isEmpty())
        return;
    sendActivateApp(m_previousHolder, true, AnswerTimeoutMs);
}

std::uint32_t KeyboardHandOver::onActivateApp(bool active, const std::function<void()>& bringToFront)
{
    if (!active) {
        const bool held = m_lock.holds();
        m_lock.yield();
        return held ? 1 : 0;
    }
    if (bringToFront)
        bringToFront();
    m_lock.resume();
    return 1;
}
