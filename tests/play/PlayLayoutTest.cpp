// What the play window looks like where lists and screens get in the way: long words at a
// large size, a stored window size that does not suit the screen, a view without rows, and
// the editor opened by a child's F2.

#include "PlayFixture.h"
#include "uFrmEditor.h"
#include "uINIFileForEXE.h"
#include "uWordView.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <string>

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
