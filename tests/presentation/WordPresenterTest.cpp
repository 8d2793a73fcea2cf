// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordPresenter.h"

#include "Error.h"
#include "FakeClipboard.h"
#include "FakeClock.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeSound.h"
#include "FakeSpeech.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "TableModel.h"
#include "TestHome.h"
#include "WaveFile.h"
#include "WordFixtures.h"
#include "WordView.h"
#include "WorkFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace wordfixtures;
using Kind = FakeMessageBoxes::Kind;

namespace {

// Begins like a RIFF/WAVE header and is padded with filler bytes; the play tests compare the
// copied temp clip with these exact bytes.
const QByteArray WaveBytes = QByteArray("RIFF....WAVEfmt ") + QByteArray(300, '\x33');
// Begins with an ID3 marker and serves as an .mp3 clip, whose extension must carry over to the
// temp file temp.mp3.
const QByteArray Mp3Bytes = QByteArray("ID3") + QByteArray(200, '\x44');

// A program folder of its own, the word view, and a presenter on it with fake services.
class WordPresenterTest : public ::testing::Test
{
protected:
    // The two sample clips are written into the test home before any entry refers to them, then
    // the list is built on a fresh working folder with the fake clipboard.
    void SetUp() override
    {
        WriteBytes(m_home.path() + "bark.wav", WaveBytes);
        WriteBytes(m_home.path() + "moo.mp3", Mp3Bytes);
        // The presenter takes the list by reference, so the list is made before the presenter and
        // freed after it.
        m_list = std::make_unique<WordList>(createWorkDir(), &m_board);
        m_presenter = makePresenter(&m_view);
    }

    // Uses the same order as freePresenter, so nothing reaches the list after it is gone.
    void TearDown() override { freePresenter(); }

    // The presenter, then its list with the working folder.
    void freePresenter()
    {
        // The presenter goes first because it refers to both the list and the view; the creation
        // test expects the view to be detached and empty once this has run.
        m_presenter.reset();
        // Freeing the list removes its working folder, which the creation test checks with
        // QFileInfo::exists.
        m_list.reset();
    }

    // Every call makes new fakes and repoints m_speech and m_sound at them; onView may be null,
    // and the creation test expects that to throw AssertionError.
    std::unique_ptr<WordPresenter> makePresenter(WordView* onView)
    {
        auto speechEngine = std::make_unique<FakeSpeech>();
        auto soundDevice = std::make_unique<FakeSound>();
        // The presenter owns the engine and device once they are moved in, so these raw pointers
        // stay valid only as long as that presenter lives.
        m_speech = speechEngine.get();
        m_sound = soundDevice.get();
        // The clock is passed by reference, so advancing m_ticks moves the presenter's time at
        // once.
        return std::make_unique<WordPresenter>(*m_list, onView, std::move(speechEngine), std::move(soundDevice),
            m_ticks, PresenterServices { &m_boxes, &m_dialogs });
    }

    // Goes through the presenter, so tests always act on the list it currently shows.
    WordList& data() { return m_presenter->wordList(); }
    qint32 add(const Entry& entry) { return addEntry(data(), entry); }
    // The column index comes from the view's table model, because sort and setData in the view
    // take column numbers.
    int wordColumn() const { return m_view.tableModel()->fieldColumn("Word"); }
    // Before playing, a clip is copied into the program folder under this name with its own
    // extension; tests check that the file appears and is later removed.
    QString tempClip(const QString& ext) const { return programFolder() + "temp." + ext; }

    // The words met walking steps times with next() (or prior()), the current one first.
    QStringList walk(int steps, bool forward)
    {
        // The result has steps + 1 words, the current one first; with rows cat, dog and cat
        // current, walk(2, true) gives cat, dog, cat.
        QStringList met { m_presenter->getWordText() };
        for (int i = 0; i < steps; ++i) {
            forward ? m_presenter->next() : m_presenter->prior();
            met << m_presenter->getWordText();
        }
        return met;
    }

    // An archive of words, with the setting "FirstWord" when firstWord is not null, written
    // by the presenter's collection and left as the open list's content.
    QString makeArchive(const QString& name, const QStringList& words, const QString& firstWord)
    {
        // Opens a scratch file first, so the words go into a list of their own instead of the one
        // the test had open.
        m_presenter->openWordList(m_home.path() + "scratch-" + name);
        for (const QString& text : words)
            add({ text });
        // A null firstWord writes no setting, while an empty one writes an empty FirstWord; the
        // first-word test treats these as two separate cases.
        if (!firstWord.isNull())
            data().settings().file().writeString("FirstWord", firstWord);
        const QString path = m_home.path() + name;
        // EXPECT rather than ASSERT, because an ASSERT cannot be used inside a helper that returns
        // a value.
        EXPECT_TRUE(data().saveToFile(path));
        return path;
    }

    // Declared first, so it is destroyed last, after everything that writes files under it.
    TestHome m_home;
    FakeClock m_ticks;
    FakeMessageBoxes m_boxes;
    FakeFileDialogs m_dialogs;
    FakeClipboard m_board;
    // Declared before the list and presenter, so it outlives them and can be inspected after
    // freePresenter.
    WordView m_view;
    FakeSpeech* m_speech = nullptr;
    FakeSound* m_sound = nullptr;
    std::unique_ptr<WordList> m_list;
    std::unique_ptr<WordPresenter> m_presenter;
};

// --- Saving: the questions the windows' saves ask -------------------------------------------

TEST_F(WordPresenterTest, SaveQuestionAnswers)
{
    const QString name = m_home.path() + "Words.tlo";
    data().openFile(name);
    add({ "cat" });

    // The fake message boxes answer from this queue; No lets the caller go on without writing
    // anything.
    m_boxes.answers = { MessageBoxes::Answer::No };
    // With true the question is shown; answering No still returns true, and the list stays
    // modified.
    EXPECT_TRUE(m_presenter->saveIfModified(true));
    EXPECT_TRUE(data().modified());
    EXPECT_FALSE(QFileInfo::exists(name));
    ASSERT_EQ(m_boxes.boxes.size(), 1);
    EXPECT_EQ(m_boxes.boxes[0].text, "The current file has been modified, do you want to save it?");

    m_boxes.answers = { MessageBoxes::Answer::Cancel };
    // Cancel returns false, which tells the caller to stop.
    EXPECT_FALSE(m_presenter->saveIfModified(true));
    EXPECT_FALSE(QFileInfo::exists(name));

    // Cancel on opening another list changes nothing.
    m_boxes.answers = { MessageBoxes::Answer::Cancel };
    // The open reports done even though the question was cancelled, and it leaves the list on
    // Words.tlo with its single entry.
    EXPECT_TRUE(m_presenter->openWordList(m_home.path() + "Other.tlo"));
    EXPECT_EQ(data().fileName(), name);
    EXPECT_EQ(walk(0, true), QStringList { "cat" });

    m_boxes.answers = { MessageBoxes::Answer::Yes };
    // Yes writes the file and clears the modified flag.
    EXPECT_TRUE(m_presenter->saveIfModified(true));
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_FALSE(data().modified());
}

TEST_F(WordPresenterTest, UntitledListAsksForANameAndCancelWritesNothing)
{
    // An untitled name makes the save ask for a name through the file dialog, even with false (no
    // question first).
    const QString untitled = newUntitledName();
    data().openFile(untitled);
    add({ "cat" });

    // No save answer is queued, so the dialog returns nothing, just like a cancel: the save
    // returns false and writes nothing.
    EXPECT_FALSE(m_presenter->saveIfModified(false));
    ASSERT_EQ(m_dialogs.calls.size(), 1);
    EXPECT_EQ(m_dialogs.calls[0].filter, "Tumbalo(*.tlo)|*.tlo");
    EXPECT_EQ(m_dialogs.calls[0].defaultExt, "tlo");
    // The dialog starts in the test home and proposes the untitled name as the file name.
    EXPECT_EQ(m_dialogs.calls[0].initialFolder, m_home.path());
    EXPECT_EQ(m_dialogs.calls[0].proposedName, untitled);
    EXPECT_EQ(data().fileName(), untitled);
    EXPECT_TRUE(data().modified());

    const QString chosen = m_home.path() + "Chosen.tlo";
    // The chosen name becomes the list's file name and the archive is written there; nothing
    // appears under the untitled name.
    m_dialogs.saveAnswers = { chosen };
    EXPECT_TRUE(m_presenter->saveIfModified(false));
    EXPECT_EQ(data().fileName(), chosen);
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_FALSE(QFileInfo::exists(untitled));
}

TEST_F(WordPresenterTest, FailedSaveShowsWhyAndKeepsTheWork)
{
    const QString name = m_home.path() + "Words.tlo";
    data().openFile(name);
    add({ "cat" });
    // A first save that succeeds gives a file whose bytes the failed save must leave unchanged.
    ASSERT_TRUE(m_presenter->saveIfModified(false));
    const QByteArray saved = fixtures::readFile(name);

    // Every later save raises aboutToSave, and this listener then throws through runListener, so
    // the save fails.
    QObject::connect(&data(), &WordList::aboutToSave,
        [this] { data().runListener([] { throw Error("Unable to write to Grid.ini"); }); });
    add({ "dog" });
    // The failure returns false, keeps the list modified and shows the error's own text in an
    // Error box.
    EXPECT_FALSE(m_presenter->saveIfModified(false));
    EXPECT_TRUE(data().modified());
    ASSERT_FALSE(m_boxes.boxes.isEmpty());
    EXPECT_EQ(m_boxes.boxes.last().type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(m_boxes.boxes.last().text, "Unable to write to Grid.ini");
    EXPECT_EQ(fixtures::readFile(name), saved);
}

TEST_F(WordPresenterTest, CreationPointsTheSettingsAtAFreshWorkingFolderAndShowsItsTable)
{
    // The fixture's list was the first made, so its working folder is Temp/Temp1 under the home,
    // holding the settings file Tumbalo.ini.
    const QString dir = m_home.path() + "Temp/Temp1/";
    EXPECT_EQ(data().dataDir(), dir);
    EXPECT_EQ(data().settings().file().fileName(), dir + "Tumbalo.ini");
    data().settings().file().writeString("FirstWord", "cat");
    EXPECT_TRUE(QFileInfo::exists(dir + "Tumbalo.ini"));
    EXPECT_EQ(m_view.wordList(), &data());
    add({ "cat" });
    EXPECT_EQ(m_view.rowCount(), 1);
    EXPECT_EQ(m_presenter->getWordText(), "cat");

    // A null view is refused with AssertionError, and the next check shows that no second working
    // folder was made for it.
    EXPECT_THROW(makePresenter(nullptr), AssertionError);
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + "Temp/Temp2")) << "nothing is made without a view";

    // Once freed, the working folder is deleted and the view is detached and shows no rows.
    freePresenter();
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(m_view.wordList(), nullptr);
    EXPECT_EQ(m_view.rowCount(), 0);
}

TEST_F(WordPresenterTest, WithoutAViewGivenItMakesItsOwnAndFreesIt)
{
    // The fixture's presenter and list go first; this test builds its own pair with the
    // constructor that takes no view.
    freePresenter();
    auto list = std::make_unique<WordList>(createWorkDir());
    auto own = std::make_unique<WordPresenter>(
        *list, std::make_unique<FakeSpeech>(), std::make_unique<FakeSound>(), m_ticks, PresenterServices { &m_boxes });
    // QPointer turns null when its QObject is destroyed, which is how the test sees that the
    // presenter deleted the view it made.
    QPointer<WordView> made(own->view());
    ASSERT_FALSE(made.isNull());
    EXPECT_NE(made.data(), &m_view);
    EXPECT_EQ(made->objectName(), "entryGridView");
    EXPECT_EQ(made->wordList(), &own->wordList());
    const QString dir = own->wordList().dataDir();
    // Presenter then list, the same order as freePresenter.
    own.reset();
    list.reset();
    EXPECT_TRUE(made.isNull());
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST_F(WordPresenterTest, WalkingFollowsTheViewsFiltersAndOrderAndWrapsAround)
{
    // The second field marks a picture (the pictures case keeps only cat and banana) and the third
    // names a clip to store.
    add({ "cat", true });
    add({ "Apple" });
    add({ "dog", false, m_home.path() + "bark.wav" });
    add({ "banana", true, m_home.path() + "bark.wav" });
    add({ "Cab" });
    struct Case
    {
        const char* name;
        const char* filter; // nullptr: no word criterion
        int photo;
        int sortColumn; // -1: the table's order
        Qt::SortOrder order;
        QStringList rows;
    };
    const int words = m_view.tableModel()->fieldColumn("Word");
    // Word order ignores case (Apple, banana, Cab, cat, dog), and the CA filter matches both cat
    // and Cab.
    const Case cases[] = {
        { "table order", nullptr, 0, -1, Qt::AscendingOrder, { "cat", "Apple", "dog", "banana", "Cab" } },
        { "by word", nullptr, 0, words, Qt::AscendingOrder, { "Apple", "banana", "Cab", "cat", "dog" } },
        { "by word, descending", nullptr, 0, words, Qt::DescendingOrder, { "dog", "cat", "Cab", "banana", "Apple" } },
        { "word filter", "CA", 0, -1, Qt::AscendingOrder, { "cat", "Cab" } },
        { "pictures, descending", "", 1, words, Qt::DescendingOrder, { "cat", "banana" } },
        { "one row", "dog", 0, -1, Qt::AscendingOrder, { "dog" } },
    };
    // Every case sets the word criterion, photo filter and sort afresh, then focuses shown row 0
    // before walking.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.filter)
            m_view.setWordFilter(QString::fromUtf8(c.filter));
        else
            m_view.clearWordCriterion();
        // 1 keeps only rows with a picture and 0 lets all rows through.
        m_view.setPhotoFilter(c.photo);
        // A column of -1 brings back the table's own order.
        m_view.sort(c.sortColumn, c.order);
        ASSERT_TRUE(m_view.setFocusedRow(0));
        const int n = static_cast<int>(c.rows.size());
        // A forward walk of n steps passes every row and wraps to the first, e.g. cat, Cab, cat
        // for the word filter case.
        QStringList forward = c.rows.mid(0);
        forward << c.rows.first();
        EXPECT_EQ(walk(n, true), forward);
        // A backward walk wraps from the first row straight to the last: for the table order that
        // is cat, Cab, banana, dog, Apple, cat.
        QStringList backward { c.rows.first() };
        for (int i = n - 1; i >= 0; --i)
            backward << c.rows.at(i);
        EXPECT_EQ(walk(n, false), backward);
    }
}

TEST_F(WordPresenterTest, AViewWithoutRowsHasNoCurrentEntry)
{
    const qint32 id = add({ "dog", true, m_home.path() + "bark.wav", 0x00112233 });
    // No stored word matches "zzz", so the view has no rows.
    m_view.setWordFilter("zzz");
    EXPECT_TRUE(m_presenter->isGridEmpty());
    // With no shown row the getters give neutral values: empty text, the button-face colour, no
    // clip and no picture.
    EXPECT_EQ(m_presenter->getWordText(), "");
    EXPECT_EQ(m_presenter->getBackColor(), WordList::ClBtnFace);
    EXPECT_FALSE(m_presenter->hasClip());
    EXPECT_FALSE(m_presenter->hasPicture());
    EXPECT_TRUE(m_presenter->displayPicture().isNull());
    m_presenter->next();
    m_presenter->prior();
    // Walking with no rows leaves the list's own position alone, still on dog, the last entry
    // added.
    EXPECT_EQ(currentWordAsStored(data()), "dog");

    // Speaking and playing with no row reach neither the engine nor the device, and they leave the
    // guard's tick where it was.
    const std::uint32_t before = m_presenter->lastSpeakTick();
    m_ticks.advance(1000);
    m_presenter->speakCurrent();
    m_presenter->playClip();
    EXPECT_EQ(m_speech->spoken, QStringList());
    EXPECT_EQ(m_sound->calls, QStringList());
    EXPECT_EQ(m_presenter->lastSpeakTick(), before);

    // The hidden entry gets no clip from the audio clip window.
    data().clearAudio();
    // With every row hidden there is no entry to take the clip, so storeClip throws.
    EXPECT_THROW(m_presenter->storeClip(m_home.path() + "bark.wav"), Error);
    EXPECT_FALSE(data().hasAudioOf(id));
}

TEST_F(WordPresenterTest, CurrentEntryTextColourAndPicture)
{
    // The shown text has its spaces, tabs and line breaks trimmed.
    add({ " \tcat \r\n", true, {}, 0x00112233 });
    EXPECT_EQ(m_presenter->getWordText(), "cat");
    EXPECT_EQ(m_presenter->getBackColor(), 0x00112233u);
    EXPECT_TRUE(m_presenter->hasPicture());
    EXPECT_FALSE(m_presenter->hasClip());
    const QImage picture = m_presenter->displayPicture();
    EXPECT_EQ(picture.size(), smallPicture().size());

    add({ "dog" });
    // An entry with no colour reports ClBtnFace.
    EXPECT_EQ(m_presenter->getBackColor(), WordList::ClBtnFace);
    EXPECT_FALSE(m_presenter->hasPicture());
    EXPECT_TRUE(m_presenter->displayPicture().isNull());

    // A damaged picture file shows no picture instead of an error on the play screen.
    WriteBytes(data().photoFileName(), "not a picture");
    data().noteMediaFile(data().currentRowId(), true);
    EXPECT_TRUE(m_presenter->hasPicture());
    EXPECT_TRUE(m_presenter->displayPicture().isNull());
}

// The play window takes the entry once per key: what walking gives is what is current, with
// the files that are there now.
TEST_F(WordPresenterTest, WalkingHandsOutTheCurrentEntryAsAValue)
{
    // An empty WordEntry means no entry; next and prior return the entry they land on, which is
    // also empty when there are no rows.
    EXPECT_EQ(m_presenter->currentEntry(), WordEntry {}) << "no rows: no entry";
    EXPECT_EQ(m_presenter->next(), WordEntry {});
    EXPECT_TRUE(m_presenter->prior().isEmpty());

    add({ " cat ", true, m_home.path() + "bark.wav", 0x00112233 });
    add({ "dog" });
    // The expected cat has trimmed text, its colour, and the list's file names for row 0's picture
    // and clip.
    const WordEntry cat { "cat", 0x00112233, data().photoFileNameOf(m_view.rowIdAt(0)),
        data().audioFileNameOf(m_view.rowIdAt(0)) };
    const WordEntry dog { "dog", WordEntry::NoColor, {}, {} };
    EXPECT_EQ(m_presenter->currentEntry(), dog);
    // dog, the last row, is current, so next wraps to cat.
    EXPECT_EQ(m_presenter->next(), cat);
    EXPECT_EQ(m_presenter->currentEntry(), cat);
    EXPECT_EQ(m_presenter->prior(), dog);

    // A picture removed outside the program is no longer handed out.
    m_presenter->next();
    // Once its file is gone the picture name is dropped, while the clip name stays because that
    // file is still there.
    ASSERT_TRUE(QFile::remove(cat.pictureFile));
    EXPECT_TRUE(m_presenter->currentEntry().pictureFile.isEmpty());
    EXPECT_EQ(m_presenter->currentEntry().clipFile, cat.clipFile);
}

TEST_F(WordPresenterTest, AHiddenCurrentEntryLeavesTheFirstShownRowCurrent)
{
    for (const char* text : { "cat", "dog", "Cab", "cow" })
        add({ text });
    // dog is current, then hidden by the "ca" filter.
    data().locateWord("dog");
    m_view.setWordFilter("ca");
    // Asking for the current word moves the list's own position to the first shown row, cat.
    EXPECT_EQ(m_presenter->getWordText(), "cat");
    EXPECT_EQ(currentWordAsStored(data()), "cat");
    EXPECT_EQ(walk(2, true), QStringList({ "cat", "Cab", "cat" }));

    // An edit that hides the current entry: the next request sees the first shown row.
    data().locateWord("Cab");
    // Renaming Cab (shown row 1) to owl makes it fail the "ca" filter, so it leaves the view while
    // it is current.
    ASSERT_TRUE(m_view.setData(m_view.index(1, wordColumn()), "owl"));
    EXPECT_EQ(m_presenter->getWordText(), "cat");
    m_presenter->prior();
    // With only cat shown, prior wraps onto cat itself.
    EXPECT_EQ(m_presenter->getWordText(), "cat") << "one row left";
}

// Each step waits, then asks to speak; a spoken word takes 400 ms. The guard counts from the
// end of the last request with a word, spoken or dropped.
TEST_F(WordPresenterTest, SpeechGuardDropsRequestsWithin500msOfTheLastOne)
{
    struct Step
    {
        std::uint32_t wait;
        bool speaks;
    };
    // From 1000000: spoken, ending at 1000400; +300 gives 1000700, dropped; +600 gives 1001300,
    // spoken, ending 1001700; +400 and +400 dropped; +500 lands exactly 500 after 1002500 and is
    // dropped; +501 speaks.
    const Step steps[] = {
        { 0, true },
        { 300, false }, // 300 ms after the word was spoken
        { 600, true }, // 600 ms after the dropped request
        { 400, false },
        { 400, false }, // 800 ms after speaking, but 400 after the dropped request
        { 500, false }, // exactly 500 is not more than 500
        { 501, true },
    };
    // 0xFFFFF800 is 2048 ticks below the 32-bit wrap, and the steps plus three 400 ms words add
    // 3901, so the guard's differences must hold across the wrap.
    for (const std::uint32_t start : { 1000000u, 0xFFFFF800u }) { // the second wraps around
        SCOPED_TRACE(start);
        m_ticks.set(start);
        // A new presenter for each start, so its guard counts from the tick just set and not from
        // the earlier run.
        freePresenter();
        m_list = std::make_unique<WordList>(createWorkDir(), &m_board);
        m_presenter = makePresenter(&m_view);
        add({ "cat" });
        // Every spoken word moves the clock on by 400 ms, as if speaking took that long.
        m_speech->onSpeak = [this](const QString&) { m_ticks.advance(400); };
        int spoken = 0;
        for (const Step& s : steps) {
            m_ticks.advance(s.wait);
            m_presenter->speakCurrent();
            spoken += s.speaks ? 1 : 0;
            EXPECT_EQ(m_speech->spoken.size(), spoken) << "after waiting " << s.wait;
            // After every request, spoken or dropped, the guard's tick equals the current time.
            EXPECT_EQ(m_presenter->lastSpeakTick(), m_ticks.tickCount());
        }
    }

    // A failing engine is silent and still counts as speech.
    m_ticks.advance(1000);
    m_speech->failSpeak = true;
    // speakCurrent swallows the engine's failure but still moves the guard's tick, while speakText
    // passes the failure on.
    EXPECT_NO_THROW(m_presenter->speakCurrent());
    EXPECT_EQ(m_presenter->lastSpeakTick(), m_ticks.tickCount());
    EXPECT_THROW(m_presenter->speakText(), Error) << "the editor's Speak button hears of it";
}

// Speaking goes on in the background: while a word is heard every request is dropped, and the
// 500 ms guard counts from the moment the engine tells the word's end, as it counted from the
// end of a word spoken in one blocking call.
TEST_F(WordPresenterTest, SpeechGuardCountsFromTheEndOfAWordSpokenInTheBackground)
{
    add({ "cat" });
    // With lasting set, the fake engine keeps the word going until finish() is called.
    m_speech->lasting = true;
    m_presenter->speakCurrent();
    EXPECT_EQ(m_speech->spoken, QStringList { "cat" });
    ASSERT_TRUE(m_speech->speaking());

    m_ticks.advance(2000); // a long word: 2 s after the request it is still heard
    m_presenter->speakCurrent();
    EXPECT_EQ(m_speech->spoken.size(), 1) << "the word being heard is let finish";
    // stopped counts stop requests; zero shows that the word being heard was not cut short.
    EXPECT_EQ(m_speech->stopped, 0);

    m_ticks.advance(100);
    // The guard's tick is set when the end is reported, 2100 ms after the request and not at the
    // request itself.
    m_speech->finish();
    EXPECT_EQ(m_presenter->lastSpeakTick(), m_ticks.tickCount()) << "the guard starts at the word's end";
    m_ticks.advance(500);
    m_presenter->speakCurrent();
    EXPECT_EQ(m_speech->spoken.size(), 1) << "500 ms after the end is not more than 500";
    m_ticks.advance(501);
    m_presenter->speakCurrent();
    EXPECT_EQ(m_speech->spoken.size(), 2);
    m_speech->finish();

    // The editor's Speak button hears of a failure that comes while speaking; the child never.
    m_presenter->speakText();
    m_speech->finish(QStringLiteral("The sound output failed while playing."));
    ASSERT_EQ(m_boxes.boxes.size(), 1);
    EXPECT_EQ(m_boxes.boxes[0].type, Kind::Error);
    m_ticks.advance(1000);
    m_presenter->speakCurrent();
    // The same failure after speakCurrent adds no box, so the count stays at one.
    m_speech->finish(QStringLiteral("The sound output failed while playing."));
    EXPECT_EQ(m_boxes.boxes.size(), 1);
}

TEST_F(WordPresenterTest, AnEntryWithAClipIsPlayedNotSpoken)
{
    add({ "dog", false, m_home.path() + "bark.wav" });
    add({ "cat" });
    // The chosen voice plays no part: an entry with a clip is never spoken.
    m_speech->selectVoice("English (America)");
    data().locateWord("dog");

    // The clip is copied without its trailer to temp.wav, then opened and played.
    m_presenter->speakCurrent();
    EXPECT_EQ(m_speech->spoken, QStringList());
    EXPECT_EQ(m_sound->calls, QStringList({ "Open", "Play" }));
    EXPECT_EQ(m_sound->fileName(), tempClip("wav"));
    EXPECT_EQ(ReadBytes(tempClip("wav")), WaveBytes) << "the clip without its trailer";

    // 600 ms passes the 500 ms guard, so cat's request is not dropped.
    m_ticks.advance(600);
    m_presenter->next();
    m_presenter->speakCurrent();
    // Moving on stops and closes the earlier clip and deletes its temp file before cat is spoken.
    EXPECT_EQ(m_sound->calls, QStringList({ "Open", "Play", "Stop", "Close" }));
    EXPECT_FALSE(QFileInfo::exists(tempClip("wav")));
    EXPECT_EQ(m_sound->fileName(), "");
    EXPECT_EQ(m_speech->spoken, QStringList({ "cat" }));
}

TEST_F(WordPresenterTest, PicturesAndClipsGoneOrComeOutsideTheProgramShowAsTheDiskHasThem)
{
    add({ "dog", true, m_home.path() + "bark.wav" });
    const qint32 dog = data().currentRowId();
    add({ "cat" });
    const qint32 cat = data().currentRowId();
    data().locateWord("dog");
    ASSERT_TRUE(m_presenter->hasPicture());
    ASSERT_TRUE(m_presenter->hasClip());

    // The dog's files go; the cat gets a picture the list never stored.
    ASSERT_TRUE(QFile::rename(data().photoFileNameOf(dog), data().photoFileNameOf(cat)));
    ASSERT_TRUE(QFile::remove(data().audioFileNameOf(dog)));

    // The child sees no picture and hears the word spoken, with no error anywhere.
    EXPECT_FALSE(m_presenter->hasPicture());
    EXPECT_TRUE(m_presenter->displayPicture().isNull());
    m_presenter->speakCurrent();
    EXPECT_EQ(m_speech->spoken, QStringList({ "dog" }));
    EXPECT_EQ(m_sound->calls, QStringList());
    m_ticks.advance(600);
    m_presenter->next();
    EXPECT_TRUE(m_presenter->hasPicture());
    EXPECT_EQ(m_presenter->displayPicture().size(), smallPicture().size());

    // A media filter chosen again reads the folder afresh.
    m_view.setPhotoFilter(1);
    EXPECT_EQ(m_view.shownWords(), QStringList({ "cat" }));
    QFile::remove(data().photoFileNameOf(cat));
    // refreshFilter reads again, so cat, whose picture was just removed, leaves the view.
    m_view.refreshFilter();
    EXPECT_EQ(m_view.shownWords(), QStringList());
    EXPECT_TRUE(m_boxes.boxes.isEmpty());
}

TEST_F(WordPresenterTest, AClipWithoutItsTrailerPlaysNothingAndIsNotSpoken)
{
    add({ "dog" });
    // Raw wave bytes with no trailer are stored as dog's clip and noted, so hasClip is true; in
    // the recording test a stored clip ends with an EXT record naming its extension.
    WriteBytes(data().audioFileName(), WaveBytes);
    data().noteMediaFile(data().currentRowId(), false);
    ASSERT_TRUE(m_presenter->hasClip());
    // The test expects no playback for such a clip, and no speech in its place.
    m_presenter->speakCurrent();
    m_presenter->playClip();
    EXPECT_EQ(m_sound->calls, QStringList());
    EXPECT_EQ(m_speech->spoken, QStringList());
    EXPECT_EQ(m_sound->fileName(), "");
}

TEST_F(WordPresenterTest, PlayClipStopsTheFormerClipAndNeverSpeaks)
{
    add({ "dog", false, m_home.path() + "bark.wav" });
    add({ "cow", false, m_home.path() + "moo.mp3" });
    add({ "cat" });
    // playClip never touches the speech guard, as the final tick check confirms.
    const std::uint32_t tick = m_presenter->lastSpeakTick();

    m_presenter->playClip(); // cat has no clip
    EXPECT_EQ(m_sound->calls, QStringList());
    EXPECT_EQ(m_speech->spoken, QStringList());

    data().locateWord("dog");
    m_presenter->playClip();
    EXPECT_TRUE(QFileInfo::exists(tempClip("wav")));
    data().locateWord("cow");
    m_presenter->playClip();
    // Playing cow first stops and closes dog's clip, then opens and plays the mp3.
    EXPECT_EQ(m_sound->calls, QStringList({ "Open", "Play", "Stop", "Close", "Open", "Play" }));
    EXPECT_FALSE(QFileInfo::exists(tempClip("wav"))) << "the first clip's file goes first";
    EXPECT_EQ(ReadBytes(tempClip("mp3")), Mp3Bytes);
    EXPECT_EQ(m_presenter->lastSpeakTick(), tick);

    // A failure at Play is swallowed, and no speech is tried in its place.
    m_sound->failAt = FakeSound::Step::Play;
    EXPECT_NO_THROW(m_presenter->playClip());
    m_sound->failAt.reset();
    EXPECT_EQ(m_speech->spoken, QStringList());
}

TEST_F(WordPresenterTest, StopClipDeletesTheFileUnlessAStepFails)
{
    add({ "dog", false, m_home.path() + "bark.wav" });
    struct Case
    {
        const char* name;
        std::optional<FakeSound::Step> failAt;
        bool fileGoes;
    };
    const Case cases[] = {
        { "all steps work", std::nullopt, true },
        { "stop fails", FakeSound::Step::Stop, false },
        { "close fails", FakeSound::Step::Close, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case plays dog's clip, so temp.wav exists before stopping.
        m_presenter->playClip();
        ASSERT_TRUE(QFileInfo::exists(tempClip("wav")));
        m_sound->failAt = c.failAt;
        EXPECT_NO_THROW(m_presenter->stopClip());
        m_sound->failAt.reset();
        // The player's file name is cleared even when Stop or Close fails.
        EXPECT_EQ(m_sound->fileName(), "");
        // The temp file is deleted only when both Stop and Close succeed.
        EXPECT_EQ(QFileInfo::exists(tempClip("wav")), !c.fileGoes);
        // Closes the fake directly, so the next case starts with an idle player.
        m_sound->close();
    }
    m_sound->calls.clear();
    m_presenter->stopClip();
    EXPECT_EQ(m_sound->calls, QStringList()) << "an idle player is left alone";
}

TEST_F(WordPresenterTest, RecordingStopsTheClipWritesTheHeaderAndKeepsTheRecordingAsTheClip)
{
    add({ "cow", false, m_home.path() + "bark.wav" });
    const qint32 id = add({ "dog" });
    // 2 keeps rows without a clip, which leaves only dog; 0 removes the filter again.
    m_view.setAudioFilter(2);
    EXPECT_EQ(m_view.shownWords(), QStringList({ "dog" }));
    m_view.setAudioFilter(0);
    data().locateWord("cow");
    // cow's clip is left playing, so startRecording must stop it first.
    m_presenter->playClip();
    data().locateWord("dog");
    m_sound->calls.clear();

    ASSERT_TRUE(m_presenter->startRecording());
    EXPECT_FALSE(QFileInfo::exists(tempClip("wav")));
    // The clip is stopped and closed before the recording file is opened and recording starts.
    EXPECT_EQ(m_sound->calls, QStringList({ "Stop", "Close", "Open", "StartRecording" }));
    const QString recording = WordPresenter::tempWaveFileName();
    // The recording goes to Temp.wav in the home, a name distinct from the program folder's temp.*
    // play files.
    EXPECT_EQ(recording, m_home.path() + "Temp.wav");
    EXPECT_EQ(m_sound->fileName(), recording);
    QByteArray header = ReadBytes(recording);
    // Only the WAVE header is written before recording; in the standard RIFF layout byte 22 holds
    // the channel count and byte 34 the bits per sample.
    ASSERT_EQ(header.size(), WaveHeaderSize);
    EXPECT_TRUE(header.startsWith("RIFF"));
    EXPECT_EQ(header.at(22), 2) << "stereo";
    EXPECT_EQ(header.at(34), 16) << "16 bits";

    // The recorder appends its samples; the fake leaves that to the test.
    const QByteArray recorded = header + QByteArray(400, '\x55');
    WriteBytes(recording, recorded);
    m_sound->calls.clear();
    m_presenter->stopRecording();
    EXPECT_EQ(m_sound->calls, QStringList({ "Stop", "Save " + recording, "Close" }));
    // The entry's clip is the recording followed by a 10-byte trailer: the extension record padded
    // with two zero bytes.
    EXPECT_EQ(ReadBytes(data().audioFileNameOf(id)), recorded + QByteArray("EXT=.wav\0\0", 10));
    ASSERT_EQ(m_boxes.boxes.size(), 1);
    EXPECT_EQ(m_boxes.boxes[0].type, Kind::Information);
    EXPECT_EQ(m_boxes.boxes[0].text, QString::fromUtf8("声音录制完毕!"));
    EXPECT_EQ(m_boxes.boxes[0].caption, QString::fromUtf8("信息"));
    EXPECT_EQ(m_sound->fileName(), recording) << "the player keeps the recording's name";

    // The next stop finds the player closed: the name goes, the recording file stays.
    m_presenter->stopClip();
    EXPECT_EQ(m_sound->fileName(), "");
    EXPECT_TRUE(QFileInfo::exists(recording));

    // 1 keeps rows with a clip, which now includes dog.
    m_view.setAudioFilter(1);
    EXPECT_EQ(m_view.shownWords(), QStringList({ "cow", "dog" })) << "the filters know of the new clip";
}

TEST_F(WordPresenterTest, RecordingFailuresShowTheirMessages)
{
    const qint32 id = add({ "dog" });
    const QString recording = WordPresenter::tempWaveFileName();
    // A failure at Open or StartRecording returns false with the device error box, but the header
    // file is written all the same.
    for (const FakeSound::Step step : { FakeSound::Step::Open, FakeSound::Step::StartRecording }) {
        m_boxes.boxes.clear();
        QFile::remove(recording);
        m_sound->failAt = step;
        EXPECT_FALSE(m_presenter->startRecording());
        m_sound->failAt.reset();
        EXPECT_EQ(ReadBytes(recording).size(), WaveHeaderSize) << "the header is there all the same";
        ASSERT_EQ(m_boxes.boxes.size(), 1);
        EXPECT_EQ(m_boxes.boxes[0].type, Kind::Error);
        EXPECT_EQ(m_boxes.boxes[0].text, QString::fromUtf8("媒体设备初始化失败"));
        EXPECT_EQ(m_boxes.boxes[0].caption, QString::fromUtf8("错误"));
        m_presenter->stopClip();
    }

    // A failure at any step of stopping leaves the entry without a clip and shows the save error.
    for (const FakeSound::Step step : { FakeSound::Step::Stop, FakeSound::Step::Save, FakeSound::Step::Close }) {
        ASSERT_TRUE(m_presenter->startRecording());
        m_boxes.boxes.clear();
        m_sound->failAt = step;
        m_presenter->stopRecording();
        m_sound->failAt.reset();
        EXPECT_FALSE(data().hasAudioOf(id));
        ASSERT_EQ(m_boxes.boxes.size(), 1);
        EXPECT_EQ(m_boxes.boxes[0].type, Kind::Error);
        EXPECT_EQ(m_boxes.boxes[0].text, QString::fromUtf8("保存声音文件出错!"));
        EXPECT_EQ(m_boxes.boxes[0].caption, QString::fromUtf8("错误"));
        m_presenter->stopClip();
    }

    // A recording while no entry is shown is kept nowhere.
    ASSERT_TRUE(m_presenter->startRecording());
    // This filter hides every row, so when recording stops there is no entry to keep the clip.
    m_view.setWordFilter("zzz");
    m_boxes.boxes.clear();
    m_presenter->stopRecording();
    EXPECT_FALSE(data().hasAudioOf(id));
    ASSERT_EQ(m_boxes.boxes.size(), 1);
    EXPECT_EQ(m_boxes.boxes[0].text, QString::fromUtf8("保存声音文件出错!"));
}

TEST_F(WordPresenterTest, OpenWordListGoesToTheFirstWord)
{
    const QString sea = QString::fromUtf8("海海");
    struct Case
    {
        const char* name;
        QStringList words;
        QString firstWord; // null: no setting
        QString current;
    };
    // Each case gives the word expected to be current after opening; a setting that names no entry
    // leads to the same word as having no setting at all.
    const Case cases[] = {
        { "setting names an entry", { "cat", "dog", sea }, "dog", "dog" },
        { "no setting", { "cat", "dog", sea }, QString(), sea },
        { "empty setting", { "cat", sea }, "", sea },
        { "setting names no entry", { "cat", "dog" }, "cow", "cat" },
        { "neither", { "cat", "dog" }, QString(), "cat" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = makeArchive(QString("list%1.tlo").arg(++n), c.words, c.firstWord);
        // Opening another file between cases makes the archive's open a real load and not a reopen
        // of the list already shown.
        ASSERT_TRUE(m_presenter->openWordList(m_home.path() + "elsewhere.tlo"));
        ASSERT_TRUE(m_presenter->openWordList(archive));
        EXPECT_EQ(data().fileName(), archive);
        EXPECT_EQ(m_view.rowCount(), c.words.size());
        EXPECT_EQ(m_presenter->getWordText(), c.current);
    }

    // The first word hidden by a filter: the first shown row.
    m_view.setWordFilter("o");
    ASSERT_TRUE(m_presenter->openWordList(m_home.path() + "list1.tlo"));
    EXPECT_EQ(m_presenter->getWordText(), "dog");
    m_view.setWordFilter("a");
    EXPECT_EQ(m_presenter->getWordText(), "cat");
}

TEST_F(WordPresenterTest, OpenWordListNamesBlanksMissingFilesCancelsAndErrors)
{
    m_presenter->openWordList(m_home.path() + "first.tlo");
    add({ "cat" });
    // Names that are empty or whitespace only are refused and leave the open list untouched.
    for (const char* blank : { "", "   ", "\t" })
        EXPECT_FALSE(m_presenter->openWordList(blank));
    EXPECT_EQ(data().fileName(), m_home.path() + "first.tlo");
    EXPECT_EQ(m_view.rowCount(), 1);

    // Cancelling the question about unsaved changes still counts as done.
    m_boxes.answers.push_back(MessageBoxes::Answer::Cancel);
    EXPECT_TRUE(m_presenter->openWordList(m_home.path() + "second.tlo"));
    EXPECT_EQ(data().fileName(), m_home.path() + "first.tlo");
    EXPECT_EQ(m_presenter->getWordText(), "cat");

    m_boxes.answers.push_back(MessageBoxes::Answer::No);
    // A missing file opens as an empty list under that name, with the view still attached.
    EXPECT_TRUE(m_presenter->openWordList(m_home.path() + "missing.tlo"));
    EXPECT_EQ(data().fileName(), m_home.path() + "missing.tlo");
    EXPECT_TRUE(m_view.isAttached());
    EXPECT_EQ(m_view.rowCount(), 0);

    // A broken archive raises to the caller, and the view shows the list again afterwards.
    WriteBytes(m_home.path() + "broken.tlo", "this is no archive");
    EXPECT_THROW(m_presenter->openWordList(m_home.path() + "broken.tlo"), Error);
    EXPECT_TRUE(m_view.isAttached());
    // After the error the view follows the list again: a new entry shows at once.
    add({ "dog" });
    EXPECT_EQ(m_view.rowCount(), 1);
    EXPECT_EQ(m_presenter->getWordText(), "dog");
}

TEST_F(WordPresenterTest, OpeningWithTheMediaFiltersOnShowsTheRightEntries)
{
    m_presenter->openWordList(m_home.path() + "first.tlo");
    add({ "plain" });
    add({ "picture", true });
    add({ "clip", false, m_home.path() + "bark.wav" });
    const QString archive = m_home.path() + "media.tlo";
    ASSERT_TRUE(data().saveToFile(archive));
    ASSERT_TRUE(m_presenter->openWordList(m_home.path() + "empty.tlo"));

    // A photo filter set before opening applies to the opened list's entries.
    m_view.setPhotoFilter(1);
    ASSERT_TRUE(m_presenter->openWordList(archive));
    EXPECT_EQ(m_view.shownWords(), QStringList({ "picture" }));
    // Photo 2 and audio 2 together keep only the rows that have neither a picture nor a clip.
    m_view.setPhotoFilter(2);
    m_view.setAudioFilter(2);
    EXPECT_EQ(m_view.shownWords(), QStringList({ "plain" }));
}

TEST_F(WordPresenterTest, Voices)
{
    // Whatever is in the list beforehand is cleared before the names are added.
    QStringList names { "left over" };
    m_presenter->getVoiceNames(names);
    EXPECT_EQ(
        names, QStringList({ "Chinese (Mandarin, latin as Pinyin)", "English (America)", "English (Great Britain)" }));
    EXPECT_EQ(m_presenter->currentVoiceIndex(), -1) << "the voice follows the text";

    m_presenter->selectVoice(2);
    EXPECT_EQ(m_speech->voice, "English (Great Britain)");
    EXPECT_EQ(m_presenter->currentVoiceIndex(), 2);
    // -1 leaves the choice unchanged; 3 is past the three voices, so it throws and 2 is kept.
    m_presenter->selectVoice(-1);
    EXPECT_EQ(m_presenter->currentVoiceIndex(), 2);
    EXPECT_THROW(m_presenter->selectVoice(3), Error);
    EXPECT_EQ(m_presenter->currentVoiceIndex(), 2);

    // A voice that is not among the names gives -1.
    m_speech->voice = "Klingon";
    EXPECT_EQ(m_presenter->currentVoiceIndex(), -1);

    // When listing fails, the names come back empty and the index is -1.
    m_speech->failVoices = true;
    m_presenter->getVoiceNames(names);
    EXPECT_EQ(names, QStringList());
    EXPECT_EQ(m_presenter->currentVoiceIndex(), -1);
}

TEST_F(WordPresenterTest, ExportingTheWholeListWritesItsArchiveAndKeepsItUnsaved)
{
    ASSERT_TRUE(m_presenter->openWordList(m_home.path() + "mine.tlo"));
    add({ "cat", true });
    add({ "dog", false, m_home.path() + "bark.wav" });
    data().settings().file().writeString("FirstWord", "dog");
    ASSERT_TRUE(data().modified());

    // An upper-case .TLO name is still written as an archive, which the copy below opens.
    const QString exported = m_home.path() + "copy.TLO";
    m_presenter->exportToFile(exported);
    EXPECT_EQ(data().fileName(), m_home.path() + "mine.tlo");
    EXPECT_TRUE(data().modified()) << "mine.tlo itself still lacks the entries";
    // No side file named copy.~lo remains after the export.
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + "copy.~lo"));

    WordList copy(createWorkDir());
    copy.openFile(exported);
    EXPECT_EQ(copy.dataSet().recordCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(copy.dataDir() + "Tumbalo.ini")) << "the settings travel with it";
    // The same RowIDs carry pictures and clips in the copy as in the list.
    EXPECT_EQ(rowIdsWithFile(copy, true), rowIdsWithFile(data(), true));
    EXPECT_EQ(rowIdsWithFile(copy, false), rowIdsWithFile(data(), false));
}

TEST_F(WordPresenterTest, ExportingShownRowsWritesThemInTheViewsOrder)
{
    add({ "cat", true });
    add({ " dog ", false, m_home.path() + "bark.wav" });
    add({ "Apple" });
    add({ "bee" });
    // bee is current, and exporting must leave the focus on it.
    data().locateWord("bee");
    m_view.sort(wordColumn(), Qt::DescendingOrder);

    // Filter 2 hides cat, which has a picture; in descending word order " dog " comes last because
    // its leading space sorts before any letter.
    m_view.setPhotoFilter(2);
    const QString rows = m_home.path() + "shown.tlo";
    m_presenter->exportToFile(rows);
    EXPECT_EQ(m_presenter->getWordText(), "bee") << "the focus stays";
    WordList copy(createWorkDir());
    copy.openFile(rows);
    QStringList words;
    for (DataTable& table = copy.dataSet(); !table.eof(); table.next())
        words << currentWordAsStored(copy);
    EXPECT_EQ(words, QStringList({ "bee", "Apple", "dog" }));
    // dog's clip travels with it under the RowID the copy gives it, 4.
    EXPECT_EQ(rowIdsWithFile(copy, false), QSet<qint32>({ 4 })) << "new RowIDs, the clip along";
    // An export of shown rows carries no settings file.
    EXPECT_FALSE(QFileInfo::exists(copy.dataDir() + "Tumbalo.ini"));

    m_view.setPhotoFilter(0);
    m_view.sort(wordColumn(), Qt::AscendingOrder);
    const QString text = m_home.path() + "words.txt";
    // A .txt name writes the shown words in view order, untrimmed, each followed by CR LF.
    m_presenter->exportToFile(text);
    EXPECT_EQ(ReadBytes(text), QByteArray(" dog \r\nApple\r\nbee\r\ncat\r\n"));

    m_view.setWordFilter("zzz");
    // With no shown rows the text file is left empty.
    m_presenter->exportToFile(text);
    EXPECT_EQ(ReadBytes(text), QByteArray());

    const QStringList before = QDir(m_home.path()).entryList(QDir::Files);
    // A blank name writes nothing, as the unchanged folder listing shows.
    m_presenter->exportToFile(" ");
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Files), before);
}

TEST_F(WordPresenterTest, AppendFromATextFileShowsTheNewEntries)
{
    add({ "cat" });
    WriteBytes(m_home.path() + "more.txt", "dog\r\n\r\nbee\r\n");
    // Each line becomes an entry, the empty one included, so three entries are added after cat.
    EXPECT_EQ(m_presenter->appendFrom(m_home.path() + "more.txt"), 3);
    EXPECT_EQ(m_view.shownWords(), QStringList({ "cat", "dog", "", "bee" }));
    // A blank name appends nothing and returns 0.
    EXPECT_EQ(m_presenter->appendFrom(" "), 0);
}

} // namespace
