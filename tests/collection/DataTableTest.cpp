// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataTable.h"
#include "WordList.h"

#include "Error.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Appends and posts one entry; a null QVariant leaves the field null.
void addWord(DataTable& table, int rowId, const QVariant& word, const QVariant& category = QVariant())
{
    table.append();
    // Only RowID, Word and Category are set; the other word fields, such as BackColor and Status,
    // are left null.
    table.fieldByName(QStringLiteral("RowID")).setValue(rowId);
    table.fieldByName(QStringLiteral("Word")).setValue(word);
    table.fieldByName(QStringLiteral("Category")).setValue(category);
    table.post();
}

// A table of the five word fields holding the words with rowIds 1, 2, ...
std::unique_ptr<DataTable> wordTable(const QStringList& words)
{
    auto table = std::make_unique<DataTable>();
    // wordFields supplies the five definitions the tests rely on, including RowID, Word,
    // BackColor, Category at index 3, and Status with WIDTH 20.
    table->createDataSet(WordList::wordFields());
    int rowId = 0;
    for (const QString& word : words)
        addWord(*table, ++rowId, word);
    return table;
}

// One field's values in the table's current order; null shows as "<null>".
QStringList column(const DataTable& table, const QString& field)
{
    QStringList values;
    // Reads the rows in the current ordering through value() without moving the cursor, and an
    // invalid QVariant marks a null value.
    const int index = table.fieldIndex(field);
    for (int row = 0; row < table.recordCount(); ++row) {
        const QVariant v = table.value(row, index);
        values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
    }
    return values;
}

QStringList rowIds(const DataTable& table)
{
    return column(table, QStringLiteral("RowID"));
}

int currentRowId(DataTable& table)
{
    // Reads the cursor's current record; a null integer field reads as 0 through asInteger.
    return table.fieldByName(QStringLiteral("RowID")).asInteger();
}

// ---------------------------------------------------------------------------------------
// Cursor

TEST(DataTableCursor, WalksFromFirstToEof)
{
    auto table = wordTable({ "a", "b", "c" });
    QStringList seen;
    // eof turns true only when next() is called at the last record, so the loop ends after "c"
    // with the cursor still on row 2.
    for (table->first(); !table->eof(); table->next())
        seen << table->fieldByName(QStringLiteral("Word")).asString();
    EXPECT_EQ(seen, QStringList({ "a", "b", "c" }));
    EXPECT_EQ(table->recNo(), 2); // Next at the last record stays there

    // A further next() keeps eof set and does not move past the last row.
    table->next();
    EXPECT_TRUE(table->eof());
    EXPECT_EQ(table->recNo(), 2);
    table->first();
    EXPECT_TRUE(table->bof());
    // prior() at the first record keeps bof set and leaves recNo at 0.
    table->prior();
    EXPECT_TRUE(table->bof());
    EXPECT_EQ(table->recNo(), 0);
    table->last();
    EXPECT_EQ(table->fieldByName(QStringLiteral("Word")).asString(), "c");
    // Positioning directly on a middle record clears both eof and bof.
    table->setRecNo(1);
    EXPECT_FALSE(table->eof());
    EXPECT_FALSE(table->bof());
    EXPECT_EQ(table->fieldByName(QStringLiteral("Word")).asString(), "b");
}

TEST(DataTableCursor, EmptyTableHasNoCurrentRecord)
{
    auto table = wordTable({});
    // On an empty table first() sets both eof and bof, recNo is -1, and field reads give an
    // invalid value and empty text.
    table->first();
    EXPECT_TRUE(table->eof());
    EXPECT_TRUE(table->bof());
    EXPECT_TRUE(table->isEmpty());
    EXPECT_EQ(table->recNo(), -1);
    EXPECT_FALSE(table->fieldByName(QStringLiteral("Word")).value().isValid());
    EXPECT_EQ(table->fieldByName(QStringLiteral("Word")).asString(), QString());
    // Edit and delete need a current record, so on an empty table they raise AssertionError.
    EXPECT_THROW(table->edit(), AssertionError);
    EXPECT_THROW(table->deleteRecord(), AssertionError);
}

TEST(DataTableCursor, ClosedTableRefusesWork)
{
    DataTable table;
    // Before createDataSet the table is Inactive and counts as empty, and cursor moves, append and
    // save raise AssertionError.
    EXPECT_FALSE(table.active());
    EXPECT_EQ(table.state(), TableState::Inactive);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_THROW(table.append(), AssertionError);
    EXPECT_THROW(table.first(), AssertionError);
    EXPECT_THROW(table.saveToXml(), AssertionError);

    table.createDataSet(WordList::wordFields());
    addWord(table, 1, "a");
    // close() drops the records as well as deactivating the table, so recordCount is 0 afterwards.
    table.close();
    EXPECT_FALSE(table.active());
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_THROW(table.edit(), AssertionError);
}

TEST(DataTableCursor, FieldsByNameIgnoreLetterCase)
{
    auto table = wordTable({ "cat" });
    // Lookup ignores letter case and returns the field under its declared spelling.
    EXPECT_EQ(table->fieldByName(QStringLiteral("WORD")).name(), "Word");
    EXPECT_EQ(table->fieldIndex(QStringLiteral("category")), 3);
    // An unknown name gives -1 from fieldIndex but throws Error from fieldByName.
    EXPECT_EQ(table->fieldIndex(QStringLiteral("Colour")), -1);
    EXPECT_THROW(table->fieldByName(QStringLiteral("Colour")), Error);
    // The integer RowID reads as decimal text, and the null BackColor reads as null through isNull
    // and as 0 through asInteger.
    EXPECT_EQ(table->fieldByName(QStringLiteral("RowID")).asString(), "1");
    EXPECT_TRUE(table->fieldByName(QStringLiteral("BackColor")).isNull());
    EXPECT_EQ(table->fieldByName(QStringLiteral("BackColor")).asInteger(), 0);
}

// ---------------------------------------------------------------------------------------
// Editing and events

TEST(DataTableEditing, AppendAtEndInsertBeforeCurrent)
{
    auto table = wordTable({ "a", "b" });
    table->setRecNo(1);
    // The new record takes the current position 1 and pushes "b" to row 2; after post the cursor
    // stays on the new record.
    table->insert();
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->state(), TableState::Insert);
    table->fieldByName(QStringLiteral("Word")).setAsString(QStringLiteral("x"));
    table->post();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a", "x", "b" }));
    EXPECT_EQ(table->recNo(), 1);

    // append() always adds after the last row, here at index 3 of four.
    table->append();
    EXPECT_EQ(table->recNo(), 3);
    table->fieldByName(QStringLiteral("Word")).setAsString(QStringLiteral("z"));
    table->post();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a", "x", "b", "z" }));

    auto empty = wordTable({});
    // insert() on an empty table works and the new record becomes row 0.
    empty->insert();
    empty->fieldByName(QStringLiteral("Word")).setAsString(QStringLiteral("first"));
    empty->post();
    EXPECT_EQ(column(*empty, "Word"), QStringList({ "first" }));
}

TEST(DataTableEditing, EventsFireInTheOrderTheOwnerReliesOn)
{
    auto table = wordTable({});
    QStringList log;
    int lastRowId = 1;
    // afterInsert runs right after append or insert, before the caller fills anything, so this
    // handler can number the entry. With lastRowId starting at 1, the entries get RowIDs 2 and 3.
    table->afterInsert = [&](DataTable& t) {
        // Nothing is filled in yet: the owner numbers the entry here.
        const bool blank = t.fieldByName("RowID").isNull() && t.fieldByName("Word").isNull();
        log << QStringLiteral("AfterInsert %1").arg(blank ? "blank" : "filled");
        t.fieldByName("RowID").setAsInteger(++lastRowId);
    };
    // afterPost sees the table already back in Browse state; arg() of the bool prints 1.
    table->afterPost = [&](DataTable& t) {
        log << QStringLiteral("AfterPost %1 %2")
                   .arg(t.fieldByName("Word").asString())
                   .arg(t.state() == TableState::Browse);
    };
    table->beforeDelete = [&](DataTable& t) { log << QStringLiteral("BeforeDelete %1").arg(currentRowId(t)); };
    table->afterDelete = [&](DataTable& t) {
        // In afterDelete the record has already left the table (one row remains), but deletedValue
        // still gives its values, looked up here by a lower-case name.
        log << QStringLiteral("AfterDelete %1 left %2").arg(t.deletedValue("rowid").toInt()).arg(t.recordCount());
    };

    table->append();
    table->fieldByName("Word").setAsString("cat");
    table->post();
    // "dog" (RowID 3) is inserted before "cat" and stays current through the edits, so the delete
    // removes RowID 3 and leaves RowID 2.
    table->insert();
    table->fieldByName("Word").setAsString("dog");
    table->post();
    table->edit();
    table->post(); // a post without changes still reports
    table->edit();
    table->fieldByName("Word").setAsString("emu");
    table->cancel(); // a cancel reports nothing
    table->deleteRecord();

    EXPECT_EQ(log,
        QStringList({ "AfterInsert blank", "AfterPost cat 1", "AfterInsert blank", "AfterPost dog 1", "AfterPost dog 1",
            "BeforeDelete 3", "AfterDelete 3 left 1" }));
    EXPECT_EQ(rowIds(*table), QStringList({ "2" }));
}

TEST(DataTableEditing, CancelRestoresAnEditAndRemovesANewRecord)
{
    auto table = wordTable({ "a", "b" });
    table->setRecNo(1);
    table->edit();
    table->fieldByName("Word").setAsString("changed");
    // Category was null before the edit; cancel must bring back the null as well as the old Word.
    table->fieldByName("Category").setAsString("c");
    EXPECT_TRUE(table->recordModified());
    table->cancel();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a", "b" }));
    EXPECT_EQ(column(*table, "Category"), QStringList({ "<null>", "<null>" }));

    // Cancelling an insert removes the new record, and the cursor returns to "b" at row 1, the
    // record it was inserted before.
    table->insert();
    table->fieldByName("Word").setAsString("new");
    table->cancel();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a", "b" }));
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->state(), TableState::Browse);

    // Cancelling an append removes the blank row and puts the cursor back on the record that was
    // current before it.
    table->append();
    table->cancel();
    EXPECT_EQ(table->recordCount(), 2);
    EXPECT_EQ(table->recNo(), 1);
}

TEST(DataTableEditing, SettingAFieldNeedsEditOrInsert)
{
    auto table = wordTable({ "a" });
    // Setting a value in Browse state raises AssertionError.
    EXPECT_THROW(table->fieldByName("Word").setAsString("x"), AssertionError);
    table->edit();
    table->edit(); // a second Edit keeps the first one's saved values
    table->fieldByName("Word").setAsString("x");
    // An edit() while already editing does not replace the saved values, so cancel still restores
    // "a" rather than "x".
    table->edit();
    table->cancel();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a" }));
}

// Moving on settles a pending record: changed ones are posted, untouched new ones vanish.
TEST(DataTableEditing, MovingOnSettlesThePendingRecord)
{
    struct Case
    {
        const char* name;
        std::function<void(DataTable&)> move;
        bool startsRecord;
    };
    // Every move first settles the pending record. A changed edit is posted with exactly one
    // afterPost, and an untouched insert is dropped with none. Append and Insert then start a
    // record of their own, hence startsRecord.
    const Case cases[] = {
        { "Next", [](DataTable& t) { t.next(); }, false },
        { "Prior", [](DataTable& t) { t.prior(); }, false },
        { "First", [](DataTable& t) { t.first(); }, false },
        { "Last", [](DataTable& t) { t.last(); }, false },
        { "SetRecNo", [](DataTable& t) { t.setRecNo(0); }, false },
        { "Locate", [](DataTable& t) { t.locate("Word", "a"); }, false },
        { "SetIndexFieldNames", [](DataTable& t) { t.setIndexFieldNames(""); }, false },
        { "SaveToXml", [](DataTable& t) { t.saveToXml(); }, false },
        { "CheckBrowseMode", [](DataTable& t) { t.checkBrowseMode(); }, false },
        { "Append", [](DataTable& t) { t.append(); }, true },
        { "Insert", [](DataTable& t) { t.insert(); }, true },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        {
            auto table = wordTable({ "a", "b", "c" });
            int posts = 0;
            table->afterPost = [&](DataTable&) { ++posts; };
            table->setRecNo(1);
            table->edit();
            table->fieldByName("Word").setAsString("B2");
            testCase.move(*table);
            EXPECT_EQ(posts, 1);
            EXPECT_TRUE(column(*table, "Word").contains("B2"));
            // The bool adds 1 for the cases that leave a new record behind.
            EXPECT_EQ(table->recordCount(), 3 + testCase.startsRecord);
        }
        {
            auto table = wordTable({ "a", "b", "c" });
            int posts = 0;
            table->afterPost = [&](DataTable&) { ++posts; };
            table->setRecNo(1);
            table->insert(); // untouched
            testCase.move(*table);
            EXPECT_EQ(posts, 0);
            EXPECT_EQ(table->recordCount(), 3 + testCase.startsRecord);
            // When no new record was started, dropping the untouched insert must leave the words
            // exactly as before.
            EXPECT_TRUE(table->recordCount() > 3 || column(*table, "Word") == QStringList({ "a", "b", "c" }));
        }
    }
}

TEST(DataTableEditing, SetRecNoFollowsTheRecordWhenAnUntouchedNewOneVanishes)
{
    auto table = wordTable({ "a", "b", "c" });
    table->setRecNo(0);
    table->insert(); // rows: <new>, a, b, c
    // Row 2 is counted with the new record at row 0, so it means "b". The blank record vanishes
    // first, and the cursor follows "b" to its new index 1.
    table->setRecNo(2); // meant "b"
    EXPECT_EQ(table->fieldByName("Word").asString(), "b");
    EXPECT_EQ(table->recNo(), 1);
}

TEST(DataTableEditing, DeleteMovesToTheNextRecord)
{
    struct Case
    {
        int row;
        QStringList left;
        QString current;
    };
    // Deleting a middle or the first record moves to the next one; deleting the last row moves to
    // the new last row ("b").
    const Case cases[] = {
        { 1, { "a", "c" }, "c" },
        { 2, { "a", "b" }, "b" },
        { 0, { "b", "c" }, "b" },
    };
    for (const Case& testCase : cases) {
        auto table = wordTable({ "a", "b", "c" });
        table->setRecNo(testCase.row);
        table->deleteRecord();
        EXPECT_EQ(column(*table, "Word"), testCase.left);
        EXPECT_EQ(table->fieldByName("Word").asString(), testCase.current);
    }
    auto table = wordTable({ "only" });
    // Deleting the only record leaves an empty table with recNo -1 and eof set.
    table->deleteRecord();
    EXPECT_TRUE(table->isEmpty());
    EXPECT_EQ(table->recNo(), -1);
    EXPECT_TRUE(table->eof());
}

TEST(DataTableEditing, DeleteDuringEditDropsTheChangesAndDuringInsertCancels)
{
    auto table = wordTable({ "a", "b" });
    int deletes = 0;
    table->afterDelete = [&](DataTable&) { ++deletes; };
    table->setRecNo(0);
    table->edit();
    table->fieldByName("Word").setAsString("changed");
    // Deleting during an edit discards the unposted change, so deletedValue reports the stored
    // "a", not "changed".
    table->deleteRecord();
    EXPECT_EQ(table->deletedValue("Word").toString(), "a");
    EXPECT_EQ(column(*table, "Word"), QStringList({ "b" }));

    table->append();
    table->fieldByName("Word").setAsString("new");
    // Deleting a new, unposted record acts as a cancel: nothing is removed from the data, and
    // afterDelete does not fire, so deletes stays at 1.
    table->deleteRecord();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "b" }));
    EXPECT_EQ(deletes, 1);
}

TEST(DataTableEditing, AFailingBeforeDeleteKeepsTheRecord)
{
    auto table = wordTable({ "a" });
    // A throw from beforeDelete propagates before the record is touched, so it stays in the table.
    table->beforeDelete = [](DataTable&) { throw Error("kept"); };
    EXPECT_THROW(table->deleteRecord(), Error);
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a" }));
}

TEST(DataTableEditing, EmptyDataSetKeepsFieldsAndOrderWithoutDeleteEvents)
{
    auto table = wordTable({ "b", "a" });
    int deletes = 0;
    table->afterDelete = [&](DataTable&) { ++deletes; };
    table->setIndexFieldNames("Word");
    // emptyDataSet removes every record without delete events, and it keeps the table active with
    // its five fields and its ordering. The new records then sort as y, z.
    table->emptyDataSet();
    EXPECT_TRUE(table->active());
    EXPECT_TRUE(table->isEmpty());
    EXPECT_EQ(table->fieldCount(), 5);
    EXPECT_EQ(table->indexFieldNames(), "Word");
    EXPECT_EQ(deletes, 0);
    addWord(*table, 1, "z");
    addWord(*table, 2, "y");
    EXPECT_EQ(column(*table, "Word"), QStringList({ "y", "z" }));
}

// ---------------------------------------------------------------------------------------
// Values

TEST(DataTableValues, IntegerFieldsTakeNumbersAndDecimalText)
{
    struct Case
    {
        const char* name;
        QVariant given;
        QVariant stored; // invalid: null
    };
    // 0xFF00000F given as unsigned, as 64-bit or as decimal text is stored as the same 32 bits in
    // a qint32. Text is trimmed, and empty or blank text becomes null. A whole double is taken as
    // an integer.
    const Case cases[] = {
        { "int", 12, 12 },
        { "negative text", QStringLiteral(" -7 "), -7 },
        { "empty text is null", QString(), QVariant() },
        { "blank text is null", QStringLiteral("  "), QVariant() },
        { "null", QVariant(), QVariant() },
        { "colour above 2^31 keeps its bits", QVariant(quint32(0xFF00000F)), qint32(0xFF00000F) },
        { "same as 64-bit", QVariant(qlonglong(0xFF00000F)), qint32(0xFF00000F) },
        { "same as text", QStringLiteral("4278190095"), qint32(0xFF00000F) },
        { "smallest", QVariant(qlonglong(std::numeric_limits<qint32>::min())), std::numeric_limits<qint32>::min() },
        { "whole double", 3.0, 3 },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto table = wordTable({ "a" });
        table->edit();
        table->fieldByName("BackColor").setValue(testCase.given);
        EXPECT_EQ(table->fieldByName("BackColor").value(), testCase.stored);
    }

    // These are refused: non-numeric text, trailing characters, 2^32 and one below the qint32
    // minimum (both out of range), and a fractional double.
    const QVariant refused[] = { QStringLiteral("abc"), QStringLiteral("12x"), QVariant(qlonglong(1) << 32),
        QVariant(qlonglong(std::numeric_limits<qint32>::min()) - 1), 2.5 };
    for (const QVariant& value : refused) {
        SCOPED_TRACE(value.toString().toStdString());
        auto table = wordTable({ "a" });
        table->edit();
        table->fieldByName("BackColor").setAsInteger(5);
        EXPECT_THROW(table->fieldByName("BackColor").setValue(value), Error);
        // A refused value throws Error and leaves the previous value in place.
        EXPECT_EQ(table->fieldByName("BackColor").value(), 5); // unchanged
    }
}

TEST(DataTableValues, TextIsCutOnCodePointsAndKeepsOnlyWhatXmlCarries)
{
    // The width counts code points, so this surrogate pair uses one place of the width, not two.
    const QString smile = QString::fromUtf8("😀"); // two UTF-16 units
    struct Case
    {
        const char* name;
        int width;
        QVariant given;
        QVariant stored;
    };
    // Traces: "a😀bc" at width 2 keeps "a😀". In the control-character case, the literal is split so
    // that the \x0c escape does not swallow "bcd"; the \x01 and \x0c are dropped before cutting,
    // so "abcd" cuts to "abc". Unpaired surrogates and U+FFFE/U+FFFF are removed, and a number is
    // stored as its text.
    const Case cases[] = {
        { "short text stays", 5, QStringLiteral("abc"), QStringLiteral("abc") },
        { "long text cut", 3, QStringLiteral("abcdef"), QStringLiteral("abc") },
        { "empty is not null", 3, QString(""), QString("") },
        { "null", 3, QVariant(), QVariant() },
        { "pair counts once", 2, "a" + smile + "bc", "a" + smile },
        { "pairs only", 2, smile + smile + smile, smile + smile },
        { "Chinese", 2, QString::fromUtf8("中文字"), QString::fromUtf8("中文") },
        { "tab and line breaks kept", 10, QStringLiteral("a\tb\r\nc"), QStringLiteral("a\tb\r\nc") },
        { "control characters dropped", 3,
            QStringLiteral("a\x01\x0c"
                           "bcd"),
            QStringLiteral("abc") },
        { "unpaired surrogates dropped", 5, QString(QChar(0xD800)) + "a" + QChar(0xDC00) + "b", QStringLiteral("ab") },
        { "non-characters dropped", 5, QString(QChar(0xFFFE)) + "a" + QChar(0xFFFF), QStringLiteral("a") },
        { "number as text", 5, 42, QStringLiteral("42") },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DataTable table;
        table.createDataSet({ { "Text", FieldType::String, testCase.width } });
        table.append();
        table.field(0).setValue(testCase.given);
        table.post();
        // The value is read back after post, so the cut and filtering are what the record keeps.
        EXPECT_EQ(table.value(0, 0), testCase.stored);
    }
}

TEST(DataTableValues, BadFieldDefinitionsAreProgrammingErrors)
{
    DataTable table;
    // A string width of 0, two names differing only in letter case, and a name with a space each
    // raise AssertionError, and the table stays inactive.
    EXPECT_THROW(table.createDataSet({ { "Word", FieldType::String, 0 } }), AssertionError);
    EXPECT_THROW(table.createDataSet({ { "A", FieldType::Integer }, { "a", FieldType::Integer } }), AssertionError);
    EXPECT_THROW(table.createDataSet({ { "My Word", FieldType::String, 5 } }), AssertionError);
    EXPECT_FALSE(table.active());
}

// ---------------------------------------------------------------------------------------
// Ordering

TEST(DataTableOrder, SortsByFieldsStablyByCodePointAndRestoresTheTableOrder)
{
    DataTable table;
    table.createDataSet(WordList::wordFields());
    // Sorting is by code point, not by UTF-16 unit. By unit, the surrogate pair of U+1F600 would
    // sort before U+FFFD.
    const QString smile = QString::fromUtf8("😀"); // U+1F600 sorts after U+FFFD
    addWord(table, 1, "b", "x");
    addWord(table, 2, "a", "y");
    addWord(table, 3, "b");
    addWord(table, 4, "a", "y");
    addWord(table, 5, "B", "x");
    addWord(table, 6, QVariant(), "x");
    addWord(table, 7, QString::fromUtf8("é"), "x");
    addWord(table, 8, "z", "x");
    addWord(table, 9, smile, "x");
    addWord(table, 10, QString(QChar(0xFFFD)), "x");
    table.setRecNo(2); // RowID 3

    // Names are trimmed, empty parts are dropped and each name is replaced by the field's declared
    // spelling.
    table.setIndexFieldNames(" word ;; Category");
    EXPECT_EQ(table.indexFieldNames(), "Word;Category");
    // Trace: the null Word (6) sorts first. Then "B" (5), since upper case comes before lower.
    // Then "a" 2 and 4, which are tied on Category and keep insertion order. Then "b" with the
    // null Category (3) before "x" (1). Then "z" (8), "é" (7), U+FFFD (10) and U+1F600 (9).
    EXPECT_EQ(rowIds(table), QStringList({ "6", "5", "2", "4", "3", "1", "8", "7", "10", "9" }));
    // The cursor follows the record RowID 3 through the reordering, not its row index.
    EXPECT_EQ(currentRowId(table), 3);

    table.setIndexFieldNames("Category");
    // The null Category (3) comes first, then the "x" records in insertion order, then the "y"
    // records 2 and 4.
    EXPECT_EQ(rowIds(table), QStringList({ "3", "1", "5", "6", "7", "8", "9", "10", "2", "4" }));

    table.setIndexFieldNames("");
    EXPECT_EQ(rowIds(table), QStringList({ "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }));
    EXPECT_EQ(currentRowId(table), 3);

    // An unknown field throws Error, and afterwards the table has no ordering.
    EXPECT_THROW(table.setIndexFieldNames("Word;Colour"), Error);
    EXPECT_EQ(table.indexFieldNames(), "");
}

TEST(DataTableOrder, IntegersSortAsNumbersWithNullsFirst)
{
    auto table = wordTable({ "a", "b", "c", "d" });
    const QVariant colours[] = { 10, -5, QVariant(), 2 };
    for (int row = 0; row < 4; ++row) {
        table->setRecNo(row);
        table->edit();
        table->fieldByName("BackColor").setValue(colours[row]);
        table->post();
    }
    table->setIndexFieldNames("BackColor");
    // BackColor orders as 10, -5, null, 2 to null (c), -5 (b), 2 (d), 10 (a). This is numeric
    // order, whereas as text "10" would sort before "2".
    EXPECT_EQ(column(*table, "Word"), QStringList({ "c", "b", "d", "a" }));
}

TEST(DataTableOrder, PostedRecordsTakeTheirSortedPlace)
{
    auto table = wordTable({ "d", "b", "f" });
    table->setIndexFieldNames("Word");
    ASSERT_TRUE(table->locate("Word", "b"));

    table->edit();
    table->fieldByName("Word").setAsString("z");
    // An edited record keeps its row until posted. Only then does it move, and the cursor follows
    // it to row 2.
    EXPECT_EQ(column(*table, "Word"), QStringList({ "z", "d", "f" })); // stays until posted
    table->post();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "d", "f", "z" }));
    EXPECT_EQ(table->recNo(), 2);
    EXPECT_EQ(currentRowId(*table), 2);

    // A new record starts before the current one and is placed when posted; in the table's
    // own order it stays before the record that was current.
    ASSERT_TRUE(table->locate("Word", "f"));
    // The insert lands at recNo 1 before "f". The posted "a" then sorts to row 0, while in table
    // order it sits before "f" (RowID 3), giving 1, 2, 4, 3.
    table->insert();
    EXPECT_EQ(table->recNo(), 1);
    table->fieldByName("RowID").setAsInteger(4);
    table->fieldByName("Word").setAsString("a");
    table->post();
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a", "d", "f", "z" }));
    EXPECT_EQ(table->recNo(), 0);
    table->setIndexFieldNames("");
    EXPECT_EQ(rowIds(*table), QStringList({ "1", "2", "4", "3" }));
}

// Many insertions at one place exhaust the room between order numbers; the table's order
// must survive the renumbering.
TEST(DataTableOrder, ManyInsertionsAtOnePlaceKeepTheTableOrder)
{
    auto table = wordTable({ "first", "last" });
    QStringList expected { "first" };
    table->setRecNo(1);
    for (int i = 0; i < 100; ++i) {
        // Each insert lands just before the previous new record, at row 1, which the
        // expected.insert(1, …) below mirrors.
        table->insert(); // before the one inserted just before
        table->fieldByName("Word").setAsString(QString::number(i));
        table->post();
        expected.insert(1, QString::number(i));
    }
    expected << "last";
    table->setRecNo(0);
    // A second run of inserts, each at the very top.
    for (int i = 0; i < 40; ++i) {
        table->insert();
        table->fieldByName("Word").setAsString(QStringLiteral("f%1").arg(i));
        table->post();
        expected.prepend(QStringLiteral("f%1").arg(i));
    }
    EXPECT_EQ(column(*table, "Word"), expected);
    // Sorting and then clearing the ordering must bring back the same table order after all the
    // inserts.
    table->setIndexFieldNames("Word");
    table->setIndexFieldNames("");
    EXPECT_EQ(column(*table, "Word"), expected);
}

// ---------------------------------------------------------------------------------------
// Locate

TEST(DataTableLocate, FindsTheFirstMatchInTheCurrentOrder)
{
    struct Case
    {
        const char* order;
        const char* field;
        QVariant value;
        Qt::CaseSensitivity sensitivity;
        int found; // RowID, 0: not found
    };
    // Traces without ordering: matches are whole-value, so "ca" finds nothing and "cat " finds
    // only RowID 6. Null finds the null Word (5). RowID takes 4 or "4", while "four" simply finds
    // nothing. Under the Word ordering, null, "Cat", "cat"(1), "cat"(4), "cat ", "dog", the first
    // "cat" is RowID 1, and a case-insensitive "Cat" finds RowID 2 first.
    const Case cases[] = {
        { "", "Word", "cat", Qt::CaseSensitive, 1 },
        { "", "Word", "Cat", Qt::CaseSensitive, 2 },
        { "", "Word", "CAT", Qt::CaseSensitive, 0 },
        { "", "Word", "CAT", Qt::CaseInsensitive, 1 },
        { "", "Word", "ca", Qt::CaseSensitive, 0 },
        { "", "Word", "cat ", Qt::CaseSensitive, 6 },
        { "", "Word", QVariant(), Qt::CaseSensitive, 5 },
        { "", "RowID", 4, Qt::CaseSensitive, 4 },
        { "", "RowID", "4", Qt::CaseSensitive, 4 },
        { "", "RowID", "four", Qt::CaseSensitive, 0 },
        { "", "rowid", 99, Qt::CaseSensitive, 0 },
        // Ordered by the searched field: bisection must still give the first in that order.
        { "Word", "Word", "cat", Qt::CaseSensitive, 1 },
        { "Word", "Word", "Cat", Qt::CaseInsensitive, 2 },
        { "Word", "Word", "ca", Qt::CaseSensitive, 0 },
        { "Word", "Word", "zzz", Qt::CaseSensitive, 0 },
        { "Word", "Word", QVariant(), Qt::CaseSensitive, 5 },
        { "Category;Word", "Category", "pet", Qt::CaseSensitive, 4 },
        { "RowID", "RowID", 3, Qt::CaseSensitive, 3 },
        { "RowID", "Word", "cat", Qt::CaseSensitive, 1 },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(
            std::string(testCase.order) + " " + testCase.field + " " + testCase.value.toString().toStdString());
        DataTable table;
        table.createDataSet(WordList::wordFields());
        addWord(table, 1, "cat", "zoo");
        addWord(table, 2, "Cat", "zoo");
        addWord(table, 3, "dog", "pet");
        addWord(table, 4, "cat", "pet");
        addWord(table, 5, QVariant(), "zoo");
        addWord(table, 6, "cat ", "zoo");
        table.setIndexFieldNames(testCase.order);
        // A known starting record in each ordering, so a failed search can be checked to leave the
        // cursor there.
        table.setRecNo(2);
        const int before = currentRowId(table);

        const bool found = table.locate(testCase.field, testCase.value, testCase.sensitivity);
        EXPECT_EQ(found, testCase.found != 0);
        EXPECT_EQ(currentRowId(table), testCase.found != 0 ? testCase.found : before);
    }
}

TEST(DataTableLocate, UnknownFieldIsAnError)
{
    auto table = wordTable({ "a" });
    // An unknown field throws Error, while a search on an empty table just returns false.
    EXPECT_THROW(table->locate("Colour", 1), Error);
    EXPECT_FALSE(wordTable({})->locate("Word", "a"));
}

// ---------------------------------------------------------------------------------------
// The data packet

TEST(DataTablePacket, RoundTripKeepsFieldsNullsAndAwkwardText)
{
    DataTable table;
    table.createDataSet(WordList::wordFields());
    const QString awkward = QStringLiteral("a<b>&\"'\n\r\tz");
    const QString chinese = QString::fromUtf8("中文类目😀");
    table.append();
    table.fieldByName("RowID").setAsInteger(2);
    table.fieldByName("Word").setAsString(awkward);
    table.fieldByName("BackColor").setValue(quint32(0xFF00000F));
    table.fieldByName("Category").setAsString(chinese);
    table.fieldByName("Status").setAsString("AbleToReadWord");
    table.post();
    table.append();
    table.fieldByName("RowID").setAsInteger(3);
    table.fieldByName("Word").setAsString("");
    table.post();
    table.append();
    table.fieldByName("RowID").setValue(std::numeric_limits<qint32>::min());
    table.fieldByName("BackColor").setValue(std::numeric_limits<qint32>::max());
    table.post();

    const QByteArray packet = table.saveToXml();
    // The packet starts with this exact declaration and root, with fields described in
    // METADATA/FIELDS.
    EXPECT_TRUE(packet.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")) << packet.data();
    EXPECT_TRUE(packet.contains(R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>)"));
    EXPECT_TRUE(packet.contains(R"(<FIELD attrname="RowID" fieldtype="i4"/>)"));
    EXPECT_TRUE(packet.contains(R"(<FIELD attrname="Status" fieldtype="string" WIDTH="20"/>)"));
    // Null values are left out of a ROW entirely, while empty text is written as an empty
    // attribute.
    EXPECT_TRUE(packet.contains(R"(<ROW RowID="3" Word=""/>)")); // nulls left out, empty text kept
    EXPECT_TRUE(packet.contains(chinese.toUtf8()));
    // In attributes, <, >, & and " are escaped as entities, and newline, carriage return and tab
    // as character references; the apostrophe stays literal.
    EXPECT_TRUE(packet.contains("&lt;b&gt;&amp;&quot;'&#10;&#13;&#9;z"));

    DataTable loaded;
    loaded.loadFromXml(packet);
    ASSERT_TRUE(loaded.active());
    EXPECT_EQ(loaded.fields(), WordList::wordFields());
    ASSERT_EQ(loaded.recordCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int field = 0; field < 5; ++field)
            EXPECT_EQ(loaded.value(row, field), table.value(row, field)) << row << "," << field;
    }
    EXPECT_EQ(loaded.value(0, 1).toString(), awkward);
    // BackColor comes back as the same negative qint32 that was stored.
    EXPECT_EQ(loaded.value(0, 2).toInt(), qint32(0xFF00000F));
    EXPECT_TRUE(loaded.value(1, 1).isValid());
    EXPECT_FALSE(loaded.value(1, 3).isValid());
    // After loading, the cursor is on row 0 and the table is in Browse state.
    EXPECT_EQ(loaded.recNo(), 0);
    EXPECT_EQ(loaded.state(), TableState::Browse);
}

TEST(DataTablePacket, IsWrittenInTheTableOrderWhileOrdered)
{
    auto table = wordTable({ "b", "a", "c" });
    table->setIndexFieldNames("Word");
    DataTable loaded;
    // Rows are written in table order, not the active Word ordering, and the loaded table has no
    // ordering.
    loaded.loadFromXml(table->saveToXml());
    EXPECT_EQ(column(loaded, "Word"), QStringList({ "b", "a", "c" }));
    EXPECT_EQ(column(*table, "Word"), QStringList({ "a", "b", "c" }));
}

TEST(DataTablePacket, ReadsAPacketOfOtherFieldsWithUnknownPartsAndCharacterReferences)
{
    // Attributes like required and RowState, the PARAM child and PARAMS are ignored. Decimal and
    // hexadecimal character references are decoded. WIDTH 4 cuts "ab😀cdef" to four code points,
    // "ab😀c". Age="" and a bare ROW give nulls.
    const QByteArray packet = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0">
  <METADATA>
    <FIELDS>
      <FIELD attrname="Name" fieldtype="string" WIDTH="4" required="true"/>
      <FIELD attrname="Age" fieldtype="i4"><PARAM Name="x" Value="y"/></FIELD>
    </FIELDS>
    <PARAMS CHANGE_LOG="1 0 4" LCID="2052"/>
  </METADATA>
  <ROWDATA>
    <ROW RowState="4" Age="7" Name="&#20013;&#25991;"/>
    <ROW Name="ab&#x1F600;cdef" Age=""/>
    <ROW/>
  </ROWDATA>
</DATAPACKET>
)";
    auto table = wordTable({ "old" });
    table->setIndexFieldNames("Word");
    table->loadFromXml(packet);
    ASSERT_EQ(table->fieldCount(), 2);
    EXPECT_EQ(table->fields()[0], (FieldDef { "Name", FieldType::String, 4 }));
    EXPECT_EQ(table->fields()[1], (FieldDef { "Age", FieldType::Integer, 0 }));
    // Loading replaces the field definitions and clears the previous ordering, so "Word" no longer
    // exists.
    EXPECT_EQ(table->indexFieldNames(), "");
    EXPECT_EQ(column(*table, "Name"), QStringList({ QString::fromUtf8("中文"), QString::fromUtf8("ab😀c"), "<null>" }));
    EXPECT_EQ(column(*table, "Age"), QStringList({ "7", "<null>", "<null>" }));
    EXPECT_THROW(table->fieldByName("Word"), Error);
}

TEST(DataTablePacket, FieldsOfOtherTypesAreKeptAndWrittenBackUnchanged)
{
    // The word fields and one field of each other common type, with their definitions'
    // attributes, as another program may have written the list.
    const QByteArray packet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="RowID" fieldtype="i4"/><FIELD attrname="Word" fieldtype="string" WIDTH="50"/>
<FIELD attrname="Seen" fieldtype="boolean"/><FIELD attrname="Small" fieldtype="i2"/>
<FIELD attrname="Big" fieldtype="i8"/><FIELD attrname="Score" fieldtype="r8" DECIMALS="2" WIDTH="10"/>
<FIELD attrname="Born" fieldtype="date"/><FIELD attrname="Stamp" fieldtype="dateTime" required="true"/>
<FIELD attrname="Note" fieldtype="bin.hex" SUBTYPE="Text" WIDTH="1"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW RowID="2" Word="cat" Seen="TRUE" Small="-7" Big="9007199254740993" Score="0.1" Born="20240229" Stamp="20240229T23:59:59000" Note="a &amp; b&#10;c"/>
<ROW RowID="3" Word="dog" Seen="FALSE"/>
</ROWDATA></DATAPACKET>)";
    DataTable table;
    table.loadFromXml(packet);
    ASSERT_EQ(table.fieldCount(), 9);
    const FieldDef& score = table.fields()[5];
    // A field of a type outside the two native ones is kept, with its packet type and attributes
    // held in the order read.
    EXPECT_EQ(score.type, FieldType::Kept);
    EXPECT_EQ(score.packetType, "r8");
    EXPECT_EQ(
        score.packetAttributes, (std::vector<std::pair<QString, QString>> { { "DECIMALS", "2" }, { "WIDTH", "10" } }));
    // Values of kept fields stay as the text read, so Big comes back digit for digit.
    EXPECT_EQ(column(table, "Big"), QStringList({ "9007199254740993", "<null>" }));
    // Entities and character references are decoded in memory and encoded again when saved.
    EXPECT_EQ(column(table, "Note"), QStringList({ "a & b\nc", "<null>" }));
    EXPECT_EQ(column(table, "Seen"), QStringList({ "TRUE", "FALSE" }));

    // An edit of a word field leaves the other values as they were read.
    table.first();
    table.edit();
    table.fieldByName("Word").setAsString("cats");
    table.post();
    const QByteArray written = table.saveToXml();
    for (const char* definition : { R"(<FIELD attrname="Seen" fieldtype="boolean"/>)",
             R"(<FIELD attrname="Score" fieldtype="r8" DECIMALS="2" WIDTH="10"/>)",
             R"(<FIELD attrname="Stamp" fieldtype="dateTime" required="true"/>)",
             R"(<FIELD attrname="Note" fieldtype="bin.hex" SUBTYPE="Text" WIDTH="1"/>)" })
        EXPECT_TRUE(written.contains(definition)) << definition << "\n" << written.data();
    // Only Word changed; every kept value is written back exactly as it was read.
    EXPECT_TRUE(
        written.contains(R"(<ROW RowID="2" Word="cats" Seen="TRUE" Small="-7" Big="9007199254740993" )"
                         R"(Score="0.1" Born="20240229" Stamp="20240229T23:59:59000" Note="a &amp; b&#10;c"/>)"))
        << written.data();
    EXPECT_TRUE(written.contains(R"(<ROW RowID="3" Word="dog" Seen="FALSE"/>)"));

    DataTable again;
    again.loadFromXml(written);
    EXPECT_EQ(again.fields(), table.fields());
    // A reloaded packet saves to identical bytes.
    EXPECT_EQ(again.saveToXml(), written);
}

TEST(DataTablePacket, BrokenPacketsRaiseAClearErrorAndCloseTheTable)
{
    const QByteArray fields = R"(<METADATA><FIELDS><FIELD attrname="RowID" fieldtype="i4"/>)"
                              R"(<FIELD attrname="Word" fieldtype="string" WIDTH="50"/></FIELDS></METADATA>)";
    struct Case
    {
        const char* name;
        QByteArray packet;
        const char* says;
    };
    const Case cases[] = {
        { "empty", "", "the packet is empty" },
        { "not XML", "this is not a packet", "cannot be read" },
        { "wrong root", "<?xml version=\"1.0\"?><TABLE/>", "root element is <TABLE>" },
        { "bad integer",
            "<DATAPACKET>" + fields + R"(<ROWDATA><ROW RowID="1"/><ROW RowID="x2"/></ROWDATA></DATAPACKET>)",
            R"(value "x2" of the field "RowID" in row 2)" },
        { "integer too large",
            "<DATAPACKET>" + fields + R"(<ROWDATA><ROW RowID="99999999999"/></ROWDATA></DATAPACKET>)",
            "not an integer" },
        { "cut short", "<DATAPACKET>" + fields + R"(<ROWDATA><ROW Word="a"/>)", "line 1" },
        { "junk after the root", "<DATAPACKET>" + fields + "<ROWDATA/></DATAPACKET><MORE/>", "cannot be read" },
        { "no fields", "<DATAPACKET><METADATA/></DATAPACKET>", "no field definitions" },
        { "empty field list", "<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>", "defines no fields" },
        { "rows before fields", "<DATAPACKET><ROWDATA/>" + fields + "</DATAPACKET>", "rows come before" },
        { "nested table",
            R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="Kids" fieldtype="nested"/></FIELDS></METADATA></DATAPACKET>)",
            R"(field "Kids" holds a nested table)" },
        { "no type", R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="When"/></FIELDS></METADATA></DATAPACKET>)",
            R"(field "When" has no type)" },
        { "text without width",
            R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="Word" fieldtype="string"/></FIELDS></METADATA></DATAPACKET>)",
            "no valid WIDTH" },
        { "field twice",
            R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="A" fieldtype="i4"/><FIELD attrname="a" fieldtype="i4"/>)"
            R"(</FIELDS></METADATA></DATAPACKET>)",
            "defined twice" },
        { "field without name",
            R"(<DATAPACKET><METADATA><FIELDS><FIELD fieldtype="i4"/></FIELDS></METADATA></DATAPACKET>)", "no name" },
        { "bad character reference", "<DATAPACKET>" + fields + R"(<ROWDATA><ROW Word="&#1;"/></ROWDATA></DATAPACKET>)",
            "cannot be read" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto table = wordTable({ "kept?" });
        try {
            table->loadFromXml(testCase.packet);
            // A bad packet must raise Error, never AssertionError.
            ADD_FAILURE() << "no error";
        } catch (const AssertionError& e) {
            ADD_FAILURE() << "a bad packet is no programming error: " << e.what();
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(testCase.says))) << e.what();
        }
        // After a failed load the table is closed with no fields and no records, whatever it held
        // before.
        EXPECT_FALSE(table->active());
        EXPECT_EQ(table->fieldCount(), 0);
        EXPECT_EQ(table->recordCount(), 0);

        // The owner reopens an empty table.
        table->createDataSet(WordList::wordFields());
        addWord(*table, 2, "again");
        EXPECT_EQ(column(*table, "Word"), QStringList({ "again" }));
    }
}

TEST(DataTablePacket, LoadingDropsAPendingChange)
{
    auto source = wordTable({ "x", "y" });
    const QByteArray packet = source->saveToXml();
    auto table = wordTable({ "a" });
    int posts = 0;
    table->afterPost = [&](DataTable&) { ++posts; };
    table->append();
    table->fieldByName("Word").setAsString("pending");
    // Loading drops the pending append without posting it (no afterPost) and leaves the cursor on
    // row 0 in Browse state.
    table->loadFromXml(packet);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(table->state(), TableState::Browse);
    EXPECT_EQ(column(*table, "Word"), QStringList({ "x", "y" }));
    EXPECT_EQ(table->recNo(), 0);
}

TEST(DataTablePacket, EmptyTableRoundTrips)
{
    auto table = wordTable({});
    DataTable loaded;
    // An empty table's packet still carries the field definitions, so loading it gives an active,
    // empty table with the same fields.
    loaded.loadFromXml(table->saveToXml());
    EXPECT_TRUE(loaded.active());
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(loaded.fields(), WordList::wordFields());
}

} // namespace
