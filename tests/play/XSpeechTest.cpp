// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a real X server with real speech on the sound server (scripts/test runs
// it under xvfb-run beside a null-sink server): keys typed through the X test extension while
// words are spoken. What acted is read back from the list's learning record afterwards
// (`tumbalo-words history`): each run marks the entry shown at its start and at its end, so the
// distance between the two marks counts the keys that moved on. Skipped without X, xdotool or
// a sound server.

#include "WordList.h"
#include "XTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// The sound server of the tests, as the program finds it: through XDG_RUNTIME_DIR.
bool SoundServerRuns()
{
    if (QStandardPaths::findExecutable("pactl").isEmpty())
        return false;
    QProcess info;
    info.start(QStringLiteral("pactl"), { QStringLiteral("info") });
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

#define SKIP_WITHOUT_X_AND_SOUND()                                                                                     \
    do {                                                                                                               \
        SKIP_WITHOUT_X();                                                                                              \
        if (QStandardPaths::findExecutable("xdotool").isEmpty())                                                       \
            GTEST_SKIP() << "xdotool is missing (scripts/install-deps installs it)";                                   \
        if (!SoundServerRuns())                                                                                        \
            GTEST_SKIP() << "no sound server (run scripts/sound-server and export its XDG_RUNTIME_DIR)";               \
    } while (false)

// Words that take espeak most of a second each, so that keys 0.6 s apart come while the word
// before is still heard.
const QStringList LongWords { "elephant one", "elephant two", "elephant three", "elephant four", "elephant five",
    "elephant six", "elephant seven", "elephant eight", "elephant nine", "elephant ten", "elephant eleven",
    "elephant twelve" };

class XSpeechTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + "/home/";
        QDir().mkpath(m_home);
        m_list = m_home + "Speech.tlo";
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    void makeList(const QStringList& words)
    {
        QTemporaryDir folder;
        WordList data(folder.path() + '/', {}, false);
        for (const QString& word : words) {
            data.dataSet().append();
            data.dataSet().fieldByName("Word").setAsString(word);
            data.dataSet().post();
        }
        data.dataSet().first();
        ASSERT_TRUE(data.saveToFile(m_list));
    }

    // Starts the program on the list, with the sound server of the tests, and waits for its
    // window and the end of its start-up.
    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("TUMBALO_HOME", m_home);
        environment.insert("XDG_DATA_HOME", m_dir.path() + "/data");
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(TUMBALO_EXE, { m_list });
        ASSERT_TRUE(m_program.waitForStarted(5000));
        QString window;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window = xdoTool({ "search", "--onlyvisible", "--pid", QString::number(m_program.processId()) });
                return !window.isEmpty();
            },
            15000));
        QTest::qWait(1500); // the first word is spoken at the start: it is over by now
    }

    // Types each key of keys through the X test extension, gapMs apart.
    void type(const QStringList& keys, int gapMs)
    {
        for (const QString& key : keys) {
            xdoTool({ "key", key });
            QTest::qWait(gapMs);
        }
    }

    // Esc, then waits for the program to write the list back and end.
    void end()
    {
        QTest::qWait(300);
        xdoTool({ "key", "Escape" });
        ASSERT_TRUE(m_program.waitForFinished(20000));
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    // The learning record's marks, oldest first, as "Word Status".
    QStringList marks()
    {
        QStringList result;
        for (const QString& line : runTool(TUMBALO_WORDS_TOOL, { "history", m_list }).split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split('\t');
            if (fields.size() >= 4)
                result.append(fields.at(2) + ' ' + fields.at(3));
        }
        return result;
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_list;
    QProcess m_program;
};

// A child's keys 0.6 s apart while each word is spoken: every key moves on (before speech left
// the window's thread: 4 of 8).
TEST_F(XSpeechTest, KeysSixTenthsOfASecondApartAllAct)
{
    SKIP_WITHOUT_X_AND_SOUND();
    makeList(LongWords);
    start();
    type({ "4" }, 600);
    type(QStringList(8, "space"), 600);
    type({ "4" }, 300);
    end();
    EXPECT_EQ(marks(), QStringList({ "elephant one FailToReadWord", "elephant nine FailToReadWord" }))
        << "the first and the ninth entry: 8 of 8 keys acted";
}

// The adult's marks around a key that moves on, 0.3 s apart while the word is spoken: each
// mark goes to the entry shown when its key went down (before: 1 of 2 marks stored).
TEST_F(XSpeechTest, MarksAroundANextKeyBothGoToTheirEntries)
{
    SKIP_WITHOUT_X_AND_SOUND();
    makeList(LongWords);
    start();
    type({ "4", "space", "5" }, 300);
    end();
    EXPECT_EQ(marks(), QStringList({ "elephant one FailToReadWord", "elephant two FailToReadPic" }));
}

// Esc while a long sentence is spoken ends the program at once, not after the sentence (before:
// Esc did nothing).
TEST_F(XSpeechTest, EscDuringALongWordEndsTheProgram)
{
    SKIP_WITHOUT_X_AND_SOUND();
    makeList({ "the quick brown fox jumps over the lazy dog and runs away into the deep green forest "
               "where nobody will ever find it again" });
    start(); // the sentence takes espeak about six seconds; 1.5 s of it are over
    QElapsedTimer clock;
    clock.start();
    xdoTool({ "key", "Escape" });
    ASSERT_TRUE(m_program.waitForFinished(20000));
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_LT(clock.elapsed(), 3000) << "ended while the sentence was still being spoken";
}

// A child hammering 300 keys, 5 ms apart, while words are spoken: one action.
TEST_F(XSpeechTest, ThreeHundredHammeredKeysGiveOneAction)
{
    SKIP_WITHOUT_X_AND_SOUND();
    makeList(LongWords);
    start();
    type({ "4" }, 600);
    QStringList keys;
    for (int i = 0; i < 300; ++i)
        keys.append(i % 3 == 0 ? "space" : i % 3 == 1 ? "a" : "Right");
    // The guard judges the keys by the X server's times, so a typist that the busy machine holds
    // up for more than 100 ms makes a second action on its own: it types at a raised priority
    // where it may (nice only warns where it may not).
    QStringList arguments { "-n", "-10", "xdotool", "key", "--delay", "5" };
    arguments += keys;
    runTool(QStringLiteral("nice"), arguments);
    QTest::qWait(600);
    type({ "4" }, 300);
    end();
    EXPECT_EQ(marks(), QStringList({ "elephant one FailToReadWord", "elephant two FailToReadWord" }));
}

} // namespace
