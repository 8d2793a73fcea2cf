// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OwningList.h"

#include <QString>

#include <functional>

class WordList;

// One named listener of a notifier. The callback is a method bound to its target object and
// receives the collection the item was made for; it stays empty until a listener sets it.
class NotifyItem
{
public:
    using Callback = std::function<void(WordList*)>;

    NotifyItem(const QString& name, WordList* wordList);

    const QString& name() const { return m_name; }
    WordList* wordList() const { return m_wordList; }
    const void* target() const { return m_target; }

    void setCallback(Callback callback, const void* target);
    // Calls the callback with the collection; an item without callback does nothing.
    void notify() const;

private:
    QString m_name;
    Callback m_callback;
    const void* m_target = nullptr;
    WordList* m_wordList = nullptr;
};

// Named listeners that the collection calls at one point of its life (before saving, after
// opening). Listeners are called in the order their names were first added; a callback that
// throws ends notifyAll there and the exception reaches whoever fired the notifier.
class Notifier : public OwningList<NotifyItem>
{
public:
    Notifier() = default;

    // The item at Index (0 = first added); throws std::out_of_range outside the list.
    NotifyItem& items(int index) const;
    // The first item whose name equals Name exactly (letter case counts), or nullptr.
    NotifyItem* find(const QString& name) const;
    NotifyItem& findOrAdd(const QString& name);

    // Sets the listener Name to call Method on Target. Adding a name again replaces its
    // callback and keeps its place.
    template <typename Target> void addListener(const QString& name, void (Target::*method)(WordList*), Target* target)
    {
        findOrAdd(name).setCallback([method, target](WordList* data) { (target->*method)(data); }, target);
    }

    void notifyAll() const;

    WordList* wordList() const { return m_wordList; }
    void setWordList(WordList* wordList) { m_wordList = wordList; }

private:
    WordList* m_wordList = nullptr;
};
