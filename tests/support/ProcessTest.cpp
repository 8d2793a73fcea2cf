// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolder.h"
#include "uProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Writes the bytes to a new or truncated file. ASSERT_TRUE inside a void helper only returns from
// the helper, so the calling test continues after a failed open.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// A process folder in the layout of /proc: one folder per process id.
class FakeProc
{
public:
    // This folder is passed to CountProcessesIn in place of /proc.
    QString Path() const { return FDir.path(); }

    // Creates the process folder on first use and returns it, so the exe, cmdline and comm entries
    // for one id land in the same folder.
    QString Process(const QString& Id)
    {
        const QString Folder = FDir.path() + "/" + Id;
        QDir().mkpath(Folder);
        return Folder;
    }
    // exe is a symbolic link as in /proc; its target need not exist, because only the link's text
    // is read.
    void Exe(const QString& Id, const QString& Target) { QFile::link(Target, Process(Id) + "/exe"); }
    void CommandLine(const QString& Id, const QByteArray& Bytes) { WriteFile(Process(Id) + "/cmdline", Bytes); }
    void Comm(const QString& Id, const QByteArray& Bytes) { WriteFile(Process(Id) + "/comm", Bytes); }

private:
    QTemporaryDir FDir;
};

TEST(ProcessTest, ProcessesAreCountedByExecutableFileNameWithoutRegardToCase)
{
    FakeProc Proc;
    // Expected count 4 for "tumbalo": ids 100 and 101 match by their exe link (101 despite its "
    // (deleted)" suffix), 102 by the first NUL-separated word of its command line, and 103 by comm
    // because its cmdline is empty. 104's exe says "other" and outranks its cmdline, 105 is a
    // different name, "self" is not numeric, and 106 has nothing to read.
    Proc.Exe("100", "/usr/bin/Tumbalo");
    Proc.Exe("101", "/opt/old/tumbalo (deleted)");
    // Other users' processes: no readable exe; the command line or the short name tell.
    Proc.CommandLine("102", QByteArray("/usr/local/bin/TUMBALO\0/IniFileName=x\0", 39));
    Proc.CommandLine("103", QByteArray());
    Proc.Comm("103", "tumbalo\n");
    Proc.Exe("104", "/usr/bin/other");
    Proc.CommandLine("104", QByteArray("tumbalo\0", 8)); // exe wins over a command line
    Proc.CommandLine("105", QByteArray("tumbalo-helper\0", 15));
    Proc.Exe("self", "/usr/bin/tumbalo"); // not a process id
    Proc.Process("106"); // nothing readable

    EXPECT_EQ(TProcessHandler::CountProcessesIn(Proc.Path(), "tumbalo"), 4);
    EXPECT_EQ(TProcessHandler::CountProcessesIn(Proc.Path(), "Tumbalo"), 4);
    EXPECT_EQ(TProcessHandler::CountProcessesIn(Proc.Path(), "other"), 1);
    EXPECT_EQ(TProcessHandler::CountProcessesIn(Proc.Path(), "missing"), 0);
    // An empty name counts nothing, although several entries could be read as names.
    EXPECT_EQ(TProcessHandler::CountProcessesIn(Proc.Path(), ""), 0);
}

TEST(ProcessTest, ShortNameMatchesTheStartOfALongExecutableName)
{
    FakeProc Proc;
    // The kernel keeps 15 characters of the name.
    Proc.Comm("200", "TumbaloWordList\n");
    EXPECT_EQ(TProcessHandler::CountProcessesIn(Proc.Path(), "TumbaloWordListPlayer"), 1);
    EXPECT_EQ(TProcessHandler::CountProcessesIn(Proc.Path(), "TumbaloWordLis"), 0);
}

TEST(ProcessTest, WithoutAProcessFolderNothingIsCounted)
{
    QTemporaryDir Root;
    // A process folder that does not exist gives 0 instead of an error.
    EXPECT_EQ(TProcessHandler::CountProcessesIn(Root.path() + "/no-proc", "tumbalo"), 0);
}

TEST(ProcessTest, RunningCopiesOfAProgramAreCounted)
{
    const QString Sleep = "/bin/sleep";
    // Systems without this binary skip the test instead of failing it.
    if (!QFileInfo(Sleep).isExecutable())
        GTEST_SKIP() << "no /bin/sleep";
    QTemporaryDir Root;
    // A copy under a name no other process has.
    const QString Name = QStringLiteral("TumbaloCopy%1").arg(QCoreApplication::applicationPid());
    const QString Program = Root.path() + "/" + Name;
    ASSERT_TRUE(QFile::copy(Sleep, Program));

    // Counted before anything starts, to show that no stray process already has the name.
    EXPECT_EQ(TProcessHandler::CountProcesses(Name), 0);
    std::vector<std::unique_ptr<QProcess>> Copies;
    for (int Index = 0; Index < 2; ++Index) {
        Copies.push_back(std::make_unique<QProcess>());
        // A 30-second sleep outlives the count below; the copies are killed afterwards instead of
        // being waited out.
        Copies.back()->start(Program, { "30" });
        ASSERT_TRUE(Copies.back()->waitForStarted());
    }
    // The lower-cased name still finds both copies, because matching ignores case.
    EXPECT_EQ(TProcessHandler::CountProcesses(Name.toLower()), 2);
    for (auto& Copy : Copies) {
        Copy->kill();
        // Waiting for each killed copy to finish ensures they are gone before the next count
        // expects 0.
        Copy->waitForFinished();
    }
    EXPECT_EQ(TProcessHandler::CountProcesses(Name), 0);

    // This test program itself runs.
    EXPECT_GE(TProcessHandler::CountProcesses(QFileInfo(ProgramPath()).fileName()), 1);
}

} // namespace
