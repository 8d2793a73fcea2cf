// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineArgs.h"
#include "ProgramFolder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A list as "name|value" texts, in order.
QStringList render(const ArgumentList& list)
{
    // Plain arguments have an empty name, so they render as "|value"; switches have an empty
    // value.
    QStringList result;
    for (int index = 0; index < list.count(); ++index)
        result.append(list.items(index).name() + QLatin1Char('|') + list.items(index).value());
    return result;
}

TEST(CommandLineArgsTest, ArgumentsAreSortedIntoTheThreeLists)
{
    struct Case
    {
        QStringList arguments; // without the program path
        QStringList plain;
        QStringList named;
        QStringList switches;
    };
    const Case cases[] = {
        { { "/IniFileName=C:\\a.ini" }, {}, { "IniFileName|C:\\a.ini" }, {} },
        { { "\\IniFileName=C:\\a.ini" }, {}, { "IniFileName|C:\\a.ini" }, {} },
        { { "IniFileName=C:\\a.ini" }, {}, { "IniFileName|C:\\a.ini" }, {} },
        { { "/Debug" }, {}, {}, { "Debug|" } },
        { { "C:\\Lists\\My.tlo" }, { "|C:\\Lists\\My.tlo" }, {}, {} },
        { { "C:\\a=b.tlo" }, {}, { "C:\\a|b.tlo" }, {} },
        { { "=x" }, { "|=x" }, {}, {} },
        { { "/=x" }, {}, {}, { "=x|" } },
        { { "/a=b=c" }, {}, { "a|b=c" }, {} },
        { { "/Empty=" }, {}, { "Empty|" }, {} },
        { { " My List.tlo " }, { "|My List.tlo" }, {}, {} },
        { { "/ Name = value " }, {}, { "Name|value" }, {} },
        // Nothing to keep: empty, blank, a lone switch character.
        { { "", "  ", "/", "\\" }, {}, {}, {} },
        // The first of a name wins, in any letter case; unnamed arguments all stay.
        { { "/A=1", "/a=2", "x", "x", "/S", "/s" }, { "|x", "|x" }, { "A|1" }, { "S|" } },
        { { "first.tlo", "/Debug", "/IniFileName=/x.ini", "second.tlo" }, { "|first.tlo", "|second.tlo" },
            { "IniFileName|/x.ini" }, { "Debug|" } },
    };
    for (const Case& c : cases) {
        // The first element is the program path; exeFileName reports it and it enters none of the
        // three lists.
        const CommandLineArgs params(QStringList { "/prog/Tumbalo" } + c.arguments);
        // The joined arguments label each failure.
        const std::string what = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(render(params.plainArgs()), c.plain) << what;
        EXPECT_EQ(render(params.namedValues()), c.named) << what;
        EXPECT_EQ(render(params.switches()), c.switches) << what;
        EXPECT_EQ(params.exeFileName(), QStringLiteral("/prog/Tumbalo"));
    }
}

TEST(CommandLineArgsTest, ParamValueFindsNamesWithoutRegardToCaseOrSwitchCharacter)
{
    const CommandLineArgs params({ "/prog/Tumbalo", "/IniFileName=C:\\a.ini", "/Debug", "/A=1", "/a=2" });
    struct Case
    {
        QString name;
        QString value;
    };
    // The lookup strips blanks and a leading switch character and ignores case; "a" finds the
    // value of "/A=1" because "/a=2" was dropped as a duplicate.
    const Case cases[] = {
        { "IniFileName", "C:\\a.ini" },
        { "/inifilename", "C:\\a.ini" },
        { "\\INIFILENAME", "C:\\a.ini" },
        { "  IniFileName  ", "C:\\a.ini" },
        { "A", "1" },
        { "a", "1" },
        { "Debug", "" },
        { "Missing", "" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(params.paramValue(c.name), c.value) << c.name.toStdString();
}

TEST(CommandLineArgsTest, ProgramWideParametersCanBeMadeAndReplaced)
{
    // replaceCommandLineArgs installs the new instance and returns the one it replaced, which is
    // restored at the end so later tests see the program-wide parameters unchanged.
    auto saved
        = replaceCommandLineArgs(std::make_unique<CommandLineArgs>(QStringList { "/p/T", "/IniFileName=/a.ini" }));
    EXPECT_EQ(commandLineArgs().paramValue("IniFileName"), QStringLiteral("/a.ini"));

    // argv[0] may be a bare name; the real path of the running program is taken instead.
    char program[] = "tumbalo";
    char named[] = "/IniFileName=/b.ini";
    char file[] = "list.tlo";
    char* argv[] = { program, named, file, nullptr };
    // The count of 3 leaves out the terminating null pointer.
    makeCommandLineArgs(3, argv);
    EXPECT_EQ(commandLineArgs().exeFileName(), programPath());
    EXPECT_EQ(commandLineArgs().paramValue("IniFileName"), QStringLiteral("/b.ini"));
    // "list.tlo" carries no switch character or "=", so it is the only plain argument.
    EXPECT_EQ(render(commandLineArgs().plainArgs()), QStringList { "|list.tlo" });

    // Used before anything made them: made from the running process.
    replaceCommandLineArgs(nullptr);
    // The instance made on demand takes its program path from the running process.
    EXPECT_EQ(commandLineArgs().exeFileName(), programPath());

    replaceCommandLineArgs(std::move(saved));
}

} // namespace
