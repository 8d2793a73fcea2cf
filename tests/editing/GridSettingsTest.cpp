// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's state files: round trips of awkward values, tolerant reading of damaged files,
// and writes that never leave a half-written file.

#include "GridSettings.h"
#include "EditorFixture.h"
#include "Error.h"

#include <QDir>
#include <QFileDevice>
#include <QTemporaryDir>

#include <string>

using namespace editorfixtures;

namespace {

// Texts a criterion may hold: the filter box takes whatever the adult types or pastes.
class FilterValueTest : public ::testing::TestWithParam<const char*>
{ };

TEST_P(FilterValueTest, FilterRoundTripKeepsTheTextExactly)
{
    const QString text = QString::fromUtf8(GetParam());
    const GridFilter filter { true, "%" + text + "%", text };
    EXPECT_EQ(GridSettings::parseFilter(GridSettings::filterText(filter)), filter);
    // The file stays one value per line.
    EXPECT_EQ(GridSettings::filterText(filter).count('\n'), 7);
}

INSTANTIATE_TEST_SUITE_P(Values, FilterValueTest,
    ::testing::Values("", "ab", "  blanks kept  ", "a=b", "back\\slash\\n", "line\nbreak\r\nand\ttab", "海海",
        "[Criterion2]", "\\x41 not an escape", "ctrl\x01\x1f"));

TEST(GridSettingsTest, LayoutRoundTrip)
{
    GridLayout layout;
    layout.columns = { { "Status", 55, true }, { "Word", 115, true }, { "Category", 0, true }, { "RowID", 64, false } };
    layout.sortField = "Category";
    layout.sortDescending = true;
    EXPECT_EQ(GridSettings::parseLayout(GridSettings::layoutText(layout)), layout);
    EXPECT_TRUE(GridSettings::layoutText(layout).startsWith("[Grid]\r\nSortField=Category\r\n"));
    EXPECT_EQ(GridSettings::parseFilter(GridSettings::filterText(GridFilter())), GridFilter());
}

struct DamagedLayout
{
    const char* name;
    QByteArray text;
    QStringList fields; // the columns read, in order
    QList<int> widths;
    QString sortField;
};

class DamagedLayoutTest : public ::testing::TestWithParam<DamagedLayout>
{ };

TEST_P(DamagedLayoutTest, ReadsWhatMakesSenseAndSkipsTheRest)
{
    const DamagedLayout& testCase = GetParam();
    const GridLayout layout = GridSettings::parseLayout(testCase.text);
    QStringList fields;
    QList<int> widths;
    for (const GridColumn& column : layout.columns) {
        fields << column.fieldName;
        widths << column.width;
    }
    EXPECT_EQ(fields, testCase.fields);
    EXPECT_EQ(widths, testCase.widths);
    EXPECT_EQ(layout.sortField, testCase.sortField);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedLayoutTest,
    ::testing::Values(DamagedLayout { "Empty", "", {}, {}, "" },
        DamagedLayout { "Binary", QByteArray("\x00\xff\xfe[\x01]=\n==\n", 11), {}, {}, "" },
        DamagedLayout { "LinesOutsideSections", "Field=Word\nWidth=3\n", {}, {}, "" },
        DamagedLayout { "ColumnsInNumberOrder", "[Column2]\nField=Word\n[Column1]\nField=Status\nWidth=40\n",
            { "Status", "Word" }, { 40, 0 }, "" },
        DamagedLayout { "BadWidths",
            "[Column1]\nField=Word\nWidth=-5\n[Column2]\nField=Category\nWidth=99999999\n"
            "[Column3]\nField=Status\nWidth=abc\n",
            { "Word", "Category", "Status" }, { 0, 0, 0 }, "" },
        DamagedLayout { "NoFieldOrTwice", "[Column1]\nWidth=50\n[Column2]\nField=word\n[Column3]\nField=WORD\n",
            { "word" }, { 0 }, "" },
        DamagedLayout {
            "NotAColumnSection", "[Columnist]\nField=Word\n[Grid]\nSortField= Status \n", {}, {}, "Status" },
        DamagedLayout {
            "LineEndsAndComments", "; written by hand\r\n[Grid]\r\nSortField=Word\r\n\r\n", {}, {}, "Word" }),
    [](const ::testing::TestParamInfo<DamagedLayout>& info) { return std::string(info.param.name); });

TEST(GridSettingsTest, FilterKeepsOnlyALikeCriterionOnTheWord)
{
    EXPECT_FALSE(
        GridSettings::parseFilter("[Criterion1]\nField=Category\nOperator=like\nValue=%a%\n").hasWordCriterion);
    EXPECT_FALSE(GridSettings::parseFilter("[Criterion1]\nField=Word\nOperator=equals\nValue=a\n").hasWordCriterion);
    EXPECT_FALSE(GridSettings::parseFilter("[Criterion1]\nField=Word\nOperator=like\n").hasWordCriterion);
    const GridFilter second = GridSettings::parseFilter(
        "[Criterion1]\nField=Status\nOperator=like\nValue=x\n[Criterion2]\nfield=WORD\noperator=LIKE\nvalue=%b%\n");
    EXPECT_EQ(second, (GridFilter { true, "%b%", "" }));
}

TEST(GridSettingsTest, FilesMissingTooLargeOrUnwritable)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("Grid.ini");
    EXPECT_FALSE(GridSettings::loadLayout(name));
    EXPECT_FALSE(GridSettings::loadFilter(dir.filePath("Grid.Flt")));
    // A folder of that name, or a file far larger than ours, is not read.
    QDir(dir.path()).mkdir("Grid.Flt");
    EXPECT_FALSE(GridSettings::loadFilter(dir.filePath("Grid.Flt")));
    WriteBytes(name, QByteArray(GridSettings::MaxFileSize + 1, '['));
    EXPECT_FALSE(GridSettings::loadLayout(name));

    GridLayout layout;
    layout.columns = { { "Word", 90, true } };
    GridSettings::saveLayout(name, layout);
    EXPECT_EQ(GridSettings::loadLayout(name), layout);

    // A place that is no folder: an error.
    WriteBytes(dir.filePath("plain"), "x");
    EXPECT_THROW(GridSettings::saveLayout(dir.filePath("plain/Grid.ini"), layout), Error);

    // A folder that cannot be written: an error, and the file there stays as it was.
    const QByteArray before = ReadBytes(name);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir.path()).isWritable() || QFile(dir.filePath("probe")).open(QIODevice::WriteOnly)) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    layout.columns[0].width = 10;
    EXPECT_THROW(GridSettings::saveLayout(name, layout), Error);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadBytes(name), before);
}

using GridStateTest = EditorFixture;

TEST_F(GridStateTest, DamagedStateFilesInAnArchiveGiveDefaultsWithoutACrash)
{
    // An archive whose grid files are garbage: the grid keeps its columns in their order
    // and loses its sort and word criterion, as a file holding nothing usable says.
    addWords({ "b", "a" });
    grid()->sortByColumn(view()->tableModel()->fieldColumn("Word"), Qt::AscendingOrder);
    find<QLineEdit>("wordFilterEdit")->setText("a");
    WriteBytes(data().dataDir() + "Grid.ini", QByteArray("\x89PNG\r\n\x1a\n garbage [Column1", 26));
    WriteBytes(data().dataDir() + "Grid.Flt", QByteArray("[Criterion1]\nField=Word\nOperator=", 33));
    emit data().opened(); // as every opening does
    settle();
    EXPECT_EQ(shownWords(), (QStringList { "b", "a" }));
    EXPECT_TRUE(grid()->layout().sortField.isEmpty());
    EXPECT_EQ(grid()->layout().columns.size(), 4);
    EXPECT_TRUE(find<QLineEdit>("wordFilterEdit")->text().isEmpty());
}

} // namespace
