// SPDX-License-Identifier: GPL-3.0-or-later
// The audio clip window on the editor's presenter with a fake sound device: its buttons in
// each state, recording, taking a clip from a file, clearing it, and closing mid-recording.

#include "EditorFixture.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <string>

using namespace editorfixtures;

namespace {

class ClipDialogTest : public EditorFixture
{
protected:
    ClipDialog* audio() { return clipDialog(); }

    QAbstractButton* button(const char* name)
    {
        auto* found = audio()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Which of play, start, stop, from file, clear are enabled, as "PSTFC" with "-" for off.
    QString enabled()
    {
        QString result;
        const char* names[]
            = { "playButton", "startRecordingButton", "stopRecordingButton", "fromFileButton", "clearButton" };
        const char marks[] = { 'P', 'S', 'T', 'F', 'C' };
        for (int i = 0; i < 5; ++i)
            result += button(names[i])->isEnabled() ? QChar::fromLatin1(marks[i]) : QLatin1Char('-');
        return result;
    }

    QString soundFile(const char* name, const QByteArray& bytes = "RIFF....WAVE")
    {
        const QString path = m_home.path() + QString::fromLatin1(name);
        WriteBytes(path, bytes);
        return path;
    }
};

TEST_F(ClipDialogTest, WindowCaptionSizeAndFilter)
{
    EXPECT_EQ(audio()->windowTitle(), QString::fromUtf8("读词音频"));
    EXPECT_EQ(audio()->size(), QSize(170, 210));
    EXPECT_EQ(audio()->openFilter(), QString::fromUtf8("音频文件(*.mp3;*.wav)|*.mp3;*.wav|All files(*.*)|*.*"));
    EXPECT_EQ(button("startRecordingButton")->text(), QString::fromUtf8("开始录音"));
    EXPECT_EQ(button("stopRecordingButton")->text(), QString::fromUtf8("停止录音"));
    EXPECT_EQ(button("fromFileButton")->text(), QString::fromUtf8("从文件导入..."));
    EXPECT_EQ(button("clearButton")->text(), QString::fromUtf8("清空"));
    EXPECT_FALSE(audio()->recording());
}

TEST_F(ClipDialogTest, ButtonsFollowTheClipAndTheRecording)
{
    add("cat");
    settle();
    // The window shown from the editor's button, and closed again.
    QTimer::singleShot(0, m_editor.get(), [this] { audio()->accept(); });
    find<QAbstractButton>("clipButton")->click();
    EXPECT_EQ(enabled(), "-S-F-"); // no clip: play and clear off

    button("startRecordingButton")->click();
    EXPECT_TRUE(audio()->recording());
    EXPECT_EQ(enabled(), "--TF-"); // only stop and from file
    EXPECT_TRUE(sound->recording);

    // The fake recorder writes nothing beyond the header the presenter wrote: still a file.
    button("stopRecordingButton")->click();
    EXPECT_FALSE(audio()->recording());
    ASSERT_FALSE(boxes.boxes.isEmpty());
    EXPECT_EQ(boxes.boxes.last().text, QString::fromUtf8("声音录制完毕!"));
    EXPECT_TRUE(data().hasAudio());
    EXPECT_EQ(enabled(), "PS-FC");

    button("playButton")->click();
    EXPECT_TRUE(sound->playing);
}

TEST_F(ClipDialogTest, RecordingShowsTheTimeSinceItStarted)
{
    add("cat");
    settle();
    auto* elapsed = audio()->findChild<QLabel*>(QStringLiteral("elapsedLabel"));
    ASSERT_NE(elapsed, nullptr);
    audio()->show();
    EXPECT_FALSE(elapsed->isVisible());

    button("startRecordingButton")->click();
    EXPECT_TRUE(elapsed->isVisible());
    EXPECT_EQ(elapsed->text(), QString::fromUtf8("● 0:00.0"));
    // Across a minute and the tick counter's wrap alike.
    clock.set(0xFFFFFFFFu - 500);
    button("stopRecordingButton")->click();
    button("startRecordingButton")->click();
    clock.advance(61234);
    EXPECT_TRUE(QTest::qWaitFor([&] { return elapsed->text() == QString::fromUtf8("● 1:01.2"); }, 5000))
        << elapsed->text().toStdString();

    button("stopRecordingButton")->click();
    EXPECT_FALSE(elapsed->isVisible());
    audio()->hide();
}

TEST_F(ClipDialogTest, AFailedStartLeavesTheWindowIdle)
{
    add("cat");
    sound->failAt = FakeSound::Step::StartRecording;
    button("startRecordingButton")->click();
    EXPECT_FALSE(audio()->recording());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8("媒体设备初始化失败"));
    EXPECT_EQ(enabled(), "-S-F-");
}

TEST_F(ClipDialogTest, ClipFromAFileAndClearingItAgain)
{
    add("cat");
    settle();
    dialogs.openAnswers.push_back(soundFile("meow.mp3", "ID3 meow"));
    button("fromFileButton")->click();
    EXPECT_EQ(dialogs.calls.last().filter, ClipDialog::openDialogFilter());
    EXPECT_TRUE(data().hasAudio());
    EXPECT_TRUE(ReadBytes(data().audioFileName()).startsWith("ID3 meow"));
    EXPECT_EQ(enabled(), "PS-FC");

    // A cancelled dialog and a name of a file that does not exist keep the clip.
    button("fromFileButton")->click();
    dialogs.openAnswers.push_back(m_home.path() + "missing.wav");
    button("fromFileButton")->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].type, FakeMessageBoxes::Kind::Error);
    EXPECT_TRUE(ReadBytes(data().audioFileName()).startsWith("ID3 meow"));

    data().setModified(false);
    button("clearButton")->click();
    EXPECT_FALSE(data().hasAudio());
    EXPECT_TRUE(data().modified());
    EXPECT_EQ(enabled(), "-S-F-");

    // The editor's sound filter "TTS" shows the entry now.
    find<QComboBox>("clipFilterBox")->setCurrentIndex(2);
    EXPECT_EQ(shownWords(), QStringList { "cat" });
}

TEST_F(ClipDialogTest, ClosingWhileRecordingKeepsNoClipAndTheRecordingState)
{
    add("cat");
    settle();
    // The window shown modally from the editor's button; the adult starts recording and
    // closes the window.
    QTimer::singleShot(0, m_editor.get(), [this] {
        button("startRecordingButton")->click();
        audio()->reject();
    });
    find<QAbstractButton>("clipButton")->click();
    EXPECT_TRUE(audio()->recording());
    // The editor stopped the player afterwards and the recording file is gone.
    EXPECT_FALSE(QFileInfo::exists(WordPresenter::tempWaveFileName()));
    EXPECT_TRUE(sound->fileName().isEmpty());
    EXPECT_FALSE(data().hasAudio());

    // Shown again it still records; stopping now fails and returns to idle.
    QString shown;
    QTimer::singleShot(0, m_editor.get(), [this, &shown] {
        shown = enabled();
        button("stopRecordingButton")->click();
        audio()->accept();
    });
    find<QAbstractButton>("clipButton")->click();
    EXPECT_EQ(shown, "--TF-");
    ASSERT_FALSE(boxes.boxes.isEmpty());
    EXPECT_EQ(boxes.boxes.last().text, QString::fromUtf8("保存声音文件出错!"));
    EXPECT_EQ(boxes.boxes.last().caption, QString::fromUtf8("错误"));
    EXPECT_FALSE(audio()->recording());
    EXPECT_FALSE(data().hasAudio());
    EXPECT_EQ(enabled(), "-S-F-");
}

} // namespace
