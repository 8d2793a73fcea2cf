// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressPage.h"

#include "WordList.h"
#include "WordView.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPalette>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cstdlib>

namespace {

// The colours of the two kinds of marks, in the chart and nowhere else.
const QColor ReadColor(0x2E, 0x9E, 0x44);
const QColor FailedColor(0xD6, 0x3B, 0x2F);

} // namespace

// --- The table's model -----------------------------------------------------------------------

ProgressModel::ProgressModel(QObject* parent)
    : QAbstractTableModel(parent)
{ }

// A full reset makes the proxy and the table rebuild from scratch, which suits refresh() replacing
// every row at once.
void ProgressModel::setRows(std::vector<ProgressRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ProgressModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProgressModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProgressModel::data(const QModelIndex& index, int role) const
{
    // An index past the last row gives an empty variant, so the view shows nothing for it.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ProgressRow& row = m_rows[size_t(index.row())];
    // Qt::UserRole is the sort role set on the proxy. It gives the same values as display, except
    // that a removed entry sorts by its empty word instead of the placeholder text, and the date
    // sorts by milliseconds, with "never marked" as 0, so those rows come first in ascending
    // order.
    const bool sorting = role == Qt::UserRole;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::UserRole:
        switch (index.column()) {
        case colWord:
            if (row.removed && !sorting)
                return tr("（已删除的词条 %1）").arg(row.rowId);
            return row.word;
        case colCategory:
            return row.category;
        case colWordRead:
            return row.counts.wordRead;
        case colWordFailed:
            return row.counts.wordFailed;
        case colPicRead:
            return row.counts.picRead;
        case colPicFailed:
            return row.counts.picFailed;
        case colLastMark:
            if (sorting)
                return row.counts.last.isValid() ? row.counts.last.toMSecsSinceEpoch() : qint64(0);
            // Only the date part of the latest mark is shown, in ISO form.
            return row.counts.last.isValid() ? row.counts.last.date().toString(Qt::ISODate) : tr("从未");
        }
        break;
    case Qt::TextAlignmentRole:
        // Only the four count columns are right aligned; the word, the category and the date keep
        // the default alignment.
        if (index.column() >= colWordRead && index.column() <= colPicFailed)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        // Removed entries are drawn in the palette's disabled text colour and, below, in italics.
        if (row.removed)
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        break;
    case Qt::FontRole:
        if (row.removed) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        break;
    }
    return {};
}

QVariant ProgressModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The narrow columns of counts and the date show their captions on two lines.
    const QString caption = captionOf(section);
    // colWordRead and every column after it, since the enum lists the counts and then the date
    // last.
    return section >= colWordRead ? onTwoLines(caption) : caption;
}

QString ProgressModel::onTwoLines(const QString& caption)
{
    // At the blank nearest the middle; a caption without blanks (Chinese) between the middle
    // characters.
    const int middle = int(caption.size()) / 2;
    // On a tie between two blanks the strict < keeps the earlier one; e.g. "Last mark" has size 9
    // and middle 4, and its only blank at 4 gives "Last\nmark".
    int breakAt = -1;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char(' ') && (breakAt < 0 || std::abs(i - middle) < std::abs(breakAt - middle)))
            breakAt = i;
    }
    if (breakAt >= 0)
        return caption.left(breakAt) + QLatin1Char('\n') + caption.mid(breakAt + 1);
    // A caption with no blank is split at the middle: "读字失败" (size 4, middle 2) becomes two lines
    // of two characters, while the three-character "能读字" stays on one line.
    if (caption.size() < 4)
        return caption;
    return caption.left(middle) + QLatin1Char('\n') + caption.mid(middle);
}

QString ProgressModel::captionOf(int section)
{
    switch (section) {
    case colWord:
        return tr("字词");
    case colCategory:
        return tr("类目");
    case colWordRead:
        return tr("能读字");
    case colWordFailed:
        return tr("读字失败");
    case colPicRead:
        return tr("能读图");
    case colPicFailed:
        return tr("读图失败");
    case colLastMark:
        return tr("最后标记");
    }
    // An unknown section gives an empty caption.
    return {};
}

// --- The page --------------------------------------------------------------------------------

ProgressPage::ProgressPage(QWidget* parent)
    : QWidget(parent)
    , m_categoryBox(new QComboBox(this))
    , m_model(new ProgressModel(this))
    , m_sorted(new QSortFilterProxyModel(this))
    , m_progressTable(new QTableView(this))
    , m_chart(new QChart)
    , m_progressChart(new QChartView(m_chart, this))
    , m_readSeries(new QLineSeries(m_chart))
    , m_failedSeries(new QLineSeries(m_chart))
    , m_dayAxis(new QDateTimeAxis(m_chart))
    , m_countAxis(new QValueAxis(m_chart))
    , m_refreshTimer(new QTimer(this))
{
    // Object names let these widgets and series be found with findChild.
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    m_progressTable->setObjectName(QStringLiteral("ProgressTable"));
    m_progressChart->setObjectName(QStringLiteral("ProgressChart"));
    m_readSeries->setObjectName(QStringLiteral("ReadSeries"));
    m_failedSeries->setObjectName(QStringLiteral("FailedSeries"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* categoryRow = new QHBoxLayout;
    auto* categoryLabel = new QLabel(tr("类目:"), this);
    categoryLabel->setBuddy(m_categoryBox);
    categoryRow->addWidget(categoryLabel);
    categoryRow->addWidget(m_categoryBox, 1);
    layout->addLayout(categoryRow);

    // The table shows the proxy, never the model directly; the sort role makes counts sort as
    // numbers and dates as instants.
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(Qt::UserRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_progressTable->setModel(m_sorted);
    m_progressTable->setSortingEnabled(true);
    // Sort column -1 keeps the source order: entries in list order, followed by removed entries by
    // RowID.
    m_progressTable->sortByColumn(-1, Qt::AscendingOrder); // the list's order until a header is clicked
    m_progressTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_progressTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_progressTable->setAlternatingRowColors(true);
    m_progressTable->verticalHeader()->hide();
    m_progressTable->verticalHeader()->setDefaultSectionSize(m_progressTable->fontMetrics().height() + 6);
    // The word and the category share what the counts and the date leave; those are shown
    // whole, and the table is never narrower than they need beside a few characters of word
    // and category, so the editor makes room for them at any size.
    QHeaderView* header = m_progressTable->horizontalHeader();
    // Every column first fits its contents, then the word and the category are switched to stretch
    // and share the rest.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ProgressModel::colWord, QHeaderView::Stretch);
    header->setSectionResizeMode(ProgressModel::colCategory, QHeaderView::Stretch);
    // The two-line captions do not make the editor taller than its form: the splitter below
    // gives the table its room.
    m_progressTable->setMinimumHeight(
        m_progressTable->verticalHeader()->defaultSectionSize() + 2 * m_progressTable->frameWidth());

    m_readSeries->setName(tr("能读"));
    m_failedSeries->setName(tr("失败"));
    for (QLineSeries* series : { m_readSeries, m_failedSeries }) {
        series->setPointsVisible(true);
        m_chart->addSeries(series);
    }
    m_readSeries->setColor(ReadColor);
    m_failedSeries->setColor(FailedColor);
    m_chart->setTitle(tr("最近四周每天的标记"));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_dayAxis->setFormat(QStringLiteral("MM-dd"));
    m_dayAxis->setTickCount(5);
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    m_countAxis->setMin(0);
    m_chart->addAxis(m_dayAxis, Qt::AlignBottom);
    m_chart->addAxis(m_countAxis, Qt::AlignLeft);
    // attachAxis needs both the series and the axis to be in the chart already, so this loop must
    // follow addSeries and addAxis.
    for (QLineSeries* series : { m_readSeries, m_failedSeries }) {
        series->attachAxis(m_dayAxis);
        series->attachAxis(m_countAxis);
    }
    m_progressChart->setRenderHint(QPainter::Antialiasing);
    m_progressChart->setMinimumHeight(220);

    auto* parts = new QSplitter(Qt::Vertical, this);
    // Neither the table nor the chart can be collapsed to nothing, and both take an equal share of
    // extra height.
    parts->setChildrenCollapsible(false);
    parts->addWidget(m_progressTable);
    parts->addWidget(m_progressChart);
    parts->setStretchFactor(0, 1);
    parts->setStretchFactor(1, 1);
    layout->addWidget(parts, 1);

    // A single-shot timer with zero delay merges the calls: several scheduleRefresh calls in one
    // pass of the event loop give one refresh, since start() restarts a running timer.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &ProgressPage::refresh);
    // A change of category only schedules a refresh; fillCategories blocks the box's signals, so
    // refilling the box does not cause another refresh.
    connect(m_categoryBox, &QComboBox::currentIndexChanged, this, &ProgressPage::scheduleRefresh);
}

ProgressPage::~ProgressPage() = default;

int ProgressPage::narrowestTableWidth() const
{
    const QHeaderView* header = m_progressTable->horizontalHeader();
    const QFontMetrics metrics = m_progressTable->fontMetrics();
    // Room per column: the focus frame's margin plus one on each side, plus one pixel when the
    // grid is drawn (showGrid converts to 0 or 1).
    const int margin
        = 2 * (m_progressTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_progressTable) + 1)
        + m_progressTable->showGrid();
    // Five digits of room for each count, or the header's own size hint if that is wider, as taken
    // in the loop below.
    const int count = metrics.horizontalAdvance(QStringLiteral("99999")) + margin;
    const int date = std::max(metrics.horizontalAdvance(QDate(2026, 12, 28).toString(Qt::ISODate)),
                         metrics.horizontalAdvance(tr("从未")))
        + margin;
    const int shortest = metrics.horizontalAdvance(QStringLiteral("MMMM")) + margin;
    // The word and the category each get four wide characters, or the header's minimum section
    // size if that is larger.
    int width = 2 * std::max(shortest, header->minimumSectionSize());
    for (int column = ProgressModel::colWordRead; column <= ProgressModel::colLastMark; ++column)
        width += std::max(header->sectionSizeHint(column), column == ProgressModel::colLastMark ? date : count);
    // The frame on both sides and the vertical scroll bar are added, so that a scroll bar does not
    // eat into the columns.
    return width + 2 * m_progressTable->frameWidth() + m_progressTable->verticalScrollBar()->sizeHint().width();
}

void ProgressPage::setWordView(WordView* view)
{
    // Every signal from the old view to this page is cut before the switch; m_view is a QPointer,
    // so a deleted view reads as null here.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view) {
        // Rows coming and going (an opening, an entry added or removed, a word or category
        // typed) change the table; what is hidden waits until it is shown.
        connect(m_view, &QAbstractItemModel::modelReset, this, &ProgressPage::scheduleRefresh);
        connect(m_view, &QAbstractItemModel::rowsInserted, this, &ProgressPage::scheduleRefresh);
        connect(m_view, &QAbstractItemModel::rowsRemoved, this, &ProgressPage::scheduleRefresh);
        connect(m_view, &QAbstractItemModel::dataChanged, this, &ProgressPage::scheduleRefresh);
    }
    // Even with a null view a refresh is scheduled, so the table and the category box are emptied.
    scheduleRefresh();
}

void ProgressPage::setToday(QDate day)
{
    m_today = day;
    scheduleRefresh();
}

QString ProgressPage::category() const
{
    // Index 0 is the "all" item, so only a real category gives text.
    return m_categoryBox->currentIndex() > 0 ? m_categoryBox->currentText() : QString();
}

void ProgressPage::showEvent(QShowEvent* event)
{
    // While the page is shown the editor is at least as wide as its counts and dates need;
    // the entry page beside it asks for no more than it did.
    m_progressTable->setMinimumWidth(narrowestTableWidth());
    QWidget::showEvent(event);
    // Marks given in play since the page was last seen.
    refresh();
}

void ProgressPage::hideEvent(QHideEvent* event)
{
    // The minimum width set in showEvent is dropped, so a hidden page does not hold the editor
    // wide.
    m_progressTable->setMinimumWidth(0);
    QWidget::hideEvent(event);
}

void ProgressPage::scheduleRefresh()
{
    // While the page is hidden, changes are dropped; showEvent calls refresh() directly to catch
    // up.
    if (isVisible())
        m_refreshTimer->start();
}

WordList* ProgressPage::wordList() const
{
    return m_view ? m_view->wordList() : nullptr;
}

void ProgressPage::refresh()
{
    // A pending timer is stopped, so a direct call is not followed by a second, redundant refresh.
    m_refreshTimer->stop();
    std::vector<ProgressRow> rows;
    QStringList categories;
    WordList* collection = wordList();
    // The record is read whenever there is a collection, active or not; an inactive collection
    // gives no rows but still a chart of its marks.
    const LearningRecord* record = collection ? &collection->record() : nullptr;
    if (collection && collection->isActive()) {
        // The entries in the list's order, then the removed ones that left marks, by RowID.
        const DataTable& table = collection->dataSet();
        const int rowIdField = table.fieldIndex(QStringLiteral("RowID"));
        const int wordField = table.fieldIndex(QStringLiteral("Word"));
        const int categoryField = table.fieldIndex(QStringLiteral("Category"));
        QSet<QString> seen;
        QSet<qint32> present;
        rows.reserve(size_t(table.recordCount()));
        for (int row = 0; row < table.recordCount(); ++row) {
            ProgressRow line;
            line.rowId = table.value(row, rowIdField).toInt();
            line.word = WordList::trimBlanks(table.value(row, wordField).toString());
            line.category = WordList::trimBlanks(table.value(row, categoryField).toString());
            // An entry without marks gets a default-constructed MarkCounts from the record's
            // counts.
            line.counts = record->counts().value(line.rowId);
            present.insert(line.rowId);
            // Categories are collected in order of first appearance, told apart exactly (case
            // matters), and sorted ignoring case afterwards.
            if (!line.category.isEmpty() && !seen.contains(line.category)) {
                seen.insert(line.category);
                categories << line.category;
            }
            rows.push_back(std::move(line));
        }
        std::vector<ProgressRow> removed;
        // Removed rows are RowIDs the record knows but the table lacks; they have an empty word
        // and category and removed set to true.
        for (auto it = record->counts().cbegin(); it != record->counts().cend(); ++it) {
            if (!present.contains(it.key()))
                removed.push_back({ it.key(), QString(), QString(), true, it.value() });
        }
        // Sorting by RowID keeps their order independent of the counts container's iteration
        // order.
        std::sort(removed.begin(), removed.end(),
            [](const ProgressRow& a, const ProgressRow& b) { return a.rowId < b.rowId; });
        rows.insert(rows.end(), removed.begin(), removed.end());
    }
    categories.sort(Qt::CaseInsensitive);
    // The box is refilled before category() is read below, so the chosen category is empty when
    // the old one is gone.
    fillCategories(categories);

    // One category: its entries only, and their marks only.
    const QString chosen = category();
    QSet<qint32> inCategory;
    if (!chosen.isEmpty()) {
        // With a category chosen, removed entries go (they have no category), and the remaining
        // RowIDs select the marks the chart counts.
        std::erase_if(rows, [&](const ProgressRow& row) { return row.removed || row.category != chosen; });
        for (const ProgressRow& row : rows)
            inCategory.insert(row.rowId);
    }
    m_model->setRows(std::move(rows));

    const QDate last = m_today.isValid() ? m_today : QDate::currentDate();
    // With ChartDays 28, first is last minus 27 days, so the span covers 28 days including last.
    const QDate first = last.addDays(-(ChartDays - 1));
    // An empty function counts every mark; with a category, only marks whose RowID is in
    // inCategory count.
    m_days = record ? LearningRecord::marksPerDay(
                 record->marks(), first, last,
                 chosen.isEmpty() ? std::function<bool(qint32)>()
                                  : [&inCategory](qint32 rowId) { return inCategory.contains(rowId); })
                    : std::vector<DayMarks>();
    fillChart();
}

void ProgressPage::fillCategories(const QStringList& categories)
{
    const QString chosen = category();
    // Signals are blocked so that clear, addItems and setCurrentIndex do not schedule another
    // refresh.
    const QSignalBlocker quiet(m_categoryBox);
    m_categoryBox->clear();
    m_categoryBox->addItem(tr("全部"));
    m_categoryBox->addItems(categories);
    // The choice stays while its category is there; otherwise every entry.
    const int index = chosen.isEmpty() ? 0 : int(categories.indexOf(chosen)) + 1;
    m_categoryBox->setCurrentIndex(std::max(0, index));
}

void ProgressPage::fillChart()
{
    QList<QPointF> read;
    QList<QPointF> failed;
    int most = 0;
    for (const DayMarks& day : m_days) {
        // x is each day's start in milliseconds since the epoch, the unit the QDateTimeAxis plots.
        const qreal x = qreal(day.day.startOfDay().toMSecsSinceEpoch());
        read.append(QPointF(x, day.read));
        failed.append(QPointF(x, day.failed));
        most = std::max({ most, day.read, day.failed });
    }
    m_readSeries->replace(read);
    m_failedSeries->replace(failed);
    // With no days the axis keeps its previous range.
    if (!m_days.empty())
        m_dayAxis->setRange(m_days.front().day.startOfDay(), m_days.back().day.startOfDay());
    // Whole numbers on the count axis: a top that the ticks divide evenly.
    const int top = std::max(4, (most + 3) / 4 * 4);
    m_countAxis->setRange(0, top);
    m_countAxis->setTickCount(5);
}
