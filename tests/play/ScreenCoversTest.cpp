// SPDX-License-Identifier: GPL-3.0-or-later
// The play window with more than one monitor, offscreen: the offscreen platform takes its
// monitors from a configuration that can change while the program runs, so monitors are
// plugged in and out here as a desktop would. While full screen every other monitor has a
// cover that plays as the window does; windowed, minimised or closed, none.

#include "ScreenCovers.h"
#include "ColorValue.h"
#include "PlayFixture.h"
#include "WordView.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QWheelEvent>
#include <qpa/qplatformnativeinterface.h>

#include <functional>
#include <string>

namespace {

const QStringList Words { "one", "two", "three", "four", "five" };

// The offscreen platform's own configuration calls.
using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
using Configuration = QJsonObject (*)(QPlatformNativeInterface*);

QJsonObject monitor(const QString& name, int x, int width, int height)
{
    return { { "name", name }, { "x", x }, { "y", 0 }, { "width", width }, { "height", height }, { "logicalDpi", 96 },
        { "logicalBaseDpi", 96 }, { "dpr", 1.0 } };
}

// The monitors of the offscreen platform, put back as they were when the test ends.
class Monitors
{
public:
    Monitors()
    {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        if (QGuiApplication::platformName() != QLatin1String("offscreen") || !native)
            return;
        m_set = reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
        auto get = reinterpret_cast<Configuration>(native->nativeResourceForIntegration("configuration"));
        if (m_set && get)
            m_original = get(native);
    }
    ~Monitors()
    {
        if (!available())
            return;
        // Through both, so there is always a monitor, and the first one is first again.
        QJsonArray both = m_original["screens"].toArray();
        for (const QJsonValue& screen : m_current)
            if (!both.contains(screen))
                both.append(screen);
        set(both);
        set(m_original["screens"].toArray());
    }

    bool available() const { return m_set && !m_original.isEmpty(); }

    // The first monitor as it was, then the given ones.
    void set(const QJsonArray& screens)
    {
        QJsonObject configuration = m_original;
        configuration["screens"] = screens;
        m_set(configuration, QGuiApplication::platformNativeInterface());
        m_current = screens;
        QCoreApplication::processEvents();
    }
    QJsonObject first() const { return m_original["screens"].toArray().at(0).toObject(); }
    QRect firstArea() const
    {
        const QJsonObject s = first();
        return { s["x"].toInt(), s["y"].toInt(), s["width"].toInt(), s["height"].toInt() };
    }
    // A second monitor to the right of the first.
    QJsonObject second(const QString& name = QStringLiteral("Second")) const
    {
        return monitor(name, firstArea().right() + 1, 640, 480);
    }
    void setTwo() { set({ first(), second() }); }

private:
    SetConfiguration m_set = nullptr;
    QJsonObject m_original;
    QJsonArray m_current;
};

class ScreenCoversTest : public PlayFixture
{
protected:
    void SetUp() override
    {
        if (!m_monitors.available())
            GTEST_SKIP() << "the platform cannot be given more monitors (offscreen only)";
        PlayFixture::SetUp();
        addWords(Words);
        showFirst();
        dialogs.saveAnswers = { m_home.path() + "Saved.tlo" }; // Esc writes the untitled list there
    }
    // The window goes before the monitors are put back.
    void TearDown() override { freeWindows(); }

    std::vector<ScreenCover*> covers() const { return m_window->covers()->covers(); }

    // The events settle (covers follow the window's state after it has changed).
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Exactly one cover, over the second monitor, on screen and held by the lock.
    void expectOneCoverOnSecond()
    {
        settle();
        ASSERT_EQ(covers().size(), 1u);
        ScreenCover* cover = covers().front();
        ASSERT_TRUE(cover->coveredScreen());
        EXPECT_EQ(cover->coveredScreen()->name(), "Second");
        EXPECT_EQ(cover->geometry(), cover->coveredScreen()->geometry());
        EXPECT_TRUE(cover->isVisible());
        EXPECT_TRUE(cover->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(m_lock.covers, QList<QWidget*> { cover });
    }

    void expectNoCover()
    {
        settle();
        EXPECT_TRUE(covers().empty());
        EXPECT_TRUE(m_lock.covers.isEmpty());
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(widget->objectName() == "ScreenCover" && widget->isVisible()) << "a cover left on screen";
    }

    Monitors m_monitors;
};

TEST_F(ScreenCoversTest, FullScreenTakesEveryOtherMonitorAndGivesItBack)
{
    m_monitors.setTwo();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    // Windowed, the other monitor is the desktop's.
    expectNoCover();

    m_window->setFullShow(true);
    EXPECT_EQ(m_window->geometry(), m_monitors.firstArea());
    expectOneCoverOnSecond();
    // In the entry's background colour.
    EXPECT_EQ(covers().front()->palette().color(QPalette::Window),
        colorFromValue(m_window->backColor(), QApplication::palette()));

    key(Qt::Key_F12); // windowed
    expectNoCover();
    quiet();
    key(Qt::Key_F12); // full screen again
    expectOneCoverOnSecond();
    quiet();
    key(Qt::Key_F10); // minimised
    expectNoCover();
    m_window->restoreFromOtherCopy();
    expectOneCoverOnSecond();

    // Esc on the window ends everything.
    quiet();
    key(Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
    expectNoCover();
}

// --- What a cover does with keys, clicks and the wheel ----------------------------------------

struct CoverCase
{
    const char* name;
    std::function<void(ScreenCover*)> act;
    std::function<bool(PlayWindow&)> acted;
};

class CoverPlayTest : public ScreenCoversTest, public ::testing::WithParamInterface<CoverCase>
{ };

void mousePress(QWidget* target, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(100, 100);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_P(CoverPlayTest, PlaysAsTheWindowDoes)
{
    const CoverCase& testCase = GetParam();
    m_monitors.setTwo();
    m_window->setFullShow(true);
    m_window->setLabelFontSize(40);
    expectOneCoverOnSecond();
    ScreenCover* cover = covers().front();
    testCase.act(cover);
    settle();
    EXPECT_TRUE(testCase.acted(*m_window));
}

INSTANTIATE_TEST_SUITE_P(Cases, CoverPlayTest,
    ::testing::Values(CoverCase { "LetterShowsTheNextEntry", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_A); },
                          [](PlayWindow& window) { return window.label()->text() == "two"; } },
        // Tab would move the focus in any other window.
        CoverCase { "TabShowsTheNextEntry", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_Tab); },
            [](PlayWindow& window) { return window.label()->text() == "two"; } },
        // A modifier acts when it is let go alone: the release reaches the window too.
        CoverCase { "ShiftAloneShowsTheNextEntry", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_Shift); },
            [](PlayWindow& window) { return window.label()->text() == "two"; } },
        CoverCase { "LeftClickShowsTheNextEntry",
            [](ScreenCover* C) { mousePress(C, QEvent::MouseButtonPress, Qt::LeftButton); },
            [](PlayWindow& window) { return window.label()->text() == "two"; } },
        CoverCase { "DoubleClickCountsTwice",
            [](ScreenCover* C) {
                mousePress(C, QEvent::MouseButtonPress, Qt::LeftButton);
                mousePress(C, QEvent::MouseButtonDblClick, Qt::LeftButton);
            },
            [](PlayWindow& window) { return window.label()->text() == "three"; } },
        CoverCase { "RightClickChangesTheColour",
            [](ScreenCover* C) { mousePress(C, QEvent::MouseButtonPress, Qt::RightButton); },
            [](PlayWindow& window) { return window.colorIndex() == 1 && window.label()->text() == "one"; } },
        CoverCase { "WheelSizesTheWord",
            [](ScreenCover* C) {
                QWheelEvent Wheel(QPointF(5, 5), C->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(C, &Wheel);
            },
            [](PlayWindow& window) { return window.labelFontSize() == 40 + 12; } },
        CoverCase { "EscEndsThePlay", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_Escape); },
            [](PlayWindow& window) { return !window.isVisible() && window.covers()->covers().empty(); } }),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// --- Monitors plugged in and out while playing ------------------------------------------------

TEST_F(ScreenCoversTest, MonitorPluggedInOrOutIsCoveredOrReleasedAtOnce)
{
    m_window->setFullShow(true);
    expectNoCover(); // one monitor: the window is all there is

    m_monitors.setTwo();
    expectOneCoverOnSecond();

    // A third beside the second: covered too.
    const QJsonObject third = monitor("Third", m_monitors.firstArea().right() + 1 + 640, 800, 600);
    m_monitors.set({ m_monitors.first(), m_monitors.second(), third });
    settle();
    QStringList covered;
    for (ScreenCover* cover : covers()) {
        covered << cover->coveredScreen()->name();
        EXPECT_EQ(cover->geometry(), cover->coveredScreen()->geometry());
    }
    covered.sort();
    EXPECT_EQ(covered, QStringList({ "Second", "Third" }));
    EXPECT_EQ(m_lock.covers.size(), 2);

    // The second unplugged: its cover goes with it, the third's stays.
    m_monitors.set({ m_monitors.first(), third });
    settle();
    ASSERT_EQ(covers().size(), 1u);
    EXPECT_EQ(covers().front()->coveredScreen()->name(), "Third");
    EXPECT_EQ(m_lock.covers.size(), 1);

    // The play window's own monitor unplugged: the window goes full screen on the one left,
    // and no cover lies over it.
    m_monitors.set({ third });
    settle();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(m_window->screen()->name(), "Third");
    EXPECT_EQ(m_window->geometry(), m_window->screen()->geometry());
    expectNoCover();
    EXPECT_TRUE(m_window->isVisible());

    // Plugged in again while playing, it is covered.
    m_monitors.set({ third, m_monitors.first() });
    settle();
    ASSERT_EQ(covers().size(), 1u);
    EXPECT_EQ(covers().front()->coveredScreen()->geometry(), m_monitors.firstArea());
}

} // namespace
