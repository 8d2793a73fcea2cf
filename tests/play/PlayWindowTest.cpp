// SPDX-License-Identifier: GPL-3.0-or-later
// The play window on fakes, offscreen: the key guard, the key table, the mouse and the wheel,
// label placement, colours, pictures, full screen, the start file and the copy-data answer.

#include "ColorValue.h"
#include "HelpWindow.h"
#include "PictureBox.h"
#include "PlayFixture.h"
#include "SettingsFile.h"
#include "VirtualKeys.h"
#include "WordView.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QWheelEvent>

#include <fstream>
#include <string>

namespace {

const QStringList Words { "one", "two", "three", "four", "five", "six", "seven" };

using PlayWindowTest = PlayFixture;

// --- The key guard -----------------------------------------------------------------------------

struct GuardCase
{
    const char* name;
    std::uint32_t start; // the clock before the first key
    std::vector<std::uint32_t> gaps; // milliseconds before each key after the first
    std::vector<int> acting; // which keys act (their positions, from 0)
};

class KeyGuardTest : public PlayFixture, public ::testing::WithParamInterface<GuardCase>
{ };

TEST_P(KeyGuardTest, ActsOnlyAfterMoreThan100MsOfQuiet)
{
    const GuardCase& testCase = GetParam();
    addWords(Words);
    showFirst();
    clock.set(testCase.start);
    int position = 0;
    std::vector<int> acted;
    for (std::size_t i = 0; i <= testCase.gaps.size(); ++i) {
        if (i > 0)
            clock.advance(testCase.gaps[i - 1]);
        // Different letters: the guard does not care which key it is.
        key(Qt::Key_A + int(i % 26));
        if (shown() != Words[position]) {
            acted.push_back(int(i));
            position = (position + 1) % int(Words.size());
            ASSERT_EQ(shown(), Words[position]) << "key " << i;
        }
    }
    EXPECT_EQ(acted, testCase.acting);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyGuardTest,
    ::testing::Values(
        // Two keys 50 ms apart: the second is dropped and pushes the window: a third key 60 ms
        // later (110 ms after the first) is dropped too; one 101 ms after that acts.
        GuardCase { "FiftyApart", 5000000, { 50, 60, 101 }, { 0, 3 } },
        // A held key repeating every 30 ms acts once; after 150 ms of quiet the next acts.
        GuardCase { "HeldKey", 5000000, { 30, 30, 30, 30, 30, 30, 150 }, { 0, 7 } },
        // Exactly 100 ms is not enough; 101 ms is.
        GuardCase { "Boundary", 5000000, { 100, 101, 101 }, { 0, 2, 3 } },
        // The millisecond counter wraps after 49.7 days; the difference still counts right.
        GuardCase { "CounterWraps", 0xFFFFFFC0u, { 0x50, 0x70, 0x10 }, { 0, 2 } }),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// The guard by the times the keys went down, as their events carry them, whatever the clock
// says when the window gets to them: a window busy after each key (the clock moving on while
// the key is handled) neither drops keys that went down far apart nor lets through keys that
// went down close together.
struct DownTimeCase
{
    const char* name;
    std::uint32_t firstDown; // the time the first key's event carries
    std::vector<std::uint32_t> gaps; // milliseconds between the keys going down
    std::uint32_t busyMs; // how long the window is busy with each key that acts
    std::vector<int> acting;
};

class KeyDownTimeTest : public PlayFixture, public ::testing::WithParamInterface<DownTimeCase>
{ };

TEST_P(KeyDownTimeTest, TheGuardJudgesWhenTheKeysWentDown)
{
    const DownTimeCase& testCase = GetParam();
    addWords(Words);
    showFirst();
    speech->onSpeak = [&](const QString&) { clock.advance(testCase.busyMs); };
    std::uint32_t down = testCase.firstDown;
    int position = 0;
    std::vector<int> acted;
    for (std::size_t i = 0; i <= testCase.gaps.size(); ++i) {
        if (i > 0)
            down += testCase.gaps[i - 1];
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        event.setTimestamp(down);
        QApplication::sendEvent(m_window, &event);
        clock.advance(testCase.busyMs); // and more time goes by before the next event is handled
        if (shown() != Words[position]) {
            acted.push_back(int(i));
            position = (position + 1) % int(Words.size());
            ASSERT_EQ(shown(), Words[position]) << "key " << i;
        }
    }
    EXPECT_EQ(acted, testCase.acting);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyDownTimeTest,
    ::testing::Values(
        // Keys 0.6 s apart, each handled after the window was busy for 0.9 s: all act.
        DownTimeCase { "SlowWindow", 700000, { 600, 600, 600 }, 900, { 0, 1, 2, 3 } },
        // Keys hammered 20 ms apart reach a busy window seconds apart: one acts, then the next
        // after a quiet of 150 ms.
        DownTimeCase { "HammeredIntoABusyWindow", 700000, { 20, 20, 20, 150 }, 2000, { 0, 4 } },
        DownTimeCase { "Boundary", 700000, { 100, 101, 50, 101 }, 0, { 0, 2, 4 } },
        // The event clock is 32 bits wide on X and wraps after 49.7 days.
        DownTimeCase { "EventClockWraps", 0xFFFFFFA0u, { 0x50, 0x70, 0x10 }, 0, { 0, 2 } },
        // Times that do not keep step with the window's clock (a virtual keyboard's, new with
        // each of its clients, or standing still): keys handled 0.3 s apart all act.
        DownTimeCase { "EventClockStartsAnew", 700000, { std::uint32_t(-699990), 400000 }, 300, { 0, 1, 2 } },
        DownTimeCase { "EventClockStandsStill", 700000, { 0, 0, 0 }, 300, { 0, 1, 2, 3 } }),
    [](const ::testing::TestParamInfo<DownTimeCase>& info) { return std::string(info.param.name); });

// The adult's keys act right after a child's key, each mark on the entry shown when its key
// went down; the child's keys around them stay guarded, and an adult key held down does not
// repeat its action.
TEST_F(PlayWindowTest, TheAdultsKeysAlwaysAct)
{
    addWords(Words);
    showFirst();
    std::uint32_t down = 800000;
    const auto send = [&](int qtKey, Qt::KeyboardModifiers modifiers, std::uint32_t after, bool repeat = false) {
        down += after;
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, QString(), repeat);
        event.setTimestamp(down);
        QApplication::sendEvent(m_window, &event);
    };
    send(Qt::Key_Space, Qt::NoModifier, 0);
    send(Qt::Key_4, Qt::NoModifier, 30);
    EXPECT_EQ(shown(), "two");
    EXPECT_EQ(status(), "FailToReadWord");
    send(Qt::Key_F5, Qt::NoModifier, 30);
    EXPECT_EQ(status(), "AbleToReadPic");
    send(Qt::Key_5, Qt::ControlModifier, 30);
    EXPECT_EQ(status(), "FailToReadPic");
    send(Qt::Key_B, Qt::NoModifier, 30);
    EXPECT_EQ(shown(), "two") << "a child's key 30 ms after a key is still dropped";

    send(Qt::Key_F8, Qt::NoModifier, 30);
    EXPECT_FALSE(m_window->speaking());
    for (int i = 0; i < 5; ++i)
        send(Qt::Key_F8, Qt::NoModifier, 30, true);
    EXPECT_FALSE(m_window->speaking()) << "a held F8 switches speech once";

    // With "adult keys need Ctrl", F10 without Ctrl is a child's key, and guarded.
    m_window->setAdultKeysNeedCtrl(true);
    send(Qt::Key_F10, Qt::NoModifier, 30);
    EXPECT_FALSE(m_window->isMinimized());
    EXPECT_EQ(shown(), "two");
}

// A word goes on being spoken while the window takes keys: a new entry shown meanwhile does not
// cut it off (and is not spoken itself: the speech guard counts from the end of the word).
TEST_F(PlayWindowTest, KeysActWhileAWordIsSpokenAndTheWordIsLetFinish)
{
    addWords(Words);
    showFirst();
    speech->lasting = true;
    key(Qt::Key_Space);
    EXPECT_EQ(speech->spoken, QStringList { "two" });
    clock.advance(600);
    key(Qt::Key_Space);
    EXPECT_EQ(shown(), "three");
    EXPECT_EQ(speech->spoken, QStringList { "two" });
    EXPECT_EQ(speech->stopped, 0) << "the word was let finish";
    speech->finish();
    clock.advance(600);
    key(Qt::Key_Space);
    EXPECT_EQ(shown(), "four");
    EXPECT_EQ(speech->spoken, QStringList({ "two", "four" }));
}

// 10,000 keys at random gaps of 0 to 150 ms: exactly the keys after more than 100 ms of quiet
// act, and the window's memory does not grow.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

TEST_F(PlayWindowTest, HammeredKeyboardGivesExactlyTheGuardedActions)
{
    addWords(Words);
    showFirst();
    QRandomGenerator random(20261211);
    const QList<int> keys { Qt::Key_A, Qt::Key_Space, Qt::Key_Right, Qt::Key_9, Qt::Key_Shift, Qt::Key_F3 };
    int position = 0;
    int expected = 0;
    long before = 0;
    std::uint32_t quiet = 1000; // since the last key event
    for (int i = 0; i < 10000; ++i) {
        if (i == 1000) {
            QCoreApplication::processEvents();
            before = residentKilobytes();
        }
        const std::uint32_t gap = random.bounded(151);
        clock.advance(gap);
        quiet = i == 0 ? 1000 : gap;
        key(keys[int(random.bounded(qsizetype(keys.size())))]);
        if (quiet > 100) {
            ++expected;
            position = (position + 1) % int(Words.size());
        }
        ASSERT_EQ(shown(), Words[position]) << "key " << i << " after " << gap << " ms";
        speech->spoken.clear(); // the fake's record is not the window's memory
        speech->spokenVoices.clear();
    }
    QCoreApplication::processEvents();
    const long after = residentKilobytes();
    EXPECT_GT(expected, 1000);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so the resident size grows by design;
    // its leak checker reports real leaks when the program ends.
    (void)before;
    (void)after;
#else
    EXPECT_LT(after - before, 1024) << "resident memory grew from " << before << " kB to " << after << " kB";
#endif
}

// --- The key table -----------------------------------------------------------------------------

TEST_F(PlayWindowTest, EnterSpeaksEvenWithSpeechOff)
{
    addWords(Words);
    showFirst();
    key(Qt::Key_F8); // speech off
    quiet();
    key(Qt::Key_Space);
    EXPECT_EQ(shown(), "two");
    EXPECT_TRUE(speech->spoken.isEmpty());
    quiet();
    key(Qt::Key_Return);
    EXPECT_EQ(speech->spoken, QStringList { "two" });
    EXPECT_EQ(shown(), "two");
}

TEST_F(PlayWindowTest, ArrowsWalkBothWaysAroundTheList)
{
    addWords({ "a1", "a2", "a3" });
    showFirst();
    const QList<std::pair<int, QString>> steps { { Qt::Key_Left, "a3" }, { Qt::Key_Up, "a2" }, { Qt::Key_Right, "a3" },
        { Qt::Key_Down, "a1" }, { Qt::Key_Z, "a2" } };
    for (const auto& [qtKey, word] : steps) {
        quiet();
        key(qtKey);
        EXPECT_EQ(shown(), word) << qtKey;
    }
}

struct MarkCase
{
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString status; // empty: the key shows the next entry instead
};

class MarkTest : public PlayFixture, public ::testing::WithParamInterface<MarkCase>
{ };

TEST_P(MarkTest, StoresTheStatusOrMovesOn)
{
    const MarkCase& testCase = GetParam();
    addWords(Words);
    showFirst();
    key(Qt::Key_Space); // on "two"
    quiet();
    const int spoken = int(speech->spoken.size());
    press(testCase.qtKey, testCase.modifiers);
    if (testCase.status.isEmpty()) {
        EXPECT_EQ(shown(), "three");
        EXPECT_EQ(status(), "");
    } else {
        // Marking changes only the stored status: same entry, nothing spoken.
        EXPECT_EQ(shown(), "two");
        EXPECT_EQ(data().currentWord(), "two");
        EXPECT_EQ(status(), testCase.status);
        EXPECT_EQ(speech->spoken.size(), spoken);
    }
    // Every mark also goes into the learning record, for the entry shown.
    const std::vector<Mark>& marks = data().record().marks();
    ASSERT_EQ(marks.size(), testCase.status.isEmpty() ? 0u : 1u);
    if (!marks.empty()) {
        EXPECT_EQ(LearningRecord::codeText(marks[0].code), testCase.status);
        EXPECT_EQ(marks[0].rowId, data().currentRowId());
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, MarkTest,
    ::testing::Values(MarkCase { "F4", Qt::Key_F4, Qt::NoModifier, "AbleToReadWord" },
        MarkCase { "CtrlF4", Qt::Key_F4, Qt::ControlModifier, "FailToReadWord" },
        MarkCase { "F5", Qt::Key_F5, Qt::NoModifier, "AbleToReadPic" },
        MarkCase { "CtrlF5", Qt::Key_F5, Qt::ControlModifier, "FailToReadPic" },
        MarkCase { "Digit4", Qt::Key_4, Qt::NoModifier, "FailToReadWord" },
        MarkCase { "Digit5", Qt::Key_5, Qt::NoModifier, "FailToReadPic" },
        MarkCase { "ShiftedDigit4", Qt::Key_Dollar, Qt::ShiftModifier, "FailToReadWord" },
        MarkCase { "Keypad4", Qt::Key_4, Qt::KeypadModifier, "" },
        MarkCase { "Keypad5", Qt::Key_5, Qt::KeypadModifier, "" }),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(PlayWindowTest, TheLastMarkWins)
{
    addWords(Words);
    showFirst();
    key(Qt::Key_F4);
    quiet();
    key(Qt::Key_5);
    EXPECT_EQ(status(), "FailToReadPic");
}

TEST_F(PlayWindowTest, SwitchKeysForTextPicturesSpeechAndAutoPlay)
{
    add("pic", {}, true);
    add("plain");
    showFirst();
    EXPECT_TRUE(m_window->picture()->isVisible());

    key(Qt::Key_F6);
    EXPECT_TRUE(m_window->label()->isHidden());
    quiet();
    key(Qt::Key_F6);
    EXPECT_FALSE(m_window->label()->isHidden());

    quiet();
    key(Qt::Key_F7);
    EXPECT_FALSE(m_window->showPictures());
    EXPECT_FALSE(m_window->picture()->isVisible());
    quiet();
    key(Qt::Key_F7);
    EXPECT_TRUE(m_window->picture()->isVisible());

    quiet();
    key(Qt::Key_F9);
    EXPECT_TRUE(m_window->autoPlay());
    EXPECT_TRUE(m_window->autoPlayTimer()->isActive());
    EXPECT_EQ(m_window->autoPlayTimer()->interval(), 2000);
    m_window->onAutoPlayTick();
    EXPECT_EQ(shown(), "plain");
    EXPECT_FALSE(m_window->picture()->isVisible());
    quiet();
    key(Qt::Key_F9);
    EXPECT_FALSE(m_window->autoPlayTimer()->isActive());

    // An interval of 0 never ticks, so automatic play then shows nothing.
    m_window->setAutoRunInterval(0);
    quiet();
    key(Qt::Key_F9);
    EXPECT_TRUE(m_window->autoPlay());
    EXPECT_FALSE(m_window->autoPlayTimer()->isActive());
}

TEST_F(PlayWindowTest, EmptyViewAnswersOnlyTheWindowKeys)
{
    ASSERT_TRUE(m_window->presenter().isGridEmpty());
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(m_window->backColor(), 0xFF00000Fu);
    const QColor buttonFace = QApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(m_window->palette().color(QPalette::Window), buttonFace);

    for (int qtKey : { Qt::Key_F9, Qt::Key_F7, Qt::Key_F8, Qt::Key_Return, Qt::Key_F4, Qt::Key_A }) {
        quiet();
        key(qtKey);
    }
    EXPECT_FALSE(m_window->autoPlayTimer()->isActive());
    EXPECT_FALSE(m_window->autoPlay());
    EXPECT_TRUE(m_window->showPictures());
    EXPECT_TRUE(m_window->speaking());
    EXPECT_TRUE(speech->spoken.isEmpty());

    quiet();
    key(Qt::Key_F11);
    EXPECT_TRUE(m_window->textMayLeave());
    quiet();
    key(Qt::Key_F10);
    EXPECT_TRUE(m_window->isMinimized());
    m_window->showNormal();

    // The timer and the mouse buttons move nowhere and show the empty label.
    m_window->onAutoPlayTick();
    clickLabel(Qt::LeftButton);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(m_window->backColor(), 0xFF00000Fu);
    EXPECT_TRUE(speech->spoken.isEmpty());
}

TEST_F(PlayWindowTest, HelpKeyShowsTheHelpWindowModally)
{
    addWords(Words);
    showFirst();
    QString title;
    QStringList lines;
    bool readOnly = false;
    QSize size;
    int result = -1;
    QTimer::singleShot(0, [&] {
        auto* help = qobject_cast<HelpWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(help, nullptr);
        title = help->windowTitle();
        auto* memo = help->findChild<QPlainTextEdit*>("helpText");
        lines = memo->toPlainText().split('\n');
        readOnly = memo->isReadOnly();
        size = help->size();
        QObject::connect(help, &QDialog::finished, [&](int code) { result = code; });
        QTest::keyClick(help, Qt::Key_Return); // OK is the default button
    });
    key(Qt::Key_F1);
    EXPECT_EQ(title, "How to use Tumbalo");
    EXPECT_EQ(lines, HelpWindow::helpLines());
    EXPECT_GT(lines.size(), 15) << "the adult's fifteen lines, then the other keys";
    EXPECT_TRUE(readOnly);
    // The designed size, grown where the text needs more (LanguageTest).
    EXPECT_GE(size.width(), 593);
    EXPECT_GE(size.height(), 294);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shown(), "one"); // F1 is not a word key
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// --- Painting ----------------------------------------------------------------------------------

TEST_F(PlayWindowTest, NewEntryIsOnScreenBeforeItIsSpoken)
{
    addWords(Words);
    showFirst();
    QStringList painted;
    struct PaintSpy : QObject
    {
        QStringList* texts;
        QLabel* label;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                texts->append(label->text());
            return false;
        }
    } spy;
    spy.texts = &painted;
    spy.label = m_window->label();
    m_window->label()->installEventFilter(&spy);
    QString paintedWhenSpoken;
    speech->onSpeak = [&](const QString&) { paintedWhenSpoken = painted.isEmpty() ? QString() : painted.last(); };
    key(Qt::Key_Space);
    EXPECT_EQ(speech->spoken, QStringList { "two" });
    EXPECT_EQ(paintedWhenSpoken, "two");
}

TEST_F(PlayWindowTest, BackgroundTakesTheEntryColourOrTheButtonFace)
{
    add("blue", 0x00FF0000);
    add("none");
    add("system text", int(0xFF000008u));
    showFirst();
    EXPECT_EQ(m_window->palette().color(QPalette::Window), QColor(0, 0, 255));
    key(Qt::Key_Space);
    EXPECT_EQ(m_window->backColor(), 0xFF00000Fu);
    EXPECT_EQ(m_window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    quiet();
    key(Qt::Key_Space);
    EXPECT_EQ(m_window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Text));
}

TEST_F(PlayWindowTest, PictureFillsTheWindowAndTheNextOneIsDecodedAhead)
{
    add("first", {}, true);
    add("second", {}, true);
    add("third");
    showFirst();
    EXPECT_EQ(m_window->picture()->geometry(), m_window->rect());
    EXPECT_TRUE(m_window->picture()->isVisible());
    // 64 x 48 scaled to fit 640 x 480.
    EXPECT_EQ(m_window->picture()->scaledPicture().size(), QSize(640, 480));

    const QString second = data().photoFileNameOf(m_window->wordView()->rowIdAt(1));
    QImage original;
    QImage scaled;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_window->pictureCache()->find(second, m_window->picture()->size(), original, scaled); }, 5000));
    EXPECT_EQ(scaled.size(), QSize(640, 480));

    key(Qt::Key_Space);
    EXPECT_TRUE(m_window->picture()->isVisible());
    quiet();
    key(Qt::Key_Space);
    EXPECT_FALSE(m_window->picture()->isVisible());

    m_window->resize(320, 400);
    EXPECT_EQ(m_window->picture()->geometry(), m_window->rect());
}

// --- Pictures through many keys -----------------------------------------------------------------

// Whether two colours differ by at most 12 in each channel (JPEG moves flat colours a little).
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12
        && std::abs(a.blue() - b.blue()) <= 12;
}

std::string name(QColor colour)
{
    return colour.name().toStdString();
}

struct PicturedEntry
{
    QString word;
    QColor back;
    QColor picture;
};

class PicturedPlayTest : public PlayFixture
{
protected:
    // entries whose pictures are squares of one colour each (JPEG, as a camera writes them,
    // every third one turned by its EXIF orientation), on a background of their own.
    void addPictured(const std::vector<PicturedEntry>& entries)
    {
        int index = 0;
        for (const PicturedEntry& entry : entries) {
            const QColor& b = entry.back;
            add(entry.word, qint32(b.red() | b.green() << 8 | b.blue() << 16));
            QImage image(60, 60, QImage::Format_RGB32);
            image.fill(entry.picture);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(image.save(&buffer, "JPG", 95));
            if (index++ % 3 == 2)
                bytes.insert(2, QByteArray(TurnedExif, sizeof(TurnedExif) - 1));
            QFile file(data().photoFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            data().noteMediaFile(data().currentRowId(), true);
        }
    }

    // The window as it paints itself: the picture in the middle in its own colour, the margins
    // left and right in the entry's.
    void expectShows(const PicturedEntry& entry, const std::string& when)
    {
        ASSERT_EQ(shown(), entry.word) << when;
        ASSERT_TRUE(m_window->picture()->isVisible()) << when;
        EXPECT_EQ(m_window->picture()->scaledPicture().size(), QSize(480, 480)) << when;
        const QImage frame = m_window->grab().toImage();
        const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        const QColor left = frame.pixelColor(10, frame.height() / 2);
        const QColor right = frame.pixelColor(frame.width() - 10, frame.height() / 2);
        EXPECT_TRUE(near(middle, entry.picture))
            << when << ": picture " << name(middle) << " for " << name(entry.picture);
        EXPECT_TRUE(near(left, entry.back)) << when << ": left margin " << name(left) << " for " << name(entry.back);
        EXPECT_TRUE(near(right, entry.back)) << when << ": right margin " << name(right) << " for " << name(entry.back);
    }

    // APP1 "Exif" with one entry: Orientation = 6, shown turned a quarter clockwise.
    static constexpr char TurnedExif[] = "\xFF\xE1\x00\x22"
                                         "Exif\x00\x00"
                                         "MM\x00\x2A\x00\x00\x00\x08"
                                         "\x00\x01"
                                         "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                                         "\x00\x00\x00\x00";

    const std::vector<PicturedEntry> m_entries {
        { "red", QColor(0, 0, 255), QColor(220, 30, 30) },
        { "green", QColor(255, 255, 0), QColor(30, 200, 40) },
        { "blue", QColor(255, 0, 255), QColor(30, 40, 220) },
        { "grey", QColor(0, 128, 0), QColor(128, 128, 128) },
        { "white", QColor(0, 0, 0), QColor(250, 250, 250) },
        { "black", QColor(255, 255, 255), QColor(5, 5, 5) },
    };
};

// Keys at the pace of a child (the next picture ready) and in runs faster than decoding
// (pictures still on their way when the next key comes, arriving later): every key shows its
// own entry's picture and colours, never the picture of an entry shown before.
TEST_F(PicturedPlayTest, EveryKeyShowsItsOwnEntrysPictureAndColours)
{
    addPictured(m_entries);
    showFirst();
    expectShows(m_entries[0], "first");
    std::size_t at = 0;
    for (int key = 1; key <= 40; ++key) {
        const bool fast = key % 10 >= 5; // five keys in a run, then five at ease
        if (!fast) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window->pictureCache()->isBusy(); }, 5000));
            QCoreApplication::processEvents();
        }
        clock.advance(150); // past the key guard, but no time for decoding
        this->key(Qt::Key_Space);
        at = (at + 1) % m_entries.size();
        expectShows(m_entries[at], "key " + std::to_string(key) + (fast ? " in a run" : ""));
    }
    // The pictures decoded for the run arrive now; the window stays as it is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window->pictureCache()->isBusy(); }, 5000));
    QCoreApplication::processEvents();
    expectShows(m_entries[at], "after the run");
    // Backwards as well.
    clock.advance(150);
    key(Qt::Key_Left);
    expectShows(m_entries[(at + m_entries.size() - 1) % m_entries.size()], "back");
}

// A picture that lets the background through (a PNG with a transparent half) shows the
// entry's colour below it, not what the window showed before.
TEST_F(PicturedPlayTest, TransparentPartsShowTheEntrysColour)
{
    addPictured({ m_entries[0] });
    add("clear", qint32(0x0000FF00)); // green
    QImage half(60, 60, QImage::Format_ARGB32);
    half.fill(QColor(30, 40, 220));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            half.setPixelColor(x, y, Qt::transparent);
    ASSERT_TRUE(half.save(data().photoFileName(), "PNG"));
    data().noteMediaFile(data().currentRowId(), true);
    showFirst();
    expectShows(m_entries[0], "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window->pictureCache()->isBusy(); }, 5000));
    QCoreApplication::processEvents();
    key(Qt::Key_Space);
    ASSERT_EQ(shown(), "clear");
    const QImage frame = m_window->grab().toImage();
    const QColor below = frame.pixelColor(frame.width() / 2 - 120, frame.height() / 2);
    const QColor opaque = frame.pixelColor(frame.width() / 2 + 120, frame.height() / 2);
    EXPECT_TRUE(near(below, QColor(0, 255, 0))) << name(below);
    EXPECT_TRUE(near(opaque, QColor(30, 40, 220))) << name(opaque);
}

// --- Mouse -------------------------------------------------------------------------------------

void moveMouse(QWidget* target, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), target->mapToGlobal(QPointF(point)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

struct PlaceCase
{
    const char* name;
    QSize labelSize;
    QPoint pointer;
    bool textMayLeave;
    QPoint expected;
};

class PlaceLabelTest : public PlayFixture, public ::testing::WithParamInterface<PlaceCase>
{ };

TEST_P(PlaceLabelTest, CentresTheLabelOnThePointerWithinTheWindow)
{
    const PlaceCase& testCase = GetParam();
    // The window's own area bounds the label, not its frame: a word fitted to the window's
    // width would have its end hidden under the frame.
    m_window->resize(640, 480);
    if (testCase.textMayLeave)
        key(Qt::Key_F11);
    m_window->label()->resize(testCase.labelSize);
    moveMouse(m_window, testCase.pointer);
    EXPECT_EQ(m_window->label()->pos(), testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceLabelTest,
    ::testing::Values(PlaceCase { "TopLeftCorner", { 200, 100 }, { 0, 0 }, false, { 0, 0 } },
        PlaceCase { "TopLeftCornerMayLeave", { 200, 100 }, { 0, 0 }, true, { -100, -50 } },
        PlaceCase { "Middle", { 200, 100 }, { 320, 240 }, false, { 220, 190 } },
        PlaceCase { "BottomRight", { 200, 100 }, { 639, 479 }, false, { 440, 380 } },
        PlaceCase { "BottomRightMayLeave", { 200, 100 }, { 639, 479 }, true, { 539, 429 } },
        PlaceCase { "OddSize", { 201, 101 }, { 101, 51 }, false, { 1, 1 } },
        PlaceCase { "WiderThanWindow", { 800, 100 }, { 320, 240 }, false, { -160, 190 } }),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(PlayWindowTest, PointerOverLabelAndPictureCountsInWindowCoordinates)
{
    add("pic", {}, true);
    showFirst();
    QLabel* label = m_window->label();
    label->resize(200, 100);
    label->move(100, 100);
    moveMouse(label, { 150, 70 }); // (250, 170) in the window
    EXPECT_EQ(label->pos(), QPoint(150, 120));
    moveMouse(m_window->picture(), { 400, 300 });
    EXPECT_EQ(label->pos(), QPoint(300, 250));
}

TEST_F(PlayWindowTest, F11MovesTheLabelCentreToItsFormerCorner)
{
    QLabel* label = m_window->label();
    label->resize(200, 100);
    label->move(100, 80);
    key(Qt::Key_F11); // may leave: centre to (100, 80)
    EXPECT_EQ(label->pos(), QPoint(0, 30));
    quiet();
    key(Qt::Key_F11); // kept inside: centre to (0, 30), then clamped
    EXPECT_EQ(label->pos(), QPoint(0, 0));
}

TEST_F(PlayWindowTest, MouseButtonsOnTheLabel)
{
    addWords(Words);
    showFirst();
    clickLabel(Qt::LeftButton);
    EXPECT_EQ(shown(), "two");
    quiet();
    clickLabel(Qt::MiddleButton);
    EXPECT_EQ(shown(), "three");
    // Clicks elsewhere do nothing.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(630, 470));
    EXPECT_EQ(shown(), "three");
}

TEST_F(PlayWindowTest, RightClickCyclesTheEighteenColours)
{
    addWords(Words);
    showFirst();
    key(Qt::Key_F8); // speech off
    quiet();
    const auto textColor = [&] { return m_window->label()->palette().color(QPalette::WindowText); };
    EXPECT_EQ(textColor(), QColor(255, 0, 0)); // the design colour
    clickLabel(Qt::RightButton);
    EXPECT_EQ(m_window->colorIndex(), 1);
    EXPECT_EQ(textColor(), QColor(128, 0, 0)); // maroon
    EXPECT_TRUE(speech->spoken.isEmpty());
    EXPECT_EQ(shown(), "one");
    for (int i = 0; i < 17; ++i)
        clickLabel(Qt::RightButton);
    EXPECT_EQ(m_window->colorIndex(), 0);
    EXPECT_EQ(textColor(), QColor(0, 0, 0));

    // With speech on, a colour change speaks the entry (past the speech guard).
    quiet();
    key(Qt::Key_F8);
    quiet();
    clickLabel(Qt::RightButton);
    EXPECT_EQ(speech->spoken, QStringList { "one" });
    // The colour stays with the label, not with the entry.
    quiet();
    key(Qt::Key_Space);
    EXPECT_EQ(textColor(), QColor(128, 0, 0));
}

struct WheelCase
{
    const char* name;
    int size;
    int delta;
    int expected;
};

class WheelTest : public PlayFixture, public ::testing::WithParamInterface<WheelCase>
{ };

TEST_P(WheelTest, ChangesTheFontSizeWithinBounds)
{
    const WheelCase& testCase = GetParam();
    m_window->setLabelFontSize(testCase.size);
    const QPointF at(100, 100);
    QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, testCase.delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_window, &wheel);
    EXPECT_EQ(m_window->labelFontSize(), testCase.expected);
    EXPECT_EQ(m_window->label()->size(), m_window->label()->sizeHint());
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelTest,
    ::testing::Values(WheelCase { "UpToTheTop", 495, 120, 500 }, WheelCase { "DownToTheBottom", 15, -120, 8 },
        WheelCase { "SmallDeltaDoesNothing", 40, 5, 40 }, WheelCase { "TruncatesTowardZero", 40, -119, 29 },
        WheelCase { "OneNotchUp", 40, 120, 52 }),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

// --- Full screen -------------------------------------------------------------------------------

TEST_F(PlayWindowTest, F12LeavesFullScreenForTheStoredOrDefaultSize)
{
    m_window->setFullShow(true);
    EXPECT_TRUE(m_window->fullShow());
    EXPECT_TRUE(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(m_window->geometry(), m_window->screen()->geometry());

    key(Qt::Key_F12);
    EXPECT_FALSE(m_window->fullShow());
    EXPECT_FALSE(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(m_window->isFullScreen());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->size(), QSize(300, 200));

    // The list's stored size is read anew at each switch; a value that is no number gives
    // the default for that side.
    data().settings().file().writeString("MainFormWidth", "520");
    data().settings().file().writeString("MainFormHeight", "big");
    quiet();
    key(Qt::Key_F12);
    EXPECT_TRUE(m_window->fullShow());
    quiet();
    key(Qt::Key_F12);
    EXPECT_EQ(m_window->size(), QSize(520, 200));
}

// --- Lock, start file, closing, other copies ---------------------------------------------------

TEST_F(PlayWindowTest, KeyboardLockHoldsForTheWindowsLifetime)
{
    EXPECT_EQ(m_lockCalls, QStringList { "BeginHook" });
    EXPECT_EQ(m_lock.window, m_window);
    const QString workDir = data().dataDir();
    ASSERT_TRUE(QFileInfo(workDir).isDir());
    freeWindows();
    EXPECT_EQ(m_lockCalls, (QStringList { "BeginHook", "EndHook" }));
    EXPECT_FALSE(QFileInfo::exists(workDir));
}

TEST_F(PlayWindowTest, StartFileIsOpenedAndAnswersCopyDataQueries)
{
    addWords({ "x", "y" });
    const QString name = m_home.path() + "Words.tlo";
    ASSERT_TRUE(data().saveToFile(name));
    freeWindows();
    makeWindows();
    m_window->loadStartFile(name);
    EXPECT_EQ(shown(), "y"); // the entry current when the list was saved
    EXPECT_EQ(data().fileName(), name);

    using namespace InstanceChannel;
    const std::uint32_t handle = ownHandle();
    EXPECT_EQ(m_window->wmCopyData(makeCopyData(1, name)), handle);
    EXPECT_EQ(m_window->wmCopyData(makeCopyData(0, m_home.path() + "WORDS.TLO")), handle);
    EXPECT_EQ(m_window->wmCopyData(makeCopyData(1, m_home.path() + "Other.tlo")), 0u);
    EXPECT_EQ(m_window->wmCopyData(makeCopyData(1, "")), 0u);
    // Only ASCII letters are compared without regard to case.
    const QString accented = m_home.path() + QString::fromUtf8("Ä.tlo");
    data().setModified(false);
    data().openFile(accented);
    EXPECT_EQ(m_window->wmCopyData(makeCopyData(1, accented)), handle);
    EXPECT_EQ(m_window->wmCopyData(makeCopyData(1, m_home.path() + QString::fromUtf8("ä.tlo"))), 0u);
}

TEST_F(PlayWindowTest, NoArgumentStartsAnUntitledList)
{
    m_window->loadStartFile("");
    EXPECT_EQ(data().fileName(), m_home.path() + "Untitle1.tlo");
    EXPECT_TRUE(data().isUntitled());
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(PlayWindowTest, ClosingWritesTheListBack)
{
    const QString name = m_home.path() + "Marks.tlo";
    m_window->loadStartFile(name);
    addWords(Words);
    showFirst();
    key(Qt::Key_F4);
    data().setModified(false); // written back on closing even without changes
    quiet();
    key(Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
    ASSERT_TRUE(QFileInfo(name).isFile());

    freeWindows();
    makeWindows();
    m_window->loadStartFile(name);
    EXPECT_EQ(shown(), "one");
    EXPECT_EQ(status(), "AbleToReadWord");
}

TEST_F(PlayWindowTest, UntitledListAsksForANameAndClosesWhenCancelled)
{
    m_window->loadStartFile("");
    addWords(Words);
    EXPECT_TRUE(m_window->close()); // the name dialog answers nothing
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].kind, "save");
}

} // namespace
