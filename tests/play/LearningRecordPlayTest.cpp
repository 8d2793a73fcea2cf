// SPDX-License-Identifier: GPL-3.0-or-later
// Marks given with the keys of the play window are kept in the list's learning record: after
// the program ends and starts again with the list, the history and the editor's progress page
// show them all.

#include "EditorWindow.h"
#include "LearningRecord.h"
#include "PlayFixture.h"
#include "ProgressPage.h"
#include "WordView.h"

#include <QProcess>
#include <QTabWidget>

namespace {

using LearningRecordPlayTest = PlayFixture;

TEST_F(LearningRecordPlayTest, MarksOfPlayAreInTheHistoryAndOnTheProgressPageAfterARestart)
{
    const QString name = m_home.path() + "Words.tlo";
    m_window->loadStartFile(name); // a new list of that name
    addWords({ "cat", "dog", "sun" });
    showFirst();
    const QDate today = QDate::currentDate();

    // cat: read, then read the picture; dog: failed with Ctrl+F4 and with 5; sun: nothing.
    key(Qt::Key_F4);
    quiet();
    key(Qt::Key_F5);
    quiet();
    key(Qt::Key_Space);
    quiet();
    ASSERT_EQ(shown(), "dog");
    key(Qt::Key_F4, Qt::ControlModifier);
    quiet();
    key(Qt::Key_5);
    EXPECT_EQ(status(), "FailToReadPic");

    // The program ends (the list is written back), and starts again with the list.
    EXPECT_TRUE(m_window->close());
    freeWindows();
    makeWindows();
    m_window->loadStartFile(name);
    QCoreApplication::processEvents();

    const std::vector<Mark>& marks = data().record().marks();
    ASSERT_EQ(marks.size(), 4u);
    const QList<QString> codes { "AbleToReadWord", "AbleToReadPic", "FailToReadWord", "FailToReadPic" };
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(LearningRecord::codeText(marks[i].code), codes[qsizetype(i)]);
        EXPECT_GE(marks[i].when.date(), today); // today, or tomorrow when run across midnight
    }

    // tumbalo-words history: oldest first, with the words.
    QProcess tool;
    tool.start(QStringLiteral(TUMBALO_WORDS_TOOL), { QStringLiteral("history"), name });
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.takeLast().isEmpty());
    const QStringList expected { "cat\tAbleToReadWord", "cat\tAbleToReadPic", "dog\tFailToReadWord",
        "dog\tFailToReadPic" };
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 4) << lines[i].toStdString();
        EXPECT_EQ(fields[0], QString::fromLatin1(LearningRecord::timeText(marks[size_t(i)].when)));
        EXPECT_EQ(fields[2] + '\t' + fields[3], expected[i]);
    }

    // The editor's progress page.
    EditorWindow* editor = m_window->editor();
    editor->show();
    auto* page = editor->findChild<ProgressPage*>("progressPage");
    ASSERT_TRUE(page);
    editor->findChild<QTabWidget*>("sideTabs")->setCurrentWidget(page);
    QCoreApplication::processEvents();
    const std::vector<ProgressRow>& rows = page->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].word, "cat");
    EXPECT_EQ(rows[0].counts.wordRead, 1);
    EXPECT_EQ(rows[0].counts.picRead, 1);
    EXPECT_EQ(rows[1].word, "dog");
    EXPECT_EQ(rows[1].counts.wordFailed, 1);
    EXPECT_EQ(rows[1].counts.picFailed, 1);
    EXPECT_EQ(rows[2].counts.total(), 0);
    const DayMarks last = page->chartData().back();
    EXPECT_EQ(last.read + last.failed + page->chartData().rbegin()[1].read + page->chartData().rbegin()[1].failed, 4);
    editor->hide();
}

} // namespace
