// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableModel.h"
#include "ModelTesterMessages.h"

#include "DataTable.h"
#include "WordList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A word table with a model over it and, as the editor will have it, a sorting and filtering
// proxy above the model; all three are watched by model testers. The table numbers new
// entries in AfterInsert as the collection does.
class TableModelTest : public ::testing::Test
{
protected:
    // The handler goes in before the testers exist, since in Warning mode they report through Qt
    // warnings, which collectTesterMessages gathers for TearDown to check.
    void SetUp() override
    {
        testerComplaints().clear();
        m_oldHandler = qInstallMessageHandler(collectTesterMessages);
        m_table = std::make_unique<DataTable>();
        m_table->createDataSet(WordList::wordFields());
        // m_lastRowId starts at 1, so added records get RowIDs 2, 3 and on; with a and b added
        // first, rows inserted next get 4 and 5.
        m_table->afterInsert = [this](DataTable& t) {
            m_log << "AfterInsert";
            t.fieldByName("RowID").setAsInteger(++m_lastRowId);
        };
        m_table->afterPost = [this](DataTable&) { m_log << "AfterPost"; };
        // deletedValue reads the record just removed, so each entry names the word that went; a
        // blank word logs as "AfterDelete ".
        m_table->afterDelete = [this](DataTable& t) { m_log << "AfterDelete " + t.deletedValue("Word").toString(); };
        m_model = std::make_unique<TableModel>(m_table.get());
        m_proxy = std::make_unique<QSortFilterProxyModel>();
        m_proxy->setSourceModel(m_model.get());
        // Dynamic sorting makes the proxy re-sort and re-filter on each change the model reports,
        // so proxyWords checks those reports too; column 1 is Word.
        m_proxy->setDynamicSortFilter(true);
        m_proxy->setFilterKeyColumn(1);
        m_proxy->sort(1);
        m_modelTester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        m_proxyTester = std::make_unique<QAbstractItemModelTester>(
            m_proxy.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    // Watchers go before what they watch and the proxy before its source; the handler is restored
    // only afterwards, so warnings raised while tearing down still reach the list checked last.
    void TearDown() override
    {
        m_proxyTester.reset();
        m_modelTester.reset();
        m_proxy.reset();
        m_model.reset();
        m_table.reset();
        qInstallMessageHandler(m_oldHandler);
        EXPECT_EQ(testerComplaints(), QStringList());
    }

    void add(const QString& word)
    {
        m_table->append();
        m_table->fieldByName("Word").setAsString(word);
        m_table->post();
    }

    // The model shows exactly the table, row for row and value for value.
    void expectModelMatchesTable()
    {
        ASSERT_EQ(m_model->rowCount(), m_table->recordCount());
        // An inactive table, closed or after a failed load, shows as no columns at all.
        ASSERT_EQ(m_model->columnCount(), m_table->active() ? m_table->fieldCount() : 0);
        for (int row = 0; row < m_table->recordCount(); ++row) {
            for (int column = 0; column < m_model->columnCount(); ++column)
                EXPECT_EQ(m_model->index(row, column).data(), m_table->value(row, column)) << row << "," << column;
        }
        EXPECT_EQ(m_model->currentRow(), m_table->recNo());
    }

    QStringList proxyWords() const
    {
        QStringList words;
        for (int row = 0; row < m_proxy->rowCount(); ++row)
            words << m_proxy->index(row, 1).data().toString();
        return words;
    }

    QStringList modelWords() const
    {
        QStringList words;
        for (int row = 0; row < m_model->rowCount(); ++row)
            words << m_model->index(row, 1).data().toString();
        return words;
    }

    std::unique_ptr<DataTable> m_table;
    std::unique_ptr<TableModel> m_model;
    std::unique_ptr<QSortFilterProxyModel> m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_modelTester;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;
    QStringList m_log;
    int m_lastRowId = 1;

private:
    QtMessageHandler m_oldHandler = nullptr;
};

TEST_F(TableModelTest, FollowsInsertsEditsDeletesAndCancels)
{
    add("dog");
    add("cat");
    add("emu");
    expectModelMatchesTable();
    EXPECT_EQ(proxyWords(), QStringList({ "cat", "dog", "emu" }));
    EXPECT_EQ(m_model->headerData(1, Qt::Horizontal).toString(), "Word");

    m_table->setRecNo(1);
    // Inserting at row 1 puts the new record before cat, so the model reads dog, ant, cat, emu
    // while the proxy stays alphabetical.
    m_table->insert();
    expectModelMatchesTable(); // the pending record is a row already
    m_table->fieldByName("Word").setAsString("ant");
    EXPECT_EQ(m_model->index(1, 1).data().toString(), "ant");
    m_table->post();
    EXPECT_EQ(modelWords(), QStringList({ "dog", "ant", "cat", "emu" }));
    EXPECT_EQ(proxyWords(), QStringList({ "ant", "cat", "dog", "emu" }));

    m_table->edit();
    m_table->fieldByName("Word").setAsString("zebra");
    m_table->cancel();
    expectModelMatchesTable();

    m_table->append();
    m_table->cancel();
    expectModelMatchesTable();

    m_table->setRecNo(0);
    m_table->deleteRecord();
    expectModelMatchesTable();
    EXPECT_EQ(proxyWords(), QStringList({ "ant", "cat", "emu" }));

    m_proxy->setFilterFixedString("a");
    EXPECT_EQ(proxyWords(), QStringList({ "ant", "cat" }));
    // The filter keeps words containing a; row 2 is emu at this point, and renaming it bat brings
    // it in, sorted between ant and cat.
    m_table->setRecNo(2);
    m_table->edit();
    m_table->fieldByName("Word").setAsString("bat");
    m_table->post();
    EXPECT_EQ(proxyWords(), QStringList({ "ant", "bat", "cat" }));
}

TEST_F(TableModelTest, OrderingIsALayoutChangeThatPersistentIndexesFollow)
{
    add("d");
    add("b");
    add("c");
    add("a");
    // In d, b, c, a, row 1 holds b; the persistent index must follow that record through each
    // reordering.
    const QPersistentModelIndex b = m_model->index(1, 1);
    QSignalSpy layouts(m_model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);

    m_table->setIndexFieldNames("Word");
    EXPECT_EQ(modelWords(), QStringList({ "a", "b", "c", "d" }));
    EXPECT_EQ(b.row(), 1);
    EXPECT_EQ(b.data().toString(), "b");
    expectModelMatchesTable();

    // A posted record moves to its place in the ordering: a row move.
    ASSERT_TRUE(m_table->locate("Word", "b"));
    m_table->edit();
    m_table->fieldByName("Word").setAsString("e");
    // b renamed e moves to row 3 and the index goes with it; next, d renamed 0 sorts before all
    // letters.
    m_table->post();
    EXPECT_EQ(modelWords(), QStringList({ "a", "c", "d", "e" }));
    EXPECT_EQ(b.row(), 3);
    ASSERT_TRUE(m_table->locate("Word", "d"));
    m_table->edit();
    m_table->fieldByName("Word").setAsString("0");
    m_table->post();
    EXPECT_EQ(modelWords(), QStringList({ "0", "a", "c", "e" }));
    expectModelMatchesTable();

    // Clearing the order returns to insertion order, d b c a, which now reads 0 e c a; only the
    // two index changes are layout changes, with no reset.
    m_table->setIndexFieldNames("");
    EXPECT_EQ(modelWords(), QStringList({ "0", "e", "c", "a" }));
    EXPECT_EQ(b.row(), 1);
    EXPECT_EQ(layouts.count(), 2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(proxyWords(), QStringList({ "0", "a", "c", "e" }));
}

TEST_F(TableModelTest, ResetsOnLoadEmptyCloseAndFailedLoad)
{
    add("a");
    add("b");
    const QByteArray packet = m_table->saveToXml();
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);

    m_table->emptyDataSet();
    expectModelMatchesTable();
    m_table->loadFromXml(packet);
    expectModelMatchesTable();
    EXPECT_EQ(proxyWords(), QStringList({ "a", "b" }));

    // A packet of another schema, one integer field and one row, must reset the columns as well as
    // the rows.
    m_table->loadFromXml(R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="Only" fieldtype="i4"/></FIELDS></METADATA>)"
                         R"(<ROWDATA><ROW Only="5"/></ROWDATA></DATAPACKET>)");
    expectModelMatchesTable();
    EXPECT_EQ(m_model->columnCount(), 1);

    // A failed load throws and leaves the table inactive, so the model drops to zero columns.
    EXPECT_ANY_THROW(m_table->loadFromXml("broken"));
    expectModelMatchesTable();
    EXPECT_EQ(m_model->columnCount(), 0);

    m_table->createDataSet(WordList::wordFields());
    add("c");
    m_table->close();
    expectModelMatchesTable();
    // Six resets: emptying, the reload, the one-field packet, the failed load, the new dataset and
    // the close.
    EXPECT_EQ(resets.count(), 6);
}

TEST_F(TableModelTest, BulkWorkWithControlsDisabledIsOneReset)
{
    add("a");
    QSignalSpy inserts(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy current(m_model.get(), &TableModel::currentRowChanged);
    {
        // Work in this scope reaches the model only when the guard ends, and then as one reset,
        // while the table's hooks still fire in order.
        ControlsDisabled disabled(*m_table);
        add("b");
        add("c");
        m_table->setRecNo(0);
        m_table->deleteRecord();
        EXPECT_EQ(m_model->rowCount(), 1); // the views were told nothing yet
        // The model still shows the old single row, and edits through it are refused until
        // controls come back.
        EXPECT_FALSE(m_model->setData(m_model->index(0, 1), "refused while disabled"));
    }
    EXPECT_EQ(m_log,
        QStringList(
            { "AfterInsert", "AfterPost", "AfterInsert", "AfterPost", "AfterInsert", "AfterPost", "AfterDelete a" }));
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_GE(current.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 0);
    expectModelMatchesTable();

    // Controls disabled without a change: no reset.
    m_table->disableControls();
    // Only moving the cursor while disabled changes no data, so enabling again adds no reset.
    m_table->first();
    m_table->enableControls();
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(TableModelTest, SetDataGoesThroughEditAndPost)
{
    add("a");
    add("b");
    m_log.clear();
    QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);

    // This edits and posts row 1 in one go: the cursor moves to row 1, the table is back in
    // Browse, and one AfterPost is logged.
    EXPECT_TRUE(m_model->setData(m_model->index(1, 3), "animal"));
    EXPECT_EQ(m_table->value(1, 3).toString(), "animal");
    EXPECT_EQ(m_table->recNo(), 1);
    EXPECT_EQ(m_table->state(), TableState::Browse);
    EXPECT_EQ(m_log, QStringList({ "AfterPost" }));
    EXPECT_GE(changes.count(), 1);

    // The same value again posts nothing, so the owner sees no change.
    EXPECT_TRUE(m_model->setData(m_model->index(1, 3), "animal"));
    EXPECT_EQ(m_log, QStringList({ "AfterPost" }));

    // Column 2 takes integers: a numeric text is stored, a non-numeric one is refused, the old
    // value is kept and no edit is left open.
    EXPECT_TRUE(m_model->setData(m_model->index(0, 2), "16711680"));
    EXPECT_EQ(m_table->value(0, 2).toInt(), 16711680);
    EXPECT_FALSE(m_model->setData(m_model->index(0, 2), "red"));
    EXPECT_EQ(m_table->value(0, 2).toInt(), 16711680);
    EXPECT_EQ(m_table->state(), TableState::Browse);
    EXPECT_EQ(m_log, QStringList({ "AfterPost", "AfterPost" }));

    // A pending new record is filled in and posted.
    m_table->append();
    m_log.clear();
    EXPECT_TRUE(m_model->setData(m_model->index(2, 1), "c"));
    EXPECT_EQ(m_table->state(), TableState::Browse);
    EXPECT_EQ(m_log, QStringList({ "AfterPost" }));
    expectModelMatchesTable();
}

TEST_F(TableModelTest, InsertAndRemoveRowsUseTheTableEvents)
{
    add("a");
    add("b");
    m_log.clear();
    // Each row is inserted and posted alone, so the hooks run twice each and number the rows 4 and
    // 5, after a and b's 2 and 3.
    EXPECT_TRUE(m_model->insertRows(1, 2));
    EXPECT_EQ(m_log, QStringList({ "AfterInsert", "AfterPost", "AfterInsert", "AfterPost" }));
    EXPECT_EQ(modelWords(), QStringList({ "a", "", "", "b" }));
    EXPECT_EQ(m_table->value(1, 0).toInt(), 4);
    EXPECT_EQ(m_table->value(2, 0).toInt(), 5);
    EXPECT_TRUE(m_model->insertRows(4, 1));
    EXPECT_EQ(m_table->recordCount(), 5);
    expectModelMatchesTable();

    m_log.clear();
    // Both blank rows go through the table's delete and its hook; five rows from row 2 of three
    // run past the end and are refused.
    EXPECT_TRUE(m_model->removeRows(1, 2));
    EXPECT_EQ(m_log, QStringList({ "AfterDelete ", "AfterDelete " }));
    EXPECT_EQ(modelWords(), QStringList({ "a", "b", "" }));
    EXPECT_FALSE(m_model->removeRows(2, 5));
    expectModelMatchesTable();

    // Deleting the pending new record cancels it.
    m_table->append();
    m_table->cancel();
    m_table->setRecNo(0);
    m_table->insert();
    m_log.clear();
    // The pending record at row 0 is cancelled, not deleted, so no AfterDelete is logged and the
    // posted rows stay.
    EXPECT_TRUE(m_model->removeRows(0, 1));
    EXPECT_EQ(m_log, QStringList());
    EXPECT_EQ(modelWords(), QStringList({ "a", "b", "" }));

    // A pending change that shifts the rows makes a removal by row numbers unsafe.
    m_table->afterInsert = nullptr;
    m_table->setRecNo(0);
    m_table->insert(); // untouched: it goes when settled
    EXPECT_FALSE(m_model->removeRows(2, 1));
    EXPECT_EQ(modelWords(), QStringList({ "a", "b", "" }));
    expectModelMatchesTable();
}

TEST_F(TableModelTest, AnnouncesAndMovesTheCurrentRecord)
{
    add("a");
    add("b");
    add("c");
    QSignalSpy current(m_model.get(), &TableModel::currentRowChanged);

    // The cursor is not at row 0 after the adds, so first signals once with 0; repeating it
    // signals nothing.
    m_table->first();
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.takeFirst().at(0).toInt(), 0);
    m_table->first();
    EXPECT_EQ(current.count(), 0); // no change, no signal

    EXPECT_TRUE(m_model->setCurrentRow(2));
    EXPECT_EQ(m_table->recNo(), 2);
    EXPECT_EQ(current.takeFirst().at(0).toInt(), 2);
    EXPECT_FALSE(m_model->setCurrentRow(3));

    // Another record at the same row is a change too.
    m_table->setRecNo(1);
    current.clear();
    // Deleting b at row 1 brings c into that row: the same row number holds a different record, so
    // the signal fires.
    m_table->deleteRecord();
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(m_table->fieldByName("Word").asString(), "c");

    m_table->setIndexFieldNames("Word");
    m_table->locate("Word", "a");
    current.clear();
    // Sorted, a and c keep their unsorted order, so a stays at row 0 and clearing the index sends
    // no signal.
    m_table->setIndexFieldNames("");
    EXPECT_EQ(current.count(), 0); // "a" stays at row 0
}

TEST_F(TableModelTest, CaptionsSurviveReloading)
{
    add("a");
    // The caption outlives a reload of the same schema; column 9 does not exist, so it is refused.
    EXPECT_TRUE(m_model->setHeaderData(1, Qt::Horizontal, QString::fromUtf8("字词")));
    EXPECT_FALSE(m_model->setHeaderData(9, Qt::Horizontal, "none"));
    m_table->loadFromXml(m_table->saveToXml());
    EXPECT_EQ(m_model->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("字词"));
    // Uncaptioned columns show their field name, and fieldColumn finds the lower-case word as
    // column 1.
    EXPECT_EQ(m_model->headerData(3, Qt::Horizontal).toString(), "Category");
    EXPECT_EQ(m_model->fieldColumn("word"), 1);
}

TEST_F(TableModelTest, ModelOutlivingItsTableBecomesEmpty)
{
    add("a");
    // With its table gone the model reports no rows or columns and refuses moves and inserts.
    m_table.reset();
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_model->columnCount(), 0);
    EXPECT_EQ(m_model->table(), nullptr);
    EXPECT_FALSE(m_model->setCurrentRow(0));
    EXPECT_FALSE(m_model->insertRows(0, 1));
}

} // namespace
