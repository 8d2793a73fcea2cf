// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window on fakes, offscreen: layout and defaults, the entry side following the
// grid, the three filters, the fill-drag, opening and new files, saving with the grid's state
// files, pictures, the list commands and their progress, the boxes and the navigator.

#include "EditorFixture.h"
#include "GridSettings.h"
#include "SettingsFile.h"
#include "TableModel.h"
#include "WorkFolders.h"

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
    EXPECT_EQ(m_editor->windowTitle(), QStringLiteral("Editor"));
    // The form's height, or what its captions need where the Chinese face's lines are taller
    // (Noto Sans CJK); never a scrolled form.
    EXPECT_GE(m_editor->height(), 625);
    EXPECT_LE(m_editor->height(), 640);
    // Only a lower bound on width: a list's saved column layout may widen the shown window
    // (AListWithWiderColumnsWidensTheShownWindow), so no upper bound is asserted here.
    EXPECT_GE(m_editor->width(), 552);
    // 2000 is also what getInterval gives when the box holds no number
    // (IntervalBoxWithoutANumberGives2000), so the default and that fallback agree.
    EXPECT_EQ(m_editor->getInterval(), 2000);
    EXPECT_EQ(m_editor->getFontName(), QStringLiteral("MS Sans Serif"));
    EXPECT_FALSE(m_editor->fileOpened());
    // The clip dialog sees the same presenter that makeEditor hands to setWordPresenter;
    // PresenterGoingFirstLeavesAnEditorThatDoesNothing expects this pointer to become null once
    // the presenter is reset.
    EXPECT_EQ(clipDialog()->wordPresenter(), m_presenter.get());

    // Columns in their order with their captions and widths; RowID hidden, the colour no column.
    QHeaderView* header = grid()->horizontalHeader();
    // Columns are looked up by field name through the model, never by fixed numbers, because the
    // header may show sections in another order than the model's.
    TableModel* model = view()->tableModel();
    ASSERT_NE(model, nullptr);
    QStringList captions;
    QList<int> widths;
    // The walk is over visual positions, mapped to logical sections, so captions and widths come
    // out in the order the adult sees them; hidden sections such as RowID are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            captions << view()->headerData(logical, Qt::Horizontal).toString();
            widths << header->sectionSize(logical);
        }
    }
    // Exactly three visible columns in this order; RowID and BackColor are hidden sections, the
    // colour being edited through the colour box instead.
    EXPECT_EQ(
        captions, (QStringList { QString::fromUtf8("字词"), QString::fromUtf8("类目"), QString::fromUtf8("状态") }));
    // The status column is at least as wide as its words need (StatusWordsTest).
    ASSERT_EQ(widths.size(), 3);
    // The Word column fills what the grid has left; its own width is the form's.
    EXPECT_GE(widths.at(0), 115);
    // Only Category has an exact width; Word takes whatever the grid has left and Status grows
    // with its words, so those two get lower bounds only.
    EXPECT_EQ(widths.at(1), 54);
    // layout() reports the Word column's own width of 115, not the wider shown section, so a save
    // writes back the form's width and not the width lent by the grid.
    EXPECT_EQ(grid()->layout().columns.at(0).width, 115);
    EXPECT_GE(widths.at(2), 55);
    EXPECT_TRUE(header->isSectionHidden(model->fieldColumn("RowID")));
    EXPECT_TRUE(header->isSectionHidden(model->fieldColumn("BackColor")));
    // Hidden RowID sits at visual index 3, after the three visible columns; the saved layout in
    // SaveWritesTheGridStateFilesAndSettingsIntoTheArchive lists it fourth as well.
    EXPECT_EQ(header->visualIndex(model->fieldColumn("RowID")), 3);

    // In both filter boxes index 0 filters nothing; indexes 1 and 2 are the two choices that
    // FilterTest combines, with or without a picture, and an own clip or TTS.
    auto* photo = find<QComboBox>("pictureFilterBox");
    auto* audio = find<QComboBox>("clipFilterBox");
    ASSERT_EQ(photo->count(), 3);
    EXPECT_EQ(photo->itemText(1), QString::fromUtf8("有图片"));
    EXPECT_EQ(photo->itemText(2), QString::fromUtf8("无图片"));
    EXPECT_EQ(audio->itemText(1), QString::fromUtf8("自定义"));
    EXPECT_EQ(audio->itemText(2), QStringLiteral("TTS"));
    EXPECT_EQ(photo->currentIndex(), 0);
    EXPECT_EQ(audio->currentIndex(), 0);
    // One arrow step moves the interval by 500, for example from the default 2000 to 2500.
    EXPECT_EQ(find<QSpinBox>("intervalBox")->singleStep(), 500);

    // The voice list holds the choice that lets the voice follow the text, shown as the choice
    // in use, then the engine's voices.
    auto* voices = find<QComboBox>("voiceBox");
    // One item more than the engine has voices: item 0 is the follow-the-text choice, so the
    // engine's voice n shows at item n + 1.
    EXPECT_EQ(voices->count(), speech->installed.size() + 1);
    EXPECT_EQ(voices->currentIndex(), 0);
    EXPECT_EQ(voices->currentText(), QString::fromUtf8("自动(随文字选择语音)"));
    // Item 1 is therefore the engine's first installed voice, the mapping SettingsTest relies on
    // when it adds one to its voice index.
    EXPECT_EQ(voices->itemText(1), speech->installed[0].name);

    // The buttons that stand for actions carry the actions' captions.
    EXPECT_EQ(find<QAbstractButton>("saveButton")->text(), QString::fromUtf8("保存"));
    EXPECT_EQ(find<QAbstractButton>("openButton")->text(), QString::fromUtf8("打开"));
    EXPECT_EQ(find<QAbstractButton>("newButton")->text(), QString::fromUtf8("新建"));
    EXPECT_EQ(find<QAbstractButton>("removeDuplicatesButton")->text(), QString::fromUtf8("清除重复"));
    // The tests drive pasting lines and saving through these shortcuts with QTest::keyClick on the
    // window, so they must stay bound to the actions.
    EXPECT_EQ(find<QAction>("pasteLinesAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(find<QAction>("saveAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

TEST_F(EditorTest, OpensWideEnoughToShowItsColumnsWithoutScrollingSideways)
{
    QHeaderView* header = grid()->horizontalHeader();
    TableModel* model = view()->tableModel();
    // Sixty entries are more than the grid shows at once, which forces the vertical scroll bar and
    // narrows the viewport the header has to fit in.
    ASSERT_NE(model, nullptr);
    // The form's own widths, then a list whose layout made the status column wide; entries
    // enough for the vertical scroll bar to take its room.
    for (int row = 0; row < 60; ++row)
        add(QStringLiteral("word %1").arg(row));
    // Two rounds: 0 keeps the form's widths untouched, 180 widens Status while the window is
    // hidden, so the second round checks the fit made when the window is shown again.
    for (const int statusWidth : { 0, 180 }) {
        if (statusWidth > 0) {
            // The window is hidden around the resize and shown again, and its exposure is awaited
            // before any geometry is read.
            m_editor->hide();
            header->resizeSection(model->fieldColumn("Status"), statusWidth);
            m_editor->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
        }
        // The scroll bars follow the geometry in a queued update, later on a busy machine.
        (void)QTest::qWaitFor(
            [&] { return grid()->verticalScrollBar()->isVisible() && !grid()->horizontalScrollBar()->isVisible(); },
            2000);
        // A header no longer than the viewport means every visible column fits without scrolling
        // sideways, even with the vertical scroll bar taking its room.
        EXPECT_LE(header->length(), grid()->viewport()->width()) << "status column " << statusWidth;
        EXPECT_FALSE(grid()->horizontalScrollBar()->isVisible()) << "status column " << statusWidth;
        EXPECT_TRUE(grid()->verticalScrollBar()->isVisible());
        // The same height band as at start: fitting the columns changes only the width.
        EXPECT_GE(m_editor->height(), 625);
        EXPECT_LE(m_editor->height(), 640);
    }
}

TEST_F(EditorTest, AListWithWiderColumnsWidensTheShownWindow)
{
    // The name is opened before any file exists; as OpenSetsFileOpenedAndNewDoesNot shows, such a
    // name gives an empty list under it.
    const QString name = m_home.path() + "wide.tlo";
    m_editor->openWordFile(name);
    add("cat");
    QHeaderView* header = grid()->horizontalHeader();
    // Status is widened to 240 before the save so that width goes into the archive's grid layout.
    header->resizeSection(view()->tableModel()->fieldColumn("Status"), 240);
    settle();
    // The save action is enabled only for a modified list; the added "cat" made it so, and the
    // assertion guards the click below.
    ASSERT_TRUE(find<QAction>("saveAction")->isEnabled());
    find<QAbstractButton>("saveButton")->click();
    ASSERT_TRUE(QFileInfo(name).isFile());

    // A window at the form's widths opens the list while shown (the offscreen screen, 800
    // pixels wide, leaves room for it).
    freeEditor();
    makeEditor();
    m_editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
    // The width is taken after the window is exposed, so the comparison sees only what opening the
    // list added.
    const int before = m_editor->width();
    ASSERT_TRUE(m_editor->openWordFile(name));
    // A short wait lets the resize that follows opening run before the sizes are read.
    QTest::qWait(50);
    header = grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(view()->tableModel()->fieldColumn("Status")), 240);
    // The window grows to make room for the 240-pixel Status column, and the header still fits the
    // viewport with no horizontal bar.
    EXPECT_GT(m_editor->width(), before);
    EXPECT_LE(header->length(), grid()->viewport()->width());
    EXPECT_FALSE(grid()->horizontalScrollBar()->isVisible());
}

TEST_F(EditorTest, IntervalBoxShowsItsUnit)
{
    auto* box = find<QSpinBox>("intervalBox");
    m_editor->setInterval(3500);
    // The box shows the number followed by its unit; getInterval gives back the number alone.
    EXPECT_EQ(box->text(), QStringLiteral("3500 毫秒"));
    EXPECT_EQ(m_editor->getInterval(), 3500);
}

TEST_F(EditorTest, IntervalBoxWithoutANumberGives2000)
{
    m_editor->setInterval(3500);
    EXPECT_EQ(m_editor->getInterval(), 3500);
    // Zero is a number the box holds and is returned as is; only a box with no number falls back
    // to 2000.
    m_editor->setInterval(0);
    EXPECT_EQ(m_editor->getInterval(), 0);
    // The adult emptied the box and has not left it yet.
    auto* box = find<QSpinBox>("intervalBox");
    // The spin box's inner line edit is emptied directly, as typing would, without the box
    // committing a value; getInterval then reads 2000.
    box->findChild<QLineEdit*>()->setText(QString());
    EXPECT_EQ(m_editor->getInterval(), 2000);
    // The font name set is the one read back, here a face other than the default "MS Sans Serif".
    m_editor->setFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(m_editor->getFontName(), QStringLiteral("DejaVu Sans"));
}

// --- The entry side follows the grid ---------------------------------------------------------

TEST_F(EditorTest, FilterHidingEveryRowDisablesTheBoxesButNoButton)
{
    addWords({ "cat", "dog" });
    settle();
    EXPECT_TRUE(find<QLineEdit>("wordEdit")->isEnabled());
    // The count label counts shown rows: 2 here, and 0 once the filter hides both.
    EXPECT_EQ(rowCountLabel(), "2");

    // "zebra" matches neither entry, so the filter hides every row.
    find<QLineEdit>("wordFilterEdit")->setText(QStringLiteral("zebra"));
    settle();
    // Only the entry's own boxes are disabled while no row is shown.
    for (const char* box : { "wordEdit", "categoryEdit", "statusEdit", "colorBox" })
        EXPECT_FALSE(find<QWidget>(box)->isEnabled()) << box;
    // Every child button whose name ends in "Button" stays enabled with no row shown; saveButton
    // is the one whose state this check allows either way.
    for (QAbstractButton* button : m_editor->findChildren<QAbstractButton*>()) {
        if (button->objectName().endsWith("Button")) {
            EXPECT_TRUE(button->isEnabled() || button->objectName() == "saveButton")
                << button->objectName().toStdString();
        }
    }
    EXPECT_EQ(rowCountLabel(), "0");
    EXPECT_EQ(currentIdxLabel(), "0");
    EXPECT_TRUE(find<QLineEdit>("wordEdit")->text().isEmpty());

    // Commands without an entry do nothing: no picture goes to the hidden current entry.
    board.picture = smallPicture();
    // The table still has a current entry though none is shown; its RowID lets the check look for
    // a stored picture.
    const qint32 hidden = data().currentRowId();
    find<QAbstractButton>("pastePictureButton")->click();
    EXPECT_FALSE(data().hasPhotoOf(hidden));
}

TEST_F(EditorTest, BoxesShowTheFocusedEntryAndWriteItBack)
{
    add("cat", false, false, "animal");
    add("apple", false, false, "fruit");
    // Cleared so that the later checks see only changes made through the boxes.
    data().setModified(false);
    // Row 1 is the second shown row; the index label counts from 1, hence "2" below.
    view()->setFocusedRow(1);
    settle();
    EXPECT_EQ(find<QLineEdit>("wordEdit")->text(), "apple");
    EXPECT_EQ(find<QLineEdit>("categoryEdit")->text(), "fruit");
    EXPECT_EQ(currentIdxLabel(), "2");
    EXPECT_EQ(grid()->currentIndex().row(), 1);

    // Passing through a box without typing changes nothing.
    auto* wordBox = find<QLineEdit>("wordEdit");
    wordBox->setFocus();
    // Focus enters and leaves the word box with no key typed; the list must stay unmodified and
    // the save action disabled.
    find<QLineEdit>("categoryEdit")->setFocus();
    settle();
    EXPECT_FALSE(data().modified());
    EXPECT_FALSE(find<QAction>("saveAction")->isEnabled());

    // Typing and leaving the box writes the entry.
    wordBox->setFocus();
    // Select-all then typing replaces "apple" with "pear"; the table gets it only when the focus
    // moves on to the status box.
    wordBox->selectAll();
    QTest::keyClicks(wordBox, "pear");
    find<QLineEdit>("statusEdit")->setFocus();
    settle();
    EXPECT_EQ(table().fieldByName("Word").asString(), "pear");
    EXPECT_TRUE(data().modified());
    EXPECT_TRUE(find<QAction>("saveAction")->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>("saveButton")->isEnabled());

    // A colour chosen in the chooser, and taken away with Delete.
    colors.answers.push_back(QColor(0x10, 0x20, 0x30));
    find<QAbstractButton>("colorBox")->click();
    // Stored as one integer with red in the low byte: QColor(0x10, 0x20, 0x30) gives 0x30 << 16 |
    // 0x20 << 8 | 0x10 = 0x302010.
    EXPECT_EQ(table().fieldByName("BackColor").asInteger(), 0x302010);
    auto* colorBox = find<ColorBox>("colorBox");
    EXPECT_EQ(colorBox->color(), QColor(0x10, 0x20, 0x30));
    colorBox->setFocus();
    // Delete on the focused colour box clears the field to null rather than storing some colour.
    QTest::keyClick(colorBox, Qt::Key_Delete);
    EXPECT_TRUE(table().fieldByName("BackColor").isNull());
    // A cancelled chooser leaves the colour.
    find<QAbstractButton>("colorBox")->click();
    EXPECT_TRUE(table().fieldByName("BackColor").isNull());
}

// --- Filters -----------------------------------------------------------------------------------

struct FilterCase
{
    // The test's printed name, taken by the name generator in INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // Index for pictureFilterBox.
    int photo;
    // Index for clipFilterBox.
    int audio;
    // Words expected to be shown, in the table's order.
    QStringList shown;
};

class FilterTest : public EditorFixture, public ::testing::WithParamInterface<FilterCase>
{ };

TEST_P(FilterTest, PictureAndSoundFiltersCombine)
{
    const FilterCase& testCase = GetParam();
    // Four entries cover each pairing of picture and own clip, through add's photo and clip flags.
    add("plain");
    add("picture", true, false);
    add("clip", false, true);
    add("both", true, true);
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(testCase.photo);
    find<QComboBox>("clipFilterBox")->setCurrentIndex(testCase.audio);
    settle();
    EXPECT_EQ(shownWords(), testCase.shown);
    // The count label follows the shown rows, so it must equal the length of the expected list.
    EXPECT_EQ(rowCountLabel(), QString::number(testCase.shown.size()));
}

// For example PictureWithoutClip: picture index 1 keeps "picture" and "both", TTS index 2 drops
// entries with an own clip, leaving only "picture".
INSTANTIATE_TEST_SUITE_P(Cases, FilterTest,
    ::testing::Values(FilterCase { "All", 0, 0, { "plain", "picture", "clip", "both" } },
        FilterCase { "WithPicture", 1, 0, { "picture", "both" } },
        FilterCase { "WithoutPicture", 2, 0, { "plain", "clip" } }, FilterCase { "OwnClip", 0, 1, { "clip", "both" } },
        FilterCase { "Tts", 0, 2, { "plain", "picture" } }, FilterCase { "PictureAndClip", 1, 1, { "both" } },
        FilterCase { "NeitherPictureNorClip", 2, 2, { "plain" } },
        FilterCase { "PictureWithoutClip", 1, 2, { "picture" } }),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, WordFilterIgnoresLetterCaseAndClearsAgain)
{
    // "TABLE" matches "ab" regardless of letter case; "a b" does not, since the space breaks the
    // letters apart.
    addWords({ "cab", "Abby", "TABLE", "dog", "a b" });
    // "lab" is the one entry with a picture, so the picture filter below leaves only it.
    add("lab", true);
    auto* filter = find<QLineEdit>("wordFilterEdit");
    filter->setFocus();
    QTest::keyClicks(filter, "ab");
    settle();
    EXPECT_EQ(shownWords(), (QStringList { "cab", "Abby", "TABLE", "lab" }));
    // The criterion value wraps the typed text in '%' on both ends; the criterion text keeps just
    // what was typed.
    EXPECT_EQ(view()->wordCriterionValue(), "%ab%");
    EXPECT_EQ(view()->wordCriterionText(), "ab");

    // The other filters still apply together with the word.
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(1);
    EXPECT_EQ(shownWords(), (QStringList { "lab" }));
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(0);

    filter->clear();
    settle();
    EXPECT_EQ(shownWords(), (QStringList { "cab", "Abby", "TABLE", "dog", "a b", "lab" }));
    // An empty filter still leaves the value "%%", which matches every word, so all six show
    // again.
    EXPECT_EQ(view()->wordCriterionValue(), "%%");
}

// --- Fill-drag ---------------------------------------------------------------------------------

class FillDragTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Six entries w0 to w5, only the first with category "fruit"; the flag is then cleared so
        // each test can tell whether a drag wrote anything.
        EditorFixture::SetUp();
        const QStringList categories { "fruit", "", "", "", "", "" };
        for (int i = 0; i < categories.size(); ++i)
            add(QStringLiteral("w%1").arg(i), false, false, categories[i]);
        data().setModified(false);
        settle();
        // The window is enlarged so every row's cell lies in the viewport where the pointer
        // positions are taken.
        m_editor->resize(900, 700);
        settle();
    }

    // Centre of the cell of that row and field, in viewport coordinates, the same space the events
    // below use.
    QPoint cell(int row, const char* field)
    {
        const int column = view()->tableModel()->fieldColumn(field);
        return grid()->visualRect(view()->index(row, column)).center();
    }

    // Builds the event with matching local and global positions and sends it synchronously to the
    // viewport, so the grid has handled it when this returns.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* surface = grid()->viewport();
        QMouseEvent event(type, at, surface->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
    }
    // Left button pressed: both the changed button and the held buttons are left.
    void press(int row, const char* field)
    {
        mouse(QEvent::MouseButtonPress, cell(row, field), Qt::LeftButton, Qt::LeftButton);
    }
    // A move reports no changed button but the left button still held, as during a drag.
    void moveTo(int row, const char* field)
    {
        mouse(QEvent::MouseMove, cell(row, field), Qt::NoButton, Qt::LeftButton);
    }
    // The left button is released, leaving no buttons held.
    void release(int row, const char* field)
    {
        mouse(QEvent::MouseButtonRelease, cell(row, field), Qt::LeftButton, Qt::NoButton);
    }

    // Reads categories straight from the table in record order, independent of sorting or filters
    // in the view.
    QStringList categoriesNow()
    {
        QStringList result;
        const int column = table().fieldIndex("Category");
        for (int row = 0; row < table().recordCount(); ++row)
            result << table().value(row, column).toString();
        return result;
    }
};

TEST_F(FillDragTest, DraggingDownACategoryFillsOneRowAfterTheOther)
{
    // A press on a filled cell starts the drag with that cell's value, field and row.
    press(0, "Category");
    EXPECT_TRUE(grid()->dragging());
    EXPECT_EQ(grid()->dragValue(), "fruit");
    EXPECT_EQ(grid()->dragFieldName(), "Category");
    EXPECT_EQ(grid()->dragRowIndex(), 0);
    // Each move one row further writes the value into that row at once, before the release.
    for (int row = 1; row <= 3; ++row) {
        moveTo(row, "Category");
        EXPECT_EQ(grid()->dragRowIndex(), row);
    }
    // Rows 1 to 3 were filled by the moves, and the list is marked modified.
    EXPECT_EQ(categoriesNow(), (QStringList { "fruit", "fruit", "fruit", "fruit", "", "" }));
    EXPECT_TRUE(data().modified());
    release(3, "Category");
    EXPECT_FALSE(grid()->dragging());
    // After release the grid holds -99 for both indexes and empty strings, the idle values these
    // checks expect.
    EXPECT_EQ(grid()->dragRowIndex(), -99);
    EXPECT_EQ(grid()->dragColumnIndex(), -99);
    EXPECT_TRUE(grid()->dragFieldName().isEmpty());
    EXPECT_TRUE(grid()->dragValue().isEmpty());

    // Moving without the button writes nothing.
    moveTo(4, "Category");
    EXPECT_EQ(categoriesNow()[4], "");
}

TEST_F(FillDragTest, ASkippedRowStopsTheFilling)
{
    // Only row 1 gets the value; the jump from row 1 to row 3 ends the fill, so rows 3 and 4 stay
    // empty although the pointer reached them.
    press(0, "Category");
    moveTo(1, "Category");
    moveTo(3, "Category"); // row 2 skipped by a quick pointer
    moveTo(4, "Category");
    release(4, "Category");
    EXPECT_EQ(categoriesNow(), (QStringList { "fruit", "fruit", "", "", "", "" }));
}

TEST_F(FillDragTest, SidewaysWritesNothing)
{
    // Leaving the Category column ends the fill: neither Category nor the Word cells passed over
    // change, and the list stays unmodified.
    press(0, "Category");
    moveTo(0, "Word");
    moveTo(1, "Word");
    moveTo(1, "Status");
    release(1, "Status");
    EXPECT_EQ(categoriesNow(), (QStringList { "fruit", "", "", "", "", "" }));
    EXPECT_EQ(table().value(1, table().fieldIndex("Word")).toString(), "w1");
    EXPECT_FALSE(data().modified());
}

TEST_F(FillDragTest, NeverStartsFromAHeader)
{
    // A press on a column header sorts; one on the row indicator selects a row: no fill-drag.
    QHeaderView* header = grid()->horizontalHeader();
    const int column = view()->tableModel()->fieldColumn("Category");
    // Five pixels into the Category section of the horizontal header, halfway down its height.
    const QPoint onHeader(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, onHeader);
    EXPECT_FALSE(grid()->dragging());
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, onHeader);

    QHeaderView* indicator = grid()->verticalHeader();
    // Three pixels into row 0 on the vertical header.
    const QPoint onIndicator(indicator->width() / 2, indicator->sectionViewportPosition(0) + 3);
    QTest::mousePress(indicator->viewport(), Qt::LeftButton, {}, onIndicator);
    EXPECT_FALSE(grid()->dragging());
    QTest::mouseRelease(indicator->viewport(), Qt::LeftButton, {}, onIndicator);

    // Nor from the right button, nor below the last row.
    mouse(QEvent::MouseButtonPress, cell(0, "Category"), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(grid()->dragging());
    mouse(QEvent::MouseButtonRelease, cell(0, "Category"), Qt::RightButton, Qt::NoButton);
    // Two pixels above the viewport's bottom, below the last of six rows in the enlarged window;
    // the ASSERT confirms no cell is there, so the check below tests what it means to.
    const QPoint below(cell(5, "Category").x(), grid()->viewport()->height() - 2);
    ASSERT_FALSE(grid()->indexAt(below).isValid());
    mouse(QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(grid()->dragging());
}

// --- Word files --------------------------------------------------------------------------------

TEST_F(EditorTest, CaptionFollowsTheOpenedFileDirectly)
{
    const QString name = m_home.path() + "lists/animals.tlo";
    // A name of only spaces is refused and leaves the caption as it was.
    EXPECT_FALSE(m_editor->openWordFile("   "));
    EXPECT_EQ(m_editor->windowTitle(), "Editor");
    EXPECT_TRUE(m_editor->openWordFile(name));
    // The caption becomes "Editor--" followed by the full path of the opened file.
    EXPECT_EQ(m_editor->windowTitle(), "Editor--" + name);
    // An empty name is refused as well, and the caption keeps the file opened before.
    EXPECT_FALSE(m_editor->openWordFile(QString()));
    EXPECT_EQ(m_editor->windowTitle(), "Editor--" + name);
}

TEST_F(EditorTest, OpenSetsFileOpenedAndNewDoesNot)
{
    // A name typed into the open dialog that names no file: an empty list under that name.
    const QString missing = m_home.path() + "typed.tlo";
    // The open dialog's scripted answer; it names a file that does not exist yet.
    dialogs.openAnswers.push_back(missing);
    find<QAbstractButton>("openButton")->click();
    EXPECT_TRUE(m_editor->fileOpened());
    EXPECT_EQ(data().fileName(), missing);
    EXPECT_EQ(m_editor->windowTitle(), "Editor--" + missing);
    ASSERT_FALSE(dialogs.calls.isEmpty());
    // The dialog was asked with the list filter in caption|pattern form, starting in the home
    // folder.
    EXPECT_EQ(dialogs.calls.last().filter, "Tumbalo(*.tlo)|*.tlo");
    EXPECT_EQ(dialogs.calls.last().initialFolder, m_home.path());

    // Reset so the New button can be seen not to set the flag.
    m_editor->setFileOpened(false);
    find<QAbstractButton>("newButton")->click();
    EXPECT_FALSE(m_editor->fileOpened());
    // New names the list "Untitle1.tlo" in the home folder.
    EXPECT_EQ(data().fileName(), m_home.path() + "Untitle1.tlo");
    EXPECT_EQ(m_editor->windowTitle(), "Editor--" + m_home.path() + "Untitle1.tlo");

    // A cancelled dialog opens nothing.
    find<QAbstractButton>("openButton")->click();
    EXPECT_FALSE(m_editor->fileOpened());
    EXPECT_EQ(data().fileName(), m_home.path() + "Untitle1.tlo");
}

TEST_F(EditorTest, NewListStartsWithoutTheLastListsSortAndFilters)
{
    m_editor->openWordFile(m_home.path() + "first.tlo");
    addWords({ "cat", "dog" });
    // Saved, so New has no unsaved changes to ask about.
    data().saveChanges();
    find<QLineEdit>("wordFilterEdit")->setText("o");
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(2);
    find<QComboBox>("clipFilterBox")->setCurrentIndex(1);
    // A sort by Word, descending, on top of the three filters.
    grid()->sortByColumn(view()->tableModel()->fieldColumn("Word"), Qt::DescendingOrder);
    find<QAbstractButton>("newButton")->click();
    settle();
    EXPECT_TRUE(find<QLineEdit>("wordFilterEdit")->text().isEmpty());
    EXPECT_FALSE(view()->hasWordCriterion());
    EXPECT_EQ(find<QComboBox>("pictureFilterBox")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("clipFilterBox")->currentIndex(), 0);
    EXPECT_EQ(view()->photoFilter(), 0);
    EXPECT_EQ(view()->audioFilter(), 0);
    // -1 column, an empty sort field and no sort indicator: nothing carried over from the last
    // list.
    EXPECT_EQ(view()->sortColumn(), -1);
    EXPECT_TRUE(grid()->layout().sortField.isEmpty());
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorSection(), -1);
    // Entries made now show in the order they were made.
    addWords({ "ant", "bee", "zebra" });
    settle();
    EXPECT_EQ(shownWords(), (QStringList { "ant", "bee", "zebra" }));
}

TEST_F(EditorTest, OpeningCalledOffAtTheUnsavedQuestionOpensNothing)
{
    m_editor->openWordFile(m_home.path() + "first.tlo");
    add("cat");
    // Cancel answers the question about the unsaved "cat"; the list, its caption and its entry
    // stay.
    boxes.answers.push_back(MessageBoxes::Answer::Cancel);
    dialogs.openAnswers.push_back(m_home.path() + "second.tlo");
    find<QAbstractButton>("openButton")->click();
    EXPECT_FALSE(m_editor->fileOpened());
    EXPECT_EQ(m_editor->windowTitle(), "Editor--" + m_home.path() + "first.tlo");
    EXPECT_EQ(shownWords(), QStringList { "cat" });
}

TEST_F(EditorTest, ABrokenArchiveShowsItsErrorAndKeepsTheCaption)
{
    m_editor->openWordFile(m_home.path() + "first.tlo");
    const QString broken = m_home.path() + "broken.tlo";
    // Bytes that are no archive at all.
    WriteBytes(broken, "this is no archive");
    dialogs.openAnswers.push_back(broken);
    find<QAbstractButton>("openButton")->click();
    // Two boxes: the error first, then an information box, since no backup exists beside the file.
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[0].type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(boxes.boxes[1].type, FakeMessageBoxes::Kind::Information) << "no backup to offer";
    // The information box names the broken file by its full path.
    EXPECT_TRUE(boxes.boxes[1].text.contains(broken)) << boxes.boxes[1].text.toStdString();
    EXPECT_EQ(m_editor->windowTitle(), "Editor--" + m_home.path() + "first.tlo");
    EXPECT_FALSE(m_editor->fileOpened());
}

// A list that cannot be opened, with or without a backup that opens: the adult hears why and
// that nothing was changed; a good backup is offered as a copy beside it. The list that was
// open stays open as it was saved, the broken list and its backup stay byte for byte.
struct BrokenListCase
{
    const char* name;
    // Index into the bytes array built in the test.
    int damage; // 0: empty file, 1: the archive cut in half, 2: not an archive
    bool goodBackup;
    // The answer to the box that offers the backup's copy; unused when the backup is bad.
    MessageBoxes::Answer answer;
};

class BrokenListTest : public EditorFixture, public ::testing::WithParamInterface<BrokenListCase>
{ };

TEST_P(BrokenListTest, SaysNothingWasChangedAndOffersACopyOfAGoodBackup)
{
    const BrokenListCase& testCase = GetParam();
    // A good archive of "cat", the list that is open ("dog"), the broken list and its backup.
    const QString good = m_home.path() + "good.tlo";
    // A good archive holding "cat" is saved and its bytes kept as the sound backup's content.
    m_editor->openWordFile(good);
    add("cat");
    ASSERT_TRUE(data().saveChanges());
    const QByteArray goodBytes = ReadBytes(good);
    // Then "first.tlo" with "dog" is saved, becoming the open, unmodified list the failed opening
    // must leave alone.
    m_editor->openWordFile(m_home.path() + "first.tlo");
    add("dog");
    ASSERT_TRUE(data().saveChanges());

    const QString list = m_home.path() + "Words.tlo";
    const QString backup = m_home.path() + "Words.~lo";
    // Damage 1 is the first half of the good archive, for example 2000 bytes of a 4000-byte file.
    const QByteArray bytes[] = { QByteArray(), goodBytes.left(goodBytes.size() / 2), "this is no archive" };
    WriteBytes(list, bytes[testCase.damage]);
    // The backup has the list's base name with the ".~lo" extension, in the same folder.
    WriteBytes(backup, testCase.goodBackup ? goodBytes : "no archive either");
    // Taken before opening so the number of files made by the opening can be counted.
    const QStringList filesBefore = QDir(m_home.path()).entryList(QDir::Files);

    boxes.answers.push_back(testCase.answer);
    dialogs.openAnswers.push_back(list);
    find<QAbstractButton>("openButton")->click();
    settle();

    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[0].type, FakeMessageBoxes::Kind::Error);
    const FakeMessageBoxes::Shown& said = boxes.boxes[1];
    // A good backup is offered with a question; without one only information is given.
    EXPECT_EQ(said.type, testCase.goodBackup ? FakeMessageBoxes::Kind::Confirm : FakeMessageBoxes::Kind::Information);
    EXPECT_TRUE(said.text.contains(list)) << said.text.toStdString();
    // The backup's path is named exactly when it is offered.
    EXPECT_EQ(said.text.contains(backup), testCase.goodBackup) << said.text.toStdString();
    // The broken list and its backup keep their bytes whatever the answer.
    EXPECT_EQ(ReadBytes(list), bytes[testCase.damage]);
    EXPECT_EQ(ReadBytes(backup), testCase.goodBackup ? goodBytes : QByteArray("no archive either"));

    const QStringList filesAfter = QDir(m_home.path()).entryList(QDir::Files);
    if (testCase.goodBackup && testCase.answer == MessageBoxes::Answer::Yes) {
        // The opened copy sits beside the list under another name ending in ".tlo", holds the
        // backup's bytes and shows "cat".
        const QString copy = data().fileName();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(list).absolutePath());
        EXPECT_NE(QFileInfo(copy).fileName(), "Words.tlo");
        EXPECT_TRUE(copy.endsWith(".tlo"));
        EXPECT_EQ(ReadBytes(copy), goodBytes);
        EXPECT_EQ(shownWords(), QStringList { "cat" });
        EXPECT_TRUE(m_editor->fileOpened());
        // Exactly one new file: the copy.
        EXPECT_EQ(filesAfter.size(), filesBefore.size() + 1);

        // Asked again, the next copy gets a name of its own: none is ever replaced.
        data().setModified(false);
        boxes.answers.push_back(MessageBoxes::Answer::Yes);
        dialogs.openAnswers.push_back(list);
        find<QAbstractButton>("openButton")->click();
        EXPECT_NE(data().fileName(), copy);
        EXPECT_EQ(ReadBytes(data().fileName()), goodBytes);
        // The second copy is a further file with its own name; the first copy is left in place.
        EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Files).size(), filesBefore.size() + 2);
    } else {
        // Declined or without a good backup, no file appears and "first.tlo" stays open unchanged
        // with "dog".
        EXPECT_EQ(filesAfter, filesBefore) << "no copy made";
        EXPECT_EQ(m_editor->windowTitle(), "Editor--" + m_home.path() + "first.tlo");
        EXPECT_EQ(shownWords(), QStringList { "dog" }) << "the list that was open stays open";
        EXPECT_FALSE(data().modified());
    }
}

// TruncatedBackupDeclined pairs a good backup with No, reaching the branch where nothing is
// copied.
INSTANTIATE_TEST_SUITE_P(Lists, BrokenListTest,
    ::testing::Values(BrokenListCase { "EmptyWithGoodBackup", 0, true, MessageBoxes::Answer::Yes },
        BrokenListCase { "TruncatedWithGoodBackup", 1, true, MessageBoxes::Answer::Yes },
        BrokenListCase { "NotAListWithGoodBackup", 2, true, MessageBoxes::Answer::Yes },
        BrokenListCase { "TruncatedBackupDeclined", 1, true, MessageBoxes::Answer::No },
        BrokenListCase { "EmptyWithBrokenBackup", 0, false, MessageBoxes::Answer::Yes },
        BrokenListCase { "TruncatedWithBrokenBackup", 1, false, MessageBoxes::Answer::Yes }),
    [](const ::testing::TestParamInfo<BrokenListCase>& info) { return std::string(info.param.name); });

// --- The editor's size ------------------------------------------------------------------------

// Widened or maximised, the editor gives the width to the grid, and the grid to the Word column,
// so long words show whole; the layout kept with the list holds the column's own width, and a
// narrower editor gets it back.
TEST_F(EditorTest, AWiderEditorGivesTheGridAndItsWordColumnTheWidth)
{
    const QString longWord = "hippopotamus-and-rhinoceros";
    m_editor->openWordFile(m_home.path() + "list.tlo");
    addWords({ "cat", longWord });
    settle();
    QHeaderView* header = grid()->horizontalHeader();
    const int wordColumn = view()->tableModel()->fieldColumn("Word");
    // Fills when the header's length is within one pixel of the viewport's width, or wider.
    const auto fills = [&] {
        return std::abs(header->length() - grid()->viewport()->width()) <= 1
            || header->length() > grid()->viewport()->width();
    };
    EXPECT_TRUE(fills()) << header->length() << " of " << grid()->viewport()->width();
    // The Word column's own width from the layout, to be kept through every resize below.
    const int ownWidth = grid()->layout().columns[0].width;
    const int gridWidth = grid()->width();
    const QSize designSize = m_editor->size();

    // 500 pixels wider and 100 taller than the form.
    m_editor->resize(designSize.width() + 500, designSize.height() + 100);
    settle();
    // At least 450 of the 500 added pixels reach the grid.
    EXPECT_GE(grid()->width(), gridWidth + 450) << "the grid takes the added width";
    EXPECT_TRUE(fills()) << header->length() << " of " << grid()->viewport()->width();
    // The word's text advance in the grid's font plus 8 pixels of cell margin.
    const int needed = grid()->fontMetrics().horizontalAdvance(longWord) + 8;
    EXPECT_GE(header->sectionSize(wordColumn), needed) << "the long word shows whole";
    EXPECT_EQ(grid()->layout().columns[0].fieldName, "Word");
    EXPECT_EQ(grid()->layout().columns[0].width, ownWidth) << "the width kept is the column's own";

    // The adult widens another column: the Word column gives up what it was lent.
    const int categoryColumn = view()->tableModel()->fieldColumn("Category");
    const int wordBefore = header->sectionSize(wordColumn);
    // Category grows by 100 and Word gives up exactly 100, so the header's total length stays
    // filling the viewport.
    header->resizeSection(categoryColumn, header->sectionSize(categoryColumn) + 100);
    EXPECT_EQ(header->sectionSize(wordColumn), wordBefore - 100);
    EXPECT_TRUE(fills());

    // Back at the form's size, the stored width of the Word column is still its own.
    m_editor->resize(designSize);
    settle();
    EXPECT_EQ(grid()->layout().columns[0].width, ownWidth);
    EXPECT_TRUE(fills());
}

// --- Saving and the grid's state -------------------------------------------------------------

TEST_F(EditorTest, SaveWritesTheGridStateFilesAndSettingsIntoTheArchive)
{
    const QString name = m_home.path() + "list.tlo";
    m_editor->openWordFile(name);
    // "cat" with a picture, "Dog" plain, "cow" with an own clip.
    add("cat", true);
    add("Dog");
    add("cow", false, true);
    data().setModified(false);
    settle();
    // The flag was just cleared, so the save action is disabled until the next change.
    EXPECT_FALSE(find<QAction>("saveAction")->isEnabled());
    // A post marks the list changed after the table announced it; the action follows.
    add("ant");
    settle();
    EXPECT_TRUE(find<QAction>("saveAction")->isEnabled());

    // The adult's grid: word filter, picture filter off again, sound filter TTS, sorted by the
    // word descending, Category moved before Word and widened, a voice chosen.
    find<QLineEdit>("wordFilterEdit")->setText("o");
    // Index 2 is TTS, which hides entries with an own clip.
    find<QComboBox>("clipFilterBox")->setCurrentIndex(2);
    QHeaderView* header = grid()->horizontalHeader();
    const int wordColumn = view()->tableModel()->fieldColumn("Word");
    const int categoryColumn = view()->tableModel()->fieldColumn("Category");
    // Category moves to visual position 0, before Word.
    header->moveSection(header->visualIndex(categoryColumn), 0);
    header->resizeSection(categoryColumn, 80);
    grid()->sortByColumn(wordColumn, Qt::DescendingOrder);
    // Item 2 is the engine's second voice, item 0 being the follow-the-text choice.
    find<QComboBox>("voiceBox")->setCurrentIndex(2);
    EXPECT_EQ(speech->voice, speech->installed[1].name);
    // "o" matches "Dog" and "cow"; TTS drops "cow" for its own clip, leaving "Dog".
    EXPECT_EQ(shownWords(), QStringList { "Dog" });

    find<QAbstractButton>("saveButton")->click();
    EXPECT_FALSE(data().modified());
    EXPECT_FALSE(find<QAction>("saveAction")->isEnabled());
    // Saving runs under progress without cancel, and the last report is 1000 of 1000.
    ASSERT_FALSE(progress.runs.isEmpty());
    EXPECT_EQ(progress.runs.last().caption, "Saving...");
    EXPECT_FALSE(progress.runs.last().canCancel);
    // The dialog shows how far the archive is written.
    ASSERT_FALSE(progress.runs.last().reports.isEmpty());
    EXPECT_EQ(progress.runs.last().reports.last(), std::make_pair(1000, 1000));
    ASSERT_TRUE(QFileInfo(name).isFile());

    const QString dir = data().dataDir();
    // The grid's layout file lies in the list's working folder, which the archive holds.
    const std::optional<GridLayout> layout = GridSettings::loadLayout(dir + "Grid.ini");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->sortField, "Word");
    EXPECT_TRUE(layout->sortDescending);
    ASSERT_EQ(layout->columns.size(), 4);
    // Category first at 80, then Word at its own 115, not its shown width, and RowID fourth and
    // hidden.
    EXPECT_EQ(layout->columns[0], (GridColumn { "Category", 80, true }));
    EXPECT_EQ(layout->columns[1], (GridColumn { "Word", 115, true }));
    EXPECT_EQ(layout->columns[3].fieldName, "RowID");
    EXPECT_FALSE(layout->columns[3].visible);
    const std::optional<GridFilter> filter = GridSettings::loadFilter(dir + "Grid.Flt");
    ASSERT_TRUE(filter);
    // The filter file records that a word filter is on, its pattern "%o%" and the typed "o".
    EXPECT_EQ(*filter, (GridFilter { true, "%o%", "o" }));
    // Picture filter 0 and clip filter 2 are stored as strings in the list's settings, with the
    // chosen voice's name.
    EXPECT_EQ(data().settings().file().readString("PhotoFilter"), "0");
    EXPECT_EQ(data().settings().file().readString("AutoFilter"), "2");
    EXPECT_EQ(data().settings().file().readString("VoiceName"), speech->installed[1].name);

    // Another window on the same file finds it all again.
    freeEditor();
    makeEditor();
    m_editor->show();
    ASSERT_TRUE(m_editor->openWordFile(name));
    settle();
    EXPECT_EQ(shownWords(), QStringList { "Dog" });
    EXPECT_EQ(find<QLineEdit>("wordFilterEdit")->text(), "o");
    EXPECT_EQ(find<QComboBox>("clipFilterBox")->currentIndex(), 2);
    EXPECT_EQ(find<QComboBox>("pictureFilterBox")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("voiceBox")->currentIndex(), 2);
    EXPECT_EQ(speech->voice, speech->installed[1].name);
    EXPECT_EQ(grid()->layout(), *layout);
    header = grid()->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), view()->tableModel()->fieldColumn("Word"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    find<QLineEdit>("wordFilterEdit")->clear();
    find<QComboBox>("clipFilterBox")->setCurrentIndex(0);
    // Without filters all four show, sorted descending regardless of case: "Dog" comes first,
    // ahead of "cow".
    EXPECT_EQ(shownWords(), (QStringList { "Dog", "cow", "cat", "ant" }));
}

TEST_F(EditorTest, ArchiveWithoutStateFilesKeepsLayoutFilterAndVoice)
{
    // An archive written by a collection without listeners holds no grid files or settings.
    const QString plain = m_home.path() + "plain.tlo";
    {
        // A collection with only a working folder, no editor attached, so its saved archive
        // carries no grid files or settings.
        WordList other(createWorkDir());
        other.dataSet().append();
        other.dataSet().fieldByName("Word").setAsString("solo");
        other.dataSet().post();
        other.saveToFile(plain);
    }
    find<QComboBox>("voiceBox")->setCurrentIndex(2);
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(2);
    grid()->sortByColumn(view()->tableModel()->fieldColumn("Word"), Qt::AscendingOrder);
    // The layout before opening, which the archive without grid files must not change.
    const GridLayout before = grid()->layout();
    ASSERT_TRUE(m_editor->openWordFile(plain));
    settle();
    EXPECT_EQ(grid()->layout(), before);
    // Missing filter indexes read as 0; the voice stays.
    EXPECT_EQ(find<QComboBox>("pictureFilterBox")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("voiceBox")->currentIndex(), 2);
    EXPECT_EQ(shownWords(), QStringList { "solo" });
}

struct SettingsCase
{
    const char* name;
    // String written as PhotoFilter.
    QString photo;
    // String written as AutoFilter.
    QString autoFilter;
    // String written as VoiceName.
    QString voice;
    // Expected picture filter index.
    int photoIndex;
    // Expected clip filter index.
    int audioIndex;
    int voiceIndex; // the engine's voice; -2: the voice list keeps what it showed
};

class SettingsTest : public EditorFixture, public ::testing::WithParamInterface<SettingsCase>
{ };

TEST_P(SettingsTest, StoredFilterAndVoiceSettingsAreReadAfterOpening)
{
    const SettingsCase& testCase = GetParam();
    // Non-default starting choices, so any setting read shows as a change.
    find<QComboBox>("voiceBox")->setCurrentIndex(1); // the engine's first voice
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(1);
    data().settings().file().writeString("PhotoFilter", testCase.photo);
    data().settings().file().writeString("AutoFilter", testCase.autoFilter);
    data().settings().file().writeString("VoiceName", testCase.voice);
    // The signal is raised directly, with no file opened, so only reading the written settings is
    // tested.
    emit data().opened(); // as every opening does
    EXPECT_EQ(find<QComboBox>("pictureFilterBox")->currentIndex(), testCase.photoIndex);
    EXPECT_EQ(find<QComboBox>("clipFilterBox")->currentIndex(), testCase.audioIndex);
    EXPECT_EQ(view()->photoFilter(), testCase.photoIndex);
    EXPECT_EQ(view()->audioFilter(), testCase.audioIndex);
    // -2 maps to 0, the engine's first voice chosen above at list item 1.
    const int voice = testCase.voiceIndex == -2 ? 0 : testCase.voiceIndex;
    EXPECT_EQ(find<QComboBox>("voiceBox")->currentIndex(), voice + 1);
    // The engine's voice follows the list: item voice + 1 is installed voice.
    EXPECT_EQ(speech->voice, speech->installed[voice].name);
}

TEST_F(EditorTest, TheVoiceFollowingTheTextIsAChoiceOfTheVoiceList)
{
    auto* voices = find<QComboBox>("voiceBox");
    const QString followText = voices->itemText(0);
    // A voice chosen, then the text's own voice again: the engine follows the text, the list
    // shows that choice, and a save stores no voice name.
    voices->setCurrentIndex(3);
    // Item 3 is the engine's third voice, installed[2].
    EXPECT_EQ(speech->voice, speech->installed[2].name);
    voices->setCurrentIndex(0);
    // An empty voice means the engine follows the text.
    EXPECT_TRUE(speech->voice.isEmpty());
    const QString name = m_home.path() + "voice.tlo";
    m_editor->openWordFile(name);
    add("cat");
    ASSERT_TRUE(data().saveChanges());
    // With the follow-the-text choice in use, the stored VoiceName is empty.
    EXPECT_EQ(data().settings().file().readString("VoiceName"), "");
    // A stored name that is the text of that choice names no voice: the list stays.
    voices->setCurrentIndex(1);
    // The stored name is the caption of item 0; it matches no engine voice, so the list keeps item
    // 1.
    data().settings().file().writeString("VoiceName", followText);
    emit data().opened();
    EXPECT_EQ(voices->currentIndex(), 1);
    EXPECT_EQ(speech->voice, speech->installed[0].name);

    // A presenter whose engine was given a voice before the editor met it shows that voice.
    freeEditor();
    // The window is built by hand so the engine's voice can be set between creating the presenter
    // and handing it to the window.
    m_editor = std::make_unique<EditorWindow>(EditorServices { &boxes, &dialogs, &board, &colors, &progress });
    makePresenter();
    speech->voice = speech->installed[1].name;
    m_editor->setWordPresenter(m_presenter.get());
    // The list shows the engine's second voice as item 2.
    EXPECT_EQ(find<QComboBox>("voiceBox")->currentIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTest,
    ::testing::Values(SettingsCase { "Missing", "", "", "", 0, 0, -2 },
        SettingsCase { "Stored", "2", "1", "English (Great Britain)", 2, 1, 2 },
        SettingsCase { "VoiceInOtherCase", "1", "2", "english (america)", 1, 2, 1 },
        SettingsCase { "NotNumbers", "abc", "1x", "Klingon", 0, 0, -2 },
        SettingsCase { "OutOfRange", "7", "-1", "", 0, 0, -2 }),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, SavingAnUntitledListAsksItsNameFirst)
{
    // An untitled name makes the save ask for a name first.
    m_editor->openWordFile(newUntitledName());
    add("cat");
    settle();
    const QString chosen = m_home.path() + "named.tlo";
    dialogs.saveAnswers.push_back(chosen);
    // Ctrl+S opens the save dialog; its answer becomes the list's file and caption.
    QTest::keyClick(m_editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo(chosen).isFile());
    EXPECT_EQ(m_editor->windowTitle(), "Editor--" + chosen);
    EXPECT_FALSE(data().modified());

    // Cancelling the name saves nothing and keeps the changes.
    m_editor->openWordFile(newUntitledName());
    add("dog");
    // Progress runs counted before, to show the cancelled save ran none.
    const int runsBefore = int(progress.runs.size());
    // No save answer is queued, so the dialog counts as cancelled and the changes stay.
    find<QAbstractButton>("saveButton")->click();
    EXPECT_TRUE(data().modified());
    EXPECT_EQ(progress.runs.size(), runsBefore);
}

TEST_F(EditorTest, SaveTakesAWordStillBeingTyped)
{
    const QString name = m_home.path() + "typed.tlo";
    m_editor->openWordFile(name);
    add("cat");
    settle();
    // A clean saved state, so that only the typing below makes the list modified.
    find<QAbstractButton>("saveButton")->click();
    ASSERT_FALSE(data().modified());
    settle();
    auto* wordBox = find<QLineEdit>("wordEdit");
    wordBox->setFocus();
    wordBox->selectAll();
    QTest::keyClicks(wordBox, "cow");
    ASSERT_TRUE(find<QAction>("saveAction")->isEnabled());
    // Ctrl+S while the word box still has focus writes "cow" into the entry, saves, and leaves the
    // focus where it was.
    QTest::keyClick(m_editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(table().fieldByName("Word").asString(), "cow");
    EXPECT_FALSE(data().modified());
    EXPECT_TRUE(wordBox->hasFocus());
}

// --- Pictures ----------------------------------------------------------------------------------

TEST_F(EditorTest, PicturePasteCopyAndClear)
{
    add("cat");
    data().setModified(false);
    settle();
    // The picture view is disabled while the entry has no picture.
    auto* image = find<PictureView>("picture");
    EXPECT_FALSE(image->hasPicture());
    EXPECT_FALSE(image->isEnabled());

    // Copying without a picture copies nothing.
    board.picture = QImage();
    find<QAbstractButton>("copyPictureButton")->click();
    EXPECT_TRUE(board.picture.isNull());

    board.picture = smallPicture(Qt::red);
    // Pasting stores the 8 by 6 picture from smallPicture into the current entry and marks the
    // list modified.
    find<QAbstractButton>("pastePictureButton")->click();
    EXPECT_TRUE(data().hasPhoto());
    EXPECT_TRUE(data().modified());
    EXPECT_TRUE(image->hasPicture());
    EXPECT_EQ(image->picture().size(), QSize(8, 6));

    // Emptied again, so the copied picture seen next comes from the entry.
    board.picture = QImage();
    find<QAbstractButton>("copyPictureButton")->click();
    ASSERT_FALSE(board.picture.isNull());
    EXPECT_EQ(board.picture.size(), QSize(8, 6));

    // Clearing removes the stored picture and empties the view.
    find<QAbstractButton>("clearPictureButton")->click();
    EXPECT_FALSE(data().hasPhoto());
    EXPECT_FALSE(image->hasPicture());
}

// --- List commands -----------------------------------------------------------------------------

TEST_F(EditorTest, LongCommandsRunUnderTheProgressWithCancel)
{
    const QString text = m_home.path() + "words.txt";
    // Three lines with CRLF endings give three entries.
    WriteBytes(text, "one\r\ntwo\r\nthree\r\n");
    dialogs.openAnswers.push_back(text);
    find<QAbstractButton>("appendFromButton")->click();
    EXPECT_EQ(shownWords(), (QStringList { "one", "two", "three" }));
    // One cancellable progress run with at least one report.
    ASSERT_EQ(progress.runs.size(), 1);
    EXPECT_TRUE(progress.runs[0].canCancel);
    EXPECT_FALSE(progress.runs[0].reports.isEmpty());
    EXPECT_EQ(dialogs.calls.last().filter, "Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*");

    // Cancelled at its first report: nothing more is appended.
    progress.cancelAtReport = progress.reportCount + 1;
    dialogs.openAnswers.push_back(text);
    find<QAbstractButton>("appendFromButton")->click();
    EXPECT_EQ(rowCountLabel(), "3");
    progress.cancelAtReport.reset();

    // Two lines pasted with Ctrl+P give 3 + 2 = 5 entries.
    board.plainText = "x\ny";
    QTest::keyClick(m_editor.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(table().recordCount(), 5);
    EXPECT_EQ(rowCountLabel(), "5");

    // A sixth entry duplicating "one"; removing duplicates brings the count back to 5.
    add("one");
    find<QAbstractButton>("removeDuplicatesButton")->click();
    EXPECT_EQ(table().recordCount(), 5);

    const QString exported = m_home.path() + "out.txt";
    dialogs.saveAnswers.push_back(exported);
    find<QAbstractButton>("exportButton")->click();
    EXPECT_TRUE(QFileInfo(exported).isFile());
    // Export's dialog offers the list format and plain text.
    EXPECT_EQ(dialogs.calls.last().filter, "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt");

    QStringList captions;
    for (const auto& run : progress.runs) {
        captions << run.caption;
        EXPECT_TRUE(run.canCancel) << run.caption.toStdString();
    }
    // Five runs so far, each cancellable.
    EXPECT_EQ(captions,
        (QStringList { "Appending entries...", "Appending entries...", "Pasting lines...", "Deleting duplicates...",
            "Exporting..." }));

    // Cancelled dialogs do nothing and show nothing.
    const auto boxesBefore = boxes.boxes.size();
    find<QAbstractButton>("appendFromButton")->click();
    find<QAbstractButton>("fromFolderButton")->click();
    find<QAbstractButton>("exportButton")->click();
    EXPECT_EQ(progress.runs.size(), captions.size());
    EXPECT_EQ(boxes.boxes.size(), boxesBefore);
}

TEST_F(EditorTest, ListCommandsSayWhatTheyDid)
{
    // What a command did goes into the status line, with no box to click away; a command
    // that did nothing says why in a box. Said gives which of the two spoke last.
    auto* statusLine = find<QLabel>("statusLine");
    EXPECT_FALSE(statusLine->isVisible()) << "an empty line takes no room";
    const int height = m_editor->height();
    // said() clears the status line, runs the command and reports the line when no box came, the
    // text of a single new information box otherwise, or a marker that matches no expectation.
    const auto said = [this](const auto& command) -> QString {
        m_editor->showStatusLine(QString());
        const auto before = boxes.boxes.size();
        command();
        if (boxes.boxes.size() == before)
            return QStringLiteral("line: ") + m_editor->statusLine();
        if (boxes.boxes.size() > before + 1 || boxes.boxes.last().type != FakeMessageBoxes::Kind::Information)
            return QStringLiteral("(not one information box)");
        // A command that speaks in a box leaves the status line empty.
        EXPECT_TRUE(m_editor->statusLine().isEmpty());
        return QStringLiteral("box: ") + boxes.boxes.last().text;
    };
    const auto line = [](const char* text) { return QStringLiteral("line: ") + QString::fromUtf8(text); };
    const auto box = [](const QString& text) { return QStringLiteral("box: ") + text; };
    // click returns a command that clicks the named button, for use with said.
    const auto click
        = [this](const char* button) { return [this, button] { find<QAbstractButton>(button)->click(); }; };
    const auto pasteLines = [this] { QTest::keyClick(m_editor.get(), Qt::Key_P, Qt::ControlModifier); };

    const QString text = m_home.path() + "words.txt";
    // "one" appears twice; append keeps both, adding 3 entries.
    WriteBytes(text, "one\r\ntwo\r\none\r\n");
    dialogs.openAnswers.push_back(text);
    EXPECT_EQ(said(click("appendFromButton")), line("已添加 3 个词条。"));
    EXPECT_TRUE(statusLine->isVisible());
    EXPECT_EQ(statusLine->text(), QString::fromUtf8("已添加 3 个词条。"));

    // A name typed into the dialog that names no file.
    const QString missing = m_home.path() + "missing.txt";
    // A name of no file: a box says nothing was added.
    dialogs.openAnswers.push_back(missing);
    EXPECT_EQ(
        said(click("appendFromButton")), box(QString::fromUtf8("找不到文件 \"%1\",没有添加任何词条。").arg(missing)));

    // Stopped on the way: what was added stays, and the adult reads how much.
    progress.cancelAtReport = progress.reportCount + 1;
    dialogs.openAnswers.push_back(text);
    EXPECT_EQ(said(click("appendFromButton")), line("操作已取消。已添加 0 个词条。"));
    progress.cancelAtReport.reset();

    // The doubled "one" gives one duplicate removed; a second run finds none.
    EXPECT_EQ(said(click("removeDuplicatesButton")), line("已清除 1 个重复的词条。"));
    EXPECT_EQ(said(click("removeDuplicatesButton")), line("没有重复的词条。"));

    // The empty middle line is skipped, so two entries are pasted; the table then holds 2 + 2 = 4.
    board.plainText = "x\n\ny\n";
    EXPECT_EQ(said(pasteLines), line("已粘贴 2 个词条。"));
    board.plainText.clear();
    // With empty clipboard text nothing is added and a box says why.
    EXPECT_EQ(said(pasteLines), box(QString::fromUtf8("剪贴板中没有文字,没有添加任何词条。")));
    ASSERT_EQ(table().recordCount(), 4);

    // Folders: an unpacked list, a folder of pictures, an unpacked list without entries, the
    // list's own working folder.
    const QString listFolder = m_home.path() + "unpacked/";
    const QString pictures = m_home.path() + "pictures/";
    const QString emptyList = m_home.path() + "emptylist/";
    for (const QString& folder : { listFolder, pictures, emptyList })
        ASSERT_TRUE(QDir().mkpath(folder));
    {
        WordList unpacked(listFolder, {}, false);
        unpacked.dataSet().append();
        unpacked.dataSet().fieldByName("Word").setAsString("owl");
        unpacked.dataSet().post();
        // The unpacked folder gets a list file holding "owl".
        unpacked.writeListFile();
        WordList empty(emptyList, {}, false);
        empty.setModified(true); // written without entries
        empty.writeListFile();
    }
    // The picture folder holds only a PNG and no list file.
    ASSERT_TRUE(smallPicture().save(pictures + "cat.png"));
    struct FolderCase
    {
        QString folder;
        QString said;
    };
    // Only the unpacked list adds anything; each of the other three is refused in a box naming the
    // folder.
    const QList<FolderCase> folders {
        { listFolder, line("已添加 1 个词条。") },
        { pictures,
            box(QString::fromUtf8("\"%1\" 不是词表文件夹(其中没有词表文件 Tumbalo.lox),没有添加任何词条。")
                    .arg(pictures)) },
        { emptyList, box(QString::fromUtf8("\"%1\" 中的词表没有词条,没有添加任何词条。").arg(emptyList)) },
        { data().dataDir(),
            box(QString::fromUtf8("\"%1\" 是当前词表自己的文件夹,没有添加任何词条。").arg(data().dataDir())) },
    };
    for (const FolderCase& testCase : folders) {
        dialogs.folderAnswers.push_back(testCase.folder);
        EXPECT_EQ(said(click("fromFolderButton")), testCase.said) << testCase.folder.toStdString();
    }

    const QString exported = m_home.path() + "out.txt";
    dialogs.saveAnswers.push_back(exported);
    // The four entries and "owl": five exported.
    EXPECT_EQ(said(click("exportButton")), line("已导出 5 个词条到 \"%1\"。").arg(exported));
    // "o" shows "one", "two" and "owl", so three are exported next.
    find<QLineEdit>("wordFilterEdit")->setText("o");
    const QString shown = m_home.path() + "shown.tlo";
    dialogs.saveAnswers.push_back(shown);
    EXPECT_EQ(said(click("exportButton")), line("已导出 3 个词条到 \"%1\"。").arg(shown));
    QCoreApplication::processEvents();
    // Long status text wraps under the grid without changing the window's height.
    EXPECT_EQ(m_editor->height(), height) << "a long line wraps under the grid";
    // Every information box carries the same caption.
    for (const auto& information : boxes.boxes)
        EXPECT_EQ(information.caption, QString::fromUtf8("信息"));

    // The line is the last visit's news: showing the window again clears it.
    m_editor->hide();
    // Showing the window again clears the status line and hides it.
    m_editor->show();
    EXPECT_TRUE(statusLine->text().isEmpty());
    EXPECT_FALSE(statusLine->isVisible());
}

TEST_F(EditorTest, ExportOfShownRowsNeverReplacesTheListsOwnFile)
{
    const QString name = m_home.path() + "own.tlo";
    m_editor->openWordFile(name);
    addWords({ "cat", "dog" });
    data().saveChanges();
    const QByteArray saved = ReadBytes(name);
    find<QLineEdit>("wordFilterEdit")->setText("cat");
    // Exporting the shown rows into the list's own file is refused with an error box, and the file
    // keeps its bytes.
    dialogs.saveAnswers.push_back(name);
    find<QAbstractButton>("exportButton")->click();
    EXPECT_EQ(ReadBytes(name), saved);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].type, FakeMessageBoxes::Kind::Error);

    // Into another file the shown rows go.
    const QString other = m_home.path() + "cats.tlo";
    // Another name is accepted and the file written.
    dialogs.saveAnswers.push_back(other);
    find<QAbstractButton>("exportButton")->click();
    EXPECT_TRUE(QFileInfo(other).isFile());
}

TEST_F(EditorTest, ErrorsOfCommandsAreShownAndTheWindowStays)
{
    const QString missing = m_home.path() + "nofolder";
    dialogs.folderAnswers.push_back(missing);
    // A folder name that does not exist gives one error box; the folder dialog started in the home
    // folder, and the window stays shown.
    find<QAbstractButton>("fromFolderButton")->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(dialogs.calls.last().initialFolder, m_home.path());
    EXPECT_TRUE(m_editor->isVisible());
}

// --- Navigator and voices ----------------------------------------------------------------------

TEST_F(EditorTest, NavigatorAppendsMovesAndDeletesWithoutAsking)
{
    addWords({ "cat", "dog" });
    data().setModified(false);
    settle();
    find<QToolButton>("NavigatorFirst")->click();
    // The index label counts from 1: "1" on the first entry, "2" on the last.
    EXPECT_EQ(currentIdxLabel(), "1");
    find<QToolButton>("NavigatorLast")->click();
    EXPECT_EQ(currentIdxLabel(), "2");

    // Append adds a third entry, makes it current and marks the list modified; its RowID is
    // positive.
    find<QToolButton>("NavigatorAppend")->click();
    settle();
    EXPECT_EQ(rowCountLabel(), "3");
    EXPECT_EQ(currentIdxLabel(), "3");
    EXPECT_TRUE(data().modified());
    const qint32 newId = data().currentRowId();
    EXPECT_GT(newId, 0);
    // The new entry's word is being typed in its cell; moving on writes it into that entry.
    QWidget* cellEditor = QApplication::focusWidget();
    ASSERT_NE(cellEditor, nullptr);
    ASSERT_TRUE(grid()->isAncestorOf(cellEditor));
    QTest::keyClicks(cellEditor, "ant");

    // Moving to the prior entry writes "ant" into the new one and shows "dog".
    find<QToolButton>("NavigatorPrior")->click();
    EXPECT_EQ(find<QLineEdit>("wordEdit")->text(), "dog");
    EXPECT_EQ(shownWords(), (QStringList { "cat", "dog", "ant" }));
    // "dog" gets a picture, and its file name is kept to check that deleting removes the file.
    data().storePhoto(smallPicture());
    const QString photo = data().photoFileName();
    // Deleting asks no question, removes the picture file and leaves two entries.
    find<QToolButton>("NavigatorDelete")->click();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(photo));
    EXPECT_EQ(table().recordCount(), 2);
    EXPECT_EQ(shownWords(), (QStringList { "cat", "ant" }));
}

// Text typed into a box belongs to the entry it was typed for, whatever moves the focus
// before the box is left: posted into that entry, or gone with it.
struct TypedCase
{
    const char* name;
    // Object name of the box typed into.
    const char* box;
    bool deletes; // the navigator deletes the entry; else an automatic-play step moves on
    // Words in the table afterwards.
    QStringList words;
    // Categories in the table afterwards.
    QStringList categories;
};

// Prints only the case name in test output.
void PrintTo(const TypedCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class TypedTextTest : public EditorFixture, public ::testing::WithParamInterface<TypedCase>
{ };

TEST_P(TypedTextTest, StaysWithItsEntry)
{
    const TypedCase& testCase = GetParam();
    add("cat", false, false, "pet");
    add("dog", false, false, "pet");
    // The first entry, "cat", is current while typing.
    find<QToolButton>("NavigatorFirst")->click();
    settle();
    auto* box = find<QLineEdit>(testCase.box);
    box->setFocus();
    // end(false) puts the cursor at the end without selecting, so "x" is appended rather than
    // replacing the text.
    box->end(false);
    QTest::keyClicks(box, "x");
    if (testCase.deletes)
        find<QToolButton>("NavigatorDelete")->click();
    else
        m_presenter->next(); // as a tick of the play window's timer does
    settle();
    // The focus goes to another box, which leaves the typed box after the entry has already moved.
    find<QLineEdit>(std::string(testCase.box) == "statusEdit" ? "wordEdit" : "statusEdit")->setFocus();
    settle();
    QStringList words;
    QStringList categories;
    for (int row = 0; row < table().recordCount(); ++row) {
        words << table().value(row, table().fieldIndex("Word")).toString();
        categories << table().value(row, table().fieldIndex("Category")).toString();
    }
    EXPECT_EQ(words, testCase.words);
    EXPECT_EQ(categories, testCase.categories);
    // The boxes show the entry now current.
    EXPECT_EQ(find<QLineEdit>("wordEdit")->text(), "dog");
    // The category box shows "dog"'s category, the last value in the expected list.
    EXPECT_EQ(find<QLineEdit>("categoryEdit")->text(), testCase.categories.last());
}

// With a tick the "x" lands in "cat"'s field; with a delete it goes with "cat", and "dog" is
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, TypedTextTest,
    ::testing::Values(TypedCase { "WordThenTick", "wordEdit", false, { "catx", "dog" }, { "pet", "pet" } },
        TypedCase { "CategoryThenTick", "categoryEdit", false, { "cat", "dog" }, { "petx", "pet" } },
        TypedCase { "WordThenDelete", "wordEdit", true, { "dog" }, { "pet" } },
        TypedCase { "CategoryThenDelete", "categoryEdit", true, { "dog" }, { "pet" } }),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// Under a filter, an entry started with the navigator stays shown and current for typing; one
// left untouched does not stay behind, hidden.
struct NewEntryCase
{
    const char* name;
    // Navigator button that starts the new entry.
    const char* button;
    const char* wordFilter;
    // pictureFilterBox index.
    int photoFilter;
    const char* typed; // "": left untouched
    QStringList words; // the table afterwards
};

void PrintTo(const NewEntryCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class NewEntryTest : public EditorFixture, public ::testing::WithParamInterface<NewEntryCase>
{ };

TEST_P(NewEntryTest, StaysShownUntilLeftAndGoesWhenUntouched)
{
    const NewEntryCase& testCase = GetParam();
    // "cat" and "catfish" have pictures, so the word filter "cat" or picture index 1 both show
    // just those two.
    add("cat", true);
    add("dog");
    add("catfish", true);
    data().setModified(false);
    find<QLineEdit>("wordFilterEdit")->setText(testCase.wordFilter);
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(testCase.photoFilter);
    settle();
    ASSERT_EQ(shownWords(), (QStringList { "cat", "catfish" }));
    // The last shown entry, "catfish", is current before the new entry starts.
    find<QToolButton>("NavigatorLast")->click();

    find<QToolButton>(testCase.button)->click();
    settle();
    const qint32 newId = data().currentRowId();
    EXPECT_GT(newId, 0);
    // Three rows are shown: the new entry is visible although the filter would hide it.
    EXPECT_EQ(rowCountLabel(), "3");
    ASSERT_GE(view()->focusedRow(), 0);
    // The focused row is the new entry, and the grid's current row matches it.
    EXPECT_EQ(view()->rowIdAt(view()->focusedRow()), newId);
    EXPECT_EQ(grid()->currentIndex().row(), view()->focusedRow());
    QWidget* cellEditor = QApplication::focusWidget();
    ASSERT_NE(cellEditor, nullptr);
    ASSERT_TRUE(grid()->isAncestorOf(cellEditor));
    // Typing an empty string leaves the entry untouched.
    QTest::keyClicks(cellEditor, testCase.typed);
    settle();
    EXPECT_EQ(rowCountLabel(), "3");

    // The adult goes on to another entry.
    find<QToolButton>("NavigatorFirst")->click();
    settle();
    QStringList words;
    for (int row = 0; row < table().recordCount(); ++row)
        words << table().value(row, table().fieldIndex("Word")).toString();
    // Typed entries stay in the table; untouched ones are removed once the adult moves away.
    EXPECT_EQ(words, testCase.words);
    // Moved away, the filter hides the new entry again.
    EXPECT_EQ(shownWords(), (QStringList { "cat", "catfish" }));
    EXPECT_EQ(find<QLineEdit>("wordEdit")->text(), "cat");
}

// Insert puts "zebra" before the current "catfish" in the table; append puts it last.
INSTANTIATE_TEST_SUITE_P(Cases, NewEntryTest,
    ::testing::Values(NewEntryCase { "AppendUnderWordFilter", "NavigatorAppend", "cat", 0, "zebra",
                          { "cat", "dog", "catfish", "zebra" } },
        NewEntryCase {
            "InsertUnderPictureFilter", "NavigatorInsert", "", 1, "zebra", { "cat", "dog", "zebra", "catfish" } },
        NewEntryCase { "UntouchedUnderWordFilter", "NavigatorAppend", "cat", 0, "", { "cat", "dog", "catfish" } },
        NewEntryCase { "UntouchedUnderPictureFilter", "NavigatorInsert", "", 1, "", { "cat", "dog", "catfish" } }),
    [](const ::testing::TestParamInfo<NewEntryCase>& info) { return std::string(info.param.name); });

// With every RowID given out, the navigator's new-entry buttons say so instead of doing nothing.
TEST_F(EditorTest, NewEntryButtonsSayWhenNoRowIDIsLeft)
{
    add("cat");
    table().edit();
    // The RowID becomes 2147483647, the largest qint32, so no higher one is left to give out.
    table().fieldByName("RowID").setAsInteger(2147483647);
    table().post();
    const QString name = m_home.path() + "Full.tlo";
    // Saved and reopened, so the list starts from a table whose highest RowID is the maximum.
    ASSERT_TRUE(data().saveToFile(name));
    data().openFile(name);
    settle();
    for (const char* button : { "NavigatorAppend", "NavigatorInsert" }) {
        SCOPED_TRACE(button);
        boxes.boxes.clear();
        find<QToolButton>(button)->click();
        settle();
        // Each button says so in one box, adds no row and leaves the table browsing.
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes.front().text, "No entry can be added: every RowID up to 2147483647 has been given out.");
        EXPECT_EQ(table().recordCount(), 1);
        EXPECT_EQ(table().state(), TableState::Browse);
    }
}

// A list whose picture of "cat" is damaged in the archive: the editor names the entry's word,
// once, while it is shown, and names no entry whose picture is sound.
TEST_F(EditorTest, TellsOnceWhichEntriesHaveADamagedPicture)
{
    add("cat", true);
    // The bytes of "cat"'s picture file, to be found inside the archive.
    const QByteArray picture = editorfixtures::ReadBytes(data().photoFileName());
    add("dog", true);
    const QString name = m_home.path() + "Damaged.tlo";
    ASSERT_TRUE(data().saveToFile(name));
    QByteArray archive = editorfixtures::ReadBytes(name);
    // Sixteen bytes from the middle of that picture locate it in the saved archive; the ASSERT
    // requires they were found past the first byte.
    const qsizetype at = archive.indexOf(picture.mid(picture.size() / 2, 16));
    ASSERT_GT(at, 0);
    // Flipping every bit of one byte damages "cat"'s picture only.
    archive[at] = char(~archive[at]);
    editorfixtures::WriteBytes(name, archive);

    data().openFile(name);
    boxes.boxes.clear();
    const auto warned = [this] {
        int count = 0;
        for (const auto& box : boxes.boxes)
            count += box.type == FakeMessageBoxes::Kind::Warning ? 1 : 0;
        return count;
    };
    // Up to ten seconds for the first warning; then 600 ms more show no second one comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return warned() > 0; }, 10000));
    QTest::qWait(600);
    ASSERT_EQ(warned(), 1);
    // The warning names "cat" and not "dog", whose picture is intact.
    EXPECT_TRUE(boxes.boxes.back().text.contains("cat")) << boxes.boxes.back().text.toStdString();
    EXPECT_FALSE(boxes.boxes.back().text.contains("dog"));
}

TEST_F(EditorTest, UntouchedNewEntryGoesWhenTheEditorCloses)
{
    add("cat");
    settle();
    // Appending adds an entry that is never typed into.
    find<QToolButton>("NavigatorAppend")->click();
    settle();
    ASSERT_EQ(table().recordCount(), 2);
    // Hiding the editor removes the untouched entry, leaving one.
    m_editor->hide();
    EXPECT_EQ(table().recordCount(), 1);
}

// --- Going ------------------------------------------------------------------------------------

// The editor and the presenter may go in either order; whichever stays goes on without the other.
TEST_F(EditorTest, EditorGoingWhileTheAdultTypesKeepsTheWordAndLeavesTheListAlone)
{
    add("cat");
    settle();
    m_editor->activateWindow();
    auto* wordBox = find<QLineEdit>("wordEdit");
    wordBox->setFocus();
    wordBox->selectAll();
    QTest::keyClicks(wordBox, "cow");
    // The window is destroyed while "cow" is still in the box; the entry gets it anyway.
    m_editor.reset();
    EXPECT_EQ(table().fieldByName("Word").asString(), "cow");
    // Saving and opening no longer reach the editor.
    const QString name = m_home.path() + "alone.tlo";
    ASSERT_TRUE(data().saveToFile(name));
    // Without the editor, saving writes no grid layout file into the working folder.
    EXPECT_FALSE(QFileInfo::exists(data().dataDir() + "Grid.ini"));
    // Reopening the saved list brings "cow" back.
    ASSERT_TRUE(m_presenter->openWordList(name));
    EXPECT_EQ(m_presenter->getWordText(), "cow");
}

TEST_F(EditorTest, PresenterGoingFirstLeavesAnEditorThatDoesNothing)
{
    add("cat");
    settle();
    auto* wordBox = find<QLineEdit>("wordEdit");
    wordBox->setFocus();
    QTest::keyClicks(wordBox, "x");
    // The presenter goes first while text is typed in the word box.
    m_presenter.reset();
    settle();
    // The view and both presenter pointers become null.
    EXPECT_EQ(view(), nullptr);
    EXPECT_EQ(m_editor->wordPresenter(), nullptr);
    EXPECT_EQ(clipDialog()->wordPresenter(), nullptr);
    // Clicking navigator and command buttons, changing filters and leaving the box all do nothing
    // and raise no box.
    for (const char* name : { "NavigatorAppend", "NavigatorDelete", "NavigatorFirst" })
        find<QToolButton>(name)->click();
    for (const char* name :
        { "saveButton", "pastePictureButton", "speakButton", "playButton", "removeDuplicatesButton" })
        find<QAbstractButton>(name)->click();
    find<QLineEdit>("wordFilterEdit")->setText("a");
    find<QComboBox>("pictureFilterBox")->setCurrentIndex(1);
    find<QLineEdit>("statusEdit")->setFocus();
    settle();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(rowCountLabel(), "0");
    // Opening a file fails with no presenter.
    EXPECT_FALSE(m_editor->openWordFile(m_home.path() + "other.tlo"));
}

TEST_F(EditorTest, SpeakButtonSpeaksTheCurrentWordByTextToSpeech)
{
    // "cat" has its own clip, yet speaking still uses text-to-speech.
    add("cat", false, true);
    settle();
    find<QAbstractButton>("speakButton")->click();
    EXPECT_EQ(speech->spoken, QStringList { "cat" });
    // The play button plays the entry's clip through the sound device.
    find<QAbstractButton>("playButton")->click();
    EXPECT_TRUE(sound->playing);
    // A failing speech engine gives exactly one box.
    speech->failSpeak = true;
    find<QAbstractButton>("speakButton")->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
}

} // namespace
