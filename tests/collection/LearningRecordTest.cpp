// SPDX-License-Identifier: GPL-3.0-or-later
#include "LearningRecord.h"

#include "Error.h"
#include "FakeMessageBoxes.h"
#include "FileFixtures.h"
#include "TestHome.h"
#include "WordArchive.h"
#include "WordList.h"
#include "WorkFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace fixtures;

namespace {

// Seconds are always 5 and the offset is given in minutes, +01:00 by default; at(2026, 1, 2, 8, 0,
// -330) is 2026-01-02T08:00:05-05:30.
QDateTime at(int year, int month, int day, int hour, int minute, int offsetMinutes = 60)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 5), Qt::OffsetFromUTC, offsetMinutes * 60);
}

// A record on a fresh folder of its own.
class LearningRecordTest : public ::testing::Test
{
protected:
    // The folder path ends in '/', and file() appends the record's file name to it.
    QString dir() const { return m_folder.path() + '/'; }
    QString file() const { return dir() + LearningRecord::FileName; }

    QTemporaryDir m_folder;
    // m_record is built after m_folder because it is declared after it, so dir() already names an
    // existing folder.
    LearningRecord m_record { dir() };
};

// --- The format ------------------------------------------------------------------------------

TEST(LearningRecordFormat, LinesCarryLocalTimeWithOffsetRowIDAndStatusWord)
{
    // Each case pairs a mark with its exact line: local time with its offset, a tab, the RowID, a
    // tab, the status word and a line break.
    const struct
    {
        Mark mark;
        const char* line;
    } cases[] = {
        { { at(2026, 12, 12, 17, 3), 12, MarkCode::WordRead }, "2026-12-12T17:03:05+01:00\t12\tAbleToReadWord\n" },
        { { at(2026, 1, 2, 8, 0, -330), 7, MarkCode::WordFailed }, "2026-01-02T08:00:05-05:30\t7\tFailToReadWord\n" },
        { { at(2026, 6, 30, 23, 59, 0), 2147483647, MarkCode::PicRead },
            "2026-06-30T23:59:05+00:00\t2147483647\tAbleToReadPic\n" },
        { { at(2027, 2, 28, 0, 1, 525), 3, MarkCode::PicFailed }, "2027-02-28T00:01:05+08:45\t3\tFailToReadPic\n" },
    };
    // Each case must go both ways: formatLine gives the exact bytes, and parseLine on that line
    // without its '\n' (chopped(1)) gives an equal mark.
    for (const auto& testCase : cases) {
        EXPECT_EQ(LearningRecord::formatLine(testCase.mark), QByteArray(testCase.line));
        const QByteArray line(testCase.line);
        const auto back = LearningRecord::parseLine(QByteArrayView(line).chopped(1));
        ASSERT_TRUE(back) << testCase.line;
        EXPECT_EQ(*back, testCase.mark) << testCase.line;
        // The day of the mark is the day where it was given, not the day in UTC.
        EXPECT_EQ(back->when.date(), testCase.mark.when.date()) << testCase.line;
        // The offset itself survives, so the -05:30 and +08:45 marks come back at those offsets,
        // not converted.
        EXPECT_EQ(back->when.offsetFromUtc(), testCase.mark.when.offsetFromUtc()) << testCase.line;
    }
}

TEST(LearningRecordFormat, LocalTimeIsWrittenWithTheSystemsOffset)
{
    // The current local time must come back as the same instant and the same local hour, so the
    // system's own offset is written.
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray line = LearningRecord::formatLine({ now, 1, MarkCode::WordRead });
    const auto back = LearningRecord::parseLine(QByteArrayView(line).chopped(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->when.toSecsSinceEpoch(), now.toSecsSinceEpoch());
    EXPECT_EQ(back->when.time().hour(), now.time().hour());
}

TEST(LearningRecordFormat, WhatIsNoMarkIsNotRead)
{
    // Rejected: missing or extra fields, a torn status word, an empty, non-numeric or overflowing
    // RowID (2147483648 exceeds qint32), a short or missing offset, an offset of +15:00, a space
    // for 'T', an invalid date or hour, a lowercase code, and spaces in place of tabs.
    const char* const lines[] = {
        "",
        "2026-12-12T17:03:05+01:00",
        "2026-12-12T17:03:05+01:00\t12",
        "2026-12-12T17:03:05+01:00\t12\t",
        "2026-12-12T17:03:05+01:00\t12\tAbleToRead", // a line torn in its code
        "2026-12-12T17:03:05+01:00\t12\tAbleToReadWord\textra",
        "2026-12-12T17:03:05+01:00\t\tAbleToReadWord",
        "2026-12-12T17:03:05+01:00\t1x\tAbleToReadWord",
        "2026-12-12T17:03:05+01:00\t2147483648\tAbleToReadWord",
        "2026-12-12T17:03:05+01:0\t12\tAbleToReadWord",
        "2026-12-12 17:03:05+01:00\t12\tAbleToReadWord",
        "2026-02-30T17:03:05+01:00\t12\tAbleToReadWord",
        "2026-12-12T25:03:05+01:00\t12\tAbleToReadWord",
        "2026-12-12T17:03:05+15:00\t12\tAbleToReadWord",
        "2026-12-12T17:03:05\t12\tAbleToReadWord",
        "2026-12-12T17:03:05+01:00\t12\tableToReadWord",
        "2026-12-12T17:03:05+01:00 12 AbleToReadWord",
    };
    for (const char* line : lines)
        EXPECT_FALSE(LearningRecord::parseLine(line)) << line;
    // 'Z' is accepted as the offset, and a negative RowID is still a mark.
    EXPECT_TRUE(LearningRecord::parseLine("2026-12-12T17:03:05Z\t-4\tFailToReadPic"));
    // A trailing '\r' is accepted, so lines ending in "\r\n" are read.
    EXPECT_TRUE(LearningRecord::parseLine("2026-12-12T17:03:05+01:00\t12\tAbleToReadWord\r"));
}

TEST(LearningRecordFormat, OnlyWholeLinesCount)
{
    // parseText keeps only lines that end in '\n' and parse: "garbage" and the empty line are
    // skipped, the "\r\n" line counts, and the last line without a break is ignored, leaving
    // RowIDs 2 and 3.
    const QByteArray text = "2026-12-01T09:00:00+01:00\t2\tAbleToReadWord\n"
                            "garbage\n"
                            "2026-12-01T09:00:01+01:00\t3\tFailToReadPic\r\n"
                            "\n"
                            "2026-12-01T09:00:02+01:00\t4\tAbleToReadPic"; // torn: no line break
    const std::vector<Mark> marks = LearningRecord::parseText(text);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].rowId, 2);
    EXPECT_EQ(marks[1].rowId, 3);
    EXPECT_EQ(marks[1].code, MarkCode::PicFailed);
}

// --- Counts, days, practice ------------------------------------------------------------------

TEST_F(LearningRecordTest, CountsAndTheLatestMarkFollowTheOrderOfMarking)
{
    // Marks for RowID 2 are appended in time order, so its counts are one of each except
    // picFailed, and last is the 3 Dec mark.
    m_record.append(2, MarkCode::WordFailed, at(2026, 12, 1, 9, 0));
    m_record.append(2, MarkCode::WordRead, at(2026, 12, 2, 9, 0));
    m_record.append(2, MarkCode::PicRead, at(2026, 12, 3, 9, 0));
    m_record.append(3, MarkCode::WordRead, at(2026, 12, 1, 9, 0));
    m_record.append(3, MarkCode::PicFailed, at(2026, 12, 2, 9, 0));
    const MarkCounts two = m_record.counts().value(2);
    EXPECT_EQ(two.wordRead, 1);
    EXPECT_EQ(two.wordFailed, 1);
    EXPECT_EQ(two.picRead, 1);
    EXPECT_EQ(two.picFailed, 0);
    EXPECT_EQ(two.last, at(2026, 12, 3, 9, 0));
    // maxRowId is the largest RowID that has marks, here 3.
    EXPECT_EQ(m_record.maxRowId(), 3);

    // Needs practice: never marked, or the latest mark a failure of either kind.
    EXPECT_FALSE(m_record.needsPractice(2));
    // RowID 3's latest mark is PicFailed, and RowID 4 has no marks at all; both need practice.
    EXPECT_TRUE(m_record.needsPractice(3));
    EXPECT_TRUE(m_record.needsPractice(4));
    // One later failure after a read is enough to make RowID 2 need practice again.
    m_record.append(2, MarkCode::WordFailed, at(2026, 12, 4, 9, 0));
    EXPECT_TRUE(m_record.needsPractice(2));
}

TEST(LearningRecordDays, MarksPerDayCountReadAgainstFailedOnTheirLocalDay)
{
    // The 00:30 mark at +01:00 is 23:30 UTC on 30 Nov but still counts for 1 Dec, giving 1 Dec two
    // reads and one failure; 2 Dec has none and still gets an entry of zeros; 3 Dec has two
    // failures.
    const std::vector<Mark> marks {
        { at(2026, 11, 30, 23, 0), 2, MarkCode::WordRead }, // before the range
        { at(2026, 12, 1, 0, 30), 2, MarkCode::WordRead }, // 23:30 UTC the day before: still 1 Dec here
        { at(2026, 12, 1, 10, 0), 3, MarkCode::PicRead }, { at(2026, 12, 1, 11, 0), 3, MarkCode::WordFailed },
        { at(2026, 12, 3, 11, 0), 2, MarkCode::PicFailed }, { at(2026, 12, 3, 12, 0), 4, MarkCode::PicFailed },
        { at(2026, 12, 4, 0, 0), 2, MarkCode::WordRead }, // after the range
    };
    const QDate first(2026, 12, 1);
    const QDate last(2026, 12, 3);
    const std::vector<DayMarks> all {
        { QDate(2026, 12, 1), 2, 1 },
        { QDate(2026, 12, 2), 0, 0 },
        { QDate(2026, 12, 3), 0, 2 },
    };
    EXPECT_EQ(LearningRecord::marksPerDay(marks, first, last), all);
    const std::vector<DayMarks> onlyTwo {
        { QDate(2026, 12, 1), 1, 0 },
        { QDate(2026, 12, 2), 0, 0 },
        { QDate(2026, 12, 3), 0, 1 },
    };
    // The predicate keeps only RowID 2, leaving one read on 1 Dec and one failure on 3 Dec.
    EXPECT_EQ(LearningRecord::marksPerDay(marks, first, last, [](qint32 RowID) { return RowID == 2; }), onlyTwo);
    // A first day after the last day yields no days at all.
    EXPECT_TRUE(LearningRecord::marksPerDay(marks, last, first).empty());
}

TEST(LearningRecordDays, ByTimeSortsByInstantAndKeepsTheOrderOfEqualOnes)
{
    // By instant: RowID 3 at 08:00+01:00 is first, RowIDs 1 and 4 share 10:00+01:00 and keep their
    // input order, and RowID 2 at 09:30+00:00 (10:30 at +01:00) is last, giving 3, 1, 4, 2.
    const std::vector<Mark> marks {
        { at(2026, 12, 1, 10, 0), 1, MarkCode::WordRead },
        { at(2026, 12, 1, 9, 30, 0), 2, MarkCode::WordRead }, // 10:30 at +01:00
        { at(2026, 12, 1, 8, 0), 3, MarkCode::WordRead },
        { at(2026, 12, 1, 10, 0), 4, MarkCode::WordRead },
    };
    std::vector<qint32> order;
    for (const Mark& mark : LearningRecord::byTime(marks))
        order.push_back(mark.rowId);
    EXPECT_EQ(order, (std::vector<qint32> { 3, 1, 4, 2 }));
}

// --- The file --------------------------------------------------------------------------------

TEST_F(LearningRecordTest, AppendWritesOneLinePerMarkAndLoadReadsThemBack)
{
    // append returns true once its line is in the file, and each mark adds exactly one line in the
    // order of appending.
    EXPECT_TRUE(m_record.append(5, MarkCode::WordRead, at(2026, 12, 1, 9, 0)));
    EXPECT_TRUE(m_record.append(6, MarkCode::PicFailed, at(2026, 12, 1, 9, 1)));
    EXPECT_EQ(readFile(file()),
        QByteArray("2026-12-01T09:00:05+01:00\t5\tAbleToReadWord\n2026-12-01T09:01:05+01:00\t6\tFailToReadPic\n"));
    // A second record on the same folder loads the same marks from the file.
    LearningRecord again(dir());
    again.load();
    EXPECT_EQ(again.marks(), m_record.marks());
}

TEST_F(LearningRecordTest, ATornLastLineGetsItsLineBreakBeforeTheNextMark)
{
    const QByteArray whole = "2026-12-01T09:00:05+01:00\t5\tAbleToReadWord\n";
    // The torn line lacks its line break and ends inside its status word, so load reads only the
    // first mark.
    const QByteArray torn = "2026-12-01T09:01:05+01:00\t6\tFailTo";
    writeFile(file(), whole + torn);
    m_record.load();
    ASSERT_EQ(m_record.marks().size(), 1u);
    ASSERT_TRUE(m_record.append(7, MarkCode::PicRead, at(2026, 12, 2, 9, 0)));
    // append first writes the missing '\n' and leaves the torn text as it was, so the new mark
    // starts a line of its own.
    EXPECT_EQ(readFile(file()), whole + torn + "\n2026-12-02T09:00:05+01:00\t7\tAbleToReadPic\n");
    LearningRecord again(dir());
    again.load();
    // After reloading, the torn line is whole but still no mark, so only RowIDs 5 and 7 are read.
    ASSERT_EQ(again.marks().size(), 2u);
    EXPECT_EQ(again.marks()[1].rowId, 7);
}

TEST_F(LearningRecordTest, AMarkThatCannotBeWrittenWaitsAndGoesOutLater)
{
    // A folder in the file's place refuses every write, also to root.
    ASSERT_TRUE(QDir().mkpath(file()));
    // Both appends fail and return false; the marks stay pending, marks() already lists them, and
    // lastError names the record file.
    EXPECT_FALSE(m_record.append(5, MarkCode::WordRead, at(2026, 12, 1, 9, 0)));
    EXPECT_FALSE(m_record.append(6, MarkCode::WordFailed, at(2026, 12, 1, 9, 1)));
    EXPECT_TRUE(m_record.hasPending());
    EXPECT_TRUE(m_record.lastError().contains(LearningRecord::FileName)) << m_record.lastError().toStdString();
    EXPECT_EQ(m_record.marks().size(), 2u); // the page sees them meanwhile
    ASSERT_TRUE(QDir(file()).removeRecursively());
    // With the folder gone, flush writes both pending marks, and a fresh load matches what the
    // record held in memory.
    EXPECT_TRUE(m_record.flush());
    EXPECT_FALSE(m_record.hasPending());
    LearningRecord again(dir());
    again.load();
    EXPECT_EQ(again.marks(), m_record.marks());
}

// The child of CrashSafety: appends marks as fast as it can until it is killed.
TEST(LearningRecordChild, AppendsUntilKilled)
{
    // The child mode runs only when the parent sets this variable to its folder; a normal test run
    // skips the test.
    const QString dir = qEnvironmentVariable("TUMBALO_RECORD_CHILD");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of LearningRecordTest.AKilledWriterLeavesOnlyWholeLines";
    LearningRecord record(dir + '/');
    // The loop never ends on its own; rowId % 4 cycles the MarkCode values 0 to 3.
    for (qint32 rowId = 1;; ++rowId)
        record.append(rowId, MarkCode(rowId % 4));
}

TEST_F(LearningRecordTest, AKilledWriterLeavesOnlyWholeLines)
{
    // Each round starts this same test binary again, filtered to the child test and pointed at the
    // fixture's folder.
    for (int round = 0; round < 5; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TUMBALO_RECORD_CHILD"), m_folder.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=LearningRecordChild.AppendsUntilKilled") });
        ASSERT_TRUE(child.waitForStarted());
        // Kill it while it writes: once the file has grown a little, at a different size each round.
        const qint64 before = QFileInfo(file()).size();
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(file()).size() < before + 4096 * (round + 1) && waited.elapsed() < 20000)
            QThread::usleep(200);
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished());

        const QByteArray text = readFile(file());
        ASSERT_GT(text.size(), before);
        // Every whole line is a mark; only the very last line may be torn, and it is not read.
        const std::vector<Mark> marks = LearningRecord::parseText(text);
        // As many marks as line breaks means every line that ended in '\n' parsed, and only a tail
        // without a break was left out.
        EXPECT_EQ(qsizetype(marks.size()), text.count('\n')) << "round " << round;
        // A writer after the crash appends behind it, and its line is read back whole.
        LearningRecord after(dir());
        after.load();
        ASSERT_TRUE(after.append(424242, MarkCode::PicFailed));
        LearningRecord check(dir());
        check.load();
        ASSERT_FALSE(check.marks().empty());
        EXPECT_EQ(check.marks().back().rowId, 424242);
        EXPECT_EQ(check.marks().size(), marks.size() + 1);
    }
}

// --- With the collection ---------------------------------------------------------------------

class LearningRecordListTest : public ::testing::Test
{
protected:
    // Each call makes a collection on a fresh work folder from createWorkDir, with a null second
    // argument.
    std::unique_ptr<WordList> makeCollection() { return std::make_unique<WordList>(createWorkDir(), nullptr); }
    // Appends a row, sets its Word and posts it, then returns the RowID of that row, which is now
    // the current one.
    static qint32 add(WordList& data, const QString& word)
    {
        data.dataSet().append();
        data.dataSet().fieldByName("Word").setAsString(word);
        data.dataSet().post();
        return data.currentRowId();
    }

    TestHome m_home;
    FakeMessageBoxes m_boxes;
};

TEST_F(LearningRecordListTest, MarksKeepTheStatusAndGoIntoTheRecordAndTheArchive)
{
    auto data = makeCollection();
    const qint32 cat = add(*data, "cat");
    // Mark calls apply to the current row, so the first two go to cat and the next two to dog,
    // after it is added.
    data->markWordFailed();
    data->markWordRead();
    const qint32 dog = add(*data, "dog");
    data->markPicFailed();
    data->markPicRead();
    // The Status field holds the word of the latest mark on the current row.
    EXPECT_EQ(data->dataSet().fieldByName("Status").asString(), "AbleToReadPic"); // the last mark wins
    ASSERT_EQ(data->record().marks().size(), 4u);
    const QByteArray written = readFile(data->dataDir() + LearningRecord::FileName);
    // Four marks give four lines in the record file in the collection's data folder.
    EXPECT_EQ(written.count('\n'), 4);

    const QString name = m_home.path() + "List.tlo";
    // Saving packs the record into the list file, and opening it restores the same bytes in the
    // new data folder.
    ASSERT_TRUE(data->saveToFile(name));
    auto reopened = makeCollection();
    reopened->openFile(name);
    EXPECT_EQ(readFile(reopened->dataDir() + LearningRecord::FileName), written);
    EXPECT_EQ(reopened->record().counts().value(cat).wordRead, 1);
    EXPECT_EQ(reopened->record().counts().value(cat).wordFailed, 1);
    EXPECT_EQ(reopened->record().counts().value(dog).picFailed, 1);
    EXPECT_FALSE(reopened->record().needsPractice(dog));

    // Opening another list leaves nothing of this record behind.
    reopened->openFile(m_home.path() + "Other.tlo");
    EXPECT_TRUE(reopened->record().marks().empty());
}

TEST_F(LearningRecordListTest, SavingAgainKeepsTheRecordByteForByte)
{
    auto data = makeCollection();
    add(*data, "cat");
    const QString name = m_home.path() + "List.tlo";
    // A record written elsewhere, with lines this program would not write, and a torn end.
    const QByteArray foreign = "2026-12-01T09:00:05+01:00\t2\tAbleToReadWord\r\n# a note\nnot a mark";
    writeFile(data->dataDir() + LearningRecord::FileName, foreign);
    ASSERT_TRUE(data->saveToFile(name));

    auto reopened = makeCollection();
    reopened->openFile(name);
    add(*reopened, "dog");
    const QString copy = m_home.path() + "Copy.tlo";
    ASSERT_TRUE(reopened->saveToFile(copy));
    QTemporaryDir unpacked;
    WordArchive::unpackArchive(copy, unpacked.path());
    // After the list is reopened, changed and saved to a copy, the unpacked record still equals
    // the foreign bytes, so the record is carried over unchanged.
    EXPECT_EQ(readFile(unpacked.path() + '/' + LearningRecord::FileName), foreign);
}

TEST_F(LearningRecordListTest, RemovedEntriesKeepTheirMarksAndTheirRowIDs)
{
    auto data = makeCollection();
    add(*data, "cat");
    const qint32 dog = add(*data, "dog");
    data->markWordRead();
    // dog is the current row here, so the mark goes to it before it is deleted.
    data->dataSet().deleteRecord(); // the last entry, with the largest RowID
    const QString name = m_home.path() + "List.tlo";
    ASSERT_TRUE(data->saveToFile(name));

    auto reopened = makeCollection();
    reopened->openFile(name);
    // The deleted entry's marks are still in the record after the save and reopen.
    EXPECT_EQ(reopened->record().counts().value(dog).wordRead, 1);
    // A new entry does not take the removed one's RowID, and so not its marks.
    EXPECT_GT(add(*reopened, "bird"), dog);
}

TEST_F(LearningRecordListTest, ASaveFailsWhileAMarkCannotBeWritten)
{
    auto data = makeCollection();
    add(*data, "cat");
    const QString recordFile = data->dataDir() + LearningRecord::FileName;
    // A folder at the record file's path makes every line fail to write.
    ASSERT_TRUE(QDir().mkpath(recordFile));
    data->markWordRead(); // play goes on: the status is set, the line waits
    EXPECT_EQ(data->dataSet().fieldByName("Status").asString(), "AbleToReadWord");
    const QString name = m_home.path() + "List.tlo";
    // While a mark is pending, saveToFile throws Error, the list stays modified and no list file
    // is created.
    EXPECT_THROW(data->saveToFile(name), Error);
    EXPECT_TRUE(data->modified());
    EXPECT_FALSE(QFileInfo::exists(name));

    ASSERT_TRUE(QDir(recordFile).removeRecursively());
    // Once the folder is gone, the save succeeds and the list it writes carries the pending mark.
    ASSERT_TRUE(data->saveToFile(name));
    auto reopened = makeCollection();
    reopened->openFile(name);
    EXPECT_EQ(reopened->record().marks().size(), 1u);
}

TEST_F(LearningRecordListTest, AnEmptyListTakesNoMark)
{
    auto data = makeCollection();
    // A list with no rows has no current entry, so the mark is dropped and no record file appears.
    data->markWordRead();
    EXPECT_TRUE(data->record().marks().empty());
    EXPECT_FALSE(QFileInfo::exists(data->dataDir() + LearningRecord::FileName));
}

} // namespace
