// SPDX-License-Identifier: GPL-3.0-or-later
#include "uWordData.h"

#include "ArchiveFixtures.h"
#include "Error.h"
#include "FakeClipboard.h"
#include "TestHome.h"
#include "uLogHandler.h"
#include "uWordArchive.h"
#include "uWorkFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

using namespace fixtures;

// Texts in failure messages as text, not as arrays of code units.
static void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// A clip's bytes: a short RIFF header and 500 filler bytes. Add appends the entry's RowID, so each
// stored clip differs and its source can be told from its content.
const QByteArray WaveBytes = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(500, '\x22');

// A program folder of its own with the program-wide log on its "Log.log", a collection on a
// fresh working folder, and a clipboard in memory.
class WordDataImportTest : public ::testing::Test
{
protected:
    // Installs a handler writing to the test's own Log.log and keeps the program-wide one to put
    // back; the collection is made afterwards.
    void SetUp() override
    {
        auto Log = std::make_unique<TLogHandler>();
        Log->SetFileName(LogName());
        FOldLog = ReplaceLogHandler(std::move(Log));
        Data = MakeCollection();
    }
    // The collection goes first, while the test's handler is still installed; only then does the
    // old handler return.
    void TearDown() override
    {
        Data.reset();
        ReplaceLogHandler(std::move(FOldLog));
    }

    // Created must come back true, so each collection starts on a fresh working folder. Of the
    // services only the clipboard is given.
    std::unique_ptr<TWordData> MakeCollection()
    {
        bool Created = false;
        const QString Dir = CreateWorkDir(&Created);
        EXPECT_TRUE(Created);
        return std::make_unique<TWordData>(Dir, TWordDataServices { nullptr, nullptr, &Board });
    }

    QString LogName() const { return Home.Path() + "Log.log"; }

    // Appends and posts an entry; Media holds 'P' for a picture, 'A' for a clip. Gives its RowID.
    qint32 Add(TWordData& Target, const QString& Word, const QVariant& Category = {}, const char* Media = "",
        const QVariant& Color = {}, const QString& Status = {})
    {
        // The row is appended and posted first; the media calls below work on the current entry
        // and need its RowID.
        TDataTable& Table = Target.DataSet();
        Table.Append();
        Table.FieldByName("Word").SetValue(Word);
        Table.FieldByName("Category").SetValue(Category);
        Table.FieldByName("BackColor").SetValue(Color);
        // Status is set only when given, so by default it stays null and Entries shows "~".
        if (!Status.isEmpty())
            Table.FieldByName("Status").SetValue(Status);
        Table.Post();
        const qint32 RowID = Target.CurrentRowID();
        if (QByteArray(Media).contains('P')) {
            QImage Picture(4, 4, QImage::Format_RGB32);
            // The colour comes from the low 24 bits of the word's hash, so pictures of different
            // words can differ, which the import test relies on when comparing picture bytes.
            Picture.fill(QColor::fromRgb(static_cast<QRgb>(qHash(Word) & 0xFFFFFF)));
            Target.StorePhoto(Picture);
        }
        if (QByteArray(Media).contains('A')) {
            const QString Clip = Home.Path() + "clip.wav";
            // The clip holds WaveBytes plus the RowID's digits: RowID 3 gives WaveBytes followed
            // by "3".
            WriteFile(Clip, WaveBytes + QByteArray::number(RowID));
            Target.StoreAudio(Clip);
        }
        return RowID;
    }
    // The same on the fixture's own collection.
    qint32 Add(const QString& Word, const QVariant& Category = {}, const char* Media = "")
    {
        return Add(*Data, Word, Category, Media);
    }

    // Each entry as "RowID Word|Category|Status|BackColor|media" in table order; null shows as "~".
    static QStringList Entries(TWordData& Source)
    {
        QStringList Result;
        TDataTable& Table = Source.DataSet();
        const auto Text = [&](int Row, const char* Field) {
            // An invalid QVariant stands for a null field and shows as "~"; an empty string shows
            // as nothing.
            const QVariant V = Table.Value(Row, Table.FieldIndex(Field));
            return V.isValid() ? V.toString() : QStringLiteral("~");
        };
        for (int Row = 0; Row < Table.RecordCount(); ++Row) {
            const qint32 RowID = Table.Value(Row, Table.FieldIndex("RowID")).toInt();
            const QVariant Color = Table.Value(Row, Table.FieldIndex("BackColor"));
            Result << QStringLiteral("%1 %2|%3|%4|%5|%6%7")
                          .arg(RowID)
                          .arg(Text(Row, "Word"), Text(Row, "Category"), Text(Row, "Status"),
                              Color.isValid() ? QString::number(static_cast<quint32>(Color.toInt()), 16)
                                              : QStringLiteral("~"),
                              Source.HasPhotoOf(RowID) ? "P" : "", Source.HasAudioOf(RowID) ? "A" : "");
        }
        return Result;
    }

    static QStringList Words(TWordData& Source)
    {
        QStringList Result;
        TDataTable& Table = Source.DataSet();
        for (int Row = 0; Row < Table.RecordCount(); ++Row)
            Result << Table.Value(Row, Table.FieldIndex("Word")).toString();
        return Result;
    }

    // Writes Source as a word archive Name.
    static void SaveList(TWordData& Source, const QString& Name)
    {
        // ASSERT in a helper returns only from the helper; the calling test goes on.
        Source.SetModified(true);
        ASSERT_TRUE(Source.SaveToFile(Name));
    }

    // The names of the files a word archive holds.
    QStringList ArchiveFiles(const QString& Name)
    {
        // A scratch folder, removed before and after unpacking so only this archive's files are
        // listed, sorted by name.
        const QString Folder = Home.Path() + "look/";
        DeleteDirectory(Folder);
        TWordArchive::UnpackArchive(Name, Folder);
        QStringList Files = QDir(Folder).entryList(QDir::Files, QDir::Name);
        DeleteDirectory(Folder);
        return Files;
    }

    QStringList LogLines() const
    {
        const QByteArray Log = ReadFile(LogName());
        // ReadFile gives "<missing>" for a file that does not exist: no log, no lines.
        if (Log == "<missing>")
            return {};
        QStringList Lines = QString::fromUtf8(Log).split("\r\n");
        // Every line ends with CR LF, so the last piece of the split must be empty; this also
        // checks that the final line is complete.
        EXPECT_EQ(Lines.takeLast(), "");
        return Lines;
    }

    TestHome Home;
    // The clipboard MakeCollection hands to every collection; tests set its PlainText.
    FakeClipboard Board;
    // The fixture's collection, made in SetUp and destroyed first in TearDown.
    std::unique_ptr<TWordData> Data;

private:
    // The program-wide handler replaced in SetUp, restored in TearDown.
    std::unique_ptr<TLogHandler> FOldLog;
};

// ---------------------------------------------------------------------------------------
// Text files and pasted lines

TEST_F(WordDataImportTest, TextFileGivesOneEntryPerLineExactlyAsRead)
{
    struct Case
    {
        const char* Name;
        QByteArray Bytes;
        QStringList Words;
    };
    // Exactly 50 characters each, the length long lines are cut to.
    const QString Fifty = QString(50, 'a');
    const QString FiftyChinese = QString(50, QChar(0x6D77));
    // Any kind of line break ends a line and blanks inside lines are kept; a final break adds no
    // empty line, though a lone break gives one; the encoding comes from a byte order mark or from
    // the bytes themselves.
    const Case Cases[] = {
        { "CR LF with a final break", "cat\r\n\r\ndog\r\n", { "cat", "", "dog" } },
        { "LF, no final break", "cat\n\ndog", { "cat", "", "dog" } },
        { "CR only", "cat\r\rdog\r", { "cat", "", "dog" } },
        { "blanks kept", "  cat  \r\n\tdog", { "  cat  ", "\tdog" } },
        { "empty file", "", {} },
        { "a lone line break", "\r\n", { "" } },
        { "UTF-8 with a byte order mark", "\xEF\xBB\xBF海海\r\n", { "海海" } },
        { "UTF-16 as Notepad saves it",
            QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE)(u"海海\r\ncat"), { "海海", "cat" } },
        { "GB18030 (not valid UTF-8)", "\xBA\xA3\xBA\xA3\r\n\xBA\xBA\xD7\xD6\xA8\xA6\r\n", { "海海", "汉字é" } },
        { "long lines cut to 50 characters", (Fifty + "bcd\n" + FiftyChinese + "海海").toUtf8(),
            { Fifty, FiftyChinese } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh collection per case with one entry "x", so the read lines must go after it.
        auto Target = MakeCollection();
        Add(*Target, "x");
        const QString Name = Home.Path() + "words.txt";
        WriteFile(Name, C.Bytes);
        // The return value is the number of entries appended.
        EXPECT_EQ(Target->AppendFromTextFile(Name), C.Words.size());
        EXPECT_EQ(Words(*Target), QStringList { "x" } + C.Words);
        // Nothing but the Word is set, and no entry has media.
        const QStringList All = Entries(*Target);
        // Entry 0 is "x"; the suffix means Category, Status and BackColor null and no picture or
        // clip.
        for (qsizetype I = 1; I < All.size(); ++I)
            EXPECT_TRUE(All[I].endsWith("|~|~|~|")) << All[I].toStdString();
    }
}

TEST_F(WordDataImportTest, UnreadableTextFileIsAnErrorAndAppendsNothing)
{
    Add("x");
    // A folder with a text extension and a missing file must both throw.
    const QString Folder = Home.Path() + "folder.txt";
    QDir().mkpath(Folder);
    EXPECT_THROW(Data->AppendFromTextFile(Folder), Error);
    EXPECT_THROW(Data->AppendFromTextFile(Home.Path() + "missing.txt"), Error);
    // A file far larger than any word list (a sparse one: it takes no room on the disk).
    QFile Huge(Home.Path() + "huge.txt");
    // qint64(257) << 20 is 257 MiB; resized without writing, the file is sparse.
    ASSERT_TRUE(Huge.open(QIODevice::WriteOnly) && Huge.resize(qint64(257) << 20));
    Huge.close();
    // Read through AppendFromFile; its size alone must refuse it, and none of the three calls
    // appends anything.
    EXPECT_THROW(Data->AppendFromFile(Huge.fileName()), Error);
    EXPECT_EQ(Words(*Data), QStringList { "x" });
}

// A program, a picture or random bytes picked as a text file would become thousands of
// garbage entries; they are refused as a whole, naming the file.
TEST_F(WordDataImportTest, FilesThatAreNoTextAreRefused)
{
    // 64 KiB from a fixed seed, so the same bytes on every run.
    QByteArray Random(64 * 1024, Qt::Uninitialized);
    QRandomGenerator Generator(5);
    for (char& B : Random)
        B = char(Generator.bounded(256));
    const struct
    {
        const char* Title;
        QByteArray Bytes;
    } Cases[] = {
        { "a program",
            QByteArray("\x7F"
                       "ELF\x02\x01\x01\0\0\0\0",
                11)
                    .repeated(500)
                + "main\nexit\n" },
        { "random bytes", Random },
        { "control characters", QByteArray("\x01\x02\x03\n\x04\x05\n").repeated(100) },
    };
    Add("x");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        const QString Name = Home.Path() + "words.txt";
        WriteFile(Name, Case.Bytes);
        try {
            Data->AppendFromFile(Name);
            ADD_FAILURE() << "appended";
        } catch (const Error& E) {
            // The whole message is fixed; only the file's name varies.
            EXPECT_EQ(E.Text(), QString("The file \"%1\" is not a text file.").arg(Name));
        }
        // Checked after every case, so no case appends anything, not even part of the file.
        EXPECT_EQ(Words(*Data), QStringList { "x" });
    }
}

// A list folder picked for an import may hold anything under the list file's name: a pipe
// must not hang the program, a device or a huge file must not fill the memory. Each is
// refused with the file's name, and nothing is appended.
TEST_F(WordDataImportTest, ListFilesThatAreNoFilesOrTooLargeAreRefused)
{
    const QString Folder = Home.Path() + "odd/";
    QDir().mkpath(Folder);
    const QString List = Folder + "Tumbalo.lox";
    // Kept outside the cases so a pipe lives until the next case resets it.
    std::optional<TPipeFile> Pipe;
    const struct
    {
        const char* Title;
        std::function<void()> Make;
        QString Complaint;
    } Cases[] = {
        { "a pipe", [&] { Pipe.emplace(List); }, "it is not a regular file" },
        { "a link to an endless device", [&] { ASSERT_TRUE(QFile::link("/dev/zero", List)); },
            "it is not a regular file" },
        { "a sparse file of 3 GB",
            [&] {
                QFile Sparse(List);
                // 3 << 30 bytes is 3 GiB, sparse, so it takes no disk space.
                ASSERT_TRUE(Sparse.open(QIODevice::WriteOnly) && Sparse.resize(qint64(3) << 30));
            },
            "is too large" },
    };
    Add("x");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        // The previous case's pipe and file go before the next is made under the same name.
        Pipe.reset();
        QFile::remove(List);
        Case.Make();
        try {
            Data->AppendFromPath(Folder);
            ADD_FAILURE() << "appended";
        } catch (const Error& E) {
            // The message must name the list file's path, not only the folder.
            EXPECT_TRUE(E.Text().contains(List)) << E.Text().toStdString();
            EXPECT_TRUE(E.Text().contains(Case.Complaint)) << E.Text().toStdString();
        }
        EXPECT_EQ(Words(*Data), QStringList { "x" });
    }
}

TEST_F(WordDataImportTest, PastedLinesGoBeforeTheCurrentEntryInTheirOrder)
{
    struct Case
    {
        const char* Name;
        QString Clipboard;
        QStringList Words; // x and y before, x current
    };
    // A line of blanks alone makes no entry, while a line with a word keeps its blanks.
    const Case Cases[] = {
        { "three lines", "a\r\nb\r\nc", { "a", "b", "c", "x", "y" } },
        { "blank lines give no entry", "cat\r\n\r\ndog\r\n", { "cat", "dog", "x", "y" } },
        { "blanks are kept", "  cat  \n \t \n", { "  cat  ", "x", "y" } },
        { "nothing on the clipboard", "", { "x", "y" } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Target = MakeCollection();
        Add(*Target, "x");
        Add(*Target, "y");
        // x becomes the current entry; the pasted lines go before it.
        ASSERT_TRUE(Target->LocateWord("x"));
        Board.PlainText = C.Clipboard;
        Target->PasteLines();
        EXPECT_EQ(Words(*Target), C.Words);
        // After pasting, the current entry is the table's first: the first pasted line, or x when
        // nothing was pasted.
        EXPECT_EQ(Target->DataSet().FieldByName("Word").AsString(), C.Words.first());
    }

    // Into an empty list, and without a clipboard at all.
    auto Empty = MakeCollection();
    Board.PlainText = "a\nb";
    // PasteLines gives the number of entries made.
    EXPECT_EQ(Empty->PasteLines(), 2);
    EXPECT_EQ(Words(*Empty), (QStringList { "a", "b" }));
    // Made without services, so it has no clipboard: its text is empty and nothing is pasted.
    TWordData Boardless(CreateWorkDir());
    EXPECT_EQ(Boardless.GetClipboardText(), "");
    EXPECT_EQ(Boardless.PasteLines(), 0);
}

// ---------------------------------------------------------------------------------------
// Archives and folders

TEST_F(WordDataImportTest, AppendFromFileTellsArchivesFromTextByTheExtension)
{
    {
        // The block ends the source collection before its archive is read.
        auto Source = MakeCollection();
        Add(*Source, "from archive");
        SaveList(*Source, Home.Path() + "List.TLO");
    }
    // A lower-case copy: the extension is recognised in either case.
    QFile::copy(Home.Path() + "List.TLO", Home.Path() + "List.tlo");
    WriteFile(Home.Path() + "words.txt", "from text\r\n");
    WriteFile(Home.Path() + "words", "no extension\r\n");
    QDir().mkpath(Home.Path() + "folder.txt");

    // Blank names, a missing file and a folder all give 0 from AppendFromFile without an error.
    const std::pair<QString, QStringList> Cases[] = {
        { Home.Path() + "List.TLO", { "from archive" } },
        { Home.Path() + "List.tlo", { "from archive" } },
        { Home.Path() + "words.txt", { "from text" } },
        { Home.Path() + "words", { "no extension" } },
        { "", {} },
        { "   ", {} },
        { Home.Path() + "missing.txt", {} },
        { Home.Path() + "folder.txt", {} },
    };
    for (const auto& [Name, Expected] : Cases) {
        SCOPED_TRACE(Name.toStdString());
        auto Target = MakeCollection();
        EXPECT_EQ(Target->AppendFromFile(Name), Expected.size());
        EXPECT_EQ(Words(*Target), Expected);
        // Only an append that added entries marks the collection modified.
        EXPECT_EQ(Target->Modified(), !Expected.isEmpty());
    }
}

TEST_F(WordDataImportTest, ImportCopiesEntriesWithMediaAndRemovesItsFolder)
{
    const QString Archive = Home.Path() + "Source.tlo";
    {
        auto Source = MakeCollection();
        // RowIDs in a new collection start at 2, so cat is 2, dog 3 and 海海 4, as the Entries check
        // below shows.
        Add(*Source, "  cat  ", "animal", "P", 0x0000FF, "AbleToReadPic");
        Add(*Source, "dog", {}, "A");
        // An empty category and the button face colour, unlike dog's null fields.
        Add(*Source, "海海", "", "PA", QVariant(qint64(TWordData::clBtnFace)));
        SaveList(*Source, Archive);
        EXPECT_EQ(Entries(*Source),
            (QStringList { "2   cat  |animal|AbleToReadPic|ff|P", "3 dog|~|~|~|A", "4 海海||~|ff00000f|PA" }));
    }
    // The own list already has an entry with a picture under the RowID the source's cat had.
    Add("x", {}, "P");
    const QByteArray OwnPicture = ReadFile(Data->PhotoFileNameOf(2));
    // The top folders under the work root, to show the import leaves no unpack folder behind.
    const auto RootBefore = QDir(WorkRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    EXPECT_EQ(Data->AppendFromFile(Archive), 3);
    // The Word is trimmed, a missing colour becomes the button face, the rest is copied as text.
    EXPECT_EQ(Entries(*Data),
        (QStringList {
            "2 x|~|~|~|P", "3 cat|animal|AbleToReadPic|ff|P", "4 dog|||ff00000f|A", "5 海海|||ff00000f|PA" }));
    EXPECT_EQ(ReadFile(Data->PhotoFileNameOf(2)), OwnPicture);
    EXPECT_NE(ReadFile(Data->PhotoFileNameOf(3)), OwnPicture);
    // ExtractClip gives a temp.wav in the program folder; its bytes end with "3", dog's RowID in
    // the source, though dog is now RowID 4.
    EXPECT_EQ(TWordData::ExtractClip(Data->AudioFileNameOf(4)), Home.Path() + "temp.wav");
    EXPECT_EQ(ReadFile(Home.Path() + "temp.wav"), WaveBytes + "3");
    EXPECT_TRUE(Data->Modified());
    EXPECT_EQ(QDir(WorkRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), RootBefore);

    // An archive that cannot be unpacked appends nothing and leaves no folder behind.
    WriteFile(Home.Path() + "broken.tlo", "no archive at all");
    try {
        Data->AppendFromFile(Home.Path() + "broken.tlo");
        FAIL() << "no error";
    } catch (const Error& E) {
        EXPECT_TRUE(E.Text().startsWith("Fail to unzip")) << E.Text().toStdString();
    }
    // Still x and the three imported entries.
    EXPECT_EQ(Data->DataSet().RecordCount(), 4);
    EXPECT_EQ(QDir(WorkRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), RootBefore);
}

TEST_F(WordDataImportTest, FolderAppendsReadTheFolderAndNeverChangeIt)
{
    const QString Archive = Home.Path() + "Source.tlo";
    {
        auto Source = MakeCollection();
        Add(*Source, "cat", "animal", "P");
        Add(*Source, "dog", "animal", "A");
        Add(*Source, "cow");
        WriteFile(Source->DataDir() + "Tumbalo.ini", "[Settings]\r\n");
        SaveList(*Source, Archive);
    }
    const QString Folder = Home.Path() + "unpacked/";
    // The source's archive unpacked to a plain folder, settings file included.
    TWordArchive::UnpackArchive(Archive, Folder);
    const auto Before = Tree(Folder);

    Add("x");
    // Appending the folder twice copies its entries twice under new RowIDs: x is 2, the first
    // copies 3 to 5, the second 6 to 8, which the media checks below use.
    EXPECT_EQ(Data->AppendFromPath(Folder), 3);
    EXPECT_EQ(Data->AppendFromPath(Home.Path() + "unpacked"), 3); // the same without the separator
    EXPECT_EQ(Words(*Data), (QStringList { "x", "cat", "dog", "cow", "cat", "dog", "cow" }));
    EXPECT_TRUE(Data->HasPhotoOf(3) && Data->HasAudioOf(4) && !Data->HasMedia());
    EXPECT_TRUE(Data->HasPhotoOf(6) && Data->HasAudioOf(7));
    // The source's Tumbalo.ini is not copied into the collection's folder.
    EXPECT_FALSE(QFileInfo::exists(Data->DataDir() + "Tumbalo.ini"));
    EXPECT_EQ(Tree(Folder), Before);

    // A folder without a list file appends nothing and stays as it was.
    const QString Plain = Home.Path() + "plain/";
    QDir().mkpath(Plain);
    WriteFile(Plain + "Photo2.ADO", "not ours");
    WriteFile(Plain + "notes.txt", "cat");
    const auto PlainBefore = Tree(Plain);
    Data->SetModified(false);
    // Without a list file nothing is appended, even with a Photo2.ADO and a text file there, and
    // Modified stays false.
    EXPECT_EQ(Data->AppendFromPath(Plain), 0);
    EXPECT_EQ(Tree(Plain), PlainBefore);
    EXPECT_FALSE(Data->Modified());

    // Its own working folder, however named, and a blank name do nothing; a missing one is an error.
    const int Count = Data->DataSet().RecordCount();
    // DataDir ends with a separator; chop removes it, and the path through ".." reaches the same
    // folder by another spelling.
    QString Own = Data->DataDir();
    EXPECT_EQ(Data->AppendFromPath(Own), 0);
    Own.chop(1);
    EXPECT_EQ(Data->AppendFromPath(Own), 0);
    EXPECT_EQ(Data->AppendFromPath(Own + "/../" + QFileInfo(Own).fileName()), 0);
    EXPECT_EQ(Data->AppendFromPath(" "), 0);
    EXPECT_EQ(Data->DataSet().RecordCount(), Count);
    // A missing folder throws, unlike a blank name.
    EXPECT_THROW(Data->AppendFromPath(Home.Path() + "nowhere"), Error);
}

TEST_F(WordDataImportTest, BrokenListFileInAFolderAppendsNothing)
{
    const QString Folder = Home.Path() + "broken/";
    QDir().mkpath(Folder);
    // A list file that is no list: appending throws, copies nothing and leaves the folder as it
    // was.
    WriteFile(Folder + "Tumbalo.lox", "this is no list file");
    const auto Before = Tree(Folder);
    Add("x");
    EXPECT_THROW(Data->AppendFromPath(Folder), Error);
    EXPECT_EQ(Words(*Data), QStringList { "x" });
    EXPECT_EQ(Tree(Folder), Before);
}

TEST_F(WordDataImportTest, MediaThatCannotBeCopiedIsAnErrorNotALoss)
{
    // Source's cat is 2 and dog 3, both with pictures; Data is empty, so its imports also get
    // RowIDs 2 and 3.
    auto Source = MakeCollection();
    Add(*Source, "cat", {}, "P");
    Add(*Source, "dog", {}, "P");
    // Where the second picture would go, something stands in the way.
    ASSERT_TRUE(QDir().mkpath(Data->PhotoFileNameOf(3)));
    EXPECT_THROW(Data->AppendAll(*Source), Error);
    // The entry made before the failure stays; the failed one is gone.
    EXPECT_EQ(Entries(*Data), QStringList { "2 cat|||ff00000f|P" });
    // The table is back in Browse state, with no half-made row left open.
    EXPECT_EQ(Data->DataSet().State(), TTableState::Browse);
    // Cat's entry was added before the failure, so the collection counts as modified.
    EXPECT_TRUE(Data->Modified());
}

TEST_F(WordDataImportTest, AFolderWithADeviceForAPictureIsReadWithoutIt)
{
    const QString Folder = Home.Path() + "odd/";
    {
        auto Source = MakeCollection();
        Add(*Source, "cat", {}, "P");
        Add(*Source, "dog", {}, "A");
        Source->SetModified(true);
        // Writes the list file into the source's working folder, so the copy below is a complete
        // list folder.
        Source->WriteListFile();
        QDir().mkpath(Folder);
        for (const QString& Name : QDir(Source->DataDir()).entryList(QDir::Files))
            QFile::copy(Source->DataDir() + Name, Folder + Name);
    }
    QFile::remove(Folder + "Photo2.ADO");
    // The picture file becomes a link to /dev/null; cat is appended without a picture while dog
    // keeps its clip.
    ASSERT_TRUE(QFile::link("/dev/null", Folder + "Photo2.ADO"));
    EXPECT_EQ(Data->AppendFromPath(Folder), 2);
    EXPECT_EQ(Entries(*Data), (QStringList { "2 cat|||ff00000f|", "3 dog|||ff00000f|A" }));
}

// ---------------------------------------------------------------------------------------
// Export

TEST_F(WordDataImportTest, ExportedRowsAreNewEntriesWithMediaAndNoSettings)
{
    // Cat is RowID 2, Dog 3, Cow 4.
    const qint32 Cat = Add("  cat  ", "animal", "P");
    const qint32 Dog = Add("dog");
    const qint32 Cow = Add("cow", "", "A");
    WriteFile(Data->DataDir() + "Tumbalo.ini", "[Settings]\r\n");
    WriteFile(Data->DataDir() + "Grid.ini", "layout");
    WriteFile(Data->DataDir() + "Grid.Flt", "filter");
    ASSERT_TRUE(Data->LocateWord("dog"));
    // Cleared so the checks below can show the export does not mark the collection modified.
    Data->SetModified(false);

    // A filtered and sorted view: cow before cat, dog hidden; 99 is no entry's RowID.
    const QString Name = Home.Path() + "Shown.tlo";
    // Rows go in the order given and 99, matching no entry, is skipped. The exported list numbers
    // from 2 again: cow becomes 2 with Audio2.ADO, cat 3 with Photo3.ADO, and cat's Word comes
    // back trimmed.
    EXPECT_TRUE(Data->ExportRowsTo(Name, { Cow, 99, Cat }));
    // The settings and grid files are left out of an export.
    EXPECT_EQ(ArchiveFiles(Name), (QStringList { "Audio2.ADO", "Photo3.ADO", "Tumbalo.lox" }));
    auto Shown = MakeCollection();
    Shown->OpenFile(Name);
    EXPECT_EQ(Entries(*Shown), (QStringList { "2 cow|||ff00000f|A", "3 cat|animal||ff00000f|P" }));
    EXPECT_EQ(ReadFile(Shown->PhotoFileNameOf(3)), ReadFile(Data->PhotoFileNameOf(Cat)));

    // The list itself is left as it was.
    EXPECT_EQ(Data->CurrentRowID(), Dog);
    EXPECT_FALSE(Data->Modified());
    // The export does not make Name the collection's file name.
    EXPECT_EQ(Data->FileName(), "");

    // No rows still make a list, an empty one.
    const QString None = Home.Path() + "None.tlo";
    // An empty row list still writes an archive, holding only the list file.
    EXPECT_TRUE(Data->ExportRowsTo(None, {}));
    Shown->OpenFile(None);
    EXPECT_TRUE(Shown->IsEmpty());
    EXPECT_EQ(ArchiveFiles(None), QStringList { "Tumbalo.lox" });

    // Every row shown: the editor writes the list itself, settings and grid files included.
    const QString Whole = Home.Path() + "Whole.tlo";
    Data->SetModified(true);
    ASSERT_TRUE(Data->SaveToFile(Whole));
    // The full save keeps the original RowIDs in the media names (cat's Photo2, cow's Audio4) and
    // includes the settings and grid files.
    EXPECT_EQ(ArchiveFiles(Whole),
        (QStringList { "Audio4.ADO", "Grid.Flt", "Grid.ini", "Photo2.ADO", "Tumbalo.ini", "Tumbalo.lox" }));
    EXPECT_FALSE(Data->Modified());
    EXPECT_EQ(Data->FileName(), "");
    // No file named Whole.~lo remains beside the saved archive.
    EXPECT_FALSE(QFileInfo::exists(Home.Path() + "Whole.~lo"));

    // A blank name gives false rather than an error.
    EXPECT_FALSE(Data->ExportRowsTo("", { Cat }));
    EXPECT_FALSE(Data->ExportRowsTo("  ", { Cat }));
}

TEST_F(WordDataImportTest, ExportedTextHoldsTheWordsAsGivenInUtf8WithCrLf)
{
    const QString Name = Home.Path() + "words.txt";
    // 1000 bytes first, so the export must replace the old content, not write over its start.
    WriteFile(Name, QByteArray(1000, 'z'));
    EXPECT_TRUE(Data->ExportTextTo(Name, { "  ant  ", "海海", "" }));
    // Every word, the empty one included, ends with CR LF; its blanks are kept.
    EXPECT_EQ(ReadFile(Name), "  ant  \r\n\xE6\xB5\xB7\xE6\xB5\xB7\r\n\r\n");

    EXPECT_TRUE(Data->ExportTextTo(Name, {}));
    EXPECT_EQ(ReadFile(Name), "");

    EXPECT_FALSE(Data->ExportTextTo("", { "a" }));
    QDir().mkpath(Home.Path() + "folder.txt");
    // A blank name gives false, but a folder in the way throws.
    EXPECT_THROW(Data->ExportTextTo(Home.Path() + "folder.txt", { "a" }), Error);
}

// ---------------------------------------------------------------------------------------
// Duplicates

TEST_F(WordDataImportTest, DuplicateGroups)
{
    struct TEntry
    {
        QString Word;
        QVariant Category;
        const char* Media = "";
    };
    struct Case
    {
        const char* Name;
        std::vector<TEntry> Table; // RowIDs 2, 3, ... in this order
        QStringList Kept; // RowIDs in table order
        QStringList Log;
    };
    // Traced for the logging case: the walk by Word then Category is ant 6, cat 3, cat 5, dog 2,
    // dog 4; each pair keeps its later entry, so 3 then 2 are deleted. In the blanks case the raw
    // order is " cat" 3, "b" 4, "cat" 2, "cat " 5; only 2 and 5 are neighbours with one trimmed
    // key, so 2 goes and 3 stays.
    const Case Cases[] = {
        { "three equal entries without media: the last in the walk stays",
            { { "cat", "animal" }, { "cat", "animal" }, { "cat", "animal" } }, { "4" },
            { "Delete record: 2;\tcat;animal", "Delete record: 3;\tcat;animal" } },
        { "entries with a picture or a clip always stay",
            { { "cat", "animal", "P" }, { "cat", "animal", "A" }, { "cat", "animal" } }, { "2", "3" },
            { "Delete record: 4;\tcat;animal" } },
        { "letter case and category count", { { "Cat", "animal" }, { "cat", "animal" }, { "cat", "pet" } },
            { "2", "3", "4" }, {} },
        { "groups are logged in the order of Word and Category",
            { { "dog", "x" }, { "cat", "x" }, { "dog", "x" }, { "cat", "x" }, { "ant", "x" } }, { "4", "5", "6" },
            { "Delete record: 3;\tcat;x", "Delete record: 2;\tdog;x" } },
        { "blanks around the word count only where the order puts the words together",
            { { "cat", "a" }, { " cat", "a" }, { "b", "a" }, { "cat ", "a" } }, { "3", "4", "5" },
            { "Delete record: 2;\tcat;a" } },
        { "an empty category is the same as none", { { "cat", {} }, { "cat", "" } }, { "3" },
            { "Delete record: 2;\tcat;" } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The log is removed so LogLines reads only this case's deletions.
        QFile::remove(LogName());
        auto Target = MakeCollection();
        for (const TEntry& E : C.Table)
            Add(*Target, E.Word, E.Category, E.Media);
        const int Deleted = Target->DeleteDuplicates();
        EXPECT_EQ(Deleted, C.Log.size());
        QStringList Kept;
        TDataTable& Table = Target->DataSet();
        for (int Row = 0; Row < Table.RecordCount(); ++Row)
            Kept << Table.Value(Row, 0).toString();
        EXPECT_EQ(Kept, C.Kept);
        EXPECT_EQ(LogLines(), C.Log);
        // DeleteList holds one item per deleted entry.
        EXPECT_EQ(Target->DeleteList().size(), C.Log.size());
    }
}

TEST_F(WordDataImportTest, WithoutDuplicatesNothingIsLoggedOrModified)
{
    // An empty table gives 0 without touching anything.
    EXPECT_EQ(Data->DeleteDuplicates(), 0); // empty table
    Add("cat", "animal", "P");
    Add("cat", "animal", "A");
    Add("dog", "animal");
    // Both starting states of Modified survive a run that deletes nothing.
    for (const bool Before : { false, true }) {
        Data->SetModified(Before);
        EXPECT_EQ(Data->DeleteDuplicates(), 0);
        EXPECT_EQ(Data->Modified(), Before);
    }
    EXPECT_EQ(Data->DataSet().RecordCount(), 3);
    // Nothing deleted, nothing logged: the log file is never made.
    EXPECT_FALSE(QFileInfo::exists(LogName()));
}

TEST_F(WordDataImportTest, DuplicateRemovalKeepsTheOrderingAndTheCurrentEntry)
{
    Add("b", "x");
    Add("a", "x");
    Add("b", "x");
    const qint32 Kept = Add("c", "x");
    Add("a", "x");
    TDataTable& Table = Data->DataSet();
    // The table is ordered by Category then RowID, not by Word, and c is current.
    Table.SetIndexFieldNames("Category;RowID");
    ASSERT_TRUE(Data->LocateWord("c"));

    // Walked by Word: a 3, a 6, b 2, b 4, c 5; each group keeps its last, so 3 and 2 go, in that
    // order.
    EXPECT_EQ(Data->DeleteDuplicates(), 2);
    EXPECT_EQ(Data->DeleteList(), (QStringList { "3", "2" }));
    EXPECT_EQ(Table.IndexFieldNames(), "Category;RowID");
    // The remaining rows 4, 5 and 6 are shown in Category;RowID order again: b, c, a.
    EXPECT_EQ(Words(*Data), (QStringList { "b", "c", "a" }));
    EXPECT_EQ(Data->CurrentRowID(), Kept);
    // The controls disabled during the removal are enabled again.
    EXPECT_FALSE(Table.ControlsDisabled());
}

TEST_F(WordDataImportTest, ALogThatCannotBeWrittenStopsTheRemovalBeforeTheEntry)
{
    Add("cat");
    Add("cat");
    Add("cat");
    // The first log write fails because a folder takes the log file's name.
    QDir().mkpath(LogName()); // a folder where the log file should be
    Data->SetModified(false);
    EXPECT_THROW(Data->DeleteDuplicates(), Error);
    EXPECT_EQ(Data->DataSet().RecordCount(), 3);
    // The table's ordering is put back, empty as it was, and controls are enabled again.
    EXPECT_EQ(Data->DataSet().IndexFieldNames(), "");
    EXPECT_FALSE(Data->DataSet().ControlsDisabled());
    EXPECT_TRUE(Data->Modified()); // the removal had begun
}

// The rule of the duplicate removal, spelled out plainly: group neighbours in the order of raw
// Word then Category by their trimmed key, keep entries with media, else keep the group's last.
TEST_F(WordDataImportTest, DuplicateRemovalAgreesWithThePlainRuleOnRandomLists)
{
    // A fixed seed, so every run tests the same twenty lists.
    QRandomGenerator Random(20240611);
    // Words with blanks on either side and in another letter case, so trimmed keys merge some
    // words and not others.
    const QStringList Words { "a", "b", " a", "a ", "A" };
    const QStringList Categories { "", "x", "y" };
    for (int Round = 0; Round < 20; ++Round) {
        SCOPED_TRACE(Round);
        QFile::remove(LogName());
        auto Target = MakeCollection();
        struct TRef
        {
            qint32 RowID;
            QString Word, Category;
            bool Media;
        };
        std::vector<TRef> Ref;
        const int Count = 1 + Random.bounded(40);
        for (int I = 0; I < Count; ++I) {
            const QString Word = Words[Random.bounded(Words.size())];
            const QString Category = Categories[Random.bounded(Categories.size())];
            // About one entry in five gets a picture.
            const bool Media = Random.bounded(5) == 0;
            Ref.push_back({ Add(*Target, Word, Category, Media ? "P" : ""), Word, Category, Media });
        }
        // Stable, so entries with equal Word and Category keep their RowID order, which decides
        // which one is last in a group.
        std::stable_sort(Ref.begin(), Ref.end(), [](const TRef& L, const TRef& R) {
            return std::make_pair(L.Word, L.Category) < std::make_pair(R.Word, R.Category);
        });
        QStringList ExpectedLog;
        std::vector<qint32> Gone;
        for (std::size_t First = 0; First < Ref.size();) {
            // Groups by the trimmed Word with the raw Category, while the sort used the raw Word:
            // " a" and "a" share a group only when they are neighbours.
            const auto Key = [&](std::size_t I) { return Ref[I].Word.trimmed() + ";" + Ref[I].Category; };
            std::size_t End = First;
            bool AnyMedia = false;
            while (End < Ref.size() && Key(End) == Key(First))
                AnyMedia = Ref[End++].Media || AnyMedia;
            for (std::size_t I = First; I < End; ++I) {
                // An entry without media goes if its group has media or it is not the group's
                // last; entries with media always stay.
                if (!Ref[I].Media && (AnyMedia || I + 1 < End)) {
                    ExpectedLog << QStringLiteral("Delete record: %1;\t%2").arg(Ref[I].RowID).arg(Key(I));
                    Gone.push_back(Ref[I].RowID);
                }
            }
            First = End;
        }
        EXPECT_EQ(Target->DeleteDuplicates(), static_cast<int>(Gone.size()));
        EXPECT_EQ(LogLines(), ExpectedLog);
        TDataTable& Table = Target->DataSet();
        EXPECT_EQ(Table.RecordCount(), Count - static_cast<int>(Gone.size()));
        for (int Row = 0; Row < Table.RecordCount(); ++Row) {
            const qint32 RowID = Table.Value(Row, 0).toInt();
            // No deleted RowID is left in the table.
            EXPECT_EQ(std::count(Gone.begin(), Gone.end(), RowID), 0) << RowID;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Progress and cancelling

TEST_F(WordDataImportTest, ProgressIsReportedAndCancellingKeepsWhatWasDone)
{
    // A watcher that records the reports and stops the run once Stop entries are done.
    struct TWatcher
    {
        // -1 matches no count, so by default the run goes to its end.
        int Stop = -1;
        QList<std::pair<int, int>> Reports;
        TProgress Progress()
        {
            return [this](int Done, int Total) {
                Reports.append({ Done, Total });
                // Returns false, asking to stop, once Done reaches Stop.
                return Done != Stop;
            };
        }
    };

    const QString Text = Home.Path() + "four.txt";
    WriteFile(Text, "a\nb\nc\nd\n");
    TWatcher Whole;
    EXPECT_EQ(Data->AppendFromTextFile(Text, Whole.Progress()), 4);
    // One report before the first line and one after each: 0 to 4 of 4.
    EXPECT_EQ(Whole.Reports, (QList<std::pair<int, int>> { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }));

    struct Case
    {
        const char* Name;
        std::function<int(TWordData&, const TProgress&)> Run;
        QStringList Words;
    };
    // Every run stops after two entries and returns 2: the appends bring a and b; lines inserted
    // from the last put d and then c before x; the duplicate run starts from four x and deletes
    // two.
    const Case Cases[] = {
        { "text file", [&](TWordData& T, const TProgress& P) { return T.AppendFromTextFile(Text, P); },
            { "x", "a", "b" } },
        { "folder", [&](TWordData& T, const TProgress& P) { return T.AppendFromPath(Data->DataDir(), P); },
            { "x", "a", "b" } },
        { "pasted lines (from the last)",
            [&](TWordData& T, const TProgress& P) {
                return T.InsertLines({ "a", "b", "c", "d" }, P);
            },
            { "c", "d", "x" } },
        { "duplicates",
            [&](TWordData& T, const TProgress& P) {
                T.InsertLines({ "x", "x", "x" });
                return T.DeleteDuplicates(P);
            },
            { "x", "x" } },
    };
    // Data holds x's run of a, b, c, d from the text file; writing its list file lets the folder
    // case append from its working folder.
    Data->WriteListFile(); // so that its folder is a list to append from
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Target = MakeCollection();
        Add(*Target, "x");
        TWatcher Watcher;
        Watcher.Stop = 2;
        EXPECT_EQ(C.Run(*Target, Watcher.Progress()), 2);
        EXPECT_EQ(Words(*Target), C.Words);
        // The last report is the count at which the run stopped.
        EXPECT_EQ(Watcher.Reports.back().first, 2);
    }

    // A cancelled export writes nothing and keeps what was there.
    const QString Old = Home.Path() + "old.tlo";
    WriteFile(Old, "old");
    TWatcher Export;
    Export.Stop = 1;
    // Stopped after the first row it returns false, and so does the text export.
    EXPECT_FALSE(Data->ExportRowsTo(Old, { 2, 3, 4 }, Export.Progress()));
    EXPECT_FALSE(Data->ExportTextTo(Old, { "a", "b" }, Export.Progress()));
    // Neither cancelled export touched the old file.
    EXPECT_EQ(ReadFile(Old), "old");
}

TEST(ProgressCounter, ReportsAboutFiveHundredTimesAndTheEnd)
{
    int Reports = 0;
    int Last = -1;
    // Each report must keep the total and move Done strictly forward.
    const TProgress Progress = [&](int Done, int Total) {
        EXPECT_EQ(Total, 100000);
        EXPECT_GT(Done, Last);
        Last = Done;
        ++Reports;
        return true;
    };
    // Continue is called for every count from 0 to 99999, yet reports go out only about every two
    // hundredth count; Finish adds the final 100000.
    TProgressCounter Counter(Progress, 100000);
    for (int Done = 0; Done < 100000; ++Done)
        EXPECT_TRUE(Counter.Continue(Done));
    Counter.Finish(100000);
    EXPECT_EQ(Last, 100000);
    EXPECT_GE(Reports, 500);
    EXPECT_LE(Reports, 502);

    // Nobody watching: never a stop.
    TProgressCounter Unwatched({}, 10);
    EXPECT_TRUE(Unwatched.Continue(0));
    Unwatched.Finish(10);
}

} // namespace
