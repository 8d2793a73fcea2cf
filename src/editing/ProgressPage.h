// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LearningRecord.h"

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
class WordList;
class WordView;

// One line of the progress table: an entry of the list, or an entry that was removed from it
// and left its marks in the learning record.
struct ProgressRow
{
    qint32 rowId = 0;
    QString word;
    QString category;
    bool removed = false;
    MarkCounts counts;
};

// The progress table's model: per entry the read and failed marks for the word and for the
// picture, and the date of the latest mark. Sorting goes by Qt::UserRole (numbers as numbers,
// the date as its instant, words as text).
class ProgressModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        colWord,
        colCategory,
        colWordRead,
        colWordFailed,
        colPicRead,
        colPicFailed,
        colLastMark,
        ColumnCount
    };

    explicit ProgressModel(QObject* parent = nullptr);

    void setRows(std::vector<ProgressRow> rows);
    const std::vector<ProgressRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The column's caption on one line.
    static QString captionOf(int section);
    // caption broken once, near its middle.
    static QString onTwoLines(const QString& caption);

private:
    std::vector<ProgressRow> m_rows;
};

// The editor's progress page, beside the grid: what the learning record says of the list.
// A choice of category (every entry, or the entries of one category), the progress table of
// those entries (removed entries with marks shown as removed, under every entry only), and a
// chart of their marks per day over the last four weeks, read against failed.
//
// The page reads the collection behind the word view; it owns its widgets and models (Qt
// children) and nothing else. It catches up with the list whenever it is shown, and while
// shown whenever the view's rows change (an opening, an entry added or removed).
class ProgressPage final : public QWidget
{
    Q_OBJECT

public:
    // The chart's span, in days, today included.
    static constexpr int ChartDays = 28;

    explicit ProgressPage(QWidget* parent = nullptr);
    ~ProgressPage() override;

    // The view whose collection the page shows; nullptr shows nothing.
    void setWordView(WordView* view);
    // The chart ends with this day; a null date (the default) means today.
    void setToday(QDate day);
    // Reads the list and the record anew.
    void refresh();

    // What the table and the chart show, as of the last refresh().
    const std::vector<ProgressRow>& rows() const { return m_model->rows(); }
    const std::vector<DayMarks>& chartData() const { return m_days; }
    // The category chosen, empty for every entry.
    QString category() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The narrowest the table may be with the counts and the date whole.
    int narrowestTableWidth() const;
    void scheduleRefresh();
    WordList* wordList() const;
    void fillCategories(const QStringList& categories);
    void fillChart();

    QPointer<WordView> m_view;
    QDate m_today;
    std::vector<DayMarks> m_days;

    QComboBox* m_categoryBox; // Qt child
    ProgressModel* m_model; // Qt child
    QSortFilterProxyModel* m_sorted; // Qt child
    QTableView* m_progressTable; // Qt child
    QChart* m_chart; // owned by the chart view
    QChartView* m_progressChart; // Qt child
    QLineSeries* m_readSeries; // owned by the chart
    QLineSeries* m_failedSeries; // owned by the chart
    QDateTimeAxis* m_dayAxis; // owned by the chart
    QValueAxis* m_countAxis; // owned by the chart
    QTimer* m_refreshTimer; // Qt child
};
