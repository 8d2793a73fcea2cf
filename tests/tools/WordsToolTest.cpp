// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixtures.h"
#include "PictureFixtures.h"
#include "TestHome.h"
#include "uEncrypt.h"
#include "uFileLock.h"
#include "uLearningRecord.h"
#include "uPictureFiles.h"
#include "uWordArchive.h"
#include "uWordData.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct TRun
{
    int Status;
    QByteArray Out;
    QByteArray Err;
};

// Runs the word list tool with Args and Input on standard input.
TRun RunTool(const QStringList& Args, const QByteArray& Input = {})
{
    QProcess Tool;
    Tool.start(QStringLiteral(TUMBALO_WORDS_TOOL), Args);
    EXPECT_TRUE(Tool.waitForStarted());
    Tool.write(Input);
    Tool.closeWriteChannel();
    EXPECT_TRUE(Tool.waitForFinished(30000));
    return { Tool.exitStatus() == QProcess::NormalExit ? Tool.exitCode() : -1, Tool.readAllStandardOutput(),
        Tool.readAllStandardError() };
}

QByteArray ReadFile(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& Path, const QByteArray& Data)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_EQ(File.write(Data), Data.size());
}

// Every file of a folder with its content.
QMap<QString, QByteArray> Files(const QString& Folder)
{
    QMap<QString, QByteArray> Result;
    for (const QString& Name : QDir(Folder).entryList(QDir::Files | QDir::Hidden))
        Result[Name] = ReadFile(Folder + "/" + Name);
    return Result;
}

class WordsToolTest : public ::testing::Test
{
protected:
    // Writes a word archive Name holding Words (in this order); a word ending in "+" gets a
    // picture (the "+" is not part of it).
    void MakeList(const QString& Name, const QStringList& Words)
    {
        TWordData Data(CreateWorkDir());
        for (QString Word : Words) {
            const bool Picture = Word.endsWith('+');
            if (Picture)
                Word.chop(1);
            Data.DataSet().Append();
            Data.DataSet().FieldByName("Word").SetAsString(Word);
            Data.DataSet().Post();
            if (Picture) {
                QImage Image(4, 4, QImage::Format_RGB32);
                Image.fill(Qt::red);
                Data.StorePhoto(Image);
            }
        }
        Data.SetModified(true);
        ASSERT_TRUE(Data.SaveToFile(Name));
    }

    // The dump of a list: one line per entry.
    QStringList Dump(const QString& Name)
    {
        const TRun Run = RunTool({ "dump", Name });
        EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
        QStringList Lines = QString::fromUtf8(Run.Out).split('\n');
        Lines.removeLast();
        return Lines;
    }

    TestHome Home;
};

TEST_F(WordsToolTest, DumpPrintsOneLinePerEntryInTableOrder)
{
    const QString Name = Home.Path() + "Words.tlo";
    {
        TWordData Data(CreateWorkDir());
        TDataTable& Table = Data.DataSet();
        const auto Add = [&](const QString& Word, const QVariant& Color, const QString& Category) {
            Table.Append();
            Table.FieldByName("Word").SetAsString(Word);
            Table.FieldByName("BackColor").SetValue(Color);
            Table.FieldByName("Category").SetAsString(Category);
            Table.Post();
        };
        Add("cat", 255, "animal");
        QImage Picture(4, 4, QImage::Format_RGB32);
        Picture.fill(Qt::gray);
        Data.StorePhoto(Picture);
        Data.MarkWordRead();
        Add("海海", {}, "");
        QFile Clip(Home.Path() + "clip.wav");
        ASSERT_TRUE(Clip.open(QIODevice::WriteOnly));
        Clip.write("RIFF....WAVE");
        Clip.close();
        Data.StoreAudio(Clip.fileName());
        Add("a\tb", QVariant(qint64(0xFF00000F)), "x");
        ASSERT_TRUE(Data.SaveToFile(Name));
    }
    const TRun Run = RunTool({ "dump", Name });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(Run.Out),
        "2\tcat\t255\tanimal\tAbleToReadWord\tyes\tno\n"
        "3\t海海\t\t\t\tno\tyes\n"
        "4\ta\\tb\t4278190095\tx\t\tno\tno\n");
}

TEST_F(WordsToolTest, NewMakesAnEmptyListAndNeverOverwrites)
{
    const QString Name = Home.Path() + "New.tlo";
    EXPECT_EQ(RunTool({ "new", Name }).Status, 0);
    ASSERT_TRUE(QFileInfo(Name).isFile());
    const TRun Dump = RunTool({ "dump", Name });
    EXPECT_EQ(Dump.Status, 0);
    EXPECT_TRUE(Dump.Out.isEmpty());

    const TRun Again = RunTool({ "new", Name });
    EXPECT_EQ(Again.Status, 1);
    EXPECT_TRUE(Again.Err.contains("exists already"));
}

TEST_F(WordsToolTest, EncryptAndDecryptAreEachOthersReverse)
{
    const QByteArray Plain = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"/>\r\n海海";
    const TRun Encrypted = RunTool({ "encrypt" }, Plain);
    ASSERT_EQ(Encrypted.Status, 0);
    EXPECT_EQ(Encrypted.Out, TFrmEncrypt::EncryptText(Plain));
    const TRun Decrypted = RunTool({ "decrypt" }, Encrypted.Out + "\n");
    ASSERT_EQ(Decrypted.Status, 0);
    EXPECT_EQ(Decrypted.Out, Plain);
}

TEST_F(WordsToolTest, AppendTakesTextArchivesAndFoldersAndSavesWithABackup)
{
    const QString List = Home.Path() + "List.tlo";
    MakeList(List, { "x" });
    const QString Backup = Home.Path() + "List.~lo";

    // A text file written on a Chinese system (GB18030), blanks and empty lines kept.
    const QString Text = Home.Path() + "words.txt";
    WriteFile(Text, "\xBA\xA3\xBA\xA3\r\n\r\n  cat  \r\n");
    QByteArray Before = ReadFile(List);
    TRun Run = RunTool({ "append", List, Text });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(Run.Out, "3 entries appended\n");
    EXPECT_EQ(ReadFile(Backup), Before);
    EXPECT_EQ(Dump(List),
        (QStringList {
            "2\tx\t\t\t\tno\tno", "3\t海海\t\t\t\tno\tno", "4\t\t\t\t\tno\tno", "5\t  cat  \t\t\t\tno\tno" }));

    // Another word archive, whatever the letter case of its extension: words trimmed, pictures kept.
    const QString Other = Home.Path() + "Other.TLO";
    MakeList(Other, { " dog +", "cow" });
    Before = ReadFile(List);
    Run = RunTool({ "append", List, Other });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(ReadFile(Backup), Before);
    EXPECT_EQ(Dump(List).mid(4), (QStringList { "6\tdog\t4278190095\t\t\tyes\tno", "7\tcow\t4278190095\t\t\tno\tno" }));
    EXPECT_TRUE(QDir(WorkRoot()).isEmpty()); // the import's folder is gone

    // A folder holding an unpacked list is read and left as it was.
    const QString Folder = Home.Path() + "unpacked";
    TWordArchive::UnpackArchive(Other, Folder);
    const auto FolderBefore = Files(Folder);
    Run = RunTool({ "append", List, Folder });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(Dump(List).size(), 8);
    EXPECT_EQ(Files(Folder), FolderBefore);
}

TEST_F(WordsToolTest, PhotosAppendsAFoldersPicturesAsTheEditorsDropDoes)
{
    using namespace picturefixtures;
    const QString Folder = Home.Path() + "photos/";
    ASSERT_TRUE(QDir().mkpath(Folder + "sub"));
    WriteFile(Folder + "red_ball.png", Encoded(TwoColours(8, 6, Qt::red, Qt::red), "PNG"));
    WriteFile(Folder + "dog-2.jpg", TurnedJpeg(TwoColours(40, 20, Qt::red, Qt::blue)));
    WriteFile(Folder + "dog-10.jpg", Encoded(TwoColours(8, 6, Qt::green, Qt::green), "JPG"));
    WriteFile(Folder + QString::fromUtf8("奶奶.jpg"), Encoded(TwoColours(8, 6, Qt::blue, Qt::blue), "JPG"));
    WriteFile(Folder + QString::fromUtf8("奶奶.mp3"), "ID3");
    WriteFile(Folder + "notes.txt", "not a picture, left out of a folder");
    WriteFile(Folder + "sub/deeper.png", Encoded(TwoColours(8, 6, Qt::red, Qt::red), "PNG"));
    const QString List = Home.Path() + "Photos.tlo";
    MakeList(List, { "x" });

    const TRun Run = RunTool({ "photos", List, Folder });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(Run.Out, "4 entries appended\n");
    EXPECT_EQ(Dump(List),
        (QStringList { "2\tx\t\t\t\tno\tno", "3\tdog 2\t\t\t\tyes\tno", "4\tdog 10\t\t\t\tyes\tno",
            "5\tred ball\t\t\t\tyes\tno", "6\t奶奶\t\t\t\tyes\tyes" }));

    // The editor's drop of the same folder: the same words, pictures and clips, byte for byte.
    TWordData Dropped(CreateWorkDir());
    Dropped.DataSet().Append();
    Dropped.DataSet().FieldByName("Word").SetAsString("x");
    Dropped.DataSet().Post();
    EXPECT_EQ(Dropped.AppendSources(TPictureFiles::Sort({ Folder })), 4);
    const QString Unpacked = Home.Path() + "unpacked";
    TWordArchive::UnpackArchive(List, Unpacked);
    TWordData Tool(Unpacked + "/", {}, false);
    ASSERT_EQ(Tool.DataSet().RecordCount(), Dropped.DataSet().RecordCount());
    for (int Row = 1; Row < Tool.DataSet().RecordCount(); ++Row) {
        Tool.DataSet().SetRecNo(Row);
        Dropped.DataSet().SetRecNo(Row);
        EXPECT_EQ(Tool.DataSet().FieldByName("Word").AsString(), Dropped.DataSet().FieldByName("Word").AsString());
        EXPECT_EQ(ReadFile(Tool.PhotoFileName()), ReadFile(Dropped.PhotoFileName())) << Row;
        EXPECT_EQ(Tool.HasAudio(), Dropped.HasAudio()) << Row;
    }
    // The turned photo is stored upright.
    Tool.DataSet().SetRecNo(1);
    EXPECT_EQ(AsStored(ReadFile(Tool.PhotoFileName())).size(), QSize(20, 40));
}

TEST_F(WordsToolTest, PhotosRefusesWhatIsNoPictureAndSkipsADamagedOne)
{
    using namespace picturefixtures;
    const QString List = Home.Path() + "Photos.tlo";
    MakeList(List, { "x" });
    const QByteArray Before = ReadFile(List);
    const QString Text = Home.Path() + "words.txt";
    WriteFile(Text, "cat\n");
    const QString Cat = Home.Path() + "cat.png";
    WriteFile(Cat, Encoded(TwoColours(8, 6, Qt::red, Qt::red), "PNG"));
    const QString Empty = Home.Path() + "empty";
    ASSERT_TRUE(QDir().mkpath(Empty));
    struct TCase
    {
        QStringList Args;
        const char* Said;
    };
    const TCase Refused[] = {
        { { "photos", List, Cat, Text }, "is not a picture" },
        { { "photos", List, Home.Path() + "missing.jpg" }, "There is no file or folder" },
        { { "photos", List, Empty }, "holds no pictures" },
        { { "photos", Home.Path() + "NoList.tlo", Cat }, "No such word list" },
        { { "photos", List }, "usage:" },
    };
    for (const TCase& Case : Refused) {
        const TRun Run = RunTool(Case.Args);
        EXPECT_NE(Run.Status, 0) << Case.Said;
        EXPECT_TRUE(Run.Err.contains(Case.Said)) << Run.Err.toStdString();
        EXPECT_EQ(ReadFile(List), Before) << Case.Said;
    }

    // A picture that proves damaged only when read in full is left out and named; the others
    // are appended and saved.
    const QString Broken = Home.Path() + "broken.jpg";
    WriteFile(Broken, Encoded(TwoColours(64, 64, Qt::red, Qt::blue), "JPG").left(200));
    const TRun Run = RunTool({ "photos", List, Broken, Cat });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_TRUE(Run.Err.contains("broken.jpg")) << Run.Err.toStdString();
    EXPECT_EQ(Dump(List), (QStringList { "2\tx\t\t\t\tno\tno", "3\tcat\t\t\t\tyes\tno" }));
}

TEST_F(WordsToolTest, PhotosNeverReadsAPipeNamedLikeAPhoto)
{
    const QString List = Home.Path() + "Photos.tlo";
    MakeList(List, { "x" });
    const fixtures::TPipeFile Pipe(Home.Path() + "photo.jpg");
    const TRun Run = RunTool({ "photos", List, Home.Path() + "photo.jpg" });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_TRUE(Run.Err.contains("neither a file nor a folder")) << Run.Err.toStdString();
}

TEST_F(WordsToolTest, ExportWritesTheWordsOrTheWholeListAndLeavesTheListAlone)
{
    const QString List = Home.Path() + "List.tlo";
    MakeList(List, { "  cat  ", "海海+", "dog" });
    const QByteArray Before = ReadFile(List);

    const QString Text = Home.Path() + "out.txt";
    TRun Run = RunTool({ "export", List, Text });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(ReadFile(Text), "  cat  \r\n\xE6\xB5\xB7\xE6\xB5\xB7\r\ndog\r\n");

    const QString Copy = Home.Path() + "Copy.TLO";
    Run = RunTool({ "export", List, Copy });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(Dump(Copy), Dump(List));

    EXPECT_EQ(ReadFile(List), Before);
    EXPECT_FALSE(QFileInfo::exists(Home.Path() + "List.~lo"));
}

TEST_F(WordsToolTest, DedupeRemovesDuplicatesLogsThemAndSavesOnlyWhenItDid)
{
    const QString List = Home.Path() + "List.tlo";
    MakeList(List, { "cat", "dog", "cat", "cat+" });
    const QByteArray Before = ReadFile(List);

    TRun Run = RunTool({ "dedupe", List });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(Run.Out, "2 duplicate entries deleted\n");
    EXPECT_EQ(ReadFile(Home.Path() + "Log.log"), "Delete record: 2;\tcat;\r\nDelete record: 4;\tcat;\r\n");
    EXPECT_EQ(ReadFile(Home.Path() + "List.~lo"), Before);
    EXPECT_EQ(Dump(List), (QStringList { "3\tdog\t\t\t\tno\tno", "5\tcat\t\t\t\tyes\tno" }));

    // Nothing left to remove: nothing logged, nothing written.
    const QByteArray After = ReadFile(List);
    QFile::remove(Home.Path() + "List.~lo");
    Run = RunTool({ "dedupe", List });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(Run.Out, "0 duplicate entries deleted\n");
    EXPECT_EQ(ReadFile(Home.Path() + "Log.log").count("\r\n"), 2);
    EXPECT_EQ(ReadFile(List), After);
    EXPECT_FALSE(QFileInfo::exists(Home.Path() + "List.~lo"));
}

TEST_F(WordsToolTest, HistoryPrintsTheRecordOldestFirstWithTheWords)
{
    const QString List = Home.Path() + "List.tlo";
    MakeList(List, { "cat", "海\t海", "dog" });
    {
        // Marks of today's run, and older ones written at another offset; dog (4) was removed.
        TWordData Data(CreateWorkDir());
        Data.OpenFile(List);
        WriteFile(Data.DataDir() + TLearningRecord::FileName,
            "2026-12-02T09:00:00+01:00\t3\tFailToReadPic\n"
            "2026-12-02T07:30:00+00:00\t2\tAbleToReadWord\n" // 08:30 at +01:00: earlier
            "2026-12-03T10:00:00-05:00\t4\tAbleToReadPic\n"
            "2026-12-04T10:00:00+01:00\t3\tAbleTo"); // torn
        Data.DataSet().Last();
        Data.DataSet().Delete();
        ASSERT_TRUE(Data.SaveToFile(List));
    }
    const TRun Run = RunTool({ "history", List });
    EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(Run.Out),
        "2026-12-02T07:30:00+00:00\t2\tcat\tAbleToReadWord\n"
        "2026-12-02T09:00:00+01:00\t3\t海\\t海\tFailToReadPic\n"
        "2026-12-03T10:00:00-05:00\t4\t\tAbleToReadPic\n");

    // A list without a record has no history.
    const QString Empty = Home.Path() + "Empty.tlo";
    MakeList(Empty, { "cat" });
    const TRun None = RunTool({ "history", Empty });
    EXPECT_EQ(None.Status, 0);
    EXPECT_TRUE(None.Out.isEmpty());
}

TEST_F(WordsToolTest, AppendAndExportCarryTheRecordByteForByte)
{
    const QString List = Home.Path() + "List.tlo";
    MakeList(List, { "cat" });
    // A record as a copy of the program left it: a note this program never writes, a torn end.
    const QByteArray Record = "2026-12-02T09:00:00+01:00\t2\tFailToReadWord\r\n# note\n2026-12-03T09:";
    {
        TWordData Data(CreateWorkDir());
        Data.OpenFile(List);
        WriteFile(Data.DataDir() + TLearningRecord::FileName, Record);
        ASSERT_TRUE(Data.SaveToFile(List));
    }
    const auto RecordIn = [](const QString& Archive) {
        QTemporaryDir Folder;
        TWordArchive::UnpackArchive(Archive, Folder.path());
        return ReadFile(Folder.path() + "/" + TLearningRecord::FileName);
    };
    const QString Text = Home.Path() + "more.txt";
    WriteFile(Text, "dog\r\n");
    TRun Run = RunTool({ "append", List, Text });
    ASSERT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(Dump(List).size(), 2);
    EXPECT_EQ(RecordIn(List), Record);

    const QString Copy = Home.Path() + "Copy.tlo";
    Run = RunTool({ "export", List, Copy });
    ASSERT_EQ(Run.Status, 0) << Run.Err.toStdString();
    EXPECT_EQ(RecordIn(Copy), Record);
}

TEST_F(WordsToolTest, BadInputGivesAClearErrorAndANonZeroStatus)
{
    MakeList(Home.Path() + "List.tlo", { "cat" });
    const QByteArray List = ReadFile(Home.Path() + "List.tlo");
    MakeList(Home.Path() + "Words.dat", { "dog" });
    const QByteArray Words = ReadFile(Home.Path() + "Words.dat");
    QDir().mkpath(Home.Path() + "sub");
    const QString NotAList = Home.Path() + "text.tlo";
    QFile File(NotAList);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("just text");
    File.close();
    const QString Program = Home.Path() + "program.txt";
    WriteFile(Program,
        QByteArray("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
            10)
            .repeated(100));
    const fixtures::TPipeFile Pipe(Home.Path() + "pipe.txt");

    struct Case
    {
        QStringList Args;
        QByteArray Input;
        int Status;
        const char* Error;
    };
    const Case Cases[] = {
        { {}, {}, 2, "usage" },
        { { "frobnicate" }, {}, 2, "usage" },
        { { "dump" }, {}, 2, "usage" },
        { { "dump", Home.Path() + "missing.tlo" }, {}, 1, "No such word list" },
        { { "dump", NotAList }, {}, 1, "Fail to unzip" },
        { { "decrypt" }, "not base64!", 1, "Invalid Base64 Character" },
        { { "append", Home.Path() + "List.tlo" }, {}, 2, "usage" },
        { { "append", Home.Path() + "missing.tlo", Home.Path() + "List.tlo" }, {}, 1, "No such word list" },
        { { "append", Home.Path() + "List.tlo", Home.Path() + "missing.txt" }, {}, 1, "No such file or folder" },
        { { "append", Home.Path() + "List.tlo", NotAList }, {}, 1, "Fail to unzip" },
        { { "append", Home.Path() + "List.tlo", Program }, {}, 1, "is not a text file" },
        { { "append", Home.Path() + "List.tlo", Home.Path() + "pipe.txt" }, {}, 1, "Neither a file nor a folder" },
        { { "dump", Home.Path() + "pipe.txt" }, {}, 1, "No such word list" },
        { { "export", Home.Path() + "List.tlo", " " }, {}, 1, "No name to export to" },
        { { "export", Home.Path() + "List.tlo", Home.Path() + "no/such/folder.txt" }, {}, 1, "Cannot write the file" },
        { { "dedupe", NotAList }, {}, 1, "Fail to unzip" },
        { { "history" }, {}, 2, "usage" },
        { { "history", Home.Path() + "missing.tlo" }, {}, 1, "No such word list" },
        { { "history", NotAList }, {}, 1, "Fail to unzip" },
        // Never onto the list's own file, whatever the extension or the way it is named.
        { { "export", Home.Path() + "List.tlo", Home.Path() + "List.tlo" }, {}, 1, "its own file" },
        { { "export", Home.Path() + "List.tlo", Home.Path() + "sub/../List.tlo" }, {}, 1, "its own file" },
        { { "export", Home.Path() + "Words.dat", Home.Path() + "Words.dat" }, {}, 1, "its own file" },
    };
    for (const Case& C : Cases) {
        const TRun Run = RunTool(C.Args, C.Input);
        EXPECT_EQ(Run.Status, C.Status) << C.Args.join(' ').toStdString();
        EXPECT_TRUE(Run.Err.contains(C.Error)) << Run.Err.toStdString();
    }
    // A failed append or export leaves the list as it was.
    EXPECT_EQ(ReadFile(Home.Path() + "List.tlo"), List);
    EXPECT_EQ(ReadFile(Home.Path() + "Words.dat"), Words);
    EXPECT_FALSE(QFileInfo::exists(Home.Path() + "List.~lo"));
}

TEST(WordsToolQuestions, HelpAndVersionPrintOnStandardOutputAndSucceed)
{
    const struct
    {
        const char* Argument;
        const char* Output;
    } Cases[] = { { "--help", "usage: tumbalo-words dump" }, { "--version", "tumbalo-words " TUMBALO_VERSION "\n" } };
    for (const auto& C : Cases) {
        const TRun Run = RunTool({ C.Argument });
        EXPECT_EQ(Run.Status, 0) << C.Argument;
        EXPECT_TRUE(Run.Out.contains(C.Output)) << Run.Out.toStdString();
        EXPECT_TRUE(Run.Err.isEmpty()) << Run.Err.toStdString();
    }
}

// Writers of one list take turns: each holds the list from reading it to writing it back, so
// none loses another's entries. One that waits too long gives up, names the holder, and
// changes nothing.
TEST_F(WordsToolTest, WritersOfOneListTakeTurnsAndLoseNothing)
{
    const QString List = Home.Path() + "List.tlo";
    MakeList(List, { "start" });
    constexpr int Writers = 4;
    std::vector<std::unique_ptr<QProcess>> Runs;
    QStringList Expected { "start" };
    for (int W = 0; W < Writers; ++W) {
        const QString Text = Home.Path() + QStringLiteral("words%1.txt").arg(W);
        WriteFile(Text, QStringLiteral("word%1a\nword%1b\n").arg(W).toUtf8());
        Expected << QStringLiteral("word%1a").arg(W) << QStringLiteral("word%1b").arg(W);
        Runs.push_back(std::make_unique<QProcess>());
        Runs.back()->start(QStringLiteral(TUMBALO_WORDS_TOOL), { "append", List, Text });
    }
    for (const auto& Run : Runs) {
        ASSERT_TRUE(Run->waitForFinished(30000));
        EXPECT_EQ(Run->exitCode(), 0) << Run->readAllStandardError().toStdString();
    }
    QStringList Found;
    for (const QString& Line : Dump(List))
        Found << Line.section('\t', 1, 1);
    Found.sort();
    Expected.sort();
    EXPECT_EQ(Found, Expected);

    // The program has the list open: the tool waits, then gives up.
    TFileLock Program;
    ASSERT_EQ(Program.Lock(Home.Path() + ".List.tlo.lock", 0), TFileLock::TResult::Locked);
    const QByteArray Before = ReadFile(List);
    const TRun Run = RunTool({ "append", List, Home.Path() + "words0.txt" });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_TRUE(Run.Err.contains("is being changed by another program")) << Run.Err.toStdString();
    EXPECT_TRUE(Run.Err.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid()).toUtf8()))
        << Run.Err.toStdString();
    EXPECT_EQ(ReadFile(List), Before);
    Program.Unlock();
    EXPECT_EQ(QDir(Home.Path()).entryList(QDir::Hidden | QDir::Files, QDir::Name).filter(".lock"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(WorkRoot())) << "every working folder is gone";
}

} // namespace
