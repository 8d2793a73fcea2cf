// SPDX-License-Identifier: GPL-3.0-or-later
#include "Notifier.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A listener window stand-in: records the calls it gets, in a log shared between listeners.
struct Listener
{
    QString tag;
    QStringList* log;
    // Logging the tag gives the call order across listeners; the word list handed in is kept for
    // checking.
    void call(WordList* data)
    {
        log->append(tag);
        seen = data;
    }
    void fail(WordList*) { throw std::runtime_error("listener failed"); }
    WordList* seen = nullptr;
};

// The address of a static int gives a fixed pointer that is not null; these tests only pass it
// along and compare it.
WordList* fakeCollection()
{
    static int storage;
    return reinterpret_cast<WordList*>(&storage);
}

TEST(NotifierTest, EmptyNotifierDoesNothing)
{
    Notifier notifier;
    EXPECT_NO_THROW(notifier.notifyAll());
    EXPECT_EQ(notifier.count(), 0);
}

// Adding under a name already present replaces that item's callback but keeps its place, so grid2
// runs first, the first grid never runs, and the count stays at two.
TEST(NotifierTest, CallsListenersInOrderOfFirstAddingWithTheCollection)
{
    QStringList log;
    Listener grid { QStringLiteral("grid"), &log };
    Listener main { QStringLiteral("main"), &log };
    Listener replacement { QStringLiteral("grid2"), &log };
    Notifier notifier;
    notifier.setWordList(fakeCollection());

    notifier.addListener(QStringLiteral("GridSetting"), &Listener::call, &grid);
    notifier.addListener(QStringLiteral("MainFormSetting"), &Listener::call, &main);
    notifier.addListener(QStringLiteral("GridSetting"), &Listener::call, &replacement);
    notifier.notifyAll();

    EXPECT_EQ(notifier.count(), 2);
    EXPECT_EQ(log, (QStringList { QStringLiteral("grid2"), QStringLiteral("main") }));
    EXPECT_EQ(notifier.items(0).target(), &replacement);
    EXPECT_EQ(replacement.seen, fakeCollection());
    EXPECT_EQ(grid.seen, nullptr);
}

TEST(NotifierTest, FindIsCaseSensitive)
{
    Notifier notifier;
    notifier.findOrAdd(QStringLiteral("GridSetting"));
    EXPECT_EQ(notifier.find(QStringLiteral("gridsetting")), nullptr);
    EXPECT_NE(notifier.find(QStringLiteral("GridSetting")), nullptr);
}

// Silent is added after setWordList and has no callback: notifyAll passes over it, yet it carries
// the collection as item 0.
TEST(NotifierTest, ItemWithoutCallbackIsSkippedAndItemKeepsItsCollection)
{
    QStringList log;
    Listener main { QStringLiteral("main"), &log };
    Notifier notifier;
    notifier.setWordList(fakeCollection());
    notifier.findOrAdd(QStringLiteral("Silent"));
    notifier.addListener(QStringLiteral("MainFormSetting"), &Listener::call, &main);

    notifier.notifyAll();
    EXPECT_EQ(log, QStringList { QStringLiteral("main") });
    EXPECT_EQ(notifier.items(0).wordList(), fakeCollection());
}

// The first listener throws before logging; the exception leaves notifyAll and the second listener
// is never called, so the log stays empty.
TEST(NotifierTest, ThrowingListenerStopsTheRestAndReachesTheCaller)
{
    QStringList log;
    Listener bad { QStringLiteral("bad"), &log };
    Listener later { QStringLiteral("later"), &log };
    Notifier notifier;
    notifier.addListener(QStringLiteral("GridSetting"), &Listener::fail, &bad);
    notifier.addListener(QStringLiteral("MainFormSetting"), &Listener::call, &later);

    EXPECT_THROW(notifier.notifyAll(), std::runtime_error);
    EXPECT_TRUE(log.isEmpty());
}

// With one item, 1 is past the end and -1 before the start; both throw rather than return an item.
TEST(NotifierTest, IndexOutsideTheListIsARangeError)
{
    Notifier notifier;
    notifier.findOrAdd(QStringLiteral("A"));
    EXPECT_THROW(notifier.items(1), std::out_of_range);
    EXPECT_THROW(notifier.items(-1), std::out_of_range);
}

} // namespace
