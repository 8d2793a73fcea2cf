// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window on fakes, offscreen: layout and defaults, the entry side following the
// grid, the three filters, the fill-drag, opening and new files, saving with the grid's state
// files, pictures, the list commands and their progress, the boxes and the navigator.

#include "EditorFixture.h"
#include "uGridSettings.h"
#include "uINIFileForEXE.h"
#include "uTableModel.h"
#include "uWorkFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include <string>
#include <utility>
#include <vector>

using namespace editorfixtures;

namespace {

using EditorTest = EditorFixture;

// --- Layout and defaults -----------------------------------------------------------------------

TEST_F(EditorTest, StartsWithItsCaptionSizeColumnsAndDefaults)
{
    EXPECT_EQ(Editor->windowTitle(), QStringLiteral("Editor"));
    // The form's height, or what its captions need where the Chinese face's lines are taller
    // (Noto Sans CJK); never a scrolled form.
    EXPECT_GE(Editor->height(), 625);
    EXPECT_LE(Editor->height(), 640);
    EXPECT_GE(Editor->width(), 552);
    EXPECT_EQ(Editor->GetInterval(), 2000);
    EXPECT_EQ(Editor->GetFontName(), QStringLiteral("MS Sans Serif"));
    EXPECT_FALSE(Editor->FileOpened());
    EXPECT_EQ(FrmAudio()->WordPresenter(), Word.get());

    // Columns in their order with their captions and widths; RowID hidden, the colour no column.
    QHeaderView* Header = Grid()->horizontalHeader();
    TTableModel* Model = View()->TableModel();
    ASSERT_NE(Model, nullptr);
    QStringList Captions;
    QList<int> Widths;
    for (int Visual = 0; Visual < Header->count(); ++Visual) {
        const int Logical = Header->logicalIndex(Visual);
        if (!Header->isSectionHidden(Logical)) {
            Captions << View()->headerData(Logical, Qt::Horizontal).toString();
            Widths << Header->sectionSize(Logical);
        }
    }
    EXPECT_EQ(
        Captions, (QStringList { QString::fromUtf8("字词"), QString::fromUtf8("类目"), QString::fromUtf8("状态") }));
    // The status column is at least as wide as its words need (StatusWordsTest).
    ASSERT_EQ(Widths.size(), 3);
    // The Word column fills what the grid has left; its own width is the form's.
    EXPECT_GE(Widths.at(0), 115);
    EXPECT_EQ(Widths.at(1), 54);
    EXPECT_EQ(Grid()->Layout().Columns.at(0).Width, 115);
    EXPECT_GE(Widths.at(2), 55);
    EXPECT_TRUE(Header->isSectionHidden(Model->FieldColumn("RowID")));
    EXPECT_TRUE(Header->isSectionHidden(Model->FieldColumn("BackColor")));
    EXPECT_EQ(Header->visualIndex(Model->FieldColumn("RowID")), 3);

    auto* Photo = Find<QComboBox>("edPhotoFilter");
    auto* Audio = Find<QComboBox>("edAudioFilter");
    ASSERT_EQ(Photo->count(), 3);
    EXPECT_EQ(Photo->itemText(1), QString::fromUtf8("有图片"));
    EXPECT_EQ(Photo->itemText(2), QString::fromUtf8("无图片"));
    EXPECT_EQ(Audio->itemText(1), QString::fromUtf8("自定义"));
    EXPECT_EQ(Audio->itemText(2), QStringLiteral("TTS"));
    EXPECT_EQ(Photo->currentIndex(), 0);
    EXPECT_EQ(Audio->currentIndex(), 0);
    EXPECT_EQ(Find<QSpinBox>("edInterval")->singleStep(), 500);

    // The voice list holds the choice that lets the voice follow the text, shown as the choice
    // in use, then the engine's voices.
    auto* Voices = Find<QComboBox>("edVoiceList");
    EXPECT_EQ(Voices->count(), Speech->Installed.size() + 1);
    EXPECT_EQ(Voices->currentIndex(), 0);
    EXPECT_EQ(Voices->currentText(), QString::fromUtf8("自动(随文字选择语音)"));
    EXPECT_EQ(Voices->itemText(1), Speech->Installed[0].Name);

    // The buttons that stand for actions carry the actions' captions.
    EXPECT_EQ(Find<QAbstractButton>("btnSave")->text(), QString::fromUtf8("保存"));
    EXPECT_EQ(Find<QAbstractButton>("cxButton1")->text(), QString::fromUtf8("打开"));
    EXPECT_EQ(Find<QAbstractButton>("btnNew")->text(), QString::fromUtf8("新建"));
    EXPECT_EQ(Find<QAbstractButton>("cxButton2")->text(), QString::fromUtf8("清除重复"));
    EXPECT_EQ(Find<QAction>("actPasteLines")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(Find<QAction>("actSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

TEST_F(EditorTest, OpensWideEnoughToShowItsColumnsWithoutScrollingSideways)
{
    QHeaderView* Header = Grid()->horizontalHeader();
    TTableModel* Model = View()->TableModel();
    ASSERT_NE(Model, nullptr);
    // The form's own widths, then a list whose layout made the status column wide; entries
    // enough for the vertical scroll bar to take its room.
    for (int Row = 0; Row < 60; ++Row)
        Add(QStringLiteral("word %1").arg(Row));
    for (const int StatusWidth : { 0, 180 }) {
        if (StatusWidth > 0) {
            Editor->hide();
            Header->resizeSection(Model->FieldColumn("Status"), StatusWidth);
            Editor->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Editor.get()));
        }
        QTest::qWait(50); // the scroll bars follow the geometry in a queued update
        EXPECT_LE(Header->length(), Grid()->viewport()->width()) << "status column " << StatusWidth;
        EXPECT_FALSE(Grid()->horizontalScrollBar()->isVisible()) << "status column " << StatusWidth;
        EXPECT_TRUE(Grid()->verticalScrollBar()->isVisible());
        EXPECT_GE(Editor->height(), 625);
        EXPECT_LE(Editor->height(), 640);
    }
}

TEST_F(EditorTest, AListWithWiderColumnsWidensTheShownWindow)
{
    const QString Name = Home.Path() + "wide.tlo";
    Editor->OpenWordFile(Name);
    Add("cat");
    QHeaderView* Header = Grid()->horizontalHeader();
    Header->resizeSection(View()->TableModel()->FieldColumn("Status"), 240);
    Settle();
    ASSERT_TRUE(Find<QAction>("actSave")->isEnabled());
    Find<QAbstractButton>("btnSave")->click();
    ASSERT_TRUE(QFileInfo(Name).isFile());

    // A window at the form's widths opens the list while shown (the offscreen screen, 800
    // pixels wide, leaves room for it).
    FreeEditor();
    MakeEditor();
    Editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Editor.get()));
    const int Before = Editor->width();
    ASSERT_TRUE(Editor->OpenWordFile(Name));
    QTest::qWait(50);
    Header = Grid()->horizontalHeader();
    EXPECT_EQ(Header->sectionSize(View()->TableModel()->FieldColumn("Status")), 240);
    EXPECT_GT(Editor->width(), Before);
    EXPECT_LE(Header->length(), Grid()->viewport()->width());
    EXPECT_FALSE(Grid()->horizontalScrollBar()->isVisible());
}

TEST_F(EditorTest, IntervalBoxShowsItsUnit)
{
    auto* Box = Find<QSpinBox>("edInterval");
    Editor->SetInterval(3500);
    EXPECT_EQ(Box->text(), QStringLiteral("3500 毫秒"));
    EXPECT_EQ(Editor->GetInterval(), 3500);
}

TEST_F(EditorTest, IntervalBoxWithoutANumberGives2000)
{
    Editor->SetInterval(3500);
    EXPECT_EQ(Editor->GetInterval(), 3500);
    Editor->SetInterval(0);
    EXPECT_EQ(Editor->GetInterval(), 0);
    // The adult emptied the box and has not left it yet.
    auto* Box = Find<QSpinBox>("edInterval");
    Box->findChild<QLineEdit*>()->setText(QString());
    EXPECT_EQ(Editor->GetInterval(), 2000);
    Editor->SetFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Editor->GetFontName(), QStringLiteral("DejaVu Sans"));
}

// --- The entry side follows the grid ---------------------------------------------------------

TEST_F(EditorTest, FilterHidingEveryRowDisablesTheBoxesButNoButton)
{
    AddWords({ "cat", "dog" });
    Settle();
    EXPECT_TRUE(Find<QLineEdit>("edWord")->isEnabled());
    EXPECT_EQ(RowCountLabel(), "2");

    Find<QLineEdit>("edWordFilter")->setText(QStringLiteral("zebra"));
    Settle();
    for (const char* Box : { "edWord", "edCategory", "edStatus", "edColor" })
        EXPECT_FALSE(Find<QWidget>(Box)->isEnabled()) << Box;
    for (QAbstractButton* Button : Editor->findChildren<QAbstractButton*>()) {
        if (Button->objectName().startsWith("btn") || Button->objectName().startsWith("cxButton")) {
            EXPECT_TRUE(Button->isEnabled() || Button->objectName() == "btnSave") << Button->objectName().toStdString();
        }
    }
    EXPECT_EQ(RowCountLabel(), "0");
    EXPECT_EQ(CurrentIdxLabel(), "0");
    EXPECT_TRUE(Find<QLineEdit>("edWord")->text().isEmpty());

    // Commands without an entry do nothing: no picture goes to the hidden current entry.
    Board.Picture = SmallPicture();
    const qint32 Hidden = Data().CurrentRowID();
    Find<QAbstractButton>("btnPaste")->click();
    EXPECT_FALSE(Data().HasPhotoOf(Hidden));
}

TEST_F(EditorTest, BoxesShowTheFocusedEntryAndWriteItBack)
{
    Add("cat", false, false, "animal");
    Add("apple", false, false, "fruit");
    Data().SetModified(false);
    View()->SetFocusedRow(1);
    Settle();
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), "apple");
    EXPECT_EQ(Find<QLineEdit>("edCategory")->text(), "fruit");
    EXPECT_EQ(CurrentIdxLabel(), "2");
    EXPECT_EQ(Grid()->currentIndex().row(), 1);

    // Passing through a box without typing changes nothing.
    auto* WordBox = Find<QLineEdit>("edWord");
    WordBox->setFocus();
    Find<QLineEdit>("edCategory")->setFocus();
    Settle();
    EXPECT_FALSE(Data().Modified());
    EXPECT_FALSE(Find<QAction>("actSave")->isEnabled());

    // Typing and leaving the box writes the entry.
    WordBox->setFocus();
    WordBox->selectAll();
    QTest::keyClicks(WordBox, "pear");
    Find<QLineEdit>("edStatus")->setFocus();
    Settle();
    EXPECT_EQ(Table().FieldByName("Word").AsString(), "pear");
    EXPECT_TRUE(Data().Modified());
    EXPECT_TRUE(Find<QAction>("actSave")->isEnabled());
    EXPECT_TRUE(Find<QAbstractButton>("btnSave")->isEnabled());

    // A colour chosen in the chooser, and taken away with Delete.
    Colors.Answers.push_back(QColor(0x10, 0x20, 0x30));
    Find<QAbstractButton>("edColor")->click();
    EXPECT_EQ(Table().FieldByName("BackColor").AsInteger(), 0x302010);
    auto* ColorBox = Find<TColorBox>("edColor");
    EXPECT_EQ(ColorBox->Color(), QColor(0x10, 0x20, 0x30));
    ColorBox->setFocus();
    QTest::keyClick(ColorBox, Qt::Key_Delete);
    EXPECT_TRUE(Table().FieldByName("BackColor").IsNull());
    // A cancelled chooser leaves the colour.
    Find<QAbstractButton>("edColor")->click();
    EXPECT_TRUE(Table().FieldByName("BackColor").IsNull());
}

// --- Filters -----------------------------------------------------------------------------------

struct TFilterCase
{
    const char* Name;
    int Photo;
    int Audio;
    QStringList Shown;
};

class FilterTest : public EditorFixture, public ::testing::WithParamInterface<TFilterCase>
{ };

TEST_P(FilterTest, PictureAndSoundFiltersCombine)
{
    const TFilterCase& Case = GetParam();
    Add("plain");
    Add("picture", true, false);
    Add("clip", false, true);
    Add("both", true, true);
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(Case.Photo);
    Find<QComboBox>("edAudioFilter")->setCurrentIndex(Case.Audio);
    Settle();
    EXPECT_EQ(ShownWords(), Case.Shown);
    EXPECT_EQ(RowCountLabel(), QString::number(Case.Shown.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterTest,
    ::testing::Values(TFilterCase { "All", 0, 0, { "plain", "picture", "clip", "both" } },
        TFilterCase { "WithPicture", 1, 0, { "picture", "both" } },
        TFilterCase { "WithoutPicture", 2, 0, { "plain", "clip" } },
        TFilterCase { "OwnClip", 0, 1, { "clip", "both" } }, TFilterCase { "Tts", 0, 2, { "plain", "picture" } },
        TFilterCase { "PictureAndClip", 1, 1, { "both" } }, TFilterCase { "NeitherPictureNorClip", 2, 2, { "plain" } },
        TFilterCase { "PictureWithoutClip", 1, 2, { "picture" } }),
    [](const ::testing::TestParamInfo<TFilterCase>& Info) { return std::string(Info.param.Name); });

TEST_F(EditorTest, WordFilterIgnoresLetterCaseAndClearsAgain)
{
    AddWords({ "cab", "Abby", "TABLE", "dog", "a b" });
    Add("lab", true);
    auto* Filter = Find<QLineEdit>("edWordFilter");
    Filter->setFocus();
    QTest::keyClicks(Filter, "ab");
    Settle();
    EXPECT_EQ(ShownWords(), (QStringList { "cab", "Abby", "TABLE", "lab" }));
    EXPECT_EQ(View()->WordCriterionValue(), "%ab%");
    EXPECT_EQ(View()->WordCriterionText(), "ab");

    // The other filters still apply together with the word.
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(1);
    EXPECT_EQ(ShownWords(), (QStringList { "lab" }));
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(0);

    Filter->clear();
    Settle();
    EXPECT_EQ(ShownWords(), (QStringList { "cab", "Abby", "TABLE", "dog", "a b", "lab" }));
    EXPECT_EQ(View()->WordCriterionValue(), "%%");
}

// --- Fill-drag ---------------------------------------------------------------------------------

class FillDragTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        const QStringList Categories { "fruit", "", "", "", "", "" };
        for (int I = 0; I < Categories.size(); ++I)
            Add(QStringLiteral("w%1").arg(I), false, false, Categories[I]);
        Data().SetModified(false);
        Settle();
        Editor->resize(900, 700);
        Settle();
    }

    QPoint Cell(int Row, const char* Field)
    {
        const int Column = View()->TableModel()->FieldColumn(Field);
        return Grid()->visualRect(View()->index(Row, Column)).center();
    }

    void Mouse(QEvent::Type Type, const QPoint& At, Qt::MouseButton Button, Qt::MouseButtons Buttons)
    {
        QWidget* Surface = Grid()->viewport();
        QMouseEvent Event(Type, At, Surface->mapToGlobal(At), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Surface, &Event);
    }
    void Press(int Row, const char* Field)
    {
        Mouse(QEvent::MouseButtonPress, Cell(Row, Field), Qt::LeftButton, Qt::LeftButton);
    }
    void MoveTo(int Row, const char* Field)
    {
        Mouse(QEvent::MouseMove, Cell(Row, Field), Qt::NoButton, Qt::LeftButton);
    }
    void Release(int Row, const char* Field)
    {
        Mouse(QEvent::MouseButtonRelease, Cell(Row, Field), Qt::LeftButton, Qt::NoButton);
    }

    QStringList CategoriesNow()
    {
        QStringList Result;
        const int Column = Table().FieldIndex("Category");
        for (int Row = 0; Row < Table().RecordCount(); ++Row)
            Result << Table().Value(Row, Column).toString();
        return Result;
    }
};

TEST_F(FillDragTest, DraggingDownACategoryFillsOneRowAfterTheOther)
{
    Press(0, "Category");
    EXPECT_TRUE(Grid()->Dragging());
    EXPECT_EQ(Grid()->DragValue(), "fruit");
    EXPECT_EQ(Grid()->DragFieldName(), "Category");
    EXPECT_EQ(Grid()->DragRowIndex(), 0);
    for (int Row = 1; Row <= 3; ++Row) {
        MoveTo(Row, "Category");
        EXPECT_EQ(Grid()->DragRowIndex(), Row);
    }
    EXPECT_EQ(CategoriesNow(), (QStringList { "fruit", "fruit", "fruit", "fruit", "", "" }));
    EXPECT_TRUE(Data().Modified());
    Release(3, "Category");
    EXPECT_FALSE(Grid()->Dragging());
    EXPECT_EQ(Grid()->DragRowIndex(), -99);
    EXPECT_EQ(Grid()->DragColumnIndex(), -99);
    EXPECT_TRUE(Grid()->DragFieldName().isEmpty());
    EXPECT_TRUE(Grid()->DragValue().isEmpty());

    // Moving without the button writes nothing.
    MoveTo(4, "Category");
    EXPECT_EQ(CategoriesNow()[4], "");
}

TEST_F(FillDragTest, ASkippedRowStopsTheFilling)
{
    Press(0, "Category");
    MoveTo(1, "Category");
    MoveTo(3, "Category"); // row 2 skipped by a quick pointer
    MoveTo(4, "Category");
    Release(4, "Category");
    EXPECT_EQ(CategoriesNow(), (QStringList { "fruit", "fruit", "", "", "", "" }));
}

TEST_F(FillDragTest, SidewaysWritesNothing)
{
    Press(0, "Category");
    MoveTo(0, "Word");
    MoveTo(1, "Word");
    MoveTo(1, "Status");
    Release(1, "Status");
    EXPECT_EQ(CategoriesNow(), (QStringList { "fruit", "", "", "", "", "" }));
    EXPECT_EQ(Table().Value(1, Table().FieldIndex("Word")).toString(), "w1");
    EXPECT_FALSE(Data().Modified());
}

TEST_F(FillDragTest, NeverStartsFromAHeader)
{
    // A press on a column header sorts; one on the row indicator selects a row: no fill-drag.
    QHeaderView* Header = Grid()->horizontalHeader();
    const int Column = View()->TableModel()->FieldColumn("Category");
    const QPoint OnHeader(Header->sectionViewportPosition(Column) + 5, Header->height() / 2);
    QTest::mousePress(Header->viewport(), Qt::LeftButton, {}, OnHeader);
    EXPECT_FALSE(Grid()->Dragging());
    QTest::mouseRelease(Header->viewport(), Qt::LeftButton, {}, OnHeader);

    QHeaderView* Indicator = Grid()->verticalHeader();
    const QPoint OnIndicator(Indicator->width() / 2, Indicator->sectionViewportPosition(0) + 3);
    QTest::mousePress(Indicator->viewport(), Qt::LeftButton, {}, OnIndicator);
    EXPECT_FALSE(Grid()->Dragging());
    QTest::mouseRelease(Indicator->viewport(), Qt::LeftButton, {}, OnIndicator);

    // Nor from the right button, nor below the last row.
    Mouse(QEvent::MouseButtonPress, Cell(0, "Category"), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(Grid()->Dragging());
    Mouse(QEvent::MouseButtonRelease, Cell(0, "Category"), Qt::RightButton, Qt::NoButton);
    const QPoint Below(Cell(5, "Category").x(), Grid()->viewport()->height() - 2);
    ASSERT_FALSE(Grid()->indexAt(Below).isValid());
    Mouse(QEvent::MouseButtonPress, Below, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(Grid()->Dragging());
}

// --- Word files --------------------------------------------------------------------------------

TEST_F(EditorTest, CaptionFollowsTheOpenedFileDirectly)
{
    const QString Name = Home.Path() + "lists/animals.tlo";
    EXPECT_FALSE(Editor->OpenWordFile("   "));
    EXPECT_EQ(Editor->windowTitle(), "Editor");
    EXPECT_TRUE(Editor->OpenWordFile(Name));
    EXPECT_EQ(Editor->windowTitle(), "Editor--" + Name);
    EXPECT_FALSE(Editor->OpenWordFile(QString()));
    EXPECT_EQ(Editor->windowTitle(), "Editor--" + Name);
}

TEST_F(EditorTest, OpenSetsFileOpenedAndNewDoesNot)
{
    // A name typed into the open dialog that names no file: an empty list under that name.
    const QString Missing = Home.Path() + "typed.tlo";
    Dialogs.OpenAnswers.push_back(Missing);
    Find<QAbstractButton>("cxButton1")->click();
    EXPECT_TRUE(Editor->FileOpened());
    EXPECT_EQ(Data().FileName(), Missing);
    EXPECT_EQ(Editor->windowTitle(), "Editor--" + Missing);
    ASSERT_FALSE(Dialogs.Calls.isEmpty());
    EXPECT_EQ(Dialogs.Calls.last().Filter, "Tumbalo(*.tlo)|*.tlo");
    EXPECT_EQ(Dialogs.Calls.last().InitialFolder, Home.Path());

    Editor->SetFileOpened(false);
    Find<QAbstractButton>("btnNew")->click();
    EXPECT_FALSE(Editor->FileOpened());
    EXPECT_EQ(Data().FileName(), Home.Path() + "Untitle1.tlo");
    EXPECT_EQ(Editor->windowTitle(), "Editor--" + Home.Path() + "Untitle1.tlo");

    // A cancelled dialog opens nothing.
    Find<QAbstractButton>("cxButton1")->click();
    EXPECT_FALSE(Editor->FileOpened());
    EXPECT_EQ(Data().FileName(), Home.Path() + "Untitle1.tlo");
}

TEST_F(EditorTest, NewListStartsWithoutTheLastListsSortAndFilters)
{
    Editor->OpenWordFile(Home.Path() + "first.tlo");
    AddWords({ "cat", "dog" });
    Data().SaveIfModified(false);
    Find<QLineEdit>("edWordFilter")->setText("o");
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(2);
    Find<QComboBox>("edAudioFilter")->setCurrentIndex(1);
    Grid()->sortByColumn(View()->TableModel()->FieldColumn("Word"), Qt::DescendingOrder);
    Find<QAbstractButton>("btnNew")->click();
    Settle();
    EXPECT_TRUE(Find<QLineEdit>("edWordFilter")->text().isEmpty());
    EXPECT_FALSE(View()->HasWordCriterion());
    EXPECT_EQ(Find<QComboBox>("edPhotoFilter")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("edAudioFilter")->currentIndex(), 0);
    EXPECT_EQ(View()->PhotoFilter(), 0);
    EXPECT_EQ(View()->AudioFilter(), 0);
    EXPECT_EQ(View()->sortColumn(), -1);
    EXPECT_TRUE(Grid()->Layout().SortField.isEmpty());
    EXPECT_EQ(Grid()->horizontalHeader()->sortIndicatorSection(), -1);
    // Entries made now show in the order they were made.
    AddWords({ "ant", "bee", "zebra" });
    Settle();
    EXPECT_EQ(ShownWords(), (QStringList { "ant", "bee", "zebra" }));
}

TEST_F(EditorTest, OpeningCalledOffAtTheUnsavedQuestionOpensNothing)
{
    Editor->OpenWordFile(Home.Path() + "first.tlo");
    Add("cat");
    Boxes.Answers.push_back(MessageBoxes::Answer::Cancel);
    Dialogs.OpenAnswers.push_back(Home.Path() + "second.tlo");
    Find<QAbstractButton>("cxButton1")->click();
    EXPECT_FALSE(Editor->FileOpened());
    EXPECT_EQ(Editor->windowTitle(), "Editor--" + Home.Path() + "first.tlo");
    EXPECT_EQ(ShownWords(), QStringList { "cat" });
}

TEST_F(EditorTest, ABrokenArchiveShowsItsErrorAndKeepsTheCaption)
{
    Editor->OpenWordFile(Home.Path() + "first.tlo");
    const QString Broken = Home.Path() + "broken.tlo";
    WriteBytes(Broken, "this is no archive");
    Dialogs.OpenAnswers.push_back(Broken);
    Find<QAbstractButton>("cxButton1")->click();
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_EQ(Boxes.Boxes[0].Type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(Boxes.Boxes[1].Type, FakeMessageBoxes::Kind::Information) << "no backup to offer";
    EXPECT_TRUE(Boxes.Boxes[1].Text.contains(Broken)) << Boxes.Boxes[1].Text.toStdString();
    EXPECT_EQ(Editor->windowTitle(), "Editor--" + Home.Path() + "first.tlo");
    EXPECT_FALSE(Editor->FileOpened());
}

// A list that cannot be opened, with or without a backup that opens: the adult hears why and
// that nothing was changed; a good backup is offered as a copy beside it. The list that was
// open stays open as it was saved, the broken list and its backup stay byte for byte.
struct TBrokenListCase
{
    const char* Name;
    int Damage; // 0: empty file, 1: the archive cut in half, 2: not an archive
    bool GoodBackup;
    MessageBoxes::Answer Answer;
};

class BrokenListTest : public EditorFixture, public ::testing::WithParamInterface<TBrokenListCase>
{ };

TEST_P(BrokenListTest, SaysNothingWasChangedAndOffersACopyOfAGoodBackup)
{
    const TBrokenListCase& Case = GetParam();
    // A good archive of "cat", the list that is open ("dog"), the broken list and its backup.
    const QString Good = Home.Path() + "good.tlo";
    Editor->OpenWordFile(Good);
    Add("cat");
    ASSERT_TRUE(Data().SaveIfModified(false));
    const QByteArray GoodBytes = ReadBytes(Good);
    Editor->OpenWordFile(Home.Path() + "first.tlo");
    Add("dog");
    ASSERT_TRUE(Data().SaveIfModified(false));

    const QString List = Home.Path() + "Words.tlo";
    const QString Backup = Home.Path() + "Words.~lo";
    const QByteArray Bytes[] = { QByteArray(), GoodBytes.left(GoodBytes.size() / 2), "this is no archive" };
    WriteBytes(List, Bytes[Case.Damage]);
    WriteBytes(Backup, Case.GoodBackup ? GoodBytes : "no archive either");
    const QStringList FilesBefore = QDir(Home.Path()).entryList(QDir::Files);

    Boxes.Answers.push_back(Case.Answer);
    Dialogs.OpenAnswers.push_back(List);
    Find<QAbstractButton>("cxButton1")->click();
    Settle();

    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_EQ(Boxes.Boxes[0].Type, FakeMessageBoxes::Kind::Error);
    const FakeMessageBoxes::Shown& Said = Boxes.Boxes[1];
    EXPECT_EQ(Said.Type, Case.GoodBackup ? FakeMessageBoxes::Kind::Confirm : FakeMessageBoxes::Kind::Information);
    EXPECT_TRUE(Said.Text.contains(List)) << Said.Text.toStdString();
    EXPECT_EQ(Said.Text.contains(Backup), Case.GoodBackup) << Said.Text.toStdString();
    EXPECT_EQ(ReadBytes(List), Bytes[Case.Damage]);
    EXPECT_EQ(ReadBytes(Backup), Case.GoodBackup ? GoodBytes : QByteArray("no archive either"));

    const QStringList FilesAfter = QDir(Home.Path()).entryList(QDir::Files);
    if (Case.GoodBackup && Case.Answer == MessageBoxes::Answer::Yes) {
        const QString Copy = Data().FileName();
        EXPECT_EQ(QFileInfo(Copy).absolutePath(), QFileInfo(List).absolutePath());
        EXPECT_NE(QFileInfo(Copy).fileName(), "Words.tlo");
        EXPECT_TRUE(Copy.endsWith(".tlo"));
        EXPECT_EQ(ReadBytes(Copy), GoodBytes);
        EXPECT_EQ(ShownWords(), QStringList { "cat" });
        EXPECT_TRUE(Editor->FileOpened());
        EXPECT_EQ(FilesAfter.size(), FilesBefore.size() + 1);

        // Asked again, the next copy gets a name of its own: none is ever replaced.
        Data().SetModified(false);
        Boxes.Answers.push_back(MessageBoxes::Answer::Yes);
        Dialogs.OpenAnswers.push_back(List);
        Find<QAbstractButton>("cxButton1")->click();
        EXPECT_NE(Data().FileName(), Copy);
        EXPECT_EQ(ReadBytes(Data().FileName()), GoodBytes);
        EXPECT_EQ(QDir(Home.Path()).entryList(QDir::Files).size(), FilesBefore.size() + 2);
    } else {
        EXPECT_EQ(FilesAfter, FilesBefore) << "no copy made";
        EXPECT_EQ(Editor->windowTitle(), "Editor--" + Home.Path() + "first.tlo");
        EXPECT_EQ(ShownWords(), QStringList { "dog" }) << "the list that was open stays open";
        EXPECT_FALSE(Data().Modified());
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, BrokenListTest,
    ::testing::Values(TBrokenListCase { "EmptyWithGoodBackup", 0, true, MessageBoxes::Answer::Yes },
        TBrokenListCase { "TruncatedWithGoodBackup", 1, true, MessageBoxes::Answer::Yes },
        TBrokenListCase { "NotAListWithGoodBackup", 2, true, MessageBoxes::Answer::Yes },
        TBrokenListCase { "TruncatedBackupDeclined", 1, true, MessageBoxes::Answer::No },
        TBrokenListCase { "EmptyWithBrokenBackup", 0, false, MessageBoxes::Answer::Yes },
        TBrokenListCase { "TruncatedWithBrokenBackup", 1, false, MessageBoxes::Answer::Yes }),
    [](const ::testing::TestParamInfo<TBrokenListCase>& Info) { return std::string(Info.param.Name); });

// --- The editor's size ------------------------------------------------------------------------

// Widened or maximised, the editor gives the width to the grid, and the grid to the Word column,
// so long words show whole; the layout kept with the list holds the column's own width, and a
// narrower editor gets it back.
TEST_F(EditorTest, AWiderEditorGivesTheGridAndItsWordColumnTheWidth)
{
    const QString Long = "hippopotamus-and-rhinoceros";
    Editor->OpenWordFile(Home.Path() + "list.tlo");
    AddWords({ "cat", Long });
    Settle();
    QHeaderView* Header = Grid()->horizontalHeader();
    const int WordColumn = View()->TableModel()->FieldColumn("Word");
    const auto Fills = [&] {
        return std::abs(Header->length() - Grid()->viewport()->width()) <= 1
            || Header->length() > Grid()->viewport()->width();
    };
    EXPECT_TRUE(Fills()) << Header->length() << " of " << Grid()->viewport()->width();
    const int OwnWidth = Grid()->Layout().Columns[0].Width;
    const int GridWidth = Grid()->width();
    const QSize Default = Editor->size();

    Editor->resize(Default.width() + 500, Default.height() + 100);
    Settle();
    EXPECT_GE(Grid()->width(), GridWidth + 450) << "the grid takes the added width";
    EXPECT_TRUE(Fills()) << Header->length() << " of " << Grid()->viewport()->width();
    const int Needed = Grid()->fontMetrics().horizontalAdvance(Long) + 8;
    EXPECT_GE(Header->sectionSize(WordColumn), Needed) << "the long word shows whole";
    EXPECT_EQ(Grid()->Layout().Columns[0].FieldName, "Word");
    EXPECT_EQ(Grid()->Layout().Columns[0].Width, OwnWidth) << "the width kept is the column's own";

    // The adult widens another column: the Word column gives up what it was lent.
    const int CategoryColumn = View()->TableModel()->FieldColumn("Category");
    const int WordBefore = Header->sectionSize(WordColumn);
    Header->resizeSection(CategoryColumn, Header->sectionSize(CategoryColumn) + 100);
    EXPECT_EQ(Header->sectionSize(WordColumn), WordBefore - 100);
    EXPECT_TRUE(Fills());

    Editor->resize(Default);
    Settle();
    EXPECT_EQ(Grid()->Layout().Columns[0].Width, OwnWidth);
    EXPECT_TRUE(Fills());
}

// --- Saving and the grid's state -------------------------------------------------------------

TEST_F(EditorTest, SaveWritesTheGridStateFilesAndSettingsIntoTheArchive)
{
    const QString Name = Home.Path() + "list.tlo";
    Editor->OpenWordFile(Name);
    Add("cat", true);
    Add("Dog");
    Add("cow", false, true);
    Data().SetModified(false);
    Settle();
    EXPECT_FALSE(Find<QAction>("actSave")->isEnabled());
    // A post marks the list changed after the table announced it; the action follows.
    Add("ant");
    Settle();
    EXPECT_TRUE(Find<QAction>("actSave")->isEnabled());

    // The adult's grid: word filter, picture filter off again, sound filter TTS, sorted by the
    // word descending, Category moved before Word and widened, a voice chosen.
    Find<QLineEdit>("edWordFilter")->setText("o");
    Find<QComboBox>("edAudioFilter")->setCurrentIndex(2);
    QHeaderView* Header = Grid()->horizontalHeader();
    const int WordColumn = View()->TableModel()->FieldColumn("Word");
    const int CategoryColumn = View()->TableModel()->FieldColumn("Category");
    Header->moveSection(Header->visualIndex(CategoryColumn), 0);
    Header->resizeSection(CategoryColumn, 80);
    Grid()->sortByColumn(WordColumn, Qt::DescendingOrder);
    Find<QComboBox>("edVoiceList")->setCurrentIndex(2);
    EXPECT_EQ(Speech->Voice, Speech->Installed[1].Name);
    EXPECT_EQ(ShownWords(), QStringList { "Dog" });

    Find<QAbstractButton>("btnSave")->click();
    EXPECT_FALSE(Data().Modified());
    EXPECT_FALSE(Find<QAction>("actSave")->isEnabled());
    ASSERT_FALSE(Progress.Runs.isEmpty());
    EXPECT_EQ(Progress.Runs.last().Caption, "Saving...");
    EXPECT_FALSE(Progress.Runs.last().CanCancel);
    // The dialog shows how far the archive is written.
    ASSERT_FALSE(Progress.Runs.last().Reports.isEmpty());
    EXPECT_EQ(Progress.Runs.last().Reports.last(), std::make_pair(1000, 1000));
    ASSERT_TRUE(QFileInfo(Name).isFile());

    const QString Dir = Data().DataDir();
    const std::optional<TGridLayout> Layout = TGridSettings::LoadLayout(Dir + "Grid.ini");
    ASSERT_TRUE(Layout);
    EXPECT_EQ(Layout->SortField, "Word");
    EXPECT_TRUE(Layout->SortDescending);
    ASSERT_EQ(Layout->Columns.size(), 4);
    EXPECT_EQ(Layout->Columns[0], (TGridColumn { "Category", 80, true }));
    EXPECT_EQ(Layout->Columns[1], (TGridColumn { "Word", 115, true }));
    EXPECT_EQ(Layout->Columns[3].FieldName, "RowID");
    EXPECT_FALSE(Layout->Columns[3].Visible);
    const std::optional<TGridFilter> Filter = TGridSettings::LoadFilter(Dir + "Grid.Flt");
    ASSERT_TRUE(Filter);
    EXPECT_EQ(*Filter, (TGridFilter { true, "%o%", "o" }));
    EXPECT_EQ(TIniFileForEXE::ReadString("PhotoFilter"), "0");
    EXPECT_EQ(TIniFileForEXE::ReadString("AutoFilter"), "2");
    EXPECT_EQ(TIniFileForEXE::ReadString("VoiceName"), Speech->Installed[1].Name);

    // Another window on the same file finds it all again.
    FreeEditor();
    MakeEditor();
    Editor->show();
    ASSERT_TRUE(Editor->OpenWordFile(Name));
    Settle();
    EXPECT_EQ(ShownWords(), QStringList { "Dog" });
    EXPECT_EQ(Find<QLineEdit>("edWordFilter")->text(), "o");
    EXPECT_EQ(Find<QComboBox>("edAudioFilter")->currentIndex(), 2);
    EXPECT_EQ(Find<QComboBox>("edPhotoFilter")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("edVoiceList")->currentIndex(), 2);
    EXPECT_EQ(Speech->Voice, Speech->Installed[1].Name);
    EXPECT_EQ(Grid()->Layout(), *Layout);
    Header = Grid()->horizontalHeader();
    EXPECT_EQ(Header->sortIndicatorSection(), View()->TableModel()->FieldColumn("Word"));
    EXPECT_EQ(Header->sortIndicatorOrder(), Qt::DescendingOrder);
    Find<QLineEdit>("edWordFilter")->clear();
    Find<QComboBox>("edAudioFilter")->setCurrentIndex(0);
    EXPECT_EQ(ShownWords(), (QStringList { "Dog", "cow", "cat", "ant" }));
}

TEST_F(EditorTest, ArchiveWithoutStateFilesKeepsLayoutFilterAndVoice)
{
    // An archive written by a collection without listeners holds no grid files or settings.
    const QString Plain = Home.Path() + "plain.tlo";
    {
        TWordData Other(CreateWorkDir());
        Other.DataSet().Append();
        Other.DataSet().FieldByName("Word").SetAsString("solo");
        Other.DataSet().Post();
        Other.SaveToFile(Plain);
    }
    Find<QComboBox>("edVoiceList")->setCurrentIndex(2);
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(2);
    Grid()->sortByColumn(View()->TableModel()->FieldColumn("Word"), Qt::AscendingOrder);
    const TGridLayout Before = Grid()->Layout();
    ASSERT_TRUE(Editor->OpenWordFile(Plain));
    Settle();
    EXPECT_EQ(Grid()->Layout(), Before);
    // Missing filter indexes read as 0; the voice stays.
    EXPECT_EQ(Find<QComboBox>("edPhotoFilter")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("edVoiceList")->currentIndex(), 2);
    EXPECT_EQ(ShownWords(), QStringList { "solo" });
}

struct TSettingsCase
{
    const char* Name;
    QString Photo;
    QString Auto;
    QString Voice;
    int PhotoIndex;
    int AudioIndex;
    int VoiceIndex; // the engine's voice; -2: the voice list keeps what it showed
};

class SettingsTest : public EditorFixture, public ::testing::WithParamInterface<TSettingsCase>
{ };

TEST_P(SettingsTest, StoredFilterAndVoiceSettingsAreReadAfterOpening)
{
    const TSettingsCase& Case = GetParam();
    Find<QComboBox>("edVoiceList")->setCurrentIndex(1); // the engine's first voice
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(1);
    TIniFileForEXE::WriteString("PhotoFilter", Case.Photo);
    TIniFileForEXE::WriteString("AutoFilter", Case.Auto);
    TIniFileForEXE::WriteString("VoiceName", Case.Voice);
    Data().AfterOpenNotifier().NotifyAll(); // as every opening does
    EXPECT_EQ(Find<QComboBox>("edPhotoFilter")->currentIndex(), Case.PhotoIndex);
    EXPECT_EQ(Find<QComboBox>("edAudioFilter")->currentIndex(), Case.AudioIndex);
    EXPECT_EQ(View()->PhotoFilter(), Case.PhotoIndex);
    EXPECT_EQ(View()->AudioFilter(), Case.AudioIndex);
    const int Voice = Case.VoiceIndex == -2 ? 0 : Case.VoiceIndex;
    EXPECT_EQ(Find<QComboBox>("edVoiceList")->currentIndex(), Voice + 1);
    EXPECT_EQ(Speech->Voice, Speech->Installed[Voice].Name);
}

TEST_F(EditorTest, TheVoiceFollowingTheTextIsAChoiceOfTheVoiceList)
{
    auto* Voices = Find<QComboBox>("edVoiceList");
    const QString FollowText = Voices->itemText(0);
    // A voice chosen, then the text's own voice again: the engine follows the text, the list
    // shows that choice, and a save stores no voice name.
    Voices->setCurrentIndex(3);
    EXPECT_EQ(Speech->Voice, Speech->Installed[2].Name);
    Voices->setCurrentIndex(0);
    EXPECT_TRUE(Speech->Voice.isEmpty());
    const QString Name = Home.Path() + "voice.tlo";
    Editor->OpenWordFile(Name);
    Add("cat");
    ASSERT_TRUE(Data().SaveIfModified(false));
    EXPECT_EQ(TIniFileForEXE::ReadString("VoiceName"), "");
    // A stored name that is the text of that choice names no voice: the list stays.
    Voices->setCurrentIndex(1);
    TIniFileForEXE::WriteString("VoiceName", FollowText);
    Data().AfterOpenNotifier().NotifyAll();
    EXPECT_EQ(Voices->currentIndex(), 1);
    EXPECT_EQ(Speech->Voice, Speech->Installed[0].Name);

    // A presenter whose engine was given a voice before the editor met it shows that voice.
    FreeEditor();
    Editor = std::make_unique<TFrmEditor>(TEditorServices { &Boxes, &Dialogs, &Board, &Colors, &Progress });
    Word = std::make_unique<TMWord>(NewSpeech(), NewSound(), Clock, TWordDataServices { &Boxes, &Dialogs, &Board });
    Speech->Voice = Speech->Installed[1].Name;
    Editor->SetWordPresenter(Word.get());
    EXPECT_EQ(Find<QComboBox>("edVoiceList")->currentIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTest,
    ::testing::Values(TSettingsCase { "Missing", "", "", "", 0, 0, -2 },
        TSettingsCase { "Stored", "2", "1", "English (Great Britain)", 2, 1, 2 },
        TSettingsCase { "VoiceInOtherCase", "1", "2", "english (america)", 1, 2, 1 },
        TSettingsCase { "NotNumbers", "abc", "1x", "Klingon", 0, 0, -2 },
        TSettingsCase { "OutOfRange", "7", "-1", "", 0, 0, -2 }),
    [](const ::testing::TestParamInfo<TSettingsCase>& Info) { return std::string(Info.param.Name); });

TEST_F(EditorTest, SavingAnUntitledListAsksItsNameFirst)
{
    Editor->OpenWordFile(NewUntitledName());
    Add("cat");
    Settle();
    const QString Chosen = Home.Path() + "named.tlo";
    Dialogs.SaveAnswers.push_back(Chosen);
    QTest::keyClick(Editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo(Chosen).isFile());
    EXPECT_EQ(Editor->windowTitle(), "Editor--" + Chosen);
    EXPECT_FALSE(Data().Modified());

    // Cancelling the name saves nothing and keeps the changes.
    Editor->OpenWordFile(NewUntitledName());
    Add("dog");
    const int RunsBefore = int(Progress.Runs.size());
    Find<QAbstractButton>("btnSave")->click();
    EXPECT_TRUE(Data().Modified());
    EXPECT_EQ(Progress.Runs.size(), RunsBefore);
}

TEST_F(EditorTest, SaveTakesAWordStillBeingTyped)
{
    const QString Name = Home.Path() + "typed.tlo";
    Editor->OpenWordFile(Name);
    Add("cat");
    Settle();
    Find<QAbstractButton>("btnSave")->click();
    ASSERT_FALSE(Data().Modified());
    Settle();
    auto* WordBox = Find<QLineEdit>("edWord");
    WordBox->setFocus();
    WordBox->selectAll();
    QTest::keyClicks(WordBox, "cow");
    ASSERT_TRUE(Find<QAction>("actSave")->isEnabled());
    QTest::keyClick(Editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Table().FieldByName("Word").AsString(), "cow");
    EXPECT_FALSE(Data().Modified());
    EXPECT_TRUE(WordBox->hasFocus());
}

// --- Pictures ----------------------------------------------------------------------------------

TEST_F(EditorTest, PicturePasteCopyAndClear)
{
    Add("cat");
    Data().SetModified(false);
    Settle();
    auto* Image = Find<TPictureView>("cxImage1");
    EXPECT_FALSE(Image->HasPicture());
    EXPECT_FALSE(Image->isEnabled());

    // Copying without a picture copies nothing.
    Board.Picture = QImage();
    Find<QAbstractButton>("btnCopyImage")->click();
    EXPECT_TRUE(Board.Picture.isNull());

    Board.Picture = SmallPicture(Qt::red);
    Find<QAbstractButton>("btnPaste")->click();
    EXPECT_TRUE(Data().HasPhoto());
    EXPECT_TRUE(Data().Modified());
    EXPECT_TRUE(Image->HasPicture());
    EXPECT_EQ(Image->Picture().size(), QSize(8, 6));

    Board.Picture = QImage();
    Find<QAbstractButton>("btnCopyImage")->click();
    ASSERT_FALSE(Board.Picture.isNull());
    EXPECT_EQ(Board.Picture.size(), QSize(8, 6));

    Find<QAbstractButton>("btnClearPhoto")->click();
    EXPECT_FALSE(Data().HasPhoto());
    EXPECT_FALSE(Image->HasPicture());
}

// --- List commands -----------------------------------------------------------------------------

TEST_F(EditorTest, LongCommandsRunUnderTheProgressWithCancel)
{
    const QString Text = Home.Path() + "words.txt";
    WriteBytes(Text, "one\r\ntwo\r\nthree\r\n");
    Dialogs.OpenAnswers.push_back(Text);
    Find<QAbstractButton>("btnAppendFrom")->click();
    EXPECT_EQ(ShownWords(), (QStringList { "one", "two", "three" }));
    ASSERT_EQ(Progress.Runs.size(), 1);
    EXPECT_TRUE(Progress.Runs[0].CanCancel);
    EXPECT_FALSE(Progress.Runs[0].Reports.isEmpty());
    EXPECT_EQ(Dialogs.Calls.last().Filter, "Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*");

    // Cancelled at its first report: nothing more is appended.
    Progress.CancelAtReport = Progress.ReportCount + 1;
    Dialogs.OpenAnswers.push_back(Text);
    Find<QAbstractButton>("btnAppendFrom")->click();
    EXPECT_EQ(RowCountLabel(), "3");
    Progress.CancelAtReport.reset();

    Board.PlainText = "x\ny";
    QTest::keyClick(Editor.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Table().RecordCount(), 5);
    EXPECT_EQ(RowCountLabel(), "5");

    Add("one");
    Find<QAbstractButton>("cxButton2")->click();
    EXPECT_EQ(Table().RecordCount(), 5);

    const QString Export = Home.Path() + "out.txt";
    Dialogs.SaveAnswers.push_back(Export);
    Find<QAbstractButton>("btnExport")->click();
    EXPECT_TRUE(QFileInfo(Export).isFile());
    EXPECT_EQ(Dialogs.Calls.last().Filter, "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt");

    QStringList Captions;
    for (const auto& Run : Progress.Runs) {
        Captions << Run.Caption;
        EXPECT_TRUE(Run.CanCancel) << Run.Caption.toStdString();
    }
    EXPECT_EQ(Captions,
        (QStringList { "Appending entries...", "Appending entries...", "Pasting lines...", "Deleting duplicates...",
            "Exporting..." }));

    // Cancelled dialogs do nothing and show nothing.
    const auto BoxesBefore = Boxes.Boxes.size();
    Find<QAbstractButton>("btnAppendFrom")->click();
    Find<QAbstractButton>("btnFromFolder")->click();
    Find<QAbstractButton>("btnExport")->click();
    EXPECT_EQ(Progress.Runs.size(), Captions.size());
    EXPECT_EQ(Boxes.Boxes.size(), BoxesBefore);
}

TEST_F(EditorTest, ListCommandsSayWhatTheyDid)
{
    // What a command did goes into the status line, with no box to click away; a command
    // that did nothing says why in a box. Said gives which of the two spoke last.
    auto* StatusLine = Find<QLabel>("lblStatusLine");
    EXPECT_FALSE(StatusLine->isVisible()) << "an empty line takes no room";
    const int Height = Editor->height();
    const auto Said = [this](const auto& Command) -> QString {
        Editor->ShowStatusLine(QString());
        const auto Before = Boxes.Boxes.size();
        Command();
        if (Boxes.Boxes.size() == Before)
            return QStringLiteral("line: ") + Editor->StatusLine();
        if (Boxes.Boxes.size() > Before + 1 || Boxes.Boxes.last().Type != FakeMessageBoxes::Kind::Information)
            return QStringLiteral("(not one information box)");
        EXPECT_TRUE(Editor->StatusLine().isEmpty());
        return QStringLiteral("box: ") + Boxes.Boxes.last().Text;
    };
    const auto Line = [](const char* Text) { return QStringLiteral("line: ") + QString::fromUtf8(Text); };
    const auto Box = [](const QString& Text) { return QStringLiteral("box: ") + Text; };
    const auto Click
        = [this](const char* Button) { return [this, Button] { Find<QAbstractButton>(Button)->click(); }; };
    const auto PasteLines = [this] { QTest::keyClick(Editor.get(), Qt::Key_P, Qt::ControlModifier); };

    const QString Text = Home.Path() + "words.txt";
    WriteBytes(Text, "one\r\ntwo\r\none\r\n");
    Dialogs.OpenAnswers.push_back(Text);
    EXPECT_EQ(Said(Click("btnAppendFrom")), Line("已添加 3 个词条。"));
    EXPECT_TRUE(StatusLine->isVisible());
    EXPECT_EQ(StatusLine->text(), QString::fromUtf8("已添加 3 个词条。"));

    // A name typed into the dialog that names no file.
    const QString Missing = Home.Path() + "missing.txt";
    Dialogs.OpenAnswers.push_back(Missing);
    EXPECT_EQ(
        Said(Click("btnAppendFrom")), Box(QString::fromUtf8("找不到文件 \"%1\",没有添加任何词条。").arg(Missing)));

    // Stopped on the way: what was added stays, and the adult reads how much.
    Progress.CancelAtReport = Progress.ReportCount + 1;
    Dialogs.OpenAnswers.push_back(Text);
    EXPECT_EQ(Said(Click("btnAppendFrom")), Line("操作已取消。已添加 0 个词条。"));
    Progress.CancelAtReport.reset();

    EXPECT_EQ(Said(Click("cxButton2")), Line("已清除 1 个重复的词条。"));
    EXPECT_EQ(Said(Click("cxButton2")), Line("没有重复的词条。"));

    Board.PlainText = "x\n\ny\n";
    EXPECT_EQ(Said(PasteLines), Line("已粘贴 2 个词条。"));
    Board.PlainText.clear();
    EXPECT_EQ(Said(PasteLines), Box(QString::fromUtf8("剪贴板中没有文字,没有添加任何词条。")));
    ASSERT_EQ(Table().RecordCount(), 4);

    // Folders: an unpacked list, a folder of pictures, an unpacked list without entries, the
    // list's own working folder.
    const QString ListFolder = Home.Path() + "unpacked/";
    const QString Pictures = Home.Path() + "pictures/";
    const QString EmptyList = Home.Path() + "emptylist/";
    for (const QString& Folder : { ListFolder, Pictures, EmptyList })
        ASSERT_TRUE(QDir().mkpath(Folder));
    {
        TWordData Unpacked(ListFolder, {}, false);
        Unpacked.DataSet().Append();
        Unpacked.DataSet().FieldByName("Word").SetAsString("owl");
        Unpacked.DataSet().Post();
        Unpacked.WriteListFile();
        TWordData Empty(EmptyList, {}, false);
        Empty.SetModified(true); // written without entries
        Empty.WriteListFile();
    }
    ASSERT_TRUE(SmallPicture().save(Pictures + "cat.png"));
    struct TFolderCase
    {
        QString Folder;
        QString Said;
    };
    const QList<TFolderCase> Folders {
        { ListFolder, Line("已添加 1 个词条。") },
        { Pictures,
            Box(QString::fromUtf8("\"%1\" 不是词表文件夹(其中没有词表文件 Tumbalo.lox),没有添加任何词条。")
                    .arg(Pictures)) },
        { EmptyList, Box(QString::fromUtf8("\"%1\" 中的词表没有词条,没有添加任何词条。").arg(EmptyList)) },
        { Data().DataDir(),
            Box(QString::fromUtf8("\"%1\" 是当前词表自己的文件夹,没有添加任何词条。").arg(Data().DataDir())) },
    };
    for (const TFolderCase& Case : Folders) {
        Dialogs.FolderAnswers.push_back(Case.Folder);
        EXPECT_EQ(Said(Click("btnFromFolder")), Case.Said) << Case.Folder.toStdString();
    }

    const QString Export = Home.Path() + "out.txt";
    Dialogs.SaveAnswers.push_back(Export);
    EXPECT_EQ(Said(Click("btnExport")), Line("已导出 5 个词条到 \"%1\"。").arg(Export));
    Find<QLineEdit>("edWordFilter")->setText("o");
    const QString Shown = Home.Path() + "shown.tlo";
    Dialogs.SaveAnswers.push_back(Shown);
    EXPECT_EQ(Said(Click("btnExport")), Line("已导出 3 个词条到 \"%1\"。").arg(Shown));
    QCoreApplication::processEvents();
    EXPECT_EQ(Editor->height(), Height) << "a long line wraps under the grid";
    for (const auto& Information : Boxes.Boxes)
        EXPECT_EQ(Information.Caption, QString::fromUtf8("信息"));

    // The line is the last visit's news: showing the window again clears it.
    Editor->hide();
    Editor->show();
    EXPECT_TRUE(StatusLine->text().isEmpty());
    EXPECT_FALSE(StatusLine->isVisible());
}

TEST_F(EditorTest, ExportOfShownRowsNeverReplacesTheListsOwnFile)
{
    const QString Name = Home.Path() + "own.tlo";
    Editor->OpenWordFile(Name);
    AddWords({ "cat", "dog" });
    Data().SaveIfModified(false);
    const QByteArray Saved = ReadBytes(Name);
    Find<QLineEdit>("edWordFilter")->setText("cat");
    Dialogs.SaveAnswers.push_back(Name);
    Find<QAbstractButton>("btnExport")->click();
    EXPECT_EQ(ReadBytes(Name), Saved);
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Type, FakeMessageBoxes::Kind::Error);

    // Into another file the shown rows go.
    const QString Other = Home.Path() + "cats.tlo";
    Dialogs.SaveAnswers.push_back(Other);
    Find<QAbstractButton>("btnExport")->click();
    EXPECT_TRUE(QFileInfo(Other).isFile());
}

TEST_F(EditorTest, ErrorsOfCommandsAreShownAndTheWindowStays)
{
    const QString Missing = Home.Path() + "nofolder";
    Dialogs.FolderAnswers.push_back(Missing);
    Find<QAbstractButton>("btnFromFolder")->click();
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(Dialogs.Calls.last().InitialFolder, Home.Path());
    EXPECT_TRUE(Editor->isVisible());
}

// --- Navigator and voices ----------------------------------------------------------------------

TEST_F(EditorTest, NavigatorAppendsMovesAndDeletesWithoutAsking)
{
    AddWords({ "cat", "dog" });
    Data().SetModified(false);
    Settle();
    Find<QToolButton>("NavigatorFirst")->click();
    EXPECT_EQ(CurrentIdxLabel(), "1");
    Find<QToolButton>("NavigatorLast")->click();
    EXPECT_EQ(CurrentIdxLabel(), "2");

    Find<QToolButton>("NavigatorAppend")->click();
    Settle();
    EXPECT_EQ(RowCountLabel(), "3");
    EXPECT_EQ(CurrentIdxLabel(), "3");
    EXPECT_TRUE(Data().Modified());
    const qint32 NewID = Data().CurrentRowID();
    EXPECT_GT(NewID, 0);
    // The new entry's word is being typed in its cell; moving on writes it into that entry.
    QWidget* CellEditor = QApplication::focusWidget();
    ASSERT_NE(CellEditor, nullptr);
    ASSERT_TRUE(Grid()->isAncestorOf(CellEditor));
    QTest::keyClicks(CellEditor, "ant");

    Find<QToolButton>("NavigatorPrior")->click();
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), "dog");
    EXPECT_EQ(ShownWords(), (QStringList { "cat", "dog", "ant" }));
    Data().StorePhoto(SmallPicture());
    const QString Photo = Data().PhotoFileName();
    Find<QToolButton>("NavigatorDelete")->click();
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Photo));
    EXPECT_EQ(Table().RecordCount(), 2);
    EXPECT_EQ(ShownWords(), (QStringList { "cat", "ant" }));
}

// Text typed into a box belongs to the entry it was typed for, whatever moves the focus
// before the box is left: posted into that entry, or gone with it.
struct TTypedCase
{
    const char* Name;
    const char* Box;
    bool Delete; // the navigator deletes the entry; else an automatic-play step moves on
    QStringList Words;
    QStringList Categories;
};

void PrintTo(const TTypedCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class TypedTextTest : public EditorFixture, public ::testing::WithParamInterface<TTypedCase>
{ };

TEST_P(TypedTextTest, StaysWithItsEntry)
{
    const TTypedCase& Case = GetParam();
    Add("cat", false, false, "pet");
    Add("dog", false, false, "pet");
    Find<QToolButton>("NavigatorFirst")->click();
    Settle();
    auto* Box = Find<QLineEdit>(Case.Box);
    Box->setFocus();
    Box->end(false);
    QTest::keyClicks(Box, "x");
    if (Case.Delete)
        Find<QToolButton>("NavigatorDelete")->click();
    else
        Word->Next(); // as a tick of the play window's timer does
    Settle();
    Find<QLineEdit>(std::string(Case.Box) == "edStatus" ? "edWord" : "edStatus")->setFocus();
    Settle();
    QStringList Words;
    QStringList Categories;
    for (int Row = 0; Row < Table().RecordCount(); ++Row) {
        Words << Table().Value(Row, Table().FieldIndex("Word")).toString();
        Categories << Table().Value(Row, Table().FieldIndex("Category")).toString();
    }
    EXPECT_EQ(Words, Case.Words);
    EXPECT_EQ(Categories, Case.Categories);
    // The boxes show the entry now current.
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), "dog");
    EXPECT_EQ(Find<QLineEdit>("edCategory")->text(), Case.Categories.last());
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedTextTest,
    ::testing::Values(TTypedCase { "WordThenTick", "edWord", false, { "catx", "dog" }, { "pet", "pet" } },
        TTypedCase { "CategoryThenTick", "edCategory", false, { "cat", "dog" }, { "petx", "pet" } },
        TTypedCase { "WordThenDelete", "edWord", true, { "dog" }, { "pet" } },
        TTypedCase { "CategoryThenDelete", "edCategory", true, { "dog" }, { "pet" } }),
    [](const ::testing::TestParamInfo<TTypedCase>& Info) { return std::string(Info.param.Name); });

// Under a filter, an entry started with the navigator stays shown and current for typing; one
// left untouched does not stay behind, hidden.
struct TNewEntryCase
{
    const char* Name;
    const char* Button;
    const char* WordFilter;
    int PhotoFilter;
    const char* Typed; // "": left untouched
    QStringList Words; // the table afterwards
};

void PrintTo(const TNewEntryCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class NewEntryTest : public EditorFixture, public ::testing::WithParamInterface<TNewEntryCase>
{ };

TEST_P(NewEntryTest, StaysShownUntilLeftAndGoesWhenUntouched)
{
    const TNewEntryCase& Case = GetParam();
    Add("cat", true);
    Add("dog");
    Add("catfish", true);
    Data().SetModified(false);
    Find<QLineEdit>("edWordFilter")->setText(Case.WordFilter);
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(Case.PhotoFilter);
    Settle();
    ASSERT_EQ(ShownWords(), (QStringList { "cat", "catfish" }));
    Find<QToolButton>("NavigatorLast")->click();

    Find<QToolButton>(Case.Button)->click();
    Settle();
    const qint32 NewID = Data().CurrentRowID();
    EXPECT_GT(NewID, 0);
    EXPECT_EQ(RowCountLabel(), "3");
    ASSERT_GE(View()->FocusedRow(), 0);
    EXPECT_EQ(View()->RowIDAt(View()->FocusedRow()), NewID);
    EXPECT_EQ(Grid()->currentIndex().row(), View()->FocusedRow());
    QWidget* CellEditor = QApplication::focusWidget();
    ASSERT_NE(CellEditor, nullptr);
    ASSERT_TRUE(Grid()->isAncestorOf(CellEditor));
    QTest::keyClicks(CellEditor, Case.Typed);
    Settle();
    EXPECT_EQ(RowCountLabel(), "3");

    // The adult goes on to another entry.
    Find<QToolButton>("NavigatorFirst")->click();
    Settle();
    QStringList Words;
    for (int Row = 0; Row < Table().RecordCount(); ++Row)
        Words << Table().Value(Row, Table().FieldIndex("Word")).toString();
    EXPECT_EQ(Words, Case.Words);
    EXPECT_EQ(ShownWords(), (QStringList { "cat", "catfish" }));
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), "cat");
}

INSTANTIATE_TEST_SUITE_P(Cases, NewEntryTest,
    ::testing::Values(TNewEntryCase { "AppendUnderWordFilter", "NavigatorAppend", "cat", 0, "zebra",
                          { "cat", "dog", "catfish", "zebra" } },
        TNewEntryCase {
            "InsertUnderPictureFilter", "NavigatorInsert", "", 1, "zebra", { "cat", "dog", "zebra", "catfish" } },
        TNewEntryCase { "UntouchedUnderWordFilter", "NavigatorAppend", "cat", 0, "", { "cat", "dog", "catfish" } },
        TNewEntryCase { "UntouchedUnderPictureFilter", "NavigatorInsert", "", 1, "", { "cat", "dog", "catfish" } }),
    [](const ::testing::TestParamInfo<TNewEntryCase>& Info) { return std::string(Info.param.Name); });

// With every RowID given out, the navigator's new-entry buttons say so instead of doing nothing.
TEST_F(EditorTest, NewEntryButtonsSayWhenNoRowIDIsLeft)
{
    Add("cat");
    Table().Edit();
    Table().FieldByName("RowID").SetAsInteger(2147483647);
    Table().Post();
    const QString Name = Home.Path() + "Full.tlo";
    ASSERT_TRUE(Data().SaveToFile(Name));
    Data().OpenFile(Name);
    Settle();
    for (const char* Button : { "NavigatorAppend", "NavigatorInsert" }) {
        SCOPED_TRACE(Button);
        Boxes.Boxes.clear();
        Find<QToolButton>(Button)->click();
        Settle();
        ASSERT_EQ(Boxes.Boxes.size(), 1);
        EXPECT_EQ(Boxes.Boxes.front().Text, "No entry can be added: every RowID up to 2147483647 has been given out.");
        EXPECT_EQ(Table().RecordCount(), 1);
        EXPECT_EQ(Table().State(), TTableState::Browse);
    }
}

// A list whose picture of "cat" is damaged in the archive: the editor names the entry's word,
// once, while it is shown, and names no entry whose picture is sound.
TEST_F(EditorTest, TellsOnceWhichEntriesHaveADamagedPicture)
{
    Add("cat", true);
    const QByteArray Picture = editorfixtures::ReadBytes(Data().PhotoFileName());
    Add("dog", true);
    const QString Name = Home.Path() + "Damaged.tlo";
    ASSERT_TRUE(Data().SaveToFile(Name));
    QByteArray Archive = editorfixtures::ReadBytes(Name);
    const qsizetype At = Archive.indexOf(Picture.mid(Picture.size() / 2, 16));
    ASSERT_GT(At, 0);
    Archive[At] = char(~Archive[At]);
    editorfixtures::WriteBytes(Name, Archive);

    Data().OpenFile(Name);
    Boxes.Boxes.clear();
    const auto Warned = [this] {
        int Count = 0;
        for (const auto& Box : Boxes.Boxes)
            Count += Box.Type == FakeMessageBoxes::Kind::Warning ? 1 : 0;
        return Count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return Warned() > 0; }, 10000));
    QTest::qWait(600);
    ASSERT_EQ(Warned(), 1);
    EXPECT_TRUE(Boxes.Boxes.back().Text.contains("cat")) << Boxes.Boxes.back().Text.toStdString();
    EXPECT_FALSE(Boxes.Boxes.back().Text.contains("dog"));
}

TEST_F(EditorTest, UntouchedNewEntryGoesWhenTheEditorCloses)
{
    Add("cat");
    Settle();
    Find<QToolButton>("NavigatorAppend")->click();
    Settle();
    ASSERT_EQ(Table().RecordCount(), 2);
    Editor->hide();
    EXPECT_EQ(Table().RecordCount(), 1);
}

// --- Going ------------------------------------------------------------------------------------

// The editor and the presenter may go in either order; whichever stays goes on without the other.
TEST_F(EditorTest, EditorGoingWhileTheAdultTypesKeepsTheWordAndLeavesTheListAlone)
{
    Add("cat");
    Settle();
    Editor->activateWindow();
    auto* WordBox = Find<QLineEdit>("edWord");
    WordBox->setFocus();
    WordBox->selectAll();
    QTest::keyClicks(WordBox, "cow");
    Editor.reset();
    EXPECT_EQ(Table().FieldByName("Word").AsString(), "cow");
    // Saving and opening no longer reach the editor.
    const QString Name = Home.Path() + "alone.tlo";
    ASSERT_TRUE(Data().SaveToFile(Name));
    EXPECT_FALSE(QFileInfo::exists(Data().DataDir() + "Grid.ini"));
    ASSERT_TRUE(Word->OpenWordList(Name));
    EXPECT_EQ(Word->GetWordText(), "cow");
}

TEST_F(EditorTest, PresenterGoingFirstLeavesAnEditorThatDoesNothing)
{
    Add("cat");
    Settle();
    auto* WordBox = Find<QLineEdit>("edWord");
    WordBox->setFocus();
    QTest::keyClicks(WordBox, "x");
    Word.reset();
    Settle();
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(Editor->WordPresenter(), nullptr);
    EXPECT_EQ(FrmAudio()->WordPresenter(), nullptr);
    for (const char* Name : { "NavigatorAppend", "NavigatorDelete", "NavigatorFirst" })
        Find<QToolButton>(Name)->click();
    for (const char* Name : { "btnSave", "btnPaste", "btnSpeak", "btnPlay", "cxButton2" })
        Find<QAbstractButton>(Name)->click();
    Find<QLineEdit>("edWordFilter")->setText("a");
    Find<QComboBox>("edPhotoFilter")->setCurrentIndex(1);
    Find<QLineEdit>("edStatus")->setFocus();
    Settle();
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_EQ(RowCountLabel(), "0");
    EXPECT_FALSE(Editor->OpenWordFile(Home.Path() + "other.tlo"));
}

TEST_F(EditorTest, SpeakButtonSpeaksTheCurrentWordByTextToSpeech)
{
    Add("cat", false, true);
    Settle();
    Find<QAbstractButton>("btnSpeak")->click();
    EXPECT_EQ(Speech->Spoken, QStringList { "cat" });
    Find<QAbstractButton>("btnPlay")->click();
    EXPECT_TRUE(Sound->Playing);
    Speech->FailSpeak = true;
    Find<QAbstractButton>("btnSpeak")->click();
    ASSERT_EQ(Boxes.Boxes.size(), 1);
}

} // namespace
