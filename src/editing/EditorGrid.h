// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GridSettings.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>

class WordView;

// The grid's navigator bar, the usual record buttons of a data grid: to the first entry, a page
// back, the prior, the next, a page on and the last entry; insert an entry before the focused
// one, append one at the end, delete the focused one; edit the focused cell, post what is being
// edited, cancel it. (A data grid's refresh and bookmark buttons are not on it.) Post and
// cancel work only while an entry is being edited, edit only while none is. Each button has
// a tooltip. The bar only reports its clicks; the grid it is given to (EditorGrid::setNavigator)
// does the work, and the window says when an entry is being edited (setEditing). The buttons
// are named "Navigator" + the Button's name.
class GridNavigator final : public QWidget
{
    Q_OBJECT

public:
    enum class Button { First, PriorPage, Prior, Next, NextPage, Last, Insert, Append, Delete, Edit, Post, Cancel };
    Q_ENUM(Button)

    explicit GridNavigator(QWidget* parent = nullptr);

    // An entry is being edited (a cell editor is open, or a box holds typing).
    void setEditing(bool editing);
    bool editing() const { return m_editing; }

signals:
    void clicked(GridNavigator::Button button);

private:
    QAbstractButton* buttonOf(Button button) const;

    bool m_editing = false;
};

// The editor's grid: a table view on the word view that owns everything of the grid.
// - Columns: the Word, Category and Status columns with their captions, the RowID column kept
//   hidden (the media filters read it), no other field shown. Their order, widths, visibility
//   and the sort order are the layout, which survives the view's resets (an opening, a
//   reload) and goes to and comes from "Grid.ini" (GridSettings).
// - The row indicator at the left, a marker at the focused row.
// - Focus: the current cell stays on the view's focused row, and a cell the adult picks
//   makes its row the focused one.
// - Fill-drag: a left press on a cell, then each move to the next row up or down in the same
//   column writes the start cell's value there; the release ends it.
// - The navigator bar's moves, inserts, deletes, edit, post and cancel, and the same from the
//   keyboard, as in any data grid: Down on the last row appends an entry, Insert inserts one
//   before the focused row, Ctrl+Delete deletes the focused entry; a cell being edited keeps
//   its own keys (Delete deletes a character there). An entry the navigator or the keyboard
//   started goes again when the adult leaves it without filling anything in (no word,
//   category, status, colour, picture or clip), and at once on Esc or cancel.
//
// The grid does not own the word view (the presenter does): it lets go of it when the view
// goes. What the entry side of the window must do around the navigator's work it learns from
// the signals. Errors of a fill-drag write are reported through failed(); the row keeps its value.
class EditorGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit EditorGrid(QWidget* parent = nullptr);

    // Shows view (not owned), once; its columns get the layout kept so far.
    void setWordView(WordView* view);
    WordView* wordView() const;
    // bar's buttons work on this grid from now on.
    void setNavigator(GridNavigator* bar);

    // --- Layout --------------------------------------------------------------------------------

    // The layout as it stands (columns in their order, widths, visibility, sort).
    GridLayout layout() const;
    // Puts columns in the order layout names them (the grid's others follow in their order),
    // sets their widths (0 keeps the width) and visibility, and sorts as it says.
    void applyLayout(const GridLayout& layout);
    // Back to the table's own order.
    void clearSort();
    // The width that shows every visible column side by side, with the row indicator, the
    // frame and room for the vertical scroll bar.
    int widthForColumns() const;
    // Writes the layout to fileName (Error "Cannot write ..." when it cannot), or applies the
    // layout fileName holds; a missing file leaves the layout as it is.
    void saveLayout(const QString& fileName) const;
    void loadLayout(const QString& fileName);

    // --- Focus and editing ---------------------------------------------------------------------

    // The current cell goes to the view's focused row; an entry the navigator started goes
    // when the focus has left it untouched.
    void followFocus();
    // Writes what an open cell editor holds into its cell and closes it, so that a command
    // that moves the focus does not have the editor write into the entry it moved to.
    void commitEdit();
    // The entry the navigator started goes when left untouched, whatever is focused now.
    void dropUntouchedNewEntry();
    using QTableView::edit;
    // A cell editor is open.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // The number of rows a page back or on moves: the rows the grid shows at once, at least 1.
    int rowsPerPage() const;

    // --- Fill-drag -----------------------------------------------------------------------------

    bool dragging() const { return m_dragging; }
    int dragRowIndex() const { return m_dragRowIndex; }
    int dragColumnIndex() const { return m_dragColumnIndex; }
    const QString& dragFieldName() const { return m_dragFieldName; }
    const QString& dragValue() const { return m_dragValue; }
    void endCellDrag();

signals:
    // The navigator is about to move the focus or start an entry: what the entry side holds
    // goes into the current entry now.
    void editsDue();
    // The navigator is about to delete the focused entry: what was typed for it goes with it.
    void entryAboutToGo();
    // The navigator moved, started or deleted an entry.
    void navigated();
    // A cell editor opened or closed.
    void editingChanged();
    // The navigator's cancel: what the entry side holds untyped goes too.
    void editsCancelled();
    // A fill-drag write failed; message says why.
    void failed(const QString& message);

protected:
    // The view handles the mouse first, so that the focus is on the cell under the pointer
    // when the fill-drag looks at it. The headers are widgets of their own and never get here.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The data grid's keys for new and deleted entries; see the class comment.
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // A cell editor closed with Esc on an untouched new entry takes the entry along.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // A wider grid gives its free width to the Word column (see fillWidth).
    void resizeEvent(QResizeEvent* event) override;

private:
    class Delegate;

    // The grid's columns, as the table's fields in grid order (backColor is no grid column).
    static const QStringList& gridFields();
    int fieldColumn(const QString& fieldName) const;
    QString fieldNameOf(int column) const;
    // After the rows were taken away and given back the header starts afresh: the layout
    // kept here goes back on it.
    void viewAboutToBeReset();
    void viewWasReset();
    void setColumnCaptions();
    // The narrowest a column may be to show its values whole (0: no limit).
    int minimumColumnWidth(const QString& fieldName) const;
    void syncGridToFocus();
    // Gives the Word column the width the grid's visible columns leave free of the viewport, or
    // takes back what it was given when the columns need it.
    void fillWidth();
    // An adult's resize of a column: a resized Word column has that width as its own.
    void onColumnResized(int logical, int oldSize, int newSize);
    void gridCurrentChanged(const QModelIndex& current);

    void handleMousePress(Qt::MouseButton button, const QPoint& position);
    void handleMouseMove(Qt::MouseButtons buttons);
    void handleMouseRelease(Qt::MouseButton button);
    void beginCellDrag();
    void dragCellValue();

    void navigate(GridNavigator::Button button);
    void navigatorMove(int row);
    void navigatorInsert(bool atEnd);
    void navigatorDelete();
    void navigatorEdit();
    void navigatorPost();
    void navigatorCancel();
    // The focused entry is the one the navigator started, still untouched: it goes. Gives
    // whether it went.
    bool dropFocusedNewEntry();
    // The entry id has nothing filled in: no word, category, status, colour, picture or clip.
    bool untouched(qint32 id) const;

    QPointer<WordView> m_view;
    Delegate* m_delegate; // Qt child
    GridLayout m_layout; // the layout while the header has no columns
    bool m_headerReady = false; // the header shows the view's columns with m_layout applied
    // What the Word column was widened by beyond its own width, to fill the grid: shown, never
    // part of the layout kept or stored, so a list opened in a narrower window gets its own
    // widths back.
    int m_wordExtra = 0;
    bool m_filling = false;
    bool m_syncingFocus = false;
    // The entry the navigator's insert or append started, until the adult leaves it (0: none).
    qint32 m_newRowId = 0;

    bool m_dragging = false;
    int m_dragRowIndex = -99;
    int m_dragColumnIndex = -99;
    QString m_dragFieldName;
    QString m_dragValue;
};
