// SPDX-License-Identifier: GPL-3.0-or-later
// The play window on fakes, offscreen: the key guard, the key table, the mouse and the wheel,
// label placement, colours, pictures, full screen, the start file and the copy-data answer.

#include "PlayFixture.h"
#include "VirtualKeys.h"
#include "uColorValue.h"
#include "uFrmHelp.h"
#include "uINIFileForEXE.h"
#include "uPictureBox.h"
#include "uWordView.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QWheelEvent>

#include <fstream>
#include <string>

namespace {

const QStringList Words { "one", "two", "three", "four", "five", "six", "seven" };

using PlayWindowTest = PlayFixture;

// --- The key guard -----------------------------------------------------------------------------

struct TGuardCase
{
    const char* Name;
    std::uint32_t Start; // the clock before the first key
    std::vector<std::uint32_t> Gaps; // milliseconds before each key after the first
    std::vector<int> Acting; // which keys act (their positions, from 0)
};

class KeyGuardTest : public PlayFixture, public ::testing::WithParamInterface<TGuardCase>
{ };

TEST_P(KeyGuardTest, ActsOnlyAfterMoreThan100MsOfQuiet)
{
    const TGuardCase& Case = GetParam();
    AddWords(Words);
    ShowFirst();
    Clock.Set(Case.Start);
    int Position = 0;
    std::vector<int> Acted;
    for (std::size_t I = 0; I <= Case.Gaps.size(); ++I) {
        if (I > 0)
            Clock.Advance(Case.Gaps[I - 1]);
        // Different letters: the guard does not care which key it is.
        Key(Qt::Key_A + int(I % 26));
        if (Shown() != Words[Position]) {
            Acted.push_back(int(I));
            Position = (Position + 1) % int(Words.size());
            ASSERT_EQ(Shown(), Words[Position]) << "key " << I;
        }
    }
    EXPECT_EQ(Acted, Case.Acting);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyGuardTest,
    ::testing::Values(
        // Two keys 50 ms apart: the second is dropped and pushes the window: a third key 60 ms
        // later (110 ms after the first) is dropped too; one 101 ms after that acts.
        TGuardCase { "FiftyApart", 5000000, { 50, 60, 101 }, { 0, 3 } },
        // A held key repeating every 30 ms acts once; after 150 ms of quiet the next acts.
        TGuardCase { "HeldKey", 5000000, { 30, 30, 30, 30, 30, 30, 150 }, { 0, 7 } },
        // Exactly 100 ms is not enough; 101 ms is.
        TGuardCase { "Boundary", 5000000, { 100, 101, 101 }, { 0, 2, 3 } },
        // The millisecond counter wraps after 49.7 days; the difference still counts right.
        TGuardCase { "CounterWraps", 0xFFFFFFC0u, { 0x50, 0x70, 0x10 }, { 0, 2 } }),
    [](const ::testing::TestParamInfo<TGuardCase>& Info) { return std::string(Info.param.Name); });

// The guard by the times the keys went down, as their events carry them, whatever the clock
// says when the window gets to them: a window busy after each key (the clock moving on while
// the key is handled) neither drops keys that went down far apart nor lets through keys that
// went down close together.
struct TDownTimeCase
{
    const char* Name;
    std::uint32_t FirstDown; // the time the first key's event carries
    std::vector<std::uint32_t> Gaps; // milliseconds between the keys going down
    std::uint32_t BusyMs; // how long the window is busy with each key that acts
    std::vector<int> Acting;
};

class KeyDownTimeTest : public PlayFixture, public ::testing::WithParamInterface<TDownTimeCase>
{ };

TEST_P(KeyDownTimeTest, TheGuardJudgesWhenTheKeysWentDown)
{
    const TDownTimeCase& Case = GetParam();
    AddWords(Words);
    ShowFirst();
    Speech->OnSpeak = [&](const QString&) { Clock.Advance(Case.BusyMs); };
    std::uint32_t Down = Case.FirstDown;
    int Position = 0;
    std::vector<int> Acted;
    for (std::size_t I = 0; I <= Case.Gaps.size(); ++I) {
        if (I > 0)
            Down += Case.Gaps[I - 1];
        QKeyEvent Event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        Event.setTimestamp(Down);
        QApplication::sendEvent(Window.get(), &Event);
        Clock.Advance(Case.BusyMs); // and more time goes by before the next event is handled
        if (Shown() != Words[Position]) {
            Acted.push_back(int(I));
            Position = (Position + 1) % int(Words.size());
            ASSERT_EQ(Shown(), Words[Position]) << "key " << I;
        }
    }
    EXPECT_EQ(Acted, Case.Acting);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyDownTimeTest,
    ::testing::Values(
        // Keys 0.6 s apart, each handled after the window was busy for 0.9 s: all act.
        TDownTimeCase { "SlowWindow", 700000, { 600, 600, 600 }, 900, { 0, 1, 2, 3 } },
        // Keys hammered 20 ms apart reach a busy window seconds apart: one acts, then the next
        // after a quiet of 150 ms.
        TDownTimeCase { "HammeredIntoABusyWindow", 700000, { 20, 20, 20, 150 }, 2000, { 0, 4 } },
        TDownTimeCase { "Boundary", 700000, { 100, 101, 50, 101 }, 0, { 0, 2, 4 } },
        // The event clock is 32 bits wide on X and wraps after 49.7 days.
        TDownTimeCase { "EventClockWraps", 0xFFFFFFA0u, { 0x50, 0x70, 0x10 }, 0, { 0, 2 } },
        // Times that do not keep step with the window's clock (a virtual keyboard's, new with
        // each of its clients, or standing still): keys handled 0.3 s apart all act.
        TDownTimeCase { "EventClockStartsAnew", 700000, { std::uint32_t(-699990), 400000 }, 300, { 0, 1, 2 } },
        TDownTimeCase { "EventClockStandsStill", 700000, { 0, 0, 0 }, 300, { 0, 1, 2, 3 } }),
    [](const ::testing::TestParamInfo<TDownTimeCase>& Info) { return std::string(Info.param.Name); });

// The adult's keys act right after a child's key, each mark on the entry shown when its key
// went down; the child's keys around them stay guarded, and an adult key held down does not
// repeat its action.
TEST_F(PlayWindowTest, TheAdultsKeysAlwaysAct)
{
    AddWords(Words);
    ShowFirst();
    std::uint32_t Down = 800000;
    const auto Send = [&](int QtKey, Qt::KeyboardModifiers Modifiers, std::uint32_t After, bool Repeat = false) {
        Down += After;
        QKeyEvent Event(QEvent::KeyPress, QtKey, Modifiers, QString(), Repeat);
        Event.setTimestamp(Down);
        QApplication::sendEvent(Window.get(), &Event);
    };
    Send(Qt::Key_Space, Qt::NoModifier, 0);
    Send(Qt::Key_4, Qt::NoModifier, 30);
    EXPECT_EQ(Shown(), "two");
    EXPECT_EQ(Status(), "FailToReadWord");
    Send(Qt::Key_F5, Qt::NoModifier, 30);
    EXPECT_EQ(Status(), "AbleToReadPic");
    Send(Qt::Key_5, Qt::ControlModifier, 30);
    EXPECT_EQ(Status(), "FailToReadPic");
    Send(Qt::Key_B, Qt::NoModifier, 30);
    EXPECT_EQ(Shown(), "two") << "a child's key 30 ms after a key is still dropped";

    Send(Qt::Key_F8, Qt::NoModifier, 30);
    EXPECT_FALSE(Window->Speaking());
    for (int I = 0; I < 5; ++I)
        Send(Qt::Key_F8, Qt::NoModifier, 30, true);
    EXPECT_FALSE(Window->Speaking()) << "a held F8 switches speech once";

    // With "adult keys need Ctrl", F10 without Ctrl is a child's key, and guarded.
    Window->SetAdultKeysNeedCtrl(true);
    Send(Qt::Key_F10, Qt::NoModifier, 30);
    EXPECT_FALSE(Window->isMinimized());
    EXPECT_EQ(Shown(), "two");
}

// A word goes on being spoken while the window takes keys: a new entry shown meanwhile does not
// cut it off (and is not spoken itself: the speech guard counts from the end of the word).
TEST_F(PlayWindowTest, KeysActWhileAWordIsSpokenAndTheWordIsLetFinish)
{
    AddWords(Words);
    ShowFirst();
    Speech->Lasting = true;
    Key(Qt::Key_Space);
    EXPECT_EQ(Speech->Spoken, QStringList { "two" });
    Clock.Advance(600);
    Key(Qt::Key_Space);
    EXPECT_EQ(Shown(), "three");
    EXPECT_EQ(Speech->Spoken, QStringList { "two" });
    EXPECT_EQ(Speech->Stopped, 0) << "the word was let finish";
    Speech->Finish();
    Clock.Advance(600);
    Key(Qt::Key_Space);
    EXPECT_EQ(Shown(), "four");
    EXPECT_EQ(Speech->Spoken, QStringList({ "two", "four" }));
}

// 10,000 keys at random gaps of 0 to 150 ms: exactly the keys after more than 100 ms of quiet
// act, and the window's memory does not grow.
long ResidentKilobytes()
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line)) {
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::stol(Line.substr(6));
    }
    return -1;
}

TEST_F(PlayWindowTest, HammeredKeyboardGivesExactlyTheGuardedActions)
{
    AddWords(Words);
    ShowFirst();
    QRandomGenerator Random(20261211);
    const QList<int> Keys { Qt::Key_A, Qt::Key_Space, Qt::Key_Right, Qt::Key_9, Qt::Key_Shift, Qt::Key_F3 };
    int Position = 0;
    int Expected = 0;
    long Before = 0;
    std::uint32_t Quiet = 1000; // since the last key event
    for (int I = 0; I < 10000; ++I) {
        if (I == 1000) {
            QCoreApplication::processEvents();
            Before = ResidentKilobytes();
        }
        const std::uint32_t Gap = Random.bounded(151);
        Clock.Advance(Gap);
        Quiet = I == 0 ? 1000 : Gap;
        Key(Keys[int(Random.bounded(qsizetype(Keys.size())))]);
        if (Quiet > 100) {
            ++Expected;
            Position = (Position + 1) % int(Words.size());
        }
        ASSERT_EQ(Shown(), Words[Position]) << "key " << I << " after " << Gap << " ms";
        Speech->Spoken.clear(); // the fake's record is not the window's memory
        Speech->SpokenVoices.clear();
    }
    QCoreApplication::processEvents();
    const long After = ResidentKilobytes();
    EXPECT_GT(Expected, 1000);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so the resident size grows by design;
    // its leak checker reports real leaks when the program ends.
    (void)Before;
    (void)After;
#else
    EXPECT_LT(After - Before, 1024) << "resident memory grew from " << Before << " kB to " << After << " kB";
#endif
}

// --- The key table -----------------------------------------------------------------------------

TEST_F(PlayWindowTest, EnterSpeaksEvenWithSpeechOff)
{
    AddWords(Words);
    ShowFirst();
    Key(Qt::Key_F8); // speech off
    Quiet();
    Key(Qt::Key_Space);
    EXPECT_EQ(Shown(), "two");
    EXPECT_TRUE(Speech->Spoken.isEmpty());
    Quiet();
    Key(Qt::Key_Return);
    EXPECT_EQ(Speech->Spoken, QStringList { "two" });
    EXPECT_EQ(Shown(), "two");
}

TEST_F(PlayWindowTest, ArrowsWalkBothWaysAroundTheList)
{
    AddWords({ "a1", "a2", "a3" });
    ShowFirst();
    const QList<std::pair<int, QString>> Steps { { Qt::Key_Left, "a3" }, { Qt::Key_Up, "a2" }, { Qt::Key_Right, "a3" },
        { Qt::Key_Down, "a1" }, { Qt::Key_Z, "a2" } };
    for (const auto& [QtKey, Word] : Steps) {
        Quiet();
        Key(QtKey);
        EXPECT_EQ(Shown(), Word) << QtKey;
    }
}

struct TMarkCase
{
    const char* Name;
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    QString Status; // empty: the key shows the next entry instead
};

class MarkTest : public PlayFixture, public ::testing::WithParamInterface<TMarkCase>
{ };

TEST_P(MarkTest, StoresTheStatusOrMovesOn)
{
    const TMarkCase& Case = GetParam();
    AddWords(Words);
    ShowFirst();
    Key(Qt::Key_Space); // on "two"
    Quiet();
    const int Spoken = int(Speech->Spoken.size());
    Press(Case.QtKey, Case.Modifiers);
    if (Case.Status.isEmpty()) {
        EXPECT_EQ(Shown(), "three");
        EXPECT_EQ(Status(), "");
    } else {
        // Marking changes only the stored status: same entry, nothing spoken.
        EXPECT_EQ(Shown(), "two");
        EXPECT_EQ(Data().CurrentWord(), "two");
        EXPECT_EQ(Status(), Case.Status);
        EXPECT_EQ(Speech->Spoken.size(), Spoken);
    }
    // Every mark also goes into the learning record, for the entry shown.
    const std::vector<TMark>& Marks = Data().Record().Marks();
    ASSERT_EQ(Marks.size(), Case.Status.isEmpty() ? 0u : 1u);
    if (!Marks.empty()) {
        EXPECT_EQ(TLearningRecord::CodeText(Marks[0].Code), Case.Status);
        EXPECT_EQ(Marks[0].RowID, Data().CurrentRowID());
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, MarkTest,
    ::testing::Values(TMarkCase { "F4", Qt::Key_F4, Qt::NoModifier, "AbleToReadWord" },
        TMarkCase { "CtrlF4", Qt::Key_F4, Qt::ControlModifier, "FailToReadWord" },
        TMarkCase { "F5", Qt::Key_F5, Qt::NoModifier, "AbleToReadPic" },
        TMarkCase { "CtrlF5", Qt::Key_F5, Qt::ControlModifier, "FailToReadPic" },
        TMarkCase { "Digit4", Qt::Key_4, Qt::NoModifier, "FailToReadWord" },
        TMarkCase { "Digit5", Qt::Key_5, Qt::NoModifier, "FailToReadPic" },
        TMarkCase { "ShiftedDigit4", Qt::Key_Dollar, Qt::ShiftModifier, "FailToReadWord" },
        TMarkCase { "Keypad4", Qt::Key_4, Qt::KeypadModifier, "" },
        TMarkCase { "Keypad5", Qt::Key_5, Qt::KeypadModifier, "" }),
    [](const ::testing::TestParamInfo<TMarkCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PlayWindowTest, TheLastMarkWins)
{
    AddWords(Words);
    ShowFirst();
    Key(Qt::Key_F4);
    Quiet();
    Key(Qt::Key_5);
    EXPECT_EQ(Status(), "FailToReadPic");
}

TEST_F(PlayWindowTest, SwitchKeysForTextPicturesSpeechAndAutoPlay)
{
    Add("pic", {}, true);
    Add("plain");
    ShowFirst();
    EXPECT_TRUE(Window->Picture()->isVisible());

    Key(Qt::Key_F6);
    EXPECT_TRUE(Window->Label()->isHidden());
    Quiet();
    Key(Qt::Key_F6);
    EXPECT_FALSE(Window->Label()->isHidden());

    Quiet();
    Key(Qt::Key_F7);
    EXPECT_FALSE(Window->ShowPictures());
    EXPECT_FALSE(Window->Picture()->isVisible());
    Quiet();
    Key(Qt::Key_F7);
    EXPECT_TRUE(Window->Picture()->isVisible());

    Quiet();
    Key(Qt::Key_F9);
    EXPECT_TRUE(Window->AutoPlay());
    EXPECT_TRUE(Window->AutoPlayTimer()->isActive());
    EXPECT_EQ(Window->AutoPlayTimer()->interval(), 2000);
    Window->Timer1Timer();
    EXPECT_EQ(Shown(), "plain");
    EXPECT_FALSE(Window->Picture()->isVisible());
    Quiet();
    Key(Qt::Key_F9);
    EXPECT_FALSE(Window->AutoPlayTimer()->isActive());

    // An interval of 0 never ticks, so automatic play then shows nothing.
    Window->SetAutoRunInterval(0);
    Quiet();
    Key(Qt::Key_F9);
    EXPECT_TRUE(Window->AutoPlay());
    EXPECT_FALSE(Window->AutoPlayTimer()->isActive());
}

TEST_F(PlayWindowTest, EmptyViewAnswersOnlyTheWindowKeys)
{
    ASSERT_TRUE(Window->Word().IsGridEmpty());
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Window->BackColor(), 0xFF00000Fu);
    const QColor ButtonFace = QApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(Window->palette().color(QPalette::Window), ButtonFace);

    for (int QtKey : { Qt::Key_F9, Qt::Key_F7, Qt::Key_F8, Qt::Key_Return, Qt::Key_F4, Qt::Key_A }) {
        Quiet();
        Key(QtKey);
    }
    EXPECT_FALSE(Window->AutoPlayTimer()->isActive());
    EXPECT_FALSE(Window->AutoPlay());
    EXPECT_TRUE(Window->ShowPictures());
    EXPECT_TRUE(Window->Speaking());
    EXPECT_TRUE(Speech->Spoken.isEmpty());

    Quiet();
    Key(Qt::Key_F11);
    EXPECT_TRUE(Window->TextMayLeave());
    Quiet();
    Key(Qt::Key_F10);
    EXPECT_TRUE(Window->isMinimized());
    Window->showNormal();

    // The timer and the mouse buttons move nowhere and show the empty label.
    Window->Timer1Timer();
    ClickLabel(Qt::LeftButton);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Window->BackColor(), 0xFF00000Fu);
    EXPECT_TRUE(Speech->Spoken.isEmpty());
}

TEST_F(PlayWindowTest, HelpKeyShowsTheHelpWindowModally)
{
    AddWords(Words);
    ShowFirst();
    QString Title;
    QStringList Lines;
    bool ReadOnly = false;
    QSize Size;
    int Result = -1;
    QTimer::singleShot(0, [&] {
        auto* Help = qobject_cast<TFrmHelp*>(QApplication::activeModalWidget());
        ASSERT_NE(Help, nullptr);
        Title = Help->windowTitle();
        auto* Memo = Help->findChild<QPlainTextEdit*>("cxMemo1");
        Lines = Memo->toPlainText().split('\n');
        ReadOnly = Memo->isReadOnly();
        Size = Help->size();
        QObject::connect(Help, &QDialog::finished, [&](int Code) { Result = Code; });
        QTest::keyClick(Help, Qt::Key_Return); // OK is the default button
    });
    Key(Qt::Key_F1);
    EXPECT_EQ(Title, "How to use Tumbalo");
    EXPECT_EQ(Lines, TFrmHelp::HelpLines());
    EXPECT_GT(Lines.size(), 15) << "the adult's fifteen lines, then the other keys";
    EXPECT_TRUE(ReadOnly);
    // The designed size, grown where the text needs more (LanguageTest).
    EXPECT_GE(Size.width(), 593);
    EXPECT_GE(Size.height(), 294);
    EXPECT_EQ(Result, QDialog::Accepted);
    EXPECT_EQ(Shown(), "one"); // F1 is not a word key
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// --- Painting ----------------------------------------------------------------------------------

TEST_F(PlayWindowTest, NewEntryIsOnScreenBeforeItIsSpoken)
{
    AddWords(Words);
    ShowFirst();
    QStringList Painted;
    struct TPaintSpy : QObject
    {
        QStringList* Texts;
        QLabel* Label;
        bool eventFilter(QObject*, QEvent* Event) override
        {
            if (Event->type() == QEvent::Paint)
                Texts->append(Label->text());
            return false;
        }
    } Spy;
    Spy.Texts = &Painted;
    Spy.Label = Window->Label();
    Window->Label()->installEventFilter(&Spy);
    QString PaintedWhenSpoken;
    Speech->OnSpeak = [&](const QString&) { PaintedWhenSpoken = Painted.isEmpty() ? QString() : Painted.last(); };
    Key(Qt::Key_Space);
    EXPECT_EQ(Speech->Spoken, QStringList { "two" });
    EXPECT_EQ(PaintedWhenSpoken, "two");
}

TEST_F(PlayWindowTest, BackgroundTakesTheEntryColourOrTheButtonFace)
{
    Add("blue", 0x00FF0000);
    Add("none");
    Add("system text", int(0xFF000008u));
    ShowFirst();
    EXPECT_EQ(Window->palette().color(QPalette::Window), QColor(0, 0, 255));
    Key(Qt::Key_Space);
    EXPECT_EQ(Window->BackColor(), 0xFF00000Fu);
    EXPECT_EQ(Window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    Quiet();
    Key(Qt::Key_Space);
    EXPECT_EQ(Window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Text));
}

TEST_F(PlayWindowTest, PictureFillsTheWindowAndTheNextOneIsDecodedAhead)
{
    Add("first", {}, true);
    Add("second", {}, true);
    Add("third");
    ShowFirst();
    EXPECT_EQ(Window->Picture()->geometry(), Window->rect());
    EXPECT_TRUE(Window->Picture()->isVisible());
    // 64 x 48 scaled to fit 640 x 480.
    EXPECT_EQ(Window->Picture()->ScaledPicture().size(), QSize(640, 480));

    const QString Second = Data().PhotoFileNameOf(Window->WordView()->RowIDAt(1));
    QImage Original;
    QImage Scaled;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window->PictureCache()->Find(Second, Window->Picture()->size(), Original, Scaled); }, 5000));
    EXPECT_EQ(Scaled.size(), QSize(640, 480));

    Key(Qt::Key_Space);
    EXPECT_TRUE(Window->Picture()->isVisible());
    Quiet();
    Key(Qt::Key_Space);
    EXPECT_FALSE(Window->Picture()->isVisible());

    Window->resize(320, 400);
    EXPECT_EQ(Window->Picture()->geometry(), Window->rect());
}

// --- Pictures through many keys -----------------------------------------------------------------

// Whether two colours differ by at most 12 in each channel (JPEG moves flat colours a little).
bool Near(QColor A, QColor B)
{
    return std::abs(A.red() - B.red()) <= 12 && std::abs(A.green() - B.green()) <= 12
        && std::abs(A.blue() - B.blue()) <= 12;
}

std::string Name(QColor Colour)
{
    return Colour.name().toStdString();
}

struct TPicturedEntry
{
    QString Word;
    QColor Back;
    QColor Picture;
};

class PicturedPlayTest : public PlayFixture
{
protected:
    // Entries whose pictures are squares of one colour each (JPEG, as a camera writes them,
    // every third one turned by its EXIF orientation), on a background of their own.
    void AddPictured(const std::vector<TPicturedEntry>& Entries)
    {
        int Index = 0;
        for (const TPicturedEntry& Entry : Entries) {
            const QColor& B = Entry.Back;
            Add(Entry.Word, qint32(B.red() | B.green() << 8 | B.blue() << 16));
            QImage Image(60, 60, QImage::Format_RGB32);
            Image.fill(Entry.Picture);
            QByteArray Bytes;
            QBuffer Buffer(&Bytes);
            Buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(Image.save(&Buffer, "JPG", 95));
            if (Index++ % 3 == 2)
                Bytes.insert(2, QByteArray(TurnedExif, sizeof(TurnedExif) - 1));
            QFile File(Data().PhotoFileName());
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write(Bytes);
            File.close();
            Data().NoteMediaFile(Data().CurrentRowID(), true);
        }
    }

    // The window as it paints itself: the picture in the middle in its own colour, the margins
    // left and right in the entry's.
    void ExpectShows(const TPicturedEntry& Entry, const std::string& When)
    {
        ASSERT_EQ(Shown(), Entry.Word) << When;
        ASSERT_TRUE(Window->Picture()->isVisible()) << When;
        EXPECT_EQ(Window->Picture()->ScaledPicture().size(), QSize(480, 480)) << When;
        const QImage Frame = Window->grab().toImage();
        const QColor Middle = Frame.pixelColor(Frame.width() / 2, Frame.height() / 2);
        const QColor Left = Frame.pixelColor(10, Frame.height() / 2);
        const QColor Right = Frame.pixelColor(Frame.width() - 10, Frame.height() / 2);
        EXPECT_TRUE(Near(Middle, Entry.Picture))
            << When << ": picture " << Name(Middle) << " for " << Name(Entry.Picture);
        EXPECT_TRUE(Near(Left, Entry.Back)) << When << ": left margin " << Name(Left) << " for " << Name(Entry.Back);
        EXPECT_TRUE(Near(Right, Entry.Back)) << When << ": right margin " << Name(Right) << " for " << Name(Entry.Back);
    }

    // APP1 "Exif" with one entry: Orientation = 6, shown turned a quarter clockwise.
    static constexpr char TurnedExif[] = "\xFF\xE1\x00\x22"
                                         "Exif\x00\x00"
                                         "MM\x00\x2A\x00\x00\x00\x08"
                                         "\x00\x01"
                                         "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                                         "\x00\x00\x00\x00";

    const std::vector<TPicturedEntry> Entries {
        { "red", QColor(0, 0, 255), QColor(220, 30, 30) },
        { "green", QColor(255, 255, 0), QColor(30, 200, 40) },
        { "blue", QColor(255, 0, 255), QColor(30, 40, 220) },
        { "grey", QColor(0, 128, 0), QColor(128, 128, 128) },
        { "white", QColor(0, 0, 0), QColor(250, 250, 250) },
        { "black", QColor(255, 255, 255), QColor(5, 5, 5) },
    };
};

// Keys at the pace of a child (the next picture ready) and in runs faster than decoding
// (pictures still on their way when the next key comes, arriving later): every key shows its
// own entry's picture and colours, never the picture of an entry shown before.
TEST_F(PicturedPlayTest, EveryKeyShowsItsOwnEntrysPictureAndColours)
{
    AddPictured(Entries);
    ShowFirst();
    ExpectShows(Entries[0], "first");
    std::size_t At = 0;
    for (int Key = 1; Key <= 40; ++Key) {
        const bool Fast = Key % 10 >= 5; // five keys in a run, then five at ease
        if (!Fast) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->PictureCache()->IsBusy(); }, 5000));
            QCoreApplication::processEvents();
        }
        Clock.Advance(150); // past the key guard, but no time for decoding
        this->Key(Qt::Key_Space);
        At = (At + 1) % Entries.size();
        ExpectShows(Entries[At], "key " + std::to_string(Key) + (Fast ? " in a run" : ""));
    }
    // The pictures decoded for the run arrive now; the window stays as it is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->PictureCache()->IsBusy(); }, 5000));
    QCoreApplication::processEvents();
    ExpectShows(Entries[At], "after the run");
    // Backwards as well.
    Clock.Advance(150);
    Key(Qt::Key_Left);
    ExpectShows(Entries[(At + Entries.size() - 1) % Entries.size()], "back");
}

// A picture that lets the background through (a PNG with a transparent half) shows the
// entry's colour below it, not what the window showed before.
TEST_F(PicturedPlayTest, TransparentPartsShowTheEntrysColour)
{
    AddPictured({ Entries[0] });
    Add("clear", qint32(0x0000FF00)); // green
    QImage Half(60, 60, QImage::Format_ARGB32);
    Half.fill(QColor(30, 40, 220));
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 30; ++X)
            Half.setPixelColor(X, Y, Qt::transparent);
    ASSERT_TRUE(Half.save(Data().PhotoFileName(), "PNG"));
    Data().NoteMediaFile(Data().CurrentRowID(), true);
    ShowFirst();
    ExpectShows(Entries[0], "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->PictureCache()->IsBusy(); }, 5000));
    QCoreApplication::processEvents();
    Key(Qt::Key_Space);
    ASSERT_EQ(Shown(), "clear");
    const QImage Frame = Window->grab().toImage();
    const QColor Below = Frame.pixelColor(Frame.width() / 2 - 120, Frame.height() / 2);
    const QColor Opaque = Frame.pixelColor(Frame.width() / 2 + 120, Frame.height() / 2);
    EXPECT_TRUE(Near(Below, QColor(0, 255, 0))) << Name(Below);
    EXPECT_TRUE(Near(Opaque, QColor(30, 40, 220))) << Name(Opaque);
}

// --- Mouse -------------------------------------------------------------------------------------

void MoveMouse(QWidget* Target, QPoint Point)
{
    QMouseEvent Move(QEvent::MouseMove, QPointF(Point), Target->mapToGlobal(QPointF(Point)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(Target, &Move);
}

struct TPlaceCase
{
    const char* Name;
    QSize LabelSize;
    QPoint Pointer;
    bool TextMayLeave;
    QPoint Expected;
};

class PlaceLabelTest : public PlayFixture, public ::testing::WithParamInterface<TPlaceCase>
{ };

TEST_P(PlaceLabelTest, CentresTheLabelOnThePointerWithinTheWindow)
{
    const TPlaceCase& Case = GetParam();
    // The window's own area bounds the label, not its frame: a word fitted to the window's
    // width would have its end hidden under the frame.
    Window->resize(640, 480);
    if (Case.TextMayLeave)
        Key(Qt::Key_F11);
    Window->Label()->resize(Case.LabelSize);
    MoveMouse(Window.get(), Case.Pointer);
    EXPECT_EQ(Window->Label()->pos(), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceLabelTest,
    ::testing::Values(TPlaceCase { "TopLeftCorner", { 200, 100 }, { 0, 0 }, false, { 0, 0 } },
        TPlaceCase { "TopLeftCornerMayLeave", { 200, 100 }, { 0, 0 }, true, { -100, -50 } },
        TPlaceCase { "Middle", { 200, 100 }, { 320, 240 }, false, { 220, 190 } },
        TPlaceCase { "BottomRight", { 200, 100 }, { 639, 479 }, false, { 440, 380 } },
        TPlaceCase { "BottomRightMayLeave", { 200, 100 }, { 639, 479 }, true, { 539, 429 } },
        TPlaceCase { "OddSize", { 201, 101 }, { 101, 51 }, false, { 1, 1 } },
        TPlaceCase { "WiderThanWindow", { 800, 100 }, { 320, 240 }, false, { -160, 190 } }),
    [](const ::testing::TestParamInfo<TPlaceCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PlayWindowTest, PointerOverLabelAndPictureCountsInWindowCoordinates)
{
    Add("pic", {}, true);
    ShowFirst();
    QLabel* Label = Window->Label();
    Label->resize(200, 100);
    Label->move(100, 100);
    MoveMouse(Label, { 150, 70 }); // (250, 170) in the window
    EXPECT_EQ(Label->pos(), QPoint(150, 120));
    MoveMouse(Window->Picture(), { 400, 300 });
    EXPECT_EQ(Label->pos(), QPoint(300, 250));
}

TEST_F(PlayWindowTest, F11MovesTheLabelCentreToItsFormerCorner)
{
    QLabel* Label = Window->Label();
    Label->resize(200, 100);
    Label->move(100, 80);
    Key(Qt::Key_F11); // may leave: centre to (100, 80)
    EXPECT_EQ(Label->pos(), QPoint(0, 30));
    Quiet();
    Key(Qt::Key_F11); // kept inside: centre to (0, 30), then clamped
    EXPECT_EQ(Label->pos(), QPoint(0, 0));
}

TEST_F(PlayWindowTest, MouseButtonsOnTheLabel)
{
    AddWords(Words);
    ShowFirst();
    ClickLabel(Qt::LeftButton);
    EXPECT_EQ(Shown(), "two");
    Quiet();
    ClickLabel(Qt::MiddleButton);
    EXPECT_EQ(Shown(), "three");
    // Clicks elsewhere do nothing.
    QTest::mouseClick(Window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(630, 470));
    EXPECT_EQ(Shown(), "three");
}

TEST_F(PlayWindowTest, RightClickCyclesTheEighteenColours)
{
    AddWords(Words);
    ShowFirst();
    Key(Qt::Key_F8); // speech off
    Quiet();
    const auto TextColor = [&] { return Window->Label()->palette().color(QPalette::WindowText); };
    EXPECT_EQ(TextColor(), QColor(255, 0, 0)); // the design colour
    ClickLabel(Qt::RightButton);
    EXPECT_EQ(Window->ColorIndex(), 1);
    EXPECT_EQ(TextColor(), QColor(128, 0, 0)); // maroon
    EXPECT_TRUE(Speech->Spoken.isEmpty());
    EXPECT_EQ(Shown(), "one");
    for (int I = 0; I < 17; ++I)
        ClickLabel(Qt::RightButton);
    EXPECT_EQ(Window->ColorIndex(), 0);
    EXPECT_EQ(TextColor(), QColor(0, 0, 0));

    // With speech on, a colour change speaks the entry (past the speech guard).
    Quiet();
    Key(Qt::Key_F8);
    Quiet();
    ClickLabel(Qt::RightButton);
    EXPECT_EQ(Speech->Spoken, QStringList { "one" });
    // The colour stays with the label, not with the entry.
    Quiet();
    Key(Qt::Key_Space);
    EXPECT_EQ(TextColor(), QColor(128, 0, 0));
}

struct TWheelCase
{
    const char* Name;
    int Size;
    int Delta;
    int Expected;
};

class WheelTest : public PlayFixture, public ::testing::WithParamInterface<TWheelCase>
{ };

TEST_P(WheelTest, ChangesTheFontSizeWithinBounds)
{
    const TWheelCase& Case = GetParam();
    Window->SetLabelFontSize(Case.Size);
    const QPointF At(100, 100);
    QWheelEvent Wheel(At, Window->mapToGlobal(At), QPoint(), QPoint(0, Case.Delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(Window.get(), &Wheel);
    EXPECT_EQ(Window->LabelFontSize(), Case.Expected);
    EXPECT_EQ(Window->Label()->size(), Window->Label()->sizeHint());
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelTest,
    ::testing::Values(TWheelCase { "UpToTheTop", 495, 120, 500 }, TWheelCase { "DownToTheBottom", 15, -120, 8 },
        TWheelCase { "SmallDeltaDoesNothing", 40, 5, 40 }, TWheelCase { "TruncatesTowardZero", 40, -119, 29 },
        TWheelCase { "OneNotchUp", 40, 120, 52 }),
    [](const ::testing::TestParamInfo<TWheelCase>& Info) { return std::string(Info.param.Name); });

// --- Full screen -------------------------------------------------------------------------------

TEST_F(PlayWindowTest, F12LeavesFullScreenForTheStoredOrDefaultSize)
{
    Window->SetFullShow(true);
    EXPECT_TRUE(Window->FullShow());
    EXPECT_TRUE(Window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(Window->geometry(), Window->screen()->geometry());

    Key(Qt::Key_F12);
    EXPECT_FALSE(Window->FullShow());
    EXPECT_FALSE(Window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(Window->isFullScreen());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->size(), QSize(300, 200));

    // The list's stored size is read anew at each switch; a value that is no number gives
    // the default for that side.
    TIniFileForEXE::WriteString("MainFormWidth", "520");
    TIniFileForEXE::WriteString("MainFormHeight", "big");
    Quiet();
    Key(Qt::Key_F12);
    EXPECT_TRUE(Window->FullShow());
    Quiet();
    Key(Qt::Key_F12);
    EXPECT_EQ(Window->size(), QSize(520, 200));
}

// --- Lock, start file, closing, other copies ---------------------------------------------------

TEST_F(PlayWindowTest, KeyboardLockHoldsForTheWindowsLifetime)
{
    EXPECT_EQ(LockCalls, QStringList { "BeginHook" });
    EXPECT_EQ(Lock.Window, Window.get());
    const QString WorkDir = Data().DataDir();
    ASSERT_TRUE(QFileInfo(WorkDir).isDir());
    Window.reset();
    EXPECT_EQ(LockCalls, (QStringList { "BeginHook", "EndHook" }));
    EXPECT_FALSE(QFileInfo::exists(WorkDir));
}

TEST_F(PlayWindowTest, StartFileIsOpenedAndAnswersCopyDataQueries)
{
    AddWords({ "x", "y" });
    const QString Name = Home.Path() + "Words.tlo";
    ASSERT_TRUE(Data().SaveToFile(Name));
    Window.reset();
    MakeWindow();
    Window->LoadStartFile(Name);
    EXPECT_EQ(Shown(), "y"); // the entry current when the list was saved
    EXPECT_EQ(Data().FileName(), Name);

    using namespace InstanceChannel;
    const std::uint32_t Handle = OwnHandle();
    EXPECT_EQ(Window->WMCopyData(MakeCopyData(1, Name)), Handle);
    EXPECT_EQ(Window->WMCopyData(MakeCopyData(0, Home.Path() + "WORDS.TLO")), Handle);
    EXPECT_EQ(Window->WMCopyData(MakeCopyData(1, Home.Path() + "Other.tlo")), 0u);
    EXPECT_EQ(Window->WMCopyData(MakeCopyData(1, "")), 0u);
    // Only ASCII letters are compared without regard to case.
    const QString Accented = Home.Path() + QString::fromUtf8("Ä.tlo");
    Data().SetModified(false);
    Data().OpenFile(Accented);
    EXPECT_EQ(Window->WMCopyData(MakeCopyData(1, Accented)), Handle);
    EXPECT_EQ(Window->WMCopyData(MakeCopyData(1, Home.Path() + QString::fromUtf8("ä.tlo"))), 0u);
}

TEST_F(PlayWindowTest, NoArgumentStartsAnUntitledList)
{
    Window->LoadStartFile("");
    EXPECT_EQ(Data().FileName(), Home.Path() + "Untitle1.tlo");
    EXPECT_TRUE(Data().IsUntitled());
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(PlayWindowTest, ClosingWritesTheListBack)
{
    const QString Name = Home.Path() + "Marks.tlo";
    Window->LoadStartFile(Name);
    AddWords(Words);
    ShowFirst();
    Key(Qt::Key_F4);
    Data().SetModified(false); // written back on closing even without changes
    Quiet();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Window->isVisible());
    ASSERT_TRUE(QFileInfo(Name).isFile());

    Window.reset();
    MakeWindow();
    Window->LoadStartFile(Name);
    EXPECT_EQ(Shown(), "one");
    EXPECT_EQ(Status(), "AbleToReadWord");
}

TEST_F(PlayWindowTest, UntitledListAsksForANameAndClosesWhenCancelled)
{
    Window->LoadStartFile("");
    AddWords(Words);
    EXPECT_TRUE(Window->close()); // the name dialog answers nothing
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_EQ(Dialogs.Calls[0].Kind, "save");
}

} // namespace
