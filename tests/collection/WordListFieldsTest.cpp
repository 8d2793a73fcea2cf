// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists as they come from outside the program: list files with more fields than the five
// a word list needs, list files without them, and pictures and clips that came or went in the
// working folder behind the collection's back.

#include "WordList.h"

#include "ArchiveFixtures.h"
#include "Error.h"
#include "FakeClipboard.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "ListFileCipher.h"
#include "TestHome.h"
#include "WorkFolders.h"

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

QByteArray packet(const QByteArray& fields, const QByteArray& rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        + fields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

class WordListFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool created = false;
        const QString dir = createWorkDir(&created);
        ASSERT_TRUE(created);
        m_data = std::make_unique<WordList>(dir, &m_board);
    }

    // An archive holding only a list file with the packet plain.
    QString listArchive(const QString& name, const QByteArray& plain)
    {
        const QString path = m_home.path() + name;
        makeArchive(path, { { "Tumbalo.lox", ListFileCipher::encryptText(plain) } });
        return path;
    }

    qint32 add(const QString& word)
    {
        DataTable& table = m_data->dataSet();
        table.append();
        table.fieldByName("Word").setAsString(word);
        table.post();
        return m_data->currentRowId();
    }

    TestHome m_home;
    FakeMessageBoxes m_boxes;
    FakeFileDialogs m_dialogs;
    FakeClipboard m_board;
    std::unique_ptr<WordList> m_data;
};

TEST_F(WordListFieldsTest, AListWithFieldsOfOtherTypesSurvivesOpenEditAndSave)
{
    const QByteArray extra = R"(<FIELD attrname="Seen" fieldtype="boolean"/>)"
                             R"(<FIELD attrname="Added" fieldtype="dateTime"/>)"
                             R"(<FIELD attrname="Weight" fieldtype="r8" DECIMALS="3"/>)";
    const QString name = listArchive("other.tlo",
        packet(WordFieldsXml + extra,
            R"(<ROW RowID="4" Word="cat" Seen="TRUE" Added="20230102T03:04:05000" Weight="2.500"/>)"
            R"(<ROW RowID="7" Word="dog" Status="AbleToReadWord" Seen="FALSE"/>)"));
    m_data->openFile(name);
    ASSERT_EQ(m_data->dataSet().fieldCount(), 8);

    // The adult edits a word, marks an entry and adds one; the list is saved and opened again.
    DataTable& table = m_data->dataSet();
    ASSERT_TRUE(m_data->locateWord("cat"));
    table.edit();
    table.fieldByName("Word").setAsString("cats");
    table.post();
    m_data->markPicRead();
    EXPECT_EQ(add("cow"), 8);
    ASSERT_TRUE(m_data->saveChanges());
    m_data->openFile(name);

    ASSERT_EQ(table.recordCount(), 3);
    const QByteArray written = table.saveToXml();
    EXPECT_TRUE(written.contains(WordFieldsXml + extra)) << written.data();
    EXPECT_TRUE(written.contains(R"(<ROW RowID="4" Word="cats" Status="AbleToReadPic" Seen="TRUE" )"
                                 R"(Added="20230102T03:04:05000" Weight="2.500"/>)"))
        << written.data();
    EXPECT_TRUE(written.contains(R"(<ROW RowID="7" Word="dog" Status="AbleToReadWord" Seen="FALSE"/>)"));
    EXPECT_TRUE(written.contains(R"(<ROW RowID="8" Word="cow"/>)"));
}

TEST_F(WordListFieldsTest, AListWithoutTheFiveFieldsIsRefusedWithAClearMessage)
{
    struct Case
    {
        const char* label;
        QByteArray fields;
        const char* says;
    };
    const Case cases[] = {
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
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        const QString name = listArchive("bad.tlo", packet(testCase.fields, R"(<ROW RowID="2" Category="animals"/>)"));
        try {
            m_data->openFile(name);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(testCase.says))) << e.what();
        }
        // The collection stays usable with the word list's own fields.
        EXPECT_TRUE(m_data->isActive());
        EXPECT_TRUE(m_data->isEmpty());
        EXPECT_EQ(m_data->dataSet().fields(), WordList::wordFields());
        EXPECT_TRUE(QDir(m_data->dataDir()).isEmpty());
    }
}

TEST_F(WordListFieldsTest, TheShownEntrysMediaFollowTheDiskAndTheFiltersFollowARescan)
{
    const qint32 cat = add("cat");
    const qint32 dog = add("dog");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(m_data->locateWord("cat"));
    m_data->storePhoto(picture);
    writeFile(m_home.path() + "clip.wav", "RIFF-some-sound");
    m_data->storeAudio(m_home.path() + "clip.wav");

    // Both files go outside the program; a picture and a clip for the dog come.
    QFile::remove(m_data->photoFileNameOf(cat));
    QFile::remove(m_data->audioFileNameOf(cat));
    QFile::copy(m_home.path() + "clip.wav", m_data->photoFileNameOf(dog));
    writeFile(m_data->audioFileNameOf(dog), "clip");

    // What the filters ask is the store's until it reads the folder again ...
    EXPECT_TRUE(m_data->hasPhotoOf(cat));
    EXPECT_FALSE(m_data->hasAudioOf(dog));
    // ... the shown entry asks the disk, and the store follows.
    ASSERT_TRUE(m_data->locateWord("cat"));
    EXPECT_FALSE(m_data->hasPhoto());
    EXPECT_FALSE(m_data->hasAudio());
    EXPECT_FALSE(m_data->hasPhotoOf(cat));
    EXPECT_FALSE(m_data->hasAudioOf(cat));
    ASSERT_TRUE(m_data->locateWord("dog"));
    EXPECT_TRUE(m_data->hasMedia());
    m_data->rescanMedia();
    EXPECT_TRUE(m_data->hasPhotoOf(dog));
    EXPECT_TRUE(m_data->hasAudioOf(dog));
}

TEST_F(WordListFieldsTest, AnImportReplacesAMediaFileTheCollectionDoesNotKnow)
{
    // A list folder with one entry that has a picture and a clip.
    bool created = false;
    const QString sourceDir = createWorkDir(&created);
    ASSERT_TRUE(created);
    {
        WordList source(sourceDir, {}, false);
        source.dataSet().append();
        source.dataSet().fieldByName("Word").setAsString("cat");
        source.dataSet().post();
        writeFile(source.photoFileNameOf(source.currentRowId()), "picture bytes");
        writeFile(source.audioFileNameOf(source.currentRowId()), "clip bytes");
        source.setModified(true);
        source.writeListFile();
    }
    // Files left outside the program under the number the next entry gets.
    const qint32 next = 2;
    writeFile(m_data->photoFileNameOf(next), "stale picture");
    writeFile(m_data->audioFileNameOf(next), "stale clip");

    EXPECT_EQ(m_data->appendFromPath(sourceDir), 1);
    EXPECT_EQ(m_data->currentRowId(), next);
    EXPECT_EQ(readFile(m_data->photoFileNameOf(next)), "picture bytes");
    EXPECT_EQ(readFile(m_data->audioFileNameOf(next)), "clip bytes");
    EXPECT_TRUE(m_data->hasPhotoOf(next));
    EXPECT_TRUE(m_data->hasAudioOf(next));
    deleteDirectory(sourceDir);
}

} // namespace
