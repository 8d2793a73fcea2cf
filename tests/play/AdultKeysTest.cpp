// SPDX-License-Identifier: GPL-3.0-or-later
// The keys as an adult and a child press them together: chords with Ctrl, Shift and Alt, a
// modifier pressed alone, a quick double click, and the adult's keys kept out of the child's
// reach when they need Ctrl.

#include "PlayFixture.h"
#include "uFrmHelp.h"
#include "uINIFileForEXE.h"
#include "uWordView.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {

const QStringList Words { "one", "two", "three", "four", "five", "six", "seven" };

using PlayWindowTestKeys = PlayFixture;

// One key coming down (Down) or up, with the modifiers the keyboard reports at that moment.
struct TKeyEvent
{
    bool Down;
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
};

struct TChordCase
{
    const char* Name;
    std::vector<TKeyEvent> Events; // all within the same millisecond
    QString Shown; // the entry shown afterwards (the sequence starts on "two")
    QString Status; // the status the entry "two" has afterwards
};

class ChordTest : public PlayFixture, public ::testing::WithParamInterface<TChordCase>
{ };

TEST_P(ChordTest, ActsOnceAsItsMainKeyWithItsModifiers)
{
    const TChordCase& Case = GetParam();
    AddWords(Words);
    ShowFirst();
    Key(Qt::Key_Space); // on "two"
    Quiet();
    for (const TKeyEvent& Event : Case.Events) {
        QKeyEvent Key(Event.Down ? QEvent::KeyPress : QEvent::KeyRelease, Event.QtKey, Event.Modifiers);
        QApplication::sendEvent(Window.get(), &Key);
    }
    EXPECT_EQ(Shown(), Case.Shown);
    Data().DataSet().Locate("Word", "two");
    EXPECT_EQ(Status(), Case.Status);
}

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto None = Qt::NoModifier;

INSTANTIATE_TEST_SUITE_P(Keys, ChordTest,
    ::testing::Values(
        // The help's promise: Ctrl with F4 or F5 marks the failure; without, the success.
        TChordCase { "CtrlF4",
            { { true, Qt::Key_Control, Ctrl }, { true, Qt::Key_F4, Ctrl }, { false, Qt::Key_F4, Ctrl },
                { false, Qt::Key_Control, None } },
            "two", "FailToReadWord" },
        TChordCase { "CtrlF5",
            { { true, Qt::Key_Control, Ctrl }, { true, Qt::Key_F5, Ctrl }, { false, Qt::Key_F5, Ctrl },
                { false, Qt::Key_Control, None } },
            "two", "FailToReadPic" },
        TChordCase { "F4", { { true, Qt::Key_F4, None }, { false, Qt::Key_F4, None } }, "two", "AbleToReadWord" },
        TChordCase { "F5", { { true, Qt::Key_F5, None }, { false, Qt::Key_F5, None } }, "two", "AbleToReadPic" },
        // Shift+4 gives "$" on the usual layout: still the digit 4.
        TChordCase { "ShiftDigit4",
            { { true, Qt::Key_Shift, Shift }, { true, Qt::Key_Dollar, Shift }, { false, Qt::Key_Dollar, Shift },
                { false, Qt::Key_Shift, None } },
            "two", "FailToReadWord" },
        // A chord of a modifier and an ordinary key moves on once, not twice.
        TChordCase { "AltTab",
            { { true, Qt::Key_Alt, Alt }, { true, Qt::Key_Tab, Alt }, { false, Qt::Key_Tab, Alt },
                { false, Qt::Key_Alt, None } },
            "three", "" },
        // A modifier alone is a key of its own, acting when it comes up.
        TChordCase { "CtrlAlone", { { true, Qt::Key_Control, Ctrl }, { false, Qt::Key_Control, None } }, "three", "" },
        TChordCase { "CtrlDownOnly", { { true, Qt::Key_Control, Ctrl } }, "two", "" },
        TChordCase {
            "SuperAlone", { { true, Qt::Key_Meta, Qt::MetaModifier }, { false, Qt::Key_Meta, None } }, "three", "" },
        // Let go of in the other order, the chord still acts once.
        TChordCase { "CtrlUpFirst",
            { { true, Qt::Key_Control, Ctrl }, { true, Qt::Key_F4, Ctrl }, { false, Qt::Key_Control, None },
                { false, Qt::Key_F4, None } },
            "two", "FailToReadWord" }),
    [](const ::testing::TestParamInfo<TChordCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PlayWindowTestKeys, ModifierHeldWithAutoRepeatActsOnceWhenLetGo)
{
    AddWords(Words);
    ShowFirst();
    for (int I = 0; I < 5; ++I) {
        QKeyEvent Repeat(QEvent::KeyPress, Qt::Key_Shift, Shift, QString(), I > 0);
        QApplication::sendEvent(Window.get(), &Repeat);
        Clock.Advance(30);
    }
    EXPECT_EQ(Shown(), "one");
    QKeyEvent Up(QEvent::KeyRelease, Qt::Key_Shift, None);
    QApplication::sendEvent(Window.get(), &Up);
    EXPECT_EQ(Shown(), "two");
}

TEST_F(PlayWindowTestKeys, DoubleClickOnTheWordMovesTwice)
{
    AddWords(Words);
    ShowFirst();
    QLabel* Label = Window->Label();
    const QPointF At(1, 1);
    for (const QEvent::Type Type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
             QEvent::MouseButtonRelease }) {
        const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent Event(Type, At, Label->mapToGlobal(At), Qt::LeftButton, Held, Qt::NoModifier);
        QApplication::sendEvent(Label, &Event);
    }
    EXPECT_EQ(Shown(), "three");
}

// --- Adult keys that need Ctrl -------------------------------------------------------------------

struct TAdultKeyCase
{
    const char* Name;
    int QtKey;
    // What the key does for the adult, checked on the window.
    bool (*Acted)(TFrmTumbalo&);
};

class AdultKeyTest : public PlayFixture, public ::testing::WithParamInterface<TAdultKeyCase>
{ };

TEST_P(AdultKeyTest, ActsOnlyWithCtrlWhenSwitchedOn)
{
    const TAdultKeyCase& Case = GetParam();
    Window->LoadStartFile(Home.Path() + "Keys.tlo"); // Esc writes it back and closes
    AddWords(Words);
    ShowFirst();
    Window->SetAdultKeysNeedCtrl(true);

    // Without Ctrl it is the child's key: the next word, nothing else.
    Press(Case.QtKey, Qt::NoModifier);
    EXPECT_EQ(Shown(), "two");
    EXPECT_FALSE(Case.Acted(*Window));
    EXPECT_TRUE(Window->isVisible());

    Quiet();
    Press(Case.QtKey, Qt::ControlModifier);
    EXPECT_EQ(Shown(), "two");
    EXPECT_TRUE(Case.Acted(*Window));
}

INSTANTIATE_TEST_SUITE_P(Keys, AdultKeyTest,
    ::testing::Values(TAdultKeyCase { "Esc", Qt::Key_Escape, [](TFrmTumbalo& W) { return !W.isVisible(); } },
        TAdultKeyCase { "F10", Qt::Key_F10, [](TFrmTumbalo& W) { return W.isMinimized(); } },
        TAdultKeyCase { "F12", Qt::Key_F12, [](TFrmTumbalo& W) { return W.FullShow(); } }),
    [](const ::testing::TestParamInfo<TAdultKeyCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PlayWindowTestKeys, AdultKeysAreFreeByDefaultAndTheOtherKeysNeverNeedCtrl)
{
    AddWords(Words);
    ShowFirst();
    EXPECT_FALSE(Window->AdultKeysNeedCtrl());
    Press(Qt::Key_F12, Qt::NoModifier);
    EXPECT_TRUE(Window->FullShow());

    Window->SetAdultKeysNeedCtrl(true);
    Quiet();
    Press(Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(Status(), "AbleToReadWord");
    Quiet();
    Press(Qt::Key_F9, Qt::NoModifier);
    EXPECT_TRUE(Window->AutoPlay());
}

TEST_F(PlayWindowTestKeys, SwitchTravelsWithTheListAndShowsInTheHelp)
{
    EXPECT_EQ(TFrmHelp::HelpLines(false)[3], "Esc: 退出程序");
    const QStringList Locked = TFrmHelp::HelpLines(true);
    ASSERT_GT(Locked.size(), 15);
    for (const int Line : { 3, 4, 5, 12, 14 })
        EXPECT_TRUE(Locked[Line].startsWith("Ctrl+")) << Line;
    for (const int Line : { 6, 7, 8, 9, 10, 11, 13 })
        EXPECT_FALSE(Locked[Line].startsWith("Ctrl+")) << Line;

    Window->SetAdultKeysNeedCtrl(true);
    Window->SaveSettings();
    EXPECT_EQ(TIniFileForEXE::ReadString("AdultKeysNeedCtrl"), "True");
    Window->SetAdultKeysNeedCtrl(false);
    Window->LoadDisplaySettings();
    EXPECT_TRUE(Window->AdultKeysNeedCtrl());
    TIniFileForEXE::WriteString("AdultKeysNeedCtrl", "");
    Window->LoadDisplaySettings();
    EXPECT_FALSE(Window->AdultKeysNeedCtrl()) << "a list without the setting leaves the keys free";
}

} // namespace
