// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's progress page and its filter "needs practice", on the learning record.

#include "EditorFixture.h"
#include "uINIFileForEXE.h"
#include "uLearningRecord.h"
#include "uProgressPage.h"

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
    TProgressPage* Page() { return Find<TProgressPage>("ProgressPage"); }
    QCheckBox* PracticeBox() { return Find<QCheckBox>("cbPracticeFilter"); }

    // Opens a list of cat (animal), dog (animal), sun (sky) and bird (sky, removed later), with
    // a record of marks over the days before 12 December 2026.
    void OpenListWithRecord()
    {
        const QString Name = Home.Path() + "list.tlo";
        Editor->OpenWordFile(Name);
        Cat = Add("cat", false, false, "animal");
        Dog = Add("dog", false, false, "animal");
        Sun = Add("sun", false, false, "sky");
        Bird = Add("bird", false, false, "sky");
        WriteBytes(Data().DataDir() + TLearningRecord::FileName,
            Line("2026-11-01T10:00:00+01:00", Cat, "AbleToReadWord") // before the chart's four weeks
                + Line("2026-12-01T10:00:00+01:00", Cat, "FailToReadWord")
                + Line("2026-12-01T10:05:00+01:00", Cat, "AbleToReadPic")
                + Line("2026-12-01T10:06:00+01:00", Sun, "FailToReadPic")
                + Line("2026-12-10T09:00:00+01:00", Bird, "AbleToReadWord")
                + Line("2026-12-12T08:00:00+01:00", Cat, "AbleToReadWord")
                + Line("2026-12-12T08:01:00+01:00", Dog, "FailToReadWord")
                + Line("2026-12-12T08:02:00+01:00", Dog, "AbleToReadWord"));
        Table().Last();
        Table().Delete(); // bird: its marks stay
        ASSERT_TRUE(Data().SaveToFile(Name));
        ASSERT_TRUE(Editor->OpenWordFile(Name));
        Page()->SetToday(QDate(2026, 12, 12));
        Settle();
    }

    static QByteArray Line(const char* Time, qint32 RowID, const char* Code)
    {
        return QByteArray(Time) + '\t' + QByteArray::number(RowID) + '\t' + Code + '\n';
    }

    void ShowPage()
    {
        Find<QTabWidget>("SideTabs")->setCurrentWidget(Page());
        Settle();
    }

    qint32 Cat = 0, Dog = 0, Sun = 0, Bird = 0;
};

TEST_F(ProgressPageTest, TableCountsEachEntrysMarksAndShowsRemovedOnes)
{
    OpenListWithRecord();
    ShowPage();
    const std::vector<TProgressRow>& Rows = Page()->Rows();
    ASSERT_EQ(Rows.size(), 4u);
    EXPECT_EQ(Rows[0].Word, "cat");
    EXPECT_EQ(Rows[0].Counts.WordRead, 2);
    EXPECT_EQ(Rows[0].Counts.WordFailed, 1);
    EXPECT_EQ(Rows[0].Counts.PicRead, 1);
    EXPECT_EQ(Rows[1].Word, "dog");
    EXPECT_EQ(Rows[1].Counts.WordFailed, 1);
    EXPECT_EQ(Rows[2].Word, "sun");
    EXPECT_EQ(Rows[2].Counts.PicFailed, 1);
    EXPECT_EQ(Rows[3].RowID, Bird);
    EXPECT_TRUE(Rows[3].Removed);
    EXPECT_EQ(Rows[3].Counts.WordRead, 1);

    // What the adult reads: the date of the latest mark, "never", the removed entry named so.
    QAbstractItemModel* Model = Find<QTableView>("ProgressTable")->model();
    const auto Cell = [&](int Row, int Column) { return Model->index(Row, Column).data().toString(); };
    EXPECT_EQ(Cell(0, TProgressModel::colLastMark), "2026-12-12");
    EXPECT_EQ(Cell(3, TProgressModel::colWord), QString::fromUtf8("（已删除的词条 %1）").arg(Bird));
    Add("moon");
    Settle();
    ASSERT_EQ(Page()->Rows().size(), 5u); // the page follows a new entry while shown
    EXPECT_EQ(Cell(3, TProgressModel::colWord), "moon");
    EXPECT_EQ(Cell(3, TProgressModel::colLastMark), QString::fromUtf8("从未"));

    // Sorted by a count, most first.
    Find<QTableView>("ProgressTable")->sortByColumn(TProgressModel::colWordRead, Qt::DescendingOrder);
    EXPECT_EQ(Cell(0, TProgressModel::colWord), "cat");
}

TEST_F(ProgressPageTest, ChartCountsReadAgainstFailedPerDayForTheListOrACategory)
{
    OpenListWithRecord();
    ShowPage();
    const std::vector<TDayMarks>& Days = Page()->ChartData();
    ASSERT_EQ(Days.size(), size_t(TProgressPage::ChartDays));
    EXPECT_EQ(Days.front().Day, QDate(2026, 11, 15));
    EXPECT_EQ(Days.back().Day, QDate(2026, 12, 12));
    const auto On
        = [&](int Day) { return Page()->ChartData()[size_t(QDate(2026, 11, 15).daysTo(QDate(2026, 12, Day)))]; };
    EXPECT_EQ(On(1), (TDayMarks { QDate(2026, 12, 1), 1, 2 }));
    EXPECT_EQ(On(10), (TDayMarks { QDate(2026, 12, 10), 1, 0 })); // the removed entry's mark
    EXPECT_EQ(On(12), (TDayMarks { QDate(2026, 12, 12), 2, 1 }));
    int Total = 0;
    for (const TDayMarks& Day : Days)
        Total += Day.Read + Day.Failed;
    EXPECT_EQ(Total, 7); // the mark of 1 November is older than four weeks

    // The series hold exactly those figures, one point per day.
    QChart* Chart = Find<QChartView>("ProgressChart")->chart();
    auto* Read = Chart->findChild<QLineSeries*>("ReadSeries");
    auto* Failed = Chart->findChild<QLineSeries*>("FailedSeries");
    ASSERT_TRUE(Read && Failed);
    ASSERT_EQ(Read->count(), TProgressPage::ChartDays);
    ASSERT_EQ(Failed->count(), TProgressPage::ChartDays);
    EXPECT_EQ(Read->at(TProgressPage::ChartDays - 1).y(), 2);
    EXPECT_EQ(Failed->at(TProgressPage::ChartDays - 1).y(), 1);
    EXPECT_EQ(Read->at(TProgressPage::ChartDays - 1).x(), qreal(QDate(2026, 12, 12).startOfDay().toMSecsSinceEpoch()));

    // One category: its entries and their marks only; removed entries have none.
    QComboBox* Categories = Find<QComboBox>("cbCategory");
    EXPECT_EQ(Categories->count(), 3); // every entry, animal, sky
    Categories->setCurrentText("sky");
    Settle();
    ASSERT_EQ(Page()->Rows().size(), 1u);
    EXPECT_EQ(Page()->Rows()[0].Word, "sun");
    EXPECT_EQ(On(1), (TDayMarks { QDate(2026, 12, 1), 0, 1 }));
    EXPECT_EQ(On(10), (TDayMarks { QDate(2026, 12, 10), 0, 0 }));
    EXPECT_EQ(On(12), (TDayMarks { QDate(2026, 12, 12), 0, 0 }));
    EXPECT_EQ(Failed->at(QDate(2026, 11, 15).daysTo(QDate(2026, 12, 1))).y(), 1);
}

TEST_F(ProgressPageTest, NeedsPracticeDecidesWhatTheChildSeesAndTravelsWithTheList)
{
    OpenListWithRecord();
    Add("moon"); // never marked
    Settle();
    // cat: latest a read mark; dog: read after a failure; sun: latest a failure.
    PracticeBox()->setChecked(true);
    Settle();
    EXPECT_EQ(ShownWords(), (QStringList { "sun", "moon" }));
    EXPECT_EQ(RowCountLabel(), "2");

    // Marks given in play count when the adult comes back to the editor.
    Editor->hide();
    ASSERT_TRUE(Table().Locate("Word", "sun"));
    Data().MarkPicRead();
    EXPECT_EQ(ShownWords(), (QStringList { "sun", "moon" }));
    Editor->show();
    Settle();
    EXPECT_EQ(ShownWords(), (QStringList { "moon" }));

    // Saved with the list, back with it.
    const QString Name = Data().FileName();
    ASSERT_TRUE(Data().SaveIfModified(false));
    EXPECT_EQ(TIniFileForEXE::ReadString("PracticeFilter"), "1");
    FreeEditor();
    MakeEditor();
    Editor->show();
    ASSERT_TRUE(Editor->OpenWordFile(Name));
    Settle();
    EXPECT_TRUE(PracticeBox()->isChecked());
    EXPECT_EQ(ShownWords(), (QStringList { "moon" }));

    // A new list starts with every entry shown.
    Find<QAbstractButton>("btnNew")->click();
    Settle();
    EXPECT_FALSE(PracticeBox()->isChecked());
    EXPECT_FALSE(View()->PracticeFilter());
}

// The counts and the date of every entry show whole, without scrolling sideways, at the
// editor's default size and after it was made larger and smaller again.
TEST_F(ProgressPageTest, TheColumnsFitAtTheDefaultSizeAndAfterAResize)
{
    OpenListWithRecord();
    ShowPage();
    auto* Table = Page()->findChild<QTableView*>("ProgressTable");
    ASSERT_NE(Table, nullptr);
    const QSize Default = Editor->size();
    const auto ExpectFits = [&](const char* When) {
        Settle();
        const QHeaderView* Header = Table->horizontalHeader();
        EXPECT_LE(Header->length(), Table->viewport()->width()) << When;
        for (int Column = TProgressModel::colWordRead; Column <= TProgressModel::colLastMark; ++Column) {
            EXPECT_GE(Header->sectionSize(Column), Header->sectionSizeHint(Column)) << When << " column " << Column;
            for (int Row = 0; Row < Table->model()->rowCount(); ++Row) {
                const QModelIndex Cell = Table->model()->index(Row, Column);
                EXPECT_GE(
                    Table->visualRect(Cell).width(), Table->fontMetrics().horizontalAdvance(Cell.data().toString()) + 4)
                    << When << " row " << Row << " column " << Column;
            }
            EXPECT_LE(Header->sectionViewportPosition(Column) + Header->sectionSize(Column), Table->viewport()->width())
                << When << " column " << Column;
        }
    };
    ExpectFits("at the default size");
    Editor->resize(Default + QSize(400, 100));
    ExpectFits("larger");
    Editor->resize(Default);
    ExpectFits("back at the default size");
    Editor->resize(200, 300); // smaller than the editor can be
    ExpectFits("as small as it gets");
}

} // namespace
