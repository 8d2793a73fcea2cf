// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataTable.h"

#include "Error.h"
#include "TableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A table of RowID and Word holding the words with rowIds 1, 2, ...
std::unique_ptr<DataTable> table(const QStringList& words)
{
    auto result = std::make_unique<DataTable>();
    // RowID counts from 1 because of the pre-increment below, and Word sits at field index 1,
    // which wordsOf reads directly.
    result->createDataSet({ { "RowID", FieldType::Integer, 0 }, { "Word", FieldType::String, 50 } });
    int rowId = 0;
    for (const QString& word : words) {
        result->append();
        result->fieldByName("RowID").setAsInteger(++rowId);
        result->fieldByName("Word").setAsString(word);
        result->post();
    }
    return result;
}

QStringList wordsOf(const DataTable& t)
{
    QStringList words;
    // Reads every row in the table's current ordering through value(), so the cursor is not moved
    // while the words are gathered.
    for (int row = 0; row < t.recordCount(); ++row)
        words << t.value(row, 1).toString();
    return words;
}

QString currentWord(DataTable& t)
{
    // Reads from the cursor's current record; with no current record the tests expect an empty
    // string here.
    return t.fieldByName("Word").asString();
}

TEST(DataTableDeleteRecords, FiresTheEventsPerRecordInOrderAndRemovesThemInOneReset)
{
    auto t = table({ "a", "b", "c", "d", "e" });
    TableModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

    QStringList events;
    t->beforeDelete = [&](DataTable& self) { events << "before " + currentWord(self); };
    t->afterDelete = [&](DataTable& self) {
        events << "after " + self.deletedValue("Word").toString();
        // Records are only marked during the loop and removed together at the end, so every
        // afterDelete still sees all five rows.
        EXPECT_EQ(self.recordCount(), 5); // the rows leave together at the end
    };
    QList<int> asked;
    // Rows are taken in the given order: 3, 0, 2 are d, a, c. The callback runs before each record
    // with the count deleted so far, giving 0, 1, 2, and returning true lets the loop go on.
    const int deleted = t->deleteRecords({ 3, 0, 2 }, [&](int done) {
        asked << done;
        return true;
    });
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(events, (QStringList { "before d", "after d", "before a", "after a", "before c", "after c" }));
    EXPECT_EQ(asked, (QList<int> { 0, 1, 2 }));
    EXPECT_EQ(wordsOf(*t), (QStringList { "b", "e" }));
    EXPECT_EQ(model.rowCount(), 2);
    // The bulk removal reaches the model as exactly one modelReset and no rowsRemoved signal.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removals.count(), 0);
    EXPECT_EQ(t->state(), TableState::Browse);
}

TEST(DataTableDeleteRecords, TheCurrentRecordStaysOrTheNextRemainingOneTakesItsPlace)
{
    struct Case
    {
        int current;
        std::vector<int> rows;
        QString after; // "" for no current record
    };
    // Traces: with b current, deleting b and c leaves a, d, and d, the next remaining record,
    // becomes current. With d current, deleting c and d leaves none after it, so the last
    // remaining record, b, is current. Deleting all four leaves no current record.
    const Case cases[] = {
        { 1, { 0, 2 }, "b" }, // survives
        { 1, { 1, 2 }, "d" }, // deleted: the next that remains
        { 3, { 2, 3 }, "b" }, // deleted, none after: the last record
        { 0, { 0, 1, 2, 3 }, "" },
        { 2, {}, "c" },
    };
    for (const Case& c : cases) {
        auto t = table({ "a", "b", "c", "d" });
        t->setRecNo(c.current);
        t->deleteRecords(c.rows);
        EXPECT_EQ(currentWord(*t), c.after) << c.current;
        // recNo must be the position of the expected word among the remaining rows, or -1 when
        // nothing remains.
        EXPECT_EQ(t->recNo(), c.after.isEmpty() ? -1 : static_cast<int>(wordsOf(*t).indexOf(c.after)));
        EXPECT_EQ(t->eof(), t->isEmpty());
    }
}

TEST(DataTableDeleteRecords, StoppingOrAnErrorKeepsTheRestAndRemovesWhatWasDeleted)
{
    auto t = table({ "a", "b", "c", "d" });
    // The callback returns true only while Done is 0, so only row 0 ("a") goes and the call
    // returns 1.
    EXPECT_EQ(t->deleteRecords({ 0, 1, 2 }, [](int Done) { return Done < 1; }), 1);
    EXPECT_EQ(wordsOf(*t), (QStringList { "b", "c", "d" }));

    // An error before the second record: the first is gone, the second and third stay.
    t->beforeDelete = [](DataTable& self) {
        if (self.fieldByName("Word").asString() == "c")
            throw Error("refused");
    };
    EXPECT_THROW(t->deleteRecords({ 0, 1, 2 }), Error);
    EXPECT_EQ(wordsOf(*t), (QStringList { "c", "d" }));

    // An error after a record was deleted: it stays deleted.
    t->beforeDelete = nullptr;
    // Rows are c, d. Row 1 (d) is deleted first, then the throw stops the loop, so c is neither
    // deleted nor moved off.
    t->afterDelete = [](DataTable&) { throw std::runtime_error("after"); };
    EXPECT_THROW(t->deleteRecords({ 1, 0 }), std::runtime_error);
    EXPECT_EQ(wordsOf(*t), QStringList { "c" });
    EXPECT_EQ(currentWord(*t), "c");
}

TEST(DataTableDeleteRecords, WorksOnTheRowsOfTheCurrentOrdering)
{
    auto t = table({ "d", "b", "a", "c" });
    t->setIndexFieldNames("Word");
    // Indexes refer to the Word ordering a, b, c, d, not to insertion order.
    t->deleteRecords({ 1, 3 }); // b and d
    EXPECT_EQ(wordsOf(*t), (QStringList { "a", "c" }));
    t->setIndexFieldNames("");
    EXPECT_EQ(wordsOf(*t), (QStringList { "a", "c" }));
    // Exactly two ROW elements are written, so the deleted records are gone from the saved data as
    // well as from the view.
    EXPECT_EQ(t->saveToXml().count("<ROW "), 2);
}

TEST(DataTableDeleteRecords, BadRowsAndPendingChangesAreProgrammingErrors)
{
    auto t = table({ "a", "b" });
    // An index past the end, a negative index, a duplicated index and a pending edit are each
    // refused with AssertionError.
    EXPECT_THROW(t->deleteRecords({ 2 }), AssertionError);
    EXPECT_THROW(t->deleteRecords({ -1 }), AssertionError);
    EXPECT_THROW(t->deleteRecords({ 0, 0 }), AssertionError);
    t->edit();
    EXPECT_THROW(t->deleteRecords({ 0 }), AssertionError);
    t->cancel();
    EXPECT_EQ(wordsOf(*t), (QStringList { "a", "b" }));
}

// Orderings of more than two fields compare the further fields from the records themselves.
TEST(DataTableOrder, ThreeFieldsAreComparedInTurn)
{
    DataTable t;
    t.createDataSet({ { "A", FieldType::String, 5 }, { "B", FieldType::Integer, 0 }, { "C", FieldType::String, 5 },
        { "N", FieldType::Integer, 0 } });
    // Trace for A;B;C: "w" (row 4) comes first. Among the "x" rows, B=0 (row 5) comes before B=1.
    // Within B=1, the null C (row 3) sorts first, then the two "a" rows in insertion order (2, 6),
    // then "b" (row 1).
    const QVariant rows[][3] = {
        { "x", 1, "b" },
        { "x", 1, "a" },
        { "x", 1, QVariant() },
        { "w", 2, "z" },
        { "x", 0, "z" },
        { "x", 1, "a" },
    };
    int n = 0;
    for (const auto& row : rows) {
        t.append();
        for (int f = 0; f < 3; ++f)
            t.field(f).setValue(row[f]);
        // N holds each record's 1-based insertion number, so the sorted order can be read off as
        // numbers.
        t.field(3).setValue(++n);
        t.post();
    }
    t.setIndexFieldNames("A;B;C");
    QStringList order;
    for (int row = 0; row < t.recordCount(); ++row)
        order << t.value(row, 3).toString();
    EXPECT_EQ(order, (QStringList { "4", "5", "3", "2", "6", "1" }));
}

} // namespace
