// SPDX-License-Identifier: GPL-3.0-or-later
#include "Notifier.h"

#include <stdexcept>

// Builds an item for the given collection; findOrAdd passes the notifier's collection at that
// moment, and the item keeps it even if setWordList is called later.
NotifyItem::NotifyItem(const QString& name, WordList* wordList)
    : m_name(name)
    , m_wordList(wordList)
{ }

void NotifyItem::setCallback(Callback callback, const void* target)
{
    // The new callback and target replace any earlier pair, so adding a listener under a known
    // name keeps the item's position in the calling order.
    m_callback = std::move(callback);
    m_target = target;
}

void NotifyItem::notify() const
{
    if (m_callback)
        m_callback(m_wordList);
}

NotifyItem& Notifier::items(int index) const
{
    // Both bounds are checked against the list's current count, so any negative or past-the-end
    // index throws instead of reading outside the list.
    if (index < 0 || index >= count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *m_list[static_cast<std::size_t>(index)];
}

NotifyItem* Notifier::find(const QString& name) const
{
    for (const auto& item : m_list) {
        if (item->name() == name)
            return item.get();
    }
    return nullptr;
}

NotifyItem& Notifier::findOrAdd(const QString& name)
{
    if (NotifyItem* item = find(name))
        return *item;
    // A new name is appended at the end of the list. This gives the first-added-first-called order
    // that notifyAll follows.
    return append(std::make_unique<NotifyItem>(name, m_wordList));
}

void Notifier::notifyAll() const
{
    // The count is read once, so an item appended by a callback during this run is not called
    // until the next notifyAll.
    const int total = count();
    for (int index = 0; index < total; ++index)
        items(index).notify();
}
