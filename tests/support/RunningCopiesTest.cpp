// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningCopies.h"
#include "ProgramFolder.h"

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

// Writes the bytes to a new or truncated file; a failed open records a fatal failure and returns
// from this helper only.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A process folder in the layout of /proc: one folder per process id.
class FakeProc
{
public:
    // Tests pass this folder to countProcessesIn instead of /proc.
    QString path() const { return m_dir.path(); }

    // Creates the process folder if needed and returns it, so entries for one id share a folder.
    QString process(const QString& id)
    {
        const QString folder = m_dir.path() + "/" + id;
        QDir().mkpath(folder);
        return folder;
    }
    // The exe entry is a symbolic link, as in /proc; its target is never required to exist.
    void exe(const QString& id, const QString& target) { QFile::link(target, process(id) + "/exe"); }
    void commandLine(const QString& id, const QByteArray& bytes) { writeFile(process(id) + "/cmdline", bytes); }
    void comm(const QString& id, const QByteArray& bytes) { writeFile(process(id) + "/comm", bytes); }

private:
    QTemporaryDir m_dir;
};

TEST(RunningCopiesTest, ProcessesAreCountedByExecutableFileNameWithoutRegardToCase)
{
    FakeProc proc;
    // For "tumbalo" the count is 4: ids 100 and 101 by exe link (101's " (deleted)" suffix is
    // ignored), 102 by the first word of its command line, and 103 by comm because its cmdline is
    // empty. 104 is "other" because exe outranks its cmdline, 105 is a different name, "self" is
    // not numeric, and 106 has nothing to read.
    proc.exe("100", "/usr/bin/Tumbalo");
    proc.exe("101", "/opt/old/tumbalo (deleted)");
    // Other users' processes: no readable exe; the command line or the short name tell.
    proc.commandLine("102", QByteArray("/usr/local/bin/TUMBALO\0/IniFileName=x\0", 39));
    proc.commandLine("103", QByteArray());
    proc.comm("103", "tumbalo\n");
    proc.exe("104", "/usr/bin/other");
    proc.commandLine("104", QByteArray("tumbalo\0", 8)); // exe wins over a command line
    proc.commandLine("105", QByteArray("tumbalo-helper\0", 15));
    proc.exe("self", "/usr/bin/tumbalo"); // not a process id
    proc.process("106"); // nothing readable

    EXPECT_EQ(RunningCopies::countProcessesIn(proc.path(), "tumbalo"), 4);
    EXPECT_EQ(RunningCopies::countProcessesIn(proc.path(), "Tumbalo"), 4);
    EXPECT_EQ(RunningCopies::countProcessesIn(proc.path(), "other"), 1);
    EXPECT_EQ(RunningCopies::countProcessesIn(proc.path(), "missing"), 0);
    // An empty name matches no process at all.
    EXPECT_EQ(RunningCopies::countProcessesIn(proc.path(), ""), 0);
}

TEST(RunningCopiesTest, ShortNameMatchesTheStartOfALongExecutableName)
{
    FakeProc proc;
    // The kernel keeps 15 characters of the name.
    proc.comm("200", "TumbaloWordList\n");
    EXPECT_EQ(RunningCopies::countProcessesIn(proc.path(), "TumbaloWordListPlayer"), 1);
    EXPECT_EQ(RunningCopies::countProcessesIn(proc.path(), "TumbaloWordLis"), 0);
}

TEST(RunningCopiesTest, WithoutAProcessFolderNothingIsCounted)
{
    QTemporaryDir root;
    // A process folder that does not exist yields 0, not an error.
    EXPECT_EQ(RunningCopies::countProcessesIn(root.path() + "/no-proc", "tumbalo"), 0);
}

TEST(RunningCopiesTest, RunningCopiesOfAProgramAreCounted)
{
    const QString sleep = "/bin/sleep";
    // On systems without /bin/sleep the test is skipped, not failed.
    if (!QFileInfo(sleep).isExecutable())
        GTEST_SKIP() << "no /bin/sleep";
    QTemporaryDir root;
    // A copy under a name no other process has.
    const QString name = QStringLiteral("TumbaloCopy%1").arg(QCoreApplication::applicationPid());
    const QString program = root.path() + "/" + name;
    ASSERT_TRUE(QFile::copy(sleep, program));

    // Zero before any copy starts shows that no stray process already uses the name.
    EXPECT_EQ(RunningCopies::countProcesses(name), 0);
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int index = 0; index < 2; ++index) {
        copies.push_back(std::make_unique<QProcess>());
        // Each copy sleeps 30 seconds, long enough to be counted; it is killed below.
        copies.back()->start(program, { "30" });
        ASSERT_TRUE(copies.back()->waitForStarted());
    }
    // The lower-cased name still counts both, because case is ignored.
    EXPECT_EQ(RunningCopies::countProcesses(name.toLower()), 2);
    for (auto& copy : copies) {
        copy->kill();
        // Waiting after each kill ensures the copies have ended before the count below expects 0.
        copy->waitForFinished();
    }
    EXPECT_EQ(RunningCopies::countProcesses(name), 0);

    // This test program itself runs.
    EXPECT_GE(RunningCopies::countProcesses(QFileInfo(programPath()).fileName()), 1);
}

} // namespace
