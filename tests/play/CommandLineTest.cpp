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

struct CommandLineCase
{
    const char* name;
    QStringList arguments;
    const char* lang; // TUMBALO_LANG, unset when empty
    const char* locale; // LC_ALL
    int exitCode;
    QStringList out; // fragments the standard output holds (none: nothing expected)
    const char* err; // a fragment standard error holds ("" for none expected)
};

// Every case runs without any display: a window attempt would end in the platform's abort,
// so a clean exit also shows that none was made. The language comes from TUMBALO_LANG and the
// locale given, not from the machine's.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TUMBALO_LANG", "LANGUAGE", "LANG",
             "LC_ALL", "LC_MESSAGES" })
        environment.remove(QString::fromLatin1(name));
    return environment;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{ };

TEST_P(CommandLineTest, AnswersWithoutWindow)
{
    const CommandLineCase& testCase = GetParam();
    TestHome home;
    QTemporaryDir userSettings; // no language chosen in an editor
    QProcess program;
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("TUMBALO_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), userSettings.path());
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(testCase.locale));
    if (*testCase.lang)
        environment.insert(QStringLiteral("TUMBALO_LANG"), QString::fromLatin1(testCase.lang));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TUMBALO_EXE), testCase.arguments);
    ASSERT_TRUE(program.waitForFinished(30000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << qPrintable(err);
    EXPECT_EQ(program.exitCode(), testCase.exitCode) << qPrintable(err);
    for (const QString& fragment : testCase.out)
        EXPECT_TRUE(out.contains(fragment)) << qPrintable(fragment) << " in " << qPrintable(out);
    if (testCase.out.isEmpty()) {
        EXPECT_TRUE(out.isEmpty()) << qPrintable(out);
    }
    if (*testCase.err) {
        EXPECT_TRUE(err.contains(QString::fromUtf8(testCase.err))) << qPrintable(err);
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << "one line: " << qPrintable(err);
    } else {
        EXPECT_TRUE(err.isEmpty()) << qPrintable(err);
    }
    // Nothing was set up in the program's folder: no working root, no log.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

const char* const English = "en_GB.UTF-8";
const char* const Chinese = "zh_CN.UTF-8";

INSTANTIATE_TEST_SUITE_P(Answers, CommandLineTest,
    ::testing::Values(
        CommandLineCase { "Help", { "--help" }, "en", Chinese, 0, { "Usage: tumbalo [LIST.tlo]", "TUMBALO_LANG" }, "" },
        CommandLineCase { "HelpInChinese", { "--help" }, "zh", English, 0,
            { QString::fromUtf8("用法: tumbalo [词表.tlo]"), "TUMBALO_LANG", QString::fromUtf8("界面语言") }, "" },
        CommandLineCase { "HelpInTheLocalesLanguage", { "--help" }, "", Chinese, 0, { QString::fromUtf8("用法") }, "" },
        CommandLineCase { "HelpInEnglishForOtherLocales", { "--help" }, "auto", "de_DE.UTF-8", 0, { "Usage" }, "" },
        CommandLineCase { "ShortHelp", { "-h", "Some.tlo" }, "en", English, 0, { "--version" }, "" },
        CommandLineCase { "Version", { "--version" }, "en", English, 0, { "tumbalo " TUMBALO_VERSION "\n" }, "" },
        CommandLineCase { "VersionInChinese", { "--version" }, "zh", English, 0,
            { QString::fromUtf8("tumbalo 版本 " TUMBALO_VERSION "\n") }, "" },
        CommandLineCase { "ShortVersion", { "-v" }, "en", English, 0, { "tumbalo " TUMBALO_VERSION }, "" },
        CommandLineCase { "NoDisplay", {}, "en", English, 1, {}, "needs a desktop session" },
        CommandLineCase { "NoDisplayInChinese", {}, "", Chinese, 1, {}, "需要桌面会话" },
        CommandLineCase { "NoDisplayWithFile", { "Some.tlo" }, "en", English, 1, {}, "needs a desktop session" },
        // Only the first argument asks a question: later it is left to the start file's rules.
        CommandLineCase { "HelpAfterFile", { "Some.tlo", "--help" }, "en", English, 1, {}, "needs a desktop session" }),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

} // namespace
