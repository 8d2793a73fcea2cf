// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "uGridSettings.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>

class TWordView;

// The grid's navigator bar, the usual record buttons of a data grid: to the first entry, a page
// back, the prior, the next, a page on and the last entry; insert an entry before the focused
// one, append one at the end, delete the focused one; edit the focused cell, post what is being
// edited, cancel it. (A data grid's refresh and bookmark buttons are not on it.) Post and
// cancel work only while an entry is being edited, edit only while none is. Each button has
// a tooltip. The bar only reports its clicks; the grid it is given to (TEditorGrid::SetNavigator)
// does the work, and the window says when an entry is being edited (SetEditing). The buttons
// are named "Navigator" + the TButton's name.
class TGridNavigator final : public QWidget
{
    Q_OBJECT

public:
    enum class TButton { First, PriorPage, Prior, Next, NextPage, Last, Insert, Append, Delete, Edit, Post, Cancel };
    Q_ENUM(TButton)

    explicit TGridNavigator(QWidget* Parent = nullptr);

    // An entry is being edited (a cell editor is open, or a box holds typing).
    void SetEditing(bool Editing);
    bool Editing() const { return FEditing; }

signals:
    void Clicked(TGridNavigator::TButton Button);

private:
    QAbstractButton* ButtonOf(TButton Button) const;

    bool FEditing = false;
};

// The editor's grid: a table view on the word view that owns everything of the grid.
// - Columns: the Word, Category and Status columns with their captions, the RowID column kept
//   hidden (the media filters read it), no other field shown. Their order, widths, visibility
//   and the sort order are the layout, which survives the view's resets (an opening, a
//   reload) and goes to and comes from "Grid.ini" (TGridSettings).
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
// the signals. Errors of a fill-drag write are reported through Failed; the row keeps its value.
class TEditorGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit TEditorGrid(QWidget* Parent = nullptr);

    // Shows View (not owned), once; its columns get the layout kept so far.
    void SetWordView(TWordView* View);
    TWordView* WordView() const;
    // Bar's buttons work on this grid from now on.
    void SetNavigator(TGridNavigator* Bar);

    // --- Layout --------------------------------------------------------------------------------

    // The layout as it stands (columns in their order, widths, visibility, sort).
    TGridLayout Layout() const;
    // Puts columns in the order Layout names them (the grid's others follow in their order),
    // sets their widths (0 keeps the width) and visibility, and sorts as it says.
    void ApplyLayout(const TGridLayout& Layout);
    // Back to the table's own order.
    void ClearSort();
    // The width that shows every visible column side by side, with the row indicator, the
    // frame and room for the vertical scroll bar.
    int WidthForColumns() const;
    // Writes the layout to FileName (Error "Cannot write ..." when it cannot), or applies the
    // layout FileName holds; a missing file leaves the layout as it is.
    void SaveLayout(const QString& FileName) const;
    void LoadLayout(const QString& FileName);

    // --- Focus and editing ---------------------------------------------------------------------

    // The current cell goes to the view's focused row; an entry the navigator started goes
    // when the focus has left it untouched.
    void FollowFocus();
    // Writes what an open cell editor holds into its cell and closes it, so that a command
    // that moves the focus does not have the editor write into the entry it moved to.
    void CommitEdit();
    // The entry the navigator started goes when left untouched, whatever is focused now.
    void DropUntouchedNewEntry();
    using QTableView::edit;
    // A cell editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // The number of rows a page back or on moves: the rows the grid shows at once, at least 1.
    int RowsPerPage() const;

    // --- Fill-drag -----------------------------------------------------------------------------

    bool Dragging() const { return FDragging; }
    int DragRowIndex() const { return FDragRowIndex; }
    int DragColumnIndex() const { return FDragColumnIndex; }
    const QString& DragFieldName() const { return FDragFieldName; }
    const QString& DragValue() const { return FDragValue; }
    void EndCellDrag();

signals:
    // The navigator is about to move the focus or start an entry: what the entry side holds
    // goes into the current entry now.
    void EditsDue();
    // The navigator is about to delete the focused entry: what was typed for it goes with it.
    void EntryAboutToGo();
    // The navigator moved, started or deleted an entry.
    void Navigated();
    // A cell editor opened or closed.
    void EditingChanged();
    // The navigator's cancel: what the entry side holds untyped goes too.
    void EditsCancelled();
    // A fill-drag write failed; Message says why.
    void Failed(const QString& Message);

protected:
    // The view handles the mouse first, so that the focus is on the cell under the pointer
    // when the fill-drag looks at it. The headers are widgets of their own and never get here.
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    // The data grid's keys for new and deleted entries; see the class comment.
    void keyPressEvent(QKeyEvent* Event) override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    // A cell editor closed with Esc on an untouched new entry takes the entry along.
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    // A wider grid gives its free width to the Word column (see FillWidth).
    void resizeEvent(QResizeEvent* Event) override;

private:
    class TDelegate;

    // The grid's columns, as the table's fields in grid order (BackColor is no grid column).
    static const QStringList& GridFields();
    int FieldColumn(const QString& FieldName) const;
    QString FieldNameOf(int Column) const;
    // After the rows were taken away and given back the header starts afresh: the layout
    // kept here goes back on it.
    void ViewAboutToBeReset();
    void ViewWasReset();
    void SetColumnCaptions();
    // The narrowest a column may be to show its values whole (0: no limit).
    int MinimumWidth(const QString& FieldName) const;
    void SyncGridToFocus();
    // Gives the Word column the width the grid's visible columns leave free of the viewport, or
    // takes back what it was given when the columns need it.
    void FillWidth();
    // An adult's resize of a column: a resized Word column has that width as its own.
    void ColumnResized(int Logical, int OldSize, int NewSize);
    void GridCurrentChanged(const QModelIndex& Current);

    void cxGrid1DBTableView1MouseDown(Qt::MouseButton Button, const QPoint& Position);
    void cxGrid1DBTableView1MouseMove(Qt::MouseButtons Buttons);
    void cxGrid1DBTableView1MouseUp(Qt::MouseButton Button);
    void BeginCellDrag();
    void DragCellValue();

    void Navigate(TGridNavigator::TButton Button);
    void NavigatorMove(int Row);
    void NavigatorInsert(bool AtEnd);
    void NavigatorDelete();
    void NavigatorEdit();
    void NavigatorPost();
    void NavigatorCancel();
    // The focused entry is the one the navigator started, still untouched: it goes. Gives
    // whether it went.
    bool DropFocusedNewEntry();
    // The entry Id has nothing filled in: no word, category, status, colour, picture or clip.
    bool Untouched(qint32 Id) const;

    QPointer<TWordView> FView;
    TDelegate* FDelegate; // Qt child
    TGridLayout FLayout; // the layout while the header has no columns
    bool FHeaderReady = false; // the header shows the view's columns with FLayout applied
    // What the Word column was widened by beyond its own width, to fill the grid: shown, never
    // part of the layout kept or stored, so a list opened in a narrower window gets its own
    // widths back.
    int FWordExtra = 0;
    bool FFilling = false;
    bool FSyncingFocus = false;
    // The entry the navigator's insert or append started, until the adult leaves it (0: none).
    qint32 FNewRowID = 0;

    bool FDragging = false;
    int FDragRowIndex = -99;
    int FDragColumnIndex = -99;
    QString FDragFieldName;
    QString FDragValue;
};
