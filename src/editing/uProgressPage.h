// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "uLearningRecord.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLineSeries;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class QValueAxis;
class TWordData;
class TWordView;

// One line of the progress table: an entry of the list, or an entry that was removed from it
// and left its marks in the learning record.
struct TProgressRow
{
    qint32 RowID = 0;
    QString Word;
    QString Category;
    bool Removed = false;
    TMarkCounts Counts;
};

// The progress table's model: per entry the read and failed marks for the word and for the
// picture, and the date of the latest mark. Sorting goes by Qt::UserRole (numbers as numbers,
// the date as its instant, words as text).
class TProgressModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn {
        colWord,
        colCategory,
        colWordRead,
        colWordFailed,
        colPicRead,
        colPicFailed,
        colLastMark,
        ColumnCount
    };

    explicit TProgressModel(QObject* Parent = nullptr);

    void SetRows(std::vector<TProgressRow> Rows);
    const std::vector<TProgressRow>& Rows() const { return FRows; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    // The column's caption on one line.
    static QString CaptionOf(int Section);
    // Caption broken once, near its middle.
    static QString OnTwoLines(const QString& Caption);

private:
    std::vector<TProgressRow> FRows;
};

// The editor's progress page, beside the grid: what the learning record says of the list.
// A choice of category (every entry, or the entries of one category), the progress table of
// those entries (removed entries with marks shown as removed, under every entry only), and a
// chart of their marks per day over the last four weeks, read against failed.
//
// The page reads the collection behind the word view; it owns its widgets and models (Qt
// children) and nothing else. It catches up with the list whenever it is shown, and while
// shown whenever the view's rows change (an opening, an entry added or removed).
class TProgressPage final : public QWidget
{
    Q_OBJECT

public:
    // The chart's span, in days, today included.
    static constexpr int ChartDays = 28;

    explicit TProgressPage(QWidget* Parent = nullptr);
    ~TProgressPage() override;

    // The view whose collection the page shows; nullptr shows nothing.
    void SetWordView(TWordView* View);
    // The chart ends with this day; a null date (the default) means today.
    void SetToday(QDate Day);
    // Reads the list and the record anew.
    void Refresh();

    // What the table and the chart show, as of the last Refresh.
    const std::vector<TProgressRow>& Rows() const { return FModel->Rows(); }
    const std::vector<TDayMarks>& ChartData() const { return FDays; }
    // The category chosen, empty for every entry.
    QString Category() const;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    // The narrowest the table may be with the counts and the date whole.
    int NarrowestTableWidth() const;
    void ScheduleRefresh();
    TWordData* Data() const;
    void FillCategories(const QStringList& Categories);
    void FillChart();

    QPointer<TWordView> FView;
    QDate FToday;
    std::vector<TDayMarks> FDays;

    QComboBox* cbCategory; // Qt child
    TProgressModel* FModel; // Qt child
    QSortFilterProxyModel* FSorted; // Qt child
    QTableView* ProgressTable; // Qt child
    QChart* FChart; // owned by the chart view
    QChartView* ProgressChart; // Qt child
    QLineSeries* FReadSeries; // owned by the chart
    QLineSeries* FFailedSeries; // owned by the chart
    QDateTimeAxis* FDayAxis; // owned by the chart
    QValueAxis* FCountAxis; // owned by the chart
    QTimer* FRefreshTimer; // Qt child
};
