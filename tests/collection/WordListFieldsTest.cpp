// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists as they come from outside the program: list files with more fields than the five
// a word list needs, list files without them, and pictures and clips that came or went in the
// working folder behind the collection's back.

#include "uWordData.h"

#include "ArchiveFixtures.h"
#include "Error.h"
#include "FakeClipboard.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "TestHome.h"
#include "uEncrypt.h"
#include "uWorkFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace fixtures;

namespace {

// The packet's FIELD elements of the five word fields.
const QByteArray WordFieldsXml = R"(<FIELD attrname="RowID" fieldtype="i4"/>)"
                                 R"(<FIELD attrname="Word" fieldtype="string" WIDTH="50"/>)"
                                 R"(<FIELD attrname="BackColor" fieldtype="i4"/>)"
                                 R"(<FIELD attrname="Category" fieldtype="string" WIDTH="50"/>)"
                                 R"(<FIELD attrname="Status" fieldtype="string" WIDTH="20"/>)";

QByteArray Packet(const QByteArray& Fields, const QByteArray& Rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        + Fields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + Rows + "</ROWDATA></DATAPACKET>";
}

class WordListFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool Created = false;
        const QString Dir = CreateWorkDir(&Created);
        ASSERT_TRUE(Created);
        Data = std::make_unique<TWordData>(Dir, TWordDataServices { &Boxes, &Dialogs, &Board });
    }

    // An archive holding only a list file with the packet Plain.
    QString ListArchive(const QString& Name, const QByteArray& Plain)
    {
        const QString Path = Home.Path() + Name;
        MakeArchive(Path, { { "Tumbalo.lox", TFrmEncrypt::EncryptText(Plain) } });
        return Path;
    }

    qint32 Add(const QString& Word)
    {
        TDataTable& Table = Data->DataSet();
        Table.Append();
        Table.FieldByName("Word").SetAsString(Word);
        Table.Post();
        return Data->CurrentRowID();
    }

    TestHome Home;
    FakeMessageBoxes Boxes;
    FakeFileDialogs Dialogs;
    FakeClipboard Board;
    std::unique_ptr<TWordData> Data;
};

TEST_F(WordListFieldsTest, AListWithFieldsOfOtherTypesSurvivesOpenEditAndSave)
{
    const QByteArray Extra = R"(<FIELD attrname="Seen" fieldtype="boolean"/>)"
                             R"(<FIELD attrname="Added" fieldtype="dateTime"/>)"
                             R"(<FIELD attrname="Weight" fieldtype="r8" DECIMALS="3"/>)";
    const QString Name = ListArchive("other.tlo",
        Packet(WordFieldsXml + Extra,
            R"(<ROW RowID="4" Word="cat" Seen="TRUE" Added="20230102T03:04:05000" Weight="2.500"/>)"
            R"(<ROW RowID="7" Word="dog" Status="AbleToReadWord" Seen="FALSE"/>)"));
    Data->OpenFile(Name);
    ASSERT_EQ(Data->DataSet().FieldCount(), 8);

    // The adult edits a word, marks an entry and adds one; the list is saved and opened again.
    TDataTable& Table = Data->DataSet();
    ASSERT_TRUE(Data->LocateWord("cat"));
    Table.Edit();
    Table.FieldByName("Word").SetAsString("cats");
    Table.Post();
    Data->MarkPicRead();
    EXPECT_EQ(Add("cow"), 8);
    ASSERT_TRUE(Data->SaveIfModified(false));
    Data->OpenFile(Name);

    ASSERT_EQ(Table.RecordCount(), 3);
    const QByteArray Written = Table.SaveToXml();
    EXPECT_TRUE(Written.contains(WordFieldsXml + Extra)) << Written.data();
    EXPECT_TRUE(Written.contains(R"(<ROW RowID="4" Word="cats" Status="AbleToReadPic" Seen="TRUE" )"
                                 R"(Added="20230102T03:04:05000" Weight="2.500"/>)"))
        << Written.data();
    EXPECT_TRUE(Written.contains(R"(<ROW RowID="7" Word="dog" Status="AbleToReadWord" Seen="FALSE"/>)"));
    EXPECT_TRUE(Written.contains(R"(<ROW RowID="8" Word="cow"/>)"));
}

TEST_F(WordListFieldsTest, AListWithoutTheFiveFieldsIsRefusedWithAClearMessage)
{
    struct TCase
    {
        const char* Label;
        QByteArray Fields;
        const char* Says;
    };
    const TCase Cases[] = {
        { "no Status",
            QByteArray(WordFieldsXml).replace(R"(<FIELD attrname="Status" fieldtype="string" WIDTH="20"/>)", ""),
            R"(has no field "Status")" },
        { "Word as a number",
            QByteArray(WordFieldsXml).replace(R"("Word" fieldtype="string" WIDTH="50")", R"("Word" fieldtype="i4")"),
            R"(field "Word" of the list file)" },
        { "RowID as a real number",
            QByteArray(WordFieldsXml).replace(R"("RowID" fieldtype="i4")", R"("RowID" fieldtype="r8")"),
            R"(has the type "r8", not "i4")" },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        const QString Name = ListArchive("bad.tlo", Packet(Case.Fields, R"(<ROW RowID="2" Category="animals"/>)"));
        try {
            Data->OpenFile(Name);
            ADD_FAILURE() << "opened";
        } catch (const Error& E) {
            EXPECT_TRUE(E.Text().contains(QString::fromUtf8(Case.Says))) << E.what();
        }
        // The collection stays usable with the word list's own fields.
        EXPECT_TRUE(Data->IsActive());
        EXPECT_TRUE(Data->IsEmpty());
        EXPECT_EQ(Data->DataSet().Fields(), TWordData::WordFields());
        EXPECT_TRUE(QDir(Data->DataDir()).isEmpty());
    }
}

TEST_F(WordListFieldsTest, TheShownEntrysMediaFollowTheDiskAndTheFiltersFollowARescan)
{
    const qint32 Cat = Add("cat");
    const qint32 Dog = Add("dog");
    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    ASSERT_TRUE(Data->LocateWord("cat"));
    Data->StorePhoto(Picture);
    WriteFile(Home.Path() + "clip.wav", "RIFF-some-sound");
    Data->StoreAudio(Home.Path() + "clip.wav");

    // Both files go outside the program; a picture and a clip for the dog come.
    QFile::remove(Data->PhotoFileNameOf(Cat));
    QFile::remove(Data->AudioFileNameOf(Cat));
    QFile::copy(Home.Path() + "clip.wav", Data->PhotoFileNameOf(Dog));
    WriteFile(Data->AudioFileNameOf(Dog), "clip");

    // What the filters ask is the store's until it reads the folder again ...
    EXPECT_TRUE(Data->HasPhotoOf(Cat));
    EXPECT_FALSE(Data->HasAudioOf(Dog));
    // ... the shown entry asks the disk, and the store follows.
    ASSERT_TRUE(Data->LocateWord("cat"));
    EXPECT_FALSE(Data->HasPhoto());
    EXPECT_FALSE(Data->HasAudio());
    EXPECT_FALSE(Data->HasPhotoOf(Cat));
    EXPECT_FALSE(Data->HasAudioOf(Cat));
    ASSERT_TRUE(Data->LocateWord("dog"));
    EXPECT_TRUE(Data->HasMedia());
    Data->RescanMedia();
    EXPECT_TRUE(Data->HasPhotoOf(Dog));
    EXPECT_TRUE(Data->HasAudioOf(Dog));
}

TEST_F(WordListFieldsTest, AnImportReplacesAMediaFileTheCollectionDoesNotKnow)
{
    // A list folder with one entry that has a picture and a clip.
    bool Created = false;
    const QString SourceDir = CreateWorkDir(&Created);
    ASSERT_TRUE(Created);
    {
        TWordData Source(SourceDir, {}, false);
        Source.DataSet().Append();
        Source.DataSet().FieldByName("Word").SetAsString("cat");
        Source.DataSet().Post();
        WriteFile(Source.PhotoFileNameOf(Source.CurrentRowID()), "picture bytes");
        WriteFile(Source.AudioFileNameOf(Source.CurrentRowID()), "clip bytes");
        Source.SetModified(true);
        Source.WriteListFile();
    }
    // Files left outside the program under the number the next entry gets.
    const qint32 Next = 2;
    WriteFile(Data->PhotoFileNameOf(Next), "stale picture");
    WriteFile(Data->AudioFileNameOf(Next), "stale clip");

    EXPECT_EQ(Data->AppendFromPath(SourceDir), 1);
    EXPECT_EQ(Data->CurrentRowID(), Next);
    EXPECT_EQ(ReadFile(Data->PhotoFileNameOf(Next)), "picture bytes");
    EXPECT_EQ(ReadFile(Data->AudioFileNameOf(Next)), "clip bytes");
    EXPECT_TRUE(Data->HasPhotoOf(Next));
    EXPECT_TRUE(Data->HasAudioOf(Next));
    DeleteDirectory(SourceDir);
}

} // namespace
