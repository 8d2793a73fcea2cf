// SPDX-License-Identifier: GPL-3.0-or-later
// The play window's ties on fakes, offscreen: the editor made and freed around the presenter,
// the listeners' order, the display settings and the interval read after opening and written
// before saving, F2, the start file, the save on closing, the file association and the log.

#include "ClipDialog.h"
#include "EditorWindow.h"
#include "FileAssociation.h"
#include "FileFixtures.h"
#include "LogHandler.h"
#include "PlayFixture.h"
#include "SettingsFile.h"
#include "WordView.h"
#include "WorkFolders.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

namespace {

using PlayTiesTest = PlayFixture;

// Reads a whole file for byte comparisons; a file that cannot be opened yields the text
// "<missing>" instead of an empty array, so an absent file never compares equal to an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An archive written by a collection without listeners: entries, no settings, no grid files;
// settings, when given, go into its "Tumbalo.ini" by hand.
void makeArchive(const QString& name, const QStringList& words, const QByteArray& settings = {})
{
    // The list gets a fresh working folder from createWorkDir, so each archive starts with no
    // entries and no settings of its own.
    WordList list(createWorkDir());
    for (const QString& word : words) {
        // Each word is one append, field assignment and post, so the archive holds exactly one
        // entry per word, in the given order.
        list.dataSet().append();
        list.dataSet().fieldByName("Word").setAsString(word);
        list.dataSet().post();
    }
    // An empty settings array writes no settings file at all, which is how an archive with only
    // defaults is made.
    if (!settings.isEmpty()) {
        QFile file(list.dataDir() + "Tumbalo.ini");
        // A fatal assertion in a void helper returns only from this helper, not from the calling
        // test; the test still stops at its next fatal check.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The section header and its CRLF are prepended here, so callers pass only "key=value\r\n"
        // lines, as the tests below do.
        file.write("[Tumbalo]\r\n" + settings);
    }
    // The settings file is written into the data folder before this save, because the tests that
    // use it expect the archive to bring those settings with it.
    ASSERT_TRUE(list.saveToFile(name));
}

// Runs script once the editor is up (shown modally by F2), then closes it.
void whileEditorShown(EditorWindow* editor, std::function<void()> script)
{
    // The zero-delay timer fires on the next event loop pass, which is the modal loop the editor
    // starts on F2. The call must therefore come before the key press, which does not return until
    // the editor closes. With the editor as context, the call is dropped if the editor is gone
    // first.
    QTimer::singleShot(0, editor, [editor, script] {
        script();
        // accept() ends the modal loop, so the F2 key press returns and the test goes on.
        editor->accept();
    });
}

// --- Creation and destruction ------------------------------------------------------------------

TEST_F(PlayTiesTest, EditorIsMadeBeforeThePresenterAndFreedAfterIt)
{
    EditorWindow* editor = m_window->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());
    // The editor is a top-level window with no parent, so the window must free it explicitly,
    // which the end of this test checks.
    EXPECT_EQ(editor->parentWidget(), nullptr);
    // The presenter draws into the editor's word view, and the window and the editor both reach
    // that same view and presenter.
    EXPECT_EQ(m_window->presenter().view(), editor->wordView());
    EXPECT_EQ(m_window->wordView(), editor->wordView());
    EXPECT_EQ(editor->wordPresenter(), &m_window->presenter());
    EXPECT_EQ(editor->findChild<ClipDialog*>("ClipDialog")->wordPresenter(), &m_window->presenter());
    EXPECT_EQ(logHandler().fileName(), m_home.path() + "Log.log");

    // The editor and the window both keep their state with the list: before a save the grid's
    // layout and the window's settings go into the working folder.
    emit data().aboutToSave();
    // The grid layout file is taken as the editor's share of aboutToSave, and FontSize= in the
    // settings file as the window's share.
    EXPECT_TRUE(QFileInfo::exists(data().dataDir() + "Grid.ini"));
    EXPECT_TRUE(fixtures::readFile(data().dataDir() + "Tumbalo.ini").contains("FontSize="));

    // Freed: the presenter (and the working folder), then the editor, then the lock.
    const QString workDir = data().dataDir();
    QPointer<EditorWindow> watch(editor);
    // Appending to m_lockCalls puts the editor's destruction in one ordered record with the lock's
    // hooks. The longer text would appear only if the working folder still existed when the editor
    // died, and the expected list rejects it.
    QObject::connect(editor, &QObject::destroyed, [this, workDir] {
        m_lockCalls << (QFileInfo::exists(workDir) ? "EditorFreed, folder still there" : "EditorFreed");
    });
    freeWindows();
    EXPECT_TRUE(watch.isNull());
    // The order required is: lock begun, presenter and folder gone before the editor, and the lock
    // ended last.
    EXPECT_EQ(m_lockCalls, (QStringList { "BeginHook", "EditorFreed", "EndHook" }));
}

// --- Settings after opening --------------------------------------------------------------------

struct DisplayCase
{
    const char* name;
    // The four strings are written as raw text to the list's settings; fullShow, windowed and
    // points are the results expected after reloading.
    QString isFullShow;
    QString width;
    QString height;
    QString fontSize;
    bool fullShow;
    QSize windowed; // when not full screen
    int points;
};

class DisplaySettingsTest : public PlayFixture, public ::testing::WithParamInterface<DisplayCase>
{ };

// Writes the case's values, then reloadSettings reads them back; in full screen only the screen's
// geometry is checked, otherwise only the size.
TEST_P(DisplaySettingsTest, FullScreenSizeAndFontFromTheList)
{
    const DisplayCase& testCase = GetParam();
    data().settings().file().writeString("IsFullShow", testCase.isFullShow);
    data().settings().file().writeString("MainFormWidth", testCase.width);
    data().settings().file().writeString("MainFormHeight", testCase.height);
    data().settings().file().writeString("FontSize", testCase.fontSize);
    m_window->reloadSettings();
    EXPECT_EQ(m_window->fullShow(), testCase.fullShow);
    if (testCase.fullShow)
        EXPECT_EQ(m_window->geometry(), m_window->screen()->geometry());
    else
        EXPECT_EQ(m_window->size(), testCase.windowed);
    EXPECT_EQ(m_window->labelFontSize(), testCase.points);
}

// From these cases: "false" in any letter case gives a window, while "yes", "0" and an empty value
// give full screen. An empty or non-numeric FontSize gives 160. A stored side that is empty or not
// a number gives the default, so "" by "big" becomes 300 x 200.
INSTANTIATE_TEST_SUITE_P(Cases, DisplaySettingsTest,
    ::testing::Values(DisplayCase { "FalseIsWindowed", "false", "520", "380", "72", false, { 520, 380 }, 72 },
        DisplayCase { "FalseInCapitals", "FALSE", "520", "380", "", false, { 520, 380 }, 160 },
        DisplayCase { "YesIsFullScreen", "yes", "520", "380", "abc", true, {}, 160 },
        DisplayCase { "ZeroIsFullScreen", "0", "", "", "40", true, {}, 40 },
        DisplayCase { "EmptyIsFullScreen", "", "", "", "", true, {}, 160 },
        DisplayCase { "StoredSizeNotNumbers", "False", "", "big", "160", false, { 300, 200 }, 160 }),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST_F(PlayTiesTest, ArchiveWithoutSettingsGivesTheDefaults)
{
    const QString name = m_home.path() + "Plain.tlo";
    makeArchive(name, { "cat", QString::fromUtf8("海海"), "dog" });
    // The values set beforehand show what loading resets: the interval 700 becomes 2000 and
    // picture filter index 2 becomes 0. The voice box index and the font face are left as they
    // were.
    m_window->setLabelFontName("DejaVu Serif");
    const QString face = m_window->labelFontName();
    m_window->setAutoRunInterval(700);
    m_window->editor()->findChild<QComboBox*>("voiceBox")->setCurrentIndex(1);
    m_window->editor()->findChild<QComboBox*>("pictureFilterBox")->setCurrentIndex(2);
    m_window->loadStartFile(name);
    EXPECT_TRUE(m_window->fullShow());
    EXPECT_EQ(m_window->labelFontSize(), 160);
    EXPECT_EQ(m_window->autoRunInterval(), 2000);
    EXPECT_EQ(m_window->editor()->getInterval(), 2000);
    EXPECT_EQ(shown(), QString::fromUtf8("海海"));
    EXPECT_EQ(m_window->editor()->findChild<QComboBox*>("pictureFilterBox")->currentIndex(), 0);
    EXPECT_EQ(m_window->editor()->findChild<QComboBox*>("voiceBox")->currentIndex(), 1);
    EXPECT_EQ(m_window->labelFontName(), face);
    EXPECT_EQ(m_window->editor()->getFontName(), face);
}

// The window as it is at its first showing.
class FirstShow final : public QObject
{
public:
    // Watches the window as an event filter from construction, so it must exist before the window
    // is shown.
    explicit FirstShow(PlayWindow* window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }

    // These fields are filled once, at the first Show event, and read by the test afterwards.
    bool seen = false;
    bool fullScreen = false;
    QRect geometry;
    int points = 0;
    QString shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The !seen test keeps the values of the first showing; later Show events change nothing.
        if (watched == m_window && event->type() == QEvent::Show && !seen) {
            seen = true;
            fullScreen = m_window->windowState().testFlag(Qt::WindowFullScreen);
            geometry = m_window->geometry();
            points = m_window->labelFontSize();
            shown = m_window->label()->text();
        }
        // Returning false lets every event go on to the window unchanged.
        return false;
    }

private:
    PlayWindow* m_window;
};

TEST_F(PlayTiesTest, TheStartFilesDisplayIsInForceWhenTheWindowFirstShows)
{
    struct StartCase
    {
        QByteArray settings;
        bool fullScreen;
        QSize windowed;
    };
    // One full-screen case and one windowed case at 400 x 250, both with FontSize 90, so the font
    // size is checked either way.
    const QList<StartCase> cases {
        { "IsFullShow=True\r\nFontSize=90\r\n", true, {} },
        { "IsFullShow=False\r\nMainFormWidth=400\r\nMainFormHeight=250\r\nFontSize=90\r\n", false, { 400, 250 } },
    };
    for (const StartCase& testCase : cases) {
        // Each case writes its own archive file, named after its fullScreen flag.
        const QString name = m_home.path() + QStringLiteral("Start%1.tlo").arg(testCase.fullScreen);
        makeArchive(name, { "sun" }, testCase.settings);
        // The windows are rebuilt for each case, so the filter sees the window's very first
        // showing, which happens inside showWithStartFile.
        freeWindows();
        makeWindows(false);
        FirstShow first(m_window);
        m_window->showWithStartFile(name);
        ASSERT_TRUE(first.seen);
        EXPECT_EQ(first.fullScreen, testCase.fullScreen) << testCase.settings.constData();
        if (testCase.fullScreen)
            EXPECT_EQ(first.geometry, m_window->screen()->geometry());
        else
            EXPECT_EQ(first.geometry.size(), testCase.windowed);
        EXPECT_EQ(first.points, 90);
        EXPECT_EQ(first.shown, "sun");
    }
}

TEST_F(PlayTiesTest, IntervalZeroNeverTicks)
{
    data().settings().file().writeString("AutoRunInterval", "0");
    m_window->reloadSettings();
    EXPECT_EQ(m_window->autoRunInterval(), 0);
    EXPECT_EQ(m_window->editor()->getInterval(), 0);
    addWords({ "one", "two" });
    showFirst();
    // F9 turns automatic play on, but with an interval of 0 the timer is never started.
    key(Qt::Key_F9);
    EXPECT_TRUE(m_window->autoPlay());
    EXPECT_FALSE(m_window->autoPlayTimer()->isActive());
}

TEST_F(PlayTiesTest, NothingIsAppliedWhileTheEditorIsShown)
{
    data().settings().file().writeString("IsFullShow", "False");
    data().settings().file().writeString("AutoRunInterval", "900");
    m_window->editor()->show();
    // With the editor visible, the reload applies nothing: the interval stays at its 2000 default
    // instead of 900.
    m_window->reloadSettings();
    EXPECT_FALSE(m_window->fullShow());
    EXPECT_EQ(m_window->autoRunInterval(), 2000);
    // Hidden again so later code finds the editor in its usual hidden state.
    m_window->editor()->hide();
}

TEST_F(PlayTiesTest, NoArgumentKeepsTheDesignState)
{
    const QSize before = m_window->size();
    // An empty start file name gives an untitled list named Untitle1.tlo in the home folder, and
    // the window keeps its design size, windowed state, 8-point font and 2000 ms interval.
    m_window->loadStartFile("");
    EXPECT_EQ(data().fileName(), m_home.path() + "Untitle1.tlo");
    EXPECT_EQ(m_window->editor()->windowTitle(), "Editor--" + m_home.path() + "Untitle1.tlo");
    EXPECT_FALSE(m_window->fullShow());
    EXPECT_EQ(m_window->size(), before);
    EXPECT_EQ(m_window->autoRunInterval(), 2000);
    EXPECT_EQ(m_window->labelFontSize(), 8);
    EXPECT_EQ(shown(), "");
}

// --- Settings before saving --------------------------------------------------------------------

TEST_F(PlayTiesTest, SaveWritesTheWindowsSettings)
{
    addWords({ "one", "two" });
    showFirst();
    m_window->setLabelFontSize(90);
    m_window->setLabelFontName("DejaVu Sans");
    m_window->setAutoRunInterval(2500);
    m_window->resize(410, 330);
    // Every value set above is read back as text; FontName is compared with what the window
    // reports, not with the face requested.
    m_window->saveSettings();
    EXPECT_EQ(data().settings().file().readString("FontSize"), "90");
    EXPECT_EQ(data().settings().file().readString("FontName"), m_window->labelFontName());
    EXPECT_EQ(data().settings().file().readString("IsFullShow"), "False");
    EXPECT_EQ(data().settings().file().readString("MainFormWidth"), "410");
    EXPECT_EQ(data().settings().file().readString("MainFormHeight"), "330");
    EXPECT_EQ(data().settings().file().readString("FirstWord"), "one");
    EXPECT_EQ(data().settings().file().readString("AutoRunInterval"), "2500");

    // In full screen the windowed size stays as it was in the file.
    data().settings().file().writeString("MainFormWidth", "333");
    data().settings().file().writeString("MainFormHeight", "222");
    m_window->setFullShow(true);
    m_window->editor()->findChild<QLineEdit*>("wordFilterEdit")->setText("zzz"); // no entry shown: no first word
    m_window->saveSettings();
    EXPECT_EQ(data().settings().file().readString("IsFullShow"), "True");
    EXPECT_EQ(data().settings().file().readString("MainFormWidth"), "333");
    EXPECT_EQ(data().settings().file().readString("MainFormHeight"), "222");
    EXPECT_EQ(data().settings().file().readString("FirstWord"), "");
}

// --- F2 ----------------------------------------------------------------------------------------

TEST_F(PlayTiesTest, EditorTakesIntervalAndFontBack)
{
    addWords({ "one", "two" });
    showFirst();
    EditorWindow* editor = m_window->editor();
    // Set to true first, so the false read inside the editor shows that F2 clears the flag before
    // showing it.
    editor->setFileOpened(true);
    bool wasShown = false;
    bool openedBefore = true;
    // The script runs while the editor is modal; the values set there reach the window once F2
    // returns.
    whileEditorShown(editor, [&] {
        wasShown = editor->isVisible() && editor->isModal();
        openedBefore = editor->fileOpened();
        editor->setInterval(3500);
        editor->setFontName("DejaVu Serif");
    });
    key(Qt::Key_F2);
    EXPECT_TRUE(wasShown);
    // The editor was shown visible and modal, with its opened flag already cleared.
    EXPECT_FALSE(openedBefore);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(m_window->autoRunInterval(), 3500);
    EXPECT_EQ(m_window->label()->font().family(), "DejaVu Serif");
    EXPECT_EQ(shown(), "one");
}

TEST_F(PlayTiesTest, ListOpenedFromTheEditorBringsItsSettingsAndNewKeepsThem)
{
    const QString name = m_home.path() + "Other.tlo";
    makeArchive(name, { "red", "blue" },
        "IsFullShow=False\r\nMainFormWidth=400\r\nMainFormHeight=250\r\n"
        "FontSize=50\r\nAutoRunInterval=1234\r\nFirstWord=blue\r\n");
    EditorWindow* editor = m_window->editor();
    // Full screen first, so that fullWhileShown being true shows the opened list's
    // IsFullShow=False is held back until the editor closes.
    m_window->setFullShow(true);
    // A list opened from the editor is not applied while the editor is up; its word is shown.
    bool fullWhileShown = false;
    QString shownWhileEditing;
    // The fake open dialog answers with this name when the editor's open button asks.
    dialogs.openAnswers.push_back(name);
    whileEditorShown(editor, [&] {
        editor->findChild<QPushButton*>("openButton")->click();
        fullWhileShown = m_window->fullShow();
        shownWhileEditing = shown();
        editor->setFontName("DejaVu Serif");
    });
    key(Qt::Key_F2);
    // While the editor was up, only the word changed, to the stored FirstWord "blue"; the window
    // size, font size and interval came from the list after closing.
    EXPECT_TRUE(fullWhileShown);
    EXPECT_EQ(shownWhileEditing, "blue");
    EXPECT_FALSE(m_window->fullShow());
    EXPECT_EQ(m_window->size(), QSize(400, 250));
    EXPECT_EQ(m_window->labelFontSize(), 50);
    EXPECT_EQ(m_window->autoRunInterval(), 1234);
    EXPECT_EQ(m_window->labelFontName(), "DejaVu Serif");
    EXPECT_EQ(shown(), "blue");

    // A new list from the editor: the play window shows it (empty) at once, and it keeps the
    // display settings in effect, which a save before the editor closes writes as well. A
    // list opened earlier in the same visit brings none of its own.
    quiet();
    const QString third = m_home.path() + "Third.tlo";
    // Its settings (True, 90, 4000) differ from those in effect, so the stored False, 50 and 1234
    // show the opened list brought none of its own.
    makeArchive(third, { "green" }, "IsFullShow=True\r\nFontSize=90\r\nAutoRunInterval=4000\r\n");
    const QString saved = m_home.path() + "Fresh.tlo";
    dialogs.openAnswers.push_back(third);
    dialogs.saveAnswers.push_back(saved);
    QString shownAfterNew = "<not run>";
    int editorInterval = 0;
    QString editorFace;
    QString storedFullShow;
    QString storedFontSize;
    QString storedInterval;
    // Both the window and the editor take Ctrl for the adult keys, so the editor is opened with
    // Ctrl+F2 below.
    m_window->setAdultKeysNeedCtrl(true); // the last list kept the adult keys under Ctrl
    editor->setAdultKeysNeedCtrl(true);
    bool editorCtrl = false;
    whileEditorShown(editor, [&] {
        editor->findChild<QPushButton*>("openButton")->click();
        editor->findChild<QPushButton*>("newButton")->click();
        shownAfterNew = shown();
        editorCtrl = editor->getAdultKeysNeedCtrl();
        editorInterval = editor->getInterval();
        editorFace = editor->getFontName();
        add("sun");
        QCoreApplication::processEvents(); // the editor catches up with the new entry
        editor->findChild<QPushButton*>("saveButton")->click();
        storedFullShow = data().settings().file().readString("IsFullShow");
        storedFontSize = data().settings().file().readString("FontSize");
        storedInterval = data().settings().file().readString("AutoRunInterval");
    });
    press(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(shownAfterNew, "");
    EXPECT_TRUE(editorCtrl);
    EXPECT_TRUE(m_window->adultKeysNeedCtrl());
    EXPECT_EQ(editorInterval, 1234);
    EXPECT_EQ(editorFace, "DejaVu Serif");
    EXPECT_EQ(storedFullShow, "False");
    EXPECT_EQ(storedFontSize, "50");
    EXPECT_EQ(storedInterval, "1234");
    // The fake save dialog answered with Fresh.tlo, which now exists and has become the list's
    // file name.
    EXPECT_TRUE(QFileInfo(saved).isFile());
    EXPECT_FALSE(m_window->fullShow());
    EXPECT_EQ(m_window->size(), QSize(400, 250));
    EXPECT_EQ(m_window->labelFontSize(), 50);
    EXPECT_EQ(m_window->autoRunInterval(), 1234);
    EXPECT_EQ(m_window->labelFontName(), "DejaVu Serif");
    EXPECT_EQ(data().fileName(), saved);
}

// --- Closing -----------------------------------------------------------------------------------

TEST_F(PlayTiesTest, ClosingWritesAnUnchangedNamedListWithItsBackup)
{
    const QString name = m_home.path() + "Kept.tlo";
    m_window->loadStartFile(name);
    addWords({ "one", "two" });
    ASSERT_TRUE(data().saveChanges());
    // Captured after an explicit save with nothing modified, so the close below has no changes to
    // write.
    const QByteArray saved = readAll(name);
    ASSERT_FALSE(data().modified());
    EXPECT_TRUE(m_window->close());
    // The backup holds exactly the bytes saved before closing, the named file is still there, and
    // no message box was shown.
    EXPECT_EQ(readAll(m_home.path() + "Kept.~lo"), saved);
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_NE(readAll(name), "<missing>");
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// --- File association --------------------------------------------------------------------------

TEST_F(PlayTiesTest, AssociationOnlyWithoutAStartFile)
{
    // Throwaway folders for the per-user and system data locations, so the association is
    // registered outside the real desktop setup.
    QTemporaryDir userData;
    QTemporaryDir systemData;
    // Returns the previous value, or nullopt if the variable was unset, so restore can unset it
    // instead of setting it to an empty string.
    const auto swap = [](const char* name, const QString& value) {
        const std::optional<QByteArray> old
            = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toUtf8());
        return old;
    };
    const auto restore = [](const char* name, const std::optional<QByteArray>& old) {
        if (old)
            qputenv(name, *old);
        else
            qunsetenv(name);
    };
    // XDG_DATA_HOME and XDG_DATA_DIRS point to the temporary folders only between here and the
    // restore calls.
    const std::optional<QByteArray> oldHome = swap("XDG_DATA_HOME", userData.path());
    const std::optional<QByteArray> oldDirs = swap("XDG_DATA_DIRS", systemData.path());
    // With a start file, associateFileType maps nothing; with an empty name, the .tlo extension is
    // mapped.
    m_window->associateFileType(m_home.path() + "List.tlo");
    const bool mappedWithFile = FileAssociation::isExtensionMapped(".tlo");
    m_window->associateFileType("");
    const bool mappedWithout = FileAssociation::isExtensionMapped(".tlo");
    restore("XDG_DATA_HOME", oldHome);
    restore("XDG_DATA_DIRS", oldDirs);
    EXPECT_FALSE(mappedWithFile);
    EXPECT_TRUE(mappedWithout);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

} // namespace
