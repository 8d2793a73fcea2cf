// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordList.h"

#include "ArchiveFixtures.h"
#include "Error.h"
#include "FakeClipboard.h"
#include "FileLock.h"
#include "ListFileCipher.h"
#include "PathUtils.h"
#include "ProgramFolder.h"
#include "RunningCopies.h"
#include "SettingsFile.h"
#include "TestHome.h"
#include "WordArchive.h"
#include "WorkFolders.h"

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
class WordListTest : public ::testing::Test
{
protected:
    void SetUp() override { m_data = makeCollection(); }

    std::unique_ptr<WordList> makeCollection()
    {
        bool created = false;
        const QString dir = createWorkDir(&created);
        EXPECT_TRUE(created);
        return std::make_unique<WordList>(dir, &m_board);
    }

    // Saves Data's unsaved changes as the windows do, without their boxes: a failure is kept
    // in saveError.
    bool saveChanges()
    {
        try {
            m_saveError.clear();
            return m_data->saveChanges();
        } catch (const Error& failure) {
            m_saveError = failure.text();
            return false;
        }
    }

    // Sends each of target's signals to the test's log as the windows' slots take them.
    template <typename Save, typename Open> void listen(WordList& target, Save save, Open open)
    {
        QObject::connect(
            &target, &WordList::aboutToSave, [&target, save] { target.runListener([&] { save(&target); }); });
        QObject::connect(&target, &WordList::opened, [&target, open] { target.runListener([&] { open(&target); }); });
    }

    // Appends an entry and posts it; gives its RowID.
    qint32 add(WordList& target, const QString& word, const QVariant& color = {}, const QString& category = {})
    {
        DataTable& table = target.dataSet();
        table.append();
        table.fieldByName("Word").setAsString(word);
        table.fieldByName("BackColor").setValue(color);
        table.fieldByName("Category").setAsString(category);
        table.post();
        return target.currentRowId();
    }
    qint32 add(const QString& word, const QVariant& color = {}) { return add(*m_data, word, color); }

    QStringList words(WordList& source)
    {
        QStringList result;
        DataTable& table = source.dataSet();
        for (table.first(); !table.eof(); table.next())
            result << table.fieldByName("Word").asString();
        return result;
    }

    // The media presence the collection keeps agrees with the files in its folder.
    void expectMediaAgreesWithFiles(WordList& source)
    {
        DataTable& table = source.dataSet();
        const int rowIdField = table.fieldIndex("RowID");
        for (int row = 0; row < table.recordCount(); ++row) {
            const qint32 rowId = table.value(row, rowIdField).toInt();
            EXPECT_EQ(source.hasPhotoOf(rowId), QFileInfo(source.photoFileNameOf(rowId)).isFile()) << rowId;
            EXPECT_EQ(source.hasAudioOf(rowId), QFileInfo(source.audioFileNameOf(rowId)).isFile()) << rowId;
        }
    }

    // Saves the list under name, as an untitled list is once it was given one.
    bool saveAs(const QString& name)
    {
        m_data->setFileName(name);
        m_data->setModified(true);
        return saveChanges();
    }

    // Starts Data as a new untitled list, as the program does at start.
    void startUntitled() { m_data->openFile(newUntitledName()); }

    // Opens name and gives the error text, or the empty text when it opened.
    QString openError(WordList& target, const QString& name)
    {
        try {
            target.openFile(name);
        } catch (const std::exception& e) {
            return errorText(e);
        }
        return {};
    }

    TestHome m_home;
    QString m_saveError; // the message of the last failed saveChanges
    FakeClipboard m_board;
    std::unique_ptr<WordList> m_data;
};

TEST_F(WordListTest, NewCollectionHasTheFiveFieldsAndNumbersFromTwo)
{
    const std::vector<FieldDef> expected {
        { "RowID", FieldType::Integer, 0 },
        { "Word", FieldType::String, 50 },
        { "BackColor", FieldType::Integer, 0 },
        { "Category", FieldType::String, 50 },
        { "Status", FieldType::String, 20 },
    };
    EXPECT_EQ(m_data->dataSet().fields(), expected);
    EXPECT_TRUE(m_data->isActive());
    EXPECT_TRUE(m_data->isEmpty());
    EXPECT_FALSE(m_data->modified());
    EXPECT_EQ(m_data->dataDir(), m_home.path() + "Temp/Temp1/");

    EXPECT_EQ(add("cat"), 2);
    EXPECT_EQ(add("dog"), 3);
    EXPECT_TRUE(m_data->modified());

    // A started entry that is cancelled has used its number up.
    m_data->dataSet().append();
    m_data->dataSet().cancel();
    EXPECT_EQ(add("cow"), 5);
}

// Numbers are never given twice and never wrap around: once the largest RowID is used, adding
// an entry in any way is a clear error and leaves the list as it was.
TEST_F(WordListTest, NoEntryIsAddedOnceTheLargestRowIDIsUsed)
{
    const QString name = m_home.path() + "Full.tlo";
    add("cat");
    m_data->dataSet().edit();
    m_data->dataSet().fieldByName("RowID").setAsInteger(2147483646);
    m_data->dataSet().post();
    ASSERT_TRUE(m_data->saveToFile(name));
    m_data->openFile(name);
    ASSERT_EQ(m_data->lastRowId(), 2147483646);
    EXPECT_EQ(add("dog"), 2147483647);
    writeFile(m_home.path() + "words.txt", "cow\r\npig\r\n");

    const std::vector<std::pair<const char*, std::function<void()>>> ways {
        { "append", [&] { m_data->dataSet().append(); } },
        { "insert", [&] { m_data->dataSet().insert(); } },
        { "text file", [&] { m_data->appendFromTextFile(m_home.path() + "words.txt"); } },
        { "pasted lines",
            [&] {
                m_data->insertLines({ "cow", "pig" });
            } },
    };
    for (const auto& [title, run] : ways) {
        SCOPED_TRACE(title);
        try {
            run();
            ADD_FAILURE() << "an entry was started";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), "No entry can be added: every RowID up to 2147483647 has been given out.");
        }
        EXPECT_EQ(words(*m_data), (QStringList { "cat", "dog" }));
        EXPECT_EQ(m_data->dataSet().state(), TableState::Browse);
        EXPECT_EQ(m_data->lastRowId(), 2147483647);
    }
}

TEST_F(WordListTest, CreatingOnAMissingFolderIsAnAssertion)
{
    const QString missing = m_home.path() + "nowhere";
    try {
        WordList never(missing);
        FAIL() << "no assertion";
    } catch (const AssertionError& e) {
        EXPECT_TRUE(e.text().startsWith(missing + "/ is not a valid path.")) << e.text().toStdString();
    }
}

TEST_F(WordListTest, CurrentEntryTextAndColour)
{
    add("  cat\t\n", 0x0000FF);
    EXPECT_EQ(m_data->currentWord(), "cat");
    EXPECT_EQ(m_data->currentBackColor(), 0x0000FFu);
    add("dog");
    EXPECT_EQ(m_data->currentBackColor(), WordList::ClBtnFace);
    add("sky", QVariant(qint64(0xFF000005)));
    EXPECT_EQ(m_data->currentBackColor(), 0xFF000005u);
}

TEST_F(WordListTest, MarksReplaceEachOtherAndSetModified)
{
    add("cat");
    struct Case
    {
        void (WordList::*mark)();
        const char* status;
    };
    const Case cases[] = {
        { &WordList::markWordRead, "AbleToReadWord" },
        { &WordList::markPicRead, "AbleToReadPic" },
        { &WordList::markWordFailed, "FailToReadWord" },
        { &WordList::markPicFailed, "FailToReadPic" },
    };
    for (const Case& c : cases) {
        m_data->setModified(false);
        (m_data.get()->*c.mark)();
        EXPECT_EQ(m_data->dataSet().fieldByName("Status").asString(), c.status);
        EXPECT_TRUE(m_data->modified()) << c.status;
        EXPECT_EQ(m_data->dataSet().state(), TableState::Browse);
    }
}

TEST_F(WordListTest, LocateWordIsExactAndKeepsTheEntryWhenMissing)
{
    add("cat");
    add("Dog");
    add(" cow");
    EXPECT_TRUE(m_data->locateWord("Dog"));
    EXPECT_EQ(m_data->currentWord(), "Dog");
    for (const QString& missing : { QString("dog"), QString("cow"), QString("ca") })
        EXPECT_FALSE(m_data->locateWord(missing)) << missing.toStdString();
    EXPECT_EQ(m_data->currentWord(), "Dog");
}

TEST_F(WordListTest, DeletingAnEntryRemovesOnlyItsOwnMedia)
{
    const qint32 cat = add("cat");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    m_data->storePhoto(picture);
    writeFile(m_home.path() + "clip.wav", WaveBytes);
    m_data->storeAudio(m_home.path() + "clip.wav");
    const qint32 dog = add("dog");
    m_data->storePhoto(picture);
    m_data->storeAudio(m_home.path() + "clip.wav");

    ASSERT_TRUE(m_data->locateWord("cat"));
    m_data->setModified(false);
    m_data->dataSet().deleteRecord();

    EXPECT_TRUE(m_data->modified());
    EXPECT_FALSE(QFileInfo::exists(m_data->photoFileNameOf(cat)));
    EXPECT_FALSE(QFileInfo::exists(m_data->audioFileNameOf(cat)));
    EXPECT_FALSE(m_data->hasPhotoOf(cat));
    EXPECT_TRUE(m_data->hasPhotoOf(dog));
    EXPECT_TRUE(m_data->hasAudioOf(dog));
    expectMediaAgreesWithFiles(*m_data);
}

TEST_F(WordListTest, PictureOperations)
{
    add("cat");
    EXPECT_FALSE(m_data->hasPhoto());

    // An empty clipboard writes no file, yet counts as a change.
    m_data->setModified(false);
    EXPECT_TRUE(m_data->pastePhoto().isNull());
    EXPECT_FALSE(m_data->hasPhoto());
    EXPECT_TRUE(m_data->modified());

    // A pasted bitmap with transparency is kept as JPEG.
    m_board.picture = QImage(40, 30, QImage::Format_ARGB32);
    m_board.picture.fill(QColor(0, 0, 255, 255));
    m_data->pastePhoto();
    ASSERT_TRUE(m_data->hasPhoto());
    EXPECT_TRUE(readFile(m_data->photoFileName()).startsWith("\xFF\xD8\xFF"));
    const QImage loaded = m_data->loadPhoto();
    EXPECT_EQ(loaded.size(), QSize(40, 30));
    EXPECT_GT(qBlue(loaded.pixel(20, 15)), 200);

    m_data->clearPhoto();
    EXPECT_FALSE(m_data->hasPhoto());
    EXPECT_FALSE(QFileInfo::exists(m_data->photoFileName()));

    // A picture file that is not a picture: the reader's error reaches the caller.
    writeFile(m_data->photoFileName(), "not a picture");
    EXPECT_THROW(m_data->loadPhoto(), Error);
}

TEST_F(WordListTest, ClipTrailerRoundTrip)
{
    add("cat");
    struct Case
    {
        const char* source;
        QByteArray trailer;
        const char* tempName;
    };
    const Case cases[] = {
        { "Temp.wav", QByteArray("EXT=.wav\0\0", 10), "temp.wav" },
        { "song.mp3", QByteArray("EXT=.mp3\0\0", 10), "temp.mp3" },
        { "long.abcdefgh", QByteArray("EXT=.abcde", 10), "temp.abcde" },
        { "noext", QByteArray("EXT=\0\0\0\0\0\0", 10), "temp" },
    };
    for (const Case& c : cases) {
        const QString source = m_home.path() + c.source;
        writeFile(source, WaveBytes);
        m_data->setModified(false);
        m_data->storeAudio(source);
        EXPECT_TRUE(m_data->modified());
        EXPECT_EQ(readFile(source), WaveBytes) << "the source stays as it was";
        EXPECT_EQ(readFile(m_data->audioFileName()), WaveBytes + c.trailer) << c.source;

        const QString temp = WordList::extractClip(m_data->audioFileName());
        EXPECT_EQ(temp, m_home.path() + c.tempName);
        EXPECT_EQ(readFile(temp), WaveBytes) << c.source;
    }
    m_data->clearAudio();
    EXPECT_FALSE(m_data->hasAudio());
}

TEST_F(WordListTest, ClipsWithoutAUsableTrailerGiveNoFile)
{
    const QString clip = m_home.path() + "clip.ADO";
    const QByteArray cases[] = {
        "EXT=.wav", // shorter than a trailer
        WaveBytes, // no trailer
        WaveBytes + QByteArray("EXT=/../x\0", 10), // would leave the program's folder
        WaveBytes + QByteArray("EXT=.\\..\\\0", 10),
    };
    writeFile(clip, "");
    const auto before = tree(m_home.path());
    for (const QByteArray& content : cases) {
        writeFile(clip, content);
        EXPECT_EQ(WordList::extractClip(clip), QString());
    }
    EXPECT_EQ(WordList::extractClip(m_home.path() + "missing.ADO"), QString());
    EXPECT_EQ(tree(m_home.path()).keys(), before.keys());
}

TEST_F(WordListTest, WorkingFolders)
{
    const QString root = workRoot();
    EXPECT_EQ(root, m_home.path() + "Temp/");
    // Temp1 belongs to the fixture's collection; Temp3 is taken too.
    QDir().mkpath(root + "Temp3");
    EXPECT_EQ(newWorkDirName(), root + "Temp2/");

    bool created = false;
    const QString dir = createWorkDir(&created);
    EXPECT_TRUE(created);
    EXPECT_EQ(dir, root + "Temp2/");
    EXPECT_EQ(newWorkDirName(), root + "Temp4/");

    EXPECT_TRUE(deleteDirectory(""));
    EXPECT_TRUE(deleteDirectory(root + "missing/"));

    // Deleting follows no link out of the folder.
    const QString outside = m_home.path() + "outside/";
    QDir().mkpath(outside);
    writeFile(outside + "keep.txt", "keep");
    writeFile(dir + "file", "x");
    ASSERT_TRUE(QFile::link(outside, dir + "link"));
    EXPECT_TRUE(deleteDirectory(dir));
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(readFile(outside + "keep.txt"), "keep");

    // A collection deletes its own folder when it goes.
    const QString own = m_data->dataDir();
    m_data.reset();
    EXPECT_FALSE(QFileInfo::exists(own));
}

TEST_F(WordListTest, ACollectionThatOnlyReadsAFolderLeavesIt)
{
    const QString folder = m_home.path() + "user/";
    QDir().mkpath(folder);
    writeFile(folder + "Photo7.ADO", "x");
    const auto before = tree(folder);
    {
        WordList reader(folder, {}, false);
        EXPECT_TRUE(reader.isEmpty());
    }
    EXPECT_EQ(tree(folder), before);
}

TEST_F(WordListTest, ArchiveRoundTripKeepsEntriesMediaAndStateFiles)
{
    QStringList events;
    struct Listener
    {
        QStringList* log;
        void save(WordList* source)
        {
            log->append("save");
            writeFile(source->dataDir() + "Grid.ini", "grid layout");
            writeFile(source->dataDir() + "Grid.Flt", "grid filter");
        }
        void open(WordList* source)
        {
            log->append("open:" + QString::fromUtf8(readFile(source->dataDir() + "Grid.Flt")));
        }
    } window { &events };
    listen(
        *m_data, [&window](WordList* source) { window.save(source); },
        [&window](WordList* source) { window.open(source); });

    startUntitled();
    m_data->settings().file().writeString("FirstWord", "海海");
    add("cat", 0x00FF00);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::green);
    m_data->storePhoto(picture);
    add("海海");
    writeFile(m_home.path() + "Temp.wav", WaveBytes);
    m_data->storeAudio(m_home.path() + "Temp.wav");
    add("<&\"'>");
    m_data->markWordRead();

    const QString name = m_home.path() + "Words.tlo";
    ASSERT_TRUE(saveAs(name));
    EXPECT_EQ(m_data->fileName(), name);
    EXPECT_FALSE(m_data->modified());
    EXPECT_EQ(events, QStringList { "save" });

    auto other = makeCollection();
    listen(
        *other, [&window](WordList* source) { window.save(source); },
        [&window](WordList* source) { window.open(source); });
    other->openFile(name, WordList::ListAccess::Read);
    EXPECT_EQ(events, (QStringList { "save", "open:grid filter" }));
    EXPECT_EQ(words(*other), (QStringList { "cat", "海海", "<&\"'>" }));
    EXPECT_EQ(other->fileName(), name);
    EXPECT_FALSE(other->modified());
    ASSERT_TRUE(other->locateWord("cat"));
    EXPECT_EQ(other->currentBackColor(), 0x00FF00u);
    EXPECT_TRUE(other->hasPhoto());
    EXPECT_EQ(other->loadPhoto().size(), QSize(16, 16));
    ASSERT_TRUE(other->locateWord("海海"));
    EXPECT_TRUE(other->hasAudio());
    EXPECT_EQ(readFile(WordList::extractClip(other->audioFileName())), WaveBytes);
    ASSERT_TRUE(other->locateWord("<&\"'>"));
    EXPECT_EQ(other->dataSet().fieldByName("Status").asString(), "AbleToReadWord");
    EXPECT_EQ(readFile(other->dataDir() + "Tumbalo.ini"), readFile(m_data->dataDir() + "Tumbalo.ini"));
    expectMediaAgreesWithFiles(*other);

    // Numbering goes on from the largest RowID of the loaded list.
    EXPECT_EQ(other->lastRowId(), 4);
    EXPECT_EQ(add(*other, "new"), 5);
}

TEST_F(WordListTest, OpeningAMissingFileStartsAnEmptyListUnderThatName)
{
    add("cat");
    writeFile(m_data->dataDir() + "Grid.ini", "x");
    m_data->setModified(false);
    const QString name = m_home.path() + "New.tlo";
    m_data->openFile(name);
    EXPECT_TRUE(m_data->isEmpty());
    EXPECT_TRUE(m_data->isActive());
    EXPECT_EQ(m_data->fileName(), name);
    EXPECT_FALSE(m_data->modified());
    EXPECT_TRUE(QDir(m_data->dataDir()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(WordListTest, UnchangedListWritesNoListFileAndAnArchiveWithoutOneOpensEmpty)
{
    const QString name = m_home.path() + "Plain.tlo";
    ASSERT_TRUE(m_data->saveToFile(name));
    EXPECT_FALSE(QFileInfo::exists(m_data->listFileName()));

    makeArchive(name, { { "Grid.ini", "only a grid" } });
    m_data->openFile(name);
    EXPECT_TRUE(m_data->isEmpty());
    EXPECT_EQ(readFile(m_data->dataDir() + "Grid.ini"), "only a grid");
}

TEST_F(WordListTest, UntitledNames)
{
    const QString first = m_home.path() + "Untitle1.tlo";
    EXPECT_EQ(newUntitledName(), first);
    writeFile(first, "");
    EXPECT_EQ(newUntitledName(), m_home.path() + "Untitle2.tlo");

    struct Case
    {
        QString name;
        bool exists;
        bool untitled;
    };
    const Case cases[] = {
        { m_home.path() + "Untitle3.tlo", false, true },
        { m_home.path() + "Untitle3.tlo", true, false },
        { m_home.path() + "Words.tlo", false, false },
        { m_home.path() + "untitle4.tlo", false, false },
        { "", false, false },
    };
    for (const Case& c : cases) {
        if (c.exists)
            makeArchive(c.name, { { "Grid.ini", "x" } });
        m_data->openFile(c.name);
        EXPECT_EQ(m_data->isUntitled(), c.untitled) << c.name.toStdString();
    }
}

TEST_F(WordListTest, SavingOverAnArchiveKeepsABackupOfTheOldOne)
{
    const QString name = m_home.path() + "Words.tlo";
    const QString backup = m_home.path() + "Words.~lo";
    writeFile(backup, "older backup");
    m_data->openFile(name);
    add("cat");
    ASSERT_TRUE(saveChanges());
    EXPECT_EQ(readFile(backup), "older backup") << "no archive yet, so no new backup";
    const QByteArray firstArchive = readFile(name);

    add("dog");
    ASSERT_TRUE(saveChanges());
    EXPECT_EQ(readFile(backup), firstArchive);
    EXPECT_NE(readFile(name), firstArchive);
}

TEST_F(WordListTest, FailedSaveReportsFalseShowsWhyAndKeepsTheWork)
{
    const QString name = m_home.path() + "Words.tlo";
    m_data->openFile(name);
    add("cat");
    ASSERT_TRUE(saveChanges());
    const QByteArray saved = readFile(name);

    // A listener that fails stops the save before anything is written; the other listeners
    // still write their files.
    QStringList calls;
    const auto failing = QObject::connect(m_data.get(), &WordList::aboutToSave, [&] {
        m_data->runListener([&] {
            calls << "grid";
            throw Error("Unable to write to Grid.ini");
        });
    });
    QObject::connect(m_data.get(), &WordList::aboutToSave, [&] { m_data->runListener([&] { calls << "window"; }); });
    add("dog");
    EXPECT_FALSE(saveChanges());
    EXPECT_TRUE(m_data->modified());
    EXPECT_EQ(m_saveError, "Unable to write to Grid.ini");
    EXPECT_EQ(calls, (QStringList { "grid", "window" }));
    EXPECT_EQ(readFile(name), saved);

    // So does an archive that cannot be written; the list file was brought up to date, yet
    // the changes still count as unsaved.
    QObject::disconnect(failing);
    const QString blocked = m_home.path() + "blocked/Words.tlo";
    writeFile(m_home.path() + "blocked", "a file where a folder should be");
    EXPECT_THROW(m_data->saveToFile(blocked), Error);
    EXPECT_TRUE(m_data->modified());

    // An unchanged list still saves when asked again (nothing lost on the way).
    EXPECT_TRUE(saveChanges());
    auto other = makeCollection();
    other->openFile(name, WordList::ListAccess::Read);
    EXPECT_EQ(words(*other), (QStringList { "cat", "dog" }));
}

// Archives that must not open: each gives a clear error, writes nothing outside the working
// folder, and leaves the collection on an open, empty table under its old name.
TEST_F(WordListTest, HostileAndBrokenArchivesAreRefusedSafely)
{
    const QByteArray notAPacket = ListFileCipher::encryptText("<html>not a packet</html>");
    struct Case
    {
        const char* label;
        std::vector<FixtureEntry> entries;
        const char* expected; // part of the message
    };
    const std::vector<Case> cases = {
        { "parent", { { "../x", "evil" } }, "../x" },
        { "absolute", { { "/abs/x", "evil" } }, "/abs/x" },
        { "backslashes", { { "a\\..\\b", "evil" } }, "a\\..\\b" },
        { "link", { { "Photo2.ADO", "/etc/passwd", ZIP_CM_STORE, 0120777 } }, "Photo2.ADO" },
        { "not Base64", { { "Tumbalo.lox", "this is %% not base64!" } }, "Invalid Base64 Character" },
        { "not a packet", { { "Tumbalo.lox", notAPacket }, { "Photo2.ADO", "picture" } }, "" },
        { "two list files", { { "Tumbalo.lox", notAPacket }, { "TUMBALO.LOX", notAPacket } },
            "\"Tumbalo.lox\", \"TUMBALO.LOX\"" },
        { "a list file in capitals", { { "TUMBALO.LOX", notAPacket } }, "\"TUMBALO.LOX\"" },
    };
    const QString old = m_home.path() + "Old.tlo";
    m_data->openFile(old);
    for (const Case& c : cases) {
        const QString name = m_home.path() + "bad.tlo";
        makeArchive(name, c.entries);
        const auto before = tree(m_home.path());
        const QString message = openError(*m_data, name);
        EXPECT_FALSE(message.isEmpty()) << c.label;
        EXPECT_TRUE(message.contains(c.expected)) << c.label << ": " << message.toStdString();
        EXPECT_EQ(tree(m_home.path()).keys(), before.keys()) << c.label;
        EXPECT_TRUE(m_data->isActive()) << c.label;
        EXPECT_TRUE(m_data->isEmpty()) << c.label;
        EXPECT_TRUE(QDir(m_data->dataDir()).isEmpty()) << c.label;
        EXPECT_EQ(m_data->fileName(), old) << c.label;
        expectMediaAgreesWithFiles(*m_data);

        // The collection goes on working.
        add("after");
        EXPECT_EQ(words(*m_data), QStringList { "after" }) << c.label;
        m_data->dataSet().deleteRecord();
        m_data->setModified(false);
    }

    // A truncated archive and a file that is no archive at all.
    const QString good = m_home.path() + "good.tlo";
    add("cat");
    ASSERT_TRUE(m_data->saveToFile(good));
    const QByteArray whole = readFile(good);
    const QString truncated = m_home.path() + "truncated.tlo";
    writeFile(truncated, whole.left(whole.size() / 2));
    const QString text = m_home.path() + "text.tlo";
    writeFile(text, "just some text");
    m_data->setModified(false);
    for (const QString& name : { truncated, text }) {
        const QString message = openError(*m_data, name);
        EXPECT_TRUE(message.startsWith("Fail to unzip " + name)) << message.toStdString();
        EXPECT_TRUE(m_data->isEmpty());
    }
}

TEST_F(WordListTest, MediaPresenceFollowsEveryOperation)
{
    startUntitled();
    writeFile(m_home.path() + "clip.wav", WaveBytes);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int i = 0; i < 6; ++i) {
        add(QString("w%1").arg(i));
        if (i % 2 == 0)
            m_data->storePhoto(picture);
        if (i % 3 == 0)
            m_data->storeAudio(m_home.path() + "clip.wav");
    }
    expectMediaAgreesWithFiles(*m_data);
    m_data->locateWord("w0");
    m_data->clearPhoto();
    m_data->locateWord("w3");
    m_data->clearAudio();
    m_data->locateWord("w2");
    m_data->dataSet().deleteRecord();
    expectMediaAgreesWithFiles(*m_data);

    const QString name = m_home.path() + "Media.tlo";
    ASSERT_TRUE(saveAs(name));
    auto other = makeCollection();
    other->openFile(name, WordList::ListAccess::Read);
    expectMediaAgreesWithFiles(*other);
    other->openFile(m_home.path() + "Fresh.tlo");
    expectMediaAgreesWithFiles(*other);
}

// Another process's claim on a working folder, as the test sees it: an owner file beside the
// folder, locked for as long as that process runs (here: as long as the object lives). A
// folder whose owner file nobody holds is one whose process has ended.
struct ForeignFolder
{
    ForeignFolder(const QString& folder, bool running)
        : path(folder)
    {
        QDir().mkpath(folder);
        writeFile(folder + "/Tumbalo.lox", "list");
        writeFile(folder + ".owner", "process 1 (tumbalo)");
        if (running) {
            EXPECT_EQ(owner.lock(folder + ".owner", 0), FileLock::Result::Locked);
        }
    }
    QString path;
    FileLock owner;
};

TEST_F(WordListTest, CleanWorkRootRemovesOnlyFoldersOfEndedRuns)
{
    const QString root = workRoot();
    // A user's own "Temp" beside the program, with files and folders, among them one named
    // like a working folder but never marked.
    m_data.reset();
    ASSERT_TRUE(deleteDirectory(root));
    QDir().mkpath(root);
    m_data = makeCollection();
    writeFile(root + "holiday.jpg", "picture");
    QDir().mkpath(root + "Temp7/sub");
    writeFile(root + "Temp7/sub/notes.txt", "notes");
    ForeignFolder killed(root + "Temp5", false);
    ForeignFolder running(root + "Temp6", true);
    const QString own = m_data->dataDir();

    cleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(killed.path));
    EXPECT_FALSE(QFileInfo::exists(killed.path + ".owner"));
    EXPECT_TRUE(QFileInfo::exists(running.path + "/Tumbalo.lox"));
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_EQ(readFile(root + "holiday.jpg"), "picture");
    EXPECT_EQ(readFile(root + "Temp7/sub/notes.txt"), "notes");

    // Once the other process has ended, its folder goes too; the user's stay, and so does the
    // user's root.
    running.owner = FileLock();
    writeFile(running.path + ".owner", "process 1 (tumbalo)");
    m_data.reset();
    cleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(running.path));
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { "holiday.jpg", "Temp7" }));
    // Gone too are an owner file whose folder is gone already, and one that a killed copy
    // locked but never put under its name.
    writeFile(root + "Temp9.owner", "process 1 (tumbalo)");
    writeFile(root + ".claim-77-0123abcd", "process 77 (tumbalo)");
    QFile::remove(root + "holiday.jpg");
    deleteDirectory(root + "Temp7");
    cleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(root + "Temp9.owner"));
    EXPECT_FALSE(QFileInfo::exists(root + ".claim-77-0123abcd"));
    EXPECT_TRUE(QFileInfo(root).isDir()) << "an empty root the program did not make stays";
}

TEST_F(WordListTest, AWorkingRootTheProgramMadeGoesWhenItsLastFolderGoes)
{
    m_data.reset();
    ASSERT_TRUE(deleteDirectory(workRoot()));
    m_data = makeCollection();
    auto second = makeCollection();
    cleanWorkRoot();
    EXPECT_TRUE(QFileInfo(second->dataDir()).isDir());
    // A root that a killed copy was making or removing under its private name goes too; one
    // of a running copy stays.
    const QString killed = m_home.path() + ".Temp-999999999-0123abcd/";
    const QString running
        = m_home.path() + QStringLiteral(".Temp-%1-89abcdef/").arg(QCoreApplication::applicationPid());
    QDir().mkpath(killed);
    writeFile(killed + ".tumbalo-root", "");
    QDir().mkpath(running);
    m_data.reset();
    second.reset();
    cleanWorkRoot();
    EXPECT_FALSE(QFileInfo::exists(workRoot()));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running));
}

// Copies claiming folders at the same moment never get the same one, and none is emptied
// under its owner.
TEST_F(WordListTest, WorkingFolderClaimsNeverShareAFolder)
{
    constexpr int Threads = 16;
    constexpr int ClaimsEach = 40;
    std::vector<QStringList> claimed(Threads);
    std::atomic<int> ready = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            ++ready;
            while (ready < Threads) { }
            for (int i = 0; i < ClaimsEach; ++i) {
                bool created = false;
                const QString dir = createWorkDir(&created);
                if (created) {
                    claimed[t] << dir;
                    QFile mine(dir + "mine");
                    if (mine.open(QIODevice::WriteOnly))
                        mine.write(QByteArray::number(t));
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    QSet<QString> all;
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(claimed[t].size(), ClaimsEach);
        for (const QString& dir : claimed[t]) {
            EXPECT_FALSE(all.contains(dir)) << dir.toStdString();
            all.insert(dir);
            EXPECT_EQ(readFile(dir + "mine"), QByteArray::number(t)) << dir.toStdString();
        }
    }
    for (const QString& dir : std::as_const(all))
        EXPECT_TRUE(deleteDirectory(dir));
}

// A list named like its own backup ("Words.~lo") is saved without a backup: making one would
// remove the list before it is written.
TEST_F(WordListTest, AListNamedLikeItsBackupIsNeverRemovedBySaving)
{
    const QString name = m_home.path() + "Words.~lo";
    m_data->openFile(name);
    add("cat");
    ASSERT_TRUE(saveChanges());
    const QByteArray saved = readFile(name);

    // A save that fails leaves the list whole.
    const auto failing = QObject::connect(m_data.get(), &WordList::aboutToSave,
        [&] { m_data->runListener([] { throw Error("Unable to write to Grid.ini"); }); });
    add("dog");
    EXPECT_FALSE(saveChanges());
    EXPECT_EQ(readFile(name), saved);

    // So does one the user made read-only.
    QObject::disconnect(failing);
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner));
    EXPECT_FALSE(saveChanges());
    EXPECT_EQ(readFile(name), saved);

    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(saveChanges());
    auto other = makeCollection();
    other->openFile(name, WordList::ListAccess::Read);
    EXPECT_EQ(words(*other), (QStringList { "cat", "dog" }));
}

// Exports never go onto the open list's own file, whatever its extension and however it is
// named: the list stays as it was.
TEST_F(WordListTest, ExportsOntoTheListsOwnFileAreRefused)
{
    QDir().mkpath(m_home.path() + "sub");
    ASSERT_TRUE(QFile::link(m_home.path() + "Words.dat", m_home.path() + "Link.tlo"));
    const QString name = m_home.path() + "Words.dat";
    m_data->openFile(name);
    const qint32 cat = add("cat");
    ASSERT_TRUE(saveChanges());
    const QByteArray saved = readFile(name);

    struct Case
    {
        const char* target;
        std::function<bool(WordList&, const QString&)> exportTo;
    };
    const std::vector<Case> cases {
        { "Words.dat", [](WordList& d, const QString& f) { return d.exportTextTo(f, { "cat" }); } },
        { "sub/../Words.dat", [&](WordList& d, const QString& f) { return d.exportRowsTo(f, { cat }); } },
        { "Words.dat", [](WordList& d, const QString& f) { return d.exportListTo(f); } },
        { "Link.tlo", [](WordList& d, const QString& f) { return d.exportListTo(f); } },
    };
    for (const Case& testCase : cases) {
        const QString target = m_home.path() + testCase.target;
        try {
            testCase.exportTo(*m_data, target);
            ADD_FAILURE() << testCase.target << " was written";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains("its own file")) << e.text().toStdString();
        }
        EXPECT_EQ(readFile(name), saved) << testCase.target;
    }
    // Another file is fine.
    EXPECT_TRUE(m_data->exportTextTo(m_home.path() + "Words.txt", { "cat" }));
}

// Two writers of one list: the one that has it open holds it; the other waits a short while,
// then fails with a message naming the holder, and loses nothing of its own.
TEST_F(WordListTest, ASecondWriterOfAListWaitsThenFailsAndLosesNothing)
{
    const QString name = m_home.path() + "Shared.tlo";
    m_data->openFile(name);
    add("cat");
    ASSERT_TRUE(saveChanges());
    const QByteArray saved = readFile(name);

    auto second = makeCollection();
    second->setListLockWait(100);
    const QString own = m_home.path() + "Own.tlo";
    second->openFile(own);
    add(*second, "dog");

    const QString busy = openError(*second, name);
    EXPECT_TRUE(busy.contains("is being changed by another program")) << busy.toStdString();
    EXPECT_TRUE(busy.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
        << busy.toStdString();
    EXPECT_EQ(second->fileName(), own);
    EXPECT_EQ(words(*second), QStringList { "dog" }) << "the open list stays as it was";
    EXPECT_THROW(second->saveToFile(name), Error);
    EXPECT_THROW(second->exportTextTo(name, { "dog" }), Error);
    EXPECT_EQ(readFile(name), saved);

    // Reading needs no lock.
    auto reader = makeCollection();
    reader->openFile(name, WordList::ListAccess::Read);
    EXPECT_EQ(words(*reader), QStringList { "cat" });

    // Once the first has closed the list, the second gets it; no lock file stays behind.
    m_data->openFile(m_home.path() + "Next.tlo");
    ASSERT_TRUE(second->saveChanges());
    second->openFile(name);
    EXPECT_EQ(words(*second), QStringList { "cat" });
    second.reset();
    EXPECT_EQ(QDir(m_home.path()).entryList({ ".*.lock" }, QDir::Files | QDir::Hidden), QStringList());
}

// Temporary files of saves that were killed are removed by the list's next writer, and only
// those: while another writer holds the list they may be its own.
TEST_F(WordListTest, TheNextWriterRemovesLeftoversOfKilledSaves)
{
    const QString name = m_home.path() + "Words.tlo";
    m_data->openFile(name);
    add("cat");
    ASSERT_TRUE(saveChanges());
    m_data->openFile(m_home.path() + "Other.tlo");

    const QStringList leftovers { "Words.tlo.tmp0123abcd", "Words.tlo.tmp0123abcd.Ab3xYz", "Words.~lo.tmp89abcdef" };
    const QStringList kept { "Words.tlo.tmp-notes.txt", "Words.tlo.tmp0123abcd.txt", "Other.tlo.tmp0123abcd",
        "Words.tlo.tmp0123ABCD" };
    for (const QString& file : leftovers + kept)
        writeFile(m_home.path() + file, "x");

    FileLock holder;
    ASSERT_EQ(holder.lock(m_home.path() + ".Words.tlo.lock", 0), FileLock::Result::Locked);
    auto reader = makeCollection();
    reader->setListLockWait(50);
    EXPECT_FALSE(openError(*reader, name).isEmpty());
    for (const QString& file : leftovers)
        EXPECT_TRUE(QFileInfo::exists(m_home.path() + file)) << file.toStdString();

    holder.unlock();
    EXPECT_EQ(openError(*reader, name), "");
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(m_home.path() + file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(m_home.path() + file)) << file.toStdString();
}

// A lock file left by a process that was killed holds no lock: the list's next writer takes it
// over, and it is gone once that writer lets go of the list. Reading leaves it alone.
TEST_F(WordListTest, ALockFileOfADeadProcessGoesWithTheNextWriter)
{
    const QString name = m_home.path() + "Words.tlo";
    const QString lockFile = m_home.path() + ".Words.tlo.lock";
    m_data->openFile(name);
    add("cat");
    ASSERT_TRUE(saveChanges());
    m_data->openFile(m_home.path() + "Other.tlo");
    writeFile(lockFile, "process 999999 (tumbalo)\n");

    auto reader = makeCollection();
    reader->openFile(name, WordList::ListAccess::Read);
    EXPECT_TRUE(QFileInfo::exists(lockFile));

    auto writer = makeCollection();
    writer->setListLockWait(50);
    EXPECT_EQ(openError(*writer, name), "") << "a dead holder is nobody in the way";
    EXPECT_EQ(words(*writer), QStringList { "cat" });
    EXPECT_TRUE(readFile(lockFile).contains(QByteArray::number(QCoreApplication::applicationPid())))
        << "the writer holds it now";
    writer.reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
}

// The backup is replaced in one step: an older one stays whole until the new one is complete,
// and the new one is the archive as it was before the save.
TEST_F(WordListTest, TheBackupIsReplacedInOneStep)
{
    const QString list = m_home.path() + "Words.tlo";
    const QString backup = m_home.path() + "Words.~lo";
    writeFile(list, "the list");
    writeFile(backup, "older backup");
    ASSERT_TRUE(WordArchive::backUpArchive(list, backup));
    EXPECT_EQ(readFile(backup), "the list");
    writeFile(m_home.path() + "new.tlo", "new");
    ASSERT_EQ(
        std::rename(QFile::encodeName(m_home.path() + "new.tlo").constData(), QFile::encodeName(list).constData()), 0);
    EXPECT_EQ(readFile(backup), "the list") << "the backup is no longer the list's file";
    EXPECT_FALSE(WordArchive::backUpArchive(m_home.path() + "missing.tlo", backup));
    EXPECT_EQ(readFile(backup), "the list");
    EXPECT_EQ(QDir(m_home.path()).entryList({ "*.tmp*" }, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace

// Opening a list leaves its pictures and clips packed until they are asked for. Whichever were
// unpacked when the collection reads, replaces, removes or saves a picture, each entry keeps
// its own, and nothing of a list closed meanwhile arrives in the folder afterwards.
TEST_F(WordListTest, PicturesUnpackedBehindTheListStayEachEntrysOwn)
{
    startUntitled();
    std::map<QString, QByteArray> pictures; // by word
    for (int i = 0; i < 150; ++i) {
        const QString word = QStringLiteral("w%1").arg(i);
        const qint32 rowId = add(word);
        // Distinct bytes, 256 KB each: unpacking them all takes a moment.
        QByteArray bytes(256 << 10, char(i));
        bytes.replace(0, word.size(), word.toUtf8());
        writeFile(m_data->photoFileNameOf(rowId), bytes);
        m_data->noteMediaFile(rowId, true);
        pictures[word] = bytes;
    }
    const QString name = m_home.path() + "Photos.tlo";
    ASSERT_TRUE(saveAs(name));

    const QString copy = m_home.path() + "Copy.tlo";
    QImage replacement(8, 4, QImage::Format_RGB32);
    replacement.fill(Qt::red);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto opened = makeCollection();
        opened->openFile(name, WordList::ListAccess::Read);
        // w95 to w97 (Photo97.ADO to Photo99.ADO) are still packed.
        ASSERT_TRUE(opened->locateWord("w97"));
        opened->clearPhoto();
        ASSERT_TRUE(opened->locateWord("w96"));
        opened->storePhoto(replacement);
        ASSERT_TRUE(opened->locateWord("w95"));
        EXPECT_EQ(readFile(opened->photoFileName()), pictures["w95"]);
        // The picture filter reads the folder while the rest is still unpacked.
        opened->rescanMedia();
        for (int i = 0; i < 150; ++i) {
            ASSERT_TRUE(opened->locateWord(QStringLiteral("w%1").arg(i)));
            EXPECT_EQ(opened->hasPhoto(), i != 97) << i;
        }

        ASSERT_TRUE(opened->exportListTo(copy));
        auto check = makeCollection();
        check->openFile(copy, WordList::ListAccess::Read);
        for (const auto& [word, bytes] : pictures) {
            ASSERT_TRUE(check->locateWord(word));
            if (word == "w97")
                EXPECT_FALSE(check->hasPhoto());
            else if (word == "w96")
                EXPECT_EQ(check->loadPhoto().size(), replacement.size());
            else
                EXPECT_EQ(readFile(check->photoFileName()), bytes) << word.toStdString();
        }
        expectMediaAgreesWithFiles(*check);

        // Another list opened while pictures are still on their way: none of them follows.
        auto switched = makeCollection();
        switched->openFile(name, WordList::ListAccess::Read);
        switched->openFile(m_home.path() + "Empty.tlo");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(QDir(switched->dataDir()).isEmpty());
    }
}

// A picture whose data was damaged inside the archive (it fails the CRC check) costs nothing
// but itself: the list opens and plays without that picture, the adult is told its entry's
// word once, and every save carries the damaged entry over as it was stored, beside the other
// pictures copied as stored too, through a save after the save and an export to another disk.
TEST_F(WordListTest, ADamagedPictureIsCarriedOverByEverySave)
{
    startUntitled();
    std::map<QString, QByteArray> pictures; // by word
    for (const QString word : { "cat", "dog", "owl" }) {
        const qint32 rowId = add(word);
        pictures[word] = QByteArray(4096, word[0].toLatin1()) + "end of the picture of " + word.toUtf8();
        writeFile(m_data->photoFileNameOf(rowId), pictures[word]);
        m_data->noteMediaFile(rowId, true);
    }
    writeFile(m_data->audioFileName(), WaveBytes);
    m_data->noteMediaFile(m_data->currentRowId(), false);
    const QString name = m_home.path() + "Damaged.tlo";
    ASSERT_TRUE(saveAs(name));
    QByteArray archive = readFile(name);
    const qsizetype at = archive.indexOf("end of the picture of cat");
    ASSERT_GT(at, 0);
    archive[at] = 'E';
    writeFile(name, archive);
    const auto before = storedEntries(name);

    // The collection that wrote the list opens it again, as it holds the list's lock.
    WordList* opened = m_data.get();
    opened->openFile(name);
    EXPECT_EQ(words(*opened), (QStringList { "cat", "dog", "owl" }));
    ASSERT_TRUE(opened->locateWord("cat"));
    EXPECT_FALSE(opened->hasPhoto()) << "the child's screen shows no picture for it";
    ASSERT_TRUE(opened->locateWord("dog"));
    EXPECT_EQ(readFile(opened->photoFileName()), pictures["dog"]);
    EXPECT_EQ(opened->takeDamagedMediaWords(), QStringList { "cat" });
    EXPECT_EQ(opened->takeDamagedMediaWords(), QStringList()) << "told once";

    const auto expectKept = [&](const QString& archive, bool sameHeaders) {
        const auto after = storedEntries(archive);
        for (const auto& [entry, stored] : before) {
            if (entry == ListFileEntryName)
                continue;
            SCOPED_TRACE(entry.toStdString());
            ASSERT_EQ(after.count(entry), 1u);
            EXPECT_EQ(after.at(entry).packed, stored.packed);
            EXPECT_EQ(after.at(entry).method, stored.method);
            if (sameHeaders) {
                EXPECT_EQ(after.at(entry).crc, stored.crc);
            }
        }
    };
    for (const QString word : { "hen", "pig" }) {
        SCOPED_TRACE(word.toStdString());
        add(*opened, word);
        ASSERT_TRUE(opened->writeBack()) << "the save is not refused";
        expectKept(name, true);
        auto check = makeCollection();
        check->openFile(name, WordList::ListAccess::Read);
        EXPECT_TRUE(words(*check).contains(word));
        ASSERT_TRUE(check->locateWord("cat"));
        EXPECT_FALSE(check->hasPhoto());
        EXPECT_EQ(check->takeDamagedMediaWords(), QStringList { "cat" });
        for (const QString sound : { "dog", "owl" }) {
            ASSERT_TRUE(check->locateWord(sound));
            EXPECT_EQ(readFile(check->photoFileName()), pictures[sound]);
        }
        EXPECT_EQ(readFile(check->audioFileName()), WaveBytes);
    }
    EXPECT_EQ(storedEntries(removeExt(name) + ".~lo").at("Photo2.ADO"), before.at("Photo2.ADO"));
    EXPECT_EQ(QDir(m_home.path()).entryList({ "*.tmp*" }, QDir::Files | QDir::Hidden), QStringList());

    // Where no second link can be made (another disk), each entry is copied into a new
    // archive: the same packed bytes, the CRC of a stored entry computed anew.
    const QString otherDisk = QStringLiteral("/dev/shm");
    struct stat here, there;
    if (::stat(QFile::encodeName(m_home.path()).constData(), &here) == 0
        && ::stat(QFile::encodeName(otherDisk).constData(), &there) == 0 && here.st_dev != there.st_dev
        && QFileInfo(otherDisk).isWritable()) {
        QTemporaryDir elsewhere(otherDisk + "/tumbalo-XXXXXX");
        const QString exported = elsewhere.path() + "/Exported.tlo";
        ASSERT_TRUE(opened->exportListTo(exported));
        expectKept(exported, false);
    }
}

// A save takes the folder's file where it changed since it was unpacked, in the program or
// outside it, and copies every other entry as stored.
TEST_F(WordListTest, ASaveTakesWhatChangedAndCopiesTheRest)
{
    startUntitled();
    for (int i = 0; i < 5; ++i) {
        const qint32 rowId = add(QStringLiteral("w%1").arg(i));
        writeFile(m_data->photoFileNameOf(rowId), QByteArray(2000 + i, char('a' + i)));
        m_data->noteMediaFile(rowId, true);
    }
    writeFile(m_data->dataDir() + "Grid.ini", QByteArray("[Grid]\r\nColumn=Word,120,1\r\n").repeated(20));
    const QString name = m_home.path() + "Changes.tlo";
    ASSERT_TRUE(saveAs(name));
    const auto before = storedEntries(name);

    WordList* opened = m_data.get();
    opened->openFile(name);
    // w0 stays packed; w1 is shown and stays as it was; w2 changes outside the program;
    // w3 is replaced in the editor; w4's picture is removed.
    ASSERT_TRUE(opened->locateWord("w1"));
    ASSERT_TRUE(opened->hasPhoto());
    ASSERT_TRUE(opened->locateWord("w2"));
    ASSERT_TRUE(opened->hasPhoto());
    writeFile(opened->photoFileName(), "changed outside");
    ASSERT_TRUE(opened->locateWord("w3"));
    QImage replacement(8, 4, QImage::Format_RGB32);
    replacement.fill(Qt::red);
    opened->storePhoto(replacement);
    ASSERT_TRUE(opened->locateWord("w4"));
    opened->clearPhoto();
    opened->setModified(true);
    ASSERT_TRUE(opened->writeBack());

    const auto after = storedEntries(name);
    const auto entry = [](qint32 i) { return QStringLiteral("Photo%1.ADO").arg(i + 2); };
    EXPECT_EQ(after.at(entry(0)), before.at(entry(0)));
    EXPECT_EQ(after.at(entry(1)), before.at(entry(1)));
    EXPECT_EQ(after.at(entry(2)).packed, "changed outside");
    EXPECT_TRUE(after.at(entry(3)).packed.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(after.count(entry(4)), 0u);
    EXPECT_EQ(after.at("Grid.ini"), before.at("Grid.ini")) << "deflated, copied as it was packed";
    EXPECT_EQ(after.at("Grid.ini").method, ZIP_CM_DEFLATE);
    expectMediaAgreesWithFiles(*opened);
}
