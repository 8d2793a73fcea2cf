// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class KeyboardLock;

// The keyboard between running copies of the program. Only one play window can hold it, and
// it must be the one in front of the child: a copy whose play window comes up or is brought
// to the front asks every other copy to let the keyboard go, and notes the copy that held it.
// When this copy ends while holding the keyboard, that copy takes it back and comes to the
// front, so closing the newer list leaves the older one playing, not a desktop without lock.
//
// The requests travel on the instance channel (the keyboard request); a copy that does not
// answer is passed by. The lock is not owned.
class KeyboardHandOver
{
public:
    KeyboardHandOver(KeyboardLock& lock, QString folder);

    // Asks the other copies to let the keyboard go, and makes sure this one holds it.
    void takeFromOthers();
    // At the end of this copy: when it holds the keyboard, the copy it took it from takes it
    // back. Nothing happens when that copy has ended too.
    void giveBack();

    // The answer to another copy's keyboard request. active false: this copy lets the
    // keyboard go, answering 1 when it held it. active true: bringToFront is called and this
    // copy takes the keyboard back.
    std::uint32_t onActivateApp(bool active, const std::function<void()>& bringToFront);

    // The socket of the copy that held the keyboard before this one took it; empty for none.
    QString previousHolder() const { return m_previousHolder; }

    // How long a copy waits for another one's answer. A copy that is speaking answers after
    // its word, in a second or two.
    static constexpr int AnswerTimeoutMs = 5000;

private:
    KeyboardLock& m_lock;
    QString m_folder;
    QString m_previousHolder;
};
