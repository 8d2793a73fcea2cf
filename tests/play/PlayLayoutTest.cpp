// SPDX-License-Identifier: GPL-3.0-or-later
// What the play window looks like where lists and screens get in the way: long words at a
// large size, a stored window size that does not suit the screen, a view without rows, and
// the editor opened by a child's F2.

#include "EditorWindow.h"
#include "PlayFixture.h"
#include "SettingsFile.h"
#include "WordView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>
#include <QScreen>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>

#include <string>
#include <tuple>

namespace {

using PlayLayoutTest = PlayFixture;

// --- Long words ------------------------------------------------------------------------------

struct FitCase
{
    const char* name;
    QString word;
};

class FitTest : public PlayFixture, public ::testing::WithParamInterface<FitCase>
{ };

TEST_P(FitTest, LongWordIsDrawnAtTheLargestSizeThatFits)
{
    const QString longWord = GetParam().word;
    addWords({ "cat", longWord, "dog" });
    m_window->resize(1024, 768);
    m_window->setLabelFontSize(96);
    showFirst();
    QLabel* label = m_window->label();
    // The label is kept inside the window's outer size, as the pointer places it.
    const auto inside = [&] { return QRect(QPoint(), m_window->frameGeometry().size()).contains(label->geometry()); };
    EXPECT_EQ(label->font().pointSize(), 96) << "a short word keeps the chosen size";

    key(Qt::Key_Space);
    ASSERT_EQ(shown(), longWord);
    EXPECT_TRUE(inside()) << label->width() << " wide";
    EXPECT_LT(label->font().pointSize(), 96);
    EXPECT_GT(label->width(), m_window->width() * 8 / 10) << "as large as fits, not just smaller";
    EXPECT_EQ(m_window->labelFontSize(), 96) << "the chosen size stays, and is what the list stores";

    // The wheel raises the chosen size; the word still fits.
    QWheelEvent wheel(QPointF(10, 10), m_window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_window, &wheel);
    EXPECT_EQ(m_window->labelFontSize(), 108);
    EXPECT_TRUE(inside());

    // A smaller window: placed again inside it.
    const int before = label->font().pointSize();
    m_window->resize(640, 480);
    EXPECT_TRUE(inside()) << label->x() << "," << label->y() << " " << label->width() << "x" << label->height()
                          << " in " << m_window->width() << "x" << m_window->height();
    EXPECT_LT(label->font().pointSize(), before);

    // The next word is short again and gets the whole chosen size.
    quiet();
    key(Qt::Key_Space);
    EXPECT_EQ(label->font().pointSize(), 108);
    EXPECT_TRUE(inside());

    // With F11 the word may leave the window: drawn at the chosen size whatever its width.
    quiet();
    key(Qt::Key_F11);
    quiet();
    key(Qt::Key_Left);
    ASSERT_EQ(shown(), longWord);
    EXPECT_EQ(label->font().pointSize(), 108);
    EXPECT_GT(label->width(), m_window->width());
}

INSTANTIATE_TEST_SUITE_P(Words, FitTest,
    ::testing::Values(FitCase { "EnglishPhrase", "The quick brown fox jumps over the lazy dog today" },
        FitCase { "ChineseSentence", QString::fromUtf8("小朋友们今天一起去公园里看美丽的花朵和快乐的小鸟") }),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// --- Long lines --------------------------------------------------------------------------------

// Where the label paints its text, in the window's coordinates.
QRect paintedText(const QLabel* label)
{
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect text = QFontMetrics(label->font()).boundingRect(label->contentsRect(), flags, label->text());
    return text.translated(label->pos());
}

struct LineCase
{
    const char* name;
    QString line;
};

struct WindowCase
{
    const char* name;
    QSize size;
};

class LongLineTest : public PlayFixture, public ::testing::WithParamInterface<std::tuple<LineCase, WindowCase>>
{ };

// Every entry fits the window (a word holds up to 50 characters): smaller first, then on more lines, broken between
// words or, in a line without blanks, between characters. The pointer may be anywhere.
TEST_P(LongLineTest, EveryLineIsPaintedInsideTheWindow)
{
    const auto& [line, size] = GetParam();
    addWords({ "cat", line.line });
    m_window->resize(size.size);
    m_window->setLabelFontSize(160);
    showFirst();
    key(Qt::Key_Space);
    QLabel* label = m_window->label();
    ASSERT_EQ(shown(), line.line);
    for (const QPoint at : { QPoint(0, 0), QPoint(size.size.width() / 2, size.size.height() / 2),
             QPoint(size.size.width() - 1, size.size.height() - 1) }) {
        QMouseEvent move(QEvent::MouseMove, at, m_window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_window, &move);
        const QRect painted = paintedText(label);
        EXPECT_TRUE(m_window->rect().contains(painted))
            << "at " << at.x() << "," << at.y() << ": text " << painted.x() << "," << painted.y() << " "
            << painted.width() << "x" << painted.height() << " in " << m_window->width() << "x" << m_window->height()
            << ", " << label->font().pointSize() << " pt";
        EXPECT_TRUE(m_window->rect().contains(label->geometry()));
    }
    // Wrapped text is never smaller than it would be on one line.
    EXPECT_GE(label->font().pointSize(), 8);

    // The next, short entry is on one line at the chosen size again.
    quiet();
    key(Qt::Key_Space);
    EXPECT_EQ(shown(), "cat");
    EXPECT_FALSE(label->wordWrap());
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLineTest,
    ::testing::Combine(
        ::testing::Values(LineCase { "LatinSentence", "The small brown rabbit hopped over the garden, too" },
            LineCase { "ChineseSentence",
                QString::fromUtf8("小朋友们今天一起去公园里看美丽的花朵和快乐的小鸟，然后在草地上玩游戏，唱歌跳舞吃点心"
                                  "，太阳下山了") },
            LineCase { "OneLongToken", "Supercalifragilisticexpialidocious-pneumonoultrami" },
            LineCase { "Mixed", QString::fromUtf8("〈小猫〉The cat says meow 喵喵 and the dog says woof 汪汪") }),
        ::testing::Values(WindowCase { "FullHd", QSize(1920, 1080) }, WindowCase { "Xga", QSize(1024, 768) },
            WindowCase { "Small", QSize(320, 240) }, WindowCase { "Narrow", QSize(200, 600) })),
    [](const ::testing::TestParamInfo<std::tuple<LineCase, WindowCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Chinese punctuation such as 〈 〉 has glyphs, in the face chosen for play and in the editor's:
// none of it is drawn as the box of a missing character (glyph 0).
QStringList missingCharacters(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList missing;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                missing << run.rawFont().familyName();
        }
    }
    return missing;
}

TEST_F(PlayLayoutTest, ChinesePunctuationHasGlyphsInPlayAndInTheEditor)
{
    const QString text = QString::fromUtf8("〈小猫〉《小狗》「你好」、。，！");
    addWords({ text });
    showFirst();
    EXPECT_EQ(missingCharacters(m_window->label()->font(), text), QStringList());
    // Also in a face the adult chose that has no Chinese at all.
    m_window->setLabelFontName("DejaVu Sans");
    EXPECT_EQ(m_window->labelFontName(), "DejaVu Sans");
    EXPECT_EQ(missingCharacters(m_window->label()->font(), text), QStringList());
    const QTableView* grid = m_window->editor()->findChild<QTableView*>("entryGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(missingCharacters(grid->font(), text), QStringList());
}

// --- The window's place on the screen ------------------------------------------------------------

struct PlaceCase
{
    const char* name;
    QString width, height; // as stored with the list
};

class WindowedPlaceTest : public PlayFixture, public ::testing::WithParamInterface<PlaceCase>
{ };

TEST_P(WindowedPlaceTest, StoredSizeIsPlacedInTheMiddleOfTheScreen)
{
    const PlaceCase& testCase = GetParam();
    const QRect area = m_window->screen()->availableGeometry();
    m_window->move(area.right() - 50, area.bottom() - 50); // where the design size left it
    data().settings().file().writeString("MainFormWidth", testCase.width);
    data().settings().file().writeString("MainFormHeight", testCase.height);
    data().settings().file().writeString("IsFullShow", "False");
    m_window->loadDisplaySettings();
    const QRect frame = m_window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
    const QSize stored(testCase.width.toInt(), testCase.height.toInt());
    const QSize frameSize = frame.size() - m_window->size();
    EXPECT_EQ(m_window->size(), stored.boundedTo(area.size() - frameSize));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowedPlaceTest,
    ::testing::Values(PlaceCase { "Smaller", "500", "400" }, PlaceCase { "LargerThanTheScreen", "3000", "2000" },
        PlaceCase { "Demo", "960", "720" }),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// --- A view without rows ---------------------------------------------------------------------------

TEST_F(PlayLayoutTest, EmptyViewSaysWhyAndHowToGetWordsBack)
{
    QLabel* notice = m_window->emptyNotice();
    showFirst();
    EXPECT_TRUE(notice->isVisible()) << "an empty list";
    EXPECT_TRUE(notice->text().contains("F2"));
    const QString emptyList = notice->text();

    addWords({ "cat", "dog" });
    showFirst();
    EXPECT_FALSE(notice->isVisible());

    // A filter that hides every row: another reason, the same way out.
    m_window->wordView()->setWordFilter("zebra");
    m_window->showCurrentEntry();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_NE(notice->text(), emptyList);
    EXPECT_TRUE(notice->text().contains("F2"));
    EXPECT_EQ(notice->geometry(), m_window->rect());

    m_window->setAdultKeysNeedCtrl(true);
    EXPECT_TRUE(notice->text().contains("Ctrl+F2"));

    m_window->wordView()->setWordFilter("");
    m_window->showCurrentEntry();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(shown(), "cat");
}

TEST_F(PlayLayoutTest, EditorOpensWithTheKeyboardOnTheGrid)
{
    addWords({ "cat", "dog" });
    showFirst();
    EditorWindow* editor = m_window->editor();
    QWidget* focused = nullptr;
    QTimer::singleShot(0, editor, [&] {
        // A wait, not a check: what counts is where the focus is afterwards.
        static_cast<void>(QTest::qWaitForWindowActive(editor, 5000));
        focused = QApplication::focusWidget();
        // Keys a child presses next walk the grid; none reaches the word filter.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        editor->accept();
    });
    key(Qt::Key_F2);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, editor->findChild<QTableView*>("entryGrid"));
    EXPECT_EQ(editor->findChild<QLineEdit*>("wordFilterEdit")->text(), "");
    EXPECT_EQ(m_window->wordView()->rowCount(), 2);
}

} // namespace
