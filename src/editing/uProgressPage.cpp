// SPDX-License-Identifier: GPL-3.0-or-later
#include "uProgressPage.h"

#include "uWordData.h"
#include "uWordView.h"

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

TProgressModel::TProgressModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{ }

// Takes the rows by value and moves them in. The reset brackets make the sort proxy and the table
// drop every index and read the rows anew, so they never see a half-replaced vector.
void TProgressModel::SetRows(std::vector<TProgressRow> Rows)
{
    beginResetModel();
    FRows = std::move(Rows);
    endResetModel();
}

int TProgressModel::rowCount(const QModelIndex& Parent) const
{
    // A flat table: only the invisible root has children, so asking for the rows under an item
    // gives zero.
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TProgressModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TProgressModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= int(FRows.size()))
        return {};
    const TProgressRow& Row = FRows[size_t(Index.row())];
    // Qt::UserRole is what the sort proxy reads. It goes through the same switch as DisplayRole,
    // but a removed entry gives its empty word and the last-mark column gives milliseconds since
    // the epoch. "Never" is 0, so it sorts before every date, and dates sort by instant rather
    // than as text.
    const bool Sorting = Role == Qt::UserRole;
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::UserRole:
        switch (Index.column()) {
        case colWord:
            // A removed entry has no word, so the display names it by its RowID; for sorting it
            // keeps the empty word, which groups removed entries together.
            if (Row.Removed && !Sorting)
                return tr("（已删除的词条 %1）").arg(Row.RowID);
            return Row.Word;
        case colCategory:
            return Row.Category;
        case colWordRead:
            return Row.Counts.WordRead;
        case colWordFailed:
            return Row.Counts.WordFailed;
        case colPicRead:
            return Row.Counts.PicRead;
        case colPicFailed:
            return Row.Counts.PicFailed;
        case colLastMark:
            if (Sorting)
                return Row.Counts.Last.isValid() ? Row.Counts.Last.toMSecsSinceEpoch() : qint64(0);
            // Only the date part is shown, in ISO form (yyyy-MM-dd); an entry with no marks shows
            // the "never" caption instead.
            return Row.Counts.Last.isValid() ? Row.Counts.Last.date().toString(Qt::ISODate) : tr("从未");
        }
        break;
    case Qt::TextAlignmentRole:
        // The range test relies on the four count columns being contiguous in the enum, from
        // colWordRead to colPicFailed; only they are right-aligned.
        if (Index.column() >= colWordRead && Index.column() <= colPicFailed)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        // Removed entries are drawn in the palette's disabled text colour here and in italics
        // below; present entries use the view's defaults.
        if (Row.Removed)
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        break;
    case Qt::FontRole:
        if (Row.Removed) {
            QFont Italic;
            Italic.setItalic(true);
            return Italic;
        }
        break;
    }
    // Any other role, or a column outside the enum, gives an empty QVariant, which the view treats
    // as "use the default".
    return {};
}

QVariant TProgressModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // Vertical headers and roles other than display fall back to the base class.
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    // The narrow columns of counts and the date show their captions on two lines.
    const QString Caption = CaptionOf(Section);
    // Sections from colWordRead on (the four counts and the last mark) break onto two lines; the
    // word and category captions stay on one.
    return Section >= colWordRead ? OnTwoLines(Caption) : Caption;
}

QString TProgressModel::OnTwoLines(const QString& Caption)
{
    // At the blank nearest the middle; a caption without blanks (Chinese) between the middle
    // characters.
    const int Middle = int(Caption.size()) / 2;
    // Break holds the index of the chosen blank, or -1 until one is found. Only a strictly nearer
    // blank replaces it, so of two blanks equally far from the middle the first wins. Example:
    // "Word read" has 9 characters, Middle 4, and its blank at 4, giving "Word" and "read".
    int Break = -1;
    for (int I = 0; I < Caption.size(); ++I) {
        if (Caption.at(I) == QLatin1Char(' ') && (Break < 0 || std::abs(I - Middle) < std::abs(Break - Middle)))
            Break = I;
    }
    if (Break >= 0)
        return Caption.left(Break) + QLatin1Char('\n') + Caption.mid(Break + 1);
    // Without a blank, a caption under four characters stays whole. For instance, the
    // three-character source caption of colWordRead is unchanged, while the four-character one of
    // colWordFailed splits two and two.
    if (Caption.size() < 4)
        return Caption;
    // For an odd size, left(Middle) takes the shorter half: five characters split as 2 then 3.
    return Caption.left(Middle) + QLatin1Char('\n') + Caption.mid(Middle);
}

QString TProgressModel::CaptionOf(int Section)
{
    switch (Section) {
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
    // A section outside the enum gets an empty caption.
    return {};
}

// --- The page --------------------------------------------------------------------------------

TProgressPage::TProgressPage(QWidget* Parent)
    : QWidget(Parent)
    , cbCategory(new QComboBox(this))
    , FModel(new TProgressModel(this))
    , FSorted(new QSortFilterProxyModel(this))
    , ProgressTable(new QTableView(this))
    , FChart(new QChart)
    , ProgressChart(new QChartView(FChart, this))
    , FReadSeries(new QLineSeries(FChart))
    , FFailedSeries(new QLineSeries(FChart))
    , FDayAxis(new QDateTimeAxis(FChart))
    , FCountAxis(new QValueAxis(FChart))
    , FRefreshTimer(new QTimer(this))
{
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    ProgressTable->setObjectName(QStringLiteral("ProgressTable"));
    ProgressChart->setObjectName(QStringLiteral("ProgressChart"));
    FReadSeries->setObjectName(QStringLiteral("ReadSeries"));
    FFailedSeries->setObjectName(QStringLiteral("FailedSeries"));

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* CategoryRow = new QHBoxLayout;
    auto* CategoryLabel = new QLabel(tr("类目:"), this);
    CategoryLabel->setBuddy(cbCategory);
    CategoryRow->addWidget(CategoryLabel);
    CategoryRow->addWidget(cbCategory, 1);
    Layout->addLayout(CategoryRow);

    // The table shows the proxy, not FModel itself. Sorting by UserRole makes counts compare as
    // numbers and the date as an instant; text compares without regard to case.
    FSorted->setSourceModel(FModel);
    FSorted->setSortRole(Qt::UserRole);
    FSorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    ProgressTable->setModel(FSorted);
    ProgressTable->setSortingEnabled(true);
    // Column -1 leaves the proxy unsorted, so rows keep FModel's order: the list's entries, then
    // the removed ones by RowID.
    ProgressTable->sortByColumn(-1, Qt::AscendingOrder); // the list's order until a header is clicked
    ProgressTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProgressTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProgressTable->setAlternatingRowColors(true);
    ProgressTable->verticalHeader()->hide();
    // Each row is the font's height plus 6 pixels of padding.
    ProgressTable->verticalHeader()->setDefaultSectionSize(ProgressTable->fontMetrics().height() + 6);
    // The word and the category share what the counts and the date leave; those are shown
    // whole, and the table is never narrower than they need beside a few characters of word
    // and category, so the editor makes room for them at any size.
    QHeaderView* Header = ProgressTable->horizontalHeader();
    // Every column is first sized to its contents; the two text columns are then switched to
    // Stretch, overriding that for them alone.
    Header->setSectionResizeMode(QHeaderView::ResizeToContents);
    Header->setSectionResizeMode(TProgressModel::colWord, QHeaderView::Stretch);
    Header->setSectionResizeMode(TProgressModel::colCategory, QHeaderView::Stretch);
    // The two-line captions do not make the editor taller than its form: the splitter below
    // gives the table its room.
    ProgressTable->setMinimumHeight(
        ProgressTable->verticalHeader()->defaultSectionSize() + 2 * ProgressTable->frameWidth());

    FReadSeries->setName(tr("能读"));
    FFailedSeries->setName(tr("失败"));
    // Points are drawn so that single days stand out even where a line is flat.
    for (QLineSeries* Series : { FReadSeries, FFailedSeries }) {
        Series->setPointsVisible(true);
        FChart->addSeries(Series);
    }
    FReadSeries->setColor(ReadColor);
    FFailedSeries->setColor(FailedColor);
    FChart->setTitle(tr("最近四周每天的标记"));
    FChart->legend()->setAlignment(Qt::AlignBottom);
    FChart->setMargins(QMargins(2, 2, 2, 2));
    // Days are labelled month-day, with five ticks across the 28-day span.
    FDayAxis->setFormat(QStringLiteral("MM-dd"));
    FDayAxis->setTickCount(5);
    FCountAxis->setLabelFormat(QStringLiteral("%d"));
    // The count axis starts at zero; FillChart sets its top on every refresh.
    FCountAxis->setMin(0);
    // An axis must be added to the chart before a series can attach to it. Attaching each series
    // to both axes maps its points to days and counts.
    FChart->addAxis(FDayAxis, Qt::AlignBottom);
    FChart->addAxis(FCountAxis, Qt::AlignLeft);
    for (QLineSeries* Series : { FReadSeries, FFailedSeries }) {
        Series->attachAxis(FDayAxis);
        Series->attachAxis(FCountAxis);
    }
    ProgressChart->setRenderHint(QPainter::Antialiasing);
    // The chart keeps at least 220 pixels, and the splitter shares any extra height equally
    // between table and chart.
    ProgressChart->setMinimumHeight(220);

    auto* Parts = new QSplitter(Qt::Vertical, this);
    // Neither part can be dragged down to nothing.
    Parts->setChildrenCollapsible(false);
    Parts->addWidget(ProgressTable);
    Parts->addWidget(ProgressChart);
    Parts->setStretchFactor(0, 1);
    Parts->setStretchFactor(1, 1);
    Layout->addWidget(Parts, 1);

    // A single-shot timer with zero interval gathers bursts of ScheduleRefresh calls, such as
    // several dataChanged signals in one pass of the event loop. They become one Refresh once
    // control returns to the event loop.
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(0);
    connect(FRefreshTimer, &QTimer::timeout, this, &TProgressPage::Refresh);
    // A new category choice goes through the timer too. FillCategories blocks the combo box's
    // signals while it rebuilds the items, so its own rebuild schedules nothing.
    connect(cbCategory, &QComboBox::currentIndexChanged, this, &TProgressPage::ScheduleRefresh);
}

TProgressPage::~TProgressPage() = default;

int TProgressPage::NarrowestTableWidth() const
{
    const QHeaderView* Header = ProgressTable->horizontalHeader();
    const QFontMetrics Metrics = ProgressTable->fontMetrics();
    // A cell's padding is taken as twice the focus-frame margin plus one. One more pixel is added
    // when the grid is shown, since showGrid converts to 0 or 1.
    const int Margin
        = 2 * (ProgressTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ProgressTable) + 1)
        + ProgressTable->showGrid();
    // A count column needs room for five digits. The date column needs room for the wider of a
    // full ISO date and the "never" caption.
    const int Count = Metrics.horizontalAdvance(QStringLiteral("99999")) + Margin;
    const int Date = std::max(Metrics.horizontalAdvance(QDate(2026, 12, 28).toString(Qt::ISODate)),
                         Metrics.horizontalAdvance(tr("从未")))
        + Margin;
    // Word and category each get at least four wide characters, or the header's minimum section
    // size if that is larger.
    const int Short = Metrics.horizontalAdvance(QStringLiteral("MMMM")) + Margin;
    int Width = 2 * std::max(Short, Header->minimumSectionSize());
    // This loop relies on colWordRead through colLastMark being contiguous. Each column takes the
    // larger of the header's own hint (its two-line caption) and the width its content needs.
    for (int Column = TProgressModel::colWordRead; Column <= TProgressModel::colLastMark; ++Column)
        Width += std::max(Header->sectionSizeHint(Column), Column == TProgressModel::colLastMark ? Date : Count);
    // The frame on both sides and a vertical scroll bar's width are added, so the columns stay
    // whole when there are more rows than fit.
    return Width + 2 * ProgressTable->frameWidth() + ProgressTable->verticalScrollBar()->sizeHint().width();
}

void TProgressPage::SetWordView(TWordView* View)
{
    // Every connection from the old view to this page is cut, so its signals no longer schedule
    // refreshes.
    if (FView)
        disconnect(FView, nullptr, this, nullptr);
    // FView is a QPointer: if the view is destroyed it reads as null, and Data then returns
    // nullptr, so the page shows nothing.
    FView = View;
    if (FView) {
        // Rows coming and going (an opening, an entry added or removed, a word or category
        // typed) change the table; what is hidden waits until it is shown.
        connect(FView, &QAbstractItemModel::modelReset, this, &TProgressPage::ScheduleRefresh);
        connect(FView, &QAbstractItemModel::rowsInserted, this, &TProgressPage::ScheduleRefresh);
        connect(FView, &QAbstractItemModel::rowsRemoved, this, &TProgressPage::ScheduleRefresh);
        connect(FView, &QAbstractItemModel::dataChanged, this, &TProgressPage::ScheduleRefresh);
    }
    // A null view is scheduled too, so the page empties itself rather than keep the old list.
    ScheduleRefresh();
}

void TProgressPage::SetToday(QDate Day)
{
    // A null date makes Refresh end the chart on the current date.
    FToday = Day;
    ScheduleRefresh();
}

QString TProgressPage::Category() const
{
    // Index 0 is the "all" item that FillCategories always puts first. Any other index's text is
    // the category itself.
    return cbCategory->currentIndex() > 0 ? cbCategory->currentText() : QString();
}

void TProgressPage::showEvent(QShowEvent* Event)
{
    // While the page is shown the editor is at least as wide as its counts and dates need;
    // the entry page beside it asks for no more than it did.
    ProgressTable->setMinimumWidth(NarrowestTableWidth());
    // Refresh runs at once rather than through the timer. Changes that ScheduleRefresh ignored
    // while the page was hidden are picked up here.
    QWidget::showEvent(Event);
    // Marks given in play since the page was last seen.
    Refresh();
}

void TProgressPage::hideEvent(QHideEvent* Event)
{
    // Dropping the minimum width lets the editor shrink again while the page is hidden.
    ProgressTable->setMinimumWidth(0);
    QWidget::hideEvent(Event);
}

void TProgressPage::ScheduleRefresh()
{
    // While hidden nothing is scheduled, since showEvent refreshes anyway. start() on a running
    // timer restarts it, so repeated calls still give one Refresh.
    if (isVisible())
        FRefreshTimer->start();
}

TWordData* TProgressPage::Data() const
{
    return FView ? FView->WordData() : nullptr;
}

void TProgressPage::Refresh()
{
    // A pending scheduled refresh is cancelled, since this one covers it.
    FRefreshTimer->stop();
    std::vector<TProgressRow> Rows;
    QStringList Categories;
    TWordData* Collection = Data();
    // Record is null only when there is no collection. Rows and categories are read only from an
    // active collection, but the chart reads the record whenever a collection exists.
    const TLearningRecord* Record = Collection ? &Collection->Record() : nullptr;
    if (Collection && Collection->IsActive()) {
        // The entries in the list's order, then the removed ones that left marks, by RowID.
        const TDataTable& Table = Collection->DataSet();
        // Field indexes are looked up once by name, outside the loop over records.
        const int RowIDField = Table.FieldIndex(QStringLiteral("RowID"));
        const int WordField = Table.FieldIndex(QStringLiteral("Word"));
        const int CategoryField = Table.FieldIndex(QStringLiteral("Category"));
        QSet<QString> Seen;
        QSet<qint32> Present;
        Rows.reserve(size_t(Table.RecordCount()));
        for (int Row = 0; Row < Table.RecordCount(); ++Row) {
            TProgressRow Line;
            Line.RowID = Table.Value(Row, RowIDField).toInt();
            // Word and category pass through TrimBlanks, so categories that differ only in what it
            // removes fall together.
            Line.Word = TWordData::TrimBlanks(Table.Value(Row, WordField).toString());
            Line.Category = TWordData::TrimBlanks(Table.Value(Row, CategoryField).toString());
            // value() gives a default-constructed TMarkCounts for an entry that has no marks in
            // the record.
            Line.Counts = Record->Counts().value(Line.RowID);
            // Present collects the list's RowIDs, so the next loop can find record entries that
            // are no longer in the list.
            Present.insert(Line.RowID);
            // Seen deduplicates categories in first-seen order, and an empty category never
            // becomes an item.
            if (!Line.Category.isEmpty() && !Seen.contains(Line.Category)) {
                Seen.insert(Line.Category);
                Categories << Line.Category;
            }
            Rows.push_back(std::move(Line));
        }
        std::vector<TProgressRow> Removed;
        // Every record entry whose RowID is not in the list becomes a removed row. It has an empty
        // word and category and keeps its counts.
        for (auto It = Record->Counts().cbegin(); It != Record->Counts().cend(); ++It) {
            if (!Present.contains(It.key()))
                Removed.push_back({ It.key(), QString(), QString(), true, It.value() });
        }
        // Sorting by RowID gives removed rows a fixed order, whatever order the record's container
        // iterates in.
        std::sort(Removed.begin(), Removed.end(),
            [](const TProgressRow& A, const TProgressRow& B) { return A.RowID < B.RowID; });
        Rows.insert(Rows.end(), Removed.begin(), Removed.end());
    }
    // Categories are sorted without regard to case before the combo box is filled, so "apple"
    // comes before "Banana".
    Categories.sort(Qt::CaseInsensitive);
    FillCategories(Categories);

    // One category: its entries only, and their marks only.
    const QString Chosen = Category();
    QSet<qint32> InCategory;
    if (!Chosen.isEmpty()) {
        // With a category chosen, removed rows (which have no category) and rows of other
        // categories are dropped. InCategory then holds the RowIDs left, for the chart. Under
        // "all", InCategory stays empty.
        std::erase_if(Rows, [&](const TProgressRow& Row) { return Row.Removed || Row.Category != Chosen; });
        for (const TProgressRow& Row : Rows)
            InCategory.insert(Row.RowID);
    }
    // Rows is moved into the model and not used afterwards.
    FModel->SetRows(std::move(Rows));

    const QDate Last = FToday.isValid() ? FToday : QDate::currentDate();
    // First lies ChartDays - 1 days before Last, so both ends count: with ChartDays 28, Last is
    // day 28 and First day 1.
    const QDate First = Last.addDays(-(ChartDays - 1));
    // Under "all" an empty std::function is passed; otherwise one that accepts only the RowIDs
    // still in the table. It captures InCategory by reference, which lives until Refresh returns.
    FDays = Record ? TLearningRecord::MarksPerDay(
                Record->Marks(), First, Last,
                Chosen.isEmpty() ? std::function<bool(qint32)>()
                                 : [&InCategory](qint32 RowID) { return InCategory.contains(RowID); })
                   : std::vector<TDayMarks>();
    FillChart();
}

void TProgressPage::FillCategories(const QStringList& Categories)
{
    // The choice is read before clear(), which drops it.
    const QString Chosen = Category();
    // The blocker silences currentIndexChanged during the rebuild, so the refill does not schedule
    // another refresh from inside Refresh. It unblocks when it goes out of scope.
    const QSignalBlocker Quiet(cbCategory);
    cbCategory->clear();
    cbCategory->addItem(tr("全部"));
    cbCategory->addItems(Categories);
    // The choice stays while its category is there; otherwise every entry.
    const int Index = Chosen.isEmpty() ? 0 : int(Categories.indexOf(Chosen)) + 1;
    cbCategory->setCurrentIndex(std::max(0, Index));
}

void TProgressPage::FillChart()
{
    QList<QPointF> Read;
    QList<QPointF> Failed;
    int Most = 0;
    for (const TDayMarks& Day : FDays) {
        // X is the day's local midnight in milliseconds since the epoch, the unit QDateTimeAxis
        // maps.
        const qreal X = qreal(Day.Day.startOfDay().toMSecsSinceEpoch());
        Read.append(QPointF(X, Day.Read));
        Failed.append(QPointF(X, Day.Failed));
        // Most tracks the largest count of either series, for the top of the axis.
        Most = std::max({ Most, Day.Read, Day.Failed });
    }
    // replace() swaps in all the points at once instead of appending them one by one.
    FReadSeries->replace(Read);
    FFailedSeries->replace(Failed);
    // With no days, the day axis keeps its previous range.
    if (!FDays.empty())
        FDayAxis->setRange(FDays.front().Day.startOfDay(), FDays.back().Day.startOfDay());
    // Whole numbers on the count axis: a top that the ticks divide evenly.
    const int Top = std::max(4, (Most + 3) / 4 * 4);
    FCountAxis->setRange(0, Top);
    FCountAxis->setTickCount(5);
}
