// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordList.h"

#include "ArchiveFixtures.h"
#include "Error.h"
#include "FakeClipboard.h"
#include "LogHandler.h"
#include "TestHome.h"
#include "WordArchive.h"
#include "WorkFolders.h"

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
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A 16-byte wave header start with 500 filler bytes after it. The explicit length of 16 keeps the
// embedded zero bytes. add() appends the entry's RowID in digits, so each stored clip can be told
// apart, for example WaveBytes + "3" for RowID 3.
const QByteArray WaveBytes = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(500, '\x22');

// A program folder of its own with the program-wide log on its "Log.log", a collection on a
// fresh working folder, and a clipboard in memory.
class WordListImportTest : public ::testing::Test
{
protected:
    // The test log handler goes in before the collection is made, so anything the collection logs
    // lands in this test's own "Log.log". The handler it replaces is kept so that TearDown can put
    // it back.
    void SetUp() override
    {
        auto log = std::make_unique<LogHandler>();
        log->setFileName(logName());
        m_oldLog = replaceLogHandler(std::move(log));
        m_data = makeCollection();
    }
    void TearDown() override
    {
        // The collection is destroyed first, while the test's log handler is still installed. Only
        // then does the previous handler come back.
        m_data.reset();
        replaceLogHandler(std::move(m_oldLog));
    }

    // Each call gives a collection on a new working folder, so cases in a loop never share entries
    // or media. EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in
    // functions that return void.
    std::unique_ptr<WordList> makeCollection()
    {
        bool created = false;
        const QString dir = createWorkDir(&created);
        EXPECT_TRUE(created);
        return std::make_unique<WordList>(dir, &m_board);
    }

    QString logName() const { return m_home.path() + "Log.log"; }

    // Appends and posts an entry; Media holds 'P' for a picture, 'A' for a clip. Gives its RowID.
    qint32 add(WordList& target, const QString& word, const QVariant& category = {}, const char* media = "",
        const QVariant& color = {}, const QString& status = {})
    {
        DataTable& table = target.dataSet();
        table.append();
        table.fieldByName("Word").setValue(word);
        table.fieldByName("Category").setValue(category);
        table.fieldByName("BackColor").setValue(color);
        // Status is set only when one is given. Entries added without one keep a null Status,
        // which entries() shows as "~".
        if (!status.isEmpty())
            table.fieldByName("Status").setValue(status);
        table.post();
        // The RowID is read after post(), so it is the number the table gave the posted entry.
        const qint32 rowId = target.currentRowId();
        if (QByteArray(media).contains('P')) {
            QImage picture(4, 4, QImage::Format_RGB32);
            // The picture's colour comes from the word's hash cut to 24 bits. Different words then
            // most likely store different picture bytes, which the import test relies on when it
            // compares its own picture with an imported one.
            picture.fill(QColor::fromRgb(static_cast<QRgb>(qHash(word) & 0xFFFFFF)));
            target.storePhoto(picture);
        }
        if (QByteArray(media).contains('A')) {
            const QString clip = m_home.path() + "clip.wav";
            // Every call overwrites the same "clip.wav" in the home folder before handing it to
            // storeAudio. The bytes end in the RowID so each clip is distinct.
            writeFile(clip, WaveBytes + QByteArray::number(rowId));
            target.storeAudio(clip);
        }
        return rowId;
    }
    // Shorthand for adding to the fixture's own collection.
    qint32 add(const QString& word, const QVariant& category = {}, const char* media = "")
    {
        return add(*m_data, word, category, media);
    }

    // Each entry as "RowID Word|Category|Status|backColor|media" in table order; null shows as "~".
    static QStringList entries(WordList& source)
    {
        // Builds one line per entry: RowID, then Word, Category, Status, BackColor in hex, then
        // the media letters. Example: "3 dog|~|~|~|A" is RowID 3 with null Category, Status and
        // colour and only a clip.
        QStringList result;
        DataTable& table = source.dataSet();
        const auto text = [&](int row, const char* field) {
            const QVariant v = table.value(row, table.fieldIndex(field));
            // isValid() separates a null value ("~") from an empty text. So an empty Category
            // shows as nothing between the bars, not as "~".
            return v.isValid() ? v.toString() : QStringLiteral("~");
        };
        for (int row = 0; row < table.recordCount(); ++row) {
            const qint32 rowId = table.value(row, table.fieldIndex("RowID")).toInt();
            const QVariant color = table.value(row, table.fieldIndex("BackColor"));
            // The colour is printed as unsigned hex, so 0x0000FF shows as "ff" and a negative
            // stored value shows with all eight digits.
            result << QStringLiteral("%1 %2|%3|%4|%5|%6%7")
                          .arg(rowId)
                          .arg(text(row, "Word"), text(row, "Category"), text(row, "Status"),
                              color.isValid() ? QString::number(static_cast<quint32>(color.toInt()), 16)
                                              : QStringLiteral("~"),
                              source.hasPhotoOf(rowId) ? "P" : "", source.hasAudioOf(rowId) ? "A" : "");
        }
        return result;
    }

    static QStringList words(WordList& source)
    {
        // The Word column read row by row, in the table's current order.
        QStringList result;
        DataTable& table = source.dataSet();
        for (int row = 0; row < table.recordCount(); ++row)
            result << table.value(row, table.fieldIndex("Word")).toString();
        return result;
    }

    // Writes source as a word archive name.
    static void saveList(WordList& source, const QString& name)
    {
        // The source is marked changed before saveToFile; the whole-list save in the export test
        // is also preceded by setModified(true). ASSERT can stand here because this helper returns
        // void.
        source.setModified(true);
        ASSERT_TRUE(source.saveToFile(name));
    }

    // The names of the files a word archive holds.
    QStringList archiveFiles(const QString& name)
    {
        // Unpacks into a scratch folder that is cleared both before and after. The names are
        // sorted, so they can be compared with fixed lists.
        const QString folder = m_home.path() + "look/";
        deleteDirectory(folder);
        WordArchive::unpackArchive(name, folder);
        QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        deleteDirectory(folder);
        return files;
    }

    QStringList logLines() const
    {
        const QByteArray log = readFile(logName());
        // readFile yields "<missing>" for a file that does not exist; a log that was never written
        // therefore gives no lines.
        if (log == "<missing>")
            return {};
        // Splitting on CR LF leaves an empty last piece only when every line ended with CR LF. For
        // example, "a\r\nb\r\n" gives ["a", "b", ""], and dropping the last piece leaves ["a",
        // "b"].
        QStringList lines = QString::fromUtf8(log).split("\r\n");
        EXPECT_EQ(lines.takeLast(), "");
        return lines;
    }

    TestHome m_home;
    FakeClipboard m_board;
    std::unique_ptr<WordList> m_data;

private:
    // The handler that was installed before SetUp, restored in TearDown.
    std::unique_ptr<LogHandler> m_oldLog;
};

// ---------------------------------------------------------------------------------------
// Text files and pasted lines

TEST_F(WordListImportTest, TextFileGivesOneEntryPerLineExactlyAsRead)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList words;
    };
    // A line of exactly 50 characters, once in ASCII and once in a CJK character that takes 3
    // bytes in UTF-8. The cut is by characters, so the second line is 150 bytes and still kept
    // whole.
    const QString fifty = QString(50, 'a');
    const QString fiftyChinese = QString(50, QChar(0x6D77));
    // A final line break adds no entry, but an inner blank line and a lone line break each give an
    // empty Word. Leading and trailing blanks are kept as read.
    const Case cases[] = {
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
        { "long lines cut to 50 characters", (fifty + "bcd\n" + fiftyChinese + "海海").toUtf8(),
            { fifty, fiftyChinese } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new collection already holding "x", so the lines must be appended after
        // an existing entry.
        auto target = makeCollection();
        add(*target, "x");
        const QString name = m_home.path() + "words.txt";
        writeFile(name, c.bytes);
        EXPECT_EQ(target->appendFromTextFile(name), c.words.size());
        EXPECT_EQ(words(*target), QStringList { "x" } + c.words);
        // Nothing but the Word is set, and no entry has media.
        const QStringList all = entries(*target);
        // Starting at 1 skips "x". The ending "|~|~|~|" means Category, Status and BackColor are
        // all null and there is no media. Text imports leave the colour null, unlike archive
        // imports.
        for (qsizetype i = 1; i < all.size(); ++i)
            EXPECT_TRUE(all[i].endsWith("|~|~|~|")) << all[i].toStdString();
    }
}

TEST_F(WordListImportTest, UnreadableTextFileIsAnErrorAndAppendsNothing)
{
    add("x");
    const QString folder = m_home.path() + "folder.txt";
    QDir().mkpath(folder);
    // A folder named like a text file and a missing file both throw from appendFromTextFile.
    EXPECT_THROW(m_data->appendFromTextFile(folder), Error);
    EXPECT_THROW(m_data->appendFromTextFile(m_home.path() + "missing.txt"), Error);
    // A file far larger than any word list (a sparse one: it takes no room on the disk).
    QFile huge(m_home.path() + "huge.txt");
    // 257 << 20 is 257 MiB. resize() makes the file that large without writing its bytes.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(257) << 20));
    huge.close();
    EXPECT_THROW(m_data->appendFromFile(huge.fileName()), Error);
    // None of the three failures appended anything.
    EXPECT_EQ(words(*m_data), QStringList { "x" });
}

// A program, a picture or random bytes picked as a text file would become thousands of
// garbage entries; they are refused as a whole, naming the file.
TEST_F(WordListImportTest, FilesThatAreNoTextAreRefused)
{
    QByteArray random(64 * 1024, Qt::Uninitialized);
    // A fixed seed makes the 64 KiB of random bytes the same on every run.
    QRandomGenerator generator(5);
    for (char& b : random)
        b = char(generator.bounded(256));
    const struct
    {
        const char* title;
        QByteArray bytes;
    } cases[] = {
        { "a program",
            QByteArray("\x7F"
                       "ELF\x02\x01\x01\0\0\0\0",
                11)
                    .repeated(500)
                + "main\nexit\n" },
        { "random bytes", random },
        { "control characters", QByteArray("\x01\x02\x03\n\x04\x05\n").repeated(100) },
    };
    add("x");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        const QString name = m_home.path() + "words.txt";
        writeFile(name, testCase.bytes);
        try {
            m_data->appendFromFile(name);
            ADD_FAILURE() << "appended";
        } catch (const Error& e) {
            // The whole message is compared, including the file's full path in quotes.
            EXPECT_EQ(e.text(), QString("The file \"%1\" is not a text file.").arg(name));
        }
        EXPECT_EQ(words(*m_data), QStringList { "x" });
    }
}

// A list folder picked for an import may hold anything under the list file's name: a pipe
// must not hang the program, a device or a huge file must not fill the memory. Each is
// refused with the file's name, and nothing is appended.
TEST_F(WordListImportTest, ListFilesThatAreNoFilesOrTooLargeAreRefused)
{
    const QString folder = m_home.path() + "odd/";
    QDir().mkpath(folder);
    const QString list = folder + "Tumbalo.lox";
    // The pipe lives outside the cases so it stays open while appendFromPath runs. Resetting the
    // optional closes it before the next case.
    std::optional<PipeFile> pipe;
    const struct
    {
        const char* title;
        std::function<void()> make;
        QString complaint;
    } cases[] = {
        { "a pipe", [&] { pipe.emplace(list); }, "it is not a regular file" },
        { "a link to an endless device", [&] { ASSERT_TRUE(QFile::link("/dev/zero", list)); },
            "it is not a regular file" },
        { "a sparse file of 3 GB",
            [&] {
                QFile sparse(list);
                // 3 << 30 bytes is 3 GiB, made sparse by resize() just like the text file above.
                ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(3) << 30));
            },
            "is too large" },
    };
    add("x");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        // The previous case's pipe, link or file is removed first, so every case makes its own
        // list file from nothing.
        pipe.reset();
        QFile::remove(list);
        testCase.make();
        try {
            m_data->appendFromPath(folder);
            ADD_FAILURE() << "appended";
        } catch (const Error& e) {
            // The error has to name the list file's full path as well as the reason.
            EXPECT_TRUE(e.text().contains(list)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(testCase.complaint)) << e.text().toStdString();
        }
        EXPECT_EQ(words(*m_data), QStringList { "x" });
    }
}

TEST_F(WordListImportTest, PastedLinesGoBeforeTheCurrentEntryInTheirOrder)
{
    struct Case
    {
        const char* name;
        QString clipboard;
        QStringList words; // x and y before, x current
    };
    // Unlike a text file import, blank or whitespace-only lines give no entry here. Lines that are
    // kept keep their blanks. All pasted lines end up before "x", in clipboard order.
    const Case cases[] = {
        { "three lines", "a\r\nb\r\nc", { "a", "b", "c", "x", "y" } },
        { "blank lines give no entry", "cat\r\n\r\ndog\r\n", { "cat", "dog", "x", "y" } },
        { "blanks are kept", "  cat  \n \t \n", { "  cat  ", "x", "y" } },
        { "nothing on the clipboard", "", { "x", "y" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = makeCollection();
        add(*target, "x");
        add(*target, "y");
        ASSERT_TRUE(target->locateWord("x"));
        m_board.plainText = c.clipboard;
        target->pasteLines();
        EXPECT_EQ(words(*target), c.words);
        // Afterwards the first pasted line is the current entry. When nothing was pasted, it is
        // "x".
        EXPECT_EQ(target->dataSet().fieldByName("Word").asString(), c.words.first());
    }

    // Into an empty list, and without a clipboard at all.
    auto empty = makeCollection();
    m_board.plainText = "a\nb";
    EXPECT_EQ(empty->pasteLines(), 2);
    EXPECT_EQ(words(*empty), (QStringList { "a", "b" }));
    // A collection made with only its folder has no clipboard: it reads an empty text and pastes
    // nothing.
    WordList boardless(createWorkDir());
    EXPECT_EQ(boardless.getClipboardText(), "");
    EXPECT_EQ(boardless.pasteLines(), 0);
}

// ---------------------------------------------------------------------------------------
// Archives and folders

TEST_F(WordListImportTest, AppendFromFileTellsArchivesFromTextByTheExtension)
{
    {
        auto source = makeCollection();
        add(*source, "from archive");
        saveList(*source, m_home.path() + "List.TLO");
    }
    // A lower-case copy of the archive shows that the extension is matched without regard to case.
    QFile::copy(m_home.path() + "List.TLO", m_home.path() + "List.tlo");
    writeFile(m_home.path() + "words.txt", "from text\r\n");
    writeFile(m_home.path() + "words", "no extension\r\n");
    QDir().mkpath(m_home.path() + "folder.txt");

    // Any name without the archive extension, even one with no extension at all, is read as text.
    // Blank names, a missing file and a folder return 0 here instead of throwing.
    const std::pair<QString, QStringList> cases[] = {
        { m_home.path() + "List.TLO", { "from archive" } },
        { m_home.path() + "List.tlo", { "from archive" } },
        { m_home.path() + "words.txt", { "from text" } },
        { m_home.path() + "words", { "no extension" } },
        { "", {} },
        { "   ", {} },
        { m_home.path() + "missing.txt", {} },
        { m_home.path() + "folder.txt", {} },
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        auto target = makeCollection();
        EXPECT_EQ(target->appendFromFile(name), expected.size());
        EXPECT_EQ(words(*target), expected);
        // The list counts as changed only when something was appended.
        EXPECT_EQ(target->modified(), !expected.isEmpty());
    }
}

TEST_F(WordListImportTest, ImportCopiesEntriesWithMediaAndRemovesItsFolder)
{
    const QString archive = m_home.path() + "Source.tlo";
    {
        auto source = makeCollection();
        // In a fresh collection the first entry gets RowID 2, so the source holds cat 2, dog 3 and
        // 海海 4.
        add(*source, "  cat  ", "animal", "P", 0x0000FF, "AbleToReadPic");
        add(*source, "dog", {}, "A");
        add(*source, "海海", "", "PA", QVariant(qint64(WordList::ClBtnFace)));
        saveList(*source, archive);
        EXPECT_EQ(entries(*source),
            (QStringList { "2   cat  |animal|AbleToReadPic|ff|P", "3 dog|~|~|~|A", "4 海海||~|ff00000f|PA" }));
    }
    // The own list already has an entry with a picture under the RowID the source's cat had.
    add("x", {}, "P");
    const QByteArray ownPicture = readFile(m_data->photoFileNameOf(2));
    // The working root's subfolders before the import, to show the import leaves no unpacked
    // folder behind.
    const auto rootBefore = QDir(workRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    EXPECT_EQ(m_data->appendFromFile(archive), 3);
    // The Word is trimmed, a missing colour becomes the button face, the rest is copied as text.
    EXPECT_EQ(entries(*m_data),
        (QStringList {
            "2 x|~|~|~|P", "3 cat|animal|AbleToReadPic|ff|P", "4 dog|||ff00000f|A", "5 海海|||ff00000f|PA" }));
    EXPECT_EQ(readFile(m_data->photoFileNameOf(2)), ownPicture);
    EXPECT_NE(readFile(m_data->photoFileNameOf(3)), ownPicture);
    // The dog's clip moved from source RowID 3 to RowID 4. Its extracted bytes still end in "3",
    // the number add() wrote into it.
    EXPECT_EQ(WordList::extractClip(m_data->audioFileNameOf(4)), m_home.path() + "temp.wav");
    EXPECT_EQ(readFile(m_home.path() + "temp.wav"), WaveBytes + "3");
    EXPECT_TRUE(m_data->modified());
    EXPECT_EQ(QDir(workRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), rootBefore);

    // An archive that cannot be unpacked appends nothing and leaves no folder behind.
    writeFile(m_home.path() + "broken.tlo", "no archive at all");
    try {
        m_data->appendFromFile(m_home.path() + "broken.tlo");
        FAIL() << "no error";
    } catch (const Error& e) {
        // The failure comes out as an Error whose text starts with "Fail to unzip". The four
        // entries and the working root stay as they were.
        EXPECT_TRUE(e.text().startsWith("Fail to unzip")) << e.text().toStdString();
    }
    EXPECT_EQ(m_data->dataSet().recordCount(), 4);
    EXPECT_EQ(QDir(workRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), rootBefore);
}

TEST_F(WordListImportTest, FolderAppendsReadTheFolderAndNeverChangeIt)
{
    const QString archive = m_home.path() + "Source.tlo";
    {
        auto source = makeCollection();
        add(*source, "cat", "animal", "P");
        add(*source, "dog", "animal", "A");
        add(*source, "cow");
        // A settings file in the source folder; the check further down shows the append does not
        // copy it.
        writeFile(source->dataDir() + "Tumbalo.ini", "[Settings]\r\n");
        saveList(*source, archive);
    }
    const QString folder = m_home.path() + "unpacked/";
    WordArchive::unpackArchive(archive, folder);
    // A snapshot of the unpacked folder, compared after both appends to show they only read it.
    const auto before = tree(folder);

    // "x" is RowID 2, so the first append numbers cat, dog and cow 3 to 5 and the second numbers
    // them 6 to 8.
    add("x");
    EXPECT_EQ(m_data->appendFromPath(folder), 3);
    // The path without a trailing separator appends the same three entries again.
    EXPECT_EQ(m_data->appendFromPath(m_home.path() + "unpacked"), 3); // the same without the separator
    EXPECT_EQ(words(*m_data), (QStringList { "x", "cat", "dog", "cow", "cat", "dog", "cow" }));
    EXPECT_TRUE(m_data->hasPhotoOf(3) && m_data->hasAudioOf(4) && !m_data->hasMedia());
    EXPECT_TRUE(m_data->hasPhotoOf(6) && m_data->hasAudioOf(7));
    EXPECT_FALSE(QFileInfo::exists(m_data->dataDir() + "Tumbalo.ini"));
    EXPECT_EQ(tree(folder), before);

    // A folder without a list file appends nothing and stays as it was.
    const QString plain = m_home.path() + "plain/";
    QDir().mkpath(plain);
    writeFile(plain + "Photo2.ADO", "not ours");
    writeFile(plain + "notes.txt", "cat");
    const auto plainBefore = tree(plain);
    // The flag is cleared so the next check shows an append of nothing leaves it false.
    m_data->setModified(false);
    EXPECT_EQ(m_data->appendFromPath(plain), 0);
    EXPECT_EQ(tree(plain), plainBefore);
    EXPECT_FALSE(m_data->modified());

    // Its own working folder, however named, and a blank name do nothing; a missing one is an error.
    const int count = m_data->dataSet().recordCount();
    QString own = m_data->dataDir();
    // The collection's own folder is ignored however it is spelled: with the separator, without
    // it, or through "..". A blank name is ignored too. A folder that does not exist throws.
    EXPECT_EQ(m_data->appendFromPath(own), 0);
    own.chop(1);
    EXPECT_EQ(m_data->appendFromPath(own), 0);
    EXPECT_EQ(m_data->appendFromPath(own + "/../" + QFileInfo(own).fileName()), 0);
    EXPECT_EQ(m_data->appendFromPath(" "), 0);
    EXPECT_EQ(m_data->dataSet().recordCount(), count);
    EXPECT_THROW(m_data->appendFromPath(m_home.path() + "nowhere"), Error);
}

TEST_F(WordListImportTest, BrokenListFileInAFolderAppendsNothing)
{
    const QString folder = m_home.path() + "broken/";
    QDir().mkpath(folder);
    writeFile(folder + "Tumbalo.lox", "this is no list file");
    const auto before = tree(folder);
    add("x");
    // A list file that cannot be read throws before anything is appended, and the folder stays
    // untouched.
    EXPECT_THROW(m_data->appendFromPath(folder), Error);
    EXPECT_EQ(words(*m_data), QStringList { "x" });
    EXPECT_EQ(tree(folder), before);
}

TEST_F(WordListImportTest, MediaThatCannotBeCopiedIsAnErrorNotALoss)
{
    auto source = makeCollection();
    add(*source, "cat", {}, "P");
    add(*source, "dog", {}, "P");
    // Where the second picture would go, something stands in the way.
    ASSERT_TRUE(QDir().mkpath(m_data->photoFileNameOf(3)));
    EXPECT_THROW(m_data->appendAll(*source), Error);
    // The entry made before the failure stays; the failed one is gone.
    EXPECT_EQ(entries(*m_data), QStringList { "2 cat|||ff00000f|P" });
    EXPECT_EQ(m_data->dataSet().state(), TableState::Browse);
    EXPECT_TRUE(m_data->modified());
}

TEST_F(WordListImportTest, AFolderWithADeviceForAPictureIsReadWithoutIt)
{
    const QString folder = m_home.path() + "odd/";
    {
        auto source = makeCollection();
        add(*source, "cat", {}, "P");
        add(*source, "dog", {}, "A");
        source->setModified(true);
        // Writes the source's list file into its working folder so the folder can be copied as a
        // list folder.
        source->writeListFile();
        QDir().mkpath(folder);
        for (const QString& name : QDir(source->dataDir()).entryList(QDir::Files))
            QFile::copy(source->dataDir() + name, folder + name);
    }
    QFile::remove(folder + "Photo2.ADO");
    // cat's picture is replaced by a link to a device. The folder is still imported, with cat left
    // without a picture and dog keeping its clip.
    ASSERT_TRUE(QFile::link("/dev/null", folder + "Photo2.ADO"));
    EXPECT_EQ(m_data->appendFromPath(folder), 2);
    EXPECT_EQ(entries(*m_data), (QStringList { "2 cat|||ff00000f|", "3 dog|||ff00000f|A" }));
}

// ---------------------------------------------------------------------------------------
// Export

TEST_F(WordListImportTest, ExportedRowsAreNewEntriesWithMediaAndNoSettings)
{
    // RowIDs are cat 2 (with a picture), dog 3 and cow 4 (with a clip).
    const qint32 cat = add("  cat  ", "animal", "P");
    const qint32 dog = add("dog");
    const qint32 cow = add("cow", "", "A");
    // Settings and grid files in the working folder, expected in a full save but not in an export
    // of some rows.
    writeFile(m_data->dataDir() + "Tumbalo.ini", "[Settings]\r\n");
    writeFile(m_data->dataDir() + "Grid.ini", "layout");
    writeFile(m_data->dataDir() + "Grid.Flt", "filter");
    ASSERT_TRUE(m_data->locateWord("dog"));
    m_data->setModified(false);

    // A filtered and sorted view: cow before cat, dog hidden; 99 is no entry's RowID.
    const QString name = m_home.path() + "Shown.tlo";
    // Rows are written in the given order and renumbered from 2: cow becomes 2 and cat becomes 3.
    // RowID 99 matches no entry and is skipped. That gives exactly Audio2, Photo3 and the list
    // file.
    EXPECT_TRUE(m_data->exportRowsTo(name, { cow, 99, cat }));
    EXPECT_EQ(archiveFiles(name), (QStringList { "Audio2.ADO", "Photo3.ADO", "Tumbalo.lox" }));
    auto shown = makeCollection();
    shown->openFile(name);
    EXPECT_EQ(entries(*shown), (QStringList { "2 cow|||ff00000f|A", "3 cat|animal||ff00000f|P" }));
    EXPECT_EQ(readFile(shown->photoFileNameOf(3)), readFile(m_data->photoFileNameOf(cat)));

    // The list itself is left as it was.
    EXPECT_EQ(m_data->currentRowId(), dog);
    EXPECT_FALSE(m_data->modified());
    EXPECT_EQ(m_data->fileName(), "");

    // No rows still make a list, an empty one.
    const QString none = m_home.path() + "None.tlo";
    EXPECT_TRUE(m_data->exportRowsTo(none, {}));
    shown->openFile(none);
    EXPECT_TRUE(shown->isEmpty());
    // An empty export still writes a list file, and nothing else.
    EXPECT_EQ(archiveFiles(none), QStringList { "Tumbalo.lox" });

    // Every row shown: the editor writes the list itself, settings and grid files included.
    const QString whole = m_home.path() + "Whole.tlo";
    m_data->setModified(true);
    ASSERT_TRUE(m_data->saveToFile(whole));
    // A full save includes every file from the working folder, clears the changed flag, keeps the
    // file name empty and leaves no "~lo" file next to the archive.
    EXPECT_EQ(archiveFiles(whole),
        (QStringList { "Audio4.ADO", "Grid.Flt", "Grid.ini", "Photo2.ADO", "Tumbalo.ini", "Tumbalo.lox" }));
    EXPECT_FALSE(m_data->modified());
    EXPECT_EQ(m_data->fileName(), "");
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + "Whole.~lo"));

    // A blank target name returns false and does not throw.
    EXPECT_FALSE(m_data->exportRowsTo("", { cat }));
    EXPECT_FALSE(m_data->exportRowsTo("  ", { cat }));
}

TEST_F(WordListImportTest, ExportedTextHoldsTheWordsAsGivenInUtf8WithCrLf)
{
    const QString name = m_home.path() + "words.txt";
    // A longer existing file shows that the export replaces its whole content rather than writing
    // over its start.
    writeFile(name, QByteArray(1000, 'z'));
    EXPECT_TRUE(m_data->exportTextTo(name, { "  ant  ", "海海", "" }));
    // Each word is written as given, UTF-8 encoded, with CR LF after every line including the last
    // and the empty one.
    EXPECT_EQ(readFile(name), "  ant  \r\n\xE6\xB5\xB7\xE6\xB5\xB7\r\n\r\n");

    EXPECT_TRUE(m_data->exportTextTo(name, {}));
    EXPECT_EQ(readFile(name), "");

    EXPECT_FALSE(m_data->exportTextTo("", { "a" }));
    QDir().mkpath(m_home.path() + "folder.txt");
    // An empty list writes an empty file, and a blank name gives false. A folder in the way
    // throws.
    EXPECT_THROW(m_data->exportTextTo(m_home.path() + "folder.txt", { "a" }), Error);
}

// ---------------------------------------------------------------------------------------
// Duplicates

TEST_F(WordListImportTest, DuplicateGroups)
{
    struct Entry
    {
        QString word;
        QVariant category;
        const char* media = "";
    };
    struct Case
    {
        const char* name;
        std::vector<Entry> table; // rowIds 2, 3, ... in this order
        QStringList kept; // rowIds in table order
        QStringList log;
    };
    // Groups join entries whose trimmed Word and Category match, compared with case. Entries with
    // media always stay. Among those without, the last of its group in the walk stays unless the
    // group has media, in which case all of them go. Each removal is logged as "Delete record:
    // RowID;\tWord;Category".
    const Case cases[] = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a log file, so logLines() holds only this case's removals.
        QFile::remove(logName());
        auto target = makeCollection();
        for (const Entry& e : c.table)
            add(*target, e.word, e.category, e.media);
        const int deleted = target->deleteDuplicates();
        EXPECT_EQ(deleted, c.log.size());
        QStringList kept;
        DataTable& table = target->dataSet();
        for (int row = 0; row < table.recordCount(); ++row)
            kept << table.value(row, 0).toString();
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(logLines(), c.log);
        // deleteList() names one entry per removal.
        EXPECT_EQ(target->deleteList().size(), c.log.size());
    }
}

TEST_F(WordListImportTest, WithoutDuplicatesNothingIsLoggedOrModified)
{
    EXPECT_EQ(m_data->deleteDuplicates(), 0); // empty table
    add("cat", "animal", "P");
    add("cat", "animal", "A");
    add("dog", "animal");
    // With no duplicates, the changed flag stays at whatever it was before, both false and true.
    for (const bool before : { false, true }) {
        m_data->setModified(before);
        EXPECT_EQ(m_data->deleteDuplicates(), 0);
        EXPECT_EQ(m_data->modified(), before);
    }
    EXPECT_EQ(m_data->dataSet().recordCount(), 3);
    // No log file was written at all.
    EXPECT_FALSE(QFileInfo::exists(logName()));
}

TEST_F(WordListImportTest, DuplicateRemovalKeepsTheOrderingAndTheCurrentEntry)
{
    add("b", "x");
    add("a", "x");
    add("b", "x");
    const qint32 kept = add("c", "x");
    add("a", "x");
    DataTable& table = m_data->dataSet();
    // With this order the words read b 2, a 3, b 4, c 5, a 6. The a group deletes 3 and the b
    // group deletes 2, logged in Word order, so deleteList is {"3", "2"}.
    table.setIndexFieldNames("Category;RowID");
    ASSERT_TRUE(m_data->locateWord("c"));

    EXPECT_EQ(m_data->deleteDuplicates(), 2);
    EXPECT_EQ(m_data->deleteList(), (QStringList { "3", "2" }));
    EXPECT_EQ(table.indexFieldNames(), "Category;RowID");
    // The remaining entries 4, 5 and 6 keep the Category;RowID order, the current entry stays "c",
    // and controls are enabled again.
    EXPECT_EQ(words(*m_data), (QStringList { "b", "c", "a" }));
    EXPECT_EQ(m_data->currentRowId(), kept);
    EXPECT_FALSE(table.controlsDisabled());
}

TEST_F(WordListImportTest, ALogThatCannotBeWrittenStopsTheRemovalBeforeTheEntry)
{
    add("cat");
    add("cat");
    add("cat");
    // A folder where the log should be makes the first log write fail.
    QDir().mkpath(logName()); // a folder where the log file should be
    m_data->setModified(false);
    EXPECT_THROW(m_data->deleteDuplicates(), Error);
    // Nothing is deleted, and the index order and controls are restored. The list still counts as
    // changed because the removal had started.
    EXPECT_EQ(m_data->dataSet().recordCount(), 3);
    EXPECT_EQ(m_data->dataSet().indexFieldNames(), "");
    EXPECT_FALSE(m_data->dataSet().controlsDisabled());
    EXPECT_TRUE(m_data->modified()); // the removal had begun
}

// The rule of the duplicate removal, spelled out plainly: group neighbours in the order of raw
// Word then Category by their trimmed key, keep entries with media, else keep the group's last.
TEST_F(WordListImportTest, DuplicateRemovalAgreesWithThePlainRuleOnRandomLists)
{
    // A fixed seed makes the 20 random lists the same on every run.
    QRandomGenerator random(20240611);
    const QStringList words { "a", "b", " a", "a ", "A" };
    const QStringList categories { "", "x", "y" };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(logName());
        auto target = makeCollection();
        struct Ref
        {
            qint32 rowId;
            QString word, category;
            bool media;
        };
        std::vector<Ref> ref;
        // Each list has 1 to 40 entries, and about one in five has a picture.
        const int count = 1 + random.bounded(40);
        for (int i = 0; i < count; ++i) {
            const QString word = words[random.bounded(words.size())];
            const QString category = categories[random.bounded(categories.size())];
            const bool media = random.bounded(5) == 0;
            ref.push_back({ add(*target, word, category, media ? "P" : ""), word, category, media });
        }
        // A stable sort keeps equal Word and Category pairs in RowID order, since the entries were
        // added in that order.
        std::stable_sort(ref.begin(), ref.end(), [](const Ref& l, const Ref& r) {
            return std::make_pair(l.word, l.category) < std::make_pair(r.word, r.category);
        });
        QStringList expectedLog;
        std::vector<qint32> gone;
        for (std::size_t first = 0; first < ref.size();) {
            // The key is the trimmed Word and the Category, the same text the log line ends with.
            const auto key = [&](std::size_t i) { return ref[i].word.trimmed() + ";" + ref[i].category; };
            std::size_t end = first;
            bool anyMedia = false;
            while (end < ref.size() && key(end) == key(first))
                anyMedia = ref[end++].media || anyMedia;
            for (std::size_t i = first; i < end; ++i) {
                // An entry goes when it has no media and either its group has media or it is not
                // the group's last. Example: [no, no, media] drops both plain entries; [no, no]
                // drops only the first.
                if (!ref[i].media && (anyMedia || i + 1 < end)) {
                    expectedLog << QStringLiteral("Delete record: %1;\t%2").arg(ref[i].rowId).arg(key(i));
                    gone.push_back(ref[i].rowId);
                }
            }
            first = end;
        }
        EXPECT_EQ(target->deleteDuplicates(), static_cast<int>(gone.size()));
        EXPECT_EQ(logLines(), expectedLog);
        DataTable& table = target->dataSet();
        EXPECT_EQ(table.recordCount(), count - static_cast<int>(gone.size()));
        for (int row = 0; row < table.recordCount(); ++row) {
            const qint32 rowId = table.value(row, 0).toInt();
            EXPECT_EQ(std::count(gone.begin(), gone.end(), rowId), 0) << rowId;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Progress and cancelling

TEST_F(WordListImportTest, ProgressIsReportedAndCancellingKeepsWhatWasDone)
{
    // A watcher that records the reports and stops the run once Stop entries are done.
    struct Watcher
    {
        // A stop of -1 matches no count, so that watcher never cancels. Returning false at done ==
        // stop ends the run.
        int stop = -1;
        QList<std::pair<int, int>> reports;
        Progress progress()
        {
            return [this](int done, int total) {
                reports.append({ done, total });
                return done != stop;
            };
        }
    };

    const QString text = m_home.path() + "four.txt";
    writeFile(text, "a\nb\nc\nd\n");
    Watcher whole;
    EXPECT_EQ(m_data->appendFromTextFile(text, whole.progress()), 4);
    // Four lines give a report before the first one and one after each, from 0 of 4 up to 4 of 4.
    EXPECT_EQ(whole.reports, (QList<std::pair<int, int>> { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }));

    struct Case
    {
        const char* name;
        std::function<int(WordList&, const Progress&)> run;
        QStringList words;
    };
    // Each case stops after 2 items of its work, keeps what was done by then and returns 2.
    const Case cases[] = {
        { "text file", [&](WordList& t, const Progress& p) { return t.appendFromTextFile(text, p); },
            { "x", "a", "b" } },
        { "folder", [&](WordList& t, const Progress& p) { return t.appendFromPath(m_data->dataDir(), p); },
            { "x", "a", "b" } },
        { "pasted lines (from the last)",
            [&](WordList& t, const Progress& p) {
                // Lines are inserted starting from the last, so stopping after 2 keeps "c" and
                // "d".
                return t.insertLines({ "a", "b", "c", "d" }, p);
            },
            { "c", "d", "x" } },
        { "duplicates",
            [&](WordList& t, const Progress& p) {
                // Together with "x" there are four equal entries, so stopping after 2 deletions
                // leaves two.
                t.insertLines({ "x", "x", "x" });
                return t.deleteDuplicates(p);
            },
            { "x", "x" } },
    };
    // m_data's folder then holds a, b, c, d, so the folder case appends a and b before stopping.
    m_data->writeListFile(); // so that its folder is a list to append from
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = makeCollection();
        add(*target, "x");
        Watcher watcher;
        watcher.stop = 2;
        EXPECT_EQ(c.run(*target, watcher.progress()), 2);
        EXPECT_EQ(words(*target), c.words);
        EXPECT_EQ(watcher.reports.back().first, 2);
    }

    // A cancelled export writes nothing and keeps what was there.
    const QString old = m_home.path() + "old.tlo";
    writeFile(old, "old");
    Watcher cancelling;
    cancelling.stop = 1;
    // Both exports stop at the first item, return false and leave the existing "old" file
    // unchanged.
    EXPECT_FALSE(m_data->exportRowsTo(old, { 2, 3, 4 }, cancelling.progress()));
    EXPECT_FALSE(m_data->exportTextTo(old, { "a", "b" }, cancelling.progress()));
    EXPECT_EQ(readFile(old), "old");
}

TEST(ProgressCounter, ReportsAboutFiveHundredTimesAndTheEnd)
{
    int reports = 0;
    int last = -1;
    const Progress progress = [&](int done, int total) {
        EXPECT_EQ(total, 100000);
        EXPECT_GT(done, last);
        last = done;
        ++reports;
        return true;
    };
    // Over 100000 items the counter reports between 500 and 502 times, always with a larger count
    // than before, and finish() gives the final 100000.
    ProgressCounter counter(progress, 100000);
    for (int done = 0; done < 100000; ++done)
        EXPECT_TRUE(counter.mayContinue(done));
    counter.finish(100000);
    EXPECT_EQ(last, 100000);
    EXPECT_GE(reports, 500);
    EXPECT_LE(reports, 502);

    // Nobody watching: never a stop.
    ProgressCounter unwatched({}, 10);
    EXPECT_TRUE(unwatched.mayContinue(0));
    unwatched.finish(10);
}

} // namespace
