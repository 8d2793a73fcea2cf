// SPDX-License-Identifier: GPL-3.0-or-later
// What the play window looks like where lists and screens get in the way: long words at a
// large size, a stored window size that does not suit the screen, a view without rows, and
// the editor opened by a child's F2.

#include "PlayFixture.h"
#include "uFrmEditor.h"
#include "uINIFileForEXE.h"
#include "uWordView.h"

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

struct TFitCase
{
    const char* Name;
    QString Word;
};

class FitTest : public PlayFixture, public ::testing::WithParamInterface<TFitCase>
{ };

TEST_P(FitTest, LongWordIsDrawnAtTheLargestSizeThatFits)
{
    const QString Long = GetParam().Word;
    AddWords({ "cat", Long, "dog" });
    Window->resize(1024, 768);
    Window->SetLabelFontSize(96);
    ShowFirst();
    QLabel* Label = Window->Label();
    // The label is kept inside the window's outer size, as the pointer places it.
    const auto Inside = [&] { return QRect(QPoint(), Window->frameGeometry().size()).contains(Label->geometry()); };
    EXPECT_EQ(Label->font().pointSize(), 96) << "a short word keeps the chosen size";

    Key(Qt::Key_Space);
    ASSERT_EQ(Shown(), Long);
    EXPECT_TRUE(Inside()) << Label->width() << " wide";
    EXPECT_LT(Label->font().pointSize(), 96);
    EXPECT_GT(Label->width(), Window->width() * 8 / 10) << "as large as fits, not just smaller";
    EXPECT_EQ(Window->LabelFontSize(), 96) << "the chosen size stays, and is what the list stores";

    // The wheel raises the chosen size; the word still fits.
    QWheelEvent Wheel(QPointF(10, 10), Window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Window.get(), &Wheel);
    EXPECT_EQ(Window->LabelFontSize(), 108);
    EXPECT_TRUE(Inside());

    // A smaller window: placed again inside it.
    const int Before = Label->font().pointSize();
    Window->resize(640, 480);
    EXPECT_TRUE(Inside()) << Label->x() << "," << Label->y() << " " << Label->width() << "x" << Label->height()
                          << " in " << Window->width() << "x" << Window->height();
    EXPECT_LT(Label->font().pointSize(), Before);

    // The next word is short again and gets the whole chosen size.
    Quiet();
    Key(Qt::Key_Space);
    EXPECT_EQ(Label->font().pointSize(), 108);
    EXPECT_TRUE(Inside());

    // With F11 the word may leave the window: drawn at the chosen size whatever its width.
    Quiet();
    Key(Qt::Key_F11);
    Quiet();
    Key(Qt::Key_Left);
    ASSERT_EQ(Shown(), Long);
    EXPECT_EQ(Label->font().pointSize(), 108);
    EXPECT_GT(Label->width(), Window->width());
}

INSTANTIATE_TEST_SUITE_P(Words, FitTest,
    ::testing::Values(TFitCase { "EnglishPhrase", "The quick brown fox jumps over the lazy dog today" },
        TFitCase { "ChineseSentence", QString::fromUtf8("小朋友们今天一起去公园里看美丽的花朵和快乐的小鸟") }),
    [](const ::testing::TestParamInfo<TFitCase>& Info) { return std::string(Info.param.Name); });

// --- Long lines --------------------------------------------------------------------------------

// Where the label paints its text, in the window's coordinates.
QRect PaintedText(const QLabel* Label)
{
    const int Flags = int(Label->alignment()) | (Label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect Text = QFontMetrics(Label->font()).boundingRect(Label->contentsRect(), Flags, Label->text());
    return Text.translated(Label->pos());
}

struct TLineCase
{
    const char* Name;
    QString Line;
};

struct TWindowCase
{
    const char* Name;
    QSize Size;
};

class LongLineTest : public PlayFixture, public ::testing::WithParamInterface<std::tuple<TLineCase, TWindowCase>>
{ };

// Every entry fits the window (a word holds up to 50 characters): smaller first, then on more lines, broken between
// words or, in a line without blanks, between characters. The pointer may be anywhere.
TEST_P(LongLineTest, EveryLineIsPaintedInsideTheWindow)
{
    const auto& [Line, Size] = GetParam();
    AddWords({ "cat", Line.Line });
    Window->resize(Size.Size);
    Window->SetLabelFontSize(160);
    ShowFirst();
    Key(Qt::Key_Space);
    QLabel* Label = Window->Label();
    ASSERT_EQ(Shown(), Line.Line);
    for (const QPoint At : { QPoint(0, 0), QPoint(Size.Size.width() / 2, Size.Size.height() / 2),
             QPoint(Size.Size.width() - 1, Size.Size.height() - 1) }) {
        QMouseEvent Move(QEvent::MouseMove, At, Window->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &Move);
        const QRect Painted = PaintedText(Label);
        EXPECT_TRUE(Window->rect().contains(Painted))
            << "at " << At.x() << "," << At.y() << ": text " << Painted.x() << "," << Painted.y() << " "
            << Painted.width() << "x" << Painted.height() << " in " << Window->width() << "x" << Window->height()
            << ", " << Label->font().pointSize() << " pt";
        EXPECT_TRUE(Window->rect().contains(Label->geometry()));
    }
    // Wrapped text is never smaller than it would be on one line.
    EXPECT_GE(Label->font().pointSize(), 8);

    // The next, short entry is on one line at the chosen size again.
    Quiet();
    Key(Qt::Key_Space);
    EXPECT_EQ(Shown(), "cat");
    EXPECT_FALSE(Label->wordWrap());
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLineTest,
    ::testing::Combine(
        ::testing::Values(TLineCase { "LatinSentence", "The small brown rabbit hopped over the garden, too" },
            TLineCase { "ChineseSentence",
                QString::fromUtf8("小朋友们今天一起去公园里看美丽的花朵和快乐的小鸟，然后在草地上玩游戏，唱歌跳舞吃点心"
                                  "，太阳下山了") },
            TLineCase { "OneLongToken", "Supercalifragilisticexpialidocious-pneumonoultrami" },
            TLineCase { "Mixed", QString::fromUtf8("〈小猫〉The cat says meow 喵喵 and the dog says woof 汪汪") }),
        ::testing::Values(TWindowCase { "FullHd", QSize(1920, 1080) }, TWindowCase { "Xga", QSize(1024, 768) },
            TWindowCase { "Small", QSize(320, 240) }, TWindowCase { "Narrow", QSize(200, 600) })),
    [](const ::testing::TestParamInfo<std::tuple<TLineCase, TWindowCase>>& Info) {
        return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
    });

// Chinese punctuation such as 〈 〉 has glyphs, in the face chosen for play and in the editor's:
// none of it is drawn as the box of a missing character (glyph 0).
QStringList MissingCharacters(const QFont& Font, const QString& Text)
{
    QTextLayout Layout(Text, Font);
    Layout.beginLayout();
    Layout.createLine();
    Layout.endLayout();
    QStringList Missing;
    for (const QGlyphRun& Run : Layout.glyphRuns()) {
        for (const quint32 Glyph : Run.glyphIndexes()) {
            if (Glyph == 0)
                Missing << Run.rawFont().familyName();
        }
    }
    return Missing;
}

TEST_F(PlayLayoutTest, ChinesePunctuationHasGlyphsInPlayAndInTheEditor)
{
    const QString Text = QString::fromUtf8("〈小猫〉《小狗》「你好」、。，！");
    AddWords({ Text });
    ShowFirst();
    EXPECT_EQ(MissingCharacters(Window->Label()->font(), Text), QStringList());
    // Also in a face the adult chose that has no Chinese at all.
    Window->SetLabelFontName("DejaVu Sans");
    EXPECT_EQ(Window->LabelFontName(), "DejaVu Sans");
    EXPECT_EQ(MissingCharacters(Window->Label()->font(), Text), QStringList());
    const QTableView* Grid = Window->Editor()->findChild<QTableView*>("cxGrid1");
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(MissingCharacters(Grid->font(), Text), QStringList());
}

// --- The window's place on the screen ------------------------------------------------------------

struct TPlaceCase
{
    const char* Name;
    QString Width, Height; // as stored with the list
};

class WindowedPlaceTest : public PlayFixture, public ::testing::WithParamInterface<TPlaceCase>
{ };

TEST_P(WindowedPlaceTest, StoredSizeIsPlacedInTheMiddleOfTheScreen)
{
    const TPlaceCase& Case = GetParam();
    const QRect Area = Window->screen()->availableGeometry();
    Window->move(Area.right() - 50, Area.bottom() - 50); // where the design size left it
    TIniFileForEXE::WriteString("MainFormWidth", Case.Width);
    TIniFileForEXE::WriteString("MainFormHeight", Case.Height);
    TIniFileForEXE::WriteString("IsFullShow", "False");
    Window->LoadDisplaySettings();
    const QRect Frame = Window->frameGeometry();
    EXPECT_TRUE(Area.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x" << Frame.height();
    EXPECT_LE(std::abs(Frame.center().x() - Area.center().x()), 1);
    EXPECT_LE(std::abs(Frame.center().y() - Area.center().y()), 1);
    const QSize Stored(Case.Width.toInt(), Case.Height.toInt());
    const QSize FrameSize = Frame.size() - Window->size();
    EXPECT_EQ(Window->size(), Stored.boundedTo(Area.size() - FrameSize));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowedPlaceTest,
    ::testing::Values(TPlaceCase { "Smaller", "500", "400" }, TPlaceCase { "LargerThanTheScreen", "3000", "2000" },
        TPlaceCase { "Demo", "960", "720" }),
    [](const ::testing::TestParamInfo<TPlaceCase>& Info) { return std::string(Info.param.Name); });

// --- A view without rows ---------------------------------------------------------------------------

TEST_F(PlayLayoutTest, EmptyViewSaysWhyAndHowToGetWordsBack)
{
    QLabel* Notice = Window->EmptyNotice();
    ShowFirst();
    EXPECT_TRUE(Notice->isVisible()) << "an empty list";
    EXPECT_TRUE(Notice->text().contains("F2"));
    const QString EmptyList = Notice->text();

    AddWords({ "cat", "dog" });
    ShowFirst();
    EXPECT_FALSE(Notice->isVisible());

    // A filter that hides every row: another reason, the same way out.
    Window->WordView()->SetWordFilter("zebra");
    Window->ShowWord();
    EXPECT_TRUE(Notice->isVisible());
    EXPECT_NE(Notice->text(), EmptyList);
    EXPECT_TRUE(Notice->text().contains("F2"));
    EXPECT_EQ(Notice->geometry(), Window->rect());

    Window->SetAdultKeysNeedCtrl(true);
    EXPECT_TRUE(Notice->text().contains("Ctrl+F2"));

    Window->WordView()->SetWordFilter("");
    Window->ShowWord();
    EXPECT_FALSE(Notice->isVisible());
    EXPECT_EQ(Shown(), "cat");
}

TEST_F(PlayLayoutTest, EditorOpensWithTheKeyboardOnTheGrid)
{
    AddWords({ "cat", "dog" });
    ShowFirst();
    TFrmEditor* Editor = Window->Editor();
    QWidget* Focused = nullptr;
    QTimer::singleShot(0, Editor, [&] {
        // A wait, not a check: what counts is where the focus is afterwards.
        static_cast<void>(QTest::qWaitForWindowActive(Editor, 5000));
        Focused = QApplication::focusWidget();
        // Keys a child presses next walk the grid; none reaches the word filter.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        Editor->accept();
    });
    Key(Qt::Key_F2);
    ASSERT_NE(Focused, nullptr);
    EXPECT_EQ(Focused, Editor->findChild<QTableView*>("cxGrid1"));
    EXPECT_EQ(Editor->findChild<QLineEdit*>("edWordFilter")->text(), "");
    EXPECT_EQ(Window->WordView()->rowCount(), 2);
}

} // namespace
