// SPDX-License-Identifier: GPL-3.0-or-later
// The keys as an adult and a child press them together: chords with Ctrl, Shift and Alt, a
// modifier pressed alone, a quick double click, and the adult's keys kept out of the child's
// reach when they need Ctrl.

#include "HelpWindow.h"
#include "PlayFixture.h"
#include "SettingsFile.h"
#include "WordView.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {

const QStringList Words { "one", "two", "three", "four", "five", "six", "seven" };

using PlayWindowTestKeys = PlayFixture;

// One key coming down (Down) or up, with the modifiers the keyboard reports at that moment.
struct KeyEvent
{
    bool down;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
};

struct ChordCase
{
    const char* name;
    std::vector<KeyEvent> events; // all within the same millisecond
    QString shown; // the entry shown afterwards (the sequence starts on "two")
    QString status; // the status the entry "two" has afterwards
};

class ChordTest : public PlayFixture, public ::testing::WithParamInterface<ChordCase>
{ };

TEST_P(ChordTest, ActsOnceAsItsMainKeyWithItsModifiers)
{
    const ChordCase& testCase = GetParam();
    addWords(Words);
    showFirst();
    key(Qt::Key_Space); // on "two"
    quiet();
    for (const KeyEvent& event : testCase.events) {
        QKeyEvent key(event.down ? QEvent::KeyPress : QEvent::KeyRelease, event.qtKey, event.modifiers);
        QApplication::sendEvent(m_window, &key);
    }
    EXPECT_EQ(shown(), testCase.shown);
    data().dataSet().locate("Word", "two");
    EXPECT_EQ(status(), testCase.status);
}

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto None = Qt::NoModifier;

INSTANTIATE_TEST_SUITE_P(Keys, ChordTest,
    ::testing::Values(
        // The help's promise: Ctrl with F4 or F5 marks the failure; without, the success.
        ChordCase { "CtrlF4",
            { { true, Qt::Key_Control, Ctrl }, { true, Qt::Key_F4, Ctrl }, { false, Qt::Key_F4, Ctrl },
                { false, Qt::Key_Control, None } },
            "two", "FailToReadWord" },
        ChordCase { "CtrlF5",
            { { true, Qt::Key_Control, Ctrl }, { true, Qt::Key_F5, Ctrl }, { false, Qt::Key_F5, Ctrl },
                { false, Qt::Key_Control, None } },
            "two", "FailToReadPic" },
        ChordCase { "F4", { { true, Qt::Key_F4, None }, { false, Qt::Key_F4, None } }, "two", "AbleToReadWord" },
        ChordCase { "F5", { { true, Qt::Key_F5, None }, { false, Qt::Key_F5, None } }, "two", "AbleToReadPic" },
        // Shift+4 gives "$" on the usual layout: still the digit 4.
        ChordCase { "ShiftDigit4",
            { { true, Qt::Key_Shift, Shift }, { true, Qt::Key_Dollar, Shift }, { false, Qt::Key_Dollar, Shift },
                { false, Qt::Key_Shift, None } },
            "two", "FailToReadWord" },
        // A chord of a modifier and an ordinary key moves on once, not twice.
        ChordCase { "AltTab",
            { { true, Qt::Key_Alt, Alt }, { true, Qt::Key_Tab, Alt }, { false, Qt::Key_Tab, Alt },
                { false, Qt::Key_Alt, None } },
            "three", "" },
        // A modifier alone is a key of its own, acting when it comes up.
        ChordCase { "CtrlAlone", { { true, Qt::Key_Control, Ctrl }, { false, Qt::Key_Control, None } }, "three", "" },
        ChordCase { "CtrlDownOnly", { { true, Qt::Key_Control, Ctrl } }, "two", "" },
        ChordCase {
            "SuperAlone", { { true, Qt::Key_Meta, Qt::MetaModifier }, { false, Qt::Key_Meta, None } }, "three", "" },
        // Let go of in the other order, the chord still acts once.
        ChordCase { "CtrlUpFirst",
            { { true, Qt::Key_Control, Ctrl }, { true, Qt::Key_F4, Ctrl }, { false, Qt::Key_Control, None },
                { false, Qt::Key_F4, None } },
            "two", "FailToReadWord" }),
    [](const ::testing::TestParamInfo<ChordCase>& info) { return std::string(info.param.name); });

TEST_F(PlayWindowTestKeys, ModifierHeldWithAutoRepeatActsOnceWhenLetGo)
{
    addWords(Words);
    showFirst();
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Shift, Shift, QString(), i > 0);
        QApplication::sendEvent(m_window, &repeat);
        clock.advance(30);
    }
    EXPECT_EQ(shown(), "one");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, None);
    QApplication::sendEvent(m_window, &up);
    EXPECT_EQ(shown(), "two");
}

TEST_F(PlayWindowTestKeys, DoubleClickOnTheWordMovesTwice)
{
    addWords(Words);
    showFirst();
    QLabel* label = m_window->label();
    const QPointF at(1, 1);
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
             QEvent::MouseButtonRelease }) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, label->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(label, &event);
    }
    EXPECT_EQ(shown(), "three");
}

// --- Adult keys that need Ctrl -------------------------------------------------------------------

struct AdultKeyCase
{
    const char* name;
    int qtKey;
    // What the key does for the adult, checked on the window.
    bool (*acted)(PlayWindow&);
};

class AdultKeyTest : public PlayFixture, public ::testing::WithParamInterface<AdultKeyCase>
{ };

TEST_P(AdultKeyTest, ActsOnlyWithCtrlWhenSwitchedOn)
{
    const AdultKeyCase& testCase = GetParam();
    m_window->loadStartFile(m_home.path() + "Keys.tlo"); // Esc writes it back and closes
    addWords(Words);
    showFirst();
    m_window->setAdultKeysNeedCtrl(true);

    // Without Ctrl it is the child's key: the next word, nothing else.
    press(testCase.qtKey, Qt::NoModifier);
    EXPECT_EQ(shown(), "two");
    EXPECT_FALSE(testCase.acted(*m_window));
    EXPECT_TRUE(m_window->isVisible());

    quiet();
    press(testCase.qtKey, Qt::ControlModifier);
    EXPECT_EQ(shown(), "two");
    EXPECT_TRUE(testCase.acted(*m_window));
}

INSTANTIATE_TEST_SUITE_P(Keys, AdultKeyTest,
    ::testing::Values(AdultKeyCase { "Esc", Qt::Key_Escape, [](PlayWindow& window) { return !window.isVisible(); } },
        AdultKeyCase { "F10", Qt::Key_F10, [](PlayWindow& window) { return window.isMinimized(); } },
        AdultKeyCase { "F12", Qt::Key_F12, [](PlayWindow& window) { return window.fullShow(); } }),
    [](const ::testing::TestParamInfo<AdultKeyCase>& info) { return std::string(info.param.name); });

TEST_F(PlayWindowTestKeys, AdultKeysAreFreeByDefaultAndTheOtherKeysNeverNeedCtrl)
{
    addWords(Words);
    showFirst();
    EXPECT_FALSE(m_window->adultKeysNeedCtrl());
    press(Qt::Key_F12, Qt::NoModifier);
    EXPECT_TRUE(m_window->fullShow());

    m_window->setAdultKeysNeedCtrl(true);
    quiet();
    press(Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(status(), "AbleToReadWord");
    quiet();
    press(Qt::Key_F9, Qt::NoModifier);
    EXPECT_TRUE(m_window->autoPlay());
}

TEST_F(PlayWindowTestKeys, SwitchTravelsWithTheListAndShowsInTheHelp)
{
    EXPECT_EQ(HelpWindow::helpLines(false)[3], "Esc: 退出程序");
    const QStringList locked = HelpWindow::helpLines(true);
    ASSERT_GT(locked.size(), 15);
    for (const int line : { 3, 4, 5, 12, 14 })
        EXPECT_TRUE(locked[line].startsWith("Ctrl+")) << line;
    for (const int line : { 6, 7, 8, 9, 10, 11, 13 })
        EXPECT_FALSE(locked[line].startsWith("Ctrl+")) << line;

    m_window->setAdultKeysNeedCtrl(true);
    m_window->saveSettings();
    EXPECT_EQ(data().settings().file().readString("AdultKeysNeedCtrl"), "True");
    m_window->setAdultKeysNeedCtrl(false);
    m_window->loadDisplaySettings();
    EXPECT_TRUE(m_window->adultKeysNeedCtrl());
    data().settings().file().writeString("AdultKeysNeedCtrl", "");
    m_window->loadDisplaySettings();
    EXPECT_FALSE(m_window->adultKeysNeedCtrl()) << "a list without the setting leaves the keys free";
}

} // namespace
