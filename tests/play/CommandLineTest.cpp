// SPDX-License-Identifier: GPL-3.0-or-later
// The program's answers on the command line: usage and version without a window, and one
// clear line when there is no desktop session to show a window in; each in the language the
// windows would show (TUMBALO_LANG, else the locale).
#include "TestHome.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TCommandLineCase
{
    const char* Name;
    QStringList Arguments;
    const char* Lang; // TUMBALO_LANG, unset when empty
    const char* Locale; // LC_ALL
    int ExitCode;
    QStringList Stdout; // fragments the standard output holds (none: nothing expected)
    const char* Stderr; // a fragment standard error holds ("" for none expected)
};

// Every case runs without any display: a window attempt would end in the platform's abort,
// so a clean exit also shows that none was made. The language comes from TUMBALO_LANG and the
// locale given, not from the machine's.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char* Name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TUMBALO_LANG", "LANGUAGE", "LANG",
             "LC_ALL", "LC_MESSAGES" })
        Environment.remove(QString::fromLatin1(Name));
    return Environment;
}

class CommandLineTest : public ::testing::TestWithParam<TCommandLineCase>
{ };

TEST_P(CommandLineTest, AnswersWithoutWindow)
{
    const TCommandLineCase& Case = GetParam();
    TestHome Home;
    QTemporaryDir UserSettings; // no language chosen in an editor
    QProcess Program;
    QProcessEnvironment Environment = WithoutDisplay();
    Environment.insert(QStringLiteral("TUMBALO_HOME"), Home.Path());
    Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), UserSettings.path());
    Environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(Case.Locale));
    if (*Case.Lang)
        Environment.insert(QStringLiteral("TUMBALO_LANG"), QString::fromLatin1(Case.Lang));
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(TUMBALO_EXE), Case.Arguments);
    ASSERT_TRUE(Program.waitForFinished(30000));
    const QString Out = QString::fromUtf8(Program.readAllStandardOutput());
    const QString Err = QString::fromUtf8(Program.readAllStandardError());
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit) << qPrintable(Err);
    EXPECT_EQ(Program.exitCode(), Case.ExitCode) << qPrintable(Err);
    for (const QString& Fragment : Case.Stdout)
        EXPECT_TRUE(Out.contains(Fragment)) << qPrintable(Fragment) << " in " << qPrintable(Out);
    if (Case.Stdout.isEmpty()) {
        EXPECT_TRUE(Out.isEmpty()) << qPrintable(Out);
    }
    if (*Case.Stderr) {
        EXPECT_TRUE(Err.contains(QString::fromUtf8(Case.Stderr))) << qPrintable(Err);
        EXPECT_EQ(Err.count(QLatin1Char('\n')), 1) << "one line: " << qPrintable(Err);
    } else {
        EXPECT_TRUE(Err.isEmpty()) << qPrintable(Err);
    }
    // Nothing was set up in the program's folder: no working root, no log.
    EXPECT_TRUE(QDir(Home.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

const char* const English = "en_GB.UTF-8";
const char* const Chinese = "zh_CN.UTF-8";

INSTANTIATE_TEST_SUITE_P(Answers, CommandLineTest,
    ::testing::Values(TCommandLineCase { "Help", { "--help" }, "en", Chinese, 0,
                          { "Usage: tumbalo [LIST.tlo]", "TUMBALO_LANG" }, "" },
        TCommandLineCase { "HelpInChinese", { "--help" }, "zh", English, 0,
            { QString::fromUtf8("用法: tumbalo [词表.tlo]"), "TUMBALO_LANG", QString::fromUtf8("界面语言") }, "" },
        TCommandLineCase {
            "HelpInTheLocalesLanguage", { "--help" }, "", Chinese, 0, { QString::fromUtf8("用法") }, "" },
        TCommandLineCase { "HelpInEnglishForOtherLocales", { "--help" }, "auto", "de_DE.UTF-8", 0, { "Usage" }, "" },
        TCommandLineCase { "ShortHelp", { "-h", "Some.tlo" }, "en", English, 0, { "--version" }, "" },
        TCommandLineCase { "Version", { "--version" }, "en", English, 0, { "tumbalo " TUMBALO_VERSION "\n" }, "" },
        TCommandLineCase { "VersionInChinese", { "--version" }, "zh", English, 0,
            { QString::fromUtf8("tumbalo 版本 " TUMBALO_VERSION "\n") }, "" },
        TCommandLineCase { "ShortVersion", { "-v" }, "en", English, 0, { "tumbalo " TUMBALO_VERSION }, "" },
        TCommandLineCase { "NoDisplay", {}, "en", English, 1, {}, "needs a desktop session" },
        TCommandLineCase { "NoDisplayInChinese", {}, "", Chinese, 1, {}, "需要桌面会话" },
        TCommandLineCase { "NoDisplayWithFile", { "Some.tlo" }, "en", English, 1, {}, "needs a desktop session" },
        // Only the first argument asks a question: later it is left to the start file's rules.
        TCommandLineCase {
            "HelpAfterFile", { "Some.tlo", "--help" }, "en", English, 1, {}, "needs a desktop session" }),
    [](const ::testing::TestParamInfo<TCommandLineCase>& Info) { return std::string(Info.param.Name); });

} // namespace
