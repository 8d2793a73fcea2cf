// The program's answers on the command line: usage and version without a window, and one
// clear line when there is no desktop session to show a window in.
#include "TestHome.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct TCommandLineCase
{
    const char* Name;
    QStringList Arguments;
    int ExitCode;
    const char* Stdout; // a fragment the standard output holds ("" for none expected)
    const char* Stderr; // a fragment standard error holds ("" for none expected)
};

// Every case runs without any display: a window attempt would end in the platform's abort,
// so a clean exit also shows that none was made.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char* Name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        Environment.remove(QString::fromLatin1(Name));
    return Environment;
}

class CommandLineTest : public ::testing::TestWithParam<TCommandLineCase>
{ };

TEST_P(CommandLineTest, AnswersWithoutWindow)
{
    const TCommandLineCase& Case = GetParam();
    TestHome Home;
    QProcess Program;
    QProcessEnvironment Environment = WithoutDisplay();
    Environment.insert(QStringLiteral("TUMBALO_HOME"), Home.Path());
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(TUMBALO_EXE), Case.Arguments);
    ASSERT_TRUE(Program.waitForFinished(30000));
    const QString Out = QString::fromUtf8(Program.readAllStandardOutput());
    const QString Err = QString::fromUtf8(Program.readAllStandardError());
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit) << qPrintable(Err);
    EXPECT_EQ(Program.exitCode(), Case.ExitCode) << qPrintable(Err);
    if (*Case.Stdout)
        EXPECT_TRUE(Out.contains(QString::fromUtf8(Case.Stdout))) << qPrintable(Out);
    else
        EXPECT_TRUE(Out.isEmpty()) << qPrintable(Out);
    if (*Case.Stderr) {
        EXPECT_TRUE(Err.contains(QString::fromUtf8(Case.Stderr))) << qPrintable(Err);
        EXPECT_EQ(Err.count(QLatin1Char('\n')), 1) << "one line: " << qPrintable(Err);
    } else {
        EXPECT_TRUE(Err.isEmpty()) << qPrintable(Err);
    }
    // Nothing was set up in the program's folder: no working root, no log.
    EXPECT_TRUE(QDir(Home.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, CommandLineTest,
    ::testing::Values(TCommandLineCase { "Help", { "--help" }, 0, "Usage: tumbalo [LIST.tlo]", "" },
        TCommandLineCase { "ShortHelp", { "-h", "Some.tlo" }, 0, "--version", "" },
        TCommandLineCase { "Version", { "--version" }, 0, "tumbalo " TUMBALO_VERSION "\n", "" },
        TCommandLineCase { "ShortVersion", { "-v" }, 0, "tumbalo " TUMBALO_VERSION, "" },
        TCommandLineCase { "NoDisplay", {}, 1, "", "needs a desktop session" },
        TCommandLineCase { "NoDisplayWithFile", { "Some.tlo" }, 1, "", "needs a desktop session" },
        // Only the first argument asks a question: later it is left to the start file's rules.
        TCommandLineCase { "HelpAfterFile", { "Some.tlo", "--help" }, 1, "", "needs a desktop session" }),
    [](const ::testing::TestParamInfo<TCommandLineCase>& Info) { return std::string(Info.param.Name); });

} // namespace
