// SPDX-License-Identifier: GPL-3.0-or-later
#include "OwningList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes its number into a shared log when it is freed.
struct Tracked
{
    // Keeps a reference to freed, so that vector must outlive every Tracked.
    Tracked(int number, std::vector<int>& freed)
        : number(number)
        , freed(freed)
    { }
    // Appending on destruction records the order in which the list frees its objects.
    ~Tracked() { freed.push_back(number); }
    int number;
    std::vector<int>& freed;
};

class TrackedList : public OwningList<Tracked>
{
public:
    // append takes ownership of the new object through the unique_ptr.
    void add(int number, std::vector<int>& freed) { append(std::make_unique<Tracked>(number, freed)); }
};

// clear frees the objects in insertion order and leaves the count at 0. A second clear on the
// empty list frees nothing more, so no object is freed twice.
TEST(OwningListTest, ClearFreesEachObjectOnceInOrder)
{
    std::vector<int> freed;
    TrackedList list;
    for (int number : { 1, 2, 3 })
        list.add(number, freed);
    EXPECT_EQ(list.count(), 3);

    list.clear();
    EXPECT_EQ(freed, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(list.count(), 0);

    list.clear();
    EXPECT_EQ(freed.size(), 3u);
}

// Leaving the block destroys the list, which frees both objects in the order they were added.
TEST(OwningListTest, DestroyingTheListFreesItsObjects)
{
    std::vector<int> freed;
    {
        TrackedList list;
        list.add(7, freed);
        list.add(8, freed);
    }
    EXPECT_EQ(freed, (std::vector<int> { 7, 8 }));
}

} // namespace
