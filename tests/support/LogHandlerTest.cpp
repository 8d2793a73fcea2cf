// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogHandler.h"
#include "Error.h"
#include "FakeMessageBoxes.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing log and an empty one look
// alike.
QByteArray readAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates an empty file; a failed ASSERT_TRUE only leaves this helper.
void makeFile(const QString& name)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(LogHandlerTest, LinesAreAppendedWithCrLfInUtf8)
{
    TestHome home;
    FakeMessageBoxes boxes;
    LogHandler log(&boxes);
    const QString name = home.path() + "logs/deeper/Log.log";

    // setFileName creates the missing folders at once but not the file; the first writeLine
    // creates it. Each line is appended in UTF-8 ending in CRLF, and an empty string gives a bare
    // CRLF.
    log.setFileName(name);
    EXPECT_EQ(log.fileName(), name);
    EXPECT_TRUE(QFileInfo(home.path() + "logs/deeper").isDir());
    EXPECT_FALSE(QFileInfo::exists(name));

    log.writeLine(QStringLiteral("Delete record: %1;\t%2").arg(12).arg("cat;animal"));
    EXPECT_EQ(readAll(name), QByteArray("Delete record: 12;\tcat;animal\r\n"));

    log.writeLine(QStringLiteral("海海;"));
    log.writeLine(QString());
    EXPECT_EQ(
        readAll(name), QByteArray("Delete record: 12;\tcat;animal\r\n") + QStringLiteral("海海;\r\n\r\n").toUtf8());
    // Successful calls show no message box.
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// A relative name is resolved against the current folder when it is set, with "sub/../" folded
// away, so it still points at the same file after the current folder is put back.
TEST(LogHandlerTest, RelativeNameIsKeptAsFullPath)
{
    TestHome home;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    LogHandler log;
    log.setFileName("sub/../Log.log");
    // Restoring the current folder before writing shows that the stored name no longer depends on
    // it.
    QDir::setCurrent(saved);

    EXPECT_EQ(log.fileName(), home.path() + "Log.log");
    log.writeLine("x");
    EXPECT_EQ(readAll(home.path() + "Log.log"), QByteArray("x\r\n"));
}

// Either a blank name or a path whose folder cannot be made, because a regular file sits where the
// folder should be, gives exactly one warning with the given text. It also clears the file name,
// even though a good name was set just before.
TEST(LogHandlerTest, UnusableNameIsShownOnceAndSwitchesLoggingOff)
{
    TestHome home;
    makeFile(home.path() + "blocker");
    const QString blocked = home.path() + "blocker/Log.log";
    struct Case
    {
        QString name;
        QString warning;
    };
    const Case cases[] = {
        { "   ", "Empty string is not valid file name." },
        { blocked, "The path of file \"" + blocked + "\" does not exist, and fail to create it." },
    };
    for (const Case& c : cases) {
        FakeMessageBoxes boxes;
        LogHandler log(&boxes);
        const QString good = home.path() + "Log.log";
        log.setFileName(good);

        log.setFileName(c.name);
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].type, FakeMessageBoxes::Kind::Warning);
        EXPECT_EQ(boxes.boxes[0].text, c.warning);
        EXPECT_EQ(log.fileName(), QString());

        // Writing then does nothing and throws nothing, and the earlier good file is never
        // created, so the line did not go to the previous name.
        EXPECT_NO_THROW(log.writeLine("lost"));
        EXPECT_FALSE(QFileInfo::exists(good));
    }

    // Without message boxes the failure only switches logging off.
    LogHandler silent;
    silent.setFileName(blocked);
    EXPECT_EQ(silent.fileName(), QString());
}

// Unlike a bad name at setFileName, a failed write throws an Error that names the file.
TEST(LogHandlerTest, WriteFailureReachesTheCaller)
{
    TestHome home;
    LogHandler log;
    const QString name = home.path() + "Log.log";
    log.setFileName(name);
    // A folder where the log file should be cannot be opened for appending.
    ASSERT_TRUE(QDir().mkdir(name));
    try {
        log.writeLine("x");
        ADD_FAILURE() << "no error";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.text(), "Unable to write to " + name);
    }
}

// run hands its first argument to the operation and lets the operation's Error through with its
// text unchanged. Neither call writes to the log, since the file is still absent at the end.
TEST(LogHandlerTest, RunCallsTheOperationAndPassesItsErrorsOn)
{
    TestHome home;
    LogHandler log;
    log.setFileName(home.path() + "Log.log");

    QString seen;
    log.run("/lists/a.tlo", "WordData.OpenFile", [&seen](const QString& argument) { seen = argument; });
    EXPECT_EQ(seen, QStringLiteral("/lists/a.tlo"));

    try {
        log.run("x", "WordData.OpenFile", [](const QString&) { throw Error("Broken archive"); });
        ADD_FAILURE() << "no error";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.text(), QStringLiteral("Broken archive"));
    }
    EXPECT_FALSE(QFileInfo::exists(home.path() + "Log.log"));
}

TEST(LogHandlerTest, ProgramWideHandlerWritesNothingUntilOneIsInstalled)
{
    TestHome home;
    // replaceLogHandler returns the handler it replaced. With none installed, logHandler() still
    // yields one with no file name, whose writes do nothing.
    auto saved = replaceLogHandler(nullptr);
    EXPECT_NO_THROW(logHandler().writeLine("nowhere"));
    EXPECT_EQ(logHandler().fileName(), QString());

    auto installed = std::make_unique<LogHandler>();
    installed->setFileName(home.path() + "Log.log");
    replaceLogHandler(std::move(installed));
    logHandler().writeLine("line");
    EXPECT_EQ(readAll(home.path() + "Log.log"), QByteArray("line\r\n"));

    // The saved handler is put back, so later tests see the program-wide handler they had before.
    replaceLogHandler(std::move(saved));
}

} // namespace
