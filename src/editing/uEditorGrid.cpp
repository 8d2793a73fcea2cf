// SPDX-License-Identifier: GPL-3.0-or-later
#include "uEditorGrid.h"

#include "Error.h"
#include "uDataTable.h"
#include "uStatusWords.h"
#include "uTableModel.h"
#include "uWordData.h"
#include "uWordView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace {

// These are the field names the grid works with. Here they are compared exactly; ApplyLayout maps
// stored names onto them without regard to letter case.
const QString WordField = QStringLiteral("Word");
const QString CategoryField = QStringLiteral("Category");
const QString StatusField = QStringLiteral("Status");
const QString RowIDField = QStringLiteral("RowID");
const QString BackColorField = QStringLiteral("BackColor");

// The row indicator at the left of the grid: an empty strip with a marker at the focused row,
// rather than the row numbers, which would be the table's and jump about under a filter.
class TRowIndicator final : public QHeaderView
{
public:
    explicit TRowIndicator(QWidget* Parent)
        : QHeaderView(Qt::Vertical, Parent)
    {
        // Fixed sections keep every row at the default height, which RowsPerPage divides the
        // viewport by.
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    // The strip is 14 pixels wide, enough for the marker, whatever the base header would ask for.
    QSize sizeHint() const override { return { 14, QHeaderView::sizeHint().height() }; }

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override
    {
        Painter->save();
        Painter->fillRect(Rect, palette().color(QPalette::Button));
        Painter->setPen(palette().color(QPalette::Mid));
        Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());
        Painter->drawLine(Rect.topRight(), Rect.bottomRight());
        // The marker follows the selection model's current index, not the selection. Without a
        // selection model no row is marked.
        const QModelIndex Current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
        if (Current.isValid() && Current.row() == LogicalIndex) {
            const QPoint Middle = Rect.center();
            // A right-pointing triangle, 4 pixels wide and 8 high, centred on the section.
            const QPolygon Marker { QPoint(Middle.x() - 2, Middle.y() - 4), QPoint(Middle.x() + 2, Middle.y()),
                QPoint(Middle.x() - 2, Middle.y() + 4) };
            Painter->setBrush(palette().color(QPalette::ButtonText));
            Painter->setPen(Qt::NoPen);
            Painter->drawPolygon(Marker);
        }
        Painter->restore();
    }
};

// "Navigator" + the button's name: "NavigatorFirst", "NavigatorPriorPage", ...
QString NavigatorButtonName(TGridNavigator::TButton Button)
{
    // The key comes from the enum's meta data, so TButton must be registered with Q_ENUM. For
    // example, PriorPage gives "NavigatorPriorPage".
    return QStringLiteral("Navigator")
        + QLatin1String(QMetaEnum::fromType<TGridNavigator::TButton>().valueToKey(static_cast<int>(Button)));
}

} // namespace

// --- TGridNavigator --------------------------------------------------------------------------

TGridNavigator::TGridNavigator(QWidget* Parent)
    : QWidget(Parent)
{
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    // An icon from the style, or a text where the style has none that fits.
    const auto Add = [this, Layout](TButton Button, const QString& Tip, QStyle::StandardPixmap Icon,
                         const QString& Text = QString()) {
        auto* Tool = new QToolButton(this);
        // The object name is how ButtonOf finds the button again.
        Tool->setObjectName(NavigatorButtonName(Button));
        Tool->setToolTip(Tip);
        // SP_CustomBase only fills the argument; with a text the icon is never looked up.
        if (Text.isEmpty())
            Tool->setIcon(style()->standardIcon(Icon));
        else
            Tool->setText(Text);
        Tool->setAutoRaise(true);
        // Twelve buttons share the list side's width: they may narrow down to their icons.
        Tool->setIconSize(QSize(16, 16));
        Tool->setMinimumWidth(16);
        Layout->addWidget(Tool);
        // Each button only emits Clicked with its TButton; SetNavigator routes that to the grid's
        // Navigate.
        connect(Tool, &QToolButton::clicked, this, [this, Button] { emit Clicked(Button); });
    };
    Add(TButton::First, tr("第一个词条"), QStyle::SP_MediaSkipBackward);
    Add(TButton::PriorPage, tr("上一页"), QStyle::SP_MediaSeekBackward);
    Add(TButton::Prior, tr("上一个词条"), QStyle::SP_ArrowLeft);
    Add(TButton::Next, tr("下一个词条"), QStyle::SP_ArrowRight);
    Add(TButton::NextPage, tr("下一页"), QStyle::SP_MediaSeekForward);
    Add(TButton::Last, tr("最后一个词条"), QStyle::SP_MediaSkipForward);
    Add(TButton::Insert, tr("插入词条"), QStyle::SP_CustomBase, QStringLiteral("+"));
    Add(TButton::Append, tr("追加词条"), QStyle::SP_CustomBase, QStringLiteral("+|"));
    Add(TButton::Delete, tr("删除词条"), QStyle::SP_CustomBase, QString::fromUtf8("\u2212"));
    Add(TButton::Edit, tr("编辑词条"), QStyle::SP_CustomBase, QString::fromUtf8("\u270E"));
    Add(TButton::Post, tr("提交修改"), QStyle::SP_DialogApplyButton);
    Add(TButton::Cancel, tr("取消修改"), QStyle::SP_DialogCancelButton);
    Layout->addStretch();
    // Must come after every Add, since SetEditing looks up the Post, Cancel and Edit buttons by
    // name. The bar starts outside editing.
    SetEditing(false);
}

QAbstractButton* TGridNavigator::ButtonOf(TButton Button) const
{
    // Finds the button by the object name the constructor gave it.
    return findChild<QAbstractButton*>(NavigatorButtonName(Button));
}

void TGridNavigator::SetEditing(bool Editing)
{
    FEditing = Editing;
    ButtonOf(TButton::Post)->setEnabled(Editing);
    ButtonOf(TButton::Cancel)->setEnabled(Editing);
    ButtonOf(TButton::Edit)->setEnabled(!Editing);
}

// --- TEditorGrid -----------------------------------------------------------------------------

// The grid's item delegate, which remembers the cell editor it made last, and shows and edits
// the status codes as words.
class TEditorGrid::TDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // LastEditor is a QPointer, so it becomes null once the editor is deleted. It is mutable
        // only because createEditor is const.
        QWidget* Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        LastEditor = Editor;
        return Editor;
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        auto* Line = qobject_cast<QLineEdit*>(Editor);
        // The status cell's line edit shows the word, not the stored code.
        if (Line && IsStatus(Index))
            Line->setText(StatusWord(Index.data(Qt::EditRole).toString()));
        else
            QStyledItemDelegate::setEditorData(Editor, Index);
    }

    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        auto* Line = qobject_cast<QLineEdit*>(Editor);
        if (Line && IsStatus(Index))
            Model->setData(Index, StatusCode(Line->text()), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(Editor, Model, Index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (IsStatus(Index))
            Option->text = StatusWord(Option->text);
    }

private:
    static bool IsStatus(const QModelIndex& Index)
    {
        // A status column exists only when the model is a TWordView over a TTableModel. For any
        // other model no column counts as status.
        const auto* View = qobject_cast<const TWordView*>(Index.model());
        const TTableModel* Model = View ? View->TableModel() : nullptr;
        return Model && Index.column() == Model->FieldColumn(StatusField);
    }

public:
    // CommitEdit and NavigatorCancel reach the open cell editor through this.
    mutable QPointer<QWidget> LastEditor;
};

TEditorGrid::TEditorGrid(QWidget* Parent)
    : QTableView(Parent)
    , FDelegate(new TDelegate(this))
{
    setItemDelegate(FDelegate);
    setVerticalHeader(new TRowIndicator(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing start an edit at once. Down on the last row, Insert, Ctrl+Delete
    // and Esc are caught first in keyPressEvent.
    setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // The row height is the font height plus 6 pixels. For example, a 16-pixel font gives 22-pixel
    // rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* Header = horizontalHeader();
    Header->setSectionsMovable(true);
    // Header clicks never return the grid to unsorted; ClearSort is the way back to table order.
    Header->setSortIndicatorClearable(false);
    // -1 shows no indicator, matching the unsorted table order at start.
    Header->setSortIndicator(-1, Qt::AscendingOrder);
    Header->setStretchLastSection(false);
    // The adult's resizes go to ColumnResized, which keeps the Word column filling the rest of the
    // width.
    connect(Header, &QHeaderView::sectionResized, this, &TEditorGrid::ColumnResized);
    setSortingEnabled(true);
    // The grid's columns; the RowID column stays in the view, hidden, for the media filters.
    FLayout.Columns = { { WordField, 115, true }, { CategoryField, 54, true }, { StatusField, 55, true },
        { RowIDField, 0, false } };
    FLayout.SortField.clear();
    FLayout.SortDescending = false;
}

void TEditorGrid::SetWordView(TWordView* View)
{
    // A null view or a second view fails the assertion, because the connections below are made
    // only once.
    TUMBALO_ASSERT(View && !FView, QStringLiteral("The grid shows one word view"));
    FView = View;
    setModel(View);
    // After setModel: the header and the view react to a reset before the grid does.
    connect(View, &QAbstractItemModel::modelAboutToBeReset, this, &TEditorGrid::ViewAboutToBeReset);
    connect(View, &QAbstractItemModel::modelReset, this, &TEditorGrid::ViewWasReset);
    // The selection model exists only after setModel, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& Current) { GridCurrentChanged(Current); });
    // A view that already has columns gets its captions and layout now, since no reset will
    // announce them.
    if (View->columnCount() > 0)
        ViewWasReset();
}

TWordView* TEditorGrid::WordView() const
{
    return FView;
}

void TEditorGrid::SetNavigator(TGridNavigator* Bar)
{
    connect(Bar, &TGridNavigator::Clicked, this, &TEditorGrid::Navigate);
}

void TEditorGrid::CommitEdit()
{
    // There is nothing to commit outside an open editor or once that editor is gone.
    if (state() != QAbstractItemView::EditingState || !FDelegate->LastEditor)
        return;
    QWidget* Editor = FDelegate->LastEditor;
    // Commit comes before close, because closing with NoHint does not write the text.
    commitData(Editor);
    closeEditor(Editor, QAbstractItemDelegate::NoHint);
}

// --- Columns ---------------------------------------------------------------------------------

const QStringList& TEditorGrid::GridFields()
{
    static const QStringList Fields { WordField, CategoryField, StatusField, RowIDField };
    return Fields;
}

int TEditorGrid::FieldColumn(const QString& FieldName) const
{
    const TTableModel* Model = FView ? FView->TableModel() : nullptr;
    // Returns -1 while there is no model or the view has no columns yet.
    return Model && FView->columnCount() > 0 ? Model->FieldColumn(FieldName) : -1;
}

QString TEditorGrid::FieldNameOf(int Column) const
{
    const TTableModel* Model = FView ? FView->TableModel() : nullptr;
    // A column beyond the table's fields or the view's columns gives an empty name, which matches
    // no grid field.
    if (!Model || !Model->Table() || Column < 0 || Column >= Model->Table()->FieldCount()
        || Column >= FView->columnCount())
        return {};
    return Model->Table()->Fields()[static_cast<std::size_t>(Column)].Name;
}

void TEditorGrid::SetColumnCaptions()
{
    TTableModel* Model = FView ? FView->TableModel() : nullptr;
    if (!Model)
        return;
    const auto Caption = [Model](const QString& Field, const QString& Text) {
        const int Column = Model->FieldColumn(Field);
        // A caption is set only when it differs, so an unchanged caption sends no header change.
        if (Column >= 0 && Model->headerData(Column, Qt::Horizontal).toString() != Text)
            Model->setHeaderData(Column, Qt::Horizontal, Text);
    };
    Caption(WordField, tr("字词"));
    Caption(CategoryField, tr("类目"));
    Caption(StatusField, tr("状态"));
    // RowID gets an empty caption.
    Caption(RowIDField, QString());
}

int TEditorGrid::MinimumWidth(const QString& FieldName) const
{
    // The status words are longer than the codes' old column was wide, in English most of all.
    // (Every column shows its caption whole: the header's own size hint.)
    if (FieldName != StatusField)
        return 0;
    // The width is the widest translated status word, plus the style's focus-frame margin on each
    // side, plus 8. For example, a 60-pixel word with 2-pixel margins gives 72.
    int Widest = 0;
    for (const QString& Word : StatusWords())
        Widest = std::max(Widest, fontMetrics().horizontalAdvance(Word));
    return Widest + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
}

void TEditorGrid::ViewAboutToBeReset()
{
    // A layout is read back only if it was on the header; otherwise FLayout already holds the one
    // still pending.
    if (FHeaderReady)
        FLayout = Layout();
    FHeaderReady = false;
    // After a reset the sections are new, so no fill rests on the Word column.
    FWordExtra = 0;
}

void TEditorGrid::ViewWasReset()
{
    // A reset to no columns waits for the next reset, and FLayout is kept for it.
    if (!FView || FView->columnCount() == 0)
        return;
    SetColumnCaptions();
    ApplyLayout(FLayout);
}

// --- Layout ----------------------------------------------------------------------------------

TGridLayout TEditorGrid::Layout() const
{
    // Until the layout is on the header, the pending FLayout is the answer.
    if (!FHeaderReady || !FView)
        return FLayout;
    const QHeaderView* Header = horizontalHeader();
    TGridLayout Layout;
    // Sections are walked in visual order, so the layout records the order the adult sees.
    for (int Visual = 0; Visual < Header->count(); ++Visual) {
        const int Logical = Header->logicalIndex(Visual);
        const QString Name = FieldNameOf(Logical);
        // Only grid fields are recorded; the colour and any other table field are left out.
        if (!GridFields().contains(Name))
            continue;
        TGridColumn Column { Name, Header->sectionSize(Logical), !Header->isSectionHidden(Logical) };
        if (Name == WordField)
            Column.Width -= FWordExtra;
        if (!Column.Visible) {
            // A hidden section has no size of its own: keep the width it was given.
            Column.Width = 0;
            for (const TGridColumn& Kept : FLayout.Columns) {
                if (Kept.FieldName == Name)
                    Column.Width = Kept.Width;
            }
        }
        Layout.Columns.append(Column);
    }
    // The sort is recorded only when it is on a grid field; otherwise SortField stays empty.
    const QString SortName = FieldNameOf(FView->sortColumn());
    if (GridFields().contains(SortName)) {
        Layout.SortField = SortName;
        Layout.SortDescending = FView->sortOrder() == Qt::DescendingOrder;
    }
    return Layout;
}

void TEditorGrid::ApplyLayout(const TGridLayout& Layout)
{
    // This is the header's present layout. It supplies widths the given layout leaves at zero and
    // the columns it does not name.
    const TGridLayout Current = this->Layout();
    const auto GridName = [](const QString& Name) -> QString {
        for (const QString& Field : GridFields()) {
            // A stored name matches in any letter case and comes back in the grid's own spelling.
            // An unknown name gives an empty string, and the column is dropped.
            if (Field.compare(Name, Qt::CaseInsensitive) == 0)
                return Field;
        }
        return {};
    };
    const auto Find = [](const TGridLayout& In, const QString& Name) -> const TGridColumn* {
        for (const TGridColumn& Column : In.Columns) {
            if (Column.FieldName == Name)
                return &Column;
        }
        return nullptr;
    };

    // The named columns in the order given; the grid's other columns follow as they stood.
    TGridLayout Merged;
    for (const TGridColumn& Given : Layout.Columns) {
        const QString Name = GridName(Given.FieldName);
        // Unknown fields and repeats are skipped, so the first mention of a column wins.
        if (Name.isEmpty() || Find(Merged, Name))
            continue;
        TGridColumn Column = Given;
        Column.FieldName = Name;
        // A width of zero or less keeps the column's present width, or 0 if the header lacks it. A
        // width of 0 means no resize below.
        if (Column.Width <= 0) {
            const TGridColumn* Old = Find(Current, Name);
            Column.Width = Old ? Old->Width : 0;
        }
        Merged.Columns.append(Column);
    }
    // Columns the given layout leaves out keep their order, width and visibility after the named
    // ones.
    for (const TGridColumn& Old : Current.Columns) {
        if (!Find(Merged, Old.FieldName))
            Merged.Columns.append(Old);
    }
    Merged.SortField = GridName(Layout.SortField);
    // Descending is kept only with a sort field, since the unsorted view is table order,
    // ascending.
    Merged.SortDescending = !Merged.SortField.isEmpty() && Layout.SortDescending;
    FLayout = Merged;

    if (!FView || FView->columnCount() == 0) {
        FHeaderReady = false; // goes on the header once the view has columns again
        return;
    }

    QHeaderView* Header = horizontalHeader();
    // The layout's widths are the columns' own: what filled the grid goes first, and comes
    // again after.
    FFilling = true;
    // The fill comes off the Word column first, so the widths set below are the columns' own.
    if (const int Word = FieldColumn(WordField); Word >= 0 && FWordExtra > 0)
        Header->resizeSection(Word, Header->sectionSize(Word) - FWordExtra);
    FWordExtra = 0;
    int Target = 0;
    for (const TGridColumn& Column : FLayout.Columns) {
        const int Logical = FieldColumn(Column.FieldName);
        if (Logical < 0)
            continue;
        const int From = Header->visualIndex(Logical);
        // Each named column is moved in turn to the next visual slot, which puts them in the
        // layout's order. For example, Status moved to slot 0 and then Word to slot 1 push the
        // rest to the right.
        if (From != Target)
            Header->moveSection(From, Target);
        ++Target;
        if (Column.Width > 0)
            Header->resizeSection(
                Logical, std::max({ Column.Width, MinimumWidth(Column.FieldName), Header->sectionSizeHint(Logical) }));
        Header->setSectionHidden(Logical, !Column.Visible);
    }
    // Fields that are no grid column (the colour) are never shown.
    for (int Logical = 0; Logical < FView->columnCount(); ++Logical) {
        if (!GridFields().contains(FieldNameOf(Logical)))
            Header->setSectionHidden(Logical, true);
    }
    const int SortColumn = FLayout.SortField.isEmpty() ? -1 : FieldColumn(FLayout.SortField);
    // Without a sort column the view shows the table's order, which only ascending gives.
    const Qt::SortOrder Order = SortColumn >= 0 && FLayout.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    {
        // The header's signals are blocked so that, with sorting enabled, setting the indicator
        // does not start a sort of its own. The sort below runs only when the view's order
        // differs.
        const QSignalBlocker Quiet(Header);
        Header->setSortIndicator(SortColumn, Order);
    }
    Header->viewport()->update();
    if (FView->sortColumn() != SortColumn || FView->sortOrder() != Order)
        FView->sort(SortColumn, Order);
    // The header is marked ready and FFilling is cleared before FillWidth, which does nothing
    // otherwise.
    FHeaderReady = true;
    FFilling = false;
    FillWidth();
}

void TEditorGrid::resizeEvent(QResizeEvent* Event)
{
    QTableView::resizeEvent(Event);
    // A wider or narrower grid changes the space the Word column has to fill.
    FillWidth();
}

void TEditorGrid::FillWidth()
{
    // FFilling stops re-entry. resizeSection emits sectionResized, which leads through
    // ColumnResized back here.
    if (!FHeaderReady || FFilling)
        return;
    const int Word = FieldColumn(WordField);
    QHeaderView* Header = horizontalHeader();
    if (Word < 0 || Header->isSectionHidden(Word))
        return;
    // The columns' own total is the header length less the fill, and the gap to the viewport
    // becomes the new fill, never negative. For example, a 400-pixel viewport with 250 own pixels
    // gives 150 of fill.
    const int OwnLength = Header->length() - FWordExtra;
    const int Extra = std::max(0, viewport()->width() - OwnLength);
    if (Extra == FWordExtra)
        return;
    FFilling = true;
    // The old fill is swapped for the new one on the Word section alone.
    Header->resizeSection(Word, Header->sectionSize(Word) - FWordExtra + Extra);
    FWordExtra = Extra;
    FFilling = false;
}

void TEditorGrid::ColumnResized(int Logical, int OldSize, int NewSize)
{
    Q_UNUSED(OldSize);
    Q_UNUSED(NewSize);
    // Resizes made by FillWidth or ApplyLayout are ignored; only the adult's own reach the code
    // below.
    if (FFilling || !FHeaderReady)
        return;
    // The adult's width is the column's own; the Word column fills the rest again.
    if (Logical == FieldColumn(WordField))
        FWordExtra = 0;
    FillWidth();
}

int TEditorGrid::WidthForColumns() const
{
    const int Indicator = verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width();
    // This is the width that shows every column at its own size: the header length less the fill,
    // plus the row indicator, both frame edges and a scroll bar's width whether one is shown or
    // not.
    return horizontalHeader()->length() - FWordExtra + Indicator + 2 * frameWidth()
        + verticalScrollBar()->sizeHint().width();
}

void TEditorGrid::ClearSort()
{
    // Order, widths and visibility stay; only the sort goes, and ApplyLayout returns the view to
    // table order.
    TGridLayout Unsorted = Layout();
    Unsorted.SortField.clear();
    Unsorted.SortDescending = false;
    ApplyLayout(Unsorted);
}

void TEditorGrid::SaveLayout(const QString& FileName) const
{
    TGridSettings::SaveLayout(FileName, Layout());
}

void TEditorGrid::LoadLayout(const QString& FileName)
{
    // A layout that cannot be loaded leaves the grid as it is.
    if (const std::optional<TGridLayout> Stored = TGridSettings::LoadLayout(FileName))
        ApplyLayout(*Stored);
}

// --- Focus -----------------------------------------------------------------------------------

void TEditorGrid::FollowFocus()
{
    const TWordData* Data = FView ? FView->WordData() : nullptr;
    // When the focus has left the entry just created, that entry is removed if nothing was put
    // into it.
    if (FNewRowID != 0 && Data && Data->CurrentRowID() != FNewRowID)
        DropUntouchedNewEntry();
    SyncGridToFocus();
}

void TEditorGrid::SyncGridToFocus()
{
    // FSyncingFocus breaks the loop, because setCurrentIndex below emits currentChanged and
    // GridCurrentChanged would set the view's row back.
    if (FSyncingFocus || !FView)
        return;
    FSyncingFocus = true;
    QItemSelectionModel* Selection = selectionModel();
    const int Row = FView->FocusedRow();
    if (Row < 0) {
        if (Selection->currentIndex().isValid())
            Selection->clearCurrentIndex();
    } else if (Selection->currentIndex().row() != Row || !Selection->currentIndex().isValid()) {
        // The focused column stays when the row moves. A hidden or missing column falls back to
        // Word, or to column 0 if there is no Word column.
        int Column = Selection->currentIndex().isValid() ? Selection->currentIndex().column() : -1;
        if (Column < 0 || isColumnHidden(Column))
            Column = std::max(0, FieldColumn(WordField));
        const QModelIndex Target = FView->index(Row, Column);
        Selection->setCurrentIndex(Target, QItemSelectionModel::ClearAndSelect);
        if (isVisible())
            scrollTo(Target);
    }
    // Repaints the indicator so the marker moves to the new row.
    verticalHeader()->viewport()->update();
    FSyncingFocus = false;
}

void TEditorGrid::GridCurrentChanged(const QModelIndex& Current)
{
    verticalHeader()->viewport()->update();
    // Changes made by SyncGridToFocus, and invalid indexes, are not passed back to the view.
    if (FSyncingFocus || !Current.isValid() || !FView)
        return;
    if (Current.row() != FView->FocusedRow()) {
        FSyncingFocus = true;
        FView->SetFocusedRow(Current.row()); // the entry side follows through the view's announcement
        FSyncingFocus = false;
    }
}

// --- Fill-drag -------------------------------------------------------------------------------

void TEditorGrid::mousePressEvent(QMouseEvent* Event)
{
    QTableView::mousePressEvent(Event);
    // The base handles the press first, so BeginCellDrag reads the cell and row the press just
    // made current.
    cxGrid1DBTableView1MouseDown(Event->button(), Event->position().toPoint());
}

void TEditorGrid::mouseMoveEvent(QMouseEvent* Event)
{
    QTableView::mouseMoveEvent(Event);
    // The base moves the current cell under the mouse first, so DragCellValue sees the row just
    // entered.
    cxGrid1DBTableView1MouseMove(Event->buttons());
}

void TEditorGrid::mouseReleaseEvent(QMouseEvent* Event)
{
    QTableView::mouseReleaseEvent(Event);
    cxGrid1DBTableView1MouseUp(Event->button());
}

void TEditorGrid::cxGrid1DBTableView1MouseDown(Qt::MouseButton Button, const QPoint& Position)
{
    // Only a left press on a data cell: a press below the last row hits no cell.
    if (Button != Qt::LeftButton || !indexAt(Position).isValid())
        return;
    // The drag notes where it began; each later move with the button held may copy the value one
    // row on.
    BeginCellDrag();
}

void TEditorGrid::cxGrid1DBTableView1MouseMove(Qt::MouseButtons Buttons)
{
    if (Buttons & Qt::LeftButton)
        DragCellValue();
}

void TEditorGrid::cxGrid1DBTableView1MouseUp(Qt::MouseButton Button)
{
    if (Button == Qt::LeftButton)
        EndCellDrag();
}

void TEditorGrid::BeginCellDrag()
{
    if (!FView)
        return;
    TWordData* Data = FView->WordData();
    FDragging = true;
    // Records the start row and column. The value copied is the current record's text in that
    // field, left empty when there is no field or no record.
    FDragRowIndex = FView->FocusedRow();
    const QModelIndex Current = currentIndex();
    FDragColumnIndex = Current.isValid() ? Current.column() : -1;
    FDragFieldName = FieldNameOf(FDragColumnIndex);
    FDragValue.clear();
    if (!FDragFieldName.isEmpty() && Data && !Data->DataSet().IsEmpty())
        FDragValue = Data->DataSet().FieldByName(FDragFieldName).AsString();
}

void TEditorGrid::DragCellValue()
{
    TWordData* Data = FView ? FView->WordData() : nullptr;
    if (!FDragging || FDragFieldName.isEmpty() || !Data)
        return;
    const QModelIndex Current = currentIndex();
    const int Column = Current.isValid() ? Current.column() : -1;
    const int Row = FView->FocusedRow();
    // Copies only into a row one step from the last row filled, in the same column. A jump of two
    // rows or a change of column copies nothing, and the start stays where it was.
    if (Column != FDragColumnIndex || Row < 0 || std::abs(Row - FDragRowIndex) != 1)
        return;
    TDataTable& Table = Data->DataSet();
    // Nothing is written while the table is announcing a change, has its controls off, or is
    // empty.
    if (Table.Notifying() || Table.ControlsDisabled() || Table.IsEmpty())
        return;
    try {
        try {
            // Edit, set and post form one step. Any failure cancels the half-made edit before it
            // is rethrown.
            Table.Edit();
            Table.FieldByName(FDragFieldName).SetAsString(FDragValue);
            Table.Post();
        } catch (...) {
            Table.Cancel();
            throw;
        }
    } catch (const std::exception& Failure) {
        // Only std::exception is reported here; other throws pass on to the caller after the
        // cancel.
        emit Failed(ErrorText(Failure));
    }
    // The row just reached becomes the new start, even after a failure, so the next row along is
    // filled next.
    FDragRowIndex = FView->FocusedRow();
}

void TEditorGrid::EndCellDrag()
{
    FDragging = false;
    FDragRowIndex = -99;
    FDragColumnIndex = -99;
    FDragFieldName.clear();
    FDragValue.clear();
}

// --- Navigator -------------------------------------------------------------------------------

void TEditorGrid::Navigate(TGridNavigator::TButton Button)
{
    if (!FView)
        return;
    using TButton = TGridNavigator::TButton;
    switch (Button) {
    case TButton::First:
        NavigatorMove(0);
        break;
    case TButton::PriorPage:
        // Page moves go by the whole rows that fit in the viewport and stop at the first or last
        // row.
        NavigatorMove(std::max(0, FView->FocusedRow() - RowsPerPage()));
        break;
    case TButton::Prior:
        NavigatorMove(std::max(0, FView->FocusedRow() - 1));
        break;
    case TButton::Next:
        // On an empty view rowCount() - 1 is -1, which NavigatorMove refuses. The same holds for
        // Last.
        NavigatorMove(std::min(FView->rowCount() - 1, FView->FocusedRow() + 1));
        break;
    case TButton::NextPage:
        NavigatorMove(std::min(FView->rowCount() - 1, FView->FocusedRow() + RowsPerPage()));
        break;
    case TButton::Last:
        NavigatorMove(FView->rowCount() - 1);
        break;
    case TButton::Insert:
        NavigatorInsert(false);
        break;
    case TButton::Append:
        NavigatorInsert(true);
        break;
    case TButton::Delete:
        NavigatorDelete();
        break;
    case TButton::Edit:
        NavigatorEdit();
        break;
    case TButton::Post:
        NavigatorPost();
        break;
    case TButton::Cancel:
        NavigatorCancel();
        break;
    }
}

int TEditorGrid::RowsPerPage() const
{
    const int RowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // Counts whole rows only, at least 1, so a page move always moves. For example, a 230-pixel
    // viewport with 22-pixel rows gives 10.
    return std::max(1, viewport()->height() / RowHeight);
}

void TEditorGrid::NavigatorMove(int Row)
{
    // Out-of-range rows, such as -1 on an empty view, change nothing and announce nothing.
    if (Row < 0 || Row >= FView->rowCount())
        return;
    // EditsDue goes out while the old row is still focused.
    emit EditsDue();
    FView->SetFocusedRow(Row);
    // The grid's current cell and marker then follow the new row.
    SyncGridToFocus();
    emit Navigated();
}

void TEditorGrid::NavigatorInsert(bool AtEnd)
{
    TWordData* Collection = FView->WordData();
    TTableModel* Model = FView->TableModel();
    if (!Collection || !Model)
        return;
    emit EditsDue();
    // A still-blank entry from an earlier insert goes first, so blank entries do not pile up.
    DropUntouchedNewEntry();
    try {
        // The model would only refuse the row; the user learns why.
        Collection->CheckRowIDLeft();
    } catch (const std::exception& Failure) {
        emit Failed(ErrorText(Failure));
        return;
    }
    TDataTable& Table = Collection->DataSet();
    // Insert puts the row before the table's current record. Append, or no current record, puts it
    // at the end. For example, RecNo 3 inserts at 3.
    const int Row = AtEnd || Table.RecNo() < 0 ? Model->rowCount() : Table.RecNo();
    // A filter would hide the blank entry at once, and the grid would open another for typing.
    FView->KeepNextNewRowShown();
    // If the model refuses the row, nothing else changes.
    if (!Model->insertRows(Row, 1))
        return;
    // The id is remembered so the entry can be dropped again if the focus leaves it untouched.
    FNewRowID = Collection->CurrentRowID();
    // The new entry is the table's current record; the grid follows and its word is typed in.
    const int Focused = FView->FocusedRow();
    const int Column = FieldColumn(WordField);
    if (Focused >= 0 && Column >= 0) {
        const QModelIndex Cell = FView->index(Focused, Column);
        setCurrentIndex(Cell);
        edit(Cell);
    }
    emit Navigated();
}

void TEditorGrid::DropUntouchedNewEntry()
{
    // The id is cleared before any check, so a new entry is considered for dropping only once.
    const qint32 Id = FNewRowID;
    FNewRowID = 0;
    TWordData* Collection = FView ? FView->WordData() : nullptr;
    TTableModel* Model = FView ? FView->TableModel() : nullptr;
    if (Id == 0 || !Collection || !Model)
        return;
    TDataTable& Table = Collection->DataSet();
    const int Row = FView->TableRowOf(Id);
    // The entry is kept if it is gone from the view, if the table is announcing, has controls off
    // or is not browsing, or if anything was put into it.
    if (Row < 0 || Table.Notifying() || Table.ControlsDisabled() || Table.State() != TTableState::Browse
        || !Untouched(Id))
        return;
    // The focus has gone on to another entry, which keeps it.
    const qint32 Current = Collection->CurrentRowID();
    Model->removeRows(Row, 1);
    // If the removed entry was itself current, no row is made current here.
    const int CurrentRow = Current == Id ? -1 : FView->TableRowOf(Current);
    if (CurrentRow >= 0)
        Model->SetCurrentRow(CurrentRow);
}

bool TEditorGrid::Untouched(qint32 Id) const
{
    const TWordData* Collection = FView ? FView->WordData() : nullptr;
    const int Row = FView ? FView->TableRowOf(Id) : -1;
    if (!Collection || Row < 0)
        return false;
    const TDataTable& Table = Collection->DataSet();
    // Untouched means the word, category and status are empty, there is no background colour, and
    // there is no picture or audio clip.
    for (const QString& Field : { WordField, CategoryField, StatusField }) {
        if (!Table.Value(Row, Table.FieldIndex(Field)).toString().isEmpty())
            return false;
    }
    return Table.Value(Row, Table.FieldIndex(BackColorField)).isNull() && !Collection->HasPhotoOf(Id)
        && !Collection->HasAudioOf(Id);
}

void TEditorGrid::NavigatorDelete()
{
    // The focused entry goes with its picture and clip, without a question.
    TWordData* Collection = FView->WordData();
    if (!Collection || FView->rowCount() == 0 || FView->FocusedRow() < 0)
        return;
    TTableModel* Model = FView->TableModel();
    // The table's record number is used, not the view row, because the model works in table rows.
    const int Row = Collection->DataSet().RecNo();
    // EntryAboutToGo is announced while the entry still exists and is current.
    emit EntryAboutToGo();
    if (Model && Row >= 0)
        Model->removeRows(Row, 1);
    emit Navigated();
}

void TEditorGrid::NavigatorEdit()
{
    const int Row = FView->FocusedRow();
    if (Row < 0)
        return;
    // The focused cell, or the word when no shown cell is focused.
    int Column = currentIndex().isValid() ? currentIndex().column() : -1;
    // A hidden column would open an editor the adult cannot see.
    if (Column < 0 || isColumnHidden(Column))
        Column = FieldColumn(WordField);
    if (Column < 0)
        return;
    const QModelIndex Cell = FView->index(Row, Column);
    setCurrentIndex(Cell);
    edit(Cell);
}

void TEditorGrid::NavigatorPost()
{
    // The open cell's text is written first, then EditsDue asks for whatever else is pending.
    CommitEdit();
    emit EditsDue();
    emit Navigated();
}

void TEditorGrid::NavigatorCancel()
{
    // RevertModelCache throws away the typed text. The closeEditor override may already drop a
    // blank new entry, and then DropFocusedNewEntry below finds nothing left.
    if (Editing() && FDelegate->LastEditor)
        closeEditor(FDelegate->LastEditor, QAbstractItemDelegate::RevertModelCache);
    // DropFocusedNewEntry keeps an entry while the table is not browsing, so the cancel is
    // announced first.
    emit EditsCancelled();
    DropFocusedNewEntry();
    emit Navigated();
}

bool TEditorGrid::DropFocusedNewEntry()
{
    const TWordData* Collection = FView ? FView->WordData() : nullptr;
    // Only the new entry that is still current qualifies. The result tells whether a row really
    // went, by comparing row counts.
    if (FNewRowID == 0 || !Collection || Collection->CurrentRowID() != FNewRowID)
        return false;
    const int Rows = FView->rowCount();
    DropUntouchedNewEntry();
    return FView->rowCount() < Rows;
}

// --- Keys ------------------------------------------------------------------------------------

void TEditorGrid::keyPressEvent(QKeyEvent* Event)
{
    if (!FView) {
        QTableView::keyPressEvent(Event);
        return;
    }
    // The keypad flag is ignored, so keypad arrows and Insert act like the main ones.
    const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const int Key = Event->key();
    if (Key == Qt::Key_Down && Modifiers == Qt::NoModifier && FView->FocusedRow() == FView->rowCount() - 1) {
        // Past the last row a new entry starts, unless that row is an untouched new one.
        CommitEdit();
        // After the commit a word just typed counts, so Down from a filled new entry starts
        // another, while Down from a blank one does nothing.
        const TWordData* Collection = FView->WordData();
        if (!(FNewRowID != 0 && Collection && Collection->CurrentRowID() == FNewRowID && Untouched(FNewRowID)))
            NavigatorInsert(true);
        Event->accept();
        return;
    }
    if (Key == Qt::Key_Insert && Modifiers == Qt::NoModifier) {
        NavigatorInsert(false);
        Event->accept();
        return;
    }
    // Ctrl+Delete works only outside a cell editor, where Delete edits text instead.
    if (Key == Qt::Key_Delete && Modifiers == Qt::ControlModifier && !Editing()) {
        NavigatorDelete();
        Event->accept();
        return;
    }
    if (Key == Qt::Key_Escape && Modifiers == Qt::NoModifier && !Editing() && DropFocusedNewEntry()) {
        // Only then: otherwise Esc goes on to the window, which closes.
        emit Navigated();
        Event->accept();
        return;
    }
    QTableView::keyPressEvent(Event);
}

bool TEditorGrid::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event)
{
    // The editing state is compared around the base call, so EditingChanged fires only when
    // editing really starts.
    const bool Was = Editing();
    const bool Result = QTableView::edit(Index, Trigger, Event);
    if (Editing() != Was)
        emit EditingChanged();
    return Result;
}

void TEditorGrid::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    const bool Was = Editing();
    QTableView::closeEditor(Editor, Hint);
    // Cancelling the edit of a blank new entry removes that entry at once.
    if (Hint == QAbstractItemDelegate::RevertModelCache && DropFocusedNewEntry())
        emit Navigated();
    if (Editing() != Was)
        emit EditingChanged();
}
