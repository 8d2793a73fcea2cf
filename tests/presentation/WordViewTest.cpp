// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordView.h"
#include "ModelTesterMessages.h"

#include "TableModel.h"
#include "TestHome.h"
#include "WordFixtures.h"
#include "WordList.h"
#include "WorkFolders.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace wordfixtures;

namespace {

TEST(WordViewLike, PercentTakesAnyRunUnderscoreOneCharacterLetterCaseIgnored)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        { "Cat", "%ca%", true }, { "scAB", "%ab%", true }, { "cd", "%ab%", false }, { "", "%%", true },
        { "", "%x%", false }, { "abc", "abc", true }, { "abcd", "abc", false }, { "ABC", "a_c", true },
        { "ac", "a_c", false }, { "abc", "%c", true }, { "abc", "%b", false },
        { "abcbcd", "%b_d", true }, // the first b leads nowhere
        { "abcbd", "%b_d", false }, { "aXbXc", "a%b%c", true }, { "aXbX", "a%b%c", false },
        { "海豹海", "%海豹%", true }, { "海海", "%豹%", false },
        { "\xf0\xa0\x80\x80x", "_x", true }, // one character outside the basic plane
        { "Straße", "%STRASSE%", false }, // case folding goes character by character
    };
    // Each case is checked through QString::fromUtf8, so the CJK and supplementary-plane cases
    // reach matchesLike as characters; for "%b_d" against "abcbcd" the b at index 1 is followed by
    // "cb", not "?d", so only the b at index 3 ("bcd") can end the match.
    for (const Case& c : cases) {
        // The streamed text names the failing text and pattern; a supplementary-plane character
        // takes two UTF-16 units in a QString, yet "_" must take it as one.
        EXPECT_EQ(WordView::matchesLike(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches)
            << c.text << " like " << c.pattern;
    }
}

// A program folder of its own, a collection on a fresh working folder and the view over it,
// checked by a model tester all along.
class WordViewTest : public ::testing::Test
{
protected:
    // Order matters: the complaint list is emptied and the handler installed before the tester
    // exists, and the view is given its list before the tester is built, so the tester watches
    // every change from the first row on.
    void SetUp() override
    {
        // The list is cleared here so that complaints left by an earlier test are not charged to
        // this one.
        testerComplaints().clear();
        // The previous handler is kept so TearDown can put it back.
        m_oldHandler = qInstallMessageHandler(collectTesterMessages);
        m_data = std::make_unique<WordList>(createWorkDir());
        m_view = std::make_unique<WordView>();
        m_view->setWordList(m_data.get());
        // Warning mode makes the tester log its complaints instead of stopping the run; the
        // installed handler collects them for the check in TearDown.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_view.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // A RIFF/WAVE header followed by 200 filler bytes, written anew for each test, gives the
        // tests a sound file to attach to entries.
        WriteBytes(m_clip, QByteArray("RIFF....WAVEfmt ") + QByteArray(200, '\x22'));
    }

    // Teardown runs in reverse: the tester goes first so it does not judge the teardown, and the
    // view lets go of the list before either is destroyed, so it never holds a pointer to a freed
    // list.
    void TearDown() override
    {
        m_tester.reset();
        m_view->setWordList(nullptr);
        m_view.reset();
        m_data.reset();
        // The old handler is restored before the check, so its failure output is not swallowed by
        // the collecting handler.
        qInstallMessageHandler(m_oldHandler);
        // Any complaint the tester logged at any point of the test, teardown included, fails the
        // test here.
        EXPECT_EQ(testerComplaints(), QStringList());
    }

    // Returns the row id addEntry gives back for the new entry.
    qint32 add(const Entry& entry) { return addEntry(*m_data, entry); }
    void addWords(const QStringList& words)
    {
        for (const QString& word : words)
            add({ word });
    }

    // The words in the view's row order, which the tests compare against expected lists.
    QStringList shown() const { return m_view->shownWords(); }
    // Column of the Word field in the view's table model, used for sorting and for the indices
    // handed to setData.
    int wordColumn() const { return m_view->tableModel()->fieldColumn("Word"); }

    // The view's picture and sound filters each show exactly the entries whose file is there
    // (index 1) or is not (index 2).
    void expectFiltersAgreeWithFiles()
    {
        const QSet<qint32> all = allRowIds(*m_data);
        // For each of picture and sound, that filter is set to 1 and then 2 while the other stays
        // at 0, so each pass tests one filter alone.
        for (const bool photo : { true, false }) {
            const QSet<qint32> with = rowIdsWithFile(*m_data, photo);
            for (const int index : { 1, 2 }) {
                m_view->setPhotoFilter(photo ? index : 0);
                m_view->setAudioFilter(photo ? 0 : index);
                const QList<qint32> rows = m_view->shownRowIds();
                const QSet<qint32> shownIds(rows.begin(), rows.end());
                // Filter 1 must show exactly the ids with that file, filter 2 exactly the rest of
                // all ids.
                EXPECT_EQ(shownIds, index == 1 ? with : all - with)
                    << (photo ? "picture" : "sound") << " filter " << index;
            }
        }
        // Both filters are reset so later steps of the calling test start from an unfiltered view.
        m_view->setPhotoFilter(0);
        m_view->setAudioFilter(0);
    }

    TestHome m_home;
    QString m_clip = m_home.path() + "clip.wav";
    std::unique_ptr<WordList> m_data;
    std::unique_ptr<WordView> m_view;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private:
    QtMessageHandler m_oldHandler = nullptr;
};

TEST_F(WordViewTest, WordCriterionIgnoresLetterCaseAndAnEmptyBoxShowsEveryEntry)
{
    addWords({ "ab", "xAb", "AB", "cd" });
    // The entry has a null word; it must still count among the five rows below.
    add({ QVariant() }); // an entry without a word
    EXPECT_EQ(m_view->rowCount(), 5);
    EXPECT_FALSE(m_view->hasWordCriterion());

    m_view->setWordFilter("ab");
    EXPECT_EQ(shown(), QStringList({ "ab", "xAb", "AB" }));
    // The typed text is wrapped in % on both sides, so "ab" matches anywhere in the word.
    EXPECT_EQ(m_view->wordCriterionValue(), "%ab%");
    EXPECT_EQ(m_view->wordCriterionText(), "ab");

    // An empty box still sets a criterion; its value "%%" matches every entry, the wordless one
    // included, so the count stays five.
    m_view->setWordFilter("");
    EXPECT_TRUE(m_view->hasWordCriterion());
    EXPECT_EQ(m_view->wordCriterionValue(), "%%");
    EXPECT_EQ(m_view->rowCount(), 5);

    // A criterion restored from a stored filter applies whatever the box shows.
    m_view->setWordCriterion("c_", "c?");
    EXPECT_EQ(shown(), QStringList({ "cd" }));
    // Unlike setWordFilter(""), clearing removes the criterion altogether.
    m_view->clearWordCriterion();
    EXPECT_EQ(m_view->rowCount(), 5);
}

TEST_F(WordViewTest, PictureAndSoundFiltersCombine)
{
    add({ "none" });
    add({ "picture", true });
    add({ "clip", false, m_clip });
    add({ "both", true, m_clip });
    // Filter value 0 shows all, 1 those with the file, 2 those without; the two filters must both
    // hold, so picture 1 with sound 2 leaves only "picture".
    struct Case
    {
        int photo;
        int audio;
        QStringList rows;
    };
    const Case cases[] = {
        { 0, 0, { "none", "picture", "clip", "both" } }, { 1, 0, { "picture", "both" } }, { 2, 0, { "none", "clip" } },
        { 0, 1, { "clip", "both" } }, { 0, 2, { "none", "picture" } }, { 1, 1, { "both" } }, { 1, 2, { "picture" } },
        { 2, 1, { "clip" } }, { 2, 2, { "none" } },
        { -1, 3, { "none", "picture", "clip", "both" } }, // no choice counts as "all"
    };
    for (const Case& c : cases) {
        m_view->setPhotoFilter(c.photo);
        m_view->setAudioFilter(c.audio);
        EXPECT_EQ(shown(), c.rows) << "picture " << c.photo << ", sound " << c.audio;
    }
    // The word criterion joins the media filters: a picture is required and "BO" matches "both"
    // regardless of letter case.
    m_view->setPhotoFilter(1);
    m_view->setAudioFilter(0);
    m_view->setWordFilter("BO");
    EXPECT_EQ(shown(), QStringList({ "both" }));
}

TEST_F(WordViewTest, NeedsPracticeShowsTheUnmarkedAndThoseLastFailed)
{
    // Each mark below acts on the current entry, which is the one just added.
    add({ "never" });
    add({ "failed" });
    m_data->markWordFailed();
    add({ "read" });
    m_data->markWordRead();
    add({ "failed, then read" });
    m_data->markPicFailed();
    m_data->markPicRead();
    add({ "read, then failed" });
    m_data->markWordRead();
    m_data->markPicFailed();

    // Shown are entries never marked and those whose latest mark, word or picture, is a failure;
    // "failed, then read" drops out because its last mark is a read.
    m_view->setPracticeFilter(true);
    EXPECT_EQ(shown(), QStringList({ "never", "failed", "read, then failed" }));
    m_view->setWordFilter("FAIL");
    EXPECT_EQ(shown(), QStringList({ "failed", "read, then failed" }));

    // A mark given in play leaves the rows as they are until the filter is refreshed.
    ASSERT_TRUE(m_data->dataSet().locate("Word", "failed"));
    m_data->markWordRead();
    // Marking does not re-evaluate the practice filter; the row stays until refreshFilter is
    // called.
    EXPECT_EQ(shown(), QStringList({ "failed", "read, then failed" }));
    m_view->refreshFilter();
    EXPECT_EQ(shown(), QStringList({ "read, then failed" }));

    // With practice off the "FAIL" criterion still applies, matching the three words that contain
    // "failed" in any case.
    m_view->setPracticeFilter(false);
    EXPECT_EQ(shown(), QStringList({ "failed", "failed, then read", "read, then failed" }));
}

TEST_F(WordViewTest, AFilterHidingEveryRowFocusesNothingAndKeepsTheCursor)
{
    addWords({ "ab", "cd", "ef" });
    // The table cursor rests on "cd", table row 1.
    m_data->locateWord("cd");
    m_view->setWordFilter("zzz");
    EXPECT_EQ(m_view->rowCount(), 0);
    // With no rows there is nothing to focus, and focusing row 0 is refused.
    EXPECT_EQ(m_view->focusedRow(), -1);
    EXPECT_FALSE(m_view->setFocusedRow(0));
    // Any deferred focus move gets its turn here, and the cursor must still be on "cd".
    QCoreApplication::processEvents();
    EXPECT_EQ(currentWordAsStored(*m_data), "cd");

    m_view->setWordFilter("");
    // With all rows back, "cd" is again row 1 and regains the focus.
    EXPECT_EQ(m_view->focusedRow(), 1);
    EXPECT_EQ(currentWordAsStored(*m_data), "cd");
}

TEST_F(WordViewTest, FocusFollowsTheTableCursorAndTheCursorFollowsTheFocus)
{
    addWords({ "a", "b", "c", "d" });
    // Sorted descending, the view shows d c b a while the table holds a b c d, so view rows and
    // table rows differ.
    m_view->sort(wordColumn(), Qt::DescendingOrder); // d c b a: rows differ from the table's
    QSignalSpy focus(m_view.get(), &WordView::focusedRowChanged);
    // -99 stands for no announcement yet, since no real row has that number; otherwise it is the
    // row carried by the latest focusedRowChanged.
    auto lastAnnounced = [&] { return focus.isEmpty() ? -99 : focus.last().at(0).toInt(); };

    m_data->locateWord("b");
    // "b" is view row 2 in d c b a.
    EXPECT_EQ(m_view->focusedRow(), 2);
    EXPECT_EQ(lastAnnounced(), 2);

    // Inserted before b in the table's order; sorted between c and b in the view.
    DataTable& table = m_data->dataSet();
    table.insert();
    table.fieldByName("Word").setAsString("bb");
    table.post();
    EXPECT_EQ(shown(), QStringList({ "d", "c", "bb", "b", "a" }));
    // The new entry "bb" is current and sits at view row 2, with "b" pushed to row 3.
    EXPECT_EQ(m_view->focusedRow(), 2);
    EXPECT_EQ(lastAnnounced(), 2);

    table.deleteRecord(); // b, after bb in the table's order, becomes current
    EXPECT_EQ(currentWordAsStored(*m_data), "b");
    EXPECT_EQ(m_view->focusedRow(), 2);

    // A reload puts the first record of the table's order, a, on the cursor.
    const QByteArray packet = table.saveToXml();
    m_data->locateWord("c");
    // "c" is view row 1 in d c b a.
    EXPECT_EQ(lastAnnounced(), 1);
    table.loadFromXml(packet);
    // "a" is view row 3 in d c b a.
    EXPECT_EQ(m_view->focusedRow(), 3);
    EXPECT_EQ(lastAnnounced(), 3);

    // Every view row, once focused, puts the table cursor on the word shown there and is
    // announced.
    for (int row = 0; row < m_view->rowCount(); ++row) {
        ASSERT_TRUE(m_view->setFocusedRow(row));
        EXPECT_EQ(currentWordAsStored(*m_data), m_view->wordAt(row));
        EXPECT_EQ(m_view->focusedRow(), row);
        EXPECT_EQ(lastAnnounced(), row);
    }
    // One past the last row and -1 are both refused.
    EXPECT_FALSE(m_view->setFocusedRow(m_view->rowCount()));
    EXPECT_FALSE(m_view->setFocusedRow(-1));
}

TEST_F(WordViewTest, AHiddenCurrentEntryGivesTheFocusToTheFirstShownRow)
{
    addWords({ "cat", "dog", "cab", "cow" });
    m_data->locateWord("dog");
    // "dog" is hidden by "ca"; the focus goes to the first shown row, "cat", which comes before
    // "cab" in the table's order.
    m_view->setWordFilter("ca");
    EXPECT_EQ(currentWordAsStored(*m_data), "cat") << "a filter moves the focus at once";
    EXPECT_EQ(m_view->focusedRow(), 0);

    // The grid edits the focused entry so that the filter drops it: the table is announcing
    // the change then, so the focus moves on the next turn of the event loop.
    ASSERT_TRUE(m_view->setData(m_view->index(0, wordColumn()), "bird"));
    // "bird" no longer contains "ca", so only "cab" is left.
    EXPECT_EQ(shown(), QStringList({ "cab" }));
    QCoreApplication::processEvents();
    EXPECT_EQ(currentWordAsStored(*m_data), "cab");
    EXPECT_EQ(m_view->focusedRow(), 0);

    // Asked before the event loop turned, the view moves the focus itself.
    ASSERT_TRUE(m_view->setData(m_view->index(0, wordColumn()), "owl"));
    EXPECT_EQ(m_view->rowCount(), 0);
    m_view->setWordFilter("o");
    // The table now holds bird, dog, owl, cow, of which "o" keeps three.
    EXPECT_EQ(shown(), QStringList({ "dog", "owl", "cow" }));
    EXPECT_EQ(m_view->focusedRow(), 1) << "owl stayed current and is shown again";
    // "bird" is hidden by "o", so the view moves the focus to its first row, "dog", and the table
    // cursor follows.
    m_data->locateWord("bird");
    EXPECT_EQ(m_view->focusedRow(), 0);
    EXPECT_EQ(currentWordAsStored(*m_data), "dog");
}

TEST_F(WordViewTest, SortsByAnyColumnBothWaysKeepingTheFocusedEntry)
{
    // The fourth and fifth values fill BackColor and Category, as the sort cases below show.
    add({ "b", false, {}, 5, "x" });
    add({ "A", false, {}, 300 });
    add({ "c", false, {}, {}, "X" });
    add({ "a", false, {}, 20, "y" });
    m_data->locateWord("c");
    struct Case
    {
        const char* field;
        Qt::SortOrder order;
        QStringList rows;
    };
    const Case cases[] = {
        { "Word", Qt::AscendingOrder, { "A", "a", "b", "c" } }, { "Word", Qt::DescendingOrder, { "c", "b", "a", "A" } },
        { "Category", Qt::AscendingOrder, { "A", "c", "b", "a" } }, // empty first, X before x
        { "BackColor", Qt::AscendingOrder, { "c", "b", "a", "A" } }, // numbers by value
        { "BackColor", Qt::DescendingOrder, { "A", "a", "b", "c" } },
        { "", Qt::AscendingOrder, { "b", "A", "c", "a" } }, // no column: the table's order
    };
    for (const Case& c : cases) {
        // An empty field name gives column -1, which turns sorting off and brings back the order
        // of insertion.
        const int column = *c.field ? m_view->tableModel()->fieldColumn(c.field) : -1;
        m_view->sort(column, c.order);
        EXPECT_EQ(shown(), c.rows) << c.field << " " << c.order;
        // Whatever the order, the focused row still holds "c", which was made current before
        // sorting.
        EXPECT_EQ(m_view->wordAt(m_view->focusedRow()), "c") << c.field << " " << c.order;
    }
}

TEST_F(WordViewTest, ASortedViewStaysSortedThroughEveryChangeOfTheTable)
{
    addWords({ "pear", "Apple", "fig", "banana" });
    m_view->sort(wordColumn(), Qt::AscendingOrder);
    // The table's words in the view's order, sorted afresh.
    auto expected = [this] {
        QStringList words;
        DataTable& table = m_data->dataSet();
        for (int row = 0; row < table.recordCount(); ++row)
            words << table.value(row, wordColumn()).toString();
        std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
            const int folded = a.compare(b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a.compare(b) < 0;
        });
        return words;
    };
    DataTable& table = m_data->dataSet();
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // Each step changes the table by a different route; after each one the view must equal a fresh
    // sort of the table's words.
    const Step steps[] = {
        { "append", [&] { add({ "cherry" }); } },
        { "edit through the view",
            [&] {
                // The row is looked up in view order, since the view is sorted.
                const int row = static_cast<int>(shown().indexOf("fig"));
                ASSERT_TRUE(m_view->setData(m_view->index(row, wordColumn()), "Zucchini"));
            } },
        { "insert",
            [&] {
                // The insert puts "avocado" before the current entry in the table's order.
                m_data->locateWord("pear");
                table.insert();
                table.fieldByName("Word").setAsString("avocado");
                table.post();
            } },
        { "delete",
            [&] {
                m_data->locateWord("banana");
                table.deleteRecord();
            } },
        { "the table's own ordering", [&] { table.setIndexFieldNames("Word"); } },
        { "a posted entry moving in that ordering", [&] { add({ "kiwi" }); } },
        { "the table's order again", [&] { table.setIndexFieldNames(""); } },
        { "reload", [&] { table.loadFromXml(table.saveToXml()); } },
        { "bulk append",
            [&] {
                // The three appends run while the ControlsDisabled guard is alive; the view must
                // still end up sorted.
                ControlsDisabled quiet(table);
                addWords({ "date", "Elder", "apricot" });
            } },
        { "another sort column and back",
            [&] {
                // Sorting by Category and then by Word again must re-sort the rows by word.
                m_view->sort(m_view->tableModel()->fieldColumn("Category"), Qt::AscendingOrder);
                m_view->sort(wordColumn(), Qt::AscendingOrder);
            } },
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(shown(), expected()) << "after: " << s.name;
    }
}

// Typing into the filter of a sorted view keeps the order, also after edits that left the
// ranks of the sort values behind.
TEST_F(WordViewTest, ASortedViewKeepsItsOrderAsTheFilterChanges)
{
    addWords({ "bat", "Abe", "cab", "abe", "bab", "ABE", "dog" });
    struct Step
    {
        const char* filter;
        Qt::SortOrder order;
        std::function<void()> change;
        QStringList rows;
    };
    // Example of the "a" step: "cab" becomes "aaa", and of the words containing "a" the ascending
    // order is aaa, ABE, Abe, abe, bab, bat; in descending order ties reverse too, so "bat" comes
    // before "Bat".
    const Step steps[] = {
        { "", Qt::AscendingOrder, {}, { "ABE", "Abe", "abe", "bab", "bat", "cab", "dog" } },
        { "b", Qt::AscendingOrder, {}, { "ABE", "Abe", "abe", "bab", "bat", "cab" } },
        { "ba", Qt::AscendingOrder, {}, { "bab", "bat" } },
        { "", Qt::DescendingOrder, {}, { "dog", "cab", "bat", "bab", "abe", "Abe", "ABE" } },
        { "a", Qt::AscendingOrder,
            [this] {
                const int row = static_cast<int>(shown().indexOf("cab"));
                ASSERT_TRUE(m_view->setData(m_view->index(row, wordColumn()), "aaa"));
            },
            { "aaa", "ABE", "Abe", "abe", "bab", "bat" } },
        { "", Qt::AscendingOrder, [this] { add({ "Bat" }); },
            { "aaa", "ABE", "Abe", "abe", "bab", "Bat", "bat", "dog" } },
        { "xyz", Qt::AscendingOrder, {}, {} },
        { "", Qt::DescendingOrder,
            [this] {
                m_data->locateWord("abe");
                m_data->dataSet().deleteRecord();
            },
            { "dog", "bat", "Bat", "bab", "Abe", "ABE", "aaa" } },
    };
    for (const Step& s : steps) {
        // The sort is set before the change and the filter after it, so each change hits a view
        // that is already sorted.
        m_view->sort(wordColumn(), s.order);
        if (s.change)
            s.change();
        m_view->setWordFilter(s.filter);
        EXPECT_EQ(shown(), s.rows) << "filter " << s.filter << " order " << s.order;
    }
}

TEST_F(WordViewTest, ADetachedViewShowsNothingUntilAttachedAgain)
{
    addWords({ "a", "b" });
    // Neither entry has a picture, so nothing is shown.
    m_view->setPhotoFilter(1);
    EXPECT_EQ(m_view->rowCount(), 0);
    m_view->detachSource();
    EXPECT_FALSE(m_view->isAttached());
    m_data->locateWord("b");
    m_data->storePhoto(smallPicture());
    add({ "c", true });
    // Changes made while detached do not reach the view: still no rows and no focus.
    EXPECT_EQ(m_view->rowCount(), 0);
    EXPECT_EQ(m_view->focusedRow(), -1);
    m_view->attachSource();
    // Attaching applies the picture filter to the table as it is now, where "b" and "c" both have
    // pictures.
    EXPECT_EQ(shown(), QStringList({ "b", "c" }));
    // "c" was added last and is current, so it takes the focus.
    EXPECT_EQ(m_view->wordAt(m_view->focusedRow()), "c");
}

TEST_F(WordViewTest, MediaPresenceAgreesWithTheFilesThroughTheFilters)
{
    QList<qint32> ids;
    // Pictures go to w0, w2 and w4, sounds to w0 and w3.
    for (int i = 0; i < 6; ++i)
        ids << add({ QString("w%1").arg(i), i % 2 == 0, i % 3 == 0 ? m_clip : QString() });
    expectFiltersAgreeWithFiles();

    // w0 loses both files and w1 gains a sound before the filters are checked again.
    m_data->locateWord("w0");
    m_data->clearPhoto();
    m_data->clearAudio();
    m_data->locateWord("w1");
    m_data->storeAudio(m_clip);
    m_data->locateWord("w4");
    m_data->dataSet().deleteRecord(); // takes its picture with it
    expectFiltersAgreeWithFiles();

    // A reload rebuilds the presence from the unpacked files.
    const QString archive = m_home.path() + "media.tlo";
    ASSERT_TRUE(m_data->saveToFile(archive));
    // Opening another list replaces the data; the filters must agree with whatever files it has.
    m_data->openFile(m_home.path() + "other.tlo");
    expectFiltersAgreeWithFiles();
    m_data->openFile(archive);
    // Six entries minus the deleted w4.
    ASSERT_EQ(m_data->dataSet().recordCount(), 5);
    expectFiltersAgreeWithFiles();

    // Entries appended from an archive bring their files.
    m_data->appendFromFile(archive);
    // Appending the five-entry archive to the five already open gives ten.
    ASSERT_EQ(m_data->dataSet().recordCount(), 10);
    expectFiltersAgreeWithFiles();
}

} // namespace
