// SPDX-License-Identifier: GPL-3.0-or-later
#include "uWordData.h"

#include "ArchiveFixtures.h"
#include "Error.h"
#include "FakeClipboard.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "TestHome.h"
#include "uEncrypt.h"
#include "uFileLock.h"
#include "uINIFileForEXE.h"
#include "uPathUtils.h"
#include "uProcess.h"
#include "uWordArchive.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

using namespace fixtures;

namespace {

// A sound file as the recorder leaves it: a header and some samples.
const QByteArray WaveBytes = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(3000, '\x11');

// A program folder of its own, a collection on a fresh working folder, and the fakes of its
// services.
class WordDataTest : public ::testing::Test
{
protected:
    void SetUp() override { Data = MakeCollection(); }
    void TearDown() override { GlobalIniFileName.clear(); }

    std::unique_ptr<TWordData> MakeCollection()
    {
        bool Created = false;
        const QString Dir = CreateWorkDir(&Created);
        EXPECT_TRUE(Created);
        return std::make_unique<TWordData>(Dir, Services());
    }

    TWordDataServices Services() { return { &Boxes, &Dialogs, &Board }; }

    // Appends an entry and posts it; gives its RowID.
    qint32 Add(TWordData& Target, const QString& Word, const QVariant& Color = {}, const QString& Category = {})
    {
        TDataTable& Table = Target.DataSet();
        Table.Append();
        Table.FieldByName("Word").SetAsString(Word);
        Table.FieldByName("BackColor").SetValue(Color);
        Table.FieldByName("Category").SetAsString(Category);
        Table.Post();
        return Target.CurrentRowID();
    }
    qint32 Add(const QString& Word, const QVariant& Color = {}) { return Add(*Data, Word, Color); }

    QStringList Words(TWordData& Source)
    {
        QStringList Result;
        TDataTable& Table = Source.DataSet();
        for (Table.First(); !Table.Eof(); Table.Next())
            Result << Table.FieldByName("Word").AsString();
        return Result;
    }

    // The media presence the collection keeps agrees with the files in its folder.
    void ExpectMediaAgreesWithFiles(TWordData& Source)
    {
        TDataTable& Table = Source.DataSet();
        const int RowIDField = Table.FieldIndex("RowID");
        for (int Row = 0; Row < Table.RecordCount(); ++Row) {
            const qint32 RowID = Table.Value(Row, RowIDField).toInt();
            EXPECT_EQ(Source.HasPhotoOf(RowID), QFileInfo(Source.PhotoFileNameOf(RowID)).isFile()) << RowID;
            EXPECT_EQ(Source.HasAudioOf(RowID), QFileInfo(Source.AudioFileNameOf(RowID)).isFile()) << RowID;
        }
    }

    // Saves Data under the name the save dialog is given, as an untitled list does.
    bool SaveAs(const QString& Name)
    {
        Dialogs.SaveAnswers.push_back(Name);
        Data->SetModified(true);
        return Data->SaveIfModified(false);
    }

    // Starts Data as a new untitled list, as the program does at start.
    void StartUntitled() { Data->OpenFile(NewUntitledName()); }

    // Opens Name and gives the error text, or the empty text when it opened.
    QString OpenError(TWordData& Target, const QString& Name)
    {
        try {
            Target.OpenFile(Name);
        } catch (const std::exception& E) {
            return ErrorText(E);
        }
        return {};
    }

    TestHome Home;
    FakeMessageBoxes Boxes;
    FakeFileDialogs Dialogs;
    FakeClipboard Board;
    std::unique_ptr<TWordData> Data;
};

TEST_F(WordDataTest, NewCollectionHasTheFiveFieldsAndNumbersFromTwo)
{
    const std::vector<TFieldDef> Expected {
        { "RowID", TFieldType::Integer, 0 },
        { "Word", TFieldType::String, 50 },
        { "BackColor", TFieldType::Integer, 0 },
        { "Category", TFieldType::String, 50 },
        { "Status", TFieldType::String, 20 },
    };
    EXPECT_EQ(Data->DataSet().Fields(), Expected);
    EXPECT_TRUE(Data->IsActive());
    EXPECT_TRUE(Data->IsEmpty());
    EXPECT_FALSE(Data->Modified());
    EXPECT_EQ(Data->DataDir(), Home.Path() + "Temp/Temp1/");

    EXPECT_EQ(Add("cat"), 2);
    EXPECT_EQ(Add("dog"), 3);
    EXPECT_TRUE(Data->Modified());

    // A started entry that is cancelled has used its number up.
    Data->DataSet().Append();
    Data->DataSet().Cancel();
    EXPECT_EQ(Add("cow"), 5);
}

// Numbers are never given twice and never wrap around: once the largest RowID is used, adding
// an entry in any way is a clear error and leaves the list as it was.
TEST_F(WordDataTest, NoEntryIsAddedOnceTheLargestRowIDIsUsed)
{
    const QString Name = Home.Path() + "Full.tlo";
    Add("cat");
    Data->DataSet().Edit();
    Data->DataSet().FieldByName("RowID").SetAsInteger(2147483646);
    Data->DataSet().Post();
    ASSERT_TRUE(Data->SaveToFile(Name));
    Data->OpenFile(Name);
    ASSERT_EQ(Data->LastRowID(), 2147483646);
    EXPECT_EQ(Add("dog"), 2147483647);
    WriteFile(Home.Path() + "words.txt", "cow\r\npig\r\n");

    const std::vector<std::pair<const char*, std::function<void()>>> Ways {
        { "append", [&] { Data->DataSet().Append(); } },
        { "insert", [&] { Data->DataSet().Insert(); } },
        { "text file", [&] { Data->AppendFromTextFile(Home.Path() + "words.txt"); } },
        { "pasted lines",
            [&] {
                Data->InsertLines({ "cow", "pig" });
            } },
    };
    for (const auto& [Title, Run] : Ways) {
        SCOPED_TRACE(Title);
        try {
            Run();
            ADD_FAILURE() << "an entry was started";
        } catch (const Error& E) {
            EXPECT_EQ(E.Text(), "No entry can be added: every RowID up to 2147483647 has been given out.");
        }
        EXPECT_EQ(Words(*Data), (QStringList { "cat", "dog" }));
        EXPECT_EQ(Data->DataSet().State(), TTableState::Browse);
        EXPECT_EQ(Data->LastRowID(), 2147483647);
    }
}

TEST_F(WordDataTest, CreatingOnAMissingFolderIsAnAssertion)
{
    const QString Missing = Home.Path() + "nowhere";
    try {
        TWordData Never(Missing);
        FAIL() << "no assertion";
    } catch (const AssertionError& E) {
        EXPECT_TRUE(E.Text().startsWith(Missing + "/ is not a valid path.")) << E.Text().toStdString();
    }
}

TEST_F(WordDataTest, CurrentEntryTextAndColour)
{
    Add("  cat\t\n", 0x0000FF);
    EXPECT_EQ(Data->CurrentWord(), "cat");
    EXPECT_EQ(Data->CurrentBackColor(), 0x0000FFu);
    Add("dog");
    EXPECT_EQ(Data->CurrentBackColor(), TWordData::clBtnFace);
    Add("sky", QVariant(qint64(0xFF000005)));
    EXPECT_EQ(Data->CurrentBackColor(), 0xFF000005u);
}

TEST_F(WordDataTest, MarksReplaceEachOtherAndSetModified)
{
    Add("cat");
    struct Case
    {
        void (TWordData::*Mark)();
        const char* Status;
    };
    const Case Cases[] = {
        { &TWordData::MarkWordRead, "AbleToReadWord" },
        { &TWordData::MarkPicRead, "AbleToReadPic" },
        { &TWordData::MarkWordFailed, "FailToReadWord" },
        { &TWordData::MarkPicFailed, "FailToReadPic" },
    };
    for (const Case& C : Cases) {
        Data->SetModified(false);
        (Data.get()->*C.Mark)();
        EXPECT_EQ(Data->DataSet().FieldByName("Status").AsString(), C.Status);
        EXPECT_TRUE(Data->Modified()) << C.Status;
        EXPECT_EQ(Data->DataSet().State(), TTableState::Browse);
    }
}

TEST_F(WordDataTest, LocateWordIsExactAndKeepsTheEntryWhenMissing)
{
    Add("cat");
    Add("Dog");
    Add(" cow");
    EXPECT_TRUE(Data->LocateWord("Dog"));
    EXPECT_EQ(Data->CurrentWord(), "Dog");
    for (const QString& Missing : { QString("dog"), QString("cow"), QString("ca") })
        EXPECT_FALSE(Data->LocateWord(Missing)) << Missing.toStdString();
    EXPECT_EQ(Data->CurrentWord(), "Dog");
}

TEST_F(WordDataTest, DeletingAnEntryRemovesOnlyItsOwnMedia)
{
    const qint32 Cat = Add("cat");
    QImage Picture(8, 8, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    Data->StorePhoto(Picture);
    WriteFile(Home.Path() + "clip.wav", WaveBytes);
    Data->StoreAudio(Home.Path() + "clip.wav");
    const qint32 Dog = Add("dog");
    Data->StorePhoto(Picture);
    Data->StoreAudio(Home.Path() + "clip.wav");

    ASSERT_TRUE(Data->LocateWord("cat"));
    Data->SetModified(false);
    Data->DataSet().Delete();

    EXPECT_TRUE(Data->Modified());
    EXPECT_FALSE(QFileInfo::exists(Data->PhotoFileNameOf(Cat)));
    EXPECT_FALSE(QFileInfo::exists(Data->AudioFileNameOf(Cat)));
    EXPECT_FALSE(Data->HasPhotoOf(Cat));
    EXPECT_TRUE(Data->HasPhotoOf(Dog));
    EXPECT_TRUE(Data->HasAudioOf(Dog));
    ExpectMediaAgreesWithFiles(*Data);
}

TEST_F(WordDataTest, PictureOperations)
{
    Add("cat");
    EXPECT_FALSE(Data->HasPhoto());

    // An empty clipboard writes no file, yet counts as a change.
    Data->SetModified(false);
    EXPECT_TRUE(Data->PastePhoto().isNull());
    EXPECT_FALSE(Data->HasPhoto());
    EXPECT_TRUE(Data->Modified());

    // A pasted bitmap with transparency is kept as JPEG.
    Board.Picture = QImage(40, 30, QImage::Format_ARGB32);
    Board.Picture.fill(QColor(0, 0, 255, 255));
    Data->PastePhoto();
    ASSERT_TRUE(Data->HasPhoto());
    EXPECT_TRUE(ReadFile(Data->PhotoFileName()).startsWith("\xFF\xD8\xFF"));
    const QImage Loaded = Data->LoadPhoto();
    EXPECT_EQ(Loaded.size(), QSize(40, 30));
    EXPECT_GT(qBlue(Loaded.pixel(20, 15)), 200);

    Data->ClearPhoto();
    EXPECT_FALSE(Data->HasPhoto());
    EXPECT_FALSE(QFileInfo::exists(Data->PhotoFileName()));

    // A picture file that is not a picture: the reader's error reaches the caller.
    WriteFile(Data->PhotoFileName(), "not a picture");
    EXPECT_THROW(Data->LoadPhoto(), Error);
}

TEST_F(WordDataTest, ClipTrailerRoundTrip)
{
    Add("cat");
    struct Case
    {
        const char* Source;
        QByteArray Trailer;
        const char* TempName;
    };
    const Case Cases[] = {
        { "Temp.wav", QByteArray("EXT=.wav\0\0", 10), "temp.wav" },
        { "song.mp3", QByteArray("EXT=.mp3\0\0", 10), "temp.mp3" },
        { "long.abcdefgh", QByteArray("EXT=.abcde", 10), "temp.abcde" },
        { "noext", QByteArray("EXT=\0\0\0\0\0\0", 10), "temp" },
    };
    for (const Case& C : Cases) {
        const QString Source = Home.Path() + C.Source;
        WriteFile(Source, WaveBytes);
        Data->SetModified(false);
        Data->StoreAudio(Source);
        EXPECT_TRUE(Data->Modified());
        EXPECT_EQ(ReadFile(Source), WaveBytes) << "the source stays as it was";
        EXPECT_EQ(ReadFile(Data->AudioFileName()), WaveBytes + C.Trailer) << C.Source;

        const QString Temp = TWordData::ExtractClip(Data->AudioFileName());
        EXPECT_EQ(Temp, Home.Path() + C.TempName);
        EXPECT_EQ(ReadFile(Temp), WaveBytes) << C.Source;
    }
    Data->ClearAudio();
    EXPECT_FALSE(Data->HasAudio());
}

TEST_F(WordDataTest, ClipsWithoutAUsableTrailerGiveNoFile)
{
    const QString Clip = Home.Path() + "clip.ADO";
    const QByteArray Cases[] = {
        "EXT=.wav", // shorter than a trailer
        WaveBytes, // no trailer
        WaveBytes + QByteArray("EXT=/../x\0", 10), // would leave the program's folder
        WaveBytes + QByteArray("EXT=.\\..\\\0", 10),
    };
    WriteFile(Clip, "");
    const auto Before = Tree(Home.Path());
    for (const QByteArray& Content : Cases) {
        WriteFile(Clip, Content);
        EXPECT_EQ(TWordData::ExtractClip(Clip), QString());
    }
    EXPECT_EQ(TWordData::ExtractClip(Home.Path() + "missing.ADO"), QString());
    EXPECT_EQ(Tree(Home.Path()).keys(), Before.keys());
}

TEST_F(WordDataTest, WorkingFolders)
{
    const QString Root = WorkRoot();
    EXPECT_EQ(Root, Home.Path() + "Temp/");
    // Temp1 belongs to the fixture's collection; Temp3 is taken too.
    QDir().mkpath(Root + "Temp3");
    EXPECT_EQ(NewWorkDirName(), Root + "Temp2/");

    bool Created = false;
    const QString Dir = CreateWorkDir(&Created);
    EXPECT_TRUE(Created);
    EXPECT_EQ(Dir, Root + "Temp2/");
    EXPECT_EQ(NewWorkDirName(), Root + "Temp4/");

    EXPECT_TRUE(DeleteDirectory(""));
    EXPECT_TRUE(DeleteDirectory(Root + "missing/"));

    // Deleting follows no link out of the folder.
    const QString Outside = Home.Path() + "outside/";
    QDir().mkpath(Outside);
    WriteFile(Outside + "keep.txt", "keep");
    WriteFile(Dir + "file", "x");
    ASSERT_TRUE(QFile::link(Outside, Dir + "link"));
    EXPECT_TRUE(DeleteDirectory(Dir));
    EXPECT_FALSE(QFileInfo::exists(Dir));
    EXPECT_EQ(ReadFile(Outside + "keep.txt"), "keep");

    // A collection deletes its own folder when it goes.
    const QString Own = Data->DataDir();
    Data.reset();
    EXPECT_FALSE(QFileInfo::exists(Own));
}

TEST_F(WordDataTest, ACollectionThatOnlyReadsAFolderLeavesIt)
{
    const QString Folder = Home.Path() + "user/";
    QDir().mkpath(Folder);
    WriteFile(Folder + "Photo7.ADO", "x");
    const auto Before = Tree(Folder);
    {
        TWordData Reader(Folder, {}, false);
        EXPECT_TRUE(Reader.IsEmpty());
    }
    EXPECT_EQ(Tree(Folder), Before);
}

TEST_F(WordDataTest, ArchiveRoundTripKeepsEntriesMediaAndStateFiles)
{
    QStringList Events;
    struct Listener
    {
        QStringList* Log;
        void Save(TWordData* Source)
        {
            Log->append("save");
            WriteFile(Source->DataDir() + "Grid.ini", "grid layout");
            WriteFile(Source->DataDir() + "Grid.Flt", "grid filter");
        }
        void Open(TWordData* Source)
        {
            Log->append("open:" + QString::fromUtf8(ReadFile(Source->DataDir() + "Grid.Flt")));
        }
    } Window { &Events };
    Data->BeforeSaveNotifier().AddListener("GridSetting", &Listener::Save, &Window);
    Data->AfterOpenNotifier().AddListener("GridSetting", &Listener::Open, &Window);

    StartUntitled();
    GlobalIniFileName = Data->DataDir() + "Tumbalo.ini";
    TIniFileForEXE::WriteString("FirstWord", "海海");
    Add("cat", 0x00FF00);
    QImage Picture(16, 16, QImage::Format_RGB32);
    Picture.fill(Qt::green);
    Data->StorePhoto(Picture);
    Add("海海");
    WriteFile(Home.Path() + "Temp.wav", WaveBytes);
    Data->StoreAudio(Home.Path() + "Temp.wav");
    Add("<&\"'>");
    Data->MarkWordRead();

    const QString Name = Home.Path() + "Words.tlo";
    ASSERT_TRUE(SaveAs(Name));
    EXPECT_EQ(Data->FileName(), Name);
    EXPECT_FALSE(Data->Modified());
    EXPECT_EQ(Events, QStringList { "save" });

    auto Other = MakeCollection();
    Other->BeforeSaveNotifier().AddListener("GridSetting", &Listener::Save, &Window);
    Other->AfterOpenNotifier().AddListener("GridSetting", &Listener::Open, &Window);
    Other->OpenFile(Name, TWordData::TListAccess::Read);
    EXPECT_EQ(Events, (QStringList { "save", "open:grid filter" }));
    EXPECT_EQ(Words(*Other), (QStringList { "cat", "海海", "<&\"'>" }));
    EXPECT_EQ(Other->FileName(), Name);
    EXPECT_FALSE(Other->Modified());
    ASSERT_TRUE(Other->LocateWord("cat"));
    EXPECT_EQ(Other->CurrentBackColor(), 0x00FF00u);
    EXPECT_TRUE(Other->HasPhoto());
    EXPECT_EQ(Other->LoadPhoto().size(), QSize(16, 16));
    ASSERT_TRUE(Other->LocateWord("海海"));
    EXPECT_TRUE(Other->HasAudio());
    EXPECT_EQ(ReadFile(TWordData::ExtractClip(Other->AudioFileName())), WaveBytes);
    ASSERT_TRUE(Other->LocateWord("<&\"'>"));
    EXPECT_EQ(Other->DataSet().FieldByName("Status").AsString(), "AbleToReadWord");
    EXPECT_EQ(ReadFile(Other->DataDir() + "Tumbalo.ini"), ReadFile(Data->DataDir() + "Tumbalo.ini"));
    ExpectMediaAgreesWithFiles(*Other);

    // Numbering goes on from the largest RowID of the loaded list.
    EXPECT_EQ(Other->LastRowID(), 4);
    EXPECT_EQ(Add(*Other, "new"), 5);
}

TEST_F(WordDataTest, OpeningAMissingFileStartsAnEmptyListUnderThatName)
{
    Add("cat");
    WriteFile(Data->DataDir() + "Grid.ini", "x");
    Data->SetModified(false);
    const QString Name = Home.Path() + "New.tlo";
    Data->OpenFile(Name);
    EXPECT_TRUE(Data->IsEmpty());
    EXPECT_TRUE(Data->IsActive());
    EXPECT_EQ(Data->FileName(), Name);
    EXPECT_FALSE(Data->Modified());
    EXPECT_TRUE(QDir(Data->DataDir()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Name));
}

TEST_F(WordDataTest, UnchangedListWritesNoListFileAndAnArchiveWithoutOneOpensEmpty)
{
    const QString Name = Home.Path() + "Plain.tlo";
    ASSERT_TRUE(Data->SaveToFile(Name));
    EXPECT_FALSE(QFileInfo::exists(Data->ListFileName()));

    MakeArchive(Name, { { "Grid.ini", "only a grid" } });
    Data->OpenFile(Name);
    EXPECT_TRUE(Data->IsEmpty());
    EXPECT_EQ(ReadFile(Data->DataDir() + "Grid.ini"), "only a grid");
}

TEST_F(WordDataTest, UntitledNames)
{
    const QString First = Home.Path() + "Untitle1.tlo";
    EXPECT_EQ(NewUntitledName(), First);
    WriteFile(First, "");
    EXPECT_EQ(NewUntitledName(), Home.Path() + "Untitle2.tlo");

    struct Case
    {
        QString Name;
        bool Exists;
        bool Untitled;
    };
    const Case Cases[] = {
        { Home.Path() + "Untitle3.tlo", false, true },
        { Home.Path() + "Untitle3.tlo", true, false },
        { Home.Path() + "Words.tlo", false, false },
        { Home.Path() + "untitle4.tlo", false, false },
        { "", false, false },
    };
    for (const Case& C : Cases) {
        if (C.Exists)
            MakeArchive(C.Name, { { "Grid.ini", "x" } });
        Data->OpenFile(C.Name);
        EXPECT_EQ(Data->IsUntitled(), C.Untitled) << C.Name.toStdString();
    }
}

TEST_F(WordDataTest, SaveQuestionAnswers)
{
    const QString Name = Home.Path() + "Words.tlo";
    Data->OpenFile(Name);
    Add("cat");

    Boxes.Answers = { MessageBoxes::Answer::No };
    EXPECT_TRUE(Data->SaveIfModified(true));
    EXPECT_TRUE(Data->Modified());
    EXPECT_FALSE(QFileInfo::exists(Name));
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Text, "The current file has been modified, do you want to save it?");

    Boxes.Answers = { MessageBoxes::Answer::Cancel };
    EXPECT_FALSE(Data->SaveIfModified(true));
    EXPECT_FALSE(QFileInfo::exists(Name));

    // Cancel on opening another list changes nothing.
    Boxes.Answers = { MessageBoxes::Answer::Cancel };
    Data->OpenFile(Home.Path() + "Other.tlo");
    EXPECT_EQ(Data->FileName(), Name);
    EXPECT_EQ(Words(*Data), QStringList { "cat" });

    Boxes.Answers = { MessageBoxes::Answer::Yes };
    EXPECT_TRUE(Data->SaveIfModified(true));
    EXPECT_TRUE(QFileInfo::exists(Name));
    EXPECT_FALSE(Data->Modified());
}

TEST_F(WordDataTest, UntitledListAsksForANameAndCancelWritesNothing)
{
    const QString Untitled = NewUntitledName();
    Data->OpenFile(Untitled);
    Add("cat");

    EXPECT_FALSE(Data->SaveIfModified(false));
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_EQ(Dialogs.Calls[0].Filter, "Tumbalo(*.tlo)|*.tlo");
    EXPECT_EQ(Dialogs.Calls[0].DefaultExt, "tlo");
    EXPECT_EQ(Dialogs.Calls[0].InitialFolder, Home.Path());
    EXPECT_EQ(Dialogs.Calls[0].ProposedName, Untitled);
    EXPECT_EQ(Data->FileName(), Untitled);
    EXPECT_TRUE(Data->Modified());

    const QString Chosen = Home.Path() + "Chosen.tlo";
    Dialogs.SaveAnswers = { Chosen };
    EXPECT_TRUE(Data->SaveIfModified(false));
    EXPECT_EQ(Data->FileName(), Chosen);
    EXPECT_TRUE(QFileInfo::exists(Chosen));
    EXPECT_FALSE(QFileInfo::exists(Untitled));
}

TEST_F(WordDataTest, SavingOverAnArchiveKeepsABackupOfTheOldOne)
{
    const QString Name = Home.Path() + "Words.tlo";
    const QString Backup = Home.Path() + "Words.~lo";
    WriteFile(Backup, "older backup");
    Data->OpenFile(Name);
    Add("cat");
    ASSERT_TRUE(Data->SaveIfModified(false));
    EXPECT_EQ(ReadFile(Backup), "older backup") << "no archive yet, so no new backup";
    const QByteArray FirstArchive = ReadFile(Name);

    Add("dog");
    ASSERT_TRUE(Data->SaveIfModified(false));
    EXPECT_EQ(ReadFile(Backup), FirstArchive);
    EXPECT_NE(ReadFile(Name), FirstArchive);
}

TEST_F(WordDataTest, FailedSaveReportsFalseShowsWhyAndKeepsTheWork)
{
    const QString Name = Home.Path() + "Words.tlo";
    Data->OpenFile(Name);
    Add("cat");
    ASSERT_TRUE(Data->SaveIfModified(false));
    const QByteArray Saved = ReadFile(Name);

    // A listener that fails stops the save before anything is written.
    struct Failing
    {
        void Save(TWordData*) { throw Error("Unable to write to Grid.ini"); }
    } Window;
    Data->BeforeSaveNotifier().AddListener("GridSetting", &Failing::Save, &Window);
    Add("dog");
    EXPECT_FALSE(Data->SaveIfModified(false));
    EXPECT_TRUE(Data->Modified());
    ASSERT_FALSE(Boxes.Boxes.isEmpty());
    EXPECT_EQ(Boxes.Boxes.last().Type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(Boxes.Boxes.last().Text, "Unable to write to Grid.ini");
    EXPECT_EQ(ReadFile(Name), Saved);

    // So does an archive that cannot be written; the list file was brought up to date, yet
    // the changes still count as unsaved.
    struct Quiet
    {
        void Save(TWordData*) { }
    } Calm;
    Data->BeforeSaveNotifier().AddListener("GridSetting", &Quiet::Save, &Calm);
    const QString Blocked = Home.Path() + "blocked/Words.tlo";
    WriteFile(Home.Path() + "blocked", "a file where a folder should be");
    EXPECT_THROW(Data->SaveToFile(Blocked), Error);
    EXPECT_TRUE(Data->Modified());

    // An unchanged list still saves when asked again (nothing lost on the way).
    EXPECT_TRUE(Data->SaveIfModified(false));
    auto Other = MakeCollection();
    Other->OpenFile(Name, TWordData::TListAccess::Read);
    EXPECT_EQ(Words(*Other), (QStringList { "cat", "dog" }));
}

// Archives that must not open: each gives a clear error, writes nothing outside the working
// folder, and leaves the collection on an open, empty table under its old name.
TEST_F(WordDataTest, HostileAndBrokenArchivesAreRefusedSafely)
{
    const QByteArray NotAPacket = TFrmEncrypt::EncryptText("<html>not a packet</html>");
    struct Case
    {
        const char* Label;
        std::vector<TFixtureEntry> Entries;
        const char* Expected; // part of the message
    };
    const std::vector<Case> Cases = {
        { "parent", { { "../x", "evil" } }, "../x" },
        { "absolute", { { "/abs/x", "evil" } }, "/abs/x" },
        { "backslashes", { { "a\\..\\b", "evil" } }, "a\\..\\b" },
        { "link", { { "Photo2.ADO", "/etc/passwd", ZIP_CM_STORE, 0120777 } }, "Photo2.ADO" },
        { "not Base64", { { "Tumbalo.lox", "this is %% not base64!" } }, "Invalid Base64 Character" },
        { "not a packet", { { "Tumbalo.lox", NotAPacket }, { "Photo2.ADO", "picture" } }, "" },
        { "two list files", { { "Tumbalo.lox", NotAPacket }, { "TUMBALO.LOX", NotAPacket } },
            "\"Tumbalo.lox\", \"TUMBALO.LOX\"" },
        { "a list file in capitals", { { "TUMBALO.LOX", NotAPacket } }, "\"TUMBALO.LOX\"" },
    };
    const QString Old = Home.Path() + "Old.tlo";
    Data->OpenFile(Old);
    for (const Case& C : Cases) {
        const QString Name = Home.Path() + "bad.tlo";
        MakeArchive(Name, C.Entries);
        const auto Before = Tree(Home.Path());
        const QString Message = OpenError(*Data, Name);
        EXPECT_FALSE(Message.isEmpty()) << C.Label;
        EXPECT_TRUE(Message.contains(C.Expected)) << C.Label << ": " << Message.toStdString();
        EXPECT_EQ(Tree(Home.Path()).keys(), Before.keys()) << C.Label;
        EXPECT_TRUE(Data->IsActive()) << C.Label;
        EXPECT_TRUE(Data->IsEmpty()) << C.Label;
        EXPECT_TRUE(QDir(Data->DataDir()).isEmpty()) << C.Label;
        EXPECT_EQ(Data->FileName(), Old) << C.Label;
        ExpectMediaAgreesWithFiles(*Data);

        // The collection goes on working.
        Add("after");
        EXPECT_EQ(Words(*Data), QStringList { "after" }) << C.Label;
        Data->DataSet().Delete();
        Data->SetModified(false);
    }

    // A truncated archive and a file that is no archive at all.
    const QString Good = Home.Path() + "good.tlo";
    Add("cat");
    ASSERT_TRUE(Data->SaveToFile(Good));
    const QByteArray Whole = ReadFile(Good);
    const QString Truncated = Home.Path() + "truncated.tlo";
    WriteFile(Truncated, Whole.left(Whole.size() / 2));
    const QString Text = Home.Path() + "text.tlo";
    WriteFile(Text, "just some text");
    Data->SetModified(false);
    for (const QString& Name : { Truncated, Text }) {
        const QString Message = OpenError(*Data, Name);
        EXPECT_TRUE(Message.startsWith("Fail to unzip " + Name)) << Message.toStdString();
        EXPECT_TRUE(Data->IsEmpty());
    }
}

TEST_F(WordDataTest, MediaPresenceFollowsEveryOperation)
{
    StartUntitled();
    WriteFile(Home.Path() + "clip.wav", WaveBytes);
    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(Qt::blue);
    for (int I = 0; I < 6; ++I) {
        Add(QString("w%1").arg(I));
        if (I % 2 == 0)
            Data->StorePhoto(Picture);
        if (I % 3 == 0)
            Data->StoreAudio(Home.Path() + "clip.wav");
    }
    ExpectMediaAgreesWithFiles(*Data);
    Data->LocateWord("w0");
    Data->ClearPhoto();
    Data->LocateWord("w3");
    Data->ClearAudio();
    Data->LocateWord("w2");
    Data->DataSet().Delete();
    ExpectMediaAgreesWithFiles(*Data);

    const QString Name = Home.Path() + "Media.tlo";
    ASSERT_TRUE(SaveAs(Name));
    auto Other = MakeCollection();
    Other->OpenFile(Name, TWordData::TListAccess::Read);
    ExpectMediaAgreesWithFiles(*Other);
    Other->OpenFile(Home.Path() + "Fresh.tlo");
    ExpectMediaAgreesWithFiles(*Other);
}

// Another process's claim on a working folder, as the test sees it: an owner file beside the
// folder, locked for as long as that process runs (here: as long as the object lives). A
// folder whose owner file nobody holds is one whose process has ended.
struct TForeignFolder
{
    TForeignFolder(const QString& Folder, bool Running)
        : Path(Folder)
    {
        QDir().mkpath(Folder);
        WriteFile(Folder + "/Tumbalo.lox", "list");
        WriteFile(Folder + ".owner", "process 1 (tumbalo)");
        if (Running) {
            EXPECT_EQ(Owner.Lock(Folder + ".owner", 0), TFileLock::TResult::Locked);
        }
    }
    QString Path;
    TFileLock Owner;
};

TEST_F(WordDataTest, CleanWorkRootRemovesOnlyFoldersOfEndedRuns)
{
    const QString Root = WorkRoot();
    // A user's own "Temp" beside the program, with files and folders, among them one named
    // like a working folder but never marked.
    Data.reset();
    ASSERT_TRUE(DeleteDirectory(Root));
    QDir().mkpath(Root);
    Data = MakeCollection();
    WriteFile(Root + "holiday.jpg", "picture");
    QDir().mkpath(Root + "Temp7/sub");
    WriteFile(Root + "Temp7/sub/notes.txt", "notes");
    TForeignFolder Killed(Root + "Temp5", false);
    TForeignFolder Running(Root + "Temp6", true);
    const QString Own = Data->DataDir();

    CleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(Killed.Path));
    EXPECT_FALSE(QFileInfo::exists(Killed.Path + ".owner"));
    EXPECT_TRUE(QFileInfo::exists(Running.Path + "/Tumbalo.lox"));
    EXPECT_TRUE(QFileInfo(Own).isDir());
    EXPECT_EQ(ReadFile(Root + "holiday.jpg"), "picture");
    EXPECT_EQ(ReadFile(Root + "Temp7/sub/notes.txt"), "notes");

    // Once the other process has ended, its folder goes too; the user's stay, and so does the
    // user's root.
    Running.Owner = TFileLock();
    WriteFile(Running.Path + ".owner", "process 1 (tumbalo)");
    Data.reset();
    CleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(Running.Path));
    EXPECT_FALSE(QFileInfo::exists(Own));
    EXPECT_EQ(QDir(Root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { "holiday.jpg", "Temp7" }));
    // Gone too are an owner file whose folder is gone already, and one that a killed copy
    // locked but never put under its name.
    WriteFile(Root + "Temp9.owner", "process 1 (tumbalo)");
    WriteFile(Root + ".claim-77-0123abcd", "process 77 (tumbalo)");
    QFile::remove(Root + "holiday.jpg");
    DeleteDirectory(Root + "Temp7");
    CleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(Root + "Temp9.owner"));
    EXPECT_FALSE(QFileInfo::exists(Root + ".claim-77-0123abcd"));
    EXPECT_TRUE(QFileInfo(Root).isDir()) << "an empty root the program did not make stays";
}

TEST_F(WordDataTest, AWorkingRootTheProgramMadeGoesWhenItsLastFolderGoes)
{
    Data.reset();
    ASSERT_TRUE(DeleteDirectory(WorkRoot()));
    Data = MakeCollection();
    auto Second = MakeCollection();
    CleanWorkRoot();
    EXPECT_TRUE(QFileInfo(Second->DataDir()).isDir());
    // A root that a killed copy was making or removing under its private name goes too; one
    // of a running copy stays.
    const QString Killed = Home.Path() + ".Temp-999999999-0123abcd/";
    const QString Running = Home.Path() + QStringLiteral(".Temp-%1-89abcdef/").arg(QCoreApplication::applicationPid());
    QDir().mkpath(Killed);
    WriteFile(Killed + ".tumbalo-root", "");
    QDir().mkpath(Running);
    Data.reset();
    Second.reset();
    CleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(WorkRoot()));
    EXPECT_FALSE(QFileInfo::exists(Killed));
    EXPECT_TRUE(QFileInfo::exists(Running));
}

// Copies claiming folders at the same moment never get the same one, and none is emptied
// under its owner.
TEST_F(WordDataTest, WorkingFolderClaimsNeverShareAFolder)
{
    constexpr int Threads = 16;
    constexpr int ClaimsEach = 40;
    std::vector<QStringList> Claimed(Threads);
    std::atomic<int> Ready = 0;
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T) {
        Workers.emplace_back([&, T] {
            ++Ready;
            while (Ready < Threads) { }
            for (int I = 0; I < ClaimsEach; ++I) {
                bool Created = false;
                const QString Dir = CreateWorkDir(&Created);
                if (Created) {
                    Claimed[T] << Dir;
                    QFile Mine(Dir + "mine");
                    if (Mine.open(QIODevice::WriteOnly))
                        Mine.write(QByteArray::number(T));
                }
            }
        });
    }
    for (std::thread& Worker : Workers)
        Worker.join();
    QSet<QString> All;
    for (int T = 0; T < Threads; ++T) {
        EXPECT_EQ(Claimed[T].size(), ClaimsEach);
        for (const QString& Dir : Claimed[T]) {
            EXPECT_FALSE(All.contains(Dir)) << Dir.toStdString();
            All.insert(Dir);
            EXPECT_EQ(ReadFile(Dir + "mine"), QByteArray::number(T)) << Dir.toStdString();
        }
    }
    for (const QString& Dir : std::as_const(All))
        EXPECT_TRUE(DeleteDirectory(Dir));
}

// A list named like its own backup ("Words.~lo") is saved without a backup: making one would
// remove the list before it is written.
TEST_F(WordDataTest, AListNamedLikeItsBackupIsNeverRemovedBySaving)
{
    const QString Name = Home.Path() + "Words.~lo";
    Data->OpenFile(Name);
    Add("cat");
    ASSERT_TRUE(Data->SaveIfModified(false));
    const QByteArray Saved = ReadFile(Name);

    // A save that fails leaves the list whole.
    struct Failing
    {
        void Save(TWordData*) { throw Error("Unable to write to Grid.ini"); }
    } Window;
    Data->BeforeSaveNotifier().AddListener("GridSetting", &Failing::Save, &Window);
    Add("dog");
    EXPECT_FALSE(Data->SaveIfModified(false));
    EXPECT_EQ(ReadFile(Name), Saved);

    // So does one the user made read-only.
    struct Quiet
    {
        void Save(TWordData*) { }
    } Calm;
    Data->BeforeSaveNotifier().AddListener("GridSetting", &Quiet::Save, &Calm);
    ASSERT_TRUE(QFile::setPermissions(Name, QFileDevice::ReadOwner));
    EXPECT_FALSE(Data->SaveIfModified(false));
    EXPECT_EQ(ReadFile(Name), Saved);

    ASSERT_TRUE(QFile::setPermissions(Name, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(Data->SaveIfModified(false));
    auto Other = MakeCollection();
    Other->OpenFile(Name, TWordData::TListAccess::Read);
    EXPECT_EQ(Words(*Other), (QStringList { "cat", "dog" }));
}

// Exports never go onto the open list's own file, whatever its extension and however it is
// named: the list stays as it was.
TEST_F(WordDataTest, ExportsOntoTheListsOwnFileAreRefused)
{
    QDir().mkpath(Home.Path() + "sub");
    ASSERT_TRUE(QFile::link(Home.Path() + "Words.dat", Home.Path() + "Link.tlo"));
    const QString Name = Home.Path() + "Words.dat";
    Data->OpenFile(Name);
    const qint32 Cat = Add("cat");
    ASSERT_TRUE(Data->SaveIfModified(false));
    const QByteArray Saved = ReadFile(Name);

    struct TCase
    {
        const char* Target;
        std::function<bool(TWordData&, const QString&)> Export;
    };
    const std::vector<TCase> Cases {
        { "Words.dat", [](TWordData& D, const QString& F) { return D.ExportTextTo(F, { "cat" }); } },
        { "sub/../Words.dat", [&](TWordData& D, const QString& F) { return D.ExportRowsTo(F, { Cat }); } },
        { "Words.dat", [](TWordData& D, const QString& F) { return D.ExportListTo(F); } },
        { "Link.tlo", [](TWordData& D, const QString& F) { return D.ExportListTo(F); } },
    };
    for (const TCase& Case : Cases) {
        const QString Target = Home.Path() + Case.Target;
        try {
            Case.Export(*Data, Target);
            ADD_FAILURE() << Case.Target << " was written";
        } catch (const Error& E) {
            EXPECT_TRUE(E.Text().contains("its own file")) << E.Text().toStdString();
        }
        EXPECT_EQ(ReadFile(Name), Saved) << Case.Target;
    }
    // Another file is fine.
    EXPECT_TRUE(Data->ExportTextTo(Home.Path() + "Words.txt", { "cat" }));
}

// Two writers of one list: the one that has it open holds it; the other waits a short while,
// then fails with a message naming the holder, and loses nothing of its own.
TEST_F(WordDataTest, ASecondWriterOfAListWaitsThenFailsAndLosesNothing)
{
    const QString Name = Home.Path() + "Shared.tlo";
    Data->OpenFile(Name);
    Add("cat");
    ASSERT_TRUE(Data->SaveIfModified(false));
    const QByteArray Saved = ReadFile(Name);

    auto Second = MakeCollection();
    Second->SetListLockWait(100);
    const QString Own = Home.Path() + "Own.tlo";
    Second->OpenFile(Own);
    Add(*Second, "dog");

    const QString Busy = OpenError(*Second, Name);
    EXPECT_TRUE(Busy.contains("is being changed by another program")) << Busy.toStdString();
    EXPECT_TRUE(Busy.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
        << Busy.toStdString();
    EXPECT_EQ(Second->FileName(), Own);
    EXPECT_EQ(Words(*Second), QStringList { "dog" }) << "the open list stays as it was";
    EXPECT_THROW(Second->SaveToFile(Name), Error);
    EXPECT_THROW(Second->ExportTextTo(Name, { "dog" }), Error);
    EXPECT_EQ(ReadFile(Name), Saved);

    // Reading needs no lock.
    auto Reader = MakeCollection();
    Reader->OpenFile(Name, TWordData::TListAccess::Read);
    EXPECT_EQ(Words(*Reader), QStringList { "cat" });

    // Once the first has closed the list, the second gets it; no lock file stays behind.
    Data->OpenFile(Home.Path() + "Next.tlo");
    ASSERT_TRUE(Second->SaveIfModified(false));
    Second->OpenFile(Name);
    EXPECT_EQ(Words(*Second), QStringList { "cat" });
    Second.reset();
    EXPECT_EQ(QDir(Home.Path()).entryList({ ".*.lock" }, QDir::Files | QDir::Hidden), QStringList());
}

// Temporary files of saves that were killed are removed by the list's next writer, and only
// those: while another writer holds the list they may be its own.
TEST_F(WordDataTest, TheNextWriterRemovesLeftoversOfKilledSaves)
{
    const QString Name = Home.Path() + "Words.tlo";
    Data->OpenFile(Name);
    Add("cat");
    ASSERT_TRUE(Data->SaveIfModified(false));
    Data->OpenFile(Home.Path() + "Other.tlo");

    const QStringList Leftovers { "Words.tlo.tmp0123abcd", "Words.tlo.tmp0123abcd.Ab3xYz", "Words.~lo.tmp89abcdef" };
    const QStringList Kept { "Words.tlo.tmp-notes.txt", "Words.tlo.tmp0123abcd.txt", "Other.tlo.tmp0123abcd",
        "Words.tlo.tmp0123ABCD" };
    for (const QString& File : Leftovers + Kept)
        WriteFile(Home.Path() + File, "x");

    TFileLock Holder;
    ASSERT_EQ(Holder.Lock(Home.Path() + ".Words.tlo.lock", 0), TFileLock::TResult::Locked);
    auto Reader = MakeCollection();
    Reader->SetListLockWait(50);
    EXPECT_FALSE(OpenError(*Reader, Name).isEmpty());
    for (const QString& File : Leftovers)
        EXPECT_TRUE(QFileInfo::exists(Home.Path() + File)) << File.toStdString();

    Holder.Unlock();
    EXPECT_EQ(OpenError(*Reader, Name), "");
    for (const QString& File : Leftovers)
        EXPECT_FALSE(QFileInfo::exists(Home.Path() + File)) << File.toStdString();
    for (const QString& File : Kept)
        EXPECT_TRUE(QFileInfo::exists(Home.Path() + File)) << File.toStdString();
}

// A lock file left by a process that was killed holds no lock: the list's next writer takes it
// over, and it is gone once that writer lets go of the list. Reading leaves it alone.
TEST_F(WordDataTest, ALockFileOfADeadProcessGoesWithTheNextWriter)
{
    const QString Name = Home.Path() + "Words.tlo";
    const QString LockFile = Home.Path() + ".Words.tlo.lock";
    Data->OpenFile(Name);
    Add("cat");
    ASSERT_TRUE(Data->SaveIfModified(false));
    Data->OpenFile(Home.Path() + "Other.tlo");
    WriteFile(LockFile, "process 999999 (tumbalo)\n");

    auto Reader = MakeCollection();
    Reader->OpenFile(Name, TWordData::TListAccess::Read);
    EXPECT_TRUE(QFileInfo::exists(LockFile));

    auto Writer = MakeCollection();
    Writer->SetListLockWait(50);
    EXPECT_EQ(OpenError(*Writer, Name), "") << "a dead holder is nobody in the way";
    EXPECT_EQ(Words(*Writer), QStringList { "cat" });
    EXPECT_TRUE(ReadFile(LockFile).contains(QByteArray::number(QCoreApplication::applicationPid())))
        << "the writer holds it now";
    Writer.reset();
    EXPECT_FALSE(QFileInfo::exists(LockFile));
}

// The backup is replaced in one step: an older one stays whole until the new one is complete,
// and the new one is the archive as it was before the save.
TEST_F(WordDataTest, TheBackupIsReplacedInOneStep)
{
    const QString List = Home.Path() + "Words.tlo";
    const QString Backup = Home.Path() + "Words.~lo";
    WriteFile(List, "the list");
    WriteFile(Backup, "older backup");
    ASSERT_TRUE(TWordArchive::BackUpArchive(List, Backup));
    EXPECT_EQ(ReadFile(Backup), "the list");
    WriteFile(Home.Path() + "new.tlo", "new");
    ASSERT_EQ(
        std::rename(QFile::encodeName(Home.Path() + "new.tlo").constData(), QFile::encodeName(List).constData()), 0);
    EXPECT_EQ(ReadFile(Backup), "the list") << "the backup is no longer the list's file";
    EXPECT_FALSE(TWordArchive::BackUpArchive(Home.Path() + "missing.tlo", Backup));
    EXPECT_EQ(ReadFile(Backup), "the list");
    EXPECT_EQ(QDir(Home.Path()).entryList({ "*.tmp*" }, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace

// Opening a list leaves its pictures and clips packed until they are asked for. Whichever were
// unpacked when the collection reads, replaces, removes or saves a picture, each entry keeps
// its own, and nothing of a list closed meanwhile arrives in the folder afterwards.
TEST_F(WordDataTest, PicturesUnpackedBehindTheListStayEachEntrysOwn)
{
    StartUntitled();
    std::map<QString, QByteArray> Pictures; // by word
    for (int I = 0; I < 150; ++I) {
        const QString Word = QStringLiteral("w%1").arg(I);
        const qint32 RowID = Add(Word);
        // Distinct bytes, 256 KB each: unpacking them all takes a moment.
        QByteArray Bytes(256 << 10, char(I));
        Bytes.replace(0, Word.size(), Word.toUtf8());
        WriteFile(Data->PhotoFileNameOf(RowID), Bytes);
        Data->NoteMediaFile(RowID, true);
        Pictures[Word] = Bytes;
    }
    const QString Name = Home.Path() + "Photos.tlo";
    ASSERT_TRUE(SaveAs(Name));

    const QString Copy = Home.Path() + "Copy.tlo";
    QImage Replacement(8, 4, QImage::Format_RGB32);
    Replacement.fill(Qt::red);
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        auto Opened = MakeCollection();
        Opened->OpenFile(Name, TWordData::TListAccess::Read);
        // w95 to w97 (Photo97.ADO to Photo99.ADO) are still packed.
        ASSERT_TRUE(Opened->LocateWord("w97"));
        Opened->ClearPhoto();
        ASSERT_TRUE(Opened->LocateWord("w96"));
        Opened->StorePhoto(Replacement);
        ASSERT_TRUE(Opened->LocateWord("w95"));
        EXPECT_EQ(ReadFile(Opened->PhotoFileName()), Pictures["w95"]);
        // The picture filter reads the folder while the rest is still unpacked.
        Opened->RescanMedia();
        for (int I = 0; I < 150; ++I) {
            ASSERT_TRUE(Opened->LocateWord(QStringLiteral("w%1").arg(I)));
            EXPECT_EQ(Opened->HasPhoto(), I != 97) << I;
        }

        ASSERT_TRUE(Opened->ExportListTo(Copy));
        auto Check = MakeCollection();
        Check->OpenFile(Copy, TWordData::TListAccess::Read);
        for (const auto& [Word, Bytes] : Pictures) {
            ASSERT_TRUE(Check->LocateWord(Word));
            if (Word == "w97")
                EXPECT_FALSE(Check->HasPhoto());
            else if (Word == "w96")
                EXPECT_EQ(Check->LoadPhoto().size(), Replacement.size());
            else
                EXPECT_EQ(ReadFile(Check->PhotoFileName()), Bytes) << Word.toStdString();
        }
        ExpectMediaAgreesWithFiles(*Check);

        // Another list opened while pictures are still on their way: none of them follows.
        auto Switched = MakeCollection();
        Switched->OpenFile(Name, TWordData::TListAccess::Read);
        Switched->OpenFile(Home.Path() + "Empty.tlo");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(QDir(Switched->DataDir()).isEmpty());
    }
}

// A picture whose data was damaged inside the archive (it fails the CRC check) costs nothing
// but itself: the list opens and plays without that picture, the adult is told its entry's
// word once, and every save carries the damaged entry over as it was stored, beside the other
// pictures copied as stored too, through a save after the save and an export to another disk.
TEST_F(WordDataTest, ADamagedPictureIsCarriedOverByEverySave)
{
    StartUntitled();
    std::map<QString, QByteArray> Pictures; // by word
    for (const QString Word : { "cat", "dog", "owl" }) {
        const qint32 RowID = Add(Word);
        Pictures[Word] = QByteArray(4096, Word[0].toLatin1()) + "end of the picture of " + Word.toUtf8();
        WriteFile(Data->PhotoFileNameOf(RowID), Pictures[Word]);
        Data->NoteMediaFile(RowID, true);
    }
    WriteFile(Data->AudioFileName(), WaveBytes);
    Data->NoteMediaFile(Data->CurrentRowID(), false);
    const QString Name = Home.Path() + "Damaged.tlo";
    ASSERT_TRUE(SaveAs(Name));
    QByteArray Archive = ReadFile(Name);
    const qsizetype At = Archive.indexOf("end of the picture of cat");
    ASSERT_GT(At, 0);
    Archive[At] = 'E';
    WriteFile(Name, Archive);
    const auto Before = StoredEntries(Name);

    // The collection that wrote the list opens it again, as it holds the list's lock.
    TWordData* Opened = Data.get();
    Opened->OpenFile(Name);
    EXPECT_EQ(Words(*Opened), (QStringList { "cat", "dog", "owl" }));
    ASSERT_TRUE(Opened->LocateWord("cat"));
    EXPECT_FALSE(Opened->HasPhoto()) << "the child's screen shows no picture for it";
    ASSERT_TRUE(Opened->LocateWord("dog"));
    EXPECT_EQ(ReadFile(Opened->PhotoFileName()), Pictures["dog"]);
    EXPECT_EQ(Opened->TakeDamagedMediaWords(), QStringList { "cat" });
    EXPECT_EQ(Opened->TakeDamagedMediaWords(), QStringList()) << "told once";

    const auto ExpectKept = [&](const QString& Archive, bool SameHeaders) {
        const auto After = StoredEntries(Archive);
        for (const auto& [Entry, Stored] : Before) {
            if (Entry == ListFileEntryName)
                continue;
            SCOPED_TRACE(Entry.toStdString());
            ASSERT_EQ(After.count(Entry), 1u);
            EXPECT_EQ(After.at(Entry).Packed, Stored.Packed);
            EXPECT_EQ(After.at(Entry).Method, Stored.Method);
            if (SameHeaders) {
                EXPECT_EQ(After.at(Entry).Crc, Stored.Crc);
            }
        }
    };
    for (const QString Word : { "hen", "pig" }) {
        SCOPED_TRACE(Word.toStdString());
        Add(*Opened, Word);
        ASSERT_TRUE(Opened->WriteBack()) << "the save is not refused";
        ExpectKept(Name, true);
        auto Check = MakeCollection();
        Check->OpenFile(Name, TWordData::TListAccess::Read);
        EXPECT_TRUE(Words(*Check).contains(Word));
        ASSERT_TRUE(Check->LocateWord("cat"));
        EXPECT_FALSE(Check->HasPhoto());
        EXPECT_EQ(Check->TakeDamagedMediaWords(), QStringList { "cat" });
        for (const QString Sound : { "dog", "owl" }) {
            ASSERT_TRUE(Check->LocateWord(Sound));
            EXPECT_EQ(ReadFile(Check->PhotoFileName()), Pictures[Sound]);
        }
        EXPECT_EQ(ReadFile(Check->AudioFileName()), WaveBytes);
    }
    EXPECT_EQ(StoredEntries(RemoveExt(Name) + ".~lo").at("Photo2.ADO"), Before.at("Photo2.ADO"));
    EXPECT_EQ(QDir(Home.Path()).entryList({ "*.tmp*" }, QDir::Files | QDir::Hidden), QStringList());

    // Where no second link can be made (another disk), each entry is copied into a new
    // archive: the same packed bytes, the CRC of a stored entry computed anew.
    const QString OtherDisk = QStringLiteral("/dev/shm");
    struct stat Here, There;
    if (::stat(QFile::encodeName(Home.Path()).constData(), &Here) == 0
        && ::stat(QFile::encodeName(OtherDisk).constData(), &There) == 0 && Here.st_dev != There.st_dev
        && QFileInfo(OtherDisk).isWritable()) {
        QTemporaryDir Elsewhere(OtherDisk + "/tumbalo-XXXXXX");
        const QString Exported = Elsewhere.path() + "/Exported.tlo";
        ASSERT_TRUE(Opened->ExportListTo(Exported));
        ExpectKept(Exported, false);
    }
}

// A save takes the folder's file where it changed since it was unpacked, in the program or
// outside it, and copies every other entry as stored.
TEST_F(WordDataTest, ASaveTakesWhatChangedAndCopiesTheRest)
{
    StartUntitled();
    for (int I = 0; I < 5; ++I) {
        const qint32 RowID = Add(QStringLiteral("w%1").arg(I));
        WriteFile(Data->PhotoFileNameOf(RowID), QByteArray(2000 + I, char('a' + I)));
        Data->NoteMediaFile(RowID, true);
    }
    WriteFile(Data->DataDir() + "Grid.ini", QByteArray("[Grid]\r\nColumn=Word,120,1\r\n").repeated(20));
    const QString Name = Home.Path() + "Changes.tlo";
    ASSERT_TRUE(SaveAs(Name));
    const auto Before = StoredEntries(Name);

    TWordData* Opened = Data.get();
    Opened->OpenFile(Name);
    // w0 stays packed; w1 is shown and stays as it was; w2 changes outside the program;
    // w3 is replaced in the editor; w4's picture is removed.
    ASSERT_TRUE(Opened->LocateWord("w1"));
    ASSERT_TRUE(Opened->HasPhoto());
    ASSERT_TRUE(Opened->LocateWord("w2"));
    ASSERT_TRUE(Opened->HasPhoto());
    WriteFile(Opened->PhotoFileName(), "changed outside");
    ASSERT_TRUE(Opened->LocateWord("w3"));
    QImage Replacement(8, 4, QImage::Format_RGB32);
    Replacement.fill(Qt::red);
    Opened->StorePhoto(Replacement);
    ASSERT_TRUE(Opened->LocateWord("w4"));
    Opened->ClearPhoto();
    Opened->SetModified(true);
    ASSERT_TRUE(Opened->WriteBack());

    const auto After = StoredEntries(Name);
    const auto Entry = [](qint32 I) { return QStringLiteral("Photo%1.ADO").arg(I + 2); };
    EXPECT_EQ(After.at(Entry(0)), Before.at(Entry(0)));
    EXPECT_EQ(After.at(Entry(1)), Before.at(Entry(1)));
    EXPECT_EQ(After.at(Entry(2)).Packed, "changed outside");
    EXPECT_TRUE(After.at(Entry(3)).Packed.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(After.count(Entry(4)), 0u);
    EXPECT_EQ(After.at("Grid.ini"), Before.at("Grid.ini")) << "deflated, copied as it was packed";
    EXPECT_EQ(After.at("Grid.ini").Method, ZIP_CM_DEFLATE);
    ExpectMediaAgreesWithFiles(*Opened);
}
