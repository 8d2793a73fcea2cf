// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFixtures.h"
#include "FileLock.h"
#include "LearningRecord.h"
#include "ListFileCipher.h"
#include "PictureFiles.h"
#include "PictureFixtures.h"
#include "TestHome.h"
#include "WordArchive.h"
#include "WordList.h"
#include "WorkFolders.h"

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

// The outcome of one run of the tool, collected after it has finished.
struct ToolRun
{
    // The exit code, or -1 when the process did not exit normally, so a crash can never pass a
    // check for status 0.
    int status;
    QByteArray out;
    QByteArray err;
};

// Runs the word list tool with args and input on standard input.
ToolRun runTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess tool;
    tool.start(QStringLiteral(TUMBALO_WORDS_TOOL), args);
    EXPECT_TRUE(tool.waitForStarted());
    // The input is written before the write channel is closed, so a tool that reads standard input
    // sees its end instead of waiting for more.
    tool.write(input);
    tool.closeWriteChannel();
    // The tool gets 30 seconds; if it hangs, this expectation fails and whatever output it
    // produced is still returned.
    EXPECT_TRUE(tool.waitForFinished(30000));
    return { tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput(),
        tool.readAllStandardError() };
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that is absent reads as "<missing>", so it never equals an expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// Every file of a folder with its content.
QMap<QString, QByteArray> files(const QString& folder)
{
    QMap<QString, QByteArray> result;
    // Hidden files are included, so a hidden file left behind in the folder also counts as a
    // change.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        result[name] = readFile(folder + "/" + name);
    return result;
}

class WordsToolTest : public ::testing::Test
{
protected:
    // Writes a word archive name holding words (in this order); a word ending in "+" gets a
    // picture (the "+" is not part of it).
    void makeList(const QString& name, const QStringList& words)
    {
        // Each list is built in its own fresh work folder and then packed into the archive name.
        WordList data(createWorkDir());
        for (QString word : words) {
            // The "+" marks a picture; it is removed before the word is stored.
            const bool picture = word.endsWith('+');
            if (picture)
                word.chop(1);
            data.dataSet().append();
            data.dataSet().fieldByName("Word").setAsString(word);
            data.dataSet().post();
            // storePhoto follows post, as in the dump test below, so the picture goes with the
            // entry just added.
            if (picture) {
                // A small red picture is enough: the tests check only that a picture is present,
                // never what it shows.
                QImage image(4, 4, QImage::Format_RGB32);
                image.fill(Qt::red);
                data.storePhoto(image);
            }
        }
        data.setModified(true);
        ASSERT_TRUE(data.saveToFile(name));
    }

    // The dump of a list: one line per entry.
    QStringList dump(const QString& name)
    {
        const ToolRun run = runTool({ "dump", name });
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The output ends with a newline, so splitting it leaves one empty string at the end, and
        // that is removed: "a\nb\n" becomes "a", "b", and empty output becomes an empty list.
        QStringList lines = QString::fromUtf8(run.out).split('\n');
        lines.removeLast();
        return lines;
    }

    // Each test has its own home folder; its path ends with a separator, so file names are simply
    // appended to it.
    TestHome m_home;
};

TEST_F(WordsToolTest, DumpPrintsOneLinePerEntryInTableOrder)
{
    // The dump puts these fields on each line, separated by tabs: a number, the word, BackColor,
    // Category, the reading mark, and then yes or no for a picture and for a clip.
    const QString name = m_home.path() + "Words.tlo";
    {
        WordList data(createWorkDir());
        DataTable& table = data.dataSet();
        const auto add = [&](const QString& word, const QVariant& color, const QString& category) {
            table.append();
            table.fieldByName("Word").setAsString(word);
            table.fieldByName("BackColor").setValue(color);
            table.fieldByName("Category").setAsString(category);
            table.post();
        };
        add("cat", 255, "animal");
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        data.storePhoto(picture);
        // Marking cat as read puts AbleToReadWord in the fifth column of its line.
        data.markWordRead();
        // A null colour and an empty category come out as empty columns.
        add("海海", {}, "");
        QFile clip(m_home.path() + "clip.wav");
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write("RIFF....WAVE");
        clip.close();
        // The clip belongs to 海海, which is why its last column reads yes.
        data.storeAudio(clip.fileName());
        // The tab inside the word is printed as \t, so a line always has the same number of
        // columns; BackColor 0xFF00000F is printed as unsigned decimal, 4278190095.
        add("a\tb", QVariant(qint64(0xFF00000F)), "x");
        ASSERT_TRUE(data.saveToFile(name));
    }
    const ToolRun run = runTool({ "dump", name });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out),
        "2\tcat\t255\tanimal\tAbleToReadWord\tyes\tno\n"
        "3\t海海\t\t\t\tno\tyes\n"
        "4\ta\\tb\t4278190095\tx\t\tno\tno\n");
}

TEST_F(WordsToolTest, NewMakesAnEmptyListAndNeverOverwrites)
{
    const QString name = m_home.path() + "New.tlo";
    EXPECT_EQ(runTool({ "new", name }).status, 0);
    ASSERT_TRUE(QFileInfo(name).isFile());
    const ToolRun dump = runTool({ "dump", name });
    EXPECT_EQ(dump.status, 0);
    // A new list has no entries, so its dump prints nothing at all.
    EXPECT_TRUE(dump.out.isEmpty());

    const ToolRun again = runTool({ "new", name });
    // A second "new" on the same name fails with status 1 rather than replacing the list.
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("exists already"));
}

TEST_F(WordsToolTest, EncryptAndDecryptAreEachOthersReverse)
{
    const QByteArray plain = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"/>\r\n海海";
    const ToolRun encrypted = runTool({ "encrypt" }, plain);
    ASSERT_EQ(encrypted.status, 0);
    // The tool's output must match the library's own encryptText byte for byte.
    EXPECT_EQ(encrypted.out, ListFileCipher::encryptText(plain));
    // The trailing newline shows that decrypt accepts input ending in a line break.
    const ToolRun decrypted = runTool({ "decrypt" }, encrypted.out + "\n");
    ASSERT_EQ(decrypted.status, 0);
    EXPECT_EQ(decrypted.out, plain);
}

TEST_F(WordsToolTest, AppendTakesTextArchivesAndFoldersAndSavesWithABackup)
{
    const QString list = m_home.path() + "List.tlo";
    makeList(list, { "x" });
    const QString backup = m_home.path() + "List.~lo";

    // A text file written on a Chinese system (GB18030), blanks and empty lines kept.
    const QString text = m_home.path() + "words.txt";
    // The expectation reads these GB18030 bytes as 海海; the empty line becomes an entry with an
    // empty word, and the blanks around cat are kept.
    writeFile(text, "\xBA\xA3\xBA\xA3\r\n\r\n  cat  \r\n");
    QByteArray before = readFile(list);
    ToolRun run = runTool({ "append", list, text });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The empty line counts, so three entries come from three lines.
    EXPECT_EQ(run.out, "3 entries appended\n");
    // Before writing, the tool copies the list as it was to the .~lo backup.
    EXPECT_EQ(readFile(backup), before);
    EXPECT_EQ(dump(list),
        (QStringList {
            "2\tx\t\t\t\tno\tno", "3\t海海\t\t\t\tno\tno", "4\t\t\t\t\tno\tno", "5\t  cat  \t\t\t\tno\tno" }));

    // Another word archive, whatever the letter case of its extension: words trimmed, pictures kept.
    const QString other = m_home.path() + "Other.TLO";
    // An archive named with the upper-case .TLO is still read as an archive, and " dog +" arrives
    // as the word dog with a picture.
    makeList(other, { " dog +", "cow" });
    before = readFile(list);
    run = runTool({ "append", list, other });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(backup), before);
    // mid(4) skips the four entries checked above; entries from an archive come in with BackColor
    // 4278190095, while lines from a text file come in with none.
    EXPECT_EQ(dump(list).mid(4), (QStringList { "6\tdog\t4278190095\t\t\tyes\tno", "7\tcow\t4278190095\t\t\tno\tno" }));
    EXPECT_TRUE(QDir(workRoot()).isEmpty()); // the import's folder is gone

    // A folder holding an unpacked list is read and left as it was.
    const QString folder = m_home.path() + "unpacked";
    // The second archive is unpacked into a plain folder, so the same words can be appended from a
    // folder.
    WordArchive::unpackArchive(other, folder);
    const auto folderBefore = files(folder);
    run = runTool({ "append", list, folder });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(dump(list).size(), 8);
    // The folder is only read, so every file in it, hidden ones included, is unchanged.
    EXPECT_EQ(files(folder), folderBefore);
}

TEST_F(WordsToolTest, PhotosAppendsAFoldersPicturesAsTheEditorsDropDoes)
{
    using namespace picturefixtures;
    // Underscores and hyphens in the names become spaces, dog-2 is sorted before dog-10, the .txt
    // file and the sub folder are left out, and the .mp3 that shares 奶奶's name becomes that
    // entry's clip.
    const QString folder = m_home.path() + "photos/";
    ASSERT_TRUE(QDir().mkpath(folder + "sub"));
    writeFile(folder + "red_ball.png", encoded(twoColours(8, 6, Qt::red, Qt::red), "PNG"));
    // A 40 x 20 JPEG marked as turned; it must be stored upright, as 20 x 40.
    writeFile(folder + "dog-2.jpg", turnedJpeg(twoColours(40, 20, Qt::red, Qt::blue)));
    writeFile(folder + "dog-10.jpg", encoded(twoColours(8, 6, Qt::green, Qt::green), "JPG"));
    writeFile(folder + QString::fromUtf8("奶奶.jpg"), encoded(twoColours(8, 6, Qt::blue, Qt::blue), "JPG"));
    writeFile(folder + QString::fromUtf8("奶奶.mp3"), "ID3");
    writeFile(folder + "notes.txt", "not a picture, left out of a folder");
    writeFile(folder + "sub/deeper.png", encoded(twoColours(8, 6, Qt::red, Qt::red), "PNG"));
    const QString list = m_home.path() + "Photos.tlo";
    makeList(list, { "x" });

    const ToolRun run = runTool({ "photos", list, folder });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Four pictures are appended: the ball, the two dogs and 奶奶.
    EXPECT_EQ(run.out, "4 entries appended\n");
    EXPECT_EQ(dump(list),
        (QStringList { "2\tx\t\t\t\tno\tno", "3\tdog 2\t\t\t\tyes\tno", "4\tdog 10\t\t\t\tyes\tno",
            "5\tred ball\t\t\t\tyes\tno", "6\t奶奶\t\t\t\tyes\tyes" }));

    // The editor's drop of the same folder: the same words, pictures and clips, byte for byte.
    WordList dropped(createWorkDir());
    dropped.dataSet().append();
    dropped.dataSet().fieldByName("Word").setAsString("x");
    dropped.dataSet().post();
    // PictureFiles::sort puts the folder into the order the editor's drop uses; the drop must also
    // append four entries.
    EXPECT_EQ(dropped.appendSources(PictureFiles::sort({ folder })), 4);
    const QString unpacked = m_home.path() + "unpacked";
    WordArchive::unpackArchive(list, unpacked);
    WordList tool(unpacked + "/", {}, false);
    ASSERT_EQ(tool.dataSet().recordCount(), dropped.dataSet().recordCount());
    // Row 0 is the "x" entry, which has no picture, so the comparison starts at row 1 and checks
    // the word, the stored picture bytes and whether there is a clip.
    for (int row = 1; row < tool.dataSet().recordCount(); ++row) {
        tool.dataSet().setRecNo(row);
        dropped.dataSet().setRecNo(row);
        EXPECT_EQ(tool.dataSet().fieldByName("Word").asString(), dropped.dataSet().fieldByName("Word").asString());
        EXPECT_EQ(readFile(tool.photoFileName()), readFile(dropped.photoFileName())) << row;
        EXPECT_EQ(tool.hasAudio(), dropped.hasAudio()) << row;
    }
    // The turned photo is stored upright.
    tool.dataSet().setRecNo(1);
    EXPECT_EQ(asStored(readFile(tool.photoFileName())).size(), QSize(20, 40));
}

TEST_F(WordsToolTest, PhotosRefusesWhatIsNoPictureAndSkipsADamagedOne)
{
    using namespace picturefixtures;
    const QString list = m_home.path() + "Photos.tlo";
    makeList(list, { "x" });
    const QByteArray before = readFile(list);
    const QString text = m_home.path() + "words.txt";
    writeFile(text, "cat\n");
    const QString cat = m_home.path() + "cat.png";
    writeFile(cat, encoded(twoColours(8, 6, Qt::red, Qt::red), "PNG"));
    const QString empty = m_home.path() + "empty";
    ASSERT_TRUE(QDir().mkpath(empty));
    struct Case
    {
        QStringList args;
        const char* said;
    };
    // Each refusal happens before anything is written: in the first case, cat is a good picture,
    // yet it is not appended because the text file beside it is not a picture.
    const Case refused[] = {
        { { "photos", list, cat, text }, "is not a picture" },
        { { "photos", list, m_home.path() + "missing.jpg" }, "There is no file or folder" },
        { { "photos", list, empty }, "holds no pictures" },
        { { "photos", m_home.path() + "NoList.tlo", cat }, "No such word list" },
        { { "photos", list }, "usage:" },
    };
    for (const Case& testCase : refused) {
        const ToolRun run = runTool(testCase.args);
        EXPECT_NE(run.status, 0) << testCase.said;
        EXPECT_TRUE(run.err.contains(testCase.said)) << run.err.toStdString();
        // Whatever the reason for a refusal, the list stays byte for byte as it was.
        EXPECT_EQ(readFile(list), before) << testCase.said;
    }

    // A picture that proves damaged only when read in full is left out and named; the others
    // are appended and saved.
    const QString broken = m_home.path() + "broken.jpg";
    // Only the first 200 bytes of a JPEG are kept, so the file looks like a picture until all of
    // it is read.
    writeFile(broken, encoded(twoColours(64, 64, Qt::red, Qt::blue), "JPG").left(200));
    const ToolRun run = runTool({ "photos", list, broken, cat });
    // Status 1 reports the damaged picture, yet cat is still appended and the list is saved.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("broken.jpg")) << run.err.toStdString();
    EXPECT_EQ(dump(list), (QStringList { "2\tx\t\t\t\tno\tno", "3\tcat\t\t\t\tyes\tno" }));
}

TEST_F(WordsToolTest, PhotosNeverReadsAPipeNamedLikeAPhoto)
{
    const QString list = m_home.path() + "Photos.tlo";
    makeList(list, { "x" });
    // A named pipe called photo.jpg: opening it to read would block, so the tool has to check the
    // file type before reading.
    const fixtures::PipeFile pipe(m_home.path() + "photo.jpg");
    const ToolRun run = runTool({ "photos", list, m_home.path() + "photo.jpg" });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("neither a file nor a folder")) << run.err.toStdString();
}

TEST_F(WordsToolTest, ExportWritesTheWordsOrTheWholeListAndLeavesTheListAlone)
{
    const QString list = m_home.path() + "List.tlo";
    makeList(list, { "  cat  ", "海海+", "dog" });
    const QByteArray before = readFile(list);

    // Export to a .txt file writes one word per line with CRLF, blanks kept and the text in UTF-8.
    const QString text = m_home.path() + "out.txt";
    ToolRun run = runTool({ "export", list, text });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(text), "  cat  \r\n\xE6\xB5\xB7\xE6\xB5\xB7\r\ndog\r\n");

    // Because the name ends in .TLO, whatever its letter case, the export writes a whole archive,
    // which dumps the same as the list.
    const QString copy = m_home.path() + "Copy.TLO";
    run = runTool({ "export", list, copy });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(dump(copy), dump(list));

    EXPECT_EQ(readFile(list), before);
    // Export never writes the list itself, so no backup is made.
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + "List.~lo"));
}

TEST_F(WordsToolTest, DedupeRemovesDuplicatesLogsThemAndSavesOnlyWhenItDid)
{
    const QString list = m_home.path() + "List.tlo";
    // Of the three cat entries, which the dump numbers 2, 4 and 5, only 5 has a picture.
    makeList(list, { "cat", "dog", "cat", "cat+" });
    const QByteArray before = readFile(list);

    ToolRun run = runTool({ "dedupe", list });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "2 duplicate entries deleted\n");
    // Log.log is written next to the list, one CRLF line for each deleted entry, giving its dump
    // number and word; entry 5, the one with the picture, is the cat that stays.
    EXPECT_EQ(readFile(m_home.path() + "Log.log"), "Delete record: 2;\tcat;\r\nDelete record: 4;\tcat;\r\n");
    EXPECT_EQ(readFile(m_home.path() + "List.~lo"), before);
    EXPECT_EQ(dump(list), (QStringList { "3\tdog\t\t\t\tno\tno", "5\tcat\t\t\t\tyes\tno" }));

    // Nothing left to remove: nothing logged, nothing written.
    const QByteArray after = readFile(list);
    // The backup is removed, so the second run can show that it makes none.
    QFile::remove(m_home.path() + "List.~lo");
    run = runTool({ "dedupe", list });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "0 duplicate entries deleted\n");
    // The log still holds exactly the two lines from the first run.
    EXPECT_EQ(readFile(m_home.path() + "Log.log").count("\r\n"), 2);
    EXPECT_EQ(readFile(list), after);
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + "List.~lo"));
}

TEST_F(WordsToolTest, HistoryPrintsTheRecordOldestFirstWithTheWords)
{
    const QString list = m_home.path() + "List.tlo";
    // The tab in the middle word checks that history escapes it the way dump does.
    makeList(list, { "cat", "海\t海", "dog" });
    {
        // Marks of today's run, and older ones written at another offset; dog (4) was removed.
        WordList data(createWorkDir());
        data.openFile(list);
        // The record file is put into the list's data folder and goes into the archive when the
        // list is saved below.
        writeFile(data.dataDir() + LearningRecord::FileName,
            "2026-12-02T09:00:00+01:00\t3\tFailToReadPic\n"
            "2026-12-02T07:30:00+00:00\t2\tAbleToReadWord\n" // 08:30 at +01:00: earlier
            "2026-12-03T10:00:00-05:00\t4\tAbleToReadPic\n"
            "2026-12-04T10:00:00+01:00\t3\tAbleTo"); // torn
        // The last entry, dog, is deleted, so its marks in the record are left without a word.
        data.dataSet().last();
        data.dataSet().deleteRecord();
        ASSERT_TRUE(data.saveToFile(list));
    }
    const ToolRun run = runTool({ "history", list });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Entries are sorted by the instant they name, not by their text; the torn last line is
    // dropped, the tab is printed as \t, and the deleted entry keeps its number with an empty
    // word.
    EXPECT_EQ(QString::fromUtf8(run.out),
        "2026-12-02T07:30:00+00:00\t2\tcat\tAbleToReadWord\n"
        "2026-12-02T09:00:00+01:00\t3\t海\\t海\tFailToReadPic\n"
        "2026-12-03T10:00:00-05:00\t4\t\tAbleToReadPic\n");

    // A list without a record has no history.
    const QString empty = m_home.path() + "Empty.tlo";
    makeList(empty, { "cat" });
    const ToolRun none = runTool({ "history", empty });
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.isEmpty());
}

TEST_F(WordsToolTest, AppendAndExportCarryTheRecordByteForByte)
{
    const QString list = m_home.path() + "List.tlo";
    makeList(list, { "cat" });
    // A record as a copy of the program left it: a note this program never writes, a torn end.
    const QByteArray record = "2026-12-02T09:00:00+01:00\t2\tFailToReadWord\r\n# note\n2026-12-03T09:";
    {
        WordList data(createWorkDir());
        data.openFile(list);
        writeFile(data.dataDir() + LearningRecord::FileName, record);
        ASSERT_TRUE(data.saveToFile(list));
    }
    // The archive is unpacked into a temporary folder, and its record file is read before the
    // folder is removed at the end of the lambda.
    const auto recordIn = [](const QString& archive) {
        QTemporaryDir folder;
        WordArchive::unpackArchive(archive, folder.path());
        return readFile(folder.path() + "/" + LearningRecord::FileName);
    };
    const QString text = m_home.path() + "more.txt";
    writeFile(text, "dog\r\n");
    ToolRun run = runTool({ "append", list, text });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(dump(list).size(), 2);
    // Appending rewrites the archive, yet the record comes through unchanged, the note and the
    // torn end included.
    EXPECT_EQ(recordIn(list), record);

    const QString copy = m_home.path() + "Copy.tlo";
    run = runTool({ "export", list, copy });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(recordIn(copy), record);
}

TEST_F(WordsToolTest, BadInputGivesAClearErrorAndANonZeroStatus)
{
    makeList(m_home.path() + "List.tlo", { "cat" });
    const QByteArray list = readFile(m_home.path() + "List.tlo");
    makeList(m_home.path() + "Words.dat", { "dog" });
    const QByteArray words = readFile(m_home.path() + "Words.dat");
    // The sub folder must exist, so that sub/../List.tlo names List.tlo.
    QDir().mkpath(m_home.path() + "sub");
    const QString notAList = m_home.path() + "text.tlo";
    QFile file(notAList);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just text");
    file.close();
    const QString program = m_home.path() + "program.txt";
    // The file is called program.txt, but its contents, a repeated ELF header with zero bytes, are
    // refused as not being text.
    writeFile(program,
        QByteArray("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
            10)
            .repeated(100));
    const fixtures::PipeFile pipe(m_home.path() + "pipe.txt");

    struct Case
    {
        QStringList args;
        QByteArray input;
        int status;
        const char* error;
    };
    // Command line errors exit with status 2; a wrong file or a failed operation exits with status
    // 1.
    const Case cases[] = {
        { {}, {}, 2, "usage" },
        { { "frobnicate" }, {}, 2, "usage" },
        { { "dump" }, {}, 2, "usage" },
        { { "dump", m_home.path() + "missing.tlo" }, {}, 1, "No such word list" },
        { { "dump", notAList }, {}, 1, "Fail to unzip" },
        { { "decrypt" }, "not base64!", 1, "Invalid Base64 Character" },
        { { "append", m_home.path() + "List.tlo" }, {}, 2, "usage" },
        { { "append", m_home.path() + "missing.tlo", m_home.path() + "List.tlo" }, {}, 1, "No such word list" },
        { { "append", m_home.path() + "List.tlo", m_home.path() + "missing.txt" }, {}, 1, "No such file or folder" },
        { { "append", m_home.path() + "List.tlo", notAList }, {}, 1, "Fail to unzip" },
        { { "append", m_home.path() + "List.tlo", program }, {}, 1, "is not a text file" },
        { { "append", m_home.path() + "List.tlo", m_home.path() + "pipe.txt" }, {}, 1, "Neither a file nor a folder" },
        { { "dump", m_home.path() + "pipe.txt" }, {}, 1, "No such word list" },
        { { "export", m_home.path() + "List.tlo", " " }, {}, 1, "No name to export to" },
        { { "export", m_home.path() + "List.tlo", m_home.path() + "no/such/folder.txt" }, {}, 1,
            "Cannot write the file" },
        { { "dedupe", notAList }, {}, 1, "Fail to unzip" },
        { { "history" }, {}, 2, "usage" },
        { { "history", m_home.path() + "missing.tlo" }, {}, 1, "No such word list" },
        { { "history", notAList }, {}, 1, "Fail to unzip" },
        // Never onto the list's own file, whatever the extension or the way it is named.
        { { "export", m_home.path() + "List.tlo", m_home.path() + "List.tlo" }, {}, 1, "its own file" },
        { { "export", m_home.path() + "List.tlo", m_home.path() + "sub/../List.tlo" }, {}, 1, "its own file" },
        { { "export", m_home.path() + "Words.dat", m_home.path() + "Words.dat" }, {}, 1, "its own file" },
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
    // A failed append or export leaves the list as it was.
    EXPECT_EQ(readFile(m_home.path() + "List.tlo"), list);
    EXPECT_EQ(readFile(m_home.path() + "Words.dat"), words);
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + "List.~lo"));
}

TEST(WordsToolQuestions, HelpAndVersionPrintOnStandardOutputAndSucceed)
{
    const struct
    {
        const char* argument;
        const char* output;
    } cases[] = { { "--help", "usage: tumbalo-words dump" }, { "--version", "tumbalo-words " TUMBALO_VERSION "\n" } };
    for (const auto& c : cases) {
        const ToolRun run = runTool({ c.argument });
        EXPECT_EQ(run.status, 0) << c.argument;
        EXPECT_TRUE(run.out.contains(c.output)) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

// Writers of one list take turns: each holds the list from reading it to writing it back, so
// none loses another's entries. One that waits too long gives up, names the holder, and
// changes nothing.
TEST_F(WordsToolTest, WritersOfOneListTakeTurnsAndLoseNothing)
{
    const QString list = m_home.path() + "List.tlo";
    makeList(list, { "start" });
    // Four appends run at the same time on one list, each adding two words of its own.
    constexpr int Writers = 4;
    std::vector<std::unique_ptr<QProcess>> runs;
    QStringList expected { "start" };
    for (int w = 0; w < Writers; ++w) {
        const QString text = m_home.path() + QStringLiteral("words%1.txt").arg(w);
        writeFile(text, QStringLiteral("word%1a\nword%1b\n").arg(w).toUtf8());
        expected << QStringLiteral("word%1a").arg(w) << QStringLiteral("word%1b").arg(w);
        runs.push_back(std::make_unique<QProcess>());
        // Every process is started before any is waited for, so the runs overlap.
        runs.back()->start(QStringLiteral(TUMBALO_WORDS_TOOL), { "append", list, text });
    }
    for (const auto& run : runs) {
        ASSERT_TRUE(run->waitForFinished(30000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    QStringList found;
    // Column 1 of each dump line is the word; the words are sorted because their order depends on
    // which writer got the list first.
    for (const QString& line : dump(list))
        found << line.section('\t', 1, 1);
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);

    // The program has the list open: the tool waits, then gives up.
    FileLock program;
    // The lock file sits next to the list as a hidden file, a dot plus the list's name plus .lock;
    // taking it here makes the tool wait for the list.
    ASSERT_EQ(program.lock(m_home.path() + ".List.tlo.lock", 0), FileLock::Result::Locked);
    const QByteArray before = readFile(list);
    const ToolRun run = runTool({ "append", list, m_home.path() + "words0.txt" });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("is being changed by another program")) << run.err.toStdString();
    // The message names the process holding the lock, which here is this test itself.
    EXPECT_TRUE(run.err.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid()).toUtf8()))
        << run.err.toStdString();
    EXPECT_EQ(readFile(list), before);
    program.unlock();
    // Once the lock is released, no lock file is left in the home folder.
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Hidden | QDir::Files, QDir::Name).filter(".lock"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(workRoot())) << "every working folder is gone";
}

} // namespace
