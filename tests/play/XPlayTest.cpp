// SPDX-License-Identifier: GPL-3.0-or-later
// The play window on a real X server: the keyboard grab against another client's window,
// full screen without a window manager, and two copies of the real program handing off.
// Keys are sent with xdotool through the X test extension, as a keyboard would send them
// (not to a window directly, which would pass by a grab).

#include "EditorWindow.h"
#include "FakeListWindows.h"
#include "InstanceChannel.h"
#include "PictureBox.h"
#include "PlayWindow.h"
#include "TestHome.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "X11KeyboardLock.h"
#include "XTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>
#include <string>

namespace {

bool HaveTools()
{
    return !QStandardPaths::findExecutable("xdotool").isEmpty() && !QStandardPaths::findExecutable("xlogo").isEmpty()
        && !QStandardPaths::findExecutable("xwininfo").isEmpty();
}

#define SKIP_WITHOUT_TOOLS()                                                                                           \
    do {                                                                                                               \
        SKIP_WITHOUT_X();                                                                                              \
        if (!HaveTools())                                                                                              \
            GTEST_SKIP() << "xdotool, xlogo or xwininfo is missing (scripts/install-deps installs them)";              \
    } while (false)

// Another client's window (xlogo) that takes the keyboard focus.
class OtherWindow
{
public:
    OtherWindow()
    {
        m_process.start(QStringLiteral("xlogo"), { QStringLiteral("-geometry"), QStringLiteral("200x200+10+10") });
        m_process.waitForStarted(5000);
        id = xdoTool({ "search", "--sync", "--onlyvisible", "--classname", "xlogo" }).section('\n', 0, 0);
    }
    ~OtherWindow()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Gives the other window the keyboard focus; true when it has it.
    bool takeFocus() const
    {
        xdoTool({ "windowfocus", "--sync", id });
        return focusedWindow() == id;
    }

    static QString focusedWindow() { return xdoTool({ "getwindowfocus" }); }

    QString id;

private:
    QProcess m_process;
};

// The play window of this test program on fakes, with the real keyboard lock.
class XPlayWindowTest : public ::testing::Test, protected FakeServices
{
protected:
    void makeWindow()
    {
        m_windows = makeFakeListWindows(*this, &m_lock);
        m_window = &m_windows->playWindow();
        DataTable& table = m_windows->wordList().dataSet();
        for (const char* word : { "one", "two", "three", "four", "five" }) {
            table.append();
            table.fieldByName("Word").setAsString(word);
            table.post();
        }
        table.first();
        m_window->showCurrentEntry();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }

    QString shown() const { return m_window->label()->text(); }

    // Sends keys as the keyboard would, after the key guard's quiet time, and waits until the
    // label shows expected (or a moment passed, when it must not change). The guard judges keys
    // from the X server by the times they went down, so the quiet is real time.
    bool keyShows(const QString& keys, const QString& expected)
    {
        QTest::qWait(150);
        clock.advance(1000);
        xdoTool({ "key", keys });
        return QTest::qWaitFor([&] { return shown() == expected; }, 3000);
    }

    TestHome m_home;
    X11KeyboardLock m_lock;
    std::unique_ptr<ListWindows> m_windows;
    PlayWindow* m_window = nullptr; // the main window of the above
};

TEST_F(XPlayWindowTest, DesktopKeysReachThePlayWindowWhileTheLockHolds)
{
    SKIP_WITHOUT_TOOLS();
    makeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_lock.isGrabbed(); }, 5000));
    OtherWindow other;
    ASSERT_FALSE(other.id.isEmpty());
    ASSERT_TRUE(other.takeFocus());

    EXPECT_TRUE(keyShows("a", "two"));
    EXPECT_TRUE(keyShows("super", "three"));
    // Alt and Tab are one chord, which acts once.
    EXPECT_TRUE(keyShows("alt+Tab", "four"));
    QTest::qWait(300);
    EXPECT_EQ(shown(), "four");
    EXPECT_EQ(OtherWindow::focusedWindow(), other.id); // nobody switched windows

    // Once the lock is off the desktop gets its keys back: they go to the focused window.
    m_lock.endHook();
    EXPECT_FALSE(m_lock.isGrabbed());
    EXPECT_FALSE(keyShows("b", "five"));
    EXPECT_EQ(shown(), "four");
}

TEST_F(XPlayWindowTest, TheAdultTypesIntoTheEditorWhileTheLockHolds)
{
    SKIP_WITHOUT_TOOLS();
    makeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_lock.isGrabbed(); }, 5000));
    EditorWindow* editor = m_window->editor();
    QString typed;
    bool ran = false;
    // F2 from the keyboard shows the editor modally; inside it the keys go to the focused box.
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, editor, [&] {
        if (!editor->isVisible())
            return;
        poll.stop();
        const std::unique_ptr<EditorWindow, void (*)(EditorWindow*)> closeAtEnd(
            editor, [](EditorWindow* e) { e->accept(); });
        ran = true;
        if (!QTest::qWaitForWindowActive(editor, 5000))
            return;
        auto* box = editor->findChild<QLineEdit*>("wordFilterEdit");
        box->setFocus();
        xdoTool({ "type", "--delay", "50", "two" });
        // Typed is checked below; a timeout shows there as the wrong text.
        (void)QTest::qWaitFor([&] { return box->text() == "two"; }, 3000);
        typed = box->text();
    });
    poll.start();
    clock.advance(1000);
    xdoTool({ "key", "F2" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran && !editor->isVisible(); }, 10000));
    EXPECT_EQ(typed, "two");
    EXPECT_EQ(m_window->wordView()->shownWords(), QStringList { "two" });
    // Back in the play window, the lock holds again and keys reach the child's window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_lock.isGrabbed(); }, 5000));
    EXPECT_TRUE(keyShows("a", "two"));
}

// The window's outer geometry as the X server has it.
QRect xGeometry(WId window)
{
    const QString info = runTool("xwininfo", { "-id", QString::number(window) });
    const auto number = [&](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    return { number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height") };
}

TEST_F(XPlayWindowTest, FullScreenCoversTheScreenWithoutAWindowManager)
{
    SKIP_WITHOUT_TOOLS();
    makeWindow();
    const QRect screen = m_window->screen()->geometry();
    m_window->setFullShow(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xGeometry(m_window->winId()) == screen; }, 5000))
        << "X geometry " << xGeometry(m_window->winId()).width() << "x" << xGeometry(m_window->winId()).height();
    EXPECT_TRUE(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(m_window->geometry(), screen);
    EXPECT_EQ(m_window->picture()->geometry(), m_window->rect());

    m_window->setFullShow(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xGeometry(m_window->winId()).size() == QSize(300, 200); }, 5000));
    EXPECT_FALSE(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(m_window->isVisible());
}

// --- Two copies of the real program ------------------------------------------------------------

// A word list with one entry, written as name.
void makeList(const QString& name, const QString& word)
{
    QTemporaryDir folder;
    WordList data(folder.path() + '/', {}, false);
    data.dataSet().append();
    data.dataSet().fieldByName("Word").setAsString(word);
    data.dataSet().post();
    ASSERT_TRUE(data.saveToFile(name));
}

class TwoCopiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + "/home/";
        m_runtime = m_dir.path() + "/runtime/";
        QDir().mkpath(m_home);
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        for (QProcess* copy : { &m_first, &m_second }) {
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished(5000);
            }
        }
    }

    void start(QProcess& copy, const QString& file)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("TUMBALO_HOME", m_home);
        environment.insert("XDG_RUNTIME_DIR", m_runtime);
        environment.insert("XDG_DATA_HOME", m_dir.path() + "/data");
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(TUMBALO_EXE, { file });
        ASSERT_TRUE(copy.waitForStarted(5000));
    }

    // Waits until copy listens for other copies and shows its window; gives the window.
    QString waitUntilRunning(QProcess& copy)
    {
        const QString socket = InstanceChannel::windowName(m_runtime, std::uint32_t(copy.processId()));
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 15000))
            return {};
        return xdoTool({ "search", "--sync", "--onlyvisible", "--pid", QString::number(copy.processId()) })
            .section('\n', 0, 0);
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_runtime;
    QProcess m_first;
    QProcess m_second;
};

TEST_F(TwoCopiesTest, SameFileInOtherLetterCaseRaisesTheRunningCopy)
{
    SKIP_WITHOUT_TOOLS();
    makeList(m_home + "List.tlo", "first");
    ASSERT_TRUE(QFile::copy(m_home + "List.tlo", m_home + "LIST.TLO")); // the name must name a file
    start(m_first, m_home + "List.tlo");
    const QString firstWindow = waitUntilRunning(m_first);
    ASSERT_FALSE(firstWindow.isEmpty());

    OtherWindow other;
    ASSERT_TRUE(other.takeFocus());

    start(m_second, m_home + "LIST.TLO");
    ASSERT_TRUE(m_second.waitForFinished(20000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OtherWindow::focusedWindow() == firstWindow; }, 5000));
}

TEST_F(TwoCopiesTest, RaisedCopyBringsItsModalWindowToTheFront)
{
    SKIP_WITHOUT_TOOLS();
    makeList(m_home + "List.tlo", "first");
    start(m_first, m_home + "List.tlo");
    ASSERT_FALSE(waitUntilRunning(m_first).isEmpty());
    // F1 reaches the first copy through its keyboard grab and opens its help window.
    QTest::qWait(300);
    xdoTool({ "key", "F1" });
    QString help;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            help = xdoTool({ "search", "--onlyvisible", "--name", "How to use Tumbalo" }).section('\n', 0, 0);
            return !help.isEmpty();
        },
        10000));

    OtherWindow other;
    ASSERT_TRUE(other.takeFocus());
    start(m_second, m_home + "List.tlo");
    ASSERT_TRUE(m_second.waitForFinished(20000));
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OtherWindow::focusedWindow() == help; }, 5000));
}

TEST_F(TwoCopiesTest, AnotherFileStartsASecondCopy)
{
    SKIP_WITHOUT_TOOLS();
    makeList(m_home + "List.tlo", "first");
    makeList(m_home + "Other.tlo", "second");
    start(m_first, m_home + "List.tlo");
    ASSERT_FALSE(waitUntilRunning(m_first).isEmpty());
    start(m_second, m_home + "Other.tlo");
    EXPECT_FALSE(waitUntilRunning(m_second).isEmpty());
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_EQ(m_second.state(), QProcess::Running);
}

TEST_F(TwoCopiesTest, NewerCopyTakesTheKeyboardAndGivesItBackWhenItEnds)
{
    SKIP_WITHOUT_TOOLS();
    makeList(m_home + "List.tlo", "first");
    makeList(m_home + "Other.tlo", "second");
    start(m_first, m_home + "List.tlo");
    ASSERT_FALSE(waitUntilRunning(m_first).isEmpty());
    start(m_second, m_home + "Other.tlo");
    ASSERT_FALSE(waitUntilRunning(m_second).isEmpty());

    // Esc ends the copy that holds the keyboard: the newer one, whose window is in front.
    QTest::qWait(500);
    xdoTool({ "key", "Escape" });
    EXPECT_TRUE(m_second.waitForFinished(10000)) << "the newer copy did not get the key";
    EXPECT_EQ(m_first.state(), QProcess::Running);

    // Then the older copy holds the keyboard again.
    QTest::qWait(500);
    xdoTool({ "key", "Escape" });
    EXPECT_TRUE(m_first.waitForFinished(10000)) << "the older copy did not get the keyboard back";
}

TEST_F(TwoCopiesTest, DemoListStartsFullScreen)
{
    SKIP_WITHOUT_TOOLS();
    ASSERT_TRUE(QFile::copy(TUMBALO_DEMO, m_home + "Demo.tlo"));
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    QElapsedTimer clock;
    clock.start();
    start(m_first, m_home + "Demo.tlo");
    // From the start of the process until the X server shows its window over the whole screen.
    QString window;
    const bool full = QTest::qWaitFor(
        [&] {
            if (window.isEmpty())
                window = xdoTool({ "search", "--onlyvisible", "--pid", QString::number(m_first.processId()) })
                             .section('\n', 0, 0);
            return !window.isEmpty() && xGeometry(window.toULongLong()) == screenRect;
        },
        15000);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(full) << "window " << window.toStdString();
    RecordProperty("StartToFullScreenMs", int(elapsed));
    std::printf("start of the process to the full-screen window: %lld ms\n", static_cast<long long>(elapsed));
}

TEST_F(TwoCopiesTest, CopyThatDiedIsPassedBy)
{
    SKIP_WITHOUT_TOOLS();
    makeList(m_home + "List.tlo", "first");
    start(m_first, m_home + "List.tlo");
    ASSERT_FALSE(waitUntilRunning(m_first).isEmpty());
    const QString deadSocket = InstanceChannel::windowName(m_runtime, std::uint32_t(m_first.processId()));
    m_first.kill(); // leaves its socket behind
    m_first.waitForFinished(5000);
    ASSERT_TRUE(QFileInfo::exists(deadSocket));

    start(m_second, m_home + "List.tlo");
    EXPECT_FALSE(waitUntilRunning(m_second).isEmpty());
    EXPECT_EQ(m_second.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(deadSocket));
}

// --- The end of a session ------------------------------------------------------------------------

struct SignalCase
{
    const char* name;
    int signal;
    bool helpOpen; // the help window, modal, is up when the signal comes
};

void PrintTo(const SignalCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// The word list tool's dump of the list name: one line per entry, fields between tabs.
QString dumpList(const QString& name)
{
    return runTool(TUMBALO_WORDS_TOOL, { "dump", name });
}

class SessionEndTest : public TwoCopiesTest, public ::testing::WithParamInterface<SignalCase>
{ };

// A termination signal writes the list back as Esc would: a mark made a second before is in
// the file afterwards, read by the word list tool, and the program ends normally.
TEST_P(SessionEndTest, SignalWritesTheMarksBack)
{
    SKIP_WITHOUT_TOOLS();
    const SignalCase& testCase = GetParam();
    const QString name = m_home + "List.tlo";
    makeList(name, "first");
    start(m_first, name);
    ASSERT_FALSE(waitUntilRunning(m_first).isEmpty());
    QTest::qWait(300);
    xdoTool({ "key", "4" }); // marks the entry shown as not read
    QTest::qWait(1000);
    if (testCase.helpOpen) {
        xdoTool({ "key", "F1" });
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !xdoTool({ "search", "--onlyvisible", "--name", "How to use Tumbalo" }).isEmpty();
            },
            10000));
    }

    ASSERT_EQ(::kill(pid_t(m_first.processId()), testCase.signal), 0);
    ASSERT_TRUE(m_first.waitForFinished(15000));
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    const QString dump = dumpList(name);
    EXPECT_EQ(dump.section('\t', 1, 1), "first") << dump.toStdString();
    EXPECT_EQ(dump.section('\t', 4, 4), "FailToReadWord") << dump.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndTest,
    ::testing::Values(SignalCase { "Term", SIGTERM, false }, SignalCase { "Hup", SIGHUP, false },
        SignalCase { "Int", SIGINT, false }, SignalCase { "TermWithHelpOpen", SIGTERM, true }),
    [](const auto& info) { return std::string(info.param.name); });

// The adult's chords on a real keyboard: Ctrl comes down first, and the chord still marks
// what the help says, rather than Ctrl moving on and the 100 ms guard eating the F-key.
TEST_F(TwoCopiesTest, ChordsFromTheKeyboardMarkWhatTheHelpSays)
{
    SKIP_WITHOUT_TOOLS();
    for (const auto& [chord, status] :
        { std::pair { "ctrl+F4", "FailToReadWord" }, { "ctrl+F5", "FailToReadPic" }, { "F5", "AbleToReadPic" } }) {
        SCOPED_TRACE(chord);
        const QString name = m_home + "Chords.tlo";
        QFile::remove(name);
        makeList(name, "first");
        start(m_first, name);
        ASSERT_FALSE(waitUntilRunning(m_first).isEmpty());
        QTest::qWait(300);
        xdoTool({ "key", chord });
        QTest::qWait(300);
        xdoTool({ "key", "Escape" });
        ASSERT_TRUE(m_first.waitForFinished(15000));
        EXPECT_EQ(dumpList(name).section('\t', 4, 4), status) << dumpList(name).toStdString();
    }
}

} // namespace
