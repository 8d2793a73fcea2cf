// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListSettings.h"

#include "FileFixtures.h"
#include "TestHome.h"
#include "WordList.h"
#include "WorkFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;

namespace {

// Each typed setting against the text of its key: what a setter leaves in the file (its own
// lines only, in the section of the file's name), what a stored text reads as, and what a
// missing key reads as. The keys and texts are those of lists written by earlier versions,
// so they must never change.
struct KeyCase
{
    const char* name;
    const char* key;
    std::function<void(ListSettings&)> write;
    QString lines; // the section's lines after the write, without line ends
    QString stored; // a text put under the key by hand
    std::function<QVariant(const ListSettings&)> read;
    QVariant storedReads;
    QVariant missingReads;
};

constexpr int FallbackSize = 160;
constexpr int FallbackInterval = 2000;
const QSize FallbackWindow(300, 200);

void writeWindowedSize(ListSettings& settings)
{
    settings.setWindowedSize({ 410, 330 });
}

const KeyCase KeyCases[] = {
    { "FullShowOff", "IsFullShow", [](ListSettings& s) { s.setFullShow(false); }, "IsFullShow=False", "fALSE",
        [](const ListSettings& s) { return QVariant(s.isFullShow()); }, false, true },
    { "FullShowOn", "IsFullShow", [](ListSettings& s) { s.setFullShow(true); }, "IsFullShow=True", "no",
        [](const ListSettings& s) { return QVariant(s.isFullShow()); }, true, true },
    { "FontName", "FontName", [](ListSettings& s) { s.setFontName("DejaVu Serif"); }, "FontName=DejaVu Serif",
        "  Noto Sans ", [](const ListSettings& s) { return QVariant(s.fontName()); }, "Noto Sans", "" },
    { "FontSize", "FontSize", [](ListSettings& s) { s.setFontSize(90); }, "FontSize=90", " 72 ",
        [](const ListSettings& s) { return QVariant(s.fontSize(FallbackSize)); }, 72, FallbackSize },
    { "FontSizeNoNumber", "FontSize", [](ListSettings& s) { s.setFontSize(-5); }, "FontSize=-5", "big",
        [](const ListSettings& s) { return QVariant(s.fontSize(FallbackSize)); }, FallbackSize, FallbackSize },
    { "AdultKeysOn", "AdultKeysNeedCtrl", [](ListSettings& s) { s.setAdultKeysNeedCtrl(true); },
        "AdultKeysNeedCtrl=True", "TRUE", [](const ListSettings& s) { return QVariant(s.adultKeysNeedCtrl()); }, true,
        false },
    { "AdultKeysOff", "AdultKeysNeedCtrl", [](ListSettings& s) { s.setAdultKeysNeedCtrl(false); },
        "AdultKeysNeedCtrl=False", "1", [](const ListSettings& s) { return QVariant(s.adultKeysNeedCtrl()); }, false,
        false },
    { "AutoRunInterval", "AutoRunInterval", [](ListSettings& s) { s.setAutoRunInterval(2500); }, "AutoRunInterval=2500",
        "0", [](const ListSettings& s) { return QVariant(s.autoRunInterval(FallbackInterval)); }, 0, FallbackInterval },
    { "WindowedWidth", "MainFormWidth", writeWindowedSize, "MainFormWidth=410\nMainFormHeight=330", "520",
        [](const ListSettings& s) { return QVariant(s.windowedSize(FallbackWindow)); }, QSize(520, 200),
        FallbackWindow },
    { "WindowedHeight", "MainFormHeight", writeWindowedSize, "MainFormWidth=410\nMainFormHeight=330", "big",
        [](const ListSettings& s) { return QVariant(s.windowedSize(FallbackWindow)); }, FallbackWindow,
        FallbackWindow },
    { "FirstWord", "FirstWord", [](ListSettings& s) { s.setFirstWord("海海"); }, "FirstWord=海海", "cat",
        [](const ListSettings& s) { return QVariant(s.firstWord()); }, "cat", "" },
    { "VoiceName", "VoiceName", [](ListSettings& s) { s.setVoiceName("English (America)"); },
        "VoiceName=English (America)", "声音", [](const ListSettings& s) { return QVariant(s.voiceName()); }, "声音",
        "" },
    { "PracticeFilterOn", "PracticeFilter", [](ListSettings& s) { s.setPracticeFilter(true); }, "PracticeFilter=1", "1",
        [](const ListSettings& s) { return QVariant(s.practiceFilter()); }, true, false },
    { "PracticeFilterOff", "PracticeFilter", [](ListSettings& s) { s.setPracticeFilter(false); }, "PracticeFilter=0",
        "2", [](const ListSettings& s) { return QVariant(s.practiceFilter()); }, false, false },
    { "PictureFilter", "PhotoFilter", [](ListSettings& s) { s.setPictureFilter(2); }, "PhotoFilter=2", "1",
        [](const ListSettings& s) { return QVariant(s.pictureFilter()); }, 1, 0 },
    { "PictureFilterOutOfRange", "PhotoFilter", [](ListSettings& s) { s.setPictureFilter(0); }, "PhotoFilter=0", "7",
        [](const ListSettings& s) { return QVariant(s.pictureFilter()); }, 0, 0 },
    { "ClipFilter", "AutoFilter", [](ListSettings& s) { s.setClipFilter(1); }, "AutoFilter=1", "2",
        [](const ListSettings& s) { return QVariant(s.clipFilter()); }, 2, 0 },
    { "ClipFilterOutOfRange", "AutoFilter", [](ListSettings& s) { s.setClipFilter(2); }, "AutoFilter=2", "-1",
        [](const ListSettings& s) { return QVariant(s.clipFilter()); }, 0, 0 },
};

// A word list on a fresh working folder.
class ListSettingsTest : public ::testing::TestWithParam<KeyCase>
{
protected:
    ListSettings settings() const { return m_list.settings(); }
    QString fileName() const { return m_list.dataDir() + "Tumbalo.ini"; }

    TestHome m_home;
    WordList m_list { createWorkDir() };
};

TEST_P(ListSettingsTest, EachSettingIsTheTextOfItsOwnKey)
{
    const KeyCase& testCase = GetParam();
    ListSettings list = settings();
    ASSERT_EQ(list.file().fileName(), fileName());

    // Nothing stored: the setting's default, and reading makes no file.
    EXPECT_EQ(testCase.read(list), testCase.missingReads);
    EXPECT_FALSE(QFileInfo::exists(fileName()));

    // Written through the setter: its own lines, nothing else.
    testCase.write(list);
    const QString expected = "[Tumbalo]\r\n" + QString(testCase.lines).replace("\n", "\r\n") + "\r\n";
    EXPECT_EQ(readFile(fileName()), expected.toUtf8());

    // A text stored by hand under the key alone, read through the getter; a fresh store on
    // the same file sees it too, as nothing is kept between calls.
    ASSERT_TRUE(QFile::remove(fileName()));
    settings().file().writeString(testCase.key, testCase.stored);
    EXPECT_EQ(testCase.read(list), testCase.storedReads);
    EXPECT_EQ(testCase.read(ListSettings(m_list.dataDir())), testCase.storedReads);
}

INSTANTIATE_TEST_SUITE_P(Keys, ListSettingsTest, ::testing::ValuesIn(KeyCases),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace
