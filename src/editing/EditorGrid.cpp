// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorGrid.h"

#include "DataTable.h"
#include "Error.h"
#include "StatusWords.h"
#include "TableModel.h"
#include "WordList.h"
#include "WordView.h"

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

// These names must match the table's field names, since columns are found by looking up these
// names in the table model.
const QString WordField = QStringLiteral("Word");
const QString CategoryField = QStringLiteral("Category");
const QString StatusField = QStringLiteral("Status");
const QString RowIDField = QStringLiteral("RowID");
const QString BackColorField = QStringLiteral("BackColor");

// The row indicator at the left of the grid: an empty strip with a marker at the focused row,
// rather than the row numbers, which would be the table's and jump about under a filter.
class RowIndicator final : public QHeaderView
{
public:
    // Clickable sections let a click on the strip pick a row. With highlighting off, selected rows
    // are not shaded in the strip; only the marker shows the focused row.
    explicit RowIndicator(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    // Width fixed at 14 pixels; widthForColumns adds this size hint when the strip is shown.
    QSize sizeHint() const override { return { 14, QHeaderView::sizeHint().height() }; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        // The marker follows the selection model's current row. gridCurrentChanged and
        // syncGridToFocus repaint the strip's viewport so it moves with it.
        const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
        if (current.isValid() && current.row() == logicalIndex) {
            const QPoint middle = rect.center();
            // A triangle pointing right, 4 pixels wide and 8 tall, centred in the section.
            const QPolygon marker { QPoint(middle.x() - 2, middle.y() - 4), QPoint(middle.x() + 2, middle.y()),
                QPoint(middle.x() - 2, middle.y() + 4) };
            painter->setBrush(palette().color(QPalette::ButtonText));
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(marker);
        }
        painter->restore();
    }
};

// "Navigator" + the button's name: "NavigatorFirst", "NavigatorPriorPage", ...
QString navigatorButtonName(GridNavigator::Button button)
{
    // The name comes from the enum's key through QMetaEnum. buttonOf finds each button by this
    // object name, so every button needs a distinct key.
    return QStringLiteral("Navigator")
        + QLatin1String(QMetaEnum::fromType<GridNavigator::Button>().valueToKey(static_cast<int>(button)));
}

} // namespace

// --- GridNavigator --------------------------------------------------------------------------

GridNavigator::GridNavigator(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An icon from the style, or a text where the style has none that fits.
    const auto add = [this, layout](Button button, const QString& tip, QStyle::StandardPixmap icon,
                         const QString& text = QString()) {
        auto* tool = new QToolButton(this);
        tool->setObjectName(navigatorButtonName(button));
        tool->setToolTip(tip);
        // When a text is given, the icon argument is not used; those calls pass SP_CustomBase.
        if (text.isEmpty())
            tool->setIcon(style()->standardIcon(icon));
        else
            tool->setText(text);
        tool->setAutoRaise(true);
        // Twelve buttons share the list side's width: they may narrow down to their icons.
        tool->setIconSize(QSize(16, 16));
        tool->setMinimumWidth(16);
        layout->addWidget(tool);
        // Every button is forwarded as clicked(button); setNavigator connects that to the grid's
        // navigate.
        connect(tool, &QToolButton::clicked, this, [this, button] { emit clicked(button); });
    };
    add(Button::First, tr("第一个词条"), QStyle::SP_MediaSkipBackward);
    add(Button::PriorPage, tr("上一页"), QStyle::SP_MediaSeekBackward);
    add(Button::Prior, tr("上一个词条"), QStyle::SP_ArrowLeft);
    add(Button::Next, tr("下一个词条"), QStyle::SP_ArrowRight);
    add(Button::NextPage, tr("下一页"), QStyle::SP_MediaSeekForward);
    add(Button::Last, tr("最后一个词条"), QStyle::SP_MediaSkipForward);
    add(Button::Insert, tr("插入词条"), QStyle::SP_CustomBase, QStringLiteral("+"));
    add(Button::Append, tr("追加词条"), QStyle::SP_CustomBase, QStringLiteral("+|"));
    add(Button::Delete, tr("删除词条"), QStyle::SP_CustomBase, QString::fromUtf8("\u2212"));
    add(Button::Edit, tr("编辑词条"), QStyle::SP_CustomBase, QString::fromUtf8("\u270E"));
    add(Button::Post, tr("提交修改"), QStyle::SP_DialogApplyButton);
    add(Button::Cancel, tr("取消修改"), QStyle::SP_DialogCancelButton);
    layout->addStretch();
    // This must come after every button has been added, because setEditing looks the Post, Cancel
    // and Edit buttons up by name.
    setEditing(false);
}

QAbstractButton* GridNavigator::buttonOf(Button button) const
{
    return findChild<QAbstractButton*>(navigatorButtonName(button));
}

void GridNavigator::setEditing(bool editing)
{
    m_editing = editing;
    buttonOf(Button::Post)->setEnabled(editing);
    buttonOf(Button::Cancel)->setEnabled(editing);
    buttonOf(Button::Edit)->setEnabled(!editing);
}

// --- EditorGrid -----------------------------------------------------------------------------

// The grid's item delegate, which remembers the cell editor it made last, and shows and edits
// the status codes as words.
class EditorGrid::Delegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // lastEditor is a QPointer, so it becomes null when Qt deletes the editor. commitEdit and
    // navigatorCancel check it before using it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        lastEditor = editor;
        return editor;
    }

    // A status cell's editor shows the word for the stored code. setModelData turns the typed word
    // back into a code, so the table only ever holds codes.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && isStatus(index))
            line->setText(statusWord(index.data(Qt::EditRole).toString()));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && isStatus(index))
            model->setData(index, statusCode(line->text()), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // The displayed text is the stored code turned into its word; the model's data is left
    // unchanged.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (isStatus(index))
            option->text = statusWord(option->text);
    }

private:
    static bool isStatus(const QModelIndex& index)
    {
        // The view's column is compared with the table model's column number for Status, so both
        // are taken to count columns the same way.
        const auto* view = qobject_cast<const WordView*>(index.model());
        const TableModel* model = view ? view->tableModel() : nullptr;
        return model && index.column() == model->fieldColumn(StatusField);
    }

public:
    mutable QPointer<QWidget> lastEditor;
};

EditorGrid::EditorGrid(QWidget* parent)
    : QTableView(parent)
    , m_delegate(new Delegate(this))
{
    setItemDelegate(m_delegate);
    setVerticalHeader(new RowIndicator(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // rowsPerPage divides the viewport height by this row height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSortIndicatorClearable(false);
    // No column starts sorted. setSortingEnabled below then sorts by this indicator, section -1,
    // which keeps the table's own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    // Each column resize goes to onColumnResized, which keeps the Word column filling the spare
    // width.
    connect(header, &QHeaderView::sectionResized, this, &EditorGrid::onColumnResized);
    setSortingEnabled(true);
    // The grid's columns; the RowID column stays in the view, hidden, for the media filters.
    m_layout.columns = { { WordField, 115, true }, { CategoryField, 54, true }, { StatusField, 55, true },
        { RowIDField, 0, false } };
    m_layout.sortField.clear();
    m_layout.sortDescending = false;
}

void EditorGrid::setWordView(WordView* view)
{
    // The grid is bound to one view for good; a second call fails the assertion.
    TUMBALO_ASSERT(view && !m_view, QStringLiteral("The grid shows one word view"));
    m_view = view;
    setModel(view);
    // After setModel: the header and the view react to a reset before the grid does.
    connect(view, &QAbstractItemModel::modelAboutToBeReset, this, &EditorGrid::viewAboutToBeReset);
    connect(view, &QAbstractItemModel::modelReset, this, &EditorGrid::viewWasReset);
    // setModel gives the view a new selection model, so this connection must come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { gridCurrentChanged(current); });
    // A view that already has columns sends no reset, so the layout is put on the header now.
    if (view->columnCount() > 0)
        viewWasReset();
}

WordView* EditorGrid::wordView() const
{
    return m_view;
}

void EditorGrid::setNavigator(GridNavigator* bar)
{
    connect(bar, &GridNavigator::clicked, this, &EditorGrid::navigate);
}

void EditorGrid::commitEdit()
{
    // Outside an edit, or once the editor is gone, there is nothing to commit.
    if (state() != QAbstractItemView::EditingState || !m_delegate->lastEditor)
        return;
    QWidget* editor = m_delegate->lastEditor;
    commitData(editor);
    // Going through the grid's own closeEditor announces the end of editing.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// --- Columns ---------------------------------------------------------------------------------

const QStringList& EditorGrid::gridFields()
{
    // RowID is listed so layouts keep its hidden column. layout() and applyLayout ignore fields
    // that are not in this list.
    static const QStringList Fields { WordField, CategoryField, StatusField, RowIDField };
    return Fields;
}

int EditorGrid::fieldColumn(const QString& fieldName) const
{
    const TableModel* model = m_view ? m_view->tableModel() : nullptr;
    // Gives -1 until the view has columns, that is before its first reset.
    return model && m_view->columnCount() > 0 ? model->fieldColumn(fieldName) : -1;
}

QString EditorGrid::fieldNameOf(int column) const
{
    const TableModel* model = m_view ? m_view->tableModel() : nullptr;
    // A column out of range, such as the -1 of "no sort column", gives an empty name.
    if (!model || !model->table() || column < 0 || column >= model->table()->fieldCount()
        || column >= m_view->columnCount())
        return {};
    return model->table()->fields()[static_cast<std::size_t>(column)].name;
}

void EditorGrid::setColumnCaptions()
{
    TableModel* model = m_view ? m_view->tableModel() : nullptr;
    if (!model)
        return;
    const auto caption = [model](const QString& field, const QString& text) {
        const int column = model->fieldColumn(field);
        // A caption is written only when it differs from what the model already shows. RowID gets
        // an empty caption.
        if (column >= 0 && model->headerData(column, Qt::Horizontal).toString() != text)
            model->setHeaderData(column, Qt::Horizontal, text);
    };
    caption(WordField, tr("字词"));
    caption(CategoryField, tr("类目"));
    caption(StatusField, tr("状态"));
    caption(RowIDField, QString());
}

int EditorGrid::minimumColumnWidth(const QString& fieldName) const
{
    // The status words are longer than the codes' old column was wide, in English most of all.
    // (Every column shows its caption whole: the header's own size hint.)
    if (fieldName != StatusField)
        return 0;
    // For example, a widest status word of 60 pixels and a focus-frame margin of 1 gives 60 + 2 +
    // 8 = 70 pixels.
    int widest = 0;
    for (const QString& word : statusWords())
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return widest + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
}

void EditorGrid::viewAboutToBeReset()
{
    // The header's layout is saved before the reset wipes its sections. With m_headerReady false,
    // layout() and fillWidth leave the header alone until viewWasReset applies the layout again.
    if (m_headerReady)
        m_layout = layout();
    m_headerReady = false;
    // New sections do not carry the fill width, so none is counted.
    m_wordExtra = 0;
}

void EditorGrid::viewWasReset()
{
    if (!m_view || m_view->columnCount() == 0)
        return;
    // Captions come first, so applyLayout's size hints measure the final caption texts.
    setColumnCaptions();
    applyLayout(m_layout);
}

// --- Layout ----------------------------------------------------------------------------------

GridLayout EditorGrid::layout() const
{
    // Until the header has been given the layout, the stored layout is the answer.
    if (!m_headerReady || !m_view)
        return m_layout;
    const QHeaderView* header = horizontalHeader();
    GridLayout layout;
    // Walks the sections in their shown order, mapping each one's logical index to its field name.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString name = fieldNameOf(logical);
        if (!gridFields().contains(name))
            continue;
        GridColumn column { name, header->sectionSize(logical), !header->isSectionHidden(logical) };
        // The fill added by fillWidth is taken off. For example, a section of 200 pixels with 85
        // of fill is stored as 115.
        if (name == WordField)
            column.width -= m_wordExtra;
        if (!column.visible) {
            // A hidden section has no size of its own: keep the width it was given.
            column.width = 0;
            for (const GridColumn& kept : m_layout.columns) {
                if (kept.fieldName == name)
                    column.width = kept.width;
            }
        }
        layout.columns.append(column);
    }
    // With no sort column the name is empty, and the layout stays unsorted.
    const QString sortName = fieldNameOf(m_view->sortColumn());
    if (gridFields().contains(sortName)) {
        layout.sortField = sortName;
        layout.sortDescending = m_view->sortOrder() == Qt::DescendingOrder;
    }
    return layout;
}

void EditorGrid::applyLayout(const GridLayout& layout)
{
    // This is taken before m_layout changes; it supplies widths and the trailing columns for the
    // merge.
    const GridLayout current = this->layout();
    // Names are matched without regard to case, so "word" in a stored layout becomes "Word". Names
    // outside the grid's fields give an empty name and are dropped.
    const auto gridName = [](const QString& name) -> QString {
        for (const QString& field : gridFields()) {
            if (field.compare(name, Qt::CaseInsensitive) == 0)
                return field;
        }
        return {};
    };
    const auto find = [](const GridLayout& in, const QString& name) -> const GridColumn* {
        for (const GridColumn& column : in.columns) {
            if (column.fieldName == name)
                return &column;
        }
        return nullptr;
    };

    // The named columns in the order given; the grid's other columns follow as they stood.
    GridLayout merged;
    for (const GridColumn& given : layout.columns) {
        const QString name = gridName(given.fieldName);
        // When a name is repeated, the first entry wins.
        if (name.isEmpty() || find(merged, name))
            continue;
        GridColumn column = given;
        column.fieldName = name;
        // A width of 0 or less keeps the column's current width. A column that is not there yet
        // keeps 0, and then its section is not resized.
        if (column.width <= 0) {
            const GridColumn* old = find(current, name);
            column.width = old ? old->width : 0;
        }
        merged.columns.append(column);
    }
    // Grid columns the given layout leaves out keep their current order, after the named ones.
    for (const GridColumn& old : current.columns) {
        if (!find(merged, old.fieldName))
            merged.columns.append(old);
    }
    merged.sortField = gridName(layout.sortField);
    // Descending holds only with a known sort field; otherwise the order is ascending.
    merged.sortDescending = !merged.sortField.isEmpty() && layout.sortDescending;
    m_layout = merged;

    // Only m_layout is stored here. layout() returns it unchanged until viewWasReset applies it to
    // the header.
    if (!m_view || m_view->columnCount() == 0) {
        m_headerReady = false; // goes on the header once the view has columns again
        return;
    }

    QHeaderView* header = horizontalHeader();
    // The layout's widths are the columns' own: what filled the grid goes first, and comes
    // again after.
    m_filling = true;
    // The fill is taken off the Word column first, so every width below is a column's own.
    if (const int word = fieldColumn(WordField); word >= 0 && m_wordExtra > 0)
        header->resizeSection(word, header->sectionSize(word) - m_wordExtra);
    m_wordExtra = 0;
    int target = 0;
    for (const GridColumn& column : m_layout.columns) {
        const int logical = fieldColumn(column.fieldName);
        if (logical < 0)
            continue;
        // moveSection works on visual positions. target counts the columns placed so far, so the
        // layout's columns end up at positions 0, 1, 2 and so on.
        const int from = header->visualIndex(logical);
        if (from != target)
            header->moveSection(from, target);
        ++target;
        if (column.width > 0)
            header->resizeSection(logical,
                std::max({ column.width, minimumColumnWidth(column.fieldName), header->sectionSizeHint(logical) }));
        // Hidden sections are also given their stored width, which layout() keeps for them.
        header->setSectionHidden(logical, !column.visible);
    }
    // Fields that are no grid column (the colour) are never shown.
    for (int logical = 0; logical < m_view->columnCount(); ++logical) {
        if (!gridFields().contains(fieldNameOf(logical)))
            header->setSectionHidden(logical, true);
    }
    // A sort field the view does not have gives -1, which means no sort.
    const int sortColumn = m_layout.sortField.isEmpty() ? -1 : fieldColumn(m_layout.sortField);
    // Without a sort column the view shows the table's order, which only ascending gives.
    const Qt::SortOrder order = sortColumn >= 0 && m_layout.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    {
        // The signals are blocked so that setting the indicator does not start the view's own sort
        // by that column. The sort runs just below, and only when it differs.
        const QSignalBlocker quiet(header);
        header->setSortIndicator(sortColumn, order);
    }
    header->viewport()->update();
    if (m_view->sortColumn() != sortColumn || m_view->sortOrder() != order)
        m_view->sort(sortColumn, order);
    // The header now holds the layout. Only after this does fillWidth act, widening the Word
    // column to the viewport.
    m_headerReady = true;
    m_filling = false;
    fillWidth();
}

void EditorGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fillWidth();
}

void EditorGrid::fillWidth()
{
    if (!m_headerReady || m_filling)
        return;
    const int word = fieldColumn(WordField);
    QHeaderView* header = horizontalHeader();
    if (word < 0 || header->isSectionHidden(word))
        return;
    // For example, a header of 300 pixels holding 50 of fill has 250 of its own. With a viewport
    // 320 wide, extra becomes 70 and the Word section goes from 165 to 165 − 50 + 70 = 185. A
    // narrower viewport gives extra 0.
    const int ownLength = header->length() - m_wordExtra;
    const int extra = std::max(0, viewport()->width() - ownLength);
    if (extra == m_wordExtra)
        return;
    // The flag stops the resize below from coming back through onColumnResized.
    m_filling = true;
    header->resizeSection(word, header->sectionSize(word) - m_wordExtra + extra);
    m_wordExtra = extra;
    m_filling = false;
}

void EditorGrid::onColumnResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    Q_UNUSED(newSize);
    if (m_filling || !m_headerReady)
        return;
    // The adult's width is the column's own; the Word column fills the rest again.
    if (logical == fieldColumn(WordField))
        m_wordExtra = 0;
    fillWidth();
}

int EditorGrid::widthForColumns() const
{
    const int indicator = verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width();
    // For example, 224 pixels of own column width, a 14-pixel indicator, two 1-pixel frames and a
    // 17-pixel scroll bar come to 257.
    return horizontalHeader()->length() - m_wordExtra + indicator + 2 * frameWidth()
        + verticalScrollBar()->sizeHint().width();
}

void EditorGrid::clearSort()
{
    GridLayout unsorted = layout();
    unsorted.sortField.clear();
    unsorted.sortDescending = false;
    // Going through applyLayout sorts by column -1 in ascending order, which is the table's own
    // order.
    applyLayout(unsorted);
}

void EditorGrid::saveLayout(const QString& fileName) const
{
    GridSettings::saveLayout(fileName, layout());
}

void EditorGrid::loadLayout(const QString& fileName)
{
    // When no layout is stored, the grid keeps the one it has.
    if (const std::optional<GridLayout> stored = GridSettings::loadLayout(fileName))
        applyLayout(*stored);
}

// --- Focus -----------------------------------------------------------------------------------

void EditorGrid::followFocus()
{
    const WordList* data = m_view ? m_view->wordList() : nullptr;
    // A blank new entry is dropped once the current record has moved off it and it was left
    // untouched.
    if (m_newRowId != 0 && data && data->currentRowId() != m_newRowId)
        dropUntouchedNewEntry();
    syncGridToFocus();
}

void EditorGrid::syncGridToFocus()
{
    if (m_syncingFocus || !m_view)
        return;
    // The flag makes the currentChanged this causes stop in gridCurrentChanged, instead of setting
    // the view's focus back.
    m_syncingFocus = true;
    QItemSelectionModel* selection = selectionModel();
    const int row = m_view->focusedRow();
    // With no focused row, the grid's current cell is cleared.
    if (row < 0) {
        if (selection->currentIndex().isValid())
            selection->clearCurrentIndex();
    } else if (selection->currentIndex().row() != row || !selection->currentIndex().isValid()) {
        int column = selection->currentIndex().isValid() ? selection->currentIndex().column() : -1;
        // The user stays in the same column. Without a current cell, or with a hidden one, the
        // Word column is used, or column 0 when there is no Word column.
        if (column < 0 || isColumnHidden(column))
            column = std::max(0, fieldColumn(WordField));
        const QModelIndex target = m_view->index(row, column);
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        // Scrolling happens only while the grid is shown.
        if (isVisible())
            scrollTo(target);
    }
    verticalHeader()->viewport()->update();
    m_syncingFocus = false;
}

void EditorGrid::gridCurrentChanged(const QModelIndex& current)
{
    verticalHeader()->viewport()->update();
    // A change made by syncGridToFocus, or one to no cell, is not sent back to the view.
    if (m_syncingFocus || !current.isValid() || !m_view)
        return;
    if (current.row() != m_view->focusedRow()) {
        m_syncingFocus = true;
        // The flag keeps syncGridToFocus from running again through the view's announcement while
        // this change is under way.
        m_view->setFocusedRow(current.row()); // the entry side follows through the view's announcement
        m_syncingFocus = false;
    }
}

// --- Fill-drag -------------------------------------------------------------------------------

void EditorGrid::mousePressEvent(QMouseEvent* event)
{
    // The base press runs first, so the current cell is already the pressed one when the drag
    // starts.
    QTableView::mousePressEvent(event);
    handleMousePress(event->button(), event->position().toPoint());
}

void EditorGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    handleMouseMove(event->buttons());
}

void EditorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    handleMouseRelease(event->button());
}

void EditorGrid::handleMousePress(Qt::MouseButton button, const QPoint& position)
{
    // Only a left press on a data cell: a press below the last row hits no cell.
    if (button != Qt::LeftButton || !indexAt(position).isValid())
        return;
    beginCellDrag();
}

void EditorGrid::handleMouseMove(Qt::MouseButtons buttons)
{
    if (buttons & Qt::LeftButton)
        dragCellValue();
}

void EditorGrid::handleMouseRelease(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        endCellDrag();
}

void EditorGrid::beginCellDrag()
{
    if (!m_view)
        return;
    WordList* data = m_view->wordList();
    m_dragging = true;
    // The drag takes the focused row, the current column and that field's value from the data
    // set's current record. The value is copied later into each neighbouring row the pointer
    // reaches.
    m_dragRowIndex = m_view->focusedRow();
    const QModelIndex current = currentIndex();
    m_dragColumnIndex = current.isValid() ? current.column() : -1;
    m_dragFieldName = fieldNameOf(m_dragColumnIndex);
    m_dragValue.clear();
    if (!m_dragFieldName.isEmpty() && data && !data->dataSet().isEmpty())
        m_dragValue = data->dataSet().fieldByName(m_dragFieldName).asString();
}

void EditorGrid::dragCellValue()
{
    WordList* data = m_view ? m_view->wordList() : nullptr;
    if (!m_dragging || m_dragFieldName.isEmpty() || !data)
        return;
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : -1;
    const int row = m_view->focusedRow();
    // A row is filled only when the focus moved exactly one row, in the same column, from the last
    // row filled. For example, from row 4 to 5 fills row 5. A jump from 5 to 7 fills nothing and
    // keeps 5 as the reference.
    if (column != m_dragColumnIndex || row < 0 || std::abs(row - m_dragRowIndex) != 1)
        return;
    DataTable& table = data->dataSet();
    // Nothing is written while the table is announcing a change, has its controls off, or is
    // empty.
    if (table.notifying() || table.controlsDisabled() || table.isEmpty())
        return;
    try {
        // The inner catch cancels the edit so the record is not left open, then passes the error
        // on. The outer catch reports only std::exception.
        try {
            table.edit();
            table.fieldByName(m_dragFieldName).setAsString(m_dragValue);
            table.post();
        } catch (...) {
            table.cancel();
            throw;
        }
    } catch (const std::exception& failure) {
        emit failed(errorText(failure));
    }
    // The reference row moves on even when the write failed.
    m_dragRowIndex = m_view->focusedRow();
}

void EditorGrid::endCellDrag()
{
    m_dragging = false;
    // -99 is far from any real row, so no row is ever exactly one away from it.
    m_dragRowIndex = -99;
    m_dragColumnIndex = -99;
    m_dragFieldName.clear();
    m_dragValue.clear();
}

// --- Navigator -------------------------------------------------------------------------------

void EditorGrid::navigate(GridNavigator::Button button)
{
    if (!m_view)
        return;
    using Button = GridNavigator::Button;
    switch (button) {
    case Button::First:
        navigatorMove(0);
        break;
    case Button::PriorPage:
        // For example, focus at row 30 with 12 rows a page goes to row 18; from row 5 it goes to
        // row 0.
        navigatorMove(std::max(0, m_view->focusedRow() - rowsPerPage()));
        break;
    case Button::Prior:
        navigatorMove(std::max(0, m_view->focusedRow() - 1));
        break;
    case Button::Next:
        // Next on the last row stays there. With no rows, the target is -1, which navigatorMove
        // ignores.
        navigatorMove(std::min(m_view->rowCount() - 1, m_view->focusedRow() + 1));
        break;
    case Button::NextPage:
        navigatorMove(std::min(m_view->rowCount() - 1, m_view->focusedRow() + rowsPerPage()));
        break;
    case Button::Last:
        navigatorMove(m_view->rowCount() - 1);
        break;
    case Button::Insert:
        navigatorInsert(false);
        break;
    case Button::Append:
        navigatorInsert(true);
        break;
    case Button::Delete:
        navigatorDelete();
        break;
    case Button::Edit:
        navigatorEdit();
        break;
    case Button::Post:
        navigatorPost();
        break;
    case Button::Cancel:
        navigatorCancel();
        break;
    }
}

int EditorGrid::rowsPerPage() const
{
    // For example, a viewport 300 pixels high with 20-pixel rows gives 15 rows a page; there is
    // always at least 1.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / rowHeight);
}

void EditorGrid::navigatorMove(int row)
{
    if (row < 0 || row >= m_view->rowCount())
        return;
    // editsDue is announced before the focus moves, and navigated after the grid has followed.
    emit editsDue();
    m_view->setFocusedRow(row);
    syncGridToFocus();
    emit navigated();
}

void EditorGrid::navigatorInsert(bool atEnd)
{
    WordList* collection = m_view->wordList();
    TableModel* model = m_view->tableModel();
    if (!collection || !model)
        return;
    emit editsDue();
    // An earlier untouched blank entry is dropped first, so blank entries do not pile up.
    dropUntouchedNewEntry();
    try {
        // The model would only refuse the row; the user learns why.
        collection->checkRowIdLeft();
    } catch (const std::exception& failure) {
        emit failed(errorText(failure));
        return;
    }
    DataTable& table = collection->dataSet();
    // The new entry goes at the table's current record. With Append, or with no current record, it
    // goes at the end.
    const int row = atEnd || table.recNo() < 0 ? model->rowCount() : table.recNo();
    // A filter would hide the blank entry at once, and the grid would open another for typing.
    m_view->keepNextNewRowShown();
    if (!model->insertRows(row, 1))
        return;
    // The blank entry is remembered until it is filled in or dropped.
    m_newRowId = collection->currentRowId();
    // The new entry is the table's current record; the grid follows and its word is typed in.
    const int focused = m_view->focusedRow();
    const int column = fieldColumn(WordField);
    // The Word cell of the new entry opens for typing right away.
    if (focused >= 0 && column >= 0) {
        const QModelIndex cell = m_view->index(focused, column);
        setCurrentIndex(cell);
        edit(cell);
    }
    emit navigated();
}

void EditorGrid::dropUntouchedNewEntry()
{
    const qint32 id = m_newRowId;
    // The remembered id is cleared before any checks, so each blank entry is looked at only once.
    m_newRowId = 0;
    WordList* collection = m_view ? m_view->wordList() : nullptr;
    TableModel* model = m_view ? m_view->tableModel() : nullptr;
    if (id == 0 || !collection || !model)
        return;
    DataTable& table = collection->dataSet();
    const int row = m_view->tableRowOf(id);
    // The entry stays when the table is busy or not browsing (for example while a record is being
    // edited), or when anything has been put into it.
    if (row < 0 || table.notifying() || table.controlsDisabled() || table.state() != TableState::Browse
        || !untouched(id))
        return;
    // The focus has gone on to another entry, which keeps it.
    const qint32 current = collection->currentRowId();
    model->removeRows(row, 1);
    // Removing a row shifts the rows after it, so the current record is found again by its id.
    // When the focus was on the dropped entry, no row is set.
    const int currentRow = current == id ? -1 : m_view->tableRowOf(current);
    if (currentRow >= 0)
        model->setCurrentRow(currentRow);
}

bool EditorGrid::untouched(qint32 id) const
{
    const WordList* collection = m_view ? m_view->wordList() : nullptr;
    const int row = m_view ? m_view->tableRowOf(id) : -1;
    if (!collection || row < 0)
        return false;
    const DataTable& table = collection->dataSet();
    for (const QString& field : { WordField, CategoryField, StatusField }) {
        // An entry counts as untouched only with an empty word, category and status, no colour,
        // and no picture or clip.
        if (!table.value(row, table.fieldIndex(field)).toString().isEmpty())
            return false;
    }
    return table.value(row, table.fieldIndex(BackColorField)).isNull() && !collection->hasPhotoOf(id)
        && !collection->hasAudioOf(id);
}

void EditorGrid::navigatorDelete()
{
    // The focused entry goes with its picture and clip, without a question.
    WordList* collection = m_view->wordList();
    if (!collection || m_view->rowCount() == 0 || m_view->focusedRow() < 0)
        return;
    TableModel* model = m_view->tableModel();
    // The table's current record is removed, which is the focused entry. entryAboutToGo is
    // announced first.
    const int row = collection->dataSet().recNo();
    emit entryAboutToGo();
    if (model && row >= 0)
        model->removeRows(row, 1);
    emit navigated();
}

void EditorGrid::navigatorEdit()
{
    const int row = m_view->focusedRow();
    if (row < 0)
        return;
    // The focused cell, or the word when no shown cell is focused.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    // Editing opens on the focused cell, or on the Word cell when there is none or its column is
    // hidden.
    if (column < 0 || isColumnHidden(column))
        column = fieldColumn(WordField);
    if (column < 0)
        return;
    const QModelIndex cell = m_view->index(row, column);
    setCurrentIndex(cell);
    edit(cell);
}

void EditorGrid::navigatorPost()
{
    // The cell being typed is written first; then editsDue and navigated are announced.
    commitEdit();
    emit editsDue();
    emit navigated();
}

void EditorGrid::navigatorCancel()
{
    // Closing with RevertModelCache goes through the grid's closeEditor, which may already drop a
    // blank entry. The later dropFocusedNewEntry then finds nothing to do.
    if (editing() && m_delegate->lastEditor)
        closeEditor(m_delegate->lastEditor, QAbstractItemDelegate::RevertModelCache);
    emit editsCancelled();
    dropFocusedNewEntry();
    emit navigated();
}

bool EditorGrid::dropFocusedNewEntry()
{
    const WordList* collection = m_view ? m_view->wordList() : nullptr;
    if (m_newRowId == 0 || !collection || collection->currentRowId() != m_newRowId)
        return false;
    const int rows = m_view->rowCount();
    dropUntouchedNewEntry();
    // This is true only when the row count fell, that is, when the blank entry really went.
    return m_view->rowCount() < rows;
}

// --- Keys ------------------------------------------------------------------------------------

void EditorGrid::keyPressEvent(QKeyEvent* event)
{
    if (!m_view) {
        QTableView::keyPressEvent(event);
        return;
    }
    // The keypad flag is ignored, so the keypad's arrows and Insert work like the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Down && modifiers == Qt::NoModifier && m_view->focusedRow() == m_view->rowCount() - 1) {
        // Past the last row a new entry starts, unless that row is an untouched new one.
        commitEdit();
        const WordList* collection = m_view->wordList();
        // Down on the last row commits the edit, then appends an entry, unless the focus is
        // already on an untouched blank one.
        if (!(m_newRowId != 0 && collection && collection->currentRowId() == m_newRowId && untouched(m_newRowId)))
            navigatorInsert(true);
        event->accept();
        return;
    }
    if (key == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        navigatorInsert(false);
        event->accept();
        return;
    }
    // Ctrl+Delete deletes the entry only outside cell editing.
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier && !editing()) {
        navigatorDelete();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier && !editing() && dropFocusedNewEntry()) {
        // Only then: otherwise Esc goes on to the window, which closes.
        emit navigated();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool EditorGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool was = editing();
    const bool result = QTableView::edit(index, trigger, event);
    // editingChanged is announced only when the editing state really changed.
    if (editing() != was)
        emit editingChanged();
    return result;
}

void EditorGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool was = editing();
    QTableView::closeEditor(editor, hint);
    // Cancelling an edit of the blank entry removes it; navigated is announced only when it really
    // went.
    if (hint == QAbstractItemDelegate::RevertModelCache && dropFocusedNewEntry())
        emit navigated();
    if (editing() != was)
        emit editingChanged();
}
