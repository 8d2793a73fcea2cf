// SPDX-License-Identifier: GPL-3.0-or-later
// One road through the real windows: the adult makes a list in the editor (entries typed into
// the grid, a category, a picture, a clip from a file), filters and sorts it, chooses voice,
// font and interval, saves it, closes the program; the program started again with that file
// shows everything as it was left.

#include "ClipDialog.h"
#include "EditorControls.h"
#include "EditorGrid.h"
#include "EditorWindow.h"
#include "PlayFixture.h"
#include "TableModel.h"
#include "WordView.h"

#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

using EditorEndToEndTest = PlayFixture;

template <typename T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QStringList tableWords(WordList& data)
{
    QStringList words;
    DataTable& table = data.dataSet();
    for (int row = 0; row < table.recordCount(); ++row)
        words << table.value(row, table.fieldIndex("Word")).toString();
    return words;
}

TEST_F(EditorEndToEndTest, ListMadeInTheEditorComesBackWhole)
{
    const QString name = m_home.path() + "Animals.tlo";
    const QString clip = m_home.path() + "woof.wav";
    {
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF woof WAVE");
    }
    m_window->loadStartFile("");
    EditorWindow* editor = m_window->editor();

    bool scriptRan = false;
    QTimer::singleShot(0, editor, [&] {
        // Whatever fails below, the editor closes and the test goes on to report it.
        const std::unique_ptr<EditorWindow, void (*)(EditorWindow*)> closeAtEnd(
            editor, [](EditorWindow* e) { e->accept(); });
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));

        // Entries typed into the grid, one after the other.
        for (const char* word : { "cat", "dog", "Apple", "bee" }) {
            child<QToolButton>(editor, "NavigatorAppend")->click();
            QWidget* cell = QApplication::focusWidget();
            ASSERT_TRUE(cell && child<EditorGrid>(editor, "entryGrid")->isAncestorOf(cell));
            QTest::keyClicks(cell, word);
        }
        child<QToolButton>(editor, "NavigatorFirst")->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(child<QLineEdit>(editor, "wordEdit")->text(), "cat");

        // The category in its box, the picture from the clipboard.
        auto* category = child<QLineEdit>(editor, "categoryEdit");
        category->setFocus();
        QTest::keyClicks(category, "animal");
        child<QLineEdit>(editor, "wordEdit")->setFocus();
        board.picture = QImage(40, 30, QImage::Format_RGB32);
        board.picture.fill(Qt::darkRed);
        child<QPushButton>(editor, "pastePictureButton")->click();

        // The dog's clip from a file, in the audio clip window.
        child<QToolButton>(editor, "NavigatorNext")->click();
        dialogs.openAnswers.push_back(clip);
        ClipDialog* audio = child<ClipDialog>(editor, "ClipDialog");
        QTimer::singleShot(0, audio, [audio] {
            child<QPushButton>(audio, "fromFileButton")->click();
            audio->accept();
        });
        child<QPushButton>(editor, "clipButton")->click();

        // Filter, sort, voice, font and interval.
        child<QLineEdit>(editor, "wordFilterEdit")->setText("e");
        child<QComboBox>(editor, "pictureFilterBox")->setCurrentIndex(2);
        child<EditorGrid>(editor, "entryGrid")
            ->sortByColumn(editor->wordView()->tableModel()->fieldColumn("Word"), Qt::DescendingOrder);
        child<QComboBox>(editor, "voiceBox")->setCurrentIndex(3); // after the text's own voice
        child<QFontComboBox>(editor, "fontBox")->setCurrentText("DejaVu Serif");
        child<QSpinBox>(editor, "intervalBox")->setValue(3500);

        // Saved under a name of its own.
        dialogs.saveAnswers.push_back(name);
        child<QPushButton>(editor, "saveButton")->click();
        scriptRan = true;
    });
    key(Qt::Key_F2);
    ASSERT_TRUE(scriptRan);
    ASSERT_TRUE(QFileInfo(name).isFile());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(m_window->autoRunInterval(), 3500);
    EXPECT_EQ(m_window->labelFontName(), "DejaVu Serif");

    // The play window left windowed at a size of its own, then the program ends.
    m_window->resize(500, 400);
    EXPECT_TRUE(m_window->close());
    freeWindows();

    // Started again with that file.
    makeWindows();
    m_window->loadStartFile(name);
    QCoreApplication::processEvents();
    editor = m_window->editor();
    EXPECT_EQ(tableWords(data()), (QStringList { "cat", "dog", "Apple", "bee" }));
    DataTable& table = data().dataSet();
    ASSERT_TRUE(table.locate("Word", "cat"));
    EXPECT_EQ(table.fieldByName("Category").asString(), "animal");
    EXPECT_TRUE(data().hasPhoto());
    EXPECT_FALSE(data().hasAudio());
    ASSERT_TRUE(table.locate("Word", "dog"));
    EXPECT_TRUE(data().hasAudio());
    EXPECT_FALSE(data().hasPhoto());
    QFile stored(data().audioFileName());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().startsWith("RIFF woof WAVE"));

    // Filter and sort: entries with "e" and without a picture, by word descending.
    EXPECT_EQ(m_window->wordView()->shownWords(), (QStringList { "bee", "Apple" }));
    EXPECT_EQ(child<QLineEdit>(editor, "wordFilterEdit")->text(), "e");
    EXPECT_EQ(child<QComboBox>(editor, "pictureFilterBox")->currentIndex(), 2);
    QHeaderView* header = child<EditorGrid>(editor, "entryGrid")->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), editor->wordView()->tableModel()->fieldColumn("Word"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Voice, font, interval and the window.
    EXPECT_EQ(child<QComboBox>(editor, "voiceBox")->currentIndex(), 3);
    EXPECT_EQ(speech->voice, speech->installed[2].name);
    EXPECT_EQ(m_window->labelFontName(), "DejaVu Serif");
    EXPECT_EQ(editor->getFontName(), "DejaVu Serif");
    EXPECT_EQ(m_window->autoRunInterval(), 3500);
    EXPECT_EQ(editor->getInterval(), 3500);
    EXPECT_FALSE(m_window->fullShow());
    EXPECT_EQ(m_window->size(), QSize(500, 400));
    EXPECT_EQ(editor->windowTitle(), "Editor--" + name);
}

} // namespace
