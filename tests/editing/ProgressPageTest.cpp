// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's progress page and its filter "needs practice", on the learning record.

#include "ProgressPage.h"
#include "EditorFixture.h"
#include "LearningRecord.h"
#include "SettingsFile.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QTabWidget>
#include <QTableView>

using namespace editorfixtures;

namespace {

class ProgressPageTest : public EditorFixture
{
protected:
    ProgressPage* page() { return find<ProgressPage>("progressPage"); }
    QCheckBox* practiceBox() { return find<QCheckBox>("practiceFilterCheck"); }

    // Opens a list of cat (animal), dog (animal), sun (sky) and bird (sky, removed later), with
    // a record of marks over the days before 12 December 2026.
    void openListWithRecord()
    {
        const QString name = m_home.path() + "list.tlo";
        m_editor->openWordFile(name);
        m_cat = add("cat", false, false, "animal");
        m_dog = add("dog", false, false, "animal");
        m_sun = add("sun", false, false, "sky");
        m_bird = add("bird", false, false, "sky");
        WriteBytes(data().dataDir() + LearningRecord::FileName,
            line("2026-11-01T10:00:00+01:00", m_cat, "AbleToReadWord") // before the chart's four weeks
                + line("2026-12-01T10:00:00+01:00", m_cat, "FailToReadWord")
                + line("2026-12-01T10:05:00+01:00", m_cat, "AbleToReadPic")
                + line("2026-12-01T10:06:00+01:00", m_sun, "FailToReadPic")
                + line("2026-12-10T09:00:00+01:00", m_bird, "AbleToReadWord")
                + line("2026-12-12T08:00:00+01:00", m_cat, "AbleToReadWord")
                + line("2026-12-12T08:01:00+01:00", m_dog, "FailToReadWord")
                + line("2026-12-12T08:02:00+01:00", m_dog, "AbleToReadWord"));
        table().last();
        table().deleteRecord(); // bird: its marks stay
        ASSERT_TRUE(data().saveToFile(name));
        ASSERT_TRUE(m_editor->openWordFile(name));
        page()->setToday(QDate(2026, 12, 12));
        settle();
    }

    static QByteArray line(const char* time, qint32 rowId, const char* code)
    {
        return QByteArray(time) + '\t' + QByteArray::number(rowId) + '\t' + code + '\n';
    }

    void showPage()
    {
        find<QTabWidget>("sideTabs")->setCurrentWidget(page());
        settle();
    }

    qint32 m_cat = 0, m_dog = 0, m_sun = 0, m_bird = 0;
};

TEST_F(ProgressPageTest, TableCountsEachEntrysMarksAndShowsRemovedOnes)
{
    openListWithRecord();
    showPage();
    const std::vector<ProgressRow>& rows = page()->rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].word, "cat");
    EXPECT_EQ(rows[0].counts.wordRead, 2);
    EXPECT_EQ(rows[0].counts.wordFailed, 1);
    EXPECT_EQ(rows[0].counts.picRead, 1);
    EXPECT_EQ(rows[1].word, "dog");
    EXPECT_EQ(rows[1].counts.wordFailed, 1);
    EXPECT_EQ(rows[2].word, "sun");
    EXPECT_EQ(rows[2].counts.picFailed, 1);
    EXPECT_EQ(rows[3].rowId, m_bird);
    EXPECT_TRUE(rows[3].removed);
    EXPECT_EQ(rows[3].counts.wordRead, 1);

    // What the adult reads: the date of the latest mark, "never", the removed entry named so.
    QAbstractItemModel* model = find<QTableView>("ProgressTable")->model();
    const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, ProgressModel::colLastMark), "2026-12-12");
    EXPECT_EQ(cell(3, ProgressModel::colWord), QString::fromUtf8("（已删除的词条 %1）").arg(m_bird));
    add("moon");
    settle();
    ASSERT_EQ(page()->rows().size(), 5u); // the page follows a new entry while shown
    EXPECT_EQ(cell(3, ProgressModel::colWord), "moon");
    EXPECT_EQ(cell(3, ProgressModel::colLastMark), QString::fromUtf8("从未"));

    // Sorted by a count, most first.
    find<QTableView>("ProgressTable")->sortByColumn(ProgressModel::colWordRead, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, ProgressModel::colWord), "cat");
}

TEST_F(ProgressPageTest, ChartCountsReadAgainstFailedPerDayForTheListOrACategory)
{
    openListWithRecord();
    showPage();
    const std::vector<DayMarks>& days = page()->chartData();
    ASSERT_EQ(days.size(), size_t(ProgressPage::ChartDays));
    EXPECT_EQ(days.front().day, QDate(2026, 11, 15));
    EXPECT_EQ(days.back().day, QDate(2026, 12, 12));
    const auto on
        = [&](int day) { return page()->chartData()[size_t(QDate(2026, 11, 15).daysTo(QDate(2026, 12, day)))]; };
    EXPECT_EQ(on(1), (DayMarks { QDate(2026, 12, 1), 1, 2 }));
    EXPECT_EQ(on(10), (DayMarks { QDate(2026, 12, 10), 1, 0 })); // the removed entry's mark
    EXPECT_EQ(on(12), (DayMarks { QDate(2026, 12, 12), 2, 1 }));
    int total = 0;
    for (const DayMarks& day : days)
        total += day.read + day.failed;
    EXPECT_EQ(total, 7); // the mark of 1 November is older than four weeks

    // The series hold exactly those figures, one point per day.
    QChart* chart = find<QChartView>("ProgressChart")->chart();
    auto* read = chart->findChild<QLineSeries*>("ReadSeries");
    auto* failed = chart->findChild<QLineSeries*>("FailedSeries");
    ASSERT_TRUE(read && failed);
    ASSERT_EQ(read->count(), ProgressPage::ChartDays);
    ASSERT_EQ(failed->count(), ProgressPage::ChartDays);
    EXPECT_EQ(read->at(ProgressPage::ChartDays - 1).y(), 2);
    EXPECT_EQ(failed->at(ProgressPage::ChartDays - 1).y(), 1);
    EXPECT_EQ(read->at(ProgressPage::ChartDays - 1).x(), qreal(QDate(2026, 12, 12).startOfDay().toMSecsSinceEpoch()));

    // One category: its entries and their marks only; removed entries have none.
    QComboBox* categories = find<QComboBox>("categoryBox");
    EXPECT_EQ(categories->count(), 3); // every entry, animal, sky
    categories->setCurrentText("sky");
    settle();
    ASSERT_EQ(page()->rows().size(), 1u);
    EXPECT_EQ(page()->rows()[0].word, "sun");
    EXPECT_EQ(on(1), (DayMarks { QDate(2026, 12, 1), 0, 1 }));
    EXPECT_EQ(on(10), (DayMarks { QDate(2026, 12, 10), 0, 0 }));
    EXPECT_EQ(on(12), (DayMarks { QDate(2026, 12, 12), 0, 0 }));
    EXPECT_EQ(failed->at(QDate(2026, 11, 15).daysTo(QDate(2026, 12, 1))).y(), 1);
}

TEST_F(ProgressPageTest, NeedsPracticeDecidesWhatTheChildSeesAndTravelsWithTheList)
{
    openListWithRecord();
    add("moon"); // never marked
    settle();
    // cat: latest a read mark; dog: read after a failure; sun: latest a failure.
    practiceBox()->setChecked(true);
    settle();
    EXPECT_EQ(shownWords(), (QStringList { "sun", "moon" }));
    EXPECT_EQ(rowCountLabel(), "2");

    // Marks given in play count when the adult comes back to the editor.
    m_editor->hide();
    ASSERT_TRUE(table().locate("Word", "sun"));
    data().markPicRead();
    EXPECT_EQ(shownWords(), (QStringList { "sun", "moon" }));
    m_editor->show();
    settle();
    EXPECT_EQ(shownWords(), (QStringList { "moon" }));

    // Saved with the list, back with it.
    const QString name = data().fileName();
    ASSERT_TRUE(data().saveChanges());
    EXPECT_EQ(data().settings().file().readString("PracticeFilter"), "1");
    freeEditor();
    makeEditor();
    m_editor->show();
    ASSERT_TRUE(m_editor->openWordFile(name));
    settle();
    EXPECT_TRUE(practiceBox()->isChecked());
    EXPECT_EQ(shownWords(), (QStringList { "moon" }));

    // A new list starts with every entry shown.
    find<QAbstractButton>("newButton")->click();
    settle();
    EXPECT_FALSE(practiceBox()->isChecked());
    EXPECT_FALSE(view()->practiceFilter());
}

// The counts and the date of every entry show whole, without scrolling sideways, at the
// editor's default size and after it was made larger and smaller again.
TEST_F(ProgressPageTest, TheColumnsFitAtTheDefaultSizeAndAfterAResize)
{
    openListWithRecord();
    showPage();
    auto* table = page()->findChild<QTableView*>("ProgressTable");
    ASSERT_NE(table, nullptr);
    const QSize designSize = m_editor->size();
    const auto expectFits = [&](const char* when) {
        settle();
        const QHeaderView* header = table->horizontalHeader();
        EXPECT_LE(header->length(), table->viewport()->width()) << when;
        for (int column = ProgressModel::colWordRead; column <= ProgressModel::colLastMark; ++column) {
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << when << " column " << column;
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const QModelIndex cell = table->model()->index(row, column);
                EXPECT_GE(
                    table->visualRect(cell).width(), table->fontMetrics().horizontalAdvance(cell.data().toString()) + 4)
                    << when << " row " << row << " column " << column;
            }
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), table->viewport()->width())
                << when << " column " << column;
        }
    };
    expectFits("at the default size");
    m_editor->resize(designSize + QSize(400, 100));
    expectFits("larger");
    m_editor->resize(designSize);
    expectFits("back at the default size");
    m_editor->resize(200, 300); // smaller than the editor can be
    expectFits("as small as it gets");
}

} // namespace
