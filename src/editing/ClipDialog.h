// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>

class FileDialogs;
class MessageBoxes;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class WordPresenter;

// The audio clip window: gives the editor's current entry its own spoken clip, recorded from
// the microphone or taken from a sound file, plays it back, or removes it so that the entry
// is spoken by text-to-speech again. All sound work is the presenter's; the window only keeps
// whether a recording it started is under way (Recording), which outlives closing and
// showing the window again. While it records, a line under the buttons counts the time.
//
// Ownership: the editor makes it with itself and frees it with itself; the presenter is not
// owned. The dialog and message-box services must outlive the window. Errors of a command
// (a sound file that cannot be read) are shown as an error box; the entry keeps what it had.
class ClipDialog final : public QDialog
{
    Q_OBJECT

public:
    // The file dialog's filter, set when the window is made.
    static QString openDialogFilter();

    ClipDialog(FileDialogs* dialogs, MessageBoxes* boxes, QWidget* parent = nullptr);

    // Once, before the window is first shown; nullptr when the presenter goes.
    void setWordPresenter(WordPresenter* presenter);
    WordPresenter* wordPresenter() const { return m_presenter; }

    bool recording() const { return m_recording; }
    QString openFilter() const { return m_openDialogFilter; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // --- Event handlers, named as the form names them ---------------------------------------------

    void readOpenFilter();
    void onShown();
    void playClip();
    void startRecording();
    void stopRecording();
    void clipFromFile();
    void clearClip();

private:
    // Play only with a clip and while not recording; start and stop by the recording state;
    // clear only with a clip; importing from a file always.
    void updateButtons();
    // Runs a command; its error is shown instead of leaving the window.
    template <typename Command> void guarded(Command command);
    // Shows the time since the recording started, as "● 0:03.4".
    void showElapsed();

    WordPresenter* m_presenter = nullptr;
    bool m_recording = false;
    std::uint32_t m_recordStart = 0; // the presenter's tick count when recording started
    QString m_openDialogFilter;
    FileDialogs* m_dialogs;
    MessageBoxes* m_boxes;

    QToolButton* m_playButton; // Qt children
    QPushButton* m_startRecordingButton;
    QPushButton* m_stopRecordingButton;
    QPushButton* m_fromFileButton;
    QPushButton* m_clearButton;
    QLabel* m_elapsedLabel;
    QTimer* m_elapsedTimer;
};
