// SPDX-License-Identifier: GPL-3.0-or-later
// The status codes stored in the entries, shown and edited as words of the language shown.

#include "EditorFixture.h"
#include "TestLanguage.h"
#include "uStatusWords.h"

#include <QAbstractItemDelegate>
#include <QCompleter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace {

struct WordCase
{
    const char* Language;
    const char* Code;
    const char* Word;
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
    TestLanguage Language;
    for (const WordCase& Case : Words) {
        Language.Set(Case.Language);
        const QString Code = QString::fromLatin1(Case.Code);
        const QString Word = QString::fromUtf8(Case.Word);
        EXPECT_EQ(StatusWord(Code), Word) << Case.Code;
        EXPECT_EQ(StatusWord(Code.toLower()), Word) << "letter case of a code";
        EXPECT_EQ(StatusCode(Word), Code) << Case.Word;
        EXPECT_EQ(StatusCode(" " + Word.toUpper() + " "), Code) << "letter case and blanks of a word";
        EXPECT_EQ(StatusCode(Code), Code);
        EXPECT_TRUE(StatusWords().contains(Word));
    }
    // The Chinese words are taken in any language, as lists typed by hand may hold them.
    Language.Set("en");
    EXPECT_EQ(StatusCode(QString::fromUtf8("读图失败")), "FailToReadPic");
    // Other text is the adult's own and stays as it is, both ways.
    for (const QString& Own : { QString(), QStringLiteral("later"), QStringLiteral("AbleToRead") }) {
        EXPECT_EQ(StatusWord(Own), Own);
        EXPECT_EQ(StatusCode(Own), Own);
    }
}

class StatusWordsEditorTest : public EditorFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        Language.Set(GetParam());
        EditorFixture::SetUp();
    }

    // The text the grid paints in a cell.
    QString Painted(int Row, int Column)
    {
        QStyleOptionViewItem Option;
        Option.initFrom(Grid());
        const QModelIndex Index = View()->index(Row, Column);
        auto* Delegate = static_cast<QStyledItemDelegate*>(Grid()->itemDelegateForIndex(Index));
        // initStyleOption is protected; the text the delegate paints is what it gives here. A
        // pointer to the member named through a derived class reaches it without a cast.
        struct Open : QStyledItemDelegate
        {
            static auto Init() { return &Open::initStyleOption; }
        };
        (Delegate->*Open::Init())(&Option, Index);
        return Option.text;
    }

    int StatusColumn() { return View()->TableModel()->FieldColumn(QStringLiteral("Status")); }

    TestLanguage Language;
};

TEST_P(StatusWordsEditorTest, GridAndStatusBoxShowWordsAndStoreCodes)
{
    const bool English = QString::fromLatin1(GetParam()) == "en";
    AddWords({ "apple", "pear" });
    Table().First();
    Data().MarkPicFailed();
    // The entry side follows the focus.
    Grid()->setCurrentIndex(View()->index(1, 0));
    Settle();
    Grid()->setCurrentIndex(View()->index(0, 0));
    Settle();
    const QString Failed = English ? QStringLiteral("failed the picture") : QString::fromUtf8("读图失败");
    auto* StatusBox = Find<QLineEdit>("edStatus");
    EXPECT_EQ(StatusBox->text(), Failed);
    EXPECT_EQ(Painted(0, StatusColumn()), Failed);
    EXPECT_EQ(Table().FieldByName("Status").AsString(), "FailToReadPic") << "stored as the code";
    ASSERT_NE(StatusBox->completer(), nullptr);

    // The adult types a word into the box: the entry gets its code.
    const QString Read = English ? QStringLiteral("read the word") : QString::fromUtf8("能读字");
    StatusBox->setFocus();
    StatusBox->selectAll();
    StatusBox->insert(Read); // as an input method puts Chinese in
    QTest::keyClick(StatusBox, Qt::Key_Return);
    Find<QLineEdit>("edWord")->setFocus();
    Settle();
    EXPECT_EQ(Table().FieldByName("Status").AsString(), "AbleToReadWord");
    EXPECT_EQ(StatusBox->text(), Read);

    // Other text is stored as typed.
    StatusBox->setFocus();
    StatusBox->selectAll();
    QTest::keyClicks(StatusBox, "tomorrow");
    Find<QLineEdit>("edWord")->setFocus();
    Settle();
    EXPECT_EQ(Table().FieldByName("Status").AsString(), "tomorrow");

    // A word typed into the grid's cell editor is stored as its code too.
    const QModelIndex Cell = View()->index(1, StatusColumn());
    Grid()->setCurrentIndex(Cell);
    Grid()->edit(Cell);
    auto* CellEditor = Grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(CellEditor, nullptr);
    CellEditor->setText(Failed);
    Grid()->CommitEdit();
    EXPECT_EQ(Data().DataSet().Value(1, StatusColumn()).toString(), "FailToReadPic");
    EXPECT_EQ(Painted(1, StatusColumn()), Failed);

    // The column shows the longest word whole.
    int Widest = 0;
    for (const QString& Word : StatusWords())
        Widest = std::max(Widest, Grid()->fontMetrics().horizontalAdvance(Word));
    EXPECT_GT(Grid()->horizontalHeader()->sectionSize(StatusColumn()), Widest);
    // And every caption whole ("Category" is wider than its column was).
    const QHeaderView* Header = Grid()->horizontalHeader();
    for (const char* Field : { "Word", "Category", "Status" }) {
        const int Column = View()->TableModel()->FieldColumn(QString::fromLatin1(Field));
        const QString Caption = View()->headerData(Column, Qt::Horizontal).toString();
        EXPECT_GT(Header->sectionSize(Column), Header->fontMetrics().horizontalAdvance(Caption)) << Field;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusWordsEditorTest, ::testing::Values("en", "zh"));

} // namespace
