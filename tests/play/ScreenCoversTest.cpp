// SPDX-License-Identifier: GPL-3.0-or-later
// The play window with more than one monitor, offscreen: the offscreen platform takes its
// monitors from a configuration that can change while the program runs, so monitors are
// plugged in and out here as a desktop would. While full screen every other monitor has a
// cover that plays as the window does; windowed, minimised or closed, none.

#include "ScreenCovers.h"
#include "PlayFixture.h"
#include "uColorValue.h"
#include "uWordView.h"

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
using TSetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
using TConfiguration = QJsonObject (*)(QPlatformNativeInterface*);

QJsonObject Monitor(const QString& Name, int X, int Width, int Height)
{
    return { { "name", Name }, { "x", X }, { "y", 0 }, { "width", Width }, { "height", Height }, { "logicalDpi", 96 },
        { "logicalBaseDpi", 96 }, { "dpr", 1.0 } };
}

// The monitors of the offscreen platform, put back as they were when the test ends.
class TMonitors
{
public:
    TMonitors()
    {
        QPlatformNativeInterface* Native = QGuiApplication::platformNativeInterface();
        if (QGuiApplication::platformName() != QLatin1String("offscreen") || !Native)
            return;
        FSet = reinterpret_cast<TSetConfiguration>(Native->nativeResourceForIntegration("setConfiguration"));
        auto Get = reinterpret_cast<TConfiguration>(Native->nativeResourceForIntegration("configuration"));
        if (FSet && Get)
            FOriginal = Get(Native);
    }
    ~TMonitors()
    {
        if (!Available())
            return;
        // Through both, so there is always a monitor, and the first one is first again.
        QJsonArray Both = FOriginal["screens"].toArray();
        for (const QJsonValue& Screen : FCurrent)
            if (!Both.contains(Screen))
                Both.append(Screen);
        Set(Both);
        Set(FOriginal["screens"].toArray());
    }

    bool Available() const { return FSet && !FOriginal.isEmpty(); }

    // The first monitor as it was, then the given ones.
    void Set(const QJsonArray& Screens)
    {
        QJsonObject Configuration = FOriginal;
        Configuration["screens"] = Screens;
        FSet(Configuration, QGuiApplication::platformNativeInterface());
        FCurrent = Screens;
        QCoreApplication::processEvents();
    }
    QJsonObject First() const { return FOriginal["screens"].toArray().at(0).toObject(); }
    QRect FirstArea() const
    {
        const QJsonObject S = First();
        return { S["x"].toInt(), S["y"].toInt(), S["width"].toInt(), S["height"].toInt() };
    }
    // A second monitor to the right of the first.
    QJsonObject Second(const QString& Name = QStringLiteral("Second")) const
    {
        return Monitor(Name, FirstArea().right() + 1, 640, 480);
    }
    void SetTwo() { Set({ First(), Second() }); }

private:
    TSetConfiguration FSet = nullptr;
    QJsonObject FOriginal;
    QJsonArray FCurrent;
};

class ScreenCoversTest : public PlayFixture
{
protected:
    void SetUp() override
    {
        if (!Monitors.Available())
            GTEST_SKIP() << "the platform cannot be given more monitors (offscreen only)";
        PlayFixture::SetUp();
        AddWords(Words);
        ShowFirst();
        Dialogs.SaveAnswers = { Home.Path() + "Saved.tlo" }; // Esc writes the untitled list there
    }
    // The window goes before the monitors are put back.
    void TearDown() override { Window.reset(); }

    std::vector<ScreenCover*> Covers() const { return Window->Covers()->Covers(); }

    // The events settle (covers follow the window's state after it has changed).
    static void Settle()
    {
        for (int I = 0; I < 3; ++I)
            QCoreApplication::processEvents();
    }

    // Exactly one cover, over the second monitor, on screen and held by the lock.
    void ExpectOneCoverOnSecond()
    {
        Settle();
        ASSERT_EQ(Covers().size(), 1u);
        ScreenCover* Cover = Covers().front();
        ASSERT_TRUE(Cover->CoveredScreen());
        EXPECT_EQ(Cover->CoveredScreen()->name(), "Second");
        EXPECT_EQ(Cover->geometry(), Cover->CoveredScreen()->geometry());
        EXPECT_TRUE(Cover->isVisible());
        EXPECT_TRUE(Cover->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(Lock.Covers, QList<QWidget*> { Cover });
    }

    void ExpectNoCover()
    {
        Settle();
        EXPECT_TRUE(Covers().empty());
        EXPECT_TRUE(Lock.Covers.isEmpty());
        for (QWidget* Widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(Widget->objectName() == "ScreenCover" && Widget->isVisible()) << "a cover left on screen";
    }

    TMonitors Monitors;
};

TEST_F(ScreenCoversTest, FullScreenTakesEveryOtherMonitorAndGivesItBack)
{
    Monitors.SetTwo();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    // Windowed, the other monitor is the desktop's.
    ExpectNoCover();

    Window->SetFullShow(true);
    EXPECT_EQ(Window->geometry(), Monitors.FirstArea());
    ExpectOneCoverOnSecond();
    // In the entry's background colour.
    EXPECT_EQ(Covers().front()->palette().color(QPalette::Window),
        ColorFromValue(Window->BackColor(), QApplication::palette()));

    Key(Qt::Key_F12); // windowed
    ExpectNoCover();
    Quiet();
    Key(Qt::Key_F12); // full screen again
    ExpectOneCoverOnSecond();
    Quiet();
    Key(Qt::Key_F10); // minimised
    ExpectNoCover();
    Window->RestoreFromOtherCopy();
    ExpectOneCoverOnSecond();

    // Esc on the window ends everything.
    Quiet();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Window->isVisible());
    ExpectNoCover();
}

// --- What a cover does with keys, clicks and the wheel ----------------------------------------

struct TCoverCase
{
    const char* Name;
    std::function<void(ScreenCover*)> Act;
    std::function<bool(TFrmTumbalo&)> Acted;
};

class CoverPlayTest : public ScreenCoversTest, public ::testing::WithParamInterface<TCoverCase>
{ };

void MousePress(QWidget* Target, QEvent::Type Type, Qt::MouseButton Button)
{
    const QPointF At(100, 100);
    QMouseEvent Event(Type, At, Target->mapToGlobal(At), Button, Button, Qt::NoModifier);
    QApplication::sendEvent(Target, &Event);
}

TEST_P(CoverPlayTest, PlaysAsTheWindowDoes)
{
    const TCoverCase& Case = GetParam();
    Monitors.SetTwo();
    Window->SetFullShow(true);
    Window->SetLabelFontSize(40);
    ExpectOneCoverOnSecond();
    ScreenCover* Cover = Covers().front();
    Case.Act(Cover);
    Settle();
    EXPECT_TRUE(Case.Acted(*Window));
}

INSTANTIATE_TEST_SUITE_P(Cases, CoverPlayTest,
    ::testing::Values(TCoverCase { "LetterShowsTheNextEntry", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_A); },
                          [](TFrmTumbalo& W) { return W.Label()->text() == "two"; } },
        // Tab would move the focus in any other window.
        TCoverCase { "TabShowsTheNextEntry", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_Tab); },
            [](TFrmTumbalo& W) { return W.Label()->text() == "two"; } },
        // A modifier acts when it is let go alone: the release reaches the window too.
        TCoverCase { "ShiftAloneShowsTheNextEntry", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_Shift); },
            [](TFrmTumbalo& W) { return W.Label()->text() == "two"; } },
        TCoverCase { "LeftClickShowsTheNextEntry",
            [](ScreenCover* C) { MousePress(C, QEvent::MouseButtonPress, Qt::LeftButton); },
            [](TFrmTumbalo& W) { return W.Label()->text() == "two"; } },
        TCoverCase { "DoubleClickCountsTwice",
            [](ScreenCover* C) {
                MousePress(C, QEvent::MouseButtonPress, Qt::LeftButton);
                MousePress(C, QEvent::MouseButtonDblClick, Qt::LeftButton);
            },
            [](TFrmTumbalo& W) { return W.Label()->text() == "three"; } },
        TCoverCase { "RightClickChangesTheColour",
            [](ScreenCover* C) { MousePress(C, QEvent::MouseButtonPress, Qt::RightButton); },
            [](TFrmTumbalo& W) { return W.ColorIndex() == 1 && W.Label()->text() == "one"; } },
        TCoverCase { "WheelSizesTheWord",
            [](ScreenCover* C) {
                QWheelEvent Wheel(QPointF(5, 5), C->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(C, &Wheel);
            },
            [](TFrmTumbalo& W) { return W.LabelFontSize() == 40 + 12; } },
        TCoverCase { "EscEndsThePlay", [](ScreenCover* C) { QTest::keyClick(C, Qt::Key_Escape); },
            [](TFrmTumbalo& W) { return !W.isVisible() && W.Covers()->Covers().empty(); } }),
    [](const ::testing::TestParamInfo<TCoverCase>& Info) { return std::string(Info.param.Name); });

// --- Monitors plugged in and out while playing ------------------------------------------------

TEST_F(ScreenCoversTest, MonitorPluggedInOrOutIsCoveredOrReleasedAtOnce)
{
    Window->SetFullShow(true);
    ExpectNoCover(); // one monitor: the window is all there is

    Monitors.SetTwo();
    ExpectOneCoverOnSecond();

    // A third beside the second: covered too.
    const QJsonObject Third = Monitor("Third", Monitors.FirstArea().right() + 1 + 640, 800, 600);
    Monitors.Set({ Monitors.First(), Monitors.Second(), Third });
    Settle();
    QStringList Covered;
    for (ScreenCover* Cover : Covers()) {
        Covered << Cover->CoveredScreen()->name();
        EXPECT_EQ(Cover->geometry(), Cover->CoveredScreen()->geometry());
    }
    Covered.sort();
    EXPECT_EQ(Covered, QStringList({ "Second", "Third" }));
    EXPECT_EQ(Lock.Covers.size(), 2);

    // The second unplugged: its cover goes with it, the third's stays.
    Monitors.Set({ Monitors.First(), Third });
    Settle();
    ASSERT_EQ(Covers().size(), 1u);
    EXPECT_EQ(Covers().front()->CoveredScreen()->name(), "Third");
    EXPECT_EQ(Lock.Covers.size(), 1);

    // The play window's own monitor unplugged: the window goes full screen on the one left,
    // and no cover lies over it.
    Monitors.Set({ Third });
    Settle();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(Window->screen()->name(), "Third");
    EXPECT_EQ(Window->geometry(), Window->screen()->geometry());
    ExpectNoCover();
    EXPECT_TRUE(Window->isVisible());

    // Plugged in again while playing, it is covered.
    Monitors.Set({ Third, Monitors.First() });
    Settle();
    ASSERT_EQ(Covers().size(), 1u);
    EXPECT_EQ(Covers().front()->CoveredScreen()->geometry(), Monitors.FirstArea());
}

} // namespace
