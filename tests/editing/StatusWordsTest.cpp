// SPDX-License-Identifier: GPL-3.0-or-later
// The status codes stored in the entries, shown and edited as words of the language shown.

#include "StatusWords.h"
#include "EditorFixture.h"
#include "TestLanguage.h"

#include <QAbstractItemDelegate>
#include <QCompleter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace {

struct WordCase
{
    const char* language;
    const char* code;
    const char* word;
};

const WordCase Words[] = {
    { "en", "AbleToReadWord", "read the word" },
    { "en", "FailToReadWord", "failed the word" },
    { "en", "AbleToReadPic", "read the picture" },
    { "en", "FailToReadPic", "failed the picture" },
    { "zh", "AbleToReadWord", "能读字" },
    { "zh", "FailToReadWord", "读字失败" },
    { "zh", "AbleToReadPic", "能读图" },
    { "zh", "FailToReadPic", "读图失败" },
};

TEST(StatusWordsTest, CodesShowAsWordsAndWordsGoBackAsCodes)
{
    TestLanguage language;
    for (const WordCase& testCase : Words) {
        language.set(testCase.language);
        const QString code = QString::fromLatin1(testCase.code);
        const QString word = QString::fromUtf8(testCase.word);
        EXPECT_EQ(statusWord(code), word) << testCase.code;
        EXPECT_EQ(statusWord(code.toLower()), word) << "letter case of a code";
        EXPECT_EQ(statusCode(word), code) << testCase.word;
        EXPECT_EQ(statusCode(" " + word.toUpper() + " "), code) << "letter case and blanks of a word";
        EXPECT_EQ(statusCode(code), code);
        EXPECT_TRUE(statusWords().contains(word));
    }
    // The Chinese words are taken in any language, as lists typed by hand may hold them.
    language.set("en");
    EXPECT_EQ(statusCode(QString::fromUtf8("读图失败")), "FailToReadPic");
    // Other text is the adult's own and stays as it is, both ways.
    for (const QString& own : { QString(), QStringLiteral("later"), QStringLiteral("AbleToRead") }) {
        EXPECT_EQ(statusWord(own), own);
        EXPECT_EQ(statusCode(own), own);
    }
}

class StatusWordsEditorTest : public EditorFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        m_language.set(GetParam());
        EditorFixture::SetUp();
    }

    // The text the grid paints in a cell.
    QString painted(int row, int column)
    {
        QStyleOptionViewItem option;
        option.initFrom(grid());
        const QModelIndex index = view()->index(row, column);
        auto* delegate = static_cast<QStyledItemDelegate*>(grid()->itemDelegateForIndex(index));
        // initStyleOption is protected; the text the delegate paints is what it gives here. A
        // pointer to the member named through a derived class reaches it without a cast.
        struct Open : QStyledItemDelegate
        {
            static auto init() { return &Open::initStyleOption; }
        };
        (delegate->*Open::init())(&option, index);
        return option.text;
    }

    int statusColumn() { return view()->tableModel()->fieldColumn(QStringLiteral("Status")); }

    TestLanguage m_language;
};

TEST_P(StatusWordsEditorTest, GridAndStatusBoxShowWordsAndStoreCodes)
{
    const bool english = QString::fromLatin1(GetParam()) == "en";
    addWords({ "apple", "pear" });
    table().first();
    data().markPicFailed();
    // The entry side follows the focus.
    grid()->setCurrentIndex(view()->index(1, 0));
    settle();
    grid()->setCurrentIndex(view()->index(0, 0));
    settle();
    const QString failed = english ? QStringLiteral("failed the picture") : QString::fromUtf8("读图失败");
    auto* statusBox = find<QLineEdit>("statusEdit");
    EXPECT_EQ(statusBox->text(), failed);
    EXPECT_EQ(painted(0, statusColumn()), failed);
    EXPECT_EQ(table().fieldByName("Status").asString(), "FailToReadPic") << "stored as the code";
    ASSERT_NE(statusBox->completer(), nullptr);

    // The adult types a word into the box: the entry gets its code.
    const QString read = english ? QStringLiteral("read the word") : QString::fromUtf8("能读字");
    statusBox->setFocus();
    statusBox->selectAll();
    statusBox->insert(read); // as an input method puts Chinese in
    QTest::keyClick(statusBox, Qt::Key_Return);
    find<QLineEdit>("wordEdit")->setFocus();
    settle();
    EXPECT_EQ(table().fieldByName("Status").asString(), "AbleToReadWord");
    EXPECT_EQ(statusBox->text(), read);

    // Other text is stored as typed.
    statusBox->setFocus();
    statusBox->selectAll();
    QTest::keyClicks(statusBox, "tomorrow");
    find<QLineEdit>("wordEdit")->setFocus();
    settle();
    EXPECT_EQ(table().fieldByName("Status").asString(), "tomorrow");

    // A word typed into the grid's cell editor is stored as its code too.
    const QModelIndex cell = view()->index(1, statusColumn());
    grid()->setCurrentIndex(cell);
    grid()->edit(cell);
    auto* cellEditor = grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr);
    cellEditor->setText(failed);
    grid()->commitEdit();
    EXPECT_EQ(data().dataSet().value(1, statusColumn()).toString(), "FailToReadPic");
    EXPECT_EQ(painted(1, statusColumn()), failed);

    // The column shows the longest word whole.
    int widest = 0;
    for (const QString& word : statusWords())
        widest = std::max(widest, grid()->fontMetrics().horizontalAdvance(word));
    EXPECT_GT(grid()->horizontalHeader()->sectionSize(statusColumn()), widest);
    // And every caption whole ("Category" is wider than its column was).
    const QHeaderView* header = grid()->horizontalHeader();
    for (const char* field : { "Word", "Category", "Status" }) {
        const int column = view()->tableModel()->fieldColumn(QString::fromLatin1(field));
        const QString caption = view()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GT(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption)) << field;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusWordsEditorTest, ::testing::Values("en", "zh"));

} // namespace
