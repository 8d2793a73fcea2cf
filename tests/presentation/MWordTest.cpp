// SPDX-License-Identifier: GPL-3.0-or-later
#include "uMWord.h"

#include "Error.h"
#include "FakeClipboard.h"
#include "FakeClock.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeSound.h"
#include "FakeSpeech.h"
#include "ProgramFolder.h"
#include "TestHome.h"
#include "WordFixtures.h"
#include "uINIFileForEXE.h"
#include "uTableModel.h"
#include "uWaveFile.h"
#include "uWordView.h"
#include "uWorkFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace wordfixtures;
using Kind = FakeMessageBoxes::Kind;

namespace {

// Clip contents for the fixture. The tests compare them byte for byte after the presenter copies a
// clip out, so any distinct filler works.
const QByteArray WaveBytes = QByteArray("RIFF....WAVEfmt ") + QByteArray(300, '\x33');
const QByteArray Mp3Bytes = QByteArray("ID3") + QByteArray(200, '\x44');

// A program folder of its own, the word view, and a presenter on it with fake services.
class MWordTest : public ::testing::Test
{
protected:
    // The clip files must exist before any test adds entries that point at them.
    void SetUp() override
    {
        WriteBytes(Home.Path() + "bark.wav", WaveBytes);
        WriteBytes(Home.Path() + "moo.mp3", Mp3Bytes);
        Word = MakePresenter(&View);
    }

    // The presenter goes first, while the view and fakes it refers to still exist. Clearing
    // GlobalIniFileName keeps the next test from writing into the folder of a presenter that is
    // gone.
    void TearDown() override
    {
        Word.reset();
        GlobalIniFileName.clear();
    }

    // Raw pointers to the fakes are kept before ownership moves into the presenter, so tests can
    // steer and inspect them. Each call replaces Speech and Sound with the new presenter's fakes.
    std::unique_ptr<TMWord> MakePresenter(TWordView* OnView)
    {
        auto SpeechEngine = std::make_unique<FakeSpeech>();
        auto SoundDevice = std::make_unique<FakeSound>();
        Speech = SpeechEngine.get();
        Sound = SoundDevice.get();
        return std::make_unique<TMWord>(OnView, std::move(SpeechEngine), std::move(SoundDevice), Ticks,
            TWordDataServices { &Boxes, &Dialogs, &Board });
    }

    TWordData& Data() { return Word->WordData(); }
    qint32 Add(const TEntry& Entry) { return AddEntry(Data(), Entry); }
    // The "Word" field's column in the view's model, used for sorting and editing cells.
    int WordColumn() const { return View.TableModel()->FieldColumn("Word"); }
    // The copy a clip is played from, in the program folder and named by the clip's extension, for
    // example "temp.wav" or "temp.mp3".
    QString TempClip(const QString& Ext) const { return ProgramFolder() + "temp." + Ext; }

    // The words met walking Steps times with Next (or Prior), the current one first.
    QStringList Walk(int Steps, bool Forward)
    {
        // Example: with the shown rows cat and Cab and cat current, Walk(2, true) gives cat, Cab,
        // cat because walking wraps around.
        QStringList Met { Word->GetWordText() };
        for (int I = 0; I < Steps; ++I) {
            Forward ? Word->Next() : Word->Prior();
            Met << Word->GetWordText();
        }
        return Met;
    }

    // An archive of Words, with the setting "FirstWord" when FirstWord is not null, written
    // by the presenter's collection and left as the open list's content.
    QString MakeArchive(const QString& Name, const QStringList& Words, const QString& FirstWord)
    {
        // A scratch list is opened first so the archive holds only these words. The setting is
        // written before saving, so it goes into the archive with the entries.
        Word->OpenWordList(Home.Path() + "scratch-" + Name);
        for (const QString& Text : Words)
            Add({ Text });
        // A null FirstWord means no setting at all. An empty but non-null one is written as an
        // empty setting, and the cases tell the two apart.
        if (!FirstWord.isNull())
            TIniFileForEXE::WriteString("FirstWord", FirstWord);
        const QString Path = Home.Path() + Name;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(Data().SaveToFile(Path));
        return Path;
    }

    // Members are destroyed in reverse order. Word, declared last, goes before the view and the
    // fakes it uses, and Home, declared first, outlives them all.
    TestHome Home;
    FakeClock Ticks;
    FakeMessageBoxes Boxes;
    FakeFileDialogs Dialogs;
    FakeClipboard Board;
    TWordView View;
    // Not owned: these point into the presenter's own engine and device, and are valid only while
    // Word is.
    FakeSpeech* Speech = nullptr;
    FakeSound* Sound = nullptr;
    std::unique_ptr<TMWord> Word;
};

TEST_F(MWordTest, CreationPointsTheSettingsAtAFreshWorkingFolderAndShowsItsTable)
{
    // The first presenter in a fresh home gets Temp/Temp1, and the settings file lives in that
    // folder.
    const QString Dir = Home.Path() + "Temp/Temp1/";
    EXPECT_EQ(Data().DataDir(), Dir);
    EXPECT_EQ(GlobalIniFileName, Dir + "Tumbalo.ini");
    TIniFileForEXE::WriteString("FirstWord", "cat");
    EXPECT_TRUE(QFileInfo::exists(Dir + "Tumbalo.ini"));
    EXPECT_EQ(View.WordData(), &Data());
    Add({ "cat" });
    EXPECT_EQ(View.rowCount(), 1);
    EXPECT_EQ(Word->GetWordText(), "cat");

    // A null view fails an assertion before any working folder is made, so no Temp2 appears.
    EXPECT_THROW(MakePresenter(nullptr), AssertionError);
    EXPECT_FALSE(QFileInfo::exists(Home.Path() + "Temp/Temp2")) << "nothing is made without a view";

    // Destroying the presenter removes its working folder and leaves the view with no data and no
    // rows.
    Word.reset();
    EXPECT_FALSE(QFileInfo::exists(Dir));
    EXPECT_EQ(View.WordData(), nullptr);
    EXPECT_EQ(View.rowCount(), 0);
}

TEST_F(MWordTest, WithoutAViewGivenItMakesItsOwnAndFreesIt)
{
    Word.reset();
    auto Own = std::make_unique<TMWord>(
        std::make_unique<FakeSpeech>(), std::make_unique<FakeSound>(), Ticks, TWordDataServices { &Boxes });
    // QPointer turns null once the QObject is deleted. Checking it after the reset shows that the
    // presenter deleted the view it made.
    QPointer<TWordView> Made(Own->View());
    ASSERT_FALSE(Made.isNull());
    EXPECT_NE(Made.data(), &View);
    EXPECT_EQ(Made->objectName(), "cxGrid1DBTableView1");
    EXPECT_EQ(Made->WordData(), &Own->WordData());
    const QString Dir = Own->WordData().DataDir();
    Own.reset();
    EXPECT_TRUE(Made.isNull());
    EXPECT_FALSE(QFileInfo::exists(Dir));
}

TEST_F(MWordTest, WalkingFollowsTheViewsFiltersAndOrderAndWrapsAround)
{
    Add({ "cat", true });
    Add({ "Apple" });
    Add({ "dog", false, Home.Path() + "bark.wav" });
    Add({ "banana", true, Home.Path() + "bark.wav" });
    Add({ "Cab" });
    struct Case
    {
        const char* Name;
        const char* Filter; // nullptr: no word criterion
        int Photo;
        int SortColumn; // -1: the table's order
        Qt::SortOrder Order;
        QStringList Rows;
    };
    const int Words = View.TableModel()->FieldColumn("Word");
    // The pictures case: cat and banana were added with pictures, so filter 1 keeps only them, and
    // descending by word gives cat before banana. The word filter "CA" matches cat and Cab, so
    // matching ignores case.
    const Case Cases[] = {
        { "table order", nullptr, 0, -1, Qt::AscendingOrder, { "cat", "Apple", "dog", "banana", "Cab" } },
        { "by word", nullptr, 0, Words, Qt::AscendingOrder, { "Apple", "banana", "Cab", "cat", "dog" } },
        { "by word, descending", nullptr, 0, Words, Qt::DescendingOrder, { "dog", "cat", "Cab", "banana", "Apple" } },
        { "word filter", "CA", 0, -1, Qt::AscendingOrder, { "cat", "Cab" } },
        { "pictures, descending", "", 1, Words, Qt::DescendingOrder, { "cat", "banana" } },
        { "one row", "dog", 0, -1, Qt::AscendingOrder, { "dog" } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A null filter clears the word criterion. An empty one still goes through SetWordFilter.
        if (C.Filter)
            View.SetWordFilter(QString::fromUtf8(C.Filter));
        else
            View.ClearWordCriterion();
        View.SetPhotoFilter(C.Photo);
        View.sort(C.SortColumn, C.Order);
        // Each case starts its walk from the first shown row, whatever the previous case left
        // current.
        ASSERT_TRUE(View.SetFocusedRow(0));
        const int N = static_cast<int>(C.Rows.size());
        // Walking forward N steps meets every row once and wraps back to the first. For cat, Cab
        // this is cat, Cab, cat.
        QStringList Forward = C.Rows.mid(0);
        Forward << C.Rows.first();
        EXPECT_EQ(Walk(N, true), Forward);
        // The backward walk starts where the forward one ended, at the first row. One Prior wraps
        // to the last row, then the walk goes up, so for five rows it is first, fifth, fourth,
        // third, second, first.
        QStringList Backward { C.Rows.first() };
        for (int I = N - 1; I >= 0; --I)
            Backward << C.Rows.at(I);
        EXPECT_EQ(Walk(N, false), Backward);
    }
}

TEST_F(MWordTest, AViewWithoutRowsHasNoCurrentEntry)
{
    // The entry has a clip, a picture and a colour, so each empty result below comes from the
    // empty view and not from the entry.
    const qint32 Id = Add({ "dog", true, Home.Path() + "bark.wav", 0x00112233 });
    View.SetWordFilter("zzz");
    EXPECT_TRUE(Word->IsGridEmpty());
    EXPECT_EQ(Word->GetWordText(), "");
    EXPECT_EQ(Word->GetBackColor(), TWordData::clBtnFace);
    EXPECT_FALSE(Word->HasClip());
    EXPECT_FALSE(Word->HasPicture());
    EXPECT_TRUE(Word->DisplayPicture().isNull());
    // Next and Prior on an empty view leave the data's current record alone, so it is still dog.
    Word->Next();
    Word->Prior();
    EXPECT_EQ(CurrentWordAsStored(Data()), "dog");

    // With nothing shown, speaking and playing do nothing at all, even 1000 ticks later, and the
    // guard's last tick stays as it was.
    const std::uint32_t Before = Word->LastSpeakTick();
    Ticks.Advance(1000);
    Word->SpeakCurrent();
    Word->PlayClip();
    EXPECT_EQ(Speech->Spoken, QStringList());
    EXPECT_EQ(Sound->Calls, QStringList());
    EXPECT_EQ(Word->LastSpeakTick(), Before);

    // The hidden entry gets no clip from the audio clip window.
    Data().ClearAudio();
    EXPECT_THROW(Word->StoreClip(Home.Path() + "bark.wav"), Error);
    EXPECT_FALSE(Data().HasAudioOf(Id));
}

TEST_F(MWordTest, CurrentEntryTextColourAndPicture)
{
    // The stored text carries spaces, a tab and a line break, and GetWordText trims them.
    Add({ " \tcat \r\n", true, {}, 0x00112233 });
    EXPECT_EQ(Word->GetWordText(), "cat");
    EXPECT_EQ(Word->GetBackColor(), 0x00112233u);
    EXPECT_TRUE(Word->HasPicture());
    EXPECT_FALSE(Word->HasClip());
    const QImage Picture = Word->DisplayPicture();
    EXPECT_EQ(Picture.size(), SmallPicture().size());

    Add({ "dog" });
    EXPECT_EQ(Word->GetBackColor(), TWordData::clBtnFace);
    EXPECT_FALSE(Word->HasPicture());
    EXPECT_TRUE(Word->DisplayPicture().isNull());

    // A damaged picture file shows no picture instead of an error on the play screen.
    WriteBytes(Data().PhotoFileName(), "not a picture");
    // NoteMediaFile marks the file as present. HasPicture goes by that and says true, while
    // decoding fails and DisplayPicture is empty.
    Data().NoteMediaFile(Data().CurrentRowID(), true);
    EXPECT_TRUE(Word->HasPicture());
    EXPECT_TRUE(Word->DisplayPicture().isNull());
}

TEST_F(MWordTest, AHiddenCurrentEntryLeavesTheFirstShownRowCurrent)
{
    for (const char* Text : { "cat", "dog", "Cab", "cow" })
        Add({ Text });
    // dog is current but the filter "ca" hides it. Asking for the word moves both the view and the
    // data to the first shown row.
    Data().LocateWord("dog");
    View.SetWordFilter("ca");
    EXPECT_EQ(Word->GetWordText(), "cat");
    EXPECT_EQ(CurrentWordAsStored(Data()), "cat");
    EXPECT_EQ(Walk(2, true), QStringList({ "cat", "Cab", "cat" }));

    // An edit that hides the current entry: the next request sees the first shown row.
    Data().LocateWord("Cab");
    ASSERT_TRUE(View.setData(View.index(1, WordColumn()), "owl"));
    EXPECT_EQ(Word->GetWordText(), "cat");
    // With one row left, Prior wraps onto the same row.
    Word->Prior();
    EXPECT_EQ(Word->GetWordText(), "cat") << "one row left";
}

// Each step waits, then asks to speak; a spoken word takes 400 ms. The guard counts from the
// end of the last request with a word, spoken or dropped.
TEST_F(MWordTest, SpeechGuardDropsRequestsWithin500msOfTheLastOne)
{
    struct Step
    {
        // Ticks to advance before the request, and whether the request should be spoken.
        std::uint32_t Wait;
        bool Speaks;
    };
    // Traced from T: the first word ends at T+400. The next request comes at T+700, only 300
    // later, and is dropped. The one at T+1300 is 600 after that, so it is spoken and ends at
    // T+1700.
    const Step Steps[] = {
        { 0, true },
        { 300, false }, // 300 ms after the word was spoken
        { 600, true }, // 600 ms after the dropped request
        { 400, false },
        { 400, false }, // 800 ms after speaking, but 400 after the dropped request
        { 500, false }, // exactly 500 is not more than 500
        { 501, true },
    };
    // 0xFFFFF800 is 2048 below 2^32. The waits and spoken words add up to 3901 ticks, so the
    // 32-bit count passes zero partway through and the guard has to compare differences across the
    // wrap.
    for (const std::uint32_t Start : { 1000000u, 0xFFFFF800u }) { // the second wraps around
        SCOPED_TRACE(Start);
        Ticks.Set(Start);
        // Each start gets a new presenter, so the previous pass's last tick doesn't carry into
        // this one.
        Word.reset();
        Word = MakePresenter(&View);
        Add({ "cat" });
        // Every spoken word uses up 400 ticks of fake time, as a blocking engine would.
        Speech->OnSpeak = [this](const QString&) { Ticks.Advance(400); };
        int Spoken = 0;
        for (const Step& S : Steps) {
            Ticks.Advance(S.Wait);
            Word->SpeakCurrent();
            Spoken += S.Speaks ? 1 : 0;
            EXPECT_EQ(Speech->Spoken.size(), Spoken) << "after waiting " << S.Wait;
            // Spoken and dropped requests both stamp the current tick. For a spoken word that is
            // after its 400 ticks.
            EXPECT_EQ(Word->LastSpeakTick(), Ticks.TickCount());
        }
    }

    // A failing engine is silent and still counts as speech.
    Ticks.Advance(1000);
    // SpeakCurrent swallows the engine's failure but still stamps the tick. SpeakText passes the
    // failure on to its caller.
    Speech->FailSpeak = true;
    EXPECT_NO_THROW(Word->SpeakCurrent());
    EXPECT_EQ(Word->LastSpeakTick(), Ticks.TickCount());
    EXPECT_THROW(Word->SpeakText(), Error) << "the editor's Speak button hears of it";
}

// Speaking goes on in the background: while a word is heard every request is dropped, and the
// 500 ms guard counts from the moment the engine tells the word's end, as it counted from the
// end of a word spoken in one blocking call.
TEST_F(MWordTest, SpeechGuardCountsFromTheEndOfAWordSpokenInTheBackground)
{
    Add({ "cat" });
    // Lasting keeps the word sounding until the test calls Finish, as an engine speaking in the
    // background would.
    Speech->Lasting = true;
    Word->SpeakCurrent();
    EXPECT_EQ(Speech->Spoken, QStringList { "cat" });
    ASSERT_TRUE(Speech->Speaking());

    // The request 2000 ticks later comes while the word is still heard. It is dropped, and nothing
    // stops the word, so Stopped stays 0.
    Ticks.Advance(2000); // a long word: 2 s after the request it is still heard
    Word->SpeakCurrent();
    EXPECT_EQ(Speech->Spoken.size(), 1) << "the word being heard is let finish";
    EXPECT_EQ(Speech->Stopped, 0);

    Ticks.Advance(100);
    // Finish comes 2100 ticks after the request and stamps the guard's tick. Requests are then
    // measured from the word's end, not from its start.
    Speech->Finish();
    EXPECT_EQ(Word->LastSpeakTick(), Ticks.TickCount()) << "the guard starts at the word's end";
    Ticks.Advance(500);
    Word->SpeakCurrent();
    EXPECT_EQ(Speech->Spoken.size(), 1) << "500 ms after the end is not more than 500";
    Ticks.Advance(501);
    Word->SpeakCurrent();
    EXPECT_EQ(Speech->Spoken.size(), 2);
    Speech->Finish();

    // The editor's Speak button hears of a failure that comes while speaking; the child never.
    Word->SpeakText();
    // A failure reported at the word's end becomes an error box only for SpeakText. The same
    // report after SpeakCurrent adds no box.
    Speech->Finish(QStringLiteral("The sound output failed while playing."));
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Type, Kind::Error);
    Ticks.Advance(1000);
    Word->SpeakCurrent();
    Speech->Finish(QStringLiteral("The sound output failed while playing."));
    EXPECT_EQ(Boxes.Boxes.size(), 1);
}

TEST_F(MWordTest, AnEntryWithAClipIsPlayedNotSpoken)
{
    Add({ "dog", false, Home.Path() + "bark.wav" });
    Add({ "cat" });
    Speech->SelectVoice("English (America)");
    Data().LocateWord("dog");

    // dog has a clip, so it is copied to the temporary file, opened and played, and the engine is
    // never asked.
    Word->SpeakCurrent();
    EXPECT_EQ(Speech->Spoken, QStringList());
    EXPECT_EQ(Sound->Calls, QStringList({ "Open", "Play" }));
    EXPECT_EQ(Sound->FileName(), TempClip("wav"));
    // The stored clip has a trailer after the audio, and the played copy leaves it out.
    EXPECT_EQ(ReadBytes(TempClip("wav")), WaveBytes) << "the clip without its trailer";

    // 600 ticks gets past the 500 guard. Speaking cat stops and closes dog's clip, deletes its
    // copy and clears the player's name before the word is spoken.
    Ticks.Advance(600);
    Word->Next();
    Word->SpeakCurrent();
    EXPECT_EQ(Sound->Calls, QStringList({ "Open", "Play", "Stop", "Close" }));
    EXPECT_FALSE(QFileInfo::exists(TempClip("wav")));
    EXPECT_EQ(Sound->FileName(), "");
    EXPECT_EQ(Speech->Spoken, QStringList({ "cat" }));
}

TEST_F(MWordTest, PicturesAndClipsGoneOrComeOutsideTheProgramShowAsTheDiskHasThem)
{
    Add({ "dog", true, Home.Path() + "bark.wav" });
    const qint32 Dog = Data().CurrentRowID();
    Add({ "cat" });
    const qint32 Cat = Data().CurrentRowID();
    Data().LocateWord("dog");
    ASSERT_TRUE(Word->HasPicture());
    ASSERT_TRUE(Word->HasClip());

    // The dog's files go; the cat gets a picture the list never stored.
    ASSERT_TRUE(QFile::rename(Data().PhotoFileNameOf(Dog), Data().PhotoFileNameOf(Cat)));
    ASSERT_TRUE(QFile::remove(Data().AudioFileNameOf(Dog)));

    // The child sees no picture and hears the word spoken, with no error anywhere.
    EXPECT_FALSE(Word->HasPicture());
    EXPECT_TRUE(Word->DisplayPicture().isNull());
    // dog's clip file is gone, so SpeakCurrent speaks the word and makes no sound device calls.
    Word->SpeakCurrent();
    EXPECT_EQ(Speech->Spoken, QStringList({ "dog" }));
    EXPECT_EQ(Sound->Calls, QStringList());
    Ticks.Advance(600);
    Word->Next();
    EXPECT_TRUE(Word->HasPicture());
    EXPECT_EQ(Word->DisplayPicture().size(), SmallPicture().size());

    // A media filter chosen again reads the folder afresh.
    View.SetPhotoFilter(1);
    EXPECT_EQ(View.ShownWords(), QStringList({ "cat" }));
    QFile::remove(Data().PhotoFileNameOf(Cat));
    View.RefreshFilter();
    EXPECT_EQ(View.ShownWords(), QStringList());
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(MWordTest, AClipWithoutItsTrailerPlaysNothingAndIsNotSpoken)
{
    Add({ "dog" });
    WriteBytes(Data().AudioFileName(), WaveBytes);
    Data().NoteMediaFile(Data().CurrentRowID(), false);
    ASSERT_TRUE(Word->HasClip());
    // The trailer-less clip counts as present, but neither playing nor speaking makes it heard,
    // and the word isn't spoken in its place.
    Word->SpeakCurrent();
    Word->PlayClip();
    EXPECT_EQ(Sound->Calls, QStringList());
    EXPECT_EQ(Speech->Spoken, QStringList());
    EXPECT_EQ(Sound->FileName(), "");
}

TEST_F(MWordTest, PlayClipStopsTheFormerClipAndNeverSpeaks)
{
    Add({ "dog", false, Home.Path() + "bark.wav" });
    Add({ "cow", false, Home.Path() + "moo.mp3" });
    Add({ "cat" });
    // Kept to show that playing clips never touches the speech guard's tick.
    const std::uint32_t Tick = Word->LastSpeakTick();

    Word->PlayClip(); // cat has no clip
    EXPECT_EQ(Sound->Calls, QStringList());
    EXPECT_EQ(Speech->Spoken, QStringList());

    Data().LocateWord("dog");
    Word->PlayClip();
    EXPECT_TRUE(QFileInfo::exists(TempClip("wav")));
    Data().LocateWord("cow");
    Word->PlayClip();
    // Playing cow's clip first stops and closes dog's and deletes its copy, then opens and plays
    // the mp3 copy.
    EXPECT_EQ(Sound->Calls, QStringList({ "Open", "Play", "Stop", "Close", "Open", "Play" }));
    EXPECT_FALSE(QFileInfo::exists(TempClip("wav"))) << "the first clip's file goes first";
    EXPECT_EQ(ReadBytes(TempClip("mp3")), Mp3Bytes);
    EXPECT_EQ(Word->LastSpeakTick(), Tick);

    // A failing play is swallowed, and it still doesn't fall back to speech.
    Sound->FailAt = FakeSound::Step::Play;
    EXPECT_NO_THROW(Word->PlayClip());
    Sound->FailAt.reset();
    EXPECT_EQ(Speech->Spoken, QStringList());
}

TEST_F(MWordTest, StopClipDeletesTheFileUnlessAStepFails)
{
    Add({ "dog", false, Home.Path() + "bark.wav" });
    struct Case
    {
        const char* Name;
        std::optional<FakeSound::Step> FailAt;
        bool FileGoes;
    };
    // If stop or close throws, StopClip keeps the temporary copy, but the player's name is cleared
    // in every case.
    const Case Cases[] = {
        { "all steps work", std::nullopt, true },
        { "stop fails", FakeSound::Step::Stop, false },
        { "close fails", FakeSound::Step::Close, false },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Word->PlayClip();
        ASSERT_TRUE(QFileInfo::exists(TempClip("wav")));
        Sound->FailAt = C.FailAt;
        EXPECT_NO_THROW(Word->StopClip());
        Sound->FailAt.reset();
        EXPECT_EQ(Sound->FileName(), "");
        EXPECT_EQ(QFileInfo::exists(TempClip("wav")), !C.FileGoes);
        // The direct Close makes the next PlayClip start from a closed device, even where a failed
        // step left it open.
        Sound->Close();
    }
    Sound->Calls.clear();
    // With no clip playing, StopClip makes no device calls.
    Word->StopClip();
    EXPECT_EQ(Sound->Calls, QStringList()) << "an idle player is left alone";
}

TEST_F(MWordTest, RecordingStopsTheClipWritesTheHeaderAndKeepsTheRecordingAsTheClip)
{
    Add({ "cow", false, Home.Path() + "bark.wav" });
    const qint32 Id = Add({ "dog" });
    // Audio filter 2 shows only entries without a clip. Filter 0 restores all rows before the clip
    // is played.
    View.SetAudioFilter(2);
    EXPECT_EQ(View.ShownWords(), QStringList({ "dog" }));
    View.SetAudioFilter(0);
    Data().LocateWord("cow");
    // cow's clip is playing, so StartRecording first stops and closes it and deletes its copy
    // before opening the recording.
    Word->PlayClip();
    Data().LocateWord("dog");
    Sound->Calls.clear();

    ASSERT_TRUE(Word->StartRecording());
    EXPECT_FALSE(QFileInfo::exists(TempClip("wav")));
    EXPECT_EQ(Sound->Calls, QStringList({ "Stop", "Close", "Open", "StartRecording" }));
    const QString Recording = TMWord::TempWaveFileName();
    EXPECT_EQ(Recording, Home.Path() + "Temp.wav");
    EXPECT_EQ(Sound->FileName(), Recording);
    QByteArray Header = ReadBytes(Recording);
    // At this point the recording holds only its header. In the standard wave layout, byte 22 is
    // the channel count and byte 34 the bits per sample.
    ASSERT_EQ(Header.size(), WaveHeaderSize);
    EXPECT_TRUE(Header.startsWith("RIFF"));
    EXPECT_EQ(Header.at(22), 2) << "stereo";
    EXPECT_EQ(Header.at(34), 16) << "16 bits";

    // The recorder appends its samples; the fake leaves that to the test.
    const QByteArray Recorded = Header + QByteArray(400, '\x55');
    WriteBytes(Recording, Recorded);
    Sound->Calls.clear();
    Word->StopRecording();
    EXPECT_EQ(Sound->Calls, QStringList({ "Stop", "Save " + Recording, "Close" }));
    // The stored clip is the recording with a ten-byte trailer: "EXT=.wav" and two zero bytes.
    EXPECT_EQ(ReadBytes(Data().AudioFileNameOf(Id)), Recorded + QByteArray("EXT=.wav\0\0", 10));
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Type, Kind::Information);
    // An information box with exactly this text and caption.
    EXPECT_EQ(Boxes.Boxes[0].Text, QString::fromUtf8("声音录制完毕!"));
    EXPECT_EQ(Boxes.Boxes[0].Caption, QString::fromUtf8("信息"));
    EXPECT_EQ(Sound->FileName(), Recording) << "the player keeps the recording's name";

    // The next stop finds the player closed: the name goes, the recording file stays.
    Word->StopClip();
    EXPECT_EQ(Sound->FileName(), "");
    EXPECT_TRUE(QFileInfo::exists(Recording));

    View.SetAudioFilter(1);
    EXPECT_EQ(View.ShownWords(), QStringList({ "cow", "dog" })) << "the filters know of the new clip";
}

TEST_F(MWordTest, RecordingFailuresShowTheirMessages)
{
    const qint32 Id = Add({ "dog" });
    const QString Recording = TMWord::TempWaveFileName();
    for (const FakeSound::Step Step : { FakeSound::Step::Open, FakeSound::Step::StartRecording }) {
        Boxes.Boxes.clear();
        // Removing the file before each try shows that StartRecording writes the header again even
        // when opening or starting then fails.
        QFile::remove(Recording);
        Sound->FailAt = Step;
        EXPECT_FALSE(Word->StartRecording());
        Sound->FailAt.reset();
        EXPECT_EQ(ReadBytes(Recording).size(), WaveHeaderSize) << "the header is there all the same";
        ASSERT_EQ(Boxes.Boxes.size(), 1);
        EXPECT_EQ(Boxes.Boxes[0].Type, Kind::Error);
        EXPECT_EQ(Boxes.Boxes[0].Text, QString::fromUtf8("媒体设备初始化失败"));
        EXPECT_EQ(Boxes.Boxes[0].Caption, QString::fromUtf8("错误"));
        // StopClip returns the player to idle, so each try starts the same way.
        Word->StopClip();
    }

    for (const FakeSound::Step Step : { FakeSound::Step::Stop, FakeSound::Step::Save, FakeSound::Step::Close }) {
        ASSERT_TRUE(Word->StartRecording());
        Boxes.Boxes.clear();
        Sound->FailAt = Step;
        // A failing stop, save or close stores nothing for the entry and shows the same saving
        // error.
        Word->StopRecording();
        Sound->FailAt.reset();
        EXPECT_FALSE(Data().HasAudioOf(Id));
        ASSERT_EQ(Boxes.Boxes.size(), 1);
        EXPECT_EQ(Boxes.Boxes[0].Type, Kind::Error);
        EXPECT_EQ(Boxes.Boxes[0].Text, QString::fromUtf8("保存声音文件出错!"));
        EXPECT_EQ(Boxes.Boxes[0].Caption, QString::fromUtf8("错误"));
        Word->StopClip();
    }

    // A recording while no entry is shown is kept nowhere.
    ASSERT_TRUE(Word->StartRecording());
    // The filter hides dog after recording has started, so at the stop there is no entry to give
    // the clip, and the saving error shows.
    View.SetWordFilter("zzz");
    Boxes.Boxes.clear();
    Word->StopRecording();
    EXPECT_FALSE(Data().HasAudioOf(Id));
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Text, QString::fromUtf8("保存声音文件出错!"));
}

TEST_F(MWordTest, OpenWordListGoesToTheFirstWord)
{
    const QString Sea = QString::fromUtf8("海海");
    struct Case
    {
        const char* Name;
        QStringList Words;
        QString FirstWord; // null: no setting
        QString Current;
    };
    // Expected current words: the entry the setting names, if it exists. Otherwise Sea for lists
    // that hold it, and cat for the others.
    const Case Cases[] = {
        { "setting names an entry", { "cat", "dog", Sea }, "dog", "dog" },
        { "no setting", { "cat", "dog", Sea }, QString(), Sea },
        { "empty setting", { "cat", Sea }, "", Sea },
        { "setting names no entry", { "cat", "dog" }, "cow", "cat" },
        { "neither", { "cat", "dog" }, QString(), "cat" },
    };
    int N = 0;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Archive = MakeArchive(QString("list%1.tlo").arg(++N), C.Words, C.FirstWord);
        // Opening another list in between makes each archive load into a list that isn't already
        // open.
        ASSERT_TRUE(Word->OpenWordList(Home.Path() + "elsewhere.tlo"));
        ASSERT_TRUE(Word->OpenWordList(Archive));
        EXPECT_EQ(Data().FileName(), Archive);
        EXPECT_EQ(View.rowCount(), C.Words.size());
        EXPECT_EQ(Word->GetWordText(), C.Current);
    }

    // The first word hidden by a filter: the first shown row.
    View.SetWordFilter("o");
    ASSERT_TRUE(Word->OpenWordList(Home.Path() + "list1.tlo"));
    EXPECT_EQ(Word->GetWordText(), "dog");
    View.SetWordFilter("a");
    EXPECT_EQ(Word->GetWordText(), "cat");
}

TEST_F(MWordTest, OpenWordListNamesBlanksMissingFilesCancelsAndErrors)
{
    Word->OpenWordList(Home.Path() + "first.tlo");
    Add({ "cat" });
    // Blank names return false and leave the open list and its rows as they were.
    for (const char* Blank : { "", "   ", "\t" })
        EXPECT_FALSE(Word->OpenWordList(Blank));
    EXPECT_EQ(Data().FileName(), Home.Path() + "first.tlo");
    EXPECT_EQ(View.rowCount(), 1);

    // Cancelling the question about unsaved changes still counts as done.
    Boxes.Answers.push_back(MessageBoxes::Answer::Cancel);
    EXPECT_TRUE(Word->OpenWordList(Home.Path() + "second.tlo"));
    EXPECT_EQ(Data().FileName(), Home.Path() + "first.tlo");
    EXPECT_EQ(Word->GetWordText(), "cat");

    // Answering No drops the changes. A name with no file behind it opens as an empty list under
    // that name, with the view still attached.
    Boxes.Answers.push_back(MessageBoxes::Answer::No);
    EXPECT_TRUE(Word->OpenWordList(Home.Path() + "missing.tlo"));
    EXPECT_EQ(Data().FileName(), Home.Path() + "missing.tlo");
    EXPECT_TRUE(View.IsAttached());
    EXPECT_EQ(View.rowCount(), 0);

    // A broken archive raises to the caller, and the view shows the list again afterwards.
    WriteBytes(Home.Path() + "broken.tlo", "this is no archive");
    // The broken archive throws. Afterwards the view is attached again, and adding an entry shows
    // it as current.
    EXPECT_THROW(Word->OpenWordList(Home.Path() + "broken.tlo"), Error);
    EXPECT_TRUE(View.IsAttached());
    Add({ "dog" });
    EXPECT_EQ(View.rowCount(), 1);
    EXPECT_EQ(Word->GetWordText(), "dog");
}

TEST_F(MWordTest, OpeningWithTheMediaFiltersOnShowsTheRightEntries)
{
    Word->OpenWordList(Home.Path() + "first.tlo");
    Add({ "plain" });
    Add({ "picture", true });
    Add({ "clip", false, Home.Path() + "bark.wav" });
    const QString Archive = Home.Path() + "media.tlo";
    ASSERT_TRUE(Data().SaveToFile(Archive));
    // An empty list is opened in between, so the archive is read again with the picture filter
    // already on.
    ASSERT_TRUE(Word->OpenWordList(Home.Path() + "empty.tlo"));

    View.SetPhotoFilter(1);
    ASSERT_TRUE(Word->OpenWordList(Archive));
    EXPECT_EQ(View.ShownWords(), QStringList({ "picture" }));
    View.SetPhotoFilter(2);
    View.SetAudioFilter(2);
    EXPECT_EQ(View.ShownWords(), QStringList({ "plain" }));
}

TEST_F(MWordTest, Voices)
{
    // The leftover name is gone afterwards, so GetVoiceNames replaces the list rather than adding
    // to it.
    QStringList Names { "left over" };
    Word->GetVoiceNames(Names);
    EXPECT_EQ(
        Names, QStringList({ "Chinese (Mandarin, latin as Pinyin)", "English (America)", "English (Great Britain)" }));
    EXPECT_EQ(Word->CurrentVoiceIndex(), -1) << "the voice follows the text";

    Word->SelectVoice(2);
    EXPECT_EQ(Speech->Voice, "English (Great Britain)");
    EXPECT_EQ(Word->CurrentVoiceIndex(), 2);
    // Index -1 changes nothing. Index 3 is past the three names and throws, and the voice stays.
    Word->SelectVoice(-1);
    EXPECT_EQ(Word->CurrentVoiceIndex(), 2);
    EXPECT_THROW(Word->SelectVoice(3), Error);
    EXPECT_EQ(Word->CurrentVoiceIndex(), 2);

    // A voice missing from the list gives index -1.
    Speech->Voice = "Klingon";
    EXPECT_EQ(Word->CurrentVoiceIndex(), -1);

    // When the engine can't list voices, the names come back empty and the index is -1.
    Speech->FailVoices = true;
    Word->GetVoiceNames(Names);
    EXPECT_EQ(Names, QStringList());
    EXPECT_EQ(Word->CurrentVoiceIndex(), -1);
}

TEST_F(MWordTest, ExportingTheWholeListWritesItsArchiveAndKeepsItUnsaved)
{
    ASSERT_TRUE(Word->OpenWordList(Home.Path() + "mine.tlo"));
    Add({ "cat", true });
    Add({ "dog", false, Home.Path() + "bark.wav" });
    TIniFileForEXE::WriteString("FirstWord", "dog");
    ASSERT_TRUE(Data().Modified());

    // The upper-case extension is still written as an archive, and no "copy.~lo" appears beside
    // it.
    const QString Export = Home.Path() + "copy.TLO";
    Word->ExportToFile(Export);
    EXPECT_EQ(Data().FileName(), Home.Path() + "mine.tlo");
    // Exporting neither renames the open list nor marks it saved.
    EXPECT_TRUE(Data().Modified()) << "mine.tlo itself still lacks the entries";
    EXPECT_FALSE(QFileInfo::exists(Home.Path() + "copy.~lo"));

    TWordData Copy(CreateWorkDir());
    Copy.OpenFile(Export);
    EXPECT_EQ(Copy.DataSet().RecordCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(Copy.DataDir() + "Tumbalo.ini")) << "the settings travel with it";
    // The copy has pictures and clips under the same RowIDs as the list it came from.
    EXPECT_EQ(RowIDsWithFile(Copy, true), RowIDsWithFile(Data(), true));
    EXPECT_EQ(RowIDsWithFile(Copy, false), RowIDsWithFile(Data(), false));
}

TEST_F(MWordTest, ExportingShownRowsWritesThemInTheViewsOrder)
{
    Add({ "cat", true });
    Add({ " dog ", false, Home.Path() + "bark.wav" });
    Add({ "Apple" });
    Add({ "bee" });
    Data().LocateWord("bee");
    // bee is current and the rows are sorted by word in descending order, so the export can show
    // both that the focus stays and that rows follow the view's order.
    View.sort(WordColumn(), Qt::DescendingOrder);

    // Photo filter 2 hides cat, which has a picture, so only the other three are written.
    View.SetPhotoFilter(2);
    const QString Rows = Home.Path() + "shown.tlo";
    Word->ExportToFile(Rows);
    EXPECT_EQ(Word->GetWordText(), "bee") << "the focus stays";
    TWordData Copy(CreateWorkDir());
    Copy.OpenFile(Rows);
    QStringList Words;
    for (TDataTable& Table = Copy.DataSet(); !Table.Eof(); Table.Next())
        Words << CurrentWordAsStored(Copy);
    EXPECT_EQ(Words, QStringList({ "bee", "Apple", "dog" }));
    // The rows are numbered afresh in the copy, and the clip comes along under dog's new RowID.
    EXPECT_EQ(RowIDsWithFile(Copy, false), QSet<qint32>({ 4 })) << "new RowIDs, the clip along";
    // Unlike exporting the whole list, shown rows go out without the settings file.
    EXPECT_FALSE(QFileInfo::exists(Copy.DataDir() + "Tumbalo.ini"));

    View.SetPhotoFilter(0);
    View.sort(WordColumn(), Qt::AscendingOrder);
    const QString Text = Home.Path() + "words.txt";
    // A text file gets one line per shown row in the view's order. The word is written as stored,
    // spaces included, and each line ends in CR LF.
    Word->ExportToFile(Text);
    EXPECT_EQ(ReadBytes(Text), QByteArray(" dog \r\nApple\r\nbee\r\ncat\r\n"));

    // With no rows shown, the text file is written empty.
    View.SetWordFilter("zzz");
    Word->ExportToFile(Text);
    EXPECT_EQ(ReadBytes(Text), QByteArray());

    const QStringList Before = QDir(Home.Path()).entryList(QDir::Files);
    // A blank name writes no file at all.
    Word->ExportToFile(" ");
    EXPECT_EQ(QDir(Home.Path()).entryList(QDir::Files), Before);
}

TEST_F(MWordTest, AppendFromATextFileShowsTheNewEntries)
{
    Add({ "cat" });
    WriteBytes(Home.Path() + "more.txt", "dog\r\n\r\nbee\r\n");
    // The empty middle line still counts, so three entries are added and one of them has an empty
    // word.
    EXPECT_EQ(Word->AppendFrom(Home.Path() + "more.txt"), 3);
    EXPECT_EQ(View.ShownWords(), QStringList({ "cat", "dog", "", "bee" }));
    // A blank name appends nothing and returns 0.
    EXPECT_EQ(Word->AppendFrom(" "), 0);
}

} // namespace
