// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a real X server with real speech on the sound server (scripts/test runs
// it under xvfb-run beside a null-sink server): keys typed through the X test extension while
// words are spoken. What acted is read back from the list's learning record afterwards
// (`tumbalo-words history`): each run marks the entry shown at its start and at its end, so the
// distance between the two marks counts the keys that moved on. Skipped without X, xdotool or
// a sound server.

#include "XTestMain.h"
#include "uWordData.h"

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
    QProcess Info;
    Info.start(QStringLiteral("pactl"), { QStringLiteral("info") });
    return Info.waitForFinished(5000) && Info.exitStatus() == QProcess::NormalExit && Info.exitCode() == 0;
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
        ASSERT_TRUE(Dir.isValid());
        Home = Dir.path() + "/home/";
        QDir().mkpath(Home);
        List = Home + "Speech.tlo";
    }

    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }

    void MakeList(const QStringList& Words)
    {
        QTemporaryDir Folder;
        TWordData Data(Folder.path() + '/', {}, false);
        for (const QString& Word : Words) {
            Data.DataSet().Append();
            Data.DataSet().FieldByName("Word").SetAsString(Word);
            Data.DataSet().Post();
        }
        Data.DataSet().First();
        ASSERT_TRUE(Data.SaveToFile(List));
    }

    // Starts the program on the list, with the sound server of the tests, and waits for its
    // window and the end of its start-up.
    void Start()
    {
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QT_QPA_PLATFORM", "xcb");
        Environment.insert("TUMBALO_HOME", Home);
        Environment.insert("XDG_DATA_HOME", Dir.path() + "/data");
        Program.setProcessEnvironment(Environment);
        Program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Program.start(TUMBALO_EXE, { List });
        ASSERT_TRUE(Program.waitForStarted(5000));
        QString Window;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Window = XdoTool({ "search", "--onlyvisible", "--pid", QString::number(Program.processId()) });
                return !Window.isEmpty();
            },
            15000));
        QTest::qWait(1500); // the first word is spoken at the start: it is over by now
    }

    // Types each key of Keys through the X test extension, GapMs apart.
    void Type(const QStringList& Keys, int GapMs)
    {
        for (const QString& Key : Keys) {
            XdoTool({ "key", Key });
            QTest::qWait(GapMs);
        }
    }

    // Esc, then waits for the program to write the list back and end.
    void End()
    {
        QTest::qWait(300);
        XdoTool({ "key", "Escape" });
        ASSERT_TRUE(Program.waitForFinished(20000));
        EXPECT_EQ(Program.exitCode(), 0);
    }

    // The learning record's marks, oldest first, as "Word Status".
    QStringList Marks()
    {
        QStringList Result;
        for (const QString& Line : RunTool(TUMBALO_WORDS_TOOL, { "history", List }).split('\n', Qt::SkipEmptyParts)) {
            const QStringList Fields = Line.split('\t');
            if (Fields.size() >= 4)
                Result.append(Fields.at(2) + ' ' + Fields.at(3));
        }
        return Result;
    }

    QTemporaryDir Dir;
    QString Home;
    QString List;
    QProcess Program;
};

// A child's keys 0.6 s apart while each word is spoken: every key moves on (before speech left
// the window's thread: 4 of 8).
TEST_F(XSpeechTest, KeysSixTenthsOfASecondApartAllAct)
{
    SKIP_WITHOUT_X_AND_SOUND();
    MakeList(LongWords);
    Start();
    Type({ "4" }, 600);
    Type(QStringList(8, "space"), 600);
    Type({ "4" }, 300);
    End();
    EXPECT_EQ(Marks(), QStringList({ "elephant one FailToReadWord", "elephant nine FailToReadWord" }))
        << "the first and the ninth entry: 8 of 8 keys acted";
}

// The adult's marks around a key that moves on, 0.3 s apart while the word is spoken: each
// mark goes to the entry shown when its key went down (before: 1 of 2 marks stored).
TEST_F(XSpeechTest, MarksAroundANextKeyBothGoToTheirEntries)
{
    SKIP_WITHOUT_X_AND_SOUND();
    MakeList(LongWords);
    Start();
    Type({ "4", "space", "5" }, 300);
    End();
    EXPECT_EQ(Marks(), QStringList({ "elephant one FailToReadWord", "elephant two FailToReadPic" }));
}

// Esc while a long sentence is spoken ends the program at once, not after the sentence (before:
// Esc did nothing).
TEST_F(XSpeechTest, EscDuringALongWordEndsTheProgram)
{
    SKIP_WITHOUT_X_AND_SOUND();
    MakeList({ "the quick brown fox jumps over the lazy dog and runs away into the deep green forest "
               "where nobody will ever find it again" });
    Start(); // the sentence takes espeak about six seconds; 1.5 s of it are over
    QElapsedTimer Clock;
    Clock.start();
    XdoTool({ "key", "Escape" });
    ASSERT_TRUE(Program.waitForFinished(20000));
    EXPECT_EQ(Program.exitCode(), 0);
    EXPECT_LT(Clock.elapsed(), 3000) << "ended while the sentence was still being spoken";
}

// A child hammering 300 keys, 5 ms apart, while words are spoken: one action.
TEST_F(XSpeechTest, ThreeHundredHammeredKeysGiveOneAction)
{
    SKIP_WITHOUT_X_AND_SOUND();
    MakeList(LongWords);
    Start();
    Type({ "4" }, 600);
    QStringList Keys;
    for (int I = 0; I < 300; ++I)
        Keys.append(I % 3 == 0 ? "space" : I % 3 == 1 ? "a" : "Right");
    QStringList Arguments { "key", "--delay", "5" };
    Arguments += Keys;
    XdoTool(Arguments);
    QTest::qWait(600);
    Type({ "4" }, 300);
    End();
    EXPECT_EQ(Marks(), QStringList({ "elephant one FailToReadWord", "elephant two FailToReadWord" }));
}

} // namespace
