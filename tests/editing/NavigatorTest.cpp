// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's navigator bar and the grid's record keys in the real editor window, offscreen:
// the buttons with their tooltips, the page moves, edit, post and cancel for the grid's cells
// and the entry boxes, and Down, Insert, Esc and Delete as a data grid has them; and a list
// written with more fields than the grid shows, edited in the grid and saved.

#include "EditorFixture.h"
#include "ListFileCipher.h"
#include "WordArchive.h"

#include <QDir>
#include <QToolButton>

#include <string>
#include <vector>

using namespace editorfixtures;

namespace {

class NavigatorTest : public EditorFixture
{
protected:
    // Object names carry a "Navigator" prefix, so "Post" finds "NavigatorPost", as listed in the
    // order test below.
    QToolButton* button(const std::string& name) { return find<QToolButton>(("Navigator" + name).c_str()); }
    void click(const std::string& name)
    {
        button(name)->click();
        // Settling after each click lets queued events run before the test checks the grid, the
        // boxes or the table.
        settle();
    }

    // Sends a key where the keyboard is: the open cell editor, else the grid.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no focus, or focus in another window, keys go to the grid instead. A key is then
        // never lost or sent outside the editor.
        QWidget* target = QApplication::focusWidget();
        if (!target || !m_editor->isAncestorOf(target))
            target = grid();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }

    QWidget* cellEditor()
    {
        // Only a focus widget inside the grid's viewport counts as an open cell editor. Tests read
        // nullptr as "no cell is being edited".
        QWidget* focus = QApplication::focusWidget();
        return focus && grid()->viewport()->isAncestorOf(focus) ? focus : nullptr;
    }

    QStringList tableWords()
    {
        QStringList words;
        // Reads the Word field straight from the table, row by row in table order, so it shows
        // what was posted rather than what an editor holds.
        for (int row = 0; row < table().recordCount(); ++row)
            words << table().value(row, table().fieldIndex("Word")).toString();
        return words;
    }

    // A pending edit counts only when both Post and Cancel are enabled. Either one alone does not
    // count.
    bool canPost() { return button("Post")->isEnabled() && button("Cancel")->isEnabled(); }

    void SetUp() override
    {
        EditorFixture::SetUp();
        // The window is activated and the grid focused so that focusWidget() has a value and keys
        // reach the grid from the start.
        m_editor->activateWindow();
        grid()->setFocus();
    }
};

TEST_F(NavigatorTest, ShowsTheRecordButtonsWithTooltipsInTheirOrder)
{
    // The expected left-to-right order of the bar's twelve buttons.
    const QStringList expected { "NavigatorFirst", "NavigatorPriorPage", "NavigatorPrior", "NavigatorNext",
        "NavigatorNextPage", "NavigatorLast", "NavigatorInsert", "NavigatorAppend", "NavigatorDelete", "NavigatorEdit",
        "NavigatorPost", "NavigatorCancel" };
    auto* bar = find<GridNavigator>("navigator");
    QStringList shown;
    for (QAbstractButton* each : bar->findChildren<QAbstractButton*>()) {
        EXPECT_TRUE(each->isVisible()) << each->objectName().toStdString();
        EXPECT_FALSE(each->toolTip().isEmpty()) << each->objectName().toStdString();
        // Each button must show something: an icon, a text, or both.
        EXPECT_FALSE(each->icon().isNull() && each->text().isEmpty()) << each->objectName().toStdString();
        shown << each->objectName();
    }
    // Left to right, and nothing else: no refresh or bookmark buttons.
    std::sort(shown.begin(), shown.end(), [bar](const QString& a, const QString& b) {
        return bar->findChild<QWidget*>(a)->x() < bar->findChild<QWidget*>(b)->x();
    });
    EXPECT_EQ(shown, expected);
    // Each button lies inside the bar, which fits the list side.
    for (QAbstractButton* each : bar->findChildren<QAbstractButton*>())
        EXPECT_TRUE(bar->rect().contains(each->geometry())) << each->objectName().toStdString();
    // With nothing being edited, Post and Cancel are off and Edit is on.
    EXPECT_FALSE(canPost());
    EXPECT_TRUE(button("Edit")->isEnabled());
}

TEST_F(NavigatorTest, PageButtonsMoveByTheRowsTheGridShows)
{
    for (int i = 0; i < 60; ++i)
        add(QStringLiteral("w%1").arg(i));
    settle();
    // The page size comes from the grid's visible rows, which depend on the window's size
    // offscreen. The asserts keep two full pages inside 60 rows so no move is clamped. With 20
    // rows per page: First gives row 0, NextPage 20, NextPage 40, PriorPage 20, and the label
    // shows 21 because it counts from one.
    const int page = grid()->rowsPerPage();
    ASSERT_GT(page, 1);
    ASSERT_LT(page * 2, 60);
    click("First");
    click("NextPage");
    EXPECT_EQ(view()->focusedRow(), page);
    click("NextPage");
    EXPECT_EQ(view()->focusedRow(), 2 * page);
    click("PriorPage");
    EXPECT_EQ(view()->focusedRow(), page);
    EXPECT_EQ(currentIdxLabel(), QString::number(page + 1));
    click("PriorPage");
    // The first PriorPage goes from the first page to row 0, and the second stays at row 0.
    click("PriorPage");
    EXPECT_EQ(view()->focusedRow(), 0);
    click("Last");
    // NextPage from the last row stays on row 59 instead of going past the end.
    click("NextPage");
    EXPECT_EQ(view()->focusedRow(), 59);
}

TEST_F(NavigatorTest, EditPostAndCancelWorkOnTheFocusedCell)
{
    addWords({ "cat", "dog" });
    // Clearing the flag first shows that Post set it, and later that Cancel left it clear.
    data().setModified(false);
    click("First");

    click("Edit");
    ASSERT_NE(cellEditor(), nullptr);
    EXPECT_TRUE(canPost());
    EXPECT_FALSE(button("Edit")->isEnabled());
    // End, then "s", turns "cat" into "cats".
    QTest::keyClick(cellEditor(), Qt::Key_End);
    QTest::keyClicks(cellEditor(), "s");
    click("Post");
    EXPECT_EQ(cellEditor(), nullptr);
    EXPECT_EQ(tableWords(), (QStringList { "cats", "dog" }));
    EXPECT_TRUE(data().modified());
    EXPECT_FALSE(canPost());

    data().setModified(false);
    click("Edit");
    QTest::keyClicks(cellEditor(), "zzz");
    // Cancel drops the typed "zzz", and the modified flag stays false.
    click("Cancel");
    EXPECT_EQ(cellEditor(), nullptr);
    EXPECT_EQ(tableWords(), (QStringList { "cats", "dog" }));
    EXPECT_FALSE(data().modified());
    EXPECT_FALSE(canPost());
    // Cancelling an edit of an existing record removes no record.
    EXPECT_EQ(table().recordCount(), 2);
}

TEST_F(NavigatorTest, PostAndCancelWorkOnTheBoxesTyping)
{
    addWords({ "cat", "dog" });
    click("First");
    auto* wordBox = find<QLineEdit>("wordEdit");
    wordBox->setFocus();
    // The cursor moves to the end without selecting, so the typed "x" is appended instead of
    // replacing the word.
    wordBox->end(false);
    QTest::keyClicks(wordBox, "x");
    settle();
    EXPECT_TRUE(canPost());
    click("Cancel");
    EXPECT_EQ(wordBox->text(), "cat");
    EXPECT_FALSE(canPost());
    wordBox->setFocus();
    // Moving the focus away after Cancel must not write back the typing that was thrown away.
    grid()->setFocus(); // leaving the box writes nothing: the typing is gone
    settle();
    EXPECT_EQ(tableWords(), (QStringList { "cat", "dog" }));

    wordBox->setFocus();
    wordBox->end(false);
    QTest::keyClicks(wordBox, "s");
    settle();
    click("Post");
    EXPECT_EQ(tableWords(), (QStringList { "cats", "dog" }));
    EXPECT_FALSE(canPost());
}

TEST_F(NavigatorTest, CancelRemovesANewEntryNothingWasTypedInto)
{
    addWords({ "cat" });
    // Append adds a second record and makes Cancel available. Cancel with nothing typed removes it
    // again, and the box and the row count go back to the one remaining word.
    click("Append");
    ASSERT_EQ(table().recordCount(), 2);
    EXPECT_TRUE(canPost());
    click("Cancel");
    EXPECT_EQ(tableWords(), QStringList { "cat" });
    EXPECT_EQ(find<QLineEdit>("wordEdit")->text(), "cat");
    EXPECT_EQ(rowCountLabel(), "1");
}

TEST_F(NavigatorTest, DownOnTheLastRowAppendsAndAnUntouchedNewRowAppendsNoMore)
{
    addWords({ "cat", "dog" });
    click("First");
    // Down from row 0 only moves the focus. The next Down, on the last row, appends a row and
    // opens its word cell.
    press(Qt::Key_Down);
    EXPECT_EQ(view()->focusedRow(), 1);
    EXPECT_EQ(table().recordCount(), 2);

    press(Qt::Key_Down);
    ASSERT_EQ(table().recordCount(), 3);
    EXPECT_EQ(view()->focusedRow(), 2);
    ASSERT_NE(cellEditor(), nullptr) << "the new entry's word is typed in at once";
    // Down on the new row that was never typed into adds no fourth row.
    press(Qt::Key_Down);
    EXPECT_EQ(table().recordCount(), 3);

    QTest::keyClicks(cellEditor(), "ant");
    // Once "ant" is typed, Down appends a further empty row, seen as "". Typing "bee" and pressing
    // Up posts it and moves back to row 2.
    press(Qt::Key_Down);
    EXPECT_EQ(tableWords(), (QStringList { "cat", "dog", "ant", "" }));
    QTest::keyClicks(cellEditor(), "bee");
    press(Qt::Key_Up);
    EXPECT_EQ(tableWords(), (QStringList { "cat", "dog", "ant", "bee" }));
    EXPECT_EQ(view()->focusedRow(), 2);
}

TEST_F(NavigatorTest, InsertStartsAnEntryBeforeTheFocusedRow)
{
    addWords({ "cat", "dog" });
    click("Last");
    // Insert on row 1 ("dog") starts an entry before it. After Return the order is cat, cow, dog,
    // with focus on row 1.
    press(Qt::Key_Insert);
    ASSERT_NE(cellEditor(), nullptr);
    QTest::keyClicks(cellEditor(), "cow");
    press(Qt::Key_Return);
    EXPECT_EQ(tableWords(), (QStringList { "cat", "cow", "dog" }));
    EXPECT_EQ(view()->focusedRow(), 1);
}

// Esc on an entry started from the keyboard and never changed takes it away again, and the
// window stays; on any other entry Esc is the window's and closes it.
TEST_F(NavigatorTest, EscRemovesAnUntouchedNewEntryAndOtherwiseClosesTheWindow)
{
    // Each case starts a new entry one way and meets Esc either in the open cell or on the row.
    struct Case
    {
        const char* label;
        int startKey; // Down on the last row, or Insert
        bool closeCellFirst; // the cell editor is closed (posting nothing) before Esc
    };
    const Case cases[] = {
        { "Down, Esc in the cell", Qt::Key_Down, false },
        { "Insert, Esc in the cell", Qt::Key_Insert, false },
        { "Down, Esc on the row", Qt::Key_Down, true },
    };
    addWords({ "cat", "dog" });
    // All cases run on the same fixture. Each must end with only "cat" and "dog" left, so the next
    // case starts from the same state.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        click("Last");
        grid()->setFocus();
        press(testCase.startKey);
        ASSERT_EQ(table().recordCount(), 3);
        if (testCase.closeCellFirst) {
            // Return closes the editor without typing, and the untouched row must remain for the
            // Esc that follows.
            press(Qt::Key_Return);
            ASSERT_EQ(cellEditor(), nullptr);
            ASSERT_EQ(table().recordCount(), 3);
        }
        press(Qt::Key_Escape);
        EXPECT_EQ(tableWords(), (QStringList { "cat", "dog" }));
        EXPECT_TRUE(m_editor->isVisible());
        EXPECT_EQ(rowCountLabel(), "2");
    }
    // With no new entry left, Esc belongs to the window and closes it.
    press(Qt::Key_Escape);
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_EQ(tableWords(), (QStringList { "cat", "dog" }));
}

TEST_F(NavigatorTest, DeleteKeepsItsMeaningInACellAndCtrlDeleteDeletesTheEntry)
{
    addWords({ "cat", "dog" });
    click("First");
    click("Edit");
    ASSERT_NE(cellEditor(), nullptr);
    QTest::keyClick(cellEditor(), Qt::Key_Home);
    // These keys go to the cell editor. Delete at Home removes "c", and Ctrl+Delete clears "at" up
    // to the word's end. "cow" then fills the empty cell.
    press(Qt::Key_Delete);
    press(Qt::Key_Delete, Qt::ControlModifier); // the cell's: deletes up to the word's end
    EXPECT_EQ(table().recordCount(), 2);
    QTest::keyClicks(cellEditor(), "cow");
    click("Post");
    EXPECT_EQ(tableWords(), (QStringList { "cow", "dog" }));

    grid()->setFocus();
    // On the grid itself, a plain Delete deletes nothing. Ctrl+Delete removes the focused "cow"
    // row without the fixture's boxes list recording any box.
    press(Qt::Key_Delete);
    EXPECT_EQ(table().recordCount(), 2);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(tableWords(), QStringList { "dog" });
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(NavigatorTest, AListWithFieldsOfOtherTypesIsEditedAndSavedWithThemWhole)
{
    // Builds a list whose fields include some the grid does not show (BackColor, a date field and
    // a two-byte integer), then packs its folder into an archive.
    const QString folder = m_home.path() + "other/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray plain = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><DATAPACKET Version="2.0">)"
                             R"(<METADATA><FIELDS><FIELD attrname="RowID" fieldtype="i4"/>)"
                             R"(<FIELD attrname="Word" fieldtype="string" WIDTH="50"/>)"
                             R"(<FIELD attrname="BackColor" fieldtype="i4"/>)"
                             R"(<FIELD attrname="Category" fieldtype="string" WIDTH="50"/>)"
                             R"(<FIELD attrname="Status" fieldtype="string" WIDTH="20"/>)"
                             R"(<FIELD attrname="Learnt" fieldtype="date"/><FIELD attrname="Tries" fieldtype="i2"/>)"
                             R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)"
                             R"(<ROW RowID="3" Word="cat" Learnt="20240105" Tries="4"/></ROWDATA></DATAPACKET>)";
    // The list text is stored enciphered under the name the archive reader expects.
    WriteBytes(folder + "Tumbalo.lox", ListFileCipher::encryptText(plain));
    const QString name = m_home.path() + "other.tlo";
    WordArchive::packFolder(folder, name);
    ASSERT_TRUE(m_editor->openWordFile(name));
    settle();

    // The grid shows its own columns only.
    int shown = 0;
    for (int column = 0; column < view()->columnCount(); ++column)
        shown += grid()->isColumnHidden(column) ? 0 : 1;
    // Of all the table's columns, only the grid's own three are left visible.
    EXPECT_EQ(shown, 3);

    click("First");
    click("Edit");
    ASSERT_NE(cellEditor(), nullptr);
    QTest::keyClick(cellEditor(), Qt::Key_End);
    QTest::keyClicks(cellEditor(), "s");
    click("Post");
    // Down on the last row appends a new entry, and "dog" is typed into its cell.
    press(Qt::Key_Down);
    QTest::keyClicks(cellEditor(), "dog");
    click("Post");
    // Saving must raise no message box.
    find<QAbstractButton>("saveButton")->click();
    settle();
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Reopening and writing the table back to XML shows that the extra field definitions, and the
    // edited row's other values, survived the edit and the save.
    ASSERT_TRUE(m_editor->openWordFile(name));
    const QByteArray written = table().saveToXml();
    EXPECT_TRUE(
        written.contains(R"(<FIELD attrname="Learnt" fieldtype="date"/><FIELD attrname="Tries" fieldtype="i2"/>)"));
    EXPECT_TRUE(written.contains(R"(<ROW RowID="3" Word="cats" Learnt="20240105" Tries="4"/>)")) << written.data();
    EXPECT_TRUE(written.contains(R"(Word="dog")"));
}

} // namespace
