// SPDX-License-Identifier: GPL-3.0-or-later
#include "uLearningRecord.h"

#include "Error.h"
#include "FakeMessageBoxes.h"
#include "FileFixtures.h"
#include "TestHome.h"
#include "uWordArchive.h"
#include "uWordData.h"
#include "uWorkFolders.h"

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

QDateTime At(int Year, int Month, int Day, int Hour, int Minute, int OffsetMinutes = 60)
{
    return QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute, 5), Qt::OffsetFromUTC, OffsetMinutes * 60);
}

// A record on a fresh folder of its own.
class LearningRecordTest : public ::testing::Test
{
protected:
    QString Dir() const { return Folder.path() + '/'; }
    QString File() const { return Dir() + TLearningRecord::FileName; }

    QTemporaryDir Folder;
    TLearningRecord Record { Dir() };
};

// --- The format ------------------------------------------------------------------------------

TEST(LearningRecordFormat, LinesCarryLocalTimeWithOffsetRowIDAndStatusWord)
{
    const struct
    {
        TMark Mark;
        const char* Line;
    } Cases[] = {
        { { At(2026, 12, 12, 17, 3), 12, TMarkCode::WordRead }, "2026-12-12T17:03:05+01:00\t12\tAbleToReadWord\n" },
        { { At(2026, 1, 2, 8, 0, -330), 7, TMarkCode::WordFailed }, "2026-01-02T08:00:05-05:30\t7\tFailToReadWord\n" },
        { { At(2026, 6, 30, 23, 59, 0), 2147483647, TMarkCode::PicRead },
            "2026-06-30T23:59:05+00:00\t2147483647\tAbleToReadPic\n" },
        { { At(2027, 2, 28, 0, 1, 525), 3, TMarkCode::PicFailed }, "2027-02-28T00:01:05+08:45\t3\tFailToReadPic\n" },
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(TLearningRecord::FormatLine(Case.Mark), QByteArray(Case.Line));
        const QByteArray Line(Case.Line);
        const auto Back = TLearningRecord::ParseLine(QByteArrayView(Line).chopped(1));
        ASSERT_TRUE(Back) << Case.Line;
        EXPECT_EQ(*Back, Case.Mark) << Case.Line;
        // The day of the mark is the day where it was given, not the day in UTC.
        EXPECT_EQ(Back->When.date(), Case.Mark.When.date()) << Case.Line;
        EXPECT_EQ(Back->When.offsetFromUtc(), Case.Mark.When.offsetFromUtc()) << Case.Line;
    }
}

TEST(LearningRecordFormat, LocalTimeIsWrittenWithTheSystemsOffset)
{
    const QDateTime Now = QDateTime::currentDateTime();
    const QByteArray Line = TLearningRecord::FormatLine({ Now, 1, TMarkCode::WordRead });
    const auto Back = TLearningRecord::ParseLine(QByteArrayView(Line).chopped(1));
    ASSERT_TRUE(Back);
    EXPECT_EQ(Back->When.toSecsSinceEpoch(), Now.toSecsSinceEpoch());
    EXPECT_EQ(Back->When.time().hour(), Now.time().hour());
}

TEST(LearningRecordFormat, WhatIsNoMarkIsNotRead)
{
    const char* const Lines[] = {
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
    for (const char* Line : Lines)
        EXPECT_FALSE(TLearningRecord::ParseLine(Line)) << Line;
    EXPECT_TRUE(TLearningRecord::ParseLine("2026-12-12T17:03:05Z\t-4\tFailToReadPic"));
    EXPECT_TRUE(TLearningRecord::ParseLine("2026-12-12T17:03:05+01:00\t12\tAbleToReadWord\r"));
}

TEST(LearningRecordFormat, OnlyWholeLinesCount)
{
    const QByteArray Text = "2026-12-01T09:00:00+01:00\t2\tAbleToReadWord\n"
                            "garbage\n"
                            "2026-12-01T09:00:01+01:00\t3\tFailToReadPic\r\n"
                            "\n"
                            "2026-12-01T09:00:02+01:00\t4\tAbleToReadPic"; // torn: no line break
    const std::vector<TMark> Marks = TLearningRecord::ParseText(Text);
    ASSERT_EQ(Marks.size(), 2u);
    EXPECT_EQ(Marks[0].RowID, 2);
    EXPECT_EQ(Marks[1].RowID, 3);
    EXPECT_EQ(Marks[1].Code, TMarkCode::PicFailed);
}

// --- Counts, days, practice ------------------------------------------------------------------

TEST_F(LearningRecordTest, CountsAndTheLatestMarkFollowTheOrderOfMarking)
{
    Record.Append(2, TMarkCode::WordFailed, At(2026, 12, 1, 9, 0));
    Record.Append(2, TMarkCode::WordRead, At(2026, 12, 2, 9, 0));
    Record.Append(2, TMarkCode::PicRead, At(2026, 12, 3, 9, 0));
    Record.Append(3, TMarkCode::WordRead, At(2026, 12, 1, 9, 0));
    Record.Append(3, TMarkCode::PicFailed, At(2026, 12, 2, 9, 0));
    const TMarkCounts Two = Record.Counts().value(2);
    EXPECT_EQ(Two.WordRead, 1);
    EXPECT_EQ(Two.WordFailed, 1);
    EXPECT_EQ(Two.PicRead, 1);
    EXPECT_EQ(Two.PicFailed, 0);
    EXPECT_EQ(Two.Last, At(2026, 12, 3, 9, 0));
    EXPECT_EQ(Record.MaxRowID(), 3);

    // Needs practice: never marked, or the latest mark a failure of either kind.
    EXPECT_FALSE(Record.NeedsPractice(2));
    EXPECT_TRUE(Record.NeedsPractice(3));
    EXPECT_TRUE(Record.NeedsPractice(4));
    Record.Append(2, TMarkCode::WordFailed, At(2026, 12, 4, 9, 0));
    EXPECT_TRUE(Record.NeedsPractice(2));
}

TEST(LearningRecordDays, MarksPerDayCountReadAgainstFailedOnTheirLocalDay)
{
    const std::vector<TMark> Marks {
        { At(2026, 11, 30, 23, 0), 2, TMarkCode::WordRead }, // before the range
        { At(2026, 12, 1, 0, 30), 2, TMarkCode::WordRead }, // 23:30 UTC the day before: still 1 Dec here
        { At(2026, 12, 1, 10, 0), 3, TMarkCode::PicRead }, { At(2026, 12, 1, 11, 0), 3, TMarkCode::WordFailed },
        { At(2026, 12, 3, 11, 0), 2, TMarkCode::PicFailed }, { At(2026, 12, 3, 12, 0), 4, TMarkCode::PicFailed },
        { At(2026, 12, 4, 0, 0), 2, TMarkCode::WordRead }, // after the range
    };
    const QDate First(2026, 12, 1);
    const QDate Last(2026, 12, 3);
    const std::vector<TDayMarks> All {
        { QDate(2026, 12, 1), 2, 1 },
        { QDate(2026, 12, 2), 0, 0 },
        { QDate(2026, 12, 3), 0, 2 },
    };
    EXPECT_EQ(TLearningRecord::MarksPerDay(Marks, First, Last), All);
    const std::vector<TDayMarks> OnlyTwo {
        { QDate(2026, 12, 1), 1, 0 },
        { QDate(2026, 12, 2), 0, 0 },
        { QDate(2026, 12, 3), 0, 1 },
    };
    EXPECT_EQ(TLearningRecord::MarksPerDay(Marks, First, Last, [](qint32 RowID) { return RowID == 2; }), OnlyTwo);
    EXPECT_TRUE(TLearningRecord::MarksPerDay(Marks, Last, First).empty());
}

TEST(LearningRecordDays, ByTimeSortsByInstantAndKeepsTheOrderOfEqualOnes)
{
    const std::vector<TMark> Marks {
        { At(2026, 12, 1, 10, 0), 1, TMarkCode::WordRead },
        { At(2026, 12, 1, 9, 30, 0), 2, TMarkCode::WordRead }, // 10:30 at +01:00
        { At(2026, 12, 1, 8, 0), 3, TMarkCode::WordRead },
        { At(2026, 12, 1, 10, 0), 4, TMarkCode::WordRead },
    };
    std::vector<qint32> Order;
    for (const TMark& Mark : TLearningRecord::ByTime(Marks))
        Order.push_back(Mark.RowID);
    EXPECT_EQ(Order, (std::vector<qint32> { 3, 1, 4, 2 }));
}

// --- The file --------------------------------------------------------------------------------

TEST_F(LearningRecordTest, AppendWritesOneLinePerMarkAndLoadReadsThemBack)
{
    EXPECT_TRUE(Record.Append(5, TMarkCode::WordRead, At(2026, 12, 1, 9, 0)));
    EXPECT_TRUE(Record.Append(6, TMarkCode::PicFailed, At(2026, 12, 1, 9, 1)));
    EXPECT_EQ(ReadFile(File()),
        QByteArray("2026-12-01T09:00:05+01:00\t5\tAbleToReadWord\n2026-12-01T09:01:05+01:00\t6\tFailToReadPic\n"));
    TLearningRecord Again(Dir());
    Again.Load();
    EXPECT_EQ(Again.Marks(), Record.Marks());
}

TEST_F(LearningRecordTest, ATornLastLineGetsItsLineBreakBeforeTheNextMark)
{
    const QByteArray Whole = "2026-12-01T09:00:05+01:00\t5\tAbleToReadWord\n";
    const QByteArray Torn = "2026-12-01T09:01:05+01:00\t6\tFailTo";
    WriteFile(File(), Whole + Torn);
    Record.Load();
    ASSERT_EQ(Record.Marks().size(), 1u);
    ASSERT_TRUE(Record.Append(7, TMarkCode::PicRead, At(2026, 12, 2, 9, 0)));
    EXPECT_EQ(ReadFile(File()), Whole + Torn + "\n2026-12-02T09:00:05+01:00\t7\tAbleToReadPic\n");
    TLearningRecord Again(Dir());
    Again.Load();
    ASSERT_EQ(Again.Marks().size(), 2u);
    EXPECT_EQ(Again.Marks()[1].RowID, 7);
}

TEST_F(LearningRecordTest, AMarkThatCannotBeWrittenWaitsAndGoesOutLater)
{
    // A folder in the file's place refuses every write, also to root.
    ASSERT_TRUE(QDir().mkpath(File()));
    EXPECT_FALSE(Record.Append(5, TMarkCode::WordRead, At(2026, 12, 1, 9, 0)));
    EXPECT_FALSE(Record.Append(6, TMarkCode::WordFailed, At(2026, 12, 1, 9, 1)));
    EXPECT_TRUE(Record.HasPending());
    EXPECT_TRUE(Record.LastError().contains(TLearningRecord::FileName)) << Record.LastError().toStdString();
    EXPECT_EQ(Record.Marks().size(), 2u); // the page sees them meanwhile
    ASSERT_TRUE(QDir(File()).removeRecursively());
    EXPECT_TRUE(Record.Flush());
    EXPECT_FALSE(Record.HasPending());
    TLearningRecord Again(Dir());
    Again.Load();
    EXPECT_EQ(Again.Marks(), Record.Marks());
}

// The child of CrashSafety: appends marks as fast as it can until it is killed.
TEST(LearningRecordChild, AppendsUntilKilled)
{
    const QString Dir = qEnvironmentVariable("TUMBALO_RECORD_CHILD");
    if (Dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of LearningRecordTest.AKilledWriterLeavesOnlyWholeLines";
    TLearningRecord Record(Dir + '/');
    for (qint32 RowID = 1;; ++RowID)
        Record.Append(RowID, TMarkCode(RowID % 4));
}

TEST_F(LearningRecordTest, AKilledWriterLeavesOnlyWholeLines)
{
    for (int Round = 0; Round < 5; ++Round) {
        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("TUMBALO_RECORD_CHILD"), Folder.path());
        Child.setProcessEnvironment(Environment);
        Child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=LearningRecordChild.AppendsUntilKilled") });
        ASSERT_TRUE(Child.waitForStarted());
        // Kill it while it writes: once the file has grown a little, at a different size each round.
        const qint64 Before = QFileInfo(File()).size();
        QElapsedTimer Waited;
        Waited.start();
        while (QFileInfo(File()).size() < Before + 4096 * (Round + 1) && Waited.elapsed() < 20000)
            QThread::usleep(200);
        ::kill(pid_t(Child.processId()), SIGKILL);
        ASSERT_TRUE(Child.waitForFinished());

        const QByteArray Text = ReadFile(File());
        ASSERT_GT(Text.size(), Before);
        // Every whole line is a mark; only the very last line may be torn, and it is not read.
        const std::vector<TMark> Marks = TLearningRecord::ParseText(Text);
        EXPECT_EQ(qsizetype(Marks.size()), Text.count('\n')) << "round " << Round;
        // A writer after the crash appends behind it, and its line is read back whole.
        TLearningRecord After(Dir());
        After.Load();
        ASSERT_TRUE(After.Append(424242, TMarkCode::PicFailed));
        TLearningRecord Check(Dir());
        Check.Load();
        ASSERT_FALSE(Check.Marks().empty());
        EXPECT_EQ(Check.Marks().back().RowID, 424242);
        EXPECT_EQ(Check.Marks().size(), Marks.size() + 1);
    }
}

// --- With the collection ---------------------------------------------------------------------

class LearningRecordListTest : public ::testing::Test
{
protected:
    std::unique_ptr<TWordData> MakeCollection()
    {
        return std::make_unique<TWordData>(CreateWorkDir(), TWordDataServices { &Boxes, nullptr, nullptr });
    }
    static qint32 Add(TWordData& Data, const QString& Word)
    {
        Data.DataSet().Append();
        Data.DataSet().FieldByName("Word").SetAsString(Word);
        Data.DataSet().Post();
        return Data.CurrentRowID();
    }

    TestHome Home;
    FakeMessageBoxes Boxes;
};

TEST_F(LearningRecordListTest, MarksKeepTheStatusAndGoIntoTheRecordAndTheArchive)
{
    auto Data = MakeCollection();
    const qint32 Cat = Add(*Data, "cat");
    Data->MarkWordFailed();
    Data->MarkWordRead();
    const qint32 Dog = Add(*Data, "dog");
    Data->MarkPicFailed();
    Data->MarkPicRead();
    EXPECT_EQ(Data->DataSet().FieldByName("Status").AsString(), "AbleToReadPic"); // the last mark wins
    ASSERT_EQ(Data->Record().Marks().size(), 4u);
    const QByteArray Written = ReadFile(Data->DataDir() + TLearningRecord::FileName);
    EXPECT_EQ(Written.count('\n'), 4);

    const QString Name = Home.Path() + "List.tlo";
    ASSERT_TRUE(Data->SaveToFile(Name));
    auto Reopened = MakeCollection();
    Reopened->OpenFile(Name);
    EXPECT_EQ(ReadFile(Reopened->DataDir() + TLearningRecord::FileName), Written);
    EXPECT_EQ(Reopened->Record().Counts().value(Cat).WordRead, 1);
    EXPECT_EQ(Reopened->Record().Counts().value(Cat).WordFailed, 1);
    EXPECT_EQ(Reopened->Record().Counts().value(Dog).PicFailed, 1);
    EXPECT_FALSE(Reopened->Record().NeedsPractice(Dog));

    // Opening another list leaves nothing of this record behind.
    Reopened->OpenFile(Home.Path() + "Other.tlo");
    EXPECT_TRUE(Reopened->Record().Marks().empty());
}

TEST_F(LearningRecordListTest, SavingAgainKeepsTheRecordByteForByte)
{
    auto Data = MakeCollection();
    Add(*Data, "cat");
    const QString Name = Home.Path() + "List.tlo";
    // A record written elsewhere, with lines this program would not write, and a torn end.
    const QByteArray Foreign = "2026-12-01T09:00:05+01:00\t2\tAbleToReadWord\r\n# a note\nnot a mark";
    WriteFile(Data->DataDir() + TLearningRecord::FileName, Foreign);
    ASSERT_TRUE(Data->SaveToFile(Name));

    auto Reopened = MakeCollection();
    Reopened->OpenFile(Name);
    Add(*Reopened, "dog");
    const QString Copy = Home.Path() + "Copy.tlo";
    ASSERT_TRUE(Reopened->SaveToFile(Copy));
    QTemporaryDir Unpacked;
    TWordArchive::UnpackArchive(Copy, Unpacked.path());
    EXPECT_EQ(ReadFile(Unpacked.path() + '/' + TLearningRecord::FileName), Foreign);
}

TEST_F(LearningRecordListTest, RemovedEntriesKeepTheirMarksAndTheirRowIDs)
{
    auto Data = MakeCollection();
    Add(*Data, "cat");
    const qint32 Dog = Add(*Data, "dog");
    Data->MarkWordRead();
    Data->DataSet().Delete(); // the last entry, with the largest RowID
    const QString Name = Home.Path() + "List.tlo";
    ASSERT_TRUE(Data->SaveToFile(Name));

    auto Reopened = MakeCollection();
    Reopened->OpenFile(Name);
    EXPECT_EQ(Reopened->Record().Counts().value(Dog).WordRead, 1);
    // A new entry does not take the removed one's RowID, and so not its marks.
    EXPECT_GT(Add(*Reopened, "bird"), Dog);
}

TEST_F(LearningRecordListTest, ASaveFailsWhileAMarkCannotBeWritten)
{
    auto Data = MakeCollection();
    Add(*Data, "cat");
    const QString RecordFile = Data->DataDir() + TLearningRecord::FileName;
    ASSERT_TRUE(QDir().mkpath(RecordFile));
    Data->MarkWordRead(); // play goes on: the status is set, the line waits
    EXPECT_EQ(Data->DataSet().FieldByName("Status").AsString(), "AbleToReadWord");
    const QString Name = Home.Path() + "List.tlo";
    EXPECT_THROW(Data->SaveToFile(Name), Error);
    EXPECT_TRUE(Data->Modified());
    EXPECT_FALSE(QFileInfo::exists(Name));

    ASSERT_TRUE(QDir(RecordFile).removeRecursively());
    ASSERT_TRUE(Data->SaveToFile(Name));
    auto Reopened = MakeCollection();
    Reopened->OpenFile(Name);
    EXPECT_EQ(Reopened->Record().Marks().size(), 1u);
}

TEST_F(LearningRecordListTest, AnEmptyListTakesNoMark)
{
    auto Data = MakeCollection();
    Data->MarkWordRead();
    EXPECT_TRUE(Data->Record().Marks().empty());
    EXPECT_FALSE(QFileInfo::exists(Data->DataDir() + TLearningRecord::FileName));
}

} // namespace
