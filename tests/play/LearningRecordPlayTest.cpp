// SPDX-License-Identifier: GPL-3.0-or-later
// Marks given with the keys of the play window are kept in the list's learning record: after
// the program ends and starts again with the list, the history and the editor's progress page
// show them all.

#include "PlayFixture.h"
#include "uFrmEditor.h"
#include "uLearningRecord.h"
#include "uProgressPage.h"
#include "uWordView.h"

#include <QProcess>
#include <QTabWidget>

namespace {

using LearningRecordPlayTest = PlayFixture;

TEST_F(LearningRecordPlayTest, MarksOfPlayAreInTheHistoryAndOnTheProgressPageAfterARestart)
{
    const QString Name = Home.Path() + "Words.tlo";
    Window->LoadStartFile(Name); // a new list of that name
    AddWords({ "cat", "dog", "sun" });
    ShowFirst();
    const QDate Today = QDate::currentDate();

    // cat: read, then read the picture; dog: failed with Ctrl+F4 and with 5; sun: nothing.
    Key(Qt::Key_F4);
    Quiet();
    Key(Qt::Key_F5);
    Quiet();
    Key(Qt::Key_Space);
    Quiet();
    ASSERT_EQ(Shown(), "dog");
    Key(Qt::Key_F4, Qt::ControlModifier);
    Quiet();
    Key(Qt::Key_5);
    EXPECT_EQ(Status(), "FailToReadPic");

    // The program ends (the list is written back), and starts again with the list.
    EXPECT_TRUE(Window->close());
    Window.reset();
    MakeWindow();
    Window->LoadStartFile(Name);
    QCoreApplication::processEvents();

    const std::vector<TMark>& Marks = Data().Record().Marks();
    ASSERT_EQ(Marks.size(), 4u);
    const QList<QString> Codes { "AbleToReadWord", "AbleToReadPic", "FailToReadWord", "FailToReadPic" };
    for (size_t I = 0; I < Marks.size(); ++I) {
        EXPECT_EQ(TLearningRecord::CodeText(Marks[I].Code), Codes[qsizetype(I)]);
        EXPECT_GE(Marks[I].When.date(), Today); // today, or tomorrow when run across midnight
    }

    // tumbalo-words history: oldest first, with the words.
    QProcess Tool;
    Tool.start(QStringLiteral(TUMBALO_WORDS_TOOL), { QStringLiteral("history"), Name });
    ASSERT_TRUE(Tool.waitForFinished(30000));
    EXPECT_EQ(Tool.exitCode(), 0) << Tool.readAllStandardError().toStdString();
    QStringList Lines = QString::fromUtf8(Tool.readAllStandardOutput()).split('\n');
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_TRUE(Lines.takeLast().isEmpty());
    const QStringList Expected { "cat\tAbleToReadWord", "cat\tAbleToReadPic", "dog\tFailToReadWord",
        "dog\tFailToReadPic" };
    for (int I = 0; I < Lines.size(); ++I) {
        const QStringList Fields = Lines[I].split('\t');
        ASSERT_EQ(Fields.size(), 4) << Lines[I].toStdString();
        EXPECT_EQ(Fields[0], QString::fromLatin1(TLearningRecord::TimeText(Marks[size_t(I)].When)));
        EXPECT_EQ(Fields[2] + '\t' + Fields[3], Expected[I]);
    }

    // The editor's progress page.
    TFrmEditor* Editor = Window->Editor();
    Editor->show();
    auto* Page = Editor->findChild<TProgressPage*>("ProgressPage");
    ASSERT_TRUE(Page);
    Editor->findChild<QTabWidget*>("SideTabs")->setCurrentWidget(Page);
    QCoreApplication::processEvents();
    const std::vector<TProgressRow>& Rows = Page->Rows();
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[0].Word, "cat");
    EXPECT_EQ(Rows[0].Counts.WordRead, 1);
    EXPECT_EQ(Rows[0].Counts.PicRead, 1);
    EXPECT_EQ(Rows[1].Word, "dog");
    EXPECT_EQ(Rows[1].Counts.WordFailed, 1);
    EXPECT_EQ(Rows[1].Counts.PicFailed, 1);
    EXPECT_EQ(Rows[2].Counts.Total(), 0);
    const TDayMarks Last = Page->ChartData().back();
    EXPECT_EQ(Last.Read + Last.Failed + Page->ChartData().rbegin()[1].Read + Page->ChartData().rbegin()[1].Failed, 4);
    Editor->hide();
}

} // namespace
