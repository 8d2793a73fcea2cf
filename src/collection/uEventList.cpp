// SPDX-License-Identifier: GPL-3.0-or-later
#include "uEventList.h"

#include <stdexcept>

TNotifyItem::TNotifyItem(const QString& Name, TWordData* WordData)
    : FName(Name)
    , FWordData(WordData)
{ }

void TNotifyItem::SetCallback(TCallback Callback, const void* Target)
{
    FCallback = std::move(Callback);
    FTarget = Target;
}

void TNotifyItem::Notify() const
{
    if (FCallback)
        FCallback(FWordData);
}

TNotifyItem& TNotifier::Items(int Index) const
{
    // Checking against Count() before the cast to size_t turns a negative index into an exception.
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return *List[static_cast<std::size_t>(Index)];
}

TNotifyItem* TNotifier::Find(const QString& Name) const
{
    // A linear search where the first match wins; FindOrAdd adds a name only when it is absent.
    for (const auto& Item : List) {
        if (Item->Name() == Name)
            return Item.get();
    }
    return nullptr;
}

TNotifyItem& TNotifier::FindOrAdd(const QString& Name)
{
    if (TNotifyItem* Item = Find(Name))
        return *Item;
    // The new item gets the notifier's collection pointer as it is now; a later SetWordData leaves
    // items made earlier unchanged.
    return Append(std::make_unique<TNotifyItem>(Name, FWordData));
}

void TNotifier::NotifyAll() const
{
    // Count is read once; a callback that removes items makes Items throw, and items it adds are
    // not notified in this round.
    const int Total = Count();
    for (int Index = 0; Index < Total; ++Index)
        Items(Index).Notify();
}
