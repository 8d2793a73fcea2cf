// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the play window and the end of a session, offscreen on fakes: a start file that
// cannot be read, a save on closing that fails, and the save at the end of a session, which
// must never wait for an answer. A list whose folder is a regular file cannot be written
// (permission bits would not stop the tests, which run as root).

#include "FileFixtures.h"
#include "PlayFixture.h"
#include "uDataTable.h"
#include "uFrmEditor.h"
#include "uPictureBox.h"
#include "uWordView.h"
#include "uWorkFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <deque>

namespace {

using Answer = MessageBoxes::Answer;
using Kind = FakeMessageBoxes::Kind;
using fixtures::ReadFile;
using fixtures::WriteFile;

const QStringList Words { "one", "two", "three" };

class PlayClosingTest : public PlayFixture
{
protected:
    // The entries of the word list in the file Name as "word:status", read by a collection of
    // their own; empty when the file holds no list.
    static QStringList EntriesIn(const QString& Name)
    {
        TWordData List(CreateWorkDir());
        List.OpenFile(Name, TWordData::TListAccess::Read);
        QStringList Result;
        TDataTable& Table = List.DataSet();
        for (Table.First(); !Table.Eof(); Table.Next())
            Result << Table.FieldByName("Word").AsString() + ':' + Table.FieldByName("Status").AsString();
        return Result;
    }

    // A path in a folder that cannot be made: a regular file stands where the folder would be.
    QString Unwritable(const QString& Name)
    {
        const QString Blocker = Home.Path() + "NotAFolder";
        if (!QFileInfo::exists(Blocker))
            WriteFile(Blocker, "a file, not a folder");
        return Blocker + '/' + Name;
    }

    // A list of Words opened from Name, the first entry marked as failed by the digit 4.
    void MarkedListAt(const QString& Name)
    {
        Window->LoadStartFile(Name);
        AddWords(Words);
        ShowFirst();
        Key(Qt::Key_4);
        Quiet();
    }

    static QStringList MarkedEntries() { return { "one:FailToReadWord", "two:", "three:" }; }
};

// --- The start file ----------------------------------------------------------------------------

TEST_F(PlayClosingTest, UnreadableStartFileGoesOnWithANewUntitledList)
{
    const QString Name = Home.Path() + "Broken.tlo";
    WriteFile(Name, "this is no archive");
    Window->LoadStartFile(Name);
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_EQ(Boxes.Boxes[0].Type, Kind::Error);
    // In plain words: this list could not be opened, and nothing was changed.
    EXPECT_EQ(Boxes.Boxes[1].Type, Kind::Information);
    EXPECT_TRUE(Boxes.Boxes[1].Text.contains(Name)) << Boxes.Boxes[1].Text.toStdString();
    EXPECT_EQ(Data().FileName(), Home.Path() + "Untitle1.tlo");
    EXPECT_TRUE(Data().IsUntitled());
    EXPECT_EQ(Shown(), "");

    // What the adult adds can be saved, Esc closes, and the unreadable file stays as it was.
    AddWords(Words);
    Dialogs.SaveAnswers = { Home.Path() + "Saved.tlo" };
    Quiet();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Window->isVisible());
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_EQ(Dialogs.Calls[0].ProposedName, Home.Path() + "Untitle1.tlo");
    EXPECT_EQ(EntriesIn(Home.Path() + "Saved.tlo"), (QStringList { "one:", "two:", "three:" }));
    EXPECT_EQ(ReadFile(Name), "this is no archive");
    EXPECT_EQ(Boxes.Boxes.size(), 2);
}

// A start file that cannot be read but whose backup opens: a copy of the backup is offered and
// played; the list and its backup stay as they were.
TEST_F(PlayClosingTest, UnreadableStartFileOffersACopyOfItsBackup)
{
    const QString Backup = Home.Path() + "Words.~lo";
    Window->LoadStartFile(Home.Path() + "Good.tlo");
    AddWords(Words);
    ASSERT_TRUE(Data().SaveIfModified(false));
    ASSERT_TRUE(QFile::copy(Home.Path() + "Good.tlo", Backup));
    const QString Name = Home.Path() + "Words.tlo";
    WriteFile(Name, "");

    Boxes.Boxes.clear();
    Boxes.Answers = { Answer::Yes };
    Window->LoadStartFile(Name);
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_EQ(Boxes.Boxes[0].Type, Kind::Error);
    EXPECT_EQ(Boxes.Boxes[1].Type, Kind::Confirm);
    EXPECT_TRUE(Boxes.Boxes[1].Text.contains(Backup)) << Boxes.Boxes[1].Text.toStdString();
    EXPECT_NE(Data().FileName(), Name);
    EXPECT_EQ(QFileInfo(Data().FileName()).absolutePath(), QFileInfo(Name).absolutePath());
    EXPECT_TRUE(Words.contains(Shown())) << Shown().toStdString();
    EXPECT_EQ(ReadFile(Name), "");
    EXPECT_EQ(ReadFile(Backup), ReadFile(Home.Path() + "Good.tlo"));
}

// --- A save on closing that fails --------------------------------------------------------------

struct TFailedSaveCase
{
    const char* Name;
    std::deque<Answer> Answers; // to the questions, in order
    QStringList SaveNames; // answers of the name dialog: "" cancels, "/..." cannot be written
    bool Closes;
    const char* SavedAs; // the file that then holds the list, or nullptr
    int Questions; // how often the list's failure is offered a way out
};

void PrintTo(const TFailedSaveCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class FailedSaveTest : public PlayClosingTest, public ::testing::WithParamInterface<TFailedSaveCase>
{ };

TEST_P(FailedSaveTest, TheAdultSavesElsewhereOrClosesOnPurpose)
{
    const TFailedSaveCase& Case = GetParam();
    MarkedListAt(Unwritable("List.tlo"));
    Boxes.Answers = Case.Answers;
    for (const QString& SaveName : Case.SaveNames) {
        if (SaveName.isEmpty())
            Dialogs.SaveAnswers.push_back({});
        else if (SaveName.startsWith('/'))
            Dialogs.SaveAnswers.push_back(Unwritable(SaveName.mid(1)));
        else
            Dialogs.SaveAnswers.push_back(Home.Path() + SaveName);
    }

    // The window goes before the list is written back; after that failed it is back behind
    // every question, and shows the notice while the list is written under another name.
    QLabel* Notice = Window->findChild<QLabel*>("lblEmpty");
    QStringList SeenAtSaves;
    Data().BeforeSaveNotifier().FindOrAdd("test").SetCallback(
        [&](TWordData*) {
            SeenAtSaves << (!Window->isVisible() ? "hidden" : Notice->isVisible() ? Notice->text() : "shown");
        },
        this);
    int HiddenAtQuestions = 0;
    Boxes.WhileShown = [&] { HiddenAtQuestions += Window->isVisible() ? 0 : 1; };

    Key(Qt::Key_Escape);
    EXPECT_EQ(Window->isVisible(), !Case.Closes);
    EXPECT_EQ(HiddenAtQuestions, 0);
    ASSERT_FALSE(SeenAtSaves.isEmpty());
    EXPECT_EQ(SeenAtSaves[0], "hidden");
    for (qsizetype I = 1; I < SeenAtSaves.size(); ++I)
        EXPECT_EQ(SeenAtSaves[I], QString::fromUtf8("正在保存词表，请稍候……")) << I;
    EXPECT_TRUE(Boxes.Answers.empty());
    EXPECT_TRUE(Dialogs.SaveAnswers.empty());

    // Each failure is one question that says why and offers another name; no bare error box.
    int Questions = 0;
    for (const FakeMessageBoxes::Shown& Box : Boxes.Boxes) {
        EXPECT_EQ(Box.Type, Kind::Confirm) << Box.Text.toStdString();
        if (Box.Caption == QString::fromUtf8("错误")) {
            ++Questions;
            EXPECT_TRUE(Box.Text.contains("NotAFolder")) << Box.Text.toStdString();
            EXPECT_TRUE(Box.Text.endsWith(QString::fromUtf8("要换一个文件名保存吗?")));
        } else {
            EXPECT_EQ(Box.Text, QString::fromUtf8("不保存就退出吗? 没有保存的修改将会丢失!"));
        }
    }
    EXPECT_EQ(Questions, Case.Questions);
    if (Case.SavedAs) {
        EXPECT_EQ(EntriesIn(Home.Path() + Case.SavedAs), MarkedEntries());
    }
    if (!Case.Closes) {
        EXPECT_TRUE(Data().Modified()); // the work is still there to be saved
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaveTest,
    ::testing::Values(
        TFailedSaveCase { "SavedElsewhere", { Answer::Yes }, { "Elsewhere.tlo" }, true, "Elsewhere.tlo", 1 },
        TFailedSaveCase { "NameDialogCancelled", { Answer::Yes }, { "" }, false, nullptr, 1 },
        TFailedSaveCase { "ElsewhereFailsToo", { Answer::Yes, Answer::Yes }, { "/Other.tlo", "Elsewhere.tlo" }, true,
            "Elsewhere.tlo", 2 },
        TFailedSaveCase { "ClosedWithoutSaving", { Answer::No, Answer::Yes }, {}, true, nullptr, 1 },
        TFailedSaveCase { "CloseWithoutSavingDeclined", { Answer::No, Answer::No }, {}, false, nullptr, 1 },
        TFailedSaveCase { "Cancelled", { Answer::Cancel }, {}, false, nullptr, 1 }),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Esc takes the window from the screen at once: the list is written back behind it, and the
// window (and with it the program) has closed once the list is written.
TEST_F(PlayClosingTest, TheWindowGoesBeforeTheListIsWrittenOnClosing)
{
    MarkedListAt(Home.Path() + "List.tlo");
    QList<bool> VisibleWhileSaving;
    Data().BeforeSaveNotifier().FindOrAdd("test").SetCallback(
        [&](TWordData*) { VisibleWhileSaving << Window->isVisible(); }, this);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(VisibleWhileSaving, QList<bool> { false });
    EXPECT_EQ(EntriesIn(Home.Path() + "List.tlo"), MarkedEntries());
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(PlayClosingTest, WindowKeptOpenAfterAFailedSaveClosesLater)
{
    MarkedListAt(Unwritable("List.tlo"));
    Key(Qt::Key_F12);
    Quiet();
    ASSERT_TRUE(Window->FullShow());
    const QString Before = Shown();
    Boxes.Answers = { Answer::Cancel };
    Key(Qt::Key_Escape);
    ASSERT_TRUE(Window->isVisible());
    // Back as it was: full screen, the same entry.
    EXPECT_EQ(Window->geometry(), Window->screen()->geometry());
    EXPECT_EQ(Shown(), Before);
    // The list is shown again, not the notice of the save.
    EXPECT_FALSE(Window->findChild<QLabel*>("lblEmpty")->isVisible());
    Boxes.Answers = { Answer::No, Answer::Yes };
    Quiet();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Window->isVisible());
}

// --- The end of a session ----------------------------------------------------------------------

TEST_F(PlayClosingTest, SessionEndSavesAnUntitledListUnderItsNameWithoutAsking)
{
    MarkedListAt("");
    Window->EndSession();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Dialogs.Calls.isEmpty());
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_EQ(EntriesIn(Home.Path() + "Untitle1.tlo"), MarkedEntries());
}

TEST_F(PlayClosingTest, AnotherCopysListUnderTheSameUntitledNameIsLeftAlone)
{
    // Two copies started untitled both got "Untitle1.tlo"; the other one saved first.
    const QByteArray Other = "the other copy's list";
    for (const bool SessionEnds : { false, true }) {
        SCOPED_TRACE(SessionEnds ? "session end" : "Esc");
        MakeWindow();
        QFile::remove(Home.Path() + "Untitle1.tlo");
        QFile::remove(Home.Path() + "Untitle2.tlo");
        MarkedListAt("");
        ASSERT_EQ(Data().FileName(), Home.Path() + "Untitle1.tlo");
        WriteFile(Home.Path() + "Untitle1.tlo", Other);
        Dialogs.Calls.clear();
        Dialogs.SaveAnswers = { Home.Path() + "Untitle2.tlo" };
        if (SessionEnds)
            Window->EndSession();
        else
            Key(Qt::Key_Escape);
        EXPECT_FALSE(Window->isVisible());
        EXPECT_EQ(ReadFile(Home.Path() + "Untitle1.tlo"), Other);
        EXPECT_EQ(EntriesIn(Home.Path() + "Untitle2.tlo"), MarkedEntries());
        // Esc asks for a name, as for any untitled list, offering a free one.
        ASSERT_EQ(Dialogs.Calls.size(), SessionEnds ? 0 : 1);
        if (!SessionEnds) {
            EXPECT_EQ(Dialogs.Calls[0].ProposedName, Home.Path() + "Untitle2.tlo");
        }
    }
}

TEST_F(PlayClosingTest, SessionEndPutsAListThatCannotBeWrittenBesideTheProgram)
{
    MarkedListAt(Unwritable("List.tlo"));
    Window->EndSession();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Dialogs.Calls.isEmpty());
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_EQ(EntriesIn(Home.Path() + "Untitle1.tlo"), MarkedEntries());
}

TEST_F(PlayClosingTest, SessionEndClosesTheEditorFirst)
{
    const QString Name = Home.Path() + "List.tlo";
    MarkedListAt(Name);
    QTimer::singleShot(0, Window.get(), [this] { Window->EndSession(); });
    Window->ShowEditor(); // returns once the session's end has closed the editor
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Window->isVisible(); }, 5000));
    EXPECT_EQ(EntriesIn(Name), MarkedEntries());
}

TEST_F(PlayClosingTest, QuitWritesTheListBackOnlyWhenClosingHasNot)
{
    const QString Closed = Home.Path() + "Closed.tlo";
    MarkedListAt(Closed);
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Window->isVisible());
    QFile::remove(Closed);
    Window->WriteBackOnQuit();
    EXPECT_FALSE(QFileInfo::exists(Closed));

    Window.reset();
    MakeWindow();
    Boxes.Boxes.clear();
    MarkedListAt("");
    Window->WriteBackOnQuit();
    EXPECT_TRUE(Dialogs.Calls.isEmpty());
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_EQ(EntriesIn(Home.Path() + "Untitle1.tlo"), MarkedEntries());
}

} // namespace

// A list of pictures opens with its pictures still packed (they come out behind it): the child
// plays at once and on while they come out, each entry shows its own picture, and closing writes
// every picture back whole.
TEST_F(PlayClosingTest, PicturesStillPackedArePlayedAndWrittenBackWhole)
{
    constexpr int Count = 40;
    // Entry I's picture is flat red 6 * I: a JPEG keeps a flat colour within a step or two.
    const auto Colour = [](int I) { return QColor(6 * I, 90, 160); };
    const auto CloseTo = [](const QColor& A, const QColor& B) {
        return std::abs(A.red() - B.red()) <= 2 && std::abs(A.green() - B.green()) <= 2
            && std::abs(A.blue() - B.blue()) <= 2;
    };
    const QString Name = Home.Path() + "Pictures.tlo";
    {
        TWordData List(CreateWorkDir());
        TDataTable& Table = List.DataSet();
        for (int I = 0; I < Count; ++I) {
            Table.Append();
            Table.FieldByName("Word").SetAsString(QStringLiteral("p%1").arg(I));
            Table.Post();
            QImage Picture(64, 48, QImage::Format_RGB32);
            Picture.fill(Colour(I));
            List.StorePhoto(Picture);
        }
        ASSERT_TRUE(List.SaveToFile(Name));
    }

    Window->LoadStartFile(Name);
    ShowFirst();
    for (int Key = 0; Key < 2 * Count; ++Key) {
        const int I = Data().DataSet().FieldByName("Word").AsString().mid(1).toInt();
        const QImage Shown = Window->Picture()->Picture();
        ASSERT_FALSE(Shown.isNull()) << Key;
        EXPECT_TRUE(CloseTo(Shown.pixelColor(32, 24), Colour(I))) << Key;
        // Halfway the unpacking in the background has started and runs beside the keys.
        if (Key == Count / 2)
            QTest::qWait(1200);
        this->Key(Qt::Key_Space);
        Quiet();
    }
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Window->isVisible());

    TWordData Check(CreateWorkDir());
    Check.OpenFile(Name, TWordData::TListAccess::Read);
    TDataTable& Table = Check.DataSet();
    ASSERT_EQ(Table.RecordCount(), Count);
    for (Table.First(); !Table.Eof(); Table.Next()) {
        const int I = Table.FieldByName("Word").AsString().mid(1).toInt();
        EXPECT_TRUE(CloseTo(Check.LoadPhoto().pixelColor(32, 24), Colour(I))) << I;
    }
}
