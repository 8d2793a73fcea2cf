// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the play window and the end of a session, offscreen on fakes: a start file that
// cannot be read, a save on closing that fails, and the save at the end of a session, which
// must never wait for an answer. A list whose folder is a regular file cannot be written
// (permission bits would not stop the tests, which run as root).

#include "DataTable.h"
#include "EditorWindow.h"
#include "FileFixtures.h"
#include "PictureBox.h"
#include "PlayFixture.h"
#include "WordView.h"
#include "WorkFolders.h"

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
using fixtures::readFile;
using fixtures::writeFile;

const QStringList Words { "one", "two", "three" };

class PlayClosingTest : public PlayFixture
{
protected:
    // The entries of the word list in the file name as "word:status", read by a collection of
    // their own; empty when the file holds no list.
    static QStringList entriesIn(const QString& name)
    {
        WordList list(createWorkDir());
        list.openFile(name, WordList::ListAccess::Read);
        QStringList result;
        DataTable& table = list.dataSet();
        for (table.first(); !table.eof(); table.next())
            result << table.fieldByName("Word").asString() + ':' + table.fieldByName("Status").asString();
        return result;
    }

    // A path in a folder that cannot be made: a regular file stands where the folder would be.
    QString unwritable(const QString& name)
    {
        const QString blocker = m_home.path() + "NotAFolder";
        if (!QFileInfo::exists(blocker))
            writeFile(blocker, "a file, not a folder");
        return blocker + '/' + name;
    }

    // A list of words opened from name, the first entry marked as failed by the digit 4.
    void markedListAt(const QString& name)
    {
        m_window->loadStartFile(name);
        addWords(Words);
        showFirst();
        key(Qt::Key_4);
        quiet();
    }

    static QStringList markedEntries() { return { "one:FailToReadWord", "two:", "three:" }; }
};

// --- The start file ----------------------------------------------------------------------------

TEST_F(PlayClosingTest, UnreadableStartFileGoesOnWithANewUntitledList)
{
    const QString name = m_home.path() + "Broken.tlo";
    writeFile(name, "this is no archive");
    m_window->loadStartFile(name);
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[0].type, Kind::Error);
    // In plain words: this list could not be opened, and nothing was changed.
    EXPECT_EQ(boxes.boxes[1].type, Kind::Information);
    EXPECT_TRUE(boxes.boxes[1].text.contains(name)) << boxes.boxes[1].text.toStdString();
    EXPECT_EQ(data().fileName(), m_home.path() + "Untitle1.tlo");
    EXPECT_TRUE(data().isUntitled());
    EXPECT_EQ(shown(), "");

    // What the adult adds can be saved, Esc closes, and the unreadable file stays as it was.
    addWords(Words);
    dialogs.saveAnswers = { m_home.path() + "Saved.tlo" };
    quiet();
    key(Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].proposedName, m_home.path() + "Untitle1.tlo");
    EXPECT_EQ(entriesIn(m_home.path() + "Saved.tlo"), (QStringList { "one:", "two:", "three:" }));
    EXPECT_EQ(readFile(name), "this is no archive");
    EXPECT_EQ(boxes.boxes.size(), 2);
}

// A start file that cannot be read but whose backup opens: a copy of the backup is offered and
// played; the list and its backup stay as they were.
TEST_F(PlayClosingTest, UnreadableStartFileOffersACopyOfItsBackup)
{
    const QString backup = m_home.path() + "Words.~lo";
    m_window->loadStartFile(m_home.path() + "Good.tlo");
    addWords(Words);
    ASSERT_TRUE(data().saveChanges());
    ASSERT_TRUE(QFile::copy(m_home.path() + "Good.tlo", backup));
    const QString name = m_home.path() + "Words.tlo";
    writeFile(name, "");

    boxes.boxes.clear();
    boxes.answers = { Answer::Yes };
    m_window->loadStartFile(name);
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[0].type, Kind::Error);
    EXPECT_EQ(boxes.boxes[1].type, Kind::Confirm);
    EXPECT_TRUE(boxes.boxes[1].text.contains(backup)) << boxes.boxes[1].text.toStdString();
    EXPECT_NE(data().fileName(), name);
    EXPECT_EQ(QFileInfo(data().fileName()).absolutePath(), QFileInfo(name).absolutePath());
    EXPECT_TRUE(Words.contains(shown())) << shown().toStdString();
    EXPECT_EQ(readFile(name), "");
    EXPECT_EQ(readFile(backup), readFile(m_home.path() + "Good.tlo"));
}

// --- A save on closing that fails --------------------------------------------------------------

struct FailedSaveCase
{
    const char* name;
    std::deque<Answer> answers; // to the questions, in order
    QStringList saveNames; // answers of the name dialog: "" cancels, "/..." cannot be written
    bool closes;
    const char* savedAs; // the file that then holds the list, or nullptr
    int questions; // how often the list's failure is offered a way out
};

void PrintTo(const FailedSaveCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class FailedSaveTest : public PlayClosingTest, public ::testing::WithParamInterface<FailedSaveCase>
{ };

TEST_P(FailedSaveTest, TheAdultSavesElsewhereOrClosesOnPurpose)
{
    const FailedSaveCase& testCase = GetParam();
    markedListAt(unwritable("List.tlo"));
    boxes.answers = testCase.answers;
    for (const QString& saveName : testCase.saveNames) {
        if (saveName.isEmpty())
            dialogs.saveAnswers.push_back({});
        else if (saveName.startsWith('/'))
            dialogs.saveAnswers.push_back(unwritable(saveName.mid(1)));
        else
            dialogs.saveAnswers.push_back(m_home.path() + saveName);
    }

    // The window goes before the list is written back; after that failed it is back behind
    // every question, and shows the notice while the list is written under another name.
    QLabel* notice = m_window->findChild<QLabel*>("emptyNotice");
    QStringList seenAtSaves;
    QObject::connect(&data(), &WordList::aboutToSave, [&] {
        seenAtSaves << (!m_window->isVisible() ? "hidden" : notice->isVisible() ? notice->text() : "shown");
    });
    int hiddenAtQuestions = 0;
    boxes.whileShown = [&] { hiddenAtQuestions += m_window->isVisible() ? 0 : 1; };

    key(Qt::Key_Escape);
    EXPECT_EQ(m_window->isVisible(), !testCase.closes);
    EXPECT_EQ(hiddenAtQuestions, 0);
    ASSERT_FALSE(seenAtSaves.isEmpty());
    EXPECT_EQ(seenAtSaves[0], "hidden");
    for (qsizetype i = 1; i < seenAtSaves.size(); ++i)
        EXPECT_EQ(seenAtSaves[i], QString::fromUtf8("正在保存词表，请稍候……")) << i;
    EXPECT_TRUE(boxes.answers.empty());
    EXPECT_TRUE(dialogs.saveAnswers.empty());

    // Each failure is one question that says why and offers another name; no bare error box.
    int questions = 0;
    for (const FakeMessageBoxes::Shown& box : boxes.boxes) {
        EXPECT_EQ(box.type, Kind::Confirm) << box.text.toStdString();
        if (box.caption == QString::fromUtf8("错误")) {
            ++questions;
            EXPECT_TRUE(box.text.contains("NotAFolder")) << box.text.toStdString();
            EXPECT_TRUE(box.text.endsWith(QString::fromUtf8("要换一个文件名保存吗?")));
        } else {
            EXPECT_EQ(box.text, QString::fromUtf8("不保存就退出吗? 没有保存的修改将会丢失!"));
        }
    }
    EXPECT_EQ(questions, testCase.questions);
    if (testCase.savedAs) {
        EXPECT_EQ(entriesIn(m_home.path() + testCase.savedAs), markedEntries());
    }
    if (!testCase.closes) {
        EXPECT_TRUE(data().modified()); // the work is still there to be saved
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaveTest,
    ::testing::Values(
        FailedSaveCase { "SavedElsewhere", { Answer::Yes }, { "Elsewhere.tlo" }, true, "Elsewhere.tlo", 1 },
        FailedSaveCase { "NameDialogCancelled", { Answer::Yes }, { "" }, false, nullptr, 1 },
        FailedSaveCase { "ElsewhereFailsToo", { Answer::Yes, Answer::Yes }, { "/Other.tlo", "Elsewhere.tlo" }, true,
            "Elsewhere.tlo", 2 },
        FailedSaveCase { "ClosedWithoutSaving", { Answer::No, Answer::Yes }, {}, true, nullptr, 1 },
        FailedSaveCase { "CloseWithoutSavingDeclined", { Answer::No, Answer::No }, {}, false, nullptr, 1 },
        FailedSaveCase { "Cancelled", { Answer::Cancel }, {}, false, nullptr, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// Esc takes the window from the screen at once: the list is written back behind it, and the
// window (and with it the program) has closed once the list is written.
TEST_F(PlayClosingTest, TheWindowGoesBeforeTheListIsWrittenOnClosing)
{
    markedListAt(m_home.path() + "List.tlo");
    QList<bool> visibleWhileSaving;
    QObject::connect(&data(), &WordList::aboutToSave, [&] { visibleWhileSaving << m_window->isVisible(); });
    key(Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(visibleWhileSaving, QList<bool> { false });
    EXPECT_EQ(entriesIn(m_home.path() + "List.tlo"), markedEntries());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(PlayClosingTest, WindowKeptOpenAfterAFailedSaveClosesLater)
{
    markedListAt(unwritable("List.tlo"));
    key(Qt::Key_F12);
    quiet();
    ASSERT_TRUE(m_window->fullShow());
    const QString before = shown();
    boxes.answers = { Answer::Cancel };
    key(Qt::Key_Escape);
    ASSERT_TRUE(m_window->isVisible());
    // Back as it was: full screen, the same entry.
    EXPECT_EQ(m_window->geometry(), m_window->screen()->geometry());
    EXPECT_EQ(shown(), before);
    // The list is shown again, not the notice of the save.
    EXPECT_FALSE(m_window->findChild<QLabel*>("emptyNotice")->isVisible());
    boxes.answers = { Answer::No, Answer::Yes };
    quiet();
    key(Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
}

// --- The end of a session ----------------------------------------------------------------------

TEST_F(PlayClosingTest, SessionEndSavesAnUntitledListUnderItsNameWithoutAsking)
{
    markedListAt("");
    m_window->endSession();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(entriesIn(m_home.path() + "Untitle1.tlo"), markedEntries());
}

TEST_F(PlayClosingTest, AnotherCopysListUnderTheSameUntitledNameIsLeftAlone)
{
    // Two copies started untitled both got "Untitle1.tlo"; the other one saved first.
    const QByteArray other = "the other copy's list";
    for (const bool sessionEnds : { false, true }) {
        SCOPED_TRACE(sessionEnds ? "session end" : "Esc");
        makeWindows();
        QFile::remove(m_home.path() + "Untitle1.tlo");
        QFile::remove(m_home.path() + "Untitle2.tlo");
        markedListAt("");
        ASSERT_EQ(data().fileName(), m_home.path() + "Untitle1.tlo");
        writeFile(m_home.path() + "Untitle1.tlo", other);
        dialogs.calls.clear();
        dialogs.saveAnswers = { m_home.path() + "Untitle2.tlo" };
        if (sessionEnds)
            m_window->endSession();
        else
            key(Qt::Key_Escape);
        EXPECT_FALSE(m_window->isVisible());
        EXPECT_EQ(readFile(m_home.path() + "Untitle1.tlo"), other);
        EXPECT_EQ(entriesIn(m_home.path() + "Untitle2.tlo"), markedEntries());
        // Esc asks for a name, as for any untitled list, offering a free one.
        ASSERT_EQ(dialogs.calls.size(), sessionEnds ? 0 : 1);
        if (!sessionEnds) {
            EXPECT_EQ(dialogs.calls[0].proposedName, m_home.path() + "Untitle2.tlo");
        }
    }
}

TEST_F(PlayClosingTest, SessionEndPutsAListThatCannotBeWrittenBesideTheProgram)
{
    markedListAt(unwritable("List.tlo"));
    m_window->endSession();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(entriesIn(m_home.path() + "Untitle1.tlo"), markedEntries());
}

TEST_F(PlayClosingTest, SessionEndClosesTheEditorFirst)
{
    const QString name = m_home.path() + "List.tlo";
    markedListAt(name);
    QTimer::singleShot(0, m_window, [this] { m_window->endSession(); });
    m_window->showEditor(); // returns once the session's end has closed the editor
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_window->isVisible(); }, 5000));
    EXPECT_EQ(entriesIn(name), markedEntries());
}

TEST_F(PlayClosingTest, QuitWritesTheListBackOnlyWhenClosingHasNot)
{
    const QString closed = m_home.path() + "Closed.tlo";
    markedListAt(closed);
    key(Qt::Key_Escape);
    ASSERT_FALSE(m_window->isVisible());
    QFile::remove(closed);
    m_window->writeBackOnQuit();
    EXPECT_FALSE(QFileInfo::exists(closed));

    freeWindows();
    makeWindows();
    boxes.boxes.clear();
    markedListAt("");
    m_window->writeBackOnQuit();
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(entriesIn(m_home.path() + "Untitle1.tlo"), markedEntries());
}

} // namespace

// A list of pictures opens with its pictures still packed (they come out behind it): the child
// plays at once and on while they come out, each entry shows its own picture, and closing writes
// every picture back whole.
TEST_F(PlayClosingTest, PicturesStillPackedArePlayedAndWrittenBackWhole)
{
    constexpr int Count = 40;
    // Entry i's picture is flat red 6 * i: a JPEG keeps a flat colour within a step or two.
    const auto colour = [](int i) { return QColor(6 * i, 90, 160); };
    const auto closeTo = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
            && std::abs(a.blue() - b.blue()) <= 2;
    };
    const QString name = m_home.path() + "Pictures.tlo";
    {
        WordList list(createWorkDir());
        DataTable& table = list.dataSet();
        for (int i = 0; i < Count; ++i) {
            table.append();
            table.fieldByName("Word").setAsString(QStringLiteral("p%1").arg(i));
            table.post();
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(colour(i));
            list.storePhoto(picture);
        }
        ASSERT_TRUE(list.saveToFile(name));
    }

    m_window->loadStartFile(name);
    showFirst();
    for (int key = 0; key < 2 * Count; ++key) {
        const int i = data().dataSet().fieldByName("Word").asString().mid(1).toInt();
        const QImage shown = m_window->picture()->picture();
        ASSERT_FALSE(shown.isNull()) << key;
        EXPECT_TRUE(closeTo(shown.pixelColor(32, 24), colour(i))) << key;
        // Halfway the unpacking in the background has started and runs beside the keys.
        if (key == Count / 2)
            QTest::qWait(1200);
        this->key(Qt::Key_Space);
        quiet();
    }
    key(Qt::Key_Escape);
    ASSERT_FALSE(m_window->isVisible());

    WordList check(createWorkDir());
    check.openFile(name, WordList::ListAccess::Read);
    DataTable& table = check.dataSet();
    ASSERT_EQ(table.recordCount(), Count);
    for (table.first(); !table.eof(); table.next()) {
        const int i = table.fieldByName("Word").asString().mid(1).toInt();
        EXPECT_TRUE(closeTo(check.loadPhoto().pixelColor(32, 24), colour(i))) << i;
    }
}
