// SPDX-License-Identifier: GPL-3.0-or-later
#include "uEventList.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A listener window stand-in: records the calls it gets, in a log shared between listeners.
struct Listener
{
    // Tag is what the listener appends to the shared log on each call, so the log's order shows
    // the order in which listeners were called.
    QString Tag;
    // Log is not owned; it points at a list in the test that outlives the listener and is shared
    // by every listener of that test.
    QStringList* Log;
    void Call(TWordData* Data)
    {
        Log->append(Tag);
        // Seen keeps the collection pointer the notifier passed, so a test can tell which listener
        // was really reached.
        Seen = Data;
    }
    // Fail throws before touching the log, so an empty log proves that no later listener ran.
    void Fail(TWordData*) { throw std::runtime_error("listener failed"); }
    TWordData* Seen = nullptr;
};

// Returns the address of one static int on every call, so the tests can compare it by identity
// with what listeners received.
TWordData* FakeCollection()
{
    static int Storage;
    return reinterpret_cast<TWordData*>(&Storage);
}

TEST(NotifierTest, EmptyNotifierDoesNothing)
{
    TNotifier Notifier;
    EXPECT_NO_THROW(Notifier.NotifyAll());
    EXPECT_EQ(Notifier.Count(), 0);
}

TEST(NotifierTest, CallsListenersInOrderOfFirstAddingWithTheCollection)
{
    QStringList Log;
    Listener Grid { QStringLiteral("grid"), &Log };
    Listener Main { QStringLiteral("main"), &Log };
    Listener Replacement { QStringLiteral("grid2"), &Log };
    TNotifier Notifier;
    Notifier.SetWordData(FakeCollection());

    Notifier.AddListener(QStringLiteral("GridSetting"), &Listener::Call, &Grid);
    Notifier.AddListener(QStringLiteral("MainFormSetting"), &Listener::Call, &Main);
    // Adding again under the name "GridSetting" replaces the target but keeps the first entry's
    // place, so the log reads grid2 then main, the count stays 2 and Grid is never called.
    Notifier.AddListener(QStringLiteral("GridSetting"), &Listener::Call, &Replacement);
    Notifier.NotifyAll();

    EXPECT_EQ(Notifier.Count(), 2);
    EXPECT_EQ(Log, (QStringList { QStringLiteral("grid2"), QStringLiteral("main") }));
    EXPECT_EQ(Notifier.Items(0).Target(), &Replacement);
    EXPECT_EQ(Replacement.Seen, FakeCollection());
    EXPECT_EQ(Grid.Seen, nullptr);
}

TEST(NotifierTest, FindIsCaseSensitive)
{
    TNotifier Notifier;
    Notifier.FindOrAdd(QStringLiteral("GridSetting"));
    // Names are matched with their case, so the lowercase name finds nothing.
    EXPECT_EQ(Notifier.Find(QStringLiteral("gridsetting")), nullptr);
    EXPECT_NE(Notifier.Find(QStringLiteral("GridSetting")), nullptr);
}

TEST(NotifierTest, ItemWithoutCallbackIsSkippedAndItemKeepsItsCollection)
{
    QStringList Log;
    Listener Main { QStringLiteral("main"), &Log };
    TNotifier Notifier;
    Notifier.SetWordData(FakeCollection());
    // FindOrAdd creates an item with no callback; NotifyAll skips it, yet item 0 still reports the
    // collection set before it was added.
    Notifier.FindOrAdd(QStringLiteral("Silent"));
    Notifier.AddListener(QStringLiteral("MainFormSetting"), &Listener::Call, &Main);

    Notifier.NotifyAll();
    EXPECT_EQ(Log, QStringList { QStringLiteral("main") });
    EXPECT_EQ(Notifier.Items(0).WordData(), FakeCollection());
}

TEST(NotifierTest, ThrowingListenerStopsTheRestAndReachesTheCaller)
{
    QStringList Log;
    Listener Bad { QStringLiteral("bad"), &Log };
    Listener Later { QStringLiteral("later"), &Log };
    TNotifier Notifier;
    Notifier.AddListener(QStringLiteral("GridSetting"), &Listener::Fail, &Bad);
    Notifier.AddListener(QStringLiteral("MainFormSetting"), &Listener::Call, &Later);

    // Bad throws from the first item, so NotifyAll stops and Later never writes to the log.
    EXPECT_THROW(Notifier.NotifyAll(), std::runtime_error);
    EXPECT_TRUE(Log.isEmpty());
}

TEST(NotifierTest, IndexOutsideTheListIsARangeError)
{
    TNotifier Notifier;
    Notifier.FindOrAdd(QStringLiteral("A"));
    // With a single item, index 1 (one past the end) and -1 both throw std::out_of_range.
    EXPECT_THROW(Notifier.Items(1), std::out_of_range);
    EXPECT_THROW(Notifier.Items(-1), std::out_of_range);
}

} // namespace
