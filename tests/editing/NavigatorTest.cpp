// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's navigator bar and the grid's record keys in the real editor window, offscreen:
// the buttons with their tooltips, the page moves, edit, post and cancel for the grid's cells
// and the entry boxes, and Down, Insert, Esc and Delete as a data grid has them; and a list
// written with more fields than the grid shows, edited in the grid and saved.

#include "EditorFixture.h"
#include "uEncrypt.h"
#include "uWordArchive.h"

#include <QDir>
#include <QToolButton>

#include <string>
#include <vector>

using namespace editorfixtures;

namespace {

class NavigatorTest : public EditorFixture
{
protected:
    QToolButton* Button(const std::string& Name) { return Find<QToolButton>(("Navigator" + Name).c_str()); }
    void Click(const std::string& Name)
    {
        Button(Name)->click();
        Settle();
    }

    // Sends a key where the keyboard is: the open cell editor, else the grid.
    void Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QWidget* Target = QApplication::focusWidget();
        if (!Target || !Editor->isAncestorOf(Target))
            Target = Grid();
        QTest::keyClick(Target, Qt::Key(Key), Modifiers);
        Settle();
    }

    QWidget* CellEditor()
    {
        QWidget* Focus = QApplication::focusWidget();
        return Focus && Grid()->viewport()->isAncestorOf(Focus) ? Focus : nullptr;
    }

    QStringList TableWords()
    {
        QStringList Words;
        for (int Row = 0; Row < Table().RecordCount(); ++Row)
            Words << Table().Value(Row, Table().FieldIndex("Word")).toString();
        return Words;
    }

    bool CanPost() { return Button("Post")->isEnabled() && Button("Cancel")->isEnabled(); }

    void SetUp() override
    {
        EditorFixture::SetUp();
        Editor->activateWindow();
        Grid()->setFocus();
    }
};

TEST_F(NavigatorTest, ShowsTheRecordButtonsWithTooltipsInTheirOrder)
{
    const QStringList Expected { "NavigatorFirst", "NavigatorPriorPage", "NavigatorPrior", "NavigatorNext",
        "NavigatorNextPage", "NavigatorLast", "NavigatorInsert", "NavigatorAppend", "NavigatorDelete", "NavigatorEdit",
        "NavigatorPost", "NavigatorCancel" };
    auto* Bar = Find<TGridNavigator>("Navigator");
    QStringList Shown;
    for (QAbstractButton* Each : Bar->findChildren<QAbstractButton*>()) {
        EXPECT_TRUE(Each->isVisible()) << Each->objectName().toStdString();
        EXPECT_FALSE(Each->toolTip().isEmpty()) << Each->objectName().toStdString();
        EXPECT_FALSE(Each->icon().isNull() && Each->text().isEmpty()) << Each->objectName().toStdString();
        Shown << Each->objectName();
    }
    // Left to right, and nothing else: no refresh or bookmark buttons.
    std::sort(Shown.begin(), Shown.end(), [Bar](const QString& A, const QString& B) {
        return Bar->findChild<QWidget*>(A)->x() < Bar->findChild<QWidget*>(B)->x();
    });
    EXPECT_EQ(Shown, Expected);
    // Each button lies inside the bar, which fits the list side.
    for (QAbstractButton* Each : Bar->findChildren<QAbstractButton*>())
        EXPECT_TRUE(Bar->rect().contains(Each->geometry())) << Each->objectName().toStdString();
    EXPECT_FALSE(CanPost());
    EXPECT_TRUE(Button("Edit")->isEnabled());
}

TEST_F(NavigatorTest, PageButtonsMoveByTheRowsTheGridShows)
{
    for (int I = 0; I < 60; ++I)
        Add(QStringLiteral("w%1").arg(I));
    Settle();
    const int Page = Grid()->RowsPerPage();
    ASSERT_GT(Page, 1);
    ASSERT_LT(Page * 2, 60);
    Click("First");
    Click("NextPage");
    EXPECT_EQ(View()->FocusedRow(), Page);
    Click("NextPage");
    EXPECT_EQ(View()->FocusedRow(), 2 * Page);
    Click("PriorPage");
    EXPECT_EQ(View()->FocusedRow(), Page);
    EXPECT_EQ(CurrentIdxLabel(), QString::number(Page + 1));
    Click("PriorPage");
    Click("PriorPage");
    EXPECT_EQ(View()->FocusedRow(), 0);
    Click("Last");
    Click("NextPage");
    EXPECT_EQ(View()->FocusedRow(), 59);
}

TEST_F(NavigatorTest, EditPostAndCancelWorkOnTheFocusedCell)
{
    AddWords({ "cat", "dog" });
    Data().SetModified(false);
    Click("First");

    Click("Edit");
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_TRUE(CanPost());
    EXPECT_FALSE(Button("Edit")->isEnabled());
    QTest::keyClick(CellEditor(), Qt::Key_End);
    QTest::keyClicks(CellEditor(), "s");
    Click("Post");
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(TableWords(), (QStringList { "cats", "dog" }));
    EXPECT_TRUE(Data().Modified());
    EXPECT_FALSE(CanPost());

    Data().SetModified(false);
    Click("Edit");
    QTest::keyClicks(CellEditor(), "zzz");
    Click("Cancel");
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(TableWords(), (QStringList { "cats", "dog" }));
    EXPECT_FALSE(Data().Modified());
    EXPECT_FALSE(CanPost());
    EXPECT_EQ(Table().RecordCount(), 2);
}

TEST_F(NavigatorTest, PostAndCancelWorkOnTheBoxesTyping)
{
    AddWords({ "cat", "dog" });
    Click("First");
    auto* WordBox = Find<QLineEdit>("edWord");
    WordBox->setFocus();
    WordBox->end(false);
    QTest::keyClicks(WordBox, "x");
    Settle();
    EXPECT_TRUE(CanPost());
    Click("Cancel");
    EXPECT_EQ(WordBox->text(), "cat");
    EXPECT_FALSE(CanPost());
    WordBox->setFocus();
    Grid()->setFocus(); // leaving the box writes nothing: the typing is gone
    Settle();
    EXPECT_EQ(TableWords(), (QStringList { "cat", "dog" }));

    WordBox->setFocus();
    WordBox->end(false);
    QTest::keyClicks(WordBox, "s");
    Settle();
    Click("Post");
    EXPECT_EQ(TableWords(), (QStringList { "cats", "dog" }));
    EXPECT_FALSE(CanPost());
}

TEST_F(NavigatorTest, CancelRemovesANewEntryNothingWasTypedInto)
{
    AddWords({ "cat" });
    Click("Append");
    ASSERT_EQ(Table().RecordCount(), 2);
    EXPECT_TRUE(CanPost());
    Click("Cancel");
    EXPECT_EQ(TableWords(), QStringList { "cat" });
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), "cat");
    EXPECT_EQ(RowCountLabel(), "1");
}

TEST_F(NavigatorTest, DownOnTheLastRowAppendsAndAnUntouchedNewRowAppendsNoMore)
{
    AddWords({ "cat", "dog" });
    Click("First");
    Press(Qt::Key_Down);
    EXPECT_EQ(View()->FocusedRow(), 1);
    EXPECT_EQ(Table().RecordCount(), 2);

    Press(Qt::Key_Down);
    ASSERT_EQ(Table().RecordCount(), 3);
    EXPECT_EQ(View()->FocusedRow(), 2);
    ASSERT_NE(CellEditor(), nullptr) << "the new entry's word is typed in at once";
    Press(Qt::Key_Down);
    EXPECT_EQ(Table().RecordCount(), 3);

    QTest::keyClicks(CellEditor(), "ant");
    Press(Qt::Key_Down);
    EXPECT_EQ(TableWords(), (QStringList { "cat", "dog", "ant", "" }));
    QTest::keyClicks(CellEditor(), "bee");
    Press(Qt::Key_Up);
    EXPECT_EQ(TableWords(), (QStringList { "cat", "dog", "ant", "bee" }));
    EXPECT_EQ(View()->FocusedRow(), 2);
}

TEST_F(NavigatorTest, InsertStartsAnEntryBeforeTheFocusedRow)
{
    AddWords({ "cat", "dog" });
    Click("Last");
    Press(Qt::Key_Insert);
    ASSERT_NE(CellEditor(), nullptr);
    QTest::keyClicks(CellEditor(), "cow");
    Press(Qt::Key_Return);
    EXPECT_EQ(TableWords(), (QStringList { "cat", "cow", "dog" }));
    EXPECT_EQ(View()->FocusedRow(), 1);
}

// Esc on an entry started from the keyboard and never changed takes it away again, and the
// window stays; on any other entry Esc is the window's and closes it.
TEST_F(NavigatorTest, EscRemovesAnUntouchedNewEntryAndOtherwiseClosesTheWindow)
{
    struct TCase
    {
        const char* Label;
        int StartKey; // Down on the last row, or Insert
        bool CloseCellFirst; // the cell editor is closed (posting nothing) before Esc
    };
    const TCase Cases[] = {
        { "Down, Esc in the cell", Qt::Key_Down, false },
        { "Insert, Esc in the cell", Qt::Key_Insert, false },
        { "Down, Esc on the row", Qt::Key_Down, true },
    };
    AddWords({ "cat", "dog" });
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        Click("Last");
        Grid()->setFocus();
        Press(Case.StartKey);
        ASSERT_EQ(Table().RecordCount(), 3);
        if (Case.CloseCellFirst) {
            Press(Qt::Key_Return);
            ASSERT_EQ(CellEditor(), nullptr);
            ASSERT_EQ(Table().RecordCount(), 3);
        }
        Press(Qt::Key_Escape);
        EXPECT_EQ(TableWords(), (QStringList { "cat", "dog" }));
        EXPECT_TRUE(Editor->isVisible());
        EXPECT_EQ(RowCountLabel(), "2");
    }
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Editor->isVisible());
    EXPECT_EQ(TableWords(), (QStringList { "cat", "dog" }));
}

TEST_F(NavigatorTest, DeleteKeepsItsMeaningInACellAndCtrlDeleteDeletesTheEntry)
{
    AddWords({ "cat", "dog" });
    Click("First");
    Click("Edit");
    ASSERT_NE(CellEditor(), nullptr);
    QTest::keyClick(CellEditor(), Qt::Key_Home);
    Press(Qt::Key_Delete);
    Press(Qt::Key_Delete, Qt::ControlModifier); // the cell's: deletes up to the word's end
    EXPECT_EQ(Table().RecordCount(), 2);
    QTest::keyClicks(CellEditor(), "cow");
    Click("Post");
    EXPECT_EQ(TableWords(), (QStringList { "cow", "dog" }));

    Grid()->setFocus();
    Press(Qt::Key_Delete);
    EXPECT_EQ(Table().RecordCount(), 2);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(TableWords(), QStringList { "dog" });
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(NavigatorTest, AListWithFieldsOfOtherTypesIsEditedAndSavedWithThemWhole)
{
    const QString Folder = Home.Path() + "other/";
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QByteArray Plain = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><DATAPACKET Version="2.0">)"
                             R"(<METADATA><FIELDS><FIELD attrname="RowID" fieldtype="i4"/>)"
                             R"(<FIELD attrname="Word" fieldtype="string" WIDTH="50"/>)"
                             R"(<FIELD attrname="BackColor" fieldtype="i4"/>)"
                             R"(<FIELD attrname="Category" fieldtype="string" WIDTH="50"/>)"
                             R"(<FIELD attrname="Status" fieldtype="string" WIDTH="20"/>)"
                             R"(<FIELD attrname="Learnt" fieldtype="date"/><FIELD attrname="Tries" fieldtype="i2"/>)"
                             R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)"
                             R"(<ROW RowID="3" Word="cat" Learnt="20240105" Tries="4"/></ROWDATA></DATAPACKET>)";
    WriteBytes(Folder + "Tumbalo.lox", TFrmEncrypt::EncryptText(Plain));
    const QString Name = Home.Path() + "other.tlo";
    TWordArchive::PackFolder(Folder, Name);
    ASSERT_TRUE(Editor->OpenWordFile(Name));
    Settle();

    // The grid shows its own columns only.
    int Shown = 0;
    for (int Column = 0; Column < View()->columnCount(); ++Column)
        Shown += Grid()->isColumnHidden(Column) ? 0 : 1;
    EXPECT_EQ(Shown, 3);

    Click("First");
    Click("Edit");
    ASSERT_NE(CellEditor(), nullptr);
    QTest::keyClick(CellEditor(), Qt::Key_End);
    QTest::keyClicks(CellEditor(), "s");
    Click("Post");
    Press(Qt::Key_Down);
    QTest::keyClicks(CellEditor(), "dog");
    Click("Post");
    Find<QAbstractButton>("btnSave")->click();
    Settle();
    EXPECT_TRUE(Boxes.Boxes.isEmpty());

    ASSERT_TRUE(Editor->OpenWordFile(Name));
    const QByteArray Written = Table().SaveToXml();
    EXPECT_TRUE(
        Written.contains(R"(<FIELD attrname="Learnt" fieldtype="date"/><FIELD attrname="Tries" fieldtype="i2"/>)"));
    EXPECT_TRUE(Written.contains(R"(<ROW RowID="3" Word="cats" Learnt="20240105" Tries="4"/>)")) << Written.data();
    EXPECT_TRUE(Written.contains(R"(Word="dog")"));
}

} // namespace
